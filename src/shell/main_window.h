#pragma once
// The main window frmMenu: a frame whose workspace holds the worksheet
// windows.
#include <QMainWindow>
#include <functional>

class QMdiArea;

namespace kartavel {

class MainMenus;
class StartPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QMdiArea *workspace() const { return mWorkspace; }
    MainMenus *menus() const { return mMenus; }
    // What the work area shows while no worksheet window is open.
    StartPage *startPage() const { return mStartPage; }

    // The load sequence: settings, data files, recent files, fonts and the
    // worksheet named on the command line (left to OpenCommandLineFile()
    // when `openCommandLineFile` is false).
    void Load(bool openCommandLineFile = true);
    void OpenCommandLineFile();

protected:
    // Keeps the start page over the whole work area, shown while it holds no window.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing the main window closes every worksheet window first.
    void closeEvent(QCloseEvent *event) override;
    // Resizing closes the tips dialog.
    void resizeEvent(QResizeEvent *event) override;

private:
    // Open, Save and Save As, the saved-worksheet set-up, and the question
    // before unsaved work goes.
    void InstallWorksheetFiles();
    // Print, preview, PDF and the map exports act on the active worksheet.
    void InstallPrintingCommands();

    // Preferences, notice, about, tips and help.
    void installDialogCommands();
    QMdiArea *mWorkspace;
    std::function<void()> mOldTerminate;
    MainMenus *mMenus = nullptr;
    StartPage *mStartPage = nullptr;
    void updateStartPage();
};

} // namespace kartavel
