// The presolve state a host can hold in a model (Presolve, Postsolve, GetIsPresolve), and the
// small operations around a mixed-integer solve: Rounding, OptimizeFixMip, ConvertToLp and the
// optimize-callback setter.
//
// While a state exists the model holds the presolved problem; the state itself (the problem as it
// was, the presolver with its action stack, the dualization) stays with the model object: Swap
// never exchanges it and Clone never copies it.
#include <memory>
#include <vector>

#include "env/env.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "presolve/internpresolve.h"
#include "tools/argcheck.h"
#include "tools/dorounding.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "transform/lptransform.h"
#include "transform/miptransform.h"

namespace tvo {

// ---- Shared with the presolved and dual problem files (model_fileio.cpp) ----

void Model::NegateObjective() {
    // Turns a maximization into the equivalent minimization and back: maximizing 3x + 5 becomes
    // minimizing -3x - 5. The constant, the solution and the solution pool must flip together with
    // the coefficients, or stored objective values would no longer match the problem. A second
    // call undoes the first, and callers rely on that. The sense parameter is not touched, so
    // callers can still read from it whether a flip is due.
    consdata_.NegateObj();
    varsdata_.NegateObj();
    sol_.Maximization();
    solpool_.Maximization();
    objfix_ = -objfix_;
}

void Model::PrepareMatrices() {
    // The order matters: the transpose is copied from the column-wise matrix, so that matrix must
    // have its order and its cached changes settled first, or the two copies would disagree.
    a_.ApiSetColumnOrder();
    a_.ApiApplyCache();
    at_.ApiTransposeCopy(a_, true);
    // Each count is widened before the addition, so the sum cannot overflow an int. Three
    // constraints and five variables give 3, 5 and 8.
    tools_.GetMem()->SetSize(static_cast<unsigned long>(numcons_), static_cast<unsigned long>(numvars_),
                             static_cast<unsigned long>(numcons_) + static_cast<unsigned long>(numvars_));
}

// The presolver is handed the model's own members, and the transform is then built on what the
// presolver holds. Undoing therefore runs the other way round: first the dualization, then the
// presolve. Each object is stored in the run before its work starts, so a caller that catches a
// failure can see how far the run came. Passing true for dualize forces the dual; with false the
// transform decides for itself.
void Model::PresolveLpInPlace(LpPresolveRun& run, CallbackHandle* handle, bool dualize) {
    TVO_TRY {
        run.presolve.reset(new InternPresolve(tools_, numcons_, numvars_, prmint_, prmdb_, objfix_, consdata_,
                                              varsdata_, a_, at_, simhistory_, lu_, luquad_, sol_, solquad_,
                                              nullptr, infoint_, infodb_, nullptr, callback_, handle,
                                              callbackhandle_));
        InternPresolve& pre = *run.presolve;
        pre.PreSolveLP();
        run.transform.reset(new LpTransform(&tools_, pre.GetNumCons(), pre.GetNumVars(), pre.GetIntParams(),
                                            pre.GetDbParams(), pre.GetConsData(), pre.GetVarsData(),
                                            pre.GetObjConst(), pre.GetMatrix(), pre.GetMatrixTranspose(),
                                            pre.GetSimHistory(), pre.GetLu(), pre.GetLuQuad(), pre.GetLpSol(),
                                            pre.GetSolQuad(), pre.GetIntInfo(), pre.GetDbInfo()));
        if (run.transform->DoDualize() || dualize) run.transform->Dualize();
    }
    TVO_CATCH
}

// Here the layers are stacked the other way from the LP case: the problem is reformulated first
// and the presolver works on the transform's data. A caller must undo the presolve before the
// reformulation. No dualization takes place on this path.
void Model::PresolveMipInPlace(MipPresolveRun& run, CallbackHandle* handle) {
    TVO_TRY {
        run.transform.reset(new MipTransform(tools_, numcons_, numvars_, prmint_, prmdb_, objfix_, consdata_,
                                             varsdata_, a_, at_, numsos_, &sostype_, sosmat_.get(), &sol_,
                                             &solpool_, &infoint_, &infodb_, nullptr));
        MipTransform& t = *run.transform;
        t.Reformulate();
        run.presolve.reset(new InternPresolve(
            *t.GetTools(), t.GetNumCons(), t.GetNumVars(), *t.GetIntParams(), *t.GetDbParams(),
            t.GetObjConst(), *t.GetConsData(), *t.GetVarsData(), *t.GetMatrixCols(), *t.GetMatrixRows(),
            simhistory_, lu_, luquad_, *t.GetSol(), solquad_, t.GetSolPool(), infoint_, infodb_, nullptr,
            callback_, handle, callbackhandle_));
        run.presolve->PreSolveMIP();
    }
    TVO_CATCH
}

// Used for the mixed-integer path, where the presolver is the last layer and so holds the final
// problem. Solution and solution pool are not passed to the new model.
std::unique_ptr<Model> Model::SubModelOf(const InternPresolve& p) {
    TVO_TRY {
        return std::unique_ptr<Model>(new Model(env_, tools_, p.GetNumCons(), p.GetNumVars(),
                                                *p.GetConsData(), *p.GetVarsData(), p.GetObjConst(),
                                                *p.GetMatrix(), *p.GetIntParams(), *p.GetDbParams()));
    }
    TVO_CATCH
}

// Used for the LP path, where the transform is the last layer. Sizes, data and matrix all come
// from the transform, so after a dualization the new model is the dual and not the presolver's
// primal.
std::unique_ptr<Model> Model::SubModelOf(const LpTransform& t) {
    TVO_TRY {
        return std::unique_ptr<Model>(new Model(env_, tools_, t.GetNumCons(), t.GetNumVars(),
                                                *t.GetConsData(), *t.GetVarsData(), t.GetObjConst(),
                                                *t.GetMatrixCols(), *t.GetIntParams(), *t.GetDbParams()));
    }
    TVO_CATCH
}

void Model::WriteMarkedProblem(const std::wstring& name, bool dual) {
    TVO_TRY {
        TvoProType type = TvoProTypeLp;
        GetProbType(&type);
        const bool mip = type != TvoProTypeLp;
        const TvoSolStatus status = sol_.GetSolStatus();
        const bool defined = sol_.IsDefined();
        PrepareMatrices();
        const bool negated = prmint_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax;
        if (negated) NegateObjective();

        LpPresolveRun run;
        MipPresolveRun mipRun;
        // The model is as at entry on every way out, a stop and a file error included.
        auto undo = [&] {
            // Layers come off in the reverse of the order in which they were put on, and each step
            // first tests whether its layer exists, because a failure may have come at any point.
            // If PreSolveLP throws, the presolver is set but the transform is not, so only
            // PostSolveLP runs. Both LP and mixed-integer steps can stand here together, since a
            // call fills just one of the two runs.
            if (run.transform) run.transform->UndoDualize();
            run.transform.reset();
            if (run.presolve) run.presolve->PostSolveLP();
            run.presolve.reset();
            if (mipRun.presolve) mipRun.presolve->PostSolveMIP();
            mipRun.presolve.reset();
            if (mipRun.transform) mipRun.transform->UndoReformulate();
            mipRun.transform.reset();
            if (negated) NegateObjective();
            // The solution's status and its defined flag were noted at entry and are put back
            // last, after the postsolve and the second negation have had their effect on the
            // solution.
            sol_.SetSolStatus(status);
            if (!defined) sol_.Undefine();
        };
        try {
            CallbackHandle handle = CallbackHandle();
            handle.tools = &tools_;
            handle.intInfo = &infoint_;
            handle.dbInfo = &infodb_;
            // Declared inside the try block, so the submodel is gone before undo() takes the
            // presolved data apart, on success as well as after an exception.
            std::unique_ptr<Model> sub;
            if (mip) {
                PresolveMipInPlace(mipRun, &handle);
                // A mixed-integer program has no dual problem: it is presolved and restored only.
                if (!dual) {
                    infoint_.Reset();
                    infodb_.Reset();
                    sub = SubModelOf(*mipRun.presolve);
                }
            } else {
                PresolveLpInPlace(run, &handle, dual);
                infoint_.Reset();
                infodb_.Reset();
                sub = SubModelOf(*run.transform);
            }
            // For the dual of a mixed-integer program there is no submodel, and no file is
            // written.
            if (sub) {
                // The file states the minimization of the negated objective that it holds.
                sub->prmint_.GetElem(TvoPrmIntObjSense).Get(ParamCur) = TvoObjSenseMin;
                sub->WriteProblemW(name.c_str());
            }
        } catch (...) {
            try {
                undo();
            } catch (...) {
                // The first failure is the one reported.
            }
            // Rethrows the failure that led here. The inner handler has ended by now, so an
            // exception swallowed there does not take its place.
            throw;
        }
        undo();
    }
    TVO_CATCH
}

// ---- Presolve state ----

void Model::Presolve() {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [](bool) {},
        [&] {
            // Everything is built beside the model; the model's problem and an earlier state change
            // only once the presolved model is complete.
            // Presolve calls the optimize callback; a change to the model from there would be lost
            // when the presolved problem replaces it, so it is refused as under an optimization.
            const BusyMark busy(*this);
            // This will carry the presolved problem into the model. After the swap it holds the
            // problem that the model had before, and drops it when the body ends.
            std::unique_ptr<Model> fresh;
            std::unique_ptr<Model> clone(new Model(env_));
            // The clone takes the problem as the model holds it now, without any earlier presolve
            // state. Presolving twice therefore does not stack: if 100 constraints became 60 and
            // then 40, Postsolve leads back to the 60, because the first state is discarded below.
            Clone(clone.get());
            Model& c = *clone;
            // The handle must point at the clone's log and information items, since that is where
            // this presolve runs. It is a member of the clone and not a local, because the
            // presolver that receives it is kept after this call returns.
            c.cbhandle_ = CallbackHandle();
            c.cbhandle_.tools = &c.tools_;
            c.cbhandle_.intInfo = &c.infoint_;
            c.cbhandle_.dbInfo = &c.infodb_;
            c.PrepareMatrices();
            // Presolve works on a minimization. The clone stays negated for as long as the state
            // is held, and Postsolve flips it back under the same test.
            if (c.prmint_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax) c.NegateObjective();

            TvoProType type = TvoProTypeLp;
            c.GetProbType(&type);
            const bool mip = type != TvoProTypeLp;
            // Both runs are declared after the clone, so when an exception leaves this body they
            // are destroyed before the model whose members they were given.
            LpPresolveRun run;
            MipPresolveRun mipRun;
            if (mip) {
                c.PresolveMipInPlace(mipRun, &c.cbhandle_);
                c.infoint_.Reset();
                c.infodb_.Reset();
                fresh = SubModelOf(*mipRun.presolve);
            } else {
                c.PresolveLpInPlace(run, &c.cbhandle_, false);
                c.infoint_.Reset();
                fresh = SubModelOf(*run.transform);
            }
            // SubModelOf passes no optimize callback to the new model, so the callback and the
            // log's targets are carried over by hand before the swap.
            Log& log = fresh->tools_;
            log.SetConsole(c.tools_.GetConsole());
            log.SetCallback(c.tools_.GetCallback(), c.tools_.GetCallbackHandle());
            log.SetCallbackW(c.tools_.GetCallbackW(), c.tools_.GetCallbackHandleW());
            fresh->callback_ = c.callback_;
            fresh->callbackhandle_ = c.callbackhandle_;

            // From here on the model changes; a throw further up leaves it and its earlier state
            // as they were. The old transforms and presolver go before the old saved model,
            // because they were built on that model's members.
            lptransform_.reset();
            miptransform_.reset();
            intpresolve_.reset();
            presolvedmodel_.reset();
            Swap(fresh.get());
            prmint_.CopyValues(fresh->prmint_);
            prmdb_.CopyValues(fresh->prmdb_);
            infoint_.CopyItems(fresh->infoint_);
            if (mip)
                infodb_.CopyItems(fresh->infodb_);
            else
                // After an LP presolve no objective, bound or time item describes the held problem.
                infodb_.Reset();

            // Moving the pointers leaves the objects where they are in memory, so what the
            // presolver and transform hold of the clone's members stays valid. From this line on,
            // GetIsPresolve reports that a state exists.
            presolvedmodel_ = std::move(clone);
            if (mip) {
                intpresolve_ = std::move(mipRun.presolve);
                miptransform_ = std::move(mipRun.transform);
            } else {
                intpresolve_ = std::move(run.presolve);
                lptransform_ = std::move(run.transform);
            }
        });
}

