#pragma once
// Draws a worksheet page: the screen's page widget, the control images of the
// tests and printing all use this one painter.
#include <QColor>

class QPainter;

namespace kartavel {

class Worksheet;

struct PagePaintOptions {
    // Twice the on-screen size for printing: every position and font doubles.
    double scale = 1.0;
    // Fill the page white first (the screen does; paper is white already).
    bool fillBackground = true;
    // Pen width of the page's lines and of the map frame, in twips at scale 1.
    double lineWidth = 15;
};

// Paints the page in units of twips of the output: the caller sets the
// painter's transform from twips to its device (1440 twips per inch).
void PaintPage(QPainter &painter, const Worksheet &ws, const PagePaintOptions &options = {});

} // namespace kartavel
