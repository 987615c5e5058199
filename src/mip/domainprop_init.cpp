// Domain propagation: loading the attached data and partitioning the matrices.
#include <algorithm>
#include <cfloat>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"

namespace tvo {

// Copies the attached row and column data into the working copies and builds from them the integer
// counts, the row ranges, the active parts of both matrices and the activity sums. Rows that are
// not free and columns that are not fixed are active; their entries are moved to the front of each
// vector and counted. Order matters: partitioning clears the cross positions, so they are built
// after both matrices, and the change queues are filled before the sums are calculated. The work
// spent on this setup is taken back out of work_.
void DomainPropagation::Init(const RowColData& cons, const RowColData& vars) {
    (void)cons;
    cons_ = *consRef_;
    vars_ = *varsRef_;

    numInt_ = 0;
    numBin_ = 0;
    // Rows carry a type too, so both tables are counted. A binary raises both counters, which
    // makes numBin_ a part of numInt_.
    for (const RowColData* t : {&cons_, &vars_}) {
        const char* types = t->GetTypes();
        for (int k = 0; k < t->GetSize(); ++k) {
            if (types[k] == TvoVarTypeBin) {
                ++numInt_;
                ++numBin_;
            } else if (types[k] == TvoVarTypeInt || types[k] == TvoVarTypeSemiInt) {
                ++numInt_;
            }
        }
    }

    // These starting values lose against any contribution, so a row without a usable entry of that
    // sign keeps them.
    rowNegRange_.assign(numCons_, DBL_MAX);
    rowPosRange_.assign(numCons_, -DBL_MAX);
    const char* vkeys = vars.GetKeys();
    const double* vlo = vars.GetLos();
    const double* vup = vars.GetUps();
    for (int i = 0; i < numCons_; ++i) {
        const int len = rowMatrix_->GetVecLen(i);
        const int* idx = rowMatrix_->GetVecIdx(i);
        const double* val = rowMatrix_->GetVecVal(i);
        for (int p = 0; p < len; ++p) {
            const int j = idx[p];
            const double a = val[p];
            if (vkeys[j] == TvoBndFx) continue;
            const bool ranged = vkeys[j] == TvoBndRa;
            // A column ranging from 2 to 5 gives 12 with coefficient 4 and -12 with coefficient
            // -4; the extreme value per sign is kept. A column lacking a bound sets the infinite
            // value, which later ranged columns cannot displace. Coefficients within tolCoef_ of
            // zero count for neither sign.
            if (a > tolCoef_)
                rowPosRange_[i] = ranged ? std::max(rowPosRange_[i], (vup[j] - vlo[j]) * a) : DBL_MAX;
            else if (a < -tolCoef_)
                rowNegRange_[i] = ranged ? std::min(rowNegRange_[i], (vup[j] - vlo[j]) * a) : -DBL_MAX;
        }
    }

    const long long savedWork = work_;
    InitColMatrix();
    InitRowMatrix();
    BuildCrossPositions();
    const char* ckeys = cons_.GetKeys();
    for (int i = 0; i < numCons_; ++i)
        if (ckeys[i] != TvoBndFr) chgRows_.AddIfAbsent(i);
    const char* keys = vars_.GetKeys();
    for (int j = 0; j < numVars_; ++j)
        if (keys[j] != TvoBndFx) chgCols_.AddIfAbsent(j);
    CalcPrimalSums();
    CalcDualSums(false);
    work_ = savedWork;
}

namespace {

// Moves the entries of vector v whose other index is active to its front, keeping their relative
// order; returns how many there are.
template <class IsActive>
int PartitionVec(Matrix& mat, int v, IsActive active) {
    const int len = mat.GetVecLen(v);
    const int* idx = mat.GetVecIdx(v);
    int front = 0;
    for (int p = 0; p < len; ++p) {
        if (!active(idx[p])) continue;
        // Indices 3, 8, 5, 2 with 8 and 2 inactive become 3, 5, 8, 2, and the result is 2. The
        // entry swapped back to p is an inactive one already passed, so none is missed or counted
        // twice.
        if (p != front) mat.SwapVecEntries(v, p, front);
        ++front;
    }
    return front;
}

}  // namespace

void DomainPropagation::InitRowMatrix() {
    // Partitioning moves entries, so the cross positions no longer hold.
    crossPosRow_.clear();
    crossPosCol_.clear();
    singletonRows_.Clear();
    emptyRows_.Clear();
    const char* vkeys = vars_.GetKeys();
    for (int i = 0; i < numCons_; ++i) {
        if (i >= cons_.GetSize()) TVO_THROW(TvoRetPosBug);
        // A free row gets length 0 but is not listed in emptyRows_, which is for rows still in
        // force that have no unfixed column left.
        if (cons_.GetKeys()[i] == TvoBndFr) {
            rowLen_[i] = 0;
            continue;
        }
        // The whole vector is partitioned, whatever the earlier active length was, so this works
        // from any previous arrangement.
        rowLen_[i] = PartitionVec(*rowMatrix_, i, [vkeys](int j) { return vkeys[j] != TvoBndFx; });
        if (rowLen_[i] == 1) singletonRows_.AddIdx(i);
        if (rowLen_[i] == 0) emptyRows_.AddIdx(i);
    }
}

void DomainPropagation::InitColMatrix() {
    // Partitioning moves entries, so the cross positions no longer hold.
    crossPosRow_.clear();
    crossPosCol_.clear();
    singletonCols_.Clear();
    emptyCols_.Clear();
    const char* ckeys = cons_.GetKeys();
    for (int j = 0; j < numVars_; ++j) {
        if (j >= vars_.GetSize()) TVO_THROW(TvoRetPosBug);
        // As with free rows, a fixed column has length 0 without counting as an empty column.
        if (vars_.GetKeys()[j] == TvoBndFx) {
            colLen_[j] = 0;
            continue;
        }
        colLen_[j] = PartitionVec(*colMatrix_, j, [ckeys](int i) { return ckeys[i] != TvoBndFr; });
        if (colLen_[j] == 1) singletonCols_.AddIdx(j);
        if (colLen_[j] == 0) emptyCols_.AddIdx(j);
    }
}

}  // namespace tvo

