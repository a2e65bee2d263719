#pragma once
// The elements of a worksheet page as plain objects: what the page widget
// paints, the layout moves, the worksheet file stores and printing draws.
// Geometry is in twips on the on-screen page, measured from the page's
// top-left corner; font sizes are points on that page.
#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

#include "worksheet/page_text.h"

class QPainter;

namespace kartavel {

// A colour reference: red in the low byte, blue in the third.
using ColorRef = quint32;
// The page prints at twice its size on the screen: every position and font doubles.
inline constexpr double kPrintedScale = 2.0;

inline constexpr ColorRef kBlack = 0x000000;
inline constexpr ColorRef kWhite = 0xFFFFFF;
inline constexpr ColorRef kPureRed = 0x0000FF;
inline constexpr ColorRef kAnswerKeyRed = 0x0000C0; // red 192
inline constexpr ColorRef RGBRef(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
QColor ToQColor(ColorRef c);

enum class Alignment { Left, Right, Center };

// A rectangular area with a place on its parent: the window's panels.
struct PanelGeometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;
    QRectF rect() const { return {left, top, width, height}; }
};

// A text label. An auto-sized label follows its text: without word wrap its
// width and height fit the caption; with word wrap its width stays and its
// height fits the wrapped lines. Setting caption, font or width re-measures.
class PageLabel {
public:
    PageLabel() = default;
    PageLabel(QString caption, PageFont font, bool wordWrap, double width = 0);

    const QString &caption() const { return mCaption; }
    void setCaption(const QString &caption);
    const PageFont &font() const { return mFont; }
    void setFont(const PageFont &font);
    void setFontName(const QString &name);
    void setFontSize(double size);
    void setBold(bool bold);
    void setItalic(bool italic);

    double left = 0;
    double top = 0;
    double width() const { return mWidth; }
    double height() const { return mHeight; }
    void setWidth(double width);
    void setHeight(double height) { mHeight = height; }
    double right() const { return left + mWidth; }
    double bottom() const { return top + mHeight; }
    QRectF rect() const { return {left, top, mWidth, mHeight}; }

    bool wordWrap() const { return mWordWrap; }
    void setWordWrap(bool wrap);
    bool autoSize() const { return mAutoSize; }
    void setAutoSize(bool autoSize);
    // A single-line label longer than `width` (> 0) shows its caption cut
    // with an ellipsis at that width; 0 shows it whole. The caption stays.
    double elideWidth() const { return mElideWidth; }
    void setElideWidth(double width);

    bool visible = true;
    QString tag;
    ColorRef foreColor = kBlack;
    bool transparent = true;
    bool border = false;
    Alignment alignment = Alignment::Left;

    // The lines the label shows: its caption broken at its width when it
    // wraps, else at its own line breaks.
    QStringList lines() const;

private:
    void measure();

    QString mCaption;
    PageFont mFont;
    double mWidth = 0;
    double mHeight = 0;
    bool mWordWrap = false;
    bool mAutoSize = true;
    double mElideWidth = 0;
};

struct PageLine {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    bool visible = true;
    ColorRef color = kBlack;
    QString tag;
};

// A locked, borderless multi-line text box. Its text holds hard line breaks
// (CR LF) and is drawn line by line exactly as stored.
struct PageTextBox {
    QString text;
    PageFont font;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = false;
    QString tag;
    ColorRef foreColor = kBlack;
    ColorRef backColor = kWhite;
    bool border = false;
    bool multiLine = true;
    bool locked = true;
    QRectF rect() const { return {left, top, width, height}; }
};

// Picture data shown by an image element: a decoded bitmap or a vector
// drawing, with its natural size in twips.
class PagePicture {
public:
    using Painter = std::function<void(QPainter &, const QRectF &)>;

    static std::shared_ptr<const PagePicture> fromImage(const QImage &image, double twipsPerPixel = 15.0);
    static std::shared_ptr<const PagePicture> fromDrawing(QSizeF naturalSize, Painter painter);

    QSizeF naturalSize() const { return mNaturalSize; }
    void paint(QPainter &painter, const QRectF &target) const;
    bool isVector() const { return bool(mPainter); }

private:
    QSizeF mNaturalSize;
    std::shared_ptr<const QImage> mImage;
    Painter mPainter;
};

// An image inside a container, stretched to its own size.
struct PageImage {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;
    bool stretch = true;
    std::shared_ptr<const PagePicture> picture;
};

} // namespace kartavel
