// Every ready worksheet of the shelf is right: each number on its map lies
// in the area of, or within 1 mm of, the place its list line names (by the
// map's own gazetteer and areas), every list line has its number, the
// capitals are the gazetteer's capitals of the countries named, the US
// state capitals are the state table's, and the students' sheet shows none
// of the answers (a traced river only on the key). Reads the worksheets the
// build made (tools/ready).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <optional>

#include "files/saved_worksheet.h"
#include "shell/ready_shelf.h"
#include "worksheet/area_fill.h"
#include "worksheet/gazetteer.h"
#include "worksheet/mark_placement.h"
#include "worksheet/place_marking.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;

namespace {

const QString kReady = QStringLiteral(READY_DIR);
const QString kMaps = QStringLiteral(MAPS_DIR);
// Picture units of one printed millimetre at zoom 1: 5000 units print as 176 mm.
constexpr double kUnitsPerMm = 5000.0 / 176.0;

// "Nairobi (Kenya)" names Nairobi, "Ohio: Columbus" Ohio, "Kenya" Kenya.
QString PlaceOfLine(const QString &line, QString *second = nullptr)
{
    if (const qsizetype colon = line.indexOf(QStringLiteral(": ")); colon > 0) {
        if (second)
            *second = line.mid(colon + 2);
        return line.left(colon);
    }
    if (const qsizetype open = line.lastIndexOf(QStringLiteral(" ("));
        open > 0 && line.endsWith(QLatin1Char(')'))) {
        if (second)
            *second = line.mid(open + 2, line.size() - open - 3);
        return line.left(open);
    }
    return line;
}

QHash<QString, QString> UsStateCapitals()
{
    QHash<QString, QString> capitals;
    QFile f(QStringLiteral(US_STATES));
    if (!f.open(QIODevice::ReadOnly))
        return capitals;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // fips, code, name, capital, longitude, latitude
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() >= 4)
            capitals.insert(fields[2], fields[3]);
    }
    return capitals;
}

struct NumberMark {
    QRectF box;
    std::optional<QPointF> leaderFrom; // the place end of its leader line
    bool visible = true;
};

} // namespace

TEST(ReadyWorksheets, AtLeastFortyWithPicturesInTheIndex)
{
    const QVector<ReadyEntry> entries = ReadReadyIndex(kReady);
    ASSERT_GE(entries.size(), 40) << qPrintable(kReady);
    QStringList subjects;
    for (const ReadyEntry &e : entries) {
        EXPECT_TRUE(QFileInfo::exists(QDir(kReady).filePath(e.file + QStringLiteral(".mw1"))))
            << qPrintable(e.file);
        EXPECT_TRUE(QFileInfo::exists(QDir(kReady).filePath(e.file + QStringLiteral(".mw2"))))
            << qPrintable(e.file);
        const QImage picture(QDir(kReady).filePath(e.file + QStringLiteral(".png")));
        EXPECT_EQ(picture.width(), 300) << qPrintable(e.file);
        EXPECT_FALSE(e.title.isEmpty());
        EXPECT_FALSE(e.places.isEmpty()) << qPrintable(e.file);
        if (!subjects.contains(e.subject))
            subjects << e.subject;
    }
    EXPECT_GE(subjects.size(), 8);
}

