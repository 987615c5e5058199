/*
 * Sizes, resets, copies and exchanges the set-flag and value tables, with InfoTable supplying the
 * name group and item count for each value type.
 */
#include "tools/info.h"

#include <utility>

#include "interface/enums.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Left undefined in general, so SetUp compiles only for the two value types specialized below.
template <class T>
struct InfoTable;

template <>
struct InfoTable<long long> {
    static constexpr int kGroup = EnumIdxTvoInfoInt;
    static constexpr std::size_t kItems = TvoInfoIntEnd;  // 98 has no member but keeps its slot
};

template <>
struct InfoTable<double> {
    static constexpr int kGroup = EnumIdxTvoInfoDb;
    static constexpr std::size_t kItems = TvoInfoDbEnd;
};

}  // namespace

template <class T>
void Info<T>::SetUp() {
    TVO_TRY {
        names_ = EnumMemberNames[InfoTable<T>::kGroup];
        items_.resize(InfoTable<T>::kItems);
    }
    TVO_CATCH
}

template <class T>
void Info<T>::MarkAllSet() {
    TVO_TRY {
        for (InfoElem<T>& e : items_) e.set_ = true;
    }
    TVO_CATCH
}

// The item count and the name list stay, so SetUp need not run again.
template <class T>
void Info<T>::Reset() {
    TVO_TRY {
        for (InfoElem<T>& e : items_) e = InfoElem<T>();
    }
    TVO_CATCH
}

template <class T>
void Info<T>::Swap(Info& other) {
    TVO_TRY {
        std::swap(names_, other.names_);
        items_.swap(other.items_);
    }
    TVO_CATCH
}

// The self-check is needed because vector::assign must not be given iterators into the vector
// itself.
template <class T>
void Info<T>::CopyItems(const Info& other) {
    TVO_TRY {
        if (this == &other) return;
        items_.assign(other.items_.begin(), other.items_.end());
    }
    TVO_CATCH
}

template class Info<long long>;
template class Info<double>;

}  // namespace tvo
