/*
 * Collects pointers to a matrix's own start, length, index and value arrays, without copying
 * entries.
 */
#include "simplex/storedvectors.h"

#include "matrix/matrix.h"

namespace tvo {

StoredVectors ReadStoredVectors(const Matrix& a) {
    StoredVectors s;
    s.begin = a.GetVecStarts();
    s.size = a.GetVecLens();
    s.idx = a.GetEntryIdx();
    s.val = a.GetEntryVal();
    s.nz = a.GetStoredNz();
    return s;
}

}  // namespace tvo
