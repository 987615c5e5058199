// The written-index set shared by the logic store's lists.
#ifndef TVO_MIP_FILLEDITEMS_H
#define TVO_MIP_FILLEDITEMS_H

#include "memmanager/memstl.h"

namespace tvo {

class Tools;

// The indices of a store whose lists were written since the last clear, each once, so that
// clearing and appending visit only those. Both tables are sized once for the whole index
// space: noting an index never allocates.
class FilledItems {
public:
    FilledItems(Tools* tools, int size);
    void Note(int i) {
        if (listed_[i]) return;
        listed_[i] = 1;
        items_.push_back(i);
    }
    void Reset() {
        for (int i : items_) listed_[i] = 0;
        items_.clear();
    }
    const TvoVector<int>& Items() const { return items_; }

private:
    TvoVector<int> items_;
    TvoVector<char> listed_;
};

}  // namespace tvo

#endif  // TVO_MIP_FILLEDITEMS_H
