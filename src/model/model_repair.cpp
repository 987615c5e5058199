// Primal feasibility repair: an elastic copy of an infeasible model prices the movement of the
// weighted bounds; its optimum says how far each bound moves in the model, which is then solved
// again.
#include <ostream>
#include <vector>

#include "interface/enums.h"
#include "logging/log.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "simplex/storedvectors.h"
#include "tools/argcheck.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// Stands for an infinite bound in the elastic problem.
constexpr double kRepairInf = 1e30;
// A level this close beyond a bound leaves the bound where it is.
constexpr double kRepairTol = 1e-12;

// Zero, negative and NaN weights leave a bound out.
bool Weighted(const double* w, int i) {
    return w[i] > 0;
}

}  // namespace

bool Model::BuildElasticModel(Model& elastic, const RepairWeights& w) {
    // The elastic model arrives as a clone, so its first rows and columns match this model's. New
    // rows are numbered from m and new columns from n, which lets MoveRepairedBounds read the
    // original variables from the front of the solution.
    const int m = numcons_;
    const int n = numvars_;
    const char* consKeys = consdata_.GetKeys();
    const char* varsKeys = varsdata_.GetKeys();
    const double* varsLo = varsdata_.GetLos();
    const double* varsUp = varsdata_.GetUps();
    // The four tests read this model and not the elastic one, so they give the same answers in the
    // counting pass and in the building pass, although keys change in the elastic model meanwhile.
    auto loCons = [&](int i) { return HasLoBound(consKeys[i]) && Weighted(w.loCons, i); };
    auto upCons = [&](int i) { return HasUpBound(consKeys[i]) && Weighted(w.upCons, i); };
    auto loVars = [&](int j) { return HasLoBound(varsKeys[j]) && Weighted(w.loVars, j); };
    auto upVars = [&](int j) { return HasUpBound(varsKeys[j]) && Weighted(w.upVars, j); };

    // Each weighted bound needs one column, and a weighted variable bound also needs a row. A
    // ranged constraint with both sides weighted plus one variable with a weighted lower bound
    // give three columns and one row. These counts must match what the loops below use up.
    int consBounds = 0;
    int varsBounds = 0;
    for (int i = 0; i < m; ++i) consBounds += static_cast<int>(loCons(i)) + static_cast<int>(upCons(i));
    for (int j = 0; j < n; ++j) varsBounds += static_cast<int>(loVars(j)) + static_cast<int>(upVars(j));
    // With nothing to move, the elastic model is left as it came and the caller skips the repair.
    if (consBounds + varsBounds == 0) return false;

    // Only the elastic columns carry cost.
    std::vector<double, MemStl<double>> zeros(static_cast<std::size_t>(n), 0.0, Alloc<double>(MemStatApi));
    elastic.SetObjVars(zeros.data());
    elastic.AddEmptyCons(varsBounds);
    elastic.AddEmptyVars(consBounds + varsBounds);

    int nextCol = n;
    // Hands out the next new column, a nonnegative amount of movement that costs its weight per
    // unit. As the sum is minimized, the column stays at zero unless moving its bound helps to
    // reach feasibility.
    auto addColumn = [&](double weight) {
        const int c = nextCol++;
        elastic.SetObjVarsI(c, weight);
        elastic.SetKeyVarsI(c, TvoBndLo);
        elastic.SetLoVarsI(c, 0.0);
        elastic.SetUpVarsI(c, kRepairInf);
        return c;
    };
    for (int i = 0; i < m; ++i) {
        // The signs let the column help the side that is violated. For a constraint fixed at 5
        // whose variables reach only 3, the lower column takes the value 2, and 3 + 2 meets the
        // row.
        if (loCons(i)) elastic.SetAIJ(i, addColumn(w.loCons[i]), 1.0);
        if (upCons(i)) elastic.SetAIJ(i, addColumn(w.upCons[i]), -1.0);
    }

    int nextRow = m;
    for (int j = 0; j < n; ++j) {
        const bool lo = loVars(j);
        const bool up = upVars(j);
        if (!lo && !up) continue;
        // A weighted side moves into a constraint of its own; an unweighted one stays binding.
        if (HasLoBound(varsKeys[j]) && !lo) {
            elastic.SetKeyVarsI(j, TvoBndLo);
            elastic.SetUpVarsI(j, kRepairInf);
        } else if (HasUpBound(varsKeys[j]) && !up) {
            // Example: a variable in 0 to 10 with only its lower bound weighted keeps the upper
            // bound 10 here, and its lower bound becomes the row x + c >= 0. The last branch is
            // for a variable with no binding side left, so both of its bounds go infinite.
            elastic.SetKeyVarsI(j, TvoBndUp);
            elastic.SetLoVarsI(j, -kRepairInf);
        } else {
            elastic.SetKeyVarsI(j, TvoBndFr);
            elastic.SetLoVarsI(j, -kRepairInf);
            elastic.SetUpVarsI(j, kRepairInf);
        }
        if (lo) {  // x_j + c >= lower bound
            const int c = addColumn(w.loVars[j]);
            const int r = nextRow++;
            elastic.SetKeyConsI(r, TvoBndLo);
            elastic.SetLoConsI(r, varsLo[j]);
            elastic.SetUpConsI(r, kRepairInf);
            elastic.SetAIJ(r, j, 1.0);
            elastic.SetAIJ(r, c, 1.0);
        }
        if (up) {  // x_j - c <= upper bound
            const int c = addColumn(w.upVars[j]);
            const int r = nextRow++;
            elastic.SetKeyConsI(r, TvoBndUp);
            elastic.SetLoConsI(r, -kRepairInf);
            elastic.SetUpConsI(r, varsUp[j]);
            elastic.SetAIJ(r, j, 1.0);
            elastic.SetAIJ(r, c, -1.0);
        }
    }
    return true;
}

