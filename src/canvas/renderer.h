#pragma once
// Drawing a picture with QPainter onto any paint device: a widget, a QImage,
// a QPrinter (PDF or paper), a QSvgGenerator or a metafile writer.
//
// The cost follows what is visible: only objects whose bounds touch the
// clipped area are looked at (the picture's spatial index), lines use the
// coarsest level of detail that still stays within about half a device pixel
// of the original, and objects smaller than a pixel are drawn as a dot.
#include "canvas/picture.h"

class QPainter;
class QPainterPath;

namespace kartavel::canvas {

struct RenderOptions {
    bool antialias = true;
    // Paint the picture's back colour (if it has one) into the target first.
    bool background = true;
    // Draw sizing handles around selected objects (for the view).
    bool selection = false;
    // Lines as wide as on paper even on a screen-sized image (thinner than a
    // pixel shows lighter), dots and detail as on paper: a print preview.
    bool paperWidths = false;
    // Black-and-white printing of colour fills: every filled shape whose fill
    // colour is listed is drawn with that FillPattern instead, in black ink;
    // other colours draw as they are. Not owned; may be null.
    const QHash<ColorRef, quint8> *colourPatterns = nullptr;
    // Device pixels per inch of the printed picture, when the target shows
    // it at another size than it prints (a screen page at half its paper
    // size): fill patterns are drawn at the density they print at. 0: the
    // device's own resolution.
    double patternDpi = 0;
};

// Draws the part `clip` (picture units) of `picture` into `target` (the
// painter's logical coordinates), stretching it to fill the target. With
// `only` set, just that object (a layer with all its members) is drawn.
// Hidden objects, and members of hidden layers, are never drawn.
void RenderPicture(QPainter &painter, const Picture &picture, const QRectF &clip, const QRectF &target,
                   Handle only = kNoHandle, const RenderOptions &options = {});

// Width of a line of `millimetres` in device pixels at `dpi` (see picture.h):
// the thinnest line is one device pixel and never under 0.05 mm.
double PenWidthInPixels(double millimetres, double dpi);

// The Qt pen style of ObjLineStyle 0..4 (anything else is solid).
Qt::PenStyle ToPenStyle(int lineStyle);

// Fills `path` (the painter's logical coordinates) with `colour` in
// `pattern` (FillPattern): plain, or lines and dots in the colour on white,
// spaced and sized in millimetres on the device of `dpi` dots per inch and
// drawn as vectors, so they stay sharp in PDF, SVG and print.
void FillPatterned(QPainter &painter, const QPainterPath &path, ColorRef colour, int pattern, double dpi);

} // namespace kartavel::canvas
