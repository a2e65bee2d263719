/*
 * Turns a worksheet into a self-marking HTML quiz. DrawQuizSheet paints the worksheet view as SVG
 * on the PDF export's page, records each writing space as a field, and gathers map areas through
 * AskedAreas and CollectAreas. QuizPageHtml then builds one page from that sheet: the SVG inline,
 * area outlines as paths, a JSON block of hashed and veiled answers, and the bundled CSS and
 * script. ExportWebQuiz checks the target, draws, asks about a sheet with no answers, and writes
 * the page or its SCORM zip with a fresh salt.
 */
#include "printing/web_quiz.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgGenerator>

#include <algorithm>
#include <set>

#include "files/saved_worksheet.h"
#include "layout/writing_spaces.h"
#include "printing/pdf_export.h"
#include "printing/print_rendering.h"
#include "printing/quiz_answers.h"
#include "util/atomic_write.h"
#include "util/error_reporting.h"
#include "util/zip_writer.h"
#include "worksheet/area_fill.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

// The page's styles and script live in the static library's resources.
static void InitPrintingResources()
{
    // Qt does not allow Q_INIT_RESOURCE inside a namespace, so this wrapper stays outside
    // kartavel.
    Q_INIT_RESOURCE(printing);
}

namespace kartavel {

namespace {

// CSS pixels per inch. With 72 points per inch, k = 96/72 ≈ 1.333 turns points into CSS pixels.
constexpr double kCssDpi = 96;

QString Resource(const QString &name)
{
    // This is called before every read, so the resources are registered whatever runs first. A
    // file that does not open gives an empty string.
    InitPrintingResources();
    QFile f(QStringLiteral(":/printing/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QPainterPath AreaOutline(const canvas::Object &area)
{
    QPainterPath path;
    // Odd-even fill makes an inner ring a hole, because a ring inside another toggles out of the
    // area.
    path.setFillRule(Qt::OddEvenFill);
    qsizetype at = 0;
    for (const qint32 count : area.rings) {
        // rings holds one point count per ring, and these are consumed in order from points. A
        // ring of fewer than three points, or one running past the end, stops the walk, and the
        // rings before it are kept.
        if (count < 3 || at + count > area.points.size())
            break;
        QPolygonF ring(area.points.mid(at, count));
        // The first point is repeated so that each polygon closes explicitly.
        ring << ring.front();
        path.addPolygon(ring);
        at += count;
    }
    return path;
}

// The answer areas the sheet asks for: each filled area, and, on a sheet
// with auto numbers, each area the place names list names (the number
// stands on it; its own position may lie across a border).
std::set<canvas::Handle> AskedAreas(const Worksheet &ws)
{
    const canvas::Picture &picture = ws.mdMap.picture();
    std::set<canvas::Handle> asked;
    const canvas::Handle layer = AreasLayer(picture);
    const canvas::Object *areas = picture.find(layer);
    if (!areas)
        return asked;
    // One object tagged as a number label makes the sheet numbered. Only then are the list's
    // captions gathered.
    const bool numbers =
        std::any_of(picture.objects().begin(), picture.objects().end(), [](const canvas::Object &o) {
            return std::any_of(o.tags.begin(), o.tags.end(),
                               [](const canvas::Tag &t) { return t.value == kNumberLabelTag; });
        });
    QSet<QString> listed;
    if (numbers)
        for (int k = 1; k <= ws.wordListEntries(); ++k)
            listed.insert(ws.lblWordList(k).caption().trimmed().toCaseFolded());
    for (const canvas::Handle h : areas->members) {
        const canvas::Object *o = picture.find(h);
        if (o && (IsFilled(*o) || listed.contains(o->tag(kAreaNameTag).trimmed().toCaseFolded())))
            asked.insert(h);
    }
    return asked;
}

// Every area of the frame's view (a wrong click must land somewhere), in
// CSS pixels; `toCss` maps page twips there.
void CollectAreas(const Worksheet &ws, const QTransform &toCss, QuizSheet &sheet)
{
    const canvas::Picture &picture = ws.mdMap.picture();
    const std::set<canvas::Handle> asked = AskedAreas(ws);
    const std::optional<QTransform> toPage = PictureToPage(ws);
    // With no asked area, or no mapping from picture to page, the frame and areas stay empty and
    // the page offers no find mode.
    if (asked.empty() || !toPage)
        return;
    const canvas::Canvas &md = ws.mdMap;
    const QRectF frame = toCss.mapRect(QRectF(md.Left(), md.Top(), md.Width(), md.Height()));
    sheet.frame = frame;
    // Qt applies a product left to right, so points go from picture to page twips first and then
    // on to CSS pixels.
    const QTransform t = *toPage * toCss;
    // The layer exists at this point, because AskedAreas returns an empty set without it.
    const canvas::Object *layer = picture.find(AreasLayer(picture));
    for (const canvas::Handle h : layer->members) {
        const canvas::Object *o = picture.find(h);
        if (!o || o->rings.isEmpty())
            continue;
        QuizArea a;
        a.name = o->tag(kAreaNameTag).trimmed();
        a.outline = t.map(AreaOutline(*o));
        // Areas wholly outside the frame are dropped. Every other area is kept, asked or not, so a
        // wrong click still hits an outline.
        if (!a.outline.boundingRect().intersects(frame))
            continue;
        // An unnamed area is never asked, even when filled, because there would be no name to
        // prompt for.
        a.asked = asked.count(h) && !a.name.isEmpty();
        sheet.areas.push_back(std::move(a));
    }
}

QString PathData(const QPainterPath &path)
{
    QString d;
    d.reserve(path.elementCount() * 12);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A later moveTo starts a new ring, so "ZM" closes the one before it, and the final "Z"
        // closes the last. Two triangles give "M…L…L…L…ZM…L…L…L…Z", with one decimal per
        // coordinate.
        d += e.isMoveTo() ? (i ? QStringLiteral("ZM") : QStringLiteral("M")) : QStringLiteral("L");
        d += QString::number(e.x, 'f', 1) + u' ' + QString::number(e.y, 'f', 1);
    }
    if (!d.isEmpty())
        d += u'Z';
    return d;
}

// Qt's SVG made to fill the width of its box and to keep no fixed size.
QString InlineSvg(const QByteArray &svg)
{
    QString s = QString::fromUtf8(svg);
    // Anything before the svg element, such as an XML prolog, is cut off.
    const qsizetype start = s.indexOf(QLatin1String("<svg"));
    if (start < 0)
        return {};
    s.remove(0, start);
    static const QRegularExpression size(QStringLiteral(R"((<svg[^>]*?)\s(width|height)="[^"]*")"));
    // Each pass removes one width or height attribute from the svg tag, because the lazy match
    // takes the first one it finds. Two passes take both, leaving the viewBox to set the shape.
    for (int i = 0; i < 2; ++i)
        s.replace(size, QStringLiteral("\\1"));
    // Replaces the leading "<svg" with the tag plus a class, and hides the drawing from assistive
    // technology and keyboard focus.
    s.replace(0, 4, QStringLiteral("<svg class=\"page\" aria-hidden=\"true\" focusable=\"false\""));
    return s;
}

// Not plain text, not secret either: the answers XORed with the salt, for
// "Show answers" when the teacher allows it.
QString Veiled(const QString &answer, const QString &salt)
{
    QByteArray bytes = answer.toUtf8();
    const QByteArray key = salt.toLatin1();
    // Byte i of the UTF-8 answer is XORed with salt character i modulo the salt's length. A
    // 40-byte answer therefore runs through a 32-character salt once and then uses its first 8
    // characters again.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return QString::fromLatin1(bytes.toBase64());
}

QString Pct(double v)
{
    // A fraction becomes a percentage string with three decimals, so 0.25 gives "25.000". The JSON
    // therefore carries strings, not numbers.
    return QString::number(v * 100, 'f', 3);
}

} // namespace

int QuizSheet::answerCount() const
{
    // Header fields carry no answer and are not counted.
    return int(
        std::count_if(fields.begin(), fields.end(), [](const QuizField &f) { return !f.answer.isEmpty(); }));
}

int QuizSheet::askedAreaCount() const
{
    return int(std::count_if(areas.begin(), areas.end(), [](const QuizArea &a) { return a.asked; }));
}

Error DrawQuizSheet(Worksheet &ws, const AppSettingsData &s, QuizSheet &sheet)
{
    ErrorScope es(QStringLiteral("WebQuiz"), QStringLiteral("DrawQuizSheet"));
    // The sheet is reset so that a reused one keeps no fields or areas from an earlier draw.
    sheet = QuizSheet{};
    sheet.title = DocumentTitle(ws);
    // The paper of "Export as PDF": the same page and margins.
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePdfPrinter(printer, QString());
    PreparePrinter(printer, ws, s);
    const QPageLayout layout = printer.pageLayout();
    const double k = kCssDpi / 72.0;
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    // Paper size in CSS pixels: an A4 sheet of 595 × 842 points becomes about 793.3 × 1122.7.
    sheet.size = full.size() * k;

    // The generator writes into sheet.svg through the buffer. The SVG is complete only once the
    // painter ends, at the close of the block below.
    QBuffer buffer(&sheet.svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(sheet.size.toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), sheet.size));
    svg.setResolution(int(kCssDpi));
    svg.setTitle(sheet.title);

    // The view shown now is saved so it can be put back after drawing in the worksheet view.
    const QString shownView = ws.lblView;
    WorksheetView(ws);
    {
        QPainter painter(&svg);
        painter.fillRect(QRectF(QPointF(0, 0), sheet.size), Qt::white);
        // Maps page points to CSS pixels and shifts by the printable area's corner, so the margins
        // match the PDF.
        SetPrintTransform(painter, kCssDpi, ComputePrintOrigin(s), printable.topLeft() * k);
        // Taken before any routine draws. Putting kPrintedScale in front gives the twip-to-CSS
        // transform that CollectAreas needs.
        const QTransform toCss = QTransform::fromScale(kPrintedScale, kPrintedScale) * painter.transform();
        PrintRoutines(painter, ws, s, [&](const WritingSpace &w) {
            sheet.fields.push_back({w.name, w.tooltip, w.answer, w.rect, w.fontSize});
        });
        // Areas are collected while the painter and its transform are still live and the worksheet
        // view is still shown.
        es.step(2, [&] { CollectAreas(ws, toCss, sheet); });
    }
    // The view is restored only after the painter has ended, so all drawing happened in the
    // worksheet view.
    RestoreView(ws, shownView);
    return {};
}

QString NoQuizAnswersWarning()
{
    return QStringLiteral(
        "This worksheet has nothing for the quiz to mark: the place names list shows its names, no "
        "map label or auto number is hidden, and no area is filled or numbered. The quiz will only "
        "show the sheet.");
}

QByteArray QuizPageHtml(const QuizSheet &sheet, const WebQuizOptions &options, const QString &salt)
{
    // Every position and the font size are stored as percentages of the paper, so the page scales
    // with the browser. A field 200 px from the left of a 793.3 px sheet gets x "25.211".
    const double w = sheet.size.width(), h = sheet.size.height();
    QJsonArray fields;
    for (const QuizField &f : sheet.fields) {
        QJsonObject o{{QStringLiteral("id"), f.name},
                      {QStringLiteral("label"), f.label},
                      {QStringLiteral("x"), Pct(f.rect.left() / w)},
                      {QStringLiteral("y"), Pct(f.rect.top() / h)},
                      {QStringLiteral("w"), Pct(f.rect.width() / w)},
                      {QStringLiteral("h"), Pct(f.rect.height() / h)},
                      {QStringLiteral("size"), Pct(f.fontSize / w)}};
        if (!f.answer.isEmpty()) {
            // Only fields with an answer get a hash. AnswerHash normalises the answer first, so
            // the script compares normalised input.
            o.insert(QStringLiteral("hash"), AnswerHash(salt, f.answer));
            if (options.showAnswers)
                o.insert(QStringLiteral("shown"), Veiled(f.answer, salt));
        }
        fields.append(o);
    }
    // The areas' outlines carry only their index; the questions, the name
    // (veiled: on a sheet of numbers it is also a typed answer) and the hash
    // of the index of the right one.
    QString areas;
    QJsonArray find;
    for (size_t i = 0; i < sheet.areas.size(); ++i) {
        const QuizArea &a = sheet.areas[i];
        // The index i is both the path's data-area value and the hashed string "area-i".
        // Normalising leaves "area-3" unchanged, so a click on path 3 is checked against that
        // hash.
        areas += QStringLiteral("<path data-area=\"%1\" d=\"%2\"/>\n").arg(i).arg(PathData(a.outline));
        // Paths that are not asked are still drawn above, but only asked areas become questions.
        if (a.asked)
            find.append(
                QJsonObject{{QStringLiteral("name"), Veiled(a.name, salt)},
                            {QStringLiteral("hash"), AnswerHash(salt, QStringLiteral("area-%1").arg(i))}});
    }
    const QJsonObject data{{QStringLiteral("salt"), salt},
                           {QStringLiteral("title"), sheet.title},
                           {QStringLiteral("showAnswers"), options.showAnswers},
                           {QStringLiteral("scorm"), options.scorm},
                           {QStringLiteral("fields"), fields},
                           {QStringLiteral("find"), find}};
    // "</" inside a script element would end it.
    const QString json = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))
                             .replace(QLatin1String("</"), QLatin1String("<\\/"));

    const QString title = sheet.title.toHtmlEscaped();
    // typed and findIt decide which buttons appear. Only when both hold does the page get the
    // switch between its two modes.
    const bool typed = sheet.answerCount() > 0, findIt = !find.isEmpty();
    QString html;
    html.reserve(sheet.svg.size() + areas.size() + json.size() + 20000);
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<meta name=\"generator\" content=\"Kartavel 2\">\n");
    // Printed on the paper the sheet was drawn for, without margins of the
    // browser's own (the page holds its margins).
    html += QStringLiteral("<style>@page { size: %1in %2in; margin: 0; }</style>\n")
                .arg(QString::number(w / kCssDpi, 'f', 3), QString::number(h / kCssDpi, 'f', 3));
    html += QStringLiteral("<title>%1</title>\n<style>\n%2</style>\n</head>\n<body>\n")
                .arg(title, Resource(QStringLiteral("web_quiz.css")));
    html += QStringLiteral("<header class=\"bar\">\n<h1>%1</h1>\n<div class=\"tools\" role=\"toolbar\" "
                           "aria-label=\"Quiz\">\n")
                .arg(title);
    if (typed && findIt)
        html += QStringLiteral(
            "<button type=\"button\" id=\"mode-type\" aria-pressed=\"true\">Type the names</button>\n"
            "<button type=\"button\" id=\"mode-find\" aria-pressed=\"false\">Find it on the map</button>\n");
    if (typed) {
        html += QStringLiteral("<button type=\"button\" id=\"check\" class=\"type-only\">Check</button>\n");
        if (options.showAnswers)
            html += QStringLiteral(
                "<button type=\"button\" id=\"show\" class=\"type-only\">Show answers</button>\n");
        html +=
            QStringLiteral("<button type=\"button\" id=\"clear\" class=\"type-only\">Start again</button>\n");
    }
    html += QStringLiteral("<button type=\"button\" id=\"print\">Print</button>\n</div>\n"
                           "<output id=\"score\" aria-live=\"polite\"></output>\n");
    if (findIt)
        html += QStringLiteral(
            "<div id=\"find\" class=\"find\" hidden>\n<p><span id=\"prompt\" aria-live=\"polite\">"
            "</span> <span id=\"progress\"></span></p>\n<button type=\"button\" id=\"find-again\">"
            "Start again</button>\n</div>\n");
    // Inside the header, so the place asked for stays in sight while the map scrolls.
    html += QStringLiteral("</header>\n");
    // aspect-ratio keeps the page box in the paper's shape, for example 793.33 / 1122.67 for A4.
    html += QStringLiteral("<main id=\"sheet\" style=\"aspect-ratio: %1 / %2\">\n")
                .arg(QString::number(w, 'f', 2), QString::number(h, 'f', 2));
    html += InlineSvg(sheet.svg);
    if (findIt) {
        const QRectF &f = sheet.frame;
        // The overlay shares the page's viewBox, so outlines line up with the inline drawing. The
        // clip to the frame keeps clicks off outlines outside the map.
        html += QStringLiteral("<svg class=\"areas\" id=\"areas\" viewBox=\"0 0 %1 %2\" hidden>\n"
                               "<clipPath id=\"frame\"><rect x=\"%3\" y=\"%4\" width=\"%5\" height=\"%6\"/>"
                               "</clipPath>\n<g clip-path=\"url(#frame)\">\n%7</g>\n</svg>\n")
                    .arg(QString::number(w, 'f', 2), QString::number(h, 'f', 2),
                         QString::number(f.x(), 'f', 1), QString::number(f.y(), 'f', 1),
                         QString::number(f.width(), 'f', 1), QString::number(f.height(), 'f', 1), areas);
    }
    // The JSON sits in a data script block the browser does not run, after the escaping above. The
    // page's script follows it.
    html += QStringLiteral("</main>\n<script type=\"application/json\" id=\"quiz-data\">%1</script>\n"
                           "<script>\n%2</script>\n</body>\n</html>\n")
                .arg(json, Resource(QStringLiteral("web_quiz.js")));
    return html.toUtf8();
}

QByteArray ScormPackage(const QByteArray &page, const QString &title)
{
    // The title is escaped because it goes into the XML twice.
    const QString t = title.toHtmlEscaped();
    const QString manifest =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<manifest identifier=\"kartavel-quiz\" version=\"1.0\"\n"
            "  xmlns=\"http://www.imsproject.org/xsd/imscp_rootv1p1p2\"\n"
            "  xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_rootv1p2\"\n"
            "  xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
            "  xsi:schemaLocation=\"http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd "
            "http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd\">\n"
            "  <metadata>\n    <schema>ADL SCORM</schema>\n    <schemaversion>1.2</schemaversion>\n  "
            "</metadata>\n"
            "  <organizations default=\"quiz\">\n"
            "    <organization identifier=\"quiz\">\n      <title>%1</title>\n"
            "      <item identifier=\"item-1\" identifierref=\"page\">\n        <title>%1</title>\n"
            "        <adlcp:masteryscore>100</adlcp:masteryscore>\n"
            "      </item>\n    </organization>\n  </organizations>\n"
            "  <resources>\n"
            "    <resource identifier=\"page\" type=\"webcontent\" adlcp:scormtype=\"sco\" "
            "href=\"index.html\">\n"
            "      <file href=\"index.html\"/>\n    </resource>\n  </resources>\n</manifest>\n")
            .arg(t);
    // The manifest's resource points to index.html, so the page is stored under exactly that name.
    return ZipStored(
        {{QStringLiteral("imsmanifest.xml"), manifest.toUtf8()}, {QStringLiteral("index.html"), page}});
}

