// Knapsack reductions: each side of a row over binaries read as a 0-1 knapsack. The binary part
// of the row is sum w_k y_k minus a constant, y_k the column or its complement so that every
// weight is positive; what the rest of the row can contribute moves into the capacity.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "cuts/knapsackhelp.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/logics.h"
#include "presolve/presolveimpliedrows.h"
#include "presolve/presolveknapsack.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvevecreader.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr double kZero = 1e-12;
constexpr int kBothKind = 2;
constexpr int kColKind = 1;
constexpr int kMaxRowNz = 999999;
constexpr long long kLogicWorkLimit = 1000000;
constexpr double kNoLo = -1e30;
constexpr double kNoUp = 1e30;

template <class T>
MemStl<T> ScratchAlloc(Tools* tools) {
    return MemStl<T>(&tools->GetMem()->GetMemAlloc(), MemStatPresolve);
}

// One row read as a knapsack: its items and what the rest of the row can contribute.
struct KnapsackRow {
    explicit KnapsackRow(Tools* tools)
        : cols(ScratchAlloc<int>(tools)),
          flags(ScratchAlloc<int>(tools)),
          weights(ScratchAlloc<double>(tools)) {}

    // Items are the binary columns not fixed; flag 1 for a negative coefficient (the item is the
    // complement). False when the row has too few or too many items, or an unbounded rest.
    bool Read(PresolveWorkWrapper& work, PresolveVecReader& reader, int row) {
        const RowColData& vars = *work.varsData_;
        cols.clear();
        flags.clear();
        weights.clear();
        posSum = negSum = 0;
        long double maxR = 0, minR = 0;
        int infMax = 0, infMin = 0;
        reader.Read(*work.matrixT_, row);
        for (int t = 0; t < reader.Size(); ++t) {
            const int j = reader.Idx(t);
            const double a = reader.Val(t);
            if (work.varsCount_[j] <= 0 || !(std::fabs(a) > kZero)) continue;
            const char key = vars.GetKeys()[j];
            if (vars.GetTypes()[j] == TvoVarTypeBin && key != TvoBndFx) {
                if (static_cast<int>(cols.size()) > kKnapsackMaxItems) return false;
                cols.push_back(j);
                flags.push_back(a > 0 ? 0 : 1);
                weights.push_back(std::fabs(a));
                (a > 0 ? posSum : negSum) += std::fabs(a);
                continue;
            }
            const bool lo = HasLoBound(key), up = HasUpBound(key);
            const double l = vars.GetLos()[j], u = vars.GetUps()[j];
            if (a > 0) {
                if (up)
                    maxR += static_cast<long double>(a) * u;
                else
                    ++infMax;
                if (lo)
                    minR += static_cast<long double>(a) * l;
                else
                    ++infMin;
            } else {
                if (lo)
                    maxR += static_cast<long double>(a) * l;
                else
                    ++infMax;
                if (up)
                    minR += static_cast<long double>(a) * u;
                else
                    ++infMin;
            }
        }
        maxRest = static_cast<double>(maxR);
        minRest = static_cast<double>(minR);
        const int n = static_cast<int>(cols.size());
        return n >= 2 && n <= kKnapsackMaxItems && infMax == 0 && infMin == 0;
    }

    int Size() const { return static_cast<int>(cols.size()); }
    double Total() const { return posSum + negSum; }
    void InvertFlags() {
        for (int& f : flags) f = 1 - f;
    }

    TvoVector<int> cols;
    TvoVector<int> flags;
    TvoVector<double> weights;
    double posSum = 0;
    double negSum = 0;
    double maxRest = 0;
    double minRest = 0;
};

// The largest value of the signed binary part (flag-0 items count w, flag-1 items count w - w)
// that a packing within cap allows; false when the solver has no proven optimum.
bool SolveKnapsack(KnapsackMultiSolver& solver, const KnapsackRow& kr, double cap, double* x, double& z) {
    const int n = kr.Size();
    solver.Resize(1, n);
    solver.SetProfits(kr.weights.data());
    solver.SetWeights(0, kr.weights.data());
    solver.SetCapacity(0, cap);
    for (int k = 0; k < n; ++k) solver.SetItem(k, TvoVarTypeBin, TvoBndRa, 0.0, 1.0);
    if (!solver.SingleSolve()) return false;
    solver.GetSolution(x);
    long double sum = 0;
    for (int k = 0; k < n; ++k) {
        const double w = kr.weights[static_cast<std::size_t>(k)];
        if (kr.flags[static_cast<std::size_t>(k)] == 0)
            sum += x[k] * w;
        else
            sum -= (1.0 - x[k]) * w;
    }
    z = static_cast<double>(sum);
    return true;
}

