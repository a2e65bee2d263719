// Filling a map's areas: what a click finds, filling and clearing, Shift+click
// for a whole country, "Colour All", undo and redo of each, and fills kept by
// the picture file and drawn by the renderer.
#include <gtest/gtest.h>
#include "palette_fill.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUndoStack>

#include "area_map_fixture.h"
#include "canvas/renderer.h"
#include "worksheet/area_fill.h"
#include "worksheet/fill_palette.h"

using namespace kartavel;
using canvas::Handle;

namespace {

class AreaFillTest : public ::testing::Test {
protected:
    void SetUp() override { md.setPicture(test::AreaSampleMap()); }
    Handle area(const char *code) const
    {
        for (Handle h : md.picture().membersOf(AreasLayer(md.picture())))
            if (md.picture().at(h).tag(kAreaCodeTag) == QLatin1String(code))
                return h;
        ADD_FAILURE() << code;
        return canvas::kNoHandle;
    }
    const canvas::Object &object(const char *code) const { return md.picture().at(area(code)); }
    QString codeAt(QPointF p) const
    {
        const Handle h = FillableAreaAt(md.picture(), p);
        return h == canvas::kNoHandle ? QString() : md.picture().at(h).tag(kAreaCodeTag);
    }
    // The codes of the filled areas.
    QStringList filled() const
    {
        QStringList out;
        for (Handle h : md.picture().membersOf(AreasLayer(md.picture())))
            if (IsFilled(md.picture().at(h)))
                out << md.picture().at(h).tag(kAreaCodeTag);
        return out;
    }

    canvas::Canvas md;
};

} // namespace

TEST_F(AreaFillTest, AClickFindsTheAreaItLandsIn)
{
    const struct {
        QPointF at;
        const char *code; // "" for nothing to fill
    } table[] = {
        {{1100, 1000}, "CH"},    {{1500, 1200}, ""},                            // in the lake
        {{2500, 1000}, "AT"},    {{1200, 2400}, "IT"},    {{1750, 2050}, "VA"}, // the enclave, not its host
        {{300, 2300}, "ID"},     {{700, 2500}, "ID"},                           // either island
        {{550, 2350}, ""},       {{100, 100}, ""},        // sea between the islands, and open sea
        {{2800, 2000}, "US-WE"}, {{3600, 2600}, "US-EA"}, // the state, drawn over its country
        {{-50, 500}, ""},        {{5000, 500}, ""},       // off the map
    };
    for (const auto &row : table)
        EXPECT_EQ(codeAt(row.at), QString::fromLatin1(row.code)) << row.at.x() << "," << row.at.y();
    // On the shared border: one of the two, never anything else.
    const QString border = codeAt(QPointF(2000, 1000));
    EXPECT_TRUE(border == QLatin1String("CH") || border == QLatin1String("AT")) << border.toStdString();
    // A map without areas (an older map) finds nothing.
    canvas::Canvas old;
    old.setPicture(test::SampleMap({QStringLiteral("Coastlines")}));
    EXPECT_EQ(AreasLayer(old.picture()), canvas::kNoHandle);
    EXPECT_EQ(FillableAreaAt(old.picture(), QPointF(1100, 1000)), canvas::kNoHandle);
    EXPECT_EQ(FillClick(old, QPointF(1100, 1000), test::PaletteFill("Light Blue"), false),
              FillOutcome::Nothing);
    EXPECT_EQ(old.undoStack().count(), 0);
}

