// Restarts: the restart problem built from a driver that asked for one (its rows and tightened
// columns, the root cuts as rows, an objective cutoff row when an incumbent exists, the pooled
// solutions converted), and the nested Mip that solves it with its results brought back into the
// presolved space of the running solve.
#include <cfloat>
#include <cmath>

#include "memmanager/memman.h"
#include "mip/mip.h"
#include "mip/mipstatsmove.h"
#include "model/model.h"
#include "presolve/internpresolve.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

constexpr double kInfinity = 1e30;
// An objective denser than this share of the columns gets no cutoff row.
constexpr double kCutoffRowDensity = 0.15;
// Nor one with a coefficient this small in magnitude.
constexpr double kCutoffRowMinCoef = 1e-5;

// Multiplies the listed objective coefficients of the driver's column copy by f, in both places
// the copy keeps them.
void ScaleObjective(RowColData& vars, const TvoVector<int>& cols, double f) {
    double* obj = vars.GetObjRW();
    RowColElem* elems = vars.GetElemsRW();
    for (int j : cols) {
        obj[j] *= f;
        elems[j].c *= f;
    }
}

}  // namespace

char Mip::RestartColumnKey(char key, char boundKey, double x, double lo, double up, double tol) {
    const bool hasLo = HasLoBound(boundKey);
    const bool hasUp = HasUpBound(boundKey);
    switch (key) {
        case TvoStaLo:
            if (hasLo) return x - tol > lo ? TvoStaSb : TvoStaLo;
            if (boundKey == TvoBndUp) return x + tol < up ? TvoStaSb : TvoStaUp;
            return TvoStaSb;
        case TvoStaUp:
            if (hasUp) return x + tol < up ? TvoStaSb : TvoStaUp;
            if (boundKey == TvoBndLo) return x - tol > lo ? TvoStaSb : TvoStaLo;
            return TvoStaSb;
        case TvoStaFx: {
            if (boundKey == TvoBndFx) return TvoStaFx;
            char k = hasLo && x - tol < lo ? TvoStaLo : TvoStaSb;
            if (hasUp && x + tol > up) k = TvoStaUp;
            return k;
        }
        default:
            return key;
    }
}

