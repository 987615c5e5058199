// Tree worker: the generation round that asks every enabled cut family for cuts at the node-LP
// point, and the check that decides whether such a round should run.
#include <algorithm>
#include <climits>
#include <cmath>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutround.h"
#include "cuts/flow.h"
#include "cuts/gomory.h"
#include "cuts/knapsack.h"
#include "cuts/mir.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/debugsolout.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "tree/treeworker_cutfamilies.h"

namespace tvo {

namespace {

using CutFamilyRoutine = CutRet (*)(TreeWorker&, int, int, int, int&, int&);

// The families in their fixed order, each with the parameters of which one must be non-zero and
// the name under which the debug checks report a bound change it makes.
struct CutFamily {
    CutFamilyRoutine routine;
    TvoParamInt param;
    TvoParamInt otherParam;  // same as param when there is only one
    const wchar_t* debugName;
};

const CutFamily kCutFamilies[] = {
    {&Coeff, TvoPrmIntMipCoeffCuts, TvoPrmIntMipCoeffCuts, L"coefficient cut round"},
    {&Implied, TvoPrmIntMipImpliedBoundCuts, TvoPrmIntMipImpliedBoundCuts, L"implied bound cut round"},
    {&Gomory, TvoPrmIntMipGomoryFractionalCuts, TvoPrmIntMipGomoryCuts, L"Gomory cut round"},
    {&CgMir, TvoPrmIntMipMIRCuts, TvoPrmIntMipMIRCuts, L"MIR cut round"},
    {&TwoMir, TvoPrmIntMipTwoMIRCuts, TvoPrmIntMipTwoMIRCuts, L"two-step MIR cut round"},
    {&KnapSack, TvoPrmIntMipKnapsackCoverCuts, TvoPrmIntMipKnapsackCoverCuts, L"knapsack cover cut round"},
    {&Cliq, TvoPrmIntMipCliqueCuts, TvoPrmIntMipCliqueCuts, L"clique cut round"},
    {&ZeroHalf, TvoPrmIntMipZeroHalfCuts, TvoPrmIntMipZeroHalfCuts, L"zero-half cut round"},
    {&Flow, TvoPrmIntMipFlowCoverCuts, TvoPrmIntMipFlowCoverCuts, L"flow cover cut round"},
};

CutFamilyStandIn g_cutFamilyStandIn = nullptr;
void* g_cutFamilyStandInUser = nullptr;

// Folds one family's result into the round's: a changed LP is never reported as less, bound
// changes outrank new cuts (the LP solution may lie outside the tightened domain, so the node
// solves again), and infeasibility or a stop takes over.
CutRet MergeCutResult(CutRet round, CutRet family) {
    switch (family) {
        case CutRetBounds:
            return round == CutRetNone || round == CutRetAdded ? CutRetBounds : round;
        case CutRetAdded:
            return round == CutRetLpChanged || round == CutRetBounds ? round : CutRetAdded;
        case CutRetLpChanged:
        case CutRetInfeasible:
        case CutRetStop:
            return family;
        default:
            return round;
    }
}

// A cut pool this full gets no more generation rounds.
constexpr int kMinPoolCutsForStop = 500;

}  // namespace

void SetCutFamilyStandIn(CutFamilyStandIn standIn, void* user) {
    g_cutFamilyStandIn = standIn;
    g_cutFamilyStandInUser = user;
}

CutRet TreeWorker::DoGenerateCuts(int pass, int maxRounds) {
    TVO_TRY {
        const int logLevel = intParam_.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur);
        const int poolCutsBefore = globalCutPool_->GetNumCuts() + localCutPool_->GetNumCuts();
        const int budget = INT_MAX;
        StatIncInt(TreeWorkerStatItemIntGenerateRounds, 1);
        StatIncInt(TreeWorkerStatItemIntGenerateRoundsDelta, 1);
        StatSetInt(TreeWorkerStatItemIntNodesAtLastGenerate,
                   StatGetInt(TreeWorkerStatItemIntNodesSolved, false));
        StatSetInt(TreeWorkerStatItemIntLastGenerateRound, pass);

        CutRet result = CutRetNone;
        long long added = 0;
        for (int k = 0; k < static_cast<int>(sizeof(kCutFamilies) / sizeof(kCutFamilies[0])); ++k) {
            const CutFamily& family = kCutFamilies[k];
            if (intParam_.GetElem(family.param).Get(ParamCur) == 0 &&
                intParam_.GetElem(family.otherParam).Get(ParamCur) == 0)
                continue;
            int cuts = 0;
            int bounds = 0;
            const int left = static_cast<int>(budget - added);
            DebugSourceScope named(*this, family.debugName);
            const CutRet r = g_cutFamilyStandIn != nullptr
                                 ? g_cutFamilyStandIn(k, *this, pass, maxRounds, left, cuts, bounds,
                                                      g_cutFamilyStandInUser)
                                 : family.routine(*this, pass, maxRounds, left, cuts, bounds);
            added += cuts;
            // A family reports its cuts before its bound changes; the changes still make the node
            // solve again, or it would branch on a point outside its own domain.
            result = MergeCutResult(result, r == CutRetAdded && bounds > 0 ? CutRetBounds : r);
            if (added >= budget || result == CutRetInfeasible || result == CutRetStop) break;
        }

        if (IsRootNode() && logLevel > 8) {
            const int poolCuts = globalCutPool_->GetNumCuts() + localCutPool_->GetNumCuts();
            std::wostream& os = tools_->GetLog().Logs(TvoStrInfo, LogSrcMip, false);
            if (result != CutRetNone)
                os << L"Cut generation added " << poolCuts - poolCutsBefore << L" cuts to pool ( size "
                   << poolCuts << L" ) " << std::endl;
            else
                os << L"Cut generation found no cuts for addition to cut pool ( size " << poolCuts << L" ) "
                   << std::endl;
        }
        StatSetInt(TreeWorkerStatItemIntLastGenerateCuts, added);
        return result;
    }
    TVO_CATCH
}

