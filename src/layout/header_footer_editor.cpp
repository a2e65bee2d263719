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
#include "util/fonts.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {
const QColor kEditGrey(224, 224, 224);

// Points on the dialog → pixels at the screen's logical resolution.
int Pt(const QWidget *w, double points)
{
    return qRound(points * w->logicalDpiX() / 72.0);
}

// Sets a control's value without running its handler's effects: the
// handlers test gblnFormLoading, as while the dialog loads.
class Quiet {
public:
    Quiet() : mWas(gblnFormLoading()) { gblnFormLoading() = true; }
    ~Quiet() { gblnFormLoading() = mWas; }

private:
    bool mWas;
};
} // namespace

// --- PreviewSurface ---------------------------------------------------------

PreviewSurface::PreviewSurface(HeaderFooterModel &model, QRectF pageArea, QWidget *parent)
    : QWidget(parent), mModel(model), mArea(pageArea)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
}

double PreviewSurface::pixelsPerTwip() const
{
    return logicalDpiX() / kTwipsPerInch;
}

QSize PreviewSurface::sizeHint() const
{
    const double k = kPreviewScale * pixelsPerTwip();
    return QSize(qCeil(mArea.width() * k), qCeil(mArea.height() * k));
}

QPointF PreviewSurface::toPage(QPointF p) const
{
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
    p.scale(pixelsPerTwip(), pixelsPerTwip());
    mModel.PaintSurface(p, mArea);
    p.restore();
    if (hasFocus() && mKeyboardField >= 0) {
        if (const std::optional<QRectF> r = mModel.fieldRect(mKeyboardField)) {
            QPen pen(palette().color(QPalette::Highlight));
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(toWidget(*r).adjusted(-1, -1, 0, 0));
        }
    }
}

namespace {
bool OnPicture(const HeaderFooterModel &model, QPointF pagePoint)
{
    const PanelGeometry &box = model.previewPage().picImageContainer;
    return model.showPicture && box.visible && box.rect().contains(pagePoint);
}
} // namespace

void PreviewSurface::mousePressEvent(QMouseEvent *event)
{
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
        if (mModel.fieldAt(at).value_or(kNoticeField) != kNoticeField)
            tip = QStringLiteral("Right click to change font size.");
        else if (OnPicture(mModel, at))
            tip = QStringLiteral("Click here to change the picture.");
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void PreviewSurface::stepKeyboardField(int direction)
{
    const qsizetype n = mKeyboardFields.size();
    qsizetype at = mKeyboardFields.indexOf(mKeyboardField);
    for (qsizetype tries = 0; tries < n; ++tries) {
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
    QWidget::keyPressEvent(event);
}

void PreviewSurface::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (!mModel.fieldRect(mKeyboardField))
        stepKeyboardField(1);
    update();
}

void PreviewSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// --- InPlaceEdit -------------------------------------------------------------

InPlaceEdit::InPlaceEdit(QWidget *parent) : QPlainTextEdit(parent)
{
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
    QPlainTextEdit::focusOutEvent(event);
    // The font size menu takes the focus for a moment; it hides the box itself.
    if (event->reason() != Qt::PopupFocusReason)
        hide();
}

void InPlaceEdit::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT rightClicked(event->globalPos());
}

void InPlaceEdit::insertFromMimeData(const QMimeData *source)
{
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar(u'\r'), QChar(u' '));
    text.replace(QChar(u'\n'), QChar(u' '));
    insertPlainText(text);
}

// --- frmHeaderFooter ---------------------------------------------------------

