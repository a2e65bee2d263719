#include "layout/writing_spaces.h"

#include <array>

#include "worksheet/page_text.h"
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
    WritingSpace s;
    s.name = QStringLiteral("answer-%1").arg(n);
    s.tooltip = QStringLiteral("Answer %1").arg(n);
    s.rect = QRectF(QPointF(line.x1, top), QPointF(line.x2, bottom));
    s.fontSize = number.font().size * kTwipsPerPoint;
    return s;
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
