#include "shell/main_window.h"

#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

#include <QCloseEvent>
#include <QLineEdit>

#include "content/riddles.h"
#include "shell/worksheet_files.h"
#include "shell/unsaved_changes.h"
#include "layout/header_picture.h"
#include "shell/open_requests.h"
#include "help/help_system.h"
#include "layout/worksheet_setup.h"
#include "shell/preference_dialogs.h"
#include "shell/tips_dialog.h"
#include "util/error_reporting.h"
#include "printing/map_export.h"
#include "printing/print_commands.h"
#include "printing/web_quiz_commands.h"
#include "printing/print_options_dialog.h"
#include "printing/print_rendering.h"
#include "shell/main_menus.h"
#include "layout/version_b.h"
#include "shell/version_b_window.h"
#include "shell/startup.h"
#include "shell/start_page.h"
#include "worksheet/place_marking.h"
#include "shell/splash.h"
#include "util/utilities.h"
#include "worksheet/worksheet_globals.h"
#include "shell/map_window.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace kartavel {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), mWorkspace(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(kAppTitle);
    setWindowIcon(ProgramIcon());
    mWorkspace->setObjectName(QStringLiteral("workspace"));
    mWorkspace->setBackground(palette().brush(QPalette::Dark));
    mWorkspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mWorkspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mWorkspace);

    // The size it takes when the user restores it from maximised (and where
    // no window manager maximises it).
    if (const QScreen *s = screen()) {
        QRect normal(QPoint(0, 0), s->availableGeometry().size() * 0.8);
        normal.moveCenter(s->availableGeometry().center());
        setGeometry(normal);
    }

    // The current sub-window stays set while another program has the focus,
    // unlike the active one: a worksheet is open all the same.
    SetActiveWorksheetQuery([workspace = mWorkspace] { return workspace->currentSubWindow() != nullptr; });

    SetWorksheetArea(mWorkspace);
    mMenus = new MainMenus(this, mWorkspace);
    SetMenus(mMenus);
    InstallWorksheetFiles();
    installDialogCommands();
    InstallPrintingCommands();
    // Cancel in an error report asks about unsaved work before it ends anything.
    mOldTerminate = InstallReportCancelQuit();

    // The start page lies over the work area while it holds no window.
    mStartPage = new StartPage(mMenus, mWorkspace);
    mWorkspace->installEventFilter(this);
    mWorkspace->viewport()->installEventFilter(this);
    connect(mWorkspace, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        // A new worksheet made from a library map counts as a use of that map.
        if (sub && !sub->property("kartavelMapCounted").toBool()) {
            sub->setProperty("kartavelMapCounted", true);
            if (auto *w = qobject_cast<frmMap *>(sub->widget());
                w && w->ws().mstrSavedWorksheetPath.isEmpty())
                CountMapUse(LibraryMapName(w->ws()));
        }
        updateStartPage();
    });
    updateStartPage();
}