void Mip::SetUpRestart(BranchCut& driver) {
    TVO_TRY {
        const double s = driver.StatGetDb(BranchCutStatDbObjScale);
        const int n = driver.GetNumVars();
        const int r0 = driver.GetNumCons();
        const double c0 = driver.GetObjConst();
        RowColData& varsCopy = driver.GetVarsCopy();

        // The restart problem is in the user's objective units: unscale, build, scale back.
        TvoVector<int> objCols(MemStl<int>(&tools_.GetMem()->GetMemAlloc(), MemStatMipBranchCut));
        for (int j = 0; j < n; ++j)
            if (!(varsCopy.GetObj()[j] == 0.0)) objCols.push_back(j);
        struct ScaleBack {
            RowColData& vars;
            const TvoVector<int>& cols;
            double s;
            bool active = false;
            ~ScaleBack() {
                if (active) ScaleObjective(vars, cols, s);
            }
        } scaleBack{varsCopy, objCols, s};
        ScaleObjective(varsCopy, objCols, 1.0 / s);
        scaleBack.active = true;
        const std::size_t k = objCols.size();

        restartModel_.reset(new Model(nullptr, tools_, r0, n, driver.GetConsCopy(), varsCopy, c0 / s,
                                      *driver.GetMatrixByCol(), driver.GetIntParam(), driver.GetDbParam()));
        Model& model = *restartModel_;
        model.SetRestarts(restartCount_ + 1);

        // The root cuts, row-wise.
        const int numCuts = driver.GetNumRootCuts() > 0 ? driver.GetNumRootCuts() : 0;
        // Built in place: a copied matrix would lack its change cache.
        Matrix cuts = driver.GetRootCutMatrix();
        if (numCuts > 0) {
            RowColData slacks = driver.GetRootCutSlacks();
            cuts.ApiApplyCache();
            if (cuts.IsColOrder()) cuts.ApiTranspose();
            const char* keys = slacks.GetKeys();
            const double* los = slacks.GetLos();
            const double* ups = slacks.GetUps();
            bool tight = true;
            for (int i = 0; i + 1 < numCuts && tight; ++i)
                tight = cuts.GetVecStart(i) + cuts.GetVecLen(i) == cuts.GetVecStart(i + 1);
            if (tight) {
                TvoVector<long long> begin(
                    MemStl<long long>(&tools_.GetMem()->GetMemAlloc(), MemStatMipBranchCut));
                TvoVector<TvoBoundKey> cutKeys(
                    MemStl<TvoBoundKey>(&tools_.GetMem()->GetMemAlloc(), MemStatMipBranchCut));
                const long long first = cuts.GetVecStart(0);
                for (int i = 0; i < numCuts; ++i) {
                    begin.push_back(cuts.GetVecStart(i) - first);
                    cutKeys.push_back(static_cast<TvoBoundKey>(keys[i]));
                }
                begin.push_back(cuts.GetVecStart(numCuts - 1) + cuts.GetVecLen(numCuts - 1) - first);
                model.AddConsEx64(numCuts, cutKeys.data(), los, ups, begin.data(), cuts.GetEntryIdx() + first,
                                  cuts.GetEntryVal() + first);
            } else {
                model.AddEmptyCons(numCuts);
                for (int i = 0; i < numCuts; ++i) {
                    const int row = r0 + i;
                    model.SetKeyConsI(row, static_cast<TvoBoundKey>(keys[i]));
                    if (HasLoBound(keys[i])) model.SetLoConsI(row, los[i]);
                    if (HasUpBound(keys[i])) model.SetUpConsI(row, ups[i]);
                    if (cuts.GetVecLen(i) > 0)
                        model.SetAConsI(row, cuts.GetVecLen(i), cuts.GetVecIdx(i), cuts.GetVecVal(i));
                }
            }
        }

        const bool found = driver.StatGetInt(BranchCutStatIntNumSol, false) >= 1;
        int cutoffRow = -1;
        // The cutoff row's columns are objCols.
        TvoVector<double> cutoffCoefs(MemStl<double>(&tools_.GetMem()->GetMemAlloc(), MemStatMipBranchCut));
        if (found && static_cast<double>(k) <= kCutoffRowDensity * n) {
            double smallest = DBL_MAX;
            const double* obj = varsCopy.GetObj();
            for (int j : objCols) {
                cutoffCoefs.push_back(obj[j]);
                smallest = std::fmin(smallest, std::fabs(obj[j]));
            }
            if (!objCols.empty() && smallest > kCutoffRowMinCoef) {
                model.GetCons(&cutoffRow);
                const double u = driver.StatGetDb(BranchCutStatDbIncumbent);
                model.AddCon(TvoBndUp, -kInfinity, u / s - c0 / s, static_cast<int>(objCols.size()),
                             objCols.data(), cutoffCoefs.data());
            }
        }

        int m = 0;
        int nv = 0;
        model.GetCons(&m);
        model.GetVars(&nv);
        model.GetTools().GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(nv),
                                           static_cast<unsigned long>(m) + static_cast<unsigned long>(nv));

        // A solution of the driver's problem as a solution of the restart problem.
        const char* boundKeys = varsCopy.GetKeys();
        auto convert = [&](const Sol<double>& from, Sol<double>& to) {
            char* ks = to.ModifyKs();
            double* xs = to.ModifyXs();
            double* dual = to.ModifyDualCons();
            double* y = to.ModifyY();
            for (int i = 0; i < r0; ++i) {
                ks[i] = from.GetKs()[i];
                xs[i] = from.GetXs()[i];
                dual[i] = from.GetDualCons()[i];
                y[i] = from.GetY()[i];
            }
            const double* x = from.GetXx();
            char* kx = to.ModifyKx();
            double* xx = to.ModifyXx();
            double* rc = to.ModifyRc();
            for (int j = 0; j < n; ++j) {
                xx[j] = x[j];
                rc[j] = from.GetRc()[j];
                const char key = from.GetKx()[j];
                kx[j] = boundKeys[j] == TvoBndFx && key != TvoStaFx && key != TvoStaBa
                            ? static_cast<char>(TvoStaFx)
                            : key;
            }
            auto derived = [&](int row, double activity) {
                xs[row] = activity;
                ks[row] = TvoStaSb;
                dual[row] = 0.0;
                y[row] = 0.0;
            };
            for (int i = 0; i < numCuts; ++i) {
                double activity = 0.0;
                for (int p = 0; p < cuts.GetVecLen(i); ++p)
                    activity += cuts.GetVecVal(i)[p] * x[cuts.GetVecIdx(i)[p]];
                derived(r0 + i, activity);
            }
            if (cutoffRow >= 0) {
                double activity = 0.0;
                for (std::size_t p = 0; p < objCols.size(); ++p) activity += cutoffCoefs[p] * x[objCols[p]];
                derived(cutoffRow, activity);
            }
            to.SetDefined();
        };

        if (found) {
            SolutionPool& pool = presolve_ != nullptr ? presolve_->GetSolPool() : *solPool_;
            if (pool.GetSize() > 0) {
                Sol<double> work(&model.GetTools());
                work.ExpandCons(m);
                work.ExpandVars(nv);
                for (int e = 0; e < pool.GetSize(); ++e) {
                    convert(pool.GetSolution(e), work);
                    model.GetSolPoolRef().Add(work, model.consdata_, model.varsdata_, c0 / s, 0, 0,
                                              pool.GetFoundMethod(e), true);
                }
            }
        }
        // Converted whether or not a solution was found: the root cuts alone already make the
        // restart problem's rows differ, and an unconverted debug solution is dropped there.
        if (debugSol_ != nullptr) {
            savedDebugSol_ = debugSol_;
            std::unique_ptr<Sol<double>> converted(new Sol<double>(&tools_));
            converted->ExpandCons(m);
            converted->ExpandVars(nv);
            convert(*savedDebugSol_, *converted);
            restartDebugSol_ = std::move(converted);
            debugSol_ = restartDebugSol_.get();
        }

        scaleBack.active = false;
        ScaleObjective(varsCopy, objCols, s);
    }
    TVO_CATCH
}

