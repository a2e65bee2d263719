#pragma once
// "Export as Web Quiz...": the quiz's options (a page or a SCORM package,
// whether students may show the answers), then the file.
#include <functional>
#include <optional>

#include "printing/web_quiz.h"

class QWidget;

namespace kartavel {

class Worksheet;

// The options the teacher chose, none when cancelled. A seam tests answer.
using WebQuizOptionsChooser = std::function<std::optional<WebQuizOptions>(QWidget *parent)>;
WebQuizOptionsChooser &ExportWebQuizDialog();

// The command: options, file, export; a failure is said in a box.
void ExportWebQuizCommand(Worksheet *ws, QWidget *parent);

} // namespace kartavel
