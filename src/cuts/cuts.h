// The CG/MIR generator (one aggregated node-LP row turned into a GMI, MIR, CG or strengthened CG
// cut) and the common exit of every generated cut, AddCut: integral scaling, coefficient
// strengthening, the bounds the cut implies, then the worker's cut pool or a bound change.
//
// Everything here runs on the thread of the worker passed in and touches only that worker.
#ifndef TVO_CUTS_CUTS_H
#define TVO_CUTS_CUTS_H

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutshelpers.h"
#include "memmanager/memstl.h"
#include "vector/sparsevector.h"

namespace tvo {

class RowColData;
class Tools;
class TreeWorker;
template <class SolReal>
class Sol;

// Type, key and bounds of a column as the CG/MIR generator reads them.
struct CgMirColumn {
    char type;
    char key;
    double lo;
    double up;
};

// One aggregated node-LP row as the CG/MIR generator reads it (cuts_rowdata.h builds it).
struct CgMirRow {
    int problemRow;
    char key;
    double lo;
    double up;
    int len;
    const int* idx;
    const double* val;
    bool integral;
    // The node-LP row differs from its problem row (or has none): the aggregation becomes local.
    bool differs;
};

// Slot (and cut kind) of the generator.
enum CutsCgMirGeneratorCut {
    CutsCgMirGeneratorCutBase = 0,
    CutsCgMirGeneratorCutBaseCg = 1,
    CutsCgMirGeneratorCutKnap = 2,
    CutsCgMirGeneratorCutKnapCg = 3,
    CutsCgMirGeneratorCutGmi = 4,
    CutsCgMirGeneratorCutMir = 5,
    CutsCgMirGeneratorCutCg = 6,
    CutsCgMirGeneratorCutStCg = 7,
    CutsCgMirGeneratorCutSlots = 8
};

// Result of building a slot; 0 is a usable row, anything else no cut.
enum CutGeneratorRet {
    CutGeneratorRetOk = 0,
    CutGeneratorRetNoBound = 1,
    CutGeneratorRetTooLong = 2,
    CutGeneratorRetNotViolated = 3,
    CutGeneratorRetEmpty = 4,
    CutGeneratorRetFreeVar = 5,
    CutGeneratorRetWeak = 6,
    CutGeneratorRetBadFrac = 8,
    CutGeneratorRetSmallCoef = 10,
    CutGeneratorRetLargeCoef = 11,
    CutGeneratorRetContNeg = 12,
    CutGeneratorRetContSlackNeg = 13,
    CutGeneratorRetContNoBound = 14
};

// Statistics of the last row built in a slot.
enum CgMirStatDb {
    CgMirStatDbMaxCoeff = 0,
    CgMirStatDbMinCoeff,
    CgMirStatDbAvCoeff,
    CgMirStatDbTwoNorm,
    CgMirStatDbActivity,
    CgMirStatDbAbsViol,
    CgMirStatDbRelViol,
    CgMirStatDbRhsFrac,
    CgMirStatDbItems
};
enum CgMirStatInt {
    CgMirStatIntNumNz = 0,
    CgMirStatIntNumCont,
    CgMirStatIntNumInt,
    CgMirStatIntNumBin,
    CgMirStatIntAPos,
    CgMirStatIntANeg,
    CgMirStatIntAContPos,
    CgMirStatIntAContNeg,
    CgMirStatIntAInt,
    CgMirStatIntANonInt,
    CgMirStatIntItems
};

template <class CutReal>
class CutsCgMirGenerator {
public:
    // A base row: lo <= vec * x <= up under key, plus the bounds of its knapsack form.
    struct BaseRecord {
        BaseRecord(Tools* tools, int dim) : vec(tools, dim, 2) {}
        char key = TvoBndFr;
        CutReal lo = 0;
        CutReal up = 0;
        char knapKey = TvoBndFr;
        CutReal knapLo = 0;
        CutReal knapUp = 0;
        SparseVector<double, false> vec;
        // Some non-integral row entered with a non-negative (flag0) or a negative (flag1) slack
        // coefficient.
        bool flag0 = false;
        bool flag1 = false;
    };
    // A finished cut of one kind, with the fractional part its rounding recorded.
    struct CutRecord {
        CutRecord(Tools* tools, int dim) : vec(tools, dim, 2) {}
        char key = TvoBndFr;
        CutReal lo = 0;
        CutReal up = 0;
        SparseVector<double, false> vec;
        CutReal f0 = 0;
        // CG: how far the side's floor lay below the side it was taken from, so that the gains of
        // the slacks rounded later can still lift it.
        CutReal floorSlack = 0;
    };

