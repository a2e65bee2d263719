/*
 * Compares rendered images with control images, pixel by pixel or after shrinking. Both images are
 * turned into 32-bit RGB and, for a blur above 1, box-shrunk. Each pixel's largest channel
 * difference then counts against the channel threshold, and the counts are gathered per kSquare
 * tile and drawn into a red map. Within() turns an ImageDifference into a pass or a reason, and
 * MatchesControl loads the control file and, on a mismatch, writes inspection files.
 * ExpectMatchesControl either rewrites the control (when the environment asks for it) or expects a
 * match.
 */
#include "image_comparison.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace kartavel::test {

namespace {

QImage Shrink(const QImage &src, int blur)
{
    // Integer division drops leftover rows and columns; a width of 1001 with a blur of 4 gives 250
    // output columns, and the last source column is ignored.
    const int w = src.width() / blur, h = src.height() / blur;
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (int yy = 0; yy < blur; ++yy) {
                const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y * blur + yy));
                for (int xx = 0; xx < blur; ++xx) {
                    const QRgb c = line[x * blur + xx];
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            }
            const int n = blur * blur;
            // Integer average of blur*blur samples per channel; with a blur of 4, sixteen red
            // values summing to 2000 give 125.
            target[x] = qRgb(r / n, g / n, b / n);
        }
    }
    return out;
}

} // namespace

ImageDifference CompareImages(const QImage &a, const QImage &b, const ImageTolerance &tolerance)
{
    ImageDifference d;
    // A size mismatch, or a null first image, counts as totally different: meanDelta 255, share 1,
    // and all of a's pixels (0 when it is null); the map stays null.
    if (a.size() != b.size() || a.isNull()) {
        d.sameSize = false;
        d.meanDelta = 255;
        d.differentShare = 1;
        d.pixels = a.width() * a.height();
        return d;
    }
    QImage sa = a.convertToFormat(QImage::Format_RGB32), sb = b.convertToFormat(QImage::Format_RGB32);
    // A blur of 1 or less compares at full size.
    if (tolerance.blur > 1) {
        sa = Shrink(sa, tolerance.blur);
        sb = Shrink(sb, tolerance.blur);
    }
    constexpr int kSquare = ImageTolerance::kSquare;
    d.map = QImage(sa.size(), QImage::Format_RGB32);
    d.map.fill(Qt::white);
    // Columns round up, so partial squares on the right edge count too: a width of 250 gives
    // (250+15)/16 = 16 columns.
    const int columns = (sa.width() + kSquare - 1) / kSquare;
    std::vector<int> squares(size_t(columns) * size_t((sa.height() + kSquare - 1) / kSquare), 0);
    double sum = 0;
    for (int y = 0; y < sa.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(sa.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(sb.constScanLine(y));
        auto *mark = reinterpret_cast<QRgb *>(d.map.scanLine(y));
        for (int x = 0; x < sa.width(); ++x) {
            // The largest of the three channel differences; for example, (10,200,30) against
            // (20,150,30) gives max(10,50,0) = 50.
            const int delta =
                std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                          std::abs(qBlue(la[x]) - qBlue(lb[x]))});
            sum += delta;
            // Strictly above the threshold, so channel 0 counts any difference at all.
            if (delta > tolerance.channel) {
                ++d.pixels;
                ++squares[size_t(y / kSquare) * size_t(columns) + size_t(x / kSquare)];
                mark[x] = qRgb(255, 0, 0);
            }
        }
    }
    const qint64 n = qint64(sa.width()) * sa.height();
    // n is zero when the shrink leaves an empty image (one smaller than the blur); both figures
    // then report total difference.
    d.meanDelta = n ? sum / double(n) : 255;
    d.differentShare = n ? double(d.pixels) / double(n) : 1;
    d.worstSquare = squares.empty() ? 0 : *std::max_element(squares.begin(), squares.end());
    return d;
}

ImageDifference CompareImages(const QImage &a, const QImage &b, int blur)
{
    ImageTolerance tolerance;
    // Only channel and blur matter to CompareImages, so the pixel limits left at their defaults
    // play no part here.
    tolerance.channel = 64;
    tolerance.blur = blur;
    return CompareImages(a, b, tolerance);
}

bool Within(const ImageDifference &d, const ImageTolerance &tolerance, std::string *why)
{
    std::string reason;
    // Different sizes are reported before any pixel count is looked at.
    if (!d.sameSize)
        reason = "the sizes differ";
    else if (d.pixels > tolerance.pixels || d.worstSquare > tolerance.perSquare) {
        reason =
            std::to_string(d.pixels) + " pixels differ (" + std::to_string(tolerance.pixels) + " allowed)";
        // The square figure is added only when a square limit was set; the message always states
        // the total count, even when only one square was over its limit.
        if (tolerance.perSquare != INT_MAX)
            reason += ", up to " + std::to_string(d.worstSquare) + " in one square (" +
                      std::to_string(tolerance.perSquare) + " allowed)";
    }
    if (why)
        *why = reason;
    return reason.empty();
}

bool UpdatingControlImages()
{
    // Unset or non-numeric values read as 0, so only exactly 1 turns updating on.
    return qEnvironmentVariableIntValue("KARTAVEL_UPDATE_CONTROL_IMAGES") == 1;
}

testing::AssertionResult MatchesControl(const QImage &actual, const QString &controlPath,
                                        const ImageTolerance &tolerance, const QString &inspection)
{
    // The QImage is null when the file is missing or cannot be read.
    const QImage expected(controlPath);
    if (expected.isNull())
        return testing::AssertionFailure() << "no control image " << controlPath.toStdString();
    const ImageDifference d = CompareImages(actual, expected, tolerance);
    std::string why;
    if (Within(d, tolerance, &why))
        return testing::AssertionSuccess();
    // An empty inspection folder means the failure is reported without writing any files.
    if (inspection.isEmpty())
        return testing::AssertionFailure() << why;
    const QString out = BinaryDir() + u'/' + inspection + u'/';
    QDir().mkpath(out);
    const QString name = QFileInfo(controlPath).completeBaseName();
    actual.save(out + name + QStringLiteral("_actual.png"));
    // The difference map exists only when the sizes matched, since the size branch returns before
    // it is made.
    if (d.sameSize)
        d.map.save(out + name + QStringLiteral("_diff.png"));
    return testing::AssertionFailure()
           << QFileInfo(controlPath).fileName().toStdString() << ": " << why << "; see " << out.toStdString();
}

void ExpectMatchesControl(const QImage &actual, const QString &controlPath, const ImageTolerance &tolerance,
                          const QString &inspection)
{
    // GTEST_SKIP returns from this function, so a freshly written control is never compared with
    // itself; a failed save returns through ASSERT_TRUE.
    if (UpdatingControlImages()) {
        QDir().mkpath(QFileInfo(controlPath).path());
        ASSERT_TRUE(actual.save(controlPath)) << controlPath.toStdString();
        GTEST_SKIP() << "wrote " << controlPath.toStdString();
    }
    EXPECT_TRUE(MatchesControl(actual, controlPath, tolerance, inspection));
}

} // namespace kartavel::test
