#include "shell/main_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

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
}

MainWindow::~MainWindow()
{
    SetActiveWorksheetQuery({});
}

} // namespace kartavel
