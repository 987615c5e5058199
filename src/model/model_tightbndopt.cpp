// Tight mode: the range of one constraint's activity or one variable's value found by the bound
// optimizer, written into the model where it is tighter, and reported to the tight-mode
// propagation so that a later propagation keeps it.
#include <cmath>
#include <ostream>

#include "mip/domainpropagation.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "model/tightpropagation.h"
#include "presolve/bndopt.h"
#include "tools/argcheck.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

const wchar_t* const kTightCannotOptimize =
    L"Tight mode not initialized first, hence can not do bound optimization.";

// A side moves when it gains more than this; a range narrower than this fixes the item.
constexpr double kTightenTol = 1e-6;
constexpr double kFixTol = 1e-6;
// The bounds of a constraint that can never be violated.
constexpr double kFreeBound = 1e30;

}  // namespace

void Model::TightDomainConsI(int i, TvoOnOff* infeasible, TvoOnOff* changed) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(infeasible);
            TvoDebugNULL(changed);
            TvoDebugI(i, 0, numcons_);
        },
        [&] { TightOptimizeItem(i, *infeasible, *changed); });
}

void Model::TightDomainVarsI(int j, TvoOnOff* infeasible, TvoOnOff* changed) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(infeasible);
            TvoDebugNULL(changed);
            TvoDebugI(j, 0, numvars_);
        },
        [&] { TightOptimizeItem(numcons_ + j, *infeasible, *changed); });
}

void Model::TightOptimizeItem(int item, TvoOnOff& infeasible, TvoOnOff& changed) {
    if (!TightModeOn()) RefuseTightMode(kTightCannotOptimize);
    infeasible = TvoOff;
    changed = TvoOff;
    const bool isCons = item < numcons_;
    const RowColData& data = isCons ? consdata_ : varsdata_;
    const int k = isCons ? item : item - numcons_;
    char key = data.GetKeys()[k];
    double lo = data.GetLos()[k], up = data.GetUps()[k];
    if (key == (isCons ? TvoBndFr : TvoBndFx)) return;

    // The optimizer reads the model's matrices as they are now, in column order and transposed.
    PrepareMatrices();
    tightbndopt_->SetParams(prmint_.GetElem(TvoPrmIntBndOptLevel).Get(ParamCur),
                            prmint_.GetElem(TvoPrmIntBndOptMip).Get(ParamCur) == 1,
                            prmint_.GetElem(TvoPrmIntBndOptMaxNz).Get(ParamCur),
                            prmint_.GetElem(TvoPrmIntBndOptMaxIter).Get(ParamCur),
                            prmint_.GetElem(TvoPrmIntBndOptMaxNodes).Get(ParamCur));
    TvoBoundKey found = TvoBndFr;
    double foundLo = -kFreeBound, foundUp = kFreeBound;
    tightbndopt_->PrimalBounds(item, infeasible, found, foundLo, foundUp);
    if (infeasible == TvoOn) return;

    if (isCons) {
        const double tol = prmdb_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        const bool loRedundant = !HasLoBound(key) || (HasLoBound(found) && foundLo > lo - tol);
        const bool upRedundant = !HasUpBound(key) || (HasUpBound(found) && foundUp < up + tol);
        if (loRedundant && upRedundant) {
            changed = TightWriteBounds(item, TvoBndFr, -kFreeBound, kFreeBound) ? TvoOn : TvoOff;
            return;
        }
    }
    bool moved = false;
    if (HasLoBound(found) && (!HasLoBound(key) || foundLo - lo > kTightenTol)) {
        lo = foundLo;
        key = KeyWithLoBound(key);
        moved = true;
    }
    if (HasUpBound(found) && (!HasUpBound(key) || up - foundUp > kTightenTol)) {
        up = foundUp;
        key = KeyWithUpBound(key);
        moved = true;
    }
    if (!moved) return;
    if (key == TvoBndRa && std::fabs(lo - up) < kFixTol) key = TvoBndFx;
    if (TightWriteBounds(item, key, lo, up)) changed = TvoOn;
}

}  // namespace tvo
