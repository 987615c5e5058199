// The statistics that make a MIP solve's reports count all its runs: a new driver seeded from the
// Mip, a finished driver harvested into it, and a nested Mip of a restart continuing the totals of
// the Mip before it.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "mip/mip.h"
#include "tools/exc.h"
#include "tools/info.h"

namespace tvo {

namespace {

// The tree as it is now (nodes and leaves held, the current depth): the latest run's tree is the
// only one left, so these are taken, never summed over runs.
bool IsTreeStateSlot(BranchCutStatItemInt item) {
    return (item >= BranchCutStatIntNodes && item <= BranchCutStatIntUpLeaves) ||
           item == BranchCutStatIntTreeCurMaxDepth;
}

}  // namespace

void Mip::RescaleObjectiveSlots(std::array<double, BranchCutStatDbCount>& slots, double toScale) {
    // Bounds, incumbent, root LP values, absolute gap and cutoffs; the sums of infeasibility and
    // the relative gap have no unit.
    static const int kObjectiveSlots[] = {
        BranchCutStatDbBound,          BranchCutStatDbIncumbent,     BranchCutStatDbRootInitialBound,
        BranchCutStatDbRootFinalBound, BranchCutStatDbRootLpObjCopy, BranchCutStatDbRootLpObj,
        BranchCutStatDbGapAbs,         BranchCutStatDbCutOffUser,    BranchCutStatDbCutOff};
    const double ratio = toScale / slots[BranchCutStatDbObjScale];
    for (int i : kObjectiveSlots) {
        double& v = slots[static_cast<std::size_t>(i)];
        // The absence markers stay what they are.
        if (std::fabs(v) != DBL_MAX) v *= ratio;
    }
    slots[BranchCutStatDbObjScale] = toScale;
}

void Mip::ReverseUpdateStats(BranchCut& driver, double objScale) {
    TVO_TRY {
        for (int i = 0; i < BranchCutStatIntCount; ++i) {
            driver.StatSetInt(i, 0);
            driver.StatSetPrevInt(i, 0);
        }
        // The earlier run's incumbent and cutoffs bound the new search only in its own units.
        std::array<double, BranchCutStatDbCount> seed = statDb_;
        RescaleObjectiveSlots(seed, objScale);
        for (int i = 0; i < BranchCutStatDbCount; ++i) driver.StatSetDb(i, seed[static_cast<std::size_t>(i)]);
        for (int i = 0; i < kBranchCutTimeSlots; ++i) {
            driver.StatSetTimeSlot(i, 0.0);
            driver.StatSetPrevTimeSlot(i, timeSlots_[static_cast<std::size_t>(i)]);
        }
        driver.StatSetInt(BranchCutStatIntSubMipLevel, statInt_[BranchCutStatIntSubMipLevel]);
        driver.StatSetPrevInt(BranchCutStatIntSubMipLevel, 0);
        // The driver's clocks already count the time since they started: its offsets carry only
        // what they missed, so that its totals go on from this Mip's.
        driver.SetTimeOffset(false, StatGetTime(TvoInfoDbMipBranchCutTime, true) -
                                        driver.StatGetTime(TvoInfoDbMipBranchCutTime, false));
        driver.SetTimeOffset(
            true, StatGetTime(TvoInfoDbMipTime, true) - driver.StatGetTime(TvoInfoDbMipTime, false));
    }
    TVO_CATCH
}

void Mip::UpdateStats(BranchCut& driver) {
    TVO_TRY {
        for (int i = 0; i < BranchCutStatIntCount; ++i) {
            const BranchCutStatItemInt item = static_cast<BranchCutStatItemInt>(i);
            long long& slot = statInt_[static_cast<std::size_t>(i)];
            if (item == BranchCutStatIntSubMipLevel || IsTreeStateSlot(item)) {
                slot = driver.StatGetInt(item, false);
            } else if (item == BranchCutStatIntMaxNumNodes || item == BranchCutStatIntTreeMaxDepth) {
                slot = std::max(slot, driver.StatGetInt(item, false));
            } else if (item != BranchCutStatIntNumSolInPool) {
                // Every reader of slot 76 takes the pool's current size.
                slot += driver.StatGetInt(item, false);
            }
        }
        for (int i = 0; i < BranchCutStatDbCount; ++i)
            statDb_[static_cast<std::size_t>(i)] = driver.StatGetDb(static_cast<BranchCutStatItemDb>(i));
        for (int i = 0; i < kBranchCutTimeSlots; ++i)
            timeSlots_[static_cast<std::size_t>(i)] += driver.StatGetTimeSlot(i, false);
    }
    TVO_CATCH
}

void Mip::CopyBranchInfo(BranchCut& driver) {
    TVO_TRY {
        pseudoCost_.UpdatePseudoCostIdx(driver.GetPseudoCost(), nullptr);
        inference_.UpdateInferenceIdx(driver.GetInference(), nullptr);
        branchLog_.UpdateBranchLogIdx(driver.GetBranchLog(), nullptr);
    }
    TVO_CATCH
}

void Mip::UpdateInfoFromRestart(Mip& previous) {
    TVO_TRY {
        // The shared table still holds the previous run's node count.
        const long long nodes = intInfo_->Item(TvoInfoIntMipNodes).Value();
        for (std::size_t i = 0; i < statInt_.size(); ++i)
            if (i != BranchCutStatIntNumSolInPool) statInt_[i] += previous.statInt_[i];
        auto takePrevious = [&](int first, int last) {
            for (int i = first; i <= last; ++i)
                statInt_[static_cast<std::size_t>(i)] = previous.statInt_[static_cast<std::size_t>(i)];
        };
        takePrevious(0, 1);
        takePrevious(BranchCutStatIntSubMipLevel, BranchCutStatIntSubMipLevel);
        if (nodes >= 2) {
            // The root slots of a search that went past its root are that root's, not sums.
            takePrevious(2, 5);
            takePrevious(7, 24);
        } else {
            takePrevious(BranchCutStatIntRootInitialNumInf, BranchCutStatIntRootInitialNumInf);
        }
        statDb_ = previous.statDb_;
        for (std::size_t i = 0; i < timeSlots_.size(); ++i) timeSlots_[i] += previous.timeSlots_[i];
        mipTimeOffset_ = previous.StatGetTime(TvoInfoDbMipTime, true);
        branchCutTimeOffset_ = previous.StatGetTime(TvoInfoDbMipBranchCutTime, true);
        UpdateInfo();
    }
    TVO_CATCH
}

}  // namespace tvo
