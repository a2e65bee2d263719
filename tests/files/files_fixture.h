/*
 * A Google Test fixture that makes each test start alike: it clears worksheet globals and stored
 * settings, pins the riddle, quotation and date sources to fixed answers, prepares a world map
 * with four layers and shows the main window. File dialogs are answered from the `answers` queue,
 * so a test pushes paths before triggering a menu. TearDown destroys the window, then restores the
 * dialog handler, the sources, pending open requests and globals.
 */
#pragma once
// A main window with a small map library, fixed riddles and date, answered
// dialogs and message boxes: the stage for saving and opening worksheets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "../shell/window_fixture.h"
#include "shell/worksheet_files.h"
#include "layout/worksheet_setup.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "settings/worksheet_defaults.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/open_requests.h"
#include "test_support.h"
#include "util/file_dialog.h"
#include "util/fonts.h"
#include "worksheet/map_layers.h"
#include "shell/map_window.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel::test {

inline const QString kWorldEntry = QStringLiteral("World - Mercator Projection");

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FilesFixture : public ProgramWindowFixture {
protected:
    void SetUp() override
    {
        ResetWorksheetGlobals();
        RawSettings().clear();
        RawSettings().sync();
        SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
        WorksheetDefaults() = WorksheetDefaultsData{};
        AppSettings() = AppSettingsData{};
        // Kept so TearDown can put back the sources that the four overrides below replace.
        mOldSources = AutoInsert();
        AutoInsert().RandomRiddle = [] { return QStringLiteral("Which river flows through Paris?"); };
        AutoInsert().RandomQuotation = [] { return QStringLiteral("Not all those who wander are lost."); };
        AutoInsert().RandomCustomQuote = [] { return QStringLiteral("Look closely."); };
        AutoInsert().Today = [] { return QDate(2026, 3, 5); };
        prepareMap(QStringLiteral("WLMEWorld.mw0"),
                   {kLayerCoastlines, kLayerRivers, kLayerInternational, kLayerLatLong});
        // Each request is recorded in `dialogs` even when unanswered; answers are taken front
        // first, so two pushed paths answer two dialogs in that order.
        mOldDialogs = SetFileDialogHandler([this](const FileDialogRequest &r) {
            dialogs.push_back(r);
            if (answers.empty())
                return QString();
            const QString a = answers.front();
            answers.pop_front();
            return a;
        });
        showMainWindow();
    }
    void TearDown() override
    {
        // No question may hold up the end of a test.
        const BoxHandler old = SetMessageBoxHandler([](const BoxRequest &) { return BoxAnswer::No; });
        // The reset must come before the old handler returns, so any question asked while windows
        // close gets No.
        window.reset();
        SetMessageBoxHandler(old);
        SetFileDialogHandler(mOldDialogs);
        AutoInsert() = mOldSources;
        PendingOpen() = OpenRequests();
        ResetWorksheetGlobals();
    }

    frmMap *newWorksheet()
    {
        // A null result only marks the test failed; the caller still gets null back.
        frmMap *w = OpenMapWorksheet(kWorldEntry, mapPath, QFileInfo(mapPath).size());
        EXPECT_NE(w, nullptr);
        return w;
    }

    QString file(const QString &name) const { return dir.filePath(name); }

    QList<QMdiSubWindow *> windows() const
    {
        // Creation order keeps index 0 the oldest window, whichever one is active.
        return window->workspace()->subWindowList(QMdiArea::CreationOrder);
    }

    // Texts of the message boxes shown so far.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const BoxRequest &b : boxes.boxes)
            out << b.text;
        return out;
    }

    QTemporaryDir dir;
    BoxRecorder boxes;
    std::vector<FileDialogRequest> dialogs;
    std::deque<QString> answers; // paths the dialogs answer, in turn; none = Cancel

private:
    AutoInsertSources mOldSources;
    FileDialogHandler mOldDialogs;
};

} // namespace kartavel::test
