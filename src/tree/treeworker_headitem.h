// The problem item of a basis-head position. The head names node-LP row u as u (constraint rows,
// then cut rows) and node-LP column c as (rows + cut rows) + c; items are constraint rows, then
// columns from numCons, then cut rows from numCons + numVars.
#ifndef TVO_TREE_TREEWORKER_HEADITEM_H
#define TVO_TREE_TREEWORKER_HEADITEM_H

#include <cstddef>

namespace tvo {

// The node-LP index ranges of a basis head: constraint rows below lpRows, cut rows below rows,
// columns below end; the cut rows' items start at cutBase, the columns' at numCons. Unsigned, a
// negative position is beyond every range: one test per range. The item bases are address-wide,
// so that an item is an array index as it is.
struct HeadRanges {
    HeadRanges(int lpCons, int numLpCuts, int lpVars, int numConsIn, int numVars)
        : lpRows(static_cast<unsigned>(lpCons)),
          rows(static_cast<unsigned>(lpCons + numLpCuts)),
          end(static_cast<unsigned>(lpCons + numLpCuts + lpVars)),
          cutBase(numConsIn + numVars),
          numCons(numConsIn) {}
    unsigned lpRows;
    unsigned rows;
    unsigned end;
    std::ptrdiff_t cutBase;
    std::ptrdiff_t numCons;
};

// The item of head position entry u, -1 for none. Node-LP row i is problem row permCons[i] and
// column c problem column permVars[c]; with kInOrder they are the problem's in order, and no map
// is read (the maps may be null).
template <bool kInOrder>
[[gnu::always_inline]] inline std::ptrdiff_t HeadItem(int u, const HeadRanges& r, const int* permCons,
                                                      const int* permVars) {
    const unsigned b = static_cast<unsigned>(u);
    if (b < r.lpRows) return kInOrder ? static_cast<std::ptrdiff_t>(b) : permCons[b];
    if (b < r.rows) return r.cutBase + static_cast<std::ptrdiff_t>(b - r.lpRows);
    if (b < r.end) {
        const unsigned c = b - r.rows;
        return r.numCons + (kInOrder ? static_cast<std::ptrdiff_t>(c) : permVars[c]);
    }
    return -1;
}

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_HEADITEM_H
