// The RINS variable filter: an LP solution and one or more reference solutions are compared;
// every integral variable on which all agree is fixed at the rounded common value, propagation
// carries the consequences, and the answer is whether the remaining problem is small enough.
// Without pooled solutions an artificial reference is built from the LP solution by one of four
// random strategies.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "heuristic/rins.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "mip/domainpropagation.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/binheap.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr int kMaxExtraReferences = 48;
// Added to a value in the artificial reference to make it differ from reference 0. The filter
// clamps both values to the column before comparing, so the shift shows only as far as the bounds
// allow: a binary at 0 becomes 1000, is clamped to 1 and no longer agrees with 0.
constexpr double kFreeShift = 1000.0;

// The ordered reference solutions of one filter call. The filter only reads them, so the worker's
// and the pool's solutions are read in place; only the two references of an empty pool, which the
// work point builder changes, are copies of the filter's own.
class References {
public:
    References(TreeWorker& w, int m, int n) : w_(w), m_(m), n_(n) {}
    // Only the address is kept, so s must outlive this object and must not be a temporary.
    void Add(const Sol<double>& s) { list_.push_back(&s); }
    // Appends a copy of s and returns it.
    Sol<double>& AddCopy(const Sol<double>& s) {
        // Each copy has its own heap allocation, so the pointers in list_ and the returned
        // reference stay valid when owned_ grows. The builder relies on this, as it holds the
        // first copy while the second is added.
        owned_.push_back(std::make_unique<Sol<double>>(s));
        list_.push_back(owned_.back().get());
        return *owned_.back();
    }
    // Pool entry i, which must have the worker's dimensions.
    const Sol<double>& Pooled(int i) {
        const Sol<double>& s = w_.GetSolutionPool().ViewSolution(i);
        // The filter indexes every reference by the worker's columns; an entry of another size
        // would be read out of range, so it raises an error instead.
        if (s.GetNumCons() != m_ || s.GetNumVars() != n_) TVO_THROW(TvoRetPosBug);
        return s;
    }
    // Appends k pool entries drawn from 1 .. size-1 in the order of a shuffled index list.
    void AddShuffled(int poolSize, int k) {
        // Index 0 is left out because the callers have already added that entry. Taking the first
        // k of a shuffled list gives k different entries; k must not exceed poolSize - 1, which
        // ExtraCount ensures.
        TvoVector<int> idx = HeuristicVector<int>(w_.GetTools());
        for (int i = 1; i < poolSize; ++i) idx.push_back(i);
        ShuffleBackward(w_.GetTools(), idx.data(), static_cast<int>(idx.size()));
        for (int p = 0; p < k; ++p) Add(Pooled(idx[static_cast<std::size_t>(p)]));
    }
    const Sol<double>& At(std::size_t r) const { return *list_[r]; }
    std::size_t Size() const { return list_.size(); }

private:
    TreeWorker& w_;
    int m_;
    int n_;
    // The order matters at the front: entry 0 is the LP solution, and the filter compares all the
    // others with it.
    std::vector<const Sol<double>*> list_;
    std::vector<std::unique_ptr<Sol<double>>> owned_;
};

int ExtraCount(double u, double scale, int poolSize) {
    // With u = 0.5 and scale 5 the draw gives ceil(2.5) = 3, which a pool of 3 solutions cuts to
    // 2, the number of entries besides entry 0.
    return std::min({static_cast<int>(std::ceil(scale * u)), poolSize - 1, kMaxExtraReferences});
}

// The artificial reference of an empty pool: a copy of reference 0 that a random strategy frees
// (status Un, value shifted away) or pins to values both references share.
class WorkPointBuilder {
public:
    WorkPointBuilder(HeuristicRins& h, SubMipVectors& v, RandomGenerator& engine, Sol<double>& ref0,
                     Sol<double>& work, long long calls, int numBin, int numGenInt, double tolPrim)
        : h_(h),
          v_(v),
          engine_(engine),
          ref0_(ref0),
          work_(work),
          calls_(calls),
          numBin_(numBin),
          numGenInt_(numGenInt),
          tolPrim_(tolPrim) {}

