// The per-item table of one family of items (constraints or variables): type, bound key,
// objective coefficient, bounds and branch weight, plus a compact record per item for the
// solvers' inner loops, and the key lists and statistics derived from them on demand.
#ifndef TVO_ROWCOL_ROWCOLDATA_H
#define TVO_ROWCOL_ROWCOLDATA_H

#include <algorithm>
#include <vector>

#include "memmanager/memstat.h"
#include "memmanager/memstl.h"
#include "rowcol/rowcolelem.h"
#include "tarvo.h"
#include "tools/generation.h"

namespace tvo {

class Tools;
class Names;
class IntVector;

class RowColData {
public:
    // Positions of the eight counts: items per key, then per type.
    enum CountSlot {
        CountFx = 0,
        CountFr,
        CountLo,
        CountUp,
        CountRa,
        CountCont,
        CountBin,
        CountInt,
        CountSlots
    };
    // Nine (smallest, largest) pairs of absolute values per key group.
    enum StatPair {
        StatFxC = 0,
        StatFxBnd,
        StatFrC,
        StatLoC,
        StatLoBnd,
        StatUpC,
        StatUpBnd,
        StatRaC,
        StatRaBnd,
        StatPairs
    };

    RowColData(Tools& tools, MemStatTypes stat);
    RowColData(const RowColData& src);
    RowColData& operator=(const RowColData& src);
    ~RowColData();

    // Exchanges the items; each side keeps its context and the allocators of its arrays.
    void Swap(RowColData& other);
    // Assignment that also carries the key lists and statistics, for staging an exchange.
    void AssignWithDerived(const RowColData& src);
    // Exchanges the items of two tables on one context and statistic class; cannot fail.
    void SwapSameContext(RowColData& other) noexcept;
    void Clear(bool trim);
    void TrimCapacity();
    void HintSize(int m);

    // Appends k default items: continuous, TvoBndLo, c 0, bounds 0, weight 1.
    void Expand(int k);
    // Appends k items from the arrays; types, obj and weights may be null.
    void Expand(int k, const TvoVarType* types, const TvoBoundKey* keys, const double* obj, const double* lo,
                const double* up, const double* weights);
    // Removes the last num items and trims the storage to the new size.
    void Delete(int num);
    // Removes the last num items and keeps the storage, for a table refilled at every use.
    void DeleteKeepingStorage(int num);
    void DeleteFromTo(int from, int to);
    void DeleteIdx(int num, const int* idx);
    void NegateObj();

    // Read accessors: null for an empty table.
    const char* GetTypes() const { return Data(types_); }
    const char* GetKeys() const { return Data(keys_); }
    const double* GetObj() const { return Data(obj_); }
    const double* GetLos() const { return Data(los_); }
    const double* GetUps() const { return Data(ups_); }
    const double* GetBranchWeights() const { return Data(weights_); }
    const RowColElem* GetElems() const { return Data(elems_); }

    // Writable accessors: the caller may change items, so the derived data turns stale.
    char* GetTypesRW() { return Stale(types_); }
    char* GetKeysRW() { return Stale(keys_); }
    double* GetObjRW() {
        ObjChanged();
        return Stale(obj_);
    }
    double* GetLosRW() { return Stale(los_); }
    double* GetUpsRW() { return Stale(ups_); }
    double* GetBranchWeightsRW() { return Stale(weights_); }
    RowColElem* GetElemsRW() {
        ObjChanged();
        return Stale(elems_);
    }

    // One item, written to the arrays and the item record alike. A key or bound marks the key lists
    // and statistics stale, an objective entry only the statistics. Inline: the search's bound
    // changes write millions of them.
    void SetKeyI(int i, char key) {
        keys_[i] = key;
        elems_[i].key = key;
        InvalidateDerived();
    }
    void SetObjI(int i, double c) {
        obj_[i] = c;
        elems_[i].c = c;
        // The key lists do not depend on the objective.
        statsValid_ = false;
        ObjChanged();
    }
    void SetLoI(int i, double lo) {
        los_[i] = lo;
        elems_[i].lo = lo;
        InvalidateDerived();
    }
    void SetUpI(int i, double up) {
        ups_[i] = up;
        elems_[i].up = up;
        InvalidateDerived();
    }

    // Whether any objective entry is nonzero. Kept until an objective entry may change, so bound
    // changes do not cost a new scan.
    bool HasNonzeroObj() {
        if (!objNonzeroKnown_) {
            objNonzero_ = std::any_of(obj_.begin(), obj_.end(), [](double c) { return c != 0.0; });
            objNonzeroKnown_ = true;
        }
        return objNonzero_;
    }
    // A number that changes at every write that may change an objective entry (any table's
    // numbers differ): equal numbers read at two times mean unchanged costs.
    unsigned long long GetObjGeneration() const { return objGeneration_; }

    // Derived data: key list with counts, and statistics.
    void SetUpKeyList();
    void SetUpStats();
    int GetTypeSize(TvoVarType t);
    bool IsMIP();
    // Unfixed items by type: binaries; integers and semi-integers; the rest.
    void SplitUnfixedByType(IntVector& bins, IntVector& ints, IntVector& conts) const;

    void DisplayStats(TvoStream s);
    void DisplayI(TvoStream s, int i, const wchar_t* label, Names* names) const;
    void Display(TvoStream s, const wchar_t* label, Names* names) const;

    Tools& GetTools() const { return *tools_; }
    MemStatTypes GetStat() const { return stat_; }
    // Number of items.
    int GetSize() const { return static_cast<int>(keys_.size()); }

private:
    template <class T>
    using Vec = std::vector<T, MemStl<T>>;

    template <class T>
    static const T* Data(const Vec<T>& v) {
        return v.empty() ? nullptr : v.data();
    }
    template <class T>
    T* Stale(Vec<T>& v) {
        InvalidateDerived();
        return v.empty() ? nullptr : v.data();
    }
    template <class T>
    MemStl<T> Alloc() const;
    // Every write that may change an objective entry: the kept answers about the costs go stale.
    void ObjChanged() {
        objNonzeroKnown_ = false;
        objGeneration_ = NextGeneration();
    }
    void InvalidateDerived() {
        keyListsValid_ = false;
        statsValid_ = false;
    }
    void ResizeItems(int m);
    void MoveItem(int from, int to);

    Tools* tools_;
    MemStatTypes stat_;

public:
    int n_;  // number of items; read directly by the users of a table

private:
    Vec<char> types_;
    Vec<char> keys_;
    Vec<double> obj_;
    Vec<double> los_;
    Vec<double> ups_;
    Vec<double> weights_;
    Vec<int> marks_;
    int markStamp_;
    Vec<RowColElem> elems_;
    bool keyListsValid_;
    bool statsValid_;
    bool objNonzeroKnown_;
    bool objNonzero_;
    unsigned long long objGeneration_;
    Vec<int> keyList_;
    int counts_[CountSlots];
    double stats_[2 * StatPairs];

    friend class RowColDataPeer;
};

}  // namespace tvo

#endif
