/*
 * Keeps a replaceable test for an active worksheet and a pause that lets events run. The query
 * lives in a function-local static that SetActiveWorksheetQuery swaps. PauseForEvents waits in
 * rounds until the elapsed time reaches its target, and each round runs inside an ErrorScope step.
 */
#include "util/utilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "util/error_reporting.h"

namespace kartavel {
namespace {
ActiveWorksheetQuery &Query()
{
    static ActiveWorksheetQuery query;
    return query;
}
} // namespace

ActiveWorksheetQuery SetActiveWorksheetQuery(ActiveWorksheetQuery query)
{
    ActiveWorksheetQuery old = std::move(Query());
    Query() = std::move(query);
    return old;
}

bool WorksheetIsOpen()
{
    try {
        // No query installed gives false without a call, and a query that throws is caught below.
        return Query() && Query()();
    } catch (...) {
        return false;
    }
}

void PauseForEvents(float seconds)
{
    // NaN, infinities, zero and negative times return at once.
    if (!std::isfinite(seconds) || seconds <= 0)
        return;
    // The time is rounded to whole milliseconds: 0.0015 s gives 2 ms.
    const qint64 total = qint64(std::llround(double(seconds) * 1000.0));
    ErrorScope es(QStringLiteral("modUtilities"), QStringLiteral("PauseForEvents"));
    QElapsedTimer clock;
    clock.start();
    // The time left is measured again each round, so a round that ends early is followed by
    // another until the full time has passed.
    while (clock.elapsed() < total) {
        const int remaining = int(total - clock.elapsed());
        if (remaining <= 0)
            break;
        es.step([&] {
            // With no application object there is no event loop to run, so the thread just sleeps.
            if (!QCoreApplication::instance()) {
                QThread::msleep(ulong(remaining));
                return;
            }
            // Sleep in the event loop rather than spin: events still run the
            // moment they arrive.
            QEventLoop loop;
            QTimer::singleShot(remaining, Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
        });
    }
}

} // namespace kartavel
