// Save, Save As and Open through the main window: what a saved worksheet
// brings back, the messages and the recent list (failing saves are in
// failing_save_test.cpp).
#include "save_open_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <csignal>

#include "canvas/picture.h"
#include "files/saved_worksheet.h"
#include "files/worksheet_record.h"
#include "layout/map_frame.h"
#include "shell/unsaved_changes.h"
#include "util/atomic_write.h"
#include "util/disks.h"
#include "util/error_reporting.h"
#include "util/files_and_paths.h"
#include <cerrno>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace kartavel;
using namespace kartavel::test;

namespace {

TEST_F(SaveOpen, OpenedWorksheetIsTheOneSaved)
{
    frmMap *before = editedWorksheet();
    Worksheet &a = before->ws();
    const QString path = file(QStringLiteral("europe.mw1"));
    answers.push_back(path);
    menus->mnuSaveAs->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_TRUE(QFileInfo::exists(file(QStringLiteral("europe.mw2"))));
    EXPECT_EQ(a.mstrSavedWorksheetPath, path);

    // A copy of the pair: the saved file itself is open already, in `before`.
    const QString copy = file(QStringLiteral("europe copy.mw1"));
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("europe.mw2")), file(QStringLiteral("europe copy.mw2"))));
    answers.push_back(copy);
    menus->mnuOpen->trigger();
    frmMap *after = activeWindow();
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after, before);
    Worksheet &b = after->ws();

    EXPECT_EQ(b.caption, copy);
    EXPECT_EQ(after->subWindow()->windowTitle(), copy);
    EXPECT_EQ(b.mstrSavedWorksheetPath, copy);
    EXPECT_EQ(b.mlngMapFileSize, QFileInfo(file(QStringLiteral("europe.mw2"))).size());
    // Header and footer: texts, fonts, positions, visibility.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.lblHeaderTextFields[i].caption(), a.lblHeaderTextFields[i].caption());
        EXPECT_EQ(b.lblHeaderTextFields[i].font(), a.lblHeaderTextFields[i].font());
        EXPECT_EQ(b.lblHeaderTextFields[i].visible, a.lblHeaderTextFields[i].visible);
        EXPECT_EQ(b.lblHeaderTextFields[i].foreColor, a.lblHeaderTextFields[i].foreColor);
    }
    EXPECT_FALSE(b.lblHeaderTextFields[2].visible);
    EXPECT_EQ(b.lblFooterTextFields[0].caption(), QStringLiteral("Class 7B, spring term"));
    EXPECT_EQ(b.lblFooterTextFields[0].left, 777);
    EXPECT_EQ(b.linHeader[1].x2, std::round(a.linHeader[1].x2));
    // The place names.
    EXPECT_EQ(b.lstPlaceNames, a.lstPlaceNames);
    EXPECT_EQ(b.mintPlaceNameCount, 3);
    EXPECT_EQ(b.lblWordList(3).caption(), QStringLiteral("Zürich"));
    EXPECT_EQ(b.lblWordList(3).visible, a.lblWordList(3).visible); // the excluded list is hidden in both
    EXPECT_EQ(b.lblWordList(3).top, 6720);
    EXPECT_EQ(b.linHorizontal(2).x2, 3002);
    EXPECT_FALSE(b.lblWordList(4).visible);
    // The feature list with its checks, the options and check boxes.
    ASSERT_EQ(after->lstMapLayers->count(), before->lstMapLayers->count());
    for (int i = 0; i < before->lstMapLayers->count(); ++i) {
        EXPECT_EQ(after->lstMapLayers->item(i)->text(), before->lstMapLayers->item(i)->text());
        EXPECT_EQ(after->lstMapLayers->item(i)->checkState(), before->lstMapLayers->item(i)->checkState());
    }
    EXPECT_EQ(after->lstMapLayers->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(after->optPlaceNamesList[1]->isChecked());
    EXPECT_FALSE(after->optPlaceNamesList[2]->isChecked());
    EXPECT_FALSE(after->chkMapLabels[1]->isChecked());
    EXPECT_TRUE(after->chkMapLabels[0]->isChecked());
    EXPECT_FALSE(after->chkIncludePlcNmsList->isChecked());
    EXPECT_FALSE(b.chkIncludePlcNmsList);
    // The zoom bar, and the map as it was shown.
    EXPECT_EQ(after->HScroll1->value(), 30);
    EXPECT_EQ(b.HScroll1, 30);
    EXPECT_EQ(b.lblZoom, a.lblZoom);
    EXPECT_EQ(b.mdMap.PicXSize(), std::round(a.mdMap.PicXSize()));
    EXPECT_EQ(b.mdMap.PicYOfs(), std::round(a.mdMap.PicYOfs()));
    EXPECT_EQ(b.mdMap.Left(), std::round(a.mdMap.Left()));
    EXPECT_EQ(b.mdMap.Height(), std::round(a.mdMap.Height()));
    // The canvas picture: the hidden rivers and the drawn label.
    EXPECT_FALSE(b.mdMap.picture().at(b.mdMap.picture().findLayer(kLayerRivers)).visible);
    b.mdMap.setCurrent(5);
    EXPECT_GT(b.mdMap.FindObjectTags(QStringLiteral("Paris"), QStringLiteral("TextLabel"), 0), 0);
    EXPECT_EQ(b.mdMap.ObjText(), QStringLiteral("Paris"));
    EXPECT_NE(b.mlngHndlFrame, canvas::kNoHandle);
    // The design view after opening, and the message of the save.
    EXPECT_EQ(b.lblView, QStringLiteral("Design and Answer Key View"));
    EXPECT_TRUE(
        boxTexts().contains(QStringLiteral("The current worksheet has been saved in two parts as: \r\n\r\n") +
                            path + QStringLiteral("\r\n") + file(QStringLiteral("europe.mw2"))));
}

