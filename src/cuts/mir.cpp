// The CG/MIR round: gate and settings, column and row set-up, the row loop and its statistics.
#include "cuts/mir.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/cutround.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Runs one round of CG/MIR cut separation on the worker's current LP. CgMir checks limits and
// settings, builds a CgMirRound and brings the LP solution up to date. SetUpColumns then gathers
// column bounds and per-row counts, from which ScoreRows fills a heap of candidate rows. The main
// loop pops rows, has Aggregate build a cut from each and hands any result to AddCut. At the end
// the round is entered in the statistics, which the limit check reads on the next call.
MemStl<int> MirIntAlloc(Tools& tools, MemStatTypes stat) {
    return MemStl<int>(&tools.GetMem()->GetMemAlloc(), stat);
}
MemStl<double> MirDbAlloc(Tools& tools) {
    return MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

}  // namespace

CutsCgMir::CutsCgMir(Tools& t, TreeWorker& w)
    : tools(t),
      worker(w),
      rowCounts0(w.GetMaxRows(), 0, MirIntAlloc(t, MemStatMipTreeWorkers)),
      rowCounts1(w.GetMaxRows(), 0, MirIntAlloc(t, MemStatMipTreeWorkers)),
      colCounts0(w.GetMaxCols(), 0, MirIntAlloc(t, MemStatMipTreeWorkers)),
      colCounts1(w.GetMaxCols(), 0, MirIntAlloc(t, MemStatMipTreeWorkers)) {}

// Members are initialised in the order the class declares them, so worker, tools, numRows and
// numCols have to be declared before the arrays that use them. The arrays from countInt to colUp
// fit the current LP, the work vectors the worker's maximum. Columns start without bounds and rows
// without a score.
CgMirRound::CgMirRound(TreeWorker& w, long long nz, int aggr)
    : worker(w),
      tools(w.GetTools()),
      numRows(w.GetNumConsLp()),
      numCols(w.GetNumVarsLp()),
      maxNz(nz),
      maxAggr(aggr),
      tolInt(w.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(1)),
      mult0(&tools, w.GetMaxRows(), 0),
      mult1(&tools, w.GetMaxRows(), 0),
      gen(w, mult0, mult1),
      rowMult(&tools, w.GetMaxRows(), 0),
      aggrRow(&tools, w.GetMaxCols(), 1),
      intCols(&tools, w.GetMaxCols(), 1),
      bestCut(&tools, w.GetMaxCols(), 1),
      countInt(numRows, 0, MirIntAlloc(tools, MemStatMipHeuristics)),
      countCont(numRows, 0, MirIntAlloc(tools, MemStatMipHeuristics)),
      rowRc(numRows, 0.0, MirDbAlloc(tools)),
      rowScore(numRows, CgMirNoScore, MirDbAlloc(tools)),
      colNorm(numCols, 1.0, MirDbAlloc(tools)),
      colLo(numCols, -CgMirInf, MirDbAlloc(tools)),
      colUp(numCols, CgMirInf, MirDbAlloc(tools)),
      rowHeap(&tools, false, 0) {
    rowHeap.Init();
}

bool CgMirRound::IsInt(int c) const {
    const char t = worker.GetLpVars().GetTypes()[c];
    return t == TvoVarTypeInt || t == TvoVarTypeBin || t == TvoVarTypeSemiInt;
}

// Measures the distance to the nearest integer, also for negative values: -1.3 has floor -2, so f
// = 0.7 and the distance is 0.3.
bool CgMirRound::IsFrac(int c) const {
    const double x = worker.GetLpSol().GetXx()[c];
    const double f = x - std::floor(x);
    return std::min(f, 1 - f) > tolInt;
}

