#pragma once
// One worksheet document: the public variables, private state and page
// elements of a worksheet window, as plain data. The worksheet window wraps a
// document and shows it; layout, views, saving and printing act on the
// document alone, so they run without any window.
//
// Other modules reach the active worksheet's variables and elements by their
// names: `ws.mbytOrientation`, `ws.lblHeaderTextFields[4]`, `ws.lblNumber(1)`.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "worksheet/page_elements.h"

namespace kartavel {

inline constexpr int kMaxPlaceNames = 100;
inline constexpr quint8 kPortrait = 0;
inline constexpr quint8 kLandscape = 1;

// The transparent strip behind the canvas whose exposed right and bottom
// edges the user drags to size the frame.
struct FrameOverlay {
    double left = 540;
    double top = 0;
    double width = 5070;
    double height = 4965;
    bool visible = true;
    bool border = false;
};

class Worksheet {
public:
    Worksheet();

    // --- Public variables -------------------------------------------------
    QString mstrWorksheetType;
    QString mstrSavedWorksheetPath;
    bool mblnAutoDate = false;
    bool mblnAutoQuote = false;
    QString mstrComments;
    QString mstrDateField;
    bool mblnPictureLeft = false;
    qint32 mlngPageTop = 0;
    // The header was taller than the page allows: the map top was held up
    // and header text below it is cut off (set by the header layout).
    bool mblnHeaderCut = false;
    QString mstrPicturePath;
    bool mblnPictureVisible = false;
    qint16 mintPlaceNameCount = 0;
    qint32 mlngXSize = 0;
    qint32 mlngYSize = 0;
    qint32 mlngXOffset = 0;
    qint32 mlngYOffset = 0;
    qint32 mlngHndlBackground = 0;
    qint32 mlngHndlCoastlines = 0;
    qint32 mlngHndlRivers = 0;
    qint32 mlngHndlInternational = 0;
    qint32 mlngHndlNational = 0;
    qint32 mlngHndlLatLong = 0;
    qint32 mlngHndlFrame = 0;
    qint32 mlngMapFileSize = 0;
    quint8 mbytOrientation = kPortrait;

    // --- Private state, owned by the modules that use it ------------------
    qint16 mintWorksheetIndex = 0;
    QString mstrWordListFont;
    float msngWordListFontSize = 6.75f;
    qint32 mlngWorkspaceBottom = 0;
    bool mblnIncludeList = true;
    qint32 mlngMaxFrameHeight = 0;
    qint32 mlngMaxFrameWidth = 0;
    float msngZoom = 1.0f;
    qint32 mlngBaseXSize = 0;
    qint32 mlngBaseYSize = 0;
    bool mblnPictureSymbolTool = false;
    bool mblnFontSymbolTool = false;
    bool mblnAutoNumberTool = false;
    QString mstrFontSymbol;
    float msngSymbolHeight = 0;
    float msngSymbolWidth = 0;
    ColorRef mlngLineColor = kBlack;
    ColorRef mlngFontColor = kBlack;
    ColorRef mlngSymbolColor = kBlack;
    float msngLineWidth = 0.3f;
    qint16 mintBackStyle = 0;
    QString mstrTransparentFlag;
    qint16 mintAutoNumber = 0;
    bool mblnPasting = false;
    bool mblnDragFrameBottom = false;
    bool mblnDragFrameRight = false;
    bool mblnPanReleased = false;

    // State of the control-panel controls that the layout reads. The window
    // keeps these in step with its widgets.
    bool chkIncludePlcNmsList = true;
    // "Worksheet" tab: the view toggle, the list option (0 "Show Place
    // Names", 1 "Show Numbers", 2 "Show Both") and the two "Map Labels" boxes
    // (0 text labels, 1 auto numbers).
    bool chkPreviewWorksheet = false;
    int optPlaceNamesList = 2;
    std::array<bool, 2> chkMapLabels{true, true};
    // "Fills are answers": the worksheet view shows the map's areas unfilled
    // (the key keeps its swatches); the answer key shows the fills.
    bool chkFillsAreAnswers = false;
    int HScroll1 = 20; // zoom scroll bar value, 10 to 200
    QString lblZoom = QStringLiteral("100%");
    QString lblView = QStringLiteral("Design and Answer Key View");
    // " Place Names List" tab: the word bank on the students' sheet, its
    // order (kWordBankAlphabetical, kWordBankShuffled) and the seed of the
    // shuffled order, kept so that every drawing of the sheet agrees.
    bool chkWordBank = false;
    int wordBankOrder = 0;
    qint32 wordBankSeed = 0;
    // The view in force shows the bank (set by the views).
    bool wordBankVisible = false;

    // --- The window and its panels (twips) ---------------------------------
    QString caption = QStringLiteral("Map Worksheet");
    PanelGeometry window{0, 0, 9210, 8295, true};
    // Caption and borders: the window's outer height less its client height.
    double nonClientHeight = 375;
    double innerHeight() const { return window.height - nonClientHeight; }
    PanelGeometry picControlPanel{0, 0, 2910, 7920, true};
    PanelGeometry picWorksheet{2910, 0, 6210, 7920, true};
    PanelGeometry picBottomFrame{2910, 6120, 8010, 1800, false};

    // --- Page elements -------------------------------------------------------
    std::array<PageLabel, 7> lblHeaderTextFields;
    std::array<PageLine, 3> linHeader;
    std::array<PageTextBox, 2> txtWrapHeader;
    PanelGeometry picImageContainer{540, 420, 1905, 1290, false};
    PageImage imgPicture;
    // The canvas that holds the map: its place on the page (twips) and the
    // view of the picture inside it.
    canvas::Canvas mdMap;
    FrameOverlay imgPicSize;
    PageLine linFooter;
    std::array<PageLabel, 3> lblFooterTextFields;
    QStringList lstPlaceNames;

    // Place-name entries n = 1 .. loaded count (1 until LoadWordListControls).
    PageLabel &lblNumber(int n);
    PageLabel &lblWordList(int n);
    PageLine &linHorizontal(int n);
    const PageLabel &lblNumber(int n) const;
    const PageLabel &lblWordList(int n) const;
    const PageLine &linHorizontal(int n) const;
    int wordListEntries() const { return int(mNumbers.size()); }

    // Creates entries 2 to 100 of the place-name elements as copies of entry 1.
    void LoadWordListControls();

    // Whether the window has been unloaded (its list entry stays).
    bool unloaded = false;

private:
    std::vector<PageLabel> mNumbers;
    std::vector<PageLabel> mWords;
    std::vector<PageLine> mLines;
};

} // namespace kartavel
