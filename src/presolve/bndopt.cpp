// The bound optimizer: neighbourhood selection, the sub-model built from it and the two solves.
#include "presolve/bndopt.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "model/model.h"
#include "presolve/presolveworkvector.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/randomgenerator.h"

namespace tvo {

namespace {

// Stands for a missing bound in the results, and is also the score of a seed row or column, which
// keeps it ahead of the randomly scored entries.
constexpr double kInf = 1e30;
// The largest long long, used as the starting value of all three work limits.
constexpr long long kUnlimited = 9223372036854775807LL;

// The sub-model's limits are int parameters; larger values mean no limit.
int ClampToInt(long long v) {
    // Negative values become 0 and large ones the largest int: 5000000000 gives 2147483647, and so
    // does kUnlimited.
    return static_cast<int>(std::min<long long>(std::max<long long>(v, 0), INT_MAX));
}

}  // namespace

// A membership flag per index makes lookups constant time, while the list keeps the order of
// insertion. That order later fixes the row and column positions of the sub-model.
BndOpt::OrderedSet::OrderedSet(Tools& tools)
    : list(PresolveWorkVector<int>(tools)), in(PresolveWorkVector<char>(tools)) {}

// Has to run before the first Add, since the flags get their size here. Valid indices are then 0
// to size - 1.
void BndOpt::OrderedSet::Reset(int size) {
    list.clear();
    in.assign(static_cast<size_t>(size), 0);
}

// Adding a member again changes nothing, so the list holds no duplicates and callers need not
// check first.
void BndOpt::OrderedSet::Add(int i) {
    if (in[static_cast<size_t>(i)] != 0) return;
    in[static_cast<size_t>(i)] = 1;
    list.push_back(i);
}

// Searches the list, so the cost grows with its length; the remaining members keep their order.
void BndOpt::OrderedSet::Remove(int i) {
    if (in[static_cast<size_t>(i)] == 0) return;
    in[static_cast<size_t>(i)] = 0;
    list.erase(std::find(list.begin(), list.end(), i));
}

// Borrows the model's row, column and matrix data instead of copying it. With prepare set, the
// model's matrices themselves are changed.
BndOpt::BndOpt(Model& model, bool prepare)
    : BndOpt(model.numcons_, model.numvars_, &model.consdata_, &model.varsdata_, &model.a_, &model.at_) {
    if (prepare) {
        // The row-wise matrix is rebuilt from the column-wise one, so the column steps must be
        // finished first. The selection walks both and needs them to agree.
        matrixCols_->ApiSetColumnOrder();
        matrixCols_->ApiApplyCache();
        matrixRows_->ApiTransposeCopy(*matrixCols_, true);
    }
}

// The data pointers are not owned and must outlive this object; only the sub-model is. Until
// SetParams is called, the level is the minimum, integrality is ignored and there are no work
// limits.
BndOpt::BndOpt(int numCons, int numVars, RowColData* consData, RowColData* varsData, Matrix* matrixCols,
               Matrix* matrixRows)
    : Tools(nullptr),
      consData_(consData),
      varsData_(varsData),
      matrixCols_(matrixCols),
      matrixRows_(matrixRows),
      subModel_(new Model(nullptr)),
      numCons_(numCons),
      numVars_(numVars),
      level_(TvoBndOptMinimum),
      useMip_(false),
      maxNz_(kUnlimited),
      maxIter_(kUnlimited),
      maxNodes_(kUnlimited),
      selectedRows_(*this),
      selectedCols_(*this) {
    GetMem()->SetSize(static_cast<unsigned long>(numCons), static_cast<unsigned long>(numVars),
                      static_cast<unsigned long>(numCons) + static_cast<unsigned long>(numVars));
}

BndOpt::~BndOpt() {
    // Released in the destructor's body, so the sub-model goes before the other members and the
    // Tools base.
    subModel_.reset();
}

// maxNz steers the selection of the neighbourhood, maxNodes limits a branching solve, and maxIter
// is applied only when the sub-model has no integer columns.
void BndOpt::SetParams(int level, bool useMip, long long maxNz, long long maxIter, long long maxNodes) {
    level_ = level;
    useMip_ = useMip;
    maxNz_ = maxNz;
    maxIter_ = maxIter;
    maxNodes_ = maxNodes;
}

char BndOpt::ConKey(int i) const {
    return consData_->GetKeys()[i];
}

// Takes a column index, not an item number; the caller has already subtracted numCons_.
char BndOpt::VarKey(int j) const {
    return varsData_->GetKeys()[j];
}

// The selection is partly random, so two calls for the same item can build different sub-models
// and find different bounds.
double BndOpt::Draw() {
    return GetGenerator()();
}

// Goes from the last position down and swaps each with one drawn by Uniform(i + 1). Lists of zero
// or one entry stay as they are.
void BndOpt::Shuffle(TvoVector<int>& v) {
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i)
        std::swap(v[static_cast<size_t>(i)], v[Uniform(i + 1)]);
}