TEST_F(SaveOpen, EmptyHeaderFieldKeepsWhatSetUpPutThere)
{
    frmMap *w = newWorksheet();
    w->ws().mblnAutoQuote = true;
    w->ws().mstrComments = QStringLiteral("Riddle");
    w->ws().lblHeaderTextFields[5].setCaption(QString());
    const QString path = file(QStringLiteral("riddle.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    const WorksheetRecord r = ReadWorksheetRecordFile(path);
    for (qsizetype k = 0; k < r.Label.Name.size(); ++k)
        EXPECT_FALSE(r.Label.Name.get(k) == QByteArray("lblHeaderTextFields") && r.Label.Index.get(k) == 5);
    // Auto-quote is on by default: the opened worksheet draws its riddle anew.
    OpenWorksheet(path);
    EXPECT_EQ(ActiveMapWindow()->ws().lblHeaderTextFields[5].caption(),
              QStringLiteral("Which river flows through Paris?"));
}

TEST_F(SaveOpen, SaveOfANewWorksheetIsSaveAsThenWritesBothFilesWithoutADialog)
{
    frmMap *w = newWorksheet();
    const QString path = file(QStringLiteral("unit3.mw1"));
    answers.push_back(path);
    menus->mnuSave->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].mode, FileDialogRequest::Save);
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("Worksheet Files (*.mw1)|*.mw1"));
    EXPECT_EQ(dialogs[0].defaultExtension, QStringLiteral("mw1"));
    EXPECT_TRUE(dialogs[0].promptOverwrite);
    EXPECT_EQ(w->ws().mstrSavedWorksheetPath, path);
    EXPECT_EQ(menus->recentCaptions().value(0), path);

    // A map edit after Save As reaches the picture file on Save.
    const QByteArray firstPicture = ReadAll(file(QStringLiteral("unit3.mw2")));
    w->ws().mdMap.AddObject(10, 500, 500, 900, 700);
    w->ws().mdMap.setObjText(QStringLiteral("Nile"));
    const size_t boxesBefore = boxes.boxes.size();
    menus->mnuSave->trigger();
    EXPECT_EQ(dialogs.size(), 1u);              // no dialog
    EXPECT_EQ(boxes.boxes.size(), boxesBefore); // no message
    EXPECT_NE(ReadAll(file(QStringLiteral("unit3.mw2"))), firstPicture);
    const canvas::Picture saved = canvas::LoadPictureFile(file(QStringLiteral("unit3.mw2")));
    EXPECT_EQ(saved, w->ws().mdMap.picture());
    // The settings file was replaced, not rewritten in place: exactly one record.
    const QByteArray settings = ReadAll(path);
    EXPECT_EQ(EncodeWorksheetRecord(DecodeWorksheetRecord(settings)), settings);
}

