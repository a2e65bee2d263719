// Argument checks shared by the canvas's source files.
#pragma once

#include "util/error.h"

#include <QString>

#include <cmath>

namespace kartavel::canvas {

[[noreturn]] inline void BadArgument(const QString &what)
{
    Raise(err::kInvalidProcedureCall, what);
}

inline double Checked(double v, const char *what)
{
    if (!std::isfinite(v))
        BadArgument(QStringLiteral("%1 must be a number.").arg(QLatin1String(what)));
    return v;
}

} // namespace kartavel::canvas
