#pragma once
// The two faces of one worksheet. The design and answer-key view shows
// everything the teacher made; the worksheet view shows what the "Worksheet"
// tab leaves for the students. Both only show and hide existing elements of
// the document (the list entries, the map's labels, the "Answer Key" mark),
// so printing switches between them without any window.
#include <QString>

namespace kartavel {

class Worksheet;

inline const QString kDesignViewCaption = QStringLiteral("Design and Answer Key View");
inline const QString kWorksheetViewCaption = QStringLiteral("Worksheet View");

// Values of the "Worksheet" tab's list option (Worksheet::optPlaceNamesList).
inline constexpr int kShowPlaceNames = 0;
inline constexpr int kShowNumbers = 1;
inline constexpr int kShowBoth = 2;

// Tag values that mark the teacher's texts on the map: a text label, and an
// auto number (the tag's name is the object's own text).
inline const QString kTextLabelTag = QStringLiteral("TextLabel");
inline const QString kNumberLabelTag = QStringLiteral("NumberLabel");
// A traced river's lines (the tag's name is the river's): an answer, shown and
// hidden with the text labels.
inline const QString kRiverTraceTag = QStringLiteral("RiverTrace");

// Show: entries 1 to mintPlaceNameCount of the list; Hide: every entry of the page.
void ShowPlaceNames(Worksheet &ws);
void HidePlaceNames(Worksheet &ws);
void ShowPlaceNameNumbers(Worksheet &ws);
void HidePlaceNameNumbers(Worksheet &ws);
void ShowPlaceNameLines(Worksheet &ws);
void HidePlaceNameLines(Worksheet &ws);
// Every object of the canvas tagged as a text label / an auto number.
void ShowMapTextLabels(Worksheet &ws);
void HideMapTextLabels(Worksheet &ws);
void ShowMapNumberLabels(Worksheet &ws);
void HideMapNumberLabels(Worksheet &ws);

// The fills of the map's areas: the "Areas" layer shown or hidden (unfilled
// areas draw nothing, so hiding it leaves the outlines). The key stays.
void ShowMapFills(Worksheet &ws);
void HideMapFills(Worksheet &ws);

void WorksheetView(Worksheet &ws);
void AnswerKeyView(Worksheet &ws);
// Applies the view in force again after an option changed: the worksheet
// view while "Worksheet View" is pressed, else the answer-key view.
void ReapplyView(Worksheet &ws);
// Whether the page shows the worksheet view now.
bool InWorksheetView(const Worksheet &ws);

} // namespace kartavel
