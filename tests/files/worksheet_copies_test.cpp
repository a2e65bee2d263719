// The word bank's records in the worksheet file (and a reader that does not
// know them), and the version B window: a new, unsaved copy of a worksheet.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>

#include "files/saved_worksheet.h"
#include "files/worksheet_elements.h"
#include "files/worksheet_record.h"
#include "files_fixture.h"
#include "layout/place_names.h"
#include "layout/version_b.h"
#include "layout/word_bank.h"
#include "shell/unsaved_changes.h"
#include "shell/version_b_window.h"
#include "worksheet/place_marking.h"
#include "worksheet/views.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

const QStringList kNewRecords{QStringLiteral("chkWordBank"), QStringLiteral("cboWordBankOrder"),
                              QStringLiteral("lblWordBankSeed")};

class WorksheetCopies : public FilesFixture {
protected:
    // A world worksheet with six names and the shuffled word bank on, set
    // through its controls as the teacher does.
    frmMap *withWordBank()
    {
        frmMap *w = newWorksheet();
        Worksheet &ws = w->ws();
        ws.lstPlaceNames = {QStringLiteral("Peru"),  QStringLiteral("Chile"), QStringLiteral("Brazil"),
                            QStringLiteral("Kenya"), QStringLiteral("Nepal"), QStringLiteral("Japan")};
        EnterWords(ws);
        w->chkWordBank->setChecked(true);
        w->cboWordBankOrder->setCurrentIndex(kWordBankShuffled);
        EXPECT_TRUE(ws.chkWordBank);
        EXPECT_EQ(ws.wordBankOrder, kWordBankShuffled);
        EXPECT_NE(ws.wordBankSeed, 0);
        return w;
    }

    // Auto numbers 1 to n on the map, as "Add Place" marks them.
    static void addNumbers(frmMap *w, int n)
    {
        Worksheet &ws = w->ws();
        PlaceMarkStyle style;
        style.fontName = QStringLiteral("Liberation Sans");
        for (int i = 0; i < n; ++i) {
            GazetteerPlace place;
            place.name = ws.lstPlaceNames.value(i);
            place.position = QPointF(1000 + 900 * i, 2000 + 300 * i);
            const canvas::Canvas::EditScope step(ws.mdMap, QStringLiteral("Add Place"));
            MarkPlace(ws, place, PlaceMarkKind::AutoNumber, style);
        }
        w->updateVersionBCommand();
    }
};

TEST_F(WorksheetCopies, TheWordBankIsSavedAndOpensAgain)
{
    frmMap *before = withWordBank();
    Worksheet &a = before->ws();
    // Another face and size for the list than a new worksheet's.
    before->cboFontsList->setCurrentText(QStringLiteral("Liberation Serif"));
    ASSERT_EQ(a.mstrWordListFont, QStringLiteral("Liberation Serif"));
    before->cboFontSizeList->setCurrentText(QStringLiteral("18"));
    ASSERT_FLOAT_EQ(a.msngWordListFontSize, 9.0f);
    const QString path = file(QStringLiteral("bank.mw1"));
    WriteWorksheetPair(a, before, path);

    answers.push_back(path);
    menus->mnuOpen->trigger();
    frmMap *after = ActiveMapWindow();
    ASSERT_NE(after, before);
    Worksheet &b = after->ws();
    EXPECT_TRUE(after->chkWordBank->isChecked());
    EXPECT_EQ(after->cboWordBankOrder->currentIndex(), kWordBankShuffled);
    EXPECT_TRUE(b.chkWordBank);
    EXPECT_EQ(b.wordBankOrder, kWordBankShuffled);
    EXPECT_EQ(b.wordBankSeed, a.wordBankSeed);
    // The same names in the same places on the students' sheet.
    WorksheetView(a);
    WorksheetView(b);
    ASSERT_TRUE(b.wordBankVisible);
    const WordBankLayout bankA = LayOutWordBank(a), bankB = LayOutWordBank(b);
    ASSERT_EQ(bankB.entries.size(), 6u);
    EXPECT_EQ(bankB.box, bankA.box);
    for (size_t i = 0; i < bankA.entries.size(); ++i) {
        EXPECT_EQ(bankB.entries[i].name, bankA.entries[i].name);
        EXPECT_DOUBLE_EQ(bankB.entries[i].top, bankA.entries[i].top);
    }
    // Without a window too (printing from the command line), in the list's
    // own face and size, which such a worksheet has only on its labels.
    Worksheet &c = OpenWorksheetDocument(path);
    EXPECT_TRUE(c.chkWordBank);
    EXPECT_EQ(c.wordBankOrder, kWordBankShuffled);
    EXPECT_EQ(c.wordBankSeed, a.wordBankSeed);
    WorksheetView(c);
    const WordBankLayout bankC = LayOutWordBank(c);
    EXPECT_EQ(bankC.font, bankA.font);
    EXPECT_EQ(bankC.box.toRect(), bankA.box.toRect());
    ASSERT_EQ(bankC.entries.size(), bankA.entries.size());
    for (size_t i = 0; i < bankA.entries.size(); ++i) {
        EXPECT_EQ(bankC.entries[i].name, bankA.entries[i].name);
        EXPECT_NEAR(bankC.entries[i].top, bankA.entries[i].top, 1);
    }
}

