#include "layout/page_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include "worksheet/worksheet.h"

namespace kartavel {

namespace {

class PageDrawer {
public:
    PageDrawer(QPainter &p, const PagePaintOptions &o) : mP(p), mO(o) {}

    QRectF scaled(const QRectF &r) const
    {
        return {r.x() * mO.scale, r.y() * mO.scale, r.width() * mO.scale, r.height() * mO.scale};
    }

    void line(const PageLine &l) const
    {
        if (!l.visible)
            return;
        mP.setPen(pen(l.color));
        mP.drawLine(QPointF(l.x1, l.y1) * mO.scale, QPointF(l.x2, l.y2) * mO.scale);
    }

    // Lines of text from the element's top-left corner, one per entry.
    void text(const QStringList &lines, const PageFont &font, ColorRef color, double left, double top,
              double width, Alignment align) const
    {
        const QFont qfont = PageQFont(font, mO.scale);
        const QFontMetricsF fm(qfont);
        mP.setFont(qfont);
        mP.setPen(ToQColor(color));
        double baseline = top * mO.scale + fm.ascent();
        for (const QString &l : lines) {
            double x = left * mO.scale;
            if (align != Alignment::Left) {
                const double free = width * mO.scale - fm.horizontalAdvance(l);
                x += align == Alignment::Right ? free : free / 2;
            }
            mP.drawText(QPointF(x, baseline), l);
            baseline += fm.lineSpacing();
        }
    }

    void label(const PageLabel &l) const
    {
        if (!l.visible || l.caption().trimmed().isEmpty() || l.foreColor == kWhite)
            return;
        text(l.lines(), l.font(), l.foreColor, l.left, l.top, l.width(), l.alignment);
    }

    void textBox(const PageTextBox &b) const
    {
        if (!b.visible || b.text.trimmed().isEmpty())
            return;
        text(Paragraphs(b.text), b.font, b.foreColor, b.left, b.top, b.width, Alignment::Left);
    }

    void frame(const canvas::Canvas &c) const
    {
        if (!c.Visible())
            return;
        const QRectF r = scaled(QRectF(c.Left(), c.Top(), c.Width(), c.Height()));
        mP.save();
        mP.setClipRect(r, Qt::IntersectClip);
        c.renderView(mP, r);
        mP.restore();
        mP.setPen(pen(kBlack));
        mP.setBrush(Qt::NoBrush);
        const double inset = mO.lineWidth * mO.scale / 2;
        mP.drawRect(r.adjusted(inset, inset, -inset, -inset));
    }

    void overlayBorder(const FrameOverlay &o) const
    {
        if (!o.border)
            return;
        QPen dashed = pen(kBlack);
        dashed.setStyle(Qt::DashLine);
        mP.setPen(dashed);
        mP.setBrush(Qt::NoBrush);
        mP.drawRect(scaled(QRectF(o.left, o.top, o.width, o.height)));
    }

    void picture(const PanelGeometry &box, const PageImage &img) const
    {
        if (!box.visible || !img.visible || !img.picture)
            return;
        const QRectF target(box.left + img.left, box.top + img.top, img.width, img.height);
        mP.save();
        mP.setClipRect(scaled(box.rect()), Qt::IntersectClip);
        img.picture->paint(mP, scaled(target));
        mP.restore();
    }

private:
    QPen pen(ColorRef color) const
    {
        QPen p(ToQColor(color));
        p.setWidthF(mO.lineWidth * mO.scale);
        p.setCapStyle(Qt::FlatCap);
        return p;
    }

    QPainter &mP;
    const PagePaintOptions &mO;
};

} // namespace

void PaintPage(QPainter &painter, const Worksheet &ws, const PagePaintOptions &options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const PageDrawer d(painter, options);
    if (options.fillBackground)
        painter.fillRect(d.scaled(QRectF(0, 0, ws.picWorksheet.width, ws.picWorksheet.height)), Qt::white);

    d.frame(ws.mdMap);
    d.overlayBorder(ws.imgPicSize);
    for (const PageLine &l : ws.linHeader)
        d.line(l);
    for (const PageLabel &l : ws.lblHeaderTextFields)
        d.label(l);
    for (const PageTextBox &b : ws.txtWrapHeader)
        d.textBox(b);
    for (int n = 1; n <= ws.wordListEntries(); ++n) {
        d.line(ws.linHorizontal(n));
        d.label(ws.lblNumber(n));
        d.label(ws.lblWordList(n));
    }
    d.line(ws.linFooter);
    for (const PageLabel &l : ws.lblFooterTextFields)
        d.label(l);
    d.picture(ws.picImageContainer, ws.imgPicture);
    painter.restore();
}

} // namespace kartavel
