/*
 * Holds the editor's copy of the header and footer: seven preview fields with preview-scale font
 * sizes, plus the picture, date and quotation options. It lays these fields out on a private
 * portrait Worksheet that the dialog paints and hit-tests. The model reads its values from and
 * writes them to the stored defaults. It applies them to the active worksheet through ApplyState,
 * taking an AppliedHeader snapshot before and after so that the change is one undo step. Two range
 * tables convert sizes between the preview and worksheet scales. Laying out the preview writes the
 * picture's side and visibility into WorksheetDefaults, which the editor's done() later resets.
 */
#include "layout/header_footer_model.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <cmath>
#include <tuple>
#include <utility>

#include "layout/header_picture.h"
#include "layout/page_geometry.h"
#include "layout/page_painter.h"
#include "layout/worksheet_setup.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "settings/worksheet_defaults.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "util/utilities.h"
#include "layout/map_frame.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {
// Both tables compare in single precision, ends included.
bool In(float s, float lo, float hi)
{
    // Both ends are inclusive, so a size equal to either bound matches.
    return s >= lo && s <= hi;
}

// Shown by LoadDefaults when the stored picture path names no file.
const QString kPictureNotFound = QStringLiteral("The previously saved picture file could not be found.");

// Page area of the surfaces: the header from just above its first row across
// the printable width, the footer around its line.
constexpr double kSurfaceMargin = 10;

// Everything applying the editor changes on a worksheet, as it stood:
// undoing puts these back as they were instead of laying the old texts out
// again, so the page comes back exactly, the map frame's size included.
// Each part is named once, in AppliedParts(): taking and putting back both
// go through it, so a part added there is undone too.
auto AppliedParts(Worksheet &ws)
{
    // std::tie gives a tuple of references. Reading it copies each part, and assigning to it
    // writes each part back.
    return std::tie(ws.lblHeaderTextFields, ws.linHeader, ws.txtWrapHeader, ws.picImageContainer,
                    ws.imgPicture, ws.linFooter, ws.lblFooterTextFields, ws.lblNumber(1).top, ws.mlngPageTop,
                    ws.mlngMaxFrameHeight, ws.mlngMaxFrameWidth, ws.mlngWorkspaceBottom, ws.mblnHeaderCut,
                    ws.mblnAutoQuote, ws.mblnAutoDate, ws.mblnPictureLeft, ws.mblnPictureVisible,
                    ws.mstrComments, ws.mstrDateField, ws.mstrPicturePath);
}

// Turns the reference tuple's type into a tuple of plain values, so a snapshot owns its copies.
template <typename Refs> struct CopiesOf;
template <typename... T> struct CopiesOf<std::tuple<T &...>> {
    using type = std::tuple<T...>;
};

// A snapshot of one worksheet's header state. Of() takes the snapshot, and RestoreTo() puts the
// same parts and the frame back.
struct AppliedHeader {
    // Copies of what AppliedParts() names.
    typename CopiesOf<decltype(AppliedParts(std::declval<Worksheet &>()))>::type values;
    // The map frame's place and size live in the canvas, behind setters.
    QRectF frame;

    // The frame's rectangle is read through the canvas getters, because it is not among
    // AppliedParts.
    static AppliedHeader Of(Worksheet &ws)
    {
        AppliedHeader a;
        a.values = AppliedParts(ws);
        a.frame = QRectF(ws.mdMap.Left(), ws.mdMap.Top(), ws.mdMap.Width(), ws.mdMap.Height());
        return a;
    }

    void RestoreTo(Worksheet &ws) const
    {
        // Assigns all the copied parts back in a single tuple assignment.
        AppliedParts(ws) = values;
        ws.mdMap.setLeft(frame.left());
        ws.mdMap.setTop(frame.top());
        ws.mdMap.setWidth(frame.width());
        ws.mdMap.setHeight(frame.height());
        // Once the frame's setters have run, the overlay is brought into line with the new frame.
        SyncFrameOverlay(ws);
    }
};
} // namespace