TEST(ReadyWorksheets, EveryNumberIsOnItsPlaceAndTheStudentsSeeNoAnswer)
{
    const QVector<ReadyEntry> entries = ReadReadyIndex(kReady);
    ASSERT_FALSE(entries.isEmpty());
    const QHash<QString, QString> stateCapitals = UsStateCapitals();
    ASSERT_FALSE(stateCapitals.isEmpty());
    int numbersChecked = 0;
    int wrongAccepted = 0;
    QStringList tracedSheets;
    for (const ReadyEntry &e : entries) {
        SCOPED_TRACE(e.file.toStdString());
        const QString path = QDir(kReady).filePath(e.file + QStringLiteral(".mw1"));
        Error mapError;
        Worksheet &ws = OpenWorksheetDocument(path, &mapError);
        ASSERT_EQ(mapError.number, 0) << qPrintable(mapError.description);
        const canvas::Picture &pic = ws.mdMap.picture();
        const QString gazPath = GazetteerPathOf(ws, kMaps);
        ASSERT_FALSE(gazPath.isEmpty()) << "the worksheet names no library map";
        const std::vector<GazetteerPlace> gaz = LoadGazetteer(gazPath);
        std::vector<GazetteerPlace> places = gaz;
        for (const GazetteerPlace &s : SubdivisionPlaces(pic))
            places.push_back(s);
        const double tolerance = kUnitsPerMm / (ws.msngZoom > 0 ? ws.msngZoom : 1.0);

        // The numbers on the map and their leader lines.
        QHash<QString, NumberMark> numbers;
        for (const canvas::Object &o : pic.objects())
            if (o.type == canvas::ObjType::Text && !o.text.isEmpty() && o.tag(o.text) == kNumberLabelTag)
                numbers[o.text].box = o.rect;
        for (const canvas::Object &o : pic.objects())
            if (o.type == canvas::ObjType::Line && o.points.size() == 2)
                for (auto it = numbers.begin(); it != numbers.end(); ++it)
                    if (o.tag(it.key()) == kNumberLeaderTag) {
                        const QPointF c = it->box.center();
                        const QPointF a = o.points[0], b = o.points[1];
                        it->leaderFrom = QLineF(a, c).length() > QLineF(b, c).length() ? a : b;
                    }

        const int n = ws.mintPlaceNameCount;
        ASSERT_EQ(n, e.places.size());
        const bool colourIn = ws.chkFillsAreAnswers;
        if (!colourIn) {
            ASSERT_EQ(numbers.size(), n) << "one number for each list line";
        }
        for (int k = 1; k <= n && !colourIn; ++k) {
            const QString line = ws.lblWordList(k).caption();
            SCOPED_TRACE(QStringLiteral("%1. %2").arg(k).arg(line).toStdString());
            QString second;
            const QString name = PlaceOfLine(line, &second);
            ASSERT_TRUE(numbers.contains(QString::number(k)));
            const NumberMark &m = numbers[QString::number(k)];
            // Where the number is: the place end of its leader line when it
            // had to move off its place, else its own box.
            std::vector<QPointF> at;
            if (m.leaderFrom) {
                at.push_back(*m.leaderFrom);
            } else {
                const QRectF b = m.box;
                at = {b.center(),
                      b.topLeft(),
                      b.topRight(),
                      b.bottomLeft(),
                      b.bottomRight(),
                      QPointF(b.center().x(), b.top()),
                      QPointF(b.center().x(), b.bottom()),
                      QPointF(b.left(), b.center().y()),
                      QPointF(b.right(), b.center().y())};
            }
            const auto distance = [&](QPointF p) {
                if (m.leaderFrom)
                    return QLineF(p, *m.leaderFrom).length();
                const QRectF &b = m.box;
                const double dx = std::max({b.left() - p.x(), 0.0, p.x() - b.right()});
                const double dy = std::max({b.top() - p.y(), 0.0, p.y() - b.bottom()});
                return std::hypot(dx, dy);
            };
            const auto isOn = [&](const QString &place) {
                // In the area of that name...
                for (const QPointF &p : at) {
                    const canvas::Handle area = FillableAreaAt(pic, p);
                    if (area != canvas::kNoHandle && pic.at(area).tag(kAreaNameTag) == place)
                        return true;
                }
                // ...or within 1 mm of the place of that name.
                for (const GazetteerPlace &p : places)
                    if (p.name == place && distance(p.position) <= tolerance)
                        return true;
                return false;
            };
            const bool right = isOn(name);
            // The check tells places apart: the place half the list away is not here.
            if (n > 3 && isOn(PlaceOfLine(ws.lblWordList((k - 1 + n / 2) % n + 1).caption())))
                ++wrongAccepted;
            EXPECT_TRUE(right) << "number at " << at.front().x() << "," << at.front().y();
            ++numbersChecked;
            // A capital of a country is the gazetteer's capital of the country named.
            if (!second.isEmpty() && line.endsWith(QLatin1Char(')')))
                for (const GazetteerPlace &p : gaz)
                    if (p.name == name && p.kind == GazetteerPlace::Kind::Capital) {
                        bool country = false;
                        for (const GazetteerPlace &c : gaz)
                            if (c.kind == GazetteerPlace::Kind::Country && c.country == p.country &&
                                c.name == second)
                                country = true;
                        EXPECT_TRUE(country)
                            << qPrintable(name) << " is no capital of " << qPrintable(second);
                    }
            // A US state's capital is the state table's.
            if (!second.isEmpty() && line.contains(QStringLiteral(": ")) &&
                e.file.startsWith(QStringLiteral("United States"))) {
                EXPECT_EQ(stateCapitals.value(name), second);
            }
        }

        // The students' sheet: numbers without names, and no fills.
        WorksheetView(ws);
        for (int k = 1; k <= n; ++k) {
            if (!colourIn) {
                EXPECT_FALSE(ws.lblWordList(k).visible) << "list line " << k << " shows its name";
            }
        }
        // A traced river is one of the list's (the trace is tagged with its name).
        const auto tracedRiver = [&](const canvas::Object &o) {
            for (const QString &place : e.places)
                if (o.tag(place) == kRiverTraceTag)
                    return place;
            return QString();
        };
        QStringList traced;
        for (const canvas::Object &o : pic.objects()) {
            if (o.type == canvas::ObjType::Text && o.visible && o.tag(o.text) == kTextLabelTag)
                ADD_FAILURE() << "a name shows on the map: " << qPrintable(o.text);
            if (const QString river = tracedRiver(o); !river.isEmpty()) {
                traced << river;
                EXPECT_FALSE(o.visible) << "the course of " << qPrintable(river) << " shows";
            }
        }
        if (!traced.isEmpty()) {
            AnswerKeyView(ws);
            for (const canvas::Object &o : pic.objects())
                if (const QString river = tracedRiver(o); !river.isEmpty())
                    EXPECT_TRUE(o.visible) << "the key hides the course of " << qPrintable(river);
            tracedSheets << e.file;
        }
        if (colourIn) {
            const canvas::Handle layer = AreasLayer(pic);
            ASSERT_NE(layer, canvas::kNoHandle);
            EXPECT_FALSE(pic.at(layer).visible) << "the fills show on the students' sheet";
            EXPECT_GT(FilledAreasOfKind(pic, kAreaKindCountry), 5);
        }
        UnloadWorksheet(ws);
        ReleaseWorksheet(ws);
    }
    EXPECT_GT(numbersChecked, 500);
    EXPECT_EQ(tracedSheets, QStringList{QStringLiteral("Physical - Rivers of Africa")});
    EXPECT_LT(wrongAccepted, numbersChecked / 20) << "the check cannot tell neighbours apart";
}
