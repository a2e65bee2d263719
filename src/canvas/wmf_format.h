#pragma once
// Record numbers and small encodings shared by the metafile reader and writer.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kartavel::canvas::wmf {

inline constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
inline constexpr int kPlaceableBytes = 22;
inline constexpr int kHeaderWords = 9;

enum Function : quint16 {
    kEof = 0x0000,
    kSaveDC = 0x001E,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetRop2 = 0x0104,
    kSetPolyFillMode = 0x0106,
    kSetStretchBltMode = 0x0107,
    kRestoreDC = 0x0127,
    kSelectClipRegion = 0x012C,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kEscape = 0x0626,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kDibStretchBlt = 0x0B41,
    kStretchDib = 0x0F43,
};

// Pen styles and flags of a logical pen.
inline constexpr quint16 kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4,
                         kPsNull = 5, kPsInsideFrame = 6;
inline constexpr quint16 kPsEndcapSquare = 0x0100, kPsEndcapFlat = 0x0200, kPsJoinBevel = 0x1000,
                         kPsJoinMiter = 0x2000;
// Brush styles.
inline constexpr quint16 kBsSolid = 0, kBsNull = 1, kBsHatched = 2;
// Text alignment.
inline constexpr quint16 kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24;
// Text-out options.
inline constexpr quint16 kEtoOpaque = 2, kEtoClipped = 4;
// Raster operations.
inline constexpr quint32 kSrcCopy = 0x00CC0020, kPatCopy = 0x00F00021, kBlackness = 0x00000042,
                         kWhiteness = 0x00FF0062, kDstInvert = 0x00550009, kNop = 0x00AA0029;
inline constexpr quint16 kMmText = 1, kMmAnisotropic = 8;
// Stretch modes.
inline constexpr quint16 kColorOnColor = 3, kHalftone = 4;

// Little-endian words appended to a metafile being written.
inline void Put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
inline void Put32(QByteArray &b, quint32 v)
{
    Put16(b, quint16(v & 0xFFFF));
    Put16(b, quint16(v >> 16));
}

// Metafile text is 8-bit in the Windows Western code page.
QString DecodeCp1252(const char *bytes, qsizetype size);
// Encodes text for a metafile; false when a character has no 8-bit form.
bool EncodeCp1252(const QString &text, QByteArray *out);

} // namespace kartavel::canvas::wmf