// Distance from the LP value to the nearer finite bound: 2.5 between 0 and 4 gives 1.5. Without a
// finite bound it is CgMirInf, and a value outside its bounds gives a negative result.
// SetUpColumns has to run first, since it fills colLo and colUp.
double CgMirRound::Dist(int c) const {
    const double x = worker.GetLpSol().GetXx()[c];
    double d = CgMirInf;
    if (colLo[c] > -CgMirInf) d = std::min(d, x - colLo[c]);
    if (colUp[c] < CgMirInf) d = std::min(d, colUp[c] - x);
    return d;
}

// Maps the LP row through the permutation, where there is one, and takes the length kept by domain
// propagation. Rows that map outside the worker's constraints are measured in the LP matrix
// itself.
int CgMirRound::RowLen(int r) const {
    const TvoVector<int>& perm = worker.GetLpPermCons();
    const int h = static_cast<size_t>(r) < perm.size() ? perm[r] : r;
    if (h >= 0 && h < worker.GetNumCons()) return worker.GetDomainPropagation().GetRowLengths()[h];
    return worker.GetLpMatrixByRow().GetVecLen(r);
}

// Makes one pass over the columns and adds to the row arrays as it goes. countInt, countCont and
// rowRc are only increased, never reset, so this must run once per round, before ScoreRows.
void CgMirRound::SetUpColumns() {
    const Matrix& byCol = worker.GetLpMatrixByCol();
    const Sol<double>& sol = worker.GetLpSol();
    const double* x = sol.GetXx();
    const double* rc = sol.GetRc();
    const RowColData& lpVars = worker.GetLpVars();
    const RowColData& globalVars = worker.GetGlobalVars();
    const TvoVector<int>& perm = worker.GetLpPermVars();
    const int numCons = worker.GetNumCons();
    Logics* stores[2] = {&worker.GetLogics(), &worker.GetLocalLogics()};
    for (int j = 0; j < numCols; ++j) {
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        byCol.GetVecPtr(j, len, idx, val);
        double sq = 0;
        for (int p = 0; p < len; ++p) sq += val[p] * val[p];
        colNorm[j] = 1 + sq;
        const bool integer = IsInt(j);
        // Integer columns at an integral value add nothing to the rows, so countInt counts only
        // fractional integer columns.
        if (!integer || IsFrac(j)) {
            TvoVector<int>& count = integer ? countInt : countCont;
            for (int p = 0; p < len; ++p) {
                if (std::fabs(val[p]) > 1e-12) ++count[idx[p]];
                rowRc[idx[p]] += rc[j];
            }
        }
        const int o = static_cast<size_t>(j) < perm.size() ? perm[j] : j;
        double lo = HasLoBound(globalVars.GetKeys()[o]) ? globalVars.GetLos()[o] : -CgMirInf;
        // The tightest of the sources wins: a global bound of 0, an LP bound of 2 and a variable
        // bound worth 1.5 at the LP point give colLo = 2.
        if (HasLoBound(lpVars.GetKeys()[j])) lo = std::max(lo, lpVars.GetLos()[j]);
        double up = HasUpBound(globalVars.GetKeys()[o]) ? globalVars.GetUps()[o] : CgMirInf;
        if (HasUpBound(lpVars.GetKeys()[j])) up = std::min(up, lpVars.GetUps()[j]);
        // The generator always uses variable bounds here (its setting 4 is 1).
        for (Logics* l : stores) {
            int partner = -1;
            double coef = 0, cst = 0;
            double value = -DBL_MAX;
            l->GetClosestVarLoBound(numCons + o, &value, &partner, &coef, &cst, x[j], worker.GetSolNodeLp(),
                                    false, false, &globalVars);
            lo = std::max(lo, value);
            value = DBL_MAX;
            l->GetClosestVarUpBound(numCons + o, &value, &partner, &coef, &cst, x[j], worker.GetSolNodeLp(),
                                    false, false, &globalVars);
            up = std::min(up, value);
        }
        colLo[j] = lo;
        colUp[j] = up;
    }
}

