/*
 * A modeless Print Options dialog, kept to one instance by ShowPrintOptions. Its tabs set the copy
 * counts, the printer, margin offsets, print colours and line width. build creates the widgets and
 * connections, and load then fills them from AppSettings and the stored printing settings. Each
 * handler writes its change to AppSettings and to the stored settings straight away, except the
 * copy counts, which saveCopySettings stores once when the dialog closes. On the margins tab, mTop
 * and mLeft hold the white page's position inside the grey frame in points, and writeOffsets turns
 * them into the stored TMargin and LMargin. Print builds a job printer, hides the dialog, prints
 * through PrintJobToFile and closes.
 */
#include "printing/print_options_dialog.h"
#include "help/help_system.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "printing/pdf_export.h"
#include "printing/print_rendering.h"
#include "printing/printer.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "util/utilities.h"
#include "worksheet/page_elements.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {

// 8.25 is eleven steps of 0.75, so the centred page sits on the step grid.
constexpr double kCentre = 8.25; // the preview page's place at zero offsets, points
// One click changes the stored offset by 0.75 × 120 = 90.
constexpr double kStep = 0.75;   // one 1/16-inch step of offset
// Starting from kCentre on the grid, twelve steps up reach 17.25 and twelve down reach -0.75,
// where the -0.5 test stops them, so stored offsets stay within ±1080.
constexpr double kUpperLimit = 17.25;
constexpr double kLowerLimit = -0.5;
// The frame adds kCentre on every side, so a page at kCentre has equal grey all round.
constexpr double kPreviewPageWidth = 25.5; // points: a small page of letter proportions
constexpr double kPreviewPageHeight = 33;

void WritePrinting(const QString &name, const QString &value)
{
    WriteTextSetting(key::kPrinting, name, value);
}

QString FlagText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The stored copy count as the box may show it: up to two digits.
QString CopiesText(const QString &stored)
{
    QString digits;
    for (QChar c : stored) {
        if (c.isDigit() && c.unicode() < 128 && digits.size() < 2)
            digits += c;
    }
    return digits.isEmpty() ? QStringLiteral("1") : digits;
}

int Copies(const QLineEdit *box)
{
    // A count of 0 prints none of that page.
    return box->text().toInt(); // empty or not a number: 0
}

QWidget *Wrap(QLayout *layout)
{
    auto *w = new QWidget;
    w->setLayout(layout);
    return w;
}

QLabel *Note(const QString &text)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

} // namespace

frmPrintMenu::ColorChooser &frmPrintMenu::colorChooser()
{
    // QColorDialog::getColor returns an invalid colour when cancelled; it becomes nullopt here.
    // Like the other choosers, this one can be replaced through the returned reference.
    static ColorChooser chooser = [](const QColor &initial, QWidget *parent) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, parent);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    return chooser;
}

frmPrintMenu::PrinterChooser &frmPrintMenu::printerChooser()
{
    // The dialog edits the shared printer in place. Job settings are forgotten whether or not it
    // was accepted, and the result only says whether to refresh the printer name.
    static PrinterChooser chooser = [](QWidget *parent) {
        QPrintDialog dialog(&ThePrinter(), parent);
        dialog.setWindowTitle(QStringLiteral("Printer Setup"));
        // Copies and pages belong to the worksheet and answer-key counts;
        // a PDF comes from Export as PDF.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        ForgetJobSettings(ThePrinter());
        return accepted;
    };
    return chooser;
}

frmPrintMenu::frmPrintMenu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintMenu"));
    setWindowTitle(QStringLiteral("Print Options"));
    // Modeless and deleted on close; the QPointer in ShowPrintOptions then clears, so the next
    // call builds and loads a fresh dialog.
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // load fills widgets that build creates, so build must run first.
    build();
    load();
}

frmPrintMenu::~frmPrintMenu() = default;

