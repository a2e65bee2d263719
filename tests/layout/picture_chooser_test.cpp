// "Select New Picture": where it opens, what it lists, what it hands over,
// and the program's own clip-art collection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QComboBox>

#include "help/help_system.h"
#include "layout/header_picture.h"
#include "layout/picture_chooser.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "test_support.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// The full text the chooser is expected to show when the remembered clipart folder is gone. It is
// compared whole, so any change to the dialog's wording has to be made here too.
const QString kLocationMissing = QStringLiteral(
    "The most recently saved clipart location is not available or cannot be found. If the clipart location "
    "was on a floppy disk, ensure that the disk is inserted in the drive. If it was on a network drive, "
    "ensure "
    "that the network drive is available.");

// Creates or truncates the file and writes the bytes. ASSERT_TRUE in a void helper only returns
// from the helper, so a failed open skips the write but the calling test goes on.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The clip-art kept in the source tree. It seeds the folder beside the test program and is checked
// whole by the ClipartCollection test.
QString ClipartSource()
{
    return SourceDir() + QStringLiteral("/data/clipart");
}

class PictureChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the settings emptied before each test, no remembered clipart folder carries over
        // from another test, so each chooser starts as on first use.
        RawSettings().clear();
        RawSettings().sync();
        // The collection beside this test program, as it is installed beside the program.
        // Made once and kept: ctest runs these tests as parallel processes, and
        // one removing the folder pulled it from under another.
        QDir().mkpath(ClipartFolder());
        // QFile::copy does not overwrite an existing file, so on later runs or in parallel
        // processes the copy fails and leaves the file already there; the result is ignored on
        // purpose.
        for (const QString &name : {QStringLiteral("globe.svg"), QStringLiteral("volcano.svg")})
            QFile::copy(ClipartSource() + '/' + name, ClipartFolder() + '/' + name);
        ASSERT_TRUE(dir.isValid());
    }

    // A fresh temporary folder for each test, removed with the fixture, used as the place the
    // chooser is pointed at, remembers or reads broken files from.
    QTemporaryDir dir;
    // Its boxes hold each message the code under test asks to show, with text and style, so tests
    // can count them and compare them exactly.
    BoxRecorder recorder;
};

} // namespace

TEST_F(PictureChooserTest, FirstUseOpensTheProgramsClipart)
{
    frmLoadPicture chooser(nullptr);
    // The chooser reports a cleaned path, so the expected folder is cleaned the same way.
    EXPECT_EQ(chooser.currentFolder(), QDir::cleanPath(ClipartFolder()));
    EXPECT_TRUE(chooser.listedFiles().contains(QStringLiteral("globe.svg")));
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_FALSE(chooser.cmdOK->isEnabled());
    EXPECT_EQ(chooser.cmdHelp->isEnabled(), help::HelpAvailable()); // with the help collection only
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Select New Picture"));
    EXPECT_EQ(chooser.cmdClipartLocate->text(), QStringLiteral("&Remember Clipart  Folder"));
}

TEST_F(PictureChooserTest, MissingRememberedFolderIsExplainedAndTheDialogStillOpens)
{
    WriteTextSetting(key::kOptions, QStringLiteral("Clipart"),
                     dir.path() + QStringLiteral("/unplugged/stick"));
    frmLoadPicture chooser(nullptr);
    // Exactly one information box, and construction still finishes, falling back to the program's
    // own clipart.
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, kLocationMissing);
    EXPECT_EQ(recorder.boxes[0].style, box::kInformation);
    EXPECT_EQ(chooser.currentFolder(), QDir::cleanPath(ClipartFolder()));
}

TEST_F(PictureChooserTest, RememberedFolderOutlivesCancel)
{
    {
        frmLoadPicture chooser(nullptr);
        ASSERT_TRUE(chooser.setFolder(dir.path()));
        chooser.cmdClipartLocate->click();
        chooser.cmdCancel->click();
    }
    ReadSetting(SettingsRoot() + key::kOptions, QStringLiteral("Clipart"));
    EXPECT_EQ(LastSettingValue().toString(), QDir::cleanPath(dir.path()));
    frmLoadPicture again(nullptr);
    EXPECT_EQ(again.currentFolder(), QDir::cleanPath(dir.path()));
}

TEST_F(PictureChooserTest, ListsPictureFilesInAnyCapitals)
{
    struct Case {
        const char *name;
        bool listed;
    };
    // Only the last extension counts, in any capitals: bmp, jpg, svg, png, wmf and gif are listed.
    // jpeg and emf are not, a bare "svg" has no extension, and "gif.tiff" ends in tiff.
    const Case cases[] = {{"ATLAS.BMP", true},   {"coast.Jpg", true}, {"globe.svg", true},
                          {"flag.PNG", true},    {"ship.WMF", true},  {"sun.gif", true},
                          {"photo.jpeg", false}, {"map.emf", false},  {"notes.txt", false},
                          {"svg", false},        {"gif.tiff", false}};
    for (const Case &c : cases) {
        EXPECT_EQ(IsListedPictureFile(QLatin1String(c.name)), c.listed) << c.name;
        Write(dir.path() + '/' + QLatin1String(c.name), "x");
    }
    // A folder whose name looks like a picture must not be listed; only files are.
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    EXPECT_EQ(ListPictureFiles(dir.path()),
              (QStringList{"ATLAS.BMP", "coast.Jpg", "flag.PNG", "globe.svg", "ship.WMF", "sun.gif"}));
    frmLoadPicture chooser(nullptr);
    ASSERT_TRUE(chooser.setFolder(dir.path()));
    EXPECT_EQ(chooser.listedFiles(), ListPictureFiles(dir.path()));
}

