#pragma once
// The program-wide worksheet list, count, active worksheet and the flags that
// keep control-panel handlers quiet while the program changes controls itself.
#include <memory>
#include <vector>

#include "worksheet/worksheet.h"

namespace kartavel {

// Every worksheet created since start-up, indexed from 1; entries are never
// removed, a closed worksheet's entry stays.
class WorksheetList {
public:
    Worksheet *operator()(int index) const;
    int size() const { return int(mItems.size()); }
    // Resizes the list to 1 .. count, keeping its entries.
    void resize(int count);
    void set(int index, std::shared_ptr<Worksheet> ws);
    void clear() { mItems.clear(); }

private:
    std::vector<std::shared_ptr<Worksheet>> mItems;
};

WorksheetList &gfrmWorksheets();
// Only ever incremented: worksheet numbers are not reused during a run.
qint16 &gintWorksheetCount();
// None (nullptr) while no worksheet window is loaded or after one unloads.
Worksheet *&gfrmActiveWorksheet();
bool &gblnFormLoading();
bool &gblnSuppressEvents();
bool &gblnOpeningWorksheet();

// The active worksheet; raises error 91 when there is none.
Worksheet &ActiveWorksheet();

// Creating a worksheet: the next number, a new document stored under it.
Worksheet &CreateWorksheet();
// Window load, before a set-up path runs: handlers quiet, the newest
// worksheet made active.
void BeginWorksheetLoad(Worksheet &ws);
// A worksheet window became active: it is the active worksheet and the
// handlers come alive.
void ActivateWorksheet(Worksheet &ws);
// A worksheet window unloaded.
void UnloadWorksheet(Worksheet &ws);
// A closed worksheet keeps its list entry and number but not its map, its
// header picture and its place names: a long day of worksheets would
// otherwise hold every map in memory until the program ends.
void ReleaseWorksheet(Worksheet &ws);

// The caption of a worksheet made from the map catalogue: "Map Worksheet 3:  "
// followed by the catalogue entry.
QString CatalogueWorksheetCaption(qint16 number, const QString &entry);

// Back to the state at start-up (tests).
void ResetWorksheetGlobals();

} // namespace kartavel