// Works in two passes, because the scores are scaled by maxima over the rows. Rows that are free,
// empty or too long stay out of dualMax and the heap, yet they still count towards rcMax.
void CgMirRound::ScoreRows() {
    const RowColData& cons = worker.GetLpCons();
    const char* keys = cons.GetKeys();
    const double* los = cons.GetLos();
    const double* ups = cons.GetUps();
    const Sol<double>& sol = worker.GetLpSol();
    const double* act = sol.GetXs();
    const double* dual = sol.GetDualCons();
    std::vector<int> len(numRows);
    double dualMax = 0;
    double rcMax = 0;
    for (int r = 0; r < numRows; ++r) {
        len[r] = RowLen(r);
        rcMax = std::max(rcMax, std::fabs(rowRc[r]));
        if (keys[r] == TvoBndFr || len[r] <= 0 || len[r] >= maxNz + 500) continue;
        dualMax = std::max(dualMax, std::fabs(dual[r]));
    }
    // Keeps the division in the score from blowing up when all reduced cost sums are close to
    // zero.
    if (!(rcMax > 1e-5)) rcMax = 1e-5;
    for (int r = 0; r < numRows; ++r) {
        if (keys[r] == TvoBndFr || len[r] <= 0 || len[r] >= maxNz + 500) continue;
        const double q = worker.GetLpRowSquaredNorm(r);
        auto score = [&](double s) {
            // The first term lies between -1 and 1, and each further entry in the row costs 0.001.
            return rowRc[r] / rcMax + 0.001 * (1 - len[r]) + s + 0.0001 * std::max(0.0, 1 - s);
        };
        double scoreLo = CgMirNoScore;
        double scoreUp = CgMirNoScore;
        // A side of size 1e8 or more is treated as absent. The 1 added to the squared norm keeps
        // the divisor above zero.
        if (HasLoBound(keys[r]) && std::fabs(los[r]) < 1e8) scoreLo = score((act[r] - los[r]) / (q + 1));
        if (HasUpBound(keys[r]) && std::fabs(ups[r]) < 1e8) scoreUp = score((ups[r] - act[r]) / (q + 1));
        // A row needs at least one fractional integer column and one usable side to become a
        // candidate.
        if (countInt[r] <= 0 || (scoreLo == CgMirNoScore && scoreUp == CgMirNoScore)) continue;
        // Without any non-zero dual value the dual factor is neutral.
        const double dualFactor = dualMax > 0 ? 2 * dual[r] / dualMax + 1 : 1.0;
        // The dual value keeps its sign, so the factor runs from -1 to 3: a dual of 3 against a
        // maximum of 4 gives 2.5. The better side of the row decides.
        const double key = dualFactor * std::max(scoreLo, scoreUp);
        if (!std::isfinite(key)) continue;
        rowScore[r] = key;
        rowHeap.Update(r, key);
    }
    // The threshold is 500 for 1000 rows and 3000 for 10000 rows.
    many = rowHeap.Size() > std::max(500.0, 0.3 * numRows);
}

