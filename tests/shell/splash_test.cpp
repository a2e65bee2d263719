/*
 * Tests the startup splash window. Its size is a fixed measure in twips, converted to pixels for
 * each screen density. The window is fixed-size, frameless, centred on the primary screen and
 * edged with a dark grey border. Its generated picture shows a blue globe and dark title text, and
 * is shaded with many colours.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

#include "shell/splash.h"

using namespace kartavel;

TEST(Splash, SizeIsFixedInTwips)
{
    const struct {
        qreal dpi;
        QSize size;
    } cases[] = {
        {96, {375, 250}},
        {120, {469, 313}},
        {144, {563, 375}},
        {192, {750, 500}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplashSizeForDpi(c.dpi), c.size) << c.dpi;
}

TEST(Splash, WindowIsCentredWithoutTitleBar)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    SplashWindow splash(screen);
    EXPECT_EQ(splash.objectName(), QStringLiteral("frmSplash"));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.minimumSize(), splash.maximumSize()); // fixed
    EXPECT_EQ(splash.size(), SplashSizeForDpi(screen->logicalDotsPerInch()));
    // A tolerance of 2 pixels allows for rounding when centring.
    EXPECT_LE((splash.frameGeometry().center() - screen->geometry().center()).manhattanLength(), 2);

    // A thin border around the picture.
    const QImage shot = splash.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() / 2), QColor(0x40, 0x40, 0x40));
}

TEST(Splash, PictureShowsGlobeAndTitle)
{
    const QImage image = SplashPicture(QSize(375, 250));
    ASSERT_EQ(image.size(), QSize(375, 250));
    // The sea at the globe's centre is blue.
    const QColor sea = image.pixelColor(int(375 * 0.29), 125 + 20);
    EXPECT_GT(sea.blue(), sea.red() + 40);
    // Dark title text on the right half.
    int dark = 0;
    for (int y = 80; y < 125; ++y)
        for (int x = 210; x < 370; ++x)
            dark += image.pixelColor(x, y).lightness() < 80;
    EXPECT_GT(dark, 200);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    // More than 200 distinct colours on a 3-pixel grid rules out a picture made of flat fills.
    EXPECT_GT(colours.size(), 200);
    EXPECT_FALSE(ProgramIcon().isNull());
}
