// The compact per-item record of a row or column table: everything the solvers' inner loops
// read about one item, in one place.
#ifndef TVO_ROWCOL_ROWCOLELEM_H
#define TVO_ROWCOL_ROWCOLELEM_H

#include "tarvo.h"

namespace tvo {

struct RowColElem {
    char key;   // TvoBoundKey of the item
    double c;   // objective coefficient
    double lo;  // lower bound
    double up;  // upper bound
};

}  // namespace tvo

#endif
