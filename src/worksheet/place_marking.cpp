#include "worksheet/place_marking.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>

#include "util/fonts.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/mark_placement.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {

// Metrics are taken at a large pixel size and scaled, so that hinting at
// small sizes does not skew the box.
constexpr int kMeasurePixels = 400;

double Zoom(const Worksheet &ws)
{
    return ws.msngZoom > 0 ? ws.msngZoom : 1.0;
}

// The quick symbol a place takes when the style leaves the choice to its kind.
int SymbolFor(const GazetteerPlace &place, int chosen)
{
    if (chosen >= 0 && chosen < int(QuickSymbols().size()))
        return chosen;
    switch (place.kind) {
    case GazetteerPlace::Kind::Capital: return 2;                                // "capital"
    case GazetteerPlace::Kind::City: return place.population >= 1000000 ? 1 : 0; // "city", "town"
    case GazetteerPlace::Kind::Country:
    case GazetteerPlace::Kind::State: return -1;
    case GazetteerPlace::Kind::County: return -1; // an area: its name only
    case GazetteerPlace::Kind::Peak: return 3;    // "mountain"
    default: return -1;                           // a sea, a river, a desert: its name only
    }
}

canvas::Handle AddText(canvas::Canvas &md, const QRectF &box, const QString &text, const QString &tagValue,
                       const PlaceMarkStyle &style, double fontSize)
{
    const canvas::Handle h =
        md.AddObject(int(canvas::ObjType::Text), box.left(), box.top(), box.right(), box.bottom());
    md.setObjText(text);
    md.setObjFontName(style.fontName);
    md.setObjFontSize(fontSize);
    md.setObjTextColor(style.fontColor);
    md.setObjBackStyle(style.backStyle);
    md.setObjTag(text, tagValue);
    return h;
}

// The boxes a mark will cover, without adding anything.
struct MarkLayout {
    QRectF symbol; // empty without a symbol
    QRectF text;
    int symbolIndex = -1;
    double letterSpacing = 0; // picture units between a range's letters
};

// A range's name spreads over most of the range's width, at most two letter
// heights apart, as atlases set them.
double RangeLetterSpacing(const GazetteerPlace &place, const QString &text, QSizeF size)
{
    if (place.kind != GazetteerPlace::Kind::Range || place.shape.empty() || text.size() < 2)
        return 0;
    QRectF extent;
    for (const auto &piece : place.shape)
        for (const QPointF &p : piece)
            extent = extent.isNull() ? QRectF(p, QSizeF(0.01, 0.01))
                                     : extent.united(QRectF(p, QSizeF(0.01, 0.01)));
    const double wanted = 0.7 * extent.width();
    if (wanted <= size.width())
        return 0;
    return std::min((wanted - size.width()) / double(text.size()), 2.0 * size.height());
}

// Text beside a river's course (its point lies on the drawn river), else centred.
bool BesideCourse(const GazetteerPlace &place, const PlaceMarkStyle &style)
{
    return place.kind == GazetteerPlace::Kind::River && !style.centred;
}

void TagLook(canvas::Canvas &md, const GazetteerPlace &place, double letterSpacing)
{
    if (IsWater(place.kind))
        md.setObjTag(canvas::kItalicTextTag, QStringLiteral("1"));
    if (letterSpacing > 0)
        md.setObjTag(canvas::kLetterSpacingTag, QString::number(letterSpacing, 'f', 1));
}

MarkLayout LayOut(const Worksheet &ws, const GazetteerPlace &place, PlaceMarkKind kind,
                  const PlaceMarkStyle &style, const QString &text)
{
    const double zoom = Zoom(ws);
    const double fontSize = style.fontSize / zoom;
    QSizeF size = LabelSize(text, style.fontName, fontSize);
    const QPointF at = place.position;
    MarkLayout out;
    if (kind != PlaceMarkKind::AutoNumber) {
        out.letterSpacing = RangeLetterSpacing(place, text, size);
        size.rwidth() += out.letterSpacing * double(text.size());
    }
    if (kind == PlaceMarkKind::SymbolAndLabel)
        out.symbolIndex = SymbolFor(place, style.quickSymbol);
    if (out.symbolIndex < 0) {
        out.text = QRectF(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height());
        return out;
    }
    // As large on screen at any zoom as a symbol placed by clicking.
    const QuickSymbol &s = QuickSymbols()[size_t(out.symbolIndex)];
    const double w = std::round(s.width * 0.6 / zoom), h = std::round(s.height * 0.6 / zoom);
    out.symbol = QRectF(at.x() - w / 2, at.y() - h / 2, w, h);
    const double gap = size.height() / 6;
    out.text = QRectF(out.symbol.right() + gap, at.y() - size.height() / 2, size.width(), size.height());
    return out;
}

