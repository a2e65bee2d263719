#pragma once
// The map catalogue dialog: the map library as a tree of regions, from which
// every new worksheet starts. Built once per run and hidden, not destroyed,
// after OK and Cancel.
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QVector>

#include "shell/catalogue_search.h"
#include "shell/map_catalogue.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kartavel {
class MapPreview;
}

namespace kartavel {

class frmMapSelection : public QDialog {
    Q_OBJECT
public:
    // `programFolder` is where the map folder is looked for.
    explicit frmMapSelection(const QString &programFolder, QWidget *parent = nullptr);

    void TreeViewStructuree();
    void GetFiles();
    // Creates a worksheet from the selected map node; does nothing for a
    // category node (the dialog stays open).
    void GetMap();

    // The hidden table: one row per map file, in listing order.
    const QVector<MapTableRow> &mapTable() const { return mTable; }
    QTreeWidgetItem *node(const QString &key) const { return mNodes.value(key); }
    // Selects the node with this key (for tests and the keyboard).
    bool selectNode(const QString &key);

    // The folder the maps were read from (empty when none was found).
    const QString &mapFolder() const { return mMapFolder; }
    // What the dialog says about the library; empty when maps were found.
    QString libraryMessage() const;

    // Filters the tree to the maps the typed text finds and selects the best
    // one; blank text shows the whole tree again.
    void SearchMaps(const QString &typed);
    const CatalogueSearch &search() const { return mSearch; }
    // The map nodes the search shows, best first (every map node without a search).
    QVector<QTreeWidgetItem *> searchResults() const { return mResults; }

    QLineEdit *txtSearch = nullptr;
    QTreeWidget *tvwMaps = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *lblMessage = nullptr;
    // The selected map, drawn from its file.
    MapPreview *picPreview = nullptr;
    // The file of the map node with this text; empty for a category.
    QString mapPathOf(const QString &displayName) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void moveInResults(int step);
    // Orders every node's children by the best match they hold (`rank` of the map
    // nodes), or back to the listing's order when `rank` is empty.
    void orderTree(const QHash<QTreeWidgetItem *, int> &rank);
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &text,
                             const QIcon &icon);

    QString mProgramFolder;
    QString mMapFolder;
    QVector<MapTableRow> mTable;
    QHash<QString, QTreeWidgetItem *> mNodes;
    CatalogueSearch mSearch;
    QVector<QTreeWidgetItem *> mSearchNodes; // the map node of each search entry
    QVector<QTreeWidgetItem *> mResults;
    // Each node's children as listed (nullptr: the top level), to undo the search's order.
    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> mListed;
    QIcon mClosed, mOpen, mLeaf;
};

// The node pictures, drawn here: a closed folder, an open folder, a map sheet.
QIcon CatalogueIcon(const QString &key);

} // namespace kartavel
