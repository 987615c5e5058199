#include "optimize/random_mip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "simplex/dense_reference_lp.h"

namespace tvo {
namespace randommip {

namespace {

// splitmix64: a tiny generator whose stream is fixed by its seed alone, unlike the standard
// library's distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in lo..hi, both included.
    int Int(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

private:
    std::uint64_t state_;
};

bool Finite(double b) {
    return std::fabs(b) < kInf;
}

// Shuffles the first count flags (Fisher-Yates, from the back).
void ShuffleFlags(Rng& rng, int count, std::vector<bool>& flags) {
    for (int j = count - 1; j > 0; --j) {
        const int k = rng.Int(0, j);
        const bool t = flags[j];
        flags[j] = flags[k];
        flags[k] = t;
    }
}

void DrawIntegerBounds(Rng& rng, int j, RandomMip& mip) {
    if (rng.Chance(0.4)) {
        mip.colLo[j] = 0;
        mip.colUp[j] = 1;
        return;
    }
    mip.colLo[j] = rng.Int(-4, 2);
    mip.colUp[j] = mip.colLo[j] + rng.Int(0, 6);
}

// Halves the widest integer range until the integer points number at most maxPoints.
void CutIntegerRanges(long maxPoints, RandomMip& mip) {
    for (;;) {
        long points = 1;
        int widest = -1;
        for (int j = 0; j < mip.n; ++j) {
            if (!mip.isInt[j]) continue;
            const double width = mip.colUp[j] - mip.colLo[j];
            points *= static_cast<long>(width) + 1;
            if (widest < 0 || width > mip.colUp[widest] - mip.colLo[widest]) widest = j;
        }
        if (points <= maxPoints || widest < 0) return;
        mip.colUp[widest] = mip.colLo[widest] + std::floor((mip.colUp[widest] - mip.colLo[widest]) / 2);
    }
}

// Boxed, bounded below, negative, free or bounded above only.
void DrawContinuousBounds(Rng& rng, int j, RandomMip& mip) {
    double& lo = mip.colLo[j];
    double& up = mip.colUp[j];
    switch (rng.Int(0, 4)) {
        case 0:
            lo = rng.Int(-5, 2);
            up = lo + rng.Int(0, 8);
            break;
        case 1:
            lo = rng.Int(-3, 3);
            up = kInf;
            break;
        case 2:
            up = rng.Int(-3, 0);
            lo = rng.Chance(0.3) ? up - rng.Int(1, 6) : -kInf;
            break;
        case 3:
            lo = -kInf;
            up = kInf;
            break;
        default:
            lo = -kInf;
            up = rng.Int(0, 5);
            break;
    }
}

// A point inside the column's bounds: an integer for an integer column, a multiple of 1/8 else.
double DrawValue(Rng& rng, int j, const RandomMip& mip) {
    const double lo = mip.colLo[j], up = mip.colUp[j];
    if (mip.isInt[j]) return lo + rng.Int(0, static_cast<int>(up - lo));
    if (Finite(lo) && Finite(up)) return lo + rng.Int(0, static_cast<int>(8 * (up - lo))) / 8.0;
    if (Finite(lo)) return lo + rng.Int(0, 12) / 2.0;
    if (Finite(up)) return up - rng.Int(0, 12) / 2.0;
    return rng.Int(-10, 10) / 2.0;
}

// Four significant digits times a power of ten from 10^loExp to 10^hiExp, either sign: the
// quotient or product of two integers, so the value is the double nearest the decimal and its
// shortest text is that decimal.
double MixedMagnitude(Rng& rng, int loExp, int hiExp) {
    const double mantissa = rng.Int(1000, 9999) * (rng.Chance(0.5) ? 1 : -1);
    const int e = rng.Int(loExp, hiExp) - 3;
    double scale = 1;
    for (int k = 0; k < std::abs(e); ++k) scale *= 10;
    return e >= 0 ? mantissa * scale : mantissa / scale;
}

// Rounds v outwards to one decimal: down for a lower side, up for an upper one. The double nearest
// the decimal can fall on the other side of v (by up to half its spacing, 7e-9 at 1e8), which
// would leave a row tight at the drawn point cutting it off by that much: the side then moves on
// to the next double outwards.
double Decimal(long double v, bool up) {
    const long double tenths = up ? std::ceil(v * 10) : std::floor(v * 10);
    double side = static_cast<double>(tenths / 10);
    while (up ? side < v : side > v) side = std::nextafter(side, up ? kInf : -kInf);
    return side;
}

RandomMip GenerateWideMip(Rng& rng, std::uint64_t seed, const RandomMipShape& shape) {
    RandomMip mip;
    mip.seed = seed;
    const int nInt = rng.Int(1, shape.maxInts);
    const int nCont = rng.Int(0, shape.maxConts);
    const int nBigM = rng.Int(1, std::max(1, shape.maxBigM));
    const int nPlain = nInt + nCont;
    mip.n = nPlain + nBigM;
    mip.isInt.assign(mip.n, true);
    std::fill(mip.isInt.begin() + nInt, mip.isInt.begin() + nPlain, false);
    ShuffleFlags(rng, nPlain, mip.isInt);
    mip.colLo.assign(mip.n, 0);
    mip.colUp.assign(mip.n, 1);
    mip.c.assign(mip.n, 0);
    std::vector<double> point(mip.n, 0.0);
    std::vector<int> freeCols;
    for (int j = 0; j < nPlain; ++j) {
        if (rng.Chance(mip.isInt[j] ? 0.15 : 0.2)) {
            mip.colLo[j] = -kInf;
            mip.colUp[j] = kInf;
            freeCols.push_back(j);
        } else if (mip.isInt[j] && rng.Chance(0.1)) {
            mip.colLo[j] = 0;
            mip.colUp[j] = 1;
        } else {
            const int a = rng.Int(-1000, 1000), b = rng.Int(-1000, 1000);
            mip.colLo[j] = std::min(a, b);
            mip.colUp[j] = std::max(a, b);
        }
        mip.c[j] = MixedMagnitude(rng, -3, 2);
        const double lo = Finite(mip.colLo[j]) ? mip.colLo[j] : -1000;
        const double up = Finite(mip.colUp[j]) ? mip.colUp[j] : 1000;
        const int steps = static_cast<int>(up - lo) * (mip.isInt[j] ? 1 : 8);
        point[j] = lo + rng.Int(0, steps) / (mip.isInt[j] ? 1.0 : 8.0);
    }

    const int nGeneral = rng.Int(1, shape.maxRows);
    mip.m = nGeneral + nBigM + static_cast<int>(freeCols.size());
    mip.a.assign(mip.m, std::vector<double>(mip.n, 0.0));
    mip.rowLo.assign(mip.m, -kInf);
    mip.rowUp.assign(mip.m, kInf);
    const double density = 0.15 + 0.35 * rng.Int(0, 100) / 100.0;
    for (int i = 0; i < nGeneral; ++i) {
        std::vector<double>& row = mip.a[i];
        // Some rows are over integer columns alone with small whole entries; the others mix
        // magnitudes from 1e-3 to 1e5.
        bool whole = rng.Chance(0.25);
        for (int j = 0; j < nPlain; ++j) {
            if (!rng.Chance(density) || (whole && !mip.isInt[j])) continue;
            row[j] = whole ? rng.Int(2, 20) * (rng.Chance(0.5) ? 1 : -1) : MixedMagnitude(rng, -3, 5);
        }
        const bool empty = std::all_of(row.begin(), row.end(), [](double v) { return v == 0; });
        if (empty) row[rng.Int(0, nPlain - 1)] = MixedMagnitude(rng, -3, 5);
        whole = whole && !empty;
        long double activity = 0;
        double largest = 0;
        for (int j = 0; j < nPlain; ++j) {
            activity += static_cast<long double>(row[j]) * point[j];
            largest = std::max(largest, std::fabs(row[j]));
        }
        // Slack in units of the row's largest entry, so that a side can be tight or loose
        // whatever the row's scale.
        const double below = rng.Chance(0.3) ? 0 : largest * rng.Int(0, 50000) / 1000.0;
        const double above = rng.Chance(0.3) ? 0 : largest * rng.Int(0, 50000) / 1000.0;
        const int kind = rng.Int(0, 19);
        // An equality only over whole entries: one that mixes magnitudes, with sides in the
        // millions, is met by integer points within a rounding error of its activity far more
        // often than exactly, and tells apart nothing but the solvers' tolerances.
        if (kind < 4 && whole) {
            mip.rowLo[i] = mip.rowUp[i] = static_cast<double>(activity);
        } else if (kind < 10) {
            mip.rowLo[i] = Decimal(activity - below, false);
        } else if (kind < 16) {
            mip.rowUp[i] = Decimal(activity + above, true);
        } else {
            mip.rowLo[i] = Decimal(activity - below, false);
            mip.rowUp[i] = Decimal(activity + above, true);
        }
        if (rng.Chance(0.05)) {
            const double shift = largest * rng.Int(1, 4000) / 1000.0 * (rng.Chance(0.5) ? 1 : -1);
            if (Finite(mip.rowLo[i])) mip.rowLo[i] = Decimal(mip.rowLo[i] + shift, false);
            if (Finite(mip.rowUp[i])) mip.rowUp[i] = Decimal(mip.rowUp[i] + shift, true);
        }
    }
    // Big-M rows x - M y <= 0 on distinct columns x, with a fixed charge on y.
    std::vector<int> candidates;
    for (int j = 0; j < nPlain; ++j)
        if (mip.colUp[j] > 1) candidates.push_back(j);
    for (int k = 0; k < nBigM; ++k) {
        const int i = nGeneral + k;
        const int y = nPlain + k;
        mip.c[y] = rng.Int(300, 800);
        if (candidates.empty()) {
            mip.a[i][y] = 1;
            mip.rowUp[i] = 1;
            continue;
        }
        const int pick = rng.Int(0, static_cast<int>(candidates.size()) - 1);
        const int x = candidates[pick];
        candidates.erase(candidates.begin() + pick);
        double bigM = rng.Int(1, 10);
        for (int e = rng.Int(4, 5); e > 0; --e) bigM *= 10;
        mip.a[i][x] = 1;
        mip.a[i][y] = -bigM;
        mip.rowUp[i] = 0;
        point[y] = point[x] > 0 ? 1 : 0;
    }
    // The rows that hold the free columns.
    for (std::size_t k = 0; k < freeCols.size(); ++k) {
        const int i = nGeneral + nBigM + static_cast<int>(k);
        static const double kReach[] = {1000, 5000, 10000, 100000};
        const double reach = kReach[rng.Int(0, 3)];
        mip.a[i][freeCols[k]] = 1;
        mip.rowLo[i] = -reach;
        mip.rowUp[i] = reach;
    }
    return mip;
}

double Pow10(int e) {
    double scale = 1;
    for (int k = 0; k < e; ++k) scale *= 10;
    return scale;
}

// A program being drawn row by row: each row is met by the drawn point when it is made, and its
// sides may be shifted afterwards.
class Builder {
public:
    Builder(RandomMip& mip, std::vector<double>& point) : mip_(mip), point_(point) {}

