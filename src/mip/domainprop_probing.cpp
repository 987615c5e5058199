// Domain propagation: probing both sides of one item, each propagated from the same state and
// undone afterwards.
#include <cmath>

#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

// Tests both directions of one row or column: each side gets a tentative bound, is propagated,
// reports what changed and is then undone. DoProbing saves the settings and change lists, runs
// ProbeSide for the down side and then the up side, and puts the settings back. ProbeSide writes
// the tentative bound to the working tables and to the attached ones, because the change reports
// and RevertActivity both measure against the attached data. The results must therefore be read
// before the revert, and the item's own bound is put back last.
DomainPropRet DomainPropagation::ProbeSide(RowColData& cons, RowColData& vars, int item, bool down,
                                           double value, ProbeOutput& out, bool easy, int easyRounds) {
    // Items number the rows first and the columns after them: with numCons_ = 4, item 6 is column
    // 2.
    const bool isRow = item < numCons_;
    RowColData& local = isRow ? cons_ : vars_;
    RowColData& attached = isRow ? cons : vars;
    const int p = isRow ? item : item - numCons_;
    const char key = local.GetKeys()[p];
    const double lo = local.GetLos()[p], up = local.GetUps()[p];
    // A side beyond the item's other bound is empty (an earlier step may have fixed or tightened
    // the item past the value asked for). A side that does not cut the item keeps its bound, and a
    // fixed item keeps one value for both bounds: the activities read only its lower one.
    char nk = key;
    double nlo = lo, nup = up;
    if (down) {
        // Returning here is only possible because nothing has been written yet, so there is
        // nothing to undo. With lo = 2 and value = 1 the down side is empty; a value below lo by
        // no more than tolPrim_ still goes on.
        if (HasLoBound(key) && value < lo - tolPrim_) return DomainPropRetPrimalInfeasible;
        if (key == TvoBndLo) nk = TvoBndRa;
        if (key == TvoBndFr) nk = TvoBndUp;
        // An item in [0, 5] probed down to 3 becomes [0, 3]; with value 7 it stays [0, 5].
        if (!HasUpBound(key) || value < up) nup = value;
        // A range that shrinks to a point must change its key as well: [0, 1] probed down to 0
        // becomes fixed at 0.
        if (nk == TvoBndRa && std::fabs(nup - lo) < tolPrim_) nk = TvoBndFx;
        if (nk == TvoBndFx) nup = lo;
    } else {
        if (HasUpBound(key) && value > up + tolPrim_) return DomainPropRetPrimalInfeasible;
        if (key == TvoBndUp) nk = TvoBndRa;
        if (key == TvoBndFr) nk = TvoBndLo;
        if (!HasLoBound(key) || value > lo) nlo = value;
        // Mirror of the down side: [0, 1] probed up to 1 becomes fixed at 1. The fixed value is
        // taken from up, so a value within tolerance of up leaves no tiny gap between the bounds.
        if (nk == TvoBndRa && std::fabs(up - nlo) < tolPrim_) nk = TvoBndFx;
        if (nk == TvoBndFx) nlo = up;
    }
    UpdatePrimalBounds(item, key, lo, up, nk, nlo, nup, true, true);
    // With the attached table carrying the same bound, the probed item shows up in the change
    // report only if propagation moves it further.
    WriteBounds(attached, p, nk, nlo, nup);
    DomainPropRet r =
        easy ? DoEasyDomainPropagation(*out.count[0], *out.count[1], *out.count[2], *out.count[3], easyRounds)
             : DoDomainPropagation(*out.count[0], *out.count[1], *out.count[2], *out.count[3]);
    // After a cutoff or an infeasible result no changes are reported, and the counts keep the
    // zeros DoProbing gave them.
    if (r != DomainPropRetCutOff && r != DomainPropRetPrimalInfeasible && r != DomainPropRetDualInfeasible) {
        GetChangedConsLocal(out.numCons, out.consIdx, out.consType, out.consKey, out.consLo, out.consUp);
        GetChangedVarsLocal(out.numVars, out.varsIdx, out.varsType, out.varsKey, out.varsLo, out.varsUp);
    }
    // This takes recorded items back to the attached bounds, which still include the tentative
    // one.
    RevertActivity(true);
    // The up side must start from the lists saved by DoProbing, not from what the down side
    // recorded. After the up side, DoProbing does this itself.
    if (down) RestoreChangeLists();
    // The probe's own bound lives in the attached data too: the revert left it in place.
    UpdatePrimalBounds(item, local.GetKeys()[p], local.GetLos()[p], local.GetUps()[p], key, lo, up, true,
                       true);
    // Until this write the caller's table still holds the tentative bound, which the other side
    // would take as its starting point.
    WriteBounds(attached, p, key, lo, up);
    return r;
}

