/*
 * Builds and drives the Tools tab of the map window. It holds a tool bar of seven checkable
 * drawing tools and three clipboard commands, a second bar for undo and redo, and boxes for font,
 * line and colour settings, transparency, auto numbers, adding places and the map key. Button
 * handlers write the chosen settings into the worksheet's fields and arm a draw tool or click mode
 * on its canvas. buildToolsTab must run before connectDrawingTools, which binds canvas events and
 * ties undo and redo to the canvas's undo stack. Copy, cut and paste share mPasteSource,
 * mPasteCount and mPasteInPlaceFirst to decide where each paste lands.
 */
#include "shell/map_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QPainterPath>
#include <QPixmap>
#include <QUndoStack>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "canvas/canvas_view.h"
#include "canvas/object_resize.h"
#include "worksheet/place_marking.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include "shell/worksheet_files.h"
#include "worksheet/drawing_tools.h"
#include "help/help_system.h"
#include "shell/add_place_dialog.h"
#include "shell/map_catalogue.h"
#include "util/files_and_paths.h"
#include "worksheet/area_fill.h"
#include "worksheet/gazetteer.h"
#include <QFileInfo>
#include <QScreen>
#include "layout/map_frame.h"
#include "layout/page_view.h"
#include "layout/worksheet_setup.h"
#include "settings/app_settings.h"
#include "shell/main_menus.h"
#include "shell/map_window_parts.h"
#include "shell/swatch_combo.h"
#include "util/error_reporting.h"
#include "util/fonts.h"
#include "worksheet/map_key.h"
#include "worksheet/map_layers.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

using namespace mapwindow;

namespace {
const QString kToolsModule = QStringLiteral("frmMap");
// A paste lands this many screen pixels on from the original.
constexpr double kPasteOffsetPixels = 10;

// The canvas objects on the clipboard, or nothing.
QByteArray ClipboardObjects()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QString type = QString::fromLatin1(canvas::kObjectsMimeType);
    // No clipboard data, or data without the canvas object format, gives an empty array, which
    // pasteHere treats as nothing to paste.
    return data && data->hasFormat(type) ? data->data(type) : QByteArray();
}
// Tool buttons 1 to 7 and the canvas drawing tool each one arms.
struct ToolButton {
    const char *key;
    const char *tip;
    int drawTool; // -1: a command, not a tool
};
// Order matters: buildToolsTab makes the first seven entries checkable members of the exclusive
// group, so the three commands must stay last. Each key also becomes the action's data, which
// toolButton and tbTools_ButtonClick match on.
constexpr ToolButton kTools[] = {
    {"Select", "Select objects to move, copy, or cut.", 11},
    {"Text", "Text. Press enter key for additional text label.", 10},
    {"Numbers", "Auto Numbers", 0},
    {"Draw", "Draw", 8},
    {"Line", "Line. Press shift key for horizontal alignment.", 1},
    {"Rectangle", "Rectangle", 2},
    {"Ellipse", "Ellipse", 4},
    {"Copy", "Copy. Select object before copying.", -1},
    {"Paste", "Paste", -1},
    {"Cut", "Cut. Select object before cutting.", -1},
};

