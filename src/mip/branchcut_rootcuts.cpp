// The cuts kept at the root as extra constraints, in ascending id order: their bounds and their
// coefficient rows (a restart appends them to the problem it presolves again).
#include "cuts/cutpool/cutpool.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/branchcut.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The index of a root cut in the pool its flag names; a cut gone from there is an internal error.
int RootCutIdx(const CutPool& first, const CutPool& second, std::uint64_t id, bool inFirst) {
    const int idx = (inFirst ? first : second).GetCutIdx(id);
    if (idx < 0) TVO_THROW(TvoRetPosBug);
    return idx;
}

}  // namespace

RowColData BranchCut::GetRootCutSlacks() {
    TVO_TRY {
        RowColData slacks(*tools_, MemStatRowColData);
        if (rootCuts_->empty()) return slacks;
        slacks.Expand(static_cast<int>(rootCuts_->size()));
        int t = 0;
        for (const auto& cut : *rootCuts_) {
            const CutPool& pool = cut.second ? *cutPoolA_ : *cutPoolB_;
            char key = 0;
            double lo = 0.0;
            double up = 0.0;
            pool.GetCutBnd(RootCutIdx(*cutPoolA_, *cutPoolB_, cut.first, cut.second), key, lo, up);
            slacks.SetKeyI(t, key);
            if (HasLoBound(key)) slacks.SetLoI(t, lo);
            if (HasUpBound(key)) slacks.SetUpI(t, up);
            ++t;
        }
        return slacks;
    }
    TVO_CATCH
}

// The matrix is built in the caller's object: a copy of a Matrix does not carry its change cache,
// so a copied result would refuse every later Api call.
Matrix BranchCut::GetRootCutMatrix() {
    Matrix cuts(*tools_, MemStatMatrix);
    TVO_TRY {
        if (!rootCuts_->empty()) {
            const int n = numVars_;
            cuts.SetGapFactor(0.1);
            cuts.SetGrowthFactor(0.1);
            cuts.ApiAppendEmptyCons(static_cast<int>(rootCuts_->size()));
            cuts.ApiAppendEmptyVars(n);
            MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
            TvoVector<int> idx(MemStl<int>(&alloc, MemStatMipCuts));
            TvoVector<double> val(MemStl<double>(&alloc, MemStatMipCuts));
            idx.assign(static_cast<std::size_t>(n), 0);
            val.assign(static_cast<std::size_t>(n), 0.0);
            int t = 0;
            for (const auto& cut : *rootCuts_) {
                CutPool& pool = cut.second ? *cutPoolA_ : *cutPoolB_;
                char key = 0;
                double lo = 0.0;
                double up = 0.0;
                int nz = 0;
                pool.GetCutI(RootCutIdx(*cutPoolA_, *cutPoolB_, cut.first, cut.second), key, lo, up, nz,
                             idx.data(), val.data(), n);
                cuts.ApiSetConI(t, nz, idx.data(), val.data());
                ++t;
            }
            cuts.ApiApplyCache();
        }
    }
    TVO_CATCH
    return cuts;
}

}  // namespace tvo
