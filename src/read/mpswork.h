// Work storage of the MPS section readers: name lists and vectors charged to the model's
// counting allocator.
#ifndef TVO_READ_MPSWORK_H
#define TVO_READ_MPSWORK_H

#include <string>
#include <vector>

#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "tools/tools.h"

namespace tvo {

typedef std::basic_string<wchar_t, std::char_traits<wchar_t>, MemStl<wchar_t>> MpsName;
typedef std::vector<MpsName, MemStl<MpsName>> MpsNameList;

// An empty vector charged to statistics class stat of the context's memory manager.
template <class T>
TvoVector<T> MpsWorkVector(Tools& tools, MemStatTypes stat) {
    return TvoVector<T>(MemStl<T>(&tools.GetMem()->GetMemAlloc(), stat));
}

// Resizes a name list; new names are empty and charged like the list.
inline void MpsResizeNames(MpsNameList& list, std::size_t n) {
    list.resize(n, MpsName(MemStl<wchar_t>(list.get_allocator())));
}

}  // namespace tvo

#endif  // TVO_READ_MPSWORK_H
