// Where the Save, Open and Export dialogs start and what name they offer:
// the folder used last for the kind of file, across runs; the first time the
// documents folder if there is one, else home; the worksheet's name, never a
// folder's. Run with a temporary home and the test's own settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QUrl>

#include "files_fixture.h"
#include "printing/map_export.h"
#include "files/saved_worksheet.h"
#include "settings/dialog_folders.h"
#include "shell/main_menus.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

class DialogFoldersTest : public FilesFixture {
protected:
    void SetUp() override
    {
        mOldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        mUserDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
        QFile::remove(mUserDirs);
        FilesFixture::SetUp();
    }
    void TearDown() override
    {
        FilesFixture::TearDown();
        QFile::remove(mUserDirs);
        qputenv("HOME", mOldHome);
    }
    // The desktop's documents folder set as the XDG user-dirs file does.
    void setDocumentsDir(const QString &line)
    {
        QFile f(mUserDirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("XDG_DOCUMENTS_DIR=\"" + line.toUtf8() + "\"\n");
    }
    // The folder and the name box of the real dialog of `r`.
    static std::pair<QString, QString> shown(const FileDialogRequest &r)
    {
        std::unique_ptr<QFileDialog> d(MakeFileDialog(r, nullptr));
        d->setOption(QFileDialog::DontUseNativeDialog);
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        return {QDir(d->directory()).canonicalPath(), name ? name->text() : QStringLiteral("(no box)")};
    }

    QTemporaryDir home;
    QString mUserDirs;
    QByteArray mOldHome;
};

} // namespace

TEST_F(DialogFoldersTest, FirstTimeTheDocumentsFolderElseHome)
{
    const QString h = QDir(home.path()).canonicalPath();
    const struct {
        const char *what;
        QString mkdir;    // made below home, when not empty
        QString userDirs; // XDG_DOCUMENTS_DIR, when not empty
        QString expected;
    } cases[] = {
        {"no documents folder", {}, {}, h},
        {"~/Documents", QStringLiteral("Documents"), {}, h + QStringLiteral("/Documents")},
        {"the desktop's own name", QStringLiteral("Papers"), QStringLiteral("$HOME/Papers"),
         h + QStringLiteral("/Papers")},
        {"the desktop's folder missing", {}, QStringLiteral("$HOME/Gone"), h},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(h).removeRecursively();
        QDir().mkpath(h);
        QFile::remove(mUserDirs);
        if (!c.mkdir.isEmpty()) {
            ASSERT_TRUE(QDir(h).mkpath(c.mkdir));
        }
        if (!c.userDirs.isEmpty())
            setDocumentsDir(c.userDirs);
        EXPECT_EQ(QDir(DialogStartFolder(folders::kWorksheets)).canonicalPath(), c.expected);

        // The real dialog starts there and offers the worksheet's name, never
        // the name of a folder it could not open.
        FileDialogRequest r;
        r.mode = FileDialogRequest::Save;
        r.filter = QStringLiteral("Worksheet Files (*.mw1)|*.mw1");
        r.defaultExtension = QStringLiteral("mw1");
        r.folder = DialogStartFolder(folders::kWorksheets);
        r.fileName = SuggestedFileName({}, QStringLiteral("Map Worksheet 1:  World - Mercator Projection"));
        const auto [folder, name] = shown(r);
        EXPECT_EQ(folder, c.expected);
        EXPECT_EQ(name, QStringLiteral("World - Mercator Projection.mw1"));
    }
    // A folder that is not there never reaches the dialog as a name.
    FileDialogRequest r;
    r.mode = FileDialogRequest::Save;
    r.folder = h + QStringLiteral("/Documents/Missing");
    const auto [folder, name] = shown(r);
    EXPECT_EQ(folder, h);
    EXPECT_EQ(name, QString());
}

TEST_F(DialogFoldersTest, SaveAsAndOpenStartWhereAWorksheetWentLast)
{
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const QString documents = QDir(home.path() + QStringLiteral("/Documents")).canonicalPath();
    const QString unit = QDir(dir.path()).canonicalPath() + QStringLiteral("/Unit 3");
    ASSERT_TRUE(QDir().mkpath(unit));

    newWorksheet();
    answers.push_back(unit + QStringLiteral("/rivers.mw1"));
    ASSERT_TRUE(SaveWorksheet().has_value());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].folder, documents);
    EXPECT_EQ(dialogs[0].fileName, QStringLiteral("World - Mercator Projection"));

    // A second new worksheet: Save As starts where the first one went.
    newWorksheet();
    ASSERT_FALSE(SaveWorksheet().has_value()); // cancelled
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].folder, unit);
    EXPECT_EQ(dialogs[1].fileName, QStringLiteral("World - Mercator Projection"));

    // Open starts there too, and so does the next run: the folder is in the
    // settings file, not only in this process.
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaly"),
                     QStringLiteral("Kartavel 2"));
    EXPECT_EQ(stored.value(QStringLiteral("Folders/Worksheets")).toString(), unit);
    try {
        OpenWorksheet(std::nullopt);
    } catch (const KartavelError &) {
    }
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[2].folder, unit);
    EXPECT_EQ(dialogs[2].fileName, QString());

    // A saved worksheet's Save As offers its own file's name beside it.
    QMdiSubWindow *first = windows().value(0);
    ASSERT_NE(first, nullptr);
    window->workspace()->setActiveSubWindow(first);
    auto *firstWindow = qobject_cast<frmMap *>(first->widget());
    ASSERT_NE(firstWindow, nullptr);
    gfrmActiveWorksheet() = &firstWindow->ws();
    ASSERT_FALSE(SaveWorksheet().has_value());
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[3].folder, unit);
    EXPECT_EQ(dialogs[3].fileName, QStringLiteral("rivers"));

    // The remembered folder gone: back to the documents folder.
    ASSERT_TRUE(QDir(unit).removeRecursively());
    EXPECT_EQ(DialogStartFolder(folders::kWorksheets), documents);
}