frmHeaderFooter::frmHeaderFooter(QWidget *owner, QString userDataFolder)
    : QDialog(owner), mUserDataFolder(std::move(userDataFolder))
{
    setObjectName(QStringLiteral("frmHeaderFooter"));
    setWindowTitle(QStringLiteral("Customize the Header and Footer"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);

    openPictureChooser = [](frmHeaderFooter &editor) {
        frmLoadPicture chooser(&editor);
        if (chooser.exec() == QDialog::Accepted && chooser.pictureChosen()) {
            editor.model().setPicture(chooser.selectedPath(), chooser.selectedPicture());
            editor.ResizePicture();
        }
    };
    openCustomEditor = [](frmHeaderFooter &editor) {
        frmCustomQuote custom(&editor, editor.mUserDataFolder);
        custom.exec();
    };

    const Quiet loading;
    auto *root = new QVBoxLayout(this);
    buildPreview();
    auto *previewFrame = new QFrame(this);
    previewFrame->setAutoFillBackground(true);
    QPalette white = previewFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    previewFrame->setPalette(white);
    previewFrame->setFrameShape(QFrame::StyledPanel);
    auto *pv = new QVBoxLayout(previewFrame);
    pv->setSpacing(Pt(this, 6));
    pv->addWidget(picHeader, 0, Qt::AlignHCenter);
    pv->addWidget(picFooter, 0, Qt::AlignHCenter);
    root->addWidget(previewFrame);

    auto *middle = new QHBoxLayout;
    auto *tabColumn = new QVBoxLayout;
    const char *tabNames[] = {"Fields", "Font", "Picture", "Date", "Riddle/Quotation"};
    fraTabsStack = new QStackedWidget(this);
    auto *tabGroup = new QButtonGroup(this);
    fraTabs = {buildFieldsTab(), buildFontTab(), buildPictureTab(), buildDateTab(), buildQuotationTab()};
    for (int i = 0; i < 5; ++i) {
        optTabs[i] = new QRadioButton(QString::fromLatin1(tabNames[i]), this);
        optTabs[i]->setObjectName(QStringLiteral("optTabs%1").arg(i));
        tabGroup->addButton(optTabs[i], i);
        tabColumn->addWidget(optTabs[i]);
        connect(optTabs[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                SelectTab(i);
        });
        fraTabs[i]->setObjectName(QStringLiteral("fraTabs%1").arg(i));
        fraTabsStack->addWidget(fraTabs[i]);
    }
    tabColumn->addStretch();
    middle->addLayout(tabColumn);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    middle->addWidget(line);
    middle->addWidget(fraTabsStack, 1);
    root->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto button = [this, buttons](const char *name, const char *text, const char *tip) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    cmdOK = button("cmdOK", "&OK", "Applies changes and closes this dialog.");
    cmdCancel = button("cmdCancel", "&Cancel", "Closes this dialog.");
    cmdApply = button("cmdApply", "&Apply", "Applies changes without closing dialog.");
    cmdHelp = button("cmdHelp", "Hel&p", "Shows help for this dialog.");
    cmdHelp->setEnabled(help::HelpAvailable());
    connect(cmdHelp, &QPushButton::clicked, this, [] { help::ShowTopic(help::kTopicHeaderFooter); });
    help::InstallHelpKey(this, help::kTopicHeaderFooter);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        HideEditBoxes();
        Apply();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdApply, &QPushButton::clicked, this, [this] {
        HideEditBoxes();
        Apply();
    });
    root->addLayout(buttons);

    optTabs[0]->setChecked(true);
    SelectTab(0);
    optTabs[0]->setFocus();

    LoadDefaults();
    LayoutHeaderPreview();
    LayoutFooterPreview();

    // The tip shows for the first ten seconds.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, lblTip, &QWidget::hide);
    Timer1->start();

    setFixedSize(sizeHint());
}

frmHeaderFooter::~frmHeaderFooter() = default;

