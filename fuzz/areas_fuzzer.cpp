// Fuzzes what reads the areas layer of a map picture (the countries and
// states a teacher fills, with the tags the map compiler gives them): the
// layer and its areas by kind, the neighbours their "Touches" tags name,
// "Colour All", a click of the Fill tool, a point inside each area, the
// states "Add Place" finds by name, and the key that follows the fills. Each
// input has its checksum made right, so that the fuzzer gets past it into
// the tags and rings.
//
//     mkdir -p /tmp/areas-corpus && cp fuzz/corpus/areas/* /tmp/areas-corpus/
//     QT_QPA_PLATFORM=offscreen build-fuzz/fuzz/areas_fuzzer /tmp/areas-corpus -max_len=65536
#include "drawing_fuzzer_setup.h"

#include <QUndoStack>

#include <cmath>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "util/error.h"
#include "worksheet/area_fill.h"
#include "worksheet/fill_palette.h"
#include "worksheet/map_key.h"
#include "worksheet/map_layers.h"

using namespace kartavel;
using canvas::Handle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    canvas::ResealPictureBytes(bytes);
    canvas::Picture picture;
    try {
        picture = canvas::DecodePicture(bytes);
    } catch (const KartavelError &) {
        return 0;
    }
    if (AreasLayer(picture) == canvas::kNoHandle)
        return 0;
    const DrawTimeLimit limit;
    canvas::Canvas md;
    md.setPicture(picture);
    for (const QString &kind : {kAreaKindCountry, kAreaKindSubdivision, kAreaKindCounty}) {
        const QVector<Handle> areas = AreasOfKind(md.picture(), kind);
        for (const std::vector<int> &touching : AreaNeighbours(md.picture(), areas))
            for (int i : touching)
                if (i < 0 || i >= areas.size())
                    __builtin_trap();
        if (ColourAll(md, kind).areas != areas.size())
            __builtin_trap();
    }
    for (Handle h : md.picture().membersOf(AreasLayer(md.picture()))) {
        const QPointF inside = InsidePoint(md.picture().at(h));
        if (!std::isfinite(inside.x()) || !std::isfinite(inside.y()))
            __builtin_trap();
    }
    SubdivisionPlaces(md.picture());
    const QSizeF s = md.picture().size();
    for (const QPointF p : {QPointF(s.width() / 2, s.height() / 2), QPointF(s.width() / 3, s.height() / 4)}) {
        FillableAreaAt(md.picture(), p);
        FillClick(md, p, FillPalette().front(), true);
    }
    // A key on the frame's layer, kept in step by every fill after it.
    const Handle frame = md.picture().findLayer(kLayerFrame);
    if (frame != canvas::kNoHandle) {
        AddMapKey(md, frame, QRectF(QPointF(0, 0), s));
        ColourAll(md, kAreaKindCountry);
        FillsInKeyOrder(md.picture());
        BlackAndWhiteFills(md.picture());
    }
    while (md.undoStack().canUndo())
        md.undoStack().undo();
    return 0;
}
