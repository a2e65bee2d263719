#pragma once
// The help window: contents, index and full-text search beside the page.
#include <QMainWindow>
#include <QTextBrowser>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

namespace kartavel::help {

// Shows pages of the collection, their pictures included.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine *engine, QWidget *parent);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHelpEngine *mEngine;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    enum Tab { Contents = 0, Index = 1, Search = 2 };
    explicit HelpWindow(QHelpEngine *engine, QWidget *parent = nullptr);

    void showTab(Tab tab);
    QLineEdit *indexFilter() const { return mIndexFilter; }
    void showPage(const QUrl &url);
    HelpBrowser *browser() const { return mBrowser; }
    QTabWidget *tabs() const { return mTabs; }

private:
    // The keyboard to the tab's box to type in (Index, Search).
    void focusTab(Tab tab);

    QHelpEngine *mEngine;
    QTabWidget *mTabs;
    HelpBrowser *mBrowser;
    QLineEdit *mIndexFilter;
};

} // namespace kartavel::help
