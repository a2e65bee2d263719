/*
 * Opens the program's help through one Qt Help engine and one help window, both made on first use
 * and kept in a function-local state with an optional collection path. The engine works on a copy
 * of the installed collection in the user's cache, because indexing writes beside it. Each Show
 * function first checks that the collection and the documentation file both exist, then opens the
 * window at a tab or at a URL built by TopicUrl. UseCollectionFile discards the engine and window,
 * so the next call builds them from the new path.
 */
#include "help/help_system.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtHelp/QHelpEngine>
#include <QtHelp/QHelpSearchEngine>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>
#include <QStandardPaths>

#include "help/help_window.h"
#include "util/files_and_paths.h"
#include "util/message_box.h"

namespace kartavel::help {

namespace {
// kNamespace and kVirtualFolder form the host and the first path segment of every topic URL.
const QString kNamespace = QStringLiteral("org.kartavel.help");
const QString kVirtualFolder = QStringLiteral("doc");
const QString kCollectionName = QStringLiteral("kartavel.qhc");
const QString kDocumentationName = QStringLiteral("kartavel.qch");

struct HelpState {
    QString collectionOverride;
    QHelpEngine *engine = nullptr;
    // QPointer turns null when the window is deleted, so Window builds a new one.
    QPointer<HelpWindow> window;
};
HelpState &State()
{
    static HelpState state;
    return state;
}

// The search index is written beside the collection, and the program's data
// folder may be read-only: work on a copy in the user's cache, renewed when
// the installed collection changes.
QString WorkingCollection()
{
    const QString source = CollectionFile();
    const QString sourceDir = QFileInfo(source).absolutePath();
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    // Without a writable cache the installed collection is used directly.
    if (!QDir().mkpath(cache))
        return source;
    bool renewed = false;
    for (const QString &name : {kCollectionName, kDocumentationName}) {
        const QFileInfo from(sourceDir + u'/' + name);
        const QFileInfo to(cache + u'/' + name);
        // A cached file is kept when its size matches and it is not older than the installed one.
        // Otherwise it is replaced.
        if (to.exists() && to.size() == from.size() && to.lastModified() >= from.lastModified())
            continue;
        QFile::remove(to.filePath());
        if (!QFile::copy(from.filePath(), to.filePath()))
            return source;
        // Gives the owner write access, so the engine can write to the copy and a later renewal
        // can replace it.
        QFile(to.filePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        renewed = true;
    }
    if (renewed)
        QDir(cache + QStringLiteral("/.kartavel")).removeRecursively();
    return cache + u'/' + kCollectionName;
}

QHelpEngine *Engine()
{
    HelpState &s = State();
    if (!s.engine) {
        s.engine = new QHelpEngine(WorkingCollection(), qApp);
        // setupData has to run before the search engine can reindex the documentation.
        s.engine->setupData();
        s.engine->searchEngine()->reindexDocumentation();
    }
    return s.engine;
}

HelpWindow *Window()
{
    HelpState &s = State();
    if (!s.window)
        s.window = new HelpWindow(Engine());
    s.window->show();
    s.window->raise();
    s.window->activateWindow();
    return s.window;
}

bool CheckAvailable()
{
    if (HelpAvailable())
        return true;
    ShowMessageBox(QStringLiteral("The help file could not be found:\n%1")
                       .arg(QDir::toNativeSeparators(CollectionFile())),
                   box::kOkOnly | box::kExclamation, QStringLiteral("Kartavel 2"));
    return false;
}

const QUrl kHome = QUrl(QStringLiteral("qthelp://org.kartavel.help/doc/html/index.htm"));
} // namespace

QStringList ProgramTopics()
{
    return {kTopicQuickMap,     kTopicPreferences,   kTopicPrinting, kTopicPlaceNames,
            kTopicHeaderFooter, kTopicChangePicture, kTopicTools,    kTopicWebQuiz};
}

void UseCollectionFile(const QString &path)
{
    HelpState &s = State();
    // An empty path returns CollectionFile to the folder under the program's folder.
    s.collectionOverride = path;
    // The engine first: the window holds the engine's own widgets.
    delete s.engine;
    s.engine = nullptr;
    delete s.window;
}

QString CollectionFile()
{
    if (!State().collectionOverride.isEmpty())
        return State().collectionOverride;
    return ProgramFolder() + QStringLiteral("/help/") + kCollectionName;
}

bool HelpAvailable()
{
    const QString dir = QFileInfo(CollectionFile()).absolutePath();
    return QFileInfo(CollectionFile()).isFile() && QFileInfo(dir + u'/' + kDocumentationName).isFile();
}

QUrl TopicUrl(const QString &topic)
{
    QString path = QString(topic).replace(u'\\', u'/');
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    if (!path.startsWith(QLatin1String("html/"), Qt::CaseInsensitive))
        path.prepend(QStringLiteral("html/"));
    QUrl url;
    url.setScheme(QStringLiteral("qthelp"));
    url.setHost(kNamespace);
    url.setPath(u'/' + kVirtualFolder + u'/' + path);
    return url;
}

namespace {
// Opens the window at one of its tabs, on the home page when it shows none yet.
void ShowTab(HelpWindow::Tab tab)
{
    if (!CheckAvailable())
        return;
    HelpWindow *w = Window();
    w->showTab(tab);
    // Only a window that has shown no page yet has an empty source, so an open page is kept.
    if (w->browser()->source().isEmpty())
        w->showPage(kHome);
}
} // namespace

void ShowContents()
{
    ShowTab(HelpWindow::Contents);
}

void ShowIndex()
{
    ShowTab(HelpWindow::Index);
}

void ShowSearch()
{
    ShowTab(HelpWindow::Search);
}

void ShowTopic(const QString &topic)
{
    if (!CheckAvailable())
        return;
    HelpWindow *w = Window();
    w->showTab(HelpWindow::Contents);
    w->showPage(TopicUrl(topic));
}

QIcon HelpIcon()
{
    QIcon icon;
    // Each size is drawn from a 32-pixel design scaled by s, with the font at least 8 pixels: at
    // 16 pixels s is 0.5 and the font is 11.
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = size / 32.0;
        p.setPen(QPen(QColor(25, 70, 150), 1.5 * s));
        p.setBrush(QColor(50, 110, 210));
        p.drawEllipse(QRectF(2 * s, 2 * s, 28 * s, 28 * s));
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(qMax(8, int(22 * s)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

void InstallHelpKey(QWidget *dialog, const QString &topic)
{
    // The shortcut is a child of the dialog and fires only while that window is active. The topic
    // is captured by value.
    auto *key = new QShortcut(QKeySequence::HelpContents, dialog);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, dialog, [topic] { ShowTopic(topic); });
}

} // namespace kartavel::help
