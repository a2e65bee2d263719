// The place names list editor driven as a user would: typing, Enter, the
// clipboard, deleting rows, the limits, list files and handing the list over.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include "content/custom_quote_editor.h"
#include "content/place_names_editor.h"
#include "help/help_system.h"
#include "content/place_names_file.h"
#include "test_support.h"

using namespace kartavel;
using kartavel::test::BoxRecorder;

namespace {

// Sends the press and release straight to the widget with sendEvent. No focus or window activation
// is needed, and the widget gets exactly the given key, text and modifiers.
void Key(QWidget *w, int key, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Types each character as its own key event, with the upper-case letter as the key code and the
// character itself as the text. QLineEdit's length limit then applies to each keystroke, as it
// would for a user.
void Type(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        Key(w, c.toUpper().unicode(), QString(c));
}

// Reads column 0 of every row, the row-number column; the names are in column 1, whose header is
// "Place Names".
QStringList Numbers(const QTableWidget *grid)
{
    QStringList list;
    for (int r = 0; r < grid->rowCount(); ++r)
        list << grid->item(r, 0)->text();
    return list;
}

// Builds "Name 1" to "Name n"; n = 0 gives an empty list.
QStringList Names(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QStringLiteral("Name %1").arg(i);
    return list;
}

// Every test replaces the open and save file dialogs with lambdas. Each lambda counts its call and
// returns openAnswer or saveAnswer, and the tests use an empty answer as a cancelled dialog.
class PlaceNamesEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The real pair is copied before it is replaced, so TearDown can restore it for tests
        // outside this fixture.
        mOld = PlaceNamesListDialogs();
        PlaceNamesListDialogs().open = [this](QWidget *) {
            ++dialogsShown;
            return openAnswer;
        };
        PlaceNamesListDialogs().save = [this](QWidget *) {
            ++dialogsShown;
            return saveAnswer;
        };
    }
    void TearDown() override { PlaceNamesListDialogs() = mOld; }

    // An editor over a worksheet holding `names`; what OK hands over lands in `handedOver`.
    std::unique_ptr<frmPlaceNames> editor(const QStringList &names = {})
    {
        // The host is how the editor meets the worksheet. Its names fill the grid, and
        // worksheetHasNames is true exactly when there are names. handOver records what OK passes
        // on and counts the calls.
        PlaceNamesEditorHost host;
        host.names = names;
        host.worksheetHasNames = !names.isEmpty();
        host.handOver = [this](const QStringList &list) {
            handedOver = list;
            ++handOvers;
        };
        return std::make_unique<frmPlaceNames>(host);
    }

