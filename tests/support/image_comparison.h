#pragma once
// Image comparison shared by the rendering tests: pixel by pixel against a
// control image kept in the repository, or (blurred) against another
// renderer's picture of the same thing.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <climits>

namespace kartavel::test {

struct ImageTolerance {
    int channel = 0;         // a pixel differs when a channel moves by more than this
    int pixels = 0;          // differing pixels allowed in all
    int perSquare = INT_MAX; // differing pixels allowed within one kSquare x kSquare square
    int blur = 1;            // both images shrunk by this first (box filter)
    static constexpr int kSquare = 16;
};

struct ImageDifference {
    double meanDelta = 0;      // mean of the largest channel difference, 0..255
    double differentShare = 0; // share of differing pixels
    int pixels = 0;            // differing pixels (all of them when the sizes differ)
    int worstSquare = 0;       // the most differing pixels within one square
    bool sameSize = true;
    QImage map; // red where pixels differ, for whoever looks into a failure
};

// Compares two images within `tolerance` (only its channel and blur count
// here; Within() applies the limits).
ImageDifference CompareImages(const QImage &a, const QImage &b, const ImageTolerance &tolerance);

// Compares after shrinking both images by `blur`, so that anti-aliasing, dash
// phase and font hinting do not count; a pixel differs by more than 64.
ImageDifference CompareImages(const QImage &a, const QImage &b, int blur = 4);

// True when the difference keeps within the tolerance's limits; otherwise
// *why (when given) says how not.
bool Within(const ImageDifference &d, const ImageTolerance &tolerance, std::string *why = nullptr);

// True when KARTAVEL_UPDATE_CONTROL_IMAGES=1 asks for new control images.
bool UpdatingControlImages();

// Compares `actual` with the control image file. It never writes the control;
// when they do not match, the actual image and a map of the differing pixels
// are written to <build>/<inspection>/ as <control's name>_actual.png and
// _diff.png (unless `inspection` is empty: a failure the test expects).
testing::AssertionResult MatchesControl(const QImage &actual, const QString &controlPath,
                                        const ImageTolerance &tolerance, const QString &inspection);

// What a control-image test does: with KARTAVEL_UPDATE_CONTROL_IMAGES=1 it
// writes `actual` as the new control image and skips the test; otherwise it
// expects MatchesControl().
void ExpectMatchesControl(const QImage &actual, const QString &controlPath, const ImageTolerance &tolerance,
                          const QString &inspection);

} // namespace kartavel::test
