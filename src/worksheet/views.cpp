/*
 * Switches one worksheet document between the design and answer-key view and the worksheet view by
 * setting visibility flags on existing elements. Those elements are the numbered place-name
 * entries, tagged canvas objects, the canvas's Areas layer, the Answer Key footer mark and the
 * word bank flag. Each routine opens an ErrorScope named after itself and splits its work into
 * numbered steps. AnswerKeyView and WorksheetView combine the show and hide routines and record
 * their caption in lblView, which InWorksheetView compares against. ReapplyView chooses between
 * the two views from chkPreviewWorksheet.
 */
#include "worksheet/views.h"

#include <algorithm>

#include "util/error_reporting.h"
#include "worksheet/area_fill.h"
#include "worksheet/mark_placement.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
// Module name passed to every ErrorScope here, so errors from all of these routines report under
// one module.
const QString kModule = QStringLiteral("frmMap");

// Entries in use; a count beyond the page's entries (a damaged file) stops
// at the last entry rather than failing on every missing one.
int EntriesInUse(const Worksheet &ws)
{
    // Example: with 100 loaded entries, a count of 120 gives 100 and a count of -3 gives 0, so no
    // step runs; before LoadWordListControls only entry 1 exists, so at most entry 1 is reached.
    return std::clamp<int>(ws.mintPlaceNameCount, 0, ws.wordListEntries());
}

// One step per entry, so that a failing entry leaves the others to run.
// Showing reaches the entries in use; hiding reaches every entry of the
// page, so that a count that disagrees with the list (a damaged file) can
// never leave an answer on the students' sheet.
enum class Entries { InUse, All };
template <typename F> void ForEachEntry(Worksheet &ws, const char *procedure, Entries which, F &&apply)
{
    ErrorScope es(kModule, QString::fromLatin1(procedure));
    // Entries are counted from 1 because the entry accessors are 1-based and raise for any number
    // outside 1 to wordListEntries.
    const int n = which == Entries::All ? ws.wordListEntries() : EntriesInUse(ws);
    for (int k = 1; k <= n; ++k)
        es.step(1, [&] { apply(k); });
}

// Visits every canvas object whose tag value matches: the kFindFirst search starts the walk and
// kFindNext continues it, and the loop ends once a search returns zero or less.
void SetTaggedVisible(Worksheet &ws, const char *procedure, const QString &tagValue, bool visible)
{
    ErrorScope es(kModule, QString::fromLatin1(procedure));
    canvas::Canvas &md = ws.mdMap;
    es.step(1, [&] { md.setDrawTool(0); });
    es.step(2, [&] {
        // The tag name is the wildcard because a text label's or number's tag name is its own text
        // and a river trace's is the river's name, so only the tag value selects.
        int found = md.FindObjectTags(QStringLiteral("*"), tagValue, canvas::Canvas::kFindFirst);
        while (found > 0) {
            md.setObjVisible(visible);
            found = md.FindObjectTags(QStringLiteral("*"), tagValue, canvas::Canvas::kFindNext);
        }
    });
}
} // namespace

void ShowPlaceNames(Worksheet &ws)
{
    ForEachEntry(ws, "ShowPlaceNames", Entries::InUse, [&](int k) { ws.lblWordList(k).visible = true; });
}
void HidePlaceNames(Worksheet &ws)
{
    ForEachEntry(ws, "HidePlaceNames", Entries::All, [&](int k) { ws.lblWordList(k).visible = false; });
}
void ShowPlaceNameNumbers(Worksheet &ws)
{
    ForEachEntry(ws, "ShowPlaceNameNumbers", Entries::InUse, [&](int k) { ws.lblNumber(k).visible = true; });
}
void HidePlaceNameNumbers(Worksheet &ws)
{
    ForEachEntry(ws, "HidePlaceNameNumbers", Entries::All, [&](int k) { ws.lblNumber(k).visible = false; });
}
void ShowPlaceNameLines(Worksheet &ws)
{
    ForEachEntry(ws, "ShowPlaceNameLines", Entries::InUse,
                 [&](int k) { ws.linHorizontal(k).visible = true; });
}
void HidePlaceNameLines(Worksheet &ws)
{
    ForEachEntry(ws, "HidePlaceNameLines", Entries::All, [&](int k) { ws.linHorizontal(k).visible = false; });
}

void ShowMapTextLabels(Worksheet &ws)
{
    SetTaggedVisible(ws, "ShowMapTextLabels", kTextLabelTag, true);
    SetTaggedVisible(ws, "ShowMapTextLabels", kRiverTraceTag, true);
}
void HideMapTextLabels(Worksheet &ws)
{
    SetTaggedVisible(ws, "HideMapTextLabels", kTextLabelTag, false);
    SetTaggedVisible(ws, "HideMapTextLabels", kRiverTraceTag, false);
}
// A number's leader line shows and hides with it.
void ShowMapNumberLabels(Worksheet &ws)
{
    SetTaggedVisible(ws, "ShowMapNumberLabels", kNumberLabelTag, true);
    SetTaggedVisible(ws, "ShowMapNumberLabels", kNumberLeaderTag, true);
}
void HideMapNumberLabels(Worksheet &ws)
{
    SetTaggedVisible(ws, "HideMapNumberLabels", kNumberLabelTag, false);
    SetTaggedVisible(ws, "HideMapNumberLabels", kNumberLeaderTag, false);
}