    int AddColumn(bool isInt, double lo, double up, double cost, double value) {
        mip_.isInt.push_back(isInt);
        mip_.colLo.push_back(lo);
        mip_.colUp.push_back(up);
        mip_.c.push_back(cost);
        point_.push_back(value);
        return mip_.n++;
    }
    // Rows are kept sparse until the program is complete.
    int AddRow(std::vector<std::pair<int, double>> entries, double lo, double up) {
        rows_.push_back(std::move(entries));
        mip_.rowLo.push_back(lo);
        mip_.rowUp.push_back(up);
        return mip_.m++;
    }
    long double Activity(const std::vector<std::pair<int, double>>& entries) const {
        long double s = 0;
        for (const auto& [j, v] : entries) s += static_cast<long double>(v) * point_[j];
        return s;
    }
    void Finish() {
        mip_.a.assign(mip_.m, std::vector<double>(mip_.n, 0.0));
        for (int i = 0; i < mip_.m; ++i)
            for (const auto& [j, v] : rows_[i]) mip_.a[i][j] += v;
    }

private:
    RandomMip& mip_;
    std::vector<double>& point_;
    std::vector<std::vector<std::pair<int, double>>> rows_;
};

// Draws count distinct items of 0..n-1 (a partial Fisher-Yates shuffle).
std::vector<int> Sample(Rng& rng, int n, int count) {
    std::vector<int> items(n);
    for (int k = 0; k < n; ++k) items[k] = k;
    count = std::min(count, n);
    for (int k = 0; k < count; ++k) std::swap(items[k], items[rng.Int(k, n - 1)]);
    items.resize(count);
    return items;
}

RandomMip GenerateFlowMip(Rng& rng, std::uint64_t seed, const RandomMipShape& shape) {
    RandomMip mip;
    mip.seed = seed;
    const int nNodes = rng.Int(std::max(4, shape.maxNodes / 3), shape.maxNodes);
    const int fewestArcs = std::max(nNodes + nNodes / 2, shape.maxArcs / 4);
    const int nArcs = rng.Int(fewestArcs, std::max(fewestArcs, shape.maxArcs));
    // A random spanning tree keeps every node joined to the network, most of its arcs pointing away
    // from its first nodes (the sources), so that most sinks are in their reach; the other arcs
    // join random pairs either way (parallel arcs too).
    std::vector<int> tail(nArcs), head(nArcs);
    const std::vector<int> order = Sample(rng, nNodes, nNodes);
    for (int e = 0; e < nArcs; ++e) {
        int a, b;
        if (e + 1 < nNodes) {
            a = order[rng.Int(0, e)];
            b = order[e + 1];
            if (rng.Chance(0.2)) std::swap(a, b);
        } else {
            a = rng.Int(0, nNodes - 1);
            b = rng.Int(0, nNodes - 2);
            if (b >= a) ++b;
        }
        tail[e] = a;
        head[e] = b;
    }
    // Arc kinds: switched by a binary, uncapacitated and switched by a big-M, switched by modules
    // of capacity, or plain.
    enum Kind { kSwitched, kBigM, kModules, kPlain };
    std::vector<Kind> kind(nArcs);
    std::vector<double> cap(nArcs), room(nArcs);
    for (int e = 0; e < nArcs; ++e) {
        const int k = rng.Int(0, 19);
        kind[e] = k < 11 ? kSwitched : (k < 14 ? kBigM : (k < 17 ? kModules : kPlain));
        cap[e] = rng.Int(10, 99) * Pow10(rng.Int(0, 2));
        room[e] = kind[e] == kBigM ? kInf : (kind[e] == kModules ? 3 * cap[e] : cap[e]);
    }
    // The drawn flow: an amount sent to each sink (about half the other nodes, and a few sinks
    // again) from one of a few sources, along a shortest path over arcs with room left.
    std::vector<double> flow(nArcs, 0.0);
    const int nSources = rng.Int(1, 3);
    std::vector<int> sinks;
    for (int k = nSources; k < nNodes; ++k)
        if (rng.Chance(0.5) || (k + 1 == nNodes && sinks.empty())) sinks.push_back(order[k]);
    for (int again = rng.Int(0, 4); again > 0; --again)
        sinks.push_back(sinks[rng.Int(0, static_cast<int>(sinks.size()) - 1)]);
    double sent = 0;
    for (const int t : sinks) {
        const int s = order[rng.Int(0, nSources - 1)];
        std::vector<int> via(nNodes, -1);
        std::vector<bool> seen(nNodes, false);
        std::vector<int> queue{s};
        seen[s] = true;
        const int offset = rng.Int(0, nArcs - 1);
        for (std::size_t q = 0; q < queue.size() && !seen[t]; ++q) {
            for (int k = 0; k < nArcs; ++k) {
                const int e = (offset + k) % nArcs;
                if (tail[e] != queue[q] || seen[head[e]] || room[e] - flow[e] <= 0) continue;
                seen[head[e]] = true;
                via[head[e]] = e;
                queue.push_back(head[e]);
            }
        }
        if (!seen[t]) continue;
        double amount = rng.Int(1, 99) * Pow10(rng.Int(0, 2));
        for (int v = t; v != s; v = tail[via[v]]) amount = std::min(amount, room[via[v]] - flow[via[v]]);
        for (int v = t; v != s; v = tail[via[v]]) flow[via[v]] += amount;
        sent += amount;
    }

    std::vector<double> point;
    Builder build(mip, point);
    std::vector<int> flowCol(nArcs), switchCol(nArcs, -1);
    std::vector<double> switchCap(nArcs, 0.0);
    for (int e = 0; e < nArcs; ++e) {
        double cost = std::fabs(MixedMagnitude(rng, -2, 0));
        if (rng.Chance(0.05)) cost = -cost;
        flowCol[e] = build.AddColumn(false, 0, kind[e] == kBigM ? kInf : room[e], cost, flow[e]);
        if (kind[e] == kPlain) continue;
        const double charge = rng.Int(10, 99) * Pow10(rng.Int(2, 3));
        if (kind[e] == kModules) {
            switchCol[e] = build.AddColumn(true, 0, 3, charge, std::ceil(flow[e] / cap[e]));
            switchCap[e] = cap[e];
            continue;
        }
        switchCol[e] = build.AddColumn(true, 0, 1, charge, flow[e] > 0 ? 1 : 0);
        // A big-M is the flow sent in all (tight), or a round number far above it.
        switchCap[e] = kind[e] == kSwitched
                           ? cap[e]
                           : (rng.Chance(0.4) ? std::max(1.0, sent) : rng.Int(1, 9) * Pow10(rng.Int(5, 6)));
    }
    // Node balances, out minus in; a few become ranges around the drawn balance.
    for (int v = 0; v < nNodes; ++v) {
        std::vector<std::pair<int, double>> row;
        for (int e = 0; e < nArcs; ++e) {
            if (tail[e] == v) row.push_back({flowCol[e], 1.0});
            if (head[e] == v) row.push_back({flowCol[e], -1.0});
        }
        const double balance = static_cast<double>(build.Activity(row));
        double lo = balance, up = balance;
        if (rng.Chance(0.12)) {
            const int reach = static_cast<int>(std::max(1.0, std::fabs(balance) / 2));
            lo -= rng.Int(0, reach);
            up += rng.Int(0, reach);
        }
        build.AddRow(std::move(row), lo, up);
    }
    for (int e = 0; e < nArcs; ++e)
        if (switchCol[e] >= 0) build.AddRow({{flowCol[e], 1.0}, {switchCol[e], -switchCap[e]}}, -kInf, 0);
    // Budget knapsacks over the switches, met by the drawn switches with some slack.
    std::vector<int> switches;
    for (int e = 0; e < nArcs; ++e)
        if (switchCol[e] >= 0) switches.push_back(switchCol[e]);
    const int nBudgets = switches.empty() ? 0 : rng.Int(0, 2);
    for (int b = 0; b < nBudgets; ++b) {
        std::vector<std::pair<int, double>> row;
        const double density = 0.3 + 0.5 * rng.Int(0, 100) / 100.0;
        double largest = 1;
        for (int j : switches) {
            if (!rng.Chance(density)) continue;
            const double weight = rng.Int(1, 20) * Pow10(rng.Int(0, 1));
            row.push_back({j, weight});
            largest = std::max(largest, weight);
        }
        if (row.empty()) row.push_back({switches[rng.Int(0, static_cast<int>(switches.size()) - 1)], 1.0});
        double budget = static_cast<double>(build.Activity(row)) + rng.Int(0, static_cast<int>(3 * largest));
        if (rng.Chance(0.1)) budget = std::max(0.0, budget - rng.Int(1, static_cast<int>(3 * largest)));
        build.AddRow(std::move(row), -kInf, budget);
    }
    build.Finish();
    // Now and then a supply moves to another node: the balances still sum to zero, but the
    // network may not carry it.
    if (rng.Chance(0.08)) {
        const int from = rng.Int(0, nNodes - 1), to = rng.Int(0, nNodes - 1);
        const double amount = rng.Int(1, 99) * Pow10(rng.Int(0, 2));
        mip.rowLo[from] += amount;
        mip.rowUp[from] += amount;
        mip.rowLo[to] -= amount;
        mip.rowUp[to] -= amount;
    }
    return mip;
}

RandomMip GeneratePackingMip(Rng& rng, std::uint64_t seed, const RandomMipShape& shape) {
    RandomMip mip;
    mip.seed = seed;
    const int nBin = rng.Int(std::max(4, shape.maxInts / 4), shape.maxInts);
    const int nGeneral = rng.Int(0, std::max(1, shape.maxInts / 10));
    const int nCont = rng.Int(0, shape.maxConts);
    // The objective sense: profits to maximise (kept as costs of their negation) favour packing
    // rows and upper knapsacks; costs to minimise favour covering rows and lower knapsacks, so
    // that neither optimum is the all-zero or the all-one point as a rule.
    const bool maximize = rng.Chance(0.5);
    const double sign = maximize ? -1 : 1;
    std::vector<double> point;
    Builder build(mip, point);
    std::vector<int> bins, generals, conts;
    const std::vector<int> order = Sample(rng, nBin + nGeneral + nCont, nBin + nGeneral + nCont);
    for (int k : order) {
        if (k < nBin) {
            double cost = rng.Int(1, 999);
            if (rng.Chance(0.1)) cost = 0;
            if (rng.Chance(0.15)) cost = -cost;
            bins.push_back(build.AddColumn(true, 0, 1, sign * cost, rng.Chance(0.35) ? 1 : 0));
        } else if (k < nBin + nGeneral) {
            const int lo = rng.Int(-2, 1), up = lo + rng.Int(1, 5);
            generals.push_back(
                build.AddColumn(true, lo, up, sign * rng.Int(-20, 20), lo + rng.Int(0, up - lo)));
        } else {
            const int up = rng.Int(1, 20);
            conts.push_back(
                build.AddColumn(false, 0, up, MixedMagnitude(rng, -1, 1), rng.Int(0, 8 * up) / 8.0));
        }
    }
    auto value = [&](int j) { return point[j]; };
    const int nRows = rng.Int(std::max(2, shape.maxRows / 4), shape.maxRows);
    for (int r = 0; r < nRows; ++r) {
        std::vector<std::pair<int, double>> row;
        double lo = -kInf, up = kInf;
        int kind = rng.Int(0, 19);
        if (kind >= 15 && kind < 18 && conts.empty()) kind = 8;
        if (kind < 8) {
            // Over literals x or 1 - x: packing (at most one true), covering (at least one),
            // partitioning (exactly one) or a cardinality bound; the drawn point's literals are
            // complemented where it would miss the row.
            const std::vector<int> picks = Sample(rng, nBin, rng.Int(2, std::min(8, nBin)));
            std::vector<bool> negated(picks.size());
            for (std::size_t k = 0; k < picks.size(); ++k) negated[k] = rng.Chance(0.15);
            auto isTrue = [&](std::size_t k) { return (value(bins[picks[k]]) > 0.5) != negated[k]; };
            const int pick = rng.Int(0, 99);
            const int type = maximize ? (pick < 50   ? 0
                                         : pick < 70 ? 2
                                         : pick < 85 ? 1
                                                     : 3)
                                      : (pick < 50   ? 1
                                         : pick < 70 ? 2
                                         : pick < 85 ? 0
                                                     : 3);
            int trueCount = 0;
            for (std::size_t k = 0; k < picks.size(); ++k) {
                if (!isTrue(k)) continue;
                if ((type == 0 || type == 2) && trueCount == 1)
                    negated[k] = !negated[k];
                else
                    ++trueCount;
            }
            if ((type == 1 || type == 2) && trueCount == 0) {
                const std::size_t k =
                    static_cast<std::size_t>(rng.Int(0, static_cast<int>(picks.size()) - 1));
                negated[k] = !negated[k];
                trueCount = 1;
            }
            int complemented = 0;
            for (std::size_t k = 0; k < picks.size(); ++k) {
                row.push_back({bins[picks[k]], negated[k] ? -1.0 : 1.0});
                complemented += negated[k] ? 1 : 0;
            }
            const double most = type == 3 ? std::max(2, trueCount + rng.Int(0, 1)) : 1;
            if (type != 1) up = most - complemented;
            if (type == 1 || type == 2) lo = 1 - complemented;
        } else if (kind < 15) {
            // A knapsack with integer weights, upper or lower (an equality for kinds 13-14, with
            // small weights), now and then with a general integer among its items.
            const bool equality = kind >= 13;
            const int heaviest =
                equality ? rng.Int(2, 30) : rng.Int(1, 9) * static_cast<int>(Pow10(rng.Int(1, 2)));
            const double density = 0.2 + 0.6 * rng.Int(0, 100) / 100.0;
            for (int j : bins)
                if (rng.Chance(density)) row.push_back({j, static_cast<double>(rng.Int(1, heaviest))});
            if (row.empty())
                row.push_back({bins[rng.Int(0, nBin - 1)], static_cast<double>(rng.Int(1, heaviest))});
            if (!generals.empty() && rng.Chance(0.3)) {
                const int g = generals[rng.Int(0, static_cast<int>(generals.size()) - 1)];
                row.push_back({g, static_cast<double>(rng.Int(1, heaviest) * (rng.Chance(0.3) ? -1 : 1))});
            }
            const double activity = static_cast<double>(build.Activity(row));
            const double slack = rng.Chance(0.3) ? 0 : rng.Int(0, 2 * heaviest);
            if (equality)
                lo = up = activity;
            else if (rng.Chance(maximize ? 0.8 : 0.2))
                up = activity + slack;
            else
                lo = activity - slack;
        } else if (kind < 18) {
            // Continuous columns linked to binaries: a variable upper or lower bound of their
            // weighted sum by binaries' capacities.
            const std::vector<int> cs = Sample(rng, static_cast<int>(conts.size()), rng.Int(1, 3));
            for (int k : cs) row.push_back({conts[k], static_cast<double>(rng.Int(1, 9))});
            const std::vector<int> bs = Sample(rng, nBin, rng.Int(1, 4));
            for (int k : bs) row.push_back({bins[k], -static_cast<double>(rng.Int(1, 30))});
            const double activity = static_cast<double>(build.Activity(row));
            const double slack = rng.Chance(0.4) ? 0 : rng.Int(0, 80) / 8.0;
            if (rng.Chance(0.6))
                up = activity + slack;
            else
                lo = activity - slack;
        } else {
            // A general row over integer columns with small entries of either sign.
            std::vector<int> ints = bins;
            ints.insert(ints.end(), generals.begin(), generals.end());
            const std::vector<int> picks = Sample(rng, static_cast<int>(ints.size()), rng.Int(2, 6));
            for (int k : picks)
                row.push_back({ints[k], static_cast<double>(rng.Int(1, 9) * (rng.Chance(0.5) ? 1 : -1))});
            const double activity = static_cast<double>(build.Activity(row));
            const int form = rng.Int(0, 2);
            if (form != 1) up = activity + rng.Int(0, 4);
            if (form != 0) lo = activity - rng.Int(0, 4);
        }
        // The shift that may leave the program infeasible, by a whole amount up to the row's
        // largest entry.
        if (rng.Chance(0.05)) {
            double largest = 1;
            for (const auto& entry : row) largest = std::max(largest, std::fabs(entry.second));
            const double shift = rng.Int(1, static_cast<int>(largest)) * (rng.Chance(0.5) ? 1 : -1);
            if (Finite(lo)) lo += shift;
            if (Finite(up)) up += shift;
        }
        build.AddRow(std::move(row), lo, up);
    }
    build.Finish();
    return mip;
}

}  // namespace

// maxPoints (0) is not used by the wide kind.
RandomMipShape SmallWideShape() {
    return {8, 4, 6, 0, true, 2};
}

RandomMipShape LargeWideShape() {
    return {30, 15, 30, 0, true, 6};
}

RandomMipShape FlowShape(bool large) {
    RandomMipShape shape;
    shape.structure = Structure::FixedChargeFlow;
    shape.maxNodes = large ? 40 : 20;
    shape.maxArcs = large ? 140 : 60;
    return shape;
}

RandomMipShape PackingShape(bool large) {
    RandomMipShape shape;
    shape.structure = Structure::Packing;
    shape.maxInts = large ? 75 : 30;
    shape.maxConts = large ? 10 : 4;
    shape.maxRows = large ? 40 : 16;
    return shape;
}

RandomMip GenerateRandomMip(std::uint64_t seed, const RandomMipShape& shape) {
    Rng rng(seed);
    if (shape.structure == Structure::FixedChargeFlow) return GenerateFlowMip(rng, seed, shape);
    if (shape.structure == Structure::Packing) return GeneratePackingMip(rng, seed, shape);
    if (shape.wide) return GenerateWideMip(rng, seed, shape);
    RandomMip mip;
    mip.seed = seed;
    const int nInt = rng.Int(1, shape.maxInts);
    const int nCont = rng.Int(0, shape.maxConts);
    mip.n = nInt + nCont;
    mip.m = rng.Int(1, shape.maxRows);
    mip.isInt.assign(mip.n, false);
    std::fill(mip.isInt.begin(), mip.isInt.begin() + nInt, true);
    ShuffleFlags(rng, mip.n, mip.isInt);
    mip.colLo.assign(mip.n, 0);
    mip.colUp.assign(mip.n, 0);
    mip.c.assign(mip.n, 0);
    for (int j = 0; j < mip.n; ++j) {
        if (mip.isInt[j])
            DrawIntegerBounds(rng, j, mip);
        else
            DrawContinuousBounds(rng, j, mip);
        mip.c[j] = rng.Chance(0.2) ? 0 : rng.Int(-9, 9);
    }
    CutIntegerRanges(shape.maxPoints, mip);
    std::vector<double> point(mip.n);
    for (int j = 0; j < mip.n; ++j) point[j] = DrawValue(rng, j, mip);

    // Each row is met by the drawn point unless its sides are shifted afterwards, which is how the
    // infeasible programs arise; the unbounded ones come from the columns without bounds.
    const double density = 0.3 + 0.5 * rng.Int(0, 100) / 100.0;
    mip.a.assign(mip.m, std::vector<double>(mip.n, 0.0));
    mip.rowLo.assign(mip.m, -kInf);
    mip.rowUp.assign(mip.m, kInf);
    for (int i = 0; i < mip.m; ++i) {
        std::vector<double>& row = mip.a[i];
        for (int j = 0; j < mip.n; ++j) {
            if (!rng.Chance(density)) continue;
            double v = rng.Int(1, 9) * (rng.Chance(0.5) ? 1 : -1);
            if (rng.Chance(0.15)) v /= 4;
            row[j] = v;
        }
        if (std::all_of(row.begin(), row.end(), [](double v) { return v == 0; }))
            row[rng.Int(0, mip.n - 1)] = rng.Int(1, 9);
        double activity = 0;
        for (int j = 0; j < mip.n; ++j) activity += row[j] * point[j];
        const double below = rng.Chance(0.3) ? 0 : rng.Int(0, 9000) / 1000.0;
        const double above = rng.Chance(0.3) ? 0 : rng.Int(0, 9000) / 1000.0;
        const int kind = rng.Int(0, 19);
        if (kind < 5) {
            mip.rowLo[i] = mip.rowUp[i] = activity;
        } else if (kind < 11) {
            mip.rowLo[i] = activity - below;
        } else if (kind < 17) {
            mip.rowUp[i] = activity + above;
        } else {
            mip.rowLo[i] = activity - below;
            mip.rowUp[i] = activity + above;
        }
        if (rng.Chance(0.08)) {
            const double shift = rng.Int(1, 4000) / 1000.0 * (rng.Chance(0.5) ? 1 : -1);
            if (Finite(mip.rowLo[i])) mip.rowLo[i] += shift;
            if (Finite(mip.rowUp[i])) mip.rowUp[i] += shift;
        }
    }
    return mip;
}

const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Optimal:
            return "optimal";
        case Verdict::Infeasible:
            return "infeasible";
        default:
            return "unbounded";
    }
}