TEST_F(SaveOpen, RecentListTakesNewPathsOnTopAndLeavesKnownOnesWhereTheyAre)
{
    newWorksheet();
    const QString a = file(QStringLiteral("a.mw1")), b = file(QStringLiteral("b.mw1"));
    for (const QString &p : {a, b, a}) {
        answers.push_back(p);
        menus->mnuSaveAs->trigger();
    }
    EXPECT_EQ(menus->recentCaptions().mid(0, 2), (QStringList{b, a}));
    EXPECT_EQ(RawSettings().value(QStringLiteral("MRU/FileName0")).toString(), b);
    // Opening changes nothing in the list.
    OpenWorksheet(a);
    EXPECT_EQ(menus->recentCaptions().mid(0, 2), (QStringList{b, a}));
}

TEST_F(SaveOpen, CancelledDialogsDoNothing)
{
    newWorksheet();
    menus->mnuSaveAs->trigger();
    menus->mnuOpen->trigger();
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(windows().size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SaveOpen, MissingFolderAndFileAreToldAndNothingOpens)
{
    const QString nowhere = dir.filePath(QStringLiteral("gone/lesson.mw1"));
    OpenWorksheet(nowhere);
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("Directory (") + nowhere +
                                           QStringLiteral(") cannot be located or does not exist."),
                                       QStringLiteral("File (") + nowhere +
                                           QStringLiteral(") cannot be located or does not exist.")}));
    EXPECT_EQ(OpenedFilePath(), nowhere);
    boxes.boxes.clear();
    const QString missing = file(QStringLiteral("lesson.mw1"));
    OpenWorksheet(missing);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("File (") + missing +
                                      QStringLiteral(") cannot be located or does not exist.")});
    EXPECT_TRUE(windows().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing)); // nothing created
}

TEST_F(SaveOpen, DamagedFilesGiveOneMessageAndOpenNothing)
{
    frmMap *w = newWorksheet();
    const QString good = file(QStringLiteral("good.mw1"));
    WriteWorksheetPair(w->ws(), w, good);
    const QByteArray bytes = ReadAll(good);
    const int windowsBefore = int(windows().size());
    const qint16 countBefore = gintWorksheetCount();
    const QString bad = file(QStringLiteral("bad.mw1"));
    QFile::copy(file(QStringLiteral("good.mw2")), file(QStringLiteral("bad.mw2")));
    for (const QByteArray &damaged :
         {bytes.left(bytes.size() / 2), QByteArray("\x00\x00\x00\x00\x00\x07\x00", 7), QByteArray()}) {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        boxes.boxes.clear();
        PendingOpen().PassedFileRequested = true;
        PendingOpen().PassedFilePath = bad;
        CallOpenWorksheet(); // as a second start's hand-off does
        EXPECT_EQ(boxTexts(),
                  QStringList{QStringLiteral(
                      "The file cannot be opened. It may be corrupt or not in the correct format.")});
        EXPECT_FALSE(PendingOpen().PassedFileRequested);
    }
    EXPECT_EQ(windows().size(), windowsBefore);
    EXPECT_EQ(gintWorksheetCount(), countBefore);
}