    CutsCgMirGenerator(TreeWorker& worker, SparseVector<double, false>& mult0,
                       SparseVector<double, false>& mult1);
    ~CutsCgMirGenerator() = default;
    CutsCgMirGenerator(const CutsCgMirGenerator&) = delete;
    CutsCgMirGenerator& operator=(const CutsCgMirGenerator&) = delete;

    // Empties every record and aggregation list; settings, statistics and knapsack bounds stay.
    // The remembered column data goes too.
    void Reset();
    // Reset without ForgetColumns: for a caller that knows no bound has moved since the columns
    // and rows were remembered (Propagate forgets them itself when it tightens one).
    void ResetRecords();
    // Drops the remembered column data, bound choices and rows: to be called whenever bounds may have
    // moved outside the generator (Propagate does it itself when it tightened a bound).
    void ForgetColumns();

    CutGeneratorRet GetRet(CutsCgMirGeneratorCut k) const { return ret[k]; }
    bool GetLocal(CutsCgMirGeneratorCut k) const { return local[k]; }
    bool GetConvOut(CutsCgMirGeneratorCut k) const { return convOut[k]; }
    SparseVector<double, false>& GetCut(CutsCgMirGeneratorCut k);
    void GetBounds(CutsCgMirGeneratorCut k, char& key, CutReal& lo, CutReal& up) const;
    double GetDbStat(CutsCgMirGeneratorCut k, int item) const { return dbStat[k][item]; }
    int GetIntStat(CutsCgMirGeneratorCut k, int item) const { return intStat[k][item]; }
    double GetDbPrm(int i) const { return dbPrm[i]; }
    void SetDbPrm(int i, double value) {
        dbPrm[i] = value;
        standardFormKeep.valid = false;
    }
    int GetIntPrm(int i) const { return intPrm[i]; }
    void SetIntPrm(int i, int value) {
        intPrm[i] = value;
        standardFormKeep.valid = false;
    }

    // Writes value as j's coefficient; a tiny one is dropped with its share at j's bound moved
    // onto the sides. True when one had to be dropped without the bound that would absorb it.
    bool SetCoefClean(SparseVector<double, false>& vec, char key, CutReal& lo, CutReal& up, int j,
                      CutReal value, CutReal old, CutReal varLo, CutReal varUp, CutReal eps0, CutReal eps1,
                      CutReal eps2, char varKey);
    // Propagates the slot's row (when usable) and adds the bounds it tightened.
    void Propagate(CutsCgMirGeneratorCut slot, int& numTightened);
    // Rewrites the slot's vector in place, unchanged.
    void Compact(CutsCgMirGeneratorCut slot, int& count);
    // Removes negligible coefficients; CutGeneratorRetNoBound when one lacked its absorbing bound.
    CutGeneratorRet DropTinyCoefs(SparseVector<double, false>& vec);
    // Fills the statistics of the kind from the row at the node-LP point.
    void CalcCutStats(CutsCgMirGeneratorCut kind, const SparseVector<double, false>& vec, char key,
                      CutReal lo, CutReal up);

