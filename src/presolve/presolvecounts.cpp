// Active nonzero counts of the presolve work state and the candidate lists derived from them:
// constant-time updates as reductions change one count, and the full recount.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/presolvevecreader.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Objective entries below this magnitude make a singleton column a zero-objective candidate.
constexpr double kZeroObj = 1e-10;

}  // namespace

// Judges rows by their current count, not by how many entries they store, so the answer depends on
// which count updates have already been made. Returns -1 when no row fits.
int PresolveWorkWrapper::FirstEqDoubletonRow(int col) {
    TVO_TRY {
        PresolveVecReader rows(tools_, 0);
        rows.Read(*matrix_, col);
        const char* keys = consData_->GetKeys();
        for (int t = 0; t < rows.Size(); ++t) {
            const int r = rows.Idx(t);
            if (consCount_[r] == 2 && keys[r] == TvoBndFx) return r;
        }
        return -1;
    }
    TVO_CATCH
}

// Passing -1 as except leaves no column out, since indices start at 0. A caller about to change a
// column's count passes that column, whose stored count is still the old one.
bool PresolveWorkWrapper::HasSingletonColumn(int row, int except) {
    TVO_TRY {
        PresolveVecReader cols(tools_, 1);
        cols.Read(*matrixT_, row);
        for (int t = 0; t < cols.Size(); ++t) {
            const int c = cols.Idx(t);
            if (c != except && varsCount_[c] == 1) return true;
        }
        return false;
    }
    TVO_CATCH
}

