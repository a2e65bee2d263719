/*
 * Reads, edits and writes the user's list of custom quotations and riddles. LoadCustomQuoteEntries
 * and SaveCustomQuoteEntries move the list between its file in the data folder and a QStringList,
 * and each entry is flattened to one paragraph on save. EntryEdit is the input box: it keeps its
 * text to one line of at most kMaxCustomEntryLength characters, whether the text is typed, pasted
 * or set, and turns Enter into submitted. frmCustomQuote shows the entries as rows of a one-column
 * grid, appends the input box's text on Add or Enter, and deletes selected rows. It keeps mChanged
 * so that closing asks to save, and SaveData writes the grid and then reloads the list through
 * OpenCustomQuotes.
 */
#include "content/custom_quote_editor.h"
#include "help/help_system.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "content/riddles.h"
#include "util/error_reporting.h"
#include "util/ansi_text.h"
#include "util/atomic_write.h"
#include "util/files_and_paths.h"
#include "util/message_box.h"

namespace kartavel {

namespace {
// Form name passed to every ErrorScope here and set as the dialog's object name.
const QString kForm = QStringLiteral("frmCustomQuote");

// The folder the list lives in: the one given, else the per-user one.
QString ListFolder(const QString &userDataFolder)
{
    // An empty argument falls back to DefaultUserDataFolder; if that is empty too, the list has
    // nowhere to live and an error is thrown instead of using a relative path.
    const QString folder = userDataFolder.isEmpty() ? DefaultUserDataFolder() : userDataFolder;
    if (folder.isEmpty())
        throw KartavelError(Error{err::kPathNotFound,
                                  QStringLiteral("Kartavel has no folder to keep your quotations and riddles "
                                                 "in: no data folder could be made in your home folder."),
                                  true});
    return folder;
}

// Turns every kind of line break into a single space, so an entry always fits on exactly one line
// of the file.
QString OneParagraph(QString text)
{
    // CR LF is replaced before lone CR and LF so that it becomes one space, not two: "a\r\nb"
    // gives "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar(u'\r'), QChar(u' '));
    text.replace(QChar(u'\n'), QChar(u' '));
    text.replace(QChar::ParagraphSeparator, QChar(u' '));
    text.replace(QChar::LineSeparator, QChar(u' '));
    return text;
}
} // namespace

// A missing file gives an empty list, while open or read failures throw the file error; blank or
// whitespace-only lines are dropped, but kept lines are not trimmed.
QStringList LoadCustomQuoteEntries(const QString &userDataFolder)
{
    QFile file(CustomQuotesPath(ListFolder(userDataFolder)));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw KartavelError(FromFileError(file.error(), file.fileName()));
    const QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so a read error is only seen by checking error()
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        throw KartavelError(FromFileError(file.error(), file.fileName()));
    QStringList entries;
    for (const QString &line : SplitCustomQuoteLines(bytes)) {
        if (!line.trimmed().isEmpty())
            entries.append(line);
    }
    return entries;
}

void SaveCustomQuoteEntries(const QString &userDataFolder, const QStringList &entries)
{
    QByteArray bytes;
    for (const QString &e : entries)
        bytes += EncodeAnsiText(OneParagraph(e)) + "\r\n";
    if (const Error e = WriteFileAtomically(CustomQuotesPath(ListFolder(userDataFolder)), bytes); e.number)
        throw KartavelError(e);
}

// --- EntryEdit -----------------------------------------------------------------

EntryEdit::EntryEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
    // Whatever way the text arrives, it stays within the limit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = toPlainText();
        // Runs on every change; text already within the limit and free of newlines is left alone.
        if (text.size() <= kMaxCustomEntryLength && !text.contains(QChar(u'\n')))
            return;
        // The cursor is remembered, capped at the limit, because setPlainText resets it.
        const int cursor = std::min(textCursor().position(), kMaxCustomEntryLength);
        // Blocking signals stops setPlainText from re-entering this handler.
        const QSignalBlocker block(this);
        // Example: 305 characters with the cursor at 305 become the first 300, with the cursor put
        // back at 300.
        setPlainText(OneParagraph(text).left(kMaxCustomEntryLength));
        QTextCursor c = textCursor();
        // Clamped again because collapsing CR LF to one space can make the new text shorter than
        // the saved position.
        c.setPosition(std::min(cursor, int(toPlainText().size())));
        setTextCursor(c);
    });
}

