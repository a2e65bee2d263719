/*
 * Shows the printed worksheet and answer-key sheets side by side in a scrolling dialog.
 * PrintPageLayout takes the program printer's page and turns it to the worksheet's orientation.
 * PreviewPages renders both sheets through RenderPrintedPages at the zoom being shown and keeps
 * the images until the device-pixel density changes. frmPrintPreview owns the scroll area and
 * buttons: the event filter catches each viewport resize, hands the new room to PreviewPages and
 * lays it out again, and every zoom change goes through setZoom, which clamps, lays out and
 * refreshes the percent label. Print ends the dialog with kPrintRequested instead of printing.
 */
#include "printing/print_preview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "printing/print_rendering.h"
#include "printing/printer.h"
#include "settings/app_settings.h"
#include "worksheet/worksheet.h"

namespace kartavel {

QPageLayout PrintPageLayout(const Worksheet &ws)
{
    // The layout comes back as a value, so only this copy is turned; the printer keeps its own
    // paper and margins.
    QPageLayout layout = ThePrinter().pageLayout();
    layout.setOrientation(ws.mbytOrientation == kPortrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    return layout;
}

namespace {
constexpr int kGap = 24;         // grey between and round the sheets, in pixels
constexpr int kCaptionRoom = 24; // the sheet's name below it
// Limits in screen pixels per inch of paper; both the fitted zoom and a chosen zoom stay within
// them.
constexpr double kMinZoom = 20, kMaxZoom = 300;
const char *const kCaptions[] = {"Worksheet", "Answer Key"};
} // namespace

// The two sheets on a grey desk. The sheets are drawn again only when the
// zoom changes, at the size they are shown (device pixels), never scaled.
class PreviewPages : public QWidget {
public:
    // The layout is taken once here, so an open preview does not follow a later change of printer
    // or orientation.
    PreviewPages(Worksheet &ws, QWidget *parent) : QWidget(parent), mWs(ws), mLayout(PrintPageLayout(ws))
    {
        // paintEvent fills its whole rectangle with grey, so Qt need not clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    double zoom = 0; // 0: fit
    QSize room;      // what the scroll area shows

    QSizeF sheetInches() const { return mLayout.fullRect(QPageLayout::Point).size() / 72.0; }

    double shownZoom() const
    {
        if (zoom > 0)
            return zoom;
        const QSizeF in = sheetInches();
        // Fit: across, the room less three gaps (left, middle, right) over two sheet widths; down,
        // the room less two gaps and the caption over one height. For a 1000×700 room and 8.5×11
        // in paper, w = 928/17 ≈ 54.6 and h = 628/11 ≈ 57.1, so 54.6 px per inch. Before the first
        // resize the room is empty, the values are negative and the clamp gives 20.
        const double w = (room.width() - 3.0 * kGap) / (2 * in.width());
        const double h = (room.height() - 2.0 * kGap - kCaptionRoom) / in.height();
        return std::clamp(std::min(w, h), kMinZoom, kMaxZoom);
    }

    QSize sheetPixels() const
    {
        const QSizeF in = sheetInches() * shownZoom();
        // Whole pixels, so relayout and paintEvent place the sheets at the same size.
        return QSize(int(std::lround(in.width())), int(std::lround(in.height())));
    }

    void relayout()
    {
        const QSize sheet = sheetPixels();
        const QSize content(2 * sheet.width() + 3 * kGap, sheet.height() + 2 * kGap + kCaptionRoom);
        // A chosen zoom sizes the widget to its content so scroll bars appear; fit makes it at
        // least fill the viewport so the grey covers it.
        resize(zoom > 0 ? content : content.expandedTo(room));
        update();
    }

    const std::vector<QImage> &pages()
    {
        // The density includes the device pixel ratio, so images are drawn in device pixels and
        // shown at logical size; a new ratio or zoom renders again.
        const double dpi = shownZoom() * devicePixelRatioF();
        if (mPages.empty() || dpi != mDpi) {
            // Worksheet first, then answer key, in the order of kCaptions. An empty result leaves
            // the cache empty, so the next call tries again.
            mPages = RenderPrintedPages(mWs, mLayout, {false, true}, AppSettings(), dpi);
            for (QImage &p : mPages)
                p.setDevicePixelRatio(devicePixelRatioF());
            mDpi = dpi;
        }
        return mPages;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const QSize sheet = sheetPixels();
        // x0 centres both sheets and the middle gap, but never closer than one gap to the edge.
        const int x0 = std::max(kGap, (width() - 2 * sheet.width() - kGap) / 2);
        const int y0 = std::max(kGap, (height() - sheet.height() - kCaptionRoom) / 2);
        const std::vector<QImage> &shown = pages();
        // At most two sheets, as kCaptions has two names.
        for (size_t i = 0; i < shown.size() && i < 2; ++i) {
            const QRect r(QPoint(x0 + int(i) * (sheet.width() + kGap), y0), sheet);
            // A dark copy offset by 3 pixels, drawn first, shows as a shadow below and right of
            // the sheet.
            p.fillRect(r.translated(3, 3), QColor(80, 80, 80));
            p.drawImage(r.topLeft(), shown[i]);
            p.setPen(Qt::white);
            p.drawText(QRect(r.left(), r.bottom() + 4, r.width(), kCaptionRoom - 4),
                       Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(kCaptions[i]));
        }
    }

private:
    Worksheet &mWs;
    QPageLayout mLayout;
    std::vector<QImage> mPages;
    double mDpi = 0;
};

frmPrintPreview::frmPrintPreview(Worksheet &ws, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    mScroll = new QScrollArea;
    // Not resizable: PreviewPages sets its own size in relayout.
    mScroll->setWidgetResizable(false);
    mScroll->setAlignment(Qt::AlignCenter);
    mScroll->setBackgroundRole(QPalette::Dark);
    mPages = new PreviewPages(ws, mScroll);
    mScroll->setWidget(mPages);
    // The viewport's resize events tell the preview how much room the fit has.
    mScroll->viewport()->installEventFilter(this);

    const auto button = [this](const QString &text, const QString &name, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        // No button takes Enter by itself; only Close, set as default below, does.
        b->setAutoDefault(false);
        return b;
    };
    cmdZoomOut = button(QStringLiteral("Zoom &Out"), QStringLiteral("cmdZoomOut"),
                        QStringLiteral("Shows the pages smaller (Ctrl+Minus)."));
    cmdZoomIn = button(QStringLiteral("Zoom &In"), QStringLiteral("cmdZoomIn"),
                       QStringLiteral("Shows the pages larger (Ctrl+Plus)."));
    cmdFit = button(QStringLiteral("&Whole Pages"), QStringLiteral("cmdFit"),
                    QStringLiteral("Fits both pages in the window (Ctrl+0)."));
    cmdPrint = button(QStringLiteral("&Print..."), QStringLiteral("cmdPrint"),
                      QStringLiteral("Opens Print Options to print the worksheet (Ctrl+P)."));
    cmdClose =
        button(QStringLiteral("&Close"), QStringLiteral("cmdClose"), QStringLiteral("Closes the preview."));
    cmdClose->setDefault(true);
    lblZoom = new QLabel(this);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000 %")));
    connect(cmdZoomIn, &QPushButton::clicked, this, &frmPrintPreview::zoomIn);
    connect(cmdZoomOut, &QPushButton::clicked, this, &frmPrintPreview::zoomOut);
    connect(cmdFit, &QPushButton::clicked, this, &frmPrintPreview::fitPages);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { done(kPrintRequested); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    for (const auto &[key, slot] :
         {std::pair{QKeySequence(QKeySequence::ZoomIn), &frmPrintPreview::zoomIn},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_Equal), &frmPrintPreview::zoomIn},
          std::pair{QKeySequence(QKeySequence::ZoomOut), &frmPrintPreview::zoomOut},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_0), &frmPrintPreview::fitPages}})
        connect(new QShortcut(key, this), &QShortcut::activated, this, slot);
    // Ctrl+P clicks the button, so it ends the dialog with kPrintRequested the same way.
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, cmdPrint, &QPushButton::click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdZoomOut);
    buttons->addWidget(lblZoom);
    buttons->addWidget(cmdZoomIn);
    buttons->addWidget(cmdFit);
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    auto *v = new QVBoxLayout(this);
    v->addLayout(buttons);
    v->addWidget(mScroll, 1);
    // Shown before any resize: the room is empty, the zoom is the minimum 20 and the label reads
    // 21 %.
    showZoom();
}