// Items count the rows first and then the columns: with 3 rows, item 2 is the last row and item 5
// is column 2. A key of TvoBndFr means that no bound was found.
void BndOpt::PrimalBounds(int item, TvoOnOff& infeasible, TvoBoundKey& key, double& lo, double& up) {
    try {
        Compute(item, infeasible, key, lo, up);
    } catch (...) {
        // A user stop reaches the caller; any other failure only means nothing was found.
        if (ExcCurrentCode() == TvoRetUserTerm) throw;
        // Compute may have stored one side before it failed, so all three results are put back to
        // free.
        key = TvoBndFr;
        lo = -kInf;
        up = kInf;
    }
}

// Bounds one item by maximizing and minimizing it over a small relaxation of the problem. A
// neighbourhood is selected, the item's value becomes the objective, BuildSubModel copies the
// selected part, and Solve runs once per direction. Leaving out rows or relaxing them can only
// widen the range, so a bound proved for the sub-model also holds for the full problem.
void BndOpt::Compute(int item, TvoOnOff& infeasible, TvoBoundKey& key, double& lo, double& up) {
    Model& sub = *subModel_;
    sub.Clear();
    sub.SetIntParam(TvoPrmIntDebug, 1);
    // Every level but Aggressive takes the cheap settings, Maximum included: there the sub-model
    // is the whole problem.
    if (level_ != TvoBndOptAggressive) {
        sub.SetIntParam(TvoPrmIntPresolve, TvoPreEasy);
        sub.SetIntParam(TvoPrmIntMipCuts, 0);
        sub.SetIntParam(TvoPrmIntMipSubMippingLevel, 0);
    }
    sub.SetIntParam(TvoPrmIntSimProb, TvoSimProbPrim);
    sub.SetIntParam(TvoPrmIntMipMaxNodes, ClampToInt(maxNodes_));
    sub.SetIntParam(TvoPrmIntLogLevel, 0);
    double tol = 0.0;
    // The sub-model's own primal tolerance, used below for rounding integer bounds and for telling
    // a fixed item from a ranged one.
    sub.GetDbParam(TvoPrmDbSimTolPrim, &tol);

    // Set before the first return, so that each early exit reports a free item.
    key = TvoBndFr;
    lo = -kInf;
    up = kInf;
    infeasible = TvoOff;

    const bool isRow = item < numCons_;
    const int varItem = isRow ? -1 : item - numCons_;
    if (isRow && ConKey(item) == TvoBndFr) return;
    // Taken from the column's type even when useMip_ is off: an integer column's bounds may be
    // rounded after a purely continuous solve as well.
    const bool integral = !isRow && IsIntegerType(varsData_->GetTypes()[varItem]);
    const bool fixedItem = !isRow && VarKey(varItem) == TvoBndFx;

    selectedRows_.Reset(numCons_);
    selectedCols_.Reset(numVars_);
    objTerms_.clear();
    // Layers are rounds of growth around the item. Maximum has no use for them, as it takes
    // everything.
    const int layers = level_ == TvoBndOptMinimum ? 1 : level_ == TvoBndOptModerate ? 2 : 5;
    // A row item is left out of the selected rows, since its own bounds would otherwise limit the
    // value being measured.
    if (level_ == TvoBndOptMaximum)
        SelectAll(isRow ? item : -1);
    else if (level_ >= TvoBndOptMinimum && level_ < TvoBndOptMaximum)
        isRow ? GrowFromRow(item, layers) : GrowFromColumn(varItem, layers);

    // The objective: the item's value, with the parts of a row that stay outside the sub-model.
    double constant = 0.0, maxPart = 0.0, minPart = 0.0;
    // Each entry of the row goes one of three ways: a fixed column into the constant, a ranged
    // column outside the selection into the two range parts, and the others into the objective.
    if (isRow) {
        const int len = matrixRows_->GetVecLen(item);
        const int* idx = matrixRows_->GetVecIdx(item);
        const double* val = matrixRows_->GetVecVal(item);
        const double* los = varsData_->GetLos();
        const double* ups = varsData_->GetUps();
        for (int t = 0; t < len; ++t) {
            const int c = idx[t];
            const double a = val[t];
            // Tested before the selection, so a fixed column counts here even when it was
            // selected. BuildSubModel likewise moves it into the row bounds.
            if (VarKey(c) == TvoBndFx) {
                constant += a * los[c];
            } else if (VarKey(c) == TvoBndRa && !selectedCols_.Has(c)) {
                // The largest and smallest contribution from the column's range. For 2x - y with x
                // in [0, 3] and y in [1, 4], both outside, maxPart is 6 - 1 = 5 and minPart is 0 -
                // 4 = -4.
                maxPart += a > 0 ? a * ups[c] : a * los[c];
                minPart += a > 0 ? a * los[c] : a * ups[c];
            } else {
                objTerms_.emplace_back(c, a);
                // A column without a finite range cannot be covered by the two parts, so it is
                // pulled into the sub-model, where the selected rows may limit it.
                selectedCols_.Add(c);
            }
        }
    } else {
        // GrowFromColumn selects this column along with its first row, so it has a position in the
        // sub-model whenever any row was selected.
        objTerms_.emplace_back(varItem, 1.0);
    }
    // With no rows there is nothing to derive a bound from, and the item stays free.
    if (selectedRows_.list.empty() || selectedCols_.list.empty()) return;
    // The constant is the same in both directions and can sit in the objective. maxPart and
    // minPart differ by direction and are added to the solved value instead.
    if (constant != 0.0) sub.SetObjFix(constant);

    bool anyInteger = false;
    BuildSubModel(varItem, anyInteger);

    double value = 0.0;
    bool upFound = false;
    if (Solve(true, anyInteger, value, infeasible)) {
        const double maximum = value + maxPart;
        // The tolerance keeps a value just below an integer from losing a whole unit: with 1e-6,
        // 2.9999995 gives 3, while 3.7 gives 3 as well.
        up = integral ? std::floor(maximum + tol) : maximum;
        key = TvoBndUp;
        upFound = true;
    }
    // A fixed column is only maximized, so its result has an upper side and no lower one.
    if (infeasible == TvoOn || fixedItem) return;
    if (Solve(false, anyInteger, value, infeasible)) {
        const double minimum = value + minPart;
        // The mirror of the upper side: with 1e-6, 1.0000004 gives 1 and 1.2 gives 2.
        lo = integral ? std::ceil(minimum - tol) : minimum;
        // Sides closer than the tolerance make the item fixed, though lo and up keep their own
        // values.
        if (upFound)
            key = std::fabs(up - lo) < tol ? TvoBndFx : TvoBndRa;
        else
            key = TvoBndLo;
    }
}