void EntryEdit::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter never reach the base class, so no line break is typed; the owner decides
    // what submitted does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT submitted();
        return;
    }
    // The 301st character is refused rather than cut off afterwards.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !textCursor().hasSelection() &&
        toPlainText().size() >= kMaxCustomEntryLength)
        return;
    // A printable key with a selection replaces that selection, so it is let through even at the
    // limit; the textChanged handler trims anything that still overflows.
    QPlainTextEdit::keyPressEvent(event);
}

void EntryEdit::insertFromMimeData(const QMimeData *source)
{
    // Clipboard data with no text inserts nothing.
    if (!source->hasText())
        return;
    // Selected text counts as room because the insert replaces it: 290 characters with 5 selected
    // leave 15, and the pasted text is cut to 15; std::max keeps a negative room at zero.
    const int room =
        kMaxCustomEntryLength - int(toPlainText().size()) + int(textCursor().selectedText().size());
    insertPlainText(OneParagraph(source->text()).left(std::max(room, 0)));
}

// --- frmCustomQuote ------------------------------------------------------------

frmCustomQuote::frmCustomQuote(QWidget *owner, QString userDataFolder)
    : QDialog(owner),
      mUserDataFolder(userDataFolder.isEmpty() ? DefaultUserDataFolder() : std::move(userDataFolder))
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Custom Quotation and Riddle Editor"));
    setSizeGripEnabled(true);
    // 9000 × 3000 twips at the screen's resolution.
    setMinimumSize(qRound(9000 * logicalDpiX() / 1440.0), qRound(3000 * logicalDpiY() / 1440.0));

    // Zero margins and spacing let the menu bar, toolbar and rules sit flush; the body layout adds
    // its own 6-pixel margin.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new QMenuBar(this);
    root->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    // Save calls SaveData directly; the toolbar's Save button triggers this action, so both run
    // the same handler.
    mnuSave = file->addAction(QStringLiteral("Save"), this, &frmCustomQuote::SaveData);
    mnuSave->setShortcut(QKeySequence::Save);
    mnuClose = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    mnuCut = edit->addAction(QStringLiteral("Cu&t"));
    mnuCut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    mnuCopy = edit->addAction(QStringLiteral("&Copy"));
    mnuCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    mnuPaste = edit->addAction(QStringLiteral("&Paste"));
    mnuPaste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    edit->addSeparator();
    mnuDelete =
        edit->addAction(QStringLiteral("&Delete Selected Rows"), this, &frmCustomQuote::DeleteSelectedRows);
    // The clipboard entries act on the input box, whichever control has the focus.
    for (QAction *a : {mnuCut, mnuCopy, mnuPaste})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Cut and Copy act on txtInput's selection only; grid text is not reached from these entries.
    connect(mnuCut, &QAction::triggered, this, [this] { txtInput->cut(); });
    connect(mnuCopy, &QAction::triggered, this, [this] { txtInput->copy(); });
    connect(mnuPaste, &QAction::triggered, this, [this] {
        // Paste is skipped when the clipboard holds no text.
        if (QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText())
            txtInput->paste();
    });

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    // The desktop's own pictures where it has them, always with the words.
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each button gets the object name "tb" plus its key, and the key as data; when a menu action
    // is given, the button triggers it instead of having its own handler.
    const auto button = [this](const char *key, const char *theme, const QString &text, QAction *same) {
        QAction *a = Toolbar1->addAction(QIcon::fromTheme(QString::fromLatin1(theme)), text);
        a->setObjectName(QStringLiteral("tb") + QString::fromLatin1(key));
        a->setData(QString::fromLatin1(key));
        if (same)
            connect(a, &QAction::triggered, same, &QAction::trigger);
        return a;
    };
    button("Save", "document-save", QStringLiteral("Save"), mnuSave);
    button("Cut", "edit-cut", QStringLiteral("Cut"), mnuCut);
    button("Copy", "edit-copy", QStringLiteral("Copy"), mnuCopy);
    button("Paste", "edit-paste", QStringLiteral("Paste"), mnuPaste);
    // Help has no theme icon name, so its icon comes from help::HelpIcon, and it is disabled when
    // help is not available.
    QAction *helpButton = button("Help", "", QStringLiteral("Help"), nullptr);
    helpButton->setIcon(help::HelpIcon());
    helpButton->setEnabled(help::HelpAvailable());
    connect(helpButton, &QAction::triggered, this, [] { help::ShowTopic(help::kTopicHeaderFooter); });
    help::InstallHelpKey(this, help::kTopicHeaderFooter);
    root->addWidget(Toolbar1);
    // Two horizontal rules under the toolbar, the first sunken and the second plain.
    for (int i = 0; i < 2; ++i) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(i == 0 ? QFrame::Sunken : QFrame::Plain);
        root->addWidget(line);
    }

    auto *body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    // One column and no rows; rows come only from LoadGrid and AddNewRecordToGrid.
    FlexGrid = new QTableWidget(0, 1, this);
    FlexGrid->setObjectName(QStringLiteral("FlexGrid"));
    FlexGrid->setHorizontalHeaderLabels({QStringLiteral("Quotation or Riddle")});
    FlexGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FlexGrid->horizontalHeader()->setStretchLastSection(true);
    FlexGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlexGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FlexGrid->setWordWrap(false);
    body->addWidget(FlexGrid, 1);
    auto *row = new QHBoxLayout;
    txtInput = new EntryEdit(this);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    // Three text lines plus 12 pixels: with a line spacing of 16 pixels the box is 60 pixels high.
    txtInput->setFixedHeight(txtInput->fontMetrics().lineSpacing() * 3 + 12);
    cmdAddNew = new QPushButton(QStringLiteral("&Add"), this);
    cmdAddNew->setObjectName(QStringLiteral("cmdAddNew"));
    cmdAddNew->setToolTip(QStringLiteral("Add word to list."));
    // Kept from becoming the default button, so Enter reaches the focused widget instead of
    // clicking Add.
    cmdAddNew->setAutoDefault(false);
    row->addWidget(txtInput, 1);
    row->addWidget(cmdAddNew, 0, Qt::AlignTop);
    body->addLayout(row);
    root->addLayout(body, 1);

    connect(cmdAddNew, &QPushButton::clicked, this, &frmCustomQuote::AddNewRecordToGrid);
    // Enter adds an entry only while the dialog is not minimized.
    connect(txtInput, &EntryEdit::submitted, this, [this] {
        if (!isMinimized())
            AddNewRecordToGrid();
    });
    // Any edit of a cell marks the list changed; code that fills rows itself blocks FlexGrid's
    // signals and sets mChanged where a change is meant.
    connect(FlexGrid, &QTableWidget::itemChanged, this, [this] { mChanged = true; });

    // Loading does not mark the list changed, because LoadGrid blocks itemChanged while it fills
    // the grid.
    LoadGrid();
    // Opens at the minimum width and twice the minimum height.
    resize(minimumSize().width(), minimumSize().height() * 2);
    txtInput->setFocus();
}

