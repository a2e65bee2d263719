#pragma once
// Inside the metafile writer: the paint engine that turns QPainter calls into
// metafile records. Its records, state and device are in wmf_writer.cpp,
// its drawing (geometry, shapes, images, text) in wmf_writer_drawing.cpp.
// Private to src/canvas.
#include <QBrush>
#include <QFont>
#include <QPaintEngine>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "canvas/wmf_format.h"
#include "canvas/wmf_writer.h"

namespace kartavel::canvas {

namespace wmf {

inline constexpr int kMaxPoints = 32767; // a point count is a signed 16-bit number
// Geometry is clipped to this range so that rounding to 16 bits never bends it.
inline constexpr double kGuard = 32000;

quint32 ColorRef(const QColor &c);
// One colour standing for a brush the file cannot hold (gradients, textures).
QColor MeanColor(const QBrush &brush);

struct LogPen {
    quint16 style = kPsNull;
    qint16 width = 0;
    quint32 color = 0;
    bool operator==(const LogPen &) const = default;
};
struct LogBrush {
    quint16 style = kBsNull;
    quint32 color = 0;
    quint16 hatch = 0;
    bool operator==(const LogBrush &) const = default;
};
struct LogFont {
    qint16 height = 0;
    qint16 weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    QByteArray face;
    bool operator==(const LogFont &) const = default;
};

// What the file's drawing state holds at this point of the record stream.
struct Emitted {
    int pen = -1, brush = -1, font = -1; // object slots
    LogPen penKey;
    LogBrush brushKey;
    LogFont fontKey;
    quint32 textColor = 0;
    quint16 fillMode = 1;
    quint16 stretchMode = 0;
};

} // namespace wmf

using wmf::Emitted;
using wmf::LogBrush;
using wmf::LogFont;
using wmf::LogPen;

class WmfPaintEngine : public QPaintEngine {
public:
    WmfPaintEngine(const WmfPaintDevice *device) : QPaintEngine(AllFeatures), mDevice(device) {}

    bool begin(QPaintDevice *) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF *rects, int count) override;
    void drawRects(const QRect *rects, int count) override;
    void drawEllipse(const QRectF &r) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    Type type() const override { return User; }

    QByteArray data() const;
    int fileUnitsPerInch() const { return mFileUpi; }
    void setup();

private:
    void record(quint16 fn, const QByteArray &params);
    void record(quint16 fn, std::initializer_list<qint16> params);
    int createObject(quint16 fn, const QByteArray &params);
    void deleteObject(int slot);
    void usePen(const LogPen &pen);
    void useBrush(const LogBrush &brush);
    void useFont(const LogFont &font);
    void useFillMode(Qt::FillRule rule);
    void useTextColor(const QColor &c);
    void updateClip();

    // Device units to file units.
    QPolygonF toFile(const QPolygonF &device) const;
    void putPoints(QByteArray &b, const QPolygonF &poly) const;
    static qint16 Coord(double v)
    {
        return std::isfinite(v) ? qint16(std::clamp(std::lround(std::clamp(v, -1e6, 1e6)), -32768L, 32767L))
                                : 0;
    }

    LogPen penFor(const QPen &pen, bool *wideDash, double *fileWidth) const;
    LogBrush brushFor(const QBrush &brush) const;
    double deviceScale() const { return std::sqrt(std::abs(mTransform.determinant())); }

    // Drawing in file units.
    bool fillPolygons(const std::vector<QPolygonF> &polys, const LogBrush &brush, Qt::FillRule rule);
    void strokePolyline(const QPolygonF &poly, bool closed);
    void emitPolyline(const QPolygonF &poly);
    void strokeDashes(const QPolygonF &line, double width);
    void drawDeviceShape(const std::vector<QPolygonF> &subpaths, bool fill, Qt::FillRule rule,
                         std::optional<QRectF> simpleRect = {}, bool ellipse = false);

    const WmfPaintDevice *mDevice;
    int mFileUpi = 1440;
    double mScale = 1; // file units per device unit
    QByteArray mRecords;
    quint32 mMaxRecord = 0;
    std::vector<bool> mSlots;
    int mPeakObjects = 0;
    Emitted mOut;
    std::vector<Emitted> mSaved;
    std::optional<QRect> mClip; // in file units, as written

    QPen mPen;
    QBrush mBrush;
    QFont mFont;
    QTransform mTransform;
};

} // namespace kartavel::canvas