void Mip::DoRestart() {
    TVO_TRY {
        const double tol = dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        if (!restartModel_) TVO_THROW(TvoRetPosBug);
        intParams_.GetElem(TvoPrmIntMipRootHeuristicRens).Get(ParamCur) = 0;
        intParams_.GetElem(TvoPrmIntMipRootNodeHeuristicPump).Get(ParamCur) = 0;
        intParams_.GetElem(TvoPrmIntMipLocalNodeHeuristicRens).Get(ParamCur) = 0;
        ++statInt_[1];
        if (presolve_ == nullptr) TVO_THROW(TvoRetPosBug);
        InternPresolve& presolve = *presolve_;
        Model& model = *restartModel_;

        int m = 0;
        int nv = 0;
        double c = 0.0;
        model.GetCons(&m);
        model.GetVars(&nv);
        model.GetObjFix(&c);
        tools_.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(nv),
                                 static_cast<unsigned long>(m) + static_cast<unsigned long>(nv));
        model.a_.ApiApplyCache();
        if (!model.a_.IsColOrder()) model.a_.ApiTranspose();
        model.at_.ApiTransposeCopy(model.a_, true);

        const int r = presolve.GetNumCons();
        const int q = presolve.GetNumVars();
        SolutionPool& pool = presolve.GetSolPool();
        {
            Sol<double> start(&tools_);
            start.ExpandCons(m);
            start.ExpandVars(nv);
            SolutionPool nestedPool(&tools_);
            nestedPool.SetMaxSol(intParams_.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur));
            nestedPool.ExpandCons(m);
            nestedPool.ExpandVars(nv);

            int entries = 0;
            model.GetSolPoolSize(&entries);
            if (entries > 0) {
                auto alloc = [&](auto zero) {
                    using T = decltype(zero);
                    return TvoVector<T>(MemStl<T>(&tools_.GetMem()->GetMemAlloc(), MemStatMipBranchCut));
                };
                TvoVector<double> xs = alloc(0.0), xx = alloc(0.0), dual = alloc(0.0), rc = alloc(0.0);
                TvoVector<TvoStatusKey> ks = alloc(TvoStaLo), kx = alloc(TvoStaLo);
                xs.resize(static_cast<std::size_t>(m) + 1);
                dual.resize(static_cast<std::size_t>(m) + 1);
                ks.resize(static_cast<std::size_t>(m) + 1);
                xx.resize(static_cast<std::size_t>(nv) + 1);
                rc.resize(static_cast<std::size_t>(nv) + 1);
                kx.resize(static_cast<std::size_t>(nv) + 1);
                Sol<double> work(&tools_);
                work.ExpandCons(m);
                work.ExpandVars(nv);
                for (int e = 0; e < entries; ++e) {
                    model.SetSolPoolPtr(e);
                    model.GetSolPrimCons(xs.data());
                    model.GetSolPrimVars(xx.data());
                    model.GetSolKeyPrimCons(ks.data());
                    model.GetSolKeyPrimVars(kx.data());
                    model.GetSolDualCons(dual.data());
                    model.GetSolDualVars(rc.data());
                    for (int i = 0; i < m; ++i) {
                        work.ModifyXs()[i] = xs[static_cast<std::size_t>(i)];
                        work.ModifyKs()[i] = static_cast<char>(ks[static_cast<std::size_t>(i)]);
                        work.ModifyDualCons()[i] = dual[static_cast<std::size_t>(i)];
                    }
                    for (int j = 0; j < nv; ++j) {
                        work.ModifyXx()[j] = xx[static_cast<std::size_t>(j)];
                        work.ModifyKx()[j] = static_cast<char>(kx[static_cast<std::size_t>(j)]);
                        work.ModifyRc()[j] = rc[static_cast<std::size_t>(j)];
                    }
                    work.SetDefined();
                    nestedPool.Add(work, model.consdata_, model.varsdata_, c, 0, 0,
                                   model.GetSolPoolFoundMethod(e), true);
                    if (e == 0) {
                        start = work;
                        start.SetDefined();
                    }
                }
            }

            // A debug solution that does not fit the restart problem cannot be checked against.
            Sol<double>* nestedDebug =
                debugSol_ != nullptr && debugSol_->GetNumCons() == m && debugSol_->GetNumVars() == nv
                    ? debugSol_
                    : nullptr;
            Mip nested(tools_, m, nv, intParams_, dbParams_, c, model.consdata_, model.varsdata_, model.a_, 0,
                       nullptr, nullptr, history_, &start, &nestedPool, intInfo_, dbInfo_, subMipLevel_,
                       nestedDebug, callback_, callbackContext_, userData_);
            start.Undefine();
            nested.SetRestartCount(model.GetRestarts());
            restartModel_.reset();

            nested.logics_.Clear();
            // The restart problem's objective is the user's, this Mip's divided by its factor.
            MoveStatsIfHeld(nested.pseudoCost_, presolve.GetPseudoCost());
            nested.pseudoCost_.RescaleGains(1.0 / objFactor_);
            MoveStatsIfHeld(nested.inference_, presolve.GetInference());
            MoveStatsIfHeld(nested.branchLog_, presolve.GetBranchLog());
            if (Logics* logics = presolve.GetLogics()) {
                nested.logics_.Append(*logics, nullptr, nullptr);
                nested.logics_.FixFromBounds(nested.consData_, nested.varsData_, false);
                logics->Clear();
            }
            if (entries > 0) nested.intParams_.GetElem(TvoPrmIntMipHotstart).Get(ParamCur) = 1;
            nested.intParams_.GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) = 1;

            // The converted debug solution goes on every way out; the saved one comes back.
            struct DebugSwapBack {
                Mip& mip;
                ~DebugSwapBack() {
                    if (!mip.restartDebugSol_) return;
                    mip.restartDebugSol_.reset();
                    mip.debugSol_ = mip.savedDebugSol_;
                }
            } swapBack{*this};

            nested.UpdateInfoFromRestart(*this);
            nested.Optimize();
            if (nested.GetReturnCode() != 0) returnCode_ = nested.GetReturnCode();

            nested.pseudoCost_.RescaleGains(objFactor_);
            MoveStatsIfHeld(presolve.GetPseudoCost(), nested.pseudoCost_);
            MoveStatsIfHeld(presolve.GetInference(), nested.inference_);
            MoveStatsIfHeld(presolve.GetBranchLog(), nested.branchLog_);
            if (presolve.GetLogics() != nullptr) {
                presolve.MergeLogics(nested.logics_);
                nested.logics_.Clear();
            }
            // The nested search runs under the cutoff of this run's incumbent: when it proves its
            // problem infeasible, nothing beats that incumbent, which is then optimal.
            const bool hadIncumbent = pool.GetSize() > 0;
            // With an incumbent and a finite bound this run's problem is bounded, so a nested
            // "infeasible or unbounded" (its presolve cannot tell them apart) means infeasible.
            const double boundHere = statDb_[BranchCutStatDbBound];
            TvoSolStatus nestedStatus = nestedPool.GetSolStatus();
            if (nestedStatus == TvoSolStatIntUnBndInf && hadIncumbent && std::fabs(boundHere) < DBL_MAX)
                nestedStatus = TvoSolStatIntInf;
            const bool provenOptimal =
                nestedStatus == TvoSolStatOpt || (nestedStatus == TvoSolStatIntInf && hadIncumbent);
            pool.SetSolStatus(provenOptimal ? TvoSolStatOpt : nestedStatus);

            // The nested pool in the presolved space: the cut and cutoff rows are dropped and the
            // column keys re-derived from the presolved bounds.
            const RowColData& vars = *presolve.GetVarsData();
            Sol<double> back(&tools_);
            back.ExpandCons(r);
            back.ExpandVars(q);
            for (int e = 0; e < nestedPool.GetSize(); ++e) {
                const Sol<double>& from = nestedPool.ViewSolution(e);
                if (from.GetNumCons() < r || from.GetNumVars() != q) TVO_THROW(TvoRetPosBug);
                for (int i = 0; i < r; ++i) {
                    back.ModifyKs()[i] = from.GetKs()[i];
                    back.ModifyXs()[i] = from.GetXs()[i];
                    back.ModifyDualCons()[i] = from.GetDualCons()[i];
                    back.ModifyY()[i] = from.GetY()[i];
                }
                for (int j = 0; j < q; ++j) {
                    const double x = from.GetXx()[j];
                    back.ModifyXx()[j] = x;
                    back.ModifyRc()[j] = from.GetRc()[j];
                    back.ModifyKx()[j] = RestartColumnKey(from.GetKx()[j], vars.GetKeys()[j], x,
                                                          vars.GetLos()[j], vars.GetUps()[j], tol);
                }
                back.SetDefined();
                // Every pooled solution of the nested search is integer feasible; which one is proven
                // optimal is settled below.
                back.SetSolStatus(TvoSolStatIntFeas);
                pool.Add(back, *presolve.GetConsData(), vars, presolve.GetObjConst(), 0, 0,
                         nestedPool.GetFoundMethod(e), true);
            }

            // A nested search that proved its best optimal proved this pool's best too: that solution
            // or an equal one the first run had already pooled.
            if (pool.GetSize() > 0 && provenOptimal) pool.GetSolution(0).SetSolStatus(TvoSolStatOpt);

            TakeOverNestedStats(nested);
            // Proven by the nested search's infeasibility, the incumbent is its own bound.
            if (provenOptimal && nestedStatus == TvoSolStatIntInf)
                statDb_[BranchCutStatDbBound] = pool.GetObj(0);
            // The nested search ran under the cutoff of this run's incumbent, and the reductions
            // that cutoff allowed can move the nested copy of that incumbent to a worse point: its
            // pool then says nothing of the incumbent, but a bound of its that reaches this pool's
            // best still proves that best optimal. The incumbent is this pool's best in any case.
            if (pool.GetSize() > 0) {
                const double best = pool.GetObj(0);
                statDb_[BranchCutStatDbIncumbent] = best;
                const double bound = statDb_[BranchCutStatDbBound];
                if (!provenOptimal && hadIncumbent && (bound >= best || WithinGapTolerances(bound, best))) {
                    pool.SetSolStatus(TvoSolStatOpt);
                    pool.GetSolution(0).SetSolStatus(TvoSolStatOpt);
                }
            }
        }
        tools_.GetMem()->SetSize(static_cast<unsigned long>(r), static_cast<unsigned long>(q),
                                 static_cast<unsigned long>(r) + static_cast<unsigned long>(q));
        UpdateInfo();
    }
    TVO_CATCH
}

void Mip::TakeOverNestedStats(const Mip& nested) {
    // The nested totals already include this Mip's; its objective values are in the restart
    // problem's units, which the two scales turn into this Mip's.
    statInt_ = nested.statInt_;
    timeSlots_ = nested.timeSlots_;
    const double scale = statDb_[BranchCutStatDbObjScale];
    statDb_ = nested.statDb_;
    RescaleObjectiveSlots(statDb_, scale);
}

}  // namespace tvo
