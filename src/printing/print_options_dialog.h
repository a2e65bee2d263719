#pragma once
// "Print Options": how many worksheet and answer-key copies to print, the
// printer, the margin offsets, black or colour printing with the colours of
// text and lines, and the printed line width. Not modal. Every option but the
// copy counts is written to the settings the moment it changes; the counts
// when the dialog closes.
#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QToolButton;

namespace kartavel {

class Worksheet;

class frmPrintMenu : public QDialog {
    Q_OBJECT
public:
    explicit frmPrintMenu(QWidget *parent = nullptr);
    ~frmPrintMenu() override;

    // The system colour dialog; tests answer it instead of a user.
    using ColorChooser = std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;
    static ColorChooser &colorChooser();
    // The system print dialog on the shared printer; true when accepted.
    using PrinterChooser = std::function<bool(QWidget *parent)>;
    static PrinterChooser &printerChooser();

    // The worksheet that Print prints (the active one when unset).
    std::function<Worksheet *()> worksheet;

    // Handlers, as the controls run them.
    void SSTab1_Click(int tab);
    void vsbPrintWSCopies_Change(int value);
    void vsbPrintAKCopies_Change(int value);
    void cmdAdjustMargins_Click(int index);
    void chkNoMarginAdjust_Click();
    void optBWPrinting_Click(int index);
    void picPrintColor_Click(int index);
    void cboLineWidth_Click();
    void cmdSetup_Click();
    void cmdPrint_Click();

    // The margin preview page's place, in points.
    double previewLeft() const { return mLeft; }
    double previewTop() const { return mTop; }

    QTabWidget *SSTab1 = nullptr;
    std::array<QWidget *, 5> fraTab{};
    QLineEdit *txtPrintWSCopies = nullptr;
    QLineEdit *txtPrintAKCopies = nullptr;
    QScrollBar *vsbPrintWSCopies = nullptr;
    QScrollBar *vsbPrintAKCopies = nullptr;
    QCheckBox *chkSaveSettings = nullptr;
    QLabel *lblDefaultPrinter = nullptr;
    QLabel *lblPrinterName = nullptr; // below the tabs: where Print sends the job
    QPushButton *cmdSetup = nullptr;
    QFrame *Picture1 = nullptr;
    QFrame *Picture2 = nullptr;
    std::array<QToolButton *, 4> cmdAdjustMargins{};
    QCheckBox *chkNoMarginAdjust = nullptr;
    std::array<QRadioButton *, 2> optBWPrinting{};
    std::array<QToolButton *, 2> picPrintColor{};
    QComboBox *cboLineWidth = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void load();
    void placePreview();
    void writeOffsets();
    void paintColorBoxes();
    void showPrinter();
    void saveCopySettings();

    double mLeft = 8.25;
    double mTop = 8.25;
    bool mSaved = false;
};

// Opens the dialog without blocking (one at a time) and answers it.
frmPrintMenu *ShowPrintOptions(QWidget *parent);

} // namespace kartavel
