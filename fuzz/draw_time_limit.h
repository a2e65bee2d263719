#pragma once
// The time limit of the fuzzers that draw what they decode.
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <ctime>

// Drawing one input, at all its sizes together, may take this much processor
// time (not wall time: a busy machine must not make findings): a slower input
// is a finding (the next shape that would freeze the window), not a pass.
// libFuzzer's own -timeout only catches inputs that hang.
inline constexpr qint64 kMaxDrawMilliseconds = 2000;

class DrawTimeLimit {
public:
    DrawTimeLimit() : mStart(Now()) {}
    ~DrawTimeLimit()
    {
        const qint64 spent = Now() - mStart;
        if (spent > kMaxDrawMilliseconds) {
            std::fprintf(stderr, "drawing one input took %lld ms of processor time\n", qlonglong(spent));
            std::abort();
        }
    }

private:
    static qint64 Now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
    qint64 mStart;
};
