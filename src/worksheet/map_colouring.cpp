#include "worksheet/map_colouring.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace kartavel {

namespace {

struct Graph {
    std::vector<std::vector<int>> adj; // symmetric, no repeats, no self-loops
};

Graph Symmetric(const std::vector<std::vector<int>> &neighbours)
{
    const int n = int(neighbours.size());
    Graph g;
    g.adj.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        for (int j : neighbours[size_t(i)])
            if (j >= 0 && j < n && j != i) {
                g.adj[size_t(i)].push_back(j);
                g.adj[size_t(j)].push_back(i);
            }
    for (auto &a : g.adj) {
        std::sort(a.begin(), a.end());
        a.erase(std::unique(a.begin(), a.end()), a.end());
    }
    return g;
}

// The uncoloured areas in the order the next one is picked: a binary heap
// of 64-bit keys (smallest first) that knows where each area sits, so that
// a changed key moves in O(log n) instead of a scan of every area.
class AreaQueue {
public:
    explicit AreaQueue(size_t n) : mAt(n, kAbsent) {}

    bool empty() const { return mHeap.empty(); }
    int top() const { return mHeap.front().area; }
    void put(int area, uint64_t key)
    {
        size_t &at = mAt[size_t(area)];
        if (at == kAbsent) {
            at = mHeap.size();
            mHeap.push_back({key, area});
            up(at);
            return;
        }
        const uint64_t was = mHeap[at].key;
        mHeap[at].key = key;
        key < was ? up(at) : down(at);
    }
    void remove(int area)
    {
        const size_t at = mAt[size_t(area)];
        if (at == kAbsent)
            return;
        mAt[size_t(area)] = kAbsent;
        const Entry last = mHeap.back();
        mHeap.pop_back();
        if (at == mHeap.size())
            return;
        mHeap[at] = last;
        mAt[size_t(last.area)] = at;
        up(at);
        down(mAt[size_t(last.area)]);
    }

private:
    static constexpr size_t kAbsent = SIZE_MAX;
    struct Entry {
        uint64_t key;
        int area;
    };
    void swap(size_t a, size_t b)
    {
        std::swap(mHeap[a], mHeap[b]);
        mAt[size_t(mHeap[a].area)] = a;
        mAt[size_t(mHeap[b].area)] = b;
    }
    void up(size_t i)
    {
        while (i > 0 && mHeap[i].key < mHeap[(i - 1) / 2].key) {
            swap(i, (i - 1) / 2);
            i = (i - 1) / 2;
        }
    }
    void down(size_t i)
    {
        for (;;) {
            size_t least = i;
            for (size_t c = 2 * i + 1; c <= 2 * i + 2 && c < mHeap.size(); ++c)
                if (mHeap[c].key < mHeap[least].key)
                    least = c;
            if (least == i)
                return;
            swap(i, least);
            i = least;
        }
    }
    std::vector<Entry> mHeap;
    std::vector<size_t> mAt;
};

// The order of the areas by a tie-break rank (the area's index breaks ties
// of equal ranks), as positions 0 to n - 1.
std::vector<uint32_t> Positions(const std::vector<unsigned> &rank)
{
    std::vector<int> byRank(rank.size());
    for (size_t i = 0; i < rank.size(); ++i)
        byRank[i] = int(i);
    std::stable_sort(byRank.begin(), byRank.end(),
                     [&](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    std::vector<uint32_t> position(rank.size());
    for (size_t p = 0; p < byRank.size(); ++p)
        position[size_t(byRank[p])] = uint32_t(p);
    return position;
}

// Most colours around first, then most neighbours in `degree`, then the
// lowest position: one key, smallest first (colours below 2^10, degrees
// below 2^22, positions below 2^32).
uint64_t PickKey(int saturation, int colours, int degree, int maxDegree, uint32_t position)
{
    const uint64_t fewer = std::min<uint64_t>(uint64_t(maxDegree - degree), (uint64_t(1) << 22) - 1);
    return (uint64_t(colours - saturation) << 54) | (fewer << 32) | position;
}

// When the search stops: after a number of steps (so that the same map
// colours alike on every machine) or at a moment, whichever comes first.
class Budget {
public:
    Budget(long steps, std::chrono::steady_clock::time_point deadline) : mSteps(steps), mDeadline(deadline) {}
    bool spend()
    {
        if (--mSteps < 0)
            return false;
        // The clock is read now and then: it costs more than a step.
        if ((++mCount & 255) == 0 && std::chrono::steady_clock::now() >= mDeadline)
            mSteps = -1;
        return mSteps >= 0;
    }
    bool spent() const { return mSteps < 0; }

private:
    long mSteps;
    std::chrono::steady_clock::time_point mDeadline;
    unsigned mCount = 0;
};

// The search state: colours so far and, per area, how many neighbours hold
// each colour (saturation is the number of colours with a count above 0).
// DSATUR with backtracking, kept on a stack of its own: a map of a hundred
// thousand areas goes as deep, which no thread's stack holds.
class Search {
public:
    // `rank` breaks ties between equally constrained areas (a different
    // one for each attempt).
    Search(const Graph &g, int colours, Budget budget, const std::vector<unsigned> &rank)
        : mG(g), mK(colours), mBudget(budget), mColour(g.adj.size(), -1),
          mSeen(g.adj.size() * size_t(colours), 0), mSaturation(g.adj.size(), 0),
          mUncolouredAround(g.adj.size(), 0), mUsed(size_t(colours), 0), mPosition(Positions(rank)),
          mQueue(g.adj.size())
    {
        for (size_t v = 0; v < g.adj.size(); ++v) {
            mUncolouredAround[v] = int(g.adj[v].size());
            mMaxDegree = std::max(mMaxDegree, mUncolouredAround[v]);
        }
        for (int v = 0; v < int(g.adj.size()); ++v)
            queue(v);
    }

    bool run()
    {
        struct Choice {
            int area;
            std::vector<int> order; // free colours, least used first
            size_t next = 0;
            int colour = -1; // the one set now, -1 for none
        };
        std::vector<Choice> stack;
        int coloured = 0;
        const auto choose = [&] {
            if (coloured == int(mColour.size()))
                return true;
            if (!mBudget.spend())
                return false;
            Choice c;
            c.area = mQueue.top();
            for (int colour = 0; colour < mK; ++colour)
                if (seen(c.area, colour) == 0)
                    c.order.push_back(colour);
            std::stable_sort(c.order.begin(), c.order.end(),
                             [this](int a, int b) { return mUsed[size_t(a)] < mUsed[size_t(b)]; });
            stack.push_back(std::move(c));
            return false;
        };
        if (choose())
            return true;
        while (!stack.empty() && !mBudget.spent()) {
            Choice &c = stack.back();
            if (c.colour >= 0) {
                set(c.area, c.colour, -1);
                --coloured;
                c.colour = -1;
            }
            if (c.next == c.order.size()) {
                stack.pop_back();
                continue;
            }
            c.colour = c.order[c.next++];
            set(c.area, c.colour, +1);
            ++coloured;
            if (choose())
                return true;
        }
        return false;
    }
    const std::vector<int> &colours() const { return mColour; }

private:
    int &seen(int v, int c) { return mSeen[size_t(v) * size_t(mK) + size_t(c)]; }

    void queue(int v)
    {
        mQueue.put(v, PickKey(mSaturation[size_t(v)], mK, mUncolouredAround[size_t(v)], mMaxDegree,
                              mPosition[size_t(v)]));
    }

    void set(int v, int c, int delta)
    {
        mColour[size_t(v)] = delta > 0 ? c : -1;
        mUsed[size_t(c)] += delta;
        for (int w : mG.adj[size_t(v)]) {
            int &s = seen(w, c);
            if (delta > 0 ? s++ == 0 : --s == 0)
                mSaturation[size_t(w)] += delta;
            mUncolouredAround[size_t(w)] -= delta;
            if (mColour[size_t(w)] < 0)
                queue(w);
        }
        if (delta > 0)
            mQueue.remove(v);
        else
            queue(v);
    }

    const Graph &mG;
    int mK;
    Budget mBudget;
    std::vector<int> mColour;
    std::vector<int> mSeen;
    std::vector<int> mSaturation;
    std::vector<int> mUncolouredAround;
    std::vector<int> mUsed;
    std::vector<uint32_t> mPosition;
    int mMaxDegree = 0;
    AreaQueue mQueue;
};

int Clashes(const Graph &g, const std::vector<int> &colour)
{
    int clashes = 0;
    for (size_t v = 0; v < g.adj.size(); ++v)
        for (int w : g.adj[v])
            clashes += size_t(w) > v && colour[v] == colour[size_t(w)];
    return clashes;
}

// Greedy DSATUR order; where no colour is free, the one fewest neighbours
// hold. Then a few rounds move single areas to a colour with fewer clashes.
std::vector<int> Fallback(const Graph &g, int k)
{
    const int n = int(g.adj.size());
    std::vector<int> colour(size_t(n), -1);
    std::vector<int> seen(size_t(n) * size_t(k), 0);
    std::vector<int> saturation(size_t(n), 0);
    std::vector<int> used(size_t(k), 0);
    int maxDegree = 0;
    for (const auto &a : g.adj)
        maxDegree = std::max(maxDegree, int(a.size()));
    AreaQueue queue{size_t(n)};
    const auto put = [&](int u) {
        queue.put(u, PickKey(saturation[size_t(u)], k, int(g.adj[size_t(u)].size()), maxDegree, uint32_t(u)));
    };
    for (int u = 0; u < n; ++u)
        put(u);
    while (!queue.empty()) {
        const int v = queue.top();
        queue.remove(v);
        int best = 0;
        for (int c = 1; c < k; ++c) {
            const int sc = seen[size_t(v) * size_t(k) + size_t(c)];
            const int sb = seen[size_t(v) * size_t(k) + size_t(best)];
            if (sc < sb || (sc == sb && used[size_t(c)] < used[size_t(best)]))
                best = c;
        }
        colour[size_t(v)] = best;
        ++used[size_t(best)];
        for (int w : g.adj[size_t(v)]) {
            if (seen[size_t(w) * size_t(k) + size_t(best)]++ == 0)
                ++saturation[size_t(w)];
            if (colour[size_t(w)] < 0)
                put(w);
        }
    }
    for (int round = 0; round < 4; ++round) {
        bool moved = false;
        for (int v = 0; v < n; ++v) {
            std::vector<int> around(size_t(k), 0);
            for (int w : g.adj[size_t(v)])
                ++around[size_t(colour[size_t(w)])];
            const int now = colour[size_t(v)];
            const int best = int(std::min_element(around.begin(), around.end()) - around.begin());
            if (around[size_t(best)] < around[size_t(now)]) {
                colour[size_t(v)] = best;
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    return colour;
}

} // namespace

MapColouring ColourMap(const std::vector<std::vector<int>> &neighbours, int colours, long budget,
                       std::chrono::milliseconds timeLimit)
{
    MapColouring result;
    const Graph g = Symmetric(neighbours);
    colours = std::clamp(colours, 1, 1000);
    if (budget <= 0)
        budget = 20 * long(g.adj.size()) + 5000;
    // A search that went wrong early can spend its budget undoing late
    // choices; a few fresh starts with other tie-breaks find a colouring
    // far sooner than one long search.
    constexpr int kAttempts = 8;
    const size_t n = g.adj.size();
    std::vector<unsigned> rank(n);
    unsigned state = 12345;
    bool found = false;
    // The clock runs over all attempts: the first may need most of it on a
    // large map, where it rarely goes wrong.
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    for (int attempt = 0; attempt < kAttempts && !found; ++attempt) {
        for (size_t i = 0; i < n; ++i) {
            if (attempt == 0) {
                rank[i] = unsigned(i);
            } else {
                state = state * 1103515245u + 12345u; // fixed sequence: the same map colours alike
                rank[i] = state;
            }
        }
        Search search(g, colours, Budget(budget / kAttempts + 1, deadline), rank);
        if (search.run()) {
            result.colour = search.colours();
            found = true;
        }
    }
    if (!found) {
        result.colour = Fallback(g, colours);
        result.exact = false;
    }
    result.clashes = Clashes(g, result.colour);
    return result;
}

} // namespace kartavel
