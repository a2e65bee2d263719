// The word bank on the students' sheet: its room beside the numbered list,
// the message when names, lines and bank do not fit, its order, and that it
// never draws over the map or the footer.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

#include "layout/map_frame.h"
#include "layout/place_names.h"
#include "layout/word_bank.h"
#include "layout/word_list_layout.h"
#include "page_image.h"
#include "util/fonts.h"
#include "worksheet/views.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

QStringList Names(int n, const QString &stem = QStringLiteral("Place"))
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QStringLiteral("%1 %2").arg(stem).arg(i);
    return list;
}

class WordBankTest : public WorksheetFixture {
protected:
    // A new worksheet in the orientation with `names` at the list size `sizeText`.
    Worksheet &listed(quint8 orientation, const QStringList &names, const QString &sizeText)
    {
        Worksheet &ws = newWorksheet();
        if (orientation != kPortrait)
            ChangeOrientation(ws, orientation);
        ws.mstrWordListFont = QStringLiteral("Arial");
        ws.msngWordListFontSize = ListFontSize(sizeText);
        SetWordListFont(ws);
        ws.lstPlaceNames = names;
        EnterWords(ws);
        MaxFrameSize(ws);
        return ws;
    }

    // The students' sheet with numbers and answer lines.
    static void studentsSheet(Worksheet &ws)
    {
        ws.optPlaceNamesList = kShowNumbers;
        WorksheetView(ws);
    }

    static QRect PixelsOf(const QRectF &twips)
    {
        const double k = kPageImageScale * kPageImageDpi / kTwipsPerInch;
        return QRectF(twips.left() * k, twips.top() * k, twips.width() * k, twips.height() * k)
            .toAlignedRect();
    }

    // Where two pages differ, in pixels: the rectangle around every change.
    static QRect Difference(const QImage &a, const QImage &b)
    {
        QRect changed;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        return changed;
    }
};

// Names x list font size x orientation: the bank is taken when names, lines
// and bank fit under the map's smallest height, and then it lies within the
// page, below the list (portrait) or beside its answer lines (landscape),
// above the footer and below the map, every name inside its box, and drawing
// it changes the page nowhere else. Otherwise one message says what to change
// and the page keeps its list without the bank.
TEST_F(WordBankTest, FitsBesideTheListOrSaysWhatToChange)
{
    int taken = 0, refused = 0;
    for (const quint8 orientation : {kPortrait, kLandscape}) {
        for (const int n : {1, 8, 20, 40, 70, 100}) {
            for (const QString &size : {QStringLiteral("8"), QStringLiteral("14"), QStringLiteral("24")}) {
                SCOPED_TRACE(testing::Message() << (orientation == kPortrait ? "portrait " : "landscape ")
                                                << n << " names at " << size.toStdString());
                Worksheet &ws = listed(orientation, Names(n, QStringLiteral("Wide Place")), size);
                const double listTop = ws.lblNumber(1).top;
                const double mapBottom = ws.mdMap.Top() + ws.mdMap.Height();
                boxes.clear();
                const bool fits = PlanWordList(ws, ws.lstPlaceNames, ws.msngWordListFontSize, true).fits;
                const bool on = WordBankChanged(ws, true, kWordBankAlphabetical);
                EXPECT_EQ(on, fits);
                EXPECT_EQ(ws.chkWordBank, on);
                if (!on) {
                    ++refused;
                    ASSERT_EQ(boxes.size(), 1u);
                    const QString said = boxes[0].text;
                    EXPECT_TRUE(said.contains(QStringLiteral("word bank do not fit"))) << said.toStdString();
                    EXPECT_TRUE(said.contains(QStringLiteral("font size ") + size)) << said.toStdString();
                    EXPECT_TRUE(said.contains(QStringLiteral("smaller font size"))) << said.toStdString();
                    EXPECT_TRUE(said.contains(QStringLiteral("fewer names"))) << said.toStdString();
                    EXPECT_EQ(said.contains(QStringLiteral("landscape")), orientation == kPortrait)
                        << said.toStdString();
                    EXPECT_DOUBLE_EQ(ws.lblNumber(1).top, listTop); // the page is as it was
                    continue;
                }
                ++taken;
                EXPECT_TRUE(boxes.empty());
                studentsSheet(ws);
                ASSERT_TRUE(ws.wordBankVisible);
                const WordBankLayout bank = LayOutWordBank(ws);
                ASSERT_EQ(int(bank.entries.size()), n);
                const QRectF box = bank.box;
                const double h = ws.lblNumber(1).height();
                // Within the page, above the footer line, below the map.
                EXPECT_GE(box.left(), 540 - 0.01);
                EXPECT_LE(box.right(), (orientation == kPortrait ? 5580 : 7380) + 0.01);
                EXPECT_LT(box.bottom(), ws.linFooter.y1);
                EXPECT_GE(box.top(), ws.mdMap.Top() + ws.mdMap.Height());
                EXPECT_GE(ws.lblNumber(1).top, ws.mdMap.Top() + ws.mdMap.Height());
                EXPECT_LE(ws.mdMap.Top() + ws.mdMap.Height(), mapBottom); // the map only ever gave room
                for (int k = 1; k <= n; ++k) {
                    const PageLabel &number = ws.lblNumber(k);
                    const PageLine &line = ws.linHorizontal(k);
                    if (orientation == kPortrait)
                        EXPECT_LE(number.top + number.height(), box.top()) << k; // below the list
                    else
                        EXPECT_LE(line.x2, box.left()) << k; // beside the answer lines
                }
                QSet<QPair<int, int>> places;
                for (const WordBankEntry &e : bank.entries) {
                    EXPECT_GE(e.left, box.left());
                    EXPECT_GE(e.top, box.top());
                    EXPECT_LE(e.top + h, box.bottom() + 0.01);
                    places.insert({qRound(e.left), qRound(e.top)});
                }
                EXPECT_EQ(int(places.size()), n); // no two names on one place

                // Drawn, the bank changes the page only inside its box.
                const QImage with = RenderPage(ws);
                ws.wordBankVisible = false;
                const QImage without = RenderPage(ws);
                const QRect changed = Difference(with, without);
                EXPECT_FALSE(changed.isEmpty());
                EXPECT_TRUE(PixelsOf(box).adjusted(-2, -2, 2, 2).contains(changed))
                    << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
                // The answer key shows the numbered names and no bank.
                AnswerKeyView(ws);
                EXPECT_FALSE(ws.wordBankVisible);
                EXPECT_TRUE(ws.lblWordList(1).visible);
                EXPECT_TRUE(ws.lblNumber(1).visible);
            }
        }
    }
    // The table holds both outcomes.
    EXPECT_GT(taken, 8);
    EXPECT_GT(refused, 2);
}

