/*
 * Prepares a worksheet's page: SetupForm sizes the window and panels for the orientation, and
 * SetupWorksheet copies the worksheet defaults into the header and footer fields, then calls the
 * picture, header and footer layout in that order. The header layout reads the picture's place and
 * visibility, so the picture step has to run first. The header layout stacks the rows, positions
 * the rule lines and sets the map's top, mlngPageTop. Automatic comments and dates come from one
 * shared AutoInsertSources instance, and NewWorksheetPage chains these calls for a worksheet that
 * has no window. Each stage runs as a numbered step of an ErrorScope named after this module.
 */
#include "layout/worksheet_setup.h"

#include <QLocale>
#include <cmath>

#include "content/riddles.h"
#include "layout/header_picture.h"
#include "layout/line_wrap.h"
#include "layout/map_frame.h"
#include "layout/page_geometry.h"
#include "settings/app_settings.h"
#include "settings/worksheet_defaults.h"
#include "util/error_reporting.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {
const QString kModule = QStringLiteral("modWorksheetSetup");
}

// The defaults bind to the library's riddle and quotation draws and to the current date; because
// AutoInsert() returns a reference, callers can swap any of them.
AutoInsertSources::AutoInsertSources()
    : RandomRiddle(&kartavel::RandomRiddle), RandomQuotation(&kartavel::RandomQuotation),
      RandomCustomQuote(&kartavel::RandomCustomQuote), Today([] { return QDate::currentDate(); })
{
}

AutoInsertSources &AutoInsert()
{
    // A function-local static, created on the first call and shared by every later one, so a
    // replaced source stays in place for all following setups.
    static AutoInsertSources sources;
    return sources;
}

QString HeaderDate(const QDate &date)
{
    return QLocale::system().toString(date, QStringLiteral("MMMM d"));
}

void SetupForm(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("SetupForm"));
    es.step(1, [&] {
        // With cascading on, the window keeps whatever position it already had.
        if (!AppSettings().CascadeWorksheets) {
            ws.window.top = 0;
            ws.window.left = 0;
        }
    });
    // An orientation that is neither portrait nor landscape leaves the window and panels
    // unchanged.
    if (ws.mbytOrientation == kPortrait) {
        es.step(2, [&] {
            ws.window.width = page::kPortraitWindowWidth;
            ws.window.height = page::kWindowHeight;
            ws.picControlPanel = {0, 0, page::kControlPanelWidth, ws.innerHeight(), true};
            ws.picWorksheet = {page::kControlPanelWidth, 0, page::kPortraitPageWidth, ws.innerHeight(), true};
            // Only the landscape layout places a bottom frame under the page; portrait hides it.
            ws.picBottomFrame.visible = false;
        });
    } else if (ws.mbytOrientation == kLandscape) {
        es.step(3, [&] {
            ws.window.width = page::kLandscapeWindowWidth;
            ws.window.height = page::kWindowHeight;
            ws.picControlPanel = {0, 0, page::kControlPanelWidth, page::kLandscapeControlPanelHeight, true};
            ws.picWorksheet = {page::kControlPanelWidth, 0, page::kLandscapePageWidth,
                               page::kLandscapePageHeight, true};
            ws.picBottomFrame = {page::kControlPanelWidth, page::kLandscapePageHeight,
                                 page::kLandscapePageWidth, page::kBottomFrameHeight, true};
        });
    }
}