TEST_F(PictureChooserTest, PathsJoinWithOneSeparator)
{
    // A root folder already ends in a separator, so the result is "/globe.svg" and not
    // "//globe.svg".
    EXPECT_EQ(JoinPicturePath(QStringLiteral("/"), QStringLiteral("globe.svg")),
              QStringLiteral("/globe.svg"));
    EXPECT_EQ(JoinPicturePath(QStringLiteral("/media/clips"), QStringLiteral("a.bmp")),
              QStringLiteral("/media/clips/a.bmp"));
}

// A file that cannot be loaded is named, and neither the preview nor the
// path handed to the editor changes: OK still inserts the last good picture.
TEST_F(PictureChooserTest, UnloadableFileKeepsTheLastGoodPicture)
{
    QFile::copy(ClipartSource() + QStringLiteral("/globe.svg"), dir.path() + QStringLiteral("/globe.svg"));
    // Three failure kinds follow: bytes that do not load as a picture, an empty file, and
    // "deleted.gif", which is never written at all.
    Write(dir.path() + QStringLiteral("/broken.jpg"), "\xff\xd8\xff\xe0 not really a picture");
    Write(dir.path() + QStringLiteral("/empty.BMP"), "");
    frmLoadPicture chooser(nullptr);
    ASSERT_TRUE(chooser.setFolder(dir.path()));
    chooser.clickFile(QStringLiteral("globe.svg"));
    ASSERT_TRUE(chooser.pictureChosen());
    const auto good = chooser.selectedPicture();
    EXPECT_TRUE(chooser.cmdOK->isEnabled());
    EXPECT_EQ(chooser.imgPicture->picture(), good);

    for (const char *bad : {"broken.jpg", "empty.BMP", "deleted.gif"}) {
        recorder.boxes.clear();
        chooser.clickFile(QLatin1String(bad));
        ASSERT_EQ(recorder.boxes.size(), 1u) << bad;
        EXPECT_EQ(recorder.boxes[0].text,
                  QStringLiteral("The selected picture could not be loaded. It may be "
                                 "corrupt or in the wrong format."));
        EXPECT_EQ(recorder.boxes[0].style, box::kInformation);
        // selectedPath is still the last good file, so OK below accepts globe.svg.
        EXPECT_EQ(chooser.selectedPath(), dir.path() + QStringLiteral("/globe.svg"));
        EXPECT_EQ(chooser.imgPicture->picture(), good);
    }
    chooser.cmdOK->click();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

TEST_F(PictureChooserTest, UnreadablePlaceIsNotReady)
{
    frmLoadPicture chooser(nullptr);
    const QString before = chooser.currentFolder();
    const int previous = chooser.drvNewPicture->currentIndex();
    // A drive entry whose data is a folder that does not exist, so choosing it cannot be read.
    chooser.drvNewPicture->addItem(QStringLiteral("Ejected"), dir.path() + QStringLiteral("/ejected"));
    chooser.chooseDrive(chooser.drvNewPicture->count() - 1);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text,
              QStringLiteral("The drive is not ready. Is there a disk in the drive?"));
    // A refused drive leaves both the folder and the combo box selection as they were.
    EXPECT_EQ(chooser.currentFolder(), before);
    EXPECT_EQ(chooser.drvNewPicture->currentIndex(), previous);
}

// Every picture of our collection loads as a drawing with a sensible shape
// and draws something in colour across its box.
TEST(ClipartCollection, EveryPictureDrawsCrisply)
{
    const QStringList names = QDir(ClipartSource()).entryList({QStringLiteral("*.svg")}, QDir::Files);
    ASSERT_GE(names.size(), 24);
    const int cols = 6;
    // Six 200×136 cells per row, with ceil(n/6) rows. For 24 pictures that is (24+5)/6 = 4 rows, a
    // 1200×544 sheet.
    QImage sheet(cols * 200, int((names.size() + cols - 1) / cols) * 136, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter sp(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const auto picture = LoadPagePicture(ClipartSource() + '/' + names[i]);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->isVector());
        const QSizeF size = picture->naturalSize();
        EXPECT_GT(size.width(), 1000);
        EXPECT_GT(size.height(), 1000);
        const FittedPicture fit = FitPictureToBox(size, 1905, 1290);
        // The fitted area must exceed 60% of the 1905×1290 box: more than 1,474,470 of its
        // 2,457,450.
        EXPECT_GT(fit.width * fit.height, 1905 * 1290 * 0.6);

        // 198×134 in a 200×136 cell leaves a two-pixel gap between pictures on the sheet.
        QImage image(198, 134, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            picture->paint(p, QRectF(0, 0, 198, 134));
        }
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                coloured += image.pixel(x, y) != qRgb(255, 255, 255);
        }
        // More than an eighth of the 26,532 pixels, that is over 3,316, must differ from white.
        EXPECT_GT(coloured, 198 * 134 / 8);
        sp.drawImage((i % cols) * 200, (i / cols) * 136, image);
    }
    // The contact sheet is written only when this variable is set, to the path it holds.
    if (qEnvironmentVariableIsSet("KARTAVEL_CLIPART_SHEET"))
        sheet.save(qEnvironmentVariable("KARTAVEL_CLIPART_SHEET"));
}
