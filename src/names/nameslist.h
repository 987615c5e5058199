// The list form of a name table: names by item number, no index by name, no duplicate check.
#ifndef TVO_NAMES_NAMESLIST_H
#define TVO_NAMES_NAMESLIST_H

#include <string>
#include <vector>

#include "memmanager/memstl.h"

namespace tvo {

class Tools;

class NamesList {
public:
    explicit NamesList(Tools& owner);
    // Bound to the source's context and allocator.
    NamesList(const NamesList& src);
    // Owned by (and counted under) the given context.
    NamesList(Tools& owner, const NamesList& src);
    ~NamesList();
    NamesList& operator=(const NamesList&) = delete;

    void HintSize(int n);
    void AddEmpty(int n);
    void AddName(const wchar_t* name);
    void ChangeName(int i, const wchar_t* name);
    // Exchanges item i's name text with text (no copy).
    void SwapNameText(int i, std::wstring& text);
    // Null for an item without a name; valid until the list next changes.
    const wchar_t* GetName(int i) const;
    // Length in wide characters, or with utf8 in bytes of the UTF-8 form.
    int GetNameSize(int i, bool utf8);
    void Delete(int num);
    void Del(int n);
    void DeleteFromTo(int from, int to);
    void Clear();

    int GetCount() const { return count_; }

private:
    struct Record {
        int idx_;
        std::wstring name_;
    };
    using PosVector = std::vector<int, MemStl<int>>;

    void CheckIdx(int i) const;

    Tools* owner_;
    PosVector positions_;          // positions_[i]: slot of item i's record
    std::vector<Record> records_;  // in item order
    int count_;
    std::vector<char> utf8Buf_;  // conversion buffer of GetNameSize, grown to the name's need
};

}  // namespace tvo

#endif
