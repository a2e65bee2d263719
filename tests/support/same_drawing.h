#pragma once
// Whether two pictures draw the same: the same objects, alike, in the same
// layers and order. Unlike ==, it ignores where the model keeps each object
// and the highest handle ever given, which undo does not take back.
#include <gtest/gtest.h>

#include "canvas/picture.h"

namespace kartavel::test {

inline ::testing::AssertionResult SameDrawing(const canvas::Picture &a, const canvas::Picture &b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "the sizes differ";
    const QVector<canvas::Handle> order = a.allInOrder();
    if (order != b.allInOrder())
        return ::testing::AssertionFailure() << "the objects or their order differ (" << order.size() << " vs "
                                             << b.allInOrder().size() << ")";
    for (canvas::Handle h : order)
        if (!(a.at(h) == b.at(h)))
            return ::testing::AssertionFailure() << "object " << h << " differs";
    return ::testing::AssertionSuccess();
}

} // namespace kartavel::test
