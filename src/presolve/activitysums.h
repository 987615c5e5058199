// The smallest and largest value of a sum over bounded terms (a row's activity over column bounds,
// a column's dual activity over row dual bounds): finite parts in extended precision and the
// numbers of terms that are infinite on each side.
#ifndef TVO_PRESOLVE_ACTIVITYSUMS_H
#define TVO_PRESOLVE_ACTIVITYSUMS_H

namespace tvo {

struct ActivitySums {
    long double minAct = 0.0L;
    long double maxAct = 0.0L;
    int minInf = 0;
    int maxInf = 0;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_ACTIVITYSUMS_H
