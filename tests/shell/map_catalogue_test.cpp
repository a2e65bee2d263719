/*
 * Tests the map library: turning projection codes into display suffixes, parsing map file names
 * into a region and a display name, finding the maps folder whatever its letter case, and reading
 * the table of map files with their sizes. It also tests the Map Selection dialog, which builds a
 * region tree from that table, including duplicate display names, a missing or empty library, and
 * a file name that is not UTF-8. The CatalogueSearchWindow fixture writes four maps and a
 * catalogue index. Its test then drives the dialog's search box from inside the main window's New
 * command.
 */
#include <gtest/gtest.h>

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "map_fixture.h"
#include "shell/map_preview.h"
#include "shell/map_window.h"
#include "window_fixture.h"
#include "worksheet/map_layers.h"
#include "shell/map_catalogue.h"
#include "shell/map_selection.h"
#include "util/message_box.h"

using namespace kartavel;

namespace {
using kartavel::test::BoxRecorder;

// Writes a one-byte file, which is why the Moon row reports a size of 1.
void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

TEST(MapCatalogue, ProjectionSuffixes)
{
    // Only the upper-case codes listed here are known. An unknown or lower-case code comes back
    // unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"ME", " - Mercator Projection"},
        {"AZ", " - Azimuthal Projection"},
        {"CO", " - Conic Projection"},
        {"RO", " - Robinson Projection"},
        {"HA", " - Hammer Projection"},
        {"VP", " - Vertical Perspective"},
        {"ER", " - Equirectangular Projection"},
        {"ED", " - Equidistant Projection"},
        {"EA", " - Equal-Area Projection"},
        {"XX", "XX"},
        {"me", "me"},
    };
    for (const auto &[code, suffix] : cases)
        EXPECT_EQ(FullProjection(QString::fromLatin1(code)), QString::fromLatin1(suffix)) << code;
}

TEST(MapCatalogue, FileNames)
{
    struct Case {
        const char *file;
        bool valid;
        const char *region;
        const char *display;
    };
    // The name is split as two letters of region, two of projection, then the map name, and only a
    // lower-case ".mw0" counts. Example: "WLMEWorld.mw0" gives region WL, projection ME and name
    // World, which displays as "World - Mercator Projection". An unknown code is appended as it
    // is, giving "AlpsXX".
    const Case cases[] = {
        {"WLMEWorld.mw0", true, "WL", "World - Mercator Projection"},
        {"NAMEAlaska.mw0", true, "NA", "Alaska - Mercator Projection"},
        {"EUXXAlps.mw0", true, "EU", "AlpsXX"},
        {"WLMEWorld.MW0", false, "", ""},
        {"WLMEWorld.mw1", false, "", ""},
        {"README.txt", false, "", ""},
    };
    for (const Case &c : cases) {
        const MapFileName parsed = ParseMapFileName(QString::fromLatin1(c.file));
        EXPECT_EQ(parsed.valid, c.valid) << c.file;
        if (!c.valid)
            continue;
        EXPECT_EQ(parsed.regionCode, QString::fromLatin1(c.region)) << c.file;
        EXPECT_EQ(parsed.displayName, QString::fromLatin1(c.display)) << c.file;
    }
}

TEST(MapCatalogue, MapFolderIsFoundWhateverItsCase)
{
    for (const char *name : {"maps", "Maps", "MAPS"}) {
        // A separate folder each time, so only one spelling exists at once.
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
        EXPECT_EQ(FindMapFolder(dir.path()), dir.filePath(QString::fromLatin1(name))) << name;
    }
    QTemporaryDir empty;
    EXPECT_TRUE(FindMapFolder(empty.path()).isEmpty());
    // A file named "maps" is not the library.
    Touch(empty.filePath(QStringLiteral("maps")));
    EXPECT_TRUE(FindMapFolder(empty.path()).isEmpty());
}