// The item must lie in 0 to numCons_ + numVars_ - 1, and cons and vars must be the tables already
// attached. All counts are zeroed before the first probe, so a side that ends early reports no
// changes.
void DomainPropagation::DoProbing(RowColData& cons, RowColData& vars, int& item, double downUp, double upLo,
                                  DomainPropRet& downResult, int& downNumCons, int* downConsIdx,
                                  char* downConsType, char* downConsKey, double* downConsLo,
                                  double* downConsUp, int& downNumVars, int* downVarsIdx, char* downVarsType,
                                  char* downVarsKey, double* downVarsLo, double* downVarsUp, int& downCount1,
                                  int& downCount2, int& downCount3, int& downCount4, DomainPropRet& upResult,
                                  int& upNumCons, int* upConsIdx, char* upConsType, char* upConsKey,
                                  double* upConsLo, double* upConsUp, int& upNumVars, int* upVarsIdx,
                                  char* upVarsType, char* upVarsKey, double* upVarsLo, double* upVarsUp,
                                  int& upCount1, int& upCount2, int& upCount3, int& upCount4, bool easy,
                                  int easyRounds, bool keepSlackSettings) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(&cons == consRef_ && &vars == varsRef_);
        if (item < 0 || item >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        SaveChangeLists();
        downNumCons = upNumCons = downNumVars = upNumVars = 0;
        downCount1 = downCount2 = downCount3 = downCount4 = 0;
        upCount1 = upCount2 = upCount3 = upCount4 = 0;
        const bool slacks = tightSlacks_, slacksTested = tightSlacksTested_,
                   fromSingletons = dualFromSingletons_, fromRC = dualFromRC_, anyTight = acceptAnyTight_,
                   cover = doCoverProp_;
        const double *rowUp = rowUpRef_, *rowLo = rowLoRef_, *colUp = colUpRef_, *colLo = colLoRef_;
        doCoverProp_ = true;
        if (!keepSlackSettings) {
            // Unless the caller keeps the slack settings, both sides run with tight slacks off and
            // marked as tested. The values noted above come back after the up side.
            tightSlacks_ = false;
            tightSlacksTested_ = true;
        }
        dualFromSingletons_ = dualFromRC_ = acceptAnyTight_ = false;
        SetTightRefs(nullptr, nullptr, nullptr, nullptr);
        ProbeOutput down{downNumCons,
                         downConsIdx,
                         downConsType,
                         downConsKey,
                         downConsLo,
                         downConsUp,
                         downNumVars,
                         downVarsIdx,
                         downVarsType,
                         downVarsKey,
                         downVarsLo,
                         downVarsUp,
                         {&downCount1, &downCount2, &downCount3, &downCount4}};
        ProbeOutput up{upNumCons,
                       upConsIdx,
                       upConsType,
                       upConsKey,
                       upConsLo,
                       upConsUp,
                       upNumVars,
                       upVarsIdx,
                       upVarsType,
                       upVarsKey,
                       upVarsLo,
                       upVarsUp,
                       {&upCount1, &upCount2, &upCount3, &upCount4}};
        downResult = ProbeSide(cons, vars, item, true, downUp, down, easy, easyRounds);
        upResult = ProbeSide(cons, vars, item, false, upLo, up, easy, easyRounds);
        tightSlacks_ = slacks;
        tightSlacksTested_ = slacksTested;
        dualFromSingletons_ = fromSingletons;
        dualFromRC_ = fromRC;
        acceptAnyTight_ = anyTight;
        doCoverProp_ = cover;
        SetTightRefs(rowUp, rowLo, colUp, colLo);
        RestoreChangeLists();
    }
    TVO_CATCH
}

}  // namespace tvo