// Takes the row out of the lists and tallies of its old count, stores the new count, then enters
// it under the new one. Going from 3 to 2 lowers *numNz_ by 1 and turns a tripleton into a
// doubleton. With force and an unchanged count, the tallies cancel out, but the row is stamped and
// its list entries are rebuilt, so a doubleton is tested again for dblSingletonCons_.
void PresolveWorkWrapper::UpdateCountCon(int row, int count, PresolveStats& stats, bool force) {
    TVO_TRY {
        const int old = consCount_[row];
        if (count == old && !force) return;
        *lastRowChangePass_ = *pass_;
        consStamp_[row] = *pass_;
        ++consChangeCount_[row];
        if (count == 0 && old != 0) --activeCons_;
        if (count != 0 && old == 0) ++activeCons_;
        *numNz_ += count - old;

        PresolveProStats& cur = stats.current;
        switch (old) {
            case 0:
                --cur.emptyCons;
                break;
            case 1:
                singletonCons_.RemoveIdx(row);
                --cur.singletonCons;
                break;
            case 2:
                // Candidates in dblSingletonCons_ are entered here only with a count of 2, so a
                // row leaving that count gives up both entries.
                if (doubletonCons_.IsInVec(row)) {
                    doubletonCons_.RemoveIdx(row);
                    dblSingletonCons_.RemoveIdx(row);
                }
                // The tally follows the count, not the list, so it drops even if the row was no
                // longer listed.
                --cur.doubletonCons;
                break;
            case 3:
                tripletonCons_.RemoveIdx(row);
                --cur.tripletonCons;
                break;
            default:
                break;
        }
        consCount_[row] = count;
        switch (count) {
            case 0:
                ++cur.emptyCons;
                break;
            case 1:
                singletonCons_.AddIfAbsent(row);
                ++cur.singletonCons;
                break;
            case 2:
                if (!doubletonCons_.IsInVec(row)) {
                    doubletonCons_.AddIdx(row);
                    // The singleton column may be found from either side. If the column reached
                    // count 1 first, this test sees it; if the row reached count 2 first,
                    // UpdateCountVar adds the row when the column gets there.
                    if (consData_->GetKeys()[row] == TvoBndFx && HasSingletonColumn(row, -1))
                        dblSingletonCons_.AddIfAbsent(row);
                }
                ++cur.doubletonCons;
                break;
            case 3:
                tripletonCons_.AddIfAbsent(row);
                ++cur.tripletonCons;
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

// Column counterpart of UpdateCountCon, with no forced refresh: an equal count returns before any
// stamp is set. It leaves *numNz_ alone, because nonzeros are tallied on the row side and would
// otherwise count twice.
void PresolveWorkWrapper::UpdateCountVar(int col, int count, PresolveStats& stats) {
    TVO_TRY {
        const int old = varsCount_[col];
        if (count == old) return;
        *lastColChangePass_ = *pass_;
        varsStamp_[col] = *pass_;
        ++varsChangeCount_[col];
        if (count == 0) --activeVars_;
        if (old == 0) ++activeVars_;

        PresolveProStats& cur = stats.current;
        const char key = varsData_->GetKeys()[col];
        switch (old) {
            case 0:
                --cur.emptyVars;
                break;
            case 1:
                zeroObjSingletonVars_.RemoveIdx(col);
                // Only growth past 1 is handled here. When the count falls to 0, a listed
                // doubleton row gives up its candidate entry in UpdateCountCon, once its own count
                // leaves 2.
                if (count > 1) {
                    // The column no longer makes its equality doubleton row a candidate, unless
                    // another column of that row is a singleton.
                    const int r = FirstEqDoubletonRow(col);
                    // The count of col is still 1 at this point, as the new one is stored after
                    // this switch. Without the exclusion the column would find itself and the row
                    // would always stay listed.
                    if (r >= 0 && !HasSingletonColumn(r, col)) dblSingletonCons_.RemoveIdx(r);
                }
                if (singletonVars_.IsInVec(col)) {
                    singletonVars_.RemoveIdx(col);
                    if (key == TvoBndFr) freeSingletonVars_.RemoveIdx(col);
                }
                --cur.singletonVars;
                break;
            case 2:
                doubletonVars_.RemoveIdx(col);
                --cur.doubletonVars;
                break;
            default:
                break;
        }
        varsCount_[col] = count;
        switch (count) {
            case 0:
                ++cur.emptyVars;
                break;
            case 1:
                // The objective is read only at this moment; a coefficient that changes later does
                // not move the column in or out of the list here.
                if (std::fabs(varsData_->GetObj()[col]) < kZeroObj) zeroObjSingletonVars_.AddIfAbsent(col);
                if (!singletonVars_.IsInVec(col)) {
                    singletonVars_.AddIdx(col);
                    if (key == TvoBndFr) freeSingletonVars_.AddIfAbsent(col);
                    // The new count is already stored, so the column is a singleton by now and its
                    // equality row with two entries becomes a candidate.
                    const int r = FirstEqDoubletonRow(col);
                    if (r >= 0) dblSingletonCons_.AddIfAbsent(r);
                }
                ++cur.singletonVars;
                break;
            case 2:
                doubletonVars_.AddIfAbsent(col);
                ++cur.doubletonVars;
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

// The flag current only picks which statistics record is refilled. The counts, lists, active
// totals and *numNz_ of the work state are rebuilt either way. Rows must be counted before
// columns, since the column pass reads consCount_ to find equality doubletons.
void PresolveWorkWrapper::ResetCounting(PresolveStats& stats, bool current) {
    TVO_TRY {
        PresolveProStats& rec = current ? stats.current : stats.initial;
        rec = PresolveProStats();
        *numNz_ = 0;
        singletonCons_.Clear();
        doubletonCons_.Clear();
        dblSingletonCons_.Clear();
        tripletonCons_.Clear();
        singletonVars_.Clear();
        freeSingletonVars_.Clear();
        doubletonVars_.Clear();
        // The zero-objective list keeps its members: consumers drop stale ones.
        activeCons_ = 0;
        activeVars_ = 0;

        const int m = *numCons_;
        const int n = *numVars_;
        const char* consKeys = consData_->GetKeys();
        const char* varsKeys = varsData_->GetKeys();
        const double* obj = varsData_->GetObj();

        int maxCons = 0;
        if (m > 0) {
            PresolveVecReader cols(tools_, 1);
            for (int i = 0; i < m; ++i) {
                int count = 0;
                // A free row gets count 0 but is not tallied as empty; it shows up only under its
                // key below.
                if (consKeys[i] != TvoBndFr) {
                    cols.View(*matrixT_, i);
                    // Fixed columns do not count: a row storing three entries, one of them on a
                    // fixed column, gets count 2 and is listed as a doubleton.
                    for (int t = 0; t < cols.Size(); ++t)
                        if (varsKeys[cols.Idx(t)] != TvoBndFx) ++count;
                    if (count > 0) {
                        ++activeCons_;
                        *numNz_ += count;
                    }
                    maxCons = std::max(maxCons, count);
                    switch (count) {
                        case 0:
                            ++rec.emptyCons;
                            break;
                        case 1:
                            // The list was cleared above and each row is visited once, so no check
                            // for duplicates is needed.
                            singletonCons_.AddIdx(i);
                            ++rec.singletonCons;
                            break;
                        case 2:
                            doubletonCons_.AddIdx(i);
                            ++rec.doubletonCons;
                            break;
                        case 3:
                            tripletonCons_.AddIdx(i);
                            ++rec.tripletonCons;
                            break;
                        default:
                            break;
                    }
                }
                consCount_[i] = count;
                int* keyCounter = rec.ConsKeyCounter(consKeys[i]);
                // A key without a counter raises an error midway, with the lists and counts only
                // partly rebuilt.
                if (keyCounter == nullptr) TVO_THROW(TvoRetPosBug);
                ++*keyCounter;
            }
        }

        int maxVars = 0;
        if (n > 0) {
            PresolveVecReader rows(tools_, 0);
            for (int j = 0; j < n; ++j) {
                int count = 0;
                const char key = varsKeys[j];
                if (key != TvoBndFx) {
                    rows.View(*matrix_, j);
                    // Read only in the case of count 1, where the loop has set it to the column's
                    // single non-free row, so the -1 is never used as an index.
                    int lastRow = -1;
                    for (int t = 0; t < rows.Size(); ++t)
                        if (consKeys[rows.Idx(t)] != TvoBndFr) {
                            ++count;
                            lastRow = rows.Idx(t);
                        }
                    if (count > 0) ++activeVars_;
                    maxVars = std::max(maxVars, count);
                    switch (count) {
                        case 0:
                            ++rec.emptyVars;
                            break;
                        case 1:
                            // The list was not cleared, so the column may already be in it, hence
                            // the check for absence. Free columns are left out here and go to
                            // freeSingletonVars_ instead.
                            if (std::fabs(obj[j]) < kZeroObj && key != TvoBndFr)
                                zeroObjSingletonVars_.AddIfAbsent(j);
                            singletonVars_.AddIdx(j);
                            if (key == TvoBndFr) freeSingletonVars_.AddIdx(j);
                            // Both columns of a two-entry equality row can be singletons, and the
                            // row would then be offered twice; adding only if absent keeps one
                            // entry.
                            if (consCount_[lastRow] == 2 && consKeys[lastRow] == TvoBndFx)
                                dblSingletonCons_.AddIfAbsent(lastRow);
                            ++rec.singletonVars;
                            break;
                        case 2:
                            doubletonVars_.AddIdx(j);
                            ++rec.doubletonVars;
                            break;
                        default:
                            break;
                    }
                }
                // A fixed column is stored with 0, so HasSingletonColumn, which looks for a count
                // of 1, passes over it.
                varsCount_[j] = count;
                int* keyCounter = rec.VarsKeyCounter(key);
                if (keyCounter == nullptr) TVO_THROW(TvoRetPosBug);
                ++*keyCounter;
            }
        }
        rec.maxConsCount = maxCons;
        rec.maxVarsCount = maxVars;
    }
    TVO_CATCH
}

}  // namespace tvo
