/*
 * Builds the start page: a scrolling column with a map search and tiles for the most used maps,
 * tiles for the recent worksheets, and a searchable shelf of ready worksheets. Each refresh
 * rebuilds the map and recent tiles. It reloads the shelf only when the shelf's folder changed or
 * the shelf had no tiles, then queues tile pictures on a one-thread pool. Each PictureJob posts
 * its image back to the user-interface thread, and picturesLoaded fires when the count of pending
 * pictures returns to zero. Map use counts live in one settings string that CountMapUse updates
 * and MostUsedMaps reads. Recent-worksheet pictures are PNG renders of the first printed page,
 * saved by WriteRecentPicture under a name hashed from the worksheet's path.
 */
#include "shell/start_page.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPainter>
#include <QPushButton>
#include <QRunnable>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "printing/print_rendering.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/map_catalogue.h"
#include "shell/map_selection.h"
#include "shell/startup.h"
#include "util/files_and_paths.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {

// Settings group and key of the map use counts, kept as one text value of name=count items joined
// by '|'.
const QString kSettingsKey = QStringLiteral("\\StartPage");
const QString kMapUses = QStringLiteral("MapUses");
// At most six map tiles and six recent tiles; the shelf grid puts six tiles in a row.
constexpr int kMapTiles = 6;
constexpr int kRecentTiles = 6;
constexpr int kReadyColumns = 6;
// Icon sizes: a landscape box for map pictures, a page-shaped one for worksheet pictures.
const QSize kMapIcon(160, 110);
const QSize kPageIcon(116, 150);

QLabel *Heading(const QString &text, QWidget *parent, int size = 15)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(size);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A sheet of paper with a folded corner: the picture a tile shows until its own is in.
QPixmap BlankPage(const QSize &size)
{
    QPixmap p(size);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The sheet is 0.77 of the height wide, centred, with one pixel free above and below: in
    // 116×150 it is 115.5 wide from x = 0.25 and 148 tall, ruled every 14.8 pixels from a fifth of
    // the way down.
    const double w = size.height() * 0.77, h = size.height() - 2;
    const QRectF sheet((size.width() - w) / 2, 1, w, h);
    g.setPen(QColor(150, 150, 150));
    g.setBrush(Qt::white);
    g.drawRect(sheet);
    g.setPen(QColor(200, 200, 200));
    for (double y = sheet.top() + h * 0.2; y < sheet.bottom() - 8; y += h / 10)
        g.drawLine(QPointF(sheet.left() + 8, y), QPointF(sheet.right() - 8, y));
    return p;
}