// One stage of the logic bound over the items not yet assigned. Returns the new total.
class LogicStage {
public:
    LogicStage(KnapsackLogicScratch& s, int row, int numRows, int n, const int* cols, const int* flags,
               const double* weights, int coverLimit)
        : s_(s),
          row_(row),
          numRows_(numRows),
          n_(n),
          cols_(cols),
          flags_(flags),
          w_(weights),
          coverLimit_(coverLimit) {}

    // Offers the unassigned items (all of them when every item is unassigned) to the graph;
    // false when none is left. The returned positions are item positions afterwards.
    bool Find(CoverGraph& graph, bool rowless, bool otherRows) {
        s_.cols.clear();
        s_.flags.clear();
        s_.map.clear();
        for (int k = 0; k < n_; ++k) {
            if (s_.assigned[static_cast<std::size_t>(k)]) continue;
            s_.cols.push_back(cols_[k]);
            s_.flags.push_back(flags_[k]);
            s_.map.push_back(k);
        }
        s_.found.clear();
        s_.positions.clear();
        if (s_.cols.empty()) return false;
        graph.FindCovering(numRows_, static_cast<int>(s_.cols.size()), s_.cols.data(), s_.flags.data(),
                           s_.found, s_.positions, rowless, otherRows, row_, kLogicWorkLimit, coverLimit_);
        for (TvoVector<int>& pos : s_.positions)
            for (int& p : pos) p = s_.map[static_cast<std::size_t>(p)];
        return true;
    }

    // Assigns the still unassigned items of group c when more than `keep` of them are left, and
    // lowers T by their weight beyond the `keep` largest.
    void Count(std::size_t c, int keep, double& total) {
        s_.group.clear();
        for (int p : s_.positions[c]) {
            if (s_.assigned[static_cast<std::size_t>(p)]) continue;
            s_.group.push_back(w_[p]);
        }
        if (static_cast<int>(s_.group.size()) <= keep) return;
        for (int p : s_.positions[c]) s_.assigned[static_cast<std::size_t>(p)] = 1;
        std::sort(s_.group.begin(), s_.group.end(), std::greater<double>());
        long double cut = 0;
        for (std::size_t k = static_cast<std::size_t>(keep); k < s_.group.size(); ++k) cut += s_.group[k];
        total -= static_cast<double>(cut);
    }

    // At most one item of a clique is 1. Cliques that share no item with another returned one go
    // first; the others follow by how many shared items they hold, each counting only its items
    // that no earlier clique counted.
    void Cliques(CoverGraph& graph, bool rowless, bool otherRows, double& total) {
        if (!Find(graph, rowless, otherRows)) return;
        const std::size_t numCliques = s_.found.size();
        std::fill(s_.occ.begin(), s_.occ.end(), 0);
        for (const TvoVector<int>& pos : s_.positions)
            for (int p : pos) ++s_.occ[static_cast<std::size_t>(p)];
        s_.shared.assign(numCliques, 0);
        for (std::size_t c = 0; c < numCliques; ++c)
            for (int p : s_.positions[c]) s_.shared[c] += s_.occ[static_cast<std::size_t>(p)] >= 2;
        s_.cliqueHeap.Clear();
        for (std::size_t c = 0; c < numCliques; ++c) {
            if (s_.shared[c] == 0)
                Count(c, 1, total);
            else
                s_.cliqueHeap.Update(static_cast<int>(c), s_.shared[c]);
        }
        while (s_.cliqueHeap.Size() > 0) {
            int c, key;
            s_.cliqueHeap.Pop(c, key);
            Count(static_cast<std::size_t>(c), 1, total);
        }
    }

