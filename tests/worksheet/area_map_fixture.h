/*
 * Builds a small test map in memory and can save it to disk with a gazetteer file beside it.
 * AreaSampleMap draws a background rectangle first, then tagged areas on an "Areas" layer, then
 * one layer of red lines per feature name, and a frame last. Each area carries code, name, kind,
 * country and neighbour tags. WriteAreaMap saves that picture and then writes the gazetteer text
 * to a matching ".mwg" path.
 */
#pragma once
// A small map with fillable areas, laid out as the map library lays its maps
// out: "Background", then "Areas" (countries, then subdivisions), the
// features, "Frame". 4000 x 3000 units:
//   CH  (1000,900)-(2000,1500) with a lake (1400,1100)-(1600,1300)
//   AT  (2000,700)-(3200,1500)
//   IT  (1000,1500)-(2400,2600) round the enclave VA (1700,2000)-(1800,2100)
//   ID  two islands, (200,2200)-(500,2500) and (600,2300)-(800,2600)
//   US  (2600,1700)-(3800,2800), split into US-WE (West) and US-EA (East) at x = 3200
#include <QFile>
#include <QString>

#include "../shell/map_fixture.h"
#include "canvas/picture.h"

namespace kartavel::test {

// The corners come in the order top-left, top-right, bottom-right, bottom-left, so each ring is a
// closed four-point outline with no repeated first point.
inline QVector<QPointF> Ring(const QRectF &r)
{
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}

// Each name in features becomes its own layer, added in list order between "Areas" and "Frame". An
// empty list gives a map with no feature layers.
inline canvas::Picture AreaSampleMap(const QStringList &features = {QStringLiteral("Coastlines")})
{
    using namespace canvas;
    Picture p;
    p.setSize(QSizeF(4000, 3000));
    const Handle background = p.addLayer(QStringLiteral("Background"));
    Style sea;
    sea.filled = true;
    sea.fillColor = 0xF0E0C0;
    p.addRectangle(background, QRectF(0, 0, 4000, 3000), sea);
    const Handle areas = p.addLayer(QStringLiteral("Areas"));
    // Each area starts with a default Style, so it begins unfilled. Touches holds the neighbours'
    // codes separated by spaces, and an empty string means no neighbours.
    const auto area = [&](const char *code, const char *name, const char *kind, const char *country,
                          const char *touches, const QVector<QVector<QPointF>> &rings) {
        const Handle h = p.addArea(areas, rings, Style{});
        Object *o = p.findForEdit(h);
        o->setTag(QStringLiteral("Area"), QString::fromLatin1(code));
        o->setTag(QStringLiteral("AreaName"), QString::fromLatin1(name));
        o->setTag(QStringLiteral("AreaKind"), QString::fromLatin1(kind));
        o->setTag(QStringLiteral("Country"), QString::fromLatin1(country));
        o->setTag(QStringLiteral("Touches"), QString::fromLatin1(touches));
        return h;
    };
    // The second ring lies inside the first, which gives Switzerland a hole for the lake.
    area("CH", "Switzerland", "country", "CH", "AT IT",
         {Ring(QRectF(1000, 900, 1000, 600)), Ring(QRectF(1400, 1100, 200, 200))});
    area("AT", "Austria", "country", "AT", "CH IT", {Ring(QRectF(2000, 700, 1200, 800))});
    // Italy's second ring matches Vatican City's outline exactly, so VA fills Italy's hole as an
    // area of its own.
    area("IT", "Italy", "country", "IT", "CH AT VA",
         {Ring(QRectF(1000, 1500, 1400, 1100)), Ring(QRectF(1700, 2000, 100, 100))});
    area("VA", "Vatican City", "country", "VA", "IT", {Ring(QRectF(1700, 2000, 100, 100))});
    area("ID", "Indonesia", "country", "ID", "",
         {Ring(QRectF(200, 2200, 300, 300)), Ring(QRectF(600, 2300, 200, 300))});
    area("US", "United States", "country", "US", "", {Ring(QRectF(2600, 1700, 1200, 1100))});
    // The two subdivisions share Country "US" with the whole-country area. They split its
    // rectangle at x = 3200, and only they are tagged as touching each other.
    area("US-WE", "West", "subdivision", "US", "US-EA", {Ring(QRectF(2600, 1700, 600, 1100))});
    area("US-EA", "East", "subdivision", "US", "US-WE", {Ring(QRectF(3200, 1700, 600, 1100))});
    int row = 0;
    for (const QString &name : features) {
        const Handle layer = p.addLayer(name);
        Style s;
        s.lineWidth = 0.3;
        s.lineColor = 0xFF0000;
        for (int part = 0; part < 3; ++part) {
            const double y = 300 + row * 500 + part * 120;
            p.addPolyline(layer, {QPointF(200, y), QPointF(2000, y + 200), QPointF(3800, y)}, s);
        }
        ++row;
    }
    const Handle frame = p.addLayer(QStringLiteral("Frame"));
    p.addRectangle(frame, QRectF(0, 0, 4000, 3000));
    return p;
}

// Places of the sample map's gazetteer.
inline const char kAreaGazetteer[] = "Kartavel gazetteer 1\n"
                                     "country\tSwitzerland\tCH\t0\t1200\t1000\t8.2\t46.8\n"
                                     "country\tAustria\tAT\t0\t2600\t1000\t14.1\t47.6\n"
                                     "country\tItaly\tIT\t0\t1300\t2300\t12.5\t42.8\n"
                                     "country\tVatican City\tVA\t0\t1750\t2050\t12.4\t41.9\n"
                                     "country\tIndonesia\tID\t0\t350\t2350\t113.9\t-0.8\n"
                                     "country\tUnited States\tUS\t0\t3000\t2200\t-98.0\t39.0\n"
                                     "capital\tBern\tCH\t133883\t1300\t1250\t7.4\t46.9\n"
                                     "city\tSalzburg\tAT\t145871\t2300\t1100\t13.0\t47.8\n";

// Writes the sample map, and its gazetteer beside it, as `fileName` into `folder`.
inline QString WriteAreaMap(const QString &folder, const QString &fileName)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileName);
    canvas::SavePictureFile(AreaSampleMap(), path);
    // Four characters are cut from the end of the path, for example "map.mw0" becomes "map.mwg",
    // so fileName needs a four-character extension. If the file cannot be opened, the gazetteer is
    // skipped without any error.
    QFile g(path.left(path.size() - 4) + QStringLiteral(".mwg"));
    if (g.open(QIODevice::WriteOnly))
        g.write(kAreaGazetteer);
    return path;
}

} // namespace kartavel::test
