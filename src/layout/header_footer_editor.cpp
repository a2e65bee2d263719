// The header and footer editor: the dialog's construction (see
// header_footer_editor_handlers.cpp for what it does).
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

#include "layout/header_footer_editor_util.h"

namespace kartavel {

using header_footer::Pt;
using header_footer::Quiet;

// --- frmHeaderFooter ---------------------------------------------------------

frmHeaderFooter::frmHeaderFooter(QWidget *owner, QString userDataFolder)
    : QDialog(owner), mUserDataFolder(std::move(userDataFolder))
{
    setObjectName(QStringLiteral("frmHeaderFooter"));
    setWindowTitle(QStringLiteral("Customize the Header and Footer"));
    // A title and close button only. The size is also pinned at the end of the constructor with
    // setFixedSize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The dialog is not deleted when it closes, so the owner can still read model() and the
    // controls after exec returns.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // These are the default hooks, and tests replace them. The chooser runs modally. The model's
    // picture changes only when the teacher accepts with a picture chosen, and then the preview
    // picture is refitted to the new one.
    openPictureChooser = [](frmHeaderFooter &editor) {
        frmLoadPicture chooser(&editor);
        if (chooser.exec() == QDialog::Accepted && chooser.pictureChosen()) {
            editor.model().setPicture(chooser.selectedPath(), chooser.selectedPicture());
            editor.ResizePicture();
        }
    };
    // The custom list editor is given the user data folder, which holds the teacher's custom list.
    // Its result is not read here.
    openCustomEditor = [](frmHeaderFooter &editor) {
        frmCustomQuote custom(&editor, editor.mUserDataFolder);
        custom.exec();
    };

    // This Quiet lives until the constructor returns, so it spans every setChecked and
    // setCurrentText below, LoadDefaults included.
    const Quiet loading;
    auto *root = new QVBoxLayout(this);
    // buildPreview has to run before the frame is filled. It creates picHeader, picFooter, both
    // edit boxes, lblTip and the size menu, which everything after it uses.
    buildPreview();
    auto *previewFrame = new QFrame(this);
    previewFrame->setAutoFillBackground(true);
    // The preview is drawn on white like paper, whatever the desktop palette is.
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
    // The five names, the five pages in fraTabs and the button ids 0 to 4 line up by index, and
    // SelectTab receives that same index.
    const char *tabNames[] = {"Fields", "Font", "Picture", "Date", "Riddle/Quotation"};
    fraTabsStack = new QStackedWidget(this);
    auto *tabGroup = new QButtonGroup(this);
    // The pages are built in the order Fields, Font, Picture, Date, Riddle/Quotation to match
    // tabNames.
    fraTabs = {buildFieldsTab(), buildFontTab(), buildPictureTab(), buildDateTab(), buildQuotationTab()};
    for (int i = 0; i < 5; ++i) {
        optTabs[i] = new QRadioButton(QString::fromLatin1(tabNames[i]), this);
        optTabs[i]->setObjectName(QStringLiteral("optTabs%1").arg(i));
        tabGroup->addButton(optTabs[i], i);
        tabColumn->addWidget(optTabs[i]);
        // toggled fires both for the button turning off and for the one turning on. Only the one
        // turning on selects its page.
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
    // Two separate choices: the active worksheet (named, Undo takes it back)
    // and the defaults for new worksheets. A worksheet's texts become the
    // defaults only when the teacher asks for it.
    auto *target = new QVBoxLayout;
    chkApplyToWorksheet = new QCheckBox(QStringLiteral("Apply to the active &worksheet"), this);
    chkApplyToWorksheet->setObjectName(QStringLiteral("chkApplyToWorksheet"));
    chkApplyToWorksheet->setToolTip(
        QStringLiteral("When unticked, OK and Apply change only the defaults for new worksheets."));
    chkSaveAsDefaults =
        new QCheckBox(QStringLiteral("Also make these the defaults for &new worksheets"), this);
    chkSaveAsDefaults->setObjectName(QStringLiteral("chkSaveAsDefaults"));
    chkSaveAsDefaults->setToolTip(
        QStringLiteral("When ticked, OK and Apply also store these texts, fonts and picture as the header "
                       "and footer every new worksheet starts with."));
    lblApplyTarget = new QLabel(this);
    lblApplyTarget->setObjectName(QStringLiteral("lblApplyTarget"));
    lblApplyTarget->setWordWrap(true);
    lblApplyTarget->setTextFormat(Qt::PlainText);
    target->addWidget(chkApplyToWorksheet);
    target->addWidget(chkSaveAsDefaults);
    target->addWidget(lblApplyTarget);
    buttons->addLayout(target, 1);
    // An empty target worksheet name means no worksheet is open. The worksheet box is then
    // unticked and cannot be ticked.
    const bool worksheetOpen = !HeaderFooterModel::TargetWorksheetName().isEmpty();
    chkApplyToWorksheet->setChecked(worksheetOpen);
    chkApplyToWorksheet->setEnabled(worksheetOpen);
    mModel.applyToWorksheet = worksheetOpen;
    // Without the worksheet the defaults are all that OK can change.
    chkSaveAsDefaults->setChecked(!worksheetOpen);
    // The defaults box is locked exactly when there is no worksheet. It stays ticked, so OK and
    // Apply still have a target.
    chkSaveAsDefaults->setEnabled(worksheetOpen);
    mSaveAsDefaults = !worksheetOpen;
    // Ticking the worksheet unlocks the defaults box and unticks it. Unticking the worksheet ticks
    // and locks it. For example, unticking sets mSaveAsDefaults to true through the other box's
    // own toggled handler.
    connect(chkApplyToWorksheet, &QCheckBox::toggled, this, [this](bool on) {
        mModel.applyToWorksheet = on;
        chkSaveAsDefaults->setEnabled(on);
        chkSaveAsDefaults->setChecked(!on);
        showApplyTarget();
    });
    connect(chkSaveAsDefaults, &QCheckBox::toggled, this, [this](bool on) {
        mSaveAsDefaults = on;
        showApplyTarget();
    });
    showApplyTarget();
    // Every button is made non-auto-default, so the focus alone does not decide what Enter
    // presses. Only OK is made the default, further down.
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
    // Help is usable only when the collection is there. F1 opens the same topic.
    cmdHelp->setEnabled(help::HelpAvailable());
    connect(cmdHelp, &QPushButton::clicked, this, [] { help::ShowTopic(help::kTopicHeaderFooter); });
    help::InstallHelpKey(this, help::kTopicHeaderFooter);
    cmdOK->setDefault(true);
    // The in-place boxes are hidden before applying. The dialog closes only when Apply returns
    // true, so a refused header leaves it open with the teacher's changes intact.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        HideEditBoxes();
        if (Apply())
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdApply, &QPushButton::clicked, this, [this] {
        HideEditBoxes();
        Apply();
    });
    root->addLayout(buttons);

    // Fields is the opening page and takes the keyboard focus. SelectTab is also called directly
    // rather than relying only on the button's toggled signal.
    optTabs[0]->setChecked(true);
    SelectTab(0);
    optTabs[0]->setFocus();

    // The controls are filled from the stored defaults only after all of them exist. The two
    // previews are then laid out from those values.
    LoadDefaults();
    LayoutHeaderPreview();
    LayoutFooterPreview();

    // The tip shows for the first ten seconds.
    Timer1 = new QTimer(this);
    // Single shot: the tip label hides once, ten seconds after the dialog is built, and this timer
    // never shows it again.
    Timer1->setSingleShot(true);
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, lblTip, &QWidget::hide);
    Timer1->start();