void MainWindow::updateStartPage()
{
    if (!mStartPage)
        return;
    const bool none = mWorkspace->subWindowList().isEmpty();
    mStartPage->setGeometry(mWorkspace->rect());
    if (none && mStartPage->isHidden()) {
        mStartPage->refresh();
        mStartPage->show();
        mStartPage->raise();
        if (isActiveWindow())
            mStartPage->txtFindMap->setFocus();
    } else if (!none && !mStartPage->isHidden()) {
        mStartPage->hide();
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWorkspace && event->type() == QEvent::Resize && mStartPage)
        mStartPage->setGeometry(mWorkspace->rect());
    if (watched == mWorkspace->viewport() &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
        // The window list changes after the event; look once it has.
        QMetaObject::invokeMethod(this, &MainWindow::updateStartPage, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::InstallWorksheetFiles()
{
    // Every open request (menu, toolbar, recent list, command line, a
    // second start) goes through the menu command, which explains a file
    // that cannot be read.
    mMenus->setCommand(ShellCommand::Open, [menus = QPointer<MainMenus>(mMenus)] {
        const std::optional<QString> path = TakeOpenRequest();
        // A library map is no saved worksheet: it starts a new one of that map.
        if (path && IsMapFilePath(*path))
            OpenMapFileWorksheet(*path);
        else
            // The open dialog offers the sample worksheets beside its usual places.
            OpenWorksheet(path, menus ? menus->programFolder() + QStringLiteral("/Samples") : QString());
    });
    // Each save leaves a small picture of the page for the start page's
    // recent worksheets (in the user's data folder).
    mMenus->setCommand(ShellCommand::Save, [] {
        if (SaveWs())
            if (Worksheet *ws = gfrmActiveWorksheet())
                WriteRecentPicture(*ws, ws->mstrSavedWorksheetPath);
    });
    mMenus->setCommand(ShellCommand::SaveAs, [] {
        if (const std::optional<QString> path = SaveWorksheet())
            if (Worksheet *ws = gfrmActiveWorksheet())
                WriteRecentPicture(*ws, *path);
    });
    SetOpenWorksheetHandler([menus = QPointer<MainMenus>(mMenus)] {
        if (menus)
            menus->FileOpen();
    });
    SetRecentFileRecorder([menus = QPointer<MainMenus>(mMenus)](const QString &path) {
        if (menus)
            menus->RecordRecentFile(path);
    });
    SetupSteps().ApplyWorksheetRecord = ApplyOpenedRecord;
    if (!SetupSteps().SetupPictureForSavedWorksheet)
        SetupSteps().SetupPictureForSavedWorksheet = [](Worksheet &ws) {
            SetupPictureForSavedWorksheet(ws, ws.mstrPicturePath);
        };
    WatchWorksheetArea(mWorkspace);
}

void MainWindow::installDialogCommands()
{
    mMenus->setCommand(ShellCommand::Preferences, [this] { frmOptions(this).exec(); });
    mMenus->setCommand(ShellCommand::Copyright, [this] { frmCopyright(this).exec(); });
    mMenus->setCommand(ShellCommand::About, [this] { frmAbout(this).exec(); });
    mMenus->setCommand(ShellCommand::Tips, [this] { ShowTips(this); });
    if (help::HelpAvailable()) {
        mMenus->setCommand(ShellCommand::HelpContents, [] { help::ShowContents(); });
        mMenus->setCommand(ShellCommand::HelpIndex, [] { help::ShowIndex(); });
        mMenus->setCommand(ShellCommand::HelpSearch, [] { help::ShowSearch(); });
        mMenus->setCommand(ShellCommand::HelpQuickMap, [] { help::ShowTopic(help::kTopicQuickMap); });
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The tips belong to the window as it was; a resize puts them away.
    if (frmTips *tips = OpenTips(); tips && tips->isVisible() && tips->settled())
        tips->close();
}

void MainWindow::InstallPrintingCommands()
{
    const auto active = [] { return gfrmActiveWorksheet(); };
    mMenus->setCommand(ShellCommand::Print, [this] { ShowPrintOptions(this); });
    mMenus->setCommand(ShellCommand::PrintPreview, [this, active] { ShowPrintPreview(active(), this); });
    mMenus->setCommand(ShellCommand::ExportPdf, [this, active] { ExportPdfCommand(active(), this); });
    mMenus->setCommand(ShellCommand::VersionB, [active] { MakeVersionBCommand(active()); });
    // "Make Version B" needs auto numbers on the active worksheet's map.
    if (QAction *versionB = mMenus->action(QStringLiteral("mnuVersionB")))
        connect(mMenus->mnuFile, &QMenu::aboutToShow, versionB, [versionB, active] {
            const bool numbers = active() && HasAutoNumbers(*active());
            versionB->setEnabled(numbers);
            versionB->setToolTip(numbers
                                     ? QStringLiteral("Opens a copy of the worksheet with its auto numbers "
                                                      "and their place names dealt out anew.")
                                     : kVersionBDisabledTip);
        });
    mMenus->setCommand(ShellCommand::ExportForm,
                       [this, active] { ExportFillablePdfCommand(active(), this); });
    mMenus->setCommand(ShellCommand::ExportQuiz, [this, active] { ExportWebQuizCommand(active(), this); });
    const std::pair<ShellCommand, MapExportFormat> exports[] = {
        {ShellCommand::ExportBitmap, MapExportFormat::Bmp}, {ShellCommand::ExportWmf, MapExportFormat::Wmf},
        {ShellCommand::ExportPng, MapExportFormat::Png},    {ShellCommand::ExportSvg, MapExportFormat::Svg},
        {ShellCommand::ExportMapPdf, MapExportFormat::Pdf},
    };
    for (const auto &[command, format] : exports)
        mMenus->setCommand(command, [this, active, format = format] { ExportMap(active(), this, format); });
}

MainWindow::~MainWindow()
{
    // The work area goes only after this part of the window: its last signals and
    // events (the sub-windows closing) must not reach a main window half gone.
    mWorkspace->removeEventFilter(this);
    mWorkspace->viewport()->removeEventFilter(this);
    disconnect(mWorkspace, nullptr, this, nullptr);
    SetTerminateHandler(mOldTerminate);
    SetActiveWorksheetQuery({});
    if (Menus() == mMenus)
        SetMenus(nullptr);
    if (WorksheetArea() == mWorkspace)
        SetWorksheetArea(nullptr);
}

void MainWindow::Load(bool openCommandLineFile)
{
    MainMenus::LoadSteps steps;
    steps.userDataFolder = UserDataFolder();
    steps.programFolder = ProgramFolder();
    steps.openCustomQuotes = [] { OpenCustomQuotes(UserDataFolder()); };
    // New worksheets draw their header riddle or quotation from these.
    AutoInsert().RandomRiddle = RandomRiddle;
    AutoInsert().RandomQuotation = RandomQuotation;
    AutoInsert().RandomCustomQuote = RandomCustomQuote;
    if (const QString line = CommandLineText(); openCommandLineFile && !line.isEmpty())
        steps.commandLineFile = CommandLineFile(line);
    mMenus->LoadSequence(steps);
    // The recent worksheets are known now.
    if (mStartPage && !mStartPage->isHidden())
        mStartPage->refresh();
}

void MainWindow::OpenCommandLineFile()
{
    if (const QString line = CommandLineText(); !line.isEmpty())
        mMenus->OpenCommandLineFile(CommandLineFile(line));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Unsaved worksheets are asked about first; Cancel keeps everything open.
    if (!ConfirmCloseAll()) {
        event->ignore();
        return;
    }
    mWorkspace->closeAllSubWindows();
    event->accept();
}

} // namespace kartavel
