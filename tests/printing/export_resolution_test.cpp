// A PNG of the framed map is written at the resolution the teacher chooses
// (the screen's, 150 or 300 dots per inch of the printed frame), which the
// export remembers; 300 until another is chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImageReader>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "print_fixture.h"
#include "printing/map_export.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

class ExportResolutionTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        RawSettings().remove(QStringLiteral("Options/ExportPngDpi"));
        RawSettings().sync();
    }
    void TearDown() override
    {
        ExportSaveDialog() = mOldChooser;
        ExportResolutionDialog() = mOldResolution;
        PrintFixture::TearDown();
    }
    // The printed frame (twice the frame on the page) at `dpi`, in pixels.
    static QSize expectedPixels(Worksheet &ws, int dpi)
    {
        FitFrameToMap(ws);
        return QSize(int(std::lround(2 * ws.mdMap.Width() / 1440.0 * dpi)),
                     int(std::lround(2 * ws.mdMap.Height() / 1440.0 * dpi)));
    }
    ExportFileChooser mOldChooser = ExportSaveDialog();
    ExportResolutionChooser mOldResolution = ExportResolutionDialog();
};

} // namespace

TEST_F(ExportResolutionTest, PngSizeAtEachResolution)
{
    Worksheet &ws = fullWorksheet();
    const QSize screen = expectedPixels(ws, 96);
    ASSERT_GT(screen.width(), 100);
    for (const int dpi : kPngResolutions) {
        SCOPED_TRACE(dpi);
        const QString path = dir.filePath(QStringLiteral("map%1.png").arg(dpi));
        const Error e = WriteMapPicture(ws, path, MapExportFormat::Png, dpi);
        ASSERT_EQ(e.number, 0) << e.description.toStdString();
        QImageReader reader(path);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), expectedPixels(ws, dpi));
        // The file says its resolution, so it prints at the frame's size.
        EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, dpi, 0.5);
        // Drawn, not blank: the sea fills most of it at every resolution.
        EXPECT_GT(CountColorShare(image.convertToFormat(QImage::Format_RGB32), kSeaColor), 0.3);
    }
    // 300 dpi is 3.125 times the screen's size each way.
    EXPECT_NEAR(expectedPixels(ws, 300).width() / double(screen.width()), 300.0 / 96, 0.01);
    // A resolution outside the choices is refused, nothing written.
    const QString odd = dir.filePath(QStringLiteral("odd.png"));
    EXPECT_NE(WriteMapPicture(ws, odd, MapExportFormat::Png, 10000).number, 0);
    EXPECT_FALSE(QFileInfo::exists(odd));
}

TEST_F(ExportResolutionTest, CommandAsksDefaultsTo300AndRemembers)
{
    Worksheet &ws = fullWorksheet();
    const QString path = dir.filePath(QStringLiteral("map.png"));
    ExportSaveDialog() = [&](QWidget *, const QString &, const QString &) { return path; };
    std::vector<int> offered;
    int answer = 0;
    ExportResolutionDialog() = [&](QWidget *, int current) -> std::optional<int> {
        offered.push_back(current);
        if (answer == 0)
            return std::nullopt;
        return answer;
    };
    // Cancelled: nothing written, nothing remembered.
    ExportMap(&ws, nullptr, MapExportFormat::Png);
    EXPECT_FALSE(QFileInfo::exists(path));
    answer = 150;
    ExportMap(&ws, nullptr, MapExportFormat::Png);
    EXPECT_EQ(QImageReader(path).size(), expectedPixels(ws, 150));
    answer = 96;
    ExportMap(&ws, nullptr, MapExportFormat::Png);
    EXPECT_EQ(QImageReader(path).size(), expectedPixels(ws, 96));
    EXPECT_EQ(offered, (std::vector<int>{300, 300, 150}));
    EXPECT_EQ(RawSettings().value(QStringLiteral("Options/ExportPngDpi")).toString(), QStringLiteral("96"));
    // The other formats ask nothing and keep their own size.
    const QString bmp = dir.filePath(QStringLiteral("map.bmp"));
    ExportSaveDialog() = [&](QWidget *, const QString &, const QString &) { return bmp; };
    ExportMap(&ws, nullptr, MapExportFormat::Bmp);
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_EQ(QImageReader(bmp).size(), expectedPixels(ws, 96));
    // A stored value that is none of the choices gives the default.
    RawSettings().setValue(QStringLiteral("Options/ExportPngDpi"), QStringLiteral("72"));
    RawSettings().sync();
    EXPECT_EQ(StoredPngDpi(), 300);
}

// The real choice: opens on the stored resolution and answers the one picked.
TEST_F(ExportResolutionTest, TheDialogOpensOnTheChoiceAndAnswersThePick)
{
    ExportResolutionDialog() = mOldResolution;
    bool sawCurrent = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        auto *o150 = d->findChild<QRadioButton *>(QStringLiteral("optDpi150"));
        auto *o300 = d->findChild<QRadioButton *>(QStringLiteral("optDpi300"));
        auto *o96 = d->findChild<QRadioButton *>(QStringLiteral("optDpi96"));
        sawCurrent = o150 && o300 && o96 && o150->isChecked() && !o300->isChecked();
        if (o300)
            o300->setChecked(true);
        d->accept();
    });
    EXPECT_EQ(ExportResolutionDialog()(nullptr, 150), std::optional<int>(300));
    EXPECT_TRUE(sawCurrent);
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    EXPECT_EQ(ExportResolutionDialog()(nullptr, 300), std::nullopt);
}