Answer SolveByEnumeration(const RandomMip& mip) {
    std::vector<int> ints, conts;
    for (int j = 0; j < mip.n; ++j) (mip.isInt[j] ? ints : conts).push_back(j);
    // The rows with continuous entries go to the LP of the continuous part; the others are
    // checked at each point directly.
    std::vector<int> lpRows, pureRows;
    for (int i = 0; i < mip.m; ++i) {
        const bool hasCont = std::any_of(conts.begin(), conts.end(), [&](int j) { return mip.a[i][j] != 0; });
        (hasCont ? lpRows : pureRows).push_back(i);
    }
    refsolver::DenseLp lp;
    lp.m = static_cast<int>(lpRows.size());
    lp.n = static_cast<int>(conts.size());
    for (int i : lpRows) {
        std::vector<double> row;
        for (int j : conts) row.push_back(mip.a[i][j]);
        lp.a.push_back(row);
    }
    for (int j : conts) {
        lp.c.push_back(mip.c[j]);
        lp.colLo.push_back(mip.colLo[j]);
        lp.colUp.push_back(mip.colUp[j]);
    }
    lp.rowLo.resize(lpRows.size());
    lp.rowUp.resize(lpRows.size());

    Answer best;
    std::vector<double> x(mip.n, 0.0);
    for (int j : ints) x[j] = mip.colLo[j];
    auto activity = [&](int i) {
        long double s = 0;
        for (int j : ints) s += mip.a[i][j] * x[j];
        return static_cast<double>(s);
    };
    for (;;) {
        const bool pureOk = std::all_of(pureRows.begin(), pureRows.end(), [&](int i) {
            const double s = activity(i);
            return s >= mip.rowLo[i] - 1e-9 && s <= mip.rowUp[i] + 1e-9;
        });
        if (pureOk) {
            long double z = 0;
            for (int j : ints) z += mip.c[j] * x[j];
            bool feasible = true;
            if (lp.n > 0) {
                for (std::size_t r = 0; r < lpRows.size(); ++r) {
                    const int i = lpRows[r];
                    const double s = activity(i);
                    lp.rowLo[r] = Finite(mip.rowLo[i]) ? mip.rowLo[i] - s : -kInf;
                    lp.rowUp[r] = Finite(mip.rowUp[i]) ? mip.rowUp[i] - s : kInf;
                }
                const refsolver::RefResult res = refsolver::SolveReference(lp);
                if (res.status == refsolver::RefStatus::Unbounded) return {Verdict::Unbounded, 0.0};
                feasible = res.status == refsolver::RefStatus::Optimal;
                z += res.obj;
            }
            if (feasible && (best.verdict != Verdict::Optimal || z < best.obj)) {
                best.verdict = Verdict::Optimal;
                best.obj = static_cast<double>(z);
            }
        }
        // The next integer point, odometer-wise.
        std::size_t k = 0;
        for (; k < ints.size(); ++k) {
            const int j = ints[k];
            if (x[j] < mip.colUp[j]) {
                x[j] += 1;
                break;
            }
            x[j] = mip.colLo[j];
        }
        if (k == ints.size()) break;
    }
    if (best.verdict == Verdict::Infeasible) {
        // The relaxation's recession cone: every finite side moved to 0. Its LP is feasible (at 0)
        // and unbounded exactly when the relaxation's dual is infeasible.
        auto cone = [](double b) { return Finite(b) ? 0.0 : b; };
        refsolver::DenseLp rays = mip;
        for (std::vector<double>* side : {&rays.colLo, &rays.colUp, &rays.rowLo, &rays.rowUp})
            for (double& b : *side) b = cone(b);
        best.dualInfeasible = refsolver::SolveReference(rays).status == refsolver::RefStatus::Unbounded;
    }
    return best;
}

