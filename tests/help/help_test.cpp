// The help collection built from data/help, and the help window over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEngine>
#include <QHelpContentWidget>
#include <QHelpEngineCore>
#include <QLineEdit>
#include <QHelpIndexModel>
#include <QHelpSearchEngine>
#include <QHelpSearchResult>
#include <QRegularExpression>
#include <QTabWidget>
#include <functional>

#include "help/help_system.h"
#include "help/help_window.h"
#include "test_support.h"

using namespace kartavel;

namespace {
QString BuiltCollection()
{
    return test::BinaryDir() + QStringLiteral("/help/kartavel.qhc");
}

// Spins the event loop in slices of up to 50 ms until done() holds. It returns false once more
// than ms milliseconds have passed, so a hang fails the assertion instead of stalling the run. A
// condition that already holds returns true without processing any events.
bool WaitFor(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The greedy .* takes everything from the first <title> to the last </title> on the same line. A
// page without a title, or an empty page, gives an empty string.
QString TitleOf(const QByteArray &page)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*)</title>"));
    return title.match(QString::fromUtf8(page)).captured(1);
}

// Only a visible HelpWindow counts, so a hidden one left behind still reads as nullptr. The
// missing-collection test relies on this to see that nothing opened.
help::HelpWindow *OpenHelpWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<help::HelpWindow *>(w); h && h->isVisible())
            return h;
    return nullptr;
}

// Each test gets the build's collection and leaves no help window behind.
class Help : public ::testing::Test {
protected:
    // Each test starts from the built collection. TearDown passes an empty path so no test's
    // choice carries into the next.
    void SetUp() override { help::UseCollectionFile(BuiltCollection()); }
    void TearDown() override { help::UseCollectionFile(QString()); }
};
} // namespace

// Every topic a dialog opens is in the collection under the title it is
// known by, so a renamed or retitled page fails here.
TEST_F(Help, EveryTopicTheProgramOpensExistsWithItsTitle)
{
    const struct {
        QString topic;
        QString title;
    } topics[] = {
        {help::kTopicQuickMap, QStringLiteral("The Quick Map Overview")},
        {help::kTopicPreferences, QStringLiteral("Preferences")},
        {help::kTopicPrinting, QStringLiteral("Set Printing Options")},
        {help::kTopicPlaceNames, QStringLiteral("Place Names List Tab")},
        {help::kTopicHeaderFooter, QStringLiteral("Customize the Header and Footer")},
        {help::kTopicChangePicture, QStringLiteral("Change the Picture")},
        {help::kTopicTools, QStringLiteral("Tools Tab")},
        {help::kTopicWebQuiz, QStringLiteral("Export as Web Quiz")},
    };
    // The rows must list topics in the same order as ProgramTopics, because covered is compared as
    // a whole list at the end. A topic the program adds without a row here therefore fails the
    // test.
    ASSERT_TRUE(help::HelpAvailable());
    QHelpEngineCore core(BuiltCollection());
    // Read-only, so reading pages never writes into the build's collection file.
    core.setReadOnly(true);
    ASSERT_TRUE(core.setupData()) << core.error().toStdString();
    QStringList covered;
    for (const auto &t : topics) {
        const QByteArray page = core.fileData(help::TopicUrl(t.topic));
        EXPECT_FALSE(page.isEmpty()) << t.topic.toStdString();
        EXPECT_EQ(TitleOf(page), t.title) << t.topic.toStdString();
        covered << t.topic;
    }
    EXPECT_EQ(covered, help::ProgramTopics());
}