void Model::Postsolve() {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [](bool) {},
        [&] {
            // The saved model is the mark of a held state. This test has to come first, since the
            // size checks below use the presolver without testing it.
            if (!presolvedmodel_) {
                tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"Presolve not initialized first, hence can not postsolve." << std::endl;
                TVO_THROW(TvoRetUserError);
            }
            // The host holds the transform's problem: after a dualization the dual, whose sizes differ
            // from the presolver's.
            const int heldCons = lptransform_ ? lptransform_->GetNumCons() : intpresolve_->GetNumCons();
            const int heldVars = lptransform_ ? lptransform_->GetNumVars() : intpresolve_->GetNumVars();
            // Only the sizes are compared; changed bounds or coefficients do not show up here. If
            // 40 constraints were handed out and one was added, 41 differs from 40 and the call is
            // refused. Nothing has been released at that point, so the host can remove the row and
            // call again.
            if (heldCons != numcons_) {
                tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"Problem dimension on constraints has changed from : " << heldCons << L" to : "
                    << numcons_ << std::endl;
                TVO_THROW(TvoRetUserError);
            }
            if (heldVars != numvars_) {
                tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"Problem dimension on variables has changed from : " << heldVars << L" to : "
                    << numvars_ << std::endl;
                TVO_THROW(TvoRetUserError);
            }
            // The host's solution belongs to the held problem, so it enters where that problem's
            // solution lives: the dual's while dualized, else the presolver's.
            if (miptransform_) {
                *intpresolve_->GetLpSol() = sol_;
                // The presolver's pool is emptied and refilled so that it maps back just the
                // host's solutions. They are added with the held problem's data, and this must
                // happen before PostSolveMIP and the swap, while that data still belongs to this
                // model.
                SolutionPool& pool = intpresolve_->GetSolPool();
                pool.Clear();
                for (int i = 0; i < solpool_.GetSize(); ++i)
                    pool.Add(solpool_.GetSolution(i), consdata_, varsdata_, objfix_, solpool_.GetNodeId(i),
                             solpool_.GetNodeProcessId(i), solpool_.GetFoundMethod(i), false);
                // The reverse of PresolveMipInPlace: the presolver comes off first, because it was
                // put on top of the reformulated problem.
                intpresolve_->PostSolveMIP();
                miptransform_->UndoReformulate();
            } else if (lptransform_) {
                *lptransform_->GetSol() = sol_;
                // The dual's solution must become the presolver's primal one before PostSolveLP
                // can carry it back. The call is made whether or not the problem was dualized.
                lptransform_->UndoDualize();
                intpresolve_->PostSolveLP();
            } else {
                // Every state holds one of the two transforms.
                TVO_THROW(TvoRetPosBug);
            }

            // The transforms and the presolver are released before the swap, which moves the
            // contents of the saved model they were built on.
            lptransform_.reset();
            miptransform_.reset();
            intpresolve_.reset();
            // Taking the pointer out leaves the member null, which ends the state. The local then
            // receives the presolved problem in the swap and destroys it on leaving.
            std::unique_ptr<Model> saved = std::move(presolvedmodel_);
            Swap(saved.get());
            prmint_.CopyValues(saved->prmint_);
            prmdb_.CopyValues(saved->prmdb_);
            infoint_.CopyItems(saved->infoint_);
            infodb_.CopyItems(saved->infodb_);
            // This must follow the parameter copy: the sense that counts is the saved one, under
            // which Presolve negated the clone, and not one set while the presolved problem was
            // held.
            if (prmint_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax) NegateObjective();
        });
}

