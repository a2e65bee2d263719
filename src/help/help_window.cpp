/*
 * Builds the help window: a tab widget holding the help engine's contents tree, an index with a
 * filter box, and the search query and result widgets, set in a splitter beside a text browser
 * that shows the pages. Every way of picking a page (a contents link, an index entry or a search
 * hit) ends in showPage. showPage loads the address into the browser and marks its entry in the
 * contents tree when there is one. The browser reads qthelp: addresses, pictures included, from
 * the engine, and hands any other clicked link to the desktop.
 */
#include "help/help_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QtHelp/QHelpContentModel>
#include <QtHelp/QHelpContentWidget>
#include <QtHelp/QHelpEngine>
#include <QtHelp/QHelpIndexWidget>
#include <QtHelp/QHelpLink>
#include <QtHelp/QHelpSearchEngine>
#include <QtHelp/QHelpSearchQueryWidget>
#include <QtHelp/QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kartavel::help {

HelpBrowser::HelpBrowser(QHelpEngine *engine, QWidget *parent) : QTextBrowser(parent), mEngine(engine)
{
    // Links between pages stay here; others (a web address) go to the desktop.
    setOpenLinks(false);
    // With open links off, every click arrives here. Only qthelp addresses are loaded in place, so
    // the back and forward history holds help pages alone.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.scheme() == QLatin1String("qthelp"))
            setSource(url);
        else
            QDesktopServices::openUrl(url);
    });
}

// Pages and pictures inside the collection come from the engine's file data. Any other resource
// falls back to the text browser's own loading.
QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    if (name.scheme() == QLatin1String("qthelp"))
        return mEngine->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(QHelpEngine *engine, QWidget *parent) : QMainWindow(parent), mEngine(engine)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Kartavel 2 Help"));
    // The program can still quit while this window is open, because it is not counted as a last
    // window.
    setAttribute(Qt::WA_QuitOnClose, false);

    mBrowser = new HelpBrowser(engine, this);
    mBrowser->setObjectName(QStringLiteral("helpBrowser"));

    mTabs = new QTabWidget(this);
    mTabs->setObjectName(QStringLiteral("helpTabs"));

    QHelpContentWidget *contents = engine->contentWidget();
    contents->setObjectName(QStringLiteral("helpContents"));
    // Tabs are added in the order of the Tab enum (Contents 0, Index 1, Search 2). showTab and the
    // currentChanged handler convert between index and enum, so reordering the tabs breaks both.
    mTabs->addTab(contents, QStringLiteral("&Contents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);
    // The chapters open one level, so every page's name shows at once. The
    // model fills in the background; expand whenever it has.
    QHelpContentModel *model = engine->contentModel();
    connect(model, &QHelpContentModel::contentsCreated, contents, [contents] { contents->expandToDepth(0); });
    // If the model finished before the connect, contentsCreated will not come again, so the tree
    // is expanded here instead.
    if (!model->isCreatingContents())
        contents->expandToDepth(0);

    auto *indexPage = new QWidget(this);
    auto *indexLayout = new QVBoxLayout(indexPage);
    auto *lookFor = new QLabel(QStringLiteral("&Look for:"), indexPage);
    mIndexFilter = new QLineEdit(indexPage);
    mIndexFilter->setObjectName(QStringLiteral("helpIndexFilter"));
    mIndexFilter->setClearButtonEnabled(true);
    lookFor->setBuddy(mIndexFilter);
    QHelpIndexWidget *index = engine->indexWidget();
    index->setObjectName(QStringLiteral("helpIndex"));
    indexLayout->addWidget(lookFor);
    indexLayout->addWidget(mIndexFilter);
    indexLayout->addWidget(index, 1);
    mTabs->addTab(indexPage, QStringLiteral("&Index"));
    // Each keystroke narrows the index to the matching keywords, and Enter opens the highlighted
    // entry.
    connect(mIndexFilter, &QLineEdit::textChanged, index,
            [index](const QString &text) { index->filterIndices(text); });
    connect(mIndexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &link, const QString &) { showPage(link.url); });
    // A keyword with several pages shows the first one without asking. An empty list does nothing.
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink> &links, const QString &) {
                if (!links.isEmpty())
                    showPage(links.first().url);
            });

    QHelpSearchEngine *search = engine->searchEngine();
    auto *searchPage = new QWidget(this);
    auto *searchLayout = new QVBoxLayout(searchPage);
    QHelpSearchQueryWidget *query = search->queryWidget();
    QHelpSearchResultWidget *results = search->resultWidget();
    query->setObjectName(QStringLiteral("helpSearchQuery"));
    results->setObjectName(QStringLiteral("helpSearchResults"));
    searchLayout->addWidget(query);
    searchLayout->addWidget(results, 1);
    mTabs->addTab(searchPage, QStringLiteral("&Search"));
    // The query widget only reports that a search was asked for. The engine runs it on the typed
    // input and fills the result widget.
    connect(query, &QHelpSearchQueryWidget::search, search,
            [search, query] { search->search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this, &HelpWindow::showPage);

    auto *toolbar = addToolBar(QStringLiteral("Navigation"));
    toolbar->setObjectName(QStringLiteral("helpToolbar"));
    QAction *back = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("&Back"));
    back->setShortcut(QKeySequence::Back);
    connect(back, &QAction::triggered, mBrowser, &QTextBrowser::backward);
    // Back and Forward follow the browser's history. They start disabled because there is no
    // history yet.
    connect(mBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    back->setEnabled(false);
    QAction *forward =
        toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("&Forward"));
    forward->setShortcut(QKeySequence::Forward);
    connect(forward, &QAction::triggered, mBrowser, &QTextBrowser::forward);
    connect(mBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    forward->setEnabled(false);
    QAction *close = new QAction(QStringLiteral("&Close"), this);
    close->setShortcuts(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    // Close has no toolbar button. It is added to the window so that its shortcut works anywhere
    // in it.
    addAction(close);

    // Opening a tab puts the keyboard where the teacher types.
    connect(mTabs, &QTabWidget::currentChanged, this, [this](int tab) { focusTab(Tab(tab)); });

    auto *split = new QSplitter(this);
    split->addWidget(mTabs);
    split->addWidget(mBrowser);
    // The browser takes any extra width as the window grows. The tabs start at 300 of the initial
    // 1000 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 700});
    setCentralWidget(split);
    resize(1000, 700);
}

void HelpWindow::showTab(Tab tab)
{
    // currentChanged already focuses the tab, but only when the tab actually changes. The direct
    // call covers asking again for the tab that is already open.
    mTabs->setCurrentIndex(int(tab));
    focusTab(tab);
}

void HelpWindow::focusTab(Tab tab)
{
    // Contents has no box to type in, so the focus stays where it is.
    if (tab == Index)
        mIndexFilter->setFocus(Qt::OtherFocusReason);
    else if (tab == Search)
        mEngine->searchEngine()->queryWidget()->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::showPage(const QUrl &url)
{
    mBrowser->setSource(url);
    // The page shows even when it has no contents entry, such as an index or search hit. In that
    // case the tree's selection is left as it was.
    const QModelIndex at = mEngine->contentWidget()->indexOf(url);
    if (at.isValid())
        mEngine->contentWidget()->setCurrentIndex(at);
}

} // namespace kartavel::help
