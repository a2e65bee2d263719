/*
 * Builds the map catalogue dialog: a tree of region categories with one map node per listed
 * library file, a search box that filters and reorders that tree, and a preview of the current
 * map. The constructor calls GetFiles, which adds the category nodes, reads the map folder's
 * table, hangs map nodes under their categories and records both the search entries (mSearchNodes,
 * index for index) and each node's listed children (mListed). SearchMaps turns mSearch's answers
 * into ranks, lets orderTree reorder the tree, then hides what does not match. GetMap hides the
 * dialog and hands the chosen file to OpenMapWorksheet. mNodes indexes every node by key; a map
 * node's key is its shown text.
 */
#include "shell/map_selection.h"

#include <QApplication>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>
#include <limits>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "util/error_reporting.h"
#include "shell/map_preview.h"
#include "shell/map_window.h"

namespace kartavel {
namespace {
const QString kModule = QStringLiteral("frmMapSelection");
// Each node's key from mNodes; kFileRole lets GetMap find the table row even when the shown text
// carries a file-name suffix.
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kFileRole = Qt::UserRole + 2; // a map node's file name
// The code addNode reports when a key is already in mNodes.
constexpr qint32 kKeyNotUnique = 35602;

// A 32x32 transparent picture: a back panel with a tab, then a front that is a slanted polygon
// when open and a plain rectangle when closed.
QPixmap DrawFolder(bool open)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 90, 20), 1.5));
    p.setBrush(QColor(222, 178, 70));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(246, 210, 110));
    if (open) {
        QPolygonF front{QPointF(7, 15), QPointF(31, 15), QPointF(27, 27), QPointF(3, 27)};
        p.drawPolygon(front);
    } else {
        p.drawRect(QRectF(3, 14, 26, 13));
    }
    return pm;
}

QPixmap DrawLeaf()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A small map sheet: sea, a coast and a grid line.
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(QColor(190, 220, 245));
    p.drawRect(QRectF(4, 5, 24, 22));
    p.setBrush(QColor(150, 200, 120));
    QPainterPath land;
    land.moveTo(6, 10);
    land.cubicTo(12, 6, 16, 14, 20, 10);
    land.cubicTo(25, 8, 26, 18, 22, 22);
    land.cubicTo(17, 25, 10, 20, 7, 23);
    land.closeSubpath();
    p.setPen(QPen(QColor(40, 90, 40), 1));
    p.drawPath(land);
    p.setPen(QPen(QColor(90, 90, 160), 0.8, Qt::DotLine));
    p.drawLine(QPointF(4, 16), QPointF(28, 16));
    p.drawLine(QPointF(16, 5), QPointF(16, 27));
    return pm;
}

// Whether a category node holds, in its own subtree, a map node not hidden.
bool HoldsShownMap(const QTreeWidgetItem *node)
{
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        // A child whose text is a category's text is searched in its own subtree; any other child
        // counts only while it is not hidden.
        if (IsCategoryText(child->text(0)) ? HoldsShownMap(child) : !child->isHidden())
            return true;
    }
    return false;
}

// Restores the pointer however GetMap ends.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};
} // namespace

// Any key other than "Closed" and "Open" gives the map sheet.
QIcon CatalogueIcon(const QString &key)
{
    if (key == QLatin1String("Closed"))
        return QIcon(DrawFolder(false));
    if (key == QLatin1String("Open"))
        return QIcon(DrawFolder(true));
    return QIcon(DrawLeaf());
}