    // At most rhs listed items of a cover are 1; covers of the smallest share rhs / length first.
    void Covers(CoverGraph& graph, bool rowless, bool otherRows, double& total) {
        if (!Find(graph, rowless, otherRows)) return;
        s_.coverHeap.Clear();
        for (std::size_t c = 0; c < s_.found.size(); ++c) {
            const Cover& cover = *s_.found[c];
            const int len = cover.GetLength();
            if (len > 0 && cover.GetRhs() < len)
                s_.coverHeap.Update(static_cast<int>(c), static_cast<double>(cover.GetRhs()) / len);
        }
        while (s_.coverHeap.Size() > 0) {
            int c;
            double key;
            s_.coverHeap.Pop(c, key);
            Count(static_cast<std::size_t>(c), s_.found[static_cast<std::size_t>(c)]->GetRhs(), total);
        }
    }

private:
    KnapsackLogicScratch& s_;
    int row_;
    int numRows_;
    int n_;
    const int* cols_;
    const int* flags_;
    const double* w_;
    int coverLimit_;
};

}  // namespace

KnapsackLogicScratch::KnapsackLogicScratch(Tools* tools)
    : cliqueHeap(tools, false, kBothKind),
      coverHeap(tools, false, kBothKind),
      assigned(ScratchAlloc<char>(tools)),
      occ(ScratchAlloc<int>(tools)),
      shared(ScratchAlloc<int>(tools)),
      cols(ScratchAlloc<int>(tools)),
      flags(ScratchAlloc<int>(tools)),
      map(ScratchAlloc<int>(tools)),
      group(ScratchAlloc<double>(tools)) {
    cliqueHeap.Init();
    coverHeap.Init();
}

double KnapsackLogicBound(KnapsackLogicScratch& scratch, CoverGraph& cliques, CoverGraph& covers, int row,
                          int numRows, int n, const int* cols, const int* flags, const double* weights,
                          int coverLimit, double cap, double tol, bool upperSide) {
    TVO_TRY {
        long double sum = 0;
        for (int k = 0; k < n; ++k) sum += weights[k];
        double total = static_cast<double>(sum);
        scratch.assigned.assign(static_cast<std::size_t>(n), 0);
        scratch.occ.assign(static_cast<std::size_t>(n), 0);
        LogicStage stage(scratch, row, numRows, n, cols, flags, weights, coverLimit);
        stage.Cliques(cliques, false, true, total);
        if (upperSide && total > cap + tol) stage.Covers(covers, false, true, total);
        stage.Cliques(cliques, true, false, total);
        stage.Covers(covers, true, false, total);
        return total;
    }
    TVO_CATCH
}