// Returns CutRetNone without touching the statistics when a limit or setting forbids the round.
// These tests come before the timer and the round's arrays, so a refused call stays cheap.
CutRet CgMir(TreeWorker& worker, int pass, int effort, int, int&, int&) {
    const CutMethod method = CutMethodMir;
    const bool root = worker.IsRootNode();
    const long long maxRounds =
        worker.CutPrmGetInt(method, root ? CutPrmIntMaxRoundsRoot : CutPrmIntMaxRoundsNode);
    const long long maxCuts = worker.CutPrmGetInt(method, root ? CutPrmIntMaxCutsRoot : CutPrmIntMaxCutsNode);
    const long long maxNz = worker.CutPrmGetInt(method, root ? CutPrmIntMaxNzRoot : CutPrmIntMaxNzNode);
    if (effort < 1) return CutRetNone;
    if (worker.CutStatGetInt(method, CutStatIntRoundsNode) >= maxRounds) return CutRetNone;
    if (worker.GetIntParam().GetElem(TvoPrmIntMipMIRCuts).Get(1) == 0) return CutRetNone;
    if (!CutsSwitchedOn(worker)) return CutRetNone;

    CutTimerScope timer(worker);
    CutGeneratorOf<CutsCgMir>(worker, method);
    MemManager& mem = *worker.GetTools().GetMem();
    // The round's vectors are sized by the worker's maxima but indexed by LP rows and columns, so
    // a larger LP would run past their ends.
    if (mem.GetSize(0) < static_cast<unsigned long>(worker.GetNumConsLp()) ||
        mem.GetSize(1) < static_cast<unsigned long>(worker.GetNumVarsLp()) ||
        worker.GetMaxRows() < worker.GetNumConsLp() || worker.GetMaxCols() < worker.GetNumVarsLp())
        TVO_THROW(TvoRetPosBug);
    CgMirRound round(worker, maxNz, root ? 5 : 4);
    // The set-up below reads reduced costs, dual values and row activities, so the solution is
    // made valid and the list of fractional variables rebuilt first.
    if (!worker.GetDualValid()) {
        worker.ValidateSolAndLu(true);
        double sum = 0;
        worker.GetFracList(worker.GetFracVars(), worker.GetFracBasisPos(), worker.GetFracValues(),
                           worker.GetFracWidths(), worker.GetFracScores(), sum, true);
    }
    if (worker.CutPrmGetInt(method, CutPrmIntActive) == 0) TVO_THROW(TvoRetPosBug);
    CutsCgMirGenerator<double>& gen = round.gen;
    SetUpCgMirGenerator(gen, worker, method, true, maxNz);

    round.SetUpColumns();
    round.ScoreRows();
    int added = 0;
    CutRet result = CutRetNone;
    while (round.rowHeap.Size() > 0 && added < maxCuts) {
        int r = -1;
        double key = 0;
        round.rowHeap.Pop(r, key);
        // The row has left the heap, but its stored score remains and moves a fifth towards zero,
        // for example from 2.0 to 1.6.
        round.rowScore[r] *= 0.8;
        round.Aggregate(r);
        if (round.bestCut.size_ == 0) continue;
        int numTightened = 0;
        const int res = AddCut(worker, method, round.bestCut, round.bestKey, true, round.bestLocal,
                               round.bestLo, round.bestUp, numTightened);
        gen.ForgetColumns();
        if (numTightened > 0) result = CutRetBounds;
        // Only a result of 2 counts towards maxCuts and the statistics; after other results the
        // loop goes on with the next row.
        if (res == 2) ++added;
    }
    // Rows are still queued when the loop stopped at maxCuts.
    round.rowHeap.Clear();

    worker.CutStatIncInt(method, CutStatIntRounds, 1);
    // Counted even when no cut was added, so fruitless rounds also use up the node's limit.
    worker.CutStatIncInt(method, CutStatIntRoundsNode, 1);
    worker.CutStatIncInt(method, CutStatIntFound, added);
    worker.CutStatIncInt(method, CutStatIntFoundNode, added);
    worker.CutStatSetInt(method, CutStatIntLastNode, CutNodeId(worker));
    worker.CutStatSetInt(method, CutStatIntLastPass, pass);
    worker.CutStatSetDb(method, CutStatDbLastObj,
                        worker.StatGetDb(static_cast<TreeWorkerStatItemDb>(CutWorkerStatLpObj)));
    // A tightened bound can leave the LP solution outside the node's domain: it outranks new cuts,
    // so that the node solves its LP again before it is judged (the cuts stay in the pool).
    if (round.bounds > 0) return CutRetBounds;
    if (result == CutRetBounds) return result;
    // Only reached when no bound was tightened, so result is still CutRetNone below.
    if (added >= 1) return CutRetCuts;
    return result;
}

}  // namespace tvo