void frmPrintMenu::build()
{
    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Copies
    {
        auto *grid = new QGridLayout;
        const auto copies = [&](QLineEdit *&box, QScrollBar *&bar, const QString &name, const QString &label,
                                int row) {
            box = new QLineEdit(QStringLiteral("1"));
            box->setObjectName(QStringLiteral("txt") + name);
            // Two characters and the validator match the scroll bar's range of 0 to 99.
            box->setMaxLength(2);
            box->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), box));
            box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
            // Routes the box's key presses through eventFilter, which drops typed non-digits.
            box->installEventFilter(this);
            bar = new QScrollBar(Qt::Vertical);
            bar->setObjectName(QStringLiteral("vsb") + name);
            bar->setRange(0, 99);
            // Set before the valueChanged connections below, so this does not write to the box.
            bar->setValue(1);
            // The up arrow counts up.
            bar->setInvertedControls(true);
            // Inverting both the controls and the appearance makes the up arrow raise the count
            // while the bar is drawn to match.
            bar->setInvertedAppearance(true);
            bar->setFixedHeight(box->sizeHint().height());
            auto *l = new QLabel(label);
            l->setBuddy(box);
            grid->addWidget(box, row, 0);
            grid->addWidget(bar, row, 1);
            grid->addWidget(l, row, 2);
        };
        copies(txtPrintWSCopies, vsbPrintWSCopies, QStringLiteral("PrintWSCopies"),
               QStringLiteral("Worksheet(s)"), 0);
        copies(txtPrintAKCopies, vsbPrintAKCopies, QStringLiteral("PrintAKCopies"),
               QStringLiteral("Answer Key(s)"), 1);
        connect(vsbPrintWSCopies, &QScrollBar::valueChanged, this, &frmPrintMenu::vsbPrintWSCopies_Change);
        connect(vsbPrintAKCopies, &QScrollBar::valueChanged, this, &frmPrintMenu::vsbPrintAKCopies_Change);
        chkSaveSettings = new QCheckBox(QStringLiteral("Save Copy Settings"));
        chkSaveSettings->setObjectName(QStringLiteral("chkSaveSettings"));
        grid->addWidget(chkSaveSettings, 2, 0, 1, 3);
        grid->addWidget(
            Note(QStringLiteral("Set the number of worksheets and answer keys you would like to print "
                                "and then click Print to send the data to the printer.")),
            3, 0, 1, 3);
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(4, 1);
        // The tab indexes 0 to 4 are the ones SSTab1_Click compares against.
        fraTab[0] = Wrap(grid);
    }
    // Printer
    {
        auto *box = new QVBoxLayout;
        lblDefaultPrinter = new QLabel;
        lblDefaultPrinter->setObjectName(QStringLiteral("lblDefaultPrinter"));
        lblDefaultPrinter->setWordWrap(true);
        cmdSetup = new QPushButton(QStringLiteral("Printer &Setup..."));
        cmdSetup->setObjectName(QStringLiteral("cmdSetup"));
        connect(cmdSetup, &QPushButton::clicked, this, &frmPrintMenu::cmdSetup_Click);
        box->addWidget(lblDefaultPrinter);
        box->addWidget(cmdSetup, 0, Qt::AlignLeft);
        box->addStretch();
        fraTab[1] = Wrap(box);
    }
    // Margins
    {
        auto *grid = new QGridLayout;
        // Points to logical pixels; at 96 dpi px is 4/3, so the frame is (25.5 + 16.5) × 4/3 = 56
        // px wide and (33 + 16.5) × 4/3 = 66 px high.
        const double px = logicalDpiX() / 72.0;
        Picture1 = new QFrame;
        Picture1->setObjectName(QStringLiteral("Picture1"));
        Picture1->setFixedSize(int((kPreviewPageWidth + 2 * kCentre) * px),
                               int((kPreviewPageHeight + 2 * kCentre) * px));
        Picture1->setStyleSheet(QStringLiteral("#Picture1 { background: #808080; }"));
        // As a child of the frame, the page's move() positions it relative to the frame.
        Picture2 = new QFrame(Picture1);
        Picture2->setObjectName(QStringLiteral("Picture2"));
        Picture2->setStyleSheet(QStringLiteral("#Picture2 { background: white; }"));
        Picture2->resize(int(kPreviewPageWidth * px), int(kPreviewPageHeight * px));
        const struct {
            Qt::ArrowType arrow;
            const char *tip;
        } arrows[4] = {
            {Qt::DownArrow, "Decreases the bottom margin and increases the top margin."},
            {Qt::LeftArrow, "Decreases the left margin and increases the right margin."},
            {Qt::RightArrow, "Decreases the right margin and increases the left margin."},
            {Qt::UpArrow, "Decreases the top margin and increases the bottom margin."},
        };
        for (int i = 0; i < 4; ++i) {
            auto *b = new QToolButton;
            b->setObjectName(QStringLiteral("cmdAdjustMargins(%1)").arg(i));
            b->setArrowType(arrows[i].arrow);
            b->setToolTip(QString::fromLatin1(arrows[i].tip));
            connect(b, &QToolButton::clicked, this, [this, i] { cmdAdjustMargins_Click(i); });
            cmdAdjustMargins[size_t(i)] = b;
        }
        auto *pad = new QGridLayout;
        // The arrows sit around the frame on the side they point to.
        pad->addWidget(cmdAdjustMargins[3], 0, 1);
        pad->addWidget(cmdAdjustMargins[1], 1, 0);
        pad->addWidget(Picture1, 1, 1);
        pad->addWidget(cmdAdjustMargins[2], 1, 2);
        pad->addWidget(cmdAdjustMargins[0], 2, 1);
        chkNoMarginAdjust = new QCheckBox(QStringLiteral("Turn Off Margin Adjustment"));
        chkNoMarginAdjust->setObjectName(QStringLiteral("chkNoMarginAdjust"));
        connect(chkNoMarginAdjust, &QCheckBox::toggled, this, &frmPrintMenu::chkNoMarginAdjust_Click);
        grid->addLayout(pad, 0, 0);
        grid->addWidget(
            Note(QStringLiteral("Use the arrows to adjust the margins for printing in 1/16 inch (1.6 mm) "
                                "increments. When one margin is increased the opposite margin is "
                                "decreased. ")),
            0, 1);
        grid->addWidget(
            Note(QStringLiteral("In some situations involving older printers or international versions "
                                "of Windows,  margin adjustments may cause alignment problems on the "
                                "printed worksheet. Turning off the margin adjustments below will "
                                "usually correct the problem.")),
            1, 0, 1, 2);
        grid->addWidget(chkNoMarginAdjust, 2, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        fraTab[2] = Wrap(grid);
    }
    // Colors
    {
        auto *grid = new QGridLayout;
        optBWPrinting[0] = new QRadioButton(QStringLiteral("Black Printing"));
        optBWPrinting[1] = new QRadioButton(QStringLiteral("Color Printing"));
        for (int i = 0; i < 2; ++i) {
            optBWPrinting[size_t(i)]->setObjectName(QStringLiteral("optBWPrinting(%1)").arg(i));
            // toggled fires for the button turned off as well; only the one turned on is handled,
            // so each change is written once.
            connect(optBWPrinting[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
                if (on)
                    optBWPrinting_Click(i);
            });
            grid->addWidget(optBWPrinting[size_t(i)], i, 0);
        }
        const char *names[2] = {"Text Color", "Line Color"};
        for (int i = 0; i < 2; ++i) {
            auto *b = new QToolButton;
            b->setObjectName(QStringLiteral("picPrintColor(%1)").arg(i));
            b->setFixedSize(40, 20);
            b->setToolTip(QString::fromLatin1(names[i]));
            connect(b, &QToolButton::clicked, this, [this, i] { picPrintColor_Click(i); });
            picPrintColor[size_t(i)] = b;
            grid->addWidget(b, i, 1);
            grid->addWidget(new QLabel(QString::fromLatin1(names[i])), i, 2);
        }
        grid->addWidget(Note(QStringLiteral("Click boxes to change colors for printed text and lines.")), 2,
                        1, 1, 2);
        grid->addWidget(
            Note(QStringLiteral("Some single cartridge printers may require that the Black Printing "
                                "option be selected to print with a black cartridge.")),
            3, 0, 1, 3);
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(4, 1);
        fraTab[3] = Wrap(grid);
    }
    // Lines
    {
        auto *row = new QHBoxLayout;
        cboLineWidth = new QComboBox;
        cboLineWidth->setObjectName(QStringLiteral("cboLineWidth"));
        for (int w = 1; w <= 20; ++w)
            cboLineWidth->addItem(QString::number(w));
        // With no selection, load's setCurrentIndex always emits a change for any width from 1 to
        // 20, which writes the width back; a stored width outside that range leaves the box empty.
        cboLineWidth->setCurrentIndex(-1);
        connect(cboLineWidth, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0)
                cboLineWidth_Click();
        });
        auto *l = new QLabel(QStringLiteral("Line Width"));
        l->setBuddy(cboLineWidth);
        row->addWidget(cboLineWidth);
        row->addWidget(l);
        row->addStretch();
        auto *col = new QVBoxLayout;
        col->addLayout(row);
        col->addStretch();
        fraTab[4] = Wrap(col);
    }
    const char *captions[5] = {"  Copies  ", "  Printer  ", "  Margins  ", "  Colors  ", "  Lines  "};
    for (int i = 0; i < 5; ++i) {
        fraTab[size_t(i)]->setObjectName(QStringLiteral("fraTab(%1)").arg(i));
        SSTab1->addTab(fraTab[size_t(i)], QString::fromLatin1(captions[i]));
    }
    // Connected after the tabs are added; load calls SSTab1_Click itself, because opening the
    // dialog does not change the tab.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmPrintMenu::SSTab1_Click);

    cmdPrint = new QPushButton(QStringLiteral("&Print"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setToolTip(QStringLiteral("Prints the current worksheet."));
    cmdPrint->setDefault(true);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrintMenu::cmdPrint_Click);
    cmdHelp = new QPushButton(QStringLiteral("&Help"));
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setEnabled(help::HelpAvailable());
    connect(cmdHelp, &QPushButton::clicked, this, [] { help::ShowTopic(help::kTopicPrinting); });
    help::InstallHelpKey(this, help::kTopicPrinting);
    cmdCancel = new QPushButton(QStringLiteral("&Close"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrintMenu::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    // Which printer Print sends to, whichever tab shows.
    lblPrinterName = new QLabel;
    lblPrinterName->setObjectName(QStringLiteral("lblPrinterName"));
    lblPrinterName->setWordWrap(true);
    // Two lines are reserved because the dialog's size is fixed once at the end of build.
    lblPrinterName->setMinimumHeight(2 * lblPrinterName->fontMetrics().lineSpacing());
    auto *top = new QHBoxLayout;
    top->addWidget(SSTab1, 1);
    top->addLayout(buttons);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(lblPrinterName);
    // Fixed at the layout's natural size but at least 520 by 260, measured once after every widget
    // exists.
    setFixedSize(sizeHint().expandedTo(QSize(520, 260)));
}

void frmPrintMenu::load()
{
    AppSettingsData &s = AppSettings();
    // 1-2: the copy counts come back only when the user asked to keep them.
    ReadSetting(SettingsRoot() + key::kPrinting, QStringLiteral("SavePrintSettings"));
    // Only a stored "1", ignoring surrounding spaces, keeps the counts; anything else, or nothing,
    // starts both at 1.
    const bool keep =
        !IsEmptySetting(LastSettingValue()) && LastSettingValue().toString().trimmed() == QLatin1String("1");
    chkSaveSettings->setChecked(keep);
    const auto restore = [&](const QString &name, QLineEdit *box, QScrollBar *bar) {
        QString text = QStringLiteral("1");
        if (keep) {
            ReadSetting(SettingsRoot() + key::kPrinting, name);
            if (!IsEmptySetting(LastSettingValue()))
                text = CopiesText(LastSettingValue().toString());
        }
        // Blocks the bar's valueChanged while it is set; the box is then set directly. E.g. a
        // stored "25" sets the bar to 25 and the box to "25".
        const QSignalBlocker quiet(bar);
        bar->setValue(text.toInt());
        box->setText(text);
    };
    restore(QStringLiteral("PrintWSCopies"), txtPrintWSCopies, vsbPrintWSCopies);
    restore(QStringLiteral("PrintAKCopies"), txtPrintAKCopies, vsbPrintAKCopies);
    // 3
    if (s.MarginAdjustment)
        chkNoMarginAdjust->setChecked(true);
    // 4: only the chosen tab's contents take input.
    SSTab1_Click(SSTab1->currentIndex());
    // 5
    showPrinter();
    // 6
    paintColorBoxes();
    // 7
    optBWPrinting[s.BWPrinting ? 0 : 1]->setChecked(true);
    // 8
    if (s.LineWidth >= 1 && s.LineWidth <= 20)
        cboLineWidth->setCurrentIndex(s.LineWidth - 1);
    // 9
    mTop = kCentre - s.TMargin / 120.0;
    // mLeft is derived from LMargin the same way.
    mLeft = kCentre - s.LMargin / 120.0;
    placePreview();
}

void frmPrintMenu::SSTab1_Click(int tab)
{
    // Only the visible tab's contents take input; the others are disabled.
    for (int i = 0; i < int(fraTab.size()); ++i)
        fraTab[size_t(i)]->setEnabled(i == tab);
}

void frmPrintMenu::vsbPrintWSCopies_Change(int value)
{
    txtPrintWSCopies->setText(QString::number(value));
}

void frmPrintMenu::vsbPrintAKCopies_Change(int value)
{
    txtPrintAKCopies->setText(QString::number(value));
}

bool frmPrintMenu::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == txtPrintWSCopies || watched == txtPrintAKCopies) && event->type() == QEvent::KeyPress) {
        // Typed characters other than digits are discarded (Backspace too);
        // keys without a character (Delete, arrows) edit as usual.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys with no text and the Delete key pass through; any text other than one ASCII digit
        // is swallowed, and returning true stops it reaching the box.
        if (!text.isEmpty() && key->key() != Qt::Key_Delete &&
            !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9'))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrintMenu::placePreview()
{
    const double px = logicalDpiX() / 72.0;
    // Rounded to the nearest pixel; e.g. mLeft 9.0 at 96 dpi lands at 12 px.
    Picture2->move(int(std::lround(mLeft * px)), int(std::lround(mTop * px)));
}

void frmPrintMenu::writeOffsets()
{
    AppSettingsData &s = AppSettings();
    // Sign reversed from the page's movement; e.g. mTop 9.0, one step down from centre, stores
    // TMargin −90.
    s.TMargin = -qint32(std::lround((mTop - kCentre) * 120));
    s.LMargin = -qint32(std::lround((mLeft - kCentre) * 120));
    WritePrinting(QStringLiteral("TMargin"), QString::number(s.TMargin));
    WritePrinting(QStringLiteral("LMargin"), QString::number(s.LMargin));
}

void frmPrintMenu::cmdAdjustMargins_Click(int index)
{
    // Each case moves the page one step toward its arrow unless the page is already at the limit;
    // any other index returns without writing.
    switch (index) {
    case 0:
        if (mTop < kUpperLimit)
            mTop += kStep;
        break;
    case 1:
        if (mLeft > kLowerLimit)
            mLeft -= kStep;
        break;
    case 2:
        if (mLeft < kUpperLimit)
            mLeft += kStep;
        break;
    case 3:
        if (mTop > kLowerLimit)
            mTop -= kStep;
        break;
    default: return;
    }
    placePreview();
    writeOffsets();
}

void frmPrintMenu::chkNoMarginAdjust_Click()
{
    const bool off = chkNoMarginAdjust->isChecked();
    // Stores true when the box is checked, that is, when adjustment is off.
    AppSettings().MarginAdjustment = off;
    for (QToolButton *b : cmdAdjustMargins)
        b->setEnabled(!off);
    WritePrinting(QStringLiteral("MarginAdjustment"), FlagText(off));
}

void frmPrintMenu::optBWPrinting_Click(int index)
{
    // Index 0 is Black Printing.
    AppSettings().BWPrinting = index == 0;
    WritePrinting(QStringLiteral("BWPrinting"), FlagText(index == 0));
}

void frmPrintMenu::paintColorBoxes()
{
    const AppSettingsData &s = AppSettings();
    const ColorRef colors[2] = {ColorRef(s.TextColor), ColorRef(s.LineColor)};
    for (int i = 0; i < 2; ++i) {
        picPrintColor[size_t(i)]->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid black; }")
                .arg(ToQColor(colors[i]).name()));
        picPrintColor[size_t(i)]->setProperty("colorRef", qulonglong(colors[i]));
    }
}

