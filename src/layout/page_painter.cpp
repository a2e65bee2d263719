/*
 * Paints a worksheet page from the Worksheet's element state through a QPainter, scaling page
 * units by options.scale. PageDrawer pairs the painter with the options. Each of its element
 * methods skips hidden elements, and when options.print is set it swaps colours for the print
 * palette, turning pure red into printed red. PaintPage draws in order: map frame and overlay
 * outline, the header within its clip, the word list and bank between the map and the footer, the
 * map's writing spaces, then the footer and the picture. Writing spaces are passed to a callback
 * in device coordinates, not drawn. Each clip is bounded by its own save and restore.
 */
#include "layout/page_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "layout/word_bank.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {

class PageDrawer {
public:
    PageDrawer(QPainter &p, const PagePaintOptions &o) : mP(p), mO(o) {}

    QRectF scaled(const QRectF &r) const
    {
        // Every page coordinate goes through this scale, which is how one painting path serves
        // different scales.
        return {r.x() * mO.scale, r.y() * mO.scale, r.width() * mO.scale, r.height() * mO.scale};
    }

    void line(const PageLine &l) const
    {
        if (!l.visible)
            return;
        ColorRef c = l.color;
        if (mO.print)
            c = c == kPureRed ? kPrintedRed : mO.print->line;
        mP.setPen(pen(c));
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
        // The first baseline sits one ascent below the element's top, so the text starts at its
        // top edge.
        double baseline = top * mO.scale + fm.ascent();
        for (const QString &l : lines) {
            double x = left * mO.scale;
            if (align != Alignment::Left) {
                // The free width is split by alignment. The word bank passes width 0 with Left
                // alignment, where it is not used.
                const double free = width * mO.scale - fm.horizontalAdvance(l);
                x += align == Alignment::Right ? free : free / 2;
            }
            mP.drawText(QPointF(x, baseline), l);
            baseline += fm.lineSpacing();
        }
    }

    void label(const PageLabel &l) const
    {
        if (!LabelIsDrawn(l))
            return;
        ColorRef c = l.foreColor;
        // Printed labels all take the print text colour, except those in answer-key red.
        if (mO.print && c != kAnswerKeyRed)
            c = mO.print->text;
        text(l.lines(), l.font(), c, l.left, l.top, l.width(), l.alignment);
    }

    void textBox(const PageTextBox &b) const
    {
        // Paper prints a wrap box by its tag, which follows its field's visibility.
        const bool shown = mO.print ? b.tag == QLatin1String("Print") : b.visible;
        // Blank or whitespace-only text draws nothing.
        if (!shown || b.text.trimmed().isEmpty())
            return;
        ColorRef c = b.foreColor;
        if (mO.print)
            c = c == kPureRed ? kPrintedRed : mO.print->text;
        text(Paragraphs(b.text), b.font, c, b.left, b.top, b.width, Alignment::Left);
    }

    void frame(const canvas::Canvas &c) const
    {
        if (!c.Visible())
            return;
        const QRectF r = scaled(QRectF(c.Left(), c.Top(), c.Width(), c.Height()));
        if (mO.drawMap) {
            mP.save();
            mP.setClipRect(r, Qt::IntersectClip);
            // A caller's map painter takes the place of the canvas's own rendering; both stay
            // inside the frame's clip.
            if (mO.mapPainter)
                mO.mapPainter(mP, r);
            else
                c.renderView(mP, r);
            mP.restore();
        }
        mP.setBrush(Qt::NoBrush);
        if (mO.print) {
            // Four edges along the frame's outer lines, the right and bottom
            // ones on the frame's last row and column of twips.
            mP.setPen(pen(mO.print->line));
            const double k = mO.scale;
            const double L = c.Left() * k, T = c.Top() * k;
            // Pulling the right and bottom edges in by 0.75 twips keeps them on the frame's last
            // row and column instead of just outside it.
            const double R = (c.Left() + c.Width() - 0.75) * k, B = (c.Top() + c.Height() - 0.75) * k;
            mP.drawLine(QPointF(L, T), QPointF(R, T));
            mP.drawLine(QPointF(L, B), QPointF(R, B));
            mP.drawLine(QPointF(L, T), QPointF(L, B));
            mP.drawLine(QPointF(R, T), QPointF(R, B));
            return;
        }
        mP.setPen(pen(kBlack));
        // Half the pen width inset keeps the on-screen outline's stroke inside the frame
        // rectangle.
        const double inset = mO.lineWidth * mO.scale / 2;
        mP.drawRect(r.adjusted(inset, inset, -inset, -inset));
    }

    // The word bank: a ruled box and its names, in the list's font and the
    // page's text and line colours; a name too long for its place stops at
    // the box.
    void wordBank(const WordBankLayout &bank, const PageFont &font) const
    {
        if (bank.entries.empty())
            return;
        mP.setPen(pen(mO.print ? mO.print->line : kBlack));
        mP.setBrush(Qt::NoBrush);
        // Here the inset is taken in page units, before scaling, unlike the frame's.
        const double inset = mO.lineWidth / 2;
        mP.drawRect(scaled(bank.box.adjusted(inset, inset, -inset, -inset)));
        mP.save();
        mP.setClipRect(scaled(bank.box), Qt::IntersectClip);
        const ColorRef color = mO.print ? mO.print->text : kBlack;
        for (const WordBankEntry &e : bank.entries)
            text({e.name}, font, color, e.left, e.top, 0, Alignment::Left);
        mP.restore();
    }

