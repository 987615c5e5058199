// Cut pool: reading one cut with its bounds, and all cuts as the rows of a matrix.
#include <algorithm>

#include <boost/thread/lock_types.hpp>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutpool_lock.h"
#include "tools/exc.h"

namespace tvo {

void CutPool::GetCutBnd(int i, char& key, double& lo, double& up) const {
    TVO_TRY {
        Shared([&] {
            CheckIndex(i);
            key = bounds_.GetKeys()[i];
            lo = bounds_.GetLos()[i];
            up = bounds_.GetUps()[i];
        });
    }
    TVO_CATCH
}

void CutPool::GetCutI(int i, char& key, double& lo, double& up, int& nz, int* idx, double* val) {
    TVO_TRY {
        GetCutI(i, key, lo, up, nz, idx, val, cuts_.GetCons());
    }
    TVO_CATCH
}

void CutPool::GetCutI(int i, char& key, double& lo, double& up, int& nz, int* idx, double* val,
                      int capacity) {
    TVO_TRY {
        if (!shared_) {
            GetCutIST(i, key, lo, up, nz, idx, val, capacity);
            return;
        }
        // Readers may stay while this one waits to merge the pending changes alone.
        boost::upgrade_lock<boost::shared_mutex> lock(*mutex_);
        if (cuts_.GetCacheNz() > 0) {
            boost::upgrade_to_unique_lock<boost::shared_mutex> unique(lock);
            cuts_.ApiApplyCache();
        }
        GetCutIST(i, key, lo, up, nz, idx, val, capacity);
    }
    TVO_CATCH
}

void CutPool::GetCutIST(int i, char& key, double& lo, double& up, int& nz, int* idx, double* val) {
    TVO_TRY {
        GetCutIST(i, key, lo, up, nz, idx, val, cuts_.GetCons());
    }
    TVO_CATCH
}

void CutPool::GetCutIST(int i, char& key, double& lo, double& up, int& nz, int* idx, double* val,
                        int capacity) {
    TVO_TRY {
        if (shared_) {
            // The caller holds the lock and has merged the pending changes.
            if (cuts_.GetCacheNz() > 0) TVO_THROW(TvoRetPosBug);
            if (!cuts_.IsColOrder()) TVO_THROW(TvoRetPosBug);
        } else {
            if (cuts_.GetVars() != numCuts_) TVO_THROW(TvoRetPosBug);
            if (!cuts_.IsColOrder()) TVO_THROW(TvoRetPosBug);
            // Merging first gives what a read with pending changes gives, and a stored length that
            // bounds the entries read.
            if (cuts_.GetCacheNz() > 0) cuts_.ApiApplyCache();
        }
        if (i < 0 || i >= numCuts_ || i >= cuts_.GetVars()) TVO_THROW(TvoRetPosBug);
        const int len = cuts_.GetVecLen(i);
        if (len > capacity) TVO_THROW(TvoRetPosBug);
        if (shared_) {
            std::copy(cuts_.GetVecIdx(i), cuts_.GetVecIdx(i) + len, idx);
            std::copy(cuts_.GetVecVal(i), cuts_.GetVecVal(i) + len, val);
            nz = len;
        } else {
            cuts_.ApiGetVarI(i, nz, idx, val);
        }
        key = bounds_.GetKeys()[i];
        lo = bounds_.GetLos()[i];
        up = bounds_.GetUps()[i];
    }
    TVO_CATCH
}

void CutPool::GetCopyColMatrix(Matrix& out, bool append) {
    TVO_TRY {
        Exclusive([&] {
            if (!append) {
                out.ApiTransposeCopy(cuts_, true);
                return;
            }
            cuts_.ApiApplyCache();
            out.ApiAddTransposeBelow(cuts_);
        });
    }
    TVO_CATCH
}

}  // namespace tvo