frmMapSelection::frmMapSelection(const QString &programFolder, QWidget *parent)
    : QDialog(parent), mProgramFolder(programFolder)
{
    setObjectName(QStringLiteral("frmMapSelection"));
    setWindowTitle(QStringLiteral("Map Selection"));
    // Resizable, so long map names show whole.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(true);

    mClosed = CatalogueIcon(QStringLiteral("Closed"));
    mOpen = CatalogueIcon(QStringLiteral("Open"));
    mLeaf = CatalogueIcon(QStringLiteral("Leaf"));

    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("Search by map, region or country (Ctrl+F)"));
    txtSearch->setAccessibleName(QStringLiteral("Search the maps"));
    txtSearch->setClearButtonEnabled(true);
    // Lets Up, Down, Enter and Escape typed in the search box act on the results (eventFilter).
    txtSearch->installEventFilter(this);

    tvwMaps = new QTreeWidget(this);
    tvwMaps->setObjectName(QStringLiteral("tvwMaps"));
    tvwMaps->setHeaderHidden(true);
    tvwMaps->setColumnCount(1);
    tvwMaps->setIconSize(QSize(16, 16));
    tvwMaps->setMinimumSize(300, 380);
    tvwMaps->setToolTip(QStringLiteral("Choose a map, then click OK."));
    // The column is as wide as the longest name; the tree scrolls sideways
    // when the dialog is narrower.
    tvwMaps->header()->setStretchLastSection(false);
    tvwMaps->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvwMaps->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tvwMaps->setTextElideMode(Qt::ElideNone);

    picPreview = new MapPreview(this);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setStyleSheet(QStringLiteral("color: #a00000;"));
    lblMessage->hide();

    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtSearch);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splMaps"));
    split->addWidget(tvwMaps);
    split->addWidget(picPreview);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);
    layout->addWidget(lblMessage);
    layout->addWidget(buttons);

    // Every edit, clearing included, runs SearchMaps again.
    connect(txtSearch, &QLineEdit::textChanged, this, &frmMapSelection::SearchMaps);
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        txtSearch->setFocus(Qt::ShortcutFocusReason);
        txtSearch->selectAll();
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmMapSelection::GetMap);
    // Cancel only hides, so the dialog and its tree are kept for the next opening; hideEvent then
    // clears the search.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::hide);
    connect(tvwMaps, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // A category node or no item gives an empty path, so the preview shows its hint.
        picPreview->showMap(item ? mapPathOf(item->text(0)) : QString());
    });
    // A double click on a category node reaches GetMap, which returns without doing anything.
    connect(tvwMaps, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) { GetMap(); });
    connect(tvwMaps, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        // Only category nodes swap folder pictures; map nodes keep the sheet.
        if (IsCategoryText(item->text(0)))
            item->setIcon(0, mOpen);
    });
    connect(tvwMaps, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (IsCategoryText(item->text(0)))
            item->setIcon(0, mClosed);
    });

    // The tree must be filled before the sizing below, which measures the map names.
    GetFiles();
    adjustSize();
    // Wide enough for the longest name beside a preview of a fair size.
    tvwMaps->expandAll();
    tvwMaps->resizeColumnToContents(0);
    // A longest name giving a 250-pixel column makes 290, and the 300-pixel minimum width then
    // wins.
    const int treeWidth = std::max(tvwMaps->minimumWidth(), tvwMaps->columnWidth(0) + 40);
    tvwMaps->collapseAll();
    split->setSizes({treeWidth, picPreview->sizeHint().width()});
    // The dialog is at least tree plus preview hint plus 40: for a 300-pixel tree, 300 + 320 + 40
    // = 660.
    resize(std::max(width(), treeWidth + picPreview->sizeHint().width() + 40), height());
}

// Scans the table in order and returns the first row whose displayName equals the text; a category
// text or an unmatched text gives an empty string.
QString frmMapSelection::mapPathOf(const QString &displayName) const
{
    if (IsCategoryText(displayName))
        return {};
    for (const MapTableRow &row : mTable) {
        if (row.displayName == displayName)
            return QDir(mMapFolder).filePath(row.fileName);
    }
    return {};
}

QTreeWidgetItem *frmMapSelection::addNode(QTreeWidgetItem *parent, const QString &key, const QString &text,
                                          const QIcon &icon)
{
    // Keys must be unique because mNodes holds one item per key; a repeated key is reported
    // through Raise before anything is added.
    if (mNodes.contains(key))
        Raise(kKeyNotUnique, QStringLiteral("Key is not unique in collection"));
    // A null parent makes a top-level node.
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvwMaps);
    item->setText(0, text);
    item->setToolTip(0, text); // where the dialog is still too narrow
    item->setData(0, kKeyRole, key);
    item->setIcon(0, icon);
    // mNodes only indexes the items; the tree holds them.
    mNodes.insert(key, item);
    return item;
}

void frmMapSelection::TreeViewStructuree()
{
    ErrorScope es(kModule, QStringLiteral("TreeViewStructuree"));
    // MapCategories lists each parent before its children; a parent not yet added, or an empty
    // parentKey, gives nullptr, so the node goes to the top level.
    for (const MapCategory &c : MapCategories()) {
        es.step([&] { addNode(mNodes.value(c.parentKey), c.key, c.text, mClosed); });
    }
}