QString MarkText(const Worksheet &ws, const GazetteerPlace &place, PlaceMarkKind kind, int offset = 1)
{
    return kind == PlaceMarkKind::AutoNumber ? QString::number(ws.mintAutoNumber + offset) : place.name;
}

} // namespace

QSizeF LabelSize(const QString &text, const QString &fontName, double fontSize)
{
    QFont font(fontName.isEmpty() ? QStringLiteral("Liberation Sans") : ResolveFontFamily(fontName));
    font.setPixelSize(kMeasurePixels);
    const QFontMetricsF fm(font);
    // Font sizes are points at the picture's own size: 20 units a point.
    const double scale = fontSize * 20.0 / kMeasurePixels;
    const QRectF used = fm.boundingRect(QRectF(0, 0, 1e7, 1e7), Qt::AlignLeft | Qt::AlignTop, text);
    return QSizeF(std::ceil(used.width() * scale), std::ceil(used.height() * scale));
}

PlaceMark MarkPlace(Worksheet &ws, const GazetteerPlace &place, PlaceMarkKind kind,
                    const PlaceMarkStyle &style)
{
    canvas::Canvas &md = ws.mdMap;
    PlaceMark mark;
    if (kind == PlaceMarkKind::Fill)
        return mark;
    if (kind == PlaceMarkKind::Trace) {
        for (const auto &piece :
             place.kind == GazetteerPlace::Kind::River ? place.shape : decltype(place.shape){}) {
            const canvas::Handle h = md.AddFreehand(QVector<QPointF>(piece.begin(), piece.end()));
            md.setCurrent(h);
            md.setObjLineColor(kTraceColor);
            md.setObjLineWidth(kTraceWidthMm);
            md.setObjTag(place.name, kRiverTraceTag);
            mark.objects.push_back(h);
        }
        return mark;
    }
    const double fontSize = style.fontSize / Zoom(ws);
    // Marks stay inside the frame and off the names and numbers there.
    const QRectF frame = md.visiblePictureRect();
    const std::vector<QRectF> taken = TakenMarkBoxes(md.picture());
    if (kind == PlaceMarkKind::AutoNumber) {
        // The next number follows the highest on the map; the count is part
        // of the step, so undo gives the number back.
        SyncAutoNumber(ws);
        const qint16 number = qint16(ws.mintAutoNumber + 1);
        ws.mintAutoNumber = number;
        Worksheet *w = &ws;
        md.RecordStep([w, number] { w->mintAutoNumber = qint16(number - 1); },
                      [w, number] { w->mintAutoNumber = number; });
        mark.number = number;
        const MarkLayout at = LayOut(ws, place, kind, style, QString::number(number));
        const QRectF box = BesideCourse(place, style)
                               ? PlaceBeside(QRectF(place.position, QSizeF(0, 0)), at.text.size(),
                                             at.text.height() / 4, frame, taken)
                               : PlaceNear(place.position, at.text.size(), frame, taken);
        mark.objects.push_back(AddText(md, box, QString::number(number), kNumberLabelTag, style, fontSize));
        const canvas::Handle leader =
            AddNumberLeader(md, place.position, box, QString::number(number), style.fontColor);
        if (leader != canvas::kNoHandle)
            mark.objects.push_back(leader);
        md.setCurrent(mark.objects.front());
        return mark;
    }
    MarkLayout at = LayOut(ws, place, kind, style, place.name);
    if (at.symbolIndex >= 0)
        at.text = PlaceBeside(at.symbol, at.text.size(), at.text.left() - at.symbol.right(), frame, taken);
    else if (BesideCourse(place, style))
        at.text = PlaceBeside(QRectF(place.position, QSizeF(0, 0)), at.text.size(), at.text.height() / 4,
                              frame, taken);
    else
        at.text = KeepInside(at.text, frame);
    if (at.symbolIndex >= 0) {
        const canvas::EmbeddedImage armed = md.nextPicture();
        md.DrawPicture(QuickSymbolPicture(at.symbolIndex));
        const canvas::Handle h = md.AddObject(int(canvas::ObjType::Picture), at.symbol.left(),
                                              at.symbol.top(), at.symbol.right(), at.symbol.bottom());
        md.DrawPicture(armed);
        md.setObjTransparent(QStringLiteral("0"));
        mark.objects.push_back(h);
    }
    mark.objects.push_back(AddText(md, at.text, place.name, kTextLabelTag, style, fontSize));
    TagLook(md, place, at.letterSpacing);
    return mark;
}