TEST(MapCatalogue, TableHoldsEveryMapFileWithItsSize)
{
    QTemporaryDir dir;
    const QString maps = dir.filePath(QStringLiteral("Maps"));
    ASSERT_TRUE(QDir().mkpath(maps));
    test::WriteMap(maps, QStringLiteral("WLMEWorld.mw0"), test::AllFeatures());
    // The ZZ region is unknown, yet its file still gets a row. The upper-case extension and the
    // text file give none, so 2 rows are expected.
    Touch(maps + QStringLiteral("/ZZMEMoon.mw0"));
    Touch(maps + QStringLiteral("/WLMEUpper.MW0"));
    Touch(maps + QStringLiteral("/notes.txt"));
    const QVector<MapTableRow> rows = ReadMapTable(FindMapFolder(dir.path()));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].displayName, QStringLiteral("World - Mercator Projection"));
    EXPECT_EQ(rows[0].fileName, QStringLiteral("WLMEWorld.mw0"));
    EXPECT_EQ(rows[0].fileSize, QFileInfo(maps + QStringLiteral("/WLMEWorld.mw0")).size());
    EXPECT_EQ(rows[1].displayName, QStringLiteral("Moon - Mercator Projection"));
    EXPECT_EQ(rows[1].fileSize, 1);
}

TEST(MapSelectionDialog, TreeOfRegionsWithMapNodes)
{
    QTemporaryDir dir;
    const QString maps = dir.filePath(QStringLiteral("maps"));
    ASSERT_TRUE(QDir().mkpath(maps));
    for (const char *name : {"WLMEWorld.mw0", "NAMEAlaska.mw0", "EUXXAlps.mw0", "ARCOTasmania.mw0",
                             "ZZMEMoon.mw0", "WLMEWorld.MW0"})
        Touch(maps + u'/' + QString::fromLatin1(name));
    frmMapSelection dialog(dir.path());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Map Selection"));
    EXPECT_FALSE(dialog.lblMessage->isVisibleTo(&dialog));

    // Seven categories at the top, whatever the library holds.
    ASSERT_EQ(dialog.tvwMaps->topLevelItemCount(), 7);
    const char *top[] = {"Maps of the World",  "Maps of North America", "Maps of South America",
                         "Maps of Europe",     "Maps of Africa",        "Maps of Asia",
                         "Maps of Australasia"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dialog.tvwMaps->topLevelItem(i)->text(0), QString::fromLatin1(top[i]));
    EXPECT_EQ(dialog.node(QStringLiteral("United States"))->parent(),
              dialog.node(QStringLiteral("North America")));
    EXPECT_EQ(dialog.node(QStringLiteral("Canada"))->parent(), dialog.node(QStringLiteral("North America")));
    EXPECT_EQ(dialog.node(QStringLiteral("Australia"))->parent(), dialog.node(QStringLiteral("Australasia")));

    struct Leaf {
        const char *key;
        const char *parent;
    };
    const Leaf leaves[] = {
        {"World - Mercator Projection", "World"},
        {"Alaska - Mercator Projection", "North America"},
        {"AlpsXX", "Europe"},
        {"Tasmania - Conic Projection", "Australia"},
    };
    for (const Leaf &l : leaves) {
        QTreeWidgetItem *item = dialog.node(QString::fromLatin1(l.key));
        ASSERT_NE(item, nullptr) << l.key;
        EXPECT_EQ(item->text(0), QString::fromLatin1(l.key));
        EXPECT_EQ(item->parent(), dialog.node(QString::fromLatin1(l.parent))) << l.key;
    }
    // The unknown region keeps its table row but gets no node; capitals are not maps.
    EXPECT_EQ(dialog.mapTable().size(), 5);
    EXPECT_EQ(dialog.node(QStringLiteral("Moon - Mercator Projection")), nullptr);
}

TEST(MapSelectionDialog, CategoryPicturesFollowExpansion)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("maps"));
    Touch(dir.filePath(QStringLiteral("maps/WLMEWorld.mw0")));
    frmMapSelection dialog(dir.path());
    QTreeWidgetItem *world = dialog.node(QStringLiteral("World"));
    // QIcon has no equality of its own, so the icons are compared as images rendered at 16 pixels.
    const QImage closed = CatalogueIcon(QStringLiteral("Closed")).pixmap(16).toImage();
    const QImage open = CatalogueIcon(QStringLiteral("Open")).pixmap(16).toImage();
    ASSERT_NE(closed, open);
    EXPECT_EQ(world->icon(0).pixmap(16).toImage(), closed);
    world->setExpanded(true);
    EXPECT_EQ(world->icon(0).pixmap(16).toImage(), open);
    world->setExpanded(false);
    EXPECT_EQ(world->icon(0).pixmap(16).toImage(), closed);
    EXPECT_EQ(dialog.node(QStringLiteral("World - Mercator Projection"))->icon(0).pixmap(16).toImage(),
              CatalogueIcon(QStringLiteral("Leaf")).pixmap(16).toImage());
}

