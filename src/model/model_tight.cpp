// Tight mode: switching it on and off, its end after structure changes, and the setters that keep
// the tight-mode propagation in step with the model.
//
// Arguments are checked in every mode before any item is read. A refusal changes nothing; the
// model data a tight-mode operation writes stays in the model after tight mode ends.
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

const wchar_t* const kTightStartTwice =
    L"Previous probing is not finished, please call StopTightMode() first.";
const wchar_t* const kTightCannotStop = L"Tight mode not initialized first, hence can not stop.";
const wchar_t* const kTightCannotChange = L"Tight mode not initialized first, hence can not do change.";

// A bound value a tight-mode setter takes: NaN and infinities are refused (27).
void CheckTightBoundValue(double v) {
    if (!std::isfinite(v)) TVO_THROW(TvoRetNan);
}

// The setters' rule: a key change, or a bound the key uses whose value changed (NaN differs).
bool BoundsChanged(char oldKey, double oldLo, double oldUp, char newKey, double newLo, double newUp) {
    if (oldKey != newKey) return true;
    return (HasLoBound(newKey) && !(oldLo == newLo)) || (HasUpBound(newKey) && !(oldUp == newUp));
}

}  // namespace

bool Model::TightModeOn() {
    if (!tightprop_ || !tightbndopt_) {
        EndTightMode();
        return false;
    }
    // The objects were built for the items of the start; after a structure change they are stale.
    if (tightprop_->GetStamp() != structstamp_ || tightprop_->GetNumCons() != numcons_ ||
        tightprop_->GetNumVars() != numvars_) {
        EndTightMode();
        return false;
    }
    return true;
}

void Model::EndTightMode() {
    tightprop_.reset();
    tightbndopt_.reset();
}

void Model::RefuseTightMode(const wchar_t* text) {
    tools_.Logs(TvoStrWarning, LogSrcGeneral, false) << text << std::endl;
    TVO_THROW(TvoRetUserError);
}

void Model::StartTightMode() {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] {
            if (TightModeOn()) RefuseTightMode(kTightStartTwice);
            PrepareMatrices();
            // Both objects are built before either is stored, so a failed start leaves tight mode off.
            std::unique_ptr<TightPropagation> prop(new TightPropagation(env_, tools_, numcons_, numvars_,
                                                                        consdata_, varsdata_, objfix_, a_,
                                                                        at_, prmdb_, structstamp_));
            std::unique_ptr<BndOpt> bndopt(new BndOpt(*this, true));
            tightprop_ = std::move(prop);
            tightbndopt_ = std::move(bndopt);
        });
}

void Model::StopTightMode() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            if (!TightModeOn()) RefuseTightMode(kTightCannotStop);
            EndTightMode();
        });
}

bool Model::TightWriteBounds(int item, char key, double lo, double up) {
    const bool isCons = item < numcons_;
    RowColData& data = isCons ? consdata_ : varsdata_;
    const int k = isCons ? item : item - numcons_;
    if (!BoundsChanged(data.GetKeys()[k], data.GetLos()[k], data.GetUps()[k], key, lo, up)) return false;
    data.SetKeyI(k, key);
    data.SetLoI(k, lo);
    data.SetUpI(k, up);
    // The propagation's own values of the item are the old ones its sums were built from.
    tightprop_->Get().UpdatePrimalBounds(item, key, lo, up, true, true);
    return true;
}

bool Model::TightWriteType(int item, char type) {
    const bool isCons = item < numcons_;
    RowColData& data = isCons ? consdata_ : varsdata_;
    const int k = isCons ? item : item - numcons_;
    if (data.GetTypes()[k] == type) return false;
    data.GetTypesRW()[k] = type;
    tightprop_->Get().UpdatePrimalTypes(item, type, true);
    return true;
}

template <class Write>
void Model::TightSetItem(int item, Write&& write) {
    if (!TightModeOn()) RefuseTightMode(kTightCannotChange);
    const bool isCons = item < numcons_;
    const RowColData& data = isCons ? consdata_ : varsdata_;
    const int k = isCons ? item : item - numcons_;
    const char oldType = data.GetTypes()[k], oldKey = data.GetKeys()[k];
    const double oldLo = data.GetLos()[k], oldUp = data.GetUps()[k];
    write();
    const char newType = data.GetTypes()[k], newKey = data.GetKeys()[k];
    const double newLo = data.GetLos()[k], newUp = data.GetUps()[k];
    DomainPropagation& prop = tightprop_->Get();
    if (newType != oldType) prop.UpdatePrimalTypes(item, newType, true);
    // A bound the key does not use stays unreported until a key change carries it.
    if (BoundsChanged(oldKey, oldLo, oldUp, newKey, newLo, newUp))
        prop.UpdatePrimalBounds(item, newKey, newLo, newUp, true, true);
}

void Model::TightSetKeyConsI(int i, TvoBoundKey key) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(i, 0, numcons_);
            TvoDebugArr(1, &key, TvoBndLo, TvoBndEnd);
        },
        [&] { TightSetItem(i, [&] { SetKeyConsI(i, key); }); });
}

void Model::TightSetLoConsI(int i, double lo) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(i, 0, numcons_);
            CheckTightBoundValue(lo);
        },
        [&] { TightSetItem(i, [&] { SetLoConsI(i, lo); }); });
}

void Model::TightSetUpConsI(int i, double up) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(i, 0, numcons_);
            CheckTightBoundValue(up);
        },
        [&] { TightSetItem(i, [&] { SetUpConsI(i, up); }); });
}

void Model::TightSetKeyVarsI(int j, TvoBoundKey key) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(j, 0, numvars_);
            TvoDebugArr(1, &key, TvoBndLo, TvoBndEnd);
        },
        [&] { TightSetItem(numcons_ + j, [&] { SetKeyVarsI(j, key); }); });
}

void Model::TightSetLoVarsI(int j, double lo) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(j, 0, numvars_);
            CheckTightBoundValue(lo);
        },
        [&] { TightSetItem(numcons_ + j, [&] { SetLoVarsI(j, lo); }); });
}

void Model::TightSetUpVarsI(int j, double up) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(j, 0, numvars_);
            CheckTightBoundValue(up);
        },
        [&] { TightSetItem(numcons_ + j, [&] { SetUpVarsI(j, up); }); });
}

void Model::TightSetTypeVarsI(int j, TvoVarType type) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(j, 0, numvars_);
            TvoDebugArr(1, &type, TvoVarTypeBegin, TvoVarTypeEnd);
        },
        [&] { TightSetItem(numcons_ + j, [&] { SetTypeVarsI(j, type); }); });
}

}  // namespace tvo