TEST_F(AreaFillTest, AClickFillsASecondClickWithTheSameFillClearsEachOneUndoStep)
{
    QUndoStack &undo = md.undoStack();
    const FillChoice &blue = test::PaletteFill("Light Blue");
    const FillChoice &hatch = test::PaletteFill("Diagonal Hatch");

    EXPECT_EQ(FillClick(md, QPointF(1100, 1000), blue, false), FillOutcome::Filled);
    EXPECT_TRUE(HasFill(object("CH"), blue));
    EXPECT_EQ(object("CH").fillPattern, fillpattern::kSolid);
    EXPECT_EQ(filled(), QStringList{QStringLiteral("CH")});
    EXPECT_EQ(undo.count(), 1);

    // Another fill replaces it; the same fill again clears it.
    EXPECT_EQ(FillClick(md, QPointF(1100, 1000), hatch, false), FillOutcome::Filled);
    EXPECT_TRUE(HasFill(object("CH"), hatch));
    EXPECT_EQ(object("CH").fillPattern, fillpattern::kDiagonalHatch);
    EXPECT_EQ(FillClick(md, QPointF(1100, 1400), hatch, false), FillOutcome::Cleared);
    EXPECT_TRUE(filled().isEmpty());
    EXPECT_EQ(undo.count(), 3);

    // Lakes and sea fill nothing and leave no step.
    EXPECT_EQ(FillClick(md, QPointF(1500, 1200), blue, false), FillOutcome::Nothing);
    EXPECT_EQ(FillClick(md, QPointF(100, 100), blue, false), FillOutcome::Nothing);
    EXPECT_EQ(undo.count(), 3);
    EXPECT_TRUE(filled().isEmpty());

    // Undo walks back through each step, redo forward again.
    undo.undo();
    EXPECT_TRUE(HasFill(object("CH"), hatch));
    undo.undo();
    EXPECT_TRUE(HasFill(object("CH"), blue));
    undo.undo();
    EXPECT_TRUE(filled().isEmpty());
    undo.redo();
    undo.redo();
    EXPECT_TRUE(HasFill(object("CH"), hatch));
    undo.redo();
    EXPECT_TRUE(filled().isEmpty());

    // The enclave fills alone; its host stays as it was.
    FillClick(md, QPointF(1750, 2050), blue, false);
    EXPECT_EQ(filled(), QStringList{QStringLiteral("VA")});
}

TEST_F(AreaFillTest, ShiftClickFillsEveryStateOfTheCountryAndClearsThemTogether)
{
    QUndoStack &undo = md.undoStack();
    const FillChoice &pink = test::PaletteFill("Pale Pink");
    const FillChoice &mint = test::PaletteFill("Mint");
    EXPECT_TRUE(HasAreasOfKind(md.picture(), kAreaKindSubdivision));

    // One state by a plain click.
    FillClick(md, QPointF(2800, 2000), mint, false);
    EXPECT_EQ(filled(), QStringList{QStringLiteral("US-WE")});
    // Shift+click on the other: both states, in one step; the country below
    // stays unfilled, so clearing a state shows nothing left behind.
    QVector<Handle> changed;
    EXPECT_EQ(FillClick(md, QPointF(3600, 2600), pink, true, &changed), FillOutcome::Filled);
    EXPECT_EQ(filled(), (QStringList{QStringLiteral("US-WE"), QStringLiteral("US-EA")}));
    EXPECT_TRUE(HasFill(object("US-WE"), pink));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(undo.count(), 2);
    // Again with the same fill: all its states clear together.
    EXPECT_EQ(FillClick(md, QPointF(2800, 2000), pink, true), FillOutcome::Cleared);
    EXPECT_TRUE(filled().isEmpty());
    undo.undo();
    EXPECT_EQ(filled().size(), 2);
    undo.undo();
    EXPECT_EQ(filled(), QStringList{QStringLiteral("US-WE")});
    EXPECT_TRUE(HasFill(object("US-WE"), mint));

    // Shift+click on a country without states fills that country only.
    FillClick(md, QPointF(2500, 1000), pink, true);
    EXPECT_TRUE(HasFill(object("AT"), pink));
    EXPECT_FALSE(IsFilled(object("CH")));
}