    void overlayBorder(const FrameOverlay &o) const
    {
        // The dashed overlay outline shows only on screen, while a frame edge is dragged.
        if (!o.border || mO.print)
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
        // The image's position is relative to its box, and the image is clipped to the box.
        const QRectF target(box.left + img.left, box.top + img.top, img.width, img.height);
        mP.save();
        mP.setClipRect(scaled(box.rect()), Qt::IntersectClip);
        img.picture->paint(mP, scaled(target));
        mP.restore();
    }

    // Where the painter draws the space, within its clip.
    void writingSpace(const WritingSpace &s) const
    {
        if (!mO.writingSpaces)
            return;
        // The rectangle is mapped to device coordinates and cut to the current clip, so the
        // callback gets only the visible part.
        const QTransform &t = mP.transform();
        QRectF r = t.mapRect(scaled(s.rect));
        if (mP.hasClipping())
            r &= t.mapRect(mP.clipBoundingRect());
        if (r.isEmpty())
            return;
        WritingSpace out = s;
        out.rect = r;
        // Font size 10 at scale 2 under a vertical transform scale of 1.5 is reported as 30.
        out.fontSize = s.fontSize * mO.scale * std::abs(t.m22());
        mO.writingSpaces(out);
    }

private:
    QPen pen(ColorRef color) const
    {
        QPen p(ToQColor(color));
        p.setWidthF(mO.lineWidth * mO.scale);
        // Flat caps end each line exactly at its end points.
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
    // The white fill comes before the page clip and covers the page's full size.
    if (options.fillBackground)
        painter.fillRect(d.scaled(QRectF(0, 0, ws.picWorksheet.width, ws.picWorksheet.height)), Qt::white);

    // Texts too long for the page stop at its edges; a header cut short
    // for the map's sake stops at the map.
    const QRectF page(0, 0, ws.picWorksheet.width, ws.picWorksheet.height);
    painter.setClipRect(d.scaled(page), Qt::IntersectClip);
    d.frame(ws.mdMap);
    d.overlayBorder(ws.imgPicSize);
    painter.save();
    // When the header was cut short, header items are clipped to the space above the page top,
    // where the map begins.
    if (ws.mblnHeaderCut)
        painter.setClipRect(d.scaled(QRectF(0, 0, page.width(), ws.mlngPageTop)), Qt::IntersectClip);
    for (const PageLine &l : ws.linHeader)
        d.line(l);
    for (const PageLabel &l : ws.lblHeaderTextFields)
        d.label(l);
    for (const PageTextBox &b : ws.txtWrapHeader)
        d.textBox(b);
    if (options.writingSpaces) {
        for (const WritingSpace &s : HeaderWritingSpaces(ws))
            d.writingSpace(s);
    }
    painter.restore();
    // The list keeps between the map (or the header) and the footer line, even
    // when it came longer than the page holds (an older file, a page turned).
    painter.save();
    {
        // The list runs from the page top, or from the map's bottom when the map shows, down to
        // 7.5 above the footer line. A map from 1800, 3000 high, gives 4800 to 7072.5.
        double listTop = ws.mlngPageTop;
        if (ws.mdMap.Visible())
            listTop = std::max(listTop, ws.mdMap.Top() + ws.mdMap.Height());
        const double listBottom = ws.linFooter.y1 - 7.5;
        // A map reaching past the footer would make the height negative; zero height hides the
        // list instead.
        painter.setClipRect(d.scaled(QRectF(0, listTop, page.width(), std::max(0.0, listBottom - listTop))),
                            Qt::IntersectClip);
    }
    // List entries are numbered from 1.
    for (int n = 1; n <= ws.wordListEntries(); ++n) {
        d.line(ws.linHorizontal(n));
        if (options.writingSpaces) {
            if (const auto s = AnswerWritingSpace(ws, n))
                d.writingSpace(*s);
        }
        d.label(ws.lblNumber(n));
        d.label(ws.lblWordList(n));
    }
    if (ws.wordBankVisible) {
        const WordBankLayout bank = LayOutWordBank(ws);
        d.wordBank(bank, bank.font);
    }
    painter.restore();
    if (options.writingSpaces && ws.mdMap.Visible()) {
        // After the list, so a reader's Tab key goes through the list first.
        painter.save();
        // The map's writing spaces are cut to the frame, like the map.
        painter.setClipRect(
            d.scaled(QRectF(ws.mdMap.Left(), ws.mdMap.Top(), ws.mdMap.Width(), ws.mdMap.Height())),
            Qt::IntersectClip);
        for (const WritingSpace &s : MapLabelWritingSpaces(ws))
            d.writingSpace(s);
        painter.restore();
    }
    // The footer and the picture are drawn outside the header and list clips, so only the page
    // edge limits them.
    d.line(ws.linFooter);
    for (const PageLabel &l : ws.lblFooterTextFields)
        d.label(l);
    d.picture(ws.picImageContainer, ws.imgPicture);
    painter.restore();
}

} // namespace kartavel