// Maps a worksheet point size onto the preview scale. For example, 10 falls in 9.6–10.5 and gives
// 14.25. Sizes in the gaps between ranges, such as 5.55 or 13.2, and sizes below 1 or above 13
// fall through to 9.0.
float PreviewFontSize(float s)
{
    if (In(s, 1.0f, 4.0f))
        return 5.25f;
    // This range and the next are half-open, so 5.0 gives 6.75 and 5.3 gives 7.5.
    if (s > 4.0f && s <= 5.0f)
        return 6.75f;
    if (s > 5.0f && s <= 5.5f)
        return 7.5f;
    if (In(s, 5.6f, 6.5f))
        return 9.0f;
    if (In(s, 6.6f, 7.5f))
        return 9.75f;
    if (In(s, 7.6f, 8.5f))
        return 12.0f;
    if (In(s, 8.6f, 9.5f))
        return 13.5f;
    if (In(s, 9.6f, 10.5f))
        return 14.25f;
    if (In(s, 10.6f, 11.5f))
        return 16.5f;
    if (In(s, 11.6f, 13.0f))
        return 18.0f;
    return 9.0f;
}

// Maps a preview size back to a worksheet point size; the tables do not round-trip in general.
// Preview 9.0 gives 6.0, and PreviewFontSize(6.0) gives 9.0 again. But preview 14.25, which came
// from worksheet size 10, gives 6.75. Sizes in the gaps, such as 13.0 or 12.95, and sizes above 20
// give 8.25.
float WorksheetFontSize(float s)
{
    if (In(s, 1.0f, 6.0f))
        return 3.75f;
    if (In(s, 6.1f, 7.0f))
        return 4.5f;
    if (In(s, 7.1f, 8.5f))
        return 5.25f;
    if (In(s, 8.6f, 9.5f))
        return 6.0f;
    if (In(s, 9.6f, 11.5f))
        return 6.75f;
    if (In(s, 11.6f, 12.9f))
        return 8.25f;
    if (In(s, 13.1f, 13.9f))
        return 9.0f;
    if (In(s, 14.0f, 15.9f))
        return 9.75f;
    if (In(s, 16.0f, 17.5f))
        return 11.25f;
    if (In(s, 17.6f, 20.0f))
        return 12.0f;
    return 8.25f;
}

// The menu's labels, each with the preview size it sets. The array is built once, on the first
// call.
const std::array<FontSizeMenuEntry, 10> &FontSizeMenu()
{
    static const std::array<FontSizeMenuEntry, 10> menu{{
        {"8", 5.25f},
        {"9", 6.75f},
        {"10", 7.5f},
        {"12", 9.0f},
        {"14", 9.75f},
        {"16", 12.0f},
        {"18", 13.5f},
        {"20", 14.25f},
        {"22", 16.5f},
        {"24", 18.0f},
    }};
    return menu;
}

// Uses exact float equality. Sizes that came from the menu or from PreviewFontSize's constants
// compare equal, and any other size matches no entry.
std::optional<int> CheckedFontSizeEntry(float previewSize)
{
    const auto &menu = FontSizeMenu();
    for (int k = 0; k < int(menu.size()); ++k) {
        if (menu[k].previewSize == previewSize)
            return k;
    }
    return std::nullopt;
}

// "Field 1" to "Field 4" map to fields 0 to 3, and "Field 5" maps to the number field. Any other
// text gives no field, so nothing is stamped.
std::optional<int> PreviewFieldForDate(const QString &dateField)
{
    for (int i = 0; i < 4; ++i) {
        if (dateField == QStringLiteral("Field %1").arg(i + 1))
            return i;
    }
    if (dateField == QLatin1String("Field 5"))
        return kNumberField;
    return std::nullopt;
}

