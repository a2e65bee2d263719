/*
 * Tests the main window's menus and toolbar against a fixed layout, the access keys of every menu
 * bar, and the shortcuts. It also checks how each command behaves with no worksheet open, seen
 * through counters set by setCommand or through message boxes caught by BoxRecorder. Further tests
 * cover the recent-files list kept in settings (cleaning, loading, choosing and recording it), the
 * choice of default font, the copying of the custom quotations file into the user folder, and the
 * start-up LoadSequence. The fixture points settings at one root and clears the stored list before
 * building each MainWindow, so every test starts with no recent files.
 */
#include <gtest/gtest.h>

#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <sys/stat.h>

#include "content/custom_quote_editor.h"
#include "content/place_names_editor.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/open_requests.h"
#include "util/error.h"
#include "util/fonts.h"
#include "util/message_box.h"

using namespace kartavel;

namespace {
using kartavel::test::BoxRecorder;

// Creates or truncates the file and writes the bytes. An ASSERT failure inside this void helper
// only leaves the helper; the calling test goes on.
void Touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Always returns kMRUSize entries, read from the keys FileName0, FileName1, and so on. A missing
// key reads as an empty string.
QStringList StoredMRU()
{
    QStringList out;
    for (int i = 0; i < kMRUSize; ++i)
        out << ReadSettingOr(key::kMRU, QStringLiteral("FileName%1").arg(i), QString(), ToText);
    return out;
}

// Writes every slot. paths.value(i) gives an empty string past the end of the list, so a shorter
// list clears the remaining slots, and StoreMRU({}) empties them all.
void StoreMRU(const QStringList &paths)
{
    for (int i = 0; i < kMRUSize; ++i)
        WriteTextSetting(key::kMRU, QStringLiteral("FileName%1").arg(i), paths.value(i));
}

// The texts of a menu, "-" for a separator.
QStringList Texts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

class MainMenusTest : public ::testing::Test {
protected:
    // StoreMRU writes through the settings root, so the root is set before the list is cleared and
    // before the window is built.
    void SetUp() override
    {
        SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
        StoreMRU({});
        window = std::make_unique<MainWindow>();
        menus = window->menus();
    }
    std::unique_ptr<MainWindow> window;
    // Borrowed from window. It is valid only while the window lives.
    MainMenus *menus = nullptr;
};
} // namespace

