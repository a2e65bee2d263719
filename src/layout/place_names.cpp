/*
 * Fills the page's word list from the worksheet's place names, collects those names from the map's
 * text labels, checks that a list fits the page and reacts to the list's font and the include
 * switch. AddNamesFromMap takes the labels from MapTextLabels, checks them with CheckWordListFits
 * and only then hands them to EnterWords. EnterWords fills the labels, stores the count, then
 * calls WordListLayout, AnswerKeyView and AdjustLayout in that order. Every font change re-lays
 * the list with WordListLayout before AdjustLayout, since widths and heights depend on the face
 * and size.
 */
#include "layout/place_names.h"

#include <algorithm>

#include "layout/map_frame.h"
#include "layout/word_bank.h"
#include "layout/word_list_layout.h"
#include "util/error_reporting.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
// The module name each ErrorScope in this file reports, next to that function's own routine name.
const QString kModule = QStringLiteral("frmMap");
} // namespace

void EnterWords(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("EnterWords"));
    const int entries = ws.wordListEntries();
    // Every entry is blanked, not only the ones about to be filled, so names from an earlier,
    // longer list do not stay on the page.
    es.step(1, [&] {
        for (int k = 1; k <= entries; ++k) {
            ws.lblWordList(k).setCaption(QString());
            ws.lblNumber(k).setCaption(QString());
        }
    });
    // The page holds as many names as it has entries; the editor and
    // "Add Names from Map" never hand over more.
    const int n = std::min<int>(int(ws.lstPlaceNames.size()), entries);
    es.step(2, [&] {
        for (int i = 0; i < n; ++i)
            ws.lblWordList(i + 1).setCaption(ws.lstPlaceNames[i]);
    });
    // WordListLayout lays out only this many entries, so the count is stored before step 4.
    // Example: 30 entries and 12 names give a count of 12, and entries 13 to 30 are hidden below.
    es.step(3, [&] { ws.mintPlaceNameCount = qint16(n); });
    // Entries a shorter list no longer uses would otherwise keep a writing
    // line shown by the worksheet view at their old place.
    es.step(3, [&] {
        for (int k = n + 1; k <= entries; ++k) {
            ws.lblWordList(k).visible = false;
            ws.lblNumber(k).visible = false;
            ws.linHorizontal(k).visible = false;
        }
    });
    // The layout reads the captions and count set above, so it cannot move earlier.
    es.step(4, [&] { WordListLayout(ws); });
    es.step(5, [&] { AnswerKeyView(ws); });
    es.step(6, [&] { AdjustLayout(ws); });
}

QStringList MapTextLabels(canvas::Canvas &md)
{
    QStringList texts;
    // The search starts with kFindFirst and continues with kFindNext until a result of zero or
    // less, reading ObjText after each hit, so the labels come in the canvas's search order.
    int found = md.FindObjectTags(QStringLiteral("*"), kTextLabelTag, canvas::Canvas::kFindFirst);
    while (found > 0) {
        texts.append(md.ObjText());
        found = md.FindObjectTags(QStringLiteral("*"), kTextLabelTag, canvas::Canvas::kFindNext);
    }
    return texts;
}

bool CheckWordListFits(const Worksheet &ws, const QStringList &names, double fontSize)
{
    // A size outside the size list has no text there, and the message then shows twice fontSize
    // instead, such as 15 for 7.5.
    QString size = ListFontSizeText(fontSize);
    if (size.isEmpty())
        size = QString::number(fontSize * 2);
    // With the bank on, the planner judges the list and bank together; otherwise only the name
    // count is compared with the capacity, such as 41 names against 40.
    if (WordBankInPlan(ws)) {
        if (PlanWordList(ws, names, fontSize, true).fits)
            return true;
        ShowMessageBox(WordBankTooLongMessage(ws, size), box::kOkOnly | box::kExclamation, kAppTitle);
        return false;
    }
    const int capacity = WordListCapacity(ws, fontSize);
    if (names.size() <= capacity)
        return true;
    ShowMessageBox(WordListTooLongMessage(int(names.size()), capacity, size),
                   box::kOkOnly | box::kExclamation, kAppTitle);
    return false;
}