TEST(MapSelectionDialog, DuplicateDisplayNamesAreBothListedWithTheirFileNames)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("maps"));
    Touch(dir.filePath(QStringLiteral("maps/WLMEWorld.mw0")));
    // Four rows are expected. WL and NA share one display name, so both nodes get their file name
    // appended, while the unique Moon node does not. The XX row gets no node, and no box is shown.
    Touch(dir.filePath(QStringLiteral("maps/XXMEWorld.mw0"))); // no node: unknown region
    Touch(dir.filePath(QStringLiteral("maps/NAMEWorld.mw0"))); // same display name
    Touch(dir.filePath(QStringLiteral("maps/WLMEMoon.mw0")));  // unique: no file name shown
    BoxRecorder boxes;
    frmMapSelection dialog(dir.path());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(dialog.mapTable().size(), 4);
    QTreeWidgetItem *na = dialog.node(QStringLiteral("World - Mercator Projection (NAMEWorld.mw0)"));
    QTreeWidgetItem *wl = dialog.node(QStringLiteral("World - Mercator Projection (WLMEWorld.mw0)"));
    ASSERT_NE(na, nullptr);
    ASSERT_NE(wl, nullptr);
    EXPECT_EQ(na->parent(), dialog.node(QStringLiteral("North America")));
    EXPECT_EQ(wl->parent(), dialog.node(QStringLiteral("World")));
    EXPECT_EQ(dialog.node(QStringLiteral("World - Mercator Projection")), nullptr);
    EXPECT_NE(dialog.node(QStringLiteral("Moon - Mercator Projection")), nullptr);
    // Each node once.
    int worlds = 0;
    // Counts every node whose text starts with "World - ". Two are expected, so the XX row adds no
    // third node.
    for (QTreeWidgetItemIterator it(dialog.tvwMaps); *it; ++it)
        worlds += (*it)->text(0).startsWith(QLatin1String("World - "));
    EXPECT_EQ(worlds, 2);
}

TEST(MapSelectionDialog, MissingOrEmptyLibraryIsExplained)
{
    QTemporaryDir missing;
    frmMapSelection none(missing.path());
    EXPECT_TRUE(none.lblMessage->isVisibleTo(&none));
    EXPECT_TRUE(none.lblMessage->text().contains(QStringLiteral("was not found")));
    // With no maps folder, the message is shown, the seven categories still appear, and no folder
    // is created.
    EXPECT_EQ(none.tvwMaps->topLevelItemCount(), 7);                       // the categories alone
    EXPECT_FALSE(QDir(missing.filePath(QStringLiteral("maps"))).exists()); // nothing created

    QTemporaryDir empty;
    QDir(empty.path()).mkdir(QStringLiteral("maps"));
    Touch(empty.filePath(QStringLiteral("maps/readme.txt")));
    frmMapSelection nothing(empty.path());
    EXPECT_TRUE(nothing.lblMessage->isVisibleTo(&nothing));
    EXPECT_TRUE(nothing.lblMessage->text().contains(QStringLiteral("holds no maps")));
}