TEST_F(SaveOpen, MissingPictureOpensTheRestAndSaysSo)
{
    frmMap *w = newWorksheet();
    w->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Rivers of Africa"));
    const QString path = file(QStringLiteral("rivers.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    QFile::remove(file(QStringLiteral("rivers.mw2")));
    OpenWorksheet(path);
    Worksheet &b = ActiveMapWindow()->ws();
    EXPECT_EQ(b.lblHeaderTextFields[4].caption(), QStringLiteral("Rivers of Africa"));
    EXPECT_EQ(b.mlngMapFileSize, -1);
    EXPECT_EQ(b.mdMap.picture().objectCount(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxTexts()[0].startsWith(QStringLiteral("The map of this worksheet (") +
                                         file(QStringLiteral("rivers.mw2"))));
}

// A worksheet open already is not opened a second time (by its path, a
// link to it or another name of the same file): its window comes to the
// front, so no stale copy can write over the saved work.
TEST_F(SaveOpen, TheSameFileOpensOnceItsWindowComesToTheFront)
{
    frmMap *w = newWorksheet();
    const QString path = file(QStringLiteral("twice.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    OpenWorksheet(path);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, w);
    newWorksheet(); // another window in front
    const QString linked = file(QStringLiteral("linked.mw1"));
    ASSERT_TRUE(QFile::link(path, linked));
    const QString hard = file(QStringLiteral("hard.mw1"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(hard).constData()), 0);
    for (const QString &again : {path, linked, hard, dir.path() + QStringLiteral("/./twice.mw1")}) {
        SCOPED_TRACE(again.toStdString());
        window->workspace()->setActiveSubWindow(windows().constFirst());
        OpenWorksheet(again);
        EXPECT_EQ(ActiveMapWindow(), opened);
        EXPECT_EQ(gfrmActiveWorksheet(), &opened->ws());
        EXPECT_EQ(windows().size(), 3);
    }
    EXPECT_TRUE(boxes.boxes.empty()) << boxTexts().join(u'|').toStdString();
}

// The rectangle of one window is not lost to another window's Save: a file
// changed on disk since this window read or wrote it is replaced only when
// the teacher says so.
TEST_F(SaveOpen, SaveAsksBeforeWritingOverAFileChangedOnDisk)
{
    frmMap *a = newWorksheet();
    const QString path = file(QStringLiteral("shared.mw1"));
    answers.push_back(path);
    ASSERT_TRUE(SaveWorksheet().has_value());
    // Another copy of the program (or another window) saves a rectangle there.
    frmMap *b = newWorksheet();
    b->ws().mdMap.AddObject(2, 100, 100, 900, 600);
    WriteWorksheetPair(b->ws(), b, path);
    const QByteArray theirs = ReadAll(file(QStringLiteral("shared.mw2")));
    const QByteArray theirSettings = ReadAll(path);

    window->workspace()->setActiveSubWindow(a->subWindow());
    ActivateWorksheet(a->ws());
    a->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Mine"));
    std::vector<BoxRequest> asked;
    BoxAnswer answer = BoxAnswer::No;
    const BoxHandler old = SetMessageBoxHandler([&](const BoxRequest &r) {
        asked.push_back(r);
        return answer;
    });
    EXPECT_FALSE(SaveWs());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("has been changed on disk")))
        << asked[0].text.toStdString();
    EXPECT_EQ(asked[0].style & 0xF, box::kYesNo);
    EXPECT_EQ(ReadAll(file(QStringLiteral("shared.mw2"))), theirs);
    EXPECT_EQ(ReadAll(path), theirSettings);

    // Yes replaces it, and the next Save asks no more: the file is this
    // window's again.
    answer = BoxAnswer::Yes;
    EXPECT_TRUE(SaveWs());
    EXPECT_NE(ReadAll(file(QStringLiteral("shared.mw2"))), theirs);
    a->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Mine again"));
    asked.clear();
    EXPECT_TRUE(SaveWs());
    EXPECT_TRUE(asked.empty());
    SetMessageBoxHandler(old);
}

// A map picture that could not be read is never replaced by the empty map
// the window shows: Save offers Save As, and the damaged file stays.
TEST_F(SaveOpen, AnUnreadableMapIsNeverOverwrittenByAnEmptyOne)
{
    frmMap *w = newWorksheet();
    const QString path = file(QStringLiteral("cut.mw1"));
    const QString picture = file(QStringLiteral("cut.mw2"));
    WriteWorksheetPair(w->ws(), w, path);
    const QByteArray whole = ReadAll(picture);
    ASSERT_GT(whole.size(), 200);
    {
        QFile f(picture);
        ASSERT_TRUE(f.resize(whole.size() / 2)); // cut short, as a broken copy
    }
    const QByteArray damaged = ReadAll(picture);
    OpenWorksheet(path);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, w);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxTexts()[0].contains(QStringLiteral("cannot be read")));

    std::vector<BoxRequest> asked;
    std::deque<BoxAnswer> replies{BoxAnswer::No};
    const BoxHandler old = SetMessageBoxHandler([&](const BoxRequest &r) {
        asked.push_back(r);
        const BoxAnswer a = replies.empty() ? BoxAnswer::Ok : replies.front();
        if (!replies.empty())
            replies.pop_front();
        return a;
    });
    // Ctrl+S without an edit: asked, No writes nothing.
    EXPECT_FALSE(SaveWs());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("could not be read"))) << asked[0].text.toStdString();
    EXPECT_EQ(ReadAll(picture), damaged);

    // Save As to the same name is refused with a message.
    asked.clear();
    answers.push_back(path);
    EXPECT_FALSE(SaveWorksheet().has_value());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("does not replace it"))) << asked[0].text.toStdString();
    EXPECT_EQ(ReadAll(picture), damaged);

    // Yes: Save As to another name; the damaged file is kept as it was.
    asked.clear();
    replies = {BoxAnswer::Yes};
    const QString other = file(QStringLiteral("rescued.mw1"));
    answers.push_back(other);
    EXPECT_TRUE(SaveWs());
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(opened->ws().mstrSavedWorksheetPath, other);
    EXPECT_EQ(ReadAll(picture), damaged);
    // The new pair is the window's own: saving it asks nothing.
    asked.clear();
    EXPECT_TRUE(SaveWs());
    EXPECT_TRUE(asked.empty());
    SetMessageBoxHandler(old);
}

