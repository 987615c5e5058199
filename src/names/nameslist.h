// The list form of a name table: names by item number, no index by name, no duplicate check.
#ifndef TVO_NAMES_NAMESLIST_H
#define TVO_NAMES_NAMESLIST_H

#include <cstddef>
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
    // Copies item i's name text into text (empty for an item without a name).
    void CopyNameText(int i, std::wstring& text) const;
    // Room for names of total characters more, closings included, so that that many characters
    // of ChangeName on items without a name allocate nothing.
    void HintText(std::size_t total);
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
    // A name is a NUL-closed text of length_ characters at start_ in text_; length 0: no name.
    struct Record {
        std::size_t start_;
        std::size_t length_;
        int idx_;
    };
    using PosVector = std::vector<int, MemStl<int>>;

    void CheckIdx(int i) const;
    // Room for more characters at the end of text_; the texts do not move otherwise.
    void ReserveText(std::size_t more);
    // The texts of records in one block of their size, in the records' order; the records are
    // pointed at it (nothing changes when the block cannot be had).
    std::vector<wchar_t> PackTexts(std::vector<Record>& records) const;
    // Packs the live texts, in slot order.
    void CompactText();

    Tools* owner_;
    PosVector positions_;          // positions_[i]: slot of item i's record
    std::vector<Record> records_;  // in item order
    // The name texts of all records in one block, instead of a heap block per name; a changed
    // or deleted name leaves its old characters unused until the block is compacted.
    std::vector<wchar_t> text_;
    std::size_t unused_ = 0;  // characters of text_ that no record uses
    int count_;
    std::vector<char> utf8Buf_;  // conversion buffer of GetNameSize, grown to the name's need
};

}  // namespace tvo

#endif