void frmCustomQuote::LoadGrid()
{
    ErrorScope es(kForm, QStringLiteral("LoadGrid"));
    QStringList list;
    es.step(2, [&] { list = LoadCustomQuoteEntries(mUserDataFolder); });
    es.step(3, [&] {
        // Blocking itemChanged keeps the reload from setting mChanged.
        const QSignalBlocker block(FlexGrid);
        // The rows are cleared first, so a reload replaces the grid instead of appending to it.
        FlexGrid->setRowCount(0);
        for (const QString &e : std::as_const(list)) {
            const int r = FlexGrid->rowCount();
            FlexGrid->insertRow(r);
            FlexGrid->setItem(r, 0, new QTableWidgetItem(e));
        }
    });
    es.step(4, [&] { renumber(); });
}

void frmCustomQuote::LayoutGrid()
{
    ErrorScope es(kForm, QStringLiteral("LayoutGrid"));
    es.step([&] {
        // 600 twips at the screen's horizontal resolution, which is 40 pixels at 96 dpi; rows are
        // resized to their text because word wrap is off.
        FlexGrid->verticalHeader()->setMinimumWidth(qRound(600 * logicalDpiX() / 1440.0));
        FlexGrid->resizeRowsToContents();
    });
}

void frmCustomQuote::renumber()
{
    // Row headers show 1-based positions and are rebuilt after every insert or removal: removing
    // row 2 of 3 relabels the old third row as 2.
    QStringList numbers;
    for (int r = 0; r < FlexGrid->rowCount(); ++r)
        numbers.append(QString::number(r + 1));
    FlexGrid->setVerticalHeaderLabels(numbers);
}