namespace {

// Solves the relaxation of mip within the column bounds lo..up; the continuous part alone where
// every integer column is fixed.
refsolver::RefResult SolveRelaxation(const RandomMip& mip, const std::vector<double>& lo,
                                     const std::vector<double>& up) {
    refsolver::DenseLp lp = mip;
    lp.colLo = lo;
    lp.colUp = up;
    return refsolver::SolveReference(lp);
}

bool BranchAndBound(const RandomMip& mip, long maxNodes, Answer& answer) {
    // Best bound first: the node whose parent's bound is lowest is solved next.
    struct Node {
        long double bound;
        std::vector<double> lo, up;
    };
    auto later = [](const Node& a, const Node& b) { return a.bound > b.bound; };
    std::vector<Node> open{{-std::numeric_limits<long double>::infinity(), mip.colLo, mip.colUp}};
    auto push = [&](Node&& child) {
        open.push_back(std::move(child));
        std::push_heap(open.begin(), open.end(), later);
    };
    Answer best;
    auto dominated = [&](long double bound) {
        return best.verdict == Verdict::Optimal &&
               bound >= best.obj - 1e-9 * std::max(1.0, std::fabs(best.obj));
    };
    for (long nodes = 0; !open.empty(); ++nodes) {
        if (nodes >= maxNodes) return false;
        std::pop_heap(open.begin(), open.end(), later);
        Node node = std::move(open.back());
        open.pop_back();
        if (dominated(node.bound)) continue;
        const refsolver::RefResult res = SolveRelaxation(mip, node.lo, node.up);
        if (res.status == refsolver::RefStatus::Unbounded) return false;
        if (res.status == refsolver::RefStatus::Infeasible || dominated(res.obj)) continue;
        node.bound = res.obj;
        // Branch on the most fractional integer column; with none, the point's integer values are
        // fixed and the continuous part solved again, which gives its exact objective.
        int branch = -1;
        long double worst = 1e-9L;
        for (int j = 0; j < mip.n; ++j) {
            if (!mip.isInt[j]) continue;
            const long double frac = std::fabs(res.x[j] - std::round(res.x[j]));
            if (frac > worst) {
                worst = frac;
                branch = j;
            }
        }
        if (branch >= 0) {
            const double v = static_cast<double>(res.x[branch]);
            Node down = node, up = node;
            down.up[branch] = std::floor(v);
            up.lo[branch] = std::ceil(v);
            push(std::move(down));
            push(std::move(up));
            continue;
        }
        Node fixed = node;
        int loose = -1;
        for (int j = 0; j < mip.n; ++j) {
            if (!mip.isInt[j]) continue;
            fixed.lo[j] = fixed.up[j] = static_cast<double>(std::round(res.x[j]));
            if (node.lo[j] < node.up[j]) loose = j;
        }
        const refsolver::RefResult exact = SolveRelaxation(mip, fixed.lo, fixed.up);
        if (exact.status == refsolver::RefStatus::Optimal) {
            if (!dominated(exact.obj)) {
                best.verdict = Verdict::Optimal;
                best.obj = static_cast<double>(exact.obj);
            }
            if (loose < 0) continue;
        } else if (loose < 0) {
            continue;
        }
        // The point is integral within 1e-9 but its rounding is not the node's whole answer: the
        // node splits at one unfixed column's value into below, at and above it.
        const double r = fixed.lo[loose];
        Node below = node, at = node, above = node;
        below.up[loose] = r - 1;
        at.lo[loose] = at.up[loose] = r;
        above.lo[loose] = r + 1;
        for (Node* child : {&below, &above, &at})
            if (child->lo[loose] <= child->up[loose]) push(std::move(*child));
    }
    answer = best;
    return true;
}

}  // namespace

