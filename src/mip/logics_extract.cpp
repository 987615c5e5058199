// Variable bounds and implied bounds from the constraint rows, recorded through the facade.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/logicrows.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

namespace {

// The kept free entries of a two-variable row, by class: 0 binary, 1 integer, 2 continuous.
struct FreeEntry {
    // Column index in 0..numVars-1, not an item number; numCons is added only when a bound is
    // stored.
    int j;
    double a;
    // Written as 0 while the row is read and given its real class once the row is known to have
    // exactly two free entries.
    int cls;
};

// The lower class is the preferred bounding side of a row, so the order 0, 1, 2 matters to the
// caller. Semi-integers count as integers, and every other type falls into class 2.
int TypeClass(char type) {
    if (type == TvoVarTypeBin) return 0;
    if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt) return 1;
    return 2;
}

}  // namespace

// Turns each row with exactly two free entries into bounds of one variable, linear in the other.
// With x0 the bounded and x1 the bounding entry, lo <= a0*x0 + a1*x1 + fixed <= up is solved for
// x0. For 2x - 10b <= 4 with b binary this gives x <= 5b + 2. The result counts the bounds handed
// to the store, whatever the store does with them.
long long ExtractVariableBounds(Tools& tools, Logics& logics, int numCons, int numVars,
                                const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                                const Matrix& rowMatrix, double tol, Sol<double>* sol,
                                const ScreenedRows* screened) {
    (void)tools;
    (void)colMatrix;
    (void)sol;
    TVO_TRY {
        const LogicRows rows(numCons + numVars, numCons, numVars, cons, vars, rowMatrix, screened);
        const char* types = vars.GetTypes();
        long long count = 0;
        const RuleRows list = rows.Rows(ScreenedRows::kVarBound);
        for (int k = 0; k < list.count; ++k) {
            const int r = list[k];
            const int len = rows.Length(r);
            // A free row has no side to solve for, and a row with fewer than two entries cannot
            // hold a pair.
            if (rows.RowKey(r) == TvoBndFr || len < 2) continue;
            FreeEntry kept[2];
            int numKept = 0;
            double fixedPart = 0.0;
            bool tooMany = false;
            for (int p = 0; p < len && !tooMany; ++p) {
                const int j = rows.Var(r, p);
                const double a = rows.Coef(r, p);
                if (std::fabs(a) <= tol) continue;
                // A fixed column is a constant: its share moves to fixedPart, which is later taken
                // off both sides, so a longer row can still come down to two free entries.
                if (rows.IsFixed(j)) {
                    fixedPart += a * rows.Lo(j);
                } else if (numKept == 2) {
                    // A third free entry ends the reading at once. fixedPart may then be
                    // incomplete, which does no harm because the row is dropped below.
                    tooMany = true;
                } else {
                    kept[numKept++] = {j, a, 0};
                }
            }
            if (tooMany || numKept != 2) continue;
            // Classed only now: most rows have more free entries and are passed over.
            for (FreeEntry& e : kept) e.cls = TypeClass(types[e.j]);
            // Two continuous entries give no bound here: the bounding variable has to be binary or
            // integer.
            if (kept[0].cls == 2 && kept[1].cls == 2) continue;
            // The bounding entry: the first binary, else the first integer.
            int b = kept[0].cls <= kept[1].cls ? 0 : 1;
            // Within one class the entry with the smaller coefficient becomes the bounding one, so
            // the division is by the larger and |x1.a / a0| stays at most 1. For 2i + 6k <= 12
            // with both integer, k is bounded: k <= 2 - i/3. With equal magnitudes the first entry
            // stays the bounding one.
            if (kept[0].cls == kept[1].cls && std::fabs(kept[1].a) > std::fabs(kept[0].a)) b = 0;
            if (kept[0].cls == kept[1].cls && std::fabs(kept[0].a) > std::fabs(kept[1].a)) b = 1;
            const FreeEntry& x1 = kept[b];
            const FreeEntry& x0 = kept[1 - b];
            const double a0 = x0.a;
            // Guards the divisions below on its own account, since tol comes from the caller and
            // may be smaller than this.
            if (std::fabs(a0) <= 1e-10) continue;
            const RowSides sides = rows.Sides(r, 1.0);
            // The store numbers rows first and variables after them, so column j is item numCons +
            // j.
            const int item0 = numCons + x0.j;
            const int item1 = numCons + x1.j;
            if (sides.loOk) {
                // The lower side gives a0*x0 >= lo - fixedPart - a1*x1. Dividing by a negative a0
                // turns the inequality round, so the second argument, true for an upper bound, is
                // a0 < 0 here and a0 > 0 for the upper side.
                logics.AddVariableBound(item0, a0 < 0, item1, -x1.a / a0, (sides.lo - fixedPart) / a0);
                ++count;
            }
            // Not an alternative to the lower side: an equality or ranged row with both sides
            // usable yields one lower and one upper bound on the same variable.
            if (sides.upOk) {
                logics.AddVariableBound(item0, a0 > 0, item1, -x1.a / a0, (sides.up - fixedPart) / a0);
                ++count;
            }
        }
        return count;
    }
    TVO_CATCH
}

