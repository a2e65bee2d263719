// The start page: shown while no worksheet window is open, gone while one
// is, back when the last one closes; every control reached by Tab with an
// accessible name; Enter opens; the ready worksheets open as untitled copies
// and are found by the catalogue's rules. Runs on the build's own maps and
// ready worksheets.
#include <gtest/gtest.h>

#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_window.h"
#include "shell/ready_shelf.h"
#include "shell/start_page.h"
#include "util/file_dialog.h"
#include "util/fonts.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;

namespace {

// Handed to the menus as their programFolder property in SetUp, so the page's maps and ready
// worksheets come from the folder the build names as PROGRAM_DIR.
const QString kProgram = QStringLiteral(PROGRAM_DIR);

// Six rounds of event processing, each followed by delivery of deferred deletes, so windows closed
// or deleted with deleteLater are really gone and queued visibility changes have landed before a
// check.
void Settle()
{
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// SHA-1 of the file's whole content, used to show the shipped worksheet is byte-for-byte unchanged
// after a save; a file that cannot be opened for reading gives an empty array.
QByteArray Sha(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1)
                                       : QByteArray();
}

class StartPageTest : public ::testing::Test {
protected:
    // Runs before each test: empties the recent-worksheet slots, chooses fonts if none are chosen
    // yet, then builds and shows a fresh main window over the program folder.
    void SetUp() override
    {
        SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
        // Slots FileName0 to FileName(kMRUSize-1) are blanked, so the recent list starts empty and
        // the save test can expect its file in slot 0.
        for (int i = 0; i < kMRUSize; ++i)
            WriteTextSetting(key::kMRU, QStringLiteral("FileName%1").arg(i), QString());
        // The font list is reached by reference and kept between tests, so it is filled and a
        // default chosen only by the first test that finds it empty.
        if (FontList().count() == 0) {
            FillFontList(&FontList());
            ChooseDefaultFont(FontList());
        }
        window = std::make_unique<MainWindow>();
        window->menus()->setProperty("programFolder", kProgram);
        window->resize(1600, 1000);
        window->show();
        page = window->startPage();
        page->refresh();
        Settle();
    }
    void TearDown() override
    {
        // Sub-windows are closed and their deferred deletes delivered while the main window still
        // exists; the second settle clears what the window's own destruction posted.
        window->workspace()->closeAllSubWindows();
        Settle();
        window.reset();
        Settle();
    }
    int windows() const { return int(window->workspace()->subWindowList().size()); }

    // Message boxes raised during a test go to this recorder, which is given the answer No.
    test::BoxRecorder boxes{BoxAnswer::No};
    std::unique_ptr<MainWindow> window;
    StartPage *page = nullptr;
};

} // namespace

TEST_F(StartPageTest, ShownWhileNoWorksheetIsOpenAndBackWhenTheLastCloses)
{
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), window->workspace()->rect());
    ASSERT_FALSE(page->readyTiles().isEmpty());
    page->readyTiles().front()->click();
    Settle();
    ASSERT_EQ(windows(), 1);
    EXPECT_FALSE(page->isVisible());
    page->openReady(1);
    Settle();
    ASSERT_EQ(windows(), 2);
    window->workspace()->subWindowList().front()->close();
    Settle();
    EXPECT_FALSE(page->isVisible()) << "one worksheet is still open";
    window->workspace()->closeAllSubWindows();
    Settle();
    EXPECT_EQ(windows(), 0);
    EXPECT_TRUE(page->isVisible());
}

TEST_F(StartPageTest, TheToolbarButtonsSayWhatTheyDo)
{
    QToolBar *bar = window->menus()->toolbar();
    // With text beside the icon every action shows its label, so each non-separator action must
    // have non-empty text.
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    for (QAction *a : bar->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->text().isEmpty());
        }
    }
}

TEST_F(StartPageTest, AReadyWorksheetOpensAsAnUntitledCopy)
{
    const QVector<ReadyEntry> &entries = page->readyEntries();
    // At least 40 ready worksheets ship with the build; the first one's .mw1 file is hashed before
    // it is opened.
    ASSERT_GE(entries.size(), 40);
    const QString shipped = QDir(page->readyFolder()).filePath(entries[0].file + QStringLiteral(".mw1"));
    const QByteArray before = Sha(shipped);
    page->openReady(0);
    Settle();
    ASSERT_EQ(windows(), 1);
    auto *w = qobject_cast<frmMap *>(window->workspace()->subWindowList().front()->widget());
    ASSERT_NE(w, nullptr);
    // An empty saved path marks the worksheet as untitled, which is why the save below has to ask
    // for a name.
    EXPECT_TRUE(w->ws().mstrSavedWorksheetPath.isEmpty());
    EXPECT_TRUE(w->ws().caption.contains(entries[0].title)) << qPrintable(w->ws().caption);
    EXPECT_FALSE(w->ws().caption.contains(shipped));
    EXPECT_EQ(w->ws().mintPlaceNameCount, entries[0].places.size());
    // Save asks for a name, and the shipped pair stays as it was.
    QTemporaryDir folder;
    int asked = 0;
    const QString target = folder.filePath(QStringLiteral("My Africa.mw1"));
    // Stands in for the file dialog: it counts the requests, expects a Save request and answers
    // with a path in the temporary folder; the old handler is put back straight after the save.
    const FileDialogHandler old = SetFileDialogHandler([&](const FileDialogRequest &r) {
        ++asked;
        EXPECT_EQ(r.mode, FileDialogRequest::Save);
        return target;
    });
    window->menus()->FileSave(false, false);
    SetFileDialogHandler(old);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(target));
    // The hash still matching shows the save went to the chosen name and not over the shipped
    // file.
    EXPECT_EQ(Sha(shipped), before);
    EXPECT_EQ(w->ws().mstrSavedWorksheetPath, target);
    // The save left a picture of the page for the recent worksheets.
    EXPECT_TRUE(QFile::exists(RecentPicturePath(target)));
    // Slot 0 can hold only this save because SetUp emptied every recent slot.
    EXPECT_EQ(window->menus()->recentCaptions().value(0), target);
}

