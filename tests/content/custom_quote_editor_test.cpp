// The custom quotation and riddle editor: opening, adding, deleting, saving
// (through a temporary file, as UTF-8) and the reload the header draws from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "content/custom_quote_editor.h"
#include "content/riddles.h"
#include "test_support.h"
#include "util/files_and_paths.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CustomQuoteEditorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file() const { return CustomQuotesPath(dir.path()); }
    void write(const QByteArray &bytes)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    bool reported() const
    {
        for (const BoxRequest &b : recorder.boxes) {
            if (b.text.contains(QStringLiteral("Procedure:")))
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    BoxRecorder recorder{BoxAnswer::No};
};

} // namespace

TEST_F(CustomQuoteEditorTest, BlankLinesAreDroppedAndSavingRewritesAndReloads)
{
    // A hand-edited file: blank lines, CR-only line ends, Windows accents.
    write("Le monde est un livre.\r\n\r\n   \rTravel far, look closely.\n\xc9t\xe9 \xe0 Qu\xe9"
          "bec\r\n");
    frmCustomQuote editor(nullptr, dir.path());
    EXPECT_EQ(editor.entries(), (QStringList{"Le monde est un livre.", "Travel far, look closely.",
                                             QString::fromUtf8("\xc3\x89t\xc3\xa9 \xc3\xa0 Qu\xc3\xa9"
                                                               "bec")}));
    EXPECT_EQ(editor.FlexGrid->verticalHeaderItem(2)->text(), QStringLiteral("3"));
    EXPECT_EQ(editor.FlexGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Quotation or Riddle"));
    EXPECT_FALSE(editor.changed());

    QTest::keyClicks(editor.txtInput, QStringLiteral("  Why is Greenland so icy?  "));
    QTest::keyClick(editor.txtInput, Qt::Key_Return);
    EXPECT_TRUE(editor.txtInput->toPlainText().isEmpty());
    EXPECT_EQ(editor.entries().last(), QStringLiteral("Why is Greenland so icy?"));
    EXPECT_EQ(editor.FlexGrid->verticalHeaderItem(3)->text(), QStringLiteral("4"));
    EXPECT_TRUE(editor.changed());

    editor.SaveData();
    EXPECT_FALSE(editor.changed());
    EXPECT_EQ(ReadFile(file()), QByteArray("Le monde est un livre.\r\nTravel far, look closely.\r\n"
                                           "\xc3\x89t\xc3\xa9 \xc3\xa0 Qu\xc3\xa9"
                                           "bec\r\nWhy is Greenland so icy?\r\n"));
    // Nothing is left behind from the temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{kCustomQuotesFileName});
    // The header draws from the new list at once.
    EXPECT_EQ(CustomQuotes(), editor.entries());
    EXPECT_FALSE(reported());
}

TEST_F(CustomQuoteEditorTest, AddingIgnoresBlankInputAndKeepsEntriesToOneParagraphOf300)
{
    frmCustomQuote editor(nullptr, dir.path());
    editor.txtInput->setPlainText(QStringLiteral("   "));
    editor.cmdAddNew->click();
    EXPECT_EQ(editor.FlexGrid->rowCount(), 0);
    EXPECT_FALSE(editor.changed());

    editor.txtInput->clear();
    const QString long300(300, QChar(u'a'));
    QTest::keyClicks(editor.txtInput, long300 + QStringLiteral("b"));
    EXPECT_EQ(editor.txtInput->toPlainText(), long300);
    editor.cmdAddNew->click();
    ASSERT_EQ(editor.FlexGrid->rowCount(), 1);
    EXPECT_EQ(editor.entries()[0].size(), 300);

    // Pasted line breaks become blanks; what does not fit is cut off.
    QApplication::clipboard()->setText(QStringLiteral("line one\r\nline two"));
    editor.txtInput->clear();
    editor.txtInput->paste();
    EXPECT_EQ(editor.txtInput->toPlainText(), QStringLiteral("line one line two"));
    editor.txtInput->setPlainText(QString(295, QChar(u'x')));
    editor.txtInput->moveCursor(QTextCursor::End);
    editor.mnuPaste->trigger();
    EXPECT_EQ(editor.txtInput->toPlainText(), QString(295, QChar(u'x')) + QStringLiteral("line "));
}

TEST_F(CustomQuoteEditorTest, DeletingRows)
{
    write("one\r\ntwo\r\nthree\r\n");
    frmCustomQuote editor(nullptr, dir.path());
    editor.FlexGrid->clearSelection();
    editor.DeleteSelectedRows();
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QStringLiteral("No rows have been selected for deletion."));
    EXPECT_EQ(recorder.boxes[0].style, box::kInformation);
    EXPECT_FALSE(editor.changed());

    editor.FlexGrid->selectRow(0);
    editor.FlexGrid->selectionModel()->select(editor.FlexGrid->model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    editor.DeleteSelectedRows();
    EXPECT_EQ(editor.entries(), QStringList{"two"});
    EXPECT_EQ(editor.FlexGrid->verticalHeaderItem(0)->text(), QStringLiteral("1"));
    EXPECT_TRUE(editor.changed());

    // Deleting every row and saving writes an empty list: the teacher can
    // empty it, and "Custom" then draws nothing, as from a missing file.
    editor.FlexGrid->selectAll();
    editor.DeleteSelectedRows();
    EXPECT_TRUE(editor.SaveData());
    EXPECT_TRUE(QFileInfo::exists(file()));
    EXPECT_EQ(ReadFile(file()), QByteArray());
    EXPECT_FALSE(editor.changed());
    EXPECT_EQ(CustomQuotes(), QStringList());
    EXPECT_EQ(RandomCustomQuote(), QString());
}

TEST_F(CustomQuoteEditorTest, ClosingAsksOnlyWhenChanged)
{
    write("one\r\n");
    {
        frmCustomQuote editor(nullptr, dir.path());
        editor.show();
        editor.close();
        EXPECT_TRUE(recorder.boxes.empty());
    }
    struct Case {
        BoxAnswer answer;
        bool stillOpen;
        QByteArray file;
    };
    const Case cases[] = {{BoxAnswer::Cancel, true, "one\r\n"},
                          {BoxAnswer::No, false, "one\r\n"},
                          {BoxAnswer::Yes, false, "one\r\ntwo\r\n"}};
    for (const Case &c : cases) {
        write("one\r\n");
        BoxRecorder answer(c.answer);
        frmCustomQuote editor(nullptr, dir.path());
        editor.show();
        editor.txtInput->setPlainText(QStringLiteral("two"));
        editor.AddNewRecordToGrid();
        editor.close();
        ASSERT_EQ(answer.boxes.size(), 1u);
        EXPECT_EQ(answer.boxes[0].text, QStringLiteral("Save your changes?"));
        EXPECT_EQ(answer.boxes[0].style, box::kYesNoCancel | box::kQuestion);
        EXPECT_EQ(editor.isVisible(), c.stillOpen);
        EXPECT_EQ(ReadFile(file()), c.file);
    }
    // Right after a save nothing is asked.
    BoxRecorder none;
    frmCustomQuote editor(nullptr, dir.path());
    editor.show();
    editor.txtInput->setPlainText(QStringLiteral("three"));
    editor.AddNewRecordToGrid();
    editor.SaveData();
    editor.close();
    EXPECT_TRUE(none.boxes.empty());
}

// A save that cannot be written is reported; the list in memory is read
// again from the unchanged file and the changes stay marked.
TEST_F(CustomQuoteEditorTest, FailedSaveIsReportedAndLosesNothing)
{
    write("kept\r\n");
    OpenCustomQuotes(dir.path());
    frmCustomQuote editor(nullptr, dir.path());
    editor.txtInput->setPlainText(QStringLiteral("new"));
    editor.AddNewRecordToGrid();
    // The list's place is taken by a folder: the rename over it fails.
    ASSERT_TRUE(QFile::remove(file()));
    ASSERT_TRUE(QDir().mkdir(file()));
    EXPECT_FALSE(editor.SaveData());
    // Told plainly, naming the file, not as a fault of the program (the
    // reload that follows finds a folder where the list was and reports that).
    ASSERT_FALSE(recorder.boxes.empty());
    EXPECT_EQ(recorder.boxes[0].style & 0xF, box::kOkOnly);
    EXPECT_EQ(recorder.boxes[0].text, QStringLiteral("Kartavel cannot save %1: it is a folder.").arg(file()));
    EXPECT_TRUE(editor.changed());
    EXPECT_TRUE(QFileInfo(file()).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_EQ(editor.entries(), (QStringList{"kept", "new"}));

    // Yes in the closing question with a save that fails keeps the dialog
    // and its rows: closing as if it had saved would lose them.
    editor.show();
    {
        BoxRecorder yes(BoxAnswer::Yes);
        editor.close();
        EXPECT_EQ(yes.boxes.front().text, QStringLiteral("Save your changes?"));
    }
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.changed());
    EXPECT_EQ(editor.entries(), (QStringList{"kept", "new"}));
}

// Without a data folder the list is the per-user one, never a file in
// whatever folder the program was started from.
TEST_F(CustomQuoteEditorTest, WithoutADataFolderTheListIsThePerUserOne)
{
    const QString perUser = DefaultUserDataFolder();
    ASSERT_FALSE(perUser.isEmpty());
    ASSERT_TRUE(perUser.startsWith(TestRoot()));
    QFile::remove(CustomQuotesPath(perUser));
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        frmCustomQuote editor(nullptr, QString());
        editor.txtInput->setPlainText(QStringLiteral("Look at the map twice."));
        editor.AddNewRecordToGrid();
        EXPECT_TRUE(editor.SaveData());
    }
    QDir::setCurrent(oldCurrent);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("customqt.txt"))));
    EXPECT_EQ(ReadFile(CustomQuotesPath(perUser)), QByteArray("Look at the map twice.\r\n"));
    EXPECT_EQ(LoadCustomQuoteEntries(QString()), QStringList{"Look at the map twice."});
    QFile::remove(CustomQuotesPath(perUser));
}
