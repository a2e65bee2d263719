/*
 * Runs a modal dialog in which the user builds a list of place names in a two-column grid (row
 * number, name) by typing names into an input box, loading or saving list files and deleting
 * selected rows. Everything the dialog knows of the worksheet comes in the PlaceNamesEditorHost
 * given to the constructor: the starting names, whether OK must ask before replacing them, and
 * callbacks that check fit, take the list and show help. The menus and the tool bar share one set
 * of QActions, built in the constructor and kept in mActions so they can be looked up by key. File
 * choices go through the shared PlaceNamesListDialogs pair, which can be replaced, and reading,
 * parsing and writing go through the place_names_file functions. An event filter on the input box
 * and on the grid sends the Enter, paste and Delete keys to the commands, so each command runs
 * once per key press.
 */
#include "content/place_names_editor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "content/place_names_file.h"
#include "help/help_system.h"
#include "settings/dialog_folders.h"
#include "util/file_dialog.h"
#include "util/error_reporting.h"
#include "util/message_box.h"

namespace kartavel {

namespace {
// The form name given to every ErrorScope here; it matches the object name the constructor sets on
// the dialog.
const QString kForm = QStringLiteral("frmPlaceNames");

// Shows an open or save dialog for list files and returns the chosen path, or an empty string when
// the user cancels or picks nothing. The unique_ptr owns the dialog and deletes it on return.
QString AskForListFile(QWidget *parent, bool save)
{
    // Lists open from and save to the folder a list was last in.
    FileDialogRequest r;
    r.mode = save ? FileDialogRequest::Save : FileDialogRequest::Open;
    r.title = save ? QStringLiteral("Save List") : QStringLiteral("Open List");
    r.filter = kPlaceNamesFilter + QStringLiteral("|*.") + kPlaceNamesExtension;
    r.defaultExtension = kPlaceNamesExtension;
    r.folder = DialogStartFolder(folders::kPlaceNameLists);
    std::unique_ptr<QFileDialog> dialog(MakeFileDialog(r, parent));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    const QString path = dialog->selectedFiles().constFirst();
    // The folder is remembered only after an accepted choice, so a cancelled dialog leaves the
    // stored start folder as it was.
    RememberDialogFolder(folders::kPlaceNameLists, path);
    return path;
}

// Shows an information box with a single OK button and the application title; every notice this
// dialog gives goes through here.
void Inform(const QString &text)
{
    ShowMessageBox(text, box::kOkOnly | box::kInformation, kAppTitle);
}

// Counts both the main Return key and the keypad Enter key as Return.
bool IsReturn(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}
} // namespace

// One shared pair of file-dialog callbacks, created on first use. Because the reference is not
// const, a caller can replace open or save, and every editor then uses the replacement; by default
// both call AskForListFile.
PlaceNamesFileDialogs &PlaceNamesListDialogs()
{
    static PlaceNamesFileDialogs dialogs{
        [](QWidget *parent) { return AskForListFile(parent, false); },
        [](QWidget *parent) { return AskForListFile(parent, true); },
    };
    return dialogs;
}

// The host is moved in and kept for the dialog's whole life, because OK and Help call its
// callbacks later.
frmPlaceNames::frmPlaceNames(PlaceNamesEditorHost host, QWidget *parent)
    : QDialog(parent), mHost(std::move(host))
{
    setObjectName(QStringLiteral("frmPlaceNames"));
    setWindowTitle(QStringLiteral("Place Names List Editor"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // makeAction stores the key both as object name and as data (action() searches the data),
    // treats SP_CustomBase as "no icon", and connects the slot only when one is given, so Cancel
    // and Help are wired separately below.
    const auto makeAction = [this](const QString &key, const QString &text, const QString &tip,
                                   QStyle::StandardPixmap icon, void (frmPlaceNames::*slot)()) {
        auto *a = new QAction(text, this);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(tip);
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(style()->standardIcon(icon));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        mActions.append(a);
        return a;
    };
    QAction *open = makeAction(QStringLiteral("Open"), QStringLiteral("&Open List..."),
                               QStringLiteral("Open a place names list file."), QStyle::SP_DialogOpenButton,
                               &frmPlaceNames::ImportList);
    QAction *save = makeAction(QStringLiteral("Save"), QStringLiteral("&Save List..."),
                               QStringLiteral("Save the place names to a list file."),
                               QStyle::SP_DialogSaveButton, &frmPlaceNames::ExportPlaceNameList);
    QAction *cancel = makeAction(QStringLiteral("Cancel"), QStringLiteral("&Cancel"),
                                 QStringLiteral("Closes this dialog."), QStyle::SP_CustomBase, nullptr);
    // Cancel from the menu closes through reject, the same as the Cancel button.
    connect(cancel, &QAction::triggered, this, &QDialog::reject);
    QAction *cut = makeAction(QStringLiteral("Cut"), QStringLiteral("Cu&t"), QStringLiteral("Cut"),
                              QStyle::SP_CustomBase, &frmPlaceNames::CutText);
    cut->setShortcut(QKeySequence::Cut);
    QAction *copy = makeAction(QStringLiteral("Copy"), QStringLiteral("&Copy"), QStringLiteral("Copy"),
                               QStyle::SP_CustomBase, &frmPlaceNames::CopyText);
    copy->setShortcut(QKeySequence::Copy);
    QAction *paste = makeAction(QStringLiteral("Paste"), QStringLiteral("&Paste"), QStringLiteral("Paste"),
                                QStyle::SP_CustomBase, &frmPlaceNames::PasteText);
    paste->setShortcut(QKeySequence::Paste);
    QAction *del = makeAction(QStringLiteral("Delete"), QStringLiteral("&Delete Selected Rows"),
                              QStringLiteral("Deletes the selected rows."), QStyle::SP_CustomBase,
                              &frmPlaceNames::DeleteSelectedRows);
    QAction *help =
        makeAction(QStringLiteral("Help"), QStringLiteral("Help"),
                   QStringLiteral("Displays help for the place names list."), QStyle::SP_CustomBase, nullptr);
    help->setIcon(help::HelpIcon());
    // Help is connected and enabled only when the host supplied showHelp, so the lambda never
    // calls an empty std::function.
    if (mHost.showHelp)
        connect(help, &QAction::triggered, this, [this] { mHost.showHelp(); });
    help->setEnabled(bool(mHost.showHelp));
    // The clipboard commands act on the input box; typing there must not
    // trigger them twice, so the box's own keys are handled in eventFilter.
    for (QAction *a : {cut, copy, paste})
        a->setShortcutContext(Qt::WindowShortcut);

    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    file->addAction(open);
    file->addAction(save);
    file->addSeparator();
    file->addAction(cancel);
    QMenu *edit = menuBar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(cut);
    edit->addAction(copy);
    edit->addAction(paste);
    edit->addSeparator();
    edit->addAction(del);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("Toolbar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QAction *a : {open, save})
        toolBar->addAction(a);
    toolBar->addSeparator();
    for (QAction *a : {cut, copy, paste})
        toolBar->addAction(a);
    toolBar->addSeparator();
    toolBar->addAction(help);
    // Tool buttons are named "tb" plus the action key, e.g. "tbOpen"; a null result from
    // widgetForAction is skipped.
    for (QAction *a : {open, save, cut, copy, paste, help}) {
        if (QWidget *b = toolBar->widgetForAction(a))
            b->setObjectName(QStringLiteral("tb") + a->objectName());
    }

    // Column 0 holds the row number and column 1 the name; names(), renumber and setNames rely on
    // this order.
    FlexGrid = new QTableWidget(0, 2, this);
    FlexGrid->setObjectName(QStringLiteral("FlexGrid"));
    FlexGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Place Names")});
    FlexGrid->verticalHeader()->hide();
    // The grid cannot be edited in place: names enter only through the input box or a loaded file,
    // and leave only when rows are deleted.
    FlexGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlexGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlexGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FlexGrid->horizontalHeader()->setStretchLastSection(true);
    FlexGrid->horizontalHeader()->setSectionsClickable(false);
    FlexGrid->setMinimumSize(340, 300);
    // The grid's keys pass through eventFilter, so a bare Delete removes the selected rows.
    FlexGrid->installEventFilter(this);

    txtInput = new QLineEdit(this);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    // Typed names are held to kMaxTypedPlaceName (30) characters, fewer than the 40 a list file
    // may hold.
    txtInput->setMaxLength(kMaxTypedPlaceName);
    txtInput->setDragEnabled(false);
    txtInput->setAcceptDrops(false);
    txtInput->installEventFilter(this);

    cmdAddNew = new QPushButton(QStringLiteral("&Add"), this);
    cmdAddNew->setObjectName(QStringLiteral("cmdAddNew"));
    cmdAddNew->setToolTip(QStringLiteral("Add word to list."));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(
        QStringLiteral("Transfers words from the Add/Edit Words grid to the active worksheet."));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Closes this dialog."));
    // Enter belongs to the input box (it adds the name), never to a button.
    for (QPushButton *b : {cmdAddNew, cmdOK, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cmdAddNew, &QPushButton::clicked, this, &frmPlaceNames::AddNewRecordToGrid);
    connect(cmdOK, &QPushButton::clicked, this, &frmPlaceNames::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *v = new QVBoxLayout(this);
    v->setMenuBar(menuBar);
    v->addWidget(toolBar);
    v->addWidget(FlexGrid, 1);
    auto *input = new QHBoxLayout;
    input->addWidget(txtInput, 1);
    input->addWidget(cmdAddNew);
    v->addLayout(input);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    // SetFixedSize keeps the dialog at the size its layout asks for, in line with the fixed-size
    // window hint set above.
    v->setSizeConstraint(QLayout::SetFixedSize);

    LayoutGrid();
    // A damaged list only leaves the grid shorter.
    for (const QString &name : mHost.names)
        appendRow(name.trimmed());
    // Sized again once all rows are in, so the widest row number fits.
    FlexGrid->resizeColumnToContents(0);
    // Focus starts in the input box, so the user can type a name and press Enter at once.
    txtInput->setFocus();
}

// Searches mActions in order for the key stored in each action's data; an unknown key gives
// nullptr.
QAction *frmPlaceNames::action(const QString &key) const
{
    for (QAction *a : mActions) {
        if (a->data().toString() == key)
            return a;
    }
    return nullptr;
}

int frmPlaceNames::rowCount() const
{
    return FlexGrid->rowCount();
}

// A row whose name cell is missing gives an empty string, so the list always has exactly one entry
// per row.
QStringList frmPlaceNames::names() const
{
    QStringList list;
    list.reserve(FlexGrid->rowCount());
    for (int r = 0; r < FlexGrid->rowCount(); ++r) {
        const QTableWidgetItem *item = FlexGrid->item(r, 1);
        list.append(item ? item->text() : QString());
    }
    return list;
}

void frmPlaceNames::LayoutGrid()
{
    ErrorScope es(kForm, QStringLiteral("LayoutGrid"));
    es.step(1, [&] {
        // 300 twips at the screen's resolution, widened by the numbers.
        FlexGrid->setColumnWidth(0, qRound(300.0 * logicalDpiX() / 1440.0));
        // At 96 dpi the start width is 300 * 96 / 1440 = 20 pixels; this call then sets the width
        // from the column's contents.
        FlexGrid->resizeColumnToContents(0);
    });
}

// Adds one row at the end. Column 0 gets the row index plus one, right-aligned on the button
// colour so it reads like a header cell, and column 1 gets the name as given; callers resize
// column 0 afterwards.
void frmPlaceNames::appendRow(const QString &name)
{
    const int row = FlexGrid->rowCount();
    FlexGrid->insertRow(row);
    auto *number = new QTableWidgetItem(QString::number(row + 1));
    number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setBackground(palette().button());
    FlexGrid->setItem(row, 0, number);
    FlexGrid->setItem(row, 1, new QTableWidgetItem(name));
}

// Replaces every row in one pass. Setting the row count to zero first drops all old items, and
// painting is off while the rows are filled. Unlike the constructor, it shows names as given,
// without trimming; an empty list leaves an empty grid.
void frmPlaceNames::setNames(const QStringList &names)
{
    FlexGrid->setUpdatesEnabled(false);
    FlexGrid->clearSelection();
    FlexGrid->setRowCount(0);
    FlexGrid->setRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r) {
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setBackground(palette().button());
        FlexGrid->setItem(r, 0, number);
        FlexGrid->setItem(r, 1, new QTableWidgetItem(names[r]));
    }
    FlexGrid->setUpdatesEnabled(true);
    FlexGrid->resizeColumnToContents(0);
}

// Rewrites column 0 as 1 to n after rows are removed, so the numbers stay consecutive: after row 2
// of 3 is deleted, the old row 3 shows 2.
void frmPlaceNames::renumber()
{
    for (int r = 0; r < FlexGrid->rowCount(); ++r) {
        if (QTableWidgetItem *item = FlexGrid->item(r, 0))
            item->setText(QString::number(r + 1));
    }
    FlexGrid->resizeColumnToContents(0);
}

// Appends the trimmed input as a new row, so "  Lima " becomes "Lima". Input that is empty after
// trimming does nothing and stays in the box. The row limit is not checked here; cmdOK_Click
// checks it.
void frmPlaceNames::AddNewRecordToGrid()
{
    ErrorScope es(kForm, QStringLiteral("AddNewRecordToGrid"));
    const QString name = txtInput->text().trimmed();
    if (name.isEmpty())
        return;
    es.step(2, [&] {
        appendRow(name);
        // Scrolls so the new last row is visible.
        FlexGrid->scrollToItem(FlexGrid->item(FlexGrid->rowCount() - 1, 1));
    });
    es.step(3, [&] {
        // Clearing the box and giving it focus lets the next name be typed straight away.
        txtInput->clear();
        txtInput->setFocus();
        FlexGrid->resizeColumnToContents(0);
    });
}

// Collects the selected rows; when none are selected the user is told and the grid is left alone.
void frmPlaceNames::DeleteSelectedRows()
{
    QList<int> rows;
    for (const QModelIndex &index : FlexGrid->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty()) {
        Inform(QStringLiteral("No rows have been selected for deletion."));
        return;
    }
    // Rows are removed from the highest index down, so a removal never shifts a row still waiting
    // to be removed. With rows 1 and 3 selected, removing row 1 first would move the old row 3 to
    // index 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        FlexGrid->removeRow(r);
    renumber();
}

// Saves the grid's names to a file the user chooses. An empty grid is refused before any dialog
// opens, and a cancelled dialog returns without a message.
void frmPlaceNames::ExportPlaceNameList()
{
    ErrorScope es(kForm, QStringLiteral("ExportPlaceNameList"), true);
    if (FlexGrid->rowCount() == 0) {
        Inform(QStringLiteral("There are no place names to save."));
        return;
    }
    const QString path = PlaceNamesListDialogs().save(this);
    if (path.isEmpty())
        return;
    // The confirmation comes only when the file was really written.
    if (!es.step(3, [&] { WritePlaceNamesList(path, names()); }))
        return;
    Inform(QStringLiteral("The place name list has been saved."));
}

// Replaces the grid with the names from a chosen list file rather than adding to the existing
// rows. A file with a problem shows its message and leaves the grid as it was.
void frmPlaceNames::ImportList()
{
    ErrorScope es(kForm, QStringLiteral("ImportList"), true);
    const QString path = PlaceNamesListDialogs().open(this);
    if (path.isEmpty())
        return;
    PlaceNamesListFile file;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = es.step(2, [&] { file = ReadPlaceNamesList(path); });
    // The wait cursor is restored before the result is checked, so it does not stay on when
    // reading fails.
    QApplication::restoreOverrideCursor();
    if (!read)
        return;
    // Problems come back as values, not exceptions: a file holding a 41-character name gives
    // NameTooLong, and the grid keeps its rows.
    if (file.problem != ListFileProblem::None) {
        Inform(ListFileProblemText(file.problem, path));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    es.step(4, [&] { setNames(file.names); });
    QApplication::restoreOverrideCursor();
}

// The checks run in this order, and each one that fails keeps the dialog open with its names: more
// than kMaxListPlaceNames rows (101 is refused, 100 passes), the host's fits callback, and a
// Yes/No confirmation asked only when the worksheet already has names. After that the names go to
// handOver and the dialog is accepted.
void frmPlaceNames::cmdOK_Click()
{
    ErrorScope es(kForm, QStringLiteral("cmdOK_Click"));
    if (FlexGrid->rowCount() > kMaxListPlaceNames) {
        Inform(QStringLiteral("The current place name list exceeds the maximum of 100 names. The number of "
                              "place names must be reduced before the list can be placed on the worksheet."));
        return;
    }
    // A missing fits callback counts as fitting; when fits returns false, the host has already
    // told the user why.
    if (mHost.fits && !mHost.fits(names()))
        return;
    if (mHost.worksheetHasNames &&
        ShowMessageBox(
            QStringLiteral("The current place name list will be overwritten. Do you wish to continue?"),
            box::kYesNo | box::kInformation, kAppTitle) != BoxAnswer::Yes)
        return;
    es.step(3, [&] {
        if (mHost.handOver)
            mHost.handOver(names());
    });
    accept();
}

// Cut and Copy act only on the input box, never on grid rows.
void frmPlaceNames::CutText()
{
    txtInput->cut();
}

void frmPlaceNames::CopyText()
{
    txtInput->copy();
}

void frmPlaceNames::PasteText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    // A name is one line: line breaks from the clipboard become blanks.
    QString text = data->text();
    // CR LF is replaced first so that the pair becomes one blank, not two: "a\r\nb" becomes "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // insert replaces any selected text in the box and otherwise inserts at the cursor.
    txtInput->insert(text);
}

bool frmPlaceNames::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses and shortcut overrides are examined; every other event goes on unchanged.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == txtInput) {
        if (IsReturn(key)) {
            // Accepting the ShortcutOverride keeps window shortcuts from taking Enter, and
            // returning false lets that event continue; the KeyPress that follows adds the name
            // and is consumed. A minimized dialog adds nothing.
            if (event->type() == QEvent::KeyPress && !isMinimized())
                AddNewRecordToGrid();
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
        if (key->matches(QKeySequence::Paste)) {
            // Taken here rather than by the box, so that line breaks never get in.
            if (event->type() == QEvent::KeyPress)
                PasteText();
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    // Only Delete with no modifiers acts on the grid; the key press is consumed even when nothing
    // is selected and the notice appears.
    if (watched == FlexGrid && event->type() == QEvent::KeyPress && key->key() == Qt::Key_Delete &&
        key->modifiers() == Qt::NoModifier) {
        DeleteSelectedRows();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kartavel
