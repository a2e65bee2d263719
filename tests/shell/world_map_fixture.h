/*
 * Sets up the program window with the world map and gives the editing tests static helpers that
 * drive the map view like a user. SetUp resets the program, prepares the map file with three
 * layers, and shows the main window at the size given to the constructor. openWorld() must then be
 * called to open the worksheet that all the helpers work on. Every mouse helper turns picture
 * points into view pixels through pictureToPixel, so a test names places on the map rather than
 * screen positions. drawings() and texts() read the frame layer back, and undo() exposes the
 * worksheet's undo stack for checking edits.
 */
#pragma once
// A worksheet of the world map in the real program window, and the mouse and
// keyboard steps the editing tests drive it with.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include "window_fixture.h"
#include "canvas/canvas_view.h"
#include "shell/map_window.h"
#include "worksheet/map_layers.h"
#include "worksheet/worksheet.h"

namespace kartavel::test {

class WorldMapFixture : public ProgramWindowFixture {
protected:
    explicit WorldMapFixture(QSize windowSize = QSize(1400, 1000)) : mWindowSize(windowSize) {}
    void SetUp() override
    {
        resetProgram();
        // Only these three layers are prepared for the world map.
        prepareMap(QStringLiteral("WLMEWorld.mw0"), {kLayerCoastlines, kLayerRivers, kLayerInternational});
        showMainWindow(mWindowSize);
    }
    void TearDown() override { closeProgram(); }

    frmMap *openWorld()
    {
        // EXPECT_NE rather than ASSERT_NE, so a failed open is recorded but the null pointer is
        // still returned to the caller.
        frmMap *w = OpenMapWorksheet(QStringLiteral("World - Mercator Projection"), mapPath,
                                     QFileInfo(mapPath).size());
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Presses a button of the "Tools" tab's tool bar.
    static void tool(frmMap &w, const QString &key)
    {
        // Switches to tab index 2 before looking the action up by its key.
        w.SSTab1->setCurrentIndex(2);
        QAction *a = w.toolButton(key);
        // ASSERT in a void function returns early, so a missing key never reaches trigger(); the
        // key is printed with the failure.
        ASSERT_NE(a, nullptr) << key.toStdString();
        a->trigger();
    }
    // The view's pixel showing a picture point.
    static QPointF pixelF(frmMap &w, QPointF p) { return w.mdMap().pictureToPixel(p); }
    static QPoint pixel(frmMap &w, QPointF p) { return pixelF(w, p).toPoint(); }
    // Builds the move event itself so that it carries the held buttons and modifiers, and sends it
    // straight to the map view.
    static void move(frmMap &w, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), w.mapView->mapToGlobal(QPointF(at)), Qt::NoButton, held,
                      mods);
        QApplication::sendEvent(w.mapView, &e);
    }
    static void dragPixels(frmMap &w, QPoint a, QPoint b, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(w.mapView, Qt::LeftButton, mods, a);
        // Four intermediate moves, rounded, with the last one landing on b. For example, a=(0,0)
        // and b=(100,40) give (25,10), (50,20), (75,30) and (100,40), and the release follows at
        // b.
        for (int i = 1; i <= 4; ++i)
            move(w, a + (b - a) * i / 4, Qt::LeftButton, mods);
        QTest::mouseRelease(w.mapView, Qt::LeftButton, mods, b);
    }
    static void drag(frmMap &w, QPointF from, QPointF to) { dragPixels(w, pixel(w, from), pixel(w, to)); }
    static void click(frmMap &w, QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(w.mapView, Qt::LeftButton, mods, pixel(w, p));
    }
    // The teacher's drawings: the frame layer's parts after its outline.
    static QVector<canvas::Handle> drawings(frmMap &w)
    {
        // Drops the frame layer's first member, its outline; the result is empty when the frame
        // holds nothing else.
        return w.mdMap().picture().membersOf(w.ws().mlngHndlFrame).mid(1);
    }
    static const canvas::Object &object(frmMap &w, canvas::Handle h) { return w.mdMap().picture().at(h); }
    static QStringList texts(frmMap &w)
    {
        QStringList out;
        for (canvas::Handle h : drawings(w))
            out << object(w, h).text;
        return out;
    }
    static QUndoStack &undo(frmMap &w) { return w.mdMap().undoStack(); }

private:
    QSize mWindowSize;
};

} // namespace kartavel::test