bool SolveByBranchAndBound(const RandomMip& mip, long maxNodes, Answer& answer) {
    // The dense reference simplex gives up on a basis its long double elimination finds singular
    // (entries from 1e-3 to 1e5 in one row): that program has no reference answer, as one past
    // the node limit has none, instead of ending the whole run.
    try {
        return BranchAndBound(mip, maxNodes, answer);
    } catch (const std::logic_error&) {
        return false;
    }
}

namespace {

// The shortest decimal text that reads back as v.
std::string Num(double v) {
    for (int digits = 6;; ++digits) {
        std::ostringstream text;
        text.precision(digits);
        text << v;
        if (digits == 17 || std::stod(text.str()) == v) return text.str();
    }
}

}  // namespace

std::string ToMps(const RandomMip& mip, const std::string& name) {
    std::ostringstream out;
    out << "NAME " << name << "\nROWS\n N obj\n";
    // Names of equal length: some readers guess fixed format from short ones.
    auto padded = [](const char* stem, int k) {
        const std::string digits = std::to_string(k);
        return stem + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
    };
    auto rowName = [&](int i) { return padded("row", i); };
    auto colName = [&](int j) { return padded("xcol", j); };
    for (int i = 0; i < mip.m; ++i) {
        const char* type = mip.rowLo[i] == mip.rowUp[i] ? "E" : (Finite(mip.rowLo[i]) ? "G" : "L");
        out << ' ' << type << ' ' << rowName(i) << '\n';
    }
    out << "COLUMNS\n";
    bool inInts = false;
    for (int j = 0; j < mip.n; ++j) {
        if (mip.isInt[j] != inInts) {
            out << (inInts ? " M" + std::to_string(j) + " 'MARKER' 'INTEND'\n"
                           : " M" + std::to_string(j) + " 'MARKER' 'INTORG'\n");
            inInts = mip.isInt[j];
        }
        // Every column appears, an empty one with its objective entry.
        out << ' ' << colName(j) << " obj " << Num(mip.c[j]) << '\n';
        for (int i = 0; i < mip.m; ++i)
            if (mip.a[i][j] != 0)
                out << ' ' << colName(j) << ' ' << rowName(i) << ' ' << Num(mip.a[i][j]) << '\n';
    }
    if (inInts) out << " Mend 'MARKER' 'INTEND'\n";
    out << "RHS\n";
    for (int i = 0; i < mip.m; ++i) {
        const double rhs = Finite(mip.rowLo[i]) ? mip.rowLo[i] : mip.rowUp[i];
        if (rhs != 0) out << " rhs " << rowName(i) << ' ' << Num(rhs) << '\n';
    }
    out << "RANGES\n";
    for (int i = 0; i < mip.m; ++i)
        if (Finite(mip.rowLo[i]) && Finite(mip.rowUp[i]) && mip.rowLo[i] != mip.rowUp[i])
            out << " rng " << rowName(i) << ' ' << Num(mip.rowUp[i] - mip.rowLo[i]) << '\n';
    out << "BOUNDS\n";
    for (int j = 0; j < mip.n; ++j) {
        const double lo = mip.colLo[j], up = mip.colUp[j];
        const std::string c = colName(j);
        if (Finite(lo) && lo == up) {
            out << " FX bnd " << c << ' ' << Num(lo) << '\n';
            continue;
        }
        if (!Finite(lo) && !Finite(up)) {
            out << " FR bnd " << c << " 0\n";
            continue;
        }
        // The lower bound first: an upper bound below zero with the default lower bound would
        // mean different things to different readers. Bound types without a value still carry
        // one (ignored), which free-format readers expect.
        if (Finite(lo))
            out << " LO bnd " << c << ' ' << Num(lo) << '\n';
        else
            out << " MI bnd " << c << " 0\n";
        if (Finite(up)) out << " UP bnd " << c << ' ' << Num(up) << '\n';
    }
    out << "ENDATA\n";
    return out.str();
}