namespace tvo {

// Queues every active row and column before recalculating, so no sum is left out. Entries that are
// already queued are not added twice.
void DomainPropagation::RecalcAllSums() {
    const char* ckeys = cons_.GetKeys();
    for (int i = 0; i < numCons_; ++i)
        if (ckeys[i] != TvoBndFr) chgRows_.AddIfAbsent(i);
    const char* keys = vars_.GetKeys();
    for (int j = 0; j < numVars_; ++j)
        if (keys[j] != TvoBndFx) chgCols_.AddIfAbsent(j);
    CalcPrimalSums();
    CalcDualSums(false);
}

// There is a single saved copy: a second call replaces the first.
void DomainPropagation::SaveChangeLists() {
    savedChgRows_.Clear();
    savedChgCols_.Clear();
    for (int t = 0; t < chgRows_.size_; ++t) savedChgRows_.AddIdx(chgRows_.items_[t]);
    for (int t = 0; t < chgCols_.size_; ++t) savedChgCols_.AddIdx(chgCols_.items_[t]);
}

// Replaces the current queues and leaves the saved copy intact, so it can be restored more than
// once.
void DomainPropagation::RestoreChangeLists() {
    chgRows_.Clear();
    chgCols_.Clear();
    for (int t = 0; t < savedChgRows_.size_; ++t) chgRows_.AddIdx(savedChgRows_.items_[t]);
    for (int t = 0; t < savedChgCols_.size_; ++t) chgCols_.AddIdx(savedChgCols_.items_[t]);
}

}  // namespace tvo
