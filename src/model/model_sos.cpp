// Adding, replacing and deleting special ordered sets.
//
// The sets are the rows of sosmat_ (one column per variable, the weights as values) with their
// types in sostype_; sosmat_ exists exactly while there is a set. Counts, indices, ranges and
// begin arrays are checked in every mode, NaN weights in debug mode. The set matrix replaces whole
// rows and takes each variable once per row and each row once per call, so a repeated member or a
// repeated set in a list is refused (22) in every mode. The add forms check the sets they are
// given before appending them, so a refused call leaves the store as it was.
#include <climits>

#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

// The indices from .. to - 1 in the first to - from entries of list; null when none.
const int* SetRange(TvoVector<int>& list, std::size_t size, int from, int to) {
    list.resize(size);
    for (int t = 0; t < to - from; ++t) list[t] = from + t;
    return list.empty() ? nullptr : list.data();
}

}  // namespace

void Model::AddEmptySos(int num) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { CheckRoom(num, numsos_); },
        [&] {
            if (num <= 0) return;
            if (numsos_ == 0) {
                std::unique_ptr<Matrix> sets(new Matrix(tools_, MemStatMatrix));
                sets->ApiAppendEmptyVars(numvars_);
                sosmat_ = std::move(sets);
            }
            sostype_.resize(static_cast<std::size_t>(numsos_) + num, 0);
            sosmat_->ApiAppendEmptyCons(num);
            numsos_ += num;
        });
}

void Model::AddSos(int nz, int type, const int* idx, const double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeBefore,
        [&](bool debug) {
            // The checks of SetSosI for the set about to be appended.
            if (nz > 0) {
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
            CheckRoom(1, numsos_);
            TvoDebugI(nz, 0, INT_MAX);
            const long long begin[2] = {0, nz};
            CheckSparse(debug, 1, begin, idx, weights, numvars_, true);
        },
        [&] {
            AddEmptySos(1);
            SetSosI(numsos_ - 1, nz, type, idx, weights);
        });
}

void Model::AddSosEx64(int num, const int* types, const long long* begin, const int* idx,
                       const double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeBefore,
        [&](bool debug) {
            // The checks of SetSosFromTo64 for the sets about to be appended.
            if (num > 0) {
                TvoDebugNULL(types);
                TvoDebugNULL(begin);
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
            TvoDebugMinI(num, 0);
            CheckRoom(num, numsos_);
            CheckSparse(debug, num, begin, idx, weights, numvars_, true);
        },
        [&] {
            AddEmptySos(num);
            SetSosFromTo64(numsos_ - num, numsos_, types, begin, idx, weights);
        });
}

void Model::AddSosEx(int num, const int* types, const int* begin, const int* idx, const double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeBefore,
        [&](bool debug) {
            // The checks of SetSosFromTo for the sets about to be appended.
            if (num > 0) TvoDebugNULL(begin);
            TvoDebugMinI(num, 0);
            CheckRoom(num, numsos_);
            if (num > 0) {
                TvoDebugNULL(types);
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
            CheckSparse(debug, num, WidenBegin(num, begin), idx, weights, numvars_, true);
        },
        [&] {
            AddEmptySos(num);
            SetSosFromTo(numsos_ - num, numsos_, types, begin, idx, weights);
        });
}

void Model::SetSosI(int i, int nz, int type, const int* idx, const double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeBefore,
        [&](bool debug) {
            if (nz > 0) {
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
            TvoDebugI(i, 0, numsos_);
            TvoDebugI(nz, 0, INT_MAX);
            const long long begin[2] = {0, nz};
            CheckSparse(debug, 1, begin, idx, weights, numvars_, true);
        },
        [&] {
            sostype_[i] = type;
            sosmat_->ApiSetConI(i, nz, idx, weights);
        });
}

