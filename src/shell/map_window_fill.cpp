// "Fill" on the "Tools" tab: the tool that fills a country or state with a
// click, its chooser of colours and patterns, and "Colour All Countries" /
// "Colour All States".
#include "shell/map_window.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "canvas/canvas_view.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "util/fonts.h"
#include "worksheet/area_fill.h"
#include "worksheet/fill_palette.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {
// The module name that every ErrorScope in this file reports under.
const QString kFillModule = QStringLiteral("frmMap");
// Side of a swatch in pixels; the list's icon size and its 24-pixel grid cells are derived from
// it.
constexpr int kSwatch = 20;

// The swatch of a fill as the chooser shows it: the colour, or the pattern in
// black on white, framed.
QIcon FillIcon(const FillChoice &fill)
{
    // The swatch starts white so a pattern shows as ink on white; the drawing box leaves a
    // one-pixel margin (1 to 19) for the frame drawn last along the outermost pixels.
    QPixmap pm(kSwatch, kSwatch);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const QRectF box(1, 1, kSwatch - 2, kSwatch - 2);
    const QColor ink = canvas::ToQColor(fill.color);
    if (!fill.isPattern()) {
        p.fillRect(box, ink);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(box);
        p.setPen(QPen(ink, 1));
        p.setBrush(ink);
        const double s = 4;
        // Draws parallel strokes 4 pixels apart, each from (t,0) to (t+dx,dy); t starts at -20 and
        // runs to 36, so slanted strokes that begin off the swatch still cover both corners once
        // clipped. For the diagonal hatch, dx is -20, so t=36 runs from (36,0) to (16,20).
        const auto lines = [&](double dx, double dy) {
            for (double t = -kSwatch; t < 2 * kSwatch; t += s)
                p.drawLine(QPointF(t, 0), QPointF(t + dx, dy));
        };
        switch (fill.pattern) {
        case fillpattern::kDiagonalHatch: lines(-kSwatch, kSwatch); break;
        case fillpattern::kReverseDiagonal: lines(kSwatch, kSwatch); break;
        case fillpattern::kDiagonalCross:
            lines(-kSwatch, kSwatch);
            lines(kSwatch, kSwatch);
            break;
        case fillpattern::kHorizontal:
            for (double y = 2; y < kSwatch; y += s)
                p.drawLine(QPointF(0, y), QPointF(kSwatch, y));
            break;
        case fillpattern::kVertical:
            for (double x = 2; x < kSwatch; x += s)
                p.drawLine(QPointF(x, 0), QPointF(x, kSwatch));
            break;
        case fillpattern::kCrossHatch:
            for (double t = 2; t < kSwatch; t += s) {
                p.drawLine(QPointF(0, t), QPointF(kSwatch, t));
                p.drawLine(QPointF(t, 0), QPointF(t, kSwatch));
            }
            break;
        case fillpattern::kDots:
            p.setPen(Qt::NoPen);
            // Dots stagger by 2 pixels on alternate rows: the row at y=3 (int(3/4)=0) starts at
            // x=3, the row at y=7 (int(7/4)=1) at x=5.
            for (double y = 3; y < kSwatch; y += s)
                for (double x = 3 + (int(y / s) % 2) * 2; x < kSwatch; x += s)
                    p.drawEllipse(QPointF(x, y), 0.9, 0.9);
            break;
        case fillpattern::kChecks:
            // A checkerboard of 5-pixel squares, one every 10 pixels, with alternate rows shifted
            // by 5: row y=0 fills x=0 and 10, row y=5 fills x=5 and 15.
            p.setPen(Qt::NoPen);
            for (int y = 0; y < kSwatch; y += 5)
                for (int x = (y / 5 % 2) * 5; x < kSwatch; x += 10)
                    p.drawRect(QRectF(x, y, 5, 5));
            break;
        default: break;
        }
        // Clipping must be off before the frame is drawn, because the frame lies outside the clip
        // box.
        p.setClipping(false);
    }
    // Without antialiasing the one-pixel frame stays crisp instead of blurring across two pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, kSwatch - 1, kSwatch - 1));
    return QIcon(pm);
}