void frmHeaderFooter::buildPreview()
{
    picHeader = new PreviewSurface(mModel, HeaderPreviewArea(), this);
    picHeader->setObjectName(QStringLiteral("picHeader"));
    picFooter = new PreviewSurface(mModel, FooterPreviewArea(), this);
    picFooter->setObjectName(QStringLiteral("picFooter"));
    picHeader->setKeyboardFields({0, 1, 2, 3, 4, 5, 6});
    picFooter->setKeyboardFields({kNumberField});

    txtEdit = new InPlaceEdit(picHeader);
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit2 = new InPlaceEdit(picFooter);
    txtEdit2->setObjectName(QStringLiteral("txtEdit2"));
    for (InPlaceEdit *box : {txtEdit, txtEdit2}) {
        connect(box, &QPlainTextEdit::textChanged, this, [this, box] { editChanged(box); });
        connect(box, &InPlaceEdit::rightClicked, this,
                [this, box](QPoint global) { ShowFontSizeMenu(box->field, global); });
    }

    lblTip = new QLabel(QStringLiteral("Click on header or footer elements to change text."), picHeader);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    lblTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblTip->adjustSize();

    connect(picHeader, &PreviewSurface::pictureClicked, this, [this] {
        if (cmdLoadPicture->isEnabled())
            cmdLoadPicture_Click();
    });
    for (PreviewSurface *s : {picHeader, picFooter}) {
        connect(s, &PreviewSurface::fieldClicked, this, [this](int field, Qt::MouseButton b, QPoint global) {
            if (b == Qt::RightButton)
                ShowFontSizeMenu(field, global);
            else if (b == Qt::LeftButton)
                EditField(field);
        });
    }

    Popup = new QMenu(this);
    Popup->setObjectName(QStringLiteral("Popup"));
    const auto &menu = FontSizeMenu();
    for (int k = 0; k < int(menu.size()); ++k) {
        mnuFontSize[k] = Popup->addAction(QString::fromLatin1(menu[k].caption));
        mnuFontSize[k]->setObjectName(QStringLiteral("mnuFontSize%1").arg(k));
        mnuFontSize[k]->setCheckable(true);
        connect(mnuFontSize[k], &QAction::triggered, this, [this, k] { ChooseFontSize(k); });
    }
}

QWidget *frmHeaderFooter::buildFieldsTab()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    const char *names[] = {"Field 1", "Field 2",          "Field 3",      "Field 4",
                           "Title",   "Riddle/Quotation", "Instructions", "Field 5"};
    for (int i = 0; i < 8; ++i) {
        chkFields[i] = new QCheckBox(QString::fromLatin1(names[i]), page);
        chkFields[i]->setObjectName(QStringLiteral("chkFields%1").arg(i));
        grid->addWidget(chkFields[i], i % 4, i / 4);
        connect(chkFields[i], &QCheckBox::toggled, this, [this, i] { chkFields_Click(i); });
    }
    grid->setRowStretch(4, 1);
    return page;
}

QWidget *frmHeaderFooter::buildFontTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    cboFonts = new QComboBox(page);
    cboFonts->setObjectName(QStringLiteral("cboFonts"));
    FillFontList(cboFonts);
    v->addWidget(cboFonts);
    auto *note = new QLabel(QStringLiteral("Right-click on the text fields to change the font size."), page);
    note->setWordWrap(true);
    v->addWidget(note);
    v->addStretch();
    connect(cboFonts, &QComboBox::currentTextChanged, this, [this] { cboFonts_Changed(); });
    return page;
}

QWidget *frmHeaderFooter::buildPictureTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    chkPicture = new QCheckBox(QStringLiteral("Show Picture"), page);
    chkPicture->setObjectName(QStringLiteral("chkPicture"));
    v->addWidget(chkPicture);
    auto *row = new QHBoxLayout;
    optAlignPicture[0] = new QRadioButton(QStringLiteral("Left"), page);
    optAlignPicture[1] = new QRadioButton(QStringLiteral("Right"), page);
    auto *sides = new QButtonGroup(page);
    for (int i = 0; i < 2; ++i) {
        sides->addButton(optAlignPicture[i], i);
        optAlignPicture[i]->setObjectName(QStringLiteral("optAlignPicture%1").arg(i));
        row->addWidget(optAlignPicture[i]);
        connect(optAlignPicture[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optAlignPicture_Click(i);
        });
    }
    row->addStretch();
    v->addLayout(row);
    cmdLoadPicture = new QPushButton(QStringLiteral("New Picture..."), page);
    cmdLoadPicture->setObjectName(QStringLiteral("cmdLoadPicture"));
    cmdLoadPicture->setAutoDefault(false);
    v->addWidget(cmdLoadPicture, 0, Qt::AlignLeft);
    v->addStretch();
    connect(chkPicture, &QCheckBox::toggled, this, [this] { chkPicture_Click(); });
    connect(cmdLoadPicture, &QPushButton::clicked, this, [this] { cmdLoadPicture_Click(); });
    return page;
}