// Once on, a larger list font or more names that would not fit with the bank
// are refused with the same message; the list and bank stay as they were.
TEST_F(WordBankTest, ALargerFontOrMoreNamesWithTheBankAreRefused)
{
    Worksheet &ws = listed(kPortrait, Names(40), QStringLiteral("14"));
    ASSERT_TRUE(WordBankChanged(ws, true, kWordBankShuffled));
    ASSERT_TRUE(boxes.empty());
    const double top = ws.lblNumber(1).top;

    EXPECT_FALSE(WordListFontSizeChanged(ws, QStringLiteral("24")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("word bank"))) << boxes[0].text.toStdString();
    EXPECT_FLOAT_EQ(ws.msngWordListFontSize, 6.75f);
    EXPECT_DOUBLE_EQ(ws.lblNumber(1).top, top);

    boxes.clear();
    EXPECT_FALSE(CheckWordListFits(ws, Names(100, QStringLiteral("Wide Place")), ws.msngWordListFontSize));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("word bank"))) << boxes[0].text.toStdString();

    // Without the bank the same 100 names at this size fit as before.
    ASSERT_TRUE(WordBankChanged(ws, false, kWordBankShuffled));
    boxes.clear();
    EXPECT_TRUE(CheckWordListFits(ws, Names(100, QStringLiteral("Wide Place")), ws.msngWordListFontSize));
    EXPECT_TRUE(boxes.empty());
}