    void Build();

private:
    // Flip moves some columns of the work point to another bound. UpperBinary and NearIntegral pin
    // the columns that pass their test in both references and shift the rest. Quota leaves a
    // limited number of integral columns equal and shifts the others.
    enum class Strategy { Flip, UpperBinary, NearIntegral, Quota };
    Strategy Choose();
    void Visit(Strategy s, int j);
    // Only the work point changes. Reference 0 keeps its value, and the difference between the two
    // is what can keep the filter from fixing the column.
    void MakeFree(int j) {
        work_.ModifyKx()[j] = TvoStaUn;
        work_.ModifyXx()[j] += kFreeShift;
    }
    // Writing the same value into both references makes the filter see exact agreement. Reference
    // 0 is a copy too, so the worker's LP solution is not touched.
    void SetBoth(int j, char status, double value) {
        work_.ModifyKx()[j] = status;
        work_.ModifyXx()[j] = value;
        ref0_.ModifyKx()[j] = status;
        ref0_.ModifyXx()[j] = value;
    }
    void Flip(int j);

    HeuristicRins& h_;
    SubMipVectors& v_;
    RandomGenerator& engine_;
    Sol<double>& ref0_;
    Sol<double>& work_;
    long long calls_;
    int numBin_;
    int numGenInt_;
    double tolPrim_;
    // Counts the columns moved so far; while it is zero, Flip ignores the random draw so that the
    // work point ends up different from reference 0 if a move is possible.
    int flips_ = 0;
    int quotaA_ = 0;
    int quotaB_ = 0;
};

WorkPointBuilder::Strategy WorkPointBuilder::Choose() {
    // Every test draws a new number, and the draw comes before the other conditions, so swapping
    // the operands would change the random sequence. On the first call of a method calls_ is 0 and
    // the choice is always Quota. Later, uniform draws give Flip 0.1, UpperBinary 0.9 * 0.2 = 0.18
    // if there are binaries, and NearIntegral a tenth of what is left.
    if (engine_() < 0.1 && calls_ > 0) return Strategy::Flip;
    if (engine_() < 0.2 && calls_ > 0 && numBin_ > 0) return Strategy::UpperBinary;
    if (engine_() < 0.1 && calls_ > 0) return Strategy::NearIntegral;
    return Strategy::Quota;
}

void WorkPointBuilder::Flip(int j) {
    const auto at = static_cast<std::size_t>(j);
    const char type = v_.varTypes[at];
    const char key = v_.varKeys[at];
    const double lo = v_.varLos[at];
    const double up = v_.varUps[at];
    const double x = work_.GetXx()[j];
    // The probability stays 5 percent under the share of columns that may remain free, as each
    // moved column is one the filter will probably not fix.
    const double pBin = 0.95 * h_.binaryFraction;
    const double pInt = 0.95 * h_.integerFraction;
    const bool general = type == TvoVarTypeInt || type == TvoVarTypeSemiInt;
    if (type == TvoVarTypeBin || (general && key == TvoBndRa)) {
        const double u = engine_();
        if (!(u < (type == TvoVarTypeBin ? pBin : pInt) || flips_ == 0)) return;
        // A column at one bound goes to the opposite one, such as a binary from 0 to 1. A value
        // strictly between the bounds stays as it is in both references.
        if (std::fabs(x - lo) < tolPrim_) {
            work_.ModifyKx()[j] = TvoStaUp;
            work_.ModifyXx()[j] = up;
            ++flips_;
        } else if (std::fabs(x - up) < tolPrim_) {
            work_.ModifyKx()[j] = TvoStaLo;
            work_.ModifyXx()[j] = lo;
            ++flips_;
        }
    } else if (general && (key == TvoBndLo || key == TvoBndUp)) {
        const double u = engine_();
        const double bound = key == TvoBndLo ? lo : up;
        // With a single bound there is no opposite side, so the column moves onto that bound,
        // unless it is there already and the move would change nothing.
        if ((u < pInt || flips_ == 0) && std::fabs(x - bound) > tolPrim_) {
            work_.ModifyKx()[j] = key == TvoBndLo ? TvoStaLo : TvoStaUp;
            work_.ModifyXx()[j] = bound;
            ++flips_;
        }
    }
}

