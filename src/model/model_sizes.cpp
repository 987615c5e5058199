// Size queries and hints.
#include <boost/thread/thread.hpp>

#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

void Model::GetCons(int* num) {
    Guard(TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(num); }, [&] { *num = numcons_; });
}

void Model::GetVars(int* num) {
    Guard(TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(num); }, [&] { *num = numvars_; });
}

// The type is worked out from the data on every call, not stored: one special ordered set is
// enough for TvoProTypeMip. SetSolPoolPtr and RevertSol branch on this answer.
void Model::GetProbType(TvoProType* type) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(type); },
        [&] {
            // Semi-continuous and semi-integer items alone leave a linear program.
            const bool mip = varsdata_.IsMIP() || consdata_.IsMIP() || numsos_ >= 1;
            *type = mip ? TvoProTypeMip : TvoProTypeLp;
        });
}

void Model::GetNumCores(int* num) {
    // Boost returns 0 when it cannot determine the number of hardware threads, and that 0 is
    // passed on to the caller.
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(num); },
        [&] { *num = static_cast<int>(boost::thread::hardware_concurrency()); });
}

// A negative hint reserves nothing: refused in debug mode, ignored otherwise.

void Model::HintMaxCons(int num) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (debug) TvoDebugMinI(num, 0);
        },
        [&] {
            // The hint is a total, not an increment: with 10 constraints, a hint of 10 does
            // nothing and 11 goes on to the stores. As numcons_ is at least 0, a negative hint
            // also ends here.
            if (num <= numcons_) return;
            consdata_.HintSize(num);
            a_.ApiHintCons(num);
            sol_.HintCons(num);
            consnames_.HintSize(num);
        });
}

void Model::HintMaxVars(int num) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (debug) TvoDebugMinI(num, 0);
        },
        [&] {
            // Same rule as for constraints: only a total above the present number of variables
            // reaches the data, matrix, solution and name stores.
            if (num <= numvars_) return;
            varsdata_.HintSize(num);
            a_.ApiHintVars(num);
            sol_.HintVars(num);
            varsnames_.HintSize(num);
        });
}

void Model::HintAMaxNz(int nz) {
    // The check is left empty because the nested call tests the widened value itself.
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { HintAMaxNz64(nz); });
}

void Model::HintAMaxNz64(long long nz) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (debug && nz < 0) TVO_THROW(TvoRetIndexSmall);
        },
        [&] {
            if (nz < 0) return;
            // Unlike the constraint and variable hints, nothing is compared with the present size
            // here, so zero or a small value still reaches the matrix.
            a_.ApiSetMaxNz(nz);
        });
}

}  // namespace tvo
