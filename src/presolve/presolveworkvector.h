// Work vectors of the presolve reductions: counted by the context's allocator under the presolve's
// memory class, so that the memory statistics show them while a reduction runs.
#ifndef TVO_PRESOLVE_PRESOLVEWORKVECTOR_H
#define TVO_PRESOLVE_PRESOLVEWORKVECTOR_H

#include <cstddef>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "tools/tools.h"

namespace tvo {

// n copies of value (none by default).
template <class T>
TvoVector<T> PresolveWorkVector(Tools& tools, std::size_t n = 0, const T& value = T()) {
    TvoVector<T> v(MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve));
    v.assign(n, value);
    return v;
}

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEWORKVECTOR_H
