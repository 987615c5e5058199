// The pool of integer solutions as the host sees it, the pool pointer, and the status and
// discarding of the current solution.
//
// The current solution is a copy of the pool entry last made current: later changes of the pool
// leave it alone, and the pointer names a position, not an entry.
#include "memmanager/memman.h"
#include "model/minimizationview.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

// Null arrays that an item would be read from (26), then the status keys (21, 20).
void CheckSolutionArrays(int count, const TvoStatusKey* keys, const double* values, const double* duals) {
    if (count <= 0) return;
    TvoDebugNULL(keys);
    TvoDebugNULL(values);
    TvoDebugNULL(duals);
}
void CheckStatusKeys(int count, const TvoStatusKey* keys) {
    for (int k = 0; k < count; ++k) TvoDebugI(keys[k], TvoStaBegin, TvoStaEnd);
}

}  // namespace

void Model::GetSolPoolSize(int* size) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(size); },
        [&] { *size = solpool_.GetSize(); });
}

void Model::GetSolPoolObj(int k, double* obj) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            TvoDebugNULL(obj);
            TvoDebugI(k, 0, solpool_.GetSize());
        },
        [&] { *obj = solpool_.GetObj(k); });
}

void Model::GetSolPoolPtr(int* k) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(k); }, [&] { *k = solpoolptr_; });
}

SolFound Model::GetSolPoolFoundMethod(int k) {
    return solpool_.GetFoundMethod(k);
}

void Model::ClearPool() {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { solpool_.Clear(); });
}

void Model::AppendSolPool(const TvoStatusKey* ks, const double* xs, const double* ds, const TvoStatusKey* kx,
                          const double* xx, const double* rc) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            CheckSolutionArrays(numcons_, ks, xs, ds);
            CheckSolutionArrays(numvars_, kx, xx, rc);
            CheckStatusKeys(numcons_, ks);
            CheckStatusKeys(numvars_, kx);
        },
        [&] {
            Sol<double> sol(&tools_);
            tools_.GetMem()->SetSize(
                static_cast<unsigned long>(numcons_), static_cast<unsigned long>(numvars_),
                static_cast<unsigned long>(numcons_) + static_cast<unsigned long>(numvars_));
            sol.ExpandCons(numcons_);
            sol.ExpandVars(numvars_);
            char* solKs = sol.ModifyKs();
            double* solXs = sol.ModifyXs();
            double* solDs = sol.ModifyDualCons();
            for (int i = 0; i < numcons_; ++i) {
                solKs[i] = static_cast<char>(ks[i]);
                solXs[i] = xs[i];
                solDs[i] = ds[i];
            }
            char* solKx = sol.ModifyKx();
            double* solXx = sol.ModifyXx();
            double* solRc = sol.ModifyRc();
            for (int j = 0; j < numvars_; ++j) {
                solKx[j] = static_cast<char>(kx[j]);
                solXx[j] = xx[j];
                solRc[j] = rc[j];
            }
            solpool_.Add(sol, consdata_, varsdata_, objfix_, 0, 0, SolFoundGiven, true);
            if (!sol_.IsDefined()) SetSolPoolPtr(0);
        });
}

void Model::SetSolPoolPtr(int k) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            // Position 0 is always accepted: with an empty pool it only moves the pointer.
            if (k != 0) TvoDebugI(k, 0, solpool_.GetSize());
        },
        [&] {
            TvoProType type = TvoProTypeLp;
            GetProbType(&type);
            solpoolptr_ = k;
            if (solpool_.GetSize() == 0) return;
            sol_ = solpool_.GetSolution(k);
            if (type != TvoProTypeMip) return;

            // The primal and integrality figures then describe the new current solution; its status
            // and the dual figures stay.
            tools_.GetMem()->SetSize(
                static_cast<unsigned long>(numcons_), static_cast<unsigned long>(numvars_),
                static_cast<unsigned long>(numcons_) + static_cast<unsigned long>(numvars_));
            a_.ApiSetColumnOrder();
            a_.ApiApplyCache();
            const bool maximize = prmint_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax;
            MinimizationView form(consdata_, varsdata_, sol_, objfix_);
            if (maximize) form.Negate();
            sol_.UpdateQuality(numcons_, numvars_, consdata_, varsdata_, a_, at_, objfix_,
                               prmdb_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur),
                               prmdb_.GetElem(TvoPrmDbSimTolDual).Get(ParamCur),
                               prmdb_.GetElem(TvoPrmDbMipTolInt).Get(ParamCur), maximize, infoint_, infodb_,
                               true, false, &numsos_, sostype_.empty() ? nullptr : sostype_.data(),
                               sosmat_.get());
            form.Restore();
        });
}

void Model::RevertSol() {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] {
            TvoProType type = TvoProTypeLp;
            GetProbType(&type);
            sol_.Undefine();
            if (type == TvoProTypeMip) solpool_.Clear();
        });
}

void Model::GetSolStatus(TvoSolStatus* status) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(status); },
        [&] { sol_.GetSolStatus(status); });
}

}  // namespace tvo
