#pragma once
// "Make &Version B": a new, unsaved worksheet window holding a copy of a
// worksheet with its auto numbers dealt out anew (layout/version_b.h).
#include <QtGlobal>

class QWidget;

namespace kartavel {

class frmMap;
class Worksheet;

// Opens the copy of `source`'s worksheet made with `seed`: the window's
// caption is the source's name followed by " (B)", its tooltip names the
// seed, its undo history is empty and it has never been saved (closing it
// asks to save). Answers nullptr, after saying why, when the copy cannot be
// made.
frmMap *MakeVersionBWindow(frmMap &source, quint32 seed);

// The menu command on the active worksheet, with a new seed.
void MakeVersionBCommand(Worksheet *active);

} // namespace kartavel
