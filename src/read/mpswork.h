// Work storage of the MPS section readers: name pools and vectors charged to the model's
// counting allocator.
#ifndef TVO_READ_MPSWORK_H
#define TVO_READ_MPSWORK_H

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "names/nametext.h"
#include "tools/tools.h"

namespace tvo {

// An empty vector charged to statistics class stat of the context's memory manager.
template <class T>
TvoVector<T> MpsWorkVector(Tools& tools, MemStatTypes stat) {
    return TvoVector<T>(MemStl<T>(&tools.GetMem()->GetMemAlloc(), stat));
}

// The names of one section by item number, in one block of NUL-closed texts: the block grows
// as names come instead of one allocation per name.
class MpsNamePool {
public:
    MpsNamePool(Tools& tools, MemStatTypes stat)
        : text_(MpsWorkVector<wchar_t>(tools, stat)), starts_(MpsWorkVector<std::size_t>(tools, stat)) {}

    void Add(const wchar_t* name) {
        starts_.push_back(text_.size());
        text_.insert(text_.end(), name, name + std::wcslen(name) + 1);
    }
    const wchar_t* Get(std::size_t i) const { return text_.data() + starts_[i]; }
    // Where name i starts in the block, and the name that starts at such a place.
    std::size_t Start(std::size_t i) const { return starts_[i]; }
    const wchar_t* At(std::size_t start) const { return text_.data() + start; }
    std::size_t Size() const { return starts_.size(); }
    // Gives the block back: it lives in the model's memory, which may go before the reader does.
    void Release() {
        TvoVector<wchar_t>(text_.get_allocator()).swap(text_);
        TvoVector<std::size_t>(starts_.get_allocator()).swap(starts_);
    }

private:
    TvoVector<wchar_t> text_;
    TvoVector<std::size_t> starts_;
};

// A hash index over the first names of a pool, for the look-ups of one read: open addressing in a
// power-of-two table at most half full, each slot holding part of its name's hash, so a look-up
// compares texts only where those parts agree, and where its name starts in the pool, so the
// text is one step away. Of equal names the first is found.
class MpsNameIndex {
public:
    MpsNameIndex(Tools& tools, MemStatTypes stat) : slots_(MpsWorkVector<Slot>(tools, stat)) {}

    bool Ready() const { return pool_ != nullptr; }
    // Gives the table back: it lives in the model's memory, which may go before the reader does.
    void Release() {
        TvoVector<Slot>(slots_.get_allocator()).swap(slots_);
        mask_ = 0;
        pool_ = nullptr;
    }
    // Indexes names 0 to count - 1 of the pool, which must outlive the index and not change;
    // false when a name is there more than once.
    bool Build(const MpsNamePool& pool, std::size_t count) {
        std::size_t size = 2;
        while (size < 2 * count) size *= 2;
        slots_.assign(size, Slot{0, -1, 0});
        mask_ = size - 1;
        pool_ = &pool;
        bool unique = true;
        for (std::size_t i = 0; i < count; ++i) {
            const wchar_t* name = pool.Get(i);
            const std::uint64_t h = Hash(name);
            std::size_t s = static_cast<std::size_t>(h) & mask_;
            for (; slots_[s].item >= 0; s = (s + 1) & mask_) {
                if (slots_[s].tag == Tag(h) && SameNameText(pool.At(slots_[s].start), name)) break;
            }
            if (slots_[s].item < 0) {
                slots_[s] = Slot{Tag(h), static_cast<int>(i), pool.Start(i)};
            } else {
                unique = false;
            }
        }
        return unique;
    }
    // The item of that name, -1 when there is none.
    int Find(const wchar_t* name) const {
        const std::uint64_t h = Hash(name);
        for (std::size_t s = static_cast<std::size_t>(h) & mask_; slots_[s].item >= 0; s = (s + 1) & mask_) {
            if (slots_[s].tag == Tag(h) && SameNameText(pool_->At(slots_[s].start), name))
                return slots_[s].item;
        }
        return -1;
    }

private:
    struct Slot {
        std::uint32_t tag;
        int item;
        std::size_t start;
    };
    // FNV-1a over the characters, its high bits folded into the low ones that pick the slot.
    static std::uint64_t Hash(const wchar_t* name) {
        std::uint64_t h = 14695981039346656037ull;
        for (; *name != L'\0'; ++name) h = (h ^ static_cast<std::uint32_t>(*name)) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    static std::uint32_t Tag(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }

    TvoVector<Slot> slots_;
    std::size_t mask_ = 0;
    const MpsNamePool* pool_ = nullptr;
};

}  // namespace tvo

#endif  // TVO_READ_MPSWORK_H
