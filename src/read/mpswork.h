// Work storage of the MPS section readers: name pools and vectors charged to the model's
// counting allocator.
#ifndef TVO_READ_MPSWORK_H
#define TVO_READ_MPSWORK_H

#include <cstddef>
#include <cwchar>
#include <string>
#include <vector>

#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "names/nametext.h"
#include "tools/tools.h"

namespace tvo {

// An empty vector charged to statistics class stat of the context's memory manager.
template <class T>
TvoVector<T> MpsWorkVector(Tools& tools, MemStatTypes stat) {
    return TvoVector<T>(MemStl<T>(&tools.GetMem()->GetMemAlloc(), stat));
}

// The names of one section by item number, in one block of NUL-closed texts: the block grows
// as names come instead of one allocation per name.
class MpsNamePool {
public:
    MpsNamePool(Tools& tools, MemStatTypes stat)
        : text_(MpsWorkVector<wchar_t>(tools, stat)), starts_(MpsWorkVector<std::size_t>(tools, stat)) {}

    void Add(const wchar_t* name) {
        starts_.push_back(text_.size());
        text_.insert(text_.end(), name, name + std::wcslen(name) + 1);
    }
    const wchar_t* Get(std::size_t i) const { return text_.data() + starts_[i]; }

private:
    TvoVector<wchar_t> text_;
    TvoVector<std::size_t> starts_;
};

}  // namespace tvo

#endif  // TVO_READ_MPSWORK_H
