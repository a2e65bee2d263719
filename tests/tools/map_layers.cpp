/*
 * Helpers for tests that find a compiled map's layers and recognise county lines.
 */
#include "map_layers.h"

#include "writer.h"

#include "canvas/picture.h"

namespace mapc::testing {

using namespace kartavel::canvas;

const Object *Layer(const Picture &picture, const char *tag)
{
    for (Handle h : picture.topLevel())
        if (picture.at(h).tag(QString::fromLatin1(tag)) == "Layer")
            return &picture.at(h);
    return nullptr;
}

bool IsCountyLine(const Object &part)
{
    const LayerStyle county = CountyLineStyle();
    // A part counts as a county line only when its colour, width and style all match
    // CountyLineStyle.
    return part.lineColor == county.lineColor && float(part.lineWidth) == float(county.lineWidth) &&
           part.lineStyle == county.lineStyle;
}

} // namespace mapc::testing
