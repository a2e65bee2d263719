#pragma once
// The main window frmMenu: a frame whose workspace holds the worksheet
// windows.
#include <QMainWindow>

class QMdiArea;

namespace kartavel {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QMdiArea *workspace() const { return mWorkspace; }

private:
    QMdiArea *mWorkspace;
};

} // namespace kartavel
