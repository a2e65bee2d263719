#pragma once
// The small modal dialogs of the main window: preferences (cascading of new
// worksheet windows), the about box and the footer notice editor.
#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kartavel {

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget *owner);
    // 0 "Cascade Worksheets when Opening", 1 "Do Not Cascade ...".
    std::array<QRadioButton *, 2> optCascadeWorksheets{};
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

private:
    void optCascadeWorksheets_Click();
};

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner);
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QPushButton *cmdOK = nullptr;
};

// "Version  2.1.0": two blanks, then major, minor and revision.
QString AboutVersionText();

class frmCopyright : public QDialog {
    Q_OBJECT
public:
    explicit frmCopyright(QWidget *owner);
    QLineEdit *txtCopyright = nullptr;
    QPushButton *cmdOK = nullptr;

private:
    void cmdOK_Click();
};

inline constexpr int kNoticeMaxLength = 40;

} // namespace kartavel
