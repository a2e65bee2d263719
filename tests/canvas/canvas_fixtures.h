#pragma once
// Pictures built the way maps and worksheet canvases are, for the canvas tests.
#include "canvas/picture.h"

#include <QStringList>

namespace kartavel::canvas::test {

inline const QStringList kMapLayers = {QStringLiteral("Background"),
                                       QStringLiteral("Coastlines"),
                                       QStringLiteral("Rivers"),
                                       QStringLiteral("International Boundaries"),
                                       QStringLiteral("Latitude and Longitude"),
                                       QStringLiteral("Frame")};

// A small map: the layers above (no national boundaries), each with `parts`
// polylines, and two text labels and an auto number in the frame layer.
inline Picture SmallMap(int parts = 3)
{
    Picture p;
    p.setSize(QSizeF(4000, 3000));
    for (const QString &name : kMapLayers) {
        const Handle layer = p.addLayer(name);
        for (int i = 0; i < parts; ++i) {
            Style s;
            s.lineColor = 0x000000;
            s.lineWidth = 0.3;
            const double y = 100 + 200 * i;
            p.addPolyline(layer, {QPointF(100, y), QPointF(1000, y + 50), QPointF(2000, y)}, s);
        }
    }
    const Handle frame = p.findLayer(QStringLiteral("Frame"));
    for (const QString &label : {QStringLiteral("Paris"), QStringLiteral("Rome")}) {
        const Handle t =
            p.addText(frame, QRectF(500, 500, 400, 200), label, QStringLiteral("Liberation Sans"), 10);
        p.findForEdit(t)->setTag(label, QStringLiteral("TextLabel"));
    }
    const Handle n = p.addText(frame, QRectF(800, 800, 100, 100), QStringLiteral("1"), QString(), 10);
    p.findForEdit(n)->setTag(QStringLiteral("1"), QStringLiteral("NumberLabel"));
    return p;
}

} // namespace kartavel::canvas::test