void SetupWorksheet(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("SetupWorksheet"));
    es.step(1, [] { QueryRegistryWorksheet(); });
    const WorksheetDefaultsData &d = WorksheetDefaults();
    auto &header = ws.lblHeaderTextFields;
    auto &footer = ws.lblFooterTextFields;

    es.step(2, [&] {
        ws.mblnAutoDate = d.AutoDate;
        ws.mblnAutoQuote = d.AutoQuote;
        ws.mstrComments = d.Comments;
        ws.mstrDateField = d.DateField;
    });
    es.step(3, [&] {
        for (int i = 0; i < kHeaderFieldCount; ++i)
            header[i].setCaption(d.HeaderText[i]);
        for (int i = 0; i < kHeaderFieldCount; ++i)
            header[i].setFontName(d.Font);
        for (int i = 0; i < kHeaderFieldCount; ++i)
            header[i].setFontSize(d.HeaderFontSize[i]);
        for (int i = 0; i < kHeaderFieldCount; ++i)
            header[i].visible = d.HeaderVisible[i];
    });
    es.step(4, [&] {
        for (int i = 0; i < kFooterFieldCount; ++i) {
            footer[i].setFontName(d.Font);
            footer[i].setFontSize(d.FooterFontSize[i]);
        }
    });
    es.step(5, [&] {
        // Footer field 2 is always shown and footer field 0's visibility is not touched here;
        // neither defaults flag is read for them.
        footer[1].visible = d.FooterVisible[1];
        footer[2].visible = true;
    });
    es.step(6, [&] {
        footer[0].setCaption(d.FooterText[0]);
        footer[1].setCaption(d.FooterText[1]);
    });
    es.step(7, [&] {
        if (!ws.mblnAutoQuote)
            return;
        const AutoInsertSources &src = AutoInsert();
        // The comment kind is matched exactly. Any other value, or an empty draw function, leaves
        // header field 5 with the caption step 3 gave it.
        const std::function<QString()> *draw = nullptr;
        if (ws.mstrComments == QLatin1String("Riddle"))
            draw = &src.RandomRiddle;
        else if (ws.mstrComments == QLatin1String("Quotation"))
            draw = &src.RandomQuotation;
        else if (ws.mstrComments == QLatin1String("Custom"))
            draw = &src.RandomCustomQuote;
        if (draw && *draw)
            header[5].setCaption((*draw)());
    });
    es.step(8, [&] {
        if (!ws.mblnAutoDate)
            return;
        PageLabel *target = nullptr;
        const QString &f = ws.mstrDateField;
        // "Field 1" to "Field 4" select header fields 0 to 3 and "Field 5" selects footer field 1;
        // any other value stamps no date.
        for (int i = 0; i < 4; ++i) {
            if (f == QStringLiteral("Field %1").arg(i + 1))
                target = &header[i];
        }
        if (f == QLatin1String("Field 5"))
            target = &footer[1];
        if (target)
            target->setCaption(HeaderDate(AutoInsert().Today()));
    });
    es.step(9, [&] {
        // This step has to come before step 10, because the header layout reads picImageContainer
        // and mblnPictureVisible.
        if (!gblnOpeningWorksheet())
            SetupWorksheetPicture(ws, d.PicturePath);
    });
    es.step(10, [&] {
        SetupWorksheetHeader(ws);
        SetupWorksheetFooter(ws);
    });
}

HeaderColumns HeaderColumnsFor(quint8 orientation, bool pictureShown, bool pictureOnRight)
{
    const bool portrait = orientation == kPortrait;
    // Without a picture the riddle and instructions end at the rule lines'
    // right end (landscape: 540 + 6840 = 7380), not 540 past it.
    if (!pictureShown)
        return {540, 2880, portrait ? 5580.0 : 7380.0, portrait ? 5000.0 : 6840.0};
    // With the picture on the right, the columns start at the margin and the rules stop short of
    // the picture (3575 portrait, 5375 landscape).
    if (pictureOnRight)
        return {540, 2480, portrait ? 3575.0 : 5375.0, portrait ? 2855.0 : 4775.0};
    // With the picture on the left, the columns move right to 2500 while the rules still reach the
    // full right end.
    return {2500, 4440, portrait ? 5580.0 : 7380.0, portrait ? 2855.0 : 4775.0};
}