void Model::GetIsPresolve(TvoOnOff* on) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [&](bool) { TvoDebugNULL(on); },
        [&] { *on = presolvedmodel_ ? TvoOn : TvoOff; });
}

// ---- Rounding, fixed-MIP re-solve, conversion, callback ----

void Model::Rounding() {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] {
            // DoRounding takes both the matrix and its transpose, so both must be current.
            PrepareMatrices();
            // All work is done on a copy. The model's own solution stays as it is, and a rounded
            // result goes to the solution pool only.
            Sol<double> s(&tools_);
            s = sol_;
            const std::size_t len = static_cast<std::size_t>(numcons_) + static_cast<std::size_t>(numvars_);
            // One slot for each constraint and each variable, as a basic item may be either.
            std::vector<int, MemStl<int>> positions(len, 0, Alloc<int>(MemStatApi));
            std::vector<double, MemStl<double>> fractions(len, 0.0, Alloc<double>(MemStatApi));
            int count = 0;
            s.GetFracBasicList(consdata_, varsdata_, &count, positions.data(), fractions.data(),
                               prmdb_.GetElem(TvoPrmDbMipTolInt).Get(ParamCur));
            // Without fractional items the solution goes to the pool unchanged. Otherwise it is
            // added only if the heuristic reports that it solved or found something; any other
            // result leaves the pool alone.
            if (count > 0) {
                const HeuristicRet r = DoRounding(tools_, numcons_, numvars_, consdata_, varsdata_, a_, at_,
                                                  objfix_, prmint_, prmdb_, s);
                if (r != HeuRetSolved && r != HeuRetFound) return;
            }
            solpool_.Add(s, consdata_, varsdata_, objfix_, 0, 0, SolFoundGiven, false);
        });
}

