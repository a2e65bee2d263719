/*
 * Lets the user browse places, folders and picture files, preview one, and hand its path and
 * loaded picture back to the dialog's caller. Free helpers supply the pieces: ClipartFolder and
 * RememberedClipartFolder name the starting folders, PicturePlaces fills the place combo,
 * ListPictureFiles fills the file list and JoinPicturePath builds the path that is loaded. In the
 * dialog, FormLoad picks the first folder and calls setFolder, which rebuilds the folder tree and
 * file list and lines the combo up with the folder. clickFile loads a file into PicturePreview,
 * and OK is enabled only once a load succeeds.
 */
#include "layout/picture_chooser.h"

#include "util/files_and_paths.h"
#include "help/help_system.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "layout/header_picture.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "util/error_reporting.h"
#include "util/message_box.h"

namespace kartavel {

namespace {
const QString kLocationMissing = QStringLiteral(
    "The most recently saved clipart location is not available or cannot be found. "
    "If the clipart location was on a floppy disk, ensure that the disk is inserted in the drive. "
    "If it was on a network drive, ensure that the network drive is available.");
const QString kDriveNotReady = QStringLiteral("The drive is not ready. Is there a disk in the drive?");
const QString kCannotLoad =
    QStringLiteral("The selected picture could not be loaded. It may be corrupt or in the wrong format.");

// Each folder tree item keeps its full path under this role, while the text it shows is only the
// folder's name.
constexpr int kPathRole = Qt::UserRole;

bool IsReadableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // Executable is checked as well, which on Unix-like systems is what lets a directory's entries
    // be reached; an empty path is refused outright.
    return !folder.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}
} // namespace

QString ClipartFolder()
{
    return ProgramFolder() + QStringLiteral("/Clipart");
}

bool IsListedPictureFile(const QString &fileName)
{
    static const char *const kSuffixes[] = {".bmp", ".wmf", ".gif", ".jpg", ".png", ".svg"};
    for (const char *s : kSuffixes) {
        // The length test rejects a name that is only the suffix: ".png" alone is 4 characters and
        // fails, while "a.png" passes.
        if (fileName.endsWith(QLatin1String(s), Qt::CaseInsensitive) && fileName.size() > 4)
            return true;
    }
    return false;
}

QStringList ListPictureFiles(const QString &folder)
{
    QStringList out;
    // Only readable files are requested, already sorted by name ignoring case, and the loop keeps
    // that order.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &e : entries) {
        if (IsListedPictureFile(e.fileName()))
            out.append(e.fileName());
    }
    return out;
}

QString JoinPicturePath(const QString &folder, const QString &fileName)
{
    // For example, "/" and "a.png" give "/a.png", while "/home/x" and "a.png" give
    // "/home/x/a.png".
    return folder.endsWith(QLatin1Char('/')) ? folder + fileName : folder + QLatin1Char('/') + fileName;
}

QList<PicturePlace> PicturePlaces()
{
    QList<PicturePlace> places;
    // Home and the clip-art folder are always listed first, readable or not; setFolder refuses an
    // unreadable one later.
    places.append({QStringLiteral("Home"), QDir::homePath()});
    places.append({QStringLiteral("Clipart"), ClipartFolder()});
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        // Pseudo file systems hold no pictures.
        const QByteArray type = v.fileSystemType();
        if (type == "proc" || type == "sysfs" || type == "devtmpfs" || type == "tmpfs" || type == "overlay" ||
            type == "cgroup2" || type == "devpts" || type == "securityfs" || type == "debugfs")
            continue;
        // A volume without a display name is shown by its root; otherwise the root is added in
        // brackets, as in "Data (/mnt/data)".
        const QString name = v.displayName().isEmpty() ? v.rootPath() : v.displayName();
        places.append(
            {name == v.rootPath() ? name : name + QStringLiteral(" (") + v.rootPath() + ')', v.rootPath()});
    }
    return places;
}

QString RememberedClipartFolder()
{
    // ReadSetting leaves its result for LastSettingValue to collect, so these two calls must stay
    // together and in this order.
    ReadSetting(SettingsRoot() + key::kOptions, QStringLiteral("Clipart"));
    return IsEmptySetting(LastSettingValue()) ? QString() : ToText(LastSettingValue());
}

// --- PicturePreview ----------------------------------------------------------

PicturePreview::PicturePreview(QWidget *parent) : QWidget(parent)
{
    // The white window colour is auto-filled, so the area around a fitted picture shows white.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void PicturePreview::setPicture(std::shared_ptr<const PagePicture> picture)
{
    mPicture = std::move(picture);
    update();
}

void PicturePreview::paintEvent(QPaintEvent *)
{
    if (!mPicture)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insets the box by 2 pixels on each side, matching the 4 pixels the dialog adds to the fixed
    // size. At 96 dpi the 127 × 86 picture box becomes a 131 × 90 widget with exactly 127 × 86
    // inside the inset.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    try {
        const FittedPicture fit =
            FitPictureToBox(mPicture->naturalSize(), float(box.width()), float(box.height()));
        mPicture->paint(p, QRectF(box.left() + fit.left, box.top() + fit.top, fit.width, fit.height));
    } catch (...) {
        // A picture without a size shows nothing.
    }
}

