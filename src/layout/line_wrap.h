#pragma once
// The header's riddle and instructions fields are shown through wrap boxes
// that hold the text with its line breaks written in, so that the screen and
// the printed page break the lines at the same places.
#include "worksheet/page_elements.h"

namespace kartavel {

// Copies the field into the box (text, place, font, size, visibility) and
// writes a CR LF wherever the text wraps at the box's width in its font; the
// field itself turns white and borderless. The box's tag is "Print" when the
// field is visible, else empty.
void WrapLabelToTextBox(PageTextBox &box, PageLabel &field);

// The text with CR LF at every place where it wraps at `width` in `font`.
QString HardWrapText(const QString &text, const PageFont &font, double width);

} // namespace kartavel
