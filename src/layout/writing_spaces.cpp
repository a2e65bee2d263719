#include "layout/writing_spaces.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <array>

#include "layout/word_bank.h"
#include "worksheet/page_text.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
// Between a label's text and the field beside it, and between a field and
// the next label of its row.
constexpr double kLabelGap = 60;
// A narrower space holds no word; it gets no field.
constexpr double kMinFieldWidth = 200;
} // namespace

bool LabelIsDrawn(const PageLabel &label)
{
    return label.visible && !label.caption().trimmed().isEmpty() && label.foreColor != kWhite;
}

std::optional<WritingSpace> AnswerWritingSpace(const Worksheet &ws, int n)
{
    if (n < 1 || n > ws.wordListEntries())
        return std::nullopt;
    const PageLine &line = ws.linHorizontal(n);
    if (!line.visible || line.x2 <= line.x1)
        return std::nullopt;
    // A whole row high, from where the line above lies down to this line:
    // typed text at the list's size needs all of it.
    const PageLabel &number = ws.lblNumber(n);
    const double bottom = line.y1;
    const double top = bottom - std::max(number.height(), 1.0);
    // The columns begin at their widest number; the next one to the right
    // ends this field. The last column is given the width of the one before
    // it; a lone column twice its line. Never past the footer line's end or
    // into a word bank beside the list.
    const auto columnStart = [&](double x1) {
        double left = x1;
        for (int k = 1; k <= ws.wordListEntries(); ++k)
            if (ws.linHorizontal(k).visible && ws.linHorizontal(k).x1 == x1)
                left = std::min(left, ws.lblNumber(k).left);
        return left;
    };
    std::optional<double> next, previous;
    for (int k = 1; k <= ws.wordListEntries(); ++k) {
        const PageLine &other = ws.linHorizontal(k);
        if (!other.visible || other.x2 <= other.x1)
            continue;
        if (other.x1 > line.x1 && (!next || other.x1 < *next))
            next = other.x1;
        if (other.x1 < line.x1 && (!previous || other.x1 > *previous))
            previous = other.x1;
    }
    const double start = columnStart(line.x1);
    double right = line.x1 + 2 * (line.x2 - line.x1);
    if (next)
        right = columnStart(*next) - kLabelGap;
    else if (previous)
        right = start + (start - columnStart(*previous)) - kLabelGap;
    right = std::min(right, ws.linFooter.x2 - kLabelGap);
    if (ws.wordBankVisible) {
        const QRectF bank = LayOutWordBank(ws).box;
        if (!bank.isEmpty() && bank.left() > line.x1 && bank.top() < bottom && bank.bottom() > top)
            right = std::min(right, bank.left() - kLabelGap);
    }
    right = std::max(right, line.x2);
    WritingSpace s;
    s.name = QStringLiteral("answer-%1").arg(n);
    s.tooltip = QStringLiteral("Answer %1").arg(n);
    s.rect = QRectF(QPointF(line.x1, top), QPointF(right, bottom));
    s.fontSize = number.font().size * kTwipsPerPoint;
    const PageLabel &entry = ws.lblWordList(n);
    if (!entry.visible)
        s.answer = entry.caption().trimmed();
    return s;
}

std::optional<QTransform> PictureToPage(const Worksheet &ws)
{
    const canvas::Canvas &md = ws.mdMap;
    if (!md.Visible() || md.Width() <= 0 || md.Height() <= 0 || md.PicXSize() <= 0 || md.PicYSize() <= 0)
        return std::nullopt;
    // The part of the picture the frame shows, as printing draws it.
    const QRectF clip(
        md.PicXOfs() * md.OrigWidth() / md.PicXSize(), md.PicYOfs() * md.OrigHeight() / md.PicYSize(),
        md.Width() * md.OrigWidth() / md.PicXSize(), md.Height() * md.OrigHeight() / md.PicYSize());
    if (clip.width() <= 0 || clip.height() <= 0)
        return std::nullopt;
    const double sx = md.Width() / clip.width(), sy = md.Height() / clip.height();
    return QTransform(sx, 0, 0, sy, md.Left() - clip.left() * sx, md.Top() - clip.top() * sy);
}

