// Allocation helpers of the LU factorization: every array of the factor and its parts is charged
// to the statistic class of the LU factor.
#ifndef TVO_SIMPLEX_LU_LUMEM_H
#define TVO_SIMPLEX_LU_LUMEM_H

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

inline MemAlloc& LuMemAlloc(Tools* tools) {
    return tools->GetMem()->GetMemAlloc();
}

// n uninitialised elements; null for n = 0.
template <class T>
T* LuAlloc(Tools* tools, long long n, const char* file, int line) {
    if (n < 0) TVO_THROW(TvoRetPosBug);
    return LuMemAlloc(tools).template AllocCWay<T>(static_cast<unsigned long>(n), file, line,
                                                   MemStatLuFactor);
}

// n zero-filled elements; null for n = 0.
template <class T>
T* LuAllocZero(Tools* tools, long long n, const char* file, int line) {
    if (n < 0) TVO_THROW(TvoRetPosBug);
    return LuMemAlloc(tools).template AllocZero<T>(static_cast<unsigned long>(n), file, line,
                                                   MemStatLuFactor);
}

// n value-initialised (constructed) elements; null for n = 0.
template <class T>
T* LuAllocObj(Tools* tools, long long n, const char* file, int line) {
    if (n < 0) TVO_THROW(TvoRetPosBug);
    return LuMemAlloc(tools).template Alloc<T>(static_cast<unsigned long>(n), file, line, MemStatLuFactor);
}

// The array resized from oldn to newn elements, contents kept, new elements zero.
template <class T>
T* LuRealloc(Tools* tools, T* p, long long oldn, long long newn, const char* file, int line) {
    if (oldn < 0 || newn < 0) TVO_THROW(TvoRetPosBug);
    return LuMemAlloc(tools).ReAllocCWay(p, static_cast<unsigned long>(oldn),
                                         static_cast<unsigned long>(newn), file, line, MemStatLuFactor);
}

// Gives back an array of LuAlloc, LuAllocZero or LuRealloc and nulls the pointer.
template <class T>
void LuFree(Tools* tools, T*& p, const char* file, int line) {
    T* q = p;
    p = nullptr;
    if (q != nullptr) LuMemAlloc(tools).DeAllocCWay(q, file, line, MemStatLuFactor);
}

// Destroys the elements of an array of LuAllocObj, gives it back and nulls the pointer.
template <class T>
void LuFreeObj(Tools* tools, T*& p, const char* file, int line) {
    T* q = p;
    p = nullptr;
    if (q != nullptr) LuMemAlloc(tools).DeAlloc(q, file, line, MemStatLuFactor);
}

// A pooled work vector of the row kind must hold at least m entries; a shorter one would be
// written past its end.
inline void LuCheckRowPool(Tools* tools, int m) {
    if (m > 0 && tools->GetMem()->GetSize(0) < static_cast<unsigned long>(m)) TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUMEM_H
