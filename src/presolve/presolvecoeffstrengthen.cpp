// Coefficient strengthening: in a row with one side only, or with a side that can never bind, the
// coefficient of an integer column moves towards zero together with the row's bound, so that the
// row keeps exactly its integer points while its relaxation shrinks. Binary knapsack rows are also
// cut down to what their items can ever use.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolvetightcoeff.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

namespace {

// Doubles as the removal limit: a new coefficient below it becomes exactly 0 and its entry leaves
// the row. The scan also ignores existing entries up to 100 times this size.
constexpr double kZero = 1e-12;
constexpr double kMinKept = 1e-4;  // smaller new magnitudes are rejected by the scan
constexpr double kMaxGrown = 1e7;  // a grown coefficient beyond this is rejected
constexpr int kColKind = 1;

// Activity sums are kept in long double and can exceed the range of double, so the value is
// clamped before the cast. A result of -DBL_MAX or DBL_MAX equals the scan's start value for cand
// and then counts as no candidate.
double Saturate(long double v) {
    if (v > DBL_MAX) return DBL_MAX;
    if (v < -DBL_MAX) return -DBL_MAX;
    return static_cast<double>(v);
}

// What one coefficient change of row i touches besides the entry itself: marks, row bounds and the
// activity sums (the term a over column j replaced by aNew).
class RowChange {
public:
    // Keeps a reference to the work arrays, so work must outlive this object. One object serves
    // one row.
    RowChange(PresolveWorkWrapper& work, int row) : w_(work), i_(row) {}

    // Stamps the row and the column with the current pass number and raises their change counters.
    // The counters grow per coefficient, so three changes in one row add 3 to its count.
    void Marks(int j) const {
        const int pass = *w_.pass_;
        *w_.lastRowChangePass_ = pass;
        *w_.lastColChangePass_ = pass;
        w_.consStamp_[i_] = pass;
        ++w_.consChangeCount_[i_];
        w_.varsStamp_[j] = pass;
        ++w_.varsChangeCount_[j];
    }

    // Shifts the row's sides so that the row reads the same as before when column j sits at the
    // bound used for that side. With a > 0 the lower side follows l and the upper side u; with a <
    // 0 they swap. Changing 5x + y >= 7 with x >= 1 to coefficient 2 moves the side to 7 + (2 - 5)
    // * 1 = 4, and at x = 1 both rows still ask for y >= 2.
    void Bounds(int j, double a, double aNew) const {
        RowColData& cons = *w_.consData_;
        const RowColData& vars = *w_.varsData_;
        const char key = cons.GetKeys()[i_];
        const char vkey = vars.GetKeys()[j];
        const double d = aNew - a;
        const bool lo = HasLoBound(vkey), up = HasUpBound(vkey);
        const double l = vars.GetLos()[j], u = vars.GetUps()[j];
        if (a > 0) {
            if (HasLoBound(key) && lo) cons.SetLoI(i_, cons.GetLos()[i_] + d * l);
            if (HasUpBound(key) && up) cons.SetUpI(i_, cons.GetUps()[i_] + d * u);
        } else {
            if (HasLoBound(key) && up) cons.SetLoI(i_, cons.GetLos()[i_] + d * u);
            if (HasUpBound(key) && lo) cons.SetUpI(i_, cons.GetUps()[i_] + d * l);
        }
    }

    // Bounds moves the row's kept sides by d times a bound of column j, taking that bound as an
    // integer value the column reaches. A column found integer may keep fractional bounds: the
    // side would then pass integer points that meet the row, so the change is refused when a kept
    // side would move more than tol beyond what the nearest integer allows.
    bool SidesMoveOnIntegers(int j, double a, double aNew, bool keepLo, bool keepUp, double tol) const {
        const RowColData& vars = *w_.varsData_;
        const char vkey = vars.GetKeys()[j];
        const double d = std::fabs(aNew - a);
        // The distance to the nearest integer is weighted by the size of the change: with d = 2 a
        // bound of 0.3 would misplace the side by 0.6 and is refused, while 0.9999999 gives 2e-7
        // and passes a tol of 1e-6.
        auto offGrid = [&](bool has, double b) { return has && d * std::fabs(b - std::round(b)) > tol; };
        const bool lo = HasLoBound(vkey), up = HasUpBound(vkey);
        const double l = vars.GetLos()[j], u = vars.GetUps()[j];
        // The choice of bound per side and sign must match the one in Bounds; change the two
        // together.
        const bool loSideMoves = keepLo && (a > 0 ? offGrid(lo, l) : offGrid(up, u));
        const bool upSideMoves = keepUp && (a > 0 ? offGrid(up, u) : offGrid(lo, l));
        return !loSideMoves && !upSideMoves;
    }