TEST_F(DialogFoldersTest, EachKindOfFileKeepsItsOwnFolder)
{
    const QString h = QDir(home.path()).canonicalPath();
    const QString pictures = QDir(dir.path()).canonicalPath() + QStringLiteral("/pictures");
    const QString lists = QDir(dir.path()).canonicalPath() + QStringLiteral("/lists");
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(QDir().mkpath(lists));
    RememberDialogFolder(folders::ExportKind(QStringLiteral("PNG")), pictures + QStringLiteral("/map.png"));
    RememberDialogFolder(folders::kPlaceNameLists, lists + QStringLiteral("/capitals.txt"));
    EXPECT_EQ(DialogStartFolder(folders::ExportKind(QStringLiteral("png"))), pictures);
    EXPECT_EQ(DialogStartFolder(folders::kPlaceNameLists), lists);
    EXPECT_EQ(DialogStartFolder(folders::ExportKind(QStringLiteral("pdf"))), h);
    EXPECT_EQ(DialogStartFolder(folders::kWorksheets), h);
    // A file in a folder that is not there remembers nothing.
    RememberDialogFolder(folders::kWorksheets, h + QStringLiteral("/nowhere/a.mw1"));
    EXPECT_EQ(DialogStartFolder(folders::kWorksheets), h);
}

TEST(SuggestedFileName, TheWorksheetsNameNeverAFolders)
{
    const struct {
        const char *saved;
        const char *caption;
        const char *expected;
    } cases[] = {
        {"", "Map Worksheet 3:  World - Mercator Projection", "World - Mercator Projection"},
        {"/home/t/Unit 3/rivers.mw1", "/home/t/Unit 3/rivers.mw1", "rivers"},
        {"/home/t/a.b.mw1", "", "a.b"},
        {"", "Map Worksheet 1:  Europe: North/West", "Europe- North-West"},
        {"", "Map Worksheet", "Map Worksheet"},
        {"", "Map Worksheet 2:  ..", ""},
        {"", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SuggestedFileName(QString::fromUtf8(c.saved), QString::fromUtf8(c.caption)),
                  QString::fromUtf8(c.expected))
            << c.caption;
}

// The Save As dialog the second time: the request Save As makes, shown as
// the real dialog, starts in the folder the first save went to, with the new
// worksheet's name in the box.
TEST_F(DialogFoldersTest, TheSaveAsDialogTheSecondTime)
{
    const QString unit = QDir(dir.path()).canonicalPath() + QStringLiteral("/Unit 4");
    ASSERT_TRUE(QDir().mkpath(unit));
    newWorksheet();
    answers.push_back(unit + QStringLiteral("/capitals.mw1"));
    ASSERT_TRUE(SaveWorksheet().has_value());
    newWorksheet();
    ASSERT_FALSE(SaveWorksheet().has_value()); // the handler cancels
    ASSERT_EQ(dialogs.size(), 2u);
    const auto [folder, name] = shown(dialogs[1]);
    EXPECT_EQ(folder, unit);
    EXPECT_EQ(name, QStringLiteral("World - Mercator Projection.mw1"));
    // The dialog asks before replacing a file and adds the extension.
    std::unique_ptr<QFileDialog> d(MakeFileDialog(dialogs[1], nullptr));
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(d->defaultSuffix(), QStringLiteral("mw1"));
}

// File > Open starts where the last worksheet came from, however it was
// opened (here from the recent list), and offers the sample worksheets in
// its side bar; the first export of a kind starts beside the worksheet.
TEST_F(DialogFoldersTest, OpenAndTheFirstExportStartWhereTheTeacherWorks)
{
    const QString unit = QDir(dir.path()).canonicalPath() + QStringLiteral("/Unit 5");
    ASSERT_TRUE(QDir().mkpath(unit));
    const QString saved = unit + QStringLiteral("/lakes.mw1");
    WriteWorksheetPair(newWorksheet()->ws(), nullptr, saved);
    RawSettings().remove(QStringLiteral("Folders"));
    OpenWorksheet(saved); // as the recent list or a second start hands it over
    ASSERT_EQ(ActiveMapWindow()->ws().mstrSavedWorksheetPath, saved);

    const QString samples = program.filePath(QStringLiteral("Samples"));
    ASSERT_TRUE(QDir().mkpath(samples));
    menus->mnuOpen->trigger(); // the handler cancels
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].folder, unit);
    EXPECT_EQ(dialogs[0].places, QStringList{samples});
    std::unique_ptr<QFileDialog> d(MakeFileDialog(dialogs[0], nullptr));
    d->setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(d->sidebarUrls().contains(QUrl::fromLocalFile(samples)));

    // No PNG exported yet: beside the worksheet, not in the home folder.
    EXPECT_EQ(DialogStartFolderBeside(folders::ExportKind(QStringLiteral("png")), saved), unit);
    const QString pictures = QDir(dir.path()).canonicalPath() + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    RememberDialogFolder(folders::ExportKind(QStringLiteral("png")), pictures + QStringLiteral("/map.png"));
    EXPECT_EQ(DialogStartFolderBeside(folders::ExportKind(QStringLiteral("png")), saved), pictures);
    // A worksheet never saved: where worksheets went last.
    EXPECT_EQ(DialogStartFolderBeside(folders::ExportKind(QStringLiteral("svg")), QString()), unit);
}