TEST_F(SaveOpen, PictureOfASettingsFileWithAnotherExtensionIsFound)
{
    frmMap *w = newWorksheet();
    const QString path = file(QStringLiteral("lesson.wks"));
    answers.push_back(path);
    menus->mnuSaveAs->trigger();
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("lesson.mw2"))));
    EXPECT_EQ(PicturePathForReading(path), file(QStringLiteral("lesson.mw2")));
    EXPECT_EQ(PicturePathForReading(file(QStringLiteral("x.mw1"))), file(QStringLiteral("x.mw2")));
    OpenWorksheet(path);
    EXPECT_EQ(ActiveMapWindow()->ws().mdMap.picture(), w->ws().mdMap.picture());
}

TEST_F(SaveOpen, SaveAsKeepsTheSavedWorksheetActiveAndNamesItInTheCaption)
{
    frmMap *first = newWorksheet();
    frmMap *second = newWorksheet();
    window->workspace()->setActiveSubWindow(first->subWindow());
    // The teacher is working in it: the program's window is active and the
    // worksheet has the keyboard.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    first->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(ActiveMapWindow(), first);
    ASSERT_NE(second, first);
    const QString path = file(QStringLiteral("first.mw1"));
    answers.push_back(path);
    // The boxes shown while it saves take the activation and give it back,
    // as a real modal box does.
    const BoxHandler oldBoxes = SetMessageBoxHandler([&](const BoxRequest &) {
        QApplication::setActiveWindow(nullptr);
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        return BoxAnswer::Ok;
    });
    menus->mnuSaveAs->trigger();
    SetMessageBoxHandler(oldBoxes);
    ASSERT_EQ(first->ws().mstrSavedWorksheetPath, path);
    EXPECT_EQ(ActiveMapWindow(), first);
    EXPECT_EQ(window->workspace()->currentSubWindow(), first->subWindow());
    EXPECT_EQ(first->ws().caption, path);
    EXPECT_EQ(first->subWindow()->windowTitle(), path);
    // The next Close closes the worksheet just saved.
    menus->mnuClose->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(windows(), QList<QMdiSubWindow *>{second->subWindow()});
}

