#include "names/nameslist.h"

#include "memmanager/memman.h"
#include "names/namesize.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

MemStl<int> NamesAlloc(Tools& owner) {
    return MemStl<int>(&owner.GetMem()->GetMemAlloc(), MemStatNames);
}

}  // namespace

NamesList::NamesList(Tools& owner) : owner_(&owner), positions_(NamesAlloc(owner)), count_(0) {}

NamesList::NamesList(const NamesList& src)
    : owner_(src.owner_), positions_(src.positions_), records_(src.records_), count_(src.count_) {}

NamesList::NamesList(Tools& owner, const NamesList& src)
    : owner_(&owner),
      positions_(src.positions_.begin(), src.positions_.end(), NamesAlloc(owner)),
      records_(src.records_),
      count_(src.count_) {}

NamesList::~NamesList() = default;

void NamesList::CheckIdx(int i) const {
    if (i < 0 || i >= count_) {
        TVO_THROW(TvoRetPosBug);
    }
}

void NamesList::HintSize(int n) {
    TVO_TRY {
        if (n < count_) {
            return;
        }
        records_.reserve(static_cast<std::size_t>(n));
        positions_.reserve(static_cast<std::size_t>(n));
    }
    TVO_CATCH
}

void NamesList::AddEmpty(int n) {
    TVO_TRY {
        if (n < 0) {
            TVO_THROW(TvoRetPosBug);
        }
        const std::size_t newCount = static_cast<std::size_t>(count_) + static_cast<std::size_t>(n);
        records_.resize(newCount);
        positions_.resize(newCount);
        for (int k = count_; k < count_ + n; ++k) {
            records_[k].idx_ = k;
            records_[k].name_.clear();
            positions_[k] = k;
        }
        count_ += n;
    }
    TVO_CATCH
}

void NamesList::AddName(const wchar_t* name) {
    TVO_TRY {
        if (name == nullptr) {
            TVO_THROW(TvoRetPosBug);
        }
        // Copy first, so a failed copy leaves the list as it was.
        std::wstring copy(name);
        const std::size_t newCount = static_cast<std::size_t>(count_) + 1;
        records_.resize(newCount);
        positions_.resize(newCount);
        records_[count_].idx_ = count_;
        records_[count_].name_.swap(copy);
        positions_[count_] = count_;
        ++count_;
    }
    TVO_CATCH
}

void NamesList::ChangeName(int i, const wchar_t* name) {
    TVO_TRY {
        CheckIdx(i);
        std::wstring& target = records_[positions_[i]].name_;
        if (name == nullptr) {
            target.clear();
        } else {
            target.assign(name);
        }
    }
    TVO_CATCH
}

void NamesList::SwapNameText(int i, std::wstring& text) {
    TVO_TRY {
        CheckIdx(i);
        records_[positions_[i]].name_.swap(text);
    }
    TVO_CATCH
}

const wchar_t* NamesList::GetName(int i) const {
    TVO_TRY {
        CheckIdx(i);
        const std::wstring& name = records_[positions_[i]].name_;
        return name.empty() ? nullptr : name.c_str();
    }
    TVO_CATCH
}

int NamesList::GetNameSize(int i, bool utf8) {
    TVO_TRY {
        CheckIdx(i);
        return NameSize(records_[positions_[i]].name_, utf8, utf8Buf_);
    }
    TVO_CATCH
}

void NamesList::Delete(int num) {
    TVO_TRY {
        Del(count_ - num);
    }
    TVO_CATCH
}

void NamesList::Del(int n) {
    TVO_TRY {
        if (n < 0 || n > count_) {
            TVO_THROW(TvoRetPosBug);
        }
        if (n == count_) {
            return;
        }
        // Rebuilt at exactly n records, so the removed names' storage goes at once.
        std::vector<Record> kept;
        kept.reserve(static_cast<std::size_t>(n));
        for (int slot = 0; slot < count_; ++slot) {
            Record& rec = records_[slot];
            if (rec.idx_ < n) {
                kept.push_back(Record{rec.idx_, std::move(rec.name_)});
            }
        }
        positions_.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            positions_[kept[k].idx_] = k;
        }
        records_.swap(kept);
        count_ = n;
    }
    TVO_CATCH
}

void NamesList::DeleteFromTo(int from, int to) {
    TVO_TRY {
        if (from < 0 || from > count_ || to < 0 || to > count_) {
            TVO_THROW(TvoRetPosBug);
        }
        if (to <= from) {
            return;
        }
        const int d = to - from;
        int k = 0;
        for (int slot = 0; slot < count_; ++slot) {
            Record& rec = records_[slot];
            if (rec.idx_ >= from && rec.idx_ < to) {
                continue;
            }
            if (rec.idx_ >= to) {
                rec.idx_ -= d;
            }
            if (k != slot) {
                records_[k].idx_ = rec.idx_;
                records_[k].name_.swap(rec.name_);
            }
            positions_[records_[k].idx_] = k;
            ++k;
        }
        count_ -= d;
        positions_.resize(static_cast<std::size_t>(count_));
        records_.resize(static_cast<std::size_t>(count_));
    }
    TVO_CATCH
}

void NamesList::Clear() {
    TVO_TRY {
        PosVector freshPositions(NamesAlloc(*owner_));
        std::vector<Record> freshRecords;
        positions_.swap(freshPositions);
        records_.swap(freshRecords);
        count_ = 0;
    }
    TVO_CATCH
}

}  // namespace tvo