// Passing -1 leaves out no row.
void BndOpt::SelectAll(int rowItem) {
    for (int i = 0; i < numCons_; ++i)
        if (i != rowItem) selectedRows_.Add(i);
    for (int j = 0; j < numVars_; ++j) selectedCols_.Add(j);
}

// Keeps the list sorted by falling score and cut to the capacity. With capacity 2 and scores 5 and
// 3, a 4 pushes out the 3; a new entry equal to an old one goes behind it.
void BndOpt::Rank(TvoVector<Ranked>& list, size_t capacity, int index, double score) {
    // The check for an empty list covers a capacity of 0, where back() would have nothing to read.
    if (list.size() >= capacity && (list.empty() || !(score > list.back().score))) return;
    auto at = std::find_if(list.begin(), list.end(), [&](const Ranked& r) { return r.score < score; });
    list.insert(at, Ranked{index, score});
    if (list.size() > capacity) list.pop_back();
}

// Grows the neighbourhood of a row. Each layer takes columns of the current row, adds the other
// rows those columns meet, and moves on to the row met most often. It ends when the layers or the
// nonzero budget are used up, or when no further row can be reached.
void BndOpt::GrowFromRow(int r0, int layers) {
    // Counts per row how often chosen columns have met it; touchOrder lists those rows in the
    // order they were first met.
    TvoVector<int> touch = PresolveWorkVector<int>(*this, static_cast<size_t>(numCons_), 0);
    TvoVector<int> touchOrder = PresolveWorkVector<int>(*this);
    auto addTouch = [&](int r) {
        if (touch[static_cast<size_t>(r)]++ == 0) touchOrder.push_back(r);
    };
    // Candidates are columns seen but not yet selected, including those that fell out of the
    // ranking. They serve as the reserve when no touched row is left to move to.
    OrderedSet candidates(*this), visited(*this);
    candidates.Reset(numVars_);
    visited.Reset(numCons_);
    visited.Add(r0);
    int cur = r0;
    int cstar = -1;
    long long nz = 0;
    for (int layer = 0; layer < layers && nz < maxNz_; ++layer) {
        TvoVector<Ranked> rankList = PresolveWorkVector<Ranked>(*this);
        if (layer == 0) {
            double best = -1.0;
            const int len = matrixRows_->GetVecLen(r0);
            const int* idx = matrixRows_->GetVecIdx(r0);
            for (int t = 0; t < len; ++t) {
                const int c = idx[t];
                const int clen = matrixCols_->GetVecLen(c);
                if (VarKey(c) == TvoBndFx || clen > maxNz_) continue;
                // The seed is drawn with a weight that grows with the column's length, so columns
                // meeting many rows are favoured without being certain to win.
                const double w = clen * Draw();
                if (w > best) {
                    best = w;
                    cstar = c;
                }
            }
            // All columns are fixed or too long. No row gets selected, and Compute reports the row
            // as free.
            if (cstar < 0) return;
            const int clen = matrixCols_->GetVecLen(cstar);
            const int* rows = matrixCols_->GetVecIdx(cstar);
            // The seed's rows are counted here already, which is why the selection loop below does
            // not count them again for cstar.
            for (int t = 0; t < clen; ++t)
                if (ConKey(rows[t]) != TvoBndFr) addTouch(rows[t]);
            rankList.push_back(Ranked{cstar, kInf});
            candidates.Add(cstar);
        }
        const int rowLen = matrixRows_->GetVecLen(cur);
        const size_t capacity = level_ == TvoBndOptMinimum ? 10 : static_cast<size_t>(rowLen);
        TvoVector<int> vars = PresolveWorkVector<int>(*this);
        vars.assign(matrixRows_->GetVecIdx(cur), matrixRows_->GetVecIdx(cur) + rowLen);
        Shuffle(vars);
        bool unbounded = false;
        for (int c : vars) {
            if (selectedCols_.Has(c) || c == cstar) continue;
            const char k = VarKey(c);
            const int clen = matrixCols_->GetVecLen(c);
            if (k == TvoBndRa && clen <= maxNz_) {
                // The score sums touch count times (draw + 0.1) over the column's touched rows.
                // Counts 2 and 1 with draws 0.5 and 0.3 give 2 * 0.6 + 1 * 0.4 = 1.6. The 0.1 lets
                // a touched row count even when the draw is 0.
                double score = 0.0;
                const int* rows = matrixCols_->GetVecIdx(c);
                for (int t = 0; t < clen; ++t)
                    if (touch[static_cast<size_t>(rows[t])] > 0)
                        score += touch[static_cast<size_t>(rows[t])] * (Draw() + 0.1);
                candidates.Add(c);
                Rank(rankList, capacity, c, score);
            } else if (k != TvoBndRa && k != TvoBndFx) {
                unbounded = true;
            }
        }
        // Columns without a full range are added behind the ranked ones and are not held to the
        // capacity. Left out, they could cost a row one or both of its sides when BuildSubModel
        // relaxes it.
        if (unbounded) {
            for (int t = 0; t < rowLen; ++t) {
                const int c = matrixRows_->GetVecIdx(cur)[t];
                const char k = VarKey(c);
                if (k == TvoBndRa || k == TvoBndFx || c == cstar || selectedCols_.Has(c)) continue;
                rankList.push_back(Ranked{c, 0.0});
                candidates.Add(c);
            }
        }
        for (const Ranked& rk : rankList) {
            // Checked before a column is taken, so the last one may overshoot: with a budget of
            // 100 and 98 used, a column adding 5 brings the count to 103.
            if (nz >= maxNz_) break;
            const int c = rk.index;
            // Every ranked column was made a candidate and may be taken once. A row that lists a
            // column twice would end here, and PrimalBounds turns the throw into a free result.
            if (!candidates.Has(c)) TVO_THROW(TvoRetPosBug);
            candidates.Remove(c);
            selectedCols_.Add(c);
            const int clen = matrixCols_->GetVecLen(c);
            const int* rows = matrixCols_->GetVecIdx(c);
            for (int t = 0; t < clen; ++t) {
                const int r = rows[t];
                if (r == cur || ConKey(r) == TvoBndFr) continue;
                ++nz;
                selectedRows_.Add(r);
                if (c != cstar) addTouch(r);
            }
        }
        if ((rankList.empty() && candidates.list.empty()) || nz >= maxNz_ || layer + 1 >= layers) return;

        int next = -1;
        int most = 0;
        // The strict comparison lets the row touched first win a tie.
        for (int r : touchOrder)
            if (!visited.Has(r) && touch[static_cast<size_t>(r)] > most) {
                most = touch[static_cast<size_t>(r)];
                next = r;
            }
        if (next >= 0) {
            visited.Add(next);
        } else {
            // No unvisited touched row is left, so the reserve is searched for a column that meets
            // a row not yet selected. Columns passed on the way meet only selected or free rows;
            // they bring in no new row and are added if the budget allows.
            TvoVector<int> looked = PresolveWorkVector<int>(*this);
            for (int c : candidates.list) {
                looked.push_back(c);
                const int clen = matrixCols_->GetVecLen(c);
                const int* rows = matrixCols_->GetVecIdx(c);
                int nonFree = 0;
                for (int t = 0; t < clen && next < 0; ++t) {
                    if (ConKey(rows[t]) == TvoBndFr) continue;
                    ++nonFree;
                    if (!selectedRows_.Has(rows[t])) next = rows[t];
                }
                if (next >= 0) break;
                if (nonFree > 0 && nz + clen <= maxNz_) {
                    selectedCols_.Add(c);
                    nz += nonFree;
                }
            }
            // Removed only after the loop, because Remove erases from the very list the loop
            // walks.
            for (int c : looked) candidates.Remove(c);
            if (next < 0) return;
        }
        cur = next;
    }
}

