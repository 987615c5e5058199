// Checks of the mapped debug solution during presolve (a developer's aid): the reduction that
// leaves the known solution outside the working problem names itself on the debug stream. The
// reductions map the copy along with every other solution, so the copy leaves the problem at the
// record whose reduction moved a bound or a column past the solution's values. Some reductions
// push a record and finish their change after it, so a record's check only nominates it; the
// report waits for the next point between two reductions and names the record since which the
// copy has stayed cut off.
#include <algorithm>
#include <cmath>
#include <string>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

const wchar_t* ActionDebugName(int type) {
    static const wchar_t* const names[] = {L"fixed variable",
                                           L"empty column",
                                           L"free row",
                                           L"row singleton",
                                           L"column singleton",
                                           L"compression",
                                           L"compaction",
                                           L"elimination",
                                           L"implied free elimination block",
                                           L"implied free elimination",
                                           L"row doubleton with a singleton column",
                                           L"row doubletons",
                                           L"row tripletons",
                                           L"forcing row",
                                           L"implied free column",
                                           L"implied bound column",
                                           L"implied free row",
                                           L"implied bound row",
                                           L"column doubletons",
                                           L"empty row",
                                           L"empty column",
                                           L"free rows on a zero-cost column",
                                           L"zero-objective column singletons",
                                           L"column duplicates",
                                           L"column duplicate elimination",
                                           L"row duplicates",
                                           L"row sparsification",
                                           L"tightened bounds",
                                           L"scaling of all items",
                                           L"objective scaling",
                                           L"row scaling",
                                           L"column scaling",
                                           L"coefficient tightening",
                                           L"one-coefficient tightening",
                                           L"conversion to integer",
                                           L"conversion to binary"};
    static_assert(sizeof(names) / sizeof(names[0]) == ActTypeLast - ActTypeFirst + 1, "one name per type");
    return type >= ActTypeFirst && type <= ActTypeLast ? names[type - ActTypeFirst] : L"unknown";
}

// How far a value may pass a bound before it counts: the feasibility tolerance, relative beyond
// magnitude 1.
double Allowance(double tol, double v) {
    return tol * std::max(1.0, std::fabs(v));
}

}  // namespace

bool InternPresolve::FindDebugCutOff(DebugCutOff& cut) const {
    const Sol<double>& d = *debugCopy_;
    if (d.GetNumCons() != numCons_ || d.GetNumVars() != numVars_) return false;
    const PresolveWorkWrapper& w = *debugWork_;
    const double* x = d.GetXx();
    auto outside = [&](bool isRow, int k, double v) {
        const RowColData& data = isRow ? *cons_ : *vars_;
        const char key = data.GetKeys()[k];
        const double t = Allowance(tolPrim_, v);
        if (!(HasLoBound(key) && v < data.GetLos()[k] - t) && !(HasUpBound(key) && v > data.GetUps()[k] + t))
            return false;
        cut.found = true;
        cut.isRow = isRow;
        cut.index = k;
        cut.value = v;
        cut.key = key;
        cut.lo = data.GetLos()[k];
        cut.up = data.GetUps()[k];
        return true;
    };
    for (int j = 0; j < numVars_; ++j)
        if (outside(false, j, x[j])) return true;
    for (int i = 0; i < numCons_; ++i) {
        if (cons_->GetKeys()[i] == TvoBndFr) continue;
        // Over the active columns: a removed column's share has gone into the row's sides (a row
        // left without columns still holds its sides against 0).
        long double act = 0.0L;
        const int len = matrixT_->GetVecLen(i);
        const int* idx = matrixT_->GetVecIdx(i);
        const double* val = matrixT_->GetVecVal(i);
        for (int t = 0; t < len; ++t)
            if (w.varsCount_[idx[t]] > 0) act += static_cast<long double>(val[t]) * x[idx[t]];
        if (outside(true, i, static_cast<double>(act))) return true;
    }
    return false;
}

