// The driver's statistic slots: integer counters (with the carried totals of earlier runs),
// bounds and gaps, time slots and the seconds of the MIP time items.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "logging/log.h"
#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
#include "mip/mipinfotables.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tree/tree.h"

namespace tvo {

namespace {

std::size_t Slot(int item) {
    TVO_DEBUG_ASSERT(item >= 0 && item < BranchCutStatIntCount);
    return static_cast<std::size_t>(item);
}

// Whether an integer slot is read from the tree or the pool (the cases of ReadStatInt) instead of
// being stored.
constexpr bool IsReadSlot(int slot) {
    // The range test relies on the enum order: a slot declared between these two counts as read
    // live and then needs its own case in ReadStatInt, or the default branch returns the stored
    // value.
    return (slot >= BranchCutStatIntNodes && slot <= BranchCutStatIntTreeCurMaxDepth) ||
           slot == BranchCutStatIntNumSolInPool;
}

template <bool kRead>
constexpr std::size_t CountIntItems() {
    // Counted in a separate pass because the array size in SplitIntItems must be a constant
    // expression; both use the same test, so the array is filled exactly.
    std::size_t n = 0;
    for (const mipinfo::IntItemSlot& p : mipinfo::kMipIntItems) n += IsReadSlot(p.slot) == kRead ? 1 : 0;
    return n;
}

// The items of kMipIntItems whose slots are read (kRead) or stored, in table order: the stored
// ones are written without the reader's dispatch.
template <bool kRead>
constexpr std::array<mipinfo::IntItemSlot, CountIntItems<kRead>()> SplitIntItems() {
    std::array<mipinfo::IntItemSlot, CountIntItems<kRead>()> out{};
    std::size_t n = 0;
    for (const mipinfo::IntItemSlot& p : mipinfo::kMipIntItems)
        if (IsReadSlot(p.slot) == kRead) out[n++] = p;
    return out;
}

constexpr auto kReadIntItems = SplitIntItems<true>();
constexpr auto kStoredIntItems = SplitIntItems<false>();
// Fails the build if an item is lost or doubled by the split, since SetUpIntInfoSlots relies on
// the two groups covering the whole table.
static_assert(kReadIntItems.size() + kStoredIntItems.size() == std::size(mipinfo::kMipIntItems));

}  // namespace

// For a slot that ReadStatInt takes from the tree or the pool, the value is stored but later reads
// do not return it.
void BranchCut::StatSetInt(int item, long long value) {
    statInt_[Slot(item)] = value;
}

// The carried total of earlier runs is added only in the default branch; for tree and pool slots
// withPrev has no effect.
inline long long BranchCut::ReadStatInt(BranchCutStatItemInt item, bool withPrev) {
    switch (item) {
        case BranchCutStatIntNodes:
            return tree_->GetNumNodes();
        case BranchCutStatIntNodesLeaf:
            return tree_->GetNumLeaves();
        case BranchCutStatIntDownNodes:
            return tree_->GetNumDownNodes();
        case BranchCutStatIntUpNodes:
            return tree_->GetNumUpNodes();
        case BranchCutStatIntDownLeaves:
            return tree_->GetNumDownLeaves();
        case BranchCutStatIntUpLeaves:
            return tree_->GetNumUpLeaves();
        // Leaves are the nodes not yet counted as solved: with 7 nodes created and 4 leaves, 3 are
        // solved.
        case BranchCutStatIntNodesSolved:
            return tree_->GetNumNodesCreated() - tree_->GetNumLeaves();
        case BranchCutStatIntMaxNumNodes:
            return tree_->GetMaxNumNodes();
        case BranchCutStatIntTreeMaxDepth:
            return tree_->GetMaxDepth();
        case BranchCutStatIntTreeCurMaxDepth:
            return tree_->GetCurMaxDepth();
        case BranchCutStatIntNumSolInPool:
            return static_cast<long long>(solPool_->GetSize());
        default:
            return statInt_[Slot(item)] + (withPrev ? statIntPrev_[Slot(item)] : 0);
    }
}

void BranchCut::StatAddInt(int item, long long delta) {
    // The tree and pool slots are read live; the sum is stored all the same.
    statInt_[Slot(item)] = ReadStatInt(static_cast<BranchCutStatItemInt>(item), false) + delta;
}

long long BranchCut::StatGetInt(BranchCutStatItemInt item, bool withPrev) {
    return ReadStatInt(item, withPrev);
}

// The results are placed by item number, not by k: items {4, 1} fill entries 4 and 1 and leave the
// others untouched, so both output arrays must reach the largest item. The carried totals come
// back separately and are not added in.
void BranchCut::StatGetInts(int n, const int* slots, const int* items, long long* values, long long* prevs) {
    for (int k = 0; k < n; ++k) {
        const auto item = static_cast<std::size_t>(items[k]);
        values[item] = ReadStatInt(static_cast<BranchCutStatItemInt>(slots[k]), false);
        prevs[item] = statIntPrev_[Slot(slots[k])];
    }
}

void BranchCut::SetUpIntInfoSlots(Info<long long>& intInfo) {
    // The table names each item once, so the two groups may be written one after the other.
    for (const mipinfo::IntItemSlot& p : kStoredIntItems)
        intInfo.Item(p.item).Value() = statInt_[Slot(p.slot)] + (p.withPrev ? statIntPrev_[Slot(p.slot)] : 0);
    for (const mipinfo::IntItemSlot& p : kReadIntItems)
        intInfo.Item(p.item).Value() = ReadStatInt(static_cast<BranchCutStatItemInt>(p.slot), p.withPrev);
}

// The deltas are applied in order, so a stored slot listed twice gains both; a live slot starts
// from the tree or pool value each time and keeps only the last sum.
void BranchCut::StatAddInts(int n, const int* slots, const long long* deltas) {
    for (int k = 0; k < n; ++k)
        statInt_[Slot(slots[k])] =
            ReadStatInt(static_cast<BranchCutStatItemInt>(slots[k]), false) + deltas[k];
}

long long BranchCut::StatGetPrevInt(int item) const {
    return statIntPrev_[Slot(item)];
}

void BranchCut::StatSetPrevInt(int item, long long value) {
    statIntPrev_[Slot(item)] = value;
}

// Domain propagation holds its own copy of these two bounds, so they must be changed through here;
// a direct write to statDb_ would leave it pruning with the old value.
void BranchCut::StatSetDb(int item, double value) {
    statDb_[Slot(item)] = value;
    if (item == BranchCutStatDbIncumbent) domainPropagation_->SetCutOff(value);
    if (item == BranchCutStatDbCutOffUser) domainPropagation_->SetCutOffUser(value);
}

double SearchGap(BranchCutStatItemDb item, double incumbent, double bound) {
    // DBL_MAX stands for a missing value; without this test the difference would look like a real
    // gap.
    if (incumbent == DBL_MAX || bound == DBL_MAX) return DBL_MAX;
    const double gap = std::max(0.0, incumbent - bound);
    if (item == BranchCutStatDbGapAbs) return gap;
    // In percent of the larger magnitude: incumbent 110 and bound 100 give 10 * 100 / 110, about
    // 9.09. The floor of 1e-6 avoids a division by zero when both are 0.
    return gap * 100.0 / std::max(1e-6, std::max(std::fabs(incumbent), std::fabs(bound)));
}

// Gaps are computed afresh from incumbent and bound, so whatever is stored in the gap slots is
// ignored.
double BranchCut::StatGetDb(BranchCutStatItemDb item) {
    const double u = statDb_[BranchCutStatDbIncumbent];
    switch (item) {
        case BranchCutStatDbGapAbs:
        case BranchCutStatDbGapRel:
            return SearchGap(item, u, statDb_[BranchCutStatDbBound]);
        // The tightest applicable limit wins: user cutoff 50, incumbent 42 and propagation cutoff
        // 41 give 41 if all objective variables are integer, otherwise 42. The result is also
        // written to its slot, so this read changes state.
        case BranchCutStatDbCutOff: {
            double cutoff = std::min(statDb_[BranchCutStatDbCutOffUser], u);
            if (domainPropagation_->AllObjVarsInteger())
                cutoff = std::min(cutoff, domainPropagation_->GetCutOff());
            statDb_[BranchCutStatDbCutOff] = cutoff;
            return cutoff;
        }
        default:
            return statDb_[Slot(item)];
    }
}

double BranchCut::StatGetTimeSlot(int item, bool withPrev) const {
    return timeSlots_[Slot(item)] + (withPrev ? timeSlotsPrev_[Slot(item)] : 0.0);
}

void BranchCut::StatSetTimeSlot(int item, double seconds) {
    timeSlots_[Slot(item)] = seconds;
}

void BranchCut::StatSetPrevTimeSlot(int item, double seconds) {
    timeSlotsPrev_[Slot(item)] = seconds;
}

void BranchCut::StatAddTimeSlot(int item, double seconds) {
    timeSlots_[Slot(item)] += seconds;
}

void BranchCut::SetTimeOffset(bool mip, double seconds) {
    (mip ? mipTimeOffset_ : branchCutTimeOffset_) = seconds;
}

double BranchCut::GetTimeOffset(bool mip) const {
    return mip ? mipTimeOffset_ : branchCutTimeOffset_;
}

// The two overall times come from the parent log plus their own offset; other items must map to a
// time slot, and one that does not is an internal error.
double BranchCut::StatGetTime(TvoInfoDb item, bool withPrev) {
    TVO_TRY {
        if (item == TvoInfoDbMipTime) return parentLog_->GetTime(item) + (withPrev ? mipTimeOffset_ : 0.0);
        if (item == TvoInfoDbMipBranchCutTime)
            return parentLog_->GetTime(item) + (withPrev ? branchCutTimeOffset_ : 0.0);
        const int slot = mipinfo::TimeSlotOf(item);
        if (slot < 0) TVO_THROW(TvoRetPosBug);
        return StatGetTimeSlot(slot, withPrev);
    }
    TVO_CATCH
}

}  // namespace tvo
