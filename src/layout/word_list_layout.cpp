#include "layout/word_list_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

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

namespace {
// Between one column's names and lines and the next column's numbers.
constexpr double kColumnGap = 90;

struct ListGeometry {
    PageFont font; // the list's, as the number labels carry it
    int rows = 0;
    double top = 0;
    std::vector<WordListColumn> columns;
    std::vector<double> lineLength; // per column
};

double NumberWidth(int k, const PageFont &font)
{
    return PageLabel(QStringLiteral("%1.").arg(k), font, false).width();
}

// Shares `room` among columns that want `wants`: a column that wants less
// than an equal share keeps its want, the others share the rest equally.
std::vector<double> ShareRoom(const std::vector<double> &wants, double room)
{
    std::vector<double> sorted = wants;
    std::sort(sorted.begin(), sorted.end());
    double level = room / double(sorted.size());
    double left = room;
    for (size_t i = 0; i < sorted.size(); ++i) {
        level = left / double(sorted.size() - i);
        if (sorted[i] > level)
            break;
        left -= sorted[i];
    }
    std::vector<double> out;
    for (double w : wants)
        out.push_back(std::min(w, level));
    return out;
}

ListGeometry PlanColumns(const Worksheet &ws, int n)
{
    ListGeometry g;
    if (n <= 0)
        return g;
    const bool portrait = ws.mbytOrientation == kPortrait;
    QStringList names;
    for (int k = 1; k <= n; ++k)
        names.append(ws.lblWordList(k).caption());
    g.font = ws.lblNumber(1).font();
    const WordListPlan plan = PlanWordList(ws, names, g.font.size, WordBankInPlan(ws));
    g.rows = std::max(1, plan.rows);
    g.top = plan.listBottom - g.rows * ws.lblNumber(1).height();
    const int used = (n + g.rows - 1) / g.rows;
    const double rightLimit = portrait    ? page::kPortraitRightEnd
                              : plan.bank ? plan.bankBox.left() - kColumnGap
                                          : page::kLandscapeRightEnd;
    const auto fixedEdge = [&](int c) {
        return portrait ? kPortraitColumns[size_t(std::min(c, 3))]
                        : kLandscapeColumns[size_t(std::min(c, 4))];
    };
    std::vector<double> numberW(size_t(used), 0), nameW(size_t(used), 0);
    for (int k = 1; k <= n; ++k) {
        const size_t c = size_t((k - 1) / g.rows);
        numberW[c] = std::max(numberW[c], NumberWidth(k, g.font));
        nameW[c] = std::max(nameW[c], PageLabel(names[k - 1], g.font, false).width());
    }
    std::vector<double> wants;
    for (int c = 0; c < used; ++c)
        wants.push_back(std::max(nameW[size_t(c)], kAnswerLineLength));

    // The usual places, while every column's names and line fit before the next.
    bool fixedFits = used <= (portrait ? 4 : plan.bank ? 3 : 5);
    for (int c = 0; fixedFits && c < used; ++c) {
        const double end = fixedEdge(c) + kNameGap + wants[size_t(c)];
        const double limit =
            c + 1 < used ? fixedEdge(c + 1) - numberW[size_t(c + 1)] - kColumnGap : rightLimit;
        fixedFits = end <= limit;
    }
    std::vector<double> rooms;
    if (fixedFits) {
        for (int c = 0; c < used; ++c) {
            const double limit =
                c + 1 < used ? fixedEdge(c + 1) - numberW[size_t(c + 1)] - kColumnGap : rightLimit;
            g.columns.push_back({fixedEdge(c), QRectF(), c * g.rows + 1, std::min(n, (c + 1) * g.rows)});
            rooms.push_back(limit - (fixedEdge(c) + kNameGap));
        }
    } else {
        // Packed from the list's usual left edge, each column as wide as its
        // longest name; spare room spread evenly, missing room taken from
        // the widest columns first.
        const double x0 = fixedEdge(0) - numberW[0];
        double fixedPart = (used - 1) * kColumnGap;
        for (double w : numberW)
            fixedPart += w + kNameGap;
        const double room = rightLimit - x0 - fixedPart;
        double total = 0;
        for (double w : wants)
            total += w;
        std::vector<double> share;
        if (total <= room) {
            for (double w : wants)
                share.push_back(w + (room - total) / used);
        } else {
            share = ShareRoom(wants, std::max(room, 0.0));
        }
        double x = x0;
        for (int c = 0; c < used; ++c) {
            // Whole twips: label widths are whole twips rounded up.
            const double edge = std::ceil(x + numberW[size_t(c)]);
            g.columns.push_back({edge, QRectF(), c * g.rows + 1, std::min(n, (c + 1) * g.rows)});
            rooms.push_back(std::max(std::floor(share[size_t(c)] - (edge - x - numberW[size_t(c)])), 1.0));
            x = edge + kNameGap + rooms.back() + kColumnGap;
        }
    }
    const double rowHeight = ws.lblNumber(1).height();
    for (size_t c = 0; c < g.columns.size(); ++c) {
        WordListColumn &col = g.columns[c];
        const int rowsHere = col.last - col.first + 1;
        col.box = QRectF(col.numberEdge + kNameGap, g.top, rooms[c], rowsHere * rowHeight);
        g.lineLength.push_back(std::min(kAnswerLineLength, rooms[c]));
    }
    return g;
}

// The list's font for a name in `room`: smaller when it does not fit, down
// to the floor; beyond the floor it is cut (elide width), else 0.
std::pair<PageFont, double> NameFont(const QString &name, const PageFont &base, double room)
{
    PageFont font = base;
    double w = PageLabel(name, font, false).width();
    if (w <= room)
        return {font, 0.0};
    const double floor = ListNameFloor(base.size);
    double size = std::max(floor, base.size * room / w);
    // Widths are whole twips, rounded up: step down until it fits.
    for (int i = 0; i < 20; ++i) {
        font.size = std::floor(size * 100) / 100;
        w = PageLabel(name, font, false).width();
        if (w <= room || font.size <= floor)
            break;
        size = std::max(floor, font.size * 0.98);
    }
    return {font, w <= room ? 0.0 : room};
}
} // namespace