// --- frmLoadPicture ----------------------------------------------------------

frmLoadPicture::frmLoadPicture(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLoadPicture"));
    setWindowTitle(QStringLiteral("Select New Picture"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    drvNewPicture = new QComboBox(this);
    drvNewPicture->setObjectName(QStringLiteral("drvNewPicture"));
    dirNewPicture = new QTreeWidget(this);
    dirNewPicture->setObjectName(QStringLiteral("dirNewPicture"));
    dirNewPicture->setHeaderHidden(true);
    dirNewPicture->setRootIsDecorated(false);
    dirNewPicture->setMinimumSize(250, 170);
    filNewPicture = new QListWidget(this);
    filNewPicture->setObjectName(QStringLiteral("filNewPicture"));
    filNewPicture->setMinimumSize(170, 190);
    cmdClipartLocate = new QPushButton(QStringLiteral("&Remember Clipart  Folder"), this);
    cmdClipartLocate->setObjectName(QStringLiteral("cmdClipartLocate"));
    cmdClipartLocate->setToolTip(QStringLiteral("Will retain the location of the selected clipart files."));
    cmdClipartLocate->setAutoDefault(false);
    imgPicture = new PicturePreview(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    // The page's picture box, 1905 × 1290 twips, at the screen's resolution.
    imgPicture->setFixedSize(qRound(1905 * logicalDpiX() / 1440.0) + 4,
                             qRound(1290 * logicalDpiY() / 1440.0) + 4);

    auto *left = new QVBoxLayout;
    left->addWidget(drvNewPicture);
    left->addWidget(dirNewPicture, 1);
    grid->addLayout(left, 0, 0);
    grid->addWidget(filNewPicture, 0, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(cmdClipartLocate);
    right->addStretch();
    right->addWidget(imgPicture);
    grid->addLayout(right, 0, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Inserts the clipart and closes this dialog."));
    cmdOK->setDefault(true);
    // Nothing to insert until a picture has been previewed.
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Closes this dialog."));
    cmdHelp = new QPushButton(QStringLiteral("Hel&p"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setToolTip(QStringLiteral("Shows help for this dialog."));
    cmdHelp->setEnabled(help::HelpAvailable());
    connect(cmdHelp, &QPushButton::clicked, this, [] { help::ShowTopic(help::kTopicChangePicture); });
    help::InstallHelpKey(this, help::kTopicChangePicture);
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 0, 1, 3);

    connect(drvNewPicture, &QComboBox::activated, this, &frmLoadPicture::chooseDrive);
    // Activating or clicking a folder both reopen the lists at that item's stored path; setFolder
    // ignores a folder it cannot read.
    connect(dirNewPicture, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { setFolder(item->data(0, kPathRole).toString()); });
    connect(dirNewPicture, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { setFolder(item->data(0, kPathRole).toString()); });
    connect(filNewPicture, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            clickFile(item->text());
    });
    // Accepts only once a picture has been loaded. A failed load keeps the previous picture, so
    // that one is what gets handed over.
    connect(filNewPicture, &QListWidget::itemDoubleClicked, this, [this] {
        if (pictureChosen())
            accept();
    });
    connect(cmdClipartLocate, &QPushButton::clicked, this, &frmLoadPicture::RememberClipartFolder);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // FormLoad runs after the widgets and connections exist, and the size is fixed from the size
    // hint only after the lists are filled.
    FormLoad();
    setFixedSize(sizeHint());
}

void frmLoadPicture::fillDrives()
{
    drvNewPicture->clear();
    for (const PicturePlace &p : PicturePlaces())
        drvNewPicture->addItem(p.name, p.root);
}

void frmLoadPicture::selectDriveFor(const QString &folder)
{
    // The place whose root holds the folder most closely.
    int best = -1;
    qsizetype bestLength = -1;
    const QString f = QDir::cleanPath(folder);
    for (int i = 0; i < drvNewPicture->count(); ++i) {
        const QString root = QDir::cleanPath(drvNewPicture->itemData(i).toString());
        // The added slash keeps "/home/ann2" from counting as inside "/home/ann"; a root that
        // already ends in one, such as "/", is used as it is.
        const bool inside = f == root || f.startsWith(root.endsWith('/') ? root : root + '/');
        // The longest containing root wins, and on equal lengths the first one does. For
        // "/home/ann/pics" with places "/" and "/home/ann", "/home/ann" is chosen. With no match
        // the combo is set to -1 and shows no place.
        if (inside && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    const QSignalBlocker block(drvNewPicture);
    drvNewPicture->setCurrentIndex(best);
    mDriveIndex = best;
}

void frmLoadPicture::FormLoad()
{
    ErrorScope es(QStringLiteral("frmLoadPicture"), QStringLiteral("FormLoad"));
    es.step(1, [&] {
        // The fallback order is the remembered folder, then the installed clip-art folder when it
        // is readable, then the program folder.
        mClipartFolder = RememberedClipartFolder();
        if (mClipartFolder.isEmpty())
            mClipartFolder =
                IsReadableFolder(ClipartFolder()) ? ClipartFolder() : ProgramFolder();
    });
    es.step(2, [&] { fillDrives(); });
    es.step(3, [&] {
        if (setFolder(mClipartFolder))
            return;
        ShowMessageBox(kLocationMissing, box::kInformation, kAppTitle);
        // Opens on the program's own collection instead.
        const QString fallback = IsReadableFolder(ClipartFolder()) ? ClipartFolder() : QDir::homePath();
        setFolder(fallback);
    });
}

bool frmLoadPicture::setFolder(const QString &folderIn)
{
    const QString folder = QDir::cleanPath(folderIn);
    // Checked before any state changes, so a refused folder leaves mFolder, the combo and both
    // lists as they were.
    if (!IsReadableFolder(folder))
        return false;
    mFolder = folder;
    selectDriveFor(folder);

    // The folder list shows the way down from the place's root, then the
    // current folder's own folders.
    dirNewPicture->clear();
    const QString root =
        mDriveIndex >= 0 ? QDir::cleanPath(drvNewPicture->itemData(mDriveIndex).toString()) : folder;
    QStringList chain;
    // Walks upward with path() until it reaches the place's root or a file-system root. With root
    // "/home/ann" and folder "/home/ann/pics/cats", the chain is /home/ann, /home/ann/pics and
    // /home/ann/pics/cats. With no matching place, root equals the folder and the chain holds only
    // the folder.
    for (QString p = folder; !p.isEmpty(); p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (p == root || QFileInfo(p).isRoot())
            break;
    }
    QTreeWidgetItem *parent = nullptr;
    QTreeWidgetItem *current = nullptr;
    for (const QString &p : chain) {
        const QString name = QFileInfo(p).isRoot() ? p : QFileInfo(p).fileName();
        auto *item =
            parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(dirNewPicture, {name});
        item->setData(0, kPathRole, p);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
        item->setExpanded(true);
        parent = item;
        current = item;
    }
    // Subfolders hang under the last chain item, which is the current folder, and carry absolute
    // paths so that a click can open them directly.
    const QFileInfoList subs =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &s : subs) {
        auto *item = new QTreeWidgetItem(current, {s.fileName()});
        item->setData(0, kPathRole, s.absoluteFilePath());
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    }
    if (current) {
        current->setExpanded(true);
        dirNewPicture->setCurrentItem(current);
    }

    // Blocked so that clearing and refilling the list sends no currentItemChanged and so loads no
    // preview; the previous selection and OK state are kept.
    const QSignalBlocker block(filNewPicture);
    filNewPicture->clear();
    filNewPicture->addItems(ListPictureFiles(folder));
    return true;
}

QStringList frmLoadPicture::listedFiles() const
{
    QStringList out;
    for (int i = 0; i < filNewPicture->count(); ++i)
        out.append(filNewPicture->item(i)->text());
    return out;
}

void frmLoadPicture::chooseDrive(int index)
{
    const QString root = drvNewPicture->itemData(index).toString();
    if (setFolder(root))
        return;
    ShowMessageBox(kDriveNotReady, box::kInformation, kAppTitle);
    const QSignalBlocker block(drvNewPicture);
    // Puts the combo back on the place of the folder still shown, since the failed setFolder left
    // mDriveIndex unchanged.
    drvNewPicture->setCurrentIndex(mDriveIndex);
}

void frmLoadPicture::clickFile(const QString &fileName)
{
    const QString path = JoinPicturePath(mFolder, fileName);
    std::shared_ptr<const PagePicture> picture;
    try {
        // A thrown error and a null result both count as a failed load.
        picture = LoadPagePicture(path);
    } catch (...) {
    }
    if (!picture) {
        // The preview and the selected path both keep the last good picture,
        // so OK never hands over a file that cannot be shown.
        ShowMessageBox(kCannotLoad, box::kInformation, kAppTitle);
        return;
    }
    mSelectedPath = path;
    mSelectedPicture = std::move(picture);
    imgPicture->setPicture(mSelectedPicture);
    cmdOK->setEnabled(true);
}

void frmLoadPicture::RememberClipartFolder()
{
    // The dialog's own copy is updated too, so clipartFolder() reports the new folder at once.
    mClipartFolder = mFolder;
    CreateSettingsKey(SettingsRoot() + key::kOptions);
    WriteSetting(SettingsRoot() + key::kOptions, QStringLiteral("Clipart"), mFolder);
}

} // namespace kartavel
