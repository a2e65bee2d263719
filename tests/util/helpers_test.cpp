#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "test_support.h"
#include "util/fonts.h"
#include "util/memory.h"
#include "util/utilities.h"

using namespace kartavel;

TEST(Utilities, WorksheetIsOpenAsksTheMainWindow)
{
    const struct {
        const char *name;
        ActiveWorksheetQuery query;
        bool expected;
    } cases[] = {
        {"no main window", {}, false},
        {"a worksheet", [] { return true; }, true},
        {"none", [] { return false; }, false},
        {"asking fails", []() -> bool { throw std::runtime_error("gone"); }, false},
    };
    for (const auto &c : cases) {
        const ActiveWorksheetQuery old = SetActiveWorksheetQuery(c.query);
        EXPECT_EQ(WorksheetIsOpen(), c.expected) << c.name;
        SetActiveWorksheetQuery(old);
    }
}

TEST(Utilities, PauseForEventsWaitsWithEventsRunning)
{
    // The wait runs on the monotonic clock, so no wall-clock jump (midnight,
    // a clock change) can shorten or stretch it.
    for (const float seconds : {0.25f, 1.0f}) {
        int fired = 0;
        QTimer::singleShot(50, [&] { ++fired; });
        QTimer::singleShot(int(seconds * 1000) - 60, [&] { ++fired; });
        QElapsedTimer clock;
        clock.start();
        PauseForEvents(seconds);
        const qint64 ms = clock.elapsed();
        EXPECT_GE(ms, qint64(seconds * 1000)) << seconds;
        EXPECT_LT(ms, qint64(seconds * 1000) + 1500) << seconds;
        EXPECT_EQ(fired, 2) << seconds; // events ran during the wait
    }
}

TEST(Utilities, PauseForEventsIgnoresNonsense)
{
    for (const float seconds : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        QElapsedTimer clock;
        clock.start();
        PauseForEvents(seconds);
        EXPECT_LT(clock.elapsed(), 500) << seconds;
    }
}

TEST(Fonts, SizeLists)
{
    EXPECT_EQ(MapFontSizes(),
              QStringList({"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12",
                           "14", "16", "18", "20", "22", "24", "26", "28", "32", "36", "48", "72"}));
    EXPECT_EQ(ListFontSizes(), QStringList({"8", "9", "10", "12", "14", "16", "18", "20", "22", "24"}));

    QComboBox box;
    box.addItem(QStringLiteral("left over"));
    FillMapFontSizes(&box);
    ASSERT_EQ(box.count(), 24);
    EXPECT_EQ(box.itemText(0), QStringLiteral("1"));
    EXPECT_EQ(box.itemText(23), QStringLiteral("72"));
    FillListFontSizes(&box);
    ASSERT_EQ(box.count(), 10);
    EXPECT_EQ(box.itemText(9), QStringLiteral("24"));
}

TEST(Fonts, ListFontSize)
{
    const struct {
        const char *text;
        float points;
    } cases[] = {
        {"8", 3.75f},  {"9", 4.5f},  {"10", 5.25f}, {"12", 6.0f},   {"14", 6.75f},
        {"16", 8.25f}, {"18", 9.0f}, {"20", 9.75f}, {"22", 11.25f}, {"24", 12.0f},
        {"11", 0.0f},  {"", 0.0f},   {"08", 0.0f},  {"8 ", 0.0f},   {"72", 0.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListFontSize(QString::fromUtf8(c.text)), c.points) << c.text;
}

TEST(Fonts, FillFontListHoldsEachInstalledFamilyOnce)
{
    QComboBox box;
    box.addItem(QStringLiteral("left over"));
    FillFontList(&box);
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    EXPECT_EQ(items, InstalledFontFamilies());
    EXPECT_FALSE(items.contains(QStringLiteral("left over")));
    EXPECT_EQ(QSet<QString>(items.begin(), items.end()).size(), items.size());
    // The metric-compatible faces the set-up installs.
    EXPECT_TRUE(items.contains(QStringLiteral("Liberation Sans")));
    EXPECT_TRUE(items.contains(QStringLiteral("Liberation Serif")));
}

TEST(Fonts, ListShowsPlainFamilyNames)
{
    // The set-up installs the URW fonts beside Liberation; the font database
    // tags some of their families with a foundry ("C059 [UKWN]").
    const QStringList families = InstalledFontFamilies();
    for (const QString &f : families)
        EXPECT_FALSE(f.contains(QLatin1String(" ["))) << f.toStdString();
    EXPECT_EQ(PlainFamilyName(QStringLiteral("C059 [UKWN]")), QStringLiteral("C059"));
    EXPECT_EQ(PlainFamilyName(QStringLiteral("Liberation Sans")), QStringLiteral("Liberation Sans"));
}

TEST(Fonts, ClassicNamesResolveToTheirMetricCompatibleFaces)
{
    // On this system (no Windows fonts) the page's "Arial" draws in Liberation Sans.
    struct Case {
        const char *name;
        const char *resolved;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Liberation Serif", "Liberation Serif"},
        {"No Such Face", "No Such Face"},
    };
    const QStringList installed = InstalledFontFamilies();
    if (installed.contains(QStringLiteral("Arial")))
        GTEST_SKIP() << "Arial itself is installed";
    for (const auto &c : cases)
        EXPECT_EQ(ResolveFontFamily(QString::fromLatin1(c.name)), QString::fromLatin1(c.resolved)) << c.name;
}

// A closed worksheet frees its map in many small blocks; they go back to the
// system, not only to the C library's free lists.
TEST(Memory, FreedSmallBlocksGoBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed blocks in quarantine";
#endif
    if (test::ResidentMemoryKb() < 0)
        GTEST_SKIP() << "no /proc/self/status here";
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 400000; ++i) { // about 100 MB in blocks below the mmap threshold
        blocks.emplace_back(new char[256]);
        std::memset(blocks.back().get(), i, 256);
    }
    // A block still in use above them, as the program always has: the heap
    // cannot simply shrink from its top.
    const std::unique_ptr<char[]> pin(new char[256]);
    std::memset(pin.get(), 1, 256);
    const qint64 full = test::ResidentMemoryKb();
    blocks.clear();
    kartavel::ReturnFreedMemory();
    const qint64 after = test::ResidentMemoryKb();
    EXPECT_LT(after, full - 50 * 1024)
        << "resident " << full << " kB with the blocks, " << after << " kB after";
}
