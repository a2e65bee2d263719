#pragma once
// Every message box of the program goes through here, so that tests can
// capture what would be shown and choose the answer instead of a user.
#include <QString>
#include <functional>

namespace kartavel {

// Classic message box styles: buttons in the low bits, icon above.
namespace box {
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
// Save, Don't Save and Cancel: answered Yes, No and Cancel.
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
// Our own: Esc and the close button answer OK, not Cancel.
inline constexpr int kEscapeMeansOk = 0x10000;
// Our own, with kYesNoCancel: "Save All" and "Discard All" too, for a
// question asked about several worksheets in turn (answered YesToAll and
// NoToAll).
inline constexpr int kWithAll = 0x20000;
} // namespace box

enum class BoxAnswer { Ok, Cancel, Yes, No, YesToAll, NoToAll };

struct BoxRequest {
    QString title;
    QString text;
    int style = box::kOkOnly;
};

using BoxHandler = std::function<BoxAnswer(const BoxRequest &)>;

// Shows a modal box (or hands it to the installed handler) and returns the answer.
BoxAnswer ShowMessageBox(const QString &text, int style, const QString &title);

// Replaces the real boxes, e.g. in tests; an empty handler restores them.
// Returns the handler that was installed before.
BoxHandler SetMessageBoxHandler(BoxHandler handler);

// The helper-module box: "Error: <number>. <description>", OK only, titled
// with the helper's name.
void ShowHelperError(const QString &helper, qint32 number, const QString &description);

} // namespace kartavel