// Alphabetical ignores case and reads down the columns; shuffled is a
// permutation fixed by the seed, whatever order the list has, and the seed is
// drawn once so that every drawing of the sheet agrees.
TEST_F(WordBankTest, AlphabeticalAndShuffledOrders)
{
    const QStringList list{QStringLiteral("Chad"), QStringLiteral("angola"), QStringLiteral("Zambia"),
                           QStringLiteral("Benin"), QStringLiteral("Mali")};
    EXPECT_EQ(WordBankOrder(list, kWordBankAlphabetical, 7),
              (QStringList{QStringLiteral("angola"), QStringLiteral("Benin"), QStringLiteral("Chad"),
                           QStringLiteral("Mali"), QStringLiteral("Zambia")}));

    const QStringList many = Names(30);
    QStringList reversed = many;
    std::reverse(reversed.begin(), reversed.end());
    QSet<QStringList> orders;
    for (const quint32 seed : {1u, 2u, 3u, 1234567u, 4000000000u}) {
        const QStringList shuffled = WordBankOrder(many, kWordBankShuffled, seed);
        EXPECT_EQ(shuffled, WordBankOrder(many, kWordBankShuffled, seed));
        EXPECT_EQ(shuffled, WordBankOrder(reversed, kWordBankShuffled, seed)); // the list's order never shows
        QStringList sorted = shuffled;
        std::sort(sorted.begin(), sorted.end());
        QStringList expected = many;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
        EXPECT_NE(shuffled, WordBankOrder(many, kWordBankAlphabetical, seed));
        orders.insert(shuffled);
    }
    EXPECT_EQ(orders.size(), 5);

    // And the same on every run and machine: the orders of a few seeds, pinned.
    const QStringList capitals{QStringLiteral("Oslo"),  QStringLiteral("Rome"), QStringLiteral("Bern"),
                               QStringLiteral("Kiev"),  QStringLiteral("Lima"), QStringLiteral("Cairo"),
                               QStringLiteral("Quito"), QStringLiteral("Accra")};
    const struct {
        quint32 seed;
        const char *order;
    } pinned[] = {
        {1, "Lima Kiev Cairo Rome Oslo Quito Accra Bern"},
        {31337, "Bern Accra Cairo Quito Lima Rome Oslo Kiev"},
        {4294967295u, "Rome Oslo Kiev Lima Quito Bern Cairo Accra"},
    };
    for (const auto &p : pinned)
        EXPECT_EQ(WordBankOrder(capitals, kWordBankShuffled, p.seed).join(u' '), QLatin1String(p.order))
            << p.seed;

    // On the page: the order chosen, down the first column first.
    Worksheet &ws = listed(kPortrait, list, QStringLiteral("14"));
    ASSERT_TRUE(WordBankChanged(ws, true, kWordBankAlphabetical));
    EXPECT_EQ(ws.wordBankSeed, 0); // alphabetical needs none
    WordBankLayout bank = LayOutWordBank(ws);
    ASSERT_EQ(bank.entries.size(), 5u);
    EXPECT_EQ(bank.entries[0].name, QStringLiteral("angola"));
    EXPECT_EQ(bank.entries[4].name, QStringLiteral("Zambia"));

    ASSERT_TRUE(WordBankChanged(ws, true, kWordBankShuffled));
    const qint32 seed = ws.wordBankSeed;
    EXPECT_NE(seed, 0);
    bank = LayOutWordBank(ws);
    QStringList shown;
    for (const WordBankEntry &e : bank.entries)
        shown << e.name;
    EXPECT_EQ(shown, WordBankOrder(list, kWordBankShuffled, quint32(seed)));
    // Back and forth keeps the seed: the shuffled sheet comes back as it was
    // drawn before (the alphabetical one in between looks different).
    studentsSheet(ws);
    const QImage before = RenderPage(ws);
    ASSERT_TRUE(WordBankChanged(ws, true, kWordBankAlphabetical));
    studentsSheet(ws);
    if (shown != WordBankOrder(list, kWordBankAlphabetical, 0)) { // one seed in 120 shuffles to it
        EXPECT_NE(RenderPage(ws), before);
    }
    ASSERT_TRUE(WordBankChanged(ws, true, kWordBankShuffled));
    EXPECT_EQ(ws.wordBankSeed, seed);
    studentsSheet(ws);
    EXPECT_EQ(RenderPage(ws), before);
}

// A bank that came too large anyway (a page turned to the other orientation,
// an older program's file) is drawn only between the map and the footer.
TEST_F(WordBankTest, ABankLargerThanThePageIsNotDrawnOverMapOrFooter)
{
    for (const quint8 orientation : {kPortrait, kLandscape}) {
        SCOPED_TRACE(orientation == kPortrait ? "portrait" : "landscape");
        Worksheet &ws = listed(orientation, Names(100, QStringLiteral("Wide Place")), QStringLiteral("14"));
        studentsSheet(ws);
        ws.chkWordBank = false;
        const QImage without = RenderPage(ws);
        ws.chkWordBank = true; // as a file or a turned page leaves it, unchecked
        WordListLayout(ws);
        studentsSheet(ws);
        ASSERT_FALSE(PlanWordList(ws, ws.lstPlaceNames, ws.msngWordListFontSize, true).fits);
        const QImage with = RenderPage(ws);
        const double k = kPageImageScale * kPageImageDpi / kTwipsPerInch;
        const int mapBottom = int(std::floor((ws.mdMap.Top() + ws.mdMap.Height()) * k));
        const int footer = int(std::ceil(ws.linFooter.y1 * k)) - 1;
        for (const QRect band :
             {QRect(0, 0, with.width(), mapBottom), QRect(0, footer, with.width(), with.height() - footer)}) {
            SCOPED_TRACE(band.top());
            EXPECT_EQ(with.copy(band), without.copy(band));
        }
        EXPECT_NE(with, without); // the part that fits is drawn
    }
}

// The bank never shows the numbers, and it stays off the answer key and off
// a sheet without the list.
TEST_F(WordBankTest, OnlyTheStudentsSheetWithAListShowsIt)
{
    Worksheet &ws = listed(kPortrait, Names(12), QStringLiteral("14"));
    studentsSheet(ws);
    EXPECT_FALSE(ws.wordBankVisible); // off by default
    ASSERT_TRUE(WordBankChanged(ws, true, kWordBankAlphabetical));
    EXPECT_FALSE(ws.wordBankVisible); // the design view is in force
    studentsSheet(ws);
    EXPECT_TRUE(ws.wordBankVisible);
    for (const WordBankEntry &e : LayOutWordBank(ws).entries)
        EXPECT_FALSE(e.name.contains(u'.')) << e.name.toStdString();
    IncludePlaceNamesListChanged(ws, false);
    studentsSheet(ws);
    EXPECT_FALSE(ws.wordBankVisible);
}

} // namespace