void Model::OptimizeFixMip() {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] {
            const bool talk = prmint_.GetElem(TvoPrmIntLogLevel).Get(ParamCur) >= 2;
            TvoProType type = TvoProTypeLp;
            GetProbType(&type);
            if (type == TvoProTypeLp) {
                if (talk)
                    tools_.Logs(TvoStrInfo, LogSrcGeneral, false)
                        << L"Ignoring a LP in function OptimizeFixMip()" << std::endl;
                return;
            }
            if (!sol_.IsDefined()) {
                if (talk)
                    tools_.Logs(TvoStrInfo, LogSrcGeneral, false)
                        << L"Ignoring a undefined solution in OptimizeFixMip()" << std::endl;
                return;
            }
            // The host's variable data goes back on every way out of the re-solve.
            struct VarsRestore {
                // The reference names the live data, and the second member is a copy taken before
                // the loop below changes anything. The destructor writes the copy back. It
                // swallows exceptions because one that left a destructor would end the program.
                RowColData& vars;
                RowColData saved;
                ~VarsRestore() {
                    try {
                        vars = saved;
                    } catch (...) {
                        // Same sizes as the held data: the copy has nothing to allocate.
                    }
                }
            } restore{varsdata_, varsdata_};

            const double tol = prmdb_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
            const double* x = sol_.GetXx();
            for (int j = 0; j < numvars_; ++j) {
                if (!IsIntegerType(varsdata_.GetTypes()[j])) continue;
                // Key and bounds are read into locals first, since the setters below overwrite
                // them.
                const char key = varsdata_.GetKeys()[j];
                const double lo = varsdata_.GetLos()[j];
                const double up = varsdata_.GetUps()[j];
                double v = x[j];
                // A value is pulled to its bound only when it is outside by more than the
                // tolerance, and it is not rounded to an integer. With an upper bound of 10 and a
                // tolerance of 1e-6, 10.5 is fixed at 10, while 2.9999999 stays 2.9999999.
                if (HasLoBound(key) && x[j] < lo - tol) v = lo;
                if (HasUpBound(key) && v > up + tol) v = up;
                varsdata_.GetTypesRW()[j] = TvoVarTypeCont;
                varsdata_.SetKeyI(j, TvoBndFx);
                varsdata_.SetLoI(j, v);
                varsdata_.SetUpI(j, v);
            }
            // Runs while the fixed variables are still in place, and restore puts the host's data
            // back afterwards. The solution of this solve remains in the model.
            Optimize();
        });
}

void Model::ConvertToLp() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            // Unlike the change of types in OptimizeFixMip, this one is permanent; the former
            // types are not saved.
            for (int j = 0; j < numvars_; ++j) SetTypeVarsI(j, TvoVarTypeCont);
        });
}

void Model::SetOptimizeCallback(OptimizeCallback callback, void* handle) {
    // Both pointers are kept as given and handed to each later presolve, so the handle must stay
    // valid for as long as the callback is set.
    callback_ = callback;
    callbackhandle_ = handle;
}

}  // namespace tvo