void WorkPointBuilder::Visit(Strategy s, int j) {
    const auto at = static_cast<std::size_t>(j);
    if (v_.varKeys[at] == TvoBndFx) {
        work_.ModifyKx()[j] = TvoStaFx;
        work_.ModifyXx()[j] = v_.varLos[at];
        return;
    }
    const char type = v_.varTypes[at];
    const double x = work_.GetXx()[j];
    switch (s) {
        case Strategy::Flip:
            Flip(j);
            break;
        case Strategy::UpperBinary:
            if (type == TvoVarTypeBin && std::fabs(x - v_.varUps[at]) < 10 * tolPrim_)
                SetBoth(j, TvoStaUp, v_.varUps[at]);
            else
                MakeFree(j);
            break;
        case Strategy::NearIntegral:
            // A value such as 2.9999999 is pinned at 3 in both references, clamped in case
            // rounding leaves the column's bounds. Fractional and continuous columns are shifted
            // away.
            if (IsIntegerType(type) && DistanceToInteger(x) < 10 * tolPrim_)
                SetBoth(j, TvoStaSb, ClampToColumn(v_, j, RoundHalfAway(x)));
            else
                MakeFree(j);
            break;
        case Strategy::Quota:
            if (!IsIntegerType(type)) {
                // Kept columns need no write, because the work point began as a copy of reference
                // 0. The quotas fill in visiting order, whatever the integral type: with numGenInt
                // 10 and integerFraction 0.3 the first one takes 2 columns, since the count must
                // be below 3 - 1.
                MakeFree(j);
            } else if (quotaA_ < numGenInt_ * h_.integerFraction - 1) {
                ++quotaA_;
            } else if (quotaB_ < h_.integerFraction * numBin_ - 1) {
                ++quotaB_;
            } else {
                MakeFree(j);
            }
            break;
    }
}

void WorkPointBuilder::Build() {
    const int n = h_.numVars;
    // The heap hands out the smallest key first, so the keys set below decide which columns use up
    // the quotas or get the forced first flip.
    BinaryHeap<int, double, BinCmpMin<double>> order(h_.tools, false, 1);
    order.Init();
    const double* rc = ref0_.GetRc();
    for (int j = 0; j < n; ++j) {
        const char type = v_.varTypes[static_cast<std::size_t>(j)];
        const double weight = type == TvoVarTypeBin ? 10.0 : (IsIntegerType(type) ? 3.0 : 1.0);
        // For a reduced cost of 4 and a draw of 0.2 a binary gets 0.2 * 5 * 10 = 10 and a
        // continuous column 1. Columns with small reduced costs thus tend to be visited earlier.
        // All keys are computed before the first visit, which may change reference 0.
        order.Update(j, engine_() * (std::fabs(rc[j]) + 1.0) * weight);
    }
    const Strategy s = Choose();
    while (order.Size() > 0) {
        int j = 0;
        double key = 0.0;
        order.Pop(j, key);
        Visit(s, j);
    }
    order.Release();
}

}  // namespace

HeuristicRins::HeuristicRins(TreeWorker& worker)
    : SubMipFilterSettings(worker),
      vectors(worker.GetTools()),
      order_(HeuristicVector<int>(worker.GetTools())) {}