    // Standard form: every column replaced by one that is zero at its chosen (simple or variable)
    // bound, fixed columns moved into the sides, the right-hand side's fraction repaired by a flip
    // or a scaling. The substitutions are recorded for ConvertBack, which undoes them on a cut.
    CutGeneratorRet ConvertStandardForm(SparseVector<double, false>& vec, char& key, CutReal& lo, CutReal& up,
                                        bool& isLocal, bool& isConvOut, bool isConvIn, bool cgMode,
                                        bool randomize);
    CutGeneratorRet ConvertBack(SparseVector<double, false>& vec, char& key, CutReal& lo, CutReal& up);
    // Base row b (0 mixed-integer, 1 integer aggregation) from the multipliers mult[b], then its
    // coefficient range judged; the other base row and its result stay.
    void CreateBase(int b);
    // The weighted sum of the multipliers' node-LP rows as vec * x <= up, with the side of every
    // row, the knapsack range of the same sum and the multipliers adjusted or dropped.
    void CreateAggregationCon(SparseVector<double, false>& vec, char& key, CutReal& lo, CutReal& up,
                              char& knapKey, CutReal& knapLo, CutReal& knapUp,
                              SparseVector<double, false>& rowMult, IntVector& aggrRows,
                              SparseVector<int, false>& aggrSide, bool& contSlackPos, bool& contSlackNeg,
                              CutGeneratorRet& result, bool& isLocal, bool integer, bool dropNegSlack);
    // The roundings of the kind's standard-form row, and the substitution of the aggregated rows'
    // slacks into the converted-back cut.
    void DoGmiRounding();
    void DoMirRounding();
    void DoCgRounding();
    void DoStCgRounding();
    void ConvertGmiSlacks();
    void ConvertMirSlacks();
    void ConvertCgSlacks();
    void ConvertStCgSlacks();
    // Builds the cut of kind (Gmi, Mir, Cg, StCg; any other kind does nothing) from its base row
    // times factor and judges it; the outcome is GetRet(kind). scale is the same afterwards.
    void Generate(CutsCgMirGeneratorCut kind, bool randomize, CutReal factor);
    // The best lower (upper) bound of a column: kind 0 global simple, 1 node-LP simple, 2 global
    // variable, 3 local variable bound; bound is -DBL_MAX (+DBL_MAX) when there is none.
    void SelectLoBound(int col, bool lpSpace, bool useVarBounds, int& vbCol, CutReal& vbCoef,
                       CutReal& vbConst, int& kind, CutReal& bound, bool flag);
    void SelectUpBound(int col, bool lpSpace, bool useVarBounds, int& vbCol, CutReal& vbCoef,
                       CutReal& vbConst, int& kind, CutReal& bound, bool flag);
    // CgMirColumnOf for the generator's space, remembered until ForgetColumns.
    CgMirColumn Column(int j, bool& isLocal) {
        const ColumnMemo& m = memo[MemoOf(j, intPrm[2] == 1)];
        if (m.differs) isLocal = true;
        return m.data;
    }