const Setting kSettings[6] = {{"default", -1, 0},
                              {"presolve off", TvoPrmIntPresolve, 0},
                              {"cuts off", TvoPrmIntMipCuts, 0},
                              {"restarts off", TvoPrmIntMipMaxRestarts, 0},
                              {"node presolve off", TvoPrmIntMipLocalNodePresolve, 0},
                              {"node probing off", TvoPrmIntMipLocalNodeProbing, 0}};

namespace {

TvoBoundKey KeyOf(double lo, double up) {
    if (Finite(lo) && Finite(up)) return lo == up ? TvoBndFx : TvoBndRa;
    if (Finite(lo)) return TvoBndLo;
    return Finite(up) ? TvoBndUp : TvoBndFr;
}

void Load(TvoModel model, const RandomMip& mip) {
    const int noIdx[1] = {0};
    const double noVal[1] = {0.0};
    for (int j = 0; j < mip.n; ++j) {
        TvoAddVar(model, mip.c[j], KeyOf(mip.colLo[j], mip.colUp[j]), mip.colLo[j], mip.colUp[j], 0, noIdx,
                  noVal);
        if (mip.isInt[j]) TvoSetTypeVarsI(model, j, TvoVarTypeInt);
    }
    for (int i = 0; i < mip.m; ++i) {
        std::vector<int> idx;
        std::vector<double> val;
        for (int j = 0; j < mip.n; ++j) {
            if (mip.a[i][j] == 0) continue;
            idx.push_back(j);
            val.push_back(mip.a[i][j]);
        }
        TvoAddCon(model, KeyOf(mip.rowLo[i], mip.rowUp[i]), mip.rowLo[i], mip.rowUp[i],
                  static_cast<int>(idx.size()), idx.data(), val.data());
    }
}

// The worst violation of bounds, rows and integrality by x, and of the reported objective. A row's
// violation is counted in units of a millionth of its terms' magnitudes summed, once that sum
// passes 1e6 (a relative 1e-11 of it against the 1e-5 the check allows): a wide program's rows
// cancel terms of 1e7-1e8 to sides of any size, and an optimum that meets one to 1e-5 has its
// entries of 1e5 off by 1e-10.
double Violation(const RandomMip& mip, const std::vector<double>& x, double obj) {
    double worst = 0;
    double z = 0;
    for (int j = 0; j < mip.n; ++j) {
        worst = std::max({worst, mip.colLo[j] - x[j], x[j] - mip.colUp[j]});
        if (mip.isInt[j]) worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
        z += mip.c[j] * x[j];
    }
    for (int i = 0; i < mip.m; ++i) {
        double s = 0, size = 0;
        for (int j = 0; j < mip.n; ++j) {
            s += mip.a[i][j] * x[j];
            size += std::fabs(mip.a[i][j] * x[j]);
        }
        const double unit = std::max(1.0, 1e-6 * size);
        worst = std::max({worst, (mip.rowLo[i] - s) / unit, (s - mip.rowUp[i]) / unit});
    }
    return std::max(worst, std::fabs(z - obj) / std::max(1.0, std::fabs(obj)));
}

// The worst violation of x as the library's own check of a final point measures it: a miss of a
// bound or row side in units of max(1, |side|), an integer column's distance from its integer and
// the reported objective's distance from x's in units of max(1, |objective|).
double ViolationBySide(const RandomMip& mip, const std::vector<double>& x, double obj) {
    const auto miss = [](double lo, double v, double up) {
        double worst = 0;
        if (Finite(lo)) worst = std::max(worst, (lo - v) / std::max(1.0, std::fabs(lo)));
        if (Finite(up)) worst = std::max(worst, (v - up) / std::max(1.0, std::fabs(up)));
        return worst;
    };
    double worst = 0;
    double z = 0;
    for (int j = 0; j < mip.n; ++j) {
        worst = std::max(worst, miss(mip.colLo[j], x[j], mip.colUp[j]));
        if (mip.isInt[j]) worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
        z += mip.c[j] * x[j];
    }
    for (int i = 0; i < mip.m; ++i) {
        double s = 0;
        for (int j = 0; j < mip.n; ++j) s += mip.a[i][j] * x[j];
        worst = std::max(worst, miss(mip.rowLo[i], s, mip.rowUp[i]));
    }
    return std::max(worst, std::fabs(z - obj) / std::max(1.0, std::fabs(obj)));
}

}  // namespace