void Model::SetSosIdx64(int num, const int* which, const int* types, const long long* begin, const int* idx,
                        const double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeBefore,
        [&](bool debug) {
            if (num > 0) {
                TvoDebugNULL(which);
                TvoDebugNULL(types);
                TvoDebugNULL(begin);
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
            TvoDebugMinI(num, 0);
            TvoDebugMaxI(num, INT_MAX);
            CheckIdxList(num, which, numsos_, true);
            CheckSparse(debug, num, begin, idx, weights, numvars_, true);
        },
        [&] {
            if (numsos_ < 1) return;
            for (int k = 0; k < num; ++k) sostype_[which[k]] = types[k];
            sosmat_->ApiSetConsIdx(num, which, begin, idx, weights);
        });
}

void Model::SetSosIdx(int num, const int* which, const int* types, const int* begin, const int* idx,
                      const double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeBefore,
        [&](bool) {
            if (num > 0) {
                TvoDebugNULL(which);
                TvoDebugNULL(begin);
            }
            TvoDebugMinI(num, 0);
            TvoDebugMaxI(num, INT_MAX);
            CheckIdxList(num, which, numsos_, true);
        },
        [&] { SetSosIdx64(num, which, types, WidenBegin(num, begin), idx, weights); });
}

void Model::SetSosFromTo64(int from, int to, const int* types, const long long* begin, const int* idx,
                           const double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeBefore,
        [&](bool debug) {
            if (debug) DebugCheckSizes();
            if (static_cast<long long>(to) - from > 0) {
                TvoDebugNULL(types);
                TvoDebugNULL(begin);
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
            TvoDebugFromTo(from, to, 0, numsos_ + 1);
            CheckSparse(debug, to - from, begin, idx, weights, numvars_, true);
        },
        [&] {
            if (numsos_ < 1) return;
            const int count = to - from;
            for (int k = 0; k < count; ++k) sostype_[from + k] = types[k];
            const int* list = SetRange(workfromto_, static_cast<std::size_t>(count), from, to);
            sosmat_->ApiSetConsIdx(count, list, begin, idx, weights);
        });
}

void Model::SetSosFromTo(int from, int to, const int* types, const int* begin, const int* idx,
                         const double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeBefore,
        [&](bool) {
            if (static_cast<long long>(to) - from > 0) TvoDebugNULL(begin);
            TvoDebugFromTo(from, to, 0, numsos_ + 1);
        },
        [&] { SetSosFromTo64(from, to, types, WidenBegin(to - from, begin), idx, weights); });
}

void Model::DelSos(int num) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(num, 0, numsos_ + 1); },
        [&] {
            if (numsos_ >= 1) {
                sosmat_->ApiDeleteCons(num);
                numsos_ -= num;
                sostype_.resize(static_cast<std::size_t>(numsos_));
            }
            ReleaseSosIfEmpty();
        });
}

void Model::DelSosIdx(int num, const int* idx) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (num > 0) TvoDebugNULL(idx);
            TvoDebugMinI(num, 0);
            CheckIdxList(num, idx, numsos_, true);
        },
        [&] {
            if (numsos_ >= 1 && num > 0) {
                sosmat_->ApiDeleteConsIdx(num, idx);
                // Compact the types over the listed sets, keeping the order of the others.
                if (workidx_.size() < static_cast<std::size_t>(numsos_)) workidx_.resize(numsos_, 0);
                int smallest = idx[0];
                for (int t = 0; t < num; ++t) {
                    workidx_[idx[t]] = 1;
                    if (idx[t] < smallest) smallest = idx[t];
                }
                int kept = smallest;
                for (int s = smallest; s < numsos_; ++s) {
                    if (workidx_[s] == 0) sostype_[kept++] = sostype_[s];
                }
                for (int t = 0; t < num; ++t) workidx_[idx[t]] = 0;
                numsos_ -= num;
                sostype_.resize(static_cast<std::size_t>(numsos_));
            }
            ReleaseSosIfEmpty();
        });
}

void Model::DelSosI(int i) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(i, 0, numsos_); },
        [&] {
            DelSosIdx(1, &i);
            ReleaseSosIfEmpty();
        });
}

void Model::DelSosFromTo(int from, int to) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugFromTo(from, to, 0, numsos_ + 1); },
        [&] {
            DelSosIdx(to - from, SetRange(workfromto_, static_cast<std::size_t>(numsos_), from, to));
            ReleaseSosIfEmpty();
        });
}

}  // namespace tvo
