// Variable bounds and implications of the MIP logic store.
//
// Both stores keep, for every index of the logic store's index space (constraint i is index i,
// variable v is index nCons + v), a list sorted by the other index:
//   VariableBounds  relations x_j >= a x_k + b (kind 0) or x_j <= a x_k + b (kind 1), at most one
//                   entry with a >= 0 and one with a < 0 per partner k, the stronger one kept;
//   Implications    for the premise of the store (an index at its lower or upper bound), the implied
//                   lower bounds (lo) and upper bounds (up) of other indices, the tightest kept.
// Every list is counted under the logic store's statistic class. Deleting an index's list gives
// its memory back at once; clearing the whole store keeps the lists' storage for the next fill
// (a search node empties and refills its stores at every node) and visits only the indices
// written since the last clear.
#ifndef TVO_MIP_IMPLICATION_H
#define TVO_MIP_IMPLICATION_H

#include <cassert>
#include <cstdint>

#include "memmanager/memstl.h"
#include "mip/covers.h"
#include "mip/filleditems.h"

namespace tvo {

class Tools;
template <class SolReal>
class Sol;

class VariableBoundsElem {
public:
    explicit VariableBoundsElem(Tools* tools);

    // Inserts (k, a, b) in order or replaces the held entry of k with a's sign class when the new
    // relation is stronger (kind 1: smaller minimum over x_k in {0, 1}; kind 0: larger maximum).
    bool Add(char kind, int k, double a, double b);
    // Position of the first entry whose index is at least k, or -1.
    int Find(int k) const;
    // Gives the storage back.
    void Clear();
    // Keeps the storage for the next fill.
    void Empty();

    int GetNum() const { return num_; }
    const TvoVector<int>& GetIdx() const { return idx_; }
    const TvoVector<double>& GetCoef() const { return coef_; }
    const TvoVector<double>& GetConst() const { return constant_; }

private:
    friend class VariableBounds;
    void Insert(int p, int k, double a, double b);
    void Erase(int p);

    int num_;
    TvoVector<int> idx_;
    TvoVector<double> coef_;
    TvoVector<double> constant_;
};

class VariableBounds {
public:
    VariableBounds(Tools* tools, char kind, int size);

    // j and k must lie in [0, size) (code 33 otherwise, nothing changed).
    bool Add(int j, int k, double a, double b);
    // Removes one entry of partner k from j (the non-negative one first).
    bool Del(int j, int k);
    void Del(int j);
    void Clear();
    // Same index space; a mapped index outside [0, size) drops the relation.
    void Append(const VariableBounds& other, const int* map);
    // Another index space (this store's counts first); indices without a place here are dropped.
    void Append(const VariableBounds& other, int nCons, int nVars, int otherNCons, int otherNVars,
                const int* map);

    std::int64_t GetNumBounds() const { return numBounds_; }
    int GetSize() const { return size_; }
    char GetKind() const { return kind_; }
    // Code 33 for j outside [0, size).
    VariableBoundsElem& GetVariableBounds(int j);
    const VariableBoundsElem& GetVariableBounds(int j) const;
    // Unchecked read for the hot query paths (asserted in debug builds).
    const VariableBoundsElem& At(int j) const {
        assert(j >= 0 && j < size_);
        return elems_[j];
    }

private:
    void CheckIndex(int j) const;

    char kind_;
    int size_;
    std::int64_t numBounds_;
    TvoVector<VariableBoundsElem> elems_;
    FilledItems filled_;
};

class ImplicationElem {
public:
    explicit ImplicationElem(Tools* tools);

    // Inserts (k, b) in order or tightens the bound held for k (key 0: larger, key 1: smaller).
    bool Add(char key, int k, double b);
    void Clear();
    // Removes the entry of k; true when there was one.
    bool Del(int k);
    // Keeps the storage for the next fill (Clear gives it back).
    void Empty();
    // The bound held for k, or nullptr.
    const double* Lookup(int k) const;

    int GetNum() const { return num_; }
    const TvoVector<int>& GetIdx() const { return idx_; }
    const TvoVector<double>& GetBound() const { return bound_; }

private:
    int num_;
    TvoVector<int> idx_;
    TvoVector<double> bound_;
};

class Implications {
public:
    // kind: 0 for a store whose premise is an index at its lower bound, 1 at its upper bound.
    Implications(Tools* tools, char kind, int size);

    // Premise on i implies k >= b (key 0) or k <= b (key 1). Code 33 for i outside the store or
    // another key.
    bool Add(int i, char key, int k, double b);
    bool DelLo(int i, int k);
    bool DelUp(int i, int k);
    int DelLo(int i);
    int DelUp(int i);
    int GetNumImplicationsLo(int i) const;
    int GetNumImplicationsUp(int i) const;
    ImplicationElem& GetImplicationsLo(int i);
    ImplicationElem& GetImplicationsUp(int i);
    // -DBL_MAX (key 0) or +DBL_MAX (key 1) when no bound of k is recorded under i; code 33 for i
    // outside the store.
    double GetImpliedBound(int i, char key, int k) const;
    std::int64_t GetNumImplications() const { return numImplications_; }
    int GetSize() const { return size_; }
    char GetKind() const { return kind_; }

    // Same index space; a mapped index outside [0, size) is skipped.
    void Append(const Implications& other, const int* map);
    // Another index space (this store's counts first); indices without a place here are skipped.
    void Append(const Implications& other, int numCons, int numVars, int otherNumCons, int otherNumVars,
                const int* map);
    void Clear();
    // Code 33 after two debug lines at the first implication whose premise holds at sol and whose
    // conclusion does not.
    void Debug(int numCons, int numVars, const Sol<double>& sol, bool atLower, bool skip) const;

private:
    void CheckIndex(int i) const;
    // Adds every entry of other's lists of t under item e, indices through translate.
    template <class Translate>
    void AppendItem(const Implications& other, int t, int e, Translate translate);

    Tools* tools_;
    char kind_;
    int size_;
    std::int64_t numImplications_;
    TvoVector<ImplicationElem> lo_;
    TvoVector<ImplicationElem> up_;
    FilledItems filled_;
};

}  // namespace tvo

#endif  // TVO_MIP_IMPLICATION_H
