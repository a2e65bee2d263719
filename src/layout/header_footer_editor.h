#pragma once
// The header and footer editor, "Customize the Header and Footer": a live
// preview of the header and footer in which the teacher clicks a field to type
// its text and right-clicks it for its size, and option pages for the shown
// fields, the font, the picture, the automatic date and the riddle or
// quotation. OK and Apply store the state as the defaults for new worksheets
// and apply it to the active worksheet.
#include <QDialog>
#include <QPlainTextEdit>
#include <array>
#include <functional>
#include <memory>

#include "layout/header_footer_model.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;

namespace kartavel {

// One preview surface: a page area drawn 1.5 times as large by the page
// painter. Clicks name the preview field under the mouse.
class PreviewSurface : public QWidget {
    Q_OBJECT
public:
    PreviewSurface(HeaderFooterModel &model, QRectF pageArea, QWidget *parent);
    QSize sizeHint() const override;
    // Page twips ↔ widget pixels.
    QPointF toPage(QPointF widgetPoint) const;
    QRectF toWidget(const QRectF &pageRect) const;
    const QRectF &pageArea() const { return mArea; }
    // The fields the keyboard reaches on this surface, and the one it is on.
    void setKeyboardFields(QList<int> fields) { mKeyboardFields = std::move(fields); }
    int keyboardField() const { return mKeyboardField; }

Q_SIGNALS:
    void fieldClicked(int field, Qt::MouseButton button, QPoint globalPos);
    void pictureClicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Arrows move between fields, Enter or F2 types into one, the menu key
    // or Shift+F10 opens its size menu.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    double pixelsPerTwip() const;
    void stepKeyboardField(int direction);
    HeaderFooterModel &mModel;
    QRectF mArea;
    QList<int> mKeyboardFields;
    int mKeyboardField = -1;
};

// The in-place edit box: light grey, borderless; Enter and line feeds never
// reach it, and it hides when it loses the focus.
class InPlaceEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit InPlaceEdit(QWidget *parent);
    int field = -1; // the tag: the field it edits

Q_SIGNALS:
    void rightClicked(QPoint globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};

class frmHeaderFooter : public QDialog {
    Q_OBJECT
public:
    // `userDataFolder` holds the teacher's custom list ("Custom...").
    explicit frmHeaderFooter(QWidget *owner, QString userDataFolder);
    ~frmHeaderFooter() override;

    HeaderFooterModel &model() { return mModel; }

    void LoadDefaults();
    void LayoutHeaderPreview();
    void LayoutFooterPreview();
    // The preview picture fitted into its box (the page's fitting rule).
    void ResizePicture();
    void StampPreviewDate();

    // A left click on preview field i: type its text in place.
    void EditField(int field);
    // A right click: the font size menu for field i, opened at `globalPos`.
    void ShowFontSizeMenu(int field, QPoint globalPos);
    // Menu entry k for the current field.
    void ChooseFontSize(int entry);
    void HideEditBoxes();
    int currentField() const { return mCurrentField; }

    // Apply: store the defaults, then apply them to the active worksheet.
    // False (after saying why) when the header is refused.
    bool Apply();
    void SelectTab(int tab);

    // The picture chooser and the custom editor, each opened modally; tests
    // and the screenshots replace them.
    std::function<void(frmHeaderFooter &)> openPictureChooser;
    std::function<void(frmHeaderFooter &)> openCustomEditor;
    // Runs after Apply changed the active worksheet, so its window repaints.
    std::function<void()> worksheetApplied;

    // --- controls, by the program's names --------------------------------
    PreviewSurface *picHeader = nullptr;
    PreviewSurface *picFooter = nullptr;
    InPlaceEdit *txtEdit = nullptr;
    InPlaceEdit *txtEdit2 = nullptr;
    QLabel *lblTip = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *Popup = nullptr;
    std::array<QAction *, 10> mnuFontSize{};
    std::array<QRadioButton *, 5> optTabs{};
    QStackedWidget *fraTabsStack = nullptr;
    std::array<QWidget *, 5> fraTabs{};
    std::array<QCheckBox *, 8> chkFields{};
    QComboBox *cboFonts = nullptr;
    QCheckBox *chkPicture = nullptr;
    std::array<QRadioButton *, 2> optAlignPicture{};
    QPushButton *cmdLoadPicture = nullptr;
    QCheckBox *chkAutoDate = nullptr;
    QComboBox *cboDate = nullptr;
    QCheckBox *chkAutoQuote = nullptr;
    QComboBox *cboQuotation = nullptr;
    QPushButton *cmdGenerateQuotation = nullptr;
    QPushButton *cmdCustom = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdHelp = nullptr;
    // Whether OK and Apply also change the active worksheet, and which one.
    QCheckBox *chkApplyToWorksheet = nullptr;
    QCheckBox *chkSaveAsDefaults = nullptr;
    QLabel *lblApplyTarget = nullptr;

protected:
    void done(int result) override;

private:
    void buildPreview();
    QWidget *buildFieldsTab();
    QWidget *buildFontTab();
    QWidget *buildPictureTab();
    QWidget *buildDateTab();
    QWidget *buildQuotationTab();
    void chkFields_Click(int box);
    void cboFonts_Changed();
    void chkPicture_Click();
    void optAlignPicture_Click(int side);
    void chkAutoDate_Click();
    void cboDate_Changed();
    void cboQuotation_Changed();
    void cmdGenerateQuotation_Click();
    void cmdLoadPicture_Click();
    void cmdCustom_Click();
    void editChanged(InPlaceEdit *box);
    void placeEditBox(InPlaceEdit *box);
    void placeTip();
    void refresh();
    void showApplyTarget();

    HeaderFooterModel mModel;
    QString mUserDataFolder;
    int mCurrentField = -1;
    // The in-memory picture defaults as stored; put back unless applied.
    bool mStoredPictureVisible = false;
    bool mStoredPictureLeft = false;
    QString mStoredFont;
    // OK and Apply store the state as the defaults for new worksheets too.
    bool mSaveAsDefaults = false;
};

} // namespace kartavel