SolveOutcome SolveWithSetting(const RandomMip& mip, const Setting& setting, const std::string& mpsFile,
                              double relGap, double timeLimit, double intTol) {
    SolveOutcome out;
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk || TvoMakeModel(env, &model) != TvoRetOk) {
        TvoFreeEnv(&env);
        return out;
    }
    TvoSetLoggingToConsole(model, TvoOff);
    bool loaded = true;
    if (mpsFile.empty())
        Load(model, mip);
    else
        loaded = TvoReadProblem(model, mpsFile.c_str()) == TvoRetOk;
    if (loaded) {
        if (setting.param >= 0) TvoSetIntParam(model, static_cast<TvoParamInt>(setting.param), setting.value);
        if (relGap > 0) TvoSetDbParam(model, TvoPrmDbMipTolRelGap, relGap);
        if (timeLimit > 0) TvoSetDbParam(model, TvoPrmDbOptTimeLimit, timeLimit);
        if (intTol > 0) TvoSetDbParam(model, TvoPrmDbMipTolInt, intTol);
        out.rc = TvoOptimize(model);
        TvoGetSolStatus(model, &out.status);
        if (out.status == TvoSolStatOpt || out.status == TvoSolStatIntFeas) {
            TvoGetDbInfo(model, TvoInfoDbPrimObj, &out.obj);
            std::vector<double> x(static_cast<std::size_t>(mip.n) + 1);
            TvoGetSolPrimVars(model, x.data());
            out.violation = Violation(mip, x, out.obj);
            out.violationBySide = ViolationBySide(mip, x, out.obj);
            for (int j = 0; j < mip.n; ++j)
                if (mip.isInt[j])
                    out.integralityGap = std::max(out.integralityGap, std::fabs(x[j] - std::round(x[j])));
        }
    }
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
    return out;
}

