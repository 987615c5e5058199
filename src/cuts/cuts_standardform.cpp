// The CG/MIR generator's standard form: the bound chosen for every column of a base row, the
// substitution that makes the column zero at it, the repair of a right-hand side whose fraction
// is too close to an integer, and the way back from a cut on the substituted columns.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/cuts.h"
#include "cuts/cuts_rowdata.h"
#include "memmanager/memman.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Adds delta to the sides the key has.
void StdShiftSides(char key, double& lo, double& up, double delta) {
    if (HasLoBound(key)) lo += delta;
    if (HasUpBound(key)) up += delta;
}

}  // namespace

// Resets the slot tables through the memo entries themselves, so the cost follows the columns and
// rows actually used, not the size of the problem. Row memos go along with the column memos
// because their cached slack ranges are computed from column bounds.
template <class CutReal>
void CutsCgMirGenerator<CutReal>::ForgetColumns() {
    // A kept standard form was built on the bound choices that go here.
    standardFormKeep.valid = false;
    // The slots have to go back to -1 before the memo is emptied: afterwards the touched columns
    // are no longer known, and a slot left behind would index into entries that are gone.
    for (const ColumnMemo& m : memo) memoSlot[m.col] = -1;
    memo.clear();
    for (const RowMemo& m : rowMemo) rowMemoSlot[m.r] = -1;
    rowMemo.clear();
}

// Appends an entry without looking for an existing one, so it is meant for a column whose slot is
// still -1. The append may move the other entries, so a reference to a ColumnMemo must not be held
// across this call.
template <class CutReal>
int CutsCgMirGenerator<CutReal>::AddMemo(int j, bool lpSpace) {
    UseMemoSpace(lpSpace);
    // Growing at once to the larger of the column counts avoids a resize for each higher index.
    // New slots start at -1, the mark for a column without an entry.
    if (static_cast<std::size_t>(j) >= memoSlot.size())
        memoSlot.resize(std::max(j + 1, std::max(worker.GetMaxCols(), numVars)), -1);
    const int s = static_cast<int>(memo.size());
    memo.emplace_back();
    ColumnMemo& m = memo.back();
    m.col = j;
    // CgMirColumnOf sets the flag where the node-LP data differ but does not clear it, so differs
    // relies on the initial value of the fresh entry.
    m.data = CgMirColumnOf(worker, lpSpace, j, m.differs);
    memoSlot[j] = s;
    return s;
}

