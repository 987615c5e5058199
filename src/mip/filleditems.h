// The written-index set shared by the logic store's lists.
#ifndef TVO_MIP_FILLEDITEMS_H
#define TVO_MIP_FILLEDITEMS_H

#include <cstddef>

#include "memmanager/memstl.h"

namespace tvo {

class Tools;

// The indices of a store whose lists were written since the last clear, each once, so that
// clearing and appending visit only those. The tables are sized for the whole index space at the
// first note, so a store that is never written (many are) takes no memory for them, and noting
// allocates nothing after that. A store that must not fail halfway calls Ready before it changes.
class FilledItems {
public:
    FilledItems(Tools* tools, int size);
    void Ready() {
        if (listed_.size() != size_) Size();
    }
    void Note(int i) {
        Ready();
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
    void Size();

    std::size_t size_;
    TvoVector<int> items_;
    TvoVector<char> listed_;
};

}  // namespace tvo

#endif  // TVO_MIP_FILLEDITEMS_H
