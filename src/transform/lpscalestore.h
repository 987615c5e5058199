// What the scalings of a sequence of transforms (the node LPs of one search worker) keep from one
// to the next: the saved problem data's arrays and the factor arrays, with their capacity, so a
// scaling allocates nothing once the sizes have been seen.
#ifndef TVO_TRANSFORM_LPSCALESTORE_H
#define TVO_TRANSFORM_LPSCALESTORE_H

#include "transform/lpscalecopy.h"

namespace tvo {

class Tools;

class LpScaleStore {
public:
    explicit LpScaleStore(Tools& tools);
    LpScaleStore(const LpScaleStore&) = delete;
    LpScaleStore& operator=(const LpScaleStore&) = delete;
    ~LpScaleStore();

    ScaleDataCopy& Copy() { return copy_; }
    // The factor array of a side (0 rows, 1 columns) with room for n entries, null for n = 0;
    // its contents are whatever the last user left.
    double* Factors(int side, int n);

private:
    Tools& tools_;
    ScaleDataCopy copy_;
    double* factors_[2] = {nullptr, nullptr};
    int capacity_[2] = {0, 0};
};

}  // namespace tvo

#endif  // TVO_TRANSFORM_LPSCALESTORE_H
