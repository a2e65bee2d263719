#pragma once
// A shuffle that a seed fixes on every platform and library: the promise
// behind a version B's seed and a shuffled word bank (a saved seed must give
// the same order years later). splitmix64 drives a Fisher-Yates shuffle from
// the last element down; neither may change, or saved seeds change meaning.
#include <QtGlobal>

#include <utility>

namespace kartavel {

class SplitMix64 {
public:
    explicit SplitMix64(quint64 seed) : mState(seed) {}
    quint64 next()
    {
        quint64 z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    quint64 mState;
};

// Shuffles any container with size() and operator[] in place by `seed`.
template <typename Container> void ShuffleBySeed(Container &items, quint64 seed)
{
    SplitMix64 random(seed);
    for (qsizetype i = qsizetype(items.size()) - 1; i > 0; --i) {
        const auto j = qsizetype(random.next() % quint64(i + 1));
        using std::swap;
        swap(items[i], items[j]);
    }
}

} // namespace kartavel
