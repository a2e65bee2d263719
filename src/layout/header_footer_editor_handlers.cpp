// The header and footer editor's handlers: the preview kept in step with the
// options, the in-place editing of fields, Apply and OK.
#include "layout/header_footer_editor.h"

#include "help/help_system.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>

#include "content/custom_quote_editor.h"
#include "layout/picture_chooser.h"
#include "settings/worksheet_defaults.h"
#include "util/error_reporting.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

#include "layout/header_footer_editor_util.h"

namespace kartavel {

using header_footer::Pt;

// Lays the model's fields out on the preview page, moves the tip, repaints both surfaces, and then
// moves any open edit box. The box has to move last, because placeEditBox reads the field's
// rectangle from the page that was just laid out, and a caption that grew may have moved or
// resized it.
void frmHeaderFooter::refresh()
{
    mModel.LayoutPreview();
    placeTip();
    picHeader->update();
    picFooter->update();
    for (InPlaceEdit *box : {txtEdit, txtEdit2}) {
        if (box->isVisible())
            placeEditBox(box);
    }
}

// Header, footer and resize requests all rebuild the whole preview, because one layout pass covers
// both surfaces.
void frmHeaderFooter::LayoutHeaderPreview()
{
    refresh();
}

void frmHeaderFooter::LayoutFooterPreview()
{
    refresh();
}

void frmHeaderFooter::ResizePicture()
{
    refresh();
}

// Both coordinates are in pixels on the header surface.
void frmHeaderFooter::placeTip()
{
    // Beside the picture: over the text column, near the bottom of the surface.
    const int x = mModel.showPicture && mModel.pictureLeft ? Pt(this, 148) : 0;
    // The tip sits 2 points above the bottom of the header surface. When the picture is shown on
    // the left, the tip starts 148 points across, which is 197 pixels at 96 logical DPI (148 × 96
    // / 72 = 197.33, rounded); otherwise it starts at the left edge.
    lblTip->move(x, picHeader->height() - lblTip->height() - Pt(this, 2));
}

// Writes today's date into the field that dateField names. If dateField names no field, the
// captions stay as they are, but the preview is still laid out again.
void frmHeaderFooter::StampPreviewDate()
{
    mModel.StampPreviewDate();
    refresh();
}

// Closes any open edit box first. The tab's option button is checked only when it is not checked
// already, so a call that came from that button leaves it untouched.
void frmHeaderFooter::SelectTab(int tab)
{
    HideEditBoxes();
    fraTabsStack->setCurrentIndex(tab);
    if (!optTabs[tab]->isChecked())
        optTabs[tab]->setChecked(true);
}

// Opens the in-place box over a preview field. The notice field and indexes outside the preview's
// fields are ignored.
void frmHeaderFooter::EditField(int field)
{
    if (field == kNoticeField || field < 0 || field >= kPreviewFieldCount)
        return;
    HideEditBoxes();
    // The number field lies on the footer surface and gets the second box; every header field
    // shares txtEdit.
    InPlaceEdit *box = field == kNumberField ? txtEdit2 : txtEdit;
    // The box's field is what placeEditBox and editChanged read. mCurrentField is also the field
    // the font-size menu changes.
    box->field = field;
    mCurrentField = field;
    const PreviewField &f = mModel.fields[field];
    QFont font(f.fontName);
    // The preview size goes back through WorksheetFontSize and is then scaled by kPreviewScale, so
    // the typed text matches what the surface draws.
    font.setPointSizeF(WorksheetFontSize(f.size) * kPreviewScale);
    // In the box, field 4 is set bold and field 5 italic.
    font.setBold(field == 4);
    font.setItalic(field == 5);
    box->setFont(font);
    // A field that wraps on the page wraps in the box at the same width, so
    // a long title is typed in its lines instead of running out of sight.
    box->setLineWrapMode(mModel.fieldWraps(field) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    {
        // Loading the caption with signals blocked keeps this initial text from going back through
        // editChanged as if it had been typed.
        const QSignalBlocker block(box);
        box->setPlainText(f.caption);
    }
    // The box is placed before it is shown, so it never appears at its old position.
    placeEditBox(box);
    box->show();
    box->raise();
    box->setFocus(Qt::MouseFocusReason);
    box->moveCursor(QTextCursor::Start);
}

// Maps the field's page rectangle onto the surface that holds it. The result is the box's geometry
// in that surface's pixels.
void frmHeaderFooter::placeEditBox(InPlaceEdit *box)
{
    const int field = box->field;
    const std::optional<QRectF> page = mModel.fieldRect(field);
    // A hidden or out-of-range field has no rectangle, so the box is closed. This happens, for
    // example, when its checkbox is cleared while it is being edited.
    if (!page) {
        box->hide();
        return;
    }
    PreviewSurface *surface = field == kNumberField ? picFooter : picHeader;
    QRect r = surface->toWidget(*page).toAlignedRect();
    // One-line fields get a little room to type into, within the preview.
    if (!mModel.fieldWraps(field))
        r.setWidth(std::min(r.width() + Pt(this, 9), surface->width() - r.left()));
    // The box is at least one line of its font tall, so an empty field still has room to type in.
    r.setHeight(std::max(r.height(), QFontMetrics(box->font()).height()));
    box->setGeometry(r);
}

// A box with a negative field is bound to no field, so its text is ignored. Otherwise each change
// passes the whole text to the model, which turns line breaks into blanks, and relays out the
// page.
void frmHeaderFooter::editChanged(InPlaceEdit *box)
{
    if (box->field < 0)
        return;
    mModel.setCaption(box->field, box->toPlainText());
    refresh();
}

void frmHeaderFooter::HideEditBoxes()
{
    txtEdit->hide();
    txtEdit2->hide();
}

// Clears every check mark and then checks the entry whose preview size equals the field's exactly.
// A size not in the menu leaves no entry checked.
void frmHeaderFooter::ShowFontSizeMenu(int field, QPoint globalPos)
{
    HideEditBoxes();
    // The notice text keeps its fixed size on the page, so it has no menu.
    if (field < 0 || field >= kPreviewFieldCount || field == kNoticeField)
        return;
    mCurrentField = field;
    for (QAction *a : mnuFontSize)
        a->setChecked(false);
    if (const std::optional<int> k = CheckedFontSizeEntry(mModel.fields[field].size))
        mnuFontSize[*k]->setChecked(true);
    Popup->popup(globalPos);
}

// Acts on mCurrentField, which EditField or ShowFontSizeMenu set last. The entry's preview size
// replaces the field's size directly.
void frmHeaderFooter::ChooseFontSize(int entry)
{
    if (mCurrentField < 0 || entry < 0 || entry >= int(FontSizeMenu().size()))
        return;
    mModel.fields[mCurrentField].size = FontSizeMenu()[entry].previewSize;
    for (QAction *a : mnuFontSize)
        a->setChecked(false);
    refresh();
}

// Returns false, and changes neither the worksheet nor the defaults, when the header is too long.
// The check itself lays out the preview and may try the header on the open worksheet, then put it
// back.
bool frmHeaderFooter::Apply()
{
    // A header that would squeeze the map changes nothing: the teacher
    // shortens it here, where it is being typed.
    if (const QString tooLong = mModel.HeaderTooLongMessage(); !tooLong.isEmpty()) {
        ShowMessageBox(tooLong, box::kOkOnly | box::kExclamation, kAppTitle);
        return false;
    }
    // The stored copies move to the newly saved values, so that done() restores these values and
    // not the ones the dialog opened with.
    if (mSaveAsDefaults) {
        mModel.SaveDefaults();
        mStoredPictureVisible = mModel.showPicture;
        mStoredPictureLeft = mModel.pictureLeft;
        mStoredFont = mModel.fields[0].fontName;
    }
    // ApplyToWorksheet returns at once unless applyToWorksheet is set and a worksheet is open. The
    // callback below is run only under the same conditions.
    mModel.ApplyToWorksheet();
    if (mModel.applyToWorksheet && worksheetApplied && gfrmActiveWorksheet())
        worksheetApplied();
    return true;
}

// Picks one of four texts from three things: whether a worksheet is open, the apply checkbox, and
// mSaveAsDefaults.
void frmHeaderFooter::showApplyTarget()
{
    const QString name = HeaderFooterModel::TargetWorksheetName();
    if (name.isEmpty())
        lblApplyTarget->setText(QStringLiteral(
            "No worksheet is open: OK and Apply change only the defaults for new worksheets."));
    else if (chkApplyToWorksheet->isChecked() && mSaveAsDefaults)
        lblApplyTarget->setText(
            QStringLiteral("OK and Apply change the worksheet \"%1\" (Undo takes it back) "
                           "and the defaults for new worksheets.")
                .arg(name));
    else if (chkApplyToWorksheet->isChecked())
        lblApplyTarget->setText(
            QStringLiteral("OK and Apply change the worksheet \"%1\" (Undo takes it back); "
                           "new worksheets keep their defaults.")
                .arg(name));
    else
        lblApplyTarget->setText(QStringLiteral("OK and Apply change only the defaults for new worksheets; "
                                               "\"%1\" keeps its header and footer.")
                                    .arg(name));
}

void frmHeaderFooter::done(int result)
{
    // What was not stored as the defaults (left without applying, or applied
    // to the worksheet only): the picture settings and the font the preview
    // changed in memory go back to what is stored, so no later layout picks
    // them up.
    WorksheetDefaults().PictureVisible = mStoredPictureVisible;
    // These run before QDialog::done for every result, OK or Cancel alike.
    WorksheetDefaults().PictureLeft = mStoredPictureLeft;
    WorksheetDefaults().Font = mStoredFont;
    QDialog::done(result);
}

// Checkbox 7 stands for the number field; every other checkbox index is the field's own index.
// While the form loads, the handler only closes the edit boxes.
void frmHeaderFooter::chkFields_Click(int box)
{
    HideEditBoxes();
    if (gblnFormLoading())
        return;
    const int field = box == 7 ? kNumberField : box;
    mModel.fields[field].visible = chkFields[box]->isChecked();
    refresh();
}

// The chosen font goes to every field, the notice and number fields included.
void frmHeaderFooter::cboFonts_Changed()
{
    HideEditBoxes();
    if (gblnFormLoading())
        return;
    mModel.setFont(cboFonts->currentText());
    refresh();
}

void frmHeaderFooter::chkPicture_Click()
{
    HideEditBoxes();
    const bool show = chkPicture->isChecked();
    // The alignment buttons and the load button follow the checkbox even while the form loads.
    for (QWidget *w : {static_cast<QWidget *>(optAlignPicture[0]), static_cast<QWidget *>(optAlignPicture[1]),
                       static_cast<QWidget *>(cmdLoadPicture)})
        w->setEnabled(show);
    // The model is updated even while the form loads; setShowPicture also writes the value into
    // WorksheetDefaults. Only the repaint waits.
    mModel.setShowPicture(show);
    if (!gblnFormLoading())
        refresh();
}

void frmHeaderFooter::optAlignPicture_Click(int side)
{
    HideEditBoxes();
    // Side 0 is the left side.
    mModel.setPictureLeft(side == 0);
    if (!gblnFormLoading())
        refresh();
}

void frmHeaderFooter::chkAutoDate_Click()
{
    HideEditBoxes();
    // The date is stamped only when the checkbox is turned on. Turning it off leaves the date
    // already in the field.
    cboDate->setEnabled(chkAutoDate->isChecked());
    mModel.autoDate = chkAutoDate->isChecked();
    if (!gblnFormLoading() && mModel.autoDate)
        StampPreviewDate();
}

void frmHeaderFooter::cboDate_Changed()
{
    HideEditBoxes();
    if (gblnFormLoading())
        return;
    mModel.dateField = cboDate->currentText();
    StampPreviewDate();
}

// Changing the source draws a new text straight away and replaces field 5's caption.
void frmHeaderFooter::cboQuotation_Changed()
{
    HideEditBoxes();
    if (gblnFormLoading())
        return;
    mModel.comments = cboQuotation->currentText();
    mModel.GenerateQuotation();
    refresh();
}

// Draws a new text even when the source has not changed, so the button gives a fresh one each
// time.
void frmHeaderFooter::cmdGenerateQuotation_Click()
{
    HideEditBoxes();
    mModel.comments = cboQuotation->currentText();
    mModel.GenerateQuotation();
    refresh();
}

void frmHeaderFooter::cmdLoadPicture_Click()
{
    HideEditBoxes();
    // Nothing happens when no chooser callback is set; the custom editor at 313 works the same
    // way.
    if (openPictureChooser)
        openPictureChooser(*this);
}

void frmHeaderFooter::cmdCustom_Click()
{
    HideEditBoxes();
    if (openCustomEditor)
        openCustomEditor(*this);
}

} // namespace kartavel