// Works on v in place and in random column order. The order affects the result, because each
// fixing is propagated before the next column is compared and can narrow the bounds that column is
// clamped to.
bool HeuristicRins::Filter(HeuristicMethod method, SubMipVectors& v) {
    TVO_TRY {
        TreeWorker& w = *worker;
        const int m = numCons;
        const int n = numVars;
        int numBin = 0;
        int numGenInt = 0;
        for (int j = 0; j < n; ++j) {
            const char type = v.varTypes[static_cast<std::size_t>(j)];
            // Columns that are already fixed count as well, so the limits are shares of all
            // binaries: 100 of them with binaryFraction 0.5 give a limit of 50, and at most 40 may
            // stay free in the end.
            if (type == TvoVarTypeBin) ++numBin;
            if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt) ++numGenInt;
        }
        const long long calls = w.HeurStatGetInt(method, HeuStatCalls);
        const int freeLimit = std::max(5, static_cast<int>(numVars * freeFraction));
        const int binLimit = std::max(5, static_cast<int>(binaryFraction * numBin));
        const int poolSize = w.GetSolutionPool().GetSize();
        const double tolInt = w.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        const double tolPrim = w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        RandomGenerator engine;
        SeedFilterEngine(engine, w);
        const long long t = w.StatGetInt(TreeWorkerStatItemIntSimIterDelta, false);

        References refs(w, m, n);
        if (poolSize >= 1 && method == HeuMethodRinsIncumbent) {
            refs.Add(w.GetSolRootLp());
            refs.Add(w.GetSolutionPool().ViewSolution(0));
            // More references make agreement harder, so fewer columns are fixed and the nested
            // problem grows.
            if (poolSize > 1) refs.AddShuffled(poolSize, ExtraCount(engine(), 5.0, poolSize));
        } else if (poolSize >= 1) {
            refs.Add(w.GetSolNodeLp());
            int second = 0;
            bool extra = false;
            if (poolSize > 1) {
                // The modulo keeps the index inside the pool: with 3 or more entries t = 7 picks
                // entry 1. Extra references are drawn only in the last branch, where second is
                // still 0.
                if (engine() < 0.2 && poolSize >= 3)
                    second = static_cast<int>(t % 3);
                else if (engine() < 0.05)
                    second = static_cast<int>(t % poolSize);
                else
                    extra = engine() < 0.05;
            }
            refs.Add(second == 0 ? w.GetSolutionPool().ViewSolution(0) : refs.Pooled(second));
            if (extra) refs.AddShuffled(poolSize, ExtraCount(engine(), 3.0, poolSize));
        } else {
            // Without a pooled solution both references come from one LP solution. They are copies
            // because the builder writes to both, and the worker's own solutions must stay as they
            // are.
            Sol<double>& ref0 = refs.AddCopy(engine() < 0.6 ? w.GetSolRootLp() : w.GetSolNodeLp());
            Sol<double>& work = refs.AddCopy(ref0);
            WorkPointBuilder(*this, v, engine, ref0, work, calls, numBin, numGenInt, tolPrim).Build();
        }

        FilterPropagation prop(w, m, n, w.GetGlobalCons(), w.GetGlobalVars(), w.GetMatrixByCol(),
                               w.GetMatrixByRow(), std::max(10, static_cast<int>(0.001 * numVars)));
        DomainPropagation& dp = prop.Get();
        TvoVector<int>& order = order_;
        order.clear();
        for (int j = 0; j < n; ++j) order.push_back(j);
        ShuffleBackward(w.GetTools(), order.data(), n);

        for (int j : order) {
            const auto at = static_cast<std::size_t>(j);
            if (IsIntegerType(v.varTypes[at])) {
                // All values are clamped to the bounds as they are now. If propagation has cut a
                // column from [0, 3] to [0, 1], the values 1 and 3 both become 1 and agree.
                const double x = ClampToColumn(v, j, refs.At(0).GetXx()[j]);
                bool agree = true;
                for (std::size_t r = 1; r < refs.Size() && agree; ++r)
                    agree = std::fabs(ClampToColumn(v, j, refs.At(r).GetXx()[j]) - x) <= tolInt;
                // Agreement does not imply an integral value: two references that share 0.4 agree,
                // and the column is then tried at 0. That is why the rounded value has to pass the
                // checks below.
                const double r = RoundHalfAway(x);
                if (agree) {
                    double iu = 0.0;
                    double il = 0.0;
                    double step = 1.0;
                    dp.GetImpliedBounds(m + j, &iu, &il, &step);
                    // The rounded value must lie in the implied range within tolPrim and be
                    // accepted by the propagation as lower and as upper bound; otherwise the
                    // column stays free despite the agreement.
                    agree = !(iu < r - tolPrim) && !(il > r + tolPrim) && dp.CanSetLoBound(m + j, r) &&
                            dp.CanSetUpBound(m + j, r);
                }
                if (agree) {
                    v.varLos[at] = r;
                    v.varUps[at] = r;
                    v.varKeys[at] = TvoBndFx;
                }
            }
            // Continuous columns and those left free are synchronised too. A false result ends the
            // filter at once, with v only partly processed.
            bool propagated = false;
            if (!prop.SyncColumn(v, j, propagated)) return false;
        }
        if (!prop.PropagateAll(v, true) || !prop.PropagateAll(v, false)) return false;

        const FreeCounts counts = CountFree(v);
        if (counts.free > freeLimit + 10 && counts.genInt + counts.bin > 10) return false;
        return counts.bin <= binLimit - 10;
    }
    TVO_CATCH
}

}  // namespace tvo
