// Simplex: refactorization of the basis held in the solution, with repair of a singular basis by
// slacks along a ladder of rising Markowitz thresholds, and the update after a pivot. Included
// by simplex.cpp only.
#include <algorithm>
#include <cmath>

#include "logging/log.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/simplex.h"
#include "simplex/simplexinternal.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {

template <class SimReal>
void Simplex<SimReal>::CapDropTol() {
    const SimReal cap = static_cast<SimReal>(1e-6 * prmdb_->GetElem(TvoPrmDbSimTolPivot).Get(ParamCur));
    if (lu_->GetDropTol() > cap) lu_->SetDropTol(cap);
}

template <class SimReal>
void Simplex<SimReal>::SetRecomputeFlags() {
    simcmd_.Set(SimCmdCalcObj);
    simcmd_.Set(SimCmdCalcPrimal);
    simcmd_.Set(SimCmdCalcDual);
    simcmd_.Set(SimCmdCalcDualSlacks);
    simcmd_.Set(SimCmdCheckDualFeas);
}

namespace {

// One rung of the Markowitz ladder: below `below` the threshold becomes `below`; the search depth
// grows by `add`, or becomes trunc(share * m) when share is not 0.
struct MarkoRung {
    double below;
    long double belowq;
    int add;
    double share;
};

constexpr MarkoRung kMarkoLadder[] = {
    {0.01, 0.01L, 0, 0},   {0.015, 0.015L, 0, 0}, {0.02, 0.02L, 0, 0},  {0.05, 0.05L, 5, 0},
    {0.08, 0.08L, 5, 0},   {0.12, 0.12L, 5, 0},   {0.2, 0.2L, 5, 0},    {0.25, 0.25L, 10, 0},
    {0.35, 0.35L, 15, 0},  {0.45, 0.45L, 25, 0},  {0.55, 0.55L, 50, 0}, {0.65, 0.65L, 5, 0},
    {0.75, 0.75L, 0, 0.1}, {0.9, 0.9L, 0, 0.2},
};

template <class SimReal>
SimReal RungBound(const MarkoRung& r) {
    return simplexinternal::SimConstOf<SimReal>(r.below, r.belowq);
}

}  // namespace

// Status key and value of a variable leaving the basis for a slack: the bound its key gives, the
// one of smaller magnitude for a ranged variable (the upper one on a tie).
template <class SimReal>
void Simplex<SimReal>::RepairSingularPair(int r, int p) {
    TVO_TRY {
        const int m = cons_;
        int* head = sol_->ModifyBasisHead();
        char* ks = sol_->ModifyKs();
        if (r < 0 || r >= m || ks[r] == TvoStaBa) TVO_THROW(TvoRetPosBug);
        const int j = head[p];
        ks[r] = TvoStaBa;
        if (j >= 0 && j < m + vars_) {
            const bool slack = j < m;
            const int i = slack ? j : j - m;
            const FakeRowColData* view = slack ? fakecons_ : fakevars_;
            char* keys = slack ? ks : sol_->ModifyKx();
            SimReal* x = slack ? sol_->ModifyXs() : sol_->ModifyXx();
            const double lo = view->GetLos()[i];
            const double up = view->GetUps()[i];
            switch (view->GetKeys()[i]) {
                case TvoBndLo:
                    keys[i] = TvoStaLo;
                    x[i] = lo;
                    break;
                case TvoBndUp:
                    keys[i] = TvoStaUp;
                    x[i] = up;
                    break;
                case TvoBndRa:
                    if (std::fabs(up) > std::fabs(lo)) {
                        keys[i] = TvoStaLo;
                        x[i] = lo;
                    } else {
                        keys[i] = TvoStaUp;
                        x[i] = up;
                    }
                    break;
                case TvoBndFx:
                    keys[i] = TvoStaFx;
                    x[i] = lo;
                    break;
                case TvoBndFr:
                    keys[i] = TvoStaSb;
                    x[i] = 0;
                    break;
                default:
                    break;
            }
        }
        head[p] = r;
    }
    TVO_CATCH
}

template <class SimReal>
LuRes Simplex<SimReal>::SimLuRefac(bool repair, bool defer, bool permuteweights, bool quiet, SimReal* values,
                                   bool quiet2) {
    TVO_TRY {
        const int m = cons_;
        int* head = sol_->ModifyBasisHead();
        CapDropTol();
        const LuRes res = lu_->Factorize(head, permuteweights);
        if (res == 0) {
            if (values != nullptr && m > 0) {
                SmartPtrPool<SimReal> pool(tools_, 0, __FILE__, __LINE__);
                SimReal* moved = pool.GetPtr();
                const int* perm = lu_->GetBasisPerm();
                for (int i = 0; i < m; ++i) moved[perm[i]] = values[i];
                std::copy_n(moved, m, values);
            }
            return 0;
        }
        if (!repair) {
            SetRecomputeFlags();
            return 1;
        }
        const SimReal top = TVO_SIM_CONST(SimReal, 0.9);
        for (;;) {
            const SimReal t = lu_->GetMarkoTol();
            if (!(t < top)) {
                status_ = TvoRetNumerical;
                SetRecomputeFlags();
                return 1;
            }
            for (const MarkoRung& rung : kMarkoLadder) {
                const SimReal bound = RungBound<SimReal>(rung);
                if (!(t < bound)) continue;
                lu_->SetMarkoTol(bound);
                if (rung.share != 0)
                    lu_->SetSearchDepth(static_cast<int>(rung.share * m));
                else if (rung.add != 0)
                    lu_->SetSearchDepth(lu_->GetSearchDepth() + rung.add);
                break;
            }
            if (lu_->GetMarkoTol() > t && !quiet && !quiet2)
                log_->Logs(TvoStrInfo, LogSrcSimplex, false)
                    << L"Increased marko tol from " << t << L" to " << lu_->GetMarkoTol() << std::endl;
            const int numsing = lu_->GetNumSing();
            const IdxPair<int>* sing = lu_->GetSing();
            for (int s = 0; s < numsing; ++s) RepairSingularPair(sing[s].idx, sing[s].val);
            lu_->SetIsFactorized(false);
            if (defer && !isquad_) {
                simcmd_.Set(SimCmdSwitchToQuad);
                SetRecomputeFlags();
                return 1;
            }
            if (lu_->Factorize(head, permuteweights) == 0) {
                SetRecomputeFlags();
                return 1;
            }
        }
    }
    TVO_CATCH
}

template <class SimReal>
LuRes Simplex<SimReal>::SimLuUpdate(int position, int entering, SimReal pivot,
                                    SparseVector<SimReal, true>& partial) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(position >= 0 && position < cons_ && entering >= 0 && entering < cons_ + vars_);
        CapDropTol();
        return lu_->Update(position, entering, pivot, partial, simplexinternal::SolveDropTol<SimReal>());
    }
    TVO_CATCH
}

}  // namespace tvo
