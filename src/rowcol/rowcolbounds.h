// The types, bound keys and bounds of a table's items, copied from it: what the search keeps of a
// node's start data, or of the local data a trial puts back, without the objective, weights, item
// records and key lists that a copy of the whole table carries. The storage stays across copies.
#ifndef TVO_ROWCOL_ROWCOLBOUNDS_H
#define TVO_ROWCOL_ROWCOLBOUNDS_H

#include <cstddef>

#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "memmanager/memstl.h"
#include "rowcol/rowcoldata.h"
#include "tools/tools.h"

namespace tvo {

class RowColBounds {
public:
    RowColBounds(Tools& tools, MemStatTypes stat)
        : types_(Alloc<char>(tools, stat)),
          keys_(Alloc<char>(tools, stat)),
          los_(Alloc<double>(tools, stat)),
          ups_(Alloc<double>(tools, stat)) {}

    // The items of src, all of them.
    void Assign(const RowColData& src) {
        const std::size_t n = static_cast<std::size_t>(src.GetSize());
        Copy(types_, src.GetTypes(), n);
        Copy(keys_, src.GetKeys(), n);
        Copy(los_, src.GetLos(), n);
        Copy(ups_, src.GetUps(), n);
    }

    // No items; the storage stays.
    void Clear() {
        types_.clear();
        keys_.clear();
        los_.clear();
        ups_.clear();
    }

    // The accessors of RowColData: null for an empty copy.
    int GetSize() const { return static_cast<int>(keys_.size()); }
    const char* GetTypes() const { return Data(types_); }
    const char* GetKeys() const { return Data(keys_); }
    const double* GetLos() const { return Data(los_); }
    const double* GetUps() const { return Data(ups_); }

private:
    template <class T>
    static MemStl<T> Alloc(Tools& tools, MemStatTypes stat) {
        return MemStl<T>(&tools.GetMem()->GetMemAlloc(), stat);
    }
    template <class T>
    static void Copy(TvoVector<T>& dst, const T* src, std::size_t n) {
        if (n == 0)
            dst.clear();
        else
            dst.assign(src, src + n);
    }
    template <class T>
    static const T* Data(const TvoVector<T>& v) {
        return v.empty() ? nullptr : v.data();
    }

    TvoVector<char> types_;
    TvoVector<char> keys_;
    TvoVector<double> los_;
    TvoVector<double> ups_;
};

}  // namespace tvo

#endif  // TVO_ROWCOL_ROWCOLBOUNDS_H
