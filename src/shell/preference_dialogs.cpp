/*
 * Builds three fixed-size modal dialogs. The preferences dialog writes the cascade choice to
 * AppSettings and to the settings store as soon as an option is clicked, and its single button
 * only closes it. The notice dialog saves its text only when OK is clicked. The about box shows
 * the icon, the program name, the version text and a description.
 */
#include "shell/preference_dialogs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "help/help_system.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "shell/splash.h"

namespace kartavel {

namespace {
// A dialog with only a title and a close button, and a fixed-size hint on Windows.
constexpr Qt::WindowFlags kFixedDialog =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Every long text in these dialogs goes through this helper so that it wraps; the minimum widths
// set later decide where it wraps.
QLabel *WrappedLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}
} // namespace

// ---------------------------------------------------------------- preferences

frmOptions::frmOptions(QWidget *owner) : QDialog(owner, kFixedDialog)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Preferences"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(
        QStringLiteral(
            "Worksheets can be opened in cascade positioning or in the top left corner. Please note "
            "that if worksheets are not opened in cascade positioning newly opened worksheets will "
            "hide previously opened worksheets. "),
        this));
    // Index 1, "Do Not Cascade", is built first so that it appears above index 0.
    optCascadeWorksheets[1] =
        new QRadioButton(QStringLiteral("Do Not Cascade Worksheets when Opening (Default)"), this);
    optCascadeWorksheets[0] = new QRadioButton(QStringLiteral("Cascade Worksheets when Opening"), this);
    auto *group = new QButtonGroup(this);
    // The {1, 0} order sets the order in the layout; each button's group id equals its array
    // index.
    for (int i : {1, 0}) {
        optCascadeWorksheets[size_t(i)]->setObjectName(QStringLiteral("optCascadeWorksheets%1").arg(i));
        group->addButton(optCascadeWorksheets[size_t(i)], i);
        layout->addWidget(optCascadeWorksheets[size_t(i)]);
    }
    layout->addWidget(WrappedLabel(
        QStringLiteral("Tip:  Worksheets can be repositioned by clicking on the title bar and dragging the "
                       "worksheet to a new position. Worksheets may also be cascaded at any time by clicking "
                       "Cascade under the Window menu."),
        this));
    cmdCancel = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancels this dialog."));
    cmdCancel->setDefault(true);
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setToolTip(QStringLiteral("Shows help for this dialog."));
    cmdHelp->setEnabled(help::HelpAvailable());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    layout->addLayout(buttons);
    // 6255 twips wide at 96 dpi, as tall as the wrapped texts need.
    for (QLabel *l : findChildren<QLabel *>())
        l->setMinimumWidth(393);
    // A fixed size constraint makes the dialog take its layout's size hint, so its height follows
    // the wrapped texts and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A true CascadeWorksheets checks index 0. This happens before the idClicked connection, and
    // idClicked fires only on clicks anyway, so opening the dialog writes nothing.
    optCascadeWorksheets[AppSettings().CascadeWorksheets ? 0 : 1]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this] { optCascadeWorksheets_Click(); });
    // The OK button is also the cancel button: Esc closes as OK does.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdHelp, &QPushButton::clicked, this, [] { help::ShowTopic(help::kTopicPreferences); });
    help::InstallHelpKey(this, help::kTopicPreferences);
}

void frmOptions::optCascadeWorksheets_Click()
{
    // The setting is taken from index 0, so either button's click stores the current choice.
    AppSettings().CascadeWorksheets = optCascadeWorksheets[0]->isChecked();
    // The Options key is created before the value is written into it.
    CreateSettingsKey(SettingsRoot() + key::kOptions);
    WriteSetting(SettingsRoot() + key::kOptions, QStringLiteral("CascadeWorksheets"),
                 AppSettings().CascadeWorksheets ? QStringLiteral("True") : QStringLiteral("False"));
}

// ---------------------------------------------------------------- about

QString AboutVersionText()
{
    // The arguments fill %1, %2 and %3 in order, so versions 2, 1 and 0 give "Version  2.1.0".
    return QStringLiteral("Version  %1.%2.%3")
        .arg(KARTAVEL_VERSION_MAJOR)
        .arg(KARTAVEL_VERSION_MINOR)
        .arg(KARTAVEL_VERSION_REVISION);
}

frmAbout::frmAbout(QWidget *owner) : QDialog(owner, kFixedDialog)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Kartavel 2"));
    setModal(true);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picIcon"));
    // The program icon is drawn at 128 by 128 pixels.
    picture->setPixmap(ProgramIcon().pixmap(128, 128));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *name = new QLabel(QStringLiteral("Kartavel"), this);
    name->setObjectName(QStringLiteral("lblTitle"));
    QFont big(QStringLiteral("Liberation Serif"));
    // The serif style hint steers Qt's fallback toward a serif face when the named family is not
    // installed.
    big.setStyleHint(QFont::Serif);
    big.setBold(true);
    big.setPointSize(28);
    name->setFont(big);
    lblVersion = new QLabel(AboutVersionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = WrappedLabel(
        QStringLiteral("Printable geography map worksheets for the classroom: choose a map, mark it with "
                       "labels, numbers and symbols, list the places to find, and print the students' "
                       "worksheet together with its answer key.\n\n"
                       "Maps drawn from the GSHHG shoreline database (LGPL) with GMT and PROJ; national "
                       "boundaries from the Digital Chart of the World as packaged for GMT; US county "
                       "lines from the US Census Bureau's cartographic boundaries (public domain); place "
                       "names from GeoNames (CC BY 4.0)."),
        this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Closes About."));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(lblVersion);
    text->addSpacing(8);
    // Stretch 1 gives any extra height in the text column to the description.
    text->addWidget(lblDescription, 1);
    auto *ok = new QHBoxLayout;
    ok->addStretch(1);
    ok->addWidget(cmdOK);
    text->addLayout(ok);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(text, 1);
    // About 6570 twips wide at 96 dpi, as tall as the description needs.
    lblDescription->setMinimumWidth(280);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// ---------------------------------------------------------------- notice

frmCopyright::frmCopyright(QWidget *owner) : QDialog(owner, kFixedDialog)
{
    setObjectName(QStringLiteral("frmCopyright"));
    setWindowTitle(QStringLiteral("Copyright Setting"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(
        QStringLiteral(
            "Enter copyright notice in box below and click OK to save it. The change will take "
            "effect on the next opened worksheet. To change the notice, simply repeat the process."),
        this));
    txtCopyright = new QLineEdit(this);
    txtCopyright->setObjectName(QStringLiteral("txtCopyright"));
    // The limit is set before the stored notice is loaded, and QLineEdit cuts any text longer than
    // its limit, so at most kNoticeMaxLength characters (40) are shown and saved.
    txtCopyright->setMaxLength(kNoticeMaxLength);
    txtCopyright->setText(AppSettings().CR);
    layout->addWidget(txtCopyright);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    // 4815 twips wide at 96 dpi, as tall as the instruction needs.
    for (QLabel *l : findChildren<QLabel *>())
        l->setMinimumWidth(297);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only OK saves; closing the dialog any other way leaves AppSettings().CR unchanged.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

void frmCopyright::cmdOK_Click()
{
    // Empty text is saved as well and replaces the earlier notice.
    AppSettings().CR = txtCopyright->text();
    CreateSettingsKey(SettingsRoot() + key::kOptions);
    WriteSetting(SettingsRoot() + key::kOptions, QStringLiteral("CR"), AppSettings().CR);
    // The dialog closes only after the setting has been written.
    accept();
}

} // namespace kartavel
