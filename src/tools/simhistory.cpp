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
        const SimCmd& oldest = records_.front();
        for (int i = 0; i < SimCmdPseudoEnd; ++i) {
            if (oldest.everSet_[i]) --periodCount_[i];
        }
    }
    records_.push_back(c);
    if (addedSinceReset_ < Size()) ++addedSinceReset_;
}

void SimHistory::Reset(bool all) {
    for (auto it = records_.end() - addedSinceReset_; it != records_.end(); ++it) it->Clear();
    addedSinceReset_ = 0;
    for (int i = 0; i < SimCmdPseudoEnd; ++i) {
        periodCount_[i] = 0;
        lastSet_[i] = -1;
        lastUnset_[i] = -1;
        if (all) totalCount_[i] = 0;
    }
}

}  // namespace tvo
