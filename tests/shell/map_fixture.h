#pragma once
// A small map picture built with the canvas model, written where a test
// wants its map library: layers tagged as real maps tag theirs.
#include <QDir>
#include <QString>
#include <QStringList>

#include "canvas/picture.h"

namespace kartavel::test {

// Layers: Background, the features given (each with three parts, part i
// coloured blue and 0.3 wide) and Frame.
inline canvas::Picture SampleMap(const QStringList &features)
{
    using namespace canvas;
    Picture p;
    p.setSize(QSizeF(4000, 3000));
    const Handle background = p.addLayer(QStringLiteral("Background"));
    Style sea;
    sea.filled = true;
    sea.fillColor = 0xF0E0C0;
    p.addRectangle(background, QRectF(0, 0, 4000, 3000), sea);
    int row = 0;
    for (const QString &name : features) {
        const Handle layer = p.addLayer(name);
        for (int part = 0; part < 3; ++part) {
            Style s;
            s.lineWidth = 0.3;
            s.lineColor = 0xFF0000; // blue
            const double y = 300 + row * 500 + part * 120;
            p.addPolyline(layer, {QPointF(200, y), QPointF(2000, y + 200), QPointF(3800, y)}, s);
        }
        ++row;
    }
    const Handle frame = p.addLayer(QStringLiteral("Frame"));
    p.addRectangle(frame, QRectF(0, 0, 4000, 3000));
    return p;
}

inline QStringList AllFeatures()
{
    return {QStringLiteral("Coastlines"), QStringLiteral("Rivers"),
            QStringLiteral("International Boundaries"), QStringLiteral("National Boundaries"),
            QStringLiteral("Latitude and Longitude")};
}

// Writes `fileName` into `folder` (created when missing).
inline QString WriteMap(const QString &folder, const QString &fileName, const QStringList &features)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileName);
    canvas::SavePictureFile(SampleMap(features), path);
    return path;
}

} // namespace kartavel::test
