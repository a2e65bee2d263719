#pragma once
// Inside the metafile reader: the player that runs a file's records, once to
// check them and gather what load() needs, and again for every play(). Its
// mapping, object and state records are in wmf_reader.cpp, the records that
// draw in wmf_drawing.cpp. Private to src/canvas.
#include <QColor>
#include <QElapsedTimer>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <cmath>
#include <optional>
#include <vector>

#include "canvas/wmf_dib.h"
#include "canvas/wmf_format.h"
#include "canvas/wmf_reader.h"

namespace kartavel::canvas {

struct WmfPicture::Data {
    QByteArray bytes;
    qsizetype firstRecord = 0;
    int records = 0;
    int objectSlots = 0;
    bool placeable = false;
    QRectF bounds;
    int unitsPerInch = WmfLimits::kFallbackUnitsPerInch;
    // Embedded bitmaps, decoded once by load() in the order play() meets them.
    std::vector<QImage> images;
    // Pixels the bitmaps of this file may take together.
    qint64 pixelBudget = WmfLimits::kMaxTotalBitmapPixels;
};

namespace wmf {

// The parameters of one record. Reading past them marks the record damaged
// instead of touching memory that is not the record's.
class Params {
public:
    Params(const uchar *p, qsizetype words) : mP(p), mWords(words) {}
    qsizetype words() const { return mWords; }
    bool bad() const { return mBad; }
    void fail() { mBad = true; }
    bool need(qsizetype words)
    {
        if (words < 0 || words > mWords)
            mBad = true;
        return !mBad;
    }
    quint16 u(qsizetype i)
    {
        if (i < 0 || i >= mWords) {
            mBad = true;
            return 0;
        }
        return U16(mP + 2 * i);
    }
    qint16 s(qsizetype i) { return qint16(u(i)); }
    quint32 u32(qsizetype i) { return quint32(u(i)) | (quint32(u(i + 1)) << 16); }
    const uchar *bytes(qsizetype i) const { return mP + 2 * i; }
    qsizetype bytesFrom(qsizetype i) const { return i < mWords ? 2 * (mWords - i) : 0; }

private:
    const uchar *mP;
    qsizetype mWords;
    bool mBad = false;
};

inline QColor WmfColor(quint32 c)
{
    // Palette-indexed colours (flag 0x01) have no palette here: black.
    if ((c >> 24) & 0x01)
        return Qt::black;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A window extent the mapping can divide by.
inline bool SaneExtent(QPointF e)
{
    const double x = std::abs(e.x()), y = std::abs(e.y());
    return x >= 1e-3 && y >= 1e-3 && x <= 1e7 && y <= 1e7;
}

struct FontSpec {
    QString face;
    int height = 0;
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct GdiObject {
    enum Kind { Pen, Brush, Font, Other } kind = Other;
    QPen pen;
    QBrush brush;
    FontSpec font;
};

struct DcState {
    QPen pen{QBrush(Qt::black), 0.0};
    QBrush brush{Qt::white};
    FontSpec font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool opaqueBk = true;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    quint16 textAlign = 0;
    QPointF winOrg, winExt;
    QPointF vpOrg, vpExt{1, 1};
    QPointF current;
    int mapMode = kMmText;
    int stretchMode = 1;
};

// Logical units per inch of the metric mapping modes.
inline int MapModeUnitsPerInch(int mode)
{
    switch (mode) {
    case 2: return 254;
    case 3: return 2540;
    case 4: return 100;
    case 5: return 1000;
    case 6: return 1440;
    default: return WmfLimits::kFallbackUnitsPerInch;
    }
}

// Runs the records once. Without a painter it checks every record and
// collects what load() needs; with one it draws.
class Player {
public:
    // Checking run: fills in what load() gathers.
    explicit Player(WmfPicture::Data &data)
        : d(data), mCollect(&data), p(nullptr), mTarget(0, 0, 1, 1), mObjects(size_t(data.objectSlots)),
          mPixelBudget(data.pixelBudget)
    {
    }
    Player(const WmfPicture::Data &data, QPainter *painter, const QRectF &target)
        : d(data), p(painter), mTarget(target), mObjects(size_t(data.objectSlots))
    {
    }

    bool run(QString *why);

    // Gathered by the checking run.
    bool endSeen = false;
    bool windowSeen = false;
    QPointF firstWinOrg, firstWinExt;
    bool extentSeen = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int mapMode = kMmText;
    QRectF extent() const { return QRectF(QPointF(minX, minY), QPointF(maxX, maxY)); }

private:
    bool record(quint16 fn, Params &a);
    // Mapping, object and state records (wmf_reader.cpp): whether the record
    // was sound, or nothing when `fn` is not one of them.
    std::optional<bool> stateRecord(quint16 fn, Params &a);
    // Everything else: lines, shapes, text and bitmaps (wmf_drawing.cpp).
    bool drawRecord(quint16 fn, Params &a);
    void select(int index);
    int addObject(const GdiObject &o);
    QTransform mapping() const;
    double deviceScale() const;
    double deviceCap() const;
    void applyMapping();
    void note(const QPolygonF &poly);
    void note(const QRectF &r) { note(QPolygonF(r)); }
    void prepare(bool fill);
    void drawShape(const QPainterPath &path, bool fill);
    QPolygonF points(Params &a, qsizetype at, qsizetype count);
    QRectF rectFrom(Params &a, qsizetype at); // bottom, right, top, left
    void drawText(QPointF at, const QString &text, const std::vector<double> &dx, quint16 options,
                  const QRectF &box);
    bool bitmap(Params &a, quint16 fn);
    void fillRect(const QRectF &r, const QBrush &b);
    void drawPoly(const QPolygonF &poly, bool closed);
    void strokePieces(const QPolygonF &poly, bool closed);
    static constexpr qsizetype kPolyPiece = 1024;
    bool timeUp() const { return p && mClock.elapsed() > WmfLimits::kMaxPlayMilliseconds; }

    const WmfPicture::Data &d;
    WmfPicture::Data *mCollect = nullptr;
    QPainter *p;
    QRectF mTarget;
    QTransform mBase;
    std::vector<std::optional<GdiObject>> mObjects;
    DcState s;
    std::vector<DcState> mSaved;
    size_t mImage = 0;
    qint64 mPixelBudget = 0;
    QString mWhy;
    QElapsedTimer mClock;
};

} // namespace wmf
} // namespace kartavel::canvas
