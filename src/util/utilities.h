#pragma once
// The active-worksheet test and the event pause (modUtilities).
#include <functional>

namespace kartavel {

// Answers whether the main window has an active worksheet window. The main
// window installs its answer when it is made (and removes it when it goes);
// an empty function restores "none". Returns the query installed before.
using ActiveWorksheetQuery = std::function<bool()>;
ActiveWorksheetQuery SetActiveWorksheetQuery(ActiveWorksheetQuery query);

// True when the main window has an active worksheet window; false when there
// is none, no main window, or when asking fails. Never shows anything.
bool WorksheetIsOpen();

// Lets pending window events run until the given number of seconds has
// passed. Measured on the monotonic clock, so a wait that spans midnight (or
// a change of the system clock) still lasts exactly as long. Errors that
// escape while events run are reported ("modUtilities", "PauseForEvents")
// and the pause goes on.
void PauseForEvents(float seconds);

} // namespace kartavel
