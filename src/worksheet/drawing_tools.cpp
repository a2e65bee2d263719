/*
 * Holds the rules shared by the map's drawing tools. These cover which objects may be picked,
 * keeping auto numbers consistent after deletions, rendering quick symbols from SVG resources into
 * metafiles, and mapping the font symbols grid to characters.
 */
#include "worksheet/drawing_tools.h"
#include "worksheet/map_key.h"

#include "worksheet/area_fill.h"

#include <algorithm>
#include <limits>

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QSvgRenderer>

#include "canvas/wmf_writer.h"
#include "util/ansi_text.h"
#include "worksheet/mark_placement.h"
#include "worksheet/worksheet.h"

// The symbols live in the static library: register them before first use.
static void InitSymbolResources()
{
    Q_INIT_RESOURCE(worksheet);
}

namespace kartavel {

using canvas::Handle;

namespace {
// The seven layer handles the worksheet keeps, from background to frame.
std::array<Handle, 7> LayerHandles(const Worksheet &ws)
{
    return {ws.mlngHndlBackground, ws.mlngHndlCoastlines, ws.mlngHndlRivers, ws.mlngHndlInternational,
            ws.mlngHndlNational,   ws.mlngHndlLatLong,    ws.mlngHndlFrame};
}
} // namespace

// The early return keeps an unset layer handle (kNoHandle) from making kNoHandle count as a layer.
bool IsMapLayerObject(const Worksheet &ws, Handle h)
{
    if (h == canvas::kNoHandle)
        return false;
    for (Handle layer : LayerHandles(ws))
        if (layer == h)
            return true;
    return false;
}

// The order of the checks matters. The key's layer is accepted before the layer test rejects every
// other layer. Then every ancestor is checked, and finally the frame's first member, its outline,
// is refused.
bool IsPickableOnMap(const Worksheet &ws, Handle h)
{
    const canvas::Picture &pic = ws.mdMap.picture();
    const canvas::Object *o = pic.find(h);
    // The key is picked by its box; its layer stays in a selection so the
    // whole key moves, nudges and goes as one, and its rows follow the box.
    if (IsMapKeyLayer(pic, h))
        return true;
    if (!o || o->isLayer() || IsMapLayerObject(ws, h) || IsMapKeyRowPart(pic, h))
        return false;
    // Parts of the map's layers belong to the map; only the frame's layer
    // takes the teacher's drawings, after its own outline.
    for (const canvas::Object *q = pic.find(o->parent); q; q = pic.find(q->parent))
        if ((IsMapLayerObject(ws, q->handle) && q->handle != ws.mlngHndlFrame) ||
            q->tag(kLayerAreas) == QLatin1String("Layer"))
            return false; // the countries take fills, never a move or a deletion
    if (o->parent != canvas::kNoHandle && o->parent == ws.mlngHndlFrame) {
        const QVector<Handle> &parts = pic.membersOf(o->parent);
        if (!parts.isEmpty() && parts.first() == h)
            return false;
    }
    return true;
}

// Keeps only the pickable handles. The selection is set again only when something was removed.
void DeselectMapLayers(const Worksheet &ws, canvas::Canvas &md)
{
    QVector<Handle> chosen = md.selection();
    const qsizetype before = chosen.size();
    chosen.erase(
        std::remove_if(chosen.begin(), chosen.end(), [&](Handle h) { return !IsPickableOnMap(ws, h); }),
        chosen.end());
    if (chosen.size() != before)
        md.setSelection(chosen);
}

// Example: entry 4 gives 4 × 0.075 = 0.3.
double DrawLineWidthOfEntry(int entry)
{
    return entry * 0.075;
}

// Walks member indexes from last to first, so deleting the current member never shifts one not yet
// visited. Leader lines are deleted but not counted in the answer.
int ClearAutoNumbers(canvas::Canvas &md)
{
    int gone = 0;
    for (int n = md.MemberCount(1); n >= 1; --n) {
        md.setMemberIndex(n);
        if (md.ObjType() == int(canvas::ObjType::Text) && md.ObjTag(md.ObjText()) == kNumberLabelTag) {
            md.DeleteObjects(md.Current());
            ++gone;
        } else if (const canvas::Object *o = md.picture().find(md.Current());
                   o && o->type == canvas::ObjType::Line && !o->tags.isEmpty() &&
                   o->tags.front().value == kNumberLeaderTag) {
            // A number's leader line goes with the numbers.
            md.DeleteObjects(md.Current());
        }
    }
    return gone;
}

// Uses the canvas's group when the picture holds it, else the top level. Numbered labels whose
// text is not an integer are ignored.
int HighestAutoNumber(const canvas::Canvas &md)
{
    const canvas::Picture &pic = md.picture();
    const QVector<canvas::Handle> &members =
        pic.contains(md.group()) ? pic.membersOf(md.group()) : pic.topLevel();
    int highest = 0;
    for (const canvas::Handle h : members) {
        const canvas::Object *o = pic.find(h);
        if (!o || o->type != canvas::ObjType::Text)
            continue;
        if (o->tag(o->text) != kNumberLabelTag)
            continue;
        bool ok = false;
        const int n = o->text.trimmed().toInt(&ok);
        if (ok && n > highest)
            highest = n;
    }
    // The cap keeps the next number, one more than this, within qint16. Example: a label reading
    // 40000 gives 32766.
    return std::min(highest, int(std::numeric_limits<qint16>::max()) - 1);
}

void SyncAutoNumber(Worksheet &ws)
{
    ws.mintAutoNumber = qint16(HighestAutoNumber(ws.mdMap));
}

const std::array<QuickSymbol, 15> &QuickSymbols()
{
    // Sizes in twips (width, height): they set the placed size.
    static const std::array<QuickSymbol, 15> symbols{{
        {"town", 135, 135},
        {"city", 180, 180},
        {"capital", 210, 210},
        {"mountain", 210, 210},
        {"volcano", 210, 210},
        {"port", 240, 240},
        {"airport", 210, 210},
        {"tree", 135, 240},
        {"lighthouse", 135, 240},
        {"battle", 240, 240},
        {"lake", 255, 225},
        {"forest", 240, 195},
        {"monument", 210, 270},
        {"mine", 210, 210},
        {"north", 555, 960},
    }};
    return symbols;
}

// Returns empty for an out-of-range index. The static makes the resource registration happen only
// once.
QString QuickSymbolResource(int i)
{
    if (i < 0 || i >= int(QuickSymbols().size()))
        return {};
    static const bool registered = (InitSymbolResources(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/worksheet/symbols/%1.svg").arg(QLatin1String(QuickSymbols()[size_t(i)].key));
}

// The device's size is in inches (twips / 1440) at 1440 units to the inch, so the SVG is drawn one
// unit per twip. The painter is destroyed at the end of the inner block, before data() is read.
// Returns empty for a bad index or an invalid SVG.
canvas::EmbeddedImage QuickSymbolPicture(int i)
{
    const QString path = QuickSymbolResource(i);
    if (path.isEmpty())
        return {};
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return {};
    const QuickSymbol &s = QuickSymbols()[size_t(i)];
    // Drawn at its own size in twips, 1440 to the inch.
    canvas::WmfPaintDevice wmf(QSizeF(s.width, s.height) / 1440.0, 1440);
    {
        QPainter p(&wmf);
        svg.render(&p, QRectF(0, 0, s.width, s.height));
    }
    return canvas::EmbeddedImage{canvas::ImageFormat::Wmf, wmf.data()};
}

// Example: row 0, column 0 is 32; row 38, column 1 is 32 + 190 + 1 = 223; row 38, column 2 would
// be 224, so it gives 0.
int SymbolCode(int row, int column)
{
    if (row < 0 || row >= kSymbolRows || column < 0 || column >= kSymbolColumns)
        return 0;
    const int code = 32 + 5 * row + column;
    return code <= 223 ? code : 0;
}

bool HasPrivateUseSymbols(const QString &family)
{
    QFont font(family);
    font.setPixelSize(32);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return false;
    // A symbol font made for Windows keeps its pictures at U+F020 to U+F0FF.
    int found = 0;
    for (char32_t c = 0xF021; c <= 0xF07E; ++c)
        found += raw.supportsCharacter(c) ? 1 : 0;
    return found >= 16;
}

// Codes outside 32 to 255 give an empty string. Example: code 65 in a private-use font gives
// U+F041.
QString SymbolText(int code, bool privateUse)
{
    if (code < 32 || code > 255)
        return {};
    if (privateUse)
        return QString(QChar(char16_t(0xF000 + code)));
    return DecodeAnsiText(QByteArray(1, char(code)));
}

QString SymbolFontOrDefault(const QString &family)
{
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        return family;
    return kDefaultSymbolFont;
}

} // namespace kartavel