CutRet TreeWorker::CheckDoGenerateCuts(int, int maxRounds) {
    TVO_TRY {
        if (maxRounds <= 0) return CutRetNone;
        if (globalCutPool_->GetNumCuts() + localCutPool_->GetNumCuts() >=
            std::max(numCons_, kMinPoolCutsForStop))
            return CutRetNone;
        const long long g = StatGetInt(TreeWorkerStatItemIntGenerateRoundsDelta, false);
        if (g >= 10) return CutRetNone;
        if (IsRootNode()) return g == 0 ? CutRetDoGenerate : CutRetNone;
        if (g != 0) return CutRetNone;
        const double b = node_ != nullptr ? node_->GetLPBound() : StatGetDb(TreeWorkerStatItemDbNodeBound);
        const double lowest = StatGetDb(TreeWorkerStatItemDbBoundLp);
        const double rel =
            std::max(0.0, b - lowest) * 100.0 / std::max(1e-6, std::max(std::fabs(b), std::fabs(lowest)));
        const long long depth = node_ != nullptr ? node_->GetDepth() : 0;
        const long long since = StatGetInt(TreeWorkerStatItemIntNodesSolved, false) -
                                StatGetInt(TreeWorkerStatItemIntNodesAtLastGenerate, false);
        const CutRet ifClose = rel < 5.0 ? CutRetDoGenerate : CutRetNone;
        if (maxRounds >= 10) return CutRetDoGenerate;
        if (maxRounds >= 5) {
            if (IsDiving()) return CutRetNone;
            return since > 5 || depth < 5 ? ifClose : CutRetNone;
        }
        if (maxRounds >= 2) return !IsDiving() && since > 10 ? ifClose : CutRetNone;
        return CutRetNone;
    }
    TVO_CATCH
}

}  // namespace tvo