// The surface's size, in points converted to twips and divided by the preview scale, so that the
// painted page area exactly fills the header surface. It starts 10 units above and to the left of
// the first row.
QRectF HeaderPreviewArea()
{
    return {page::kLeftMargin - kSurfaceMargin, page::kTopRow - kSurfaceMargin,
            kHeaderSurfaceWidth * kTwipsPerPoint / kPreviewScale,
            kHeaderSurfaceHeight * kTwipsPerPoint / kPreviewScale};
}

// Same width as the header area, starting 10 units above the portrait footer line.
QRectF FooterPreviewArea()
{
    return {page::kLeftMargin - kSurfaceMargin, page::kPortraitFooterY - kSurfaceMargin,
            kHeaderSurfaceWidth * kTwipsPerPoint / kPreviewScale,
            kFooterSurfaceHeight * kTwipsPerPoint / kPreviewScale};
}

// The private page is fixed to portrait with its map hidden. The fields start from the built-in
// header texts until LoadDefaults replaces them.
HeaderFooterModel::HeaderFooterModel() : mPage(std::make_unique<Worksheet>())
{
    mPage->mbytOrientation = kPortrait;
    mPage->mdMap.setVisible(false);
    // The preview has no "Answer Key" mark and no place names.
    mPage->lblFooterTextFields[2].visible = false;
    mPage->lblNumber(1).visible = false;
    mPage->lblWordList(1).visible = false;
    mPage->linHorizontal(1).visible = false;
    picture = BuiltInHeaderPicture();
    const auto &defaults = HeaderFieldDefaults();
    for (int i = 0; i < kHeaderFieldCount; ++i) {
        fields[i].caption = QString::fromLatin1(defaults[i].text);
        fields[i].size = PreviewFontSize(defaults[i].fontSize);
        fields[i].visible = defaults[i].visible;
    }
    // The notice keeps an empty caption here; only its size is set.
    fields[kNoticeField].size = PreviewFontSize(kFooterNoticeFontSize);
    fields[kNumberField].caption = QStringLiteral("WS#:");
    fields[kNumberField].size = PreviewFontSize(kFooterNumberFontSize);
    fields[kNumberField].visible = false;
}

HeaderFooterModel::~HeaderFooterModel() = default;

void HeaderFooterModel::LoadDefaults()
{
    // Failures other than the missing picture are passed over: the editor
    // opens on whatever could be read.
    try {
        // Refreshes the stored defaults read below. A failure leaves whatever WorksheetDefaults
        // already holds.
        QueryRegistryWorksheet();
    } catch (...) {
    }
    const WorksheetDefaultsData &d = WorksheetDefaults();
    font = d.Font;
    comments = d.Comments;
    autoQuote = d.AutoQuote;
    dateField = d.DateField;
    autoDate = d.AutoDate;
    showPicture = d.PictureVisible;
    pictureLeft = d.PictureLeft;

    // The built-in picture is set first, so a missing file or a failed load falls back to it.
    picture = BuiltInHeaderPicture();
    mstrPicturePath.clear();
    if (!d.PicturePath.isEmpty()) {
        // The path is kept even when the file is missing, so SaveDefaults writes it back
        // unchanged.
        mstrPicturePath = d.PicturePath;
        if (!QFileInfo(d.PicturePath).isFile()) {
            ShowMessageBox(kPictureNotFound, box::kOkOnly, kAppTitle);
        } else {
            try {
                picture = LoadPagePicture(d.PicturePath);
            } catch (...) {
            }
        }
    }

    for (int i = 0; i < kHeaderFieldCount; ++i) {
        fields[i].fontName = font;
        fields[i].size = PreviewFontSize(d.HeaderFontSize[i]);
        fields[i].visible = d.HeaderVisible[i];
        fields[i].caption = d.HeaderText[i];
    }
    fields[kNoticeField].fontName = font;
    // The notice is always visible; only its caption and font come from the defaults.
    fields[kNoticeField].visible = true;
    fields[kNoticeField].caption = d.FooterText[0];
    fields[kNumberField].fontName = font;
    fields[kNumberField].size = PreviewFontSize(d.FooterFontSize[1]);
    fields[kNumberField].visible = d.FooterVisible[1];
    fields[kNumberField].caption = d.FooterText[1];

    // An automatic quotation or date overwrites the caption just loaded for its field.
    if (autoQuote)
        GenerateQuotation();
    if (autoDate)
        StampPreviewDate();
    LayoutPreview();
}