// Small pictures of the tool buttons, drawn here so they scale cleanly.
QIcon ToolIcon(const QString &key)
{
    // Every icon is drawn on a 24 by 24 transparent pixmap; a key with no branch below gives a
    // blank icon.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 1.6);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (key == QLatin1String("Select")) {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(6, 19), QPointF(10, 15), QPointF(13, 21),
                                 QPointF(15, 20), QPointF(12, 14), QPointF(18, 14)}));
    } else if (key == QLatin1String("Text")) {
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
    } else if (key == QLatin1String("Numbers")) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("123"));
    } else if (key == QLatin1String("Draw")) {
        QPainterPath path(QPointF(3, 18));
        path.cubicTo(8, 2, 12, 24, 21, 6);
        p.drawPath(path);
    } else if (key == QLatin1String("Line")) {
        p.drawLine(QPointF(4, 19), QPointF(20, 5));
    } else if (key == QLatin1String("Rectangle")) {
        p.drawRect(QRectF(4, 6, 16, 12));
    } else if (key == QLatin1String("Ellipse")) {
        p.drawEllipse(QRectF(3, 6, 18, 12));
    } else if (key == QLatin1String("Copy")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 3, 11, 14));
        p.drawRect(QRectF(9, 7, 11, 14));
    } else if (key == QLatin1String("Paste")) {
        p.setBrush(QColor(220, 190, 130));
        p.drawRect(QRectF(4, 4, 14, 17));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 9, 10, 13));
    } else if (key == QLatin1String("Cut")) {
        p.drawEllipse(QRectF(4, 14, 6, 6));
        p.drawEllipse(QRectF(14, 14, 6, 6));
        p.drawLine(QPointF(9, 15), QPointF(17, 3));
        p.drawLine(QPointF(15, 15), QPointF(7, 3));
    } else if (key == QLatin1String("Undo") || key == QLatin1String("Redo")) {
        const bool undo = key == QLatin1String("Undo");
        QPainterPath path(QPointF(undo ? 7 : 17, 9));
        path.cubicTo(undo ? 16 : 8, 6, undo ? 22 : 2, 12, undo ? 14 : 10, 20);
        p.drawPath(path);
        p.setBrush(Qt::black);
        // d mirrors the arrow head: for Undo the tip sits at x = 3 pointing left, for Redo at x =
        // 21 pointing right, and the base is two pixels back from the curve's start.
        const double x = undo ? 7 : 17, d = undo ? 1 : -1;
        p.drawPolygon(QPolygonF({QPointF(x - 4 * d, 9), QPointF(x + 2 * d, 4), QPointF(x + 2 * d, 14)}));
    }
    return QIcon(pm);
}
} // namespace

// ---------------------------------------------------------------- "Tools"