TEST(MapCatalogue, AFileNameThatIsNotUtf8IsListedByItsDecodedName)
{
    // A library copied from an older system: "Zürich" in Windows-1252.
    QTemporaryDir dir;
    const QString maps = dir.filePath(QStringLiteral("maps"));
    ASSERT_TRUE(QDir().mkpath(maps));
    test::WriteMap(maps, QStringLiteral("WLMEWorld.mw0"), test::AllFeatures());
    // The path is built from raw bytes and written with fopen, so the name on disk is not UTF-8
    // encoded.
    const QByteArray raw = QFile::encodeName(maps) + "/EUMEZ\xfcrich.mw0";
    {
        QFile from(maps + QStringLiteral("/WLMEWorld.mw0"));
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        const QByteArray bytes = from.readAll();
        FILE *f = std::fopen(raw.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
    const QVector<MapTableRow> rows = ReadMapTable(maps);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].displayName, QString::fromUtf16(u"Z\u00fcrich - Mercator Projection"));
    EXPECT_EQ(rows[0].fileName, QString::fromUtf16(u"EUMEZ\u00fcrich.mw0"));
    EXPECT_EQ(rows[0].fileSize, QFileInfo(maps + QStringLiteral("/WLMEWorld.mw0")).size());
    // And the file opens by the path given for it.
    std::shared_ptr<void> keep;
    const QString path = MapFilePath(maps, rows[0], &keep);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(f.size(), rows[0].fileSize);
}