std::vector<WritingSpace> MapLabelWritingSpaces(const Worksheet &ws)
{
    const canvas::Canvas &md = ws.mdMap;
    std::vector<WritingSpace> spaces;
    const std::optional<QTransform> pictureToPage = PictureToPage(ws);
    if (!pictureToPage)
        return spaces;
    const QRectF frame(md.Left(), md.Top(), md.Width(), md.Height());
    const double sy = pictureToPage->m22();
    const auto toPage = [&](const QRectF &r) { return pictureToPage->mapRect(r); };
    const canvas::Picture &picture = md.picture();
    const auto layerShown = [&](const canvas::Object &o) {
        for (canvas::Handle h = o.parent; h != canvas::kNoHandle;) {
            const canvas::Object *layer = picture.find(h);
            if (!layer)
                break;
            if (!layer->visible)
                return false;
            h = layer->parent;
        }
        return true;
    };
    struct Found {
        QString text;
        bool number;
        QRectF rect;  // page twips
        double size;  // font size in page twips
        double width; // of its own text at that size
    };
    std::vector<Found> found;
    for (const canvas::Object &o : picture.objects()) {
        if (o.visible || o.text.trimmed().isEmpty() || !layerShown(o))
            continue;
        bool number = false, text = false;
        for (const canvas::Tag &t : o.tags) {
            number |= t.value == kNumberLabelTag;
            text |= t.value == kTextLabelTag;
        }
        if (!number && !text)
            continue;
        const QRectF box = toPage(o.rect);
        if (!box.intersects(frame))
            continue;
        const double size = o.fontSize * kTwipsPerPoint * sy;
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(std::max(1, int(std::lround(size))));
        const double width = QFontMetricsF(font).horizontalAdvance(o.text.trimmed());
        // The text stands at its box's top-left corner: the space is as
        // high as a line of it and a reader's padding, so a short answer
        // typed there takes about the label's size.
        const double high = size * 1.35 + 2 * kTwipsPerPoint;
        const QRectF r(box.topLeft(), QSizeF(std::max(box.width(), width), high));
        Found f{o.text.trimmed(), number, r & frame, size, width};
        found.push_back(f);
    }
    // Reading order: by rows of the labels' height, then left to right.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        const double row = std::max(1.0, std::min(a.rect.height(), b.rect.height()) / 2);
        if (std::abs(a.rect.center().y() - b.rect.center().y()) > row)
            return a.rect.center().y() < b.rect.center().y();
        return a.rect.center().x() < b.rect.center().x();
    });

    // A text label's space holds the longest hidden text label at its size
    // (the answer may be any of them), as far as the frame and the spaces
    // beside it leave room.
    double widest = 0;
    for (const Found &f : found)
        if (!f.number && f.size > 0)
            widest = std::max(widest, f.width / f.size);
    std::vector<QRectF> rects;
    for (const Found &f : found) {
        QRectF r = f.rect;
        if (!f.number) {
            const double want = widest * f.size + 2 * kLabelGap;
            if (want > r.width())
                r.adjust(-(want - r.width()) / 2, 0, (want - r.width()) / 2, 0);
            r &= frame;
        }
        rects.push_back(r);
    }
    // Where a widened space would cover a neighbour, it goes back to its own
    // place; where the places themselves overlap (labels set close on the
    // map), the two share the overlap along its shorter side, so a click
    // lands in one field only.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = 0; j < rects.size(); ++j)
            if (i != j && rects[i].intersects(rects[j]) && rects[i] != found[i].rect)
                rects[i] = found[i].rect;
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const QRectF overlap = rects[i] & rects[j];
            if (overlap.isEmpty())
                continue;
            QRectF &a = rects[i], &b = rects[j];
            if (overlap.width() <= overlap.height()) {
                const double mid = overlap.center().x();
                QRectF &left = a.center().x() <= b.center().x() ? a : b, &right = &left == &a ? b : a;
                left.setRight(mid);
                right.setLeft(mid);
            } else {
                const double mid = overlap.center().y();
                QRectF &upper = a.center().y() <= b.center().y() ? a : b, &lower = &upper == &a ? b : a;
                upper.setBottom(mid);
                lower.setTop(mid);
            }
        }
    int labels = 0, numbers = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        WritingSpace s;
        const int n = found[i].number ? ++numbers : ++labels;
        s.name = QStringLiteral("%1-%2")
                     .arg(found[i].number ? QStringLiteral("number") : QStringLiteral("label"))
                     .arg(n);
        s.tooltip = QStringLiteral("%1 %2")
                        .arg(found[i].number ? QStringLiteral("Map number") : QStringLiteral("Map label"))
                        .arg(n);
        s.rect = rects[i];
        s.fontSize = found[i].size;
        s.answer = found[i].text;
        spaces.push_back(s);
    }
    return spaces;
}

std::vector<WritingSpace> HeaderWritingSpaces(const Worksheet &ws)
{
    static const std::array<QString, 4> names{QStringLiteral("name"), QStringLiteral("date"),
                                              QStringLiteral("class"), QStringLiteral("teacher")};
    const auto &fields = ws.lblHeaderTextFields;
    std::vector<WritingSpace> spaces;
    for (int i = 0; i < 4; ++i) {
        const PageLabel &label = fields[size_t(i)];
        if (!LabelIsDrawn(label))
            continue;
        if (ws.mblnAutoDate && ws.mstrDateField == QStringLiteral("Field %1").arg(i + 1))
            continue;
        const PageLine &rule = ws.linHeader[size_t(i / 2)];
        if (!rule.visible)
            continue;
        const double left = label.right() + kLabelGap;
        double right = rule.x2;
        if (i % 2 == 0) {
            const PageLabel &partner = fields[size_t(i + 1)];
            if (LabelIsDrawn(partner) && partner.left > label.left)
                right = std::min(right, partner.left - kLabelGap);
        }
        const double bottom = rule.y1;
        if (right - left < kMinFieldWidth || bottom <= label.top)
            continue;
        WritingSpace s;
        s.name = names[size_t(i)];
        s.tooltip = label.caption().trimmed();
        if (s.tooltip.endsWith(u':'))
            s.tooltip.chop(1);
        s.rect = QRectF(QPointF(left, label.top), QPointF(right, bottom));
        s.fontSize = label.font().size * kTwipsPerPoint;
        spaces.push_back(s);
    }
    return spaces;
}

} // namespace kartavel
