#include "layout/word_bank.h"

#include <QCollator>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <limits>

#include "layout/map_frame.h"
#include "layout/page_geometry.h"
#include "layout/place_names.h"
#include "layout/word_list_layout.h"
#include "util/seeded_shuffle.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
constexpr double kPortraitListBottom = 7000;
constexpr double kLandscapeListBottom = 5320;
// The bank's box: the page's margins in portrait; in landscape the room of
// the list's fourth and fifth columns.
constexpr double kPortraitBankLeft = 540;
constexpr double kPortraitBankRight = 5580;
constexpr double kLandscapeBankLeft = 4440;
constexpr double kLandscapeBankRight = 7380;
constexpr double kBankPaddingX = 90;
constexpr double kBankPaddingY = 60;
constexpr double kBankColumnGap = 180;
// Between the list's last row and the box below it.
constexpr double kListToBank = 90;
// Between the map's lowest edge and the list's top (as the map area keeps).
constexpr double kMapToList = 45;

// The list's face as its labels carry it: a worksheet opened without a
// window (the command line) has it there, from its file.
QString ListFontName(const Worksheet &ws)
{
    const QString &name = ws.lblNumber(1).font().name;
    return name.isEmpty() ? ws.mstrWordListFont : name;
}

double ListFontSize(const Worksheet &ws)
{
    const double size = ws.lblNumber(1).font().size;
    return size > 0 ? size : ws.msngWordListFontSize;
}

QStringList UsedNames(const Worksheet &ws)
{
    // Never more than the page has entries, whatever a damaged file counts.
    const int n = std::clamp<int>(ws.mintPlaceNameCount, 0,
                                  std::min<int>(int(ws.lstPlaceNames.size()), ws.wordListEntries()));
    return ws.lstPlaceNames.mid(0, n);
}
} // namespace

WordListPlan PlanWordList(const Worksheet &ws, const QStringList &names, double fontSize, bool bank)
{
    WordListPlan plan;
    const bool portrait = ws.mbytOrientation == kPortrait;
    const double bottom = portrait ? kPortraitListBottom : kLandscapeListBottom;
    const PageFont font{ListFontName(ws), fontSize, false, false};
    // Entries are as high as their number text; "100." is as high as "1.".
    plan.entryHeight = PageLabel(QStringLiteral("100."), font, false).height();
    const double h = plan.entryHeight;
    const int n = int(names.size());
    plan.bank = bank && n > 0;
    plan.columns = portrait ? 4 : plan.bank ? 3 : 5;
    plan.rows = (n + plan.columns - 1) / plan.columns;
    if (!plan.bank) {
        plan.listBottom = bottom;
        plan.top = bottom - plan.rows * h;
    } else {
        const double left = portrait ? kPortraitBankLeft : kLandscapeBankLeft;
        const double right = portrait ? kPortraitBankRight : kLandscapeBankRight;
        const double inner = right - left - 2 * kBankPaddingX;
        double widest = 0;
        for (const QString &name : names)
            widest = std::max(widest, PageLabel(name, font, false).width());
        int columns = std::clamp(int((inner + kBankColumnGap) / (widest + kBankColumnGap)), 1, n);
        plan.bankRows = (n + columns - 1) / columns;
        // As few columns as the rows need, so none stands empty.
        plan.bankColumns = (n + plan.bankRows - 1) / plan.bankRows;
        const double boxHeight = plan.bankRows * h + 2 * kBankPaddingY;
        if (portrait) {
            plan.bankBox = QRectF(left, bottom - boxHeight, right - left, boxHeight);
            plan.listBottom = plan.bankBox.top() - kListToBank;
            plan.top = plan.listBottom - plan.rows * h;
        } else {
            plan.top = bottom - std::max(plan.rows * h, boxHeight);
            plan.bankBox = QRectF(left, plan.top, right - left, boxHeight);
            plan.listBottom = plan.top + plan.rows * h;
        }
    }
    plan.fits =
        n <= ws.wordListEntries() && h > 0 && plan.top >= ws.mlngPageTop + page::kMinFrameHeight + kMapToList;
    return plan;
}

