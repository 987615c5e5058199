// The cheap pass of presolve: drains the candidate lists the reductions keep current (free column
// singletons, costless column singletons, singleton rows, equality doubletons holding a singleton)
// until every list it was asked to treat is empty.
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr double kZeroCost = 1e-10;
constexpr int kRowKind = 0;
constexpr int kColKind = 1;

// A pooled work vector of the kind, long enough for every entry of the list it is filled from.
int* ListBuffer(SmartPtrPool<int>& buf, const IntVector& list) {
    if (list.dim_ > 0 && (buf.GetPtr() == nullptr ||
                          buf.tools_->GetMem()->GetSize(buf.kind_) < static_cast<unsigned long>(list.dim_)))
        TVO_THROW(TvoRetPosBug);
    return buf.GetPtr();
}

}  // namespace

bool InternPresolve::EasyPresolve(PresolveWorkWrapper& work, bool updateSums, bool rowSingletons,
                                  bool freeColSingletons, bool zeroObjSingletons, bool eqDoubletons) {
    TVO_TRY {
        IntVector& freeCols = work.freeSingletonVars_;
        IntVector& zeroCols = work.zeroObjSingletonVars_;
        IntVector& singleRows = work.singletonCons_;
        IntVector& dblRows = work.dblSingletonCons_;
        const Matrix& a = *matrix_;
        // Under a kept basis only rows with a basic slack are reduced; the others stay listed, as
        // every row of count 1 must, but give the pass nothing to do.
        auto rowCandidate = [this](int r) { return !warmStartFull_ || sol_->GetKs()[r] == TvoStaBa; };
        auto singletonCandidates = [&]() {
            for (int k = 0; k < singleRows.size_; ++k)
                if (rowCandidate(singleRows.items_[k])) return true;
            return false;
        };
        bool rowsSettled = false;
        bool called = false;
        for (;;) {
            if (!IsUndecided()) return called;
            if (!(rowSingletons && !rowsSettled && singletonCandidates()) &&
                !(freeColSingletons && freeCols.size_ > 0) && !(zeroObjSingletons && zeroCols.size_ > 0) &&
                !(eqDoubletons && dblRows.size_ > 0))
                return called;
            called = true;

            while (freeColSingletons && freeCols.size_ > 0 && IsUndecided()) {
                const int j = freeCols.items_[freeCols.size_ - 1];
                if (work.varsCount_[j] != 1 || vars_->GetKeys()[j] != TvoBndFr) TVO_THROW(TvoRetPosBug);
                int r = -1;
                for (int t = 0; t < a.GetVecLen(j) && r < 0; ++t)
                    if (work.consCount_[a.GetVecIdx(j)[t]] > 0) r = a.GetVecIdx(j)[t];
                if (r < 0) TVO_THROW(TvoRetPosBug);
                // An integer column of a MIP stays: substituting it out could lose integrality.
                bool accept = cons_->GetKeys()[r] == TvoBndFx;
                if (accept && isMip_)
                    accept = !IsIntegerType(vars_->GetTypes()[j]);
                else if (accept && work.hasSol_)
                    accept = (sol_->GetKs()[r] == TvoStaBa) != (sol_->GetKx()[j] == TvoStaBa);
                // A refused pivot leaves the column; it only leaves the list.
                if (!accept || !SubstituteColumnSingleton(*this, j, work, false)) freeCols.RemoveIdx(j);
            }

            if (zeroObjSingletons && IsUndecided() && zeroCols.size_ > 0) {
                SmartPtrPool<int> buf(tools_, kColKind, __FILE__, __LINE__);
                int* list = ListBuffer(buf, zeroCols);
                int n = 0;
                for (int k = 0; k < zeroCols.size_; ++k) {
                    const int j = zeroCols.items_[k];
                    if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
                    const char key = vars_->GetKeys()[j];
                    if (work.varsCount_[j] == 1 && !IsIntegerType(vars_->GetTypes()[j]) && key != TvoBndFr &&
                        key != TvoBndFx && std::fabs(vars_->GetObj()[j]) < kZeroCost)
                        list[n++] = j;
                }
                zeroCols.Clear();
                PresolveDoZeroObjSingletons(n, list, work, updateSums);
            }

            if (rowSingletons && !rowsSettled && IsUndecided() && singletonCandidates()) {
                SmartPtrPool<int> buf(tools_, kRowKind, __FILE__, __LINE__);
                int* list = ListBuffer(buf, singleRows);
                int n = 0;
                for (int k = 0; k < singleRows.size_; ++k) {
                    const int r = singleRows.items_[k];
                    if (work.consCount_[r] != 1 || cons_->GetKeys()[r] == TvoBndFr) TVO_THROW(TvoRetPosBug);
                    if (rowCandidate(r)) list[n++] = r;
                }
                // Rows kept for a start point or left in place stay listed, as every row of
                // count 1 must; once a call reduces nothing, the rest of this pass leaves them.
                const std::size_t before = stack_.size();
                PresolveDoRowSingletons(n, list, work, updateSums);
                if (stack_.size() == before) rowsSettled = true;
            }

            if (eqDoubletons && IsUndecided() && dblRows.size_ > 0) {
                SmartPtrPool<int> buf(tools_, kRowKind, __FILE__, __LINE__);
                int* list = ListBuffer(buf, dblRows);
                const int n = dblRows.size_;
                for (int k = 0; k < n; ++k) {
                    const int r = dblRows.items_[k];
                    if (work.consCount_[r] != 2 || cons_->GetKeys()[r] != TvoBndFx) TVO_THROW(TvoRetPosBug);
                    list[k] = r;
                }
                PresolveDoRowDoubletons(n, list, work, updateSums);
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo
