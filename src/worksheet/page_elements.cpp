/*
 * Converts colour references to QColor, keeps label sizes in step with their text, and paints
 * picture elements. Each PageLabel setter that can change the text's extent calls measure, which
 * only sizes the label when auto size is on, so hand-set sizes stay otherwise. PagePicture is
 * built only through its factories and holds either a paint callback or a shared image; paint
 * prefers the callback and draws nothing for a null image.
 */
#include "worksheet/page_elements.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kartavel {

QColor ToQColor(ColorRef c)
{
    // Example: kAnswerKeyRed 0x0000C0 gives red 192, green 0 and blue 0.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

PageLabel::PageLabel(QString caption, PageFont font, bool wordWrap, double width)
    : mCaption(std::move(caption)), mFont(std::move(font)), mWidth(width), mWordWrap(wordWrap)
{
    measure();
}

void PageLabel::setCaption(const QString &caption)
{
    mCaption = caption;
    measure();
}

void PageLabel::setFont(const PageFont &font)
{
    mFont = font;
    measure();
}

void PageLabel::setFontName(const QString &name)
{
    mFont.name = name;
    measure();
}

void PageLabel::setFontSize(double size)
{
    mFont.size = size;
    measure();
}

void PageLabel::setBold(bool bold)
{
    mFont.bold = bold;
    measure();
}

void PageLabel::setItalic(bool italic)
{
    mFont.italic = italic;
    measure();
}

void PageLabel::setWidth(double width)
{
    // Only a wrapping label's height depends on its width; an unwrapped auto-sized label
    // overwrites its width when measured.
    mWidth = width;
    if (mWordWrap)
        measure();
}

void PageLabel::setWordWrap(bool wrap)
{
    mWordWrap = wrap;
    measure();
}

void PageLabel::setAutoSize(bool autoSize)
{
    mAutoSize = autoSize;
    measure();
}

void PageLabel::setElideWidth(double width)
{
    mElideWidth = std::max(0.0, width);
    measure();
}

QStringList PageLabel::lines() const
{
    // Wrapped lines come from breaking at the label's width and are never elided; elision applies
    // only to unwrapped lines.
    if (mWordWrap)
        return BreakLines(mCaption, mFont, mWidth);
    QStringList out = Paragraphs(mCaption);
    if (mElideWidth > 0) {
        for (QString &line : out)
            line = ElideText(line, mFont, mElideWidth);
    }
    return out;
}

// Sizes are whole twips, rounded up so that the text always fits.
void PageLabel::measure()
{
    if (!mAutoSize)
        return;
    if (mWordWrap) {
        // With word wrap the width stays as set and only the height follows the line count.
        mHeight = std::ceil(TextHeight(int(lines().size()), mFont));
    } else {
        const QSizeF size = UnwrappedTextSize(mCaption, mFont);
        // Example: text 150.2 wide gives width 100 with elide width 100, and 151 with elide width
        // 0.
        mWidth = std::ceil(mElideWidth > 0 ? std::min(size.width(), mElideWidth) : size.width());
        mHeight = std::ceil(size.height());
    }
}

std::shared_ptr<const PagePicture> PagePicture::fromImage(const QImage &image, double twipsPerPixel)
{
    auto p = std::make_shared<PagePicture>();
    p->mImage = std::make_shared<const QImage>(image);
    // Example: a 200-pixel-wide image at the default 15 twips per pixel is 3000 twips wide.
    p->mNaturalSize = QSizeF(image.width() * twipsPerPixel, image.height() * twipsPerPixel);
    return p;
}

std::shared_ptr<const PagePicture> PagePicture::fromDrawing(QSizeF naturalSize, Painter painter)
{
    auto p = std::make_shared<PagePicture>();
    p->mNaturalSize = naturalSize;
    p->mPainter = std::move(painter);
    return p;
}

void PagePicture::paint(QPainter &painter, const QRectF &target) const
{
    if (mPainter) {
        // Save and restore keep any state changed by the callback, or the smoothing hint below,
        // from reaching later drawing.
        painter.save();
        mPainter(painter, target);
        painter.restore();
    } else if (mImage && !mImage->isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *mImage);
        painter.restore();
    }
}

} // namespace kartavel