QWidget *frmMap::buildToolsTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    tbTools = new QToolBar(page);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    tbTools->setIconSize(QSize(24, 24));
    mToolGroup = new QActionGroup(this);
    // At most one tool is checked, and pressing the checked one again unchecks it, which
    // tbTools_ButtonClick treats as putting the tool away.
    mToolGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    int n = 0;
    for (const ToolButton &t : kTools) {
        const QString key = QString::fromLatin1(t.key);
        QAction *a = tbTools->addAction(ToolIcon(key), key);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(QString::fromLatin1(t.tip));
        // Only the first seven entries, the tools, are checkable and grouped; Copy, Paste and Cut
        // stay plain commands that act on every press.
        if (++n <= 7) {
            a->setCheckable(true);
            mToolGroup->addAction(a);
        }
        // The action itself is passed, so the handler can read both its key and its checked state.
        connect(a, &QAction::triggered, this, [this, a] { tbTools_ButtonClick(a); });
    }
    // Standard shortcuts for the three commands, for this window only.
    const struct {
        const char *key;
        QKeySequence::StandardKey shortcut;
    } shortcuts[] = {
        {"Copy", QKeySequence::Copy}, {"Paste", QKeySequence::Paste}, {"Cut", QKeySequence::Cut}};
    for (const auto &sc : shortcuts) {
        // toolButton finds the action by its data key; all three keys here are in kTools.
        QAction *a = toolButton(QString::fromLatin1(sc.key));
        a->setShortcut(sc.shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A WidgetWithChildrenShortcut is scoped to the widgets its action is added to and their
        // children. Adding the action to the window too lets its shortcut fire while focus is
        // anywhere in this window.
        addAction(a);
    }
    // Undo and redo of every change of the map, one worksheet at a time, on
    // a second row: the narrow panel has no room for them beside the tools.
    auto *tbUndo = new QToolBar(page);
    tbUndo->setObjectName(QStringLiteral("tbUndo"));
    tbUndo->setIconSize(QSize(24, 24));
    actUndo = tbUndo->addAction(ToolIcon(QStringLiteral("Undo")), QStringLiteral("Undo"));
    actUndo->setObjectName(QStringLiteral("Undo"));
    actUndo->setToolTip(QStringLiteral("Undo the last change of the map (Ctrl+Z)."));
    actUndo->setShortcuts(QKeySequence::Undo);
    actRedo = tbUndo->addAction(ToolIcon(QStringLiteral("Redo")), QStringLiteral("Redo"));
    actRedo->setObjectName(QStringLiteral("Redo"));
    actRedo->setToolTip(QStringLiteral("Redo the change just undone (Ctrl+Shift+Z or Ctrl+Y)."));
    actRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction *a : {actUndo, actRedo}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Both start disabled; connectDrawingTools lets the canvas's undo stack enable them as
        // steps appear.
        a->setEnabled(false);
        addAction(a);
    }
    tbTools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbUndo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Two rows of buttons fit the narrow panel.
    auto *toolsLayout = new QVBoxLayout;
    toolsLayout->addWidget(tbTools);
    toolsLayout->addWidget(tbUndo);
    v->addLayout(toolsLayout);

    cboFontsMap =
        Combo(page, QStringLiteral("cboFontsMap"), QStringLiteral("Font face for text and auto numbers."));
    cboFontSizeMap =
        Combo(page, QStringLiteral("cboFontSizeMap"), QStringLiteral("Font size for text and auto numbers."));
    imgcboColors[2] = new SwatchCombo(page);
    imgcboColors[2]->setToolTip(QStringLiteral("Font color for text and auto numbers."));
    cboDrawLineWidth =
        Combo(page, QStringLiteral("cboDrawLineWidth"), QStringLiteral("Line width for lines and shapes."));
    imgcboColors[1] = new SwatchCombo(page);
    imgcboColors[1]->setToolTip(QStringLiteral("Line color for lines and shapes."));
    auto *g = new QGridLayout;
    g->addWidget(Caption(QStringLiteral("Font:"), cboFontsMap), 0, 0);
    g->addWidget(cboFontsMap, 0, 1);
    g->addWidget(Caption(QStringLiteral("Font Size:"), cboFontSizeMap), 1, 0);
    g->addWidget(cboFontSizeMap, 1, 1);
    g->addWidget(Caption(QStringLiteral("Font Color:"), imgcboColors[2]), 2, 0);
    g->addWidget(imgcboColors[2], 2, 1);
    g->addWidget(Caption(QStringLiteral("Line Width:"), cboDrawLineWidth), 3, 0);
    g->addWidget(cboDrawLineWidth, 3, 1);
    g->addWidget(Caption(QStringLiteral("Line Color:"), imgcboColors[1]), 4, 0);
    g->addWidget(imgcboColors[1], 4, 1);
    v->addLayout(g);
    optTransparency[0] = new QRadioButton(QStringLiteral("Transparent"), page);
    optTransparency[0]->setToolTip(QStringLiteral("Transparent background for text and shapes."));
    optTransparency[0]->setChecked(true);
    optTransparency[1] = new QRadioButton(QStringLiteral("Opaque"), page);
    optTransparency[1]->setToolTip(QStringLiteral("Opaque background for text and shapes."));
    for (int i = 0; i < 2; ++i) {
        optTransparency[size_t(i)]->setObjectName(QStringLiteral("optTransparency%1").arg(i));
        v->addWidget(optTransparency[size_t(i)]);
    }
    cmdClearAutoNumbers = new QPushButton(QStringLiteral("&Clear Auto Numbers"), page);
    cmdClearAutoNumbers->setObjectName(QStringLiteral("cmdClearAutoNumbers"));
    cmdClearAutoNumbers->setToolTip(QStringLiteral("Clears auto numbers and resets count to 1."));
    v->addWidget(cmdClearAutoNumbers);
    cmdAddPlace = new QPushButton(QStringLiteral("Add &Place..."), page);
    cmdAddPlace->setObjectName(QStringLiteral("cmdAddPlace"));
    cmdAddPlace->setToolTip(QStringLiteral(
        "Find a country, town, sea, river, mountain or other place of this map by name and mark it."));
    // It stays disabled until findGazetteer finds a place list for the map.
    cmdAddPlace->setEnabled(false);
    v->addWidget(cmdAddPlace);
    v->addWidget(buildFillBox(page));
    cmdAddKey = new QPushButton(QStringLiteral("Add &Key"), page);
    cmdAddKey->setObjectName(QStringLiteral("cmdAddKey"));
    v->addWidget(cmdAddKey);
    refreshAddKey();
    v->addStretch(1);
    for (int i = 1; i <= 2; ++i)
        imgcboColors[size_t(i)]->setObjectName(QStringLiteral("imgcboColors%1").arg(i));

    for (int i = 0; i < 2; ++i)
        connect(optTransparency[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { optTransparency_Click(i); });
    connect(cboDrawLineWidth, &QComboBox::currentIndexChanged, this,
            [this](int) { cboDrawLineWidth_Click(); });
    connect(imgcboColors[1], &QComboBox::currentIndexChanged, this, [this](int) { DrawColors(); });
    connect(imgcboColors[2], &QComboBox::currentIndexChanged, this, [this](int) { FontColors(); });
    connect(cboFontsMap, &QComboBox::currentIndexChanged, this, [this](int) { cboFontsMap_Click(); });
    connect(cboFontSizeMap, &QComboBox::currentIndexChanged, this, [this](int) { setTextToolStyle(); });
    connect(cmdClearAutoNumbers, &QPushButton::clicked, this, &frmMap::cmdClearAutoNumbers_Click);
    connect(cmdAddPlace, &QPushButton::clicked, this, &frmMap::cmdAddPlace_Click);
    connect(cmdAddKey, &QPushButton::clicked, this, &frmMap::cmdAddKey_Click);
    return page;
}

