#pragma once
// "Place Names List Editor": the teacher types names one at a time, opens or
// saves a list file, deletes rows, and hands the list to the worksheet. The
// dialog knows no worksheet: whoever opens it says what the worksheet holds
// and takes the list on OK.
#include <QDialog>
#include <QStringList>
#include <functional>

class QAction;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace kartavel {

struct PlaceNamesEditorHost {
    // The worksheet's list, shown when the dialog opens.
    QStringList names;
    // The worksheet holds names now (OK then asks before replacing them).
    bool worksheetHasNames = false;
    // Replaces the worksheet's list and puts it on the page.
    std::function<void(const QStringList &)> handOver;
    // Whether the page can hold these names; when not, it has said why and
    // the editor stays open with the names.
    std::function<bool(const QStringList &)> fits;
    // Opens the editor's help topic; without one "Help" stays disabled.
    std::function<void()> showHelp;
};

// The file dialogs of the editor; tests answer them instead of a user. An
// empty answer means the dialog was cancelled.
struct PlaceNamesFileDialogs {
    std::function<QString(QWidget *parent)> open;
    std::function<QString(QWidget *parent)> save;
};
PlaceNamesFileDialogs &PlaceNamesListDialogs();

class frmPlaceNames : public QDialog {
    Q_OBJECT
public:
    explicit frmPlaceNames(PlaceNamesEditorHost host, QWidget *parent = nullptr);

    // The names of rows 1 to n, in order.
    QStringList names() const;
    int rowCount() const;

    // The commands, as the buttons, menus and tool bar run them.
    void AddNewRecordToGrid();
    void DeleteSelectedRows();
    void ExportPlaceNameList();
    void ImportList();
    void cmdOK_Click();
    void CutText();
    void CopyText();
    void PasteText();

    QTableWidget *FlexGrid = nullptr;
    QLineEdit *txtInput = nullptr;
    QPushButton *cmdAddNew = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QMenuBar *menuBar = nullptr;
    QToolBar *toolBar = nullptr;
    // Menu entries and tool bar buttons by their keys ("Open", "Save", "Cut",
    // "Copy", "Paste", "Help", "Delete", "Cancel").
    QAction *action(const QString &key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayoutGrid();
    void appendRow(const QString &name);
    void setNames(const QStringList &names);
    void renumber();

    PlaceNamesEditorHost mHost;
    QList<QAction *> mActions;
};

} // namespace kartavel