namespace {

// First rule: a binary pivot at 0 leaves the row's other free terms no room but 0.
long long ForcingRows(Logics& logics, const LogicRows& rows, int numCons, const RowColData& vars,
                      double tol) {
    const char* types = vars.GetTypes();
    const char* keys = vars.GetKeys();
    const double* los = vars.GetLos();
    const double* ups = vars.GetUps();
    long long count = 0;
    const RuleRows list = rows.Rows(ScreenedRows::kForcing);
    for (int k = 0; k < list.count; ++k) {
        const int r = list[k];
        const int len = rows.Length(r);
        // A term can only be forced to 0 by a pivot beside it, so at least two entries and one
        // usable side are needed.
        if (rows.RowKey(r) == TvoBndFr || len < 2 || !rows.MayHaveForcingPivot(r)) continue;
        const RowSides sides = rows.Sides(r, 1.0);
        double fixedPart = 0.0;
        int numPos = 0, numNeg = 0, posBin = -1, negBin = -1;
        bool usable = true;
        // A pivot needs one term of its side's sign; with two on each usable side the row gives
        // nothing, so its reading ends there.
        bool decided = false;
        for (int p = 0; p < len && usable && !decided; ++p) {
            const int j = rows.Var(r, p);
            const double a = rows.Coef(r, p);
            if (std::fabs(a) <= tol) continue;
            if (rows.IsFixed(j)) {
                fixedPart += a * los[j];
                continue;
            }
            // The sign of the values j can take when 0 is one of its bounds, as the counts below
            // use it. With 0, the variable gives no one-sided term and the whole row is unusable.
            const int t = ZeroSideDirection(keys[j], los[j], ups[j]);
            if (t == 0) {
                usable = false;
            } else if (a * t > 0) {
                ++numPos;
                // Later binaries overwrite earlier ones. That is harmless, as posBin and negBin
                // are read only where the count of their sign is 1.
                if (types[j] == TvoVarTypeBin) posBin = j;
            } else {
                ++numNeg;
                if (types[j] == TvoVarTypeBin) negBin = j;
            }
            decided = (!sides.loOk || numPos >= 2) && (!sides.upOk || numNeg >= 2);
        }
        // A row whose reading ended early must go before the side tests, because its fixedPart
        // covers only the entries read so far.
        if (decided || !usable || numPos + numNeg < 2) continue;
        // Lower side at the fixed part: the one term that can be positive must carry all the
        // others; upper side: the one term that can be negative.
        int pivot = -1;
        // In 10b - x - y >= 0 with x, y >= 0, b is the only positive term and the side equals the
        // fixed part 0, so b = 0 forces x and y to 0. If the side differed from fixedPart, b = 0
        // would not pin them there. The lower side is tried first, and at most one pivot is taken
        // per row.
        if (sides.loOk && std::fabs(sides.lo - fixedPart) < 1e-10 && numPos == 1 && posBin >= 0)
            pivot = posBin;
        else if (sides.upOk && std::fabs(sides.up - fixedPart) < 1e-10 && numNeg == 1 && negBin >= 0)
            pivot = negBin;
        if (pivot < 0) continue;
        for (int p = 0; p < len; ++p) {
            const int y = rows.Var(r, p);
            // The same entries are passed over as in the first reading, so only the terms that
            // were counted receive an implication.
            if (y == pivot || std::fabs(rows.Coef(r, p)) <= tol || rows.IsFixed(y)) continue;
            // Side 1 is an upper and side 0 a lower bound. A variable that cannot go below 0 is
            // pinned by an upper bound of 0, otherwise by a lower bound of 0.
            const char side = (keys[y] == TvoBndLo || keys[y] == TvoBndRa) && los[y] >= 0.0 ? 1 : 0;
            if (logics.AddImplicationLo(numCons + pivot, side, numCons + y, types[y], keys[y], los[y], ups[y],
                                        0.0, true, nullptr))
                ++count;
        }
    }
    return count;
}

// One row's binary items (in items) and the figures the second rule is told from.
struct DominantRow {
    // sumPos and sumNeg add up absolute weights, split by the sign of the coefficient. Each is the
    // constant that appears when the terms of that sign are rewritten over complemented binaries.
    double fixedPart, sumPos, sumNeg;
    // All three are -1 while unset; real weights are above the tolerance, so second < 0 means
    // fewer than two items.
    double largest, second, smallest;
    // largestPos indexes items, not columns.
    int largestPos, n;
    // When allBinary is false the reading stopped early and the sums are partial, so the caller
    // must drop the row.
    bool allBinary, nonUnit;
};

// The items of row r up to its first free term that is not binary. Kept out of the rule's loop,
// whose store calls would keep every sum of this pass on the stack.
[[gnu::noinline]] DominantRow ReadDominantRow(const LogicRows& rows, int r, const char* keys,
                                              const char* types, const double* los, double tol,
                                              IdxPair<double>* items, unsigned long room) {
    double fixedPart = 0.0, sumPos = 0.0, sumNeg = 0.0;
    double largest = -1.0, second = -1.0, smallest = -1.0;
    int largestPos = -1, n = 0;
    bool allBinary = true, nonUnit = false;
    const int len = rows.Length(r);
    const int* idx = rows.RowVars(r);
    const double* val = rows.RowCoefs(r);
    for (int p = 0; p < len && allBinary; ++p) {
        const int j = rows.CheckedVar(idx[p]);
        const double a = val[p];
        // Tested before the tolerance, so even a tiny coefficient of a fixed column enters
        // fixedPart.
        if (keys[j] == TvoBndFx) {
            fixedPart += a * los[j];
            continue;
        }
        if (std::fabs(a) <= tol) continue;
        if (types[j] != TvoVarTypeBin) {
            allBinary = false;
            continue;
        }
        // items is a shared work area of room entries; a row that would overrun it is reported as
        // an error instead of written past the end.
        if (static_cast<unsigned long>(n) >= room) TVO_THROW(TvoRetPosBug);
        const double w = std::fabs(a);
        // A signed literal: j + 1 stands for x_j and -(j + 1) for 1 - x_j. The shift by one lets
        // column 0 carry a sign. A coefficient of -3 on column 0 becomes idx -1 with val 3.
        items[n].idx = a > 0 ? j + 1 : -(j + 1);
        items[n].val = w;
        (a > 0 ? sumPos : sumNeg) += w;
        if (w > largest) {
            // The old maximum moves down to second. A weight equal to the maximum takes the other
            // branch and makes second equal to largest, which later rules the row out.
            second = largest;
            largest = w;
            largestPos = n;
        } else if (w > second) {
            second = w;
        }
        if (smallest < 0 || w < smallest) smallest = w;
        if (std::fabs(w - 1.0) > 1e-10) nonUnit = true;
        ++n;
    }
    return DominantRow{fixedPart, sumPos,     sumNeg, largest,   second,
                       smallest,  largestPos, n,      allBinary, nonUnit};
}

// Second rule: in a row of binaries one weight so large that its literal at 1 leaves no room for
// any other literal.
long long DominantRows(Tools& tools, Logics& logics, const LogicRows& rows, int numCons,
                       const RowColData& vars, double tol) {
    const char* types = vars.GetTypes();
    const char* keys = vars.GetKeys();
    const double* los = vars.GetLos();
    const double* ups = vars.GetUps();
    const double bigGap = 1000 * tol;
    const double smallGap = 100 * tol;
    SmartPtrPool<IdxPair<double>> work(&tools, 1, __FILE__, __LINE__);
    IdxPair<double>* items = work.GetPtr();
    const unsigned long room = tools.GetMem()->GetSize(1);
    long long count = 0;
    const RuleRows list = rows.Rows(ScreenedRows::kDominant);
    for (int k = 0; k < list.count; ++k) {
        const int r = list[k];
        const int len = rows.Length(r);
        if (rows.RowKey(r) == TvoBndFr || len < 2) continue;
        const DominantRow d = ReadDominantRow(rows, r, keys, types, los, tol, items, room);
        const double fixedPart = d.fixedPart, sumPos = d.sumPos, sumNeg = d.sumNeg;
        const double largest = d.largest, second = d.second, smallest = d.smallest;
        const int largestPos = d.largestPos, n = d.n;
        // A single dominant weight is needed: rows with equal weights, with unit weights only,
        // with one item, or with a second weight too close to the largest are passed over.
        if (!d.allBinary || n == 0 || smallest == largest || !d.nonUnit || second < 0 ||
            largest - second <= bigGap)
            continue;
        const RowSides sides = rows.Sides(r, 1.0);
        for (int pass = 0; pass < 2; ++pass) {
            double cap;
            if (pass == 0) {
                if (!sides.upOk) continue;
                // Writing -w*x as w*(1 - x) - w moves sumNeg to the right. 5a + 2b - 3c <= 2
                // becomes 5a + 2b + 3(1 - c) <= 5, so cap is 5 and a = 1 uses all of it: b = 0 and
                // c = 1 follow.
                cap = sumNeg + sides.up - fixedPart;
            } else {
                if (!sides.loOk) continue;
                // The lower side is the row times -1, which complements each literal while the
                // weights stay. This is the last pass and items is refilled for the next row, so
                // nothing has to be flipped back.
                for (int k = 0; k < n; ++k) items[k].idx = -items[k].idx;
                cap = sumPos - sides.lo + fixedPart;
            }
            // With the largest literal at 1, less than smallGap of the capacity is left for the
            // others.
            if (!(largest > cap - smallGap)) continue;
            const int d = items[largestPos].idx;
            const int pivot = std::abs(d) - 1;
            for (int k = 0; k < n; ++k) {
                if (k == largestPos) continue;
                const int e = items[k].idx;
                const int y = std::abs(e) - 1;
                // Each other literal must be 0: a plain variable gets the upper bound 0, a
                // complemented one the lower bound 1.
                const char side = e > 0 ? 1 : 0;
                const double bound = e > 0 ? 0.0 : 1.0;
                const bool added =
                    d < 0 ? logics.AddImplicationLo(numCons + pivot, side, numCons + y, types[y], keys[y],
                                                    los[y], ups[y], bound, true, nullptr)
                          : logics.AddImplicationUp(numCons + pivot, side, numCons + y, types[y], keys[y],
                                                    los[y], ups[y], bound, true, nullptr);
                count += added ? 2 : 1;
            }
        }
    }
    return count;
}

}  // namespace

// One view of the rows serves both rules, and their counts are added. The second rule counts 2 for
// an implication the store added and 1 for one it did not, so the result is no exact number of
// stored implications.
long long ExtractImpliedBounds(Tools& tools, Logics& logics, int numCons, int numVars, const RowColData& cons,
                               const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                               double tol, Sol<double>* sol, const ScreenedRows* screened) {
    (void)colMatrix;
    (void)sol;
    TVO_TRY {
        const LogicRows rows(numCons + numVars, numCons, numVars, cons, vars, rowMatrix, screened);
        long long count = ForcingRows(logics, rows, numCons, vars, tol);
        count += DominantRows(tools, logics, rows, numCons, vars, tol);
        return count;
    }
    TVO_CATCH
}

}  // namespace tvo
