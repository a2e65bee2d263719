#include "shell/unsaved_changes.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <vector>

#include "shell/worksheet_files.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "shell/map_window.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {
namespace {

QString DisplayName(const Worksheet &ws)
{
    if (!ws.mstrSavedWorksheetPath.isEmpty())
        return QFileInfo(ws.mstrSavedWorksheetPath).fileName();
    return ws.caption;
}

bool &QuestionsAnswered()
{
    // Set while windows close after the user has answered for all of them.
    static bool answered = false;
    return answered;
}

const QString kWatcherName = QStringLiteral("unsavedChangesWatcher");

class AreaWatcher : public QObject {
public:
    explicit AreaWatcher(QMdiArea *area) : QObject(area), mArea(area)
    {
        setObjectName(kWatcherName);
        mRefresh.setSingleShot(true);
        mRefresh.setInterval(250);
        connect(&mRefresh, &QTimer::timeout, this, [this] {
            // The current window stays current while another top-level
            // window (a dialog just closed, the tips) still has the focus.
            if (QMdiSubWindow *sub = mArea->currentSubWindow())
                if (auto *w = qobject_cast<frmMap *>(sub->widget()))
                    RefreshModifiedMark(w->ws());
        });
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            if (!sub)
                return;
            auto *w = qobject_cast<frmMap *>(sub->widget());
            if (!w)
                return;
            // Worksheet windows watch the whole application too; the filter
            // installed last runs first, and the question must come before a
            // window unloads.
            qApp->removeEventFilter(this);
            qApp->installEventFilter(this);
            if (!sub->property("kartavelWatched").toBool()) {
                sub->setProperty("kartavelWatched", true);
                // A new worksheet is finished when its window first shows.
                MarkNewWorksheetFinished(w->ws());
                Worksheet *ws = &w->ws();
                connect(w, &QObject::destroyed, this, [ws] { ForgetWorksheet(*ws); });
            }
            mRefresh.start();
        });
        // Application-wide, so that it sees a worksheet window's close
        // before the window's own handling does.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            if (auto *sub = qobject_cast<QMdiSubWindow *>(watched)) {
                auto *w = qobject_cast<frmMap *>(sub->widget());
                if (!w)
                    break;
                if (!QuestionsAnswered() && !ConfirmCloseWorksheet(w->ws())) {
                    event->ignore();
                    return true; // the window stays, and its worksheet with it
                }
                ForgetWorksheet(w->ws());
            }
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            // The user may have changed something: look again shortly.
            if (mArea && mArea->currentSubWindow())
                mRefresh.start();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QMdiArea> mArea;
    QTimer mRefresh;
};

} // namespace

namespace {
// Saves `ws` for its window to close: true when nothing is left unsaved.
bool SaveBeforeClosing(Worksheet &ws)
{
    // Saving acts on the active worksheet.
    if (frmMap *w = WindowOf(&ws); w && w->subWindow() && w->subWindow()->mdiArea())
        w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    ActivateWorksheet(ws);
    return SaveWs() && !WorksheetModified(ws);
}

BoxAnswer AskToSave(const Worksheet &ws, bool withAll)
{
    return ShowMessageBox(QStringLiteral("Save changes to %1?").arg(DisplayName(ws)),
                          box::kYesNoCancel | box::kExclamation | (withAll ? box::kWithAll : 0), kAppTitle);
}
} // namespace

bool ConfirmCloseWorksheet(Worksheet &ws)
{
    if (!WorksheetModified(ws))
        return true;
    const BoxAnswer answer = AskToSave(ws, false);
    if (answer == BoxAnswer::Cancel)
        return false;
    if (answer == BoxAnswer::No)
        return true;
    return SaveBeforeClosing(ws);
}

bool ConfirmCloseAll()
{
    QMdiArea *area = WorksheetArea();
    if (!area)
        return true;
    std::vector<QPointer<frmMap>> changed;
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
        if (auto *w = qobject_cast<frmMap *>(sub->widget()); w && WorksheetModified(w->ws()))
            changed.emplace_back(w);
    bool saveAll = false;
    for (size_t i = 0; i < changed.size(); ++i) {
        if (!changed[i] || !WorksheetModified(changed[i]->ws()))
            continue;
        Worksheet &ws = changed[i]->ws();
        if (!saveAll) {
            // Several worksheets to ask about: one answer may do for all.
            const BoxAnswer answer = AskToSave(ws, i + 1 < changed.size());
            if (answer == BoxAnswer::Cancel)
                return false;
            if (answer == BoxAnswer::NoToAll)
                break;
            if (answer == BoxAnswer::No)
                continue;
            saveAll = answer == BoxAnswer::YesToAll;
        }
        if (!SaveBeforeClosing(ws))
            return false;
    }
    // The windows may now close without asking again.
    QuestionsAnswered() = true;
    QTimer::singleShot(0, [] { QuestionsAnswered() = false; });
    return true;
}

std::function<void()> InstallReportCancelQuit(std::function<void()> end)
{
    if (!end)
        end = [] { std::_Exit(0); };
    return SetTerminateHandler([end = std::move(end)] {
        static bool asking = false;
        // A report while the questions run (a save that fails) returns to
        // them; its Cancel does not start a second round.
        if (asking)
            return;
        asking = true;
        const bool leave = ConfirmCloseAll();
        asking = false;
        if (leave)
            end();
    });
}

void WatchWorksheetArea(QMdiArea *area)
{
    if (area && !area->findChild<QObject *>(kWatcherName, Qt::FindDirectChildrenOnly))
        new AreaWatcher(area);
}

} // namespace kartavel
