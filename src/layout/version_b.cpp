/*
 * Turns a worksheet into its version B by dealing the map's auto numbers out again with a seeded
 * shuffle. AutoNumbers gathers the number-tagged text objects with their parsed numbers.
 * ReassignAutoNumbers builds a permutation of the numbers that have a line in the list, renumbers
 * the objects through Renumber and moves the list's lines to match. MakeVersionB then marks the
 * title and lays out the header and list again from the reordered names.
 */
#include "layout/version_b.h"

#include <QRandomGenerator>
#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "layout/map_frame.h"
#include "layout/place_names.h"
#include "layout/worksheet_setup.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/place_marking.h"
#include "worksheet/views.h"
#include "util/seeded_shuffle.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {

// One auto number on the canvas: its object handle and the number parsed from its text.
struct NumberObject {
    canvas::Handle handle;
    int number;
};

// The auto numbers among the members of the canvas's group (where the
// drawing tools put them), with their numbers.
std::vector<NumberObject> AutoNumbers(const canvas::Canvas &md)
{
    const canvas::Picture &pic = md.picture();
    // Members of the canvas's group when the picture holds it, else the top-level objects.
    const QVector<canvas::Handle> &members =
        pic.contains(md.group()) ? pic.membersOf(md.group()) : pic.topLevel();
    std::vector<NumberObject> out;
    for (const canvas::Handle h : members) {
        const canvas::Object *o = pic.find(h);
        if (!o || o->type != canvas::ObjType::Text || o->tag(o->text) != kNumberLabelTag)
            continue;
        bool ok = false;
        // Surrounding spaces are ignored, so " 7 " counts as 7; text that is not a whole number is
        // skipped.
        const int n = o->text.trimmed().toInt(&ok);
        if (ok)
            out.push_back({h, n});
    }
    return out;
}

// Gives an auto number its new text: the tag named by the text follows it,
// and the box keeps its middle while it takes the new text's width.
void Renumber(canvas::Picture &pic, canvas::Handle h, int number)
{
    canvas::Object *o = pic.findForEdit(h);
    if (!o)
        return;
    const QString text = QString::number(number);
    // The tag named by the old text is renamed, so AutoNumbers, which looks a tag up by the
    // object's text, keeps finding it.
    for (canvas::Tag &t : o->tags)
        if (t.name.compare(o->text, Qt::CaseInsensitive) == 0 && t.value == kNumberLabelTag)
            t.name = text;
    const QSizeF before = LabelSize(o->text, o->fontName, o->fontSize);
    const QSizeF after = LabelSize(text, o->fontName, o->fontSize);
    if (before.width() > 0 && o->rect.width() > 0) {
        const QPointF middle = o->rect.center();
        // The width scales by the ratio of measured widths. Example: a box 300 wide whose "7"
        // measures 100 becomes 600 wide for a "12" measuring 200, centred where it was.
        const double width = o->rect.width() * after.width() / before.width();
        o->rect = QRectF(middle.x() - width / 2, o->rect.top(), width, o->rect.height());
    }
    // The text changes only after the old text has been measured.
    o->text = text;
    pic.boundsChanged();
}

} // namespace

bool HasAutoNumbers(const Worksheet &ws)
{
    return !AutoNumbers(ws.mdMap).empty();
}

quint32 NewVersionBSeed()
{
    // Draws from 1 up to one below the largest quint32, never 0.
    return QRandomGenerator::global()->bounded(1u, std::numeric_limits<quint32>::max());
}

std::map<int, int> ReassignAutoNumbers(Worksheet &ws, quint32 seed)
{
    const std::vector<NumberObject> numbers = AutoNumbers(ws.mdMap);
    const int lines = int(ws.lstPlaceNames.size());
    // The set sorts the numbers and drops duplicates. With a 3-line list and numbers 1, 2, 2 and
    // 5, only 1 and 2 are dealt; 5 keeps its number.
    std::set<int> dealt;
    for (const NumberObject &o : numbers)
        if (o.number >= 1 && o.number <= lines)
            dealt.insert(o.number);
    const std::vector<int> from(dealt.begin(), dealt.end());
    std::vector<int> to = from;
    ShuffleBySeed(to, seed);
    // A version B the same as A would be no version at all.
    if (to.size() > 1 && to == from)
        std::rotate(to.begin(), to.begin() + 1, to.end());

    std::map<int, int> moved;
    for (size_t i = 0; i < from.size(); ++i)
        moved[from[i]] = to[i];
    canvas::Picture &pic = ws.mdMap.pictureForEdit();
    for (const NumberObject &o : numbers) {
        const auto it = moved.find(o.number);
        // Objects mapped to their own number stay untouched; objects sharing a number all take the
        // same new one.
        if (it != moved.end() && it->second != o.number)
            Renumber(pic, o.handle, it->second);
    }
    const QStringList before = ws.lstPlaceNames;
    for (const auto &[oldNumber, newNumber] : moved)
        ws.lstPlaceNames[newNumber - 1] = before[oldNumber - 1];
    return moved;
}

std::map<int, int> MakeVersionB(Worksheet &ws, quint32 seed)
{
    std::map<int, int> moved = ReassignAutoNumbers(ws, seed);
    PageLabel &title = ws.lblHeaderTextFields[4];
    title.setCaption(title.caption() + QStringLiteral(" (B)"));
    // The header is laid out after the caption change, and EnterWords refills the page from the
    // reordered list before the auto numbers are synced.
    SetupWorksheetHeader(ws);
    EnterWords(ws);
    SyncAutoNumber(ws);
    return moved;
}

QString VersionBSeedTip(quint32 seed)
{
    return QStringLiteral("Version B, seed %1: kartavel --export-pdf OUT.pdf --version-b %1 WORKSHEET.mw1 "
                          "makes the same version of the saved worksheet.")
        .arg(seed);
}

} // namespace kartavel