// The same growth as GrowFromRow with rows and columns exchanged: each layer takes rows of the
// current column and adds the columns they contain.
void BndOpt::GrowFromColumn(int j0, int layers) {
    TvoVector<int> touch = PresolveWorkVector<int>(*this, static_cast<size_t>(numVars_), 0);
    TvoVector<int> touchOrder = PresolveWorkVector<int>(*this);
    // Fixed columns are ignored as mere constants, except the item itself, which BuildSubModel
    // keeps as a column even when it is fixed.
    auto counted = [&](int c) { return c == j0 || VarKey(c) != TvoBndFx; };
    auto addTouch = [&](int c) {
        if (touch[static_cast<size_t>(c)]++ == 0) touchOrder.push_back(c);
    };
    OrderedSet candidates(*this), visited(*this);
    candidates.Reset(numCons_);
    visited.Reset(numVars_);
    visited.Add(j0);
    int cur = j0;
    int rstar = -1;
    long long nz = 0;
    for (int layer = 0; layer < layers && nz < maxNz_; ++layer) {
        TvoVector<Ranked> rankList = PresolveWorkVector<Ranked>(*this);
        if (layer == 0) {
            double best = -1.0;
            const int len = matrixCols_->GetVecLen(j0);
            const int* idx = matrixCols_->GetVecIdx(j0);
            for (int t = 0; t < len; ++t) {
                const int r = idx[t];
                const int rlen = matrixRows_->GetVecLen(r);
                if (ConKey(r) == TvoBndFr || rlen > maxNz_) continue;
                const double w = rlen * Draw();
                if (w > best) {
                    best = w;
                    rstar = r;
                }
            }
            if (rstar < 0) return;
            const int rlen = matrixRows_->GetVecLen(rstar);
            const int* cols = matrixRows_->GetVecIdx(rstar);
            for (int t = 0; t < rlen; ++t)
                if (counted(cols[t])) addTouch(cols[t]);
            rankList.push_back(Ranked{rstar, kInf});
            candidates.Add(rstar);
        }
        const int colLen = matrixCols_->GetVecLen(cur);
        // The seed row takes one of the four places at the minimum level, leaving three for ranked
        // rows.
        const size_t capacity = level_ == TvoBndOptMinimum ? 4 : static_cast<size_t>(colLen);
        TvoVector<int> rows = PresolveWorkVector<int>(*this);
        rows.assign(matrixCols_->GetVecIdx(cur), matrixCols_->GetVecIdx(cur) + colLen);
        Shuffle(rows);
        for (int r : rows) {
            if (selectedRows_.Has(r) || ConKey(r) == TvoBndFr || r == rstar) continue;
            double score = 0.0;
            const int rlen = matrixRows_->GetVecLen(r);
            const int* cols = matrixRows_->GetVecIdx(r);
            for (int t = 0; t < rlen; ++t)
                if (touch[static_cast<size_t>(cols[t])] > 0)
                    score += touch[static_cast<size_t>(cols[t])] * (Draw() + 0.1);
            candidates.Add(r);
            Rank(rankList, capacity, r, score);
        }
        for (const Ranked& rk : rankList) {
            if (nz >= maxNz_) break;
            const int r = rk.index;
            candidates.Remove(r);
            selectedRows_.Add(r);
            const int rlen = matrixRows_->GetVecLen(r);
            const int* cols = matrixRows_->GetVecIdx(r);
            for (int t = 0; t < rlen; ++t) {
                const int c = cols[t];
                if (!counted(c)) continue;
                ++nz;
                selectedCols_.Add(c);
                // The seed row's columns were counted when it was chosen, so counting them here
                // would double them.
                if (r != rstar) addTouch(c);
            }
        }
        if ((rankList.empty() && candidates.list.empty()) || nz >= maxNz_ || layer + 1 >= layers) return;

        int next = -1;
        int most = 0;
        for (int c : touchOrder)
            if (!visited.Has(c) && touch[static_cast<size_t>(c)] > most) {
                most = touch[static_cast<size_t>(c)];
                next = c;
            }
        if (next >= 0) {
            visited.Add(next);
        } else {
            // The reserve of rows is used when no unvisited touched column is left. A row whose
            // counted columns are all selected already is taken along within the budget; the first
            // one with a new column supplies the next centre.
            TvoVector<int> looked = PresolveWorkVector<int>(*this);
            for (int r : candidates.list) {
                looked.push_back(r);
                const int rlen = matrixRows_->GetVecLen(r);
                const int* cols = matrixRows_->GetVecIdx(r);
                for (int t = 0; t < rlen && next < 0; ++t)
                    if (counted(cols[t]) && !selectedCols_.Has(cols[t])) next = cols[t];
                if (next >= 0) break;
                if (nz + rlen <= maxNz_) selectedRows_.Add(r);
            }
            for (int r : looked) candidates.Remove(r);
            if (next < 0) return;
        }
        cur = next;
    }
}

