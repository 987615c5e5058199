// The information tables of a model: Info<long long> indexed by TvoInfoInt, Info<double> by
// TvoInfoDb.
//
// Each item is a value with a flag telling whether it has been set. Item() is the one access for
// writing and reading alike and marks the item set either way; only IsSet() reads the flag
// without changing it. No index is checked. The item vector lives on the ordinary heap, outside
// the memory statistics.
#ifndef TVO_TOOLS_INFO_H
#define TVO_TOOLS_INFO_H

#include <cstddef>
#include <vector>

namespace tvo {

template <class T>
class InfoElem {
public:
    InfoElem() : set_(false), value_(0) {}

    T& Value() { return value_; }
    const T& Value() const { return value_; }
    bool IsSet() const { return set_; }

private:
    template <class U>
    friend class Info;

    bool set_;
    T value_;
};

template <class T>
class Info {
public:
    Info() : names_(nullptr) {}

    // Binds the table's enumeration name list and sizes it to the enumeration's item count:
    // longer tables are cut, shorter ones extended with unset items; kept items keep flag and value.
    void SetUp();

    InfoElem<T>& Item(std::size_t i) {
        items_[i].set_ = true;
        return items_[i];
    }

    bool IsSet(std::size_t i) const { return items_[i].set_; }
    void MarkSet(std::size_t i) { items_[i].set_ = true; }
    void MarkAllSet();
    // Every item unset with value 0.
    void Reset();
    void Swap(Info& other);
    // Takes the other table's item count, flags and values; the name list stays.
    void CopyItems(const Info& other);

    std::size_t Size() const { return items_.size(); }
    const wchar_t* const* GetNames() const { return names_; }

private:
    friend class InfoPeer;

    const wchar_t* const* names_;
    std::vector<InfoElem<T>> items_;
};

extern template class Info<long long>;
extern template class Info<double>;

}  // namespace tvo

#endif  // TVO_TOOLS_INFO_H
