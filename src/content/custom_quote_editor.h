#pragma once
// "Custom Quotation and Riddle Editor": the teacher's own list of quotations
// and riddles in a grid; entries are typed, added, deleted and saved, and a
// save rewrites "customqt.txt" and reloads the list the header draws from.
#include <QDialog>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

class QAction;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace kartavel {

inline constexpr int kMaxCustomEntryLength = 300;

// The entries of the list file as the editor shows them: every line whose
// text is not blank, in file order. A missing file gives none. An empty
// folder means the per-user data folder (DefaultUserDataFolder), never the
// current folder; with none at all the list cannot be kept and that is
// raised as a plain problem.
QStringList LoadCustomQuoteEntries(const QString &userDataFolder);

// Writes the entries, one per line (CR LF), as UTF-8, through a temporary
// file renamed over the old one: a failure leaves the old list whole.
// Raises the file error.
void SaveCustomQuoteEntries(const QString &userDataFolder, const QStringList &entries);

// The input box: several lines high, one paragraph of at most 300
// characters. Enter adds the entry instead of breaking the line.
class EntryEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EntryEdit(QWidget *parent);

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};

class frmCustomQuote : public QDialog {
    Q_OBJECT
public:
    frmCustomQuote(QWidget *owner, QString userDataFolder);

    void LoadGrid();
    void LayoutGrid();
    void AddNewRecordToGrid();
    void DeleteSelectedRows();
    // Writes the grid to the list file (an empty grid an empty list) and
    // reloads the list; true when the file was written. Only this clears
    // the changed mark.
    bool SaveData();

    QStringList entries() const;
    bool changed() const { return mChanged; }

    QTableWidget *FlexGrid = nullptr;
    EntryEdit *txtInput = nullptr;
    QPushButton *cmdAddNew = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QAction *mnuSave = nullptr, *mnuClose = nullptr, *mnuCut = nullptr, *mnuCopy = nullptr,
            *mnuPaste = nullptr, *mnuDelete = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool event(QEvent *event) override;

private:
    // Asks "Save your changes?" when needed; false keeps the dialog open.
    bool confirmClose();
    void renumber();

    QString mUserDataFolder;
    bool mChanged = false;
    bool mClosing = false;
};

} // namespace kartavel
