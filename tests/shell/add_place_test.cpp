// "Add Place..." on a real worksheet window: the search as the teacher types,
// marking with each kind of mark, the place names list for auto numbers,
// undo, "Label All Countries", and a saved worksheet finding its gazetteer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "alps_window_fixture.h"
#include "files/saved_worksheet.h"
#include "layout/place_names.h"
#include "settings/settings_store.h"
#include "shell/add_place_dialog.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_window.h"
#include "shell/worksheet_files.h"
#include "test_support.h"
#include "util/fonts.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;
using kartavel::test::BoxRecorder;

namespace {

constexpr int kWorksheetTab = 5;

// Places on the 4000 x 3000 sample map.
const char kGazetteer[] = "Kartavel gazetteer 1\n"
                          "# kind\tname\tcountry\tpopulation\tx\ty\tlongitude\tlatitude\n"
                          "country\tSwitzerland\tCH\t0\t1500\t1200\t8.2\t46.8\n"
                          "country\tAustria\tAT\t0\t2600\t1000\t14.1\t47.6\n"
                          "country\tMonaco\tMC\t0\t1520\t1190\t7.4\t43.7\n"
                          "country\tVatican City\tVA\t0\t1510\t1195\t12.4\t41.9\n"
                          "capital\tBern\tCH\t133883\t1300\t1250\t7.4\t46.9\n"
                          "capital\tVienna\tAT\t1691468\t3000\t800\t16.4\t48.2\n"
                          "city\tZ\xc3\xbcrich\tCH\t341730\t1450\t1050\t8.5\t47.4\n"
                          "city\tSalzburg\tAT\t145871\t2300\t1100\t13.0\t47.8\n";

class AddPlaceTest : public test::AlpsWindowFixture {
protected:
    void SetUp() override
    {
        openAlps([this] {
            QFile g(program.filePath(QStringLiteral("maps/EUMEAlps.mwg")));
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(kGazetteer);
        });
    }

    frmAddPlace *open()
    {
        EXPECT_TRUE(w->cmdAddPlace->isEnabled());
        w->cmdAddPlace->click();
        frmAddPlace *d = w->addPlaceDialog();
        EXPECT_NE(d, nullptr);
        return d;
    }
    static void type(frmAddPlace &d, const QString &text)
    {
        d.txtFind->clear();
        QTest::keyClicks(d.txtFind, text);
    }
    static QStringList rows(const frmAddPlace &d)
    {
        QStringList out;
        for (int i = 0; i < d.lstPlaces->count(); ++i)
            out << d.lstPlaces->item(i)->text();
        return out;
    }
    // The teacher's drawings: the frame layer's parts after its outline.
    QList<canvas::Object> drawings() const
    {
        QList<canvas::Object> out;
        const canvas::Picture &p = w->mdMap().picture();
        for (canvas::Handle h : p.membersOf(w->ws().mlngHndlFrame).mid(1))
            out << p.at(h);
        return out;
    }
};

TEST_F(AddPlaceTest, TypingFindsPlacesAccentsIgnoredAndEnterMarksTheFirst)
{
    frmAddPlace *d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind(), PlaceMarkKind::TextLabel);
    type(*d, QStringLiteral("zur"));
    EXPECT_EQ(rows(*d), QStringList{QStringLiteral("Z\u00fcrich (city, Switzerland)")});
    type(*d, QStringLiteral("s"));
    EXPECT_EQ(rows(*d), (QStringList{QStringLiteral("Switzerland (country)"),
                                     QStringLiteral("Salzburg (city, Austria)")}));
    type(*d, QStringLiteral("xyz"));
    EXPECT_TRUE(rows(*d).isEmpty());
    EXPECT_FALSE(d->cmdAdd->isEnabled());
    EXPECT_EQ(d->lblStatus->text(), QStringLiteral("No place on this map begins with \"xyz\"."));

    // Down picks the second place found; Enter marks it and keeps the box ready.
    type(*d, QStringLiteral("s"));
    QTest::keyClick(d->txtFind, Qt::Key_Down);
    QTest::keyClick(d->txtFind, Qt::Key_Return);
    QList<canvas::Object> marks = drawings();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].text, QStringLiteral("Salzburg"));
    EXPECT_NEAR(marks[0].rect.center().x(), 2300, 1.0);
    EXPECT_NEAR(marks[0].rect.center().y(), 1100, 1.0);
    EXPECT_EQ(d->lblStatus->text(), QStringLiteral("Salzburg is marked on the map."));
    EXPECT_TRUE(d->txtFind->hasSelectedText());

    // "&Add Names from Map" collects the marked place.
    EXPECT_EQ(MapTextLabels(w->mdMap()), QStringList{QStringLiteral("Salzburg")});
    // One undo takes it away.
    w->actUndo->trigger();
    EXPECT_TRUE(drawings().isEmpty());

    // The dialog stays open across tabs: a label added while the students'
    // view hides text labels is hidden too.
    w->SSTab1->setCurrentIndex(kWorksheetTab);
    w->chkMapLabels[0]->setChecked(false);
    w->chkPreviewWorksheet->setChecked(true);
    type(*d, QStringLiteral("bern"));
    d->cmdAdd->click();
    marks = drawings();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_FALSE(marks[0].visible);
}