    QString listFile(const QByteArray &bytes)
    {
        // Each call writes a new numbered file (list1.txt, list2.txt, ...), so one test can open
        // several lists without overwriting any.
        const QString path = dir.filePath(QStringLiteral("list%1.txt").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // No real message box may ever wait for a user here.
    BoxRecorder unexpected;
    QTemporaryDir dir;
    // Counter behind listFile's numbered names.
    int files = 0;
    QString openAnswer, saveAnswer;
    // Counts calls to both the open and the save dialog together.
    int dialogsShown = 0;
    QStringList handedOver;
    // Counts hand-overs, so a refused or cancelled OK can be told from one that passed an empty
    // list.
    int handOvers = 0;

private:
    PlaceNamesFileDialogs mOld;
};

// Names from the worksheet are trimmed on the way in and numbered from 1. Every listed action must
// be on the toolbar, Help included, even though Help is disabled.
TEST_F(PlaceNamesEditorTest, OpensWithTheWorksheetsListTrimmedAndNumbered)
{
    auto dlg = editor({QStringLiteral("  Lisbon "), QStringLiteral("Vienna")});
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Place Names List Editor"));
    EXPECT_EQ(dlg->FlexGrid->horizontalHeaderItem(1)->text(), QStringLiteral("Place Names"));
    EXPECT_EQ(dlg->names(), (QStringList{QStringLiteral("Lisbon"), QStringLiteral("Vienna")}));
    EXPECT_EQ(Numbers(dlg->FlexGrid), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // No help yet: the button is there but does nothing, so it is disabled.
    EXPECT_FALSE(dlg->action(QStringLiteral("Help"))->isEnabled());
    for (const char *key : {"Open", "Save", "Cut", "Copy", "Paste", "Help"})
        EXPECT_TRUE(dlg->toolBar->actions().contains(dlg->action(QString::fromLatin1(key)))) << key;
}

TEST_F(PlaceNamesEditorTest, TypingAndAddingNames)
{
    auto dlg = editor();
    dlg->show();
    QLineEdit *input = dlg->txtInput;
    input->setFocus();
    // The 31st character is refused.
    Type(input, QStringLiteral("Llanfairpwllgwyngyllgogerychwyrn"));
    EXPECT_EQ(input->text().size(), 30);
    Key(input, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(dlg->names(), QStringList{QStringLiteral("Llanfairpwllgwyngyllgogerychwy")});
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_TRUE(dlg->isVisible()); // Enter adds; it does not press OK

    // Blank input adds nothing; the Add button trims.
    Type(input, QStringLiteral("   "));
    // Enter on blank input adds nothing, so Cork becomes row 2, right after the name added by
    // Return.
    Key(input, Qt::Key_Enter, QStringLiteral("\r"));
    input->setText(QStringLiteral("  Cork  "));
    dlg->cmdAddNew->click();
    EXPECT_EQ(dlg->rowCount(), 2);
    EXPECT_EQ(dlg->names().last(), QStringLiteral("Cork"));
    EXPECT_EQ(Numbers(dlg->FlexGrid).last(), QStringLiteral("2"));
    EXPECT_EQ(handOvers, 0);
}

// Cut, Copy and Paste work on the line edit's text and selection, never on grid rows.
TEST_F(PlaceNamesEditorTest, ClipboardActsOnTheInputBox)
{
    auto dlg = editor({QStringLiteral("Oslo")});
    QLineEdit *input = dlg->txtInput;
    input->setText(QStringLiteral("Bergen"));
    input->setSelection(0, 3);
    dlg->action(QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ber"));
    dlg->action(QStringLiteral("Cut"))->trigger();
    EXPECT_EQ(input->text(), QStringLiteral("gen"));
    // Pasting replaces the selection; line breaks never reach the box.
    QApplication::clipboard()->setText(QStringLiteral("Trond\r\nheim"));
    input->selectAll();
    dlg->action(QStringLiteral("Paste"))->trigger();
    EXPECT_EQ(input->text(), QStringLiteral("Trond heim"));
    input->clear();
    input->setFocus();
    // Ctrl+V typed into the box gets the same line-break cleanup as the Paste action and gives the
    // same text.
    Key(input, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    EXPECT_EQ(input->text(), QStringLiteral("Trond heim"));
    EXPECT_EQ(dlg->names(), QStringList{QStringLiteral("Oslo")}); // the grid is never touched
}

// With no selection, deleting reports and removes nothing. Then rows 1 and 3 (Name 2 and Name 4)
// are selected. MultiSelection is switched on between the two selectRow calls, so the second adds
// to the first instead of replacing it. The rows left are renumbered 1 to 3.
TEST_F(PlaceNamesEditorTest, DeletingRowsRenumbers)
{
    auto dlg = editor(Names(5));
    {
        BoxRecorder boxes;
        dlg->DeleteSelectedRows();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("No rows have been selected for deletion."));
    }
    EXPECT_EQ(dlg->rowCount(), 5);
    dlg->FlexGrid->selectRow(1);
    dlg->FlexGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    dlg->FlexGrid->selectRow(3);
    dlg->action(QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(dlg->names(),
              (QStringList{QStringLiteral("Name 1"), QStringLiteral("Name 3"), QStringLiteral("Name 5")}));
    EXPECT_EQ(Numbers(dlg->FlexGrid),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// Opening a file is not held to the 100 limit: all 150 rows load, and OK refuses them with no
// hand-over. After rows 100 to 149 are deleted, the remaining 100 pass, so the limit includes 100
// itself.
TEST_F(PlaceNamesEditorTest, OkHandsTheListOverWithinTheLimit)
{
    // 150 names open into the grid; OK refuses them until rows are deleted.
    openAnswer = listFile(Names(150).join(QStringLiteral("\n")).toUtf8());
    auto dlg = editor();
    dlg->ImportList();
    ASSERT_EQ(dlg->rowCount(), 150);
    {
        BoxRecorder boxes;
        dlg->cmdOK->click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(
            QStringLiteral("The current place name list exceeds the maximum of 100 names.")));
    }
    EXPECT_EQ(handOvers, 0);
    // 0 equals QDialog::Rejected, so the refused OK left the dialog not accepted.
    EXPECT_EQ(dlg->result(), 0);
    dlg->FlexGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int r = 100; r < 150; ++r)
        dlg->FlexGrid->selectRow(r);
    dlg->DeleteSelectedRows();
    BoxRecorder boxes;
    dlg->cmdOK->click(); // exactly 100 pass
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(handedOver, Names(100));
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
}

// With names on the worksheet, OK asks first, and No hands nothing over and leaves the dialog not
// accepted. Yes hands over even an empty grid, which clears the worksheet's names.
TEST_F(PlaceNamesEditorTest, OkAsksBeforeReplacingTheWorksheetsNames)
{
    auto dlg = editor({QStringLiteral("Kyiv")});
    dlg->FlexGrid->selectRow(0);
    {
        BoxRecorder no(BoxAnswer::No);
        dlg->DeleteSelectedRows();
        dlg->cmdOK->click();
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(
            no.boxes[0].text,
            QStringLiteral("The current place name list will be overwritten. Do you wish to continue?"));
    }
    EXPECT_EQ(handOvers, 0);
    EXPECT_EQ(dlg->result(), 0);
    // Yes with an empty grid leaves the worksheet without names.
    BoxRecorder yes(BoxAnswer::Yes);
    dlg->cmdOK->click();
    EXPECT_EQ(handOvers, 1);
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
}

// Saving an empty grid reports and never shows the file dialog, so dialogsShown stays 0. A list
// saved from one editor and opened in another replaces that editor's grid exactly, the non-ASCII
// "Kraków" included.
TEST_F(PlaceNamesEditorTest, SaveAndOpenAList)
{
    BoxRecorder boxes;
    auto empty = editor();
    empty->ExportPlaceNameList();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("There are no place names to save."));
    EXPECT_EQ(dialogsShown, 0);

    const QStringList names{QStringLiteral("Tallinn"), QStringLiteral("Vilnius"), QStringLiteral("Kraków")};
    auto dlg = editor(names);
    saveAnswer = dir.filePath(QStringLiteral("baltic.txt"));
    dlg->action(QStringLiteral("Save"))->trigger();
    EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("The place name list has been saved."));

    auto other = editor({QStringLiteral("Old")});
    openAnswer = saveAnswer;
    other->action(QStringLiteral("Open"))->trigger();
    EXPECT_EQ(other->names(), names);
    EXPECT_EQ(Numbers(other->FlexGrid).last(), QStringLiteral("3"));

    // Cancelled dialogs end the commands quietly.
    const size_t shown = boxes.boxes.size();
    openAnswer.clear();
    saveAnswer.clear();
    other->ImportList();
    other->ExportPlaceNameList();
    EXPECT_EQ(boxes.boxes.size(), shown);
    EXPECT_EQ(other->names(), names);
}

// A failed save says so plainly (the folder is not there, nothing the
// program did wrong), and never that the list was saved.
TEST_F(PlaceNamesEditorTest, FailedSaveIsReportedNotConfirmed)
{
    BoxRecorder boxes;
    auto dlg = editor({QStringLiteral("Sofia")});
    saveAnswer = dir.filePath(QStringLiteral("missing/folder/list.txt"));
    dlg->ExportPlaceNameList();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The message names both the full file path and its missing parent folder.
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Kartavel cannot save %1: the folder %2 does not exist.")
                                       .arg(dir.filePath(QStringLiteral("missing/folder/list.txt")),
                                            dir.filePath(QStringLiteral("missing/folder"))));
    // Only the low four bits of the style are compared with kOkOnly, so any icon flag added to the
    // box does not matter.
    EXPECT_EQ(boxes.boxes[0].style & 0xF, box::kOkOnly);
    EXPECT_NE(boxes.boxes[0].text, QStringLiteral("The place name list has been saved."));
}

TEST_F(PlaceNamesEditorTest, FilesThatAreNoListLeaveTheGridAsItWas)
{
    const QStringList before{QStringLiteral("Minsk"), QStringLiteral("Chisinau")};
    struct Case {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    // Each bad file must give one information box with its reason and leave the grid as it was.
    // The NUL case passes its length, 16, to QByteArray, which keeps the bytes after the first
    // NUL; without the length the array would end there.
    const Case cases[] = {
        {"41 characters", "Oslo\r\n" + QByteArray(41, 'x'),
         QStringLiteral(
             "Characters in place name exceeds maximum of 40. Please adjust the file before attempting "
             "import.")},
        {"NUL bytes", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), QStringLiteral("is not a text file")},
        {"over 1 MB", QByteArray(kMaxPlaceNamesFileBytes + 1, 'a'), QStringLiteral("larger than 1 MB")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BoxRecorder boxes;
        auto dlg = editor(before);
        // A fresh file for each case, picked up by the open-dialog lambda.
        openAnswer = listFile(c.bytes);
        dlg->ImportList();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.contains(c.message)) << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(boxes.boxes[0].style, box::kInformation);
        EXPECT_EQ(dlg->names(), before);
    }
    // A list written on Linux (LF only) opens, 40 characters included.
    auto dlg = editor(before);
    openAnswer = listFile("Minsk\n" + QByteArray(40, 'y') + "\n");
    dlg->ImportList();
    EXPECT_EQ(dlg->names(), (QStringList{QStringLiteral("Minsk"), QString(40, QLatin1Char('y'))}));
}

} // namespace

// The Help button shows the program's help picture, as the other editors'
// do, never the style's (a broken red cross where the desktop has none).
TEST_F(PlaceNamesEditorTest, HelpButtonShowsTheProgramsHelpIcon)
{
    // Icons are compared as rendered 24x24 images, so the test checks what is actually drawn.
    const auto image = [](const QIcon &icon) { return icon.pixmap(QSize(24, 24)).toImage(); };
    const QImage expected = image(help::HelpIcon());
    ASSERT_FALSE(expected.isNull());
    // A picture, not an empty square: blue inside, white question mark.
    EXPECT_EQ(QColor(expected.pixel(5, 12)).blue() > 150, true);

    auto ed = editor();
    QAction *help = nullptr;
    // The place names editor's Help action is found by its data string; the quote editor's is
    // found below by the object name "tbHelp".
    for (QAction *a : ed->findChildren<QAction *>())
        if (a->data().toString() == QStringLiteral("Help"))
            help = a;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(image(help->icon()), expected);

    // The quote editor is opened over the test root folder and must draw the same picture.
    frmCustomQuote quotes(nullptr, test::TestRoot());
    QAction *quotesHelp = quotes.findChild<QAction *>(QStringLiteral("tbHelp"));
    ASSERT_NE(quotesHelp, nullptr);
    EXPECT_EQ(image(quotesHelp->icon()), expected);
}