namespace {

class CatalogueSearchWindow : public test::ProgramWindowFixture {
protected:
    void SetUp() override
    {
        resetProgram();
        // All four maps are written with coastlines and rivers. The index that follows starts with
        // a header line; each later line holds a file name followed by the tab-separated places it
        // covers.
        const QStringList features{kLayerCoastlines, kLayerRivers};
        prepareMap(QStringLiteral("EUCOFrance.mw0"), features);
        const QString maps = program.filePath(QStringLiteral("maps"));
        for (const char *name : {"EUCOCentral Europe.mw0", "WLMEWorld.mw0", "USCOTexas.mw0"})
            test::WriteMap(maps, QString::fromLatin1(name), features);
        QFile index(maps + QStringLiteral("/catalogue.tsv"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("Kartavel catalogue 1\n"
                    "EUCOFrance.mw0\tFrance\n"
                    "EUCOCentral Europe.mw0\tGermany\tFrance\tPoland\n"
                    "WLMEWorld.mw0\tFrance\tGermany\tPoland\tUnited States\tTexas\n"
                    "USCOTexas.mw0\tUnited States\tTexas\n");
        index.close();
        showMainWindow();
    }
    void TearDown() override { closeProgram(); }

    // An item counts only if neither it nor any of its ancestors is hidden, and category texts are
    // skipped. The iteration order follows the tree, so the result also shows how the tree was
    // reordered.
    static QStringList shownMaps(const frmMapSelection &dialog)
    {
        QStringList shown;
        for (QTreeWidgetItemIterator it(dialog.tvwMaps); *it; ++it) {
            bool visible = !(*it)->isHidden();
            for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
                visible = visible && !up->isHidden();
            if (visible && !IsCategoryText((*it)->text(0)))
                shown << (*it)->text(0);
        }
        return shown;
    }
};

} // namespace

TEST_F(CatalogueSearchWindow, TypingFiltersTheTreeAndEnterOpensTheFirstMatch)
{
    bool ran = false;
    // The timer fires from the event loop that runs while the dialog opened by mnuNew->trigger()
    // is shown, so these steps act on the open dialog.
    QTimer::singleShot(0, [&] {
        frmMapSelection &dialog = menus->mapSelection();
        ASSERT_TRUE(dialog.isVisible());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.tvwMaps->setFocus();
        ASSERT_EQ(dialog.focusWidget(), dialog.tvwMaps);
        QTest::keyClick(dialog.tvwMaps, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(dialog.focusWidget(), dialog.txtSearch);

        // "FRA" matches the France map and the two maps whose index lines list France. The Texas
        // map does not match, so the United States node is hidden. Europe moves to the top because
        // it holds the best match.
        QTest::keyClicks(dialog.txtSearch, QStringLiteral("FRA"));
        // The matches only, best first (the regions too, by the best map they hold), with the
        // best one selected and previewed.
        EXPECT_EQ(shownMaps(dialog),
                  QStringList({"France - Conic Projection", "Central Europe - Conic Projection",
                               "World - Mercator Projection"}));
        EXPECT_EQ(dialog.tvwMaps->topLevelItem(0), dialog.node(QStringLiteral("Europe")));
        EXPECT_TRUE(dialog.node(QStringLiteral("United States"))->isHidden());
        EXPECT_TRUE(dialog.node(QStringLiteral("Europe"))->isExpanded());
        ASSERT_NE(dialog.tvwMaps->currentItem(), nullptr);
        EXPECT_EQ(dialog.tvwMaps->currentItem()->text(0), QStringLiteral("France - Conic Projection"));
        EXPECT_TRUE(dialog.picPreview->mapPath().endsWith(QStringLiteral("EUCOFrance.mw0")));
        // The arrows walk the matches best first, the preview along.
        QTest::keyClick(dialog.txtSearch, Qt::Key_Down);
        EXPECT_EQ(dialog.tvwMaps->currentItem()->text(0),
                  QStringLiteral("Central Europe - Conic Projection"));
        EXPECT_TRUE(dialog.picPreview->mapPath().endsWith(QStringLiteral("EUCOCentral Europe.mw0")));
        // From Central Europe, the first Down reaches World, the last match. The second Down stays
        // there. Up then returns to Central Europe.
        QTest::keyClick(dialog.txtSearch, Qt::Key_Down);
        QTest::keyClick(dialog.txtSearch, Qt::Key_Down);
        EXPECT_EQ(dialog.tvwMaps->currentItem()->text(0), QStringLiteral("World - Mercator Projection"));
        QTest::keyClick(dialog.txtSearch, Qt::Key_Up);
        EXPECT_EQ(dialog.tvwMaps->currentItem()->text(0),
                  QStringLiteral("Central Europe - Conic Projection"));

        // Esc clears the search and keeps the dialog open; the whole tree is back.
        QTest::keyClick(dialog.txtSearch, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.txtSearch->text().isEmpty());
        EXPECT_FALSE(dialog.node(QStringLiteral("Texas - Conic Projection"))->isHidden());
        EXPECT_FALSE(dialog.node(QStringLiteral("United States"))->isHidden());
        // In the listing's order again, the map chosen last still selected and shown.
        EXPECT_EQ(shownMaps(dialog),
                  QStringList({"World - Mercator Projection", "Texas - Conic Projection",
                               "Central Europe - Conic Projection", "France - Conic Projection"}));
        EXPECT_EQ(dialog.tvwMaps->topLevelItem(0), dialog.node(QStringLiteral("World")));
        EXPECT_EQ(dialog.tvwMaps->currentItem()->text(0),
                  QStringLiteral("Central Europe - Conic Projection"));
        EXPECT_TRUE(dialog.node(QStringLiteral("Europe"))->isExpanded());
        EXPECT_FALSE(dialog.node(QStringLiteral("World"))->isExpanded());

        // Nothing found says so; Enter then opens nothing.
        QTest::keyClicks(dialog.txtSearch, QStringLiteral("atlantis"));
        EXPECT_TRUE(shownMaps(dialog).isEmpty());
        EXPECT_EQ(dialog.lblMessage->text(), QStringLiteral("No map matches \"atlantis\"."));
        // With no match, Enter leaves the dialog open.
        QTest::keyClick(dialog.txtSearch, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(dialog.txtSearch, Qt::Key_Escape);
        EXPECT_TRUE(dialog.lblMessage->text().isEmpty());

        // A state found by its own map first; Enter opens it.
        QTest::keyClicks(dialog.txtSearch, QStringLiteral("tex"));
        EXPECT_EQ(dialog.tvwMaps->currentItem()->text(0), QStringLiteral("Texas - Conic Projection"));
        ran = true;
        // Enter accepts Texas, the current match. This closes the dialog and lets
        // mnuNew->trigger() return.
        QTest::keyClick(dialog.txtSearch, Qt::Key_Return);
    });
    menus->mnuNew->trigger();
    ASSERT_TRUE(ran);
    frmMap *w = ActiveMapWindow();
    ASSERT_NE(w, nullptr);
    // The new worksheet's caption carries its number and the chosen map's display name.
    EXPECT_EQ(w->ws().caption, QStringLiteral("Map Worksheet 1:  Texas - Conic Projection"));
    // The next opening starts from the whole tree.
    EXPECT_FALSE(menus->mapSelection().isVisible());
    EXPECT_TRUE(menus->mapSelection().txtSearch->text().isEmpty());
}
