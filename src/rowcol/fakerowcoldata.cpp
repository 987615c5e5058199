// The view with temporary keys, costs and bounds that the simplex lays over the row and column
// table.
#include "rowcol/fakerowcoldata.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "interface/enums.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "rowcol/rowcolprint.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

using rowcol::HasLower;
using rowcol::HasUpper;
using rowcol::PrintLine;

namespace {

// Field X of a record, for the four parts a view can replace.
struct KeyField {
    // Of and Table must name the same quantity, since Install and Refresh copy between the array
    // and the record by this pairing alone.
    static char& Of(RowColElem& e) { return e.key; }
    static const char* Table(const RowColData& t) { return t.GetKeys(); }
};
struct ObjField {
    static double& Of(RowColElem& e) { return e.c; }
    static const double* Table(const RowColData& t) { return t.GetObj(); }
};
struct LoField {
    static double& Of(RowColElem& e) { return e.lo; }
    static const double* Table(const RowColData& t) { return t.GetLos(); }
};
struct UpField {
    static double& Of(RowColElem& e) { return e.up; }
    static const double* Table(const RowColData& t) { return t.GetUps(); }
};

}  // namespace

// Nothing is allocated until a part is installed. The view keeps pointers to the table and its
// tools, so both must outlive it, and kind_ must not change because arrays are freed under the
// kind they were allocated with.
FakeRowColData::FakeRowColData(RowColData& table, int kind)
    : tools_(&table.GetTools()),
      fakeKeys_(false),
      fakeObj_(false),
      fakeLos_(false),
      fakeUps_(false),
      kind_(kind),
      table_(&table),
      keys_(nullptr),
      obj_(nullptr),
      los_(nullptr),
      ups_(nullptr),
      elems_(nullptr) {}

// The arrays belong to the view, the table does not; replaced parts never have to be written back.
FakeRowColData::~FakeRowColData() {
    MemManager* mem = tools_->GetMem();
    mem->FreeVec(keys_, kind_, __FILE__, __LINE__);
    mem->FreeVec(obj_, kind_, __FILE__, __LINE__);
    mem->FreeVec(los_, kind_, __FILE__, __LINE__);
    mem->FreeVec(ups_, kind_, __FILE__, __LINE__);
    mem->FreeVec(elems_, kind_, __FILE__, __LINE__);
}

// The temporary arrays have the pool length of the view's kind; the table must fit in it.
void FakeRowColData::CheckFits() const {
    // Tested at each installation, as the table may have grown since the last one. With a pool
    // length of 100, a table of 120 items is refused before anything is written past the end. A
    // negative count would turn into a huge unsigned number and be refused too.
    const unsigned long n = static_cast<unsigned long>(table_->n_);
    if (n > tools_->GetMem()->GetSize(kind_)) {
        TVO_THROW(TvoRetPosBug);
    }
}

// Copies the table's records only for the first part installed. Copying again for a second part
// would overwrite the first: after SetFakeKeys, a fresh copy made by SetFakeObj would bring the
// table's keys back into the records.
void FakeRowColData::TakeElems() {
    if (elems_ != nullptr) {
        return;
    }
    elems_ = tools_->GetMem()->AllocVec<RowColElem>(kind_, __FILE__, __LINE__);
    const int n = table_->n_;
    if (n > 0) std::copy_n(table_->GetElems(), n, elems_);
}

namespace {

// Steps shared by the four installations. The count and the source live in locals: the stores
// could otherwise alias them and force a reload per item.
template <class Field, class T>
void Install(T*& array, RowColElem* elems, const T* src, const RowColData& table) {
    const int n = table.n_;
    // Without a source the table's own values are copied, which gives a private set that can be
    // changed without touching the table.
    const T* from = src != nullptr ? src : Field::Table(table);
    T* to = array;
    for (int i = 0; i < n; ++i) {
        // Each value goes into the plain array and into the record, so both forms of the view
        // agree.
        const T v = from[i];
        to[i] = v;
        Field::Of(elems[i]) = v;
    }
}

// Puts the table's current values back into one field of the records and leaves the other three,
// which may still be replaced.
template <class Field>
void Refresh(RowColElem* elems, const RowColData& table) {
    const int n = table.n_;
    const auto* from = Field::Table(table);
    for (int i = 0; i < n; ++i) {
        Field::Of(elems[i]) = from[i];
    }
}

}  // namespace

// An array from an earlier call is reused. The flag is set last, so when a first installation
// fails it stays false, and an array already allocated is kept for the next try or the destructor.
void FakeRowColData::SetFakeKeys(const char* keys) {
    TVO_TRY {
        CheckFits();
        if (keys_ == nullptr) {
            keys_ = tools_->GetMem()->AllocVec<char>(kind_, __FILE__, __LINE__);
        }
        TakeElems();
        Install<KeyField>(keys_, elems_, keys, *table_);
        fakeKeys_ = true;
    }
    TVO_CATCH
}

// Must come before SetFakeObjI; a null obj starts from the table's costs.
void FakeRowColData::SetFakeObj(const double* obj) {
    TVO_TRY {
        CheckFits();
        if (obj_ == nullptr) {
            obj_ = tools_->GetMem()->AllocVec<double>(kind_, __FILE__, __LINE__);
        }
        TakeElems();
        Install<ObjField>(obj_, elems_, obj, *table_);
        fakeObj_ = true;
    }
    TVO_CATCH
}