    // The term a·x_j taken out (sign -1) or put in (sign +1) of the activity sums.
    void Term(int j, double a, int sign) const {
        // A zero coefficient adds neither to the sums nor to the infinity counts, so putting in
        // the new term after a removal does nothing.
        if (a == 0.0) return;
        const RowColData& vars = *w_.varsData_;
        const char vkey = vars.GetKeys()[j];
        const bool lo = HasLoBound(vkey), up = HasUpBound(vkey);
        // Both products are formed even if a bound is absent, but each is used below only under
        // its lo or up flag.
        const double al = a * vars.GetLos()[j], au = a * vars.GetUps()[j];
        long double& mn = w_.actMin_[i_];
        long double& mx = w_.actMax_[i_];
        int& mnInf = w_.actMinInf_[i_];
        int& mxInf = w_.actMaxInf_[i_];
        // The sums hold the finite terms and the counts tell how many terms are infinite. For 3x
        // with x >= 0 and no upper bound, the minimum gains 0 and mxInf goes up by one; for -3x
        // the maximum gains 0 and mnInf goes up. The column's bounds must not change between
        // taking a term out and putting its replacement in.
        if (a > 0) {
            if (lo)
                mn += sign * static_cast<long double>(al);
            else
                mnInf += sign;
            if (up)
                mx += sign * static_cast<long double>(au);
            else
                mxInf += sign;
        } else {
            if (lo)
                mx += sign * static_cast<long double>(al);
            else
                mxInf += sign;
            if (up)
                mn += sign * static_cast<long double>(au);
            else
                mnInf += sign;
        }
    }

    // Entry t of the row goes: swapped with the row's last entry, counts one less.
    void RemoveEntry(int t, int j, PresolveStats& stats, long long& removed) const {
        // Only the row-wise matrix is edited here. The former last entry now stands at t, so any
        // position remembered for it is stale. removed counts downwards and ends up as a change in
        // the number of stored entries.
        Matrix& mr = *w_.matrixT_;
        const int last = mr.GetVecLen(i_) - 1;
        mr.SwapVecEntries(i_, t, last);
        mr.DropLastVecEntry(i_);
        w_.UpdateCountCon(i_, w_.consCount_[i_] - 1, stats, false);
        w_.UpdateCountVar(j, w_.varsCount_[j] - 1, stats);
        --removed;
    }

private:
    PresolveWorkWrapper& w_;
    int i_;
};

}  // namespace

