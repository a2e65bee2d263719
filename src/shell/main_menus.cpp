/*
 * Builds the main window's menu bar and toolbar and routes their commands; it also holds the
 * start-up sequence, the recent-file list and a few file helpers. MainMenus keeps one optional
 * handler per ShellCommand. Items made by commandAction, the fixed File items and the toolbar
 * buttons are enabled only while their handler is set, and setCommand re-evaluates those states at
 * once. The recent-file list passes through the shared MRUList buffer and the settings store: each
 * reader fills the buffer from settings, works on it, then clears it. LoadSequence runs its
 * numbered steps in order under the error scope "Load", and ends by opening a file given on the
 * command line.
 */
#include "shell/main_menus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "layout/header_footer_editor.h"
#include "printing/print_options_dialog.h"
#include "shell/unsaved_changes.h"
#include "settings/settings_store.h"
#include "util/error_reporting.h"
#include "shell/map_selection.h"
#include "shell/open_requests.h"
#include "shell/startup.h"
#include "util/files_and_paths.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "shell/map_window.h"
#include "shell/window_arrangement.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {
namespace {
const QString kModule = QStringLiteral("frmMenu");
// The MainMenus object that Menus() answers; it changes only through SetMenus and is null until
// SetMenus is called.
MainMenus *gMenus = nullptr;

// Settings value names of the recent list: index 0, "FileName0", holds the newest entry.
QString MRUName(int i)
{
    return QStringLiteral("FileName%1").arg(i);
}

// The desktop's keys for a standard command; where it has none (several
// desktops give Save As no key at all), the key the Help lists for it.
QList<QKeySequence> StandardKeysOr(QKeySequence::StandardKey command, const QKeySequence &fallback)
{
    const QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    return keys.isEmpty() ? QList<QKeySequence>{fallback} : keys;
}

// Toolbar pictures, drawn here so that they look the same on every desktop.
QIcon ToolIcon(const QString &key)
{
    // Each picture is 32 by 32, the icon size buildToolbar sets; the colours and shapes are fixed,
    // not taken from the desktop theme.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(50, 50, 50), 1.5);
    p.setPen(outline);
    if (key == QLatin1String("Open")) {
        p.setBrush(QColor(222, 178, 70));
        p.drawRect(QRectF(3, 9, 22, 17));
        p.setBrush(QColor(246, 210, 110));
        p.drawPolygon(QPolygonF{QPointF(8, 15), QPointF(30, 15), QPointF(25, 26), QPointF(3, 26)});
    } else if (key == QLatin1String("Save")) {
        p.setBrush(QColor(70, 100, 170));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(8, 18, 16, 10));
    } else if (key == QLatin1String("Print")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(160, 160, 160));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 10));
        p.drawLine(QPointF(11, 23), QPointF(21, 23));
        p.drawLine(QPointF(11, 26), QPointF(19, 26));
    } else if (key == QLatin1String("Header")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 2, 20, 28));
        p.setPen(QPen(QColor(40, 60, 160), 2));
        p.drawLine(QPointF(9, 7), QPointF(23, 7));
        p.drawLine(QPointF(9, 11), QPointF(19, 11));
        p.drawLine(QPointF(9, 25), QPointF(23, 25));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.drawRect(QRectF(9, 14, 14, 8));
    } else { // World
        // Any key not matched above draws the globe, which the World button uses.
        p.setBrush(QColor(120, 180, 235));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setBrush(QColor(110, 180, 90));
        p.setPen(QPen(QColor(40, 100, 40), 1));
        QPainterPath land;
        land.moveTo(9, 8);
        land.cubicTo(14, 6, 16, 12, 13, 15);
        land.cubicTo(11, 18, 14, 22, 11, 26);
        land.cubicTo(7, 22, 5, 14, 9, 8);
        p.drawPath(land);
        QPainterPath land2;
        land2.moveTo(18, 7);
        land2.cubicTo(24, 8, 27, 13, 24, 17);
        land2.cubicTo(21, 20, 22, 24, 19, 22);
        land2.cubicTo(17, 17, 16, 11, 18, 7);
        p.drawPath(land2);
        p.setPen(QPen(QColor(50, 50, 50), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 26, 26));
    }
    return QIcon(pm);
}