namespace {
// Toggles the whole Areas layer rather than each area, and returns early when the picture has no
// such layer or the layer already has the wanted visibility.
void SetFillsVisible(Worksheet &ws, const char *procedure, bool visible)
{
    ErrorScope es(kModule, QString::fromLatin1(procedure));
    canvas::Canvas &md = ws.mdMap;
    es.step(1, [&] {
        const canvas::Handle areas = AreasLayer(md.picture());
        if (areas == canvas::kNoHandle || md.picture().at(areas).visible == visible)
            return;
        // setObjVisible acts on the canvas's current object, so the current object is pointed at
        // the layer for that call and then restored to what it was before.
        const canvas::Handle was = md.Current();
        md.setCurrent(areas);
        md.setObjVisible(visible);
        md.setCurrent(was);
    });
}
} // namespace

void ShowMapFills(Worksheet &ws)
{
    SetFillsVisible(ws, "ShowMapFills", true);
}
void HideMapFills(Worksheet &ws)
{
    SetFillsVisible(ws, "HideMapFills", false);
}

// Everything the teacher made shows except the place-name lines. With the list included, each
// entry in use shows its word and number; without it, all three element kinds hide on every entry.
void AnswerKeyView(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("AnswerKeyView"));
    es.step(1, [&] { ws.lblView = kDesignViewCaption; });
    es.step(2, [&] {
        if (ws.chkIncludePlcNmsList) {
            ShowPlaceNames(ws);
            HidePlaceNameLines(ws);
            ShowPlaceNameNumbers(ws);
        } else {
            HidePlaceNames(ws);
            HidePlaceNameLines(ws);
            HidePlaceNameNumbers(ws);
        }
    });
    es.step(3, [&] {
        ShowMapTextLabels(ws);
        ShowMapNumberLabels(ws);
    });
    es.step(4, [&] { ws.lblFooterTextFields[2].visible = true; });
    ws.wordBankVisible = false;
    es.step(5, [&] { ShowMapFills(ws); });
}

void WorksheetView(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("WorksheetView"));
    es.step(1, [&] { ws.lblView = kWorksheetViewCaption; });
    // Beside a word bank, "Show Both" would pair each number with its
    // answer: the students get the numbers and lines.
    const bool bank = ws.chkWordBank && ws.chkIncludePlcNmsList && ws.mintPlaceNameCount > 0;
    // Example: word bank and list both on, 5 names and option kShowBoth (2) gives kShowNumbers
    // (1), so numbers and lines show and words hide. With mintPlaceNameCount 0 the option stays 2.
    const int option = bank && ws.optPlaceNamesList == kShowBoth ? kShowNumbers : ws.optPlaceNamesList;
    es.step(2, [&] {
        // An optPlaceNamesList value other than 0, 1 or 2 matches no branch and leaves the entries
        // as they were.
        if (!ws.chkIncludePlcNmsList) {
            HidePlaceNames(ws);
            HidePlaceNameNumbers(ws);
            HidePlaceNameLines(ws);
        } else if (option == kShowPlaceNames) {
            ShowPlaceNames(ws);
            HidePlaceNameLines(ws);
            HidePlaceNameNumbers(ws);
        } else if (option == kShowNumbers) {
            ShowPlaceNameNumbers(ws);
            ShowPlaceNameLines(ws);
            HidePlaceNames(ws);
        } else if (option == kShowBoth) {
            ShowPlaceNames(ws);
            ShowPlaceNameNumbers(ws);
            HidePlaceNameLines(ws);
        }
    });
    es.step(3, [&] {
        if (ws.chkMapLabels[0])
            ShowMapTextLabels(ws);
        else
            HideMapTextLabels(ws);
    });
    es.step(4, [&] {
        if (ws.chkMapLabels[1])
            ShowMapNumberLabels(ws);
        else
            HideMapNumberLabels(ws);
    });
    // Hides the Answer Key mark, which AnswerKeyView shows.
    es.step(5, [&] { ws.lblFooterTextFields[2].visible = false; });
    // The word bank is the students' help: their sheet only, beside a list.
    ws.wordBankVisible = bank;
    es.step(6, [&] {
        // With fills treated as answers, the students' sheet shows the areas unfilled.
        if (ws.chkFillsAreAnswers)
            HideMapFills(ws);
        else
            ShowMapFills(ws);
    });
}

void ReapplyView(Worksheet &ws)
{
    if (ws.chkPreviewWorksheet)
        WorksheetView(ws);
    else
        AnswerKeyView(ws);
}

bool InWorksheetView(const Worksheet &ws)
{
    // Compares caption text, so the result follows whichever view last set lblView.
    return ws.lblView == kWorksheetViewCaption;
}

} // namespace kartavel
