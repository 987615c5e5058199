// Tentative local fixings in the cover graph: recorded instead of counted while a caller tries
// bounds it takes back, and dropped at the end when they cancel and nothing can tell them apart
// from their absence.

#include "mip/covers.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

void CoverGraph::BeginTentative() {
    TVO_TRY {
        if (deferLocal_) TVO_THROW(TvoRetPosBug);
        deferLocal_ = true;
    }
    TVO_CATCH
}

void CoverGraph::EndTentative() {
    TVO_TRY {
        deferLocal_ = false;
        if (tentative_.empty()) return;
        // The permanent fixings recorded before the first local one would have been applied by
        // it: the covers are judged as they stand after them.
        if (!pending_.empty()) ApplyPending();
        // Telling the record's absence apart costs a look at every cover: a record that meets
        // fewer covers is applied instead.
        if (ReplayIsCheaper()) {
            ApplyTentative();
            return;
        }
        if (TentativeCancels() && SetsFollowCounts()) {
            tentative_.clear();
            return;
        }
        ApplyTentative();
    }
    TVO_CATCH
}

void CoverGraph::ApplyTentative() {
    TVO_TRY {
        replay_.swap(tentative_);
        tentative_.clear();
        // However the replay ends, the record is gone and the scratch is empty.
        struct Done {
            TvoVector<TentativeFix>& replay;
            ~Done() { replay.clear(); }
        } done{replay_};
        const bool deferring = deferLocal_;
        deferLocal_ = false;
        try {
            // A value of the class stands for the one recorded: the count reads nothing else.
            static constexpr double kClassValue[3] = {0.0, 1.0, 0.5};
            for (const TentativeFix& f : replay_) CountFix(f.Idx(), kClassValue[f.ValueClass()], f.Delta());
        } catch (...) {
            deferLocal_ = deferring;
            throw;
        }
        deferLocal_ = deferring;
    }
    TVO_CATCH
}

bool CoverGraph::ReplayIsCheaper() const {
    const std::size_t covers = static_cast<std::size_t>(numCovers_);
    if (tentative_.size() >= covers) return false;
    std::size_t visits = 0;
    for (const TentativeFix& f : tentative_) {
        const std::size_t idx = static_cast<std::size_t>(f.Idx());
        visits += posLists_[idx].size() + negLists_[idx].size();
        if (visits >= covers) return false;
    }
    return true;
}

bool CoverGraph::TentativeCancels() {
    // A fixing counts a member at zero or at one by its direction and whether the value is
    // exactly 0, exactly 1 or neither: per index these three classes must each add up to 0.
    const std::size_t size = static_cast<std::size_t>(dimension_) * 3;
    if (netFix_.size() < size) netFix_.assign(size, 0);
    auto slot = [](const TentativeFix& f) {
        return static_cast<std::size_t>(f.Idx()) * 3 + static_cast<std::size_t>(f.ValueClass());
    };
    for (const TentativeFix& f : tentative_) netFix_[slot(f)] += f.Delta();
    // A slot's first record reads its whole sum and clears it: the later ones of the slot read
    // the zero left, which changes nothing, and every slot ends at zero again.
    bool cancels = true;
    for (const TentativeFix& f : tentative_) {
        int& net = netFix_[slot(f)];
        cancels = cancels && net == 0;
        net = 0;
    }
    return cancels;
}

bool CoverGraph::SetsFollowCounts() const {
    // Counts that end where they began leave a cover's set entries as they were, unless a
    // passing change of its state rewrote entries that disagreed with it: with no such cover
    // the fixings one at a time leave the sets unchanged.
    std::size_t tight = 0;
    std::size_t violated = 0;
    for (const Cover* c : covers_) {
        if (c == nullptr) continue;
        if (c->IsTight()) {
            if (fixList_.count(c->hash_) == 0) return false;
            ++tight;
        } else if (c->IsViolated()) {
            if (infList_.count(c->hash_) == 0) return false;
            ++violated;
        }
    }
    return fixList_.size() == tight && infList_.size() == violated;
}

}  // namespace tvo