bool WordBankInPlan(const Worksheet &ws)
{
    return ws.chkWordBank;
}

QStringList WordBankOrder(const QStringList &names, int order, quint32 seed)
{
    QStringList sorted = names;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    if (order != kWordBankShuffled)
        return sorted;
    // Shuffled from the alphabetical order, so the list's own order (which a
    // version B changes) never shows through.
    ShuffleBySeed(sorted, seed);
    return sorted;
}

qint32 NewWordBankSeed()
{
    return qint32(QRandomGenerator::global()->bounded(1, std::numeric_limits<qint32>::max()));
}

WordBankLayout LayOutWordBank(const Worksheet &ws)
{
    WordBankLayout out;
    const QStringList names = UsedNames(ws);
    const WordListPlan plan = PlanWordList(ws, names, ListFontSize(ws), true);
    if (!plan.bank)
        return out;
    out.font = PageFont{ListFontName(ws), ListFontSize(ws), false, false};
    out.box = plan.bankBox;
    // A bank that does not fit (a damaged or older file) keeps between the
    // map and the footer line, below every answer line; names without room
    // in it are left out rather than drawn over the map.
    double roomTop = ws.mlngPageTop;
    if (ws.mdMap.Visible())
        roomTop = std::max(roomTop, ws.mdMap.Top() + ws.mdMap.Height() + kMapToList);
    if (ws.mbytOrientation == kPortrait && ws.chkIncludePlcNmsList && !names.isEmpty())
        roomTop = std::max(roomTop, plan.listBottom + kListToBank);
    if (out.box.top() < roomTop)
        out.box.setTop(roomTop);
    if (out.box.height() < plan.entryHeight + 2 * kBankPaddingY)
        return {};
    const double inner = plan.bankBox.width() - 2 * kBankPaddingX;
    const double step = (inner + kBankColumnGap) / plan.bankColumns;
    const QStringList ordered = WordBankOrder(names, ws.wordBankOrder, quint32(ws.wordBankSeed));
    const int rows = std::min(plan.bankRows, int((out.box.height() - 2 * kBankPaddingY) / plan.entryHeight));
    // Cut short: the box ends with its last full row.
    out.box.setHeight(rows * plan.entryHeight + 2 * kBankPaddingY);
    for (int i = 0; i < int(ordered.size()); ++i) {
        const int column = i / plan.bankRows, row = i % plan.bankRows;
        if (row >= rows)
            continue;
        out.entries.push_back({ordered[i], out.box.left() + kBankPaddingX + column * step,
                               out.box.top() + kBankPaddingY + row * plan.entryHeight});
    }
    return out;
}

QString WordBankTooLongMessage(const Worksheet &ws, const QString &sizeText)
{
    QString text =
        QStringLiteral("The place names, their answer lines and the word bank do not fit on the page "
                       "at font size %1. ")
            .arg(sizeText);
    if (ws.mbytOrientation == kPortrait)
        return text +
               QStringLiteral("Choose a smaller font size for the place names, use fewer names, or turn "
                              "the page to landscape.");
    return text + QStringLiteral("Choose a smaller font size for the place names or use fewer names.");
}

bool WordBankChanged(Worksheet &ws, bool on, int order)
{
    ws.wordBankOrder = order == kWordBankShuffled ? kWordBankShuffled : kWordBankAlphabetical;
    if (ws.wordBankOrder == kWordBankShuffled && ws.wordBankSeed == 0)
        ws.wordBankSeed = NewWordBankSeed();
    if (on && !ws.chkWordBank) {
        const bool before = ws.chkWordBank;
        ws.chkWordBank = true;
        const bool fits = CheckWordListFits(ws, UsedNames(ws), ListFontSize(ws));
        ws.chkWordBank = before;
        if (!fits)
            return false;
    }
    // A bank beside "1. Paris" gives the answers away: the list turns to
    // numbers with lines for the students.
    if (on && !ws.chkWordBank)
        ws.optPlaceNamesList = kShowNumbers;
    ws.chkWordBank = on;
    WordListLayout(ws);
    AdjustLayout(ws);
    ReapplyView(ws);
    return true;
}

} // namespace kartavel