void HeaderFooterModel::setFont(const QString &name)
{
    font = name;
    for (PreviewField &f : fields)
        f.fontName = name;
}

// The value is also written into the shared defaults, because the page layout reads the picture's
// visibility there. setPictureLeft does the same for the side.
void HeaderFooterModel::setShowPicture(bool show)
{
    showPicture = show;
    WorksheetDefaults().PictureVisible = show;
}

void HeaderFooterModel::setPictureLeft(bool left)
{
    pictureLeft = left;
    WorksheetDefaults().PictureLeft = left;
}

void HeaderFooterModel::setPicture(const QString &path, std::shared_ptr<const PagePicture> pic)
{
    mstrPicturePath = path;
    picture = std::move(pic);
}

void HeaderFooterModel::StampPreviewDate()
{
    if (const std::optional<int> i = PreviewFieldForDate(dateField))
        fields[*i].caption = HeaderDate(AutoInsert().Today());
}

// Draws from the source that comments names into field 5. An unknown name, or a source with no
// function set, leaves the caption unchanged.
void HeaderFooterModel::GenerateQuotation()
{
    const AutoInsertSources &src = AutoInsert();
    const std::function<QString()> *draw = nullptr;
    if (comments == QLatin1String("Riddle"))
        draw = &src.RandomRiddle;
    else if (comments == QLatin1String("Quotation"))
        draw = &src.RandomQuotation;
    else if (comments == QLatin1String("Custom"))
        draw = &src.RandomCustomQuote;
    if (draw && *draw)
        fields[5].caption = (*draw)();
}

void HeaderFooterModel::setCaption(int field, const QString &text)
{
    if (field < 0 || field >= kPreviewFieldCount || field == kNoticeField)
        return;
    // "a\r\nb" becomes "a b" with one blank, because the pair is replaced before lone \r and \n;
    // the other order would leave two blanks.
    QString one = text;
    // A field holds one paragraph: Enter never reaches it, a pasted break
    // becomes a blank.
    one.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    one.replace(QChar(u'\r'), QChar(u' '));
    one.replace(QChar(u'\n'), QChar(u' '));
    one.replace(QChar::ParagraphSeparator, QChar(u' '));
    one.replace(QChar::LineSeparator, QChar(u' '));
    fields[field].caption = one;
}

// Writes only the header fields and the number field, under Footer1; the notice is not stored.
// Sizes are stored at worksheet scale.
void HeaderFooterModel::SaveDefaults() const
{
    // A value that cannot be written keeps its old content; the others go on.
    const auto put = [](const QString &suffix, const QString &name, const QString &text) {
        try {
            WriteTextSetting(suffix, name, text);
        } catch (...) {
        }
    };
    const auto flag01 = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const auto yesNo = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    const auto size = [](float previewSize) {
        // The size is formatted with the default QLocale, so the decimal separator follows the
        // locale.
        return QLocale().toString(double(WorksheetFontSize(previewSize)));
    };
    const auto header = [](int i) { return QStringLiteral("Header%1").arg(i); };
    const QString footer1 = QStringLiteral("Footer1");

    put(key::kAutoInsert, QStringLiteral("AutoDate"), flag01(autoDate));
    put(key::kAutoInsert, QStringLiteral("AutoQuote"), flag01(autoQuote));
    put(key::kAutoInsert, QStringLiteral("Comments"), comments);
    put(key::kAutoInsert, QStringLiteral("DateField"), dateField);

    // One font is stored, taken from field 0; setFont gives every field the same font.
    put(key::kFont, QStringLiteral("Font"), fields[0].fontName);
    for (int i = 0; i < kHeaderFieldCount; ++i)
        put(key::kFont, header(i), size(fields[i].size));
    put(key::kFont, footer1, size(fields[kNumberField].size));

    for (int i = 0; i < kHeaderFieldCount; ++i)
        put(key::kText, header(i), fields[i].caption);
    put(key::kText, footer1, fields[kNumberField].caption);

    for (int i = 0; i < kHeaderFieldCount; ++i)
        put(key::kVisible, header(i), yesNo(fields[i].visible));
    put(key::kVisible, footer1, yesNo(fields[kNumberField].visible));

    put(key::kPicture, QStringLiteral("PictureLeft"), yesNo(pictureLeft));
    put(key::kPicture, QStringLiteral("PictureVisible"), flag01(showPicture));
    put(key::kPicture, QStringLiteral("PicturePath"), mstrPicturePath);
}