void frmMapSelection::GetFiles()
{
    ErrorScope es(kModule, QStringLiteral("GetFiles"));
    es.step(1, [&] { TreeViewStructuree(); });
    es.step(2, [&] {
        mMapFolder = FindMapFolder(mProgramFolder);
        mTable = ReadMapTable(mMapFolder);
    });
    // Two files may give one display name (same map name and projection in
    // two regions): both are listed, each with its file name to tell them apart.
    QHash<QString, int> uses;
    // Read only when a map folder was found; a file name the index lacks gives an empty list
    // through QHash::value.
    const QHash<QString, QStringList> index =
        mMapFolder.isEmpty() ? QHash<QString, QStringList>()
                             : ReadCatalogueIndex(QDir(mMapFolder).filePath(QStringLiteral("catalogue.tsv")));
    QVector<CatalogueEntry> entries;
    mSearchNodes.clear();
    // Only rows that will get a node are counted, so a name shared with a file in an unlisted
    // region gets no suffix.
    for (const MapTableRow &row : std::as_const(mTable))
        if (CategoryForRegion(ParseMapFileName(row.fileName).regionCode))
            ++uses[row.displayName];
    for (const MapTableRow &row : std::as_const(mTable)) {
        const MapFileName parsed = ParseMapFileName(row.fileName);
        const MapCategory *category = CategoryForRegion(parsed.regionCode);
        // Without a category no node, no search entry and no mSearchNodes slot are added, so both
        // stay aligned.
        if (!category)
            continue; // the row stays in the table without a node
        es.step(3, [&] {
            // Two listed files sharing the display name "X" become "X (a.mw0)" and "X (b.mw0)"; a
            // name used once stands as it is.
            const QString text = uses.value(row.displayName) > 1
                                     ? QStringLiteral("%1 (%2)").arg(row.displayName, row.fileName)
                                     : row.displayName;
            // The shown text is also the key, which is why same-named maps need the suffix:
            // without it the second addNode would report kKeyNotUnique.
            QTreeWidgetItem *item = addNode(mNodes.value(category->key), text, text, mLeaf);
            item->setData(0, kFileRole, row.fileName);
            // A map is found by its category's text and by its parent category's text, when there
            // is one.
            QStringList regions{category->text};
            if (const QTreeWidgetItem *parentNode = mNodes.value(category->parentKey))
                regions << parentNode->text(0);
            // The entry and its node are pushed together, so search index i always names
            // mSearchNodes[i].
            entries.push_back({text, regions, index.value(row.fileName)});
            mSearchNodes.push_back(item);
        });
    }
    mSearch = CatalogueSearch(std::move(entries));
    // mListed records the order as built: the top level under nullptr, and each node that has
    // children; map nodes have none and get no entry.
    mListed.clear();
    for (int i = 0; i < tvwMaps->topLevelItemCount(); ++i)
        mListed[nullptr] << tvwMaps->topLevelItem(i);
    for (QTreeWidgetItem *node : std::as_const(mNodes))
        for (int i = 0; i < node->childCount(); ++i)
            mListed[node] << node->child(i);
    // The label shows only when there is something to say about the library.
    const QString message = libraryMessage();
    lblMessage->setText(message);
    lblMessage->setVisible(!message.isEmpty());
}

QString frmMapSelection::libraryMessage() const
{
    // The folder the message names when none was found: "maps" beside the program, in native
    // separators.
    const QString expected = QDir::toNativeSeparators(mProgramFolder + QStringLiteral("/maps"));
    if (mMapFolder.isEmpty()) {
        return QStringLiteral("The map library was not found. Maps are read from the folder \"%1\"; "
                              "reinstall the program to restore it.")
            .arg(expected);
    }
    if (mTable.isEmpty()) {
        return QStringLiteral("The map folder \"%1\" holds no maps (files ending in .mw0); "
                              "reinstall the program to restore them.")
            .arg(QDir::toNativeSeparators(mMapFolder));
    }
    return {};
}