TEST_F(MainMenusTest, MenusAreExactlyAsDesigned)
{
    // Exactly four menus on the bar, in this order.
    const QList<QAction *> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(bar[1]->text(), QStringLiteral("&Tools"));
    EXPECT_EQ(bar[2]->text(), QStringLiteral("&Window"));
    EXPECT_EQ(bar[3]->text(), QStringLiteral("&Help"));
    EXPECT_EQ(Texts(menus->mnuFile), (QStringList{"&New",
                                                  "-",
                                                  "&Open...",
                                                  "&Reopen",
                                                  "-",
                                                  "&Save",
                                                  "Save &As...",
                                                  "Make &Version B",
                                                  "-",
                                                  "&Export As",
                                                  "-",
                                                  "&Close",
                                                  "-",
                                                  "&Print...",
                                                  "Print Previe&w...",
                                                  "Export as P&DF...",
                                                  "Export as &Fillable PDF...",
                                                  "Export as Web &Quiz...",
                                                  "Printer Set&up...",
                                                  "-",
                                                  "E&xit Program"}));
    EXPECT_EQ(Texts(menus->mnuExport),
              (QStringList{"&Bitmap (*.bmp)...", "&Windows Meta File (*.wmf)...", "P&NG Picture (*.png)...",
                           "&SVG Drawing (*.svg)...", "&PDF Document (*.pdf)..."}));
    EXPECT_EQ(Texts(menus->mnuTools),
              (QStringList{"&Map Selection Menu...", "-", "&Customize the Header and Footer...", "-",
                           "&Preferences...", "&Edit Copyright..."}));
    EXPECT_EQ(Texts(menus->mnuHelp),
              (QStringList{"&Contents...", "&Index...", "&Search...", "The &Quick Map Overview...", "-",
                           "&Tips...", "-", "&About Kartavel 2"}));
    // No address of the maker anywhere: the program has none to give.
    for (QAction *a : window->findChildren<QAction *>())
        EXPECT_FALSE(a->text().contains(QLatin1String(".example"))) << a->text().toStdString();
    EXPECT_FALSE(menus->mnuCopyright->isVisible());
    EXPECT_EQ(menus->mnuNew->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(menus->mnuOpen->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(menus->mnuSave->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(menus->mnuPrint->shortcut(), QKeySequence(QKeySequence::Print));

    QStringList tips;
    // Only actions carrying data count, so separators and other undata'd actions are skipped. Each
    // button is written as "data=tooltip".
    for (QAction *a : menus->Toolbar1->actions()) {
        if (!a->data().toString().isEmpty())
            tips << a->data().toString() + u'=' + a->toolTip();
    }
    EXPECT_EQ(tips, (QStringList{"Open=Open Worksheet", "Save=Save Worksheet", "Print=Print Worksheet",
                                 "Header=Customize the Header and Footer", "World=Map Selection Menu"}));
}

namespace {
// Every menu reachable from `bar`, submenus included, with its title.
void CollectMenus(QMenu *menu, const QString &path, QList<std::pair<QString, QMenu *>> &out)
{
    // Depth first: a menu is recorded before its submenus, with paths such as "main window: &File
    // > &Export As".
    out.push_back({path, menu});
    for (QAction *a : menu->actions())
        if (a->menu())
            CollectMenus(a->menu(), path + QStringLiteral(" > ") + a->text(), out);
}
QList<std::pair<QString, QMenu *>> MenusOf(QMenuBar *bar, const QString &owner)
{
    QList<std::pair<QString, QMenu *>> out;
    for (QAction *a : bar->actions())
        if (a->menu())
            CollectMenus(a->menu(), owner + QStringLiteral(": ") + a->text(), out);
    return out;
}
} // namespace

// Within every menu of the program (the main window's with their submenus,
// and the editors' own), and along each menu bar, no access key is used
// twice: Alt plus the letter would otherwise only move between the items.
TEST_F(MainMenusTest, EveryMenusAccessKeysAreUnique)
{
    // The editors are built without a parent only so that their menu bars can be reached.
    frmPlaceNames placeNames(PlaceNamesEditorHost{}, nullptr);
    frmCustomQuote customQuotes(nullptr, test::TestRoot());
    const struct {
        QString owner;
        QMenuBar *bar;
    } bars[] = {
        {QStringLiteral("main window"), window->menuBar()},
        {QStringLiteral("place names editor"), placeNames.findChild<QMenuBar *>()},
        {QStringLiteral("custom quotation editor"), customQuotes.findChild<QMenuBar *>()},
    };
    int menusSeen = 0;
    for (const auto &b : bars) {
        ASSERT_NE(b.bar, nullptr) << b.owner.toStdString();
        // The first group is the bar itself, so the titles along the bar are checked as well as
        // the items of each menu. names stays parallel to groups by index.
        QList<QList<QAction *>> groups{b.bar->actions()};
        QStringList names{b.owner};
        for (const auto &[path, menu] : MenusOf(b.bar, b.owner)) {
            groups << menu->actions();
            names << path;
        }
        for (qsizetype g = 0; g < groups.size(); ++g) {
            SCOPED_TRACE(names[g].toStdString());
            ++menusSeen;
            QHash<QKeyCombination, QString> used;
            for (QAction *a : groups[g]) {
                // QKeySequence::mnemonic returns Alt plus the letter after '&', or an empty
                // sequence when there is none. key[0] is that single combination.
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                if (a->isSeparator() || key.isEmpty())
                    continue;
                // The hash keeps the text of the first item that used each key, so a failure names
                // both items.
                EXPECT_FALSE(used.contains(key[0]))
                    << a->text().toStdString() << " and " << used.value(key[0]).toStdString();
                used.insert(key[0], a->text());
            }
        }
    }
    // The File, Export As, Reopen, Tools, Window and Help menus and the
    // editors' File and Edit menus, with their bars.
    EXPECT_GE(menusSeen, 13);
}

// Save As answers Ctrl+Shift+S (as the Help lists it) also where the
// desktop has no standard key for it; where it has one, that one.
TEST_F(MainMenusTest, SaveAsAnswersCtrlShiftS)
{
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::SaveAs);
    const QKeySequence ctrlShiftS(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    // The expected list is the desktop's own binding when one exists, and Ctrl+Shift+S alone
    // otherwise.
    EXPECT_EQ(menus->mnuSaveAs->shortcuts(), standard.isEmpty() ? QList<QKeySequence>{ctrlShiftS} : standard);

    int saves = 0, savesAs = 0;
    menus->setCommand(ShellCommand::Save, [&] { ++saves; });
    menus->setCommand(ShellCommand::SaveAs, [&] { ++savesAs; });
    // A window to save, so the command runs rather than explain.
    auto *area = window->findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    QMdiSubWindow *sub = area->addSubWindow(new QWidget);
    window->show();
    sub->show();
    QApplication::setActiveWindow(window.get());
    area->setActiveSubWindow(sub);
    // The window and its subwindow must both be active before the keys are sent. processEvents
    // lets the activation take effect first.
    QApplication::processEvents();
    // Ctrl+Shift+S reaches only Save As, and plain Ctrl+S only Save. The two counters show that
    // neither shortcut triggers the other.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(savesAs, 1);
    EXPECT_EQ(saves, 0);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(savesAs, 1);
}

TEST_F(MainMenusTest, CommandsNotBuiltStayDisabledUntilRegistered)
{
    EXPECT_TRUE(menus->mnuNew->isEnabled());
    EXPECT_TRUE(menus->mnuMapSelection->isEnabled());
    EXPECT_TRUE(menus->mnuClose->isEnabled());
    EXPECT_TRUE(menus->mnuCascade->isEnabled());
    // The worksheet files and the header and footer editor come with the main window.
    EXPECT_TRUE(menus->mnuOpen->isEnabled());
    EXPECT_TRUE(menus->mnuSaveAs->isEnabled());
    EXPECT_TRUE(menus->mnuHeaderFooter->isEnabled());
    EXPECT_TRUE(menus->action(QStringLiteral("tbHeader"))->isEnabled());
    // So do its small dialogs; help only where its collection is installed.
    for (QAction *a : {menus->mnuPreferences, menus->mnuTips, menus->mnuAbout})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // Help Contents is expected to stay disabled here.
    for (QAction *a : {menus->mnuContents})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

    int saves = 0;
    menus->setCommand(ShellCommand::Save, [&] { ++saves; });
    // Registering a command is what enables its action.
    EXPECT_TRUE(menus->mnuSave->isEnabled());
    // No worksheet: the command says so instead of running.
    BoxRecorder boxes;
    // With no worksheet open, triggering shows one information box and never calls the registered
    // command.
    menus->mnuSave->trigger();
    EXPECT_EQ(saves, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("There is nothing to save."));
    EXPECT_EQ(boxes.boxes[0].style, box::kInformation);
}

TEST_F(MainMenusTest, PrintingAndExportCommandsAreBuiltAndSayWhenNothingIsOpen)
{
    const struct {
        QAction *action;
        const char *says;
    } commands[] = {
        {menus->mnuPrint, "There is nothing to print."},
        {menus->mnuPrintPreview, "There is nothing to print."},
        {menus->mnuExportPdf, "There is nothing to export."},
        {menus->mnuExportFillablePdf, "There is nothing to export."},
        {menus->mnuExportWebQuiz, "There is nothing to export."},
        {menus->mnuExportBitmap, "There is nothing to export."},
        {menus->mnuExportWmf, "There is nothing to export."},
        {menus->mnuExportPng, "There is nothing to export."},
        {menus->mnuExportSvg, "There is nothing to export."},
        {menus->mnuExportMapPdf, "There is nothing to export."},
    };
    EXPECT_TRUE(menus->mnuExport->isEnabled());
    EXPECT_TRUE(menus->mnuPrinterSetup->isEnabled());
    // A fresh BoxRecorder in each pass, so every command must show exactly one box of its own.
    for (const auto &c : commands) {
        SCOPED_TRACE(c.action->text().toStdString());
        EXPECT_TRUE(c.action->isEnabled());
        BoxRecorder boxes;
        c.action->trigger();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QLatin1String(c.says));
    }
}

TEST_F(MainMenusTest, CloseWithoutWorksheetExplains)
{
    BoxRecorder boxes;
    menus->mnuClose->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("There is no worksheet open that can be closed."));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Information"));
    EXPECT_EQ(boxes.boxes[0].style, box::kInformation);
}

// Each case fills the slots from t.in, cleans the list, and compares every slot. t.out.value(i) is
// empty past the end, so the slots left over must be empty. Example: {gone, a, gone} becomes {a},
// with all later slots empty, because missing paths are dropped and the survivors move up in their
// order. The hidden file exists but is still expected to be dropped.
TEST(CleanMRU, KeepsOrderAndDropsMissingFiles)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mw1")), b = dir.filePath(QStringLiteral("b.mw1")),
                  c = dir.filePath(QStringLiteral("c.mw1"));
    Touch(a);
    Touch(b);
    Touch(c);
    const QString gone = dir.filePath(QStringLiteral("gone.mw1"));
    const QString hidden = dir.filePath(QStringLiteral(".hidden.mw1"));
    Touch(hidden);
    struct Case {
        QStringList in;
        QStringList out;
    };
    const Case cases[] = {
        {{}, {}},
        {{gone, a, gone}, {a}},
        {{a, gone, b, gone, gone, c}, {a, b, c}},
        {{gone, gone, gone, gone, gone, gone, gone, gone, gone, gone}, {}},
        {{hidden, a}, {a}},
    };
    for (const Case &t : cases) {
        MRUListData list;
        for (int i = 0; i < t.in.size(); ++i)
            list[size_t(i)] = t.in[i];
        CleanMRUList(list);
        for (int i = 0; i < kMRUSize; ++i)
            EXPECT_EQ(list[size_t(i)], t.out.value(i)) << i;
    }
}

