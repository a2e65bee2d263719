// The header and footer editor's preview: the surface that draws the page's
// header or footer and takes clicks and keys, and the in-place text box.
#include "layout/header_footer_editor.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>
#include <QtMath>

#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
// Background of the in-place text box, so the field being typed in stands apart from the page.
const QColor kEditGrey(224, 224, 224);
} // namespace

// --- PreviewSurface ---------------------------------------------------------

PreviewSurface::PreviewSurface(HeaderFooterModel &model, QRectF pageArea, QWidget *parent)
    : QWidget(parent), mModel(model), mArea(pageArea)
{
    // Fixed at the hint, so the surface always shows exactly its page area at 1.5 times, rounded
    // up to whole pixels.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
}

double PreviewSurface::pixelsPerTwip() const
{
    // Logical DPI over twips per inch; the same factor serves both axes. At 96 dpi, 96 / 1440 ≈
    // 0.0667 pixels per twip.
    return logicalDpiX() / kTwipsPerInch;
}

QSize PreviewSurface::sizeHint() const
{
    const double k = kPreviewScale * pixelsPerTwip();
    return QSize(qCeil(mArea.width() * k), qCeil(mArea.height() * k));
}

QPointF PreviewSurface::toPage(QPointF p) const
{
    // The inverse of toWidget: divide out the scale, then shift by the area's top-left into page
    // twips.
    return mArea.topLeft() + p / (kPreviewScale * pixelsPerTwip());
}

QRectF PreviewSurface::toWidget(const QRectF &r) const
{
    const double k = kPreviewScale * pixelsPerTwip();
    return {(r.topLeft() - mArea.topLeft()) * k, r.size() * k};
}

void PreviewSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.save();
    // Only pixels per twip is applied here, because PaintSurface draws in twips of the preview.
    // Save and restore bring the painter back to widget pixels for the focus rectangle.
    p.scale(pixelsPerTwip(), pixelsPerTwip());
    mModel.PaintSurface(p, mArea);
    p.restore();
    // The dotted rectangle appears only while the surface has focus and the keyboard field still
    // has an area.
    if (hasFocus() && mKeyboardField >= 0) {
        if (const std::optional<QRectF> r = mModel.fieldRect(mKeyboardField)) {
            QPen pen(palette().color(QPalette::Highlight));
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Grows the rectangle one pixel up and to the left, outside the field's grey box.
            p.drawRect(toWidget(*r).adjusted(-1, -1, 0, 0));
        }
    }
}

namespace {
bool OnPicture(const HeaderFooterModel &model, QPointF pagePoint)
{
    const PanelGeometry &box = model.previewPage().picImageContainer;
    // Only when the picture is shown and its box is visible and contains the page point.
    return model.showPicture && box.visible && box.rect().contains(pagePoint);
}
} // namespace

void PreviewSurface::mousePressEvent(QMouseEvent *event)
{
    // Any button on a field, the notice text included, also makes it the keyboard field, so arrow
    // keys continue from there; the picture answers only the left button.
    const QPointF at = toPage(event->position());
    if (const std::optional<int> field = mModel.fieldAt(at)) {
        mKeyboardField = *field;
        Q_EMIT fieldClicked(*field, event->button(), event->globalPosition().toPoint());
    } else if (event->button() == Qt::LeftButton && OnPicture(mModel, at)) {
        Q_EMIT pictureClicked();
    }
}

bool PreviewSurface::event(QEvent *event)
{
    // The tip says what a click does where the mouse is.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QPointF at = toPage(help->pos());
        QString tip;
        // value_or folds "no field" into the notice field, so neither gets the font size tip and
        // both fall through to the picture test.
        if (mModel.fieldAt(at).value_or(kNoticeField) != kNoticeField)
            tip = QStringLiteral("Right click to change font size.");
        else if (OnPicture(mModel, at))
            tip = QStringLiteral("Click here to change the picture.");
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Returning true marks the tip as handled, so the base class shows none of its own.
        return true;
    }
    return QWidget::event(event);
}

void PreviewSurface::stepKeyboardField(int direction)
{
    const qsizetype n = mKeyboardFields.size();
    qsizetype at = mKeyboardFields.indexOf(mKeyboardField);
    for (qsizetype tries = 0; tries < n; ++tries) {
        // A field not in the list starts the walk at the first entry going forward or the last
        // going back; after that the walk wraps, e.g. n = 4, at 0, direction −1 → 3. Fields
        // without an area are skipped, and after n tries with none found the choice becomes −1.
        at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
        if (mModel.fieldRect(mKeyboardFields[at])) {
            mKeyboardField = mKeyboardFields[at];
            update();
            return;
        }
    }
    mKeyboardField = -1;
    update();
}

void PreviewSurface::keyPressEvent(QKeyEvent *event)
{
    // Emits as a click at the field's centre in global coordinates, so the editor handles keys and
    // mouse the same way; nothing is sent when the field has no area.
    const auto fire = [this](Qt::MouseButton button) {
        if (const std::optional<QRectF> r = mModel.fieldRect(mKeyboardField))
            Q_EMIT fieldClicked(mKeyboardField, button, mapToGlobal(toWidget(*r).center().toPoint()));
    };
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: stepKeyboardField(-1); return;
    case Qt::Key_Right:
    case Qt::Key_Down: stepKeyboardField(1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Enter and F2 act as a left click; Menu and Shift+F10 act as a right click.
    case Qt::Key_F2: fire(Qt::LeftButton); return;
    case Qt::Key_Menu: fire(Qt::RightButton); return;
    case Qt::Key_F10:
        if (event->modifiers() & Qt::ShiftModifier) {
            fire(Qt::RightButton);
            return;
        }
        break;
    default: break;
    }
    // Other keys, plain F10 included, go to the base class.
    QWidget::keyPressEvent(event);
}

void PreviewSurface::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // A remembered field that has since lost its area is replaced by the first field that has one.
    if (!mModel.fieldRect(mKeyboardField))
        stepKeyboardField(1);
    update();
}

void PreviewSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Repaints so the focus rectangle disappears.
    update();
}

// --- InPlaceEdit -------------------------------------------------------------

InPlaceEdit::InPlaceEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // Borderless, with no scroll bars and no document margin; Tab moves the focus instead of
    // typing a tab. The box starts hidden.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kEditGrey);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    document()->setDocumentMargin(0);
    setTabChangesFocus(true);
    hide();
}

void InPlaceEdit::keyPressEvent(QKeyEvent *event)
{
    // A field's text is one paragraph.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        (event->modifiers() & Qt::ControlModifier && event->key() == Qt::Key_J))
        return;
    if (event->key() == Qt::Key_Escape) {
        // Back to the preview, on the field just edited.
        hide();
        parentWidget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InPlaceEdit::focusOutEvent(QFocusEvent *event)
{
    // The base handler runs before the box hides.
    QPlainTextEdit::focusOutEvent(event);
    // The font size menu takes the focus for a moment; it hides the box itself.
    if (event->reason() != Qt::PopupFocusReason)
        hide();
}

void InPlaceEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The standard context menu never opens; the editor gets the global position instead.
    Q_EMIT rightClicked(event->globalPos());
}

void InPlaceEdit::insertFromMimeData(const QMimeData *source)
{
    QString text = source->text();
    // CR LF is replaced first, so a Windows line end becomes one space rather than two: "a\r\nb" →
    // "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar(u'\r'), QChar(u' '));
    text.replace(QChar(u'\n'), QChar(u' '));
    insertPlainText(text);
}

} // namespace kartavel
