// The CG/MIR generator: records, settings, accessors, the coefficient clean-up, the clean-up of a
// finished row, its statistics and the propagation of a slot's row.
#include "cuts/cuts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Holds the generator's working state and the steps around the rounding: emptying the records
// between trials, handing out a slot's row and bounds, dropping tiny coefficients, measuring a row
// at the node-LP point and propagating it. A slot number selects a record, and ret tells whether
// its row is usable. Integer setting 2 decides whether indices mean node-LP or problem columns, so
// vectors, keys and solution values must agree on it. Remembered column data outlives a reset of
// the records and has to be forgotten once a bound moves.
MemStl<int> RoundIntAlloc(Tools& tools) {
    return MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}
MemStl<double> RoundDbAlloc(Tools& tools) {
    return MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

}  // namespace

// The generator keeps the addresses of mult0 and mult1, so the caller's two vectors must outlive
// it. Members are initialised in the order the class declares them, which is why tools and numVars
// stand before the records sized from them. The default length limits grow with the problem: 2000
// variables give 0.15 * 2000 + 500 = 800.
template <class CutReal>
CutsCgMirGenerator<CutReal>::CutsCgMirGenerator(TreeWorker& w, SparseVector<double, false>& mult0,
                                                SparseVector<double, false>& mult1)
    : worker(w),
      tools(w.GetTools()),
      numCons(w.GetNumCons()),
      numVars(w.GetNumVars()),
      solOrig(w.GetSolNodeLp()),
      solLp(w.GetLpSol()),
      mult{&mult0, &mult1},
      scale(1),
      base0(&tools, w.GetMaxRows() + numVars),
      base1(&tools, w.GetMaxRows() + numVars),
      cutMir(&tools, w.GetMaxRows() + numVars),
      cutCg(&tools, w.GetMaxRows() + numVars),
      cutStCg(&tools, w.GetMaxRows() + numVars),
      cutGmi(&tools, w.GetMaxRows() + numVars),
      colMark(&tools, w.GetMaxCols(), 1),
      aggrRows0(&tools, w.GetMaxRows(), 0),
      aggrSide0(&tools, w.GetMaxRows(), 0),
      aggrRows1(&tools, w.GetMaxRows(), 0),
      aggrSide1(&tools, w.GetMaxRows(), 0),
      dbPrm{1e-12, 1e-10, 1e4, 1e-16, 1e-4, 1e5, 0.01, 0.99, 1e5},
      intPrm{static_cast<int>(0.15 * numVars + 500), static_cast<int>(0.15 * numVars + 500), 1, 0, 1},
      dbStat{},
      intStat{},
      varMark(&tools, numVars, 1),
      work0(RoundIntAlloc(tools)),
      work1(RoundIntAlloc(tools)),
      work2(RoundIntAlloc(tools)),
      work3(RoundDbAlloc(tools)),
      work4(RoundDbAlloc(tools)),
      work5(RoundDbAlloc(tools)),
      memoSlot(RoundIntAlloc(tools)),
      memo(MemStl<ColumnMemo>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      rowMemoSlot(RoundIntAlloc(tools)),
      rowMemo(MemStl<RowMemo>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      queueInt(RoundIntAlloc(tools)),
      queueCont(RoundIntAlloc(tools)),
      fixedCols(RoundIntAlloc(tools)),
      roundRemoval(RoundIntAlloc(tools)),
      finishIdx(RoundIntAlloc(tools)),
      finishVal(RoundDbAlloc(tools)),
      standardFormKeep(&tools, w.GetMaxRows() + numVars) {
    // Reset does not touch convIn and convOut, so they get their starting values here.
    for (int k = 0; k < CutsCgMirGeneratorCutSlots; ++k) {
        local[k] = false;
        convIn[k] = false;
        convOut[k] = true;
    }
    // ret has no initialiser of its own; this call gives it its first values.
    Reset();
}

// The full reset, for callers that cannot rule out a bound change since the last trial. When no
// bound has moved, ResetRecords alone keeps the column data for reuse.
template <class CutReal>
void CutsCgMirGenerator<CutReal>::Reset() {
    ResetRecords();
    ForgetColumns();
}

// Only the keys, sides and vectors of the records are emptied. The slack flags of the base rows
// and f0 and floorSlack of the cuts keep the values of the last build.
template <class CutReal>
void CutsCgMirGenerator<CutReal>::ResetRecords() {
    // A kept standard form belongs to the records that go here.
    standardFormKeep.valid = false;
    scale = 1;
    for (BaseRecord* b : {&base0, &base1}) {
        b->key = TvoBndFr;
        b->lo = b->up = 0;
        b->vec.Clear();
    }
    for (CutRecord* c : {&cutMir, &cutCg, &cutStCg, &cutGmi}) {
        c->key = TvoBndFr;
        c->lo = c->up = 0;
        c->vec.Clear();
    }
    aggrRows0.Clear();
    aggrSide0.Clear();
    aggrRows1.Clear();
    aggrSide1.Clear();
    for (int k = 0; k < CutsCgMirGeneratorCutSlots; ++k) {
        // Ok means here that no failure is recorded, not that a row has been built; the slot's
        // vector is empty at this point.
        ret[k] = CutGeneratorRetOk;
        local[k] = false;
    }
}

// Returns null for the base and knapsack slots, which have no CutRecord. GetCut and GetBounds rely
// on that to tell them from finished cuts.
template <class CutReal>
typename CutsCgMirGenerator<CutReal>::CutRecord* CutsCgMirGenerator<CutReal>::Record(
    CutsCgMirGeneratorCut k) {
    switch (k) {
        case CutsCgMirGeneratorCutGmi:
            return &cutGmi;
        case CutsCgMirGeneratorCutMir:
            return &cutMir;
        case CutsCgMirGeneratorCutCg:
            return &cutCg;
        case CutsCgMirGeneratorCutStCg:
            return &cutStCg;
        default:
            return nullptr;
    }
}

template <class CutReal>
const typename CutsCgMirGenerator<CutReal>::CutRecord* CutsCgMirGenerator<CutReal>::Record(
    CutsCgMirGeneratorCut k) const {
    // Casting const away is harmless because the other overload only picks an address and changes
    // nothing.
    return const_cast<CutsCgMirGenerator*>(this)->Record(k);
}

template <class CutReal>
SparseVector<double, false>& CutsCgMirGenerator<CutReal>::GetCut(CutsCgMirGeneratorCut k) {
    if (k == CutsCgMirGeneratorCutBaseCg) return base1.vec;
    CutRecord* c = Record(k);
    // The reference is to the record's own vector, so a caller's changes stay in the generator
    // until the next reset or build.
    return c != nullptr ? c->vec : base0.vec;
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::GetBounds(CutsCgMirGeneratorCut k, char& key, CutReal& lo,
                                            CutReal& up) const {
    switch (k) {
        case CutsCgMirGeneratorCutBase:
        case CutsCgMirGeneratorCutBaseCg: {
            const BaseRecord& b = k == CutsCgMirGeneratorCutBase ? base0 : base1;
            key = b.key, lo = b.lo, up = b.up;
            return;
        }
        case CutsCgMirGeneratorCutKnap:
        case CutsCgMirGeneratorCutKnapCg: {
            const BaseRecord& b = k == CutsCgMirGeneratorCutKnap ? base0 : base1;
            // A knapsack slot shares its record with a base slot but reports the second pair of
            // sides, the range of the knapsack form.
            key = b.knapKey, lo = b.knapLo, up = b.knapUp;
            return;
        }
        default: {
            const CutRecord* c = Record(k);
            // An unknown slot leaves key, lo and up as they were, so callers should set them
            // first, as Propagate does.
            if (c == nullptr) return;
            key = c->key, lo = c->lo, up = c->up;
        }
    }
}

// Sorts the new coefficient by size. Below eps0 it is removed with no correction, from eps0 up to
// eps2 it is removed and its share moved onto the sides, and from eps2 on it is written.
template <class CutReal>
bool CutsCgMirGenerator<CutReal>::SetCoefClean(SparseVector<double, false>& vec, char key, CutReal& lo,
                                               CutReal& up, int j, CutReal value, CutReal old, CutReal varLo,
                                               CutReal varUp, CutReal eps0, CutReal eps1, CutReal eps2,
                                               char varKey) {
    const CutReal a = std::fabs(value);
    if (a < eps0) {
        vec.RemoveIdx(j);
        return false;
    }
    if (a < eps2) {
        // The dropped term's share at the bound that keeps the row valid moves onto the sides.
        CutReal t = 0;
        bool missing = false;
        // For an upper side the dropped term has to be taken at its smallest value, which a
        // positive coefficient reaches at the column's lower bound and a negative one at its upper
        // bound.
        if (value > 0) {
            if (HasLoBound(varKey))
                t = -value * varLo;
            else
                missing = true;
        } else {
            if (HasUpBound(varKey))
                t = -value * varUp;
            else
                missing = true;
        }
        if (HasLoBound(key)) lo -= t;
        // With value 1e-5 and varLo 2, t is -2e-5 and up falls by 2e-5, because the dropped term
        // uses at least that much. With value -1e-5 and varUp 3, up rises by 3e-5.
        if (HasUpBound(key)) up += t;
        vec.RemoveIdx(j);
        // Without the bound t stayed 0, which is tolerated below eps1. On true the entry is
        // already gone and the sides are uncorrected, so the row may no longer hold.
        return a >= eps1 && missing;
    }
    // old must be the coefficient now stored for j; if it wrongly equals value, the entry is never
    // updated.
    if (value == old) return false;
    vec.ChangeIdx(j, value);
    return false;
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::Propagate(CutsCgMirGeneratorCut slot, int& numTightened) {
    if (ret[slot] != CutGeneratorRetOk) return;
    SparseVector<double, false>& vec = GetCut(slot);
    char key = TvoBndFr;
    CutReal lo = 0, up = 0;
    // Base slots are propagated with their knapsack range, not with the lo and up that GetBounds
    // reports for them.
    if (slot <= CutsCgMirGeneratorCutKnapCg) {
        const BaseRecord& b =
            slot == CutsCgMirGeneratorCutBase || slot == CutsCgMirGeneratorCutKnap ? base0 : base1;
        key = b.knapKey, lo = b.knapLo, up = b.knapUp;
    } else {
        GetBounds(slot, key, lo, up);
    }
    SmartPtrPool<int> idx(&tools, 1, __FILE__, __LINE__);
    SmartPtrPool<double> val(&tools, 1, __FILE__, __LINE__);
    // PropagateCut takes the row, its sides and the local flag by non-const reference, so it works
    // on copies and the slot's record stays as built.
    int nz = CopyCutToArrays(vec, idx.GetPtr(), val.GetPtr());
    Param<double>& db = worker.GetDbParam();
    const bool useLocalData = intPrm[2] == 1;
    // Only the two base slots are passed on as rows over node-LP columns; finished cuts go out in
    // problem columns.
    const bool lpSpace = useLocalData && slot <= CutsCgMirGeneratorCutBaseCg;
    bool isLocal = local[slot];
    if (slot > CutsCgMirGeneratorCutKnapCg) {
        // The Gomory round builds its CG kinds as the fractional family's cuts.
        const bool fractional = family == CutMethodGomory && slot >= CutsCgMirGeneratorCutCg;
        DebugSolCheckCutRow(worker, fractional ? CutMethodGfc : family, isLocal, nz, idx.GetPtr(),
                            val.GetPtr(), key, lo, up);
    }
    // Counting from zero keeps this row's changes apart from those already in numTightened, so the
    // column data is forgotten only if this row moved a bound.
    int count = 0;
    PropagateCut(worker, key, lo, up, nz, idx.GetPtr(), val.GetPtr(), useLocalData, lpSpace, isLocal, count,
                 db.GetElem(TvoPrmDbSimTolPrim).Get(1), db.GetElem(TvoPrmDbMipTolInt).Get(1), 1e-12);
    if (count > 0) ForgetColumns();
    numTightened += count;
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::Compact(CutsCgMirGeneratorCut slot, int& count) {
    // The vectors are never fragmented: rewriting a slot would change nothing.
    (void)slot;
    (void)count;
}

// With the default limits 1e-12 and 1e-10, a coefficient of 5e-13 is dropped outright, while 3e-11
// is dropped only if the column has the bound matching its sign. On CutGeneratorRetNoBound the
// offending entry is already removed and the entries after it are unchecked.
template <class CutReal>
CutGeneratorRet CutsCgMirGenerator<CutReal>::DropTinyCoefs(SparseVector<double, false>& vec) {
    const RowColData& vars = intPrm[2] == 1 ? worker.GetLpVars() : worker.GetGlobalVars();
    const char* keys = vars.GetKeys();
    int p = 0;
    while (p < vec.size_) {
        const double a = vec.items_[p].val;
        const int j = vec.items_[p].idx;
        const double absA = std::fabs(a);
        if (absA >= dbPrm[1]) {
            ++p;
            continue;
        }
        // p does not advance after a removal, since the position now holds an entry not yet looked
        // at or the end of the row. The value and index were read beforehand for the same reason.
        vec.RemovePos(p);
        if (absA < dbPrm[0]) continue;
        if (a > 0 ? !HasLoBound(keys[j]) : !HasUpBound(keys[j])) return CutGeneratorRetNoBound;
    }
    return CutGeneratorRetOk;
}

// Makes one pass over the row and overwrites all statistics of the kind. An empty row leaves the
// smallest coefficient at DBL_MAX and the average at 0.
template <class CutReal>
void CutsCgMirGenerator<CutReal>::CalcCutStats(CutsCgMirGeneratorCut kind,
                                               const SparseVector<double, false>& vec, char key, CutReal lo,
                                               CutReal up) {
    double* ds = dbStat[kind];
    int* is = intStat[kind];
    std::fill(ds, ds + CgMirStatDbItems, 0.0);
    std::fill(is, is + CgMirStatIntItems, 0);
    ds[CgMirStatDbMinCoeff] = DBL_MAX;
    const bool lpSpace = intPrm[2] == 1;
    const double* x = (lpSpace ? solLp : solOrig).GetXx();
    const char* types = (lpSpace ? worker.GetLpVars() : worker.GetGlobalVars()).GetTypes();
    const int n = vec.size_;
    is[CgMirStatIntNumNz] = n;
    // Sums and counts in locals, in the order the statistics take them: stores into the tables
    // (which the char-typed column types may alias) would otherwise hold every sum in memory, and
    // counts added from comparisons leave no data-dependent branch.
    double maxCoeff = 0, minCoeff = DBL_MAX, sumAbs = 0, twoNorm = 0, activity = 0;
    int aPos = 0, aContPos = 0, aContNeg = 0, aInt = 0, numInt = 0, numBin = 0;
    for (int p = 0; p < n; ++p) {
        const double a = vec.items_[p].val;
        const int j = vec.items_[p].idx;
        const double absA = std::fabs(a);
        const char type = types[j];
        const int integer = IsIntegerType(type) ? 1 : 0;
        const int positive = a > 0 ? 1 : 0;
        maxCoeff = std::max(maxCoeff, absA);
        minCoeff = std::min(minCoeff, absA);
        sumAbs += absA;
        // No root is taken: coefficients 3 and 4 give 25.
        twoNorm += a * a;
        activity += a * x[j];
        aPos += positive;
        aContPos += positive & (1 - integer);
        aContNeg += (1 - positive) & (1 - integer);
        aInt += IsIntegral(a, 1e-8) ? 1 : 0;
        numInt += integer;
        numBin += integer & (type == TvoVarTypeBin ? 1 : 0);
    }
    ds[CgMirStatDbMaxCoeff] = maxCoeff;
    ds[CgMirStatDbMinCoeff] = minCoeff;
    ds[CgMirStatDbTwoNorm] = twoNorm;
    ds[CgMirStatDbActivity] = activity;
    is[CgMirStatIntAPos] = aPos;
    // Everything not above zero counts as negative, a stored zero included, so the two sign counts
    // always add up to the row's length.
    is[CgMirStatIntANeg] = n - aPos;
    is[CgMirStatIntAContPos] = aContPos;
    is[CgMirStatIntAContNeg] = aContNeg;
    is[CgMirStatIntAInt] = aInt;
    is[CgMirStatIntANonInt] = n - aInt;
    is[CgMirStatIntNumInt] = numInt;
    is[CgMirStatIntNumBin] = numBin;
    is[CgMirStatIntNumCont] = n - numInt;
    if (n > 0) ds[CgMirStatDbAvCoeff] = sumAbs / n;
    const double act = ds[CgMirStatDbActivity];
    double viol = 0;
    double rhsFrac = 0;
    auto sideFrac = [](double side) {
        const double f = std::fabs(side - std::floor(side));
        // This is the distance to the nearest integer, at most 0.5: a side of 2.3 gives 0.3 and
        // one of 2.9 gives 0.1.
        return std::min(f, 1 - f);
    };
    // With two sides the larger violation and the larger fraction are kept. A satisfied or free
    // row ends with violation 0, since viol starts there.
    if (HasLoBound(key)) {
        viol = std::max(viol, lo - act);
        rhsFrac = std::max(rhsFrac, sideFrac(lo));
    }
    if (HasUpBound(key)) {
        viol = std::max(viol, act - up);
        rhsFrac = std::max(rhsFrac, sideFrac(up));
    }
    ds[CgMirStatDbAbsViol] = viol;
    const double norm = ds[CgMirStatDbTwoNorm];
    // The divisor is the sum of squares, so a violation of 2 on the row with coefficients 3 and 4
    // gives 2 / 25 = 0.08. The test avoids dividing by zero on an empty row.
    ds[CgMirStatDbRelViol] = norm != 0 ? viol / norm : viol;
    ds[CgMirStatDbRhsFrac] = rhsFrac;
}

// The header declares this instantiation extern, so code using the class links to the members
// generated here. Another number type would need both a declaration there and a definition here.
template class CutsCgMirGenerator<double>;

}  // namespace tvo
