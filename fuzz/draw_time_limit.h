#pragma once
// The time limit of the fuzzers that draw what they decode.
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

// Drawing one input, at all its sizes together, may take this long: a slower
// input is a finding (the next shape that would freeze the window), not a
// pass. libFuzzer's own -timeout only catches inputs that hang.
inline constexpr qint64 kMaxDrawMilliseconds = 2000;

class DrawTimeLimit {
public:
    DrawTimeLimit() { mClock.start(); }
    ~DrawTimeLimit()
    {
        if (mClock.elapsed() > kMaxDrawMilliseconds) {
            std::fprintf(stderr, "drawing one input took %lld ms\n", qlonglong(mClock.elapsed()));
            std::abort();
        }
    }

private:
    QElapsedTimer mClock;
};
