// The rules both row choices of the dual simplex share or state side by side: which scan
// iterator walks a candidate list of a given length, and how many entries a partial scan may
// examine for a given density of the factor.
#ifndef TVO_SIMPLEX_DUAL_DUALROWCHOICE_H
#define TVO_SIMPLEX_DUAL_DUALROWCHOICE_H

#include <algorithm>

#include "simplex/scaniterators.h"

namespace tvo {

// Chunks of the random scan of a candidate list of n entries; 0 means the list's own order.
inline int RowScanChunks(int n) {
    if (n < 10) return 0;
    if (n < 100) return 4;
    if (n < 500) return 10;
    if (n < 1000) return 50;
    return 200;
}

// Below this factor density the steepest-edge choice takes the top of its heap without a scan.
constexpr double kSteepEdgeScanDensity = 3.0;

inline bool SteepEdgeScans(double density) {
    return !(density < kSteepEdgeScanDensity);
}

// The entry count past which a scan stops, (density / 80) * n above density 10, with the given
// floor; the whole list (n + 1) once that exceeds n.
inline int DenseFactorScanLimit(double density, int n, int floor) {
    const double t = (density / 80.0) * n;
    if (t > n) return n + 1;
    return std::max(floor, static_cast<int>(t));
}

// Scan limit of the steepest-edge choice over n candidates (for densities from 3 upwards).
inline int SteepEdgeScanLimit(double density, int n) {
    if (density < 10) return std::max(500, n / 20);
    if (density > 10) return DenseFactorScanLimit(density, n, 500);
    return std::max(2000, n / 8);
}

// Scan limit of the approximate choice over n candidates.
inline int AppSteepEdgeScanLimit(double density, int n) {
    if (density < 1) return std::max(2000, n / 10);
    if (density > 10) return DenseFactorScanLimit(density, n, 4000);
    return std::max(4000, n / 6);
}

// Runs the selector's scan with the iterator the list length and the direction draw u0 call for.
template <class Item, class Selector>
int ScanWithChosenIterator(Selector& selector, int n, double u0) {
    const bool reverse = u0 < 0.5;
    switch (RowScanChunks(n)) {
        case 0:
            return selector.template SelectRowIntern<FastIterator<Item>>();
        case 4:
            return reverse ? selector.template SelectRowIntern<ReverseRandomIterator<Item, 4>>()
                           : selector.template SelectRowIntern<ForwardRandomIterator<Item, 4>>();
        case 10:
            return reverse ? selector.template SelectRowIntern<ReverseRandomIterator<Item, 10>>()
                           : selector.template SelectRowIntern<ForwardRandomIterator<Item, 10>>();
        case 50:
            return reverse ? selector.template SelectRowIntern<ReverseRandomIterator<Item, 50>>()
                           : selector.template SelectRowIntern<ForwardRandomIterator<Item, 50>>();
        default:
            return reverse ? selector.template SelectRowIntern<ReverseRandomIterator<Item, 200>>()
                           : selector.template SelectRowIntern<ForwardRandomIterator<Item, 200>>();
    }
}

}  // namespace tvo

#endif  // TVO_SIMPLEX_DUAL_DUALROWCHOICE_H
