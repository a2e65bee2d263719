#pragma once
// A swatch of the fill palette by its name, as the teacher picks it.
#include <gtest/gtest.h>

#include <QString>

#include "worksheet/fill_palette.h"

namespace kartavel::test {

inline const FillChoice &PaletteFill(const QString &name)
{
    for (const FillChoice &f : FillPalette())
        if (f.name == name)
            return f;
    ADD_FAILURE() << "no fill " << name.toStdString();
    return FillPalette().front();
}

} // namespace kartavel::test