void frmPrintMenu::picPrintColor_Click(int index)
{
    // A cancelled or failing colour dialog changes nothing.
    AppSettingsData &s = AppSettings();
    // A reference into AppSettings, so the chosen colour is assigned in place.
    qint32 &field = index == 0 ? s.TextColor : s.LineColor;
    const std::optional<QColor> chosen = colorChooser()(ToQColor(ColorRef(field)), this);
    if (!chosen || !chosen->isValid())
        return;
    field = qint32(RGBRef(chosen->red(), chosen->green(), chosen->blue()));
    paintColorBoxes();
    // Both colours are written whichever one changed.
    WritePrinting(QStringLiteral("TextColor"), QString::number(s.TextColor));
    WritePrinting(QStringLiteral("LineColor"), QString::number(s.LineColor));
}

void frmPrintMenu::cboLineWidth_Click()
{
    // Read back from the item's text, which runs 1 to 20 and equals the index plus one.
    const int w = cboLineWidth->currentText().toInt();
    if (w < 1 || w > 20)
        return;
    AppSettings().LineWidth = qint16(w);
    WritePrinting(QStringLiteral("LineWidth"), QString::number(w));
}

void frmPrintMenu::cmdSetup_Click()
{
    // The printer name is only refreshed when the setup was accepted.
    if (!printerChooser()(this))
        return;
    showPrinter();
}