std::vector<CountryLabel> CountriesToLabel(Worksheet &ws, const std::vector<GazetteerPlace> &places,
                                           PlaceMarkKind kind, const PlaceMarkStyle &style,
                                           QStringList *crowded)
{
    const canvas::Canvas &md = ws.mdMap;
    const QRectF shown = md.visiblePictureRect();
    // Labels already on the map, and the boxes of the teacher's marks so far.
    QStringList labelled;
    std::vector<QRectF> taken;
    for (const canvas::Object &o : md.picture().objects()) {
        if (o.type != canvas::ObjType::Text || o.text.isEmpty())
            continue;
        const QString value = o.tag(o.text);
        if (value == kTextLabelTag)
            labelled << FoldForSearch(o.text);
        if (value == kTextLabelTag || value == kNumberLabelTag)
            taken.push_back(o.rect);
    }
    // Larger countries first: the people of their towns stand in for size.
    QHash<QString, qint64> people;
    for (const GazetteerPlace &p : places)
        if (p.kind != GazetteerPlace::Kind::Country)
            people[p.country] += p.population;
    std::vector<int> order;
    for (int i = 0; i < int(places.size()); ++i) {
        const GazetteerPlace &p = places[size_t(i)];
        // A country named on the map already is not named twice.
        if (p.kind == GazetteerPlace::Kind::Country && shown.contains(p.position) &&
            (kind == PlaceMarkKind::AutoNumber || !labelled.contains(FoldForSearch(p.name))))
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return people.value(places[size_t(a)].country) > people.value(places[size_t(b)].country);
    });
    std::vector<CountryLabel> chosen;
    for (int i : order) {
        GazetteerPlace p = places[size_t(i)];
        const QString text = MarkText(ws, p, kind, int(chosen.size()) + 1);
        const QPointF point = p.position;
        // On the label point, else just above or below it, where a capital's
        // number or another name leaves no room on it.
        const double h = LayOut(ws, p, kind, style, text).text.height();
        bool placed = false;
        for (const double dy : {0.0, -h, h}) {
            p.position = point + QPointF(0, dy);
            const MarkLayout at = LayOut(ws, p, kind, style, text);
            QRectF box = at.symbol.isEmpty() ? at.text : at.text.united(at.symbol);
            // A name that would be cut at the frame moves inside it, as
            // long as it still stands over its point.
            if (!shown.contains(box) && at.symbol.isEmpty()) {
                box = KeepInside(box, shown);
                if (point.x() < box.left() || point.x() > box.right())
                    continue;
            }
            const bool clash =
                std::any_of(taken.begin(), taken.end(), [&](const QRectF &r) { return r.intersects(box); });
            if (clash || !shown.contains(box))
                continue;
            taken.push_back(box);
            chosen.push_back({i, at.symbol.isEmpty() ? box.center() : p.position});
            placed = true;
            break;
        }
        if (!placed && crowded)
            *crowded << p.name;
    }
    return chosen;
}