TEST_F(StartPageTest, TheShelfIsSearchedByTheCataloguesRules)
{
    // The catalogue's own search over the same entries gives indices into readyEntries; for each
    // typed text the page must show exactly those tiles, in that order.
    const CatalogueSearch search = ReadySearch(page->readyEntries());
    for (const QString &typed :
         {QStringLiteral("ohio"), QStringLiteral("capitals"), QStringLiteral("Nairobi"),
          QStringLiteral("quebec"), QStringLiteral("sao paulo")}) {
        SCOPED_TRACE(typed.toStdString());
        // The tiles are checked with no Settle, so setting the text has to update the shown tiles
        // at once.
        page->txtFindReady->setText(typed);
        const QVector<int> expected = search.Search(typed);
        ASSERT_FALSE(expected.isEmpty());
        const QVector<QToolButton *> shown = page->shownReadyTiles();
        ASSERT_EQ(shown.size(), expected.size());
        for (int i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], page->readyTiles()[expected[i]]);
    }
    // "Ohio" finds the Midwest, its states first.
    page->txtFindReady->setText(QStringLiteral("ohio"));
    ASSERT_FALSE(page->shownReadyTiles().isEmpty());
    EXPECT_TRUE(page->shownReadyTiles().front()->accessibleName().contains(QStringLiteral("Midwest")));
    // The physical world is found by its features.
    for (const auto &[typed, title] :
         {std::pair{"nile", "Rivers of Africa"}, std::pair{"alps", "Mountain Ranges"},
          std::pair{"lake erie", "The Great Lakes"}}) {
        page->txtFindReady->setText(QString::fromLatin1(typed));
        ASSERT_FALSE(page->shownReadyTiles().isEmpty()) << typed;
        EXPECT_TRUE(page->shownReadyTiles().front()->accessibleName().contains(QLatin1String(title)))
            << typed << ": " << page->shownReadyTiles().front()->accessibleName().toStdString();
    }
    page->txtFindReady->clear();
    EXPECT_EQ(page->shownReadyTiles().size(), page->readyTiles().size());
}

TEST_F(StartPageTest, EveryControlIsReachedByTabHasANameAndEnterOpens)
{
    // The main window is activated so the focus moves made by the Tab key clicks are the
    // application's real focus.
    window->activateWindow();
    page->txtFindMap->setFocus();
    Settle();
    // Tab walks the page: every stop has an accessible name.
    QSet<QWidget *> reached;
    QWidget *first = QApplication::focusWidget();
    ASSERT_EQ(first, page->txtFindMap);
    // Walks the focus chain by Tab until focus leaves the page, recording each stop; the 200-step
    // cap ends the walk if Tab keeps cycling inside the page.
    for (int i = 0; i < 200; ++i) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        if (!page->isAncestorOf(w))
            break;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << qPrintable(w->objectName());
        reached.insert(w);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    EXPECT_TRUE(reached.contains(page->cmdOpen));
    EXPECT_TRUE(reached.contains(page->cmdAllMaps));
    EXPECT_TRUE(reached.contains(page->txtFindReady));
    for (QToolButton *t : page->mapTiles())
        EXPECT_TRUE(reached.contains(t)) << qPrintable(t->objectName());
    for (QToolButton *t : page->readyTiles())
        EXPECT_TRUE(reached.contains(t)) << qPrintable(t->objectName());

    // Typing a place and Enter opens a map of it.
    page->txtFindMap->setFocus();
    QTest::keyClicks(page->txtFindMap, QStringLiteral("Kenya"));
    // Typing a place must show a non-empty results list, and Return in the field then opens one
    // map sub-window from it.
    ASSERT_TRUE(page->lstMapResults->isVisible());
    ASSERT_GT(page->lstMapResults->count(), 0);
    QTest::keyClick(page->txtFindMap, Qt::Key_Return);
    Settle();
    ASSERT_EQ(windows(), 1);
    window->workspace()->closeAllSubWindows();
    Settle();
    ASSERT_TRUE(page->isVisible());

    // A ready worksheet's tile opens with Enter.
    page->txtFindReady->setText(QStringLiteral("Australia"));
    QToolButton *tile = page->shownReadyTiles().value(0);
    ASSERT_NE(tile, nullptr);
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Return);
    Settle();
    EXPECT_EQ(windows(), 1);
}

TEST_F(StartPageTest, PicturesFillInWithoutHoldingThePage)
{
    // refresh starts loading the map and recent pictures again; picturesPending counts those still
    // to come.
    QSignalSpy loaded(page, &StartPage::picturesLoaded);
    page->refresh(); // the maps and recent pictures again
    // Polls at most 200 times 25 ms, five seconds, while qWait runs the event loop so finished
    // pictures can reach the page.
    for (int i = 0; i < 200 && page->picturesPending() > 0; ++i) {
        QTest::qWait(25);
    }
    EXPECT_EQ(page->picturesPending(), 0);
    EXPECT_FALSE(page->mapTiles().isEmpty());
}