void InternPresolve::KnapsackAdvanced(PresolveWorkWrapper& work, PresolveStats& stats, int& c1, int& c2,
                                      int& c3, int& c4, int& c5) {
    (void)c2;
    (void)c4;
    (void)c5;
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        const int lastRun = actionLastRound_[kKnapsackKind];
        RowColData& cons = *cons_;
        const double tol = work.tolPrim_;
        Logics* logics = GetLogics();
        const bool log = intParams_->GetElem(TvoPrmIntLogLevel).Get(ParamCur) > 0;
        if (IsUndecided() && m > 0) {
            KnapsackMultiSolver solver(*tools_);
            solver.SetWorkLimit(std::max<long long>(500, 2LL * std::max(m, n)));
            const int coverLimit = std::min(100, m + n);
            KnapsackRow kr(tools_);
            PresolveVecReader reader(tools_, kColKind);
            KnapsackWork<double> x(*tools_, kKnapsackMaxItems);
            KnapsackLogicScratch scratch(tools_);

            auto tighten = [&](int row, char key, double lo, double up) {
                RunAndPush<PresolveTightBounds>(*this, [&](PresolveTightBounds& a) {
                    a.Presolve(row, key, lo, up, true, stats, work, true);
                });
            };
            // Crossing row bounds show that no point meets the row: a proof of infeasibility, not
            // a ray, so the verdict is never the infeasible-or-unbounded one.
            auto infeasible = [&]() { status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf; };
            // The row's upper bound becomes u: false when it crosses the lower bound.
            auto tightenUp = [&](int row, double u) {
                char key = cons.GetKeys()[row];
                double lo = HasLoBound(key) ? cons.GetLos()[row] : kNoLo;
                if (HasLoBound(key)) {
                    if (u < lo - tol) {
                        infeasible();
                        return false;
                    }
                    if (std::fabs(u - lo) < tol) {
                        lo = u;
                        key = TvoBndFx;
                    }
                }
                tighten(row, key, lo, u);
                return true;
            };
            // The row's lower bound becomes l: false when it crosses the upper bound. A met upper
            // bound makes the row fixed, at l (fixAtNew) or at the upper bound.
            auto tightenLo = [&](int row, double l, bool fixAtNew) {
                char key = cons.GetKeys()[row];
                double up = HasUpBound(key) ? cons.GetUps()[row] : kNoUp;
                if (HasUpBound(key)) {
                    if (up < l - tol) {
                        infeasible();
                        return false;
                    }
                    if (std::fabs(up - l) < tol) {
                        key = TvoBndFx;
                        if (fixAtNew)
                            up = l;
                        else
                            l = up;
                    }
                }
                tighten(row, key, l, up);
                return true;
            };

            for (int i = 0; i < m; ++i) {
                if (!IsUndecided()) break;
                const int count = work.consCount_[i];
                if (count < 2 || count > kMaxRowNz || work.consStamp_[i] <= lastRun) continue;
                if (cons.GetKeys()[i] == TvoBndFr) continue;
                if (!kr.Read(work, reader, i)) continue;
                bool upRedundant = false, loRedundant = false;

                if (HasUpBound(cons.GetKeys()[i])) {
                    double rowUp = cons.GetUps()[i];
                    double cap = rowUp + kr.negSum - kr.minRest;
                    if (tol < cap && cap + tol < kr.Total()) {
                        const char key = cons.GetKeys()[i];
                        double z;
                        if ((key == TvoBndUp || key == TvoBndRa) &&
                            SolveKnapsack(solver, kr, cap, x.Get(), z)) {
                            const double newUp = kr.maxRest + z;
                            if (rowUp > newUp + tol) {
                                if (!tightenUp(i, newUp)) break;
                                ++c3;
                                rowUp = cons.GetUps()[i];
                                cap = rowUp + kr.negSum - kr.minRest;
                            }
                        }
                        if (logics != nullptr) {
                            const double t =
                                KnapsackLogicBound(scratch, logics->GetCliqueGraph(), logics->GetCoverGraph(),
                                                   i, m, kr.Size(), kr.cols.data(), kr.flags.data(),
                                                   kr.weights.data(), coverLimit, cap, tol, true);
                            const double capB = rowUp + kr.negSum - kr.maxRest;
                            if (t < capB - tol) {
                                if (!tightenUp(i, kr.maxRest + t - kr.negSum)) break;
                                ++c3;
                            }
                            upRedundant = t < capB + tol;
                        }
                    }
                }

                if (HasLoBound(cons.GetKeys()[i])) {
                    if (!kr.Read(work, reader, i)) continue;
                    kr.InvertFlags();
                    double rowLo = cons.GetLos()[i];
                    double cap = kr.posSum - rowLo + kr.maxRest;
                    if (tol < cap && cap + tol < kr.Total()) {
                        const char key = cons.GetKeys()[i];
                        double z;
                        if ((key == TvoBndLo || key == TvoBndRa) &&
                            SolveKnapsack(solver, kr, cap, x.Get(), z)) {
                            const double newLo = kr.minRest - z;
                            if (rowLo < newLo - tol) {
                                if (!tightenLo(i, newLo, true)) break;
                                ++c1;
                                rowLo = cons.GetLos()[i];
                                cap = kr.posSum - rowLo + kr.maxRest;
                            }
                        }
                        if (logics != nullptr) {
                            const double t =
                                KnapsackLogicBound(scratch, logics->GetCliqueGraph(), logics->GetCoverGraph(),
                                                   i, m, kr.Size(), kr.cols.data(), kr.flags.data(),
                                                   kr.weights.data(), coverLimit, cap, tol, false);
                            const double capB = kr.posSum - rowLo + kr.minRest;
                            if (t < capB - tol) {
                                if (!tightenLo(i, rowLo + capB - t, false)) break;
                                ++c3;
                            }
                            loRedundant = t < capB + tol;
                        }
                    }
                }

                if (cons.GetKeys()[i] == TvoBndFx && upRedundant && loRedundant) {
                    RunAndPush<PresolveImpliedFreeRow>(
                        *this, [&](PresolveImpliedFreeRow& a) { a.Presolve(i, stats, work, true); });
                    if (log) {
                        // Narrow bytes: a wide write would turn stdout wide and silence every
                        // later narrow write of the library and the host.
                        const std::string line = "Row is redundant => free " + std::to_string(i) + "\n";
                        std::fwrite(line.data(), 1, line.size(), stdout);
                        std::fflush(stdout);
                    }
                }
            }
        }
        CountAction(kKnapsackKind);
    }
    TVO_CATCH
}

}  // namespace tvo