void frmMapSelection::SearchMaps(const QString &typed)
{
    // Kept so that blank text restores the item that was current before.
    QTreeWidgetItem *before = tvwMaps->currentItem();
    mResults.clear();
    const bool searching = !typed.trimmed().isEmpty();
    // With no search every map starts shown; with one, every map starts hidden until a result
    // marks it.
    QVector<char> shown(mSearchNodes.size(), !searching);
    if (searching) {
        // Search answers indices into mSearchNodes, and their order here becomes the rank order of
        // mResults.
        for (const int i : mSearch.Search(typed)) {
            shown[i] = 1;
            mResults.push_back(mSearchNodes[i]);
        }
    } else {
        mResults = mSearchNodes;
    }
    // The best matches first: regions by the best map they hold, maps by their rank.
    // (Before hiding: the view keeps an item's hidden state only while it is in the tree.)
    QHash<QTreeWidgetItem *, int> rank;
    if (searching)
        for (qsizetype i = 0; i < mResults.size(); ++i)
            rank.insert(mResults[i], int(i));
    // Blank text leaves rank empty, which puts every node back in its listed order.
    orderTree(rank);
    for (qsizetype i = 0; i < mSearchNodes.size(); ++i)
        mSearchNodes[i]->setHidden(!shown[i]);
    // A region shows while it holds a map the text finds, opened so the maps show.
    for (const MapCategory &c : MapCategories()) {
        QTreeWidgetItem *category = mNodes.value(c.key);
        if (!category)
            continue;
        // Without a search every category shows, closed; with one, only categories holding a shown
        // map show, and those open.
        const bool holds = !searching || HoldsShownMap(category);
        category->setHidden(!holds);
        category->setExpanded(searching && holds);
    }
    // A search selects its best match, or nothing when none matched; blank text returns to the
    // earlier item, which may be null.
    QTreeWidgetItem *current = searching ? (mResults.isEmpty() ? nullptr : mResults.front()) : before;
    tvwMaps->setCurrentItem(current);
    // Reordering took items out of the tree: show the selected map whatever the view reported.
    picPreview->showMap(current ? mapPathOf(current->text(0)) : QString());
    if (current) {
        // Every ancestor is opened so the selected map is visible.
        for (QTreeWidgetItem *up = current->parent(); up; up = up->parent())
            up->setExpanded(true);
        // The best match is the first map of the tree: show it under its regions' names.
        if (searching)
            tvwMaps->scrollToTop();
        else
            tvwMaps->scrollToItem(current);
    }
    // Items put back into the tree come back closed without a word: the folder pictures follow.
    for (const MapCategory &c : MapCategories())
        if (QTreeWidgetItem *category = mNodes.value(c.key))
            category->setIcon(0, category->isExpanded() ? mOpen : mClosed);
    // An empty result says so; otherwise the library message, which is usually empty.
    const QString message = searching && mResults.isEmpty()
                                ? QStringLiteral("No map matches \"%1\".").arg(typed.trimmed())
                                : libraryMessage();
    lblMessage->setText(message);
    lblMessage->setVisible(!message.isEmpty());
}

void frmMapSelection::orderTree(const QHash<QTreeWidgetItem *, int> &rank)
{
    // Blocks the tree's signals so that taking items out does not fire currentItemChanged and
    // reload the preview halfway through.
    const QSignalBlocker quiet(tvwMaps);
    // A node's best rank: its own, or the best of its children's.
    QHash<QTreeWidgetItem *, int> best;
    // Ranks of nodes, and best of their subtrees: a category holding maps ranked 3 and 7 gets 3,
    // and its parent, also holding a map ranked 1, gets 1; unranked nodes stay at INT_MAX.
    std::function<int(QTreeWidgetItem *)> bestOf = [&](QTreeWidgetItem *node) {
        int b = rank.value(node, std::numeric_limits<int>::max());
        for (int i = 0; i < node->childCount(); ++i)
            b = std::min(b, bestOf(node->child(i)));
        best.insert(node, b);
        return b;
    };
    for (int i = 0; i < tvwMaps->topLevelItemCount(); ++i)
        bestOf(tvwMaps->topLevelItem(i));
    for (auto it = mListed.cbegin(); it != mListed.cend(); ++it) {
        QList<QTreeWidgetItem *> order = it.value();
        // The stable sort keeps the listed order among equal ranks, so unmatched nodes, all at
        // INT_MAX, keep theirs.
        if (!rank.isEmpty())
            std::stable_sort(order.begin(), order.end(), [&](QTreeWidgetItem *a, QTreeWidgetItem *b) {
                return best.value(a) < best.value(b);
            });
        QTreeWidgetItem *parent = it.key();
        const int count = parent ? parent->childCount() : tvwMaps->topLevelItemCount();
        // The children are rebuilt only when their order differs, since taking items out and
        // putting them back resets their state in the view.
        bool same = count == order.size();
        for (int i = 0; same && i < count; ++i)
            same = (parent ? parent->child(i) : tvwMaps->topLevelItem(i)) == order[i];
        if (same)
            continue;
        if (parent) {
            // takeChildren detaches the items without deleting them, so the same pointers go back
            // in the new order.
            parent->takeChildren();
            parent->addChildren(order);
        } else {
            while (tvwMaps->topLevelItemCount() > 0)
                tvwMaps->takeTopLevelItem(0);
            tvwMaps->addTopLevelItems(order);
        }
    }
}