QString ListFontSizeText(double fontSize)
{
    // The comparison is made in float, the type ListFontSize answers, so a size that was stored as
    // a float matches its list text exactly.
    for (const QString &text : ListFontSizes())
        if (ListFontSize(text) == float(fontSize))
            return text;
    return {};
}

bool AddNamesFromMap(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("cmdNamesFromMap_Click"));
    es.step(1, [&] { ws.mdMap.setDrawTool(0); });
    // The question is asked only when a list already exists; any answer but Yes leaves the list
    // and page untouched.
    if (!ws.lstPlaceNames.isEmpty() &&
        ShowMessageBox(kOverwriteListQuestion, box::kYesNo | box::kInformation, kAppTitle) != BoxAnswer::Yes)
        return false;
    QStringList labels;
    es.step(4, [&] { labels = MapTextLabels(ws.mdMap); });
    if (labels.size() > kMaxPlaceNames) {
        ShowMessageBox(QStringLiteral("The map has %1 text labels. Only the first %2 have been added to the "
                                      "place names list, the most a worksheet can hold.")
                           .arg(labels.size())
                           .arg(kMaxPlaceNames),
                       box::kOkOnly | box::kInformation, kAppTitle);
        // The surplus labels, the last ones in search order, are dropped.
        labels = labels.mid(0, kMaxPlaceNames);
    }
    // The check comes before the list is replaced, so a refusal keeps the old list and page.
    if (!CheckWordListFits(ws, labels, ws.msngWordListFontSize))
        return false;
    es.step(3, [&] { ws.lstPlaceNames.clear(); });
    ws.lstPlaceNames = labels;
    es.step(5, [&] { EnterWords(ws); });
    return true;
}

void SetWordListFont(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("SetWordListFont"));
    const PageFont font{ws.mstrWordListFont, ws.msngWordListFontSize, false, false};
    // Unused entries get the font too, so a longer list later shows them in it.
    for (int k = 1; k <= ws.wordListEntries(); ++k) {
        es.step(1, [&] {
            ws.lblNumber(k).setFont(font);
            ws.lblWordList(k).setFont(font);
        });
    }
}

void WordListFontNameChanged(Worksheet &ws, const QString &font)
{
    if (font.isEmpty())
        return;
    ws.mstrWordListFont = font;
    SetWordListFont(ws);
    // Another face measures differently: without a new layout the numbers
    // would no longer end at their column's edge and could run into the names.
    WordListLayout(ws);
    AdjustLayout(ws);
}

bool WordListFontSizeChanged(Worksheet &ws, const QString &sizeText)
{
    const float size = ListFontSize(sizeText);
    // An unrecognised size text changes nothing yet answers true, so the caller does not restore
    // the old size.
    if (size <= 0)
        return true;
    // Only the names in use are checked, at the new size and before it is stored, so a refusal
    // leaves the old size in force.
    if (!CheckWordListFits(ws, ws.lstPlaceNames.mid(0, ws.mintPlaceNameCount), size))
        return false;
    ws.msngWordListFontSize = size;
    SetWordListFont(ws);
    WordListLayout(ws);
    AdjustLayout(ws);
    return true;
}

void IncludePlaceNamesListChanged(Worksheet &ws, bool include)
{
    ErrorScope es(kModule, QStringLiteral("chkIncludePlcNmsList_Click"));
    // The switch is stored first, because ReapplyView runs in both cases.
    ws.chkIncludePlcNmsList = include;
    if (include) {
        // Switching off skips these steps; switching on resizes the map to the maximum frame
        // height and width and realigns the overlay with it.
        es.step(1, [&] { WorkspaceDimensions(ws); });
        es.step(2, [&] {
            ws.mdMap.setHeight(ws.mlngMaxFrameHeight);
            ws.mdMap.setWidth(ws.mlngMaxFrameWidth);
            SyncFrameOverlay(ws);
        });
    }
    es.step(3, [&] { ReapplyView(ws); });
}

} // namespace kartavel