// Copies the selected rows and columns into the sub-model in selection order. Entries of fixed
// columns move into the row bounds, and entries of unselected columns are replaced by the worst
// case of their range, so each row becomes no tighter than it was.
void BndOpt::BuildSubModel(int varItem, bool& anyInteger) {
    Model& sub = *subModel_;
    const int numRows = static_cast<int>(selectedRows_.list.size());
    const int numCols = static_cast<int>(selectedCols_.list.size());
    sub.AddEmptyCons(numRows);
    sub.AddEmptyVars(numCols);
    // Maps a column to its place in the sub-model, with -1 for a column that was not selected.
    TvoVector<int> pos = PresolveWorkVector<int>(*this, static_cast<size_t>(numVars_), -1);
    for (int k = 0; k < numCols; ++k)
        pos[static_cast<size_t>(selectedCols_.list[static_cast<size_t>(k)])] = k;

    const char* varKeys = varsData_->GetKeys();
    const double* varLos = varsData_->GetLos();
    const double* varUps = varsData_->GetUps();
    TvoVector<int> idx = PresolveWorkVector<int>(*this);
    TvoVector<double> val = PresolveWorkVector<double>(*this);
    for (int k = 0; k < numRows; ++k) {
        const int i = selectedRows_.list[static_cast<size_t>(k)];
        char key = ConKey(i);
        bool hasLo = HasLoBound(key), hasUp = HasUpBound(key);
        double lo = consData_->GetLos()[i], up = consData_->GetUps()[i];
        double fixedSum = 0.0;
        idx.clear();
        val.clear();
        const int len = matrixRows_->GetVecLen(i);
        const int* cols = matrixRows_->GetVecIdx(i);
        const double* vals = matrixRows_->GetVecVal(i);
        for (int t = 0; t < len; ++t) {
            const int c = cols[t];
            const double a = vals[t];
            if (varKeys[c] == TvoBndFx && c != varItem) {
                fixedSum += a * varLos[c];
            } else if (pos[static_cast<size_t>(c)] >= 0) {
                idx.push_back(pos[static_cast<size_t>(c)]);
                val.push_back(a);
            } else {
                // Relaxed by the column's range: a side survives only where that range is finite.
                const bool cLo = HasLoBound(varKeys[c]), cUp = HasUpBound(varKeys[c]);
                // The upper side subtracts the smallest contribution of the column. For x + y <=
                // 10 with y outside in [2, 5], it becomes x <= 8. Without a lower bound on y the
                // side is dropped, and later columns cannot bring it back.
                if (hasUp) {
                    const bool keep = a <= 0 ? cUp : cLo;
                    if (keep) up -= a * (a <= 0 ? varUps[c] : varLos[c]);
                    hasUp = keep;
                }
                // The lower side subtracts the largest contribution: x + y >= 4 with y in [2, 5]
                // becomes x >= -1.
                if (hasLo) {
                    const bool keep = a <= 0 ? cLo : cUp;
                    if (keep) lo -= a * (a <= 0 ? varLos[c] : varUps[c]);
                    hasLo = keep;
                }
                // Derived again after each relaxed column, since an equality row turns into a
                // range once a column's range has been taken out of it.
                key = hasLo && hasUp ? TvoBndRa : hasLo ? TvoBndLo : hasUp ? TvoBndUp : TvoBndFr;
            }
        }
        if (hasLo) lo -= fixedSum;
        if (hasUp) up -= fixedSum;
        sub.SetKeyConsI(k, static_cast<TvoBoundKey>(key));
        if (hasLo) sub.SetLoConsI(k, lo);
        if (hasUp) sub.SetUpConsI(k, up);
        if (!idx.empty()) sub.SetAConsI(k, static_cast<int>(idx.size()), idx.data(), val.data());
    }

    anyInteger = false;
    const char* types = varsData_->GetTypes();
    for (int k = 0; k < numCols; ++k) {
        const int c = selectedCols_.list[static_cast<size_t>(k)];
        sub.SetKeyVarsI(k, static_cast<TvoBoundKey>(varKeys[c]));
        sub.SetLoVarsI(k, varLos[c]);
        sub.SetUpVarsI(k, varUps[c]);
        // Without useMip_ integer columns stay continuous, which relaxes the problem further.
        // anyInteger also tells Solve which set of statuses to expect.
        if (useMip_ && IsIntegerType(types[c])) {
            sub.SetTypeVarsI(k, static_cast<TvoVarType>(types[c]));
            anyInteger = true;
        }
    }
    // Relies on each objective column having a position, which Compute ensures by selecting the
    // columns of a row item before this call.
    for (const auto& term : objTerms_) sub.SetObjVarsI(pos[static_cast<size_t>(term.first)], term.second);
    if (!anyInteger) sub.SetIntParam(TvoPrmIntSimMaxIter, ClampToInt(maxIter_));
}

