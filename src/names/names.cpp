/*
 * Keeps the names of numbered items in one of two storages, a plain list or a hash map, and sends
 * calls to the one that mapMode_ selects. The other storage stays empty, so a mode switch copies
 * the names across, clears the source and only then flips the flag. Lookup by name and deletion by
 * index list switch to the map by themselves, while Swap brings both tables to list mode first.
 */
#include "names/names.h"

#include <cwchar>
#include <utility>

#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

Names::Names(Tools& owner)
    : owner_(&owner), mapMode_(false), map_(new NamesMap(owner)), list_(new NamesList(owner)) {}

Names::Names(const Names& src)
    : owner_(src.owner_),
      mapMode_(src.mapMode_),
      map_(new NamesMap(*src.owner_)),
      list_(new NamesList(*src.list_)) {
    // The list of a source in map mode is empty, so the copied list starts with no items and is
    // filled from the source's map under the same item numbers. Unnamed items arrive as null and
    // stay unnamed.
    if (mapMode_) {
        const int n = src.map_->GetCount();
        list_->HintSize(n);
        list_->AddEmpty(n);
        for (int i = 0; i < n; ++i) {
            list_->ChangeName(i, src.map_->GetName(i));
        }
        mapMode_ = false;
    }
}

Names::~Names() {
    list_.reset();
    map_.reset();
}

int Names::GetSize() const {
    return mapMode_ ? map_->GetCount() : list_->GetCount();
}

void Names::HintSize(int n) {
    TVO_TRY {
        if (mapMode_) {
            map_->HintSize(n);
        } else {
            list_->HintSize(n);
        }
    }
    TVO_CATCH
}

void Names::AddEmpty(int n) {
    TVO_TRY {
        if (mapMode_) {
            map_->AddEmpty(n);
        } else {
            list_->AddEmpty(n);
        }
    }
    TVO_CATCH
}

void Names::AddName(const wchar_t* name) {
    TVO_TRY {
        if (mapMode_) {
            map_->AddName(name);
        } else {
            list_->AddName(name);
        }
    }
    TVO_CATCH
}

void Names::ChangeName(int i, const wchar_t* name) {
    TVO_TRY {
        if (mapMode_) {
            map_->ChangeName(i, name);
        } else {
            list_->ChangeName(i, name);
        }
    }
    TVO_CATCH
}

const wchar_t* Names::GetName(int i) const {
    TVO_TRY {
        return mapMode_ ? map_->GetName(i) : list_->GetName(i);
    }
    TVO_CATCH
}

int Names::GetNameSize(int i, bool utf8) {
    TVO_TRY {
        return mapMode_ ? map_->GetNameSize(i, utf8) : list_->GetNameSize(i, utf8);
    }
    TVO_CATCH
}

void Names::Delete(int num) {
    TVO_TRY {
        if (mapMode_) {
            map_->Delete(num);
        } else {
            list_->Delete(num);
        }
    }
    TVO_CATCH
}

void Names::DeleteFromTo(int from, int to) {
    TVO_TRY {
        if (mapMode_) {
            map_->DeleteFromTo(from, to);
        } else {
            list_->DeleteFromTo(from, to);
        }
    }
    TVO_CATCH
}

// A duplicate in the list raises its error during the switch, before anything is deleted.
void Names::DeleteIdx(int n, const int* idx) {
    TVO_TRY {
        SwitchToMaps();
        map_->DeleteIdx(n, idx);
    }
    TVO_CATCH
}

// Not const, because the first lookup can move the names to the map; pointers that GetName gave
// out from the list are then stale.
int Names::GetIdx(const wchar_t* name) {
    TVO_TRY {
        SwitchToMaps();
        return map_->GetIdx(name);
    }
    TVO_CATCH
}

void Names::SwitchToMaps() {
    TVO_TRY {
        if (mapMode_) {
            return;
        }
        const int n = list_->GetCount();
        // The list keeps its names until the map has them all.
        std::wstring text;
        try {
            map_->HintSize(n);
            map_->AddEmpty(n);
            for (int i = 0; i < n; ++i) {
                list_->CopyNameText(i, text);
                // TakeName swaps the text into the map and hands back the item's former empty
                // string, so text can be filled again for the next item.
                map_->TakeName(i, text);
            }
        } catch (...) {
            // All or nothing: the table stays in list mode.
            map_->Clear();
            throw;
        }
        list_->Clear();
        mapMode_ = true;
    }
    TVO_CATCH
}

void Names::SwitchToList() {
    TVO_TRY {
        if (!mapMode_) {
            return;
        }
        const int n = map_->GetCount();
        try {
            std::size_t total = 0;
            for (int i = 0; i < n; ++i) {
                const wchar_t* name = map_->GetName(i);
                // The closing character counts too: for "ab", no name and "xyz" the total is 3 + 0
                // + 4 = 7.
                if (name != nullptr) total += std::wcslen(name) + 1;
            }
            list_->HintSize(n);
            list_->AddEmpty(n);
            list_->HintText(total);
        } catch (...) {
            // The map still holds all names here, so emptying the half-prepared list is enough to
            // stay in map mode.
            list_->Clear();
            throw;
        }
        // Every text has its room now: nothing below allocates.
        for (int i = 0; i < n; ++i) {
            list_->ChangeName(i, map_->GetName(i));
        }
        map_->Clear();
        mapMode_ = false;
    }
    TVO_CATCH
}

void Names::Clear() {
    TVO_TRY {
        if (mapMode_) {
            map_->Clear();
        } else {
            list_->Clear();
        }
    }
    TVO_CATCH
}

// The copies are built crosswise, since a storage stays bound to the context it was made with.
// Once all four exist only pointers change hands, and the old storages go with the local pointers.
void Names::Swap(Names& other) {
    TVO_TRY {
        if (&other == this) {
            return;
        }
        SwitchToList();
        other.SwitchToList();
        // Every new storage is made before either table changes, each under its own context.
        std::unique_ptr<NamesList> myList(new NamesList(*owner_, *other.list_));
        std::unique_ptr<NamesMap> myMap(new NamesMap(*owner_));
        std::unique_ptr<NamesList> otherList(new NamesList(*other.owner_, *list_));
        std::unique_ptr<NamesMap> otherMap(new NamesMap(*other.owner_));
        list_.swap(myList);
        map_.swap(myMap);
        other.list_.swap(otherList);
        other.map_.swap(otherMap);
    }
    TVO_CATCH
}

// The storages keep their context when the pointers change hands, so both tables must share one.
// The mode flags move along, or a table would read its empty storage.
void Names::SwapSameOwner(Names& other) noexcept {
    TVO_ASSERT_NOTHROW(owner_ == other.owner_);
    std::swap(mapMode_, other.mapMode_);
    map_.swap(other.map_);
    list_.swap(other.list_);
}

}  // namespace tvo
