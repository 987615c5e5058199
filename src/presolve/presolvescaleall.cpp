// A whole set of row and column factors applied in one step.
#include <cstring>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Returns an array the record owns, or null when n <= 0, so a problem without rows or columns
// simply leaves the field null and Release has nothing to free for it.
double* CopyFactors(Tools* tools, const double* from, int n) {
    if (n <= 0) return nullptr;
    double* to = tools->GetMem()->GetMemAlloc().Alloc<double>(static_cast<unsigned long>(n), __FILE__,
                                                              __LINE__, MemStatPresolve);
    std::memcpy(to, from, sizeof(double) * static_cast<std::size_t>(n));
    return to;
}

// Each stored entry (vector v, position p) of a column-wise matrix becomes op(value, rows[p] /
// vector factor, cols[v]); the row-wise companion is passed with the two factor arrays exchanged.
// The matrix must hold the vectors the factors were given for (33 otherwise).
template <class Op>
void SweepEntries(Matrix& a, int numVec, const double* vecFactors, const double* posFactors, Op op) {
    // Below, v and the entry indices go into the factor arrays unchecked, so a matrix with another
    // number of vectors is turned away before a value is written.
    if (a.GetVecNum() != numVec) TVO_THROW(TvoRetPosBug);
    for (int v = 0; v < numVec; ++v) {
        const int len = a.GetVecLen(v);
        const int* idx = a.GetVecIdx(v);
        double* val = a.ModifyVecVal(v);
        // An entry 3 with column factor 2 and row factor 5 becomes 30, and the dividing sweep
        // brings it back to 3. Both orientations use the product of the same two factors, so the
        // two matrices stay in step.
        for (int t = 0; t < len; ++t) val[t] = op(val[t], vecFactors[v] * posFactors[idx[t]]);
    }
}

}  // namespace

PresolveScaleAll::~PresolveScaleAll() {
    Release();
}

// A non-null tools marks that arrays may be held. It is cleared before the frees, so a second
// call, such as the destructor's after an earlier release, returns at once.
void PresolveScaleAll::Release() {
    if (tools == nullptr) return;
    Tools* t = tools;
    tools = nullptr;
    MemAlloc& alloc = t->GetMem()->GetMemAlloc();
    if (rowFactors != nullptr) alloc.DeAlloc(rowFactors, __FILE__, __LINE__, MemStatPresolve);
    if (colFactors != nullptr) alloc.DeAlloc(colFactors, __FILE__, __LINE__, MemStatPresolve);
    rowFactors = nullptr;
    colFactors = nullptr;
}

// Keeps its own copies of the factors because Postsolve needs them again. Each factor other than 1
// gets a single-vector record first; the stored entries are multiplied only afterwards, in one
// sweep over each matrix.
void PresolveScaleAll::Presolve(const double* rowF, const double* colF, PresolveStats& stats,
                                PresolveWorkWrapper& work, bool unused) {
    (void)unused;
    TVO_TRY {
        InternPresolve& p = *work.presolve_;
        Release();
        tools = work.tools_;
        numCons = *work.numCons_;
        numVars = *work.numVars_;
        rowFactors = CopyFactors(tools, rowF, numCons);
        colFactors = CopyFactors(tools, colF, numVars);

        // Columns first: their activity update reads the unscaled entries, and the row records then
        // scale whole rows of the activity bounds.
        for (int j = 0; j < numVars; ++j) {
            // Postsolve makes the same exact comparison with 1.0, so the logics dropped there
            // belong to the same columns and rows as here.
            if (colFactors[j] == 1.0) continue;
            RunAndPush<PresolveScaleVar>(
                p, [&](PresolveScaleVar& a) { a.Presolve(j, colFactors[j], stats, work, false, true); });
            // Columns follow the rows in the numbering used here: with 10 rows, column 3 is passed
            // as 13, while a row passes its plain index and true as the last argument.
            DropScaledFromLogics(p, numCons + j, work.varsData_->GetTypes()[j] == TvoVarTypeBin, false);
        }
        for (int i = 0; i < numCons; ++i) {
            if (rowFactors[i] == 1.0) continue;
            RunAndPush<PresolveScaleRow>(
                p, [&](PresolveScaleRow& a) { a.Presolve(i, rowFactors[i], stats, work, false, true); });
            DropScaledFromLogics(p, i, work.consData_->GetTypes()[i] == TvoVarTypeBin, true);
        }
        auto times = [](double a, double f) { return f * a; };
        SweepEntries(*work.matrix_, numVars, colFactors, rowFactors, times);
        SweepEntries(*work.matrixT_, numCons, rowFactors, colFactors, times);
        work.ForEachSol([this, &work](Sol<double>& sol) { PresolveSol(sol, work); });
        p.CountAction(ActScaleAll);
    }
    TVO_CATCH
}

// Changes no value itself: the four accessors are called for their own effect and their results
// are dropped.
void PresolveScaleAll::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyKx();
    sol.ModifyXx();
}

// Takes back only this record's own sweep and drops the logics of the scaled vectors; solutions
// are not touched here. Dividing by the product can differ from the old entry by rounding unless
// the factors are powers of two.
void PresolveScaleAll::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    TVO_TRY {
        InternPresolve& p = *post.presolve_;
        for (int j = 0; j < numVars; ++j)
            if (colFactors[j] != 1.0)
                DropScaledFromLogics(p, numCons + j, post.vars_->GetTypes()[j] == TvoVarTypeBin, false);
        for (int i = 0; i < numCons; ++i)
            if (rowFactors[i] != 1.0)
                DropScaledFromLogics(p, i, post.cons_->GetTypes()[i] == TvoVarTypeBin, true);
        auto divided = [](double a, double f) { return a / f; };
        SweepEntries(*post.matrix_, numVars, colFactors, rowFactors, divided);
        SweepEntries(*post.matrixT_, numCons, rowFactors, colFactors, divided);
    }
    TVO_CATCH
}

}  // namespace tvo