void SetupWorksheetHeader(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("SetupWorksheetHeader"));
    auto &f = ws.lblHeaderTextFields;
    auto &rule = ws.linHeader;
    // The worksheet's own picture state: the picture step has just set it
    // from the defaults for a new worksheet or the editor, and an orientation
    // change keeps what the worksheet had.
    const bool pictureShown = ws.mblnPictureVisible;

    // This starts as the picture-on-right columns; step 1 replaces it with the side the picture
    // really stands on, judged by its left edge against kPictureRightThreshold.
    HeaderColumns c = HeaderColumnsFor(ws.mbytOrientation, pictureShown, true);
    es.step(1, [&] {
        c = HeaderColumnsFor(ws.mbytOrientation, pictureShown,
                             ws.picImageContainer.left > page::kPictureRightThreshold);
        // The riddle and the instructions take their final width before the
        // rows are stacked: measured at another width, a text that wraps to
        // one more line here ran into the field below it or under the map.
        f[5].setWidth(c.textWidth);
        f[6].setWidth(c.textWidth);
    });

    // Each row ends 15 below its tallest field; a hidden row still takes 15.
    double y2 = 435, y3 = 0, y4 = 0, y5 = 0, y6 = 0;
    es.step(2, [&] {
        rule[0].visible = f[0].visible || f[1].visible;
        if (rule[0].visible)
            y2 = page::kTopRow + std::max(f[0].height(), f[1].height()) + 15;
    });
    // Each row's end first takes the hidden-row value, 15 below the previous one, and a visible
    // row overwrites it. With every row hidden: y2 435, y3 450, y4 465, y5 480, y6 495.
    y3 = y2 + 15;
    es.step(3, [&] {
        rule[1].visible = f[2].visible || f[3].visible;
        // For example, with fields 2 and 3 at heights 240 and 300, y3 = y2 + 300 + 15.
        if (rule[1].visible)
            y3 = y2 + std::max(f[2].height(), f[3].height()) + 15;
    });
    y4 = y3 + 15;
    es.step(4, [&] {
        rule[2].visible = f[4].visible;
        if (rule[2].visible)
            y4 = y3 + f[4].height() + 15;
    });
    y5 = y4 + 15;
    es.step(5, [&] {
        if (f[5].visible)
            y5 = y4 + f[5].height() + 15;
    });
    y6 = y5 + 15;
    es.step(6, [&] {
        // The instructions row ends 60 below its field, not 15, which leaves extra space before
        // the map.
        if (f[6].visible)
            y6 = y5 + f[6].height() + 60;
    });

    const auto setRule = [&](PageLine &line, double y) {
        line.x1 = c.leftX;
        line.y1 = y;
        line.x2 = c.ruleRight;
        line.y2 = y;
    };
    es.step(7, [&] {
        f[0].top = page::kTopRow;
        f[0].left = c.leftX;
        f[1].top = page::kTopRow;
        f[1].left = c.rightX;
        // Each rule lies 15 above the next row's top, just under the tallest field of its own row.
        setRule(rule[0], y2 - 15);
        f[2].top = y2;
        f[2].left = c.leftX;
        f[3].top = y2;
        f[3].left = c.rightX;
        setRule(rule[1], y3 - 15);
        f[4].top = y3;
        f[4].left = c.leftX;
        setRule(rule[2], y4 - 15);
        f[5].top = y4;
        f[5].left = c.leftX;
        // The instructions stand 120 below the end of the riddle row.
        f[6].top = y5 + 120;
        f[6].left = c.leftX;
    });
    es.step(8, [&] {
        // Without a picture, the map starts 60 below the last header row.
        double top = y6 + 60;
        if (pictureShown) {
            // The map starts under the picture, or under the header text
            // when that runs longer than the picture (it would print over the map).
            double lastBottom = 0;
            for (const PageLabel &field : f)
                if (field.visible)
                    lastBottom = std::max(lastBottom, field.bottom());
            top = std::max(ws.picImageContainer.top + ws.picImageContainer.height, lastBottom) + 60;
        }
        // A header with no room left still leaves a map of some height.
        const double footerY =
            ws.mbytOrientation == kLandscape ? page::kLandscapeFooterY : page::kPortraitFooterY;
        // This is the lowest allowed map top, which still leaves kMinFrameHeight plus
        // kFrameBottomGap above the footer line. For example, with a footer at 15000, a gap of 300
        // and a minimum of 3000, highest is 11700; a computed top of 12000 sets mblnHeaderCut and
        // clamps mlngPageTop to 11700.
        const double highest = footerY - page::kFrameBottomGap - page::kMinFrameHeight;
        ws.mblnHeaderCut = top > highest;
        ws.mlngPageTop = qint32(std::lround(std::min(top, highest)));
    });
    es.step(9, [&] {
        // Wrapping runs after step 1 has fixed the widths of fields 5 and 6, so the wrap boxes
        // match the widths used when the rows were stacked.
        WrapLabelToTextBox(ws.txtWrapHeader[0], f[5]);
        WrapLabelToTextBox(ws.txtWrapHeader[1], f[6]);
    });
}

void SetupWorksheetFooter(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("SetupWorksheetFooter"));
    double right = 0, y = 0, numberLeft = 0;
    if (ws.mbytOrientation == kPortrait) {
        right = page::kPortraitRightEnd;
        y = page::kPortraitFooterY;
        numberLeft = page::kPortraitWorksheetNumberLeft;
    } else if (ws.mbytOrientation == kLandscape) {
        right = page::kLandscapeRightEnd;
        y = page::kLandscapeFooterY;
        numberLeft = page::kLandscapeWorksheetNumberLeft;
    } else {
        // Any other orientation returns before the footer line or fields move.
        return;
    }
    es.step(2, [&] {
        ws.linFooter.x1 = page::kLeftMargin;
        ws.linFooter.x2 = right;
        ws.linFooter.y1 = y;
        ws.linFooter.y2 = y;
    });
    auto &f = ws.lblFooterTextFields;
    es.step(3, [&] {
        for (PageLabel &field : f)
            field.top = y + page::kFooterFieldGap;
        f[0].left = page::kLeftMargin;
        f[1].left = numberLeft;
        f[2].left = right - f[2].width();
    });
}

Worksheet &NewWorksheetPage()
{
    Worksheet &ws = CreateWorksheet();
    BeginWorksheetLoad(ws);
    // The orientation has to be set before SetupForm, which sizes everything by it.
    ws.mbytOrientation = kPortrait;
    SetupForm(ws);
    ws.msngZoom = 1.0f;
    // The word list controls are loaded before SetupWorksheet lays out the page.
    ws.LoadWordListControls();
    SetupWorksheet(ws);
    // This runs after SetupWorksheet, so the footer line's y has already been placed.
    ws.lblNumber(1).top = ws.linFooter.y1;
    AdjustLayout(ws);
    ActivateWorksheet(ws);
    return ws;
}

} // namespace kartavel