TEST_F(SaveOpen, PictureNameReplacesTheExtensionAndAnotherWorksheetsMapIsAskedFor)
{
    // "unit.ws" used to write its map as "uni.mw2", over whatever was there.
    frmMap *w = newWorksheet();
    const QString unrelated = file(QStringLiteral("uni.mw2"));
    {
        QFile f(unrelated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("another worksheet's map");
    }
    answers.push_back(file(QStringLiteral("unit.ws")));
    menus->mnuSaveAs->trigger();
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("unit.mw2"))));
    EXPECT_EQ(ReadAll(unrelated), QByteArray("another worksheet's map"));
    EXPECT_EQ(PicturePathForSaving(QStringLiteral("/a/unit.ws")), QStringLiteral("/a/unit.mw2"));
    EXPECT_EQ(PicturePathForSaving(QStringLiteral("/a/unit")), QStringLiteral("/a/unit.mw2"));
    EXPECT_EQ(PicturePathForSaving(QStringLiteral("/a.b/unit")), QStringLiteral("/a.b/unit.mw2"));
    EXPECT_EQ(PicturePathForSaving(QStringLiteral("/a/.hidden")), QStringLiteral("/a/.hidden.mw2"));
    EXPECT_EQ(PicturePathForSaving(QStringLiteral("/a/x.mw1")), QStringLiteral("/a/x.mw2"));

    // A pair of another worksheet: saving "quiz.ws" would write over quiz.mw2.
    frmMap *other = newWorksheet();
    const QString quiz = file(QStringLiteral("quiz.mw1"));
    WriteWorksheetPair(other->ws(), other, quiz);
    const QByteArray quizMap = ReadAll(file(QStringLiteral("quiz.mw2")));
    window->workspace()->setActiveSubWindow(w->subWindow());
    boxes.boxes.clear();
    answers.push_back(file(QStringLiteral("quiz.ws")));
    menus->mnuSaveAs->trigger(); // the recorder answers OK, which is not Yes
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(file(QStringLiteral("quiz.mw2"))));
    EXPECT_EQ(boxes.boxes[0].style & 0xF, box::kYesNo);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("quiz.ws"))));
    EXPECT_EQ(ReadAll(file(QStringLiteral("quiz.mw2"))), quizMap);
    EXPECT_EQ(w->ws().mstrSavedWorksheetPath, file(QStringLiteral("unit.ws")));

    // Its own pair again, or a ".mw1" the teacher agreed to replace: no question.
    boxes.boxes.clear();
    answers.push_back(file(QStringLiteral("unit.ws")));
    menus->mnuSaveAs->trigger();
    answers.push_back(quiz);
    menus->mnuSaveAs->trigger();
    EXPECT_EQ(boxTexts().filter(QStringLiteral("already exists")), QStringList());
    EXPECT_EQ(w->ws().mstrSavedWorksheetPath, quiz);
}

TEST_F(SaveOpen, UnknownFreeSpaceTriesTheSave)
{
    // A file system that reports no size at all (as network and virtual ones do).
    TmpfsMount disk(QStringLiteral("size=0"));
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    ASSERT_EQ(MeasuredFreeSpace(disk.path()), std::nullopt);
    frmMap *w = newWorksheet();
    const QString path = disk.path() + QStringLiteral("/unknown.mw1");
    answers.push_back(path);
    menus->mnuSaveAs->trigger();
    EXPECT_EQ(w->ws().mstrSavedWorksheetPath, path);
    EXPECT_TRUE(QFileInfo::exists(disk.path() + QStringLiteral("/unknown.mw2")));
    ASSERT_FALSE(boxTexts().isEmpty());
    EXPECT_TRUE(boxTexts().constLast().startsWith(QStringLiteral("The current worksheet has been saved")));
    // A measured disk still answers its figure.
    EXPECT_GT(MeasuredFreeSpace(dir.path()).value_or(0), 0.0);
}