// A paint bucket pouring, for the tool's button and the pointer over the map.
QPixmap BucketPicture(int size)
{
    // Drawn on a 24-unit grid scaled to the requested size: at 24 it is drawn one to one, at 32
    // everything grows by 4/3.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    QPainterPath bucket;
    bucket.moveTo(4, 11);
    bucket.lineTo(11, 4);
    bucket.lineTo(19, 12);
    bucket.lineTo(12, 19);
    bucket.closeSubpath();
    p.drawPath(bucket);
    // The bucket's handle, from its upper corner.
    p.drawLine(QPointF(11, 4), QPointF(8, 1));
    // The paint running out of its mouth, its drop at the tip: the pointer's hot spot.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 220));
    QPainterPath paint;
    paint.moveTo(4, 11);
    paint.cubicTo(1, 13, 1, 17, 2.5, 20);
    paint.cubicTo(4, 17, 5, 14, 6, 12.5);
    paint.closeSubpath();
    p.drawPath(paint);
    p.drawEllipse(QPointF(2.5, 21), 1.8, 1.8);
    return pm;
}

QCursor BucketCursor()
{
    // The hot spot is the drop's tip scaled from the 24-unit grid to 32 pixels: 2.5*32/24 rounds
    // to 3 and 22.5*32/24 is 30. This sits just inside the drop, whose circle reaches 22.8.
    const QPixmap pm = BucketPicture(32);
    // The drop's tip is where the fill lands.
    return QCursor(pm, int(std::lround(2.5 * 32 / 24.0)), int(std::lround(22.5 * 32 / 24.0)));
}
} // namespace