QWidget *frmHeaderFooter::buildDateTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    chkAutoDate = new QCheckBox(QStringLiteral("Auto Date"), page);
    chkAutoDate->setObjectName(QStringLiteral("chkAutoDate"));
    chkAutoDate->setToolTip(QStringLiteral("Automatically stamps date on worksheets in selected field."));
    v->addWidget(chkAutoDate);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Date Field"), page);
    cboDate = new QComboBox(page);
    cboDate->setObjectName(QStringLiteral("cboDate"));
    for (int i = 1; i <= 5; ++i)
        cboDate->addItem(QStringLiteral("Field %1").arg(i));
    label->setBuddy(cboDate);
    row->addWidget(label);
    row->addWidget(cboDate);
    row->addStretch();
    v->addLayout(row);
    v->addStretch();
    connect(chkAutoDate, &QCheckBox::toggled, this, [this] { chkAutoDate_Click(); });
    connect(cboDate, &QComboBox::currentTextChanged, this, [this] { cboDate_Changed(); });
    return page;
}

QWidget *frmHeaderFooter::buildQuotationTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    chkAutoQuote = new QCheckBox(QStringLiteral("Auto Quote / Riddle"), page);
    chkAutoQuote->setObjectName(QStringLiteral("chkAutoQuote"));
    chkAutoQuote->setToolTip(
        QStringLiteral("Automatically generates a new riddle or quotation for each worksheet."));
    v->addWidget(chkAutoQuote);
    cboQuotation = new QComboBox(page);
    cboQuotation->setObjectName(QStringLiteral("cboQuotation"));
    cboQuotation->addItems({QStringLiteral("Quotation"), QStringLiteral("Riddle"), QStringLiteral("Custom")});
    v->addWidget(cboQuotation, 0, Qt::AlignLeft);
    auto *row = new QHBoxLayout;
    cmdGenerateQuotation = new QPushButton(QStringLiteral("Generate New"), page);
    cmdGenerateQuotation->setObjectName(QStringLiteral("cmdGenerateQuotation"));
    cmdGenerateQuotation->setToolTip(QStringLiteral("Generates a new riddle or quotation."));
    cmdCustom = new QPushButton(QStringLiteral("Custom..."), page);
    cmdCustom->setObjectName(QStringLiteral("cmdCustom"));
    for (QPushButton *b : {cmdGenerateQuotation, cmdCustom}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch();
    v->addLayout(row);
    v->addStretch();
    connect(chkAutoQuote, &QCheckBox::toggled, this, [this](bool on) { mModel.autoQuote = on; });
    connect(cboQuotation, &QComboBox::currentTextChanged, this, [this] { cboQuotation_Changed(); });
    connect(cmdGenerateQuotation, &QPushButton::clicked, this, [this] { cmdGenerateQuotation_Click(); });
    connect(cmdCustom, &QPushButton::clicked, this, [this] { cmdCustom_Click(); });
    return page;
}

void frmHeaderFooter::LoadDefaults()
{
    const Quiet loading;
    mModel.LoadDefaults();
    mStoredPictureVisible = mModel.showPicture;
    mStoredPictureLeft = mModel.pictureLeft;

    // A stored font that is not installed still shows by its name.
    if (cboFonts->findText(mModel.font) < 0)
        cboFonts->addItem(mModel.font);
    cboFonts->setCurrentText(mModel.font);
    cboQuotation->setCurrentIndex(cboQuotation->findText(mModel.comments));
    chkAutoQuote->setChecked(mModel.autoQuote);
    cboDate->setCurrentIndex(cboDate->findText(mModel.dateField));
    chkAutoDate->setChecked(mModel.autoDate);
    cboDate->setEnabled(mModel.autoDate);
    chkPicture->setChecked(mModel.showPicture);
    optAlignPicture[mModel.pictureLeft ? 0 : 1]->setChecked(true);
    for (int i = 0; i < kHeaderFieldCount; ++i)
        chkFields[i]->setChecked(mModel.fields[i].visible);
    chkFields[7]->setChecked(mModel.fields[kNumberField].visible);
    // The picture side and "New Picture..." only mean something while the picture shows.
    for (QWidget *w : {static_cast<QWidget *>(optAlignPicture[0]), static_cast<QWidget *>(optAlignPicture[1]),
                       static_cast<QWidget *>(cmdLoadPicture)})
        w->setEnabled(mModel.showPicture);
    ResizePicture();
}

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

void frmHeaderFooter::placeTip()
{
    // Beside the picture: over the text column, near the bottom of the surface.
    const int x = mModel.showPicture && mModel.pictureLeft ? Pt(this, 148) : 0;
    lblTip->move(x, picHeader->height() - lblTip->height() - Pt(this, 2));
}

void frmHeaderFooter::StampPreviewDate()
{
    mModel.StampPreviewDate();
    refresh();
}

void frmHeaderFooter::SelectTab(int tab)
{
    HideEditBoxes();
    fraTabsStack->setCurrentIndex(tab);
    if (!optTabs[tab]->isChecked())
        optTabs[tab]->setChecked(true);
}

void frmHeaderFooter::EditField(int field)
{
    if (field == kNoticeField || field < 0 || field >= kPreviewFieldCount)
        return;
    HideEditBoxes();
    InPlaceEdit *box = field == kNumberField ? txtEdit2 : txtEdit;
    box->field = field;
    mCurrentField = field;
    const PreviewField &f = mModel.fields[field];
    QFont font(f.fontName);
    font.setPointSizeF(WorksheetFontSize(f.size) * kPreviewScale);
    font.setBold(field == 4);
    font.setItalic(field == 5);
    box->setFont(font);
    box->setLineWrapMode(field == 5 || field == 6 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    {
        const QSignalBlocker block(box);
        box->setPlainText(f.caption);
    }
    placeEditBox(box);
    box->show();
    box->raise();
    box->setFocus(Qt::MouseFocusReason);
    box->moveCursor(QTextCursor::Start);
}

void frmHeaderFooter::placeEditBox(InPlaceEdit *box)
{
    const int field = box->field;
    const std::optional<QRectF> page = mModel.fieldRect(field);
    if (!page) {
        box->hide();
        return;
    }
    PreviewSurface *surface = field == kNumberField ? picFooter : picHeader;
    QRect r = surface->toWidget(*page).toAlignedRect();
    // One-line fields get a little room to type into.
    if (field != 5 && field != 6)
        r.setWidth(r.width() + Pt(this, 9));
    r.setHeight(std::max(r.height(), QFontMetrics(box->font()).height()));
    box->setGeometry(r);
}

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

void frmHeaderFooter::ChooseFontSize(int entry)
{
    if (mCurrentField < 0 || entry < 0 || entry >= int(FontSizeMenu().size()))
        return;
    mModel.fields[mCurrentField].size = FontSizeMenu()[entry].previewSize;
    for (QAction *a : mnuFontSize)
        a->setChecked(false);
    refresh();
}

void frmHeaderFooter::Apply()
{
    mModel.SaveDefaults();
    mStoredPictureVisible = mModel.showPicture;
    mStoredPictureLeft = mModel.pictureLeft;
    mModel.ApplyToWorksheet();
    if (worksheetApplied && gfrmActiveWorksheet())
        worksheetApplied();
}

void frmHeaderFooter::done(int result)
{
    // Left without applying: the picture settings the preview changed in
    // memory go back to what is stored, so no later layout picks them up.
    WorksheetDefaults().PictureVisible = mStoredPictureVisible;
    WorksheetDefaults().PictureLeft = mStoredPictureLeft;
    QDialog::done(result);
}

void frmHeaderFooter::chkFields_Click(int box)
{
    HideEditBoxes();
    if (gblnFormLoading())
        return;
    const int field = box == 7 ? kNumberField : box;
    mModel.fields[field].visible = chkFields[box]->isChecked();
    refresh();
}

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
    for (QWidget *w : {static_cast<QWidget *>(optAlignPicture[0]), static_cast<QWidget *>(optAlignPicture[1]),
                       static_cast<QWidget *>(cmdLoadPicture)})
        w->setEnabled(show);
    mModel.setShowPicture(show);
    if (!gblnFormLoading())
        refresh();
}

void frmHeaderFooter::optAlignPicture_Click(int side)
{
    HideEditBoxes();
    mModel.setPictureLeft(side == 0);
    if (!gblnFormLoading())
        refresh();
}

void frmHeaderFooter::chkAutoDate_Click()
{
    HideEditBoxes();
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

void frmHeaderFooter::cboQuotation_Changed()
{
    HideEditBoxes();
    if (gblnFormLoading())
        return;
    mModel.comments = cboQuotation->currentText();
    mModel.GenerateQuotation();
    refresh();
}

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