void Model::MoveRepairedBounds(const Model& elastic, const RepairWeights& w, int moved[4]) {
    const int m = numcons_;
    const int n = numvars_;
    // The counters are, in order, lower and upper bounds of constraints, then lower and upper
    // bounds of variables. The log lines in PrimalFeasRepair rely on this order.
    for (int k = 0; k < 4; ++k) moved[k] = 0;
    const double* x = elastic.sol_.GetXx();

    // Constraint levels at the elastic optimum, the elastic columns left out.
    std::vector<double, MemStl<double>> level(static_cast<std::size_t>(m), 0.0, Alloc<double>(MemStatApi));
    // The products are summed column by column, so the matrix must be column-wise before its
    // vectors are read. It is this model's matrix, which is what keeps the elastic columns out of
    // the levels.
    a_.ApiSetColumnOrder();
    const StoredVectors cols = ReadStoredVectors(a_);
    for (int j = 0; j < n; ++j) {
        const int* rows = cols.Idx(j);
        const double* vals = cols.Val(j);
        for (int e = 0; e < cols.Size(j); ++e) level[rows[e]] += vals[e] * x[j];
    }

    // A fixed item whose bound moves becomes ranged first. Keys are read afresh, so that the upper
    // side sees a lower side moved just before.
    for (int i = 0; i < m; ++i) {
        if (HasLoBound(consdata_.GetKeys()[i]) && Weighted(w.loCons, i) &&
            level[i] < consdata_.GetLos()[i] - kRepairTol) {
            // A fixed item has one value for both sides, so it must become ranged before one side
            // moves. A constraint fixed at 5 with level 3 ends as the range 3 to 5. With lower
            // bound 5, a level of 5 - 1e-13 is within the tolerance and changes nothing.
            if (consdata_.GetKeys()[i] == TvoBndFx) SetKeyConsI(i, TvoBndRa);
            SetLoConsI(i, level[i]);
            ++moved[0];
        }
        if (HasUpBound(consdata_.GetKeys()[i]) && Weighted(w.upCons, i) &&
            level[i] > consdata_.GetUps()[i] + kRepairTol) {
            if (consdata_.GetKeys()[i] == TvoBndFx) SetKeyConsI(i, TvoBndRa);
            SetUpConsI(i, level[i]);
            ++moved[1];
        }
    }
    for (int j = 0; j < n; ++j) {
        // For variables the elastic solution value itself is the level, so no product is needed.
        if (HasLoBound(varsdata_.GetKeys()[j]) && Weighted(w.loVars, j) &&
            x[j] < varsdata_.GetLos()[j] - kRepairTol) {
            if (varsdata_.GetKeys()[j] == TvoBndFx) SetKeyVarsI(j, TvoBndRa);
            SetLoVarsI(j, x[j]);
            ++moved[2];
        }
        if (HasUpBound(varsdata_.GetKeys()[j]) && Weighted(w.upVars, j) &&
            x[j] > varsdata_.GetUps()[j] + kRepairTol) {
            if (varsdata_.GetKeys()[j] == TvoBndFx) SetKeyVarsI(j, TvoBndRa);
            SetUpVarsI(j, x[j]);
            ++moved[3];
        }
    }
}

