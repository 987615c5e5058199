// Row and column tables kept between the solves of a sequence of related LPs (the node LPs of a
// search) for the dual simplex's bound-tightened copies: entering that mode refills a kept
// table instead of allocating a fresh copy at every solve, and its bound reduction reuses the
// answers of the last one for the rows and columns whose inputs are unchanged.
#ifndef TVO_SIMPLEX_BOUNDTIGHTSPARES_H
#define TVO_SIMPLEX_BOUNDTIGHTSPARES_H

#include "presolve/boundreductionmemo.h"

namespace tvo {

class RowColData;

class BoundTightSpares {
public:
    // The sides of a copy: the constraints' table and the variables' table.
    enum Side { Cons = 0, Vars = 1 };

    BoundTightSpares() = default;
    BoundTightSpares(const BoundTightSpares&) = delete;
    BoundTightSpares& operator=(const BoundTightSpares&) = delete;
    ~BoundTightSpares();

    // A new table equal to src, as its copy constructor makes it; the caller owns it. A kept
    // table of the same context and statistic class is refilled, otherwise one is allocated.
    RowColData* CopyOf(const RowColData& src, Side side);
    // Takes an owned table back for a later CopyOf; null is ignored.
    void GiveBack(RowColData* table, Side side) noexcept;
    // The bound reduction's kept answers for the mode's entry.
    BoundReductionMemo& ReductionMemo() { return memo_; }

private:
    RowColData* kept_[2] = {nullptr, nullptr};
    BoundReductionMemo memo_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_BOUNDTIGHTSPARES_H
