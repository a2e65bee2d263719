#pragma once
// The start page: what the main window's work area shows while no worksheet
// window is open (it goes when one opens and comes back when the last one
// closes). "New worksheet" with the catalogue's search inline and the most
// used maps as pictures, "Open...", the recent worksheets with a small
// picture of each page, and the shelf of ready worksheets (ready_shelf.h).
// Every picture is read or drawn off the user-interface thread and fills in
// when it is ready, so the page shows at once.
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QVector>

#include "shell/ready_shelf.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kartavel {

class MainMenus;
class Worksheet;

class StartPage : public QScrollArea {
    Q_OBJECT
public:
    StartPage(MainMenus *menus, QWidget *parent = nullptr);
    ~StartPage() override;

    // Reads the recent worksheets and the most used maps again (after the
    // load sequence, and whenever the page comes back).
    void refresh();

    // The catalogue's search, inline: the maps found, best first (at most 8).
    void searchMaps(const QString &typed);
    // The shelf filtered by the same rules; blank text shows every group.
    void searchReady(const QString &typed);
    // Opens the first map found / the selected one.
    void openMapResult(int row);
    // Opens the ready worksheet (an untitled copy).
    void openReady(int index);
    void openRecent(const QString &path);

    QString readyFolder() const { return mReadyFolder; }
    const QVector<ReadyEntry> &readyEntries() const { return mReady; }
    // The shelf's tiles in the order shown (hidden ones left out).
    QVector<QToolButton *> shownReadyTiles() const;
    QVector<QToolButton *> readyTiles() const { return mReadyTiles; }
    QVector<QToolButton *> mapTiles() const { return mMapTiles; }
    QVector<QToolButton *> recentTiles() const { return mRecentTiles; }
    // Pictures asked for and not yet in.
    int picturesPending() const { return mPending; }

    QLineEdit *txtFindMap = nullptr;
    QListWidget *lstMapResults = nullptr;
    QPushButton *cmdAllMaps = nullptr;
    QPushButton *cmdOpen = nullptr;
    QLineEdit *txtFindReady = nullptr;
    QLabel *lblNoReady = nullptr;
    QLabel *lblNoRecent = nullptr;

Q_SIGNALS:
    void picturesLoaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *makeTile(const QString &name, const QString &text, const QSize &iconSize);
    void loadPicture(QToolButton *tile, const QString &path, const QSize &size, bool drawMap);
    bool loadShelf(); // true when it read the shelf anew
    void layOutReady(const QVector<int> &order, bool grouped);
    QStringList mapFilesToShow() const;

    QPointer<MainMenus> mMenus;
    QWidget *mBody = nullptr;
    QGridLayout *mMapGrid = nullptr, *mRecentGrid = nullptr, *mReadyGrid = nullptr;
    QVector<QToolButton *> mMapTiles, mRecentTiles, mReadyTiles;
    QVector<QLabel *> mSubjectLabels;
    QStringList mMapResultPaths;
    QString mReadyFolder;
    QVector<ReadyEntry> mReady;
    CatalogueSearch mReadySearch;
    int mPending = 0;
};

// Where the picture of a saved worksheet's page is kept: the per-user data
// folder's "Thumbnails", named after the worksheet's path (never beside the
// teacher's file).
QString RecentPicturePath(const QString &worksheetPath);
// Draws the students' page of `ws` small (300 pixels wide) into that file.
void WriteRecentPicture(Worksheet &ws, const QString &worksheetPath);

// The library maps new worksheets were made from, most used first, and the
// counting of one more use (file names like "EUCOEurope.mw0").
QStringList MostUsedMaps();
void CountMapUse(const QString &mapFileName);
// The maps the page offers when the teacher has used few.
const QStringList &DefaultStartMaps();

} // namespace kartavel