std::vector<CountryLabel> FeaturesToLabel(Worksheet &ws, const std::vector<GazetteerPlace> &places,
                                          PhysicalGroup group, PlaceMarkKind kind,
                                          const PlaceMarkStyle &style, QStringList *crowded)
{
    const canvas::Canvas &md = ws.mdMap;
    const QRectF shown = md.visiblePictureRect();
    QStringList labelled;
    std::vector<QRectF> taken = TakenMarkBoxes(md.picture());
    for (const canvas::Object &o : md.picture().objects())
        if (o.type == canvas::ObjType::Text && !o.text.isEmpty() && o.tag(o.text) == kTextLabelTag)
            labelled << FoldForSearch(o.text);
    std::vector<CountryLabel> chosen;
    for (int i = 0; i < int(places.size()); ++i) {
        const GazetteerPlace &p = places[size_t(i)];
        if (!IsPhysical(p.kind) || GroupOf(p.kind) != group || !shown.contains(p.position) ||
            (kind != PlaceMarkKind::AutoNumber && labelled.contains(FoldForSearch(p.name))))
            continue;
        const QString text = MarkText(ws, p, kind, int(chosen.size()) + 1);
        const MarkLayout at = LayOut(ws, p, kind, style, text);
        const QSizeF size = at.text.size();
        // Where the mark may go: a river's beside its course on any side, others on
        // their point, else just above or below it.
        std::vector<QRectF> boxes;
        const QPointF c = p.position;
        if (p.kind == GazetteerPlace::Kind::River) {
            const double gap = size.height() / 4;
            boxes = {
                QRectF(c.x() + gap, c.y() - size.height() / 2, size.width(), size.height()),
                QRectF(c.x() - gap - size.width(), c.y() - size.height() / 2, size.width(), size.height()),
                QRectF(c.x() - size.width() / 2, c.y() - gap - size.height(), size.width(), size.height()),
                QRectF(c.x() - size.width() / 2, c.y() + gap, size.width(), size.height())};
        } else {
            for (const double dy : {0.0, -size.height(), size.height()})
                boxes.push_back(QRectF(c.x() - size.width() / 2, c.y() + dy - size.height() / 2, size.width(),
                                       size.height()));
        }
        bool placed = false;
        for (QRectF box : boxes) {
            if (!at.symbol.isEmpty())
                break; // symbols keep to their own layout below
            if (!shown.contains(box))
                continue;
            if (std::any_of(taken.begin(), taken.end(), [&](const QRectF &r) { return r.intersects(box); }))
                continue;
            taken.push_back(box);
            chosen.push_back({i, box.center()});
            placed = true;
            break;
        }
        if (!placed && !at.symbol.isEmpty()) {
            const QRectF box = at.text.united(at.symbol);
            if (shown.contains(box) && std::none_of(taken.begin(), taken.end(),
                                                    [&](const QRectF &r) { return r.intersects(box); })) {
                taken.push_back(box);
                chosen.push_back({i, p.position});
                placed = true;
            }
        }
        if (!placed && crowded)
            *crowded << p.name;
    }
    return chosen;
}

void RememberLibraryMap(Worksheet &ws, const QString &mapPath)
{
    canvas::Canvas &md = ws.mdMap;
    canvas::Picture &picture = md.pictureForEdit();
    for (canvas::Handle h : picture.topLevel()) {
        canvas::Object *o = picture.findForEdit(h);
        if (o && o->isLayer() && o->tag(QStringLiteral("Background")) == QLatin1String("Layer")) {
            // Not an edit of the teacher's: no undo step, nothing to save yet.
            o->setTag(kLibraryMapTag, QFileInfo(mapPath).fileName());
            return;
        }
    }
}

QString LibraryMapName(Worksheet &ws)
{
    const canvas::Picture &picture = ws.mdMap.picture();
    for (canvas::Handle h : picture.topLevel()) {
        const canvas::Object *o = picture.find(h);
        if (o && o->isLayer() && o->hasTag(kLibraryMapTag))
            return o->tag(kLibraryMapTag);
    }
    return {};
}

QString GazetteerPathOf(Worksheet &ws, const QString &mapFolder)
{
    const QString name = LibraryMapName(ws);
    // A saved worksheet is outside input: only a plain map file name counts.
    if (name.isEmpty() || mapFolder.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
        name.startsWith(u'.') || !name.endsWith(QLatin1String(".mw0"), Qt::CaseInsensitive))
        return {};
    const QString path = GazetteerPathForMap(mapFolder + QLatin1Char('/') + name);
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace kartavel