void InternPresolve::CheckDebugCopy(int type) {
    TVO_TRY {
        if (!debugCopy_ || debugCutOffLogged_ || debugWork_ == nullptr || runningActions_ > 0 ||
            type == ActCompress || type == ActCompact)
            return;
        if (debugFixing_.found && !debugCandidate_.found) {
            debugCandidate_ = debugFixing_;
            debugCandidate_.by = ActionDebugName(type);
        }
        debugFixing_ = DebugCutOff();
        if (debugCandidate_.lasting) return;
        DebugCutOff cut;
        if (!FindDebugCutOff(cut)) {
            debugCandidate_ = DebugCutOff();
            return;
        }
        if (debugCandidate_.found) return;
        cut.by = ActionDebugName(type);
        debugCandidate_ = cut;
    }
    TVO_CATCH
}

void InternPresolve::NoteDebugFixing(int col, double value) {
    if (!debugCopy_ || debugCutOffLogged_ || debugFixing_.found || col >= debugCopy_->GetNumVars()) return;
    const double x = debugCopy_->GetXx()[col];
    // A fixing within the tolerance of the copy's value still cuts it off when the column's cost
    // moves the objective by more than the tolerance: the search's bound would rest on that move.
    const double objMove = std::fabs(vars_->GetObj()[col] * (x - value)) / objScale_;
    if (!(std::fabs(x - value) > Allowance(tolPrim_, value)) && !(objMove > Allowance(tolPrim_, debugObj_)))
        return;
    debugFixing_.found = true;
    debugFixing_.lasting = true;
    debugFixing_.index = col;
    debugFixing_.value = x;
    debugFixing_.key = TvoBndFx;
    debugFixing_.lo = value;
    debugFixing_.up = value;
}

void InternPresolve::ConfirmDebugCopy() {
    TVO_TRY {
        if (!debugCopy_ || debugCutOffLogged_ || debugWork_ == nullptr) return;
        DebugCutOff cut;
        if (!FindDebugCutOff(cut)) {
            if (debugFixing_.found) {
                cut = debugFixing_;
            } else if (!debugCandidate_.lasting) {
                debugCandidate_ = DebugCutOff();
                debugStackMark_ = stack_.size();
                return;
            }
        }
        debugCutOffLogged_ = true;
        if (debugCandidate_.found) {
            cut = debugCandidate_;
        } else {
            // No record's check saw it: the records since the last whole problem share the blame.
            for (std::size_t k = std::min(debugStackMark_, stack_.size()); k < stack_.size(); ++k)
                cut.by += std::wstring(k == debugStackMark_ ? L"one of " : L", ") +
                          ActionDebugName(stack_[k]->type);
            if (cut.by.empty()) cut.by = L"a reduction without a record";
        }
        Log& log = tools_->GetLog();
        log.Logs(TvoStrDebug, LogSrcPresolve, __FILE__, __LINE__, false)
            << L"Presolve reduction cutting off the debug sol : " << (cut.isRow ? L"row " : L"column ")
            << cut.index << L" value " << cut.value << L" key " << static_cast<int>(cut.key) << L" lo "
            << cut.lo << L" up " << cut.up << std::endl;
        log.Logs(TvoStrDebug, LogSrcPresolve, __FILE__, __LINE__, false) << L"-by : " << cut.by << std::endl;
    }
    TVO_CATCH
}

void InternPresolve::CheckDebugVerdict() {
    TVO_TRY {
        if (!debugCopy_ || (status_ != TvoSolStatIntInf && status_ != TvoSolStatPrimInf)) return;
        tools_->GetLog().Logs(TvoStrDebug, LogSrcPresolve, __FILE__, __LINE__, false)
            << L"Presolve verdict infeasible cuts off the debug sol" << std::endl;
    }
    TVO_CATCH
}

}  // namespace tvo