void frmMap::connectDrawingTools()
{
    canvas::CanvasEvents &ev = mWs.mdMap.events();
    ev.click = [this](double x, double y) { mdMap_Click(x, y); };
    ev.objectEvent = [this](int kind) { mdMap_ObjectEvent(kind); };
    ev.keyDown = [this](int code) {
        // Without a map view no modifiers are reported.
        const Qt::KeyboardModifiers mods = mapView ? mapView->keyModifiers() : Qt::NoModifier;
        // Modifiers are packed as bits: Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift gives 3.
        mdMap_KeyDown(code, (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
                                (mods & Qt::AltModifier ? 4 : 0));
    };
    ev.lostFocus = [this] { mdMap_LostFocus(); };
    ev.pickable = [this](canvas::Handle h) { return IsPickableOnMap(mWs, h); };
    ev.retypable = [this](canvas::Handle h) { return IsMapKeyText(mWs.mdMap.picture(), h); };
    // The stack belongs to the worksheet's canvas; the lambdas below hold a reference to it.
    QUndoStack &stack = mWs.mdMap.undoStack();
    // Typing in progress is finished before the stack moves, both for undo and for redo.
    connect(actUndo, &QAction::triggered, this, [this, &stack] {
        if (mapView)
            mapView->finishText();
        stack.undo();
    });
    connect(actRedo, &QAction::triggered, this, [this, &stack] {
        if (mapView)
            mapView->finishText();
        stack.redo();
    });
    // Enabled state follows the stack directly, so each button is live only while there is a step
    // to undo or redo.
    connect(&stack, &QUndoStack::canUndoChanged, actUndo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, actRedo, &QAction::setEnabled);
    // An empty step name falls back to the plain tooltip set in buildToolsTab.
    connect(&stack, &QUndoStack::undoTextChanged, actUndo, [this](const QString &text) {
        actUndo->setToolTip(text.isEmpty() ? QStringLiteral("Undo the last change of the map (Ctrl+Z).")
                                           : QStringLiteral("Undo %1 (Ctrl+Z).").arg(text));
    });
    connect(&stack, &QUndoStack::redoTextChanged, actRedo, [this](const QString &text) {
        actRedo->setToolTip(text.isEmpty()
                                ? QStringLiteral("Redo the change just undone (Ctrl+Shift+Z or Ctrl+Y).")
                                : QStringLiteral("Redo %1 (Ctrl+Shift+Z or Ctrl+Y).").arg(text));
    });
    // An undone layer change shows in the feature list's check marks too, and
    // an undone header or place names list on the page.
    connect(&stack, &QUndoStack::indexChanged, this, [this](int) {
        syncFeatureChecks();
        SyncAutoNumber(mWs);
        refreshAddKey();
        if (picWorksheet)
            picWorksheet->update();
        // Every step of the map is a change to save: the caption says so at
        // once, whatever input made it.
        RefreshModifiedMark(mWs);
    });
}

QAction *frmMap::toolButton(const QString &key) const
{
    // This is a linear search over the tool bar's actions by data key. It returns null when none
    // matches, as for Undo, which lives on the other bar and has no data.
    for (QAction *a : tbTools->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

QString frmMap::pressedTool() const
{
    // Null before buildToolsTab has made the group; the result is then empty, as it is when no
    // tool is pressed.
    QAction *a = mToolGroup ? mToolGroup->checkedAction() : nullptr;
    return a ? a->data().toString() : QString();
}

double frmMap::ChosenSize(const QComboBox *sizes)
{
    bool ok = false;
    // Text that is not a number, or a value of 0 or less, gives 12: "abc" and "0" both return
    // 12.0, while "14" returns 14.
    const double v = sizes->currentText().toDouble(&ok);
    return ok && v > 0 ? v : 12.0;
}

void frmMap::setTextToolStyle()
{
    // The box a label is typed in shows it as it will look at this zoom.
    canvas::TextToolStyle style;
    style.fontName = cboFontsMap->currentText();
    // A zoom of 0 or less counts as 1; at zoom 2 a size of 12 becomes 6.
    const double zoom = mWs.msngZoom > 0 ? mWs.msngZoom : 1.0;
    style.fontSize = ChosenSize(cboFontSizeMap) / zoom;
    style.color = mWs.mlngFontColor;
    mWs.mdMap.setTextToolStyle(style);
}

void frmMap::tbTools_ButtonClick(QAction *button)
{
    if (gblnFormLoading() || !button)
        return;
    ErrorScope es(kToolsModule, QStringLiteral("tbTools_ButtonClick"));
    canvas::Canvas &md = mWs.mdMap;
    const QString key = button->data().toString();
    // A label being typed is finished before any tool changes.
    if (mapView)
        mapView->finishText();
    es.step(1, [&] {
        // Step 1 turns off the click tools an earlier choice may have left on, so each button
        // starts from click mode 0.
        mWs.mblnPictureSymbolTool = false;
        mWs.mblnAutoNumberTool = false;
        md.setClickMode(0);
    });
    es.step(2, [&] {
        // A selected map frame is deselected before the new tool takes over; the contains check
        // skips a handle no longer in the picture.
        if (md.Current() == mWs.mlngHndlFrame && md.picture().contains(md.Current()))
            md.setObjSelected(false);
    });
    bool transparent = true;
    // The value is read once here and used by the Text, Numbers, Rectangle and Ellipse branches.
    es.step(3, [&] { transparent = !optTransparency[1]->isChecked(); });
    // A pressed button released again puts its tool away.
    if (button->isCheckable() && !button->isChecked()) {
        es.step(4, [&] { md.setDrawTool(0); });
        return;
    }
    es.step(5, [&] {
        if (key == QLatin1String("Select")) {
            md.setDrawTool(11);
        } else if (key == QLatin1String("Text")) {
            // mArmedMark is also the kind cmdAddPlace_Click opens the Add Place dialog on.
            mArmedMark = PlaceMarkKind::TextLabel;
            // Back style 0 is transparent and 1 opaque, the reverse of the transparent flag, which
            // is "1" for transparent.
            mWs.mintBackStyle = transparent ? 0 : 1;
            setTextToolStyle();
            md.setDrawTool(10);
        } else if (key == QLatin1String("Numbers")) {
            mArmedMark = PlaceMarkKind::AutoNumber;
            mWs.mintBackStyle = transparent ? 0 : 1;
            md.setDrawTool(0);
            mWs.mblnAutoNumberTool = true;
            // Numbers are placed by click rather than drawn: draw tool 0 and click mode 2, with a
            // size of the font size times 4, so 12 gives 48.
            mWs.msngSymbolHeight = mWs.msngSymbolWidth = float(ChosenSize(cboFontSizeMap) * 4);
            md.setClickMode(2);
        } else if (key == QLatin1String("Draw")) {
            md.setDrawTool(8);
        } else if (key == QLatin1String("Line")) {
            md.setDrawTool(1);
        } else if (key == QLatin1String("Rectangle") || key == QLatin1String("Ellipse")) {
            mWs.mstrTransparentFlag = transparent ? QStringLiteral("1") : QStringLiteral("0");
            md.setDrawTool(key == QLatin1String("Rectangle") ? 2 : 4);
        } else if (key == QLatin1String("Copy")) {
            // The frame's layer stays selected while drawings join it; it is
            // never copied, cut or pasted along.
            DeselectMapLayers(mWs, md);
            md.CopyObjects(272, 2);
            // The clipboard's objects right after copying are kept as mPasteSource, so pasteHere
            // can tell this copy from one made in another worksheet.
            mPasteSource = ClipboardObjects();
            mPasteCount = 0;
            // After a copy the original stays where it was, so even the first paste is shifted:
            // the first lands 10 pixels on, the second 20.
            mPasteInPlaceFirst = false;
        } else if (key == QLatin1String("Paste")) {
            // The scope groups the whole paste, including the move in pasteHere, under the name
            // Paste.
            const canvas::Canvas::EditScope step(md, QStringLiteral("Paste"));
            mWs.mblnPasting = true;
            md.setDrawTool(11);
            // Select is armed and its button shown pressed, so the pasted selection is left in the
            // select tool's hands.
            if (QAction *select = toolButton(QStringLiteral("Select")))
                select->setChecked(true);
            try {
                // mblnPasting is set only around the paste and cleared on the way out, also when
                // pasteHere throws, before the exception goes on.
                pasteHere();
            } catch (...) {
                mWs.mblnPasting = false;
                throw;
            }
            mWs.mblnPasting = false;
        } else if (key == QLatin1String("Cut")) {
            const canvas::Canvas::EditScope step(md, QStringLiteral("Cut"));
            DeselectMapLayers(mWs, md);
            // The source is only replaced when something was selected. The cut objects are gone,
            // so the first paste after a cut lands in place.
            if (!md.selection().isEmpty()) {
                md.CopyObjects(272, 2);
                mPasteSource = ClipboardObjects();
                mPasteCount = 0;
                mPasteInPlaceFirst = true;
            }
            md.DeleteObjects(2);
        }
    });
    // Focus moves to the map only while a draw tool is armed, so keys then reach the canvas.
    if (mapView && md.DrawTool() != 0)
        mapView->setFocus(Qt::OtherFocusReason);
}

void frmMap::pasteHere()
{
    canvas::Canvas &md = mWs.mdMap;
    // The clipboard is read again rather than taken from mPasteSource, so a copy made in another
    // worksheet is pasted too.
    const QByteArray bytes = ClipboardObjects();
    if (bytes.isEmpty())
        return;
    if (bytes != mPasteSource) {
        // Copied in another worksheet: the first copy lands where it was there.
        mPasteSource = bytes;
        mPasteCount = 0;
        mPasteInPlaceFirst = true;
    }
    md.PasteObjects(50, 2);
    // The selection after PasteObjects is taken as the pasted objects; it is what gets measured
    // and moved.
    const QVector<canvas::Handle> pasted = md.selection();
    if (pasted.isEmpty())
        return;
    // The count rises only when something was pasted.
    ++mPasteCount;
    QRectF box;
    for (canvas::Handle h : pasted)
        box = box.united(canvas::HandleBox(md.picture().at(h)));
    // Screen pixels at the page's and the map's zoom, in picture units.
    const double ux = md.twipsPerPixel() * md.OrigWidth() / std::max(1e-9, md.PicXSize());
    // With 15 twips per pixel and the picture shown at its own size, ux is 15, so the 10-pixel
    // offset is 150 units. The max() guard keeps a zero picture size from dividing by zero.
    const double uy = md.twipsPerPixel() * md.OrigHeight() / std::max(1e-9, md.PicYSize());
    QPointF pointer;
    QPointF shift;
    // With the pointer over the map, the pasted group's box is centred on the pointer instead of
    // stepping.
    if (mapView && mapView->pointerPixel(&pointer)) {
        const QPointF at(md.ScreenToPicX(pointer.x()), md.ScreenToPicY(pointer.y()));
        shift = at - box.center();
    } else {
        // After a copy, paste 1 moves 10 pixels and paste 3 moves 30. After a cut, or a copy from
        // another worksheet, paste 1 stays in place and paste 3 moves 20.
        const int steps = mPasteInPlaceFirst ? mPasteCount - 1 : mPasteCount;
        shift = QPointF(kPasteOffsetPixels * steps * ux, kPasteOffsetPixels * steps * uy);
    }
    // A zero shift skips the move.
    if (shift != QPointF())
        md.MoveObjects(shift.x(), shift.y(), 4100);
}

void frmMap::optTransparency_Click(int index)
{
    if (gblnFormLoading())
        return;
    // Index 0 is Transparent, with back style 0 and flag "1"; index 1 is Opaque, with back style 1
    // and flag "0".
    mWs.mintBackStyle = index == 0 ? 0 : 1;
    mWs.mstrTransparentFlag = index == 0 ? QStringLiteral("1") : QStringLiteral("0");
}

void frmMap::cboDrawLineWidth_Click()
{
    if (gblnFormLoading())
        return;
    // Combo indexes start at 0 but line width entries at 1, so the first item is entry 1.
    mWs.msngLineWidth = float(DrawLineWidthOfEntry(cboDrawLineWidth->currentIndex() + 1));
    setLineToolStyle();
}

void frmMap::setLineToolStyle()
{
    // The tools show the line they will draw as it is dragged.
    if (mapView)
        mapView->setToolPen(mWs.msngLineWidth, mWs.mlngLineColor);
}

namespace {
// An entry outside 1 to 8 leaves the colour as it was.
void TakeColor(int entry, ColorRef &into)
{
    if (entry >= 1 && entry <= 8)
        into = ColorOfEntry(entry);
}
} // namespace

void frmMap::DrawColors()
{
    if (gblnFormLoading())
        return;
    ErrorScope es(kToolsModule, QStringLiteral("DrawColors"));
    es.step([&] { TakeColor(imgcboColors[1]->entry(), mWs.mlngLineColor); });
    // The pen preview is refreshed even when the entry was out of range and the colour did not
    // change.
    setLineToolStyle();
}

void frmMap::FontColors()
{
    if (gblnFormLoading())
        return;
    ErrorScope es(kToolsModule, QStringLiteral("FontColors"));
    es.step([&] { TakeColor(imgcboColors[2]->entry(), mWs.mlngFontColor); });
    setTextToolStyle();
}

void frmMap::cboFontsMap_Click()
{
    if (gblnFormLoading())
        return;
    ErrorScope es(kToolsModule, QStringLiteral("cboFontsMap_Click"));
    // The chosen font goes to the current object, if it is a drawing.
    es.step([&] {
        canvas::Canvas &md = mWs.mdMap;
        // kSearchStart is handed to setCurrent first. The font is then applied only when the
        // resulting current object exists and is pickable, as one step named Font.
        md.setCurrent(kSearchStart);
        if (md.picture().contains(md.Current()) && IsPickableOnMap(mWs, md.Current())) {
            const canvas::Canvas::EditScope step(md, QStringLiteral("Font"));
            md.setObjFontName(cboFontsMap->currentText());
        }
    });
    // The text tool's preview takes the new face whether or not an object was changed.
    setTextToolStyle();
}

void frmMap::cmdClearAutoNumbers_Click()
{
    if (gblnFormLoading())
        return;
    ErrorScope es(kToolsModule, QStringLiteral("cmdClearAutoNumbers_Click"));
    canvas::Canvas &md = mWs.mdMap;
    // The scope makes the clearing of the numbers and the reset of the count a single step.
    const canvas::Canvas::EditScope step(md, QStringLiteral("Clear Auto Numbers"));
    es.step(1, [&] { ClearAutoNumbers(md); });
    es.step(2, [&] {
        // Undo brings the count back with the numbers.
        const qint16 was = mWs.mintAutoNumber;
        mWs.mintAutoNumber = 0;
        Worksheet *ws = &mWs;
        // The first action restores the saved count, say 7; the second sets it back to 0.
        md.RecordStep([ws, was] { ws->mintAutoNumber = was; }, [ws] { ws->mintAutoNumber = 0; });
    });
}

void frmMap::findGazetteer()
{
    // Cleared first, so a failed search leaves Add Place disabled.
    mGazetteerPath.clear();
    if (!mMapPath.isEmpty()) {
        const QString path = GazetteerPathForMap(mMapPath);
        // For a map opened from a path, the gazetteer is the path GazetteerPathForMap derives, and
        // is used only if a file is there.
        if (QFileInfo(path).isFile())
            mGazetteerPath = path;
    } else {
        // A saved worksheet names its library map; the gazetteer is looked
        // for in the program's map folder only.
        const MainMenus *menus = Menus();
        mGazetteerPath =
            GazetteerPathOf(mWs, FindMapFolder(menus ? menus->programFolder() : ProgramFolder()));
    }
    refreshAddKey();
    // Skipped while the Tools tab's button does not exist.
    if (cmdAddPlace) {
        cmdAddPlace->setEnabled(!mGazetteerPath.isEmpty());
        cmdAddPlace->setToolTip(
            mGazetteerPath.isEmpty()
                ? QStringLiteral("This map has no list of its places, so places cannot be "
                                 "found by name; the Text and Numbers tools still mark it.")
                : QStringLiteral("Find a country, town, sea, river, mountain or other place of this map by "
                                 "name and mark it."));
    }
    showFillCommands();
}

void frmMap::cmdAddPlace_Click()
{
    if (gblnFormLoading())
        return;
    // One dialog per window: a second press brings the open one forward instead of building
    // another.
    if (mAddPlace) {
        mAddPlace->show();
        mAddPlace->raise();
        mAddPlace->activateWindow();
        return;
    }
    ErrorScope es(kToolsModule, QStringLiteral("cmdAddPlace_Click"));
    AddPlaceHost host;
    host.ws = &mWs;
    // The gazetteer is read when first wanted; a damaged one is reported and
    // leaves the command as it was.
    if (!es.step(1, [&] { host.places = LoadGazetteer(mGazetteerPath); }))
        return;
    // The states and provinces come from the map's own areas.
    es.step(2, [&] {
        for (GazetteerPlace &p : SubdivisionPlaces(mWs.mdMap.picture()))
            host.places.push_back(std::move(p));
    });
    // The boxes are read when style is called, not now, so later changes to font, size, colour or
    // transparency still reach the dialog.
    host.style = [this] {
        PlaceMarkStyle style;
        style.fontName = cboFontsMap->currentText();
        style.fontSize = ChosenSize(cboFontSizeMap);
        style.fontColor = mWs.mlngFontColor;
        style.backStyle = optTransparency[1]->isChecked() ? 1 : 0;
        return style;
    };
    host.changed = [this](bool listChanged) {
        // The dialog stays open across tabs: a label added while the
        // students' view is shown hides as that view hides labels.
        if (InWorksheetView(mWs))
            WorksheetView(mWs);
        if (listChanged)
            viewChanged();
        else
            mapChanged();
    };
    if (help::HelpAvailable())
        host.showHelp = [] { help::ShowTopic(help::kTopicTools); };
    // Fill is offered only when the Fill action exists and is enabled at the moment the dialog is
    // built.
    if (actFill && actFill->isEnabled())
        host.fill = [this] { return currentFill(); };
    mAddPlace = new frmAddPlace(std::move(host), this);
    mAddPlace->setAttribute(Qt::WA_DeleteOnClose);
    if (help::HelpAvailable())
        help::InstallHelpKey(mAddPlace, help::kTopicTools);
    // The dialog opens on Fill when a fill is armed, else on AutoNumber when that tool is on, else
    // on mArmedMark.
    mAddPlace->setKind(fillArmed()              ? PlaceMarkKind::Fill
                       : mWs.mblnAutoNumberTool ? PlaceMarkKind::AutoNumber
                                                : mArmedMark);
    // Below its button, over the panel, so the map stays in sight.
    QRect at(cmdAddPlace->mapToGlobal(QPoint(0, cmdAddPlace->height() + 8)), mAddPlace->frameSize());
    if (const QScreen *screen = cmdAddPlace->screen()) {
        // The bottom is pulled up to the screen's available bottom, then the top pushed down to
        // its top, so a dialog taller than the screen keeps its top visible. A bottom at 1200 with
        // room to 1040 moves it up 160.
        const QRect room = screen->availableGeometry();
        at.moveBottom(std::min(at.bottom(), room.bottom()));
        at.moveTop(std::max(at.top(), room.top()));
    }
    mAddPlace->move(at.topLeft());
    mAddPlace->show();
}

} // namespace kartavel
