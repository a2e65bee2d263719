// Unsaved work is asked about before it goes, and a second start of the
// program hands a saved worksheet to this running copy, which opens it.
#include "files_fixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include "files/saved_worksheet.h"
#include "shell/unsaved_changes.h"
#include "shell/single_instance.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

class Unsaved : public FilesFixture {
protected:
    // Answers every question with the next of `replies` (Cancel when they run out).
    void reply(std::initializer_list<BoxAnswer> replies)
    {
        mReplies.assign(replies.begin(), replies.end());
        asked.clear();
        const BoxHandler previous = SetMessageBoxHandler([this](const BoxRequest &r) {
            asked.push_back(r);
            if (mReplies.empty())
                return BoxAnswer::Cancel;
            const BoxAnswer a = mReplies.front();
            mReplies.pop_front();
            return a;
        });
        if (!mOld)
            mOld = previous;
    }
    void TearDown() override
    {
        if (mOld)
            SetMessageBoxHandler(mOld);
        FilesFixture::TearDown();
    }

    QStringList questions() const
    {
        QStringList out;
        for (const BoxRequest &r : asked)
            if ((r.style & ~box::kWithAll) == (box::kYesNoCancel | box::kExclamation))
                out << r.text;
        return out;
    }

    std::vector<BoxRequest> asked;

private:
    std::deque<BoxAnswer> mReplies;
    BoxHandler mOld;
};

TEST_F(Unsaved, CaptionMarksChangesUntilTheyAreSaved)
{
    frmMap *w = newWorksheet();
    Worksheet &ws = w->ws();
    const QString caption = ws.caption;
    EXPECT_FALSE(WorksheetModified(ws));
    EXPECT_EQ(w->subWindow()->windowTitle(), caption);

    // Choosing an object is no change; moving the zoom bar or writing a title is.
    ws.mdMap.selectOnly(ws.mlngHndlFrame);
    EXPECT_FALSE(WorksheetModified(ws));
    w->HScroll1->setValue(25);
    EXPECT_TRUE(WorksheetModified(ws));
    ws.lblHeaderTextFields[4].setCaption(QStringLiteral("Lakes"));
    RefreshModifiedMark(ws);
    EXPECT_EQ(w->subWindow()->windowTitle(), caption + u'*');

    answers.push_back(file(QStringLiteral("lakes.mw1")));
    menus->mnuSaveAs->trigger();
    EXPECT_FALSE(WorksheetModified(ws));
    // Saved under a new name: the caption is that name, without the mark.
    EXPECT_EQ(w->subWindow()->windowTitle(), file(QStringLiteral("lakes.mw1")));

    // An opened worksheet starts unchanged, captioned with its path.
    OpenWorksheet(file(QStringLiteral("lakes.mw1")));
    frmMap *opened = ActiveMapWindow();
    EXPECT_FALSE(WorksheetModified(opened->ws()));
    opened->ws().mdMap.AddObject(10, 0, 0, 100, 100);
    RefreshModifiedMark(opened->ws());
    EXPECT_EQ(opened->subWindow()->windowTitle(), file(QStringLiteral("lakes.mw1")) + u'*');
}

