#pragma once
// The command line for batch work and scripts:
//
//   kartavel --export-pdf OUT.pdf [--answer-key | --both | --fillable] WORKSHEET
//   kartavel --export-map OUT.{png,svg,pdf,bmp,wmf} WORKSHEET
//   kartavel --export-quiz OUT.html [--show-answers] WORKSHEET
//   kartavel --export-quiz OUT.zip --scorm [--show-answers] WORKSHEET
//   kartavel --help | --version
//
// Runs without a display and never talks to a running copy of the program.
// WORKSHEET is a saved worksheet (.mw1 with its .mw2) or a map file (.mw0: a
// new worksheet of that map, laid out from the user's worksheet defaults). Exit 0 on success; otherwise one line on
// standard error and one of the codes below.
#include <QStringList>

namespace kartavel {

namespace batch_exit {
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;      // anything else that went wrong
inline constexpr int kUsage = 2;       // bad or missing arguments
inline constexpr int kBadInput = 3;    // worksheet missing, damaged or foreign
inline constexpr int kCannotWrite = 4; // the output cannot be written
inline constexpr int kIncomplete = 5;  // written, but a part of the worksheet was left out
} // namespace batch_exit

class Worksheet;

// A new worksheet of a map file without any window, laid out as the map
// catalogue lays one out (from the user's worksheet defaults); raises for a
// missing, damaged or foreign map file.
Worksheet &NewWorksheetOfMap(const QString &mapPath);

// Whether the arguments (without the program's path) ask for a batch run
// rather than the program's window.
bool IsBatchCommand(const QStringList &arguments);

// Makes its own application object (offscreen) and runs the command line
// (`argv` as main() received it); answers the exit code.
int RunBatchCommand(int &argc, char **argv);

} // namespace kartavel