    TreeWorker& worker;
    Tools& tools;
    int numCons;
    int numVars;
    Sol<double>& solOrig;
    Sol<double>& solLp;
    SparseVector<double, false>* mult[2];
    CutReal scale;
    BaseRecord base0;
    BaseRecord base1;
    CutRecord cutMir;
    CutRecord cutCg;
    CutRecord cutStCg;
    CutRecord cutGmi;
    IntVector colMark;
    IntVector aggrRows0;
    SparseVector<int, false> aggrSide0;
    IntVector aggrRows1;
    SparseVector<int, false> aggrSide1;
    CutGeneratorRet ret[CutsCgMirGeneratorCutSlots];
    bool local[CutsCgMirGeneratorCutSlots];
    bool convIn[CutsCgMirGeneratorCutSlots];
    bool convOut[CutsCgMirGeneratorCutSlots];
    double dbPrm[9];
    int intPrm[5];
    // The family whose settings the generator runs with; its cuts carry its name in the debug
    // solution's reports.
    CutMethod family = CutMethodMir;
    double dbStat[CutsCgMirGeneratorCutSlots][CgMirStatDbItems];
    int intStat[CutsCgMirGeneratorCutSlots][CgMirStatIntItems];
    SparseVector<int, false> varMark;
    // The standard form's substitution record: per substituted column (position in varMark) its
    // bound code work0 (-(kind + 1) lower, +(kind + 1) upper), bound value work3 and variable-bound
    // position work1; per variable-bound use its bounding column work2 (in the row's index space),
    // coefficient work4 and constant work5.
    TvoVector<int> work0;
    TvoVector<int> work1;
    TvoVector<int> work2;
    TvoVector<double> work3;
    TvoVector<double> work4;
    TvoVector<double> work5;

private:
    // One outcome of SelectLoBound/SelectUpBound; the variable-bound outputs are written only
    // where the selection wrote them.
    struct BoundChoice {
        CutReal bound = 0;
        CutReal vbCoef = 0;
        CutReal vbConst = 0;
        int kind = 0;
        int vbCol = -1;
        bool vbSet = false;
    };
    // A base row is tried with many factors and kinds, each trial asking the same columns for
    // their data and bound choices; those answers only change when a bound moves, so they are
    // kept per column (memoSlot maps a column to its entry, -1 when it has none).
    enum { BoundChoiceSlots = 6 };
    struct ColumnMemo {
        int col = -1;
        CgMirColumn data{};
        bool differs = false;
        unsigned char known = 0;
        BoundChoice choice[BoundChoiceSlots];
    };
    // The entry of column j, made when it has none.
    int MemoOf(int j, bool lpSpace) {
        if (lpSpace == memoLpSpace && static_cast<std::size_t>(j) < memoSlot.size()) {
            const int s = memoSlot[j];
            if (s >= 0) return s;
        }
        return AddMemo(j, lpSpace);
    }
    int AddMemo(int j, bool lpSpace);
    void ChooseBound(bool upper, int col, bool lpSpace, bool useVarBounds, bool flag, BoundChoice& out);
    void SelectBound(bool upper, int col, bool lpSpace, bool useVarBounds, int& vbCol, CutReal& vbCoef,
                     CutReal& vbConst, int& kind, CutReal& bound, bool flag) {
        TakeBound(memo[MemoOf(col, lpSpace)], upper, lpSpace, useVarBounds, vbCol, vbCoef, vbConst, kind,
                  bound, flag);
    }
    // SelectBound on the column's entry m.
    void TakeBound(ColumnMemo& m, bool upper, bool lpSpace, bool useVarBounds, int& vbCol, CutReal& vbCoef,
                   CutReal& vbConst, int& kind, CutReal& bound, bool flag) {
        const int c = (upper ? 3 : 0) + (useVarBounds ? (flag ? 2 : 1) : 0);
        const unsigned char bit = static_cast<unsigned char>(1u << c);
        if ((m.known & bit) == 0) {
            ChooseBound(upper, m.col, lpSpace, useVarBounds, flag, m.choice[c]);
            m.known |= bit;
        }
        const BoundChoice& b = m.choice[c];
        kind = b.kind;
        bound = b.bound;
        if (!b.vbSet) return;
        vbCol = b.vbCol;
        vbCoef = b.vbCoef;
        vbConst = b.vbConst;
    }
    TvoVector<int> memoSlot;
    TvoVector<ColumnMemo> memo;
    bool memoLpSpace = false;
    // The slack substitution of every trial reads the same aggregated rows: each row with its
    // sides rounded, and its slack range at a side once asked for (negative until then), is kept
    // as long as the column entries are (rowMemoSlot maps a node-LP row to its entry, -1 when it
    // has none).
    struct RowMemo {
        int r = -1;
        CgMirRow row{};
        double slackRange[2] = {-1, -1};  // at the upper side, at the lower side
    };
    TvoVector<int> rowMemoSlot;
    TvoVector<RowMemo> rowMemo;
    int RowMemoOf(int r, bool lpSpace, double tolInt);
    // The remembered columns and rows hold only for one index space: a switch forgets them.
    void UseMemoSpace(bool lpSpace) {
        if (lpSpace == memoLpSpace) return;
        ForgetColumns();
        memoLpSpace = lpSpace;
    }
    // Lists of the standard form (its two column queues and the fixed columns) and of the
    // rounding (the entries to drop): emptied by each use, their capacity kept from one trial to
    // the next.
    TvoVector<int> queueInt;
    TvoVector<int> queueCont;
    TvoVector<int> fixedCols;
    TvoVector<int> roundRemoval;
    // The finished cut in arrays for its integral scaling and coefficient strengthening; they only
    // grow, so most builds find them large enough.
    TvoVector<int> finishIdx;
    TvoVector<double> finishVal;
    // A trial builds two kinds from one base row and factor (MIR and GMI, CG and strengthened CG);
    // without random bound choices their standard forms are the same, so the second takes over
    // the first's, whose substitution record (varMark, work0..work5) is still in place. Only the
    // build right after it may use it.
    struct StandardFormKeep {
        explicit StandardFormKeep(Tools* tools, int dim) : vec(tools, dim, 2) {}
        bool valid = false;
        int base = -1;
        CutReal factor = 0;
        CutReal entryScale = 0;
        CutReal scale = 0;
        CutGeneratorRet ret = CutGeneratorRetOk;
        bool local = false;
        bool convOut = false;
        char key = TvoBndFr;
        CutReal lo = 0;
        CutReal up = 0;
        SparseVector<double, false> vec;
    };
    StandardFormKeep standardFormKeep;

