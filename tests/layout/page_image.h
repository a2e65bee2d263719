#pragma once
// The page of a worksheet drawn into an image at its printed size (twice the
// screen page) at 96 dots per inch, and where its control images live.
#include <QImage>
#include <QPainter>
#include <cmath>

#include "layout/page_painter.h"
#include "test_support.h"
#include "worksheet/worksheet.h"

namespace kartavel::test {

inline constexpr double kPageImageScale = 2.0;
inline constexpr double kPageImageDpi = 96.0;

inline QImage RenderPage(const Worksheet &ws)
{
    const double k = kPageImageScale * kPageImageDpi / kTwipsPerInch;
    QImage image(int(std::ceil(ws.picWorksheet.width * k)), int(std::ceil(ws.picWorksheet.height * k)),
                 QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    QPainter p(&image);
    p.scale(kPageImageDpi / kTwipsPerInch, kPageImageDpi / kTwipsPerInch);
    PagePaintOptions options;
    options.scale = kPageImageScale;
    PaintPage(p, ws, options);
    return image;
}

inline QString LayoutControlPath(const QString &name)
{
    return SourceDir() + QStringLiteral("/tests/layout/control/") + name + QStringLiteral(".png");
}

} // namespace kartavel::test
