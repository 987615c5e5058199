// The start pass's repair of integer and binary bounds: fractional bounds of integer columns are
// rounded inwards, binary bounds clipped to [0, 1]; bounds no admissible value fits end presolve.
#include <algorithm>
#include <cmath>

#include "logging/log.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Driver step number of the repair in the action statistics.
constexpr int kIntBoundsRepair = 54;
// Written as the open side of an integer column with one bound, in place of whatever number the
// array held there.
constexpr double kInf = 1e30;

}  // namespace

// Visits the columns until one proves the model infeasible. Integer bounds are rounded, binary
// bounds clipped, and other types left alone. Each change goes through a pushed action so that it
// can be undone later. With removeFixed, an integer column whose rounded bounds meet is fixed by
// an action of its own; otherwise it only gets the key TvoBndFx.
void InternPresolve::PresolveDoIntInfeasibleBounds(PresolveWorkWrapper& work, bool updateSums,
                                                   bool removeFixed) {
    TVO_TRY {
        const bool log = intParams_->GetElem(TvoPrmIntLogLevel).Get(ParamCur) > 0;
        auto infeasible = [&](const wchar_t* text) {
            // A null text sets the status without a message.
            if (text != nullptr && log) tools_->Logs(TvoStrInfo, LogSrcPresolve, false) << text << std::endl;
            status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
        };
        auto tighten = [&](int col, char key, double lo, double up) {
            RunAndPush<PresolveTightBounds>(*this, [&](PresolveTightBounds& a) {
                a.Presolve(col, key, lo, up, false, stats_, work, updateSums);
            });
        };
        const double tolInt = tolInt_;
        const double tol = tolPrim_;
        int repairedBin = 0;
        int repaired = 0;
        for (int j = 0; j < numVars_ && IsUndecided(); ++j) {
            const char type = vars_->GetTypes()[j];
            const char key = vars_->GetKeys()[j];
            const double lo = vars_->GetLos()[j];
            const double up = vars_->GetUps()[j];
            if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt) {
                double newLo = lo;
                double newUp = up;
                bool changed = false;
                if (HasLoBound(key)) {
                    // Subtracting tolInt keeps a bound just above an integer from jumping to the
                    // next one. With tolInt = 1e-5, a lower bound of 2.3 becomes 3, while 3.000001
                    // gives c = 3 and is left as it stands.
                    const double c = std::ceil(lo - tolInt);
                    if (c - tolInt > lo) {
                        newLo = c;
                        changed = true;
                    }
                }
                if (HasUpBound(key)) {
                    // The mirror case: 4.7 becomes 4, while 4.999999 gives f = 5 and does not
                    // count as a change.
                    const double f = std::floor(up + tolInt);
                    if (up > f + tolInt) {
                        newUp = f;
                        changed = true;
                    }
                }
                if (!changed) continue;
                // Rounding would move the value of a fixed column, so no integer fits it.
                if (key == TvoBndFx) {
                    infeasible(
                        L"Presolve declared the model infeasible due to a integer variable fixed on a "
                        L"fractional value.");
                    break;
                }
                char newKey = key;
                if (key == TvoBndLo) newUp = kInf;
                if (key == TvoBndUp) newLo = -kInf;
                // Rounding can close a range: [2.3, 3.4] becomes [3, 3].
                const bool meets = key == TvoBndRa && std::fabs(newUp - newLo) < tol;
                if (meets && !removeFixed) newKey = TvoBndFx;
                // Rounding can also cross the bounds, which means that no integer lies between
                // them: [2.3, 2.7] gives 3 and 2.
                if ((newKey == TvoBndRa || newKey == TvoBndFx) && newLo > newUp + tol) {
                    infeasible(nullptr);
                    break;
                }
                tighten(j, newKey, newLo, newUp);
                // The bounds are tightened first, still under the range key, so the fixing starts
                // from bounds that already meet at newLo. Its record lies above the tightening and
                // is undone before it.
                if (meets && removeFixed) {
                    RunAndPush<PresolveFixVariable>(*this, [&](PresolveFixVariable& fix) {
                        fix.Presolve(j, stats_, work, updateSums, updateSums, key, newLo, newLo, true, false,
                                     false);
                    });
                }
                // Counts integer and binary columns together; the messages at the end subtract
                // repairedBin to get the integer ones.
                ++repaired;
                continue;
            }
            if (type != TvoVarTypeBin) continue;
            const double t = std::max(tolInt, 1e-20);
            // A binary column already held at 0 or 1 is left as it is, even if its key is a range.
            const bool atZero = std::fabs(lo) <= t && std::fabs(up) <= t;
            const bool atOne = std::fabs(lo - 1.0) <= t && std::fabs(up - 1.0) <= t;
            static const wchar_t* const kLowerText =
                L"Presolve declared the model infeasible due to a binary variable with a infeasible lower "
                L"bound.";
            static const wchar_t* const kUpperText =
                L"Presolve declared the model infeasible due to a binary variable with a infeasible upper "
                L"bound.";
            // These defaults serve for a side the key does not bound, so a free binary column
            // leaves with [0, 1].
            double newLo = 0.0;
            double newUp = 1.0;
            if (key == TvoBndRa) {
                if (atZero || atOne) continue;
                if (lo > 1.0 + tolInt) {
                    infeasible(kLowerText);
                    break;
                }
                // Clipping does not round: [0.2, 5] becomes [0.2, 1].
                newLo = std::max(lo, 0.0);
                if (up < -tolInt) {
                    infeasible(kUpperText);
                    break;
                }
                newUp = std::min(up, 1.0);
                // A range that is already [0, 1] within tolInt needs no action and is not counted
                // as repaired.
                if (!(std::fabs(up - 1.0) > tolInt || std::fabs(lo) > tolInt ||
                      std::fabs(newUp - newLo) < tol))
                    continue;
            } else if (key == TvoBndFx) {
                if (atZero || atOne) continue;
                infeasible(
                    L"Presolve declared the model infeasible due to a binary variable fixed on a invalid "
                    L"value.");
                break;
            } else if (key == TvoBndLo) {
                // With only a lower bound, the upper side becomes 1: a bound of -2 gives [0, 1],
                // and a bound of 1 gives [1, 1], which is fixed below.
                if (lo > 1.0 + tolInt) {
                    infeasible(kLowerText);
                    break;
                }
                newLo = std::max(lo, 0.0);
            } else if (key == TvoBndUp) {
                // The mirror case with 0 as the lower side: an upper bound of 0 fixes the column
                // at 0, and one below -tolInt leaves no value.
                if (up < -tolInt) {
                    infeasible(kUpperText);
                    break;
                }
                newUp = std::min(up, 1.0);
            }
            // Bounds that meet make the column fixed by key alone; removeFixed plays no part for
            // binary columns.
            tighten(j, std::fabs(newUp - newLo) < tol ? TvoBndFx : TvoBndRa, newLo, newUp);
            ++repairedBin;
            ++repaired;
        }
        if (log && repairedBin > 0)
            tools_->Logs(TvoStrWarning, LogSrcPresolve, false)
                << L"Presolve detected and fixed " << repairedBin
                << L" binary variables with incorrect bounds." << std::endl;
        if (log && repaired > repairedBin)
            tools_->Logs(TvoStrInfo, LogSrcPresolve, false)
                << L"Presolve detected and fixed " << repaired - repairedBin
                << L" integer variable with fractional bounds." << std::endl;
        CountAction(kIntBoundsRepair);
    }
    TVO_CATCH
}

}  // namespace tvo
