#pragma once
// Where a student writes on the students' sheet: each answer line of the
// place names list, the place of each map label or auto number hidden on the
// sheet, and the space beside each of the header's Name, Date, Class and
// Teacher labels. A fillable PDF puts a text field on each; the page painter
// reports them (PagePaintOptions::writingSpaces) from the same geometry it
// draws, so a field lies exactly on its line.
#include <QRectF>
#include <QTransform>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kartavel {

class Worksheet;
class PageLabel;

struct WritingSpace {
    // "answer-1" ... "answer-N", "label-1" ..., "number-1" ..., "name", "date",
    // "class", "teacher"
    QString name;
    QString tooltip; // what a reader says of the field: "Answer 1", the label's text
    // The line written on is the bottom edge. Twips of the on-screen page
    // from the layout; the painter hands it on in its device's units.
    QRectF rect;
    // Size of the text written there, in the units of `rect`: the list's
    // font size for answers, the label's for header fields.
    double fontSize = 0;
    // What belongs there, as the answer key shows it: the list entry's place
    // name (when the sheet hides it), the hidden label's text; empty for the
    // header's spaces. The web quiz marks typed answers against it.
    QString answer;
};
using WritingSpaceSink = std::function<void(const WritingSpace &)>;

// Whether a label is drawn on the page (shown, not blank, not white).
bool LabelIsDrawn(const PageLabel &label);

// Answer line n (1-based) of the place names list: from the line's start to
// just before the next column's numbers (the line itself is shorter, and a
// long answer needs the room), one row high (from the line above, or where
// it would lie, down to the line); none while the line is hidden.
std::optional<WritingSpace> AnswerWritingSpace(const Worksheet &ws, int n);

// How the part of the map picture that the frame shows lands on the page:
// picture units to page twips; none while the map is hidden or empty.
std::optional<QTransform> PictureToPage(const Worksheet &ws);

// The map's text labels ("label-N") and auto numbers ("number-N") hidden on
// the students' sheet: each where the label stands, in page twips, numbered
// in reading order (top to bottom, then left to right) so the numbers give
// nothing away. Text label spaces are widened (within the frame, without
// covering another) to hold the longest hidden label at its size. Labels
// outside the frame's view, empty ones and those of hidden layers get none.
std::vector<WritingSpace> MapLabelWritingSpaces(const Worksheet &ws);

// The header's first four fields that are drawn, each from just after its
// label to the next label of its row (or the rule line's end), down to the
// rule line under the row. A field that carries the automatic date is
// filled in already and gets none.
std::vector<WritingSpace> HeaderWritingSpaces(const Worksheet &ws);

} // namespace kartavel
