#pragma once
// The main window's menus, toolbar, recent-file list, installed-font list and
// load sequence, installed onto a QMainWindow that holds a QMdiArea.
//
// Commands whose features live elsewhere (open, save, print, help, the
// editors) are registered with setCommand(); until then their menu items and
// buttons stay present but disabled.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

#include "settings/app_settings.h"

class QAction;
class QComboBox;
class QMainWindow;
class QMdiArea;
class QMenu;
class QToolBar;
class QWidget;

namespace kartavel {

class frmMapSelection;

enum class ShellCommand {
    Open,         // OpenWorksheet
    Save,         // SaveWs
    SaveAs,       // SaveWorksheet
    ExportBitmap, // the active worksheet's map as a bitmap
    ExportWmf,    // ... as a metafile
    Print,        // frmPrintMenu, not modal
    HeaderFooter, // frmHeaderFooter, modal
    Preferences,  // frmOptions, modal
    Copyright,    // frmCopyright, modal
    HelpContents,
    HelpIndex,
    HelpSearch,
    HelpQuickMap, // the topic "html\The Quick Map Overview.htm"
    Tips,         // frmTips, not modal
    About,        // frmAbout, modal
    ExportPng,    // the active worksheet's map as a PNG picture
    ExportSvg,    // ... as an SVG drawing
    ExportMapPdf, // ... as a PDF page
    PrintPreview, // the printed pages on screen
    ExportPdf,    // the worksheet and answer key as a PDF
    VersionB,     // a copy of the worksheet with its auto numbers dealt out anew
    ExportForm,   // the students' sheet as a fillable PDF
    ExportQuiz,   // the students' sheet as a web quiz that marks itself
    Count
};

// The hidden form holding the installed-font list; its text is the default
// font every new worksheet takes.
QComboBox &FontList();
QString DefaultFontName();
// "Arial" if listed, else "Times New Roman", else the first entry (exact
// names); each of the two may be found as its metric-compatible face.
void ChooseDefaultFont(QComboBox &combo);

// Drops entries whose file no longer exists, keeping the order; empties go last.
void CleanMRUList(MRUListData &list);

// Copies in 4096-byte blocks; on failure shows "Error: n. text" titled
// "CopyFile" and answers false.
bool CopyFile(const QString &source, const QString &destination);
// Creates the missing folder (one level) and an empty file; failures are skipped.
void CreateEmptyFile(const QString &path);
// Makes sure <userDataFolder>/customqt.txt exists, copying the program's starter file.
void CheckDataFiles(const QString &userDataFolder, const QString &programFolder);
// Opens a document or web address with the desktop's handler; the result is not looked at.
void StartDoc(const QString &document);

class MainMenus : public QObject {
    Q_OBJECT
public:
    MainMenus(QMainWindow *window, QMdiArea *area);

    void setCommand(ShellCommand command, std::function<void()> action);
    bool hasCommand(ShellCommand command) const;
    // Runs the command, or does nothing when it is not built.
    void run(ShellCommand command);

    // Steps 4 to 11 of the window's load; the callers run the others.
    struct LoadSteps {
        QString userDataFolder;
        QString programFolder;
        std::function<void()> openCustomQuotes;
        QString commandLineFile; // empty when none
    };
    void LoadSequence(const LoadSteps &steps);
    // Step 12 of the load: opens the worksheet named on the command line.
    void OpenCommandLineFile(const QString &path);

    // Reads, cleans and writes back the stored list, and fills "Reopen".
    void LoadRecentFiles();
    // After Save As: a new path goes on top; one already listed changes nothing.
    void RecordRecentFile(const QString &path);
    // What "Reopen" shows, item 0 first (items not yet created are absent).
    QStringList recentCaptions() const;
    void chooseRecent(int index);

    // The catalogue, built on first use and kept hidden afterwards.
    frmMapSelection &mapSelection();
    // The folder the maps, samples and help are read from: the property
    // "programFolder" when set (tests point it at their own), else the
    // program's own.
    QString programFolder() const;
    void ShowMapSelection();

    QMainWindow *window() const { return mWindow; }
    QMdiArea *area() const { return mArea; }
    QToolBar *toolbar() const { return Toolbar1; }
    QAction *action(const QString &objectName) const;

    // Menus and toolbar, by the names the program uses.
    QMenu *mnuFile = nullptr, *mnuReopen = nullptr, *mnuExport = nullptr, *mnuTools = nullptr,
          *mnuWindow = nullptr, *mnuHelp = nullptr;
    QAction *mnuNew = nullptr, *mnuOpen = nullptr, *mnuSave = nullptr, *mnuSaveAs = nullptr,
            *mnuExportBitmap = nullptr, *mnuExportWmf = nullptr, *mnuExportPng = nullptr,
            *mnuExportSvg = nullptr, *mnuExportMapPdf = nullptr, *mnuPrintPreview = nullptr,
            *mnuExportPdf = nullptr, *mnuClose = nullptr, *mnuPrint = nullptr, *mnuPrinterSetup = nullptr,
            *mnuExit = nullptr, *mnuMapSelection = nullptr, *mnuHeaderFooter = nullptr,
            *mnuPreferences = nullptr, *mnuCopyright = nullptr, *mnuCascade = nullptr, *mnuTile = nullptr,
            *mnuContents = nullptr, *mnuIndex = nullptr, *mnuSearch = nullptr, *mnuQuickMap = nullptr,
            *mnuTips = nullptr, *mnuAbout = nullptr;
    QAction *mnuExportFillablePdf = nullptr;
    QAction *mnuExportWebQuiz = nullptr;
    QVector<QAction *> mnuMRU;
    QToolBar *Toolbar1 = nullptr;

    // The commands themselves, as the menu items and buttons run them.
    void FileSave(bool fromToolbar, bool saveAs);
    void FileClose();
    void FilePrint();
    void FileOpen();
    void PrinterSetup();
    // Before any toolbar button acts: releases the active worksheet's tools.
    void ReleaseWorksheetTools();
    // "Customize the Header and Footer", modal.
    void ShowHeaderFooterEditor();

private:
    void buildMenus();
    void buildToolbar();
    void updateCommandStates();
    void rebuildWindowMenu();
    QAction *ensureMRUItem(int index);
    QAction *commandAction(QMenu *menu, const QString &name, const QString &text, ShellCommand command);

    QMainWindow *mWindow;
    QMdiArea *mArea;
    std::array<std::function<void()>, size_t(ShellCommand::Count)> mCommands;
    QVector<QPair<QAction *, ShellCommand>> mCommandActions;
    QAction *mWindowListSeparator = nullptr;
    QPointer<frmMapSelection> mMapSelection;
};

// The menus of the running program's main window (set by the window that installs them).
MainMenus *Menus();
void SetMenus(MainMenus *menus);

} // namespace kartavel