TEST_F(MainMenusTest, LoadingTheRecentFilesCleansAndRewritesTheList)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.mw1"));
    Touch(kept);
    StoreMRU(
        {dir.filePath(QStringLiteral("missing0.mw1")), kept, dir.filePath(QStringLiteral("missing2.mw1"))});
    // missing0 and missing2 are dropped, and kept moves to slot 0. Settings are then rewritten
    // with all kMRUSize slots, so the emptied ones are stored empty.
    menus->LoadRecentFiles();
    QStringList expected{kept};
    for (int i = 1; i < kMRUSize; ++i)
        expected << QString();
    EXPECT_EQ(StoredMRU(), expected);
    EXPECT_EQ(menus->recentCaptions(), QStringList{kept});
    for (const QString &s : MRUList())
        EXPECT_TRUE(s.isEmpty()); // emptied after use
}

TEST_F(MainMenusTest, NoRecentFilesLeavesOneEmptyItemThatDoesNothing)
{
    menus->LoadRecentFiles();
    // An empty list still yields one item with an empty caption. Choosing it neither opens
    // anything nor shows a box.
    EXPECT_EQ(menus->recentCaptions(), QStringList{QString()});
    int opens = 0;
    menus->setCommand(ShellCommand::Open, [&] { ++opens; });
    BoxRecorder boxes;
    menus->chooseRecent(0);
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainMenusTest, ChoosingARecentFile)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mw1")), b = dir.filePath(QStringLiteral("b.mw1"));
    Touch(a);
    Touch(b);
    StoreMRU({a, b});
    menus->LoadRecentFiles();
    ASSERT_EQ(menus->recentCaptions(), (QStringList{a, b}));
    QString opened;
    // The open command reads the requested path from PendingOpen, then clears the request flag
    // itself.
    menus->setCommand(ShellCommand::Open, [&] {
        opened = PendingOpen().RecentFilePath;
        PendingOpen().RecentFileRequested = false;
    });
    menus->chooseRecent(1);
    EXPECT_EQ(opened, b);

    // Deleted during the run: a message, and the list stays as it was.
    QFile::remove(a);
    opened.clear();
    BoxRecorder boxes;
    // The file in slot 0 is gone now. Choosing it shows the not-found box with the full path, does
    // not run the open command, and leaves both captions in place.
    menus->chooseRecent(0);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("The file \"%1\" could not be found.").arg(a));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("File Not Found"));
    EXPECT_EQ(menus->recentCaptions(), (QStringList{a, b}));
}