// Runs one direction on the sub-model already built. value is written only when the answer is
// true; infeasible is switched on when the solve proves it and is otherwise left alone.
bool BndOpt::Solve(bool maximize, bool anyInteger, double& value, TvoOnOff& infeasible) {
    Model& sub = *subModel_;
    sub.RevertSol();
    sub.SetIntParam(TvoPrmIntObjSense, maximize ? TvoObjSenseMax : TvoObjSenseMin);
    sub.Optimize();
    TvoSolStatus status = TvoSolStatUnk;
    sub.GetSolStatus(&status);
    if (!anyInteger) {
        if (status == TvoSolStatPrimInf) infeasible = TvoOn;
        // A dual feasible end is accepted besides an optimal one: by weak duality its objective
        // still bounds the optimum, so a solve cut short can give a usable, if weaker, bound.
        if (status != TvoSolStatOpt && status != TvoSolStatDualFeas) return false;
        sub.GetDbInfo(TvoInfoDbPrimObj, &value);
        return true;
    }
    if (status == TvoSolStatIntInf) {
        infeasible = TvoOn;
        return false;
    }
    if (status == TvoSolStatIntUnBndInf) return false;
    // Short of optimality the relaxation's bound is used and not the best solution found. When
    // maximizing with a solution of 7 and a bound of 9, values up to 9 are still possible, so 7
    // would cut too much.
    sub.GetDbInfo(status == TvoSolStatOpt ? TvoInfoDbPrimObj : TvoInfoDbMipBoundLP, &value);
    return true;
}

}  // namespace tvo
