#pragma once
// Which elements of a worksheet window the settings file records, how the
// record is built from them (WriteWorksheetRecord) and how it is put back
// (ApplyWorksheetRecord).
//
// Page elements live in the Worksheet document; control-panel controls live
// in the window, found by their object names ("optOrientation1" for element
// optOrientation(1)). Where the document keeps a copy of a control's state
// (the zoom bar, "Include Place Names List", the place names) the copy is
// read when there is no window and always written back, so that a worksheet
// opened without a window (printing from the command line) is complete.
#include <QString>
#include <QStringList>
#include <vector>

#include "files/worksheet_record.h"

class QWidget;

namespace kartavel {

class Worksheet;
class PageLabel;
struct PageLine;
struct PageTextBox;
struct PageImage;
struct PanelGeometry;
struct FrameOverlay;
namespace canvas {
class Canvas;
}

// What holds an element directly; it decides what is restored.
enum class ElementContainer {
    Page,          // picWorksheet: everything is restored
    ControlPanel,  // labels there get only their caption back
    Window,        // the window's own panels: never restored
    PictureHolder, // imgPicture inside picImageContainer
};

struct ElementRef {
    ElementKind kind = ElementKind::Label;
    QString name;
    qint16 index = 0;
    bool inArray = false;
    ElementContainer container = ElementContainer::Page;

    // The element itself: one of these is set.
    PageLabel *label = nullptr;
    PageTextBox *textBox = nullptr;
    PageLine *line = nullptr;
    PageImage *image = nullptr;
    FrameOverlay *overlay = nullptr;
    PanelGeometry *panel = nullptr;
    canvas::Canvas *canvas = nullptr;
    // A control of the window (nullptr without one), and the document's copy
    // of its state where there is one.
    QWidget *widget = nullptr;
    bool *flag = nullptr;
    int *number = nullptr;
    QString *text = nullptr;
    QStringList *list = nullptr;
};

// The window's elements in their fixed order. `window` may be nullptr.
std::vector<ElementRef> WorksheetElements(Worksheet &ws, QWidget *window);

// Builds the record from the worksheet (and its window's controls): the
// settings list and one record per recorded element. Properties that cannot
// be read stay empty; building never fails.
WorksheetRecord BuildWorksheetRecord(Worksheet &ws, QWidget *window);

// Puts the record back: the type, settings 1 to 14, and every element that
// has a matching record. The canvas picture is not loaded here. Every step
// that fails is passed over.
void ApplyRecordToWorksheet(const WorksheetRecord &record, Worksheet &ws, QWidget *window);
// The same for the given elements: a reader that knows fewer elements (an
// older program's) is this with those left out.
void ApplyRecordToWorksheet(const WorksheetRecord &record, Worksheet &ws,
                            const std::vector<ElementRef> &elements);

} // namespace kartavel