TEST_F(MainMenusTest, RecordingSavedFiles)
{
    struct Case {
        int stored;         // paths p0..p(n-1) already in the list
        QString saved;      // the path saved
        QStringList result; // the stored list afterwards (non-empty entries)
    };
    QTemporaryDir dir;
    auto p = [&](int i) { return dir.filePath(QStringLiteral("p%1.mw1").arg(i)); };
    for (int i = 0; i < 10; ++i)
        Touch(p(i));
    // First case: p(1) is already listed, so the order stays p0, p1, p2. Second case: p(9) is new,
    // so it goes on top and the list grows to four. Third case: ten are stored, so p(99) goes on
    // top and p(9) falls off the end. p(99) was never created on disk, so recording is expected to
    // keep a path without checking that the file exists.
    const Case cases[] = {
        {3, p(1), {p(0), p(1), p(2)}},       // already listed: unchanged
        {3, p(9), {p(9), p(0), p(1), p(2)}}, // new: on top, a fourth item
        {10, p(99), {p(99), p(0), p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8)}}, // full: oldest dropped
    };
    for (const Case &c : cases) {
        QStringList stored;
        for (int i = 0; i < c.stored; ++i)
            stored << p(i);
        StoreMRU(stored);
        // A fresh window in each case, so each one loads the list just stored.
        MainWindow w;
        MainMenus *m = w.menus();
        m->LoadRecentFiles();
        m->RecordRecentFile(c.saved);
        QStringList after = StoredMRU();
        // StoredMRU returns every slot, so empty ones are removed before comparing.
        after.removeAll(QString());
        EXPECT_EQ(after, c.result) << c.saved.toStdString();
        EXPECT_EQ(m->recentCaptions(), c.result) << c.saved.toStdString();
    }
}

