// The node LP's solves again: the tolerance a solve again tightens to, and the sides of the node
// LP widened for one solve and put back as they were.
#ifndef TVO_TREE_NODELPRETRY_H
#define TVO_TREE_NODELPRETRY_H

#include <algorithm>

#include "memmanager/memstl.h"

namespace tvo {

class RowColData;

// A tolerance tightened for a solve again: by the factor, not below the smallest tolerance the
// parameter takes.
constexpr double kTightTolFactor = 1e-3;
constexpr double kTightTolFloor = 1e-10;
inline double TightenedTolerance(double tol) {
    return std::max(kTightTolFloor, kTightTolFactor * tol);
}

// The first `count` items of `data` widened while the object lives: each side an item has moves
// out by `widen`, and by `intWiden` instead where the side is integral and the item's type
// (`types`, null for rows) an integer one. A fixed item becomes ranged, a free one stays free. The
// destructor puts back every key and side it changed.
class WidenedSides {
public:
    WidenedSides(RowColData& data, int count, const char* types, double widen, double intWiden);
    ~WidenedSides();
    WidenedSides(const WidenedSides&) = delete;
    WidenedSides& operator=(const WidenedSides&) = delete;

private:
    struct Kept {
        int item;
        char key;
        double lo;
        double up;
    };
    RowColData& data_;
    TvoVector<Kept> kept_;
};

}  // namespace tvo

#endif  // TVO_TREE_NODELPRETRY_H