TEST_F(AreaFillTest, AreasAreFoundByCodeOrName)
{
    const canvas::Picture &p = md.picture();
    EXPECT_EQ(FindArea(p, QStringLiteral("Suisse"), QStringLiteral("CH"), true), area("CH"));
    EXPECT_EQ(FindArea(p, QStringLiteral("Vatican City"), QString(), true), area("VA"));
    EXPECT_EQ(FindArea(p, QStringLiteral("WEST"), QStringLiteral("US"), false), area("US-WE"));
    EXPECT_EQ(FindArea(p, QStringLiteral("West"), QStringLiteral("CA"), false), canvas::kNoHandle);
    EXPECT_EQ(FindArea(p, QStringLiteral("Atlantis"), QStringLiteral("XA"), true), canvas::kNoHandle);
    // A state's name never finds a country of that name, nor the other way round.
    EXPECT_EQ(FindArea(p, QStringLiteral("Italy"), QStringLiteral("IT"), false), canvas::kNoHandle);

    EXPECT_TRUE(FillArea(md, area("AT"), test::PaletteFill("Peach"), QStringLiteral("Fill Austria")));
    EXPECT_FALSE(FillArea(md, area("AT"), test::PaletteFill("Peach"))) << "filling it again changes nothing";
    EXPECT_TRUE(HasFill(object("AT"), test::PaletteFill("Peach")));
    EXPECT_EQ(md.undoStack().count(), 1);
    EXPECT_EQ(md.undoStack().undoText(), QStringLiteral("Fill Austria"));
}

TEST_F(AreaFillTest, StatesBecomePlacesAtAPointInsideThem)
{
    const std::vector<GazetteerPlace> states = SubdivisionPlaces(md.picture());
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].name, QStringLiteral("West"));
    EXPECT_EQ(states[0].country, QStringLiteral("US"));
    EXPECT_EQ(states[0].kind, GazetteerPlace::Kind::State);
    EXPECT_EQ(codeAt(states[0].position), QStringLiteral("US-WE"));
    EXPECT_EQ(codeAt(states[1].position), QStringLiteral("US-EA"));
    // Inside the area itself, never in its lake or its enclave.
    for (const char *code : {"CH", "IT", "ID", "AT"})
        EXPECT_EQ(codeAt(InsidePoint(object(code))), QString::fromLatin1(code)) << code;
}

TEST_F(AreaFillTest, ColourAllGivesNeighboursDifferentColoursInOneStep)
{
    FillClick(md, QPointF(2800, 2000), test::PaletteFill("Diagonal Hatch"), false);
    const ColourAllResult r = ColourAll(md, kAreaKindCountry);
    EXPECT_EQ(r.areas, 6);
    EXPECT_EQ(r.clashes, 0);
    const auto &colours = ColourAllColours();
    const QVector<Handle> countries = AreasOfKind(md.picture(), kAreaKindCountry);
    const auto neighbours = AreaNeighbours(md.picture(), countries);
    for (int i = 0; i < countries.size(); ++i) {
        const canvas::Object &a = md.picture().at(countries[i]);
        ASSERT_TRUE(IsFilled(a));
        EXPECT_NE(std::find(colours.begin(), colours.end(), a.fillColor), colours.end());
        EXPECT_EQ(a.fillPattern, fillpattern::kSolid);
        for (int j : neighbours[size_t(i)])
            EXPECT_NE(a.fillColor, md.picture().at(countries[j]).fillColor)
                << a.tag(kAreaCodeTag).toStdString() << " and "
                << md.picture().at(countries[j]).tag(kAreaCodeTag).toStdString();
    }
    EXPECT_GE(neighbours[0].size(), 2u) << "the adjacency is read from the Touches tags";
    // The states keep what they had; one undo takes every colour back.
    EXPECT_TRUE(HasFill(object("US-WE"), test::PaletteFill("Diagonal Hatch")));
    EXPECT_FALSE(IsFilled(object("US-EA")));
    EXPECT_EQ(md.undoStack().count(), 2);
    md.undoStack().undo();
    EXPECT_EQ(filled(), QStringList{QStringLiteral("US-WE")});
    md.undoStack().redo();
    EXPECT_EQ(filled().size(), 7);

    const ColourAllResult states = ColourAll(md, kAreaKindSubdivision);
    EXPECT_EQ(states.areas, 2);
    EXPECT_NE(object("US-WE").fillColor, object("US-EA").fillColor);
    EXPECT_EQ(ColourAll(md, kAreaKindCounty).areas, 0);
    EXPECT_EQ(md.undoStack().count(), 3) << "nothing to colour leaves no step";
}

