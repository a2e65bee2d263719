#pragma once
// "Select New Picture": browses places, folders and picture files, previews
// the chosen file with the header's fitting rule and hands it to the header
// and footer editor. It can remember a folder as the clip-art folder in which
// it opens next time.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "worksheet/page_elements.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kartavel {

// The program's own clip-art collection, installed beside the program.
QString ClipartFolder();

// The picture files a folder lists: *.bmp, *.wmf, *.gif, *.jpg, *.png and
// *.svg in any capitals, sorted by name ignoring case.
bool IsListedPictureFile(const QString &fileName);
QStringList ListPictureFiles(const QString &folder);

// A folder and a file name joined by one "/" (a root folder already ends in one).
QString JoinPicturePath(const QString &folder, const QString &fileName);

// Where browsing starts: the home folder, the clip-art folder and every
// mounted volume that is ready.
struct PicturePlace {
    QString name;
    QString root;
};
QList<PicturePlace> PicturePlaces();

// The remembered clip-art folder ("\Options", "Clipart"); empty when none.
QString RememberedClipartFolder();

// Shows a picture fitted into the widget with the page's fitting rule.
class PicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget *parent);
    void setPicture(std::shared_ptr<const PagePicture> picture);
    const std::shared_ptr<const PagePicture> &picture() const { return mPicture; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::shared_ptr<const PagePicture> mPicture;
};

class frmLoadPicture : public QDialog {
    Q_OBJECT
public:
    explicit frmLoadPicture(QWidget *owner);

    // Shows `folder` in the folder and file lists; false (lists unchanged)
    // when it cannot be read.
    bool setFolder(const QString &folder);
    QString currentFolder() const { return mFolder; }
    QStringList listedFiles() const;
    // Choosing a place: its root folder, or the "not ready" message.
    void chooseDrive(int index);
    // A file of the list was clicked: preview it.
    void clickFile(const QString &fileName);
    // "Remember Clipart Folder": the current folder becomes the clip-art folder.
    void RememberClipartFolder();

    bool pictureChosen() const { return mSelectedPicture != nullptr; }
    QString selectedPath() const { return mSelectedPath; }
    std::shared_ptr<const PagePicture> selectedPicture() const { return mSelectedPicture; }
    QString clipartFolder() const { return mClipartFolder; }

    QComboBox *drvNewPicture = nullptr;
    QTreeWidget *dirNewPicture = nullptr;
    QListWidget *filNewPicture = nullptr;
    QPushButton *cmdClipartLocate = nullptr;
    PicturePreview *imgPicture = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

private:
    void FormLoad();
    void fillDrives();
    void selectDriveFor(const QString &folder);

    QString mClipartFolder;
    QString mFolder;
    QString mSelectedPath;
    std::shared_ptr<const PagePicture> mSelectedPicture;
    int mDriveIndex = -1;
};

} // namespace kartavel
