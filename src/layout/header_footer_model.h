#pragma once
// What the header and footer editor edits, without any widget: the nine
// preview fields, the font, the picture, the automatic date and riddle, the
// font size tables, saving the state as the defaults for new worksheets and
// applying it to the active worksheet.
//
// The preview is a real page: `LayoutPreview` fills a portrait worksheet from
// the state and lays it out with the page's own picture, header and footer
// layout, and the editor draws that page with the page painter. So the
// preview shows the header exactly as a new worksheet shows and prints it.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "worksheet/page_elements.h"

class QPainter;

namespace kartavel {

class Worksheet;

// The preview shows the page one and a half times as large as the screen's page.
inline constexpr double kPreviewScale = 1.5;

// Worksheet size (points on the screen's page) → preview size, and back.
float PreviewFontSize(float worksheetSize);
float WorksheetFontSize(float previewSize);

// The font size menu: the printed size named, and the preview size it sets.
struct FontSizeMenuEntry {
    const char *caption;
    float previewSize;
};
const std::array<FontSizeMenuEntry, 10> &FontSizeMenu();
// The menu entry whose preview size equals `previewSize`, if any.
std::optional<int> CheckedFontSizeEntry(float previewSize);

// Preview fields: 0-6 are header fields 0-6, 7 the footer notice text, 8 the
// worksheet number field ("Field 5").
inline constexpr int kPreviewFieldCount = 9;
inline constexpr int kNoticeField = 7;
inline constexpr int kNumberField = 8;

struct PreviewField {
    QString caption;
    QString fontName = QStringLiteral("Arial");
    float size = 9; // preview size
    bool visible = true;
};

// The page areas the two preview surfaces show (twips on the screen's page).
QRectF HeaderPreviewArea();
QRectF FooterPreviewArea();
// Their sizes in points (1.5 × the page area).
inline constexpr double kHeaderSurfaceWidth = 378.75;
inline constexpr double kHeaderSurfaceHeight = 105.75;
inline constexpr double kFooterSurfaceHeight = 14.25;

class HeaderFooterModel {
public:
    HeaderFooterModel();
    ~HeaderFooterModel();

    std::array<PreviewField, kPreviewFieldCount> fields;
    QString font = QStringLiteral("Arial");
    bool showPicture = false;
    bool pictureLeft = false;
    // Full path of the picture shown; empty for the built-in picture.
    QString mstrPicturePath;
    std::shared_ptr<const PagePicture> picture;
    bool autoDate = false;
    QString dateField = QStringLiteral("Field 2");
    bool autoQuote = true;
    QString comments = QStringLiteral("Riddle");

    // Fills the state from the stored defaults (QueryRegistryWorksheet),
    // draws a riddle and stamps the date when they are automatic. A stored
    // picture that is missing shows its message; the path is kept.
    void LoadDefaults();

    // The one font of all fields.
    void setFont(const QString &name);
    // Show Picture and Left/Right also set the in-memory defaults at once, so
    // that applying lays the worksheet out with them.
    void setShowPicture(bool show);
    void setPictureLeft(bool left);
    void setPicture(const QString &path, std::shared_ptr<const PagePicture> picture);
    // Today's date into the field that the date field list names.
    void StampPreviewDate();
    // A new riddle, quotation or custom entry into field 5 by `comments`.
    void GenerateQuotation();
    // Field i's text as the teacher types it: one paragraph.
    void setCaption(int field, const QString &text);

    // The stored defaults for new worksheets (settings store).
    void SaveDefaults() const;
    // Copies the state into the active worksheet and lays it out again, as
    // one undo step of that worksheet; nothing happens when no worksheet is
    // open or `applyToWorksheet` is off (only the defaults change then).
    void ApplyToWorksheet() const;
    bool applyToWorksheet = true;
    // Empty when the header leaves the map at least its smallest height on
    // a new page and on the worksheet it applies to (with that worksheet's
    // place names list); else the one message saying what to shorten. A
    // worksheet already that crowded may keep a header that is no longer.
    QString HeaderTooLongMessage();
    // The name of the worksheet that applying changes, as its window shows
    // it; empty when none is open.
    static QString TargetWorksheetName();

    // The page the preview shows, laid out from the state.
    void LayoutPreview();
    const Worksheet &previewPage() const;
    // A preview field's area on the page (twips), with room for an empty
    // field's grey box; an invisible field has none.
    std::optional<QRectF> fieldRect(int field) const;
    // Whether the field's text wraps at its width on the page (the title,
    // the riddle or quotation, the instructions).
    bool fieldWraps(int field) const;
    // The preview field at a page point, if any (the notice text included).
    std::optional<int> fieldAt(QPointF pagePoint) const;
    // Draws one surface (page area `area`) onto a painter whose units are
    // twips of the preview, i.e. 1.5 × the page.
    void PaintSurface(QPainter &painter, const QRectF &area) const;

private:
    void ApplyState(Worksheet &ws) const;

    std::unique_ptr<Worksheet> mPage;
};

// A date field name → preview field index ("Field 1" … "Field 4" → 0-3,
// "Field 5" → 8); none for any other text.
std::optional<int> PreviewFieldForDate(const QString &dateField);

} // namespace kartavel
