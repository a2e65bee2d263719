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

#include "canvas/picture.h"
#include "shell/worksheet_files.h"
#include "files/worksheet_elements.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "shell/map_window.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {
namespace {

struct SavedState {
    QByteArray record;
    canvas::Picture picture;
};

QHash<const Worksheet *, SavedState> &States()
{
    static QHash<const Worksheet *, SavedState> states;
    return states;
}

QByteArray RecordBytes(Worksheet &ws)
{
    return EncodeWorksheetRecord(BuildWorksheetRecord(ws, WindowOf(&ws)));
}

// Equal but for which objects are selected: choosing an object changes
// nothing worth saving.
bool SamePicture(const canvas::Picture &a, const canvas::Picture &b)
{
    if (a.size() != b.size() || a.backColor() != b.backColor() || a.topLevel() != b.topLevel() ||
        a.objects().size() != b.objects().size())
        return false;
    for (size_t i = 0; i < a.objects().size(); ++i) {
        const canvas::Object &x = a.objects()[i];
        const canvas::Object &y = b.objects()[i];
        if (x.selected == y.selected) {
            if (!(x == y))
                return false;
        } else {
            canvas::Object copy = x;
            copy.selected = y.selected;
            if (!(copy == y))
                return false;
        }
    }
    return true;
}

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
                if (!States().contains(&w->ws()))
                    MarkWorksheetSaved(w->ws());
                const Worksheet *ws = &w->ws();
                connect(w, &QObject::destroyed, this, [ws] { States().remove(ws); });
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

void MarkWorksheetSaved(Worksheet &ws)
{
    SavedState &s = States()[&ws];
    s.record = RecordBytes(ws);
    s.picture = ws.mdMap.picture();
    RefreshModifiedMark(ws);
}

bool WorksheetModified(Worksheet &ws)
{
    const auto it = States().constFind(&ws);
    if (it == States().constEnd())
        return false;
    return RecordBytes(ws) != it->record || !SamePicture(ws.mdMap.picture(), it->picture);
}

void RefreshModifiedMark(Worksheet &ws)
{
    frmMap *w = WindowOf(&ws);
    if (!w)
        return;
    const QString title = ws.caption + (WorksheetModified(ws) ? QStringLiteral("*") : QString());
    if (QMdiSubWindow *sub = w->subWindow())
        sub->setWindowTitle(title);
    w->setWindowTitle(title);
}

void ForgetWorksheet(Worksheet &ws)
{
    States().remove(&ws);
}

bool ConfirmCloseWorksheet(Worksheet &ws)
{
    if (!WorksheetModified(ws))
        return true;
    const BoxAnswer answer = ShowMessageBox(QStringLiteral("Save changes to %1?").arg(DisplayName(ws)),
                                            box::kYesNoCancel | box::kExclamation, kAppTitle);
    if (answer == BoxAnswer::Cancel)
        return false;
    if (answer == BoxAnswer::No)
        return true;
    // Saving acts on the active worksheet.
    if (frmMap *w = WindowOf(&ws); w && w->subWindow() && w->subWindow()->mdiArea())
        w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    ActivateWorksheet(ws);
    return SaveWs() && !WorksheetModified(ws);
}

bool ConfirmCloseAll()
{
    QMdiArea *area = WorksheetArea();
    if (!area)
        return true;
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder)) {
        auto *w = qobject_cast<frmMap *>(sub->widget());
        if (w && !ConfirmCloseWorksheet(w->ws()))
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