// A widget that is never shown and holds the program's font list. It is built on first use and
// held by a static guarded pointer. It is deleted when the application is about to quit, after
// which a later call would build a new, empty one.
QWidget *HiddenFontsForm()
{
    static QPointer<QWidget> form;
    if (!form) {
        form = new QWidget;
        form->setObjectName(QStringLiteral("frmFonts"));
        auto *combo = new QComboBox(form);
        combo->setObjectName(QStringLiteral("cboFonts"));
        // Editable, so the edit text ChooseDefaultFont sets is what currentText answers; NoInsert
        // keeps typed text from becoming a list item.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, &QObject::deleteLater);
    }
    return form;
}
} // namespace

MainMenus *Menus()
{
    return gMenus;
}

void SetMenus(MainMenus *menus)
{
    gMenus = menus;
}

// Looked up by object name inside the hidden form, which always creates the combo together with
// the form.
QComboBox &FontList()
{
    return *HiddenFontsForm()->findChild<QComboBox *>(QStringLiteral("cboFonts"));
}

// Answers whatever ChooseDefaultFont left as the edit text during load step 10.
QString DefaultFontName()
{
    return FontList().currentText();
}

void ChooseDefaultFont(QComboBox &combo)
{
    // Arial, else Times New Roman; where neither is installed, the face
    // with its metrics stands in for it (Liberation Sans, Liberation Serif).
    for (const QString &name : {QStringLiteral("Arial"), QStringLiteral("Times New Roman")}) {
        for (const QString &candidate : {name, MetricCompatibleFamily(name)}) {
            // The match is exact and case-sensitive, so "arial" would not count as Arial.
            const int i = combo.findText(candidate, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (i >= 0) {
                combo.setCurrentIndex(i);
                combo.setEditText(candidate);
                return;
            }
        }
    }
    // With no preferred face installed, the first listed font is chosen; a list with no fonts at
    // all is reported through Raise.
    if (combo.count() == 0)
        Raise(err::kInvalidProcedureCall, QStringLiteral("No fonts are installed"));
    combo.setCurrentIndex(0);
    combo.setEditText(combo.itemText(0));
}

void CleanMRUList(MRUListData &list)
{
    int i = 0;
    // A slot naming a missing file is removed by shifting the later slots up one and clearing the
    // last. The same index is then checked again, since a new entry has moved into it. Example
    // with [a, gone, b]: b moves to slot 1, which is tested next.
    while (i < kMRUSize) {
        if (!list[i].isEmpty() && !FileExists(list[i])) {
            for (int j = i; j < kMRUSize - 1; ++j)
                list[j] = list[j + 1];
            list[kMRUSize - 1].clear();
            continue; // look at the same place again
        }
        ++i;
    }
    // Entries that were empty in the middle move to the end as well.
    std::stable_partition(list.begin(), list.end(), [](const QString &s) { return !s.isEmpty(); });
}

bool CopyFile(const QString &source, const QString &destination)
{
    // Every failure is turned into a KartavelError and shown by ShowHelperError under "CopyFile";
    // callers only see false.
    try {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw KartavelError(FromFileError(in.error(), source));
        QFile out(destination);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw KartavelError(FromFileError(out.error(), destination));
        const qint64 length = in.size();
        constexpr qint64 kBlock = 4096;
        // Copies in 4096-byte blocks up to the size the source had when it was opened.
        for (qint64 done = 0; done < length;) {
            const QByteArray block = in.read(qMin(kBlock, length - done));
            // An empty read before that length means the source ended early or could not be read.
            if (block.isEmpty())
                throw KartavelError(FromFileError(QFileDevice::ReadError, source));
            if (out.write(block) != block.size())
                throw KartavelError(FromFileError(QFileDevice::WriteError, destination));
            done += block.size();
        }
        // Flushed so that a failed final write still answers false instead of being lost when the
        // file closes.
        if (!out.flush())
            throw KartavelError(FromFileError(QFileDevice::WriteError, destination));
        return true;
    } catch (const KartavelError &e) {
        ShowHelperError(QStringLiteral("CopyFile"), e.error().number, e.error().description);
        return false;
    }
}

void CreateEmptyFile(const QString &path)
{
    const QFileInfo fi(path);
    // Only the last missing folder level can be created this way, since mkdir does not make parent
    // folders.
    QDir().mkdir(fi.absolutePath()); // one level only; failures are skipped
    QFile f(path);
    // Opening for writing creates the file, or truncates one that already exists.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

void CheckDataFiles(const QString &userDataFolder, const QString &programFolder)
{
    ErrorScope es(kModule, QStringLiteral("CheckDataFiles"));
    if (userDataFolder.isEmpty())
        return; // no data folder at all: nothing to copy into
    const QString destination = userDataFolder + QStringLiteral("/customqt.txt");
    // The starter list is copied onto a missing path only: whatever else is
    // there (a pipe, a link, a device) is left to the reader to refuse.
    const QFileInfo there(destination);
    if (FileExists(destination) || there.exists() || there.isSymLink())
        return;
    const QString source = programFolder + QStringLiteral("/customqt.txt");
    // If the installation has no starter list, an empty one is created there first so the copy has
    // a source to read.
    es.step(2, [&] {
        if (!FileExists(source))
            CreateEmptyFile(source);
    });
    es.step(3, [&] {
        // Permissions change only after a successful copy; a failed copy has already been shown by
        // CopyFile.
        if (CopyFile(source, destination)) {
            // A read-only starter file from the installation must become writable.
            QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadOwner);
        }
    });
}

void StartDoc(const QString &document)
{
    // fromUserInput turns a plain path into a file URL and keeps a web address as a link, so
    // either one opens in the desktop's handler.
    QDesktopServices::openUrl(QUrl::fromUserInput(document));
}

// ---------------------------------------------------------------- MainMenus

MainMenus::MainMenus(QMainWindow *window, QMdiArea *area) : QObject(window), mWindow(window), mArea(area)
{
    setObjectName(QStringLiteral("MainMenus"));
    // The menus and toolbar must exist before updateCommandStates, which reads mnuOpen, the other
    // File items and Toolbar1.
    buildMenus();
    buildToolbar();
    // Header and footer is the only command wired here; every other command stays disabled until a
    // handler is given through setCommand.
    setCommand(ShellCommand::HeaderFooter, [this] { ShowHeaderFooterEditor(); });
    updateCommandStates();
    // The states are re-evaluated each time another worksheet window becomes active.
    connect(mArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) { updateCommandStates(); });
}

