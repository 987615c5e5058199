// The implication scores of the binary candidates: what putting a candidate at one of its bounds
// implies for the other variables, as a count-like figure (fixings and fractional variables hit)
// and a cost-like one (the pseudo-cost of the forced moves).
#include <algorithm>
#include <cmath>

#include "branchselect/branch.h"
#include "branchselect/branchdecision.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// The running maxima of one call; each starts at 1.
struct ImplicationMaxima {
    // These maxima serve as divisors below. Starting at 1 rules out a division by zero and keeps
    // figures below 1 from being blown up.
    double downA = 1.0;
    double downB = 1.0;
    double upA = 1.0;
    double upB = 1.0;
    double pc = 1.0;
};

}  // namespace

// A single pass in candidate order: the running maxima and the entries of candidates already
// handled feed into later ones, so reordering the candidates can change the scores. The four
// arrays use the combined index. Without reset, new amounts are added to what the arrays hold,
// while the maxima start again at 1.
void Branch::CalcImplicationScores(Logics& logics, double& meanA, double& meanB, TvoVector<double>& implDownA,
                                   TvoVector<double>& implDownB, TvoVector<double>& implUpA,
                                   TvoVector<double>& implUpB, bool reset) {
    TVO_TRY {
        meanA = 0;
        meanB = 0;
        const int numCons = worker_->GetNumCons();
        const std::size_t n = static_cast<std::size_t>(numCons + worker_->GetNumVars());
        if (reset) {
            // Without reset the arrays must arrive with at least n entries, or the size check
            // below throws.
            FillWhole(implDownA, n, 0.0);
            FillWhole(implDownB, n, 0.0);
            FillWhole(implUpA, n, 0.0);
            FillWhole(implUpB, n, 0.0);
        }
        if (implDownA.size() < n || implDownB.size() < n || implUpA.size() < n || implUpB.size() < n)
            TVO_THROW(TvoRetPosBug);

        const Param<double>& db = worker_->GetDbParam();
        const double tolFeas = db.GetElem(TvoPrmDbSimTolPrim).Get(1);
        const double tolInt = db.GetElem(TvoPrmDbMipTolInt).Get(1);
        const RowColData& vars = worker_->GetLocalVars();
        const char* types = vars.GetTypes();
        const char* keys = vars.GetKeys();
        const double* los = vars.GetLos();
        const double* ups = vars.GetUps();
        const double* xs = worker_->GetSolNodeLp().GetXx();
        const PseudoCost& pc = worker_->GetPseudoCost();
        const TvoVector<int>& cands = worker_->GetFracVars();

        ImplicationMaxima max;
        TvoVector<int>& items = logics.GetKeptList().items;
        TvoVector<double>& bounds = logics.GetKeptList().bounds;
        for (const int c : cands) {
            // The row test must come first, since c - numCons would be a negative index for a row.
            // Skipped candidates get nothing added but still count in the means.
            if (c < numCons || types[c - numCons] != TvoVarTypeBin) continue;
            for (int list = 0; list < 4; ++list) {
                // LoLo, LoUp, UpLo, UpUp: the candidate at its lower (first two) or upper bound,
                // implying a lower (even) or an upper (odd) bound.
                const bool candidateUp = list >= 2;
                const bool impliesLower = list % 2 == 0;
                // items and bounds refer to the list kept inside logics, so nothing called while
                // the loop below walks them may refill that list.
                switch (list) {
                    case 0:
                        logics.GetImplicationsLoLo(c, items, bounds, false);
                        break;
                    case 1:
                        logics.GetImplicationsLoUp(c, items, bounds, false);
                        break;
                    case 2:
                        logics.GetImplicationsUpLo(c, items, bounds, false);
                        break;
                    default:
                        logics.GetImplicationsUpUp(c, items, bounds, false);
                        break;
                }
                // References into the output arrays, so each addition lands there directly. The
                // side is the one the candidate is put at, not the direction of the implied bound.
                double& entryA = candidateUp ? implUpA[c] : implDownA[c];
                double& entryB = candidateUp ? implUpB[c] : implDownB[c];
                double& maxEntryA = candidateUp ? max.upA : max.downA;
                double& maxEntryB = candidateUp ? max.upB : max.downB;
                for (std::size_t e = 0; e < items.size(); ++e) {
                    const int k = items[e];
                    // The variable arrays have no entry for a row, so implied rows are passed
                    // over.
                    if (k < numCons) continue;
                    const int v = k - numCons;
                    const double b = bounds[e];
                    const double xk = xs[v];
                    const bool integer = IsIntegerType(types[v]);
                    // True when the LP value already satisfies the implied bound within tolFeas.
                    // An implied lower bound of 1 is met at x = 1 but not at x = 0.4.
                    const bool met = impliesLower ? b <= xk + tolFeas : xk - tolFeas <= b;
                    if (met) {
                        // An implied bound that meets the opposite existing bound fixes the
                        // variable, such as an implied lower bound of 1 where the upper bound is
                        // 1. The key is tested first so that a bound that does not exist is not
                        // compared.
                        const bool fixes = impliesLower
                                               ? HasUpBound(keys[v]) && std::fabs(ups[v] - b) < tolFeas
                                               : HasLoBound(keys[v]) && std::fabs(b - los[v]) < tolFeas;
                        if (integer && fixes) {
                            entryA += 1;
                            maxEntryA = std::max(maxEntryA, entryA);
                        }
                        // A met implication forces no move of the LP value, so it adds no cost and
                        // no fractional bonus.
                        continue;
                    }
                    long long count = 0;
                    long long strong = 0;
                    long long stamp = 0;
                    double gain = 0;
                    double change = 0;
                    if (impliesLower)
                        pc.GetPseudoCostDownI(k, &count, &strong, &gain, &change, &stamp);
                    else
                        pc.GetPseudoCostUpI(k, &count, &strong, &gain, &change, &stamp);
                    // Raised before the integer test, so continuous variables also widen the
                    // scale. Since it comes before the division below, gain / max.pc cannot exceed
                    // 1.
                    max.pc = std::max(max.pc, gain);
                    if (!integer) continue;
                    // The distance the variable has to move, capped at 1: a bound of 1 at x = 0.4
                    // gives 0.6, a bound of 7 at x = 3.2 gives 1.
                    const double d = std::min(1.0, impliesLower ? b - xk : xk - b);
                    const double otherB = impliesLower ? implDownB[k] / max.downB : implUpB[k] / max.upB;
                    // With d = 0.6, gain 3, max.pc 4 and otherB 0.5 this adds 0.6 * (0.75 + 0.5) =
                    // 0.75. After a reset, otherB is zero for a variable whose own entry has not
                    // been scored yet.
                    entryB += d * (gain / max.pc + otherB);
                    maxEntryB = std::max(maxEntryB, entryB);
                    // Only an implied variable that is fractional in the LP earns the count bonus.
                    if (std::fabs(xk - std::round(xk)) > tolInt) {
                        const double otherA = impliesLower ? implDownA[k] / max.downA : implUpA[k] / max.upA;
                        const double step = types[v] == TvoVarTypeBin ? 5.0 : 2.0;
                        // A binary with otherA = 0.5 adds 5 + 2.5 = 7.5. After a reset otherA
                        // stays within 0 and 1, so one implication adds at most twice its step.
                        entryA += step + step * otherA;
                        maxEntryA = std::max(maxEntryA, entryA);
                    }
                }
            }
        }

        double sumA = 0;
        double sumB = 0;
        for (const int c : cands) {
            // Runs over the complete candidate list, not only the binaries that were scored.
            sumA += implDownA[c] + implUpA[c];
            sumB += implDownB[c] + implUpB[c];
        }
        meanA = std::max(1e-12, sumA);
        meanB = std::max(1e-12, sumB);
        if (!cands.empty()) {
            // Each candidate contributes two sides, hence the factor 2: a sum of 6 over two
            // candidates gives 1.5. The floor of 1e-12 keeps the means positive, and without
            // candidates it is the result itself.
            meanA /= 2.0 * static_cast<double>(cands.size());
            meanB /= 2.0 * static_cast<double>(cands.size());
        }
    }
    TVO_CATCH
}

}  // namespace tvo
