// The guard that every Model method runs in, written once.
//
// A method hands the guard its site, the size checks it wants, its argument checks and its body:
//
//     void Model::GetCons(int* num) {
//         Guard(TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(num); },
//               [&] { *num = numcons_; });
//     }
//
// The checks receive whether debug mode is on: checks that keep memory safe (null pointers,
// indices, counts, ranges, begin arrays, enumeration values) run in every mode, costlier ones
// (NaN and duplicate scans) only in debug mode. A failure of the checks is a refusal of the
// caller's arguments and never clears the model, even when a nested call carries it outwards.
//
// Only the outermost call on a model writes the error report; out of memory and internal errors
// clear the model once until Clear(bool) re-arms it, never while an optimization runs on it.
#ifndef TVO_MODEL_MODELGUARD_H
#define TVO_MODEL_MODELGUARD_H

#include "model/model.h"
#include "tools/exc.h"

// The back-trace entry of the enclosing method.
#define TVO_GUARD_SITE (::tvo::GuardSite{__FILE__, __PRETTY_FUNCTION__, __LINE__})

namespace tvo {

bool IsArgRefusal(const Exc& e);
// Call only inside a handler: marks the Exc being handled as a refusal of the caller's arguments,
// so that no frame on its way out clears the model. Other exceptions are left as they are;
// forced unwinding and thread interruption leave from here.
void MarkArgRefusal();

template <class Checks, class Body>
inline void Model::Guard(const GuardSite& site, int sizeChecks, Checks&& checks, Body&& body) {
    const bool outermost = outer_;
    outer_ = false;
    try {
        const bool debug = DebugMode();
        try {
            checks(debug);
        } catch (...) {
            MarkArgRefusal();
            throw;
        }
        // While an optimization runs on the model its stores are the solve's, in step again only
        // when it returns: a query from the callback checks nothing about them.
        if (debug && (sizeChecks & GuardSizeBefore) && !IsBusy()) DebugCheckSizes();
        body();
        // Read again: the body may have switched debug mode.
        if ((sizeChecks & GuardSizeAfter) && DebugMode() && !IsBusy()) DebugCheckSizes();
    } catch (...) {
        GuardFail(site, outermost);
    }
    if (outermost) outer_ = true;
}

}  // namespace tvo

#endif  // TVO_MODEL_MODELGUARD_H