TEST_F(Unsaved, ClosingAWindowAsksAboutChangedWorksheetsOnly)
{
    frmMap *w = newWorksheet();
    reply({});
    EXPECT_TRUE(w->subWindow()->close()); // unchanged: no question
    EXPECT_TRUE(asked.empty());

    w = newWorksheet();
    w->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Deserts"));
    const QString name = w->ws().caption;
    reply({BoxAnswer::Cancel});
    EXPECT_FALSE(w->subWindow()->close());
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Save changes to %1?").arg(name)});
    EXPECT_EQ(windows().size(), 1);
    EXPECT_FALSE(w->ws().unloaded);

    reply({BoxAnswer::No}); // Don't Save
    EXPECT_TRUE(w->subWindow()->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(windows().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(Unsaved, SaveInTheQuestionSavesBeforeTheWindowCloses)
{
    frmMap *w = newWorksheet();
    w->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Mountains"));
    const QString path = file(QStringLiteral("mountains.mw1"));

    // Save As cancelled inside the question: the window stays.
    reply({BoxAnswer::Yes});
    EXPECT_FALSE(w->subWindow()->close());
    EXPECT_EQ(dialogs.size(), 1u);

    reply({BoxAnswer::Yes, BoxAnswer::Ok});
    answers.push_back(path);
    EXPECT_TRUE(w->subWindow()->close());
    EXPECT_EQ(ReadWorksheetRecordFile(path).Label.Caption.get(4), QByteArray("Mountains"));

    // A saved worksheet changed again is saved under its own name, no dialog.
    OpenWorksheet(path);
    frmMap *again = ActiveMapWindow();
    again->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("High Mountains"));
    reply({BoxAnswer::Yes});
    EXPECT_TRUE(again->subWindow()->close());
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Save changes to mountains.mw1?")});
    EXPECT_EQ(dialogs.size(), 2u);
    bool found = false;
    const WorksheetRecord r = ReadWorksheetRecordFile(path);
    for (qsizetype k = 0; k < r.Label.Caption.size(); ++k)
        found |= r.Label.Caption.get(k) == QByteArray("High Mountains");
    EXPECT_TRUE(found);
}

TEST_F(Unsaved, LeavingTheProgramAsksForEveryChangedWorksheet)
{
    frmMap *a = newWorksheet();
    frmMap *b = newWorksheet();
    newWorksheet(); // unchanged
    a->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("A"));
    b->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("B"));

    // Closing the main window: Cancel on the first keeps everything open.
    reply({BoxAnswer::Cancel});
    EXPECT_FALSE(window->close());
    EXPECT_EQ(questions().size(), 1);
    EXPECT_EQ(windows().size(), 3);

    // "Exit Program": Don't Save for the first, Cancel for the second: the
    // program goes on.
    const auto exitCode = [&] {
        QEventLoop loop;
        QTimer::singleShot(0, [&] { menus->mnuExit->trigger(); });
        QTimer::singleShot(3000, &loop, [&] { loop.exit(7); });
        return loop.exec();
    };
    asked.clear();
    reply({BoxAnswer::No, BoxAnswer::Cancel});
    EXPECT_EQ(exitCode(), 7);
    EXPECT_EQ(questions().size(), 2);
    EXPECT_EQ(windows().size(), 3);

    // Don't Save for both: the program ends, and no window was asked to close.
    asked.clear();
    reply({BoxAnswer::No, BoxAnswer::No});
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(questions().size(), 2);
    EXPECT_EQ(windows().size(), 3);

    // Closing the main window after answering closes every worksheet window.
    asked.clear();
    reply({BoxAnswer::No, BoxAnswer::No});
    EXPECT_TRUE(window->close());
    EXPECT_EQ(questions().size(), 2); // asked once each, not again as they close
    QCoreApplication::processEvents();
    EXPECT_TRUE(windows().isEmpty());
}

// Leaving with several changed worksheets: the question offers "Save All"
// and "Discard All", and one answer does for the rest.
TEST_F(Unsaved, SaveAllAndDiscardAllAnswerForEveryChangedWorksheet)
{
    const auto changedWorksheets = [&] {
        std::vector<frmMap *> out;
        for (int i = 0; i < 3; ++i) {
            frmMap *w = newWorksheet();
            w->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Sheet %1").arg(i));
            out.push_back(w);
        }
        return out;
    };
    const std::vector<frmMap *> sheets = changedWorksheets();

    // Discard All on the first question: no more questions, the program may end.
    reply({BoxAnswer::NoToAll});
    EXPECT_TRUE(ConfirmCloseAll());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].style & box::kWithAll);
    EXPECT_EQ(windows().size(), 3);

    // Don't Save for the first, then Save All: the other two are saved
    // (Save As for each, as they were never saved) without another question.
    for (int i = 1; i <= 2; ++i)
        answers.push_back(file(QStringLiteral("sheet%1.mw1").arg(i)));
    reply({BoxAnswer::No, BoxAnswer::YesToAll});
    EXPECT_TRUE(ConfirmCloseAll());
    EXPECT_EQ(questions().size(), 2);
    EXPECT_TRUE(asked[1].style & box::kWithAll);
    EXPECT_TRUE(WorksheetModified(sheets[0]->ws()));
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(WorksheetModified(sheets[size_t(i)]->ws()));
        EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("sheet%1.mw1").arg(i))));
    }

    // The last changed worksheet is asked about without the two buttons.
    sheets[1]->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Changed again"));
    reply({BoxAnswer::No, BoxAnswer::No});
    EXPECT_TRUE(ConfirmCloseAll());
    ASSERT_EQ(questions().size(), 2);
    EXPECT_TRUE(asked[0].style & box::kWithAll);
    EXPECT_FALSE(asked[1].style & box::kWithAll);
}

// ------------------------------------------------------------ second start

TEST_F(Unsaved, SecondStartOpensTheWorksheetInTheRunningCopy)
{
    frmMap *w = newWorksheet();
    w->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("Handed over"));
    const QString path = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/handed over é.mw1");
    WriteWorksheetPair(w->ws(), w, path);
    reply({BoxAnswer::No});
    w->subWindow()->close();

    InstanceClaim claim = ClaimInstance();
    ASSERT_EQ(claim.state, InstanceState::First);
    claim.server->startDelivering(ReceivePassedFile);

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(BinaryDir() + QStringLiteral("/kartavel"), {u'"' + path + u'"'});
    ASSERT_TRUE(second.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while ((second.state() != QProcess::NotRunning || windows().isEmpty()) && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.waitForFinished(10);
    }
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
        FAIL() << "the second start did not end";
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(windows().size(), 1);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->ws().caption, path);
    EXPECT_EQ(opened->ws().lblHeaderTextFields[4].caption(), QStringLiteral("Handed over"));
    EXPECT_FALSE(PendingOpen().PassedFileRequested);
}

} // namespace
