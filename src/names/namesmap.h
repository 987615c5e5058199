// The map form of a name table: names by item number plus a hash index from name to item.
//
// The index is an intrusive unordered set over records kept in a vector of the map's own, with
// a bucket array the map also owns. The index never rehashes by itself: the record vector and
// the bucket array grow only in ReserveHashSet, which unlinks every record first, so no linked
// record ever moves.
#ifndef TVO_NAMES_NAMESMAP_H
#define TVO_NAMES_NAMESMAP_H

#include <cstddef>
#include <string>
#include <vector>

#include <boost/intrusive/unordered_set.hpp>

#include "memmanager/memstl.h"

namespace tvo {

class Tools;

// The name hash: h ^= 130h + (h >> 2) + c + 2654435769 over the characters, modulo 2^64.
std::size_t NameHash(const wchar_t* name);

// The record of one item and the element of the index. A copy gets a fresh, unlinked hook. The
// hook keeps the name's hash, so a look-up compares texts only where the hashes agree.
class NamesElem
    : public boost::intrusive::unordered_set_base_hook<
          boost::intrusive::link_mode<boost::intrusive::safe_link>, boost::intrusive::store_hash<true>> {
public:
    NamesElem() : idx_(-1) {}
    NamesElem(const NamesElem& other) : hook_type(), name_(other.name_), idx_(other.idx_) {}
    NamesElem(NamesElem&& other) noexcept : hook_type(), name_(std::move(other.name_)), idx_(other.idx_) {}
    NamesElem& operator=(const NamesElem& other) {
        name_ = other.name_;
        idx_ = other.idx_;
        return *this;
    }

    std::wstring name_;  // empty: the item has no name
    int idx_;            // item number; -1 in a fresh record

private:
    typedef boost::intrusive::unordered_set_base_hook<
        boost::intrusive::link_mode<boost::intrusive::safe_link>, boost::intrusive::store_hash<true>>
        hook_type;
};

struct NamesElemHash {
    std::size_t operator()(const NamesElem& e) const { return NameHash(e.name_.c_str()); }
    std::size_t operator()(const wchar_t* name) const { return NameHash(name); }
};

struct NamesElemEqual {
    bool operator()(const NamesElem& a, const NamesElem& b) const;
    bool operator()(const wchar_t* a, const NamesElem& b) const;
    bool operator()(const NamesElem& a, const wchar_t* b) const { return (*this)(b, a); }
};

typedef boost::intrusive::unordered_set<NamesElem, boost::intrusive::hash<NamesElemHash>,
                                        boost::intrusive::equal<NamesElemEqual>,
                                        boost::intrusive::compare_hash<true>>
    NamesIndex;

// Links a record (at its final place, with a non-empty name) into the index; a name already
// there is logged on the owner's error stream and raises code 23.
bool InsertHashSetOptimized(NamesElem& elem, NamesIndex& index, Tools& owner);

class NamesMap {
public:
    explicit NamesMap(Tools& owner);
    ~NamesMap();
    NamesMap(const NamesMap&) = delete;
    NamesMap& operator=(const NamesMap&) = delete;

    void HintSize(int n);
    void ReserveHashSet(int n);
    void AddEmpty(int n);
    void AddName(const wchar_t* name);
    void ChangeName(int i, const wchar_t* name);
    // Gives item i, which has no name yet, the text, taken instead of copied (text is left
    // empty); a refused name (a duplicate, out of memory) is given back in text.
    void TakeName(int i, std::wstring& text);
    const wchar_t* GetName(int i) const;
    // Exchanges item i's name text with text, index untouched: only for a map that is cleared
    // next, when its names move to the list form without copies.
    void SwapNameText(int i, std::wstring& text);
    int GetNameSize(int i, bool utf8);
    // Item with that name, or -1 (always -1 for the empty name).
    int GetIdx(const wchar_t* name) const;
    void Delete(int num);
    void Del(int k);
    // The listed items go, in any order and with repeats; the others keep their order.
    void DeleteIdx(int n, const int* idx);
    void DeleteFromTo(int from, int to);
    void Clear();

    int GetCount() const { return count_; }

private:
    typedef NamesIndex::bucket_type Bucket;
    typedef std::vector<std::wstring, MemStl<std::wstring>> NameVector;
    typedef std::vector<Bucket, MemStl<Bucket>> BucketVector;
    typedef std::vector<NamesElem, MemStl<NamesElem>> ElemVector;
    typedef std::vector<int, MemStl<int>> MarkVector;

    void CheckIdx(int i) const;
    const NamesElem* Find(const wchar_t* name) const;
    void UnlinkItem(int i);
    void UnlinkFrom(int first);
    void RebuildFrom(int first);
    void TrimStorage();

    Tools* owner_;
    NameVector names_;
    BucketVector buckets_;
    NamesIndex index_;
    ElemVector records_;
    int count_;
    MarkVector marks_;
    int markStamp_;
    std::vector<char> utf8Buf_;  // conversion buffer of GetNameSize, grown to the name's need

    friend class NamesMapPeer;
};

}  // namespace tvo

#endif