// Works row by row and repeats the scan of a row until a pass changes nothing. Each change is
// applied at once to the row-wise matrix, the sides, the activity sums and the carried solutions,
// and is logged in parallel vectors. The whole log goes to one PresolveTightCoeff record at the
// end. The return value counts changes, not distinct coefficients, since one entry can change in
// several passes.
int InternPresolve::PresolveDoCoeffStrengthen(PresolveWorkWrapper& work, PresolveStats& stats, bool flag) {
    TVO_TRY {
        int changes = 0;
        if (IsUndecided()) {
            MemAlloc* alloc = &tools_->GetMem()->GetMemAlloc();
            Vec<double> oldVals(MemStl<double>(alloc, MemStatPresolve));
            Vec<double> newVals(MemStl<double>(alloc, MemStatPresolve));
            Vec<int> rows(MemStl<int>(alloc, MemStatPresolve));
            Vec<int> cols(MemStl<int>(alloc, MemStatPresolve));
            Vec<double> rowLos(MemStl<double>(alloc, MemStatPresolve));
            Vec<double> rowUps(MemStl<double>(alloc, MemStatPresolve));
            long long removed = 0;
            RowColData& cons = *cons_;
            const RowColData& vars = *vars_;
            const long double tol = tolPrim_;

            for (int i = 0; i < numCons_ && IsUndecided(); ++i) {
                // Empty rows and rows without sides have nothing to strengthen.
                if (work.consCount_[i] <= 0 || cons.GetKeys()[i] == TvoBndFr) continue;
                RowChange change(work, i);
                bool firstPass = true;
                while (IsUndecided()) {
                    int passChanges = 0;
                    char key = cons.GetKeys()[i];
                    if (key != TvoBndFr) {
                        bool hasLo = HasLoBound(key), hasUp = HasUpBound(key);
                        // A side is redundant if the activity cannot violate it by more than tol,
                        // which can be judged only when the matching sum has no infinite term. The
                        // flags are computed once per pass: Bounds and Term shift a finite sum and
                        // its side by the same amount, so their distance stays the same while
                        // coefficients change.
                        bool loRed = hasLo && work.actMinInf_[i] == 0 &&
                                     static_cast<long double>(cons.GetLos()[i]) - work.actMin_[i] < tol;
                        bool upRed = hasUp && work.actMaxInf_[i] == 0 &&
                                     static_cast<long double>(cons.GetUps()[i]) - work.actMax_[i] > -tol;
                        // A change preserves the integer points with respect to one side, so a row
                        // with two sides is scanned only if at least one of them is redundant. At
                        // least one side also needs a finite activity sum.
                        const bool scan =
                            ((hasLo && work.actMinInf_[i] == 0) || (hasUp && work.actMaxInf_[i] == 0)) &&
                            (!hasLo || !hasUp || loRed || upRed);
                        for (int t = 0; scan && t < matrixT_->GetVecLen(i); ++t) {
                            const int j = matrixT_->GetVecIdx(i)[t];
                            const double a = matrixT_->GetVecVal(i)[t];
                            if (work.varsCount_[j] <= 0 || vars.GetKeys()[j] == TvoBndFx) continue;
                            if (!IsIntegerType(vars.GetTypes()[j])) continue;
                            // Read again for each entry, because an earlier change in this pass
                            // may have dropped a side and moved the other.
                            key = cons.GetKeys()[i];
                            hasLo = HasLoBound(key);
                            hasUp = HasUpBound(key);
                            const long double L = cons.GetLos()[i], U = cons.GetUps()[i];
                            const long double m = work.actMin_[i], M = work.actMax_[i];
                            const bool mFin = work.actMinInf_[i] == 0, MFin = work.actMaxInf_[i] == 0;
                            double cand;
                            if (a > 100 * kZero) {
                                cand = -DBL_MAX;
                                // Lower side with a > 0: one unit above its lower bound the column
                                // alone satisfies the row, so a can shrink to L - m. For 5x + y >=
                                // 7 with x in [1, 2] and y in [0, 2], m is 5 and m + 5 = 10 > 7,
                                // so the new coefficient is 2.
                                if (hasLo && mFin && L + tol < m + a && !loRed &&
                                    (!hasUp || upRed || (MFin && M - a < U)))
                                    cand = std::max(cand, Saturate(L - static_cast<double>(m)));
                                // Upper side with a > 0: one unit below its upper bound the column
                                // leaves the row slack. For 3x + 2y <= 4 with binaries, M = 5 and
                                // x gets 5 - 4 = 1, the side becoming 4 - 2 = 2. Then M = 3, y
                                // gets 3 - 2 = 1 and the side becomes 1, which leaves x + y <= 1.
                                if (hasUp && MFin && tol + M - a < U && !upRed &&
                                    (!hasLo || loRed || (mFin && m + a > L)))
                                    cand = std::max(cand, Saturate(static_cast<double>(M) - U));
                                if (cand == -DBL_MAX) continue;
                            } else if (a < -100 * kZero) {
                                // Mirror case: candidates are negative and the search starts from
                                // DBL_MAX. For -3x + 2y <= 1 with binaries, M = 2 and M - 3 = -1 <
                                // 1, so the coefficient becomes 1 - 2 = -1. The side stays 1,
                                // because it follows the lower bound 0 of x.
                                cand = DBL_MAX;
                                if (hasLo && mFin && tol + a < m - L && !loRed &&
                                    (!hasUp || upRed || (MFin && M + a < U)))
                                    cand = std::min(cand, Saturate(static_cast<double>(m) - L));
                                if (hasUp && MFin && tol + M + a < U && !upRed &&
                                    (!hasLo || loRed || (mFin && L < m - a)))
                                    cand = std::min(cand, Saturate(U - static_cast<double>(M)));
                                if (cand == DBL_MAX) continue;
                            } else {
                                continue;
                            }
                            // Sorts the candidate by size. Below kZero it counts as zero and the
                            // entry goes; from there up to kMinKept the old coefficient stays, so
                            // that no tiny nonzero such as 5e-5 enters the matrix.
                            if (std::fabs(cand) >= std::fabs(a)) {
                                if (std::fabs(cand) > kMaxGrown) continue;
                            } else if (std::fabs(cand) < kZero) {
                                cand = 0;
                            } else if (std::fabs(cand) < kMinKept) {
                                continue;
                            }
                            // A redundant side is dropped below and does not move.
                            if (!change.SidesMoveOnIntegers(j, a, cand, hasLo && !loRed, hasUp && !upRed,
                                                            tolPrim_))
                                continue;

                            ++changes;
                            ++passChanges;
                            DropScaledFromLogics(*this, i, cons.GetTypes()[i] == TvoVarTypeBin, true);
                            // The redundant side is dropped before the coefficient changes. Bounds
                            // then no longer sees it, and the sides logged below are those after
                            // the drop. Clearing the flag keeps later changes in this pass from
                            // dropping it again.
                            if (loRed) {
                                RunAndPush<PresolveImpliedBndVar>(*this, [&](PresolveImpliedBndVar& b) {
                                    b.Presolve(i, true, stats, work, true);
                                });
                                loRed = false;
                            }
                            if (upRed) {
                                RunAndPush<PresolveImpliedBndVar>(*this, [&](PresolveImpliedBndVar& b) {
                                    b.Presolve(i, false, stats, work, true);
                                });
                                upRed = false;
                            }
                            // Taken before Bounds moves the sides, so the log holds the values
                            // this change started from.
                            const double lo = cons.GetLos()[i], up = cons.GetUps()[i];
                            // After a removal the entry swapped into position t is not looked at
                            // in this pass. The change counts in passChanges, so another pass
                            // follows and reaches it.
                            if (cand == 0.0)
                                change.RemoveEntry(t, j, stats, removed);
                            else
                                matrixT_->ModifyVecVal(i)[t] = cand;
                            // The six vectors stay in step, one position per change. If an entry
                            // changes twice, its second old value is the first new one, so the
                            // order of the log matters.
                            oldVals.push_back(a);
                            newVals.push_back(cand);
                            rows.push_back(i);
                            cols.push_back(j);
                            rowLos.push_back(lo);
                            rowUps.push_back(up);
                            change.Marks(j);
                            change.Bounds(j, a, cand);
                            const double d = cand - a;
                            // Keeps the stored row activity equal to the row times x: with d = -2
                            // and x_j = 1, xs[i] drops by 2. Solutions lacking either vector are
                            // passed over.
                            work.ForEachSol([&](Sol<double>& s) {
                                double* xs = s.ModifyXs();
                                const double* xx = s.GetXx();
                                if (xs != nullptr && xx != nullptr) xs[i] += d * xx[j];
                            });
                            // The two calls cancel in the infinity counts unless the new
                            // coefficient is 0, in which case the counts fall with the removed
                            // entry.
                            change.Term(j, a, -1);
                            change.Term(j, cand, +1);
                        }
                    }
                    // The knapsack step runs once per row, after the first scan and on the row as
                    // that scan left it. If it changes anything, the row is scanned again.
                    if (firstPass && work.consCount_[i] > 1 && cons.GetKeys()[i] != TvoBndFr) {
                        const int c = DoEasyKnapsackTight(i, oldVals, newVals, rows, cols, rowLos, rowUps,
                                                          removed, work, stats, flag);
                        if (c > 0) {
                            ++passChanges;
                            changes += c;
                        }
                    }
                    firstPass = false;
                    if (passChanges == 0) break;
                }
            }

            if (changes != 0) {
                // Every counted change must have exactly one log entry, including those made in
                // DoEasyKnapsackTight, because the record reads that many elements from each
                // vector.
                if (static_cast<std::size_t>(changes) != rows.size()) TVO_THROW(TvoRetPosBug);
                RunAndPush<PresolveTightCoeff>(*this, [&](PresolveTightCoeff& a) {
                    a.Presolve(changes, rows.data(), cols.data(), oldVals.data(), newVals.data(),
                               rowLos.data(), rowUps.data(), stats, work);
                });
                // removed is zero or negative here, so this lowers the count by the entries taken
                // out.
                matrixT_->AddStoredNz(removed);
            }
        }
        CountAction(ActTightCoeff);
        return changes;
    }
    TVO_CATCH
}

