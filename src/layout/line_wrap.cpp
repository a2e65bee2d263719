/*
 * Turns a header label into a wrap box whose text has CR LF written at each line break that
 * BreakLines finds at the box's width; empty text stays empty.
 */
#include "layout/line_wrap.h"

namespace kartavel {

QString HardWrapText(const QString &text, const PageFont &font, double width)
{
    if (text.isEmpty())
        return QString();
    return BreakLines(text, font, width).join(kCRLF);
}

void WrapLabelToTextBox(PageTextBox &box, PageLabel &field)
{
    field.border = false;
    field.foreColor = kWhite;
    box.top = field.top;
    box.left = field.left;
    box.font = field.font();
    box.width = field.width();
    box.height = field.height();
    box.visible = field.visible;
    box.tag = field.visible ? QStringLiteral("Print") : QString();
    box.text = HardWrapText(field.caption(), box.font, box.width);
}

} // namespace kartavel
