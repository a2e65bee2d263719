#include "writer.h"

#include "util/error.h"
#include "worksheet/map_layers.h"

#include <QSaveFile>

#include <cstdio>

namespace mapc {

namespace {

using kartavel::canvas::ColorRef;
using kartavel::canvas::Handle;
using kartavel::canvas::LineStyle;
using kartavel::canvas::ObjType;

constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kBlue = 0xFF0000; // 0x00BBGGRR
constexpr ColorRef kGrey = 0x808080;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr double kWidthStep = 0.075; // one entry of the "Line Width:" list

QVector<QPointF> ToPoints(const Line &line)
{
    QVector<QPointF> points;
    points.reserve(static_cast<qsizetype>(line.size()));
    for (const Point &p : line)
        points.push_back({p.x, p.y});
    return points;
}

kartavel::canvas::Style ToStyle(const LayerStyle &s)
{
    kartavel::canvas::Style style;
    style.lineWidth = s.lineWidth;
    style.lineColor = s.lineColor;
    style.lineStyle = s.lineStyle;
    return style;
}

} // namespace

LayerStyle DefaultStyle(LayerKind kind)
{
    switch (kind) {
    case LayerKind::Background: return {0, kWhite, int(LineStyle::Solid)};
    case LayerKind::Coastlines: return {4 * kWidthStep, kBlack, int(LineStyle::Solid)};
    case LayerKind::Rivers: return {2 * kWidthStep, kBlue, int(LineStyle::Solid)};
    case LayerKind::International: return {4 * kWidthStep, kBlack, int(LineStyle::Dash)};
    case LayerKind::National: return {2 * kWidthStep, kBlack, int(LineStyle::Dot)};
    case LayerKind::Graticule: return {0, kGrey, int(LineStyle::Solid)};
    case LayerKind::Frame: return {6 * kWidthStep, kBlack, int(LineStyle::Solid)};
    }
    return {0, kBlack, int(LineStyle::Solid)};
}

LayerStyle CountyLineStyle()
{
    return {kWidthStep, kGrey, int(LineStyle::Solid)};
}

namespace {

// The fillable areas, one unfilled Area object each, tagged with what a fill, the key
// and the automatic colouring need to know of it.
void AddAreasLayer(kartavel::canvas::Picture &picture, const CompiledMap &map)
{
    const Handle layer = picture.addLayer(kartavel::kLayerAreas);
    picture.findForEdit(layer)->status = 3;
    kartavel::canvas::Style style; // not filled: the map looks as it does without areas
    for (const CompiledArea &area : map.areas) {
        QVector<QVector<QPointF>> rings;
        rings.reserve(static_cast<qsizetype>(area.rings.size()));
        for (const Line &ring : area.rings)
            rings.push_back(ToPoints(ring));
        kartavel::canvas::Object *object = picture.findForEdit(picture.addArea(layer, rings, style));
        object->setTag(QStringLiteral("Area"), QString::fromStdString(area.code));
        object->setTag(QStringLiteral("AreaName"), QString::fromStdString(area.name));
        object->setTag(QStringLiteral("AreaKind"), QString::fromStdString(area.kind));
        object->setTag(QStringLiteral("Country"), QString::fromStdString(area.country));
        QStringList touches;
        for (const std::string &code : area.touches)
            touches << QString::fromStdString(code);
        object->setTag(QStringLiteral("Touches"), touches.join(QLatin1Char(' ')));
    }
}

} // namespace

kartavel::canvas::Picture BuildPicture(const CompiledMap &map)
{
    kartavel::canvas::Picture picture;
    picture.setSize(QSizeF(map.width, map.height));
    const QVector<QPointF> frame = ToPoints(map.frame);
    for (const CompiledLayer &layer : map.layers) {
        const Handle handle = picture.addLayer(QString::fromLatin1(LayerTag(layer.kind)));
        // Internal borders and the graticule start hidden: the feature list shows
        // them unchecked when a map is loaded, and the map must agree.
        // A map about states and provinces shows their borders from the start, and a
        // state's map its county lines.
        const bool shown =
            (layer.kind != LayerKind::National || map.mapEntry.subdivisions || !map.countyLines.empty()) &&
            layer.kind != LayerKind::Graticule;
        picture.findForEdit(handle)->visible = shown;
        picture.findForEdit(handle)->status = shown ? 3 : 2;
        const LayerStyle style = DefaultStyle(layer.kind);
        kartavel::canvas::Style drawing = ToStyle(style);
        switch (layer.kind) {
        case LayerKind::Background:
            // The sea: white under everything, so the map area takes clicks.
            drawing.filled = true;
            drawing.fillColor = kWhite;
            picture.addPolygon(handle, frame, drawing);
            if (map.mapEntry.subdivisions)
                picture.findForEdit(handle)->setTag(kartavel::kMapSubjectTag, kartavel::kSubjectSubdivisions);
            // Right above the sea, below every line.
            AddAreasLayer(picture, map);
            break;
        case LayerKind::Frame: picture.addPolygon(handle, frame, drawing); break;
        default: {
            // A layer without lines (a map without rivers or coast) gets a second hidden part, so
            // that selecting the feature can always read the second member.
            const bool empty =
                layer.lines.empty() && (layer.kind != LayerKind::National || map.countyLines.empty());
            for (int keys = empty ? 2 : 1; keys > 0; --keys) {
                const Handle key = picture.addPolyline(handle, frame, drawing);
                picture.findForEdit(key)->visible = false;
            }
            for (const Line &line : layer.lines)
                picture.addPolyline(handle, ToPoints(line), drawing);
            if (layer.kind == LayerKind::National)
                for (const Line &line : map.countyLines)
                    picture.addPolyline(handle, ToPoints(line), ToStyle(CountyLineStyle()));
            break;
        }
        }
    }
    return picture;
}

void WriteMapFile(const CompiledMap &map, const std::string &path)
{
    kartavel::canvas::SavePictureFile(BuildPicture(map), QString::fromStdString(path));
}

std::string GazetteerFileName(const ManifestEntry &mapEntry)
{
    std::string name = mapEntry.FileName();
    return name.substr(0, name.size() - 4) + ".mwg";
}

void WriteGazetteer(const CompiledMap &map, const std::string &path)
{
    QByteArray text = "Kartavel gazetteer 2\n"
                      "# kind\tname\tcountry\tpopulation or height\tx\ty\tlongitude\tlatitude[\tshape]\n";
    for (const Place &place : map.places) {
        const char *kind = place.kind == Place::Kind::Country   ? "country"
                           : place.kind == Place::Kind::Capital ? "capital"
                           : place.kind == Place::Kind::County  ? "county"
                           : place.kind == Place::Kind::City    ? "city"
                                                                : place.physicalKind.c_str();
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, "%lld\t%.2f\t%.2f\t%.5f\t%.5f", place.population,
                      place.paper.x, place.paper.y, place.position.lon, place.position.lat);
        text += QByteArray(kind) + '\t' + QByteArray::fromStdString(place.name) + '\t' +
                QByteArray::fromStdString(place.country) + '\t' + numbers;
        // A river's course or a range's line: pieces split by ";", points "x,y" by blanks.
        if (!place.shape.empty()) {
            text += '\t';
            for (std::size_t k = 0; k < place.shape.size(); ++k) {
                if (k)
                    text += ';';
                for (std::size_t i = 0; i < place.shape[k].size(); ++i) {
                    char pair[48];
                    std::snprintf(pair, sizeof pair, "%s%.1f,%.1f", i ? " " : "", place.shape[k][i].x,
                                  place.shape[k][i].y);
                    text += pair;
                }
            }
        }
        text += '\n';
    }
    QSaveFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        kartavel::Raise(kartavel::err::kPathFileAccess,
                        QStringLiteral("cannot write ") + QString::fromStdString(path));
}

} // namespace mapc