TEST_F(AddPlaceTest, AutoNumbersFollowTheArmedToolAndJoinThePlaceNamesList)
{
    // The Numbers tool was armed (its button pops up when the map loses the focus).
    w->toolButton(QStringLiteral("Numbers"))->trigger();
    frmAddPlace *d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind(), PlaceMarkKind::AutoNumber);
    EXPECT_TRUE(d->chkAddToList->isEnabled());
    EXPECT_FALSE(d->cboSymbol->isEnabled());
    for (const char *name : {"vie", "bern"}) {
        type(*d, QString::fromLatin1(name));
        d->cmdAdd->click();
    }
    EXPECT_EQ(d->lblStatus->text(),
              QStringLiteral("Bern is marked with number 2. It is name 2 of the place names list."));
    Worksheet &ws = w->ws();
    EXPECT_EQ(ws.lstPlaceNames, (QStringList{QStringLiteral("Vienna"), QStringLiteral("Bern")}));
    EXPECT_EQ(ws.lblWordList(2).caption(), QStringLiteral("Bern"));
    QList<canvas::Object> marks = drawings();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[1].text, QStringLiteral("2"));
    EXPECT_EQ(marks[1].tag(QStringLiteral("2")), kNumberLabelTag);
    EXPECT_EQ(ws.mintAutoNumber, 2);

    // Undo takes the number, the count and the list entry back together.
    w->actUndo->trigger();
    EXPECT_EQ(drawings().size(), 1);
    EXPECT_EQ(ws.mintAutoNumber, 1);
    EXPECT_EQ(ws.lstPlaceNames, QStringList{QStringLiteral("Vienna")});
    w->actRedo->trigger();
    EXPECT_EQ(ws.lstPlaceNames.size(), 2);

    // A number that does not follow the list leaves the list alone.
    ws.lstPlaceNames = {QStringLiteral("Rome")};
    EnterWords(ws);
    type(*d, QStringLiteral("salz"));
    d->cmdAdd->click();
    EXPECT_EQ(ws.lstPlaceNames, QStringList{QStringLiteral("Rome")});
    EXPECT_EQ(d->lblStatus->text(),
              QStringLiteral("Salzburg is marked with number 3. It is not added to the place names list: the "
                             "list has 1 name, so name 3 would leave a gap. Enter name 2 on the Place Names "
                             "List tab first."));
}

