// The name table of one family of items, in list mode (no index, no duplicate check) or map
// mode (hash index, duplicates refused). A table starts in list mode; the first lookup by name
// or deletion by index list moves it to map mode.
#ifndef TVO_NAMES_NAMES_H
#define TVO_NAMES_NAMES_H

#include <memory>

#include "names/nameslist.h"
#include "names/namesmap.h"

namespace tvo {

class Tools;

class Names {
public:
    explicit Names(Tools& owner);
    // Always in list mode; bound to the source's context.
    Names(const Names& src);
    ~Names();
    Names& operator=(const Names&) = delete;

    int GetSize() const;
    void HintSize(int n);
    void AddEmpty(int n);
    void AddName(const wchar_t* name);
    void ChangeName(int i, const wchar_t* name);
    const wchar_t* GetName(int i) const;
    int GetNameSize(int i, bool utf8);
    void Delete(int num);
    void DeleteFromTo(int from, int to);
    void DeleteIdx(int n, const int* idx);
    int GetIdx(const wchar_t* name);
    void SwitchToMaps();
    void SwitchToList();
    void Clear();
    // Exchanges the names; both tables end in list mode, each counted under its own context.
    void Swap(Names& other);
    // Exchanges the tables of two name tables on one context; moves no storage and cannot fail.
    void SwapSameOwner(Names& other) noexcept;

    bool IsMapMode() const { return mapMode_; }

private:
    Tools* owner_;
    bool mapMode_;
    std::unique_ptr<NamesMap> map_;
    std::unique_ptr<NamesList> list_;
};

}  // namespace tvo

#endif
