#include "layout/word_list_layout.h"

#include <array>

#include "layout/page_geometry.h"
#include "layout/word_bank.h"
#include "util/error_reporting.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
// Right edges of the numbers, column by column.
constexpr std::array<double, 4> kPortraitColumns{640, 1900, 3160, 4420};
constexpr std::array<double, 5> kLandscapeColumns{640, 1968, 3335, 4704, 6072};
constexpr double kPortraitListBottom = 7000;
constexpr double kLandscapeListBottom = 5320;
constexpr double kNameGap = 30;
constexpr double kAnswerLineLength = 800;
constexpr double kAnswerLineLift = 30;
// Between the map's lowest edge and the list's top (as the map area keeps).
constexpr double kMapToList = 45;
} // namespace

int WordListCapacity(const Worksheet &ws, double fontSize)
{
    const bool portrait = ws.mbytOrientation == kPortrait;
    const int columns = portrait ? 4 : 5;
    const double bottom = portrait ? kPortraitListBottom : kLandscapeListBottom;
    // Entries are as high as their number text; "100." is as high as "1.".
    const PageLabel number(QStringLiteral("100."), PageFont{ws.mstrWordListFont, fontSize, false, false},
                           false);
    const double room = bottom - (ws.mlngPageTop + page::kMinFrameHeight + kMapToList);
    if (!(number.height() > 0) || room < number.height())
        return 0;
    const int rows = int(room / number.height());
    return std::min(rows * columns, ws.wordListEntries());
}

QString WordListTooLongMessage(int names, int capacity, const QString &sizeText)
{
    if (capacity <= 0)
        return QStringLiteral("At font size %1 the place names list does not fit between the map and the "
                              "footer. Choose a smaller font size for the place names, or shorten the "
                              "header.")
            .arg(sizeText);
    return QStringLiteral("%1 place names do not fit on the page at font size %2: it holds %3 under the map. "
                          "Choose a smaller font size for the place names, or use at most %3 names.")
        .arg(names)
        .arg(sizeText)
        .arg(capacity);
}

void WordListLayout(Worksheet &ws)
{
    ErrorScope es(QStringLiteral("modWorksheetSetup"), QStringLiteral("WordListLayout"));
    const int n = std::clamp<int>(ws.mintPlaceNameCount, 0, ws.wordListEntries());
    es.step(1, [&] {
        for (int k = 1; k <= n; ++k)
            ws.lblNumber(k).setCaption(QStringLiteral("%1.").arg(k));
    });
    const bool portrait = ws.mbytOrientation == kPortrait;
    const auto edge = [&](int c) {
        return portrait ? kPortraitColumns[size_t(c)] : kLandscapeColumns[size_t(c)];
    };
    // The word bank, when on, takes room below the list (or beside it).
    QStringList names = ws.lstPlaceNames.mid(0, n);
    while (names.size() < n)
        names.append(QString());
    // The size the labels carry (a worksheet opened without a window has it only there).
    const WordListPlan plan = PlanWordList(ws, names, ws.lblNumber(1).font().size, WordBankInPlan(ws));
    const double bottom = plan.listBottom;
    const int rows = plan.rows;

    es.step(3, [&] {
        PageLabel &first = ws.lblNumber(1);
        first.top = bottom - rows * first.height();
        first.left = edge(0) - first.width();
    });
    for (int k = 2; k <= n; ++k) {
        es.step(4, [&] {
            const int c = (k - 1) / rows;
            PageLabel &number = ws.lblNumber(k);
            number.left = edge(c) - number.width();
            if (k == c * rows + 1) {
                number.top = ws.lblNumber(1).top;
            } else {
                const PageLabel &above = ws.lblNumber(k - 1);
                number.top = above.top + above.height();
            }
        });
    }
    for (int k = 1; k <= n; ++k) {
        es.step(5, [&] {
            const PageLabel &number = ws.lblNumber(k);
            ws.lblWordList(k).top = number.top;
            ws.lblWordList(k).left = number.left + number.width() + kNameGap;
        });
    }
    for (int k = 1; k <= n; ++k) {
        es.step(6, [&] {
            const PageLabel &number = ws.lblNumber(k);
            PageLine &line = ws.linHorizontal(k);
            line.y1 = line.y2 = number.top + number.height() - kAnswerLineLift;
            line.x1 = number.left + number.width() + kNameGap;
            line.x2 = line.x1 + kAnswerLineLength;
        });
    }
}

} // namespace kartavel