// Reads the row as an at-most knapsack with non-negative integer weights over binaries, shrinks
// the largest weights and writes the results back with their signs. Each of the c changes it
// returns has been appended to the log vectors, which the caller checks. Rows that do not fit this
// form are left alone.
int InternPresolve::DoEasyKnapsackTight(int row, Vec<double>& oldVals, Vec<double>& newVals, Vec<int>& rows,
                                        Vec<int>& cols, Vec<double>& rowLos, Vec<double>& rowUps,
                                        long long& removed, PresolveWorkWrapper& work, PresolveStats& stats,
                                        bool flag) {
    (void)flag;
    TVO_TRY {
        const int i = row;
        int c = 0;
        RowColData& cons = *cons_;
        const RowColData& vars = *vars_;
        const char key = cons.GetKeys()[i];
        if (IsUndecided() && work.consCount_[i] > 0 && key != TvoBndFr) {
            // Scratch array indexed by column that gives the entry's position in this row. It
            // needs room for numVars_ elements, but only slots of columns in the row are written
            // or read.
            SmartPtrPool<int> posBuf(tools_, kColKind, __FILE__, __LINE__);
            int* posOf = posBuf.GetPtr();
            if (posOf == nullptr ||
                tools_->GetMem()->GetSize(kColKind) < static_cast<unsigned long>(numVars_))
                TVO_THROW(TvoRetPosBug);
            Vec<IdxPair<double>> items(
                MemStl<IdxPair<double>>(&tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
            // P sums the positive coefficients and N the magnitudes of the negative ones, so with
            // binaries the activity lies between -N and P.
            double P = 0, N = 0;
            bool usable = true;
            const int len = matrixT_->GetVecLen(i);
            const int* idx = matrixT_->GetVecIdx(i);
            const double* val = matrixT_->GetVecVal(i);
            for (int t = 0; t < len && usable; ++t) {
                const int j = idx[t];
                posOf[j] = t;
                const double a = std::fabs(val[t]);
                if (work.varsCount_[j] <= 0 || a <= kZero) continue;
                // One column that is not binary, or one weight that is not integral within 100
                // times the tolerance, rules out the whole row.
                if (vars.GetTypes()[j] != TvoVarTypeBin || !IsIntegral(a, 100 * tolPrim_)) usable = false;
                // The column is stored as j + 1 so that the sign survives for column 0 too;
                // abs(idx) - 1 recovers it.
                items.push_back(IdxPair<double>{val[t] > 0 ? j + 1 : -(j + 1), a});
                (val[t] > 0 ? P : N) += a;
            }
            if (usable && !items.empty()) {
                const double L = cons.GetLos()[i], U = cons.GetUps()[i];
                const double tol = tolPrim_;
                int orient = 0;  // 1 at most, -1 at least
                // A row with two sides qualifies if the other side cannot bind: the lower one is
                // at most -N, or the upper one at least P.
                if (key == TvoBndUp || ((key == TvoBndRa || key == TvoBndFx) && L - tol <= -N))
                    orient = 1;
                else if (key == TvoBndLo || ((key == TvoBndRa || key == TvoBndFx) && U + tol >= P))
                    orient = -1;
                if (orient != 0) {
                    // Complementing the binaries with the wrong sign makes all weights positive
                    // and moves their sum into the capacity. For 3x - 2y <= 1, N is 2 and r = 3,
                    // which is 3x + 2(1 - y) <= 3 with total weight S = 5.
                    double r = orient > 0 ? U + N : P - L;
                    if (orient < 0)
                        for (auto& it : items) it.idx = -it.idx;
                    double S = P + N;
                    // Heaviest items come first, since the loop below stops at the first item that
                    // cannot shrink.
                    std::sort(items.begin(), items.end(), IdxPairCmpDesc);
                    Vec<double> newMag(MemStl<double>(&tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
                    for (const auto& it : items) {
                        const double a = it.val;
                        // If all other items together leave room below r, this weight can fall to
                        // S - r. S and r drop by the same amount, so later items get the same
                        // value. For 5, 4, 3 with r = 10 and S = 12, all three become 2 and r ends
                        // at 4: at most two of them, as before. If everything fits anyway, S - r
                        // is not positive and the weights become 0.
                        if (!(r - tol > S - a)) break;
                        const double aNew = std::max(0.0, ((a - r) + S) - a);
                        S -= a - aNew;
                        r -= a - aNew;
                        newMag.push_back(aNew);
                        ++c;
                    }
                    if (c > 0) {
                        // The side that cannot bind is dropped before the first coefficient
                        // changes, and only if there is a change at all.
                        if (orient > 0 && HasLoBound(key))
                            RunAndPush<PresolveImpliedBndVar>(*this, [&](PresolveImpliedBndVar& b) {
                                b.Presolve(i, true, stats, work, true);
                            });
                        if (orient < 0 && HasUpBound(key))
                            RunAndPush<PresolveImpliedBndVar>(*this, [&](PresolveImpliedBndVar& b) {
                                b.Presolve(i, false, stats, work, true);
                            });
                        RowChange change(work, i);
                        const char* vkeys = vars.GetKeys();
                        // newMag has one value for each of the first c sorted items, so k indexes
                        // both lists.
                        for (int k = 0; k < c; ++k) {
                            const int j = std::abs(items[static_cast<std::size_t>(k)].idx) - 1;
                            const int t = posOf[j];
                            const double a = matrixT_->GetVecVal(i)[t];
                            const double lo = cons.GetLos()[i], up = cons.GetUps()[i];
                            // The magnitudes carry no sign, so it is taken back from the current
                            // coefficient.
                            double aNew = a > 0 ? newMag[static_cast<std::size_t>(k)]
                                                : -newMag[static_cast<std::size_t>(k)];
                            if (std::fabs(aNew) < kZero) {
                                aNew = 0;
                                DropScaledFromLogics(*this, i, cons.GetTypes()[i] == TvoVarTypeBin, true);
                                const int last = matrixT_->GetVecLen(i) - 1;
                                // RemoveEntry will move the last entry into slot t. Its new
                                // position must be noted before that, or a later item would edit
                                // the wrong entry.
                                posOf[matrixT_->GetVecIdx(i)[last]] = t;
                                change.RemoveEntry(t, j, stats, removed);
                            } else {
                                matrixT_->ModifyVecVal(i)[t] = aNew;
                            }
                            change.Marks(j);
                            change.Bounds(j, a, aNew);
                            const double d = aNew - a;
                            const bool hasLo = HasLoBound(vkeys[j]), hasUp = HasUpBound(vkeys[j]);
                            const double l = vars.GetLos()[j], u = vars.GetUps()[j];
                            // For a > 0 the column's lower bound feeds the minimum activity and
                            // its upper bound the maximum; for a < 0 it is the other way round.
                            long double& mLow = a > 0 ? work.actMin_[i] : work.actMax_[i];
                            long double& mHigh = a > 0 ? work.actMax_[i] : work.actMin_[i];
                            int& infLow = a > 0 ? work.actMinInf_[i] : work.actMaxInf_[i];
                            int& infHigh = a > 0 ? work.actMaxInf_[i] : work.actMinInf_[i];
                            // A finite term shifts its sum by d times the bound. An infinite term
                            // stays infinite for any nonzero coefficient, so its count falls only
                            // when the entry disappears.
                            if (hasLo)
                                mLow += static_cast<long double>(d * l);
                            else if (aNew == 0.0)
                                --infLow;
                            if (hasUp)
                                mHigh += static_cast<long double>(d * u);
                            else if (aNew == 0.0)
                                --infHigh;
                            oldVals.push_back(a);
                            newVals.push_back(aNew);
                            rows.push_back(i);
                            cols.push_back(j);
                            rowLos.push_back(lo);
                            rowUps.push_back(up);
                        }
                    }
                }
            }
        }
        CountAction(41);
        return c;
    }
    TVO_CATCH
}

}  // namespace tvo
