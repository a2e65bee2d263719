// The "Tools" tab's side of the map canvas: clicks that place symbols, numbers
// and fills, the styling of new objects, and the keys that delete and nudge.
#include "shell/map_window.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>

#include <cmath>

#include "canvas/canvas_view.h"
#include "canvas/object_resize.h"
#include "util/error.h"
#include "util/error_reporting.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/map_key.h"
#include "worksheet/mark_placement.h"
#include "worksheet/place_marking.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
const QString kToolsModule = QStringLiteral("frmMap");
} // namespace

// ---------------------------------------------------------------- canvas events

void frmMap::placeTextBox(double px, double py, const QString &text)
{
    canvas::Canvas &md = mWs.mdMap;
    const double zoom = mWs.msngZoom > 0 ? mWs.msngZoom : 1.0;
    const double halfWidth = std::round(mWs.msngSymbolWidth / zoom / 2);
    const double halfHeight = std::round(mWs.msngSymbolHeight / zoom / 2);
    const canvas::Handle h =
        md.AddObject(int(canvas::ObjType::Text), px - halfWidth, py - halfHeight, px, py);
    mdMap_ObjectEvent(2);
    md.setCurrent(h);
    md.setObjText(text);
    // The text is centred on the click, as "Add Place" centres it on the
    // place: its box is the size its letters take.
    canvas::ObjectGeometry g = canvas::GeometryOf(md.picture(), h);
    const QSizeF size = LabelSize(text, md.ObjFontName(), md.ObjFontSize());
    g.rect = QRectF(px - size.width() / 2, py - size.height() / 2, size.width(), size.height());
    canvas::SetGeometry(md, h, g);
}

void frmMap::mdMap_Click(double xTwips, double yTwips)
{
    ErrorScope es(kToolsModule, QStringLiteral("mdMap_Click"));
    canvas::Canvas &md = mWs.mdMap;
    es.step(1, [&] {
        if (md.Current() == mWs.mlngHndlFrame && md.picture().contains(md.Current()))
            md.setObjSelected(false);
    });
    const bool fill = fillArmed();
    if (!mWs.mblnPictureSymbolTool && !mWs.mblnFontSymbolTool && !mWs.mblnAutoNumberTool && !fill)
        return;
    double px = 0, py = 0;
    es.step(2, [&] {
        const double tpp = md.twipsPerPixel();
        px = md.ScreenToPicX(std::round(xTwips / tpp));
        py = md.ScreenToPicY(std::round(yTwips / tpp));
    });
    // The key is no part of the map: a click on it (the first of a double
    // click that opens a row) fills or marks nothing.
    if (IsOnMapKey(md.picture(), QPointF(px, py)))
        return;
    if (fill) {
        // Shift+click fills the whole country.
        const bool shift = mapView && (mapView->keyModifiers() & Qt::ShiftModifier);
        fillAt(QPointF(px, py), shift);
        return;
    }
    const double zoom = mWs.msngZoom > 0 ? mWs.msngZoom : 1.0;
    if (mWs.mblnPictureSymbolTool) {
        const canvas::Canvas::EditScope step(md, QStringLiteral("Quick Symbol"));
        es.step(3, [&] {
            // As large on screen at any zoom: fewer picture units when zoomed in.
            const double w = std::round(mWs.msngSymbolWidth / zoom);
            const double h = std::round(mWs.msngSymbolHeight / zoom);
            md.AddObject(int(canvas::ObjType::Picture), px, py, px + w, py + h);
            mdMap_ObjectEvent(2);
        });
    }
    if (mWs.mblnFontSymbolTool) {
        const canvas::Canvas::EditScope step(md, QStringLiteral("Font Symbol"));
        es.step(4, [&] { placeTextBox(px, py, mWs.mstrFontSymbol); });
    }
    if (mWs.mblnAutoNumberTool) {
        const canvas::Canvas::EditScope step(md, QStringLiteral("Auto Number"));
        es.step(5, [&] {
            // One more than the highest number on the map, whatever was
            // pasted, deleted or undone since the last one.
            SyncAutoNumber(mWs);
            const qint16 number = qint16(mWs.mintAutoNumber + 1);
            mWs.mintAutoNumber = number;
            Worksheet *ws = &mWs;
            md.RecordStep([ws, number] { ws->mintAutoNumber = qint16(number - 1); },
                          [ws, number] { ws->mintAutoNumber = number; });
            placeTextBox(px, py, QString::number(number));
            md.setObjTag(md.ObjText(), kNumberLabelTag);
            // Off the names and numbers already there, led back to the click.
            ClearNumberFromOthers(mWs, md.Current(), QPointF(px, py));
        });
    }
}