// Builds the Fill group: the checkable Fill action joins the tool group, and a list of palette
// swatches sets mFillIndex. Picking a swatch arms the tool, and the two Colour All buttons call
// cmdColourAll_Click with a kind of area. Toggling the action runs cmdFill_Toggled. The closing
// showFillCommands call enables or hides the commands to match the map already loaded.
QWidget *frmMap::buildFillBox(QWidget *page)
{
    auto *box = new QGroupBox(QStringLiteral("Fill"), page);
    box->setObjectName(QStringLiteral("fraFill"));
    auto *v = new QVBoxLayout(box);

    actFill = new QAction(QIcon(BucketPicture(24)), QStringLiteral("F&ill"), this);
    actFill->setObjectName(QStringLiteral("Fill"));
    actFill->setData(QStringLiteral("Fill"));
    actFill->setCheckable(true);
    // The button shows the icon text: with its mnemonic, Alt+I reaches it
    // (Alt+F stays the File menu's).
    actFill->setIconText(QStringLiteral("F&ill"));
    actFill->setToolTip(QStringLiteral("Fill. Click a country or state to fill it, click it again to clear "
                                       "it; Shift+click fills all states of its country."));
    mToolGroup->addAction(actFill);
    cmdFill = new QToolButton(box);
    cmdFill->setObjectName(QStringLiteral("cmdFill"));
    cmdFill->setDefaultAction(actFill);
    cmdFill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdFill->setIconSize(QSize(24, 24));
    cmdFill->setFocusPolicy(Qt::StrongFocus);
    v->addWidget(cmdFill);

    // The swatches: one tab stop, arrows move between them.
    lstFills = new QListWidget(box);
    lstFills->setObjectName(QStringLiteral("lstFills"));
    lstFills->setToolTip(QStringLiteral("The fill for the Fill tool, Add Place and the key."));
    lstFills->setAccessibleName(QStringLiteral("Fills"));
    lstFills->setViewMode(QListView::IconMode);
    lstFills->setFlow(QListView::LeftToRight);
    lstFills->setWrapping(true);
    lstFills->setResizeMode(QListView::Adjust);
    lstFills->setMovement(QListView::Static);
    lstFills->setIconSize(QSize(kSwatch, kSwatch));
    lstFills->setGridSize(QSize(kSwatch + 4, kSwatch + 4));
    lstFills->setSpacing(0);
    lstFills->setUniformItemSizes(true);
    lstFills->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFills->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto &palette = FillPalette();
    for (const FillChoice &f : palette) {
        auto *item = new QListWidgetItem(FillIcon(f), QString(), lstFills);
        item->setToolTip(f.name);
        item->setData(Qt::AccessibleTextRole, f.name);
    }
    // Three rows of swatches fit the narrow panel.
    lstFills->setFixedHeight(3 * (kSwatch + 4) + 2 * lstFills->frameWidth() + 2);
    // Starts on the solid fill in the first Colour All colour; if the palette has no such entry,
    // FillIndexOf gives a negative result and std::max falls back to row 0.
    mFillIndex = std::max(0, FillIndexOf(ColourAllColours().front(), fillpattern::kSolid));
    lstFills->setCurrentRow(mFillIndex);
    auto *chooser = new QLabel(QStringLiteral("Fill colour or pattern:"), box);
    chooser->setBuddy(lstFills);
    v->addWidget(chooser);
    v->addWidget(lstFills);

    cmdColourAllCountries = new QPushButton(QStringLiteral("Colour &All Countries"), box);
    cmdColourAllCountries->setObjectName(QStringLiteral("cmdColourAllCountries"));
    cmdColourAllCountries->setToolTip(
        QStringLiteral("Fill every country with one of five colours, no two neighbours alike."));
    cmdColourAllStates = new QPushButton(QStringLiteral("Colour All &States"), box);
    cmdColourAllStates->setObjectName(QStringLiteral("cmdColourAllStates"));
    cmdColourAllStates->setToolTip(
        QStringLiteral("Fill every state or province with one of five colours, no two neighbours alike."));
    v->addWidget(cmdColourAllCountries);
    v->addWidget(cmdColourAllStates);
    lblFillStatus = new QLabel(box);
    lblFillStatus->setObjectName(QStringLiteral("lblFillStatus"));
    lblFillStatus->setWordWrap(true);
    v->addWidget(lblFillStatus);

    connect(actFill, &QAction::toggled, this, &frmMap::cmdFill_Toggled);
    // A row of -1 comes when the list has no current item, and leaves the chosen fill as it was.
    connect(lstFills, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setFillIndex(row);
    });
    // Picking a swatch with the mouse or Enter arms the tool with it.
    const auto arm = [this] {
        // Triggering a checked checkable action would uncheck it, so this test keeps a second
        // click on a swatch from disarming the tool.
        if (actFill->isEnabled() && !actFill->isChecked())
            actFill->trigger();
    };
    connect(lstFills, &QListWidget::itemClicked, this, arm);
    connect(lstFills, &QListWidget::itemActivated, this, arm);
    connect(cmdColourAllCountries, &QPushButton::clicked, this,
            [this] { cmdColourAll_Click(kAreaKindCountry); });
    // A state's own map colours its counties; other maps their states.
    connect(cmdColourAllStates, &QPushButton::clicked, this, [this] {
        // Counties take precedence: a map with any county areas colours those, even if it also has
        // subdivisions.
        cmdColourAll_Click(HasAreasOfKind(mWs.mdMap.picture(), kAreaKindCounty) ? kAreaKindCounty
                                                                                : kAreaKindSubdivision);
    });
    showFillCommands();
    return box;
}