// Gives the saved file's name when there is one, otherwise the worksheet's caption. It returns an
// empty string when no worksheet is open.
QString HeaderFooterModel::TargetWorksheetName()
{
    if (!WorksheetIsOpen() || !gfrmActiveWorksheet())
        return QString();
    const Worksheet &ws = *gfrmActiveWorksheet();
    if (!ws.mstrSavedWorksheetPath.isEmpty())
        return QFileInfo(ws.mstrSavedWorksheetPath).fileName();
    return ws.caption;
}

void HeaderFooterModel::ApplyToWorksheet() const
{
    if (!applyToWorksheet || !WorksheetIsOpen() || !gfrmActiveWorksheet())
        return;
    Worksheet &ws = *gfrmActiveWorksheet();
    // One undo step on the worksheet: the header, footer, picture and frame
    // as they were before and as they are after.
    const AppliedHeader before = AppliedHeader::Of(ws);
    ApplyState(ws);
    const AppliedHeader after = AppliedHeader::Of(ws);
    Worksheet *w = &ws;
    const canvas::Canvas::EditScope edit(ws.mdMap, QStringLiteral("Header and Footer"));
    ws.mdMap.RecordStep([w, before] { before.RestoreTo(*w); }, [w, after] { after.RestoreTo(*w); });
}

namespace {
// The map's room under the header, down to the list (or the footer).
double MapRoom(const Worksheet &ws)
{
    // Page units between the top of the map area and its bottom edge.
    return ws.mlngWorkspaceBottom - ws.mlngPageTop;
}

// Looks only at fields 4 to 6, whose names are listed below in that order. It picks the tallest
// visible field that has text; on equal heights the earlier field wins. With none, the message
// names the header texts in general.
QString TooLongHeader(const Worksheet &ws)
{
    // The tallest of the texts that wrap is the one to shorten.
    const char *names[] = {"title", "riddle or quotation", "instructions"};
    int tallest = -1;
    double height = 0;
    for (int i = 4; i <= 6; ++i) {
        const PageLabel &f = ws.lblHeaderTextFields[size_t(i)];
        if (f.visible && !f.caption().trimmed().isEmpty() && f.height() > height) {
            height = f.height();
            tallest = i;
        }
    }
    const QString what = tallest < 0 ? QStringLiteral("header texts")
                                     : QStringLiteral("the %1").arg(QLatin1String(names[tallest - 4]));
    return QStringLiteral("The header is too long: it would leave the map less than half an inch of the "
                          "page. Shorten %1, choose a smaller font size for it, or hide a field.")
        .arg(what);
}
} // namespace

