// One-item writers of a row or column table: the array and the per-item record move together.
#include "rowcol/rowcoldata.h"

namespace tvo {

void RowColData::SetKeyI(int i, char key) {
    keys_[i] = key;
    elems_[i].key = key;
    InvalidateDerived();
}

void RowColData::SetObjI(int i, double c) {
    obj_[i] = c;
    elems_[i].c = c;
    // The key lists do not depend on the objective.
    statsValid_ = false;
}

void RowColData::SetLoI(int i, double lo) {
    los_[i] = lo;
    elems_[i].lo = lo;
    InvalidateDerived();
}

void RowColData::SetUpI(int i, double up) {
    ups_[i] = up;
    elems_[i].up = up;
    InvalidateDerived();
}

}  // namespace tvo