bool frmPrintPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the viewport matter; the event still goes on to the base class.
    if (watched == mScroll->viewport() && event->type() == QEvent::Resize) {
        mPages->room = mScroll->viewport()->size();
        mPages->relayout();
        showZoom();
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrintPreview::setZoom(double pixelsPerInch)
{
    // Zero or less means fit; a chosen zoom is clamped, so zooming in from 280 gives 300, not 350.
    mPages->zoom = pixelsPerInch > 0 ? std::clamp(pixelsPerInch, kMinZoom, kMaxZoom) : 0;
    mPages->relayout();
    showZoom();
}

double frmPrintPreview::zoom() const
{
    return mPages->shownZoom();
}

void frmPrintPreview::zoomIn()
{
    // From fit, zoom() is the fitted value, so zooming in turns it into a chosen zoom 1.25 times
    // larger, 54.6 becoming about 68.2.
    setZoom(zoom() * 1.25);
}

void frmPrintPreview::zoomOut()
{
    setZoom(zoom() / 1.25);
}

void frmPrintPreview::fitPages()
{
    setZoom(0);
}

const std::vector<QImage> &frmPrintPreview::pages() const
{
    return mPages->pages();
}

void frmPrintPreview::showZoom()
{
    // Percent of the paper's real size on a screen of the usual 96 per inch.
    lblZoom->setText(QStringLiteral("%1 %").arg(std::lround(zoom() / 96.0 * 100)));
    // Whole Pages is disabled while the pages already fit.
    cmdFit->setEnabled(mPages->zoom > 0);
}

} // namespace kartavel
