// How exports reach the disk: a PDF, a print job sent to a file and the map
// pictures are written whole or not at all (a full disk is a failure, not a
// truncated file reported as done), get the mode of a new file, and never
// replace the worksheet they are made from, a device or a write-protected
// file. Links are followed: the file they name gets the export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <stdexcept>
#include <sys/stat.h>

#include "files/saved_worksheet.h"
#include "print_fixture.h"
#include "printing/fillable_pdf.h"
#include "printing/map_export.h"
#include "printing/pdf_export.h"
#include "test_support.h"
#include "util/atomic_write.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// Names of the dot-files in `folder`, hidden and system ones included. Only files are listed, so
// the . and .. entries never show. An empty list after an export means nothing was left lying
// beside the target.
QStringList Hidden(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

class ExportWriting : public PrintFixture {};

TEST_F(ExportWriting, AFullDiskIsAFailureAndTheOldFileStays)
{
    // A 256 KB tmpfs lets the test fill a disk without touching the real one. When it cannot be
    // mounted, the test is skipped with the mount's own reason.
    TmpfsMount disk(QStringLiteral("size=256k"));
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    Worksheet &ws = fullWorksheet();
    const QString pdf = disk.path() + QStringLiteral("/quiz.pdf");
    const QString png = disk.path() + QStringLiteral("/map.png");
    const QString mapPdf = disk.path() + QStringLiteral("/map.pdf");
    // Every target gets old bytes before the disk is filled, so each export has a file it must
    // leave exactly as it was.
    WriteFileBytes(pdf, "old worksheet");
    WriteFileBytes(png, "old picture");
    WriteFileBytes(mapPdf, "old map");
    const QString form = disk.path() + QStringLiteral("/form.pdf");
    WriteFileBytes(form, "old form");
    disk.fill(2048); // a few kilobytes left: the files would be cut short
    // The worksheet PDF must fail as a full disk, be meant for the user, and name the file it
    // could not write.
    const Error e = ExportWorksheetPdf(ws, pdf, PdfPages::Both, AppSettings());
    EXPECT_EQ(e.number, err::kDiskFull) << e.description.toStdString();
    EXPECT_TRUE(e.forUser);
    EXPECT_TRUE(e.description.contains(QStringLiteral("quiz.pdf"))) << e.description.toStdString();
    const Error ef = ExportFillableWorksheetPdf(ws, form, AppSettings());
    EXPECT_EQ(ef.number, err::kDiskFull) << ef.description.toStdString();
    EXPECT_TRUE(ef.description.contains(QStringLiteral("form.pdf"))) << ef.description.toStdString();
    EXPECT_EQ(ReadFileBytes(form), QByteArray("old form"));
    // Both map writers are checked: the PNG and the PDF picture each report a full disk, the same
    // as the worksheet exports.
    for (const MapExportFormat f : {MapExportFormat::Png, MapExportFormat::Pdf}) {
        const QString out = f == MapExportFormat::Png ? png : mapPdf;
        const Error m = WriteMapPicture(ws, out, f);
        EXPECT_EQ(m.number, err::kDiskFull) << out.toStdString() << ": " << m.description.toStdString();
    }
    EXPECT_EQ(ReadFileBytes(pdf), QByteArray("old worksheet"));
    EXPECT_EQ(ReadFileBytes(png), QByteArray("old picture"));
    EXPECT_EQ(ReadFileBytes(mapPdf), QByteArray("old map"));
    // The failed writes leave no hidden file behind to use up the little space that is left.
    EXPECT_EQ(Hidden(disk.path()), QStringList());
}

// A part of the page that could not be drawn (reported, and the drawing
// went on) makes the export fail: the file at the path stays as it was, so
// a script or a teacher never takes an incomplete sheet for the worksheet.
TEST_F(ExportWriting, APageThatCouldNotBeDrawnWholeIsNeverPutInPlace)
{
    Worksheet &ws = fullWorksheet();
    // This picture throws each time it is drawn. With both visibility flags set, every export that
    // draws the page reaches it.
    ws.imgPicture.picture = PagePicture::fromDrawing(QSizeF(1000, 1000), [](QPainter &, const QRectF &) {
        throw std::runtime_error("the picture's drawing failed");
    });
    ws.imgPicture.visible = true;
    ws.picImageContainer.visible = true;
    // The recorder keeps what is reported while it lives; the last check requires the failed
    // drawing to be among those reports.
    BoxRecorder reports;
    const QString pdf = dir.filePath(QStringLiteral("quiz.pdf"));
    const QString form = dir.filePath(QStringLiteral("form.pdf"));
    const QString job = dir.filePath(QStringLiteral("job.pdf"));
    // Every target gets the same old bytes, so the final loop checks all three paths with one
    // comparison.
    for (const QString &path : {pdf, form, job})
        WriteFileBytes(path, "old file");
    const Error e = ExportWorksheetPdf(ws, pdf, PdfPages::Both, AppSettings());
    EXPECT_NE(e.number, 0);
    EXPECT_TRUE(e.description.contains(QStringLiteral("quiz.pdf"))) << e.description.toStdString();
    const Error ef = ExportFillableWorksheetPdf(ws, form, AppSettings());
    EXPECT_NE(ef.number, 0);
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePdfPrinter(printer, job);
    // The print job sent to a file fails like the exports and must not put a partial job in place
    // of the old file.
    EXPECT_NE(PrintJobToFile(ws, printer, 1, 0, AppSettings()).number, 0);
    for (const QString &path : {pdf, form, job})
        EXPECT_EQ(ReadFileBytes(path), QByteArray("old file")) << path.toStdString();
    EXPECT_EQ(Hidden(dir.path()), QStringList());
    EXPECT_FALSE(reports.boxes.empty()) << "the failing step was reported";
}

// The fillable PDF's page is drawn beside its target: a full (or small)
// temporary folder is no reason to fail, nor to blame the teacher's disk.
TEST_F(ExportWriting, TheFillablePageIsDrawnBesideItsTarget)
{
    Worksheet &ws = fullWorksheet();
    // A 64 KB tmpfs is filled completely and made TMPDIR. The export still succeeds, because its
    // page is drawn in the target's folder and not in TMPDIR.
    TmpfsMount temporary(QStringLiteral("size=64k"));
    if (!temporary.mounted())
        GTEST_SKIP() << temporary.reason().toStdString();
    temporary.fill();
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString form = dir.filePath(QStringLiteral("form.pdf"));
    const Error e = ExportFillableWorksheetPdf(ws, form, AppSettings());
    // TMPDIR is restored right after the export, before any check. A null value means it was
    // unset, so it is unset again rather than set to an empty string.
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
    EXPECT_EQ(e.number, 0) << e.description.toStdString();
    EXPECT_EQ(VerifyPdfFile(form).number, 0);
    EXPECT_EQ(Hidden(dir.path()), QStringList());
}

TEST_F(ExportWriting, APdfCutShortIsNeverTakenForWhole)
{
    Worksheet &ws = fullWorksheet();
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    ASSERT_EQ(ExportWorksheetPdf(ws, whole, PdfPages::Worksheet, AppSettings()).number, 0);
    EXPECT_EQ(VerifyPdfFile(whole).number, 0);
    const QByteArray bytes = ReadFileBytes(whole);
    // The cut lengths are: empty, the first 4 KB, half, and all but the last 7 bytes. For a
    // 20000-byte file that gives 0, 4096, 10000 and 19993. Each must read as kDiskFull, the number
    // a cut-short write gets.
    for (const qsizetype keep : {qsizetype(0), qsizetype(4096), bytes.size() / 2, bytes.size() - 7}) {
        const QString cut = dir.filePath(QStringLiteral("cut.pdf"));
        WriteFileBytes(cut, bytes.left(keep));
        EXPECT_EQ(VerifyPdfFile(cut).number, err::kDiskFull) << keep;
    }
}

TEST_F(ExportWriting, ExportsGetTheModeOfANewFile)
{
    Worksheet &ws = fullWorksheet();
    // With umask 022, a new file gets 0666 & ~022 = 0644, which every writer below must produce.
    Umask mask(022);
    const QString pdf = dir.filePath(QStringLiteral("mode.pdf"));
    ASSERT_EQ(ExportWorksheetPdf(ws, pdf, PdfPages::Worksheet, AppSettings()).number, 0);
    EXPECT_EQ(FileMode(pdf), 0644u);
    for (const MapExportFormat f : {MapExportFormat::Png, MapExportFormat::Bmp, MapExportFormat::Svg,
                                    MapExportFormat::Pdf, MapExportFormat::Wmf}) {
        const QString out = dir.filePath(QStringLiteral("map.") + MapExportKindOf(f).defaultExtension);
        ASSERT_EQ(WriteMapPicture(ws, out, f).number, 0) << out.toStdString();
        EXPECT_EQ(FileMode(out), 0644u) << out.toStdString();
    }
    // A print job sent to a file: written whole through a temporary file too.
    const QString job = dir.filePath(QStringLiteral("job.pdf"));
    // The old job's bytes must be replaced. Two pages come back for counts 1 and 1.
    WriteFileBytes(job, "old job");
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePdfPrinter(printer, job);
    ASSERT_EQ(PrintJobToFile(ws, printer, 1, 1, AppSettings()).number, 0);
    EXPECT_EQ(PdfPageCount(job), 2);
    // After the job, the printer still names the target as its output file, not any temporary
    // file.
    EXPECT_EQ(printer.outputFileName(), job);
    EXPECT_EQ(Hidden(dir.path()), QStringList());
}

TEST_F(ExportWriting, NeverOverTheWorksheetADeviceOrAWriteProtectedFile)
{
    Worksheet &ws = fullWorksheet();
    const QString settings = dir.filePath(QStringLiteral("w.mw1"));
    // This writes the pair w.mw1 and w.mw2. Recording the saved path makes both halves of the pair
    // files the worksheet is made from.
    WriteWorksheetPair(ws, nullptr, settings);
    ws.mstrSavedWorksheetPath = settings;
    const QByteArray pair1 = ReadFileBytes(settings),
                     pair2 = ReadFileBytes(dir.filePath(QStringLiteral("w.mw2")));
    const QString fifo = dir.filePath(QStringLiteral("pipe.pdf"));
    // A FIFO with a .pdf name is a path that exists but is not an ordinary file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    WriteFileBytes(locked, "handed out already");
    // Read-only for everyone, so replacing it must be refused as write-protected.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString mapFile = dir.filePath(QStringLiteral("europe.mw0"));
    WriteFileBytes(mapFile, "a map");

    // Each case gives a target, the extra files the export is made from, the expected error
    // number, and a phrase its description must contain.
    const struct {
        QString path;
        QStringList inputs;
        qint32 number;
        const char *says;
    } cases[] = {
        {settings, {}, err::kPathFileAccess, "made from"},
        {dir.filePath(QStringLiteral("w.mw2")), {}, err::kPathFileAccess, "made from"},
        {mapFile, {mapFile}, err::kPathFileAccess, "made from"},
        {fifo, {}, err::kPathFileAccess, "not an ordinary file"},
        {QStringLiteral("/dev/null"), {}, err::kPathFileAccess, "not an ordinary file"},
        {locked, {}, err::kPermissionDenied, "write-protected"},
        {dir.filePath(QString(300, u'q') + QStringLiteral(".pdf")), {}, err::kBadFileName, "too long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The worksheet PDF and the map PDF must refuse each case with the same number and
        // wording.
        const Error pdf = ExportWorksheetPdf(ws, c.path, PdfPages::Worksheet, AppSettings(), c.inputs);
        EXPECT_EQ(pdf.number, c.number);
        EXPECT_TRUE(pdf.description.contains(QLatin1String(c.says))) << pdf.description.toStdString();
        const Error map = WriteMapPicture(ws, c.path, MapExportFormat::Pdf, kScreenDpi, c.inputs);
        EXPECT_EQ(map.number, c.number);
        EXPECT_TRUE(map.description.contains(QLatin1String(c.says))) << map.description.toStdString();
    }
    // After the refusals, the pair, the map file, the FIFO, the write-protected file and /dev/null
    // are all as they were.
    EXPECT_EQ(ReadFileBytes(settings), pair1);
    EXPECT_EQ(ReadFileBytes(dir.filePath(QStringLiteral("w.mw2"))), pair2);
    EXPECT_EQ(ReadFileBytes(mapFile), QByteArray("a map"));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_EQ(ReadFileBytes(locked), QByteArray("handed out already"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());

    // A link is followed the same way by every writer: the file it names is
    // replaced and the link stays.
    QDir(dir.path()).mkdir(QStringLiteral("class"));
    const QString real = dir.filePath(QStringLiteral("class/quiz.pdf"));
    WriteFileBytes(real, "old");
    const QString link = dir.filePath(QStringLiteral("quiz.pdf"));
    // The link in the test folder names class/quiz.pdf. Each export must replace the named file,
    // which then has one page, and keep the link itself a link.
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_EQ(ExportWorksheetPdf(ws, link, PdfPages::Worksheet, AppSettings()).number, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(PdfPageCount(real), 1);
    ASSERT_EQ(WriteMapPicture(ws, link, MapExportFormat::Pdf).number, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Only the test folder itself is checked here, so a hidden file in class/ would not show.
    EXPECT_EQ(Hidden(dir.path()), QStringList());
}

} // namespace