std::string Disagreement(const Answer& expected, const SolveOutcome& got) {
    bool agree = false;
    switch (expected.verdict) {
        case Verdict::Optimal:
            // A search stopped by the gap limit before its tree is empty answers integer feasible:
            // with the optimum's objective that is the same answer.
            agree = (got.status == TvoSolStatOpt ||
                     (got.status == TvoSolStatIntFeas && got.rc == TvoRetMipGap)) &&
                    (got.rc == TvoRetOk || got.rc == TvoRetMipGap) &&
                    std::fabs(got.obj - expected.obj) <= 1e-6 * std::fabs(expected.obj) + 1e-6 &&
                    got.violation <= 1e-5;
            break;
        case Verdict::Infeasible:
            agree = (got.status == TvoSolStatIntInf ||
                     (expected.dualInfeasible && got.status == TvoSolStatIntUnBndInf)) &&
                    got.rc == TvoRetOk;
            break;
        case Verdict::Unbounded:
            agree = (got.status == TvoSolStatIntUnBndInf || got.status == TvoSolStatDualInf) &&
                    got.rc == TvoRetOk;
            break;
    }
    if (agree) return "";
    std::ostringstream line;
    line.precision(10);
    line << "expected " << VerdictName(expected.verdict) << ' ' << expected.obj << "; got rc " << got.rc
         << " status " << static_cast<int>(got.status) << " objective " << got.obj << " violation "
         << got.violation;
    return line.str();
}

}  // namespace randommip
}  // namespace tvo