// Why a number does not join the list, for each thing that can stand in its way.
TEST(NotAddedToListReason, SaysWhatStandsInTheWay)
{
    QStringList full;
    for (int i = 1; i <= kMaxPlaceNames; ++i)
        full << QStringLiteral("Place %1").arg(i);
    const struct {
        QStringList list;
        int number;
        QString said;
    } cases[] = {
        {{}, 1, QString()},
        {{QStringLiteral("Vienna")}, 2, QString()},
        {{QStringLiteral("Vienna"), QStringLiteral("Bern")},
         2,
         QStringLiteral(" It is not added to the place names list: name 2 there is already \"Bern\".")},
        {{},
         4,
         QStringLiteral(
             " It is not added to the place names list: the list has 0 names, so name 4 would leave "
             "a gap. Enter names 1 to 3 on the Place Names List tab first.")},
        {full, 101,
         QStringLiteral(" It is not added to the place names list: the list is full (100 names).")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(NotAddedToListReason(c.list, c.number), c.said);
    }
}

// The count of auto numbers is not saved: a reopened worksheet, an undone or
// deleted number all go on from the highest number on the map, so no number
// repeats and Add Place keeps filling the list.
TEST_F(AddPlaceTest, AutoNumbersGoOnFromTheHighestOnTheMap)
{
    w->toolButton(QStringLiteral("Numbers"))->trigger();
    frmAddPlace *d = open();
    ASSERT_NE(d, nullptr);
    for (const char *name : {"vie", "bern"}) {
        type(*d, QString::fromLatin1(name));
        d->cmdAdd->click();
    }
    const QString path = program.filePath(QStringLiteral("numbers.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    d->close();

    OpenWorksheet(path);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, w);
    Worksheet &ws = opened->ws();
    EXPECT_EQ(ws.mintAutoNumber, 2);
    ASSERT_EQ(ws.lstPlaceNames.size(), 2);
    w = opened;
    opened->SSTab1->setCurrentIndex(kToolsTab);
    opened->toolButton(QStringLiteral("Numbers"))->trigger();
    frmAddPlace *again = open();
    ASSERT_NE(again, nullptr);
    type(*again, QStringLiteral("salz"));
    again->cmdAdd->click();
    EXPECT_EQ(again->lblStatus->text(),
              QStringLiteral("Salzburg is marked with number 3. It is name 3 of the place names list."));
    EXPECT_EQ(ws.lstPlaceNames.last(), QStringLiteral("Salzburg"));

    // Deleting the highest number gives it back; undoing the delete takes it again.
    QList<canvas::Object> marks = drawings();
    ASSERT_EQ(marks.size(), 3);
    canvas::Canvas &md = opened->mdMap();
    {
        const canvas::Canvas::EditScope step(md, QStringLiteral("Delete"));
        md.DeleteObjects(marks[2].handle);
    }
    EXPECT_EQ(HighestAutoNumber(md), 2);
    EXPECT_EQ(ws.mintAutoNumber, 2);
    opened->actUndo->trigger();
    EXPECT_EQ(ws.mintAutoNumber, 3);
}

TEST_F(AddPlaceTest, SymbolsAndLabelAllCountries)
{
    frmAddPlace *d = open();
    ASSERT_NE(d, nullptr);
    d->setKind(PlaceMarkKind::SymbolAndLabel);
    EXPECT_TRUE(d->cboSymbol->isEnabled());
    type(*d, QStringLiteral("vienna"));
    d->cmdAdd->click();
    QList<canvas::Object> marks = drawings();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].image, QuickSymbolPicture(2));
    EXPECT_EQ(marks[1].text, QStringLiteral("Vienna"));

    // Every country in the frame: Monaco's name goes above its point,
    // off Switzerland's, but the Vatican's finds no room.
    d->setKind(PlaceMarkKind::TextLabel);
    d->cmdLabelAllCountries->click();
    marks = drawings();
    ASSERT_EQ(marks.size(), 5);
    EXPECT_EQ(marks[2].text, QStringLiteral("Austria")); // more people in its towns
    EXPECT_EQ(marks[3].text, QStringLiteral("Switzerland"));
    EXPECT_EQ(marks[4].text, QStringLiteral("Monaco"));
    EXPECT_LT(marks[4].rect.bottom(), marks[3].rect.top() + 1);
    EXPECT_EQ(d->lblStatus->text(),
              QStringLiteral("3 countries marked. No room for Vatican City. A smaller font "
                             "size on the Tools tab, or zooming in, makes room."));
    // Again: nothing twice.
    d->cmdLabelAllCountries->click();
    EXPECT_EQ(drawings().size(), 5);
    // One undo takes all the countries back.
    w->actUndo->trigger();
    EXPECT_EQ(drawings().size(), 2);
}

TEST_F(AddPlaceTest, ASavedWorksheetFindsItsGazetteerAndAMapWithoutOneDisablesTheCommand)
{
    const QString path = program.filePath(QStringLiteral("alps.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    OpenWorksheet(path);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, w);
    EXPECT_EQ(opened->gazetteerPath(), w->gazetteerPath());
    EXPECT_TRUE(opened->cmdAddPlace->isEnabled());

    const QString plain = test::WriteMap(program.filePath(QStringLiteral("maps")),
                                         QStringLiteral("EUMEPlain.mw0"), test::AllFeatures());
    frmMap *none = OpenMapWorksheet(QStringLiteral("Plain"), plain, QFileInfo(plain).size());
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->cmdAddPlace->isEnabled());
    EXPECT_TRUE(none->gazetteerPath().isEmpty());

    // A damaged gazetteer is reported when the command is used, and no dialog opens.
    QFile g(QFileInfo(mapPath).path() + QStringLiteral("/EUMEAlps.mwg"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
    g.write("Kartavel gazetteer 1\ncountry\tX\n");
    g.close();
    BoxRecorder boxes;
    opened->cmdAddPlace->click();
    EXPECT_EQ(opened->addPlaceDialog(), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("line 2"))) << boxes.boxes[0].text.toStdString();
}

} // namespace
