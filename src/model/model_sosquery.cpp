// Reading special ordered sets back.
//
// The 32-bit forms run the 64-bit ones into the model's scratch and keep the low 32 bits of each
// begin entry or count. Pointers that a read writes through and set indices are checked in every
// mode; a read on a model without sets writes nothing in the 64-bit forms and begin[0] = 0 in the
// 32-bit forms.
#include <cstdint>

#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

// Values that fit an int come back unchanged; larger ones lose their high half, so 4294967301
// (2^32 + 5) becomes 5.
int Low32(long long v) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

}  // namespace

void Model::GetSos(int* num) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(num); }, [&] { *num = numsos_; });
}

void Model::GetSosI(int i, int* nz, int* type, int* idx, double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(nz);
            TvoDebugNULL(type);
            // This has to come before the entry count is read: without sets sosmat_ is null, and
            // the empty index range refuses every i.
            TvoDebugI(i, 0, numsos_);
            // A set without members needs no room for them, so idx and weights may then be null.
            if (sosmat_->ApiGetConNz(i) > 0) {
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
        },
        [&] {
            if (numsos_ < 1) return;
            *type = sostype_[i];
            sosmat_->ApiGetConI(i, *nz, idx, weights);
        });
}

void Model::GetSosIdx64(int num, const int* which, int* types, long long* begin, int* idx, double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (num > 0) {
                // These arrays are required as soon as one set is listed, even if the listed sets
                // turn out to have no members, which differs from GetSosI.
                TvoDebugNULL(which);
                TvoDebugNULL(types);
                TvoDebugNULL(begin);
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
            TvoDebugMinI(num, 0);
            // With sets, begin[0] is written even for an empty list.
            if (numsos_ >= 1) TvoDebugNULL(begin);
            // The setters and deletions pass true here, where a repeated set is refused; reading
            // passes false.
            CheckIdxList(num, which, numsos_, false);
        },
        [&] {
            // sosmat_ exists only while there are sets. Leaving early keeps the outputs untouched,
            // which is why the 32-bit forms preset their first begin entry.
            if (numsos_ < 1) return;
            for (int k = 0; k < num; ++k) types[k] = sostype_[which[k]];
            sosmat_->ApiGetConsIdx(num, which, begin, idx, weights);
        });
}

void Model::GetSosIdx(int num, const int* which, int* types, int* begin, int* idx, double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            // Required even for an empty list, because begin[0] is always written. The remaining
            // arrays and the indices are checked by the nested 64-bit call.
            TvoDebugNULL(begin);
            TvoDebugMinI(num, 0);
        },
        [&] {
            // One more entry than sets, as begin holds boundaries: two sets with 2 and 3 members
            // give 0, 2, 5. The scratch only grows here, so it can hold values from earlier calls.
            const std::size_t entries = static_cast<std::size_t>(num) + 1;
            if (workbeg64_.size() < entries) workbeg64_.resize(entries);
            // Without sets the nested call writes nothing, and this zero is then what the caller
            // gets instead of a leftover value.
            workbeg64_[0] = 0;
            GetSosIdx64(num, which, types, workbeg64_.data(), idx, weights);
            for (std::size_t t = 0; t < entries; ++t) begin[t] = Low32(workbeg64_[t]);
        });
}

void Model::GetSosFromTo64(int from, int to, int* types, long long* begin, int* idx, double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            // Widened before subtracting because the bounds are still unchecked here; from =
            // -2000000000 and to = 2000000000 would overflow an int.
            if (static_cast<long long>(to) - from > 0) {
                TvoDebugNULL(begin);
                TvoDebugNULL(types);
                TvoDebugNULL(idx);
                TvoDebugNULL(weights);
            }
            // The end is exclusive and may equal numsos_: with 3 sets, from 1 to 3 reads sets 1
            // and 2.
            TvoDebugFromTo(from, to, 0, numsos_ + 1);
        },
        [&] {
            const int count = to - from;
            // Sized for all sets, which is enough for any accepted range. The setters and
            // deletions by range use the same scratch, so its content does not outlast a call.
            workfromto_.resize(static_cast<std::size_t>(numsos_));
            // Turns the range into an index list, for example 4 to 7 into 4, 5, 6, so that one
            // routine does the reading.
            for (int t = 0; t < count; ++t) workfromto_[t] = from + t;
            GetSosIdx64(count, workfromto_.empty() ? nullptr : workfromto_.data(), types, begin, idx,
                        weights);
        });
}

void Model::GetSosFromTo(int from, int to, int* types, int* begin, int* idx, double* weights) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(begin);
            TvoDebugFromTo(from, to, 0, numsos_ + 1);
        },
        [&] {
            // The range has been checked by now, so the plain int subtraction cannot overflow.
            const std::size_t entries = static_cast<std::size_t>(to - from) + 1;
            if (workbeg64_.size() < entries) workbeg64_.resize(entries);
            workbeg64_[0] = 0;
            // The nested calls use workfromto_ but not workbeg64_, so the begin scratch can be
            // handed down as their output.
            GetSosFromTo64(from, to, types, workbeg64_.data(), idx, weights);
            for (std::size_t t = 0; t < entries; ++t) begin[t] = Low32(workbeg64_[t]);
        });
}

void Model::GetNzSos64(long long* nz) {
    // Zero sets must be answered without the matrix, since sosmat_ is null then.
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(nz); },
        [&] { *nz = numsos_ == 0 ? 0 : sosmat_->ApiGetNz(); });
}

void Model::GetNzSos(int* nz) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(nz); },
        [&] {
            long long total = 0;
            GetNzSos64(&total);
            *nz = Low32(total);
        });
}

void Model::GetNzSosI(int i, int* nz) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(nz);
            // Without sets every index reads 0 entries.
            if (numsos_ >= 1) TvoDebugI(i, 0, numsos_);
        },
        [&] {
            *nz = 0;
            // The zero already stored stands when there is no matrix to ask.
            if (numsos_ >= 1) *nz = sosmat_->ApiGetConNz(i);
        });
}

void Model::GetNzSosIdx64(int num, const int* which, long long* nz) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(nz);
            if (num > 0) TvoDebugNULL(which);
            CheckIdxList(num, which, numsos_, false);
        },
        [&] {
            *nz = 0;
            // Counts are added per list position, in long long because int counts can together
            // exceed INT_MAX.
            for (int k = 0; k < num; ++k) {
                int one = 0;
                GetNzSosI(which[k], &one);
                *nz += one;
            }
        });
}

void Model::GetNzSosIdx(int num, const int* which, int* nz) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(nz); },
        [&] {
            // The sum goes to a local first and is then narrowed: a total of 3000000000 is
            // returned as -1294967296.
            long long total = 0;
            GetNzSosIdx64(num, which, &total);
            *nz = Low32(total);
        });
}

void Model::GetNzSosFromTo64(int from, int to, long long* nz) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(nz);
            TvoDebugFromTo(from, to, 0, numsos_ + 1);
        },
        [&] {
            *nz = 0;
            // An empty range gives 0; without sets, 0 to 0 is the only range that passes the
            // check.
            for (int s = from; s < to; ++s) {
                int one = 0;
                GetNzSosI(s, &one);
                *nz += one;
            }
        });
}

void Model::GetNzSosFromTo(int from, int to, int* nz) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(nz); },
        [&] {
            // The range itself is checked in the nested call; only the result pointer is checked
            // here.
            long long total = 0;
            GetNzSosFromTo64(from, to, &total);
            *nz = Low32(total);
        });
}

}  // namespace tvo