// Returns an empty string when the header fits. A header that is cut on the preview page is too
// long whatever the worksheet holds.
QString HeaderFooterModel::HeaderTooLongMessage()
{
    LayoutPreview();
    if (mPage->mblnHeaderCut)
        return TooLongHeader(*mPage);
    if (!applyToWorksheet || !WorksheetIsOpen() || !gfrmActiveWorksheet())
        return {};
    // Laid out on the worksheet itself (its orientation, list and bank),
    // then put back as it was.
    Worksheet &ws = *gfrmActiveWorksheet();
    const AppliedHeader before = AppliedHeader::Of(ws);
    const bool cutBefore = ws.mblnHeaderCut;
    const double roomBefore = MapRoom(ws);
    ApplyState(ws);
    // A header that is newly cut is too long. So is one that leaves less than kMinFrameHeight for
    // the map and less than before. Room going from 500 to 400 against a minimum of 720 fails, but
    // a worksheet already at 400 that stays at 400 passes.
    const bool tooLong =
        (ws.mblnHeaderCut && !cutBefore) || (MapRoom(ws) < page::kMinFrameHeight && MapRoom(ws) < roomBefore);
    const QString message = tooLong ? TooLongHeader(ws) : QString();
    // The trial layout is always undone, so checking never changes the worksheet.
    before.RestoreTo(ws);
    return message;
}

// Writes the fields and options onto a worksheet and lays it out. The picture, header, footer and
// layout steps run in that order after the texts are set.
void HeaderFooterModel::ApplyState(Worksheet &ws) const
{
    // Each step on its own: a failing one is passed over without a message.
    const auto step = [](auto &&f) {
        try {
            f();
        } catch (...) {
        }
    };
    auto &header = ws.lblHeaderTextFields;
    step([&] {
        for (int i = 0; i < kHeaderFieldCount; ++i)
            header[i].setFontName(fields[i].fontName);
        for (int i = 0; i < kHeaderFieldCount; ++i)
            header[i].setFontSize(WorksheetFontSize(fields[i].size));
        for (int i = 0; i < kHeaderFieldCount; ++i)
            header[i].visible = fields[i].visible;
        for (int i = 0; i < kHeaderFieldCount; ++i)
            header[i].setCaption(fields[i].caption);
    });
    auto &footer = ws.lblFooterTextFields;
    step([&] {
        footer[0].setFontName(fields[kNoticeField].fontName);
        footer[1].setFontName(fields[kNumberField].fontName);
        footer[1].setFontSize(WorksheetFontSize(fields[kNumberField].size));
        footer[1].visible = fields[kNumberField].visible;
        footer[1].setCaption(fields[kNumberField].caption);
    });
    // Also sets the stored default font to field 0's font. done() later resets this to the font
    // kept from the last save.
    step([&] { WorksheetDefaults().Font = fields[0].fontName; });
    step([&] {
        ws.mblnAutoQuote = autoQuote;
        ws.mstrComments = comments;
        ws.mblnAutoDate = autoDate;
        ws.mstrDateField = dateField;
        ws.mstrPicturePath = mstrPicturePath;
        ws.mblnPictureLeft = pictureLeft;
        ws.mblnPictureVisible = showPicture;
    });
    // The editor already holds the decoded picture: the worksheet takes what
    // the preview shows instead of reading the file again. A missing file
    // keeps the worksheet's picture, as loading it would.
    step([&] {
        // An empty path counts as not missing, so the held picture, which may be the built-in one,
        // is used.
        const bool missing = !mstrPicturePath.isEmpty() && !QFileInfo(mstrPicturePath).isFile();
        if (!missing && picture)
            ws.imgPicture.picture = picture;
        SetupWorksheetPicture(ws, QString());
    });
    step([&] { SetupWorksheetHeader(ws); });
    step([&] { SetupWorksheetFooter(ws); });
    step([&] { AdjustLayout(ws); });
}