TEST_F(AreaFillTest, FillsAreSavedWithThePictureAndDrawn)
{
    FillClick(md, QPointF(1100, 1000), test::PaletteFill("Red"), false);
    FillClick(md, QPointF(2500, 1000), test::PaletteFill("Cross-Hatch"), false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("filled.mw2"));
    canvas::SavePictureFile(md.picture(), path);
    canvas::Canvas back;
    back.setPicture(canvas::LoadPictureFile(path));
    const auto find = [&](const char *code) {
        for (Handle h : back.picture().membersOf(AreasLayer(back.picture())))
            if (back.picture().at(h).tag(kAreaCodeTag) == QLatin1String(code))
                return back.picture().at(h);
        return canvas::Object{};
    };
    EXPECT_TRUE(HasFill(find("CH"), test::PaletteFill("Red")));
    EXPECT_TRUE(HasFill(find("AT"), test::PaletteFill("Cross-Hatch")));
    EXPECT_FALSE(IsFilled(find("IT")));

    // Drawn: the red country is red, its lake and the unfilled ones are not.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        canvas::RenderPicture(painter, back.picture(), QRectF(0, 0, 4000, 3000), QRectF(0, 0, 400, 300));
    }
    EXPECT_EQ(image.pixelColor(110, 100), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(150, 120), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(120, 240), QColor(Qt::red));
}

// Colour All asked to keep the teacher's fills: those stay as they are, the
// other countries are coloured unlike every neighbour, kept or new, and one
// undo takes the new colours back.
TEST_F(AreaFillTest, ColourAllCanKeepTheTeachersFills)
{
    const auto &colours = ColourAllColours();
    FillClick(md, InsidePoint(object("CH")), FillChoice{QString(), colours[0], fillpattern::kSolid}, false);
    FillClick(md, InsidePoint(object("IT")), test::PaletteFill("Diagonal Hatch"), false);
    ASSERT_EQ(FilledAreasOfKind(md.picture(), kAreaKindCountry), 2);
    const int steps = md.undoStack().count();

    const ColourAllResult r = ColourAll(md, kAreaKindCountry, true);
    EXPECT_EQ(r.areas, 4);
    EXPECT_EQ(r.clashes, 0);
    EXPECT_EQ(object("CH").fillColor, colours[0]);
    EXPECT_TRUE(HasFill(object("IT"), test::PaletteFill("Diagonal Hatch")));
    const QVector<Handle> countries = AreasOfKind(md.picture(), kAreaKindCountry);
    const auto neighbours = AreaNeighbours(md.picture(), countries);
    for (int i = 0; i < countries.size(); ++i) {
        const canvas::Object &a = md.picture().at(countries[i]);
        ASSERT_TRUE(IsFilled(a));
        for (int j : neighbours[size_t(i)])
            EXPECT_NE(a.fillColor, md.picture().at(countries[j]).fillColor)
                << a.tag(kAreaCodeTag).toStdString() << " and "
                << md.picture().at(countries[j]).tag(kAreaCodeTag).toStdString();
    }
    EXPECT_EQ(md.undoStack().count(), steps + 1);
    md.undoStack().undo();
    EXPECT_EQ(FilledAreasOfKind(md.picture(), kAreaKindCountry), 2);

    // Without keeping, every country is coloured anew, in one step too.
    EXPECT_EQ(ColourAll(md, kAreaKindCountry, false).areas, 6);
    EXPECT_FALSE(HasFill(object("IT"), test::PaletteFill("Diagonal Hatch")));
    EXPECT_EQ(md.undoStack().count(), steps + 1);
}