// TopicUrl accepts a backslash or a slash, and a name with or without the html folder, and gives a
// percent-encoded URL. For example, "Change the Picture.htm" becomes
// .../doc/html/Change%20the%20Picture.htm.
TEST_F(Help, TopicNamesMapIntoTheHtmlFolder)
{
    const struct {
        QString topic;
        QString url;
    } cases[] = {
        {QStringLiteral("html\\Preferences.htm"),
         QStringLiteral("qthelp://org.kartavel.help/doc/html/Preferences.htm")},
        {QStringLiteral("Change the Picture.htm"),
         QStringLiteral("qthelp://org.kartavel.help/doc/html/Change%20the%20Picture.htm")},
        {QStringLiteral("html/Map Tab.htm"),
         QStringLiteral("qthelp://org.kartavel.help/doc/html/Map%20Tab.htm")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(help::TopicUrl(c.topic).toString(QUrl::FullyEncoded), c.url) << c.topic.toStdString();
}

// Links between pages and pictures resolve inside the collection.
TEST_F(Help, EveryLinkAndPictureOfThePagesResolves)
{
    QHelpEngineCore core(BuiltCollection());
    core.setReadOnly(true);
    ASSERT_TRUE(core.setupData());
    // Lists the htm files of the namespace with no filter attributes. Requiring at least 15 stops
    // a nearly empty collection from passing with little to check.
    const QList<QUrl> files =
        core.files(QStringLiteral("org.kartavel.help"), QString(), QStringLiteral("htm"));
    ASSERT_GE(files.size(), 15);
    // Captures href and src values that contain no '"', '#' or ':'. Links inside a page and
    // absolute URLs with a scheme are skipped, so only relative paths are checked.
    static const QRegularExpression ref(QStringLiteral(R"re((?:href|src)="([^"#:]+)")re"));
    for (const QUrl &page : files) {
        const QString text = QString::fromUtf8(core.fileData(page));
        EXPECT_FALSE(TitleOf(text.toUtf8()).isEmpty()) << page.toString().toStdString();
        for (auto m = ref.globalMatch(text); m.hasNext();) {
            // A relative target resolves against the page's own URL, the same way a browser
            // resolves it. For example, "x.htm" on .../doc/html/a.htm gives .../doc/html/x.htm.
            const QUrl target = page.resolved(QUrl(m.next().captured(1)));
            EXPECT_FALSE(core.fileData(target).isEmpty())
                << page.toString().toStdString() << " -> " << target.toString().toStdString();
        }
    }
}

TEST_F(Help, TopicOpensInTheWindowBesideItsContentsEntry)
{
    help::ShowTopic(help::kTopicPlaceNames);
    help::HelpWindow *w = OpenHelpWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tabs()->currentIndex(), int(help::HelpWindow::Contents));
    EXPECT_EQ(w->browser()->documentTitle(), QStringLiteral("Place Names List Tab"));
    EXPECT_TRUE(w->browser()->toPlainText().contains(QStringLiteral("Add Names from Map")));

    // A link between pages opens its page in the window.
    Q_EMIT w->browser()->anchorClicked(
        w->browser()->source().resolved(QUrl(QStringLiteral("Tools%20Tab.htm"))));
    // Emitting anchorClicked stands in for a mouse click, and the link is resolved against the
    // current source as the page's own link would be.
    EXPECT_EQ(w->browser()->documentTitle(), QStringLiteral("Tools Tab"));

    help::ShowIndex();
    // ShowIndex must raise the window that ShowTopic opened rather than create a second one.
    EXPECT_EQ(OpenHelpWindow(), w); // one help window, raised again
    EXPECT_EQ(w->tabs()->currentIndex(), int(help::HelpWindow::Index));
    help::ShowSearch();
    EXPECT_EQ(w->tabs()->currentIndex(), int(help::HelpWindow::Search));
}

// The window opens ready to use: the contents show every chapter's pages
// (one level open), and choosing the Index tab, by its key or the mouse, puts
// the keyboard in the index's search box.
TEST_F(Help, ContentsOpenOneLevelAndTheIndexTakesTheKeyboard)
{
    help::ShowContents();
    help::HelpWindow *w = OpenHelpWindow();
    ASSERT_NE(w, nullptr);
    // The window is made active so that setFocus inside it is reflected by
    // QApplication::focusWidget.
    QApplication::setActiveWindow(w);
    auto *contents = w->findChild<QHelpContentWidget *>(QStringLiteral("helpContents"));
    ASSERT_NE(contents, nullptr);
    QAbstractItemModel *model = contents->model();
    // The contents model fills only after the engine has read the collection, so the rows are
    // waited for. The extra processEvents lets the view act on the filled model before expansion
    // is checked.
    ASSERT_TRUE(WaitFor([&] { return model->rowCount() > 0; }));
    QApplication::processEvents();
    int chapters = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        // Top-level entries without children are pages rather than chapters and have no expansion
        // to check.
        if (model->rowCount(top) == 0)
            continue;
        ++chapters;
        EXPECT_TRUE(contents->isExpanded(top)) << model->data(top).toString().toStdString();
        // One level only: the pages below stay closed.
        for (int c = 0; c < model->rowCount(top); ++c) {
            if (model->rowCount(model->index(c, 0, top)) > 0) {
                EXPECT_FALSE(contents->isExpanded(model->index(c, 0, top)));
            }
        }
    }
    // A flat contents tree must not pass just because it has no chapters to check.
    EXPECT_GE(chapters, 1);

    // Focus is put on the contents first, so the later check proves that switching tabs moved it
    // to the index filter.
    w->tabs()->setCurrentIndex(int(help::HelpWindow::Contents));
    contents->setFocus();
    w->tabs()->setCurrentIndex(int(help::HelpWindow::Index));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->indexFilter());
    // This is the second route to the index: ShowIndex called while the contents tab is current
    // must also give the filter the keyboard.
    w->tabs()->setCurrentIndex(int(help::HelpWindow::Contents));
    help::ShowIndex();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->indexFilter());
}

TEST_F(Help, IndexAndFullTextSearchFindThePages)
{
    help::ShowContents();
    help::HelpWindow *w = OpenHelpWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->browser()->documentTitle(), QStringLiteral("Kartavel 2 Help"));

    // The engine is found among qApp's children, which requires it to be parented to the
    // application. If there are several, the last one found is used.
    QHelpEngine *engine = nullptr;
    for (QObject *o : qApp->children())
        if (auto *e = qobject_cast<QHelpEngine *>(o))
            engine = e;
    ASSERT_NE(engine, nullptr);

    // The index lists the pages' keywords.
    ASSERT_TRUE(
        WaitFor([&] { return engine->indexModel()->stringList().contains(QStringLiteral("cascade")); }));

    // Full-text search over the words of the pages.
    QHelpSearchEngine *search = engine->searchEngine();
    // The handler is connected before reindexDocumentation, so a finish signal sent during the
    // call is still seen.
    bool indexed = false;
    QObject::connect(search, &QHelpSearchEngine::indexingFinished, [&] { indexed = true; });
    search->reindexDocumentation();
    ASSERT_TRUE(WaitFor([&] { return indexed; }));
    bool searched = false;
    QObject::connect(search, &QHelpSearchEngine::searchingFinished, [&] { searched = true; });
    // The result list is compared by file name only, so the page's folder in the URL does not
    // matter.
    search->search(QStringLiteral("binders"));
    ASSERT_TRUE(WaitFor([&] { return searched; }));
    ASSERT_GE(search->searchResultCount(), 1);
    QStringList found;
    for (const QHelpSearchResult &r : search->searchResults(0, search->searchResultCount()))
        found << r.url().fileName();
    EXPECT_TRUE(found.contains(QStringLiteral("Set Printing Options.htm"))) << found.join(u',').toStdString();
}

TEST_F(Help, MissingCollectionSaysSoInsteadOfOpening)
{
    // The path under the test root does not exist. Help reports itself unavailable and must show
    // exactly one recorded message box instead of opening a window.
    help::UseCollectionFile(test::TestRoot() + QStringLiteral("/nowhere/kartavel.qhc"));
    EXPECT_FALSE(help::HelpAvailable());
    test::BoxRecorder boxes;
    help::ShowContents();
    EXPECT_EQ(OpenHelpWindow(), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("help file could not be found")));
}
