#include "worksheet/map_colouring.h"

#include <algorithm>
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

// The search state: colours so far and, per area, how many neighbours hold
// each colour (saturation is the number of colours with a count above 0).
class Search {
public:
    // `rank` breaks ties between equally constrained areas (a different
    // one for each attempt).
    Search(const Graph &g, int colours, long budget, std::vector<unsigned> rank)
        : mG(g), mK(colours), mBudget(budget), mColour(g.adj.size(), -1),
          mSeen(g.adj.size() * size_t(colours), 0), mUsed(size_t(colours), 0), mRank(std::move(rank))
    {
    }

    bool run() { return step(0); }
    const std::vector<int> &colours() const { return mColour; }

private:
    int saturation(int v) const
    {
        int s = 0;
        for (int c = 0; c < mK; ++c)
            s += seen(v, c) > 0;
        return s;
    }
    int &seen(int v, int c) { return mSeen[size_t(v) * size_t(mK) + size_t(c)]; }
    int seen(int v, int c) const { return mSeen[size_t(v) * size_t(mK) + size_t(c)]; }

    // The uncoloured area with the most colours around it, then the most
    // uncoloured neighbours.
    int pick() const
    {
        int best = -1, bestSat = -1, bestDeg = -1;
        for (int v = 0; v < int(mColour.size()); ++v) {
            if (mColour[size_t(v)] >= 0)
                continue;
            const int sat = saturation(v);
            if (sat < bestSat)
                continue;
            int deg = 0;
            for (int w : mG.adj[size_t(v)])
                deg += mColour[size_t(w)] < 0;
            if (sat > bestSat || deg > bestDeg ||
                (deg == bestDeg && mRank[size_t(v)] < mRank[size_t(best)])) {
                best = v;
                bestSat = sat;
                bestDeg = deg;
            }
        }
        return best;
    }

    void set(int v, int c, int delta)
    {
        mColour[size_t(v)] = delta > 0 ? c : -1;
        mUsed[size_t(c)] += delta;
        for (int w : mG.adj[size_t(v)])
            seen(w, c) += delta;
    }

    bool step(int coloured)
    {
        if (coloured == int(mColour.size()))
            return true;
        if (--mBudget < 0)
            return false;
        const int v = pick();
        // Free colours, least used first.
        std::vector<int> order;
        for (int c = 0; c < mK; ++c)
            if (seen(v, c) == 0)
                order.push_back(c);
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return mUsed[size_t(a)] < mUsed[size_t(b)]; });
        for (int c : order) {
            set(v, c, +1);
            if (step(coloured + 1))
                return true;
            set(v, c, -1);
            if (mBudget < 0)
                return false;
        }
        return false;
    }

    const Graph &mG;
    int mK;
    long mBudget;
    std::vector<int> mColour;
    std::vector<int> mSeen;
    std::vector<int> mUsed;
    std::vector<unsigned> mRank;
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
    std::vector<int> used(size_t(k), 0);
    for (int done = 0; done < n; ++done) {
        int v = -1, bestSat = -1, bestDeg = -1;
        for (int u = 0; u < n; ++u) {
            if (colour[size_t(u)] >= 0)
                continue;
            int sat = 0;
            for (int c = 0; c < k; ++c)
                sat += seen[size_t(u) * size_t(k) + size_t(c)] > 0;
            const int deg = int(g.adj[size_t(u)].size());
            if (sat > bestSat || (sat == bestSat && deg > bestDeg)) {
                v = u;
                bestSat = sat;
                bestDeg = deg;
            }
        }
        int best = 0;
        for (int c = 1; c < k; ++c) {
            const int sc = seen[size_t(v) * size_t(k) + size_t(c)];
            const int sb = seen[size_t(v) * size_t(k) + size_t(best)];
            if (sc < sb || (sc == sb && used[size_t(c)] < used[size_t(best)]))
                best = c;
        }
        colour[size_t(v)] = best;
        ++used[size_t(best)];
        for (int w : g.adj[size_t(v)])
            ++seen[size_t(w) * size_t(k) + size_t(best)];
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

MapColouring ColourMap(const std::vector<std::vector<int>> &neighbours, int colours, long budget)
{
    MapColouring result;
    const Graph g = Symmetric(neighbours);
    colours = std::max(colours, 1);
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
    for (int attempt = 0; attempt < kAttempts && !found; ++attempt) {
        for (size_t i = 0; i < n; ++i) {
            if (attempt == 0) {
                rank[i] = unsigned(i);
            } else {
                state = state * 1103515245u + 12345u; // fixed sequence: the same map colours alike
                rank[i] = state;
            }
        }
        Search search(g, colours, budget / kAttempts + 1, rank);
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