// Reads or draws one picture on a pool thread and hands it to the page.
class PictureJob : public QRunnable {
public:
    // The page and tile are held through QPointer, so one destroyed while the job waits or runs is
    // seen as null when the result comes back.
    PictureJob(QPointer<StartPage> page, QPointer<QToolButton> tile, QString path, QSize size, bool drawMap,
               std::function<void(QToolButton *, const QImage &)> done)
        : mPage(page), mTile(tile), mPath(std::move(path)), mSize(size), mDrawMap(drawMap),
          mDone(std::move(done))
    {
    }
    void run() override
    {
        QImage image;
        try {
            // Map tiles render the map file's picture, fitted inside a 2-pixel margin and centred
            // on white: a 2:1 map in 160×110 becomes 156×78 at (2, 16). Other tiles load a picture
            // file and scale it to fit.
            if (mDrawMap) {
                const canvas::Picture pic = canvas::LoadPictureFile(mPath);
                if (!pic.size().isEmpty()) {
                    image = QImage(mSize, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::white);
                    QPainter p(&image);
                    p.setRenderHint(QPainter::Antialiasing);
                    const QSizeF s = pic.size().scaled(QSizeF(mSize) - QSizeF(4, 4), Qt::KeepAspectRatio);
                    const QRectF target(QPointF(mSize.width() - s.width(), mSize.height() - s.height()) / 2,
                                        s);
                    canvas::RenderPicture(p, pic, QRectF(QPointF(0, 0), pic.size()), target);
                }
            } else {
                image.load(mPath);
                if (!image.isNull())
                    image = image.scaled(mSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        } catch (...) {
            image = QImage();
        }
        // The result is posted to the application object's thread, so done runs on the
        // user-interface thread; if the page is gone by then, done is not called at all.
        QMetaObject::invokeMethod(
            qApp,
            [page = mPage, tile = mTile, image, done = mDone] {
                if (page)
                    done(tile, image);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<StartPage> mPage;
    QPointer<QToolButton> mTile;
    QString mPath;
    QSize mSize;
    bool mDrawMap;
    std::function<void(QToolButton *, const QImage &)> mDone;
};

QThreadPool &PicturePool()
{
    // One thread: the pictures never crowd out the window's own work.
    static QThreadPool *pool = [] {
        // Owned by the application, which waits for a picture still being drawn.
        auto *p = new QThreadPool(qApp);
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

// The fallback after the most used maps; mapFilesToShow keeps only the files that exist in the map
// folder.
const QStringList &DefaultStartMaps()
{
    static const QStringList maps{
        QStringLiteral("WLROWorld.mw0"),         QStringLiteral("USCOUnited States.mw0"),
        QStringLiteral("EUCOEurope.mw0"),        QStringLiteral("AFMEAfrica.mw0"),
        QStringLiteral("ASCOAsia.mw0"),          QStringLiteral("SAMESouth America.mw0"),
        QStringLiteral("NACONorth America.mw0"), QStringLiteral("ARCOAustralia.mw0"),
    };
    return maps;
}

namespace {
// Parses the use string into (name, count) pairs, most used first; the sort is stable, so equal
// counts keep their stored order. E.g. "a=2|b=5|c=2" gives b 5, a 2, c 2. Items with no '=' after
// at least one character are skipped, and a count that is not a number reads as 0.
QVector<QPair<QString, int>> ReadMapUses()
{
    QVector<QPair<QString, int>> uses;
    const QString text = ReadSettingOr<QString>(kSettingsKey, kMapUses, QString(), ToText);
    for (const QString &item : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // The last '=' splits the name from its count.
        const qsizetype eq = item.lastIndexOf(QLatin1Char('='));
        if (eq > 0)
            uses.push_back({item.left(eq), item.mid(eq + 1).toInt()});
    }
    std::stable_sort(uses.begin(), uses.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return uses;
}
} // namespace

// Counts of zero or less are left out.
QStringList MostUsedMaps()
{
    QStringList out;
    for (const auto &[file, count] : ReadMapUses())
        if (count > 0)
            out << file;
    return out;
}

// A name containing '|' or '=' would break the stored format, so it is not counted.
void CountMapUse(const QString &mapFileName)
{
    if (mapFileName.isEmpty() || mapFileName.contains(QLatin1Char('|')) ||
        mapFileName.contains(QLatin1Char('=')))
        return;
    QVector<QPair<QString, int>> uses = ReadMapUses();
    bool found = false;
    for (auto &u : uses)
        if (u.first == mapFileName) {
            ++u.second;
            found = true;
        }
    if (!found)
        uses.push_back({mapFileName, 1});
    // Written back in the order read, most used first with one count raised, and only the first
    // twenty items are kept.
    QStringList parts;
    for (const auto &[file, count] : uses)
        parts << QStringLiteral("%1=%2").arg(file).arg(count);
    // The twenty most used are plenty to choose six from.
    while (parts.size() > 20)
        parts.removeLast();
    // Any exception from the write is swallowed, so counting a use never interrupts the caller.
    try {
        WriteTextSetting(kSettingsKey, kMapUses, parts.join(QLatin1Char('|')));
    } catch (...) {
    }
}

// The file name is the first 20 hex digits (80 bits) of the SHA-1 of the worksheet's absolute
// path, so the same file always gets the same picture and same-named files in different folders
// get different ones. The default data folder is used when none is set; the result is empty when
// the folder or the path is empty.
QString RecentPicturePath(const QString &worksheetPath)
{
    QString folder = UserDataFolder();
    if (folder.isEmpty())
        folder = DefaultUserDataFolder();
    if (folder.isEmpty() || worksheetPath.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(QFileInfo(worksheetPath).absoluteFilePath().toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(20);
    return QDir(folder).filePath(QStringLiteral("Thumbnails/") + QString::fromLatin1(hash) +
                                 QStringLiteral(".png"));
}

// Renders the first page as printed on Letter paper in the worksheet's orientation, without
// margins, passing 300 divided by the page width in inches: 300/8.5 ≈ 35.3 for portrait, 300/11 ≈
// 27.3 for landscape.
void WriteRecentPicture(Worksheet &ws, const QString &worksheetPath)
{
    const QString path = RecentPicturePath(worksheetPath);
    // The Thumbnails folder is made when needed; if that fails nothing is written.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return;
    try {
        const QPageLayout layout(
            QPageSize(QPageSize::Letter),
            ws.mbytOrientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
        const double inches = layout.fullRect(QPageLayout::Inch).width();
        const std::vector<QImage> pages =
            RenderPrintedPages(ws, layout, {false}, AppSettings(), 300 / inches);
        if (!pages.empty())
            pages.front().convertToFormat(QImage::Format_RGB32).save(path, "PNG");
    } catch (...) {
        // A missing picture only leaves the tile's blank page.
    }
}

// Builds the fixed layout once: a column taking 12 of 14 stretch parts, the headings, the map
// search with its hidden result list, and empty grids that refresh fills. Event filters on the
// search field and the result list handle the arrow keys, and refresh runs last to make the tiles.
StartPage::StartPage(MainMenus *menus, QWidget *parent) : QScrollArea(parent), mMenus(menus)
{
    setObjectName(QStringLiteral("StartPage"));
    setAccessibleName(QStringLiteral("Start page"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    mBody = new QWidget(this);
    mBody->setObjectName(QStringLiteral("StartPageBody"));
    mBody->setAutoFillBackground(true);
    // One style for every tile (a style sheet per tile costs a polish each):
    // the tile with the focus is outlined.
    mBody->setStyleSheet(
        QStringLiteral("QToolButton:focus { border: 2px solid palette(highlight); border-radius: 4px; }"));
    auto *outer = new QHBoxLayout(mBody);
    auto *column = new QVBoxLayout;
    outer->addStretch(1);
    outer->addLayout(column, 12);
    outer->addStretch(1);
    column->setSpacing(10);

    column->addWidget(Heading(QStringLiteral("Make a map worksheet"), mBody, 18));
    auto *lead =
        new QLabel(QStringLiteral("Start a new worksheet from a map, open one you saved, or take a ready "
                                  "worksheet to print today or change in a minute."),
                   mBody);
    lead->setWordWrap(true);
    column->addWidget(lead);

    // New worksheet: the catalogue's search inline and the most used maps.
    column->addWidget(Heading(QStringLiteral("New worksheet"), mBody));
    auto *findRow = new QHBoxLayout;
    auto *findLabel = new QLabel(QStringLiteral("&Find a map:"), mBody);
    txtFindMap = new QLineEdit(mBody);
    txtFindMap->setObjectName(QStringLiteral("txtFindMap"));
    txtFindMap->setAccessibleName(QStringLiteral("Find a map"));
    txtFindMap->setPlaceholderText(
        QStringLiteral("Type a continent, country, state or city, then press Enter"));
    txtFindMap->setClearButtonEnabled(true);
    findLabel->setBuddy(txtFindMap);
    cmdAllMaps = new QPushButton(QStringLiteral("All &Maps..."), mBody);
    cmdAllMaps->setObjectName(QStringLiteral("cmdAllMaps"));
    cmdAllMaps->setAccessibleName(QStringLiteral("All maps: the map catalogue"));
    cmdAllMaps->setToolTip(QStringLiteral("The whole map library by region, with a preview (File > New)"));
    findRow->addWidget(findLabel);
    findRow->addWidget(txtFindMap, 1);
    findRow->addWidget(cmdAllMaps);
    column->addLayout(findRow);
    lstMapResults = new QListWidget(mBody);
    lstMapResults->setObjectName(QStringLiteral("lstMapResults"));
    lstMapResults->setAccessibleName(QStringLiteral("Maps found"));
    lstMapResults->setMaximumHeight(170);
    // Hidden until searchMaps has typed text to show results for.
    lstMapResults->hide();
    column->addWidget(lstMapResults);
    column->addWidget(new QLabel(QStringLiteral("Or start from one of the maps you use most:"), mBody));
    auto *mapsBox = new QWidget(mBody);
    mMapGrid = new QGridLayout(mapsBox);
    mMapGrid->setContentsMargins(0, 0, 0, 0);
    mMapGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(mapsBox);

    // Open, and the recent worksheets.
    auto *openRow = new QHBoxLayout;
    openRow->addWidget(Heading(QStringLiteral("Recent worksheets"), mBody));
    openRow->addStretch(1);
    cmdOpen = new QPushButton(QStringLiteral("&Open..."), mBody);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setAccessibleName(QStringLiteral("Open a saved worksheet"));
    cmdOpen->setToolTip(QStringLiteral("Open a worksheet you saved (File > Open)"));
    openRow->addWidget(cmdOpen);
    column->addLayout(openRow);
    lblNoRecent = new QLabel(QStringLiteral("The worksheets you save will be here."), mBody);
    column->addWidget(lblNoRecent);
    auto *recentBox = new QWidget(mBody);
    mRecentGrid = new QGridLayout(recentBox);
    mRecentGrid->setContentsMargins(0, 0, 0, 0);
    mRecentGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(recentBox);

    // The ready worksheets.
    column->addWidget(Heading(QStringLiteral("Ready worksheets"), mBody));
    auto *readyRow = new QHBoxLayout;
    auto *readyLabel = new QLabel(QStringLiteral("Find a &ready worksheet:"), mBody);
    txtFindReady = new QLineEdit(mBody);
    txtFindReady->setObjectName(QStringLiteral("txtFindReady"));
    txtFindReady->setAccessibleName(QStringLiteral("Find a ready worksheet"));
    txtFindReady->setPlaceholderText(QStringLiteral("Type a subject or a place, e.g. capitals, Ohio, Kenya"));
    txtFindReady->setClearButtonEnabled(true);
    readyLabel->setBuddy(txtFindReady);
    readyRow->addWidget(readyLabel);
    readyRow->addWidget(txtFindReady, 1);
    column->addLayout(readyRow);
    lblNoReady = new QLabel(mBody);
    lblNoReady->setWordWrap(true);
    lblNoReady->hide();
    column->addWidget(lblNoReady);
    auto *readyBox = new QWidget(mBody);
    mReadyGrid = new QGridLayout(readyBox);
    mReadyGrid->setContentsMargins(0, 0, 0, 0);
    mReadyGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(readyBox);
    column->addStretch(1);
    setWidget(mBody);

    connect(txtFindMap, &QLineEdit::textChanged, this, &StartPage::searchMaps);
    // Enter opens the current result, or the first when none is current; openMapResult ignores
    // rows beyond the real results, such as the not-found line.
    connect(txtFindMap, &QLineEdit::returnPressed, this,
            [this] { openMapResult(lstMapResults->currentRow() >= 0 ? lstMapResults->currentRow() : 0); });
    connect(lstMapResults, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { openMapResult(lstMapResults->row(item)); });
    connect(cmdAllMaps, &QPushButton::clicked, this, [this] {
        if (mMenus)
            mMenus->ShowMapSelection();
    });
    connect(cmdOpen, &QPushButton::clicked, this, [this] {
        if (mMenus)
            mMenus->FileOpen();
    });
    connect(txtFindReady, &QLineEdit::textChanged, this, &StartPage::searchReady);
    // Enter clicks the first tile in reading order, which while searching is the best match.
    connect(txtFindReady, &QLineEdit::returnPressed, this, [this] {
        const QVector<QToolButton *> shown = shownReadyTiles();
        if (!shown.isEmpty())
            shown.front()->click();
    });
    txtFindMap->installEventFilter(this);
    lstMapResults->installEventFilter(this);

    refresh();
}

StartPage::~StartPage()
{
    // No picture is drawn for a page that is gone: pictures not started are
    // dropped, and the one being drawn is waited for, so none is still
    // drawing text when the application takes down its fonts at exit.
    PicturePool().clear();
    PicturePool().waitForDone();
}

// Every tile starts with the blank page as its icon and has a fixed width of the icon plus 24, at
// least 150. The text is wrapped by hand at spaces to that width less 12 and also broken at each
// '\n', keeping at most three lines. A single word wider than the line stays on a line of its own.
// The minimum height leaves room for the icon and three lines.
QToolButton *StartPage::makeTile(const QString &name, const QString &text, const QSize &iconSize)
{
    auto *tile = new QToolButton(mBody);
    tile->setObjectName(name);
    tile->setAccessibleName(text);
    tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tile->setAutoRaise(true);
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setIconSize(iconSize);
    tile->setIcon(BlankPage(iconSize));
    const QFontMetrics fm(tile->font());
    const int width = std::max(iconSize.width() + 24, 150);
    // Tool buttons do not wrap: the lines are broken here, at most three.
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && fm.horizontalAdvance(longer) > width - 12) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    if (lines.size() > 3) {
        lines = lines.mid(0, 3);
        // " ..." is added before eliding, so a third line that still fits shows that more lines
        // were dropped.
        lines[2] = fm.elidedText(lines[2] + QStringLiteral(" ..."), Qt::ElideRight, width - 12);
    }
    tile->setText(lines.join(QLatin1Char('\n')));
    tile->setFixedWidth(width);
    tile->setMinimumHeight(iconSize.height() + 3 * fm.height() + 14);
    // The filter makes Enter click the tile; see eventFilter.
    tile->installEventFilter(this);
    return tile;
}

// A path that is empty or missing queues nothing and is not counted, so mPending counts only jobs
// that will report back. Each job's done callback lowers the count and emits picturesLoaded when
// it reaches zero.
void StartPage::loadPicture(QToolButton *tile, const QString &path, const QSize &size, bool drawMap)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    ++mPending;
    // A tile deleted meanwhile (the page refreshed) gets nothing.
    auto done = [this, size](QToolButton *t, const QImage &image) {
        {
            // A deleted tile or a null image keeps the blank page, but the job still counts as
            // done.
            if (t && !image.isNull()) {
                QPixmap framed(size);
                framed.fill(Qt::transparent);
                QPainter p(&framed);
                // The scaled image is centred in a transparent pixmap of the full icon size and
                // framed in grey, so every tile keeps the same icon size.
                const QPoint at((size.width() - image.width()) / 2, (size.height() - image.height()) / 2);
                p.drawImage(at, image);
                p.setPen(QColor(150, 150, 150));
                p.drawRect(QRect(at, image.size()).adjusted(0, 0, -1, -1));
                p.end();
                t->setIcon(framed);
            }
        }
        if (--mPending == 0)
            Q_EMIT picturesLoaded();
    };
    PicturePool().start(new PictureJob(this, tile, path, size, drawMap, done));
}

// Most used maps first, then the defaults, skipping duplicates and files missing from the map
// folder, up to six. E.g. uses B then A and defaults W, B, E give B, A, W, E and so on, as far as
// those files exist.
QStringList StartPage::mapFilesToShow() const
{
    QStringList files;
    const QString folder = mMenus ? FindMapFolder(mMenus->programFolder()) : QString();
    if (folder.isEmpty())
        return files;
    for (const QString &f : MostUsedMaps() + DefaultStartMaps())
        if (!files.contains(f) && files.size() < kMapTiles && QFileInfo::exists(QDir(folder).filePath(f)))
            files << f;
    return files;
}

// Returns true only when it rebuilt the shelf tiles, which tells refresh to queue their pictures;
// the same folder with tiles already made is kept as it is, along with the pictures already
// loaded. A shelf with no worksheets has no tiles, so it is read again on every refresh.
bool StartPage::loadShelf()
{
    // The shelf: its index only (pictures come later).
    const QString folder = mMenus ? FindReadyFolder(mMenus->programFolder()) : QString();
    if (folder == mReadyFolder && !mReadyTiles.isEmpty())
        return false;
    mReadyFolder = folder;
    qDeleteAll(mReadyTiles);
    mReadyTiles.clear();
    mReady = ReadReadyIndex(mReadyFolder);
    mReadySearch = ReadySearch(mReady);
    for (int i = 0; i < mReady.size(); ++i) {
        const ReadyEntry &e = mReady[i];
        QToolButton *tile = makeTile(QStringLiteral("ready:") + e.file, e.title, kPageIcon);
        // The tooltip lists at most six places, then ", ...".
        QString sample = e.places.mid(0, 6).join(QStringLiteral(", "));
        if (e.places.size() > 6)
            sample += QStringLiteral(", ...");
        tile->setToolTip(QStringLiteral("%1\n%2 places: %3").arg(e.title).arg(e.places.size()).arg(sample));
        tile->setAccessibleDescription(
            QStringLiteral("Ready worksheet, %1. Opens an untitled copy.").arg(e.subject));
        // The tile captures its index into mReady; the index holds until the next rebuild, which
        // deletes this tile as well.
        connect(tile, &QToolButton::clicked, this, [this, i] { openReady(i); });
        mReadyTiles << tile;
    }
    // The empty-shelf note shows only when there are no worksheets; searchReady replaces its text
    // while a search is typed.
    lblNoReady->setVisible(mReady.isEmpty());
    lblNoReady->setText(QStringLiteral("No ready worksheets were found beside the program."));
    txtFindReady->setEnabled(!mReady.isEmpty());
    return true;
}

void StartPage::refresh()
{
    const bool newShelf = loadShelf();
    // The most used maps.
    qDeleteAll(mMapTiles);
    mMapTiles.clear();
    const QString mapFolder = mMenus ? FindMapFolder(mMenus->programFolder()) : QString();
    const QStringList files = mapFilesToShow();
    for (int i = 0; i < files.size(); ++i) {
        const MapFileName parsed = ParseMapFileName(files[i]);
        QToolButton *tile = makeTile(
            QStringLiteral("map:") + files[i],
            parsed.mapName + QLatin1Char('\n') + FullProjection(parsed.projectionCode).mid(3), kMapIcon);
        tile->setAccessibleName(parsed.displayName);
        tile->setAccessibleDescription(QStringLiteral("New worksheet of this map"));
        tile->setToolTip(QStringLiteral("New worksheet: %1").arg(parsed.displayName));
        const QString display = parsed.displayName;
        // Clicking selects the map in the catalogue by its display name and makes the worksheet
        // from it only if that selection succeeds.
        connect(tile, &QToolButton::clicked, this, [this, display] {
            if (!mMenus)
                return;
            frmMapSelection &catalogue = mMenus->mapSelection();
            if (catalogue.selectNode(display))
                catalogue.GetMap();
        });
        mMapGrid->addWidget(tile, 0, i);
        mMapTiles << tile;
    }
    // The recent worksheets.
    qDeleteAll(mRecentTiles);
    mRecentTiles.clear();
    QStringList recent;
    if (mMenus)
        for (const QString &p : mMenus->recentCaptions())
            if (!p.isEmpty() && recent.size() < kRecentTiles)
                recent << p;
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        QToolButton *tile =
            makeTile(QStringLiteral("recent%1").arg(i), QFileInfo(path).completeBaseName(), kPageIcon);
        tile->setToolTip(QDir::toNativeSeparators(path));
        tile->setAccessibleDescription(
            QStringLiteral("Recent worksheet %1").arg(QDir::toNativeSeparators(path)));
        connect(tile, &QToolButton::clicked, this, [this, path] { openRecent(path); });
        mRecentGrid->addWidget(tile, 0, i);
        mRecentTiles << tile;
    }
    lblNoRecent->setVisible(recent.isEmpty());
    // The focus chain: search, its results, the catalogue, the maps, Open,
    // the recent worksheets, the shelf's search and its tiles.
    QWidget *last = cmdAllMaps;
    setTabOrder(txtFindMap, lstMapResults);
    setTabOrder(lstMapResults, cmdAllMaps);
    for (QToolButton *t : mMapTiles) {
        setTabOrder(last, t);
        last = t;
    }
    setTabOrder(last, cmdOpen);
    last = cmdOpen;
    for (QToolButton *t : mRecentTiles) {
        setTabOrder(last, t);
        last = t;
    }
    setTabOrder(last, txtFindReady);
    // Lays out the shelf for the text already in its search field; this also chains the shelf
    // tiles' tab order after txtFindReady.
    searchReady(txtFindReady->text());

    // Pictures, off the user-interface thread.
    for (int i = 0; i < files.size(); ++i)
        loadPicture(mMapTiles[i], QDir(mapFolder).filePath(files[i]), kMapIcon, true);
    for (int i = 0; i < recent.size(); ++i)
        loadPicture(mRecentTiles[i], RecentPicturePath(recent[i]), kPageIcon, false);
    // Shelf pictures are queued only when loadShelf rebuilt the tiles; otherwise the tiles keep
    // the icons they already have.
    for (int i = 0; newShelf && i < mReady.size(); ++i)
        loadPicture(mReadyTiles[i], QDir(mReadyFolder).filePath(mReady[i].file + QStringLiteral(".png")),
                    kPageIcon, false);
    // When nothing was queued and nothing is still pending, picturesLoaded is emitted at once.
    if (mPending == 0)
        Q_EMIT picturesLoaded();
}

// Shows up to eight catalogue matches and keeps their text in mMapResultPaths, the name
// openMapResult selects. With no match, a single message line is shown that has no entry behind
// it, so opening it does nothing. Blank text hides the list.
void StartPage::searchMaps(const QString &typed)
{
    lstMapResults->clear();
    mMapResultPaths.clear();
    if (typed.trimmed().isEmpty() || !mMenus) {
        lstMapResults->hide();
        return;
    }
    const frmMapSelection &catalogue = mMenus->mapSelection();
    // Search returns indexes into the catalogue's entries, best match first.
    const QVector<int> found = catalogue.search().Search(typed);
    for (int i = 0; i < found.size() && i < 8; ++i) {
        const QString text = catalogue.search().entries()[found[i]].text;
        lstMapResults->addItem(text);
        mMapResultPaths << text;
    }
    if (found.isEmpty())
        lstMapResults->addItem(QStringLiteral("No map found for \"%1\"").arg(typed.trimmed()));
    lstMapResults->setCurrentRow(0);
    lstMapResults->show();
}

void StartPage::openMapResult(int row)
{
    if (!mMenus || row < 0 || row >= mMapResultPaths.size())
        return;
    frmMapSelection &catalogue = mMenus->mapSelection();
    if (catalogue.selectNode(mMapResultPaths[row]))
        catalogue.GetMap();
}

// Blank text shows every worksheet grouped by subject, the subjects in the order they first
// appear: subjects A, B, A, C give A's two worksheets, then B's, then C's. Otherwise the shelf
// search's matches are laid out ungrouped in its order, with a line giving the count or saying
// nothing was found.
void StartPage::searchReady(const QString &typed)
{
    if (typed.trimmed().isEmpty()) {
        // Grouped by subject, the groups in the order of their first worksheet.
        QStringList subjects;
        for (const ReadyEntry &e : mReady)
            if (!subjects.contains(e.subject))
                subjects << e.subject;
        QVector<int> all;
        for (const QString &subject : subjects)
            for (int i = 0; i < mReady.size(); ++i)
                if (mReady[i].subject == subject)
                    all << i;
        layOutReady(all, true);
        lblNoReady->setVisible(mReady.isEmpty());
        return;
    }
    const QVector<int> found = mReadySearch.Search(typed);
    layOutReady(found, false);
    lblNoReady->setText(found.isEmpty()
                            ? QStringLiteral("No ready worksheet found for \"%1\".").arg(typed.trimmed())
                            : QStringLiteral("%1 found, best first.").arg(found.size()));
    lblNoReady->show();
}

// Empties the grid, deletes the subject labels and hides every tile, then places the tiles in
// order, six to a row; tiles not in order stay hidden. In grouped mode each new subject starts a
// fresh row with a label across six columns. E.g. eight tiles of one subject: label in row 0,
// tiles in row 1 columns 0–5 and row 2 columns 0–1; the next subject's label goes in row 3.
void StartPage::layOutReady(const QVector<int> &order, bool grouped)
{
    // Deleting the layout items leaves the tiles themselves, which are reused.
    while (QLayoutItem *item = mReadyGrid->takeAt(0))
        delete item;
    qDeleteAll(mSubjectLabels);
    mSubjectLabels.clear();
    for (QToolButton *t : mReadyTiles)
        t->hide();
    int row = 0, col = 0;
    QString subject;
    QWidget *last = txtFindReady;
    for (int i : order) {
        if (grouped && mReady[i].subject != subject) {
            subject = mReady[i].subject;
            if (col != 0)
                ++row;
            auto *label = new QLabel(subject, mReadyGrid->parentWidget());
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
            mReadyGrid->addWidget(label, row++, 0, 1, kReadyColumns);
            label->show();
            mSubjectLabels << label;
            col = 0;
        }
        mReadyGrid->addWidget(mReadyTiles[i], row, col);
        mReadyTiles[i]->show();
        setTabOrder(last, mReadyTiles[i]);
        last = mReadyTiles[i];
        if (++col == kReadyColumns) {
            col = 0;
            ++row;
        }
    }
}

// The visible tiles sorted by grid row and then column, which is reading order, whatever their
// order in mReadyTiles.
QVector<QToolButton *> StartPage::shownReadyTiles() const
{
    QVector<std::pair<QPoint, QToolButton *>> shown;
    for (QToolButton *t : mReadyTiles)
        if (!t->isHidden()) {
            const int index = mReadyGrid->indexOf(t);
            int r = 0, c = 0, rs = 0, cs = 0;
            if (index >= 0)
                mReadyGrid->getItemPosition(index, &r, &c, &rs, &cs);
            shown.push_back({QPoint(c, r), t});
        }
    std::stable_sort(shown.begin(), shown.end(), [](const auto &a, const auto &b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QVector<QToolButton *> out;
    for (const auto &s : shown)
        out << s.second;
    return out;
}

// Opens the entry's .mw1 file as an untitled copy; when that fails, OpenWorksheetCopy has already
// said why and nothing more happens here.
void StartPage::openReady(int index)
{
    if (index < 0 || index >= mReady.size())
        return;
    const QString path = QDir(mReadyFolder).filePath(mReady[index].file + QStringLiteral(".mw1"));
    OpenWorksheetCopy(path, mReady[index].title);
}

// Looks the path up again in the current recent list, so a path that has left the list does
// nothing.
void StartPage::openRecent(const QString &path)
{
    if (!mMenus)
        return;
    const int index = int(mMenus->recentCaptions().indexOf(path));
    if (index >= 0)
        mMenus->chooseRecent(index);
}

// Keyboard moves: Enter clicks any tile or opens the current map result. Down from the map field
// enters the list at its second row, or its first when it has only one. Up from the list's first
// row goes back to the field, and Escape clears a non-empty map field. Every other event goes on
// to QScrollArea.
bool StartPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (auto *tile = qobject_cast<QToolButton *>(watched); tile && enter) {
            tile->click();
            return true;
        }
        if (watched == txtFindMap && key->key() == Qt::Key_Down && lstMapResults->isVisible()) {
            lstMapResults->setFocus();
            lstMapResults->setCurrentRow(std::min(1, lstMapResults->count() - 1));
            return true;
        }
        if (watched == txtFindMap && key->key() == Qt::Key_Escape && !txtFindMap->text().isEmpty()) {
            txtFindMap->clear();
            return true;
        }
        if (watched == lstMapResults && enter) {
            openMapResult(lstMapResults->currentRow());
            return true;
        }
        if (watched == lstMapResults && key->key() == Qt::Key_Up && lstMapResults->currentRow() <= 0) {
            txtFindMap->setFocus();
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void StartPage::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
}

} // namespace kartavel
