#pragma once
// The tips dialog frmTips: one tip at a time, opened at start-up unless the
// teacher turned it off, and from Help > Tips.
#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kartavel {

// The tips in the order "&Next Tip" walks them.
const QStringList &TipList();

class frmTips : public QDialog {
    Q_OBJECT
public:
    explicit frmTips(QWidget *owner);

    int tipIndex() const { return mIndex; }
    QString tipText() const;

    // "&Next Tip": the one after the shown tip, the first after the last.
    void NextTip();

    // Whether the main window's resizes close the dialog yet: not while the
    // window is still being maximised after the dialog opened with it.
    bool settled() const { return mShown.isValid() && mShown.elapsed() >= settleMs; }
    int settleMs = 1500;

    QCheckBox *chkLoadTipsAtStartup = nullptr;
    QPushButton *cmdNextTip = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showTip(int index);
    void chkLoadTipsAtStartup_Click();
    int mIndex = 0;
    bool mFitted = false;
    QElapsedTimer mShown;
};

// Shows the tips dialog, not modal, owned by `owner`, unless one is already
// visible; answers the dialog shown.
frmTips *ShowTips(QWidget *owner);
// The open tips dialog, if any.
frmTips *OpenTips();

} // namespace kartavel
