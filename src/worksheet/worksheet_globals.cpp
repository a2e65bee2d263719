/*
 * Holds the program-wide worksheet registry as function-local statics, along with the lifecycle
 * steps that update it. CreateWorksheet raises the count and stores a new document under that
 * 1-based number. BeginWorksheetLoad marks loading and makes the newest worksheet active, and
 * ActivateWorksheet makes a worksheet active by its stored index and clears the loading flag.
 * UnloadWorksheet clears the active pointer, while ReleaseWorksheet drops the map, header picture
 * and place names but keeps the list entry.
 */
#include "worksheet/worksheet_globals.h"

#include "util/error.h"

namespace kartavel {

namespace {
// Error number raised by ActiveWorksheet when no worksheet is active.
constexpr qint32 kObjectNotSet = 91;
}

Worksheet *WorksheetList::operator()(int index) const
{
    if (index < 1 || index > size())
        Raise(err::kSubscriptOutOfRange, DescriptionOf(err::kSubscriptOutOfRange));
    return mItems[size_t(index - 1)].get();
}

void WorksheetList::resize(int count)
{
    // A negative count is treated as zero and empties the list.
    mItems.resize(size_t(std::max(0, count)));
}

void WorksheetList::set(int index, std::shared_ptr<Worksheet> ws)
{
    if (index < 1 || index > size())
        Raise(err::kSubscriptOutOfRange, DescriptionOf(err::kSubscriptOutOfRange));
    mItems[size_t(index - 1)] = std::move(ws);
}

WorksheetList &gfrmWorksheets()
{
    static WorksheetList list;
    return list;
}

qint16 &gintWorksheetCount()
{
    static qint16 count = 0;
    return count;
}

Worksheet *&gfrmActiveWorksheet()
{
    static Worksheet *active = nullptr;
    return active;
}

bool &gblnFormLoading()
{
    static bool flag = false;
    return flag;
}

bool &gblnSuppressEvents()
{
    static bool flag = false;
    return flag;
}

bool &gblnOpeningWorksheet()
{
    static bool flag = false;
    return flag;
}

Worksheet &ActiveWorksheet()
{
    Worksheet *ws = gfrmActiveWorksheet();
    if (!ws)
        Raise(kObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    return *ws;
}

Worksheet &CreateWorksheet()
{
    // The check comes before the increment, so the qint16 count never wraps; at 32767 worksheets,
    // creation raises overflow instead.
    if (gintWorksheetCount() == std::numeric_limits<qint16>::max())
        Raise(err::kOverflow, DescriptionOf(err::kOverflow));
    ++gintWorksheetCount();
    gfrmWorksheets().resize(gintWorksheetCount());
    // The list's shared_ptr owns the document, and the returned reference stays valid while the
    // list holds it.
    auto ws = std::make_shared<Worksheet>();
    Worksheet &ref = *ws;
    gfrmWorksheets().set(gintWorksheetCount(), std::move(ws));
    return ref;
}

void BeginWorksheetLoad(Worksheet &ws)
{
    gblnFormLoading() = true;
    // The index and active worksheet come from the count, not from ws, so this must follow ws's
    // CreateWorksheet with no other creation in between.
    ws.mintWorksheetIndex = gintWorksheetCount();
    gfrmActiveWorksheet() = gfrmWorksheets()(gintWorksheetCount());
}

void ActivateWorksheet(Worksheet &ws)
{
    gfrmActiveWorksheet() = gfrmWorksheets()(ws.mintWorksheetIndex);
    gblnFormLoading() = false;
}

void UnloadWorksheet(Worksheet &ws)
{
    ws.unloaded = true;
    // The active pointer is cleared whichever worksheet unloads, even if a different one was
    // active.
    gfrmActiveWorksheet() = nullptr;
}

void ReleaseWorksheet(Worksheet &ws)
{
    ws.mdMap.setPicture(canvas::Picture());
    ws.imgPicture.picture.reset();
    ws.lstPlaceNames.clear();
}

QString CatalogueWorksheetCaption(qint16 number, const QString &entry)
{
    return QStringLiteral("Map Worksheet %1:  ").arg(number) + entry;
}

void ResetWorksheetGlobals()
{
    gfrmWorksheets().clear();
    gintWorksheetCount() = 0;
    gfrmActiveWorksheet() = nullptr;
    gblnFormLoading() = false;
    gblnSuppressEvents() = false;
    gblnOpeningWorksheet() = false;
}

} // namespace kartavel