QAction *MainMenus::commandAction(QMenu *menu, const QString &name, const QString &text, ShellCommand command)
{
    // Items made here are enabled from their ShellCommand by updateCommandStates; they trigger
    // run, which does nothing while no handler is set.
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    mCommandActions.push_back({a, command});
    connect(a, &QAction::triggered, this, [this, command] { run(command); });
    return a;
}

void MainMenus::buildMenus()
{
    QMenuBar *bar = mWindow->menuBar();

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuNew = mnuFile->addAction(QStringLiteral("&New"), this, &MainMenus::ShowMapSelection);
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuNew->setShortcuts(StandardKeysOr(QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N)));
    mnuFile->addSeparator();
    mnuOpen = mnuFile->addAction(QStringLiteral("&Open..."), this, &MainMenus::FileOpen);
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuOpen->setShortcuts(StandardKeysOr(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    mnuReopen = mnuFile->addMenu(QStringLiteral("&Reopen"));
    mnuReopen->setObjectName(QStringLiteral("mnuReopen"));
    // Reopen starts with a single empty, disabled item; LoadRecentFiles and RecordRecentFile fill
    // it in.
    ensureMRUItem(0);
    mnuFile->addSeparator();
    // The menu's Save passes false as the toolbar flag; the toolbar button passes true.
    mnuSave = mnuFile->addAction(QStringLiteral("&Save"), this, [this] { FileSave(false, false); });
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuSave->setShortcuts(StandardKeysOr(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)));
    mnuSaveAs = mnuFile->addAction(QStringLiteral("Save &As..."), this, [this] { FileSave(false, true); });
    mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));
    mnuSaveAs->setShortcuts(
        StandardKeysOr(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    commandAction(mnuFile, QStringLiteral("mnuVersionB"), QStringLiteral("Make &Version B"),
                  ShellCommand::VersionB);
    mnuFile->setToolTipsVisible(true); // says why "Make Version B" is disabled
    mnuFile->addSeparator();
    mnuExport = mnuFile->addMenu(QStringLiteral("&Export As"));
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    mnuExportBitmap = commandAction(mnuExport, QStringLiteral("mnuExportBitmap"),
                                    QStringLiteral("&Bitmap (*.bmp)..."), ShellCommand::ExportBitmap);
    mnuExportWmf = commandAction(mnuExport, QStringLiteral("mnuExportWmf"),
                                 QStringLiteral("&Windows Meta File (*.wmf)..."), ShellCommand::ExportWmf);
    mnuExportPng = commandAction(mnuExport, QStringLiteral("mnuExportPng"),
                                 QStringLiteral("P&NG Picture (*.png)..."), ShellCommand::ExportPng);
    mnuExportSvg = commandAction(mnuExport, QStringLiteral("mnuExportSvg"),
                                 QStringLiteral("&SVG Drawing (*.svg)..."), ShellCommand::ExportSvg);
    mnuExportMapPdf = commandAction(mnuExport, QStringLiteral("mnuExportMapPdf"),
                                    QStringLiteral("&PDF Document (*.pdf)..."), ShellCommand::ExportMapPdf);
    mnuFile->addSeparator();
    mnuClose = mnuFile->addAction(QStringLiteral("&Close"), this, &MainMenus::FileClose);
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    mnuClose->setShortcuts(StandardKeysOr(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)));
    mnuFile->addSeparator();
    mnuPrint = mnuFile->addAction(QStringLiteral("&Print..."), this, &MainMenus::FilePrint);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrint->setShortcuts(StandardKeysOr(QKeySequence::Print, QKeySequence(Qt::CTRL | Qt::Key_P)));
    mnuPrintPreview = commandAction(mnuFile, QStringLiteral("mnuPrintPreview"),
                                    QStringLiteral("Print Previe&w..."), ShellCommand::PrintPreview);
    mnuExportPdf = commandAction(mnuFile, QStringLiteral("mnuExportPdf"), QStringLiteral("Export as P&DF..."),
                                 ShellCommand::ExportPdf);
    mnuExportFillablePdf =
        commandAction(mnuFile, QStringLiteral("mnuExportFillablePdf"),
                      QStringLiteral("Export as &Fillable PDF..."), ShellCommand::ExportForm);
    mnuExportWebQuiz = commandAction(mnuFile, QStringLiteral("mnuExportWebQuiz"),
                                     QStringLiteral("Export as Web &Quiz..."), ShellCommand::ExportQuiz);
    mnuPrinterSetup = mnuFile->addAction(QStringLiteral("Printer Set&up..."), this, &MainMenus::PrinterSetup);
    mnuPrinterSetup->setObjectName(QStringLiteral("mnuPrinterSetup"));
    mnuFile->addSeparator();
    // Ends at once, once the user has answered for any unsaved worksheet:
    // no window is asked to close.
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit Program"), qApp, [] {
        if (ConfirmCloseAll())
            QCoreApplication::exit(0);
    });
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuExit->setShortcuts(StandardKeysOr(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuMapSelection =
        mnuTools->addAction(QStringLiteral("&Map Selection Menu..."), this, &MainMenus::ShowMapSelection);
    mnuMapSelection->setObjectName(QStringLiteral("mnuMapSelection"));
    mnuTools->addSeparator();
    mnuHeaderFooter =
        commandAction(mnuTools, QStringLiteral("mnuHeaderFooter"),
                      QStringLiteral("&Customize the Header and Footer..."), ShellCommand::HeaderFooter);
    mnuTools->addSeparator();
    mnuPreferences = commandAction(mnuTools, QStringLiteral("mnuPreferences"),
                                   QStringLiteral("&Preferences..."), ShellCommand::Preferences);
    mnuCopyright = commandAction(mnuTools, QStringLiteral("mnuCopyright"),
                                 QStringLiteral("&Edit Copyright..."), ShellCommand::Copyright);
    mnuCopyright->setVisible(false); // shown by the load sequence

    mnuWindow = bar->addMenu(QStringLiteral("&Window"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    // The numbered window list is inserted above this separator each time the menu opens, and the
    // separator is hidden while the list is empty.
    mWindowListSeparator = mnuWindow->addSeparator();
    mnuCascade = mnuWindow->addAction(QStringLiteral("&Cascade"), this, [this] { CascadeWindows(*mArea); });
    mnuCascade->setObjectName(QStringLiteral("mnuCascade"));
    mnuTile = mnuWindow->addAction(QStringLiteral("&Tile"), this, [this] { TileWindows(*mArea); });
    mnuTile->setObjectName(QStringLiteral("mnuTile"));
    connect(mnuWindow, &QMenu::aboutToShow, this, &MainMenus::rebuildWindowMenu);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = commandAction(mnuHelp, QStringLiteral("mnuContents"), QStringLiteral("&Contents..."),
                                ShellCommand::HelpContents);
    mnuContents->setShortcuts(StandardKeysOr(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
    mnuIndex = commandAction(mnuHelp, QStringLiteral("mnuIndex"), QStringLiteral("&Index..."),
                             ShellCommand::HelpIndex);
    mnuSearch = commandAction(mnuHelp, QStringLiteral("mnuSearch"), QStringLiteral("&Search..."),
                              ShellCommand::HelpSearch);
    mnuQuickMap = commandAction(mnuHelp, QStringLiteral("mnuQuickMap"),
                                QStringLiteral("The &Quick Map Overview..."), ShellCommand::HelpQuickMap);
    mnuHelp->addSeparator();
    mnuTips =
        commandAction(mnuHelp, QStringLiteral("mnuTips"), QStringLiteral("&Tips..."), ShellCommand::Tips);
    mnuHelp->addSeparator();
    mnuAbout = commandAction(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("&About Kartavel 2"),
                             ShellCommand::About);
}

void MainMenus::buildToolbar()
{
    // Reuses a toolbar named "Toolbar1" if the window already has one; otherwise a new one is
    // created at the top.
    Toolbar1 = mWindow->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    if (!Toolbar1) {
        Toolbar1 = new QToolBar(mWindow);
        Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
        mWindow->addToolBar(Qt::TopToolBarArea, Toolbar1);
    }
    Toolbar1->setWindowTitle(QStringLiteral("Toolbar"));
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    // The buttons say what they do.
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Button {
        const char *key;
        const char *tip;
        std::function<void()> act;
    };
    const Button buttons[] = {
        {"Open", "Open Worksheet", [this] { FileOpen(); }},
        {"Save", "Save Worksheet", [this] { FileSave(true, false); }},
        {"Print", "Print Worksheet", [this] { FilePrint(); }},
        {"Header", "Customize the Header and Footer", [this] { run(ShellCommand::HeaderFooter); }},
        {"World", "Map Selection Menu", [this] { ShowMapSelection(); }},
    };
    // Each new button is inserted before what the toolbar held at first, so the buttons keep the
    // order listed and come before any earlier actions. When the toolbar was empty, first is null
    // and each insert appends.
    QAction *first = Toolbar1->actions().value(0);
    for (const Button &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        auto *a = new QAction(ToolIcon(key), QString::fromLatin1(b.tip), Toolbar1);
        a->setObjectName(QStringLiteral("tb") + key);
        // updateCommandStates matches this key to decide which command enables the button.
        a->setData(key);
        a->setToolTip(QString::fromLatin1(b.tip));
        Toolbar1->insertAction(first, a);
        auto act = b.act;
        connect(a, &QAction::triggered, this, [this, act] {
            // A toolbar button never shows an error of its own.
            try {
                // The active map's drawing tools are let go before any button acts.
                ReleaseWorksheetTools();
                // Every exception is swallowed here, whatever its type.
                act();
            } catch (...) {
            }
        });
    }
}

QAction *MainMenus::action(const QString &objectName) const
{
    // Returns the first of the window's descendant actions with that object name, or null when
    // there is none.
    for (QAction *a : mWindow->findChildren<QAction *>(objectName))
        return a;
    return nullptr;
}

void MainMenus::ShowHeaderFooterEditor()
{
    // Released when closed: every opening starts again from the settings store.
    frmHeaderFooter editor(mWindow, UserDataFolder());
    // Called when the editor applies its header to the worksheet: the active map window is told
    // its page changed, and the worksheet's modified mark is refreshed.
    editor.worksheetApplied = [] {
        Worksheet *ws = gfrmActiveWorksheet();
        if (frmMap *window = WindowOf(ws))
            window->pageChanged();
        // A new header is a change to save.
        if (ws)
            RefreshModifiedMark(*ws);
    };
    // Runs modally; the editor is destroyed when this method returns.
    editor.exec();
}

void MainMenus::setCommand(ShellCommand command, std::function<void()> action)
{
    // Setting a handler, or clearing one with an empty function, re-enables or disables its items
    // immediately.
    mCommands[size_t(command)] = std::move(action);
    updateCommandStates();
}

bool MainMenus::hasCommand(ShellCommand command) const
{
    return bool(mCommands[size_t(command)]);
}

void MainMenus::run(ShellCommand command)
{
    // Nothing happens without a handler; an exception from the handler passes to the caller.
    if (hasCommand(command))
        mCommands[size_t(command)]();
}

void MainMenus::updateCommandStates()
{
    for (const auto &[a, command] : std::as_const(mCommandActions))
        a->setEnabled(hasCommand(command));
    // Reopen follows Open, because choosing a recent file goes through FileOpen.
    const bool canOpen = hasCommand(ShellCommand::Open);
    mnuOpen->setEnabled(canOpen);
    mnuReopen->setEnabled(canOpen);
    mnuSave->setEnabled(hasCommand(ShellCommand::Save));
    mnuSaveAs->setEnabled(hasCommand(ShellCommand::SaveAs));
    // The Export As submenu is enabled while any one of its five export commands has a handler.
    mnuExport->setEnabled(hasCommand(ShellCommand::ExportBitmap) || hasCommand(ShellCommand::ExportWmf) ||
                          hasCommand(ShellCommand::ExportPng) || hasCommand(ShellCommand::ExportSvg) ||
                          hasCommand(ShellCommand::ExportMapPdf));
    mnuPrint->setEnabled(hasCommand(ShellCommand::Print));
    // Only the Open, Save, Print and Header buttons are touched here; the World button keeps its
    // enabled state.
    for (QAction *a : Toolbar1->actions()) {
        const QString key = a->data().toString();
        if (key == QLatin1String("Open"))
            a->setEnabled(canOpen);
        else if (key == QLatin1String("Save"))
            a->setEnabled(hasCommand(ShellCommand::Save));
        else if (key == QLatin1String("Print"))
            a->setEnabled(hasCommand(ShellCommand::Print));
        else if (key == QLatin1String("Header"))
            a->setEnabled(hasCommand(ShellCommand::HeaderFooter));
    }
    // A recent-file item with no text stays disabled.
    for (QAction *a : std::as_const(mnuMRU))
        a->setEnabled(!a->text().isEmpty());
}

void MainMenus::rebuildWindowMenu()
{
    // Items from the previous opening, marked by the "windowListItem" property, are removed before
    // the list is rebuilt.
    for (QAction *a : mnuWindow->actions()) {
        if (a->property("windowListItem").toBool()) {
            mnuWindow->removeAction(a);
            a->deleteLater();
        }
    }
    const QList<QMdiSubWindow *> windows = mArea->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    for (QMdiSubWindow *w : windows) {
        // Hidden windows are skipped and take no number.
        if (!w->isVisible())
            continue;
        ++n;
        // Digits 1 to 9 are the list's access keys; a tenth window gets
        // none rather than repeat the 1. A "&" of the title stays a "&".
        QString title = w->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto *a = new QAction(n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                     : QStringLiteral("%1 %2").arg(n).arg(title),
                              mnuWindow);
        a->setProperty("windowListItem", true);
        a->setCheckable(true);
        // The active window's item is shown checked.
        a->setChecked(w == mArea->currentSubWindow());
        // The window is held by a guarded pointer, so clicking an item whose window has since
        // closed does nothing.
        connect(a, &QAction::triggered, mArea, [area = mArea, w = QPointer<QMdiSubWindow>(w)] {
            if (w)
                area->setActiveSubWindow(w);
        });
        mnuWindow->insertAction(mWindowListSeparator, a);
    }
    mWindowListSeparator->setVisible(n > 0);
}

QAction *MainMenus::ensureMRUItem(int index)
{
    // Grows the Reopen submenu with empty, disabled items until the index exists. Each item keeps
    // its own position, and chooseRecent reads the path from that item's text at click time.
    while (mnuMRU.size() <= index) {
        const int i = int(mnuMRU.size());
        QAction *a = mnuReopen->addAction(QString());
        a->setObjectName(QStringLiteral("mnuMRU%1").arg(i));
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, i] { chooseRecent(i); });
        mnuMRU.push_back(a);
    }
    return mnuMRU[index];
}

QStringList MainMenus::recentCaptions() const
{
    QStringList out;
    // Empty captions are included, one for each item made so far.
    for (QAction *a : mnuMRU)
        out << a->text();
    return out;
}

void MainMenus::LoadRecentFiles()
{
    ErrorScope es(kModule, QStringLiteral("Load"));
    MRUListData &list = MRUList();
    // Each slot is read from the settings; a missing value gives an empty entry.
    es.step(4, [&] {
        for (int i = 0; i < kMRUSize; ++i)
            list[i] = ReadSettingOr(key::kMRU, MRUName(i), QString(), ToText);
    });
    es.step(5, [&] { CleanMRUList(list); });
    // The cleaned list is written back, so the settings no longer hold files that have gone.
    es.step(6, [&] {
        CreateSettingsKey(SettingsRoot() + key::kMRU);
        for (int i = kMRUSize - 1; i >= 0; --i)
            WriteSetting(SettingsRoot() + key::kMRU, MRUName(i), list[i]);
    });
    es.step(7, [&] {
        // Item 0 is shown even when its entry is empty; later items are shown only for entries
        // that have a path.
        ensureMRUItem(0)->setText(list[0]);
        ensureMRUItem(0)->setVisible(true);
        for (int i = 1; i < kMRUSize; ++i) {
            if (list[i].isEmpty())
                continue;
            QAction *a = ensureMRUItem(i);
            a->setText(list[i]);
            a->setVisible(true);
        }
    });
    es.step(8, [&] {
        // The shared buffer is emptied, leaving the list only in the settings and the menu.
        for (QString &s : list)
            s.clear();
    });
    updateCommandStates();
}

void MainMenus::RecordRecentFile(const QString &path)
{
    MRUListData &list = MRUList();
    // The buffer is filled from settings; if the path is already in any slot, the list and the
    // menu are left as they are.
    for (int i = 0; i < kMRUSize; ++i) {
        list[i] = ReadSettingOr(key::kMRU, MRUName(i), QString(), ToText);
        if (list[i] == path) {
            for (QString &s : list)
                s.clear();
            return;
        }
    }
    // The first empty slot is where the list grows by one after the shift, so that slot's item is
    // made visible.
    for (int k = 0; k < kMRUSize; ++k) {
        if (list[k].isEmpty()) {
            ensureMRUItem(k)->setVisible(true);
            break;
        }
    }
    CreateSettingsKey(SettingsRoot() + key::kMRU);
    // Every entry moves down one slot and the oldest drops off. Example with four slots holding
    // [a, b, c, d]: the settings become [path, a, b, c].
    for (int i = kMRUSize - 1; i >= 1; --i)
        WriteSetting(SettingsRoot() + key::kMRU, MRUName(i), list[i - 1]);
    WriteSetting(SettingsRoot() + key::kMRU, MRUName(0), path);
    ensureMRUItem(0)->setText(path);
    // The menu captions shift the same way; entries that were empty in the buffer leave their
    // items unchanged.
    for (int j = 0; j < kMRUSize - 1; ++j) {
        if (!list[j].isEmpty() && j + 1 < mnuMRU.size())
            mnuMRU[j + 1]->setText(list[j]);
    }
    for (QString &s : list)
        s.clear();
    updateCommandStates();
}

void MainMenus::chooseRecent(int index)
{
    if (index < 0 || index >= mnuMRU.size())
        return;
    const QString path = mnuMRU[index]->text();
    if (path.isEmpty())
        return;
    // A file that still exists is opened through the pending request the Open handler reads. A
    // missing file is only reported, and its entry stays in the list.
    if (FileExists(path)) {
        PendingOpen().RecentFileRequested = true;
        PendingOpen().RecentFilePath = path;
        FileOpen();
        return;
    }
    ShowMessageBox(QStringLiteral("The file \"%1\" could not be found.").arg(path), box::kInformation,
                   QStringLiteral("File Not Found"));
}

void MainMenus::LoadSequence(const LoadSteps &steps)
{
    ErrorScope es(kModule, QStringLiteral("Load"));
    // Step numbers appear in error reports, so they follow the order in which the steps run.
    es.step(1, [&] { QueryRegistrySettings(); });
    es.step(2, [&] { CheckDataFiles(steps.userDataFolder, steps.programFolder); });
    es.step(3, [&] {
        if (steps.openCustomQuotes)
            steps.openCustomQuotes();
    });
    LoadRecentFiles(); // steps 4 to 8, each reported under "Load" with its number
    // The font list has to be filled before a default can be chosen from it.
    es.step(9, [&] { FillFontList(&FontList()); });
    es.step(10, [&] { ChooseDefaultFont(FontList()); });
    es.step(11, [&] { mnuCopyright->setVisible(true); });
    // A file named on the command line is opened last, once settings, recent files and fonts are
    // ready.
    if (!steps.commandLineFile.isEmpty())
        OpenCommandLineFile(steps.commandLineFile);
}

void MainMenus::OpenCommandLineFile(const QString &path)
{
    ErrorScope es(kModule, QStringLiteral("Load"));
    // Numbered 12 to continue the "Load" steps of LoadSequence.
    es.step(12, [&] {
        PendingOpen().PassedFileRequested = true;
        PendingOpen().PassedFilePath = path;
        FileOpen();
    });
}

QString MainMenus::programFolder() const
{
    // A "programFolder" property set on this object takes the place of the installation folder.
    const QString folder = property("programFolder").toString();
    return folder.isEmpty() ? ProgramFolder() : folder;
}

frmMapSelection &MainMenus::mapSelection()
{
    // The dialog is created once, with the main window as its parent, and reused for every later
    // call.
    if (!mMapSelection)
        mMapSelection = new frmMapSelection(programFolder(), mWindow);
    return *mMapSelection;
}

void MainMenus::ShowMapSelection()
{
    frmMapSelection &dialog = mapSelection();
    // A request while the dialog is already showing does nothing, instead of running it modally a
    // second time.
    if (dialog.isVisible())
        return;
    dialog.exec();
}

void MainMenus::FileOpen()
{
    if (!hasCommand(ShellCommand::Open))
        return;
    // Any std::exception from the Open handler is turned into a single message box; other
    // exception types pass on.
    try {
        run(ShellCommand::Open);
    } catch (const std::exception &) {
        ShowMessageBox(
            QStringLiteral("The file cannot be opened. It may be corrupt or not in the correct format."),
            box::kInformation, kAppTitle);
    }
}

void MainMenus::FileSave(bool /*fromToolbar*/, bool saveAs)
{
    const ShellCommand command = saveAs ? ShellCommand::SaveAs : ShellCommand::Save;
    if (!hasCommand(command))
        return;
    QMdiSubWindow *active = mArea->currentSubWindow();
    if (!active) {
        ShowMessageBox(QStringLiteral("There is nothing to save."), box::kInformation, kAppTitle);
        return;
    }
    // Menu and toolbar alike: the save runs to its end without letting input through (its dialogs
    // and boxes are modal), so the window is not disabled: a disabled window
    // loses the keyboard, and when the last box closed the workspace handed
    // the activation to another worksheet, which the next Ctrl+W then closed.
    const QPointer<QMdiSubWindow> saved = active;
    run(command);
    // If the save's dialogs left a different worksheet active, the one that was saved is made
    // active again.
    if (saved && mArea->currentSubWindow() != saved)
        mArea->setActiveSubWindow(saved);
}

void MainMenus::FileClose()
{
    QMdiSubWindow *active = mArea->currentSubWindow();
    if (!active) {
        ShowMessageBox(QStringLiteral("There is no worksheet open that can be closed."), box::kInformation,
                       QStringLiteral("Information"));
        return;
    }
    // Only a visible window is asked to close.
    if (active->isVisible())
        active->close();
}

void MainMenus::FilePrint()
{
    // A missing handler is checked first, so no message appears while printing is unavailable.
    if (!hasCommand(ShellCommand::Print))
        return;
    if (!mArea->currentSubWindow()) {
        ShowMessageBox(QStringLiteral("There is nothing to print."), box::kInformation, kAppTitle);
        return;
    }
    run(ShellCommand::Print);
}

void MainMenus::PrinterSetup()
{
    // The printer every job uses; a cancel or a failing driver changes nothing.
    frmPrintMenu::printerChooser()(mWindow);
}

void MainMenus::ReleaseWorksheetTools()
{
    // Acts only while a map window is active; with none, nothing is released.
    if (frmMap *w = ActiveMapWindow())
        w->ReleaseDrawingTools();
}

} // namespace kartavel