void frmMapSelection::moveInResults(int step)
{
    if (mResults.isEmpty())
        return;
    const qsizetype at = mResults.indexOf(tvwMaps->currentItem());
    // A current item outside the results, such as a category, moves to the first result; otherwise
    // the step is clamped, so Up on the first result and Down on the last stay put.
    const qsizetype next = at < 0 ? 0 : std::clamp<qsizetype>(at + step, 0, mResults.size() - 1);
    tvwMaps->setCurrentItem(mResults[next]);
    tvwMaps->scrollToItem(mResults[next]);
}

bool frmMapSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSearch && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down: moveInResults(1); return true;
        case Qt::Key_Up: moveInResults(-1); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The selected match, which typing made the first one.
            if (!txtSearch->text().trimmed().isEmpty() && !mResults.isEmpty()) {
                QTreeWidgetItem *current = tvwMaps->currentItem();
                // A missing, hidden or category current item is replaced by the best match before
                // opening.
                if (!current || current->isHidden() || IsCategoryText(current->text(0)))
                    tvwMaps->setCurrentItem(mResults.front());
                GetMap();
                return true;
            }
            break;
        case Qt::Key_Escape:
            // Esc first clears the search; with nothing typed it closes the dialog.
            if (!txtSearch->text().isEmpty()) {
                txtSearch->clear();
                return true;
            }
            break;
        default: break;
        }
    }
    // Every other key and event goes on as usual, so Escape on an empty box reaches the dialog and
    // closes it.
    return QDialog::eventFilter(watched, event);
}

void frmMapSelection::hideEvent(QHideEvent *event)
{
    // The next opening starts from the whole tree.
    txtSearch->clear();
    QDialog::hideEvent(event);
}

// Returns false and changes nothing for an unknown key; a map node's key is its shown text.
bool frmMapSelection::selectNode(const QString &key)
{
    QTreeWidgetItem *item = mNodes.value(key);
    if (!item)
        return false;
    tvwMaps->setCurrentItem(item);
    return true;
}

void frmMapSelection::GetMap()
{
    ErrorScope es(kModule, QStringLiteral("GetMap"));
    QTreeWidgetItem *item = tvwMaps->currentItem();
    // Without a map node the dialog stays open and nothing is created.
    if (!item || IsCategoryText(item->text(0)))
        return;
    // The text is read before hide(), whose cleared search reorders the tree; the item itself
    // stays valid because orderTree only moves items.
    const QString nodeText = item->text(0);

    // Hiding first and running pending events lets the dialog disappear before the map, which can
    // be slow, is loaded.
    hide();
    QApplication::processEvents();
    BusyPointer busy;

    QString mapPath;
    qint64 mapSize = 0;
    std::shared_ptr<void> keepOpen;
    // The row is found by file name, not by text, because the text may carry a suffix.
    const QString fileName = item->data(0, kFileRole).toString();
    es.step(5, [&] {
        for (const MapTableRow &row : std::as_const(mTable)) {
            if (row.fileName == fileName) {
                // keepOpen lives until GetMap returns, so the path stays usable through
                // OpenMapWorksheet; no matching row leaves mapPath empty and the worksheet gets no
                // picture.
                mapPath = MapFilePath(mMapFolder, row, &keepOpen);
                mapSize = row.fileSize;
                break;
            }
        }
    });
    es.step(3, [&] { OpenMapWorksheet(nodeText, mapPath, mapSize); });
}

} // namespace kartavel