void frmMap::mdMap_ObjectEvent(int kind)
{
    canvas::Canvas &md = mWs.mdMap;
    if (kind == 1) {
        // Layer objects never stay selected.
        try {
            if (IsMapLayerObject(mWs, md.Current()))
                md.setObjSelected(false);
            DeselectMapLayers(mWs, md);
            // A picked key box brings its key along.
            const QVector<canvas::Handle> chosen = WithMapKeyLayers(md.picture(), md.selection());
            if (chosen != md.selection())
                md.setSelection(chosen);
        } catch (const KartavelError &) {
        }
        return;
    }
    if (kind != 2)
        return;
    // Failures here are ignored: the object stays as the canvas made it.
    const double zoom = mWs.msngZoom > 0 ? mWs.msngZoom : 1.0;
    const auto quietly = [](auto &&f) {
        try {
            f();
        } catch (const KartavelError &) {
        }
    };
    if (!mWs.mblnPasting) {
        quietly([&] { md.setObjBackStyle(mWs.mintBackStyle); });
        quietly([&] { md.setObjTransparent(mWs.mstrTransparentFlag); });
        quietly([&] { md.setObjLineColor(mWs.mlngLineColor); });
        quietly([&] { md.setObjLineWidth(mWs.msngLineWidth); });
        quietly([&] {
            if (md.ObjType() != int(canvas::ObjType::Text))
                return;
            // Sizes are divided by the zoom so the text looks as chosen on screen.
            if (mWs.mblnFontSymbolTool) {
                md.setObjFontName(SymbolFontOrDefault(cboSymbols->currentText()));
                md.setObjFontSize(ChosenSize(cboSymbolsSize) / zoom);
                md.setObjTextColor(mWs.mlngSymbolColor);
            } else {
                md.setObjFontName(cboFontsMap->currentText());
                md.setObjFontSize(ChosenSize(cboFontSizeMap) / zoom);
                md.setObjTextColor(mWs.mlngFontColor);
            }
        });
    }
    quietly([&] {
        if (pressedTool() == QLatin1String("Text"))
            md.setObjTag(md.ObjText(), kTextLabelTag);
    });
}

void frmMap::mdMap_KeyDown(int keyCode, int shift)
{
    canvas::Canvas &md = mWs.mdMap;
    try {
        // The frame's layer is selected while drawings join it: it never
        // goes with a deletion or a nudge.
        const bool frameCurrent = md.Current() == mWs.mlngHndlFrame;
        DeselectMapLayers(mWs, md);
        if (keyCode == 46 && !frameCurrent)
            md.DeleteObjects(2);
        if (!md.picture().contains(md.Current()) || !md.ObjSelected())
            return;
        if (keyCode < 37 || keyCode > 40 || !(md.PicXSize() > 0) || !(md.PicYSize() > 0))
            return;
        // One screen pixel at the page's and the map's zoom, ten with Shift.
        const double pixels = (shift & 1) ? 10 : 1;
        const double ux = pixels * md.twipsPerPixel() * md.OrigWidth() / md.PicXSize();
        const double uy = pixels * md.twipsPerPixel() * md.OrigHeight() / md.PicYSize();
        // A burst of presses is one undo step.
        switch (keyCode) {
        case 37: canvas::NudgeSelection(md, -ux, 0); break;
        case 39: canvas::NudgeSelection(md, ux, 0); break;
        case 38: canvas::NudgeSelection(md, 0, -uy); break;
        case 40: canvas::NudgeSelection(md, 0, uy); break;
        default: break;
        }
    } catch (const KartavelError &) {
    }
}

void frmMap::mdMap_LostFocus()
{
    const QList<QAction *> tools = tbTools->actions();
    for (int i = 0; i < tools.size() && i < 7; ++i)
        tools[i]->setChecked(false);
    mWs.mdMap.setDrawTool(0);
}
} // namespace kartavel
