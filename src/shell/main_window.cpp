#include "shell/main_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "shell/error_reporting.h"
#include "shell/splash.h"
#include "util/utilities.h"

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

    // The current sub-window stays set while another program has the focus,
    // unlike the active one: a worksheet is open all the same.
    SetActiveWorksheetQuery([workspace = mWorkspace] { return workspace->currentSubWindow() != nullptr; });
}

MainWindow::~MainWindow()
{
    SetActiveWorksheetQuery({});
}

} // namespace kartavel