Error ExportWebQuiz(Worksheet &ws, const QString &path, const WebQuizOptions &options,
                    const AppSettingsData &s, const QStringList &inputs, const NoQuizAnswersCheck &noAnswers)
{
    // A path that ends in a separator has no file name. It is refused before anything is drawn.
    if (QFileInfo(path).fileName().isEmpty())
        return Error{err::kBadFileName, QStringLiteral("No file name was given for the quiz.")};
    // Refuses a target that is one of the worksheet's own files or one of the given inputs.
    if (const Error e = CheckWriteTarget(path, WorksheetInputs(ws) + inputs); e.number)
        return e;
    QuizSheet sheet;
    // Failures are counted before drawing. A higher count afterwards means a step of the drawing
    // failed even though DrawQuizSheet returned no error.
    const quint64 failures = FailedStepCount();
    if (const Error e = DrawQuizSheet(ws, s, sheet); e.number)
        return e;
    if (FailedStepCount() != failures)
        return IncompletePage(path);
    // noAnswers is asked only when it is set and the sheet has neither typed answers nor asked
    // areas. A false answer cancels without a message.
    if (noAnswers && sheet.answerCount() == 0 && sheet.askedAreaCount() == 0 && !noAnswers())
        return Error{err::kDialogCancelled, QString()};
    // Each file gets a fresh salt, so the same answer hashes differently in two exports.
    const QByteArray page = QuizPageHtml(sheet, options, NewQuizSalt());
    return WriteFileAtomically(path, options.scorm ? ScormPackage(page, sheet.title) : page,
                               WorksheetInputs(ws) + inputs);
}

} // namespace kartavel
