// The information items of one branch-and-cut run and the solution status at its end.
#include <cfloat>
#include <cstddef>

#include "mip/branchcut.h"
#include "mip/mipinfotables.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tree/node.h"
#include "tree/tree.h"

namespace tvo {

namespace {

// Each time item appears once in the table, so the slot of its entry is the one StatGetTime
// finds for it.
constexpr bool TimeItemsDistinct() {
    // The number of entries, taken from the table itself, so it follows when entries are added.
    const std::size_t n = sizeof(mipinfo::kTimeItemSlots) / sizeof(mipinfo::kTimeItemSlots[0]);
    // Compares each pair once, b starting after a; the quadratic cost falls on the compiler alone.
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b)
            if (mipinfo::kTimeItemSlots[a].item == mipinfo::kTimeItemSlots[b].item) return false;
    return true;
}
// A duplicate stops the build instead of letting the table and StatGetTime disagree about a slot.
static_assert(TimeItemsDistinct(), "a time item listed twice");

}  // namespace

// The method that found the best solution, at pool index 0. It needs both a counted and a pooled
// solution and throws otherwise; SetUpInfoItems calls it only when the pool count is at least 1.
SolFound BranchCut::StatGetUpperBoundMethod() {
    TVO_TRY {
        if (statInt_[BranchCutStatIntNumSol] < 1 || solPool_->GetSize() < 1) TVO_THROW(TvoRetPosBug);
        return solPool_->GetFoundMethod(0);
    }
    TVO_CATCH
}

// Fills the driver's own items or a worker's, from the driver's statistics. Internal objectives
// are minimized and scaled, so user turns them back: maximizing with scale 2, an internal -30
// becomes 15. Subtracting from 0.0 also keeps a zero from turning into -0.0.
void BranchCut::SetUpInfoItems(Info<long long>& intInfo, Info<double>& dbInfo) {
    TVO_TRY {
        const bool max = intParams_.GetElem(TvoPrmIntObjSense).Get(1) == TvoObjSenseMax;
        const double s = statDb_[BranchCutStatDbObjScale];
        const auto user = [max, s](double internal) { return (max ? 0.0 - internal : internal) / s; };

        SetUpIntInfoSlots(intInfo);
        const long long inPool = StatGetInt(BranchCutStatIntNumSolInPool, false);
        intInfo.Item(TvoInfoIntMipNumSolInPool).Value() = inPool;
        intInfo.Item(TvoInfoIntMipIntBestFound).Value() = inPool >= 1 ? StatGetUpperBoundMethod() : 0;

        dbInfo.Item(TvoInfoDbMipRootInitialSumInf).Value() = statDb_[BranchCutStatDbRootInitialSumInf];
        dbInfo.Item(TvoInfoDbMipRootFinalSumInf).Value() = statDb_[BranchCutStatDbRootFinalSumInf];
        dbInfo.Item(TvoInfoDbMipRootInitialBound).Value() = user(statDb_[BranchCutStatDbRootInitialBound]);
        dbInfo.Item(TvoInfoDbMipRootFinalBound).Value() = user(statDb_[BranchCutStatDbRootFinalBound]);
        // A slot-backed item reads its slot straight from the table, without StatGetTime's search
        // for it; the clocks go through StatGetTime.
        for (const mipinfo::TimeItemSlot& t : mipinfo::kTimeItemSlots)
            dbInfo.Item(t.item).Value() =
                t.slot < 0 ? StatGetTime(t.item, true) : StatGetTimeSlot(t.slot, true);

        intInfo.Item(TvoInfoIntMipSolSta).Value() = 0;
        if (statInt_[BranchCutStatIntNumSol] < 1) {
            intInfo.Item(TvoInfoIntMipIntFeas).Value() = 0;
            intInfo.Item(TvoInfoIntMipSolSta).Value() = 0;
            // With no solution both gaps are as wide as a double allows, so no gap tolerance can
            // be met by accident.
            dbInfo.Item(TvoInfoDbMipGapAbs).Value() = DBL_MAX;
            dbInfo.Item(TvoInfoDbMipGapRel).Value() = DBL_MAX;
            // The worst value in the user's sense, written directly: it is a marker and must not
            // be scaled.
            dbInfo.Item(TvoInfoDbMipBoundInt).Value() = max ? -DBL_MAX : DBL_MAX;
        } else {
            intInfo.Item(TvoInfoIntMipIntFeas).Value() = 1;
            // Only a first value; SetUpSolutionStatus writes the final status after calling this
            // method.
            intInfo.Item(TvoInfoIntMipSolSta).Value() = TvoSolStatIntFeas;
            dbInfo.Item(TvoInfoDbMipBoundInt).Value() = user(statDb_[BranchCutStatDbIncumbent]);
            // Scaled back to the user's units; the relative gap below needs no such step.
            dbInfo.Item(TvoInfoDbMipGapAbs).Value() = StatGetDb(BranchCutStatDbGapAbs) / s;
            dbInfo.Item(TvoInfoDbMipGapRel).Value() = StatGetDb(BranchCutStatDbGapRel);
        }
        dbInfo.Item(TvoInfoDbMipBoundLP).Value() = user(statDb_[BranchCutStatDbBound]);
    }
    TVO_CATCH
}

// Derives the status from the pool and from whether the root is pruned, so a caller that has
// finished the search must prune the root first. The status item is written last, because
// SetUpInfoItems resets it.
void BranchCut::SetUpSolutionStatus(bool unbounded) {
    TVO_TRY {
        SolutionPool& pool = *solPool_;
        const int size = pool.GetSize();
        const bool finished = tree_->GetRoot().IsPruned();
        TvoSolStatus status = TvoSolStatUnk;
        if (size == 0) {
            pool.SetSolStatus(TvoSolStatUnk);
            // Unboundedness goes before infeasibility: when both hold, the status is the combined
            // one. With neither, the search was merely stopped and the status stays unknown.
            if (unbounded) {
                status = TvoSolStatIntUnBndInf;
            } else if (finished) {
                status = TvoSolStatIntInf;
            }
            pool.SetSolStatus(status);
        } else {
            Sol<double>& best = pool.GetSolution(0);
            // Feasible is the least that holds for a pooled solution; it is raised to optimal
            // below only when the tree is finished.
            best.SetSolStatus(TvoSolStatIntFeas);
            pool.SetSolStatus(TvoSolStatIntFeas);
            status = TvoSolStatIntFeas;
            if (finished) {
                // The bound closes on the incumbent.
                statDb_[BranchCutStatDbBound] = statDb_[BranchCutStatDbIncumbent];
                // A pruned root leaves no open node, so nothing better than the incumbent remains
                // to be found.
                best.SetSolStatus(TvoSolStatOpt);
                pool.SetSolStatus(TvoSolStatOpt);
                status = TvoSolStatOpt;
            }
            if (size > 1) {
                // Index 0 was settled above; the other solutions are feasible and never marked
                // optimal here.
                for (int i = 1; i < size; ++i) pool.GetSolution(i).SetSolStatus(TvoSolStatIntFeas);
                if (unbounded || best.GetSolStatus() != TvoSolStatOpt) {
                    status = TvoSolStatIntFeas;
                    if (unbounded) {
                        pool.SetSolStatus(TvoSolStatIntUnBndInf);
                        status = TvoSolStatIntUnBndInf;
                    }
                }
            }
        }
        SetUpInfoItems(*intInfo_, *dbInfo_);
        intInfo_->Item(TvoInfoIntMipSolSta).Value() = status;
    }
    TVO_CATCH
}

}  // namespace tvo