// Matches the fill commands to what the current map contains. Fill and the swatches need an areas
// layer, Colour All Countries needs country areas, and the second button appears only for counties
// or states, named after whichever it will colour. The actFill check lets this run before
// buildFillBox has created the widgets.
void frmMap::showFillCommands()
{
    if (!actFill)
        return;
    const canvas::Picture &picture = mWs.mdMap.picture();
    const bool areas = AreasLayer(picture) != canvas::kNoHandle;
    const bool counties = HasAreasOfKind(picture, kAreaKindCounty);
    const bool states = counties || HasAreasOfKind(picture, kAreaKindSubdivision);
    actFill->setEnabled(areas);
    actFill->setToolTip(
        areas ? QStringLiteral("Fill. Click a country or state to fill it, click it again to clear it; "
                               "Shift+click fills all states of its country.")
              : QStringLiteral("This map has no countries to fill (a map made by an older version)."));
    // Unchecking emits toggled, so cmdFill_Toggled(false) restores the pointer and click mode when
    // a map without areas replaces one where Fill was armed.
    if (!areas && actFill->isChecked())
        actFill->setChecked(false);
    lstFills->setEnabled(areas);
    cmdColourAllCountries->setEnabled(HasAreasOfKind(picture, kAreaKindCountry));
    cmdColourAllStates->setVisible(states);
    cmdColourAllStates->setText(counties ? QStringLiteral("Colour All Co&unties")
                                         : QStringLiteral("Colour All &States"));
    cmdColourAllStates->setToolTip(
        counties ? QStringLiteral("Fill every county with one of five colours, no two neighbours alike.")
                 : QStringLiteral("Fill every state or province with one of five colours, no two neighbours "
                                  "alike."));
}

// Indexes outside the palette are ignored. setCurrentRow emits currentRowChanged, which calls back
// here; the row comparison ends that round trip on the second pass.
void frmMap::setFillIndex(int index)
{
    if (index < 0 || index >= int(FillPalette().size()))
        return;
    mFillIndex = index;
    if (lstFills && lstFills->currentRow() != index)
        lstFills->setCurrentRow(index);
}

// Relies on mFillIndex being a valid palette index, as setFillIndex and buildFillBox keep it.
const FillChoice &frmMap::currentFill() const
{
    return FillPalette()[size_t(mFillIndex)];
}

bool frmMap::fillArmed() const
{
    return actFill && actFill->isChecked();
}

void frmMap::cmdFill_Toggled(bool on)
{
    // Arming: any text being typed is finished first, the symbol, font and number tools are
    // switched off, and the canvas's click mode is set to 2, the value the disarming branch tests
    // for.
    if (on) {
        ErrorScope es(kFillModule, QStringLiteral("cmdFill_Click"));
        canvas::Canvas &md = mWs.mdMap;
        if (mapView)
            mapView->finishText();
        es.step(1, [&] {
            mWs.mblnPictureSymbolTool = false;
            mWs.mblnFontSymbolTool = false;
            mWs.mblnAutoNumberTool = false;
            md.setDrawTool(0);
            md.setClickMode(2);
        });
        // Leaves the frame unselected, as mdMap_Click does, so a click on the map is not taken as
        // a move of the frame.
        es.step(2, [&] {
            if (md.Current() == mWs.mlngHndlFrame && md.picture().contains(md.Current()))
                md.setObjSelected(false);
        });
        if (mapView) {
            mapView->setToolCursor(BucketCursor());
            mapView->setFocus(Qt::OtherFocusReason);
        }
    } else {
        if (mapView)
            mapView->clearToolCursor();
        // The click mode goes back to 0 only while it is still 2 and no other click tool has been
        // turned on, so a tool switched on meanwhile keeps its mode.
        if (mWs.mdMap.ClickMode() == 2 && !mWs.mblnPictureSymbolTool && !mWs.mblnFontSymbolTool &&
            !mWs.mblnAutoNumberTool)
            mWs.mdMap.setClickMode(0);
    }
}