// Only the numbers change. The keys, by which DisplayI decides whether a bound exists, stay as
// they are.
void FakeRowColData::SetFakeLos(const double* los) {
    TVO_TRY {
        CheckFits();
        if (los_ == nullptr) {
            los_ = tools_->GetMem()->AllocVec<double>(kind_, __FILE__, __LINE__);
        }
        TakeElems();
        Install<LoField>(los_, elems_, los, *table_);
        fakeLos_ = true;
    }
    TVO_CATCH
}

void FakeRowColData::SetFakeUps(const double* ups) {
    TVO_TRY {
        CheckFits();
        if (ups_ == nullptr) {
            ups_ = tools_->GetMem()->AllocVec<double>(kind_, __FILE__, __LINE__);
        }
        TakeElems();
        Install<UpField>(ups_, elems_, ups, *table_);
        fakeUps_ = true;
    }
    TVO_CATCH
}

// Changes one cost in both forms. An installed objective implies that obj_ and elems_ exist, which
// is why the flag is all that is tested. With 5 items, i may run from 0 to 4.
void FakeRowColData::SetFakeObjI(int i, double c) {
    if (!fakeObj_ || i < 0 || i >= table_->n_) {
        TVO_THROW(TvoRetPosBug);
    }
    obj_[i] = c;
    elems_[i].c = c;
}

// The flag is cleared before AnyInstalled is asked, so that the answer is about the other parts.
// If costs are still replaced, the records stay and get only the table's keys back; if nothing
// else is, they are released.
void FakeRowColData::RevertFakesKeys() {
    tools_->GetMem()->FreeVec(keys_, kind_, __FILE__, __LINE__);
    keys_ = nullptr;
    fakeKeys_ = false;
    if (elems_ != nullptr && AnyInstalled()) {
        Refresh<KeyField>(elems_, *table_);
    } else {
        ReleaseElemsOrRefresh();
    }
}

void FakeRowColData::RevertFakesObj() {
    tools_->GetMem()->FreeVec(obj_, kind_, __FILE__, __LINE__);
    obj_ = nullptr;
    fakeObj_ = false;
    if (elems_ != nullptr && AnyInstalled()) {
        Refresh<ObjField>(elems_, *table_);
    } else {
        ReleaseElemsOrRefresh();
    }
}

void FakeRowColData::RevertFakesLo() {
    tools_->GetMem()->FreeVec(los_, kind_, __FILE__, __LINE__);
    los_ = nullptr;
    fakeLos_ = false;
    if (elems_ != nullptr && AnyInstalled()) {
        Refresh<LoField>(elems_, *table_);
    } else {
        ReleaseElemsOrRefresh();
    }
}

void FakeRowColData::RevertFakesUp() {
    tools_->GetMem()->FreeVec(ups_, kind_, __FILE__, __LINE__);
    ups_ = nullptr;
    fakeUps_ = false;
    if (elems_ != nullptr && AnyInstalled()) {
        Refresh<UpField>(elems_, *table_);
    } else {
        ReleaseElemsOrRefresh();
    }
}

// With no part left installed the temporary records go back to the pool.
void FakeRowColData::ReleaseElemsOrRefresh() {
    // The records are null when a part is reverted though nothing was installed, as RevertFakes
    // does on an untouched view.
    if (elems_ != nullptr && !AnyInstalled()) {
        tools_->GetMem()->FreeVec(elems_, kind_, __FILE__, __LINE__);
        elems_ = nullptr;
    }
}

// The order of the four calls is free. With all parts installed, the first three refresh their
// field and the fourth returns the records to the pool.
void FakeRowColData::RevertFakes() {
    TVO_TRY {
        RevertFakesKeys();
        RevertFakesObj();
        RevertFakesLo();
        RevertFakesUp();
    }
    TVO_CATCH
}

// Reads through the view's getters and not from the table directly. i must be a valid item number.
// The number format set on the stream persists, while setw holds for one output and is therefore
// repeated.
void FakeRowColData::DisplayI(TvoStream s, int i) const {
    TVO_TRY {
        Log& log = tools_->GetLog();
        log.GetStream(s) << std::setprecision(5) << std::scientific << std::left;
        const int key = GetKeys()[i];
        PrintLine(log, s) << std::setw(30) << L" Bound number   : " << i << std::endl;
        PrintLine(log, s) << std::setw(30) << L" --Key          : " << std::setw(30)
                          << EnumMemberName(EnumIdxTvoBoundKey, key) << std::endl;
        PrintLine(log, s) << std::setw(30) << L" --C            : " << std::setw(30) << GetObj()[i]
                          << std::endl;
        if (HasLower(key)) {
            // A bound the key does not have is left out, as its stored number has no meaning.
            PrintLine(log, s) << std::setw(30) << L" --Lo           : " << std::setw(30) << GetLos()[i]
                              << std::endl;
        }
        if (HasUpper(key)) {
            PrintLine(log, s) << std::setw(30) << L" --Up           : " << std::setw(30) << GetUps()[i]
                              << std::endl;
        }
    }
    TVO_CATCH
}

}  // namespace tvo