TEST(DefaultFont, ArialThenTimesNewRomanThenTheFirst)
{
    struct Case {
        QStringList fonts;
        QString chosen;
    };
    // The second case shows that a family merely starting with the preferred name does not count.
    // The third shows that the name is matched regardless of case and kept in the list's own
    // spelling. The last shows that the metric-compatible sans face wins over the serif fallback
    // when both are present.
    const Case cases[] = {
        {{"Courier New", "Arial", "Times New Roman"}, "Arial"},
        {{"Arial Black", "Courier New", "Times New Roman"}, "Times New Roman"},
        {{"arial", "Courier New", "DejaVu Sans"}, "arial"},
        {{"Liberation Sans", "Liberation Serif"}, "Liberation Sans"},
        // No Windows fonts: their metric-compatible faces, not the first family.
        {{"C059", "D050000L", "Liberation Mono", "Liberation Sans", "Liberation Serif"}, "Liberation Sans"},
        {{"C059", "Liberation Serif", "Nimbus Sans"}, "Liberation Serif"},
        {{"Arial Black", "Liberation Sans", "Times New Roman"}, "Liberation Sans"},
    };
    for (const Case &c : cases) {
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems(c.fonts);
        // With no current item, the result cannot come from a preselected first entry.
        combo.setCurrentIndex(-1);
        ChooseDefaultFont(combo);
        EXPECT_EQ(combo.currentText(), c.chosen) << c.fonts.join(u',').toStdString();
    }
    QComboBox none;
    // An empty combo box has nothing to choose from and is expected to throw.
    EXPECT_THROW(ChooseDefaultFont(none), KartavelError);
}

TEST(DefaultFont, TheRealFontListGivesLiberationSans)
{
    // This machine's own list (Liberation and the URW fonts, no Windows faces),
    // not one that happens to sort well.
    QComboBox combo;
    combo.setEditable(true);
    FillFontList(&combo);
    // The test is skipped when the preferred family itself is installed, since the fallback would
    // then not be used.
    if (combo.findText(QStringLiteral("Arial")) >= 0)
        GTEST_SKIP() << "Arial itself is installed";
    ChooseDefaultFont(combo);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Liberation Sans"));
}