void Model::PrimalFeasRepair(const double* wLoCons, const double* wUpCons, const double* wLoVars,
                             const double* wUpVars) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            // Weight arrays may be null only where the model has no items of that kind; otherwise
            // they are read once per bound that exists.
            if (numcons_ > 0) {
                TvoDebugNULL(wLoCons);
                TvoDebugNULL(wUpCons);
            }
            if (numvars_ > 0) {
                TvoDebugNULL(wLoVars);
                TvoDebugNULL(wUpVars);
            }
        },
        [&] {
            const RepairWeights w{wLoCons, wUpCons, wLoVars, wUpVars};
            const bool logs = prmint_.GetElem(TvoPrmIntLogLevel).Get(ParamCur) >= 2;
            auto info = [&]() -> std::wostream& { return tools_.Logs(TvoStrInfo, LogSrcGeneral, false); };
            auto name = [](TvoSolStatus s) { return EnumMemberName(EnumIdxTvoSolStatus, s); };

            if (logs) info() << L"Starting feasibility repair" << std::endl;
            TvoSolStatus status = sol_.GetSolStatus();
            if (logs) info() << L"Repair initial solution status : " << name(status) << std::endl;
            // A model known to be primal infeasible is repaired at once, and one with a feasible
            // integer solution is left alone. Every other status is settled by a solve first,
            // after which integer infeasibility also leads to the repair.
            bool repair = status == TvoSolStatPrimInf;
            if (status != TvoSolStatIntFeas && status != TvoSolStatPrimInf) {
                Optimize();
                status = sol_.GetSolStatus();
                repair = status == TvoSolStatIntInf || status == TvoSolStatPrimInf;
            }

            if (!repair) {
                if (logs) info() << L"No repair needed repair" << std::endl;
            } else {
                // The repair problem is built in a clone, so a failed attempt leaves this model's
                // bounds untouched.
                Model elastic(env_);
                Clone(&elastic);
                if (BuildElasticModel(elastic, w)) {
                    // The weights are costs, so the sense must be minimization even if the clone
                    // came from a maximization.
                    elastic.SetIntParam(TvoPrmIntObjSense, TvoObjSenseMin);
                    elastic.SetIntParam(TvoPrmIntPresolve, TvoPreOff);
                    elastic.Optimize();
                    const TvoSolStatus elasticStatus = elastic.sol_.GetSolStatus();
                    // Only an optimal elastic solution says how far to move the bounds. With any
                    // other status the model is not adjusted or solved again.
                    if (elasticStatus != TvoSolStatOpt) {
                        if (logs)
                            info() << L"Repair failed with solution status : " << name(elasticStatus)
                                   << std::endl;
                    } else {
                        int moved[4];
                        MoveRepairedBounds(elastic, w, moved);
                        if (logs) {
                            info() << L"Adjusted " << moved[0] << L" lower and " << moved[1]
                                   << L" upper bounds on constraints" << std::endl;
                            info() << L"Adjusted " << moved[2] << L" lower and " << moved[3]
                                   << L" upper bounds on variables" << std::endl;
                            info() << L"Optimizing the adjusted problem" << std::endl;
                        }
                        // Solves this model with its own objective under the moved bounds. The
                        // bounds stay moved afterwards, whatever status the solve ends with.
                        Optimize();
                        status = sol_.GetSolStatus();
                        if (logs)
                            info() << L"Solution status adjusted problem : " << name(status) << std::endl;
                    }
                }
            }
            if (logs) info() << L"Completed feasibility repair" << std::endl;
        });
}

}  // namespace tvo
