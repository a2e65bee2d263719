/*
 * Builds a worksheet document's designed page and gives 1-based access to its place-name entries.
 * The constructor lays out the header and footer labels, the canvas position and the header
 * picture. It also creates one hidden template entry each for number, word and line.
 * LoadWordListControls later copies that template up to kMaxPlaceNames, and the accessors check
 * each index against the entries loaded so far.
 */
#include "worksheet/worksheet.h"
#include "worksheet/map_key.h"

#include "worksheet/default_picture.h"
#include "util/error_reporting.h"
#include "util/error.h"

namespace kartavel {

namespace {
PageFont Arial(double size, bool bold = false, bool italic = false)
{
    return PageFont{QStringLiteral("Arial"), size, bold, italic};
}

// Maps the page's 1-based entry numbers onto the 0-based vector. It raises the
// subscript-out-of-range error for zero, negatives or a number past the loaded entries; for
// example, entry 2 raises before LoadWordListControls.
template <typename V> auto &Entry(V &v, int n)
{
    if (n < 1 || n > int(v.size()))
        Raise(err::kSubscriptOutOfRange, DescriptionOf(err::kSubscriptOutOfRange));
    return v[size_t(n - 1)];
}
} // namespace

// The designed page: what a worksheet shows before any layout runs.
Worksheet::Worksheet()
{
    // Every change of the map keeps its key in step, inside the same undo step.
    mdMap.setStepFinisher([this] { SyncMapKeys(mdMap); });
    // The screen shows fill patterns as densely as the paper prints them.
    mdMap.setPrintScale(kPrintedScale);
    auto &h = lblHeaderTextFields;
    h[0] = PageLabel(QStringLiteral("Name:"), Arial(6.75), false);
    h[1] = PageLabel(QStringLiteral("Date:"), Arial(6.75), false);
    h[2] = PageLabel(QStringLiteral("Class"), Arial(6.75), false);
    h[3] = PageLabel(QStringLiteral("Teacher"), Arial(6.75), false);
    h[4] = PageLabel(QStringLiteral("Map Challenge"), Arial(9.75, true), true, 3270);
    h[5] = PageLabel(QString(), Arial(5.25, false, true), true, 5400);
    h[5].visible = false;
    h[6] = PageLabel(QStringLiteral("Instructions"), Arial(6.75), true, 5400);
    h[6].visible = false;

    mdMap.setLeft(540);
    mdMap.setWidth(5040);
    mdMap.setHeight(4935);

    for (PageTextBox &box : txtWrapHeader)
        box.visible = false;

    imgPicture.width = 1905;
    imgPicture.height = 1290;
    imgPicture.picture = BuiltInHeaderPicture();

    auto &f = lblFooterTextFields;
    f[0] = PageLabel(kDefaultNotice, Arial(6.75), false);
    f[1] = PageLabel(QStringLiteral("WS#:"), Arial(6.75), false);
    // f[2] is the Answer Key mark that the views show on the key and hide on the students' sheet.
    f[2] = PageLabel(QStringLiteral("Answer Key"), Arial(8.25, true), false);
    f[2].foreColor = kAnswerKeyRed;
    f[2].alignment = Alignment::Right;

    PageLabel number(QStringLiteral("1."), Arial(6.75), false);
    number.visible = false;
    PageLabel word(QStringLiteral("WordList"), Arial(6.75), false);
    word.visible = false;
    PageLine line;
    line.visible = false;
    // Entry 1 is stored hidden, and every later entry is copied from it, so all entries start
    // hidden with the same texts.
    mNumbers.push_back(number);
    mWords.push_back(word);
    mLines.push_back(line);
}

PageLabel &Worksheet::lblNumber(int n)
{
    return Entry(mNumbers, n);
}
PageLabel &Worksheet::lblWordList(int n)
{
    return Entry(mWords, n);
}
PageLine &Worksheet::linHorizontal(int n)
{
    return Entry(mLines, n);
}
const PageLabel &Worksheet::lblNumber(int n) const
{
    return Entry(mNumbers, n);
}
const PageLabel &Worksheet::lblWordList(int n) const
{
    return Entry(mWords, n);
}
const PageLine &Worksheet::linHorizontal(int n) const
{
    return Entry(mLines, n);
}

void Worksheet::LoadWordListControls()
{
    // Starts after the entries already present, so a second call adds nothing. It copies front()
    // each time, so new entries take entry 1's state at the time of the call.
    for (int n = int(mNumbers.size()) + 1; n <= kMaxPlaceNames; ++n) {
        mNumbers.push_back(mNumbers.front());
        mWords.push_back(mWords.front());
        mLines.push_back(mLines.front());
    }
}

} // namespace kartavel