TEST(DataFiles, CustomQuotationsFileReachesTheUserFolder)
{
    // Present in the program folder only: copied and made writable.
    {
        QTemporaryDir program, user;
        const QString source = program.filePath(QStringLiteral("customqt.txt"));
        Touch(source, "Quote\r\n");
        // The source is made readable only by its owner, yet the copy is expected to be writable.
        // The copy therefore must not keep the source's permissions.
        QFile::setPermissions(source, QFileDevice::ReadOwner);
        CheckDataFiles(user.path(), program.path());
        QFile copy(user.filePath(QStringLiteral("customqt.txt")));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray("Quote\r\n"));
        EXPECT_TRUE(QFileInfo(copy.fileName()).isWritable());
    }
    // Missing in both: an empty one is made in the program folder and copied.
    {
        QTemporaryDir program, user;
        CheckDataFiles(user.path(), program.path());
        EXPECT_TRUE(QFileInfo::exists(program.filePath(QStringLiteral("customqt.txt"))));
        EXPECT_EQ(QFileInfo(user.filePath(QStringLiteral("customqt.txt"))).size(), 0);
    }
    // Already there: left alone.
    {
        QTemporaryDir program, user;
        Touch(program.filePath(QStringLiteral("customqt.txt")), "new");
        Touch(user.filePath(QStringLiteral("customqt.txt")), "mine");
        CheckDataFiles(user.path(), program.path());
        QFile f(user.filePath(QStringLiteral("customqt.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("mine"));
    }
    // Something that is not a regular file (a pipe, a dangling link): never
    // written into or through; copying into the pipe blocked start-up.
    {
        QTemporaryDir program, user;
        Touch(program.filePath(QStringLiteral("customqt.txt")), "new");
        const QString fifo = user.filePath(QStringLiteral("customqt.txt"));
        // mkfifo creates a named pipe at the user file's path. No box is expected, and the path
        // must still not be a regular file afterwards.
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        test::BoxRecorder boxes;
        CheckDataFiles(user.path(), program.path());
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_FALSE(QFileInfo(fifo).isFile());
    }
    {
        QTemporaryDir program, user, elsewhere;
        Touch(program.filePath(QStringLiteral("customqt.txt")), "new");
        const QString target = elsewhere.filePath(QStringLiteral("planted.txt"));
        // A symbolic link pointing to a file that does not exist in another folder. Writing
        // through it would create that target, which the test rules out.
        ASSERT_TRUE(QFile::link(target, user.filePath(QStringLiteral("customqt.txt"))));
        CheckDataFiles(user.path(), program.path());
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST(DataFiles, CopyFileCopiesWholeAndReportsFailure)
{
    QTemporaryDir dir;
    // 4096 * 3 + 17 = 12305 bytes, which is not a multiple of 4096. The i % 251 pattern does not
    // repeat every 4096 bytes, so a lost or misplaced block of that size would not compare equal.
    QByteArray big(4096 * 3 + 17, 'a');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i % 251);
    Touch(dir.filePath(QStringLiteral("src")), big);
    EXPECT_TRUE(CopyFile(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst"))));
    QFile f(dir.filePath(QStringLiteral("dst")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), big);

    BoxRecorder boxes;
    // A missing source returns false and shows one box titled "CopyFile", whose text starts with
    // the error code shown.
    EXPECT_FALSE(CopyFile(dir.filePath(QStringLiteral("nothing")), dir.filePath(QStringLiteral("dst2"))));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("CopyFile"));
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("Error: 53. ")));
}

TEST_F(MainMenusTest, LoadSequenceShowsCopyrightAndChoosesTheFont)
{
    QTemporaryDir program, user;
    bool quotes = false;
    MainMenus::LoadSteps steps;
    steps.userDataFolder = user.path();
    steps.programFolder = program.path();
    // Records whether the quotations file already exists when this step is called, which proves
    // that the data files are checked first.
    steps.openCustomQuotes = [&] {
        quotes = QFileInfo::exists(user.filePath(QStringLiteral("customqt.txt")));
    };
    menus->LoadSequence(steps);
    EXPECT_TRUE(quotes); // the file is in place before the quotations load
    EXPECT_TRUE(menus->mnuCopyright->isVisible());
    EXPECT_GT(FontList().count(), 0);
    EXPECT_FALSE(DefaultFontName().isEmpty());
    // The default font name must be one of the listed families, matched exactly and
    // case-sensitively.
    EXPECT_EQ(FontList().findText(DefaultFontName(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0, true);
}
