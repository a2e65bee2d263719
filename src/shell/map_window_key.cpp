// The map key on the "Tools" tab and "Fills are answers" on the "Worksheet" tab.
#include "shell/map_window.h"

#include <QCheckBox>
#include <QPushButton>

#include "canvas/canvas_view.h"
#include "shell/worksheet_files.h"
#include "util/error_reporting.h"
#include "worksheet/area_fill.h"
#include "worksheet/map_key.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

void frmMap::refreshAddKey()
{
    if (!cmdAddKey)
        return;
    const canvas::Picture &pic = mWs.mdMap.picture();
    const bool areas = AreasLayer(pic) != canvas::kNoHandle;
    cmdAddKey->setEnabled(areas);
    if (!areas)
        cmdAddKey->setToolTip(QStringLiteral("This map has no areas to fill, so it has no key."));
    else if (FindMapKey(pic) != canvas::kNoHandle)
        cmdAddKey->setToolTip(QStringLiteral("Selects the map's key. Double-click a row of the key to "
                                             "type its text."));
    else
        cmdAddKey->setToolTip(QStringLiteral("Places a key on the map: one row for each fill, for you "
                                             "to name. Rows come and go with the fills."));
}

void frmMap::cmdAddKey_Click()
{
    if (gblnFormLoading())
        return;
    ErrorScope es(QStringLiteral("frmMap"), QStringLiteral("cmdAddKey_Click"));
    canvas::Canvas &md = mWs.mdMap;
    canvas::Handle key = canvas::kNoHandle;
    es.step(1, [&] {
        if (mapView)
            mapView->finishText();
        key = FindMapKey(md.picture());
        if (key == canvas::kNoHandle)
            key = AddMapKey(md, md.group(), md.visiblePictureRect());
    });
    es.step(2, [&] {
        const canvas::Handle box = MapKeyBox(md.picture(), key);
        if (box == canvas::kNoHandle)
            return;
        md.setSelection({box, key});
        md.setCurrent(box);
        refreshAddKey();
        if (!mapView)
            return;
        // The teacher names the rows at once: the first row (or the title
        // of a key without rows) opens for typing; Enter goes on to the next.
        const QVector<MapKeyRow> rows = MapKeyRows(md.picture(), key);
        canvas::Handle first = canvas::kNoHandle;
        for (canvas::Handle h : md.picture().membersOf(key))
            if (first == canvas::kNoHandle && IsMapKeyText(md.picture(), h))
                first = h;
        if (!rows.isEmpty() && rows.first().label != canvas::kNoHandle)
            first = rows.first().label;
        if (first != canvas::kNoHandle)
            mapView->retypeText(first);
    });
}

void frmMap::chkFillsAreAnswers_Click()
{
    mWs.chkFillsAreAnswers = chkFillsAreAnswers->isChecked();
    if (gblnFormLoading())
        return;
    ReapplyView(mWs);
    viewChanged();
    // A setting of the worksheet: the caption marks it unsaved at once.
    RefreshModifiedMark(mWs);
}

} // namespace kartavel