// The new records come last in their groups, so every older record keeps
// its place; a reader that knows only the older records (ours with the new
// names removed) opens the file as the worksheet without the bank.
TEST_F(WorksheetCopies, AReaderWithoutTheNewRecordsOpensTheFile)
{
    frmMap *w = withWordBank();
    const QString path = file(QStringLiteral("bank.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    const WorksheetRecord record = ReadWorksheetRecordFile(path);
    const auto lastName = [](const RecordList<QByteArray> &names, qint16 last) {
        return names.get(last).value_or(QByteArray());
    };
    EXPECT_EQ(lastName(record.CheckBox.Name, record.last(ElementKind::CheckBox)), QByteArray("chkWordBank"));
    EXPECT_EQ(lastName(record.ComboBox.Name, record.last(ElementKind::ComboBox)),
              QByteArray("cboWordBankOrder"));
    EXPECT_EQ(lastName(record.Label.Name, record.last(ElementKind::Label)), QByteArray("lblWordBankSeed"));

    Worksheet &older = NewWorksheetPage();
    std::vector<ElementRef> known = WorksheetElements(older, nullptr);
    const auto before = known.size();
    std::erase_if(known, [](const ElementRef &e) { return kNewRecords.contains(e.name); });
    ASSERT_EQ(known.size(), before - 3);
    ApplyRecordToWorksheet(record, older, known);
    EXPECT_FALSE(older.chkWordBank);
    EXPECT_EQ(older.wordBankSeed, 0);

    Worksheet &full = NewWorksheetPage();
    ApplyRecordToWorksheet(record, full, nullptr);
    EXPECT_TRUE(full.chkWordBank);
    EXPECT_EQ(full.wordBankSeed, w->ws().wordBankSeed);
    // Everything else is read alike: with the bank's settings put back to
    // their defaults the two write the same record.
    full.chkWordBank = false;
    full.wordBankOrder = kWordBankAlphabetical;
    full.wordBankSeed = 0;
    EXPECT_EQ(EncodeWorksheetRecord(BuildWorksheetRecord(older, nullptr)),
              EncodeWorksheetRecord(BuildWorksheetRecord(full, nullptr)));
    EXPECT_EQ(older.lstPlaceNames, w->ws().lstPlaceNames);
    EXPECT_EQ(older.lblNumber(1).top, std::round(w->ws().lblNumber(1).top));

    // A damaged value of a new record loses only itself.
    WorksheetRecord damaged = record;
    damaged.ComboBox.Text.items[size_t(damaged.last(ElementKind::ComboBox))] = QByteArray("Sideways");
    damaged.Label.Caption.items[size_t(damaged.last(ElementKind::Label))] = QByteArray("many");
    Worksheet &third = NewWorksheetPage();
    ApplyRecordToWorksheet(DecodeWorksheetRecord(EncodeWorksheetRecord(damaged)), third, nullptr);
    EXPECT_TRUE(third.chkWordBank);
    EXPECT_EQ(third.wordBankOrder, kWordBankAlphabetical);
    EXPECT_EQ(third.wordBankSeed, 0);
}

// "Make Version B": a new window, unsaved, its caption " (B)" with the seed
// in its tooltip, an empty undo history, the numbers and list dealt anew
// while the worksheet it came from stays as it was.
TEST_F(WorksheetCopies, VersionBIsANewUnsavedCopy)
{
    frmMap *source = withWordBank();
    Worksheet &a = source->ws();
    EXPECT_FALSE(source->cmdVersionB->isEnabled());
    EXPECT_EQ(source->cmdVersionB->toolTip(), kVersionBDisabledTip);
    QAction *menuItem = menus->action(QStringLiteral("mnuVersionB"));
    ASSERT_NE(menuItem, nullptr);
    Q_EMIT menus->mnuFile->aboutToShow();
    EXPECT_FALSE(menuItem->isEnabled());
    EXPECT_EQ(menuItem->toolTip(), kVersionBDisabledTip);

    addNumbers(source, 6);
    EXPECT_TRUE(source->cmdVersionB->isEnabled());
    Q_EMIT menus->mnuFile->aboutToShow();
    EXPECT_TRUE(menuItem->isEnabled());
    const QStringList names = a.lstPlaceNames;
    const canvas::Picture picture = a.mdMap.picture();
    const QString title = a.lblHeaderTextFields[4].caption();

    frmMap *copy = MakeVersionBWindow(*source, 4242);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    Worksheet &b = copy->ws();
    EXPECT_EQ(ActiveMapWindow(), copy);
    EXPECT_TRUE(b.mstrSavedWorksheetPath.isEmpty());
    EXPECT_TRUE(b.caption.endsWith(QStringLiteral(" (B)"))) << b.caption.toStdString();
    EXPECT_TRUE(copy->captionToolTip.contains(QStringLiteral("4242")));
    EXPECT_EQ(b.mdMap.undoStack().count(), 0);
    EXPECT_TRUE(WorksheetModified(b)); // closing it asks before it is lost
    EXPECT_EQ(b.lblHeaderTextFields[4].caption(), title + QStringLiteral(" (B)"));
    EXPECT_NE(b.lstPlaceNames, names);
    EXPECT_TRUE(b.chkWordBank); // the copy keeps the bank and its order
    EXPECT_EQ(b.wordBankSeed, a.wordBankSeed);
    // The source is untouched.
    EXPECT_EQ(a.lstPlaceNames, names);
    EXPECT_EQ(a.mdMap.picture(), picture);
    EXPECT_EQ(a.lblHeaderTextFields[4].caption(), title);

    // The same seed makes the same version again.
    frmMap *again = MakeVersionBWindow(*source, 4242);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ws().lstPlaceNames, b.lstPlaceNames);
    EXPECT_EQ(again->ws().mdMap.picture(), b.mdMap.picture());
}

} // namespace
