/*
 * Shows a non-modal dialog with one tip at a time from a fixed list of twenty. It starts at a
 * random tip and steps on with Next Tip. A checkbox mirrors the start-up setting and writes it
 * back when clicked, and once while the dialog is built. On its first show the dialog grows once
 * so the longest tip fits. Losing activation to another window of the program closes it once
 * settled. ShowTips and OpenTips keep at most one visible dialog through a guarded pointer that
 * empties when the dialog deletes itself on close.
 */
#include "shell/tips_dialog.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTime>
#include <QVBoxLayout>

#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "shell/splash.h"
#include "util/error_reporting.h"

namespace kartavel {

namespace {
QPointer<frmTips> &OpenDialog()
{
    // QPointer clears itself when the dialog, deleted on close, is destroyed, so callers get null
    // rather than a dangling pointer.
    static QPointer<frmTips> dialog;
    return dialog;
}

void WriteTipsSetting(bool notShown)
{
    // The options key is created before the value is written into it. The stored text is "True"
    // when tips are not to be shown at start-up.
    CreateSettingsKey(SettingsRoot() + key::kOptions);
    WriteSetting(SettingsRoot() + key::kOptions, QStringLiteral("Tips"),
                 notShown ? QStringLiteral("True") : QStringLiteral("False"));
}
} // namespace

const QStringList &TipList()
{
    // Built once, on the first call, and kept for the program's life; NextTip and showEvent both
    // walk it by index.
    static const QStringList tips{
        QStringLiteral("Need some help getting started? Click on Help, The Quick Map Overview for a short "
                       "description of how to create your own map."),
        QStringLiteral("To make your map worksheets a little more interesting set the header/footer and work "
                       "area to different fonts."),
        QStringLiteral(
            "Open a saved worksheet quickly by locating it in your file manager and double-clicking "
            "on the file name. The map program and worksheet will open automatically."),
        QStringLiteral("Do you need a map to include in a word processing or desk-top publishing document? "
                       "Create your map in Kartavel and export it as a picture: PNG, SVG, PDF, Bitmap (.bmp) "
                       "or Windows Meta File (.wmf)."),
        QStringLiteral(
            "There are a number of riddles or quotations that can be used on your worksheets. Or add "
            "your own Custom riddles and quotes. Open the Customize Header and Footer window and "
            "select the Riddle tab to locate these options."),
        QStringLiteral(
            "You can use clip art from other programs, clip art collections or from the internet for "
            "the map worksheets as long as they have one of the following extensions: .wmf, .gif, "
            ".jpg, .bmp, .png, .svg."),
        QStringLiteral(
            "Want to add a little color to your worksheets? If you have a color printer, select "
            "different colors for the text and lines of a worksheet. The colors can be set from the "
            "Print Menu."),
        QStringLiteral(
            "Having problems figuring out how to move a symbol on the map? Print in color? Click on "
            "Help on the menu bar to find information on these and many other topics."),
        QStringLiteral(
            "To quickly open worksheets you have saved recently, select File, Reopen from the menu "
            "bar. A list of recently saved worksheets appears. Just click on the one you want to "
            "reopen."),
        QStringLiteral(
            "Have the map features stand out by selecting from various colors or line styles on the "
            "Layers tab."),
        QStringLiteral(
            "Adjust worksheet Margins on the Print Options window to enlarge the left-hand margin of "
            "the worksheet for insertion into binders and folders."),
        QStringLiteral(
            "Make sure to save your Place Names List to use on other maps. Or create a list of place "
            "names in another software program and save them as a text only file (.txt). Open the "
            ".txt file in the Place Names List Editor window."),
        QStringLiteral(
            "After zooming in on the map, move the cursor over the map and hold down the right mouse "
            "button to display a small hand. While holding down the mouse button, use the hand to "
            "to move the map up, down, left or right."),
        QStringLiteral(
            "Some sample worksheets have been included with Kartavel. These samples may give you some "
            "ideas for customizing your own maps. Select File, Open on the menu bar of the program "
            "and locate the Samples folder in the program's data folder "
            "(/usr/share/kartavel/Samples when Kartavel was installed from its package). "),
        QStringLiteral(
            "Exported maps can have color added to them by various paint and desktop publishing "
            "programs. An image editor such as the one that comes with your desktop can be used to "
            "add color to exported maps."),
        QStringLiteral(
            "The map worksheets save in two files that are linked. If you copy or move these files "
            "to other drives, USB sticks or folders you must make sure that both files are moved or "
            "copied."),
        QStringLiteral(
            "For most text, numbers and symbols placed on a map, use the Select Objects tool on the "
            "Tools Tab to select the object and re-size it or drag it to a new location."),
        QStringLiteral(
            "Use the arrow keys on your keyboard to move a selected quick symbol or font symbol up, "
            "down, left or right on the map."),
        QStringLiteral(
            "Use the arrow keys on your keyboard to move selected text, numbers and other objects up, "
            "down, left or right on the map."),
        QStringLiteral(
            "To draw perfectly straight horizontal or vertical lines, click on the Line tool, then "
            "click on the map, but before moving the mouse, hold down the Shift key on the keyboard. "
            "Continue holding the Shift key until the line is completed."),
    };
    return tips;
}

frmTips::frmTips(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTips"));
    setWindowTitle(QStringLiteral("Tips"));
    // A fixed-size dialog with a title bar and close button only; no minimise or maximise hints
    // are asked for.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Deleting on close is what empties the pointer ShowTips keeps, so the next call builds a
    // fresh dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("picTip"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pal);
    panel->setFrameShape(QFrame::StyledPanel);

    auto *bulb = new QLabel(panel);
    bulb->setPixmap(ProgramIcon().pixmap(48, 48));
    bulb->setAlignment(Qt::AlignTop);
    Label2 = new QLabel(QStringLiteral("Did You Know...?"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = Label2->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Label2->setFont(bold);
    Label1 = new QLabel(panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // A floor for the text area; showEvent grows the whole dialog further if a tip needs more.
    Label1->setMinimumHeight(96);

    auto *text = new QVBoxLayout;
    text->addWidget(Label2);
    text->addWidget(Label1, 1);
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(bulb);
    panelLayout->addLayout(text, 1);

    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    cmdNextTip = new QPushButton(QStringLiteral("&Next Tip"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    cmdNextTip->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Close"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdNextTip);
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(chkLoadTipsAtStartup);
    // 5955 x 3165 twips at 96 dpi; taller when first shown if the longest
    // tip needs it in the fonts at hand.
    setFixedSize(397, 211);

    ErrorScope es(QStringLiteral("frmTips"), QStringLiteral("Load"));
    es.step(1, [&] {
        // Seeded with the milliseconds since midnight. bounded(n) picks 0 to n-1, so with twenty
        // tips any index from 0 to 19 can come first.
        QRandomGenerator random(quint32(QTime::currentTime().msecsSinceStartOfDay()));
        showTip(int(random.bounded(quint32(TipList().size()))));
    });
    es.step(2, [&] {
        // A true Tips setting means tips are off, so the box shows its negation.
        chkLoadTipsAtStartup->setChecked(!AppSettings().Tips);
        // Setting the box while opening writes the same value.
        WriteTipsSetting(AppSettings().Tips);
    });
    // clicked, not toggled: setChecked above emits no clicked, so only the user's click runs the
    // handler.
    connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this, [this] { chkLoadTipsAtStartup_Click(); });
    connect(cmdNextTip, &QPushButton::clicked, this, [this] { NextTip(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
}

QString frmTips::tipText() const
{
    return Label1->text();
}

void frmTips::showTip(int index)
{
    mIndex = index;
    Label1->setText(TipList().at(index));
}

void frmTips::NextTip()
{
    // Wraps at the end: from index 19 of twenty, (19 + 1) % 20 gives 0.
    showTip((mIndex + 1) % int(TipList().size()));
}

void frmTips::chkLoadTipsAtStartup_Click()
{
    // An unchecked box stores true, the same inverted sense the constructor reads.
    AppSettings().Tips = !chkLoadTipsAtStartup->isChecked();
    WriteTipsSetting(AppSettings().Tips);
}

void frmTips::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restarted on every show, so settled() counts from the latest showing, not from construction.
    mShown.start();
    // Only now has the tip its real width: no tip may be cut off.
    if (mFitted)
        return;
    mFitted = true;
    // Each tip is put into the label in turn only to be measured; the tip on view is set back
    // afterwards.
    const QString shown = Label1->text();
    int extra = 0;
    for (const QString &tip : TipList()) {
        Label1->setText(tip);
        // The height the label would need at its current width, less the height it has. A label 96
        // px high with a tip needing 130 gives extra = 34, and the largest such shortfall wins.
        extra = std::max(extra, Label1->heightForWidth(Label1->width()) - Label1->height());
    }
    Label1->setText(shown);
    // Grows and never shrinks, and mFitted keeps this to the first show.
    if (extra > 0)
        setFixedSize(width(), height() + extra);
}

void frmTips::changeEvent(QEvent *event)
{
    // QApplication::activeWindow() is null when another application took the focus, so only a
    // window of this program triggers the close. settled() also keeps the dialog open for settleMs
    // (1500 ms) after each show.
    QDialog::changeEvent(event);
    // Clicking another window of the program closes the tips; switching to
    // another program does not.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && QApplication::activeWindow() &&
        settled())
        close();
}

frmTips *ShowTips(QWidget *owner)
{
    // A visible dialog is returned as it is, so a second request makes no second window. A hidden
    // or deleted one is replaced by a fresh dialog.
    if (OpenDialog() && OpenDialog()->isVisible())
        return OpenDialog();
    auto *dialog = new frmTips(owner);
    OpenDialog() = dialog;
    dialog->show();
    return dialog;
}

frmTips *OpenTips()
{
    // Null once the dialog has closed and been deleted.
    return OpenDialog();
}

} // namespace kartavel
