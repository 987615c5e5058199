#include "tools/simhistory.h"

namespace tvo {

SimHistory::SimHistory() : records_(kCapacity) {
    for (int i = 0; i < SimCmdPseudoEnd; ++i) {
        lastSet_[i] = -1;
        lastUnset_[i] = -1;
        periodCount_[i] = 0;
        totalCount_[i] = 0;
    }
}

void SimHistory::Add(const SimCmd& c) {
    for (int i = 0; i < SimCmdPseudoEnd; ++i) {
        if (c.everSet_[i]) {
            ++periodCount_[i];
            ++totalCount_[i];
            lastSet_[i] = c.iteration_;
        } else {
            lastUnset_[i] = c.iteration_;
        }
    }
    if (records_.full()) {
        // The cleared records are the oldest ones: a reset clears the whole ring and later
        // records enter behind them.
        if (cleared_ > 0) {
            --cleared_;
        } else {
            const SimCmd& oldest = records_.front();
            for (int i = 0; i < SimCmdPseudoEnd; ++i) {
                if (oldest.everSet_[i]) --periodCount_[i];
            }
        }
    }
    records_.push_back(c);
}

void SimHistory::Reset(bool all) {
    // The records are read only when they leave the ring, so they are cleared by count, not
    // one by one: a solve resets the ring far more often than it fills it.
    cleared_ = static_cast<int>(records_.size());
    for (int i = 0; i < SimCmdPseudoEnd; ++i) {
        periodCount_[i] = 0;
        lastSet_[i] = -1;
        lastUnset_[i] = -1;
        if (all) totalCount_[i] = 0;
    }
}

}  // namespace tvo
