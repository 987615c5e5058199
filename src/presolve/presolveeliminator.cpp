// The elimination pass (see presolveeliminator.h).
#include "presolve/presolveeliminator.h"

#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Pool kind passed with each request for a work vector of row indices; EqualityRowsOf fills such a
// vector without a length check, so it has to hold a whole candidate list.
constexpr int kRowKind = 0;
// The share of the rows that equality doubletons (tripletons) must exceed before an LP pass
// aggregates them as a block; a MIP aggregates any.
constexpr double kDoubletonShare = 0.001;
// Ten times the doubleton share: with 5550 rows, an LP pass needs more than 5 equality doubletons
// but more than 55 rows from the tripleton list.
constexpr double kTripletonShare = 0.01;
// Room for new columns of the scratch matrix, as a share of the working columns.
constexpr double kElimColumnHint = 0.1;

// Equality rows of the list, those of the count when count is positive, into rows; their number.
int EqualityRowsOf(const IntVector& list, const RowColData& cons, const int* consCount, int count,
                   int* rows) {
    // The output needs room for list.size_ entries, since every listed row may qualify. List order
    // is kept, and an empty list gives 0.
    int k = 0;
    for (int t = 0; t < list.size_; ++t) {
        const int i = list.items_[t];
        // Being listed is not enough: the key is read again here, and the count too if one was
        // asked for, so a row that is no longer an equality or has changed length is left out.
        if (cons.GetKeys()[i] == TvoBndFx && (count <= 0 || consCount[i] == count)) rows[k++] = i;
    }
    return k;
}

}  // namespace

// Covers a record destroyed without its postsolve having run; after a postsolve the pointer is
// already null and nothing happens.
PresolveEliminator::~PresolveEliminator() {
    FreeMatrix();
}

// Clears the member before deleting, so a second call finds null and does nothing. Presolve,
// Postsolve and the destructor can therefore all call it in any order.
void PresolveEliminator::FreeMatrix() {
    Matrix* m = elimMatrix;
    elimMatrix = nullptr;
    delete m;
}

// Runs the reductions in a fixed order: implied free doubletons, the cheap pass, the doubleton and
// tripleton blocks, a refresh of the activity sums, then implied free elimination. The cheap pass
// and the blocks are called with their sum updates off, so the refresh has to come before the last
// step, which follows it directly. Each reduction is skipped once a verdict exists, but the
// closing work on the caches and the scratch matrix still runs, so the record stays complete for
// Postsolve.
void PresolveEliminator::Presolve(PresolveStats& stats, PresolveWorkWrapper& work) {
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        work.matrix_->ResizeCache();
        work.matrixT_->ResizeCache();

        if (p.IsUndecided())
            p.ImpliedFreeDoubletonVars(0, p.impliedFreeDoubletonTotal_, work.actMin_, work.actMax_,
                                       work.actMinInf_, work.actMaxInf_, work, stats, false);
        p.PollStop();

        const std::size_t stackBefore = work.actions_->size();
        p.EasyPresolve(work, false, true, true, true, true);
        const bool easyReduced = work.actions_->size() != stackBefore;

        FreeMatrix();
        elimMatrix = new Matrix(*work.tools_, MemStatMatrix);
        const int hint = static_cast<int>(std::trunc(kElimColumnHint * n));
        elimMatrix->ApiHintVars(hint);
        elimMatrix->ApiAppendEmptyCons(m);
        elimMatrix->ResizeCache();
        p.PollStop();

        // A block pays for its set-up only beyond a share of the rows.
        auto blockWanted = [&](int count, double share) {
            // Truncation makes small models eager: 300 rows give 0.3, hence a limit of 0, and a
            // single doubleton is enough. With 5550 rows the limit is 5 and the sixth row triggers
            // the block.
            const int limit = std::max(0, static_cast<int>(std::trunc(share * m)));
            return count > limit || (p.isMip_ && count > 0);
        };
        if (p.IsUndecided() && m > 0) {
            SmartPtrPool<int> rows(work.tools_, kRowKind, __FILE__, __LINE__);
            // Exactly two live entries are required, judged by the counts as the cheap pass left
            // them.
            const int count =
                EqualityRowsOf(work.doubletonCons_, *work.consData_, work.consCount_, 2, rows.GetPtr());
            // The block stores its postsolve data in elimMatrix, so that matrix must already exist
            // with one row per working row.
            if (blockWanted(count, kDoubletonShare))
                p.PresolveDoRowDoubletonsBlock(count, rows.GetPtr(), p.rowDoubletonBlockTotal_, *elimMatrix,
                                               work, false);
        }
        p.PollStop();
        if (p.IsUndecided() && m > 0) {
            SmartPtrPool<int> rows(work.tools_, kRowKind, __FILE__, __LINE__);
            // A count of 0 switches the length test off: every equality row of the tripleton list
            // is handed on, whatever its current number of entries.
            const int count =
                EqualityRowsOf(work.tripletonCons_, *work.consData_, work.consCount_, 0, rows.GetPtr());
            if (blockWanted(count, kTripletonShare))
                p.PresolveDoRowTripletonsBlock(count, rows.GetPtr(), p.rowTripletonBlockTotal_, *elimMatrix,
                                               work, false);
        }
        p.PollStop();

        // The totals are never reset: once anything was aggregated, every later pass refreshes.
        if (p.impliedFreeDoubletonTotal_ + p.rowDoubletonBlockTotal_ + p.rowTripletonBlockTotal_ > 0 ||
            easyReduced)
            p.CalcPrimalImpliedSums(work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_, work,
                                    *work.varsData_, true, true);
        p.PollStop();

        if (p.IsUndecided()) p.PresolveDoImpliedFreeElim(work, p.impliedFreeElimTotal_, true);
        p.PollStop();

        elimMatrix->ApiApplyCache();
        elimMatrix->ApiFreeCache();
        elimMatrix->ElimGaps(-1.0);
        {
            Matrix fresh(*work.tools_, MemStatMatrix);
            fresh.ApiCopy(*elimMatrix);
            elimMatrix->ApiSwap(fresh);
            elimMatrix->ResizeCache();
        }

        work.matrix_->ApiApplyCache();
        work.matrixT_->ApiApplyCache();
        work.matrix_->ApiFreeCache();
        work.matrixT_->ApiFreeCache();

        PresolveSol(*work.sol_, work);
        if (work.solPool_ != nullptr)
            for (int k = 0; k < work.solPool_->GetSize(); ++k)
                PresolveSol(work.solPool_->GetSolution(k), work);
        p.CountAction(ActEliminator);
    }
    TVO_CATCH
}

// Called at the end of the pass for the current solution and for each one in the pool; no key or
// value is set here.
void PresolveEliminator::PresolveSol(Sol<double>& s, PresolveWorkWrapper& work) {
    (void)work;
    TVO_TRY {
        s.ModifyKs();
        s.ModifyKx();
        s.ModifyXs();
        s.ModifyXx();
    }
    TVO_CATCH
}

// This record lies below those of the pass, so their undo steps have already run and may have left
// changes in the caches. These are applied before the caches are freed, as freeing first would
// lose them. The scratch matrix goes last, when no record of the pass needs it any more.
void PresolveEliminator::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& work) {
    (void)stats;
    TVO_TRY {
        work.matrix_->ResizeCache();
        work.matrixT_->ResizeCache();
        work.matrix_->ApiApplyCache();
        work.matrixT_->ApiApplyCache();
        work.matrix_->ApiFreeCache();
        work.matrixT_->ApiFreeCache();
        FreeMatrix();
    }
    TVO_CATCH
}

}  // namespace tvo