    // The size is fixed only after the previews are laid out, so it includes their real size.
    setFixedSize(sizeHint());
}

frmHeaderFooter::~frmHeaderFooter() = default;

void frmHeaderFooter::buildPreview()
{
    // Both surfaces draw the same model, each over its own page area. The header's keyboard steps
    // through fields 0 to 6, and the footer's only through the number field.
    picHeader = new PreviewSurface(mModel, HeaderPreviewArea(), this);
    picHeader->setObjectName(QStringLiteral("picHeader"));
    picFooter = new PreviewSurface(mModel, FooterPreviewArea(), this);
    picFooter->setObjectName(QStringLiteral("picFooter"));
    picHeader->setKeyboardFields({0, 1, 2, 3, 4, 5, 6});
    picFooter->setKeyboardFields({kNumberField});

    // Each edit box is a child of its surface so it can lie over the field it edits. Its text
    // changes go to editChanged, and a right click opens the size menu for the field stored in
    // box->field.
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
    // Clicks pass through the tip to the header surface underneath it.
    lblTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblTip->adjustSize();

    // Clicking the preview picture does the same as New Picture..., but only while that button is
    // enabled. LoadDefaults ties that to the picture being shown.
    connect(picHeader, &PreviewSurface::pictureClicked, this, [this] {
        if (cmdLoadPicture->isEnabled())
            cmdLoadPicture_Click();
    });
    for (PreviewSurface *s : {picHeader, picFooter}) {
        // The right button opens the size menu and the left button types into the field. Other
        // buttons do nothing.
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
    // There is one checkable action per FontSizeMenu entry, stored at the same index k that
    // ChooseFontSize receives. mnuFontSize has room for ten.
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
    // Eight boxes: indexes 0 to 6 follow the fields one by one, and the last box, Field 5, stands
    // for the footer's number field (see LoadDefaults).
    const char *names[] = {"Field 1", "Field 2",          "Field 3",      "Field 4",
                           "Title",   "Riddle/Quotation", "Instructions", "Field 5"};
    for (int i = 0; i < 8; ++i) {
        chkFields[i] = new QCheckBox(QString::fromLatin1(names[i]), page);
        chkFields[i]->setObjectName(QStringLiteral("chkFields%1").arg(i));
        // The boxes fill column by column, four to a column. For example, i = 5 goes to row 1 of
        // column 1, and i = 7 to row 3 of column 1.
        grid->addWidget(chkFields[i], i % 4, i / 4);
        connect(chkFields[i], &QCheckBox::toggled, this, [this, i] { chkFields_Click(i); });
    }
    // Row 4 holds no box and takes the spare height, which keeps the boxes at the top.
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
    // Any change to the chosen name, whether from the list or from code, goes to cboFonts_Changed.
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
        // Button id 0 is Left and id 1 is Right. LoadDefaults checks 0 when pictureLeft is set.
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
    // The three kinds are matched by text against the model's comments value in LoadDefaults.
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
    // Auto quote only sets the model's flag, and no other control reacts to it here.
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
    // These copies are taken straight after loading, before any control has touched the model.
    mStoredPictureVisible = mModel.showPicture;
    mStoredPictureLeft = mModel.pictureLeft;
    mStoredFont = mModel.font;

    // A stored font that is not installed still shows by its name.
    if (cboFonts->findText(mModel.font) < 0)
        cboFonts->addItem(mModel.font);
    cboFonts->setCurrentText(mModel.font);
    // For a value not in the list, findText returns -1, and setting index -1 leaves the combo with
    // nothing chosen. The date combo below works the same way.
    cboQuotation->setCurrentIndex(cboQuotation->findText(mModel.comments));
    chkAutoQuote->setChecked(mModel.autoQuote);
    cboDate->setCurrentIndex(cboDate->findText(mModel.dateField));
    chkAutoDate->setChecked(mModel.autoDate);
    // The date field can be picked only while auto date is on.
    cboDate->setEnabled(mModel.autoDate);
    chkPicture->setChecked(mModel.showPicture);
    optAlignPicture[mModel.pictureLeft ? 0 : 1]->setChecked(true);
    for (int i = 0; i < kHeaderFieldCount; ++i)
        chkFields[i]->setChecked(mModel.fields[i].visible);
    // Box 7 shows the footer's number field, not fields[7].
    chkFields[7]->setChecked(mModel.fields[kNumberField].visible);
    // The picture side and "New Picture..." only mean something while the picture shows.
    for (QWidget *w : {static_cast<QWidget *>(optAlignPicture[0]), static_cast<QWidget *>(optAlignPicture[1]),
                       static_cast<QWidget *>(cmdLoadPicture)})
        w->setEnabled(mModel.showPicture);
    // The picture is refitted last, once every control holds its loaded value.
    ResizePicture();
}

} // namespace kartavel