// Lays out the private page only; the worksheet itself is never touched here. The notice always
// gets its fixed size and is always shown.
void HeaderFooterModel::LayoutPreview()
{
    Worksheet &ws = *mPage;
    auto &header = ws.lblHeaderTextFields;
    for (int i = 0; i < kHeaderFieldCount; ++i) {
        header[i].setFontName(fields[i].fontName);
        header[i].setFontSize(WorksheetFontSize(fields[i].size));
        header[i].visible = fields[i].visible;
        header[i].setCaption(fields[i].caption);
    }
    auto &footer = ws.lblFooterTextFields;
    footer[0].setFontName(fields[kNoticeField].fontName);
    footer[0].setFontSize(kFooterNoticeFontSize);
    footer[0].visible = true;
    footer[0].setCaption(fields[kNoticeField].caption);
    footer[1].setFontName(fields[kNumberField].fontName);
    footer[1].setFontSize(WorksheetFontSize(fields[kNumberField].size));
    footer[1].visible = fields[kNumberField].visible;
    footer[1].setCaption(fields[kNumberField].caption);

    // The page layout reads the side and visibility from the defaults, which
    // the editor's picture controls keep in step.
    WorksheetDefaults().PictureVisible = showPicture;
    WorksheetDefaults().PictureLeft = pictureLeft;
    // With no picture held, the built-in picture is drawn.
    ws.imgPicture.picture = picture ? picture : BuiltInHeaderPicture();
    SetupWorksheetPicture(ws, QString());
    SetupWorksheetHeader(ws);
    SetupWorksheetFooter(ws);
}

const Worksheet &HeaderFooterModel::previewPage() const
{
    return *mPage;
}

// Gives the field's rectangle in page units. It returns nothing for indexes outside the preview's
// fields or for hidden fields.
std::optional<QRectF> HeaderFooterModel::fieldRect(int field) const
{
    if (field < 0 || field >= kPreviewFieldCount || !fields[field].visible)
        return std::nullopt;
    const PageLabel &l = field < kHeaderFieldCount ? mPage->lblHeaderTextFields[field]
                         : field == kNoticeField   ? mPage->lblFooterTextFields[0]
                                                   : mPage->lblFooterTextFields[1];
    QRectF r = l.rect();
    if (l.caption().isEmpty()) {
        // An empty field stays a small grey box (6 preview points) that can be clicked again.
        r.setWidth(6 * kTwipsPerPoint / kPreviewScale);
        if (r.height() <= 0)
            r.setHeight(LineHeight(l.font()));
    }
    return r;
}

bool HeaderFooterModel::fieldWraps(int field) const
{
    // Only a header field whose label wraps counts; the footer fields never do.
    return field >= 0 && field < kHeaderFieldCount && mPage->lblHeaderTextFields[field].wordWrap();
}

// Searches from the last field down, so where two fields overlap, the later one wins.
std::optional<int> HeaderFooterModel::fieldAt(QPointF p) const
{
    // Later fields lie over earlier ones where they meet; the footer fields
    // never meet the header's.
    for (int i = kPreviewFieldCount - 1; i >= 0; --i) {
        if (const std::optional<QRectF> r = fieldRect(i); r && r->contains(p))
            return i;
    }
    return std::nullopt;
}

void HeaderFooterModel::PaintSurface(QPainter &painter, const QRectF &area) const
{
    painter.save();
    // Fills and clips in surface pixels, then shifts the painter so that the area's top-left
    // corner lands at the surface origin.
    painter.fillRect(QRectF(QPointF(0, 0), area.size() * kPreviewScale), Qt::white);
    painter.setClipRect(QRectF(QPointF(0, 0), area.size() * kPreviewScale), Qt::IntersectClip);
    painter.translate(-area.topLeft() * kPreviewScale);
    PagePaintOptions options;
    options.scale = kPreviewScale;
    options.fillBackground = false;
    options.drawMap = false;
    PaintPage(painter, *mPage, options);
    const QColor grey(224, 224, 224);
    // Only empty fields get the grey box. Fields with text are drawn by PaintPage.
    for (int i = 0; i < kPreviewFieldCount; ++i) {
        if (!fields[i].caption.isEmpty())
            continue;
        if (const std::optional<QRectF> r = fieldRect(i)) {
            const QRectF s(r->topLeft() * kPreviewScale, r->size() * kPreviewScale);
            if (s.intersects(QRectF(area.topLeft() * kPreviewScale, area.size() * kPreviewScale)))
                painter.fillRect(s, grey);
        }
    }
    painter.restore();
}

} // namespace kartavel
