// Not a test: the start page for screenshots under a virtual display.
//
//     start_page_demo <program folder> [recent N] [search TEXT]
//
// "recent N" first makes N worksheets from the shelf, saves each into a
// temporary folder as a teacher would (Save As: the recent list and the
// page picture), and closes them, so the page shows them as recent.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "files/saved_worksheet.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_window.h"
#include "shell/ready_shelf.h"
#include "shell/start_page.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "worksheet/worksheet.h"

using namespace kartavel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        // Without a program folder there is nothing to show, so the demo exits with code 2.
        qWarning("usage: start_page_demo <program folder> [recent N] [search TEXT]");
        return 2;
    }
    // The demo uses a settings root of its own, separate from the program's.
    SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2 Start Demo"));
    // Every message box is answered with Ok without being shown, so a screenshot run never stops
    // on a dialog.
    SetMessageBoxHandler([](const BoxRequest &) { return BoxAnswer::Ok; });
    // All recent-file entries are blanked, so the page lists only the worksheets this run saves.
    for (int i = 0; i < kMRUSize; ++i)
        WriteTextSetting(key::kMRU, QStringLiteral("FileName%1").arg(i), QString());
    MainWindow window;
    window.menus()->setProperty("programFolder", args[1]);
    window.setGeometry(QApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    MainMenus::LoadSteps steps;
    steps.programFolder = args[1];
    steps.userDataFolder = QDir::tempPath();
    window.menus()->LoadSequence(steps);
    StartPage *page = window.startPage();
    page->refresh();

    QTemporaryDir folder;
    // The count follows the word "recent". It is 0 when the word is absent or the value is not a
    // number; index 0 is the program itself, hence the test for > 0.
    const int recent = args.indexOf(QStringLiteral("recent")) > 0
                           ? args.value(args.indexOf(QStringLiteral("recent")) + 1).toInt()
                           : 0;
    const QStringList names{QStringLiteral("Period 3 - Africa Quiz"), QStringLiteral("Midwest States Review"),
                            QStringLiteral("Europe Capitals Test")};
    const QStringList picks{QStringLiteral("Africa - Countries"),
                            QStringLiteral("United States - Midwest States"),
                            QStringLiteral("Europe - Capitals")};
    // At most three worksheets are made, since only three names and picks exist.
    for (int i = 0; i < recent && i < 3; ++i) {
        for (int k = 0; k < page->readyEntries().size(); ++k)
            if (page->readyEntries()[k].file == picks[i])
                page->openReady(k);
        QApplication::processEvents();
        frmMap *w = ActiveMapWindow();
        // If the pick was not found on the shelf, no map window opened, and that worksheet is
        // skipped.
        if (!w)
            continue;
        const QString path = folder.filePath(names[i] + QStringLiteral(".mw1"));
        // Saving as Save As does writes the worksheet pair, records the path, writes the recent
        // picture and adds the file to the recent list.
        WriteWorksheetPair(w->ws(), w, path);
        w->ws().mstrSavedWorksheetPath = path;
        WriteRecentPicture(w->ws(), path);
        window.menus()->RecordRecentFile(path);
        // The worksheets are closed so the page shows them as recent files rather than open
        // windows.
        window.workspace()->closeAllSubWindows();
        QApplication::processEvents();
    }
    page->refresh();
    // The text after "search" goes into the ready-map filter before the page is shown.
    if (const int at = int(args.indexOf(QStringLiteral("search"))); at > 0)
        page->txtFindReady->setText(args.value(at + 1));
    page->txtFindMap->setFocus();
    return app.exec();
}