TEST_F(SaveOpen, SavedPairHasTheModeOfANewFile)
{
    frmMap *w = newWorksheet();
    Umask mask(022);
    WriteWorksheetPair(w->ws(), w, file(QStringLiteral("mode.mw1")));
    for (const char *name : {"mode.mw1", "mode.mw2"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file(QString::fromLatin1(name))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
    }
}

TEST_F(SaveOpen, CancelInAReportAsksAboutUnsavedWorkBeforeItEnds)
{
    frmMap *w = newWorksheet();
    w->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Not saved yet"));
    ASSERT_TRUE(WorksheetModified(w->ws()));
    int ended = 0;
    const auto oldEnd = InstallReportCancelQuit([&] { ++ended; });
    std::deque<BoxAnswer> replies;
    std::vector<BoxRequest> shown;
    const BoxHandler oldBoxes = SetMessageBoxHandler([&](const BoxRequest &r) {
        shown.push_back(r);
        const BoxAnswer a = replies.empty() ? BoxAnswer::Cancel : replies.front();
        if (!replies.empty())
            replies.pop_front();
        return a;
    });
    // Cancel in the report, then Cancel in the question: back to work.
    replies = {BoxAnswer::Cancel, BoxAnswer::Cancel};
    ReportError(QStringLiteral("frmMap"), QStringLiteral("Test"), 5, QStringLiteral("Something failed"));
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Description: Something failed")));
    EXPECT_EQ(shown[1].text, QStringLiteral("Save changes to %1?").arg(w->ws().caption));
    EXPECT_EQ(windows().size(), 1);
    // Cancel in the report, then Don't Save: now it ends.
    replies = {BoxAnswer::Cancel, BoxAnswer::No};
    ReportError(QStringLiteral("frmMap"), QStringLiteral("Test"), 5, QStringLiteral("Something failed"));
    EXPECT_EQ(ended, 1);
    SetMessageBoxHandler(oldBoxes);
    SetTerminateHandler(oldEnd);
    QCoreApplication::processEvents();
}

// ------------------------------------------------------------ without a window

TEST_F(SaveOpen, DocumentOpensWithoutAWindow)
{
    frmMap *w = editedWorksheet();
    const QString path = file(QStringLiteral("print.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    Error mapError;
    Worksheet &ws = OpenWorksheetDocument(path, &mapError);
    EXPECT_EQ(mapError.number, 0);
    EXPECT_EQ(WindowOf(&ws), nullptr);
    EXPECT_EQ(gfrmActiveWorksheet(), &ws);
    EXPECT_FALSE(gblnFormLoading());
    EXPECT_FALSE(gblnOpeningWorksheet());
    EXPECT_EQ(ws.lblHeaderTextFields[4].caption(), QStringLiteral("Capitals of Europe"));
    EXPECT_EQ(ws.lstPlaceNames, w->ws().lstPlaceNames);
    EXPECT_FALSE(ws.chkIncludePlcNmsList);
    EXPECT_EQ(ws.HScroll1, 30);
    EXPECT_EQ(ws.mdMap.picture(), w->ws().mdMap.picture());
    EXPECT_EQ(ws.mdMap.PicXSize(), std::round(w->ws().mdMap.PicXSize()));
    EXPECT_EQ(ws.mstrSavedWorksheetPath, path);

    QFile::resize(path, 40);
    try {
        OpenWorksheetDocument(path);
        ADD_FAILURE() << "a damaged file opened";
    } catch (const KartavelError &e) {
        EXPECT_EQ(e.error().number, err::kBadFileFormat);
    }
}

TEST_F(SaveOpen, NumbersOutOfRangeAndAMapCanvasWithoutWidthKeepWhatSetUpGave)
{
    // A settings file nobody on the project wrote: a page top of INT_MIN
    // overflowed the frame layout's sums, and a map canvas of width 0 made
    // every printed page lose its map. Refused values leave what the page
    // set-up gave (the frame, the label's place) or the map's own size.
    frmMap *w = editedWorksheet();
    const QString path = file(QStringLiteral("hostile.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    Error mapError;
    const Worksheet &plain = OpenWorksheetDocument(path, &mapError);
    const qint32 pageTop = plain.mlngPageTop;
    ASSERT_GT(plain.mdMap.Width(), 0);

    WorksheetRecord r = ReadWorksheetRecordFile(path);
    const qint32 kMin = std::numeric_limits<qint32>::min(), kMax = std::numeric_limits<qint32>::max();
    struct Case {
        const char *what;
        std::function<void(WorksheetRecord &)> change;
        std::function<bool(const Worksheet &)> kept;
    };
    const Case cases[] = {
        {"page top INT_MIN",
         [&](WorksheetRecord &h) { h.settings.items[setting::kPageTop] = RecordValue::longValue(kMin); },
         [&](const Worksheet &ws) { return ws.mlngPageTop == pageTop; }},
        {"picture width 0",
         [&](WorksheetRecord &h) { h.settings.items[setting::kPicXSize] = RecordValue::longValue(0); },
         [&](const Worksheet &ws) { return ws.mlngXSize > 0; }},
        {"picture offset INT_MAX",
         [&](WorksheetRecord &h) { h.settings.items[setting::kPicXOfs] = RecordValue::longValue(kMax); },
         [&](const Worksheet &ws) { return std::abs(ws.mlngXOffset) < 100000; }},
        {"canvas width 0",
         [&](WorksheetRecord &h) {
             for (auto &v : h.Canvas.Width.items)
                 v = 0;
         },
         [&](const Worksheet &ws) { return ws.mdMap.Width() >= 1; }},
        {"canvas height 0",
         [&](WorksheetRecord &h) {
             for (auto &v : h.Canvas.Height.items)
                 v = 0;
         },
         [&](const Worksheet &ws) { return ws.mdMap.Height() >= 1; }},
        {"canvas left INT_MIN",
         [&](WorksheetRecord &h) {
             for (qint32 &v : h.Canvas.Left.items)
                 v = kMin;
         },
         [&](const Worksheet &ws) { return std::abs(ws.mdMap.Left()) < 100000; }},
        {"label left INT_MAX",
         [&](WorksheetRecord &h) {
             for (qint32 &v : h.Label.Left.items)
                 v = kMax;
         },
         [&](const Worksheet &ws) { return std::abs(ws.lblFooterTextFields[0].left) < 100000; }},
        {"line end INT_MIN",
         [&](WorksheetRecord &h) {
             for (qint32 &v : h.Line.Y2.items)
                 v = kMin;
         },
         [&](const Worksheet &ws) { return ws.linFooter.y2 > -100000; }},
    };
    for (const Case &c : cases) {
        WorksheetRecord hostile = r;
        c.change(hostile);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(EncodeWorksheetRecord(hostile));
        f.close();
        Worksheet &ws = OpenWorksheetDocument(path, &mapError);
        EXPECT_TRUE(c.kept(ws)) << c.what;
        // The layout runs on what was read, as "Max Frame Size" does.
        MaxFrameSize(ws);
        EXPECT_GT(ws.mdMap.Width(), 0) << c.what;
        EXPECT_GT(ws.mdMap.Height(), 0) << c.what;
    }
}

} // namespace

namespace {

TEST_F(SaveOpen, WorksheetNamedOnTheCommandLineOpensAtTheEndOfStartUp)
{
    frmMap *w = newWorksheet();
    w->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("From the desktop"));
    const QString path = file(QStringLiteral("desktop.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    startWith(path);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, w);
    EXPECT_EQ(opened->ws().caption, path);
    EXPECT_EQ(opened->ws().lblHeaderTextFields[4].caption(), QStringLiteral("From the desktop"));
    EXPECT_FALSE(PendingOpen().PassedFileRequested);
}

// "kartavel MAP.mw0" (a desktop's double click on a library map, or the
// command line) said the file cannot be opened; it gives a new worksheet of
// that map, as the catalogue would.
TEST_F(SaveOpen, AMapFileNamedOnTheCommandLineGivesANewWorksheetOfIt)
{
    startWith(mapPath);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, nullptr) << boxTexts().join(u'\n').toStdString();
    for (const QString &text : boxTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("cannot be opened"))) << text.toStdString();
    EXPECT_EQ(opened->ws().caption, QStringLiteral("Map Worksheet 1:  World - Mercator Projection"));
    EXPECT_TRUE(opened->ws().mstrSavedWorksheetPath.isEmpty()); // Save asks where
    EXPECT_NE(opened->ws().mdMap.picture().findLayer(kLayerCoastlines), canvas::kNoHandle);
    EXPECT_EQ(opened->ws().mlngMapFileSize, QFileInfo(mapPath).size());
    EXPECT_FALSE(PendingOpen().PassedFileRequested);

    // One that cannot be read is told as a damaged file, and opens nothing.
    const QString damaged = program.filePath(QStringLiteral("maps/EUMEBroken.mw0"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a map");
    }
    const size_t shown = boxes.boxes.size();
    PendingOpen().PassedFileRequested = true;
    PendingOpen().PassedFilePath = damaged;
    menus->FileOpen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows().size(), 1);
    EXPECT_EQ(boxes.boxes.size(), shown + 1);
}

} // namespace

// A pair saved by an earlier version under a name not ending in ".mw1" has its
// map under the name cut by four characters ("unit.ws", "uni.mw2"): it still
// opens, unless that map is another worksheet's (its own "uni.mw1" is there).
TEST(PicturePathForReading, FindsAnEarlierCutNameOnlyWhenItBelongsToNoOtherWorksheet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto touch = [&](const char *name) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const QString unit = dir.filePath(QStringLiteral("unit.ws"));
    touch("uni.mw2");
    EXPECT_EQ(PicturePathForReading(unit), dir.filePath(QStringLiteral("uni.mw2")));
    touch("uni.mw1");
    EXPECT_EQ(PicturePathForReading(unit), dir.filePath(QStringLiteral("unit.w2")));
    // The name saving writes now comes first.
    touch("unit.mw2");
    EXPECT_EQ(PicturePathForReading(unit), dir.filePath(QStringLiteral("unit.mw2")));
}