void frmPrintMenu::showPrinter()
{
    const QString name = JobPrinterName();
    lblDefaultPrinter->setText(name.isEmpty() ? QStringLiteral("(no printer set up)") : name);
    lblPrinterName->setText(name.isEmpty() ? QStringLiteral("No printer is set up: use Export as PDF...")
                                           : QStringLiteral("Prints on: %1").arg(name));
}

void frmPrintMenu::cmdPrint_Click()
{
    const int w = Copies(txtPrintWSCopies), a = Copies(txtPrintAKCopies);
    // Both counts zero: nothing happens, and the dialog stays open.
    if (w == 0 && a == 0)
        return;
    // The callable `worksheet`, when set, chooses the sheet; otherwise the active worksheet is
    // printed.
    Worksheet *ws = worksheet ? worksheet() : gfrmActiveWorksheet();
    if (!ws) {
        ShowMessageBox(QStringLiteral("There is nothing to print."), box::kInformation, kAppTitle);
        return;
    }
    const QString name = JobPrinterName();
    if (name.isEmpty()) {
        ShowMessageBox(kNoPrinterMessage, box::kExclamation, kAppTitle);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    SetUpJobPrinter(printer, name);
    printer.setDocName(DocumentTitle(*ws));
    // The dialog is hidden before the job, so it is off screen while printing; close() afterwards
    // stores the copy counts through closeEvent.
    hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PauseForEvents(1);
    // A job printed to a file is written whole or not at all.
    const Error e = PrintJobToFile(*ws, printer, w, a, AppSettings());
    QApplication::restoreOverrideCursor();
    if (e.number)
        ShowMessageBox(QStringLiteral("The worksheet was not printed. ") + e.description, box::kExclamation,
                       kAppTitle);
    close();
}

void frmPrintMenu::saveCopySettings()
{
    // closeEvent and reject both call this, and one close can pass through both, so only the first
    // call writes.
    if (mSaved)
        return;
    mSaved = true;
    WritePrinting(QStringLiteral("PrintWSCopies"), txtPrintWSCopies->text());
    WritePrinting(QStringLiteral("PrintAKCopies"), txtPrintAKCopies->text());
    // Stored as "1" or "0", the form load tests for.
    WritePrinting(QStringLiteral("SavePrintSettings"),
                  chkSaveSettings->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmPrintMenu::closeEvent(QCloseEvent *event)
{
    saveCopySettings();
    QDialog::closeEvent(event);
}

void frmPrintMenu::reject()
{
    // Close, Esc, the title bar's X (through closeEvent) and the end of a
    // print all come here. It must not call close(): the close event calls
    // reject(), and a close already under way refuses a second one, so the
    // dialog would stay.
    saveCopySettings();
    QDialog::reject();
}

frmPrintMenu *ShowPrintOptions(QWidget *parent)
{
    // Clears itself when the dialog deletes itself on close. While the dialog is open, later calls
    // only raise it, and the parent passed then is ignored.
    static QPointer<frmPrintMenu> open;
    if (!open) {
        open = new frmPrintMenu(parent);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

} // namespace kartavel
