// Bookkeeping of the active submatrix while a basis is factorized: the number of entries every
// row and column still has in the unpivoted part, lists of rows and columns by that count, the
// heaps that order candidates for the pivot search, a reference magnitude per row and the number
// of pivots made so far.
#ifndef TVO_SIMPLEX_LU_MARKOWITZ_H
#define TVO_SIMPLEX_LU_MARKOWITZ_H

#include <boost/intrusive/list.hpp>

#include "tools/assertion.h"
#include "tools/binheap.h"
#include "tools/exc.h"

namespace tvo {

class Tools;
class Perm;

// One per row and one per column: links it into at most one count list.
class MarkoListElem
    : public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>> {
public:
    MarkoListElem() : index_(0), list_(0) {}

    int index_;  // the row or column it stands for; -1 once pivoted by a singleton elimination
    int list_;   // the count it is filed under; -1 once taken out of the lists for good
};

typedef boost::intrusive::list<MarkoListElem, boost::intrusive::constant_time_size<false>> MarkoList;

template <class LuReal>
class Markowitz {
public:
    typedef BinaryHeap<int, long double, BinCmpMin<long double>> MeritHeap;
    typedef BinaryHeap<int, int, BinCmpMin<int>> CountHeap;

    explicit Markowitz(Tools* tools);
    ~Markowitz();
    Markowitz(const Markowitz&) = delete;
    Markowitz& operator=(const Markowitz&) = delete;

    // Sizes the arrays for n (only when n differs from dim_) and zeroes colcount_ and mark_.
    void Init(int n);
    // Files every row and column not yet pivoted into the count lists and heaps.
    void SetUp(const Perm& colperm, const Perm& rowperm, const int* rowlen);
    // Empties the three heaps and gives their pooled storage back.
    void Trash();
    // Frees everything; dimension 0.
    void Clear();

    // Filing: appending an element still linked, or unfiling one that is not, is an internal error.
    // Inline: the set-up and the kernel file and unfile several times per basis entry.
    void FileRow(int i, int count) {
        TVO_ASSERT(!rowelem_[i].is_linked());
        if (count < 0 || count > dim_) TVO_THROW(TvoRetPosBug);  // only counts 0 .. m have a list
        rowelem_[i].list_ = count;
        rowlist_[count].push_back(rowelem_[i]);
        if (count > maxfiled_) maxfiled_ = count;
    }
    void FileCol(int j, int count) {
        TVO_ASSERT(!colelem_[j].is_linked());
        if (count < 0 || count > dim_) TVO_THROW(TvoRetPosBug);
        colelem_[j].list_ = count;
        collist_[count].push_back(colelem_[j]);
        if (count > maxfiled_) maxfiled_ = count;
    }
    void UnfileRow(int i) {
        TVO_ASSERT(rowelem_[i].is_linked());
        rowelem_[i].unlink();
    }
    void UnfileCol(int j) {
        TVO_ASSERT(colelem_[j].is_linked());
        colelem_[j].unlink();
    }
    // Linked under a count (a handled singleton stays linked under -1 until its list is emptied).
    static bool IsFiled(const MarkoListElem& e) { return e.is_linked() && e.list_ >= 0; }

    // The factor's algorithms read and write the members directly.
    Tools* tools_;
    int dim_;
    int* mark_;               // per column: pivoted by the passes; in the kernel, holds a pivot-row entry
    int* colcount_;           // per column: entries in the active rows
    LuReal* rowmax_;          // per row: reference magnitude of its last evaluation; -1 when stale
    int numpiv_;              // pivots made; the next pivot takes this position
    MarkoListElem* colelem_;  // m + 1
    MarkoList* collist_;      // m + 1: list c holds the columns of count c
    MarkoListElem* rowelem_;  // m + 1
    MarkoList* rowlist_;      // m + 1: list c holds the rows of length c
    MeritHeap meritheap_;     // evaluated rows by weighted merit
    CountHeap colheap_;       // unpivoted columns by count
    CountHeap rowheap_;       // unpivoted rows by length

private:
    // The highest count filed under since SetUp last emptied the lists (-1: none): only the
    // lists up to it can hold elements, and only those are emptied again.
    int maxfiled_;

    void RenewHeaps();
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_MARKOWITZ_H
