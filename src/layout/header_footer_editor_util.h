#pragma once
// Small helpers the header and footer editor's files share. Private to
// src/layout.
#include <QWidget>
#include <QtMath>

#include "worksheet/worksheet_globals.h"

namespace kartavel::header_footer {

// Points on the dialog → pixels at the screen's logical resolution.
inline int Pt(const QWidget *w, double points)
{
    return qRound(points * w->logicalDpiX() / 72.0);
}

// Sets a control's value without running its handler's effects: the
// handlers test gblnFormLoading, as while the dialog loads.
class Quiet {
public:
    Quiet() : mWas(gblnFormLoading()) { gblnFormLoading() = true; }
    ~Quiet() { gblnFormLoading() = mWas; }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    bool mWas;
};

} // namespace kartavel::header_footer