// Tries the candidates in a fixed order, a later one having to beat the best so far: the global
// bound (kind 0), a variable bound of the worker's logics (2), the node-LP bound (1) and a
// variable bound of the local logics (3). When the node-LP bound replaces a variable bound, vbCol,
// vbCoef and vbConst stay as they were, so kind decides whether they apply.
template <class CutReal>
void CutsCgMirGenerator<CutReal>::ChooseBound(bool upper, int col, bool lpSpace, bool useVarBounds, bool flag,
                                              BoundChoice& out) {
    const double none = upper ? DBL_MAX : -DBL_MAX;
    auto has = [upper](char key) { return upper ? HasUpBound(key) : HasLoBound(key); };
    auto finite = [upper](double b) { return upper ? b < DBL_MAX : b > -DBL_MAX; };
    out = BoundChoice{};
    out.bound = none;
    const RowColData& g = worker.GetGlobalVars();
    const int j = lpSpace ? worker.GetLpPermVars()[col] : col;
    const char type = lpSpace ? worker.GetLpVars().GetTypes()[col] : g.GetTypes()[j];
    if (has(g.GetKeys()[j])) out.bound = upper ? g.GetUps()[j] : g.GetLos()[j];
    // An integer column gets simple bounds only: shifted by c * y + d with fractional c or d, it
    // would no longer take integer values and could not be rounded as an integer column.
    const bool withVb = useVarBounds && !IsIntegerType(type);
    const double x = solOrig.GetXx()[j];
    auto query = [&](Logics& store, int newKind) {
        double value = none, c = 0, d = 0;
        int partner = -1;
        if (upper)
            store.GetClosestVarUpBound(numCons + j, &value, &partner, &c, &d, x, solOrig, flag, false,
                                       nullptr);
        else
            store.GetClosestVarLoBound(numCons + j, &value, &partner, &c, &d, x, solOrig, flag, false,
                                       nullptr);
        // Columns are numbered from numCons on in the logics, so a smaller partner is not a
        // column; this also rejects the initial -1.
        if (!finite(value) || partner < numCons) return;
        // In node-LP space the bounding column needs a place in the node LP, since its coefficient
        // has to go into the row.
        if (lpSpace && worker.GetLpInvPermVars()[partner - numCons] >= worker.GetNumVarsLp()) return;
        // The variable bound must lie closer to x by more than 1e-6, so a tie keeps the simple
        // bound. With x = 3 and a global upper bound of 5, a value of 4 at the point is taken (1
        // against 2), a value of 5 is not.
        if (finite(out.bound) && !(std::fabs(value - x) + 1e-6 < std::fabs(out.bound - x))) return;
        out.kind = newKind;
        out.bound = value;
        out.vbCol = partner - numCons;
        out.vbCoef = c;
        out.vbConst = d;
        out.vbSet = true;
    };
    if (withVb) query(worker.GetLogics(), 2);
    if (!lpSpace) return;
    const RowColData& l = worker.GetLpVars();
    if (has(l.GetKeys()[col])) {
        const double lpBound = upper ? l.GetUps()[col] : l.GetLos()[col];
        // Only a strictly tighter node-LP bound wins; an equal one leaves the choice at its
        // earlier kind, so the bound is not counted as local without need. A variable bound is
        // compared by its value at the point.
        if (!finite(out.bound) || (upper ? out.bound > lpBound : out.bound < lpBound)) {
            out.kind = 1;
            out.bound = lpBound;
        }
    }
    if (withVb) query(worker.GetLocalLogics(), 3);
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::SelectLoBound(int col, bool lpSpace, bool useVarBounds, int& vbCol,
                                                CutReal& vbCoef, CutReal& vbConst, int& kind, CutReal& bound,
                                                bool flag) {
    SelectBound(false, col, lpSpace, useVarBounds, vbCol, vbCoef, vbConst, kind, bound, flag);
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::SelectUpBound(int col, bool lpSpace, bool useVarBounds, int& vbCol,
                                                CutReal& vbCoef, CutReal& vbConst, int& kind, CutReal& bound,
                                                bool flag) {
    SelectBound(true, col, lpSpace, useVarBounds, vbCol, vbCoef, vbConst, kind, bound, flag);
}

// Replaces a column x by x' >= 0, its distance from the chosen bound. At a lower bound l the
// coefficient a stays and the side falls by a * l; at an upper bound u the coefficient becomes -a
// and the side falls by a * u. For 2x <= 7 with x in [1, 3] this gives 2x' <= 5 or -2x' <= 1. The
// work arrays and varMark record the substitutions, and ConvertBack depends on them still
// describing this row. A return other than CutGeneratorRetOk can leave the row partly converted.
template <class CutReal>
CutGeneratorRet CutsCgMirGenerator<CutReal>::ConvertStandardForm(SparseVector<double, false>& vec, char& key,
                                                                 CutReal& lo, CutReal& up, bool& isLocal,
                                                                 bool& isConvOut, bool isConvIn, bool cgMode,
                                                                 bool randomize) {
    isConvOut = false;
    colMark.Clear();
    varMark.Clear();
    work0.clear(), work1.clear(), work2.clear();
    work3.clear(), work4.clear(), work5.clear();
    Param<double>& db = worker.GetDbParam();
    const double tolInt = db.GetElem(TvoPrmDbMipTolInt).Get(1);
    const double tolPrim = db.GetElem(TvoPrmDbSimTolPrim).Get(1);
    const bool lpSpace = intPrm[2] == 1;
    const bool useVarBounds = intPrm[4] == 1;
    const int n = vec.size_;
    // Limits how many interior columns the randomized run sends against the tie rule. Columns
    // about midway between their bounds still draw after the limit is reached.
    const int flipLimit = n < 10 ? 1 : n < 100 ? 7 : n < 1000 ? 20 : 100;
    int flips = 0;
    const Sol<double>& sol = lpSpace ? solLp : solOrig;

    // Fixed columns into the sides; the others into two queues by increasing column index.
    queueInt.clear(), queueCont.clear(), fixedCols.clear();
    for (int p = 0; p < vec.size_; ++p) {
        const int j = vec.items_[p].idx;
        const double a = vec.items_[p].val;
        const CgMirColumn c = Column(j, isLocal);
        if (c.key == TvoBndFx) {
            if (HasLoBound(key)) lo -= a * c.lo;
            if (HasUpBound(key)) up -= a * c.up;
            fixedCols.push_back(j);
        } else {
            (IsIntegerType(c.type) ? queueInt : queueCont).push_back(j);
        }
    }
    // Removed after the loop, since removing an entry while walking vec.items_ would disturb the
    // positions still to be visited.
    for (int j : fixedCols) vec.RemoveIdx(j);
    std::sort(queueInt.begin(), queueInt.end());
    std::sort(queueCont.begin(), queueCont.end());

    // Continuous columns go first because their variable bounds add weight to bounding columns,
    // which then need their own substitution in the second pass. The queue is walked by index with
    // its size read again each time, as it can grow during the walk.
    for (int pass = 0; pass < 2; ++pass) {
        TvoVector<int>& queue = pass == 0 ? queueCont : queueInt;
        for (std::size_t qp = 0; qp < queue.size(); ++qp) {
            const int j = queue[qp];
            // A column that left the row (a bounding column whose coefficient vanished) is skipped,
            // and no column is substituted twice.
            if (!vec.IsInVec(j) || varMark.IsInVec(j)) continue;
            const double a = vec.Get(j);
            // The column's data and its bound choices from one entry (which may move once another
            // column gets one).
            ColumnMemo& m = memo[MemoOf(j, lpSpace)];
            if (m.differs) isLocal = true;
            const CgMirColumn c = m.data;
            int lbKind = 0, ubKind = 0, lbVb = -1, ubVb = -1;
            CutReal lbVal = 0, ubVal = 0, lbC = 0, lbD = 0, ubC = 0, ubD = 0;
            TakeBound(m, false, lpSpace, useVarBounds, lbVb, lbC, lbD, lbKind, lbVal, pass == 1);
            TakeBound(m, true, lpSpace, useVarBounds, ubVb, ubC, ubD, ubKind, ubVal, pass == 1);
            // A variable bound on a column already substituted would mix the two spaces.
            if (lbKind >= 2 && varMark.IsInVec(lpSpace ? worker.GetLpInvPermVars()[lbVb] : lbVb))
                TakeBound(m, false, lpSpace, false, lbVb, lbC, lbD, lbKind, lbVal, pass == 1);
            // The bounding column comes as a problem column while varMark is kept in the space of
            // the row, hence the mapping in node-LP space.
            if (ubKind >= 2 && varMark.IsInVec(lpSpace ? worker.GetLpInvPermVars()[ubVb] : ubVb))
                TakeBound(m, true, lpSpace, false, ubVb, ubC, ubD, ubKind, ubVal, pass == 1);
            const bool lbFinite = lbVal > -DBL_MAX;
            const bool ubFinite = ubVal < DBL_MAX;
            if (!lbFinite && !ubFinite) return CutGeneratorRetFreeVar;
            const double x = sol.GetXx()[j];
            const bool basic = sol.GetKx()[j] == TvoStaBa;

            bool useLower;
            // The CG roundings reject a row with a negative continuous coefficient, so here the
            // sign of a picks the bound: the lower one for a >= 0, the upper one for a < 0, which
            // turns a into -a > 0. If the bound needed is missing, the row is given up.
            if (cgMode && !IsIntegerType(c.type)) {
                if (lbFinite) {
                    if (!ubFinite && a < 0) return CutGeneratorRetContNoBound;
                    useLower = !ubFinite || a >= 0;
                } else {
                    if (a > 0) return CutGeneratorRetContNoBound;
                    useLower = false;
                }
            } else {
                // Columns with two distinct finite simple bounds are collected in colMark as
                // candidates for the flip that may repair the right-hand side below. A variable
                // bound on either side rules a column out.
                const bool markable = lbKind <= 1 && ubKind <= 1 && lbFinite && ubFinite &&
                                      std::fabs(ubVal - lbVal) > tolPrim && c.key != TvoBndFx;
                const bool interior =
                    markable && std::fabs(x - lbVal) >= tolPrim && std::fabs(ubVal - x) >= tolPrim;
                if (markable) colMark.AddIfAbsent(j);
                if (interior) isConvOut = true;
                // The tie rule: the bound of the smaller kind, the lower one between equal kinds.
                const bool tieLower = lbKind <= ubKind;
                // The first draw goes against the tie rule without consulting the generator, so a
                // randomized run that draws at all differs from the tie rule at least once. Later
                // draws follow it about half the time.
                auto randomChoice = [&]() {
                    if (flips != 0 && tools.GetGenerator()() >= 0.5) return tieLower;
                    ++flips;
                    return !tieLower;
                };
                // Without isConvIn a basic column takes its lower bound whenever it has one,
                // whatever its distance to the upper one.
                if (!isConvIn && basic) {
                    useLower = lbFinite;
                } else if (!lbFinite) {
                    useLower = false;
                } else if (!ubFinite) {
                    useLower = true;
                } else {
                    const double dLo = std::fabs(x - lbVal);
                    const double dUp = std::fabs(x - ubVal);
                    // Distances within this margin count as a tie. For x = 0.5 in [0, 1] with a
                    // global upper bound (kind 0) and a node-LP lower bound (kind 1), the tie rule
                    // takes the upper bound.
                    const double tieEps = 100 * dbPrm[3];
                    if (randomize && interior && flips < flipLimit)
                        useLower = randomChoice();
                    else if (dLo < dUp - tieEps)
                        useLower = true;
                    else if (dLo <= dUp + tieEps)
                        useLower = randomize && interior ? randomChoice() : tieLower;
                    else
                        useLower = false;
                }
            }

            const int kind = useLower ? lbKind : ubKind;
            const CutReal bound = useLower ? lbVal : ubVal;
            if (bound <= -DBL_MAX || bound >= DBL_MAX) TVO_THROW(TvoRetPosBug);
            // The record number is the size of work0 before the push, so this must come first. The
            // code's sign tells the side and its size is kind + 1, so that kind 0 keeps a sign: -1
            // is a global lower bound, 3 an upper variable bound of kind 2.
            varMark.AddIdx(j, static_cast<int>(work0.size()));
            work0.push_back(useLower ? -(kind + 1) : kind + 1);
            work3.push_back(bound);
            // Points at the next free place of work2, work4 and work5, which is filled only for a
            // variable bound; for a simple bound it must not be read.
            work1.push_back(static_cast<int>(work2.size()));
            vec.ChangeIdx(j, useLower ? a : -a);
            if (kind <= 1) {
                StdShiftSides(key, lo, up, -a * bound);
                continue;
            }

            // Variable bound x >= c*y + d (x <= c*y + d).
            const int yProblem = useLower ? lbVb : ubVb;
            const CutReal vc = useLower ? lbC : ubC;
            const CutReal vd = useLower ? lbD : ubD;
            const int y = lpSpace ? worker.GetLpInvPermVars()[yProblem] : yProblem;
            const CgMirColumn yc = Column(y, isLocal);
            if (yc.key == TvoBndFx) {
                // With x >= 4y + 2, y fixed at 2 and an upper bound of 10 on x, 2 - 10 + 4 * 2 =
                // 0, so x can only be 10. The column then leaves the row, and ConvertBack passes
                // over the record of a column that is not in the cut.
                const bool fixedCol = useLower
                                          ? (HasUpBound(c.key) && std::fabs(vd - c.up + vc * yc.lo) < 1e-10)
                                          : (HasLoBound(c.key) && std::fabs(vd - c.lo + vc * yc.up) < 1e-10);
                if (fixedCol) {
                    // Its variable bound meets its other simple bound, so the column is fixed
                    // there. The bound chosen above is the variable bound at the LP point, which
                    // differs when the bounding column was fixed after that point was found.
                    const CutReal fixedAt = useLower ? c.up : c.lo;
                    work3.back() = fixedAt;
                    StdShiftSides(key, lo, up, -a * fixedAt);
                    vec.RemoveIdx(j);
                    continue;
                }
            }
            // Putting c * y + d plus or minus x' in place of x adds a * c to the coefficient of y
            // and takes a * d from the side. For 3x + y <= 10 with x <= 5y + 2 the row becomes
            // -3x' + 16y <= 4. The bound's value in work3 plays no part in undoing this; c and d
            // do.
            work2.push_back(y);
            work4.push_back(vc);
            work5.push_back(vd);
            StdShiftSides(key, lo, up, -a * vd);
            const double old = vec.Get(y);
            const double coef = a * vc + old;
            if (lpSpace && yc.key == TvoBndFx) {
                if (HasLoBound(key)) lo -= yc.lo * coef;
                if (HasUpBound(key)) up -= yc.up * coef;
                vec.RemoveIdx(y);
            } else if (SetCoefClean(vec, key, lo, up, y, coef, old, yc.lo, yc.up, dbPrm[3], dbPrm[0],
                                    dbPrm[1], yc.key)) {
                return CutGeneratorRetNoBound;
            }
            // A bounding column may be new to the row. Without its place in the queue it would
            // stay unsubstituted, and the roundings need every column non-negative.
            if (vec.IsInVec(y) && std::find(queueInt.begin(), queueInt.end(), y) == queueInt.end())
                queueInt.push_back(y);
        }
    }

    // The right-hand side's fraction, repaired by flipping one column or by scaling.
    const double f0 = CgMirFraction(up, tolInt);
    // The roundings divide by f0 or 1 - f0, so a fraction too near 0 or 1 would blow up the
    // coefficients of the cut.
    if (f0 >= dbPrm[6] && f0 <= dbPrm[7]) return CutGeneratorRetOk;
    if (colMark.size_ == 0) return CutGeneratorRetBadFrac;
    const double minRhs = std::max(dbPrm[6], 100 * tolPrim);
    // Candidate A is a flip that alone brings the fraction into the window; candidate B is one
    // that leaves a side of a size fit for scaling.
    int bestA = -1, bestB = -1;
    double scoreA = 0, scoreB = 0, wA = DBL_MAX;
    struct Flip {
        CutReal rhs = 0, bound = 0;
        int kind = 0;
        bool newLocal = false;
    } flipA, flipB;
    for (int m = 0; m < colMark.size_; ++m) {
        const int j = colMark.items_[m];
        int lbKind = 0, ubKind = 0, vb = -1;
        CutReal lbVal = 0, ubVal = 0, vc = 0, vd = 0;
        SelectLoBound(j, lpSpace, false, vb, vc, vd, lbKind, lbVal, false);
        SelectUpBound(j, lpSpace, false, vb, vc, vd, ubKind, ubVal, false);
        if (lbKind > 1 || ubKind > 1 || !varMark.IsInVec(j)) TVO_THROW(TvoRetPosBug);
        const int rec = varMark.Get(j);
        const bool atLower = work0[rec] < 0;
        // The choice made again without variable bounds has to agree with the recorded bound,
        // because the new side is worked out from the distance between the two.
        if (std::fabs(work3[rec] - (atLower ? lbVal : ubVal)) > 1e-6) TVO_THROW(TvoRetPosBug);
        const double a = vec.Get(j);
        if (std::fabs(a) <= dbPrm[3]) continue;
        // One formula serves both directions, as a already has the sign of the present
        // substitution. With a = 0.5 and a range of 1, 0.5x' <= 3 becomes -0.5x'' <= 2.5, and the
        // fraction goes from 0 to 0.5.
        const double rhs = up + (lbVal - ubVal) * a;
        const double f = CgMirFraction(rhs, tolInt);
        const int newKind = atLower ? ubKind : lbKind;
        const bool newLocal = newKind == 1;
        const bool integer = IsIntegerType(Column(j, isLocal).type);
        const double wOld = integer ? std::fabs(a) : CgMirFraction(a, tolInt);
        const double w = integer ? std::fabs(a) : CgMirFraction(-a, tolInt);
        const double x = (lpSpace ? solLp : solOrig).GetXx()[j];
        const double dOld = std::fabs(x - (atLower ? lbVal : ubVal));
        const double dNew = std::fabs(x - (atLower ? ubVal : lbVal));
        const double score = (f - dNew * w) - (f0 - dOld * wOld);
        // A flip onto a node-LP bound is passed over, so the repair does not bring in a bound that
        // holds only at this node.
        if (newLocal && lpSpace) continue;
        const Flip flip{rhs, atLower ? ubVal : lbVal, newKind, newLocal};
        // Among scores within 1e-5 of the best the smaller w wins. As wA starts at DBL_MAX, a
        // first candidate with a score of about 0 is accepted too.
        if (f >= dbPrm[6] && f <= dbPrm[7] &&
            (score > scoreA || (std::fabs(score - scoreA) <= 1e-5 && w < wA))) {
            bestA = j, scoreA = score, wA = w, flipA = flip;
        }
        if (minRhs < std::fabs(rhs) && std::fabs(rhs) < 10000 && score > scoreB) {
            bestB = j, scoreB = score, flipB = flip;
        }
    }
    auto applyFlip = [&](int j, const Flip& flip) {
        const int rec = varMark.Get(j);
        work0[rec] = work0[rec] < 0 ? flip.kind + 1 : -(flip.kind + 1);
        // The lower side moves by the same amount as the upper one, so it has to be updated while
        // up still holds the old value.
        if (HasLoBound(key)) lo += flip.rhs - up;
        up = flip.rhs;
        work3[rec] = flip.bound;
        vec.ChangeIdx(j, -vec.Get(j));
        if (flip.newLocal) isLocal = true;
    };
    auto scaleRow = [&](double factor) {
        for (int p = 0; p < vec.size_; ++p) vec.items_[p].val *= factor;
        up *= factor;
        // ConvertSlacks multiplies the row multipliers by scale; without this the slacks would be
        // rounded with weights that do not match the scaled row.
        scale *= factor;
    };
    // A flip alone is preferred, then scaling alone, then both. Scaling makes the side 0.5 in
    // size, whose fraction is 0.5 for either sign: 3 times 1/6 is 0.5, and -3 gives -0.5, which
    // lies 0.5 above -1. The limit of 10000 keeps the factor above 5e-5.
    if (bestA >= 0) {
        applyFlip(bestA, flipA);
    } else if (minRhs < std::fabs(up) && std::fabs(up) < 10000) {
        scaleRow(0.5 / std::fabs(up));
    } else if (bestB >= 0) {
        applyFlip(bestB, flipB);
        scaleRow(0.5 / std::fabs(up));
    }
    // Measured again, since possibly no repair applied and the row is then as unfit as before.
    const double f1 = CgMirFraction(up, tolInt);
    return f1 > dbPrm[7] || f1 < dbPrm[6] ? CutGeneratorRetBadFrac : CutGeneratorRetOk;
}

// Puts x - l or u - x back for x'. At an upper bound the coefficient changes sign again: -2x' <= 1
// with u = 3 returns to 2x <= 7.
template <class CutReal>
CutGeneratorRet CutsCgMirGenerator<CutReal>::ConvertBack(SparseVector<double, false>& vec, char& key,
                                                         CutReal& lo, CutReal& up) {
    if (vec.size_ == 0) return CutGeneratorRetEmpty;
    // The substitutions are undone in the reverse of the order they were made in, so that a
    // bounding column gets back its own coefficient before the columns it bounds add theirs.
    // The records are in that order already: undoing one touches only its own column and its
    // bounding column, which was substituted after it, so the columns of the records still to
    // come are in the row exactly when they were at the start.
    for (int p = 0; p < vec.size_; ++p)
        if (vec.InVec(vec.items_[p].idx) != p) TVO_THROW(TvoRetPosBug);
    bool unusedLocal = false;
    for (int rec = varMark.size_ - 1; rec >= 0; --rec) {
        const int j = varMark.items_[rec].idx;
        // A column whose rounded coefficient was dropped has nothing to undo, neither on the side
        // nor on its bounding column.
        if (!vec.IsInVec(j)) continue;
        const double a = vec.Get(j);
        const int code = work0[rec];
        const bool lower = code < 0;
        if (std::abs(code) - 1 <= 1) {
            if (lower) {
                StdShiftSides(key, lo, up, a * work3[rec]);
            } else {
                vec.ChangeIdx(j, -a);
                StdShiftSides(key, lo, up, -a * work3[rec]);
            }
            continue;
        }
        const int q = work1[rec];
        const int y = work2[q];
        const double c = work4[q];
        const double d = work5[q];
        // The steps below use a as read before this sign change. With x <= 5y + 2, -3x' + 16y <= 4
        // gives x the coefficient 3, the side 4 + 3 * 2 = 10 and y the coefficient 16 - 3 * 5 = 1,
        // the row before the substitution.
        if (!lower) vec.ChangeIdx(j, -a);
        StdShiftSides(key, lo, up, lower ? a * d : -a * d);
        const double old = vec.Get(y);
        const double coef = old + (lower ? -a * c : a * c);
        const CgMirColumn yc = Column(y, unusedLocal);
        if (yc.key == TvoBndFx) {
            if (HasLoBound(key)) lo -= yc.lo * coef;
            if (HasUpBound(key)) up -= yc.up * coef;
            vec.RemoveIdx(y);
        } else if (SetCoefClean(vec, key, lo, up, y, coef, old, yc.lo, yc.up, dbPrm[3], dbPrm[0], dbPrm[1],
                                yc.key)) {
            return CutGeneratorRetNoBound;
        }
    }
    return CutGeneratorRetOk;
}

// The member templates are defined in this source, so other sources can link only to the
// instantiations named here; a new member used elsewhere needs its own line.
template void CutsCgMirGenerator<double>::SelectLoBound(int, bool, bool, int&, double&, double&, int&,
                                                        double&, bool);
template void CutsCgMirGenerator<double>::SelectUpBound(int, bool, bool, int&, double&, double&, int&,
                                                        double&, bool);
template void CutsCgMirGenerator<double>::ForgetColumns();
template int CutsCgMirGenerator<double>::AddMemo(int, bool);
template void CutsCgMirGenerator<double>::ChooseBound(bool, int, bool, bool, bool, BoundChoice&);
template CutGeneratorRet CutsCgMirGenerator<double>::ConvertStandardForm(SparseVector<double, false>&, char&,
                                                                         double&, double&, bool&, bool&, bool,
                                                                         bool, bool);
template CutGeneratorRet CutsCgMirGenerator<double>::ConvertBack(SparseVector<double, false>&, char&, double&,
                                                                 double&);

}  // namespace tvo