std::vector<WordListColumn> WordListColumns(const Worksheet &ws)
{
    const int n = std::clamp<int>(ws.mintPlaceNameCount, 0, ws.wordListEntries());
    return PlanColumns(ws, n).columns;
}

void WordListLayout(Worksheet &ws)
{
    ErrorScope es(QStringLiteral("modWorksheetSetup"), QStringLiteral("WordListLayout"));
    const int n = std::clamp<int>(ws.mintPlaceNameCount, 0, ws.wordListEntries());
    es.step(1, [&] {
        for (int k = 1; k <= n; ++k)
            ws.lblNumber(k).setCaption(QStringLiteral("%1.").arg(k));
    });
    if (n == 0) {
        // Nothing listed: the list's top is where it would end.
        es.step(3, [&] {
            const WordListPlan plan = PlanWordList(ws, {}, ws.lblNumber(1).font().size, false);
            ws.lblNumber(1).top = plan.listBottom;
            ws.lblNumber(1).left =
                (ws.mbytOrientation == kPortrait ? kPortraitColumns[0] : kLandscapeColumns[0]) -
                ws.lblNumber(1).width();
        });
        return;
    }
    ListGeometry g;
    es.step(2, [&] { g = PlanColumns(ws, n); });
    if (g.columns.empty())
        return;
    const double rowHeight = ws.lblNumber(1).height();
    for (const WordListColumn &col : g.columns) {
        const size_t c = size_t(&col - g.columns.data());
        for (int k = col.first; k <= col.last; ++k) {
            es.step(4, [&] {
                PageLabel &number = ws.lblNumber(k);
                number.left = col.numberEdge - number.width();
                number.top = g.top + (k - col.first) * rowHeight;
            });
            es.step(5, [&] {
                const PageLabel &number = ws.lblNumber(k);
                PageLabel &name = ws.lblWordList(k);
                const auto [font, cut] = NameFont(name.caption(), g.font, col.box.width());
                name.setElideWidth(0);
                name.setFont(font);
                name.setElideWidth(cut);
                // A smaller name keeps the number's baseline.
                name.top = number.top + Ascent(g.font) - Ascent(font);
                name.left = col.box.left();
            });
            es.step(6, [&] {
                const PageLabel &number = ws.lblNumber(k);
                PageLine &line = ws.linHorizontal(k);
                line.y1 = line.y2 = number.top + number.height() - kAnswerLineLift;
                line.x1 = col.box.left();
                line.x2 = line.x1 + g.lineLength[c];
            });
        }
    }
}

} // namespace kartavel