void frmMap::fillAt(QPointF p, bool wholeCountry)
{
    ErrorScope es(kFillModule, QStringLiteral("mdMap_Click"));
    FillOutcome outcome = FillOutcome::Nothing;
    QVector<canvas::Handle> changed;
    // FillClick reports what happened and lists every area it changed; a whole-country fill can
    // change many.
    es.step(6, [&] { outcome = FillClick(mWs.mdMap, p, currentFill(), wholeCountry, &changed); });
    if (lblFillStatus) {
        const canvas::Picture &picture = mWs.mdMap.picture();
        // The area is named only when exactly one area changed and it is still in the picture;
        // with more, the count is shown instead, as in "12 areas filled."
        const QString name = changed.size() == 1 && picture.contains(changed.front())
                                 ? picture.at(changed.front()).tag(kAreaNameTag)
                                 : QString();
        switch (outcome) {
        case FillOutcome::Nothing:
            lblFillStatus->setText(QStringLiteral("Sea and lakes take no fill."));
            break;
        case FillOutcome::Filled:
            lblFillStatus->setText(changed.size() > 1 ? QStringLiteral("%1 areas filled.").arg(changed.size())
                                                      : QStringLiteral("%1 filled.").arg(name));
            break;
        case FillOutcome::Cleared:
            lblFillStatus->setText(changed.size() > 1
                                       ? QStringLiteral("%1 areas cleared.").arg(changed.size())
                                       : QStringLiteral("%1 cleared.").arg(name));
            break;
        }
    }
    // A click on sea or lakes changes nothing, so the map is not marked changed.
    if (outcome != FillOutcome::Nothing)
        mapChanged();
}

void frmMap::cmdColourAll_Click(const QString &kind)
{
    // Clicks raised while the form loads are ignored.
    if (gblnFormLoading())
        return;
    ErrorScope es(kFillModule, kind == kAreaKindCountry ? QStringLiteral("cmdColourAllCountries_Click")
                                                        : QStringLiteral("cmdColourAllStates_Click"));
    if (mapView)
        mapView->finishText();
    const QString what = kind == kAreaKindCountry  ? QStringLiteral("countries")
                         : kind == kAreaKindCounty ? QStringLiteral("counties")
                                                   : QStringLiteral("states");
    // The teacher's own fills are never replaced without a word.
    bool keep = false;
    // When some areas of this kind already carry a fill, the user chooses: Yes colours only the
    // unfilled ones, No recolours them all, and Cancel stops with the map untouched.
    if (const int filled = FilledAreasOfKind(mWs.mdMap.picture(), kind); filled > 0) {
        const BoxAnswer answer = ShowMessageBox(
            QStringLiteral("%1 of the %2 already have a fill. Keep those fills and colour only the "
                           "others?\n\nYes keeps them; No colours all %2 anew (Undo takes it back).")
                .arg(filled)
                .arg(what),
            box::kYesNoCancel | box::kQuestion, kAppTitle);
        if (answer == BoxAnswer::Cancel)
            return;
        keep = answer == BoxAnswer::Yes;
    }
    ColourAllResult result;
    // step returns false when ColourAll fails, and then neither the status nor the changed mark is
    // updated.
    if (!es.step(1, [&] { result = ColourAll(mWs.mdMap, kind, keep); }))
        return;
    // With no areas coloured, keep tells the two cases apart: everything was already filled, or
    // the map has none of this kind. Clashes are appended, as in "40 countries coloured. 2 pairs
    // of neighbours share a colour…".
    QString said = result.areas == 0
                       ? (keep ? QStringLiteral("Every one of the %1 has a fill already.").arg(what)
                               : QStringLiteral("This map has no %1 to colour.").arg(what))
                       : QStringLiteral("%1 %2 coloured.").arg(result.areas).arg(what);
    if (result.clashes > 0)
        said += QStringLiteral(" %1 pairs of neighbours share a colour: five colours could not keep "
                               "them apart.")
                    .arg(result.clashes);
    lblFillStatus->setText(said);
    mapChanged();
}

} // namespace kartavel