void frmCustomQuote::AddNewRecordToGrid()
{
    ErrorScope es(kForm, QStringLiteral("AddNewRecordToGrid"));
    // The trimmed text is added; whitespace-only input adds nothing and leaves the box as it is.
    const QString text = txtInput->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    es.step(2, [&] {
        // Blocked so that setItem does not fire itemChanged; mChanged is set explicitly in the
        // next step.
        const QSignalBlocker block(FlexGrid);
        const int r = FlexGrid->rowCount();
        FlexGrid->insertRow(r);
        FlexGrid->setItem(r, 0, new QTableWidgetItem(text));
        renumber();
        FlexGrid->scrollToItem(FlexGrid->item(r, 0));
    });
    es.step(3, [&] {
        txtInput->clear();
        txtInput->setFocus();
        mChanged = true;
        LayoutGrid();
    });
}

void frmCustomQuote::DeleteSelectedRows()
{
    QList<int> rows;
    // selectedRows lists rows with all their columns selected, which in a one-column grid is each
    // selected row.
    for (const QModelIndex &i : FlexGrid->selectionModel()->selectedRows())
        rows.append(i.row());
    if (rows.isEmpty()) {
        ShowMessageBox(QStringLiteral("No rows have been selected for deletion."), box::kInformation,
                       kAppTitle);
        return;
    }
    // Rows are removed from the highest index down so that lower indices stay valid: rows 1 and 3
    // go as 3 then 1, whereas ascending order would shift the old row 3 to 2 first.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    const QSignalBlocker block(FlexGrid);
    for (int r : rows)
        FlexGrid->removeRow(r);
    renumber();
    mChanged = true;
}

QStringList frmCustomQuote::entries() const
{
    QStringList out;
    // A row with no item gives an empty string, so positions in the list match grid rows.
    for (int r = 0; r < FlexGrid->rowCount(); ++r) {
        const QTableWidgetItem *item = FlexGrid->item(r, 0);
        out.append(item ? item->text() : QString());
    }
    return out;
}

bool frmCustomQuote::SaveData()
{
    ErrorScope es(kForm, QStringLiteral("SaveData"));
    // An empty grid is saved as an empty list: the teacher emptied it.
    const bool written = es.step(2, [&] { SaveCustomQuoteEntries(mUserDataFolder, entries()); });
    // After a failure the file is unchanged; the list is read again either way.
    es.step(3, [&] { OpenCustomQuotes(mUserDataFolder); });
    // mChanged is cleared only when step 2 reported success, so a failed save still prompts on
    // close.
    if (written)
        mChanged = false;
    return written;
}

bool frmCustomQuote::confirmClose()
{
    // An unchanged list closes without asking.
    if (!mChanged)
        return true;
    switch (
        ShowMessageBox(QStringLiteral("Save your changes?"), box::kYesNoCancel | box::kQuestion, kAppTitle)) {
    case BoxAnswer::Yes: return SaveData(); // a failed save keeps the dialog and its rows
    case BoxAnswer::No: return true;
    // Cancel, or any other answer, keeps the dialog open.
    default: return false;
    }
}

void frmCustomQuote::closeEvent(QCloseEvent *event)
{
    // mClosing is set once closing is agreed, so a later close or reject skips the question.
    if (mClosing || confirmClose()) {
        mClosing = true;
        event->accept();
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void frmCustomQuote::reject()
{
    // Escape and other reject paths ask the same question as closing the window.
    if (mClosing || confirmClose()) {
        mClosing = true;
        QDialog::reject();
    }
}

bool frmCustomQuote::event(QEvent *event)
{
    // Each time the window becomes active, the header width and row heights are laid out again.
    if (event->type() == QEvent::WindowActivate)
        LayoutGrid();
    return QDialog::event(event);
}

} // namespace kartavel
