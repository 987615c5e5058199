// The information items of a whole MIP solve and the seconds of its timed activities.
#include <cfloat>

#include "logging/log.h"
#include "mip/mip.h"
#include "mip/mipinfotables.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/info.h"

namespace tvo {

// Reads two items from the log's running clocks and the others from timeSlots_. Those others
// ignore withOffsets, and an item with no slot throws.
double Mip::StatGetTime(TvoInfoDb item, bool withOffsets) const {
    TVO_TRY {
        if (item == TvoInfoDbMipTime) return log_->GetTime(item) + (withOffsets ? mipTimeOffset_ : 0.0);
        if (item == TvoInfoDbMipBranchCutTime)
            return log_->GetTime(item) + (withOffsets ? branchCutTimeOffset_ : 0.0);
        const int slot = mipinfo::TimeSlotOf(item);
        if (slot < 0) TVO_THROW(TvoRetPosBug);
        return timeSlots_[static_cast<std::size_t>(slot)];
    }
    TVO_CATCH
}

// The presolve polls this through the test set in OptimizeReformulated. The MIP clock counts its
// offset while the optimizer clock has none; a time exactly equal to its limit does not count as
// used up.
bool Mip::TimeLimitUsedUp() const {
    return StatGetTime(TvoInfoDbMipTime, true) > dbParams_.GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur) ||
           log_->GetTime(TvoInfoDbOptTime) > dbParams_.GetElem(TvoPrmDbOptTimeLimit).Get(ParamCur);
}

// Runs after a successful solve and also from the failure handler in Optimize. It must follow
// CheckPostsolvedPool, which can replace the incumbent read here.
void Mip::UpdateInfo() {
    Info<long long>& ii = *intInfo_;
    Info<double>& di = *dbInfo_;
    const bool max = intParams_.GetElem(TvoPrmIntObjSense).Get(1) == TvoObjSenseMax;
    const double s = statDb_[BranchCutStatDbObjScale];
    // Internal values are minimized and scaled: when maximizing with s = 2, an internal -10
    // becomes 5. Subtracting from 0.0 keeps a zero from turning into -0.
    const auto user = [max, s](double internal) { return (max ? 0.0 - internal : internal) / s; };

    for (const mipinfo::IntItemSlot& p : mipinfo::kMipIntItems)
        ii.Item(p.item).Value() = statInt_[static_cast<std::size_t>(p.slot)];
    const int poolSize = solPool_->GetSize();
    ii.Item(TvoInfoIntMipNumSolInPool).Value() = poolSize;
    // Entry 0 is the pool's best solution, so an empty pool must not be asked for it.
    ii.Item(TvoInfoIntMipIntBestFound).Value() = poolSize == 0 ? 0 : solPool_->GetFoundMethod(0);

    di.Item(TvoInfoDbMipRootInitialSumInf).Value() = statDb_[BranchCutStatDbRootInitialSumInf];
    di.Item(TvoInfoDbMipRootFinalSumInf).Value() = statDb_[BranchCutStatDbRootFinalSumInf];
    di.Item(TvoInfoDbMipRootInitialBound).Value() = user(statDb_[BranchCutStatDbRootInitialBound]);
    di.Item(TvoInfoDbMipRootFinalBound).Value() = user(statDb_[BranchCutStatDbRootFinalBound]);
    for (const mipinfo::TimeItemSlot& t : mipinfo::kTimeItemSlots)
        di.Item(t.item).Value() = StatGetTime(t.item, true);
    // Without a solution, the objective is the worst value for the sense, written directly because
    // DBL_MAX divided by a scale below 1 would overflow.
    if (statInt_[BranchCutStatIntNumSol] < 1) {
        di.Item(TvoInfoDbMipGapAbs).Value() = DBL_MAX;
        di.Item(TvoInfoDbMipGapRel).Value() = DBL_MAX;
        di.Item(TvoInfoDbMipBoundInt).Value() = max ? -DBL_MAX : DBL_MAX;
    } else {
        di.Item(TvoInfoDbMipBoundInt).Value() = user(statDb_[BranchCutStatDbIncumbent]);
        // From the incumbent and bound as they stand: a restart or the verdict check can move the
        // bound after the search stored its gaps.
        const double u = statDb_[BranchCutStatDbIncumbent], l = statDb_[BranchCutStatDbBound];
        // Only the absolute gap carries the objective's scale, so only it is divided by s.
        di.Item(TvoInfoDbMipGapAbs).Value() = SearchGap(BranchCutStatDbGapAbs, u, l) / s;
        di.Item(TvoInfoDbMipGapRel).Value() = SearchGap(BranchCutStatDbGapRel, u, l);
    }
    // Reported with or without a solution.
    di.Item(TvoInfoDbMipBoundLP).Value() = user(statDb_[BranchCutStatDbBound]);
}

}  // namespace tvo
