/*
 * Shows modal message boxes from classic style bits, through a handler that can be swapped like
 * the file dialog's. ShowMessageBox packs its arguments into a BoxRequest and hands it to the
 * installed handler or to ShowReal. ShowReal maps the icon bits, the button bits and the two extra
 * flags onto a QMessageBox. It then turns the standard button that was clicked back into a
 * BoxAnswer. ShowHelperError formats the helper modules' error text.
 */
#include "util/message_box.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace kartavel {
namespace {
BoxHandler &Handler()
{
    static BoxHandler handler;
    return handler;
}

BoxAnswer ShowReal(const BoxRequest &r)
{
    QMessageBox mb(QApplication::activeWindow());
    mb.setWindowTitle(r.title);
    mb.setText(r.text);
    // The icon is in bits 4 to 7 and the buttons in bits 0 to 3: style 36 (32 + 4) gives a
    // question icon with Yes and No.
    switch (r.style & 0xF0) {
    case box::kCritical: mb.setIcon(QMessageBox::Critical); break;
    case box::kQuestion: mb.setIcon(QMessageBox::Question); break;
    case box::kExclamation: mb.setIcon(QMessageBox::Warning); break;
    case box::kInformation: mb.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (r.style & 0x0F) {
    case box::kOkCancel:
        mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        mb.setDefaultButton(QMessageBox::Ok);
        break;
    case box::kYesNoCancel: {
        // Save and Discard stand for Yes and No here, and the switch below maps them back.
        mb.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        mb.setDefaultButton(QMessageBox::Save);
        mb.setEscapeButton(QMessageBox::Cancel);
        mb.button(QMessageBox::Discard)->setText(QStringLiteral("Do&n't Save"));
        if (r.style & box::kWithAll) {
            mb.addButton(QMessageBox::SaveAll)->setText(QStringLiteral("Save &All"));
            mb.addButton(QMessageBox::NoToAll)->setText(QStringLiteral("&Discard All"));
        }
        break;
    }
    case box::kYesNo:
        mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        mb.setDefaultButton(QMessageBox::Yes);
        break;
    default: mb.setStandardButtons(QMessageBox::Ok); break;
    }
    // This runs after the button setup, so it overrides the Cancel escape that kYesNoCancel sets.
    if (r.style & box::kEscapeMeansOk)
        mb.setEscapeButton(QMessageBox::Ok);
    switch (mb.exec()) {
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    case QMessageBox::Yes:
    case QMessageBox::Save: return BoxAnswer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard: return BoxAnswer::No;
    case QMessageBox::SaveAll: return BoxAnswer::YesToAll;
    case QMessageBox::NoToAll: return BoxAnswer::NoToAll;
    // The Ok button and any result not listed above, such as closing a box that has no escape
    // button, answer Ok.
    default: return BoxAnswer::Ok;
    }
}
} // namespace

BoxAnswer ShowMessageBox(const QString &text, int style, const QString &title)
{
    const BoxRequest request{title, text, style};
    if (Handler())
        return Handler()(request);
    return ShowReal(request);
}

BoxHandler SetMessageBoxHandler(BoxHandler handler)
{
    BoxHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

void ShowHelperError(const QString &helper, qint32 number, const QString &description)
{
    // For example, number 52 with description "x" shows "Error: 52. x" under the helper's name,
    // with an OK button only.
    ShowMessageBox(QStringLiteral("Error: %1. %2").arg(number).arg(description), box::kOkOnly, helper);
}

} // namespace kartavel