    BaseRecord& Base(int b) { return b == 0 ? base0 : base1; }
    const char* RoundingTypes();
    CutReal TolInt();
    CutReal GmiRound(CutReal a, CutReal f0, CutReal tolInt, bool integer) const;
    CutReal MirRound(CutReal a, CutReal f0, CutReal tolInt, bool integer) const;
    CutReal StCgRound(CutReal a, CutReal f0, CutReal tolRow) const;
    void RoundRecord(CutsCgMirGeneratorCut kind);
    void ConvertSlacks(CutsCgMirGeneratorCut kind);
    CutRecord* Record(CutsCgMirGeneratorCut k);
    const CutRecord* Record(CutsCgMirGeneratorCut k) const;
};

extern template class CutsCgMirGenerator<double>;

// Bound propagation with one row in arrays (only read); numTightened receives the accepted bound
// changes. useLocalData picks the local (or, with lpSpace, the node-LP) column data and local
// updates; lpSpace maps the row's node-LP columns to problem columns before each update. local
// and eps are not used.
void PropagateCut(TreeWorker& worker, char& key, double& lo, double& up, int& nz, int* idx, double* val,
                  bool useLocalData, bool lpSpace, bool& local, int& numTightened, double tolPrim,
                  double tolInt, double eps);
// The same on a sparse vector, refilled afterwards from the arrays (zero values included).
void PropagateCut(TreeWorker& worker, SparseVector<double, false>& cut, char& key, double& lo, double& up,
                  bool useLocalData, double tolPrim, double tolInt, double eps, bool flag, int& numTightened);

// With a debug solution: a cut row in problem columns that cuts it off is reported, and the
// search stopped, before the row's bounds are propagated, so that the report names the cut and not
// the first bound it moves. A local row is held to it only where the solution is on the node's
// path, as in the worker's pool.
void DebugSolCheckCutRow(TreeWorker& worker, CutMethod method, bool local, int nz, int* idx, double* val,
                         char key, double lo, double up);

// The common exit of a cut in problem columns: 0 nothing done, 1 a bound of its single column
// tightened, 2 appended to the worker's pool. The arrays are changed in place.
int AddCut(TreeWorker& worker, CutMethod method, char key, int nz, int* idx, double* val, double lo,
           double up, bool useLocalData, bool local, int& numTightened);
// The same for a sparse vector, which is left unchanged.
int AddCut(TreeWorker& worker, CutMethod method, SparseVector<double, false>& cut, char key,
           bool useLocalData, bool local, double lo, double up, int& numTightened);
// The name node processing gives the same exit.
inline int AddWorkerCut(TreeWorker& worker, CutMethod method, char key, int nz, int* idx, double* val,
                        double lo, double up, bool useLocalData, bool local, int& numTightened) {
    return AddCut(worker, method, key, nz, idx, val, lo, up, useLocalData, local, numTightened);
}

}  // namespace tvo

#endif  // TVO_CUTS_CUTS_H
