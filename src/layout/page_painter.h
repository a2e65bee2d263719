#pragma once
// Draws a worksheet page: the screen's page widget, the control images of the
// tests, printing, the print preview and PDF export all use this one painter.
#include <QColor>
#include <QRectF>
#include <functional>
#include <optional>

#include "layout/writing_spaces.h"
#include "worksheet/page_elements.h"

class QPainter;

namespace kartavel {

class Worksheet;

// The colours of the page on paper, from the print options: text and lines
// take the chosen colours, except the marks that keep their own (pure red
// lines and text boxes print in a darker red, the "Answer Key" red stays).
struct PrintColors {
    ColorRef text = kBlack;
    ColorRef line = kBlack;
};
inline constexpr ColorRef kPrintedRed = RGBRef(204, 0, 0);

struct PagePaintOptions {
    // Twice the on-screen size for printing: every position and font doubles.
    double scale = 1.0;
    // Fill the page white first (the screen does; paper is white already).
    bool fillBackground = true;
    // Pen width of the page's lines and of the map frame, in twips at scale 1.
    double lineWidth = 15;
    // Draw the map inside the frame; a window that shows the live canvas
    // widget over the frame leaves it out.
    bool drawMap = true;
    // Set for paper (print, preview, PDF): the colours of the print options,
    // wrap boxes drawn only while tagged "Print", no frame-overlay border.
    std::optional<PrintColors> print;
    // Draws the map into the frame's rectangle (output units) instead of the
    // canvas's view, e.g. layer by layer for printing.
    std::function<void(QPainter &, const QRectF &)> mapPainter;
    // Told of every writing space drawn (answer lines, the header's fields),
    // in the painter's device units and cut to what the page shows.
    WritingSpaceSink writingSpaces;
};

// Paints the page in units of twips of the output: the caller sets the
// painter's transform from twips to its device (1440 twips per inch).
void PaintPage(QPainter &painter, const Worksheet &ws, const PagePaintOptions &options = {});

} // namespace kartavel
