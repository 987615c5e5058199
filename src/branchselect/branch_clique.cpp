// Branching on a clique: instead of the two bound changes of one variable, the down child fixes
// one half of a binding clique's free members (the candidate among them) at their one side and
// the up child the other half (the most fractional partner among them).
#include <algorithm>
#include <numeric>

#include "branchselect/branch.h"
#include "mip/clique.h"
#include "mip/covers.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// The bound changes of one clique child, parallel arrays as a branch list holds them.
struct CliqueSide {
    explicit CliqueSide(Tools& tools)
        : var(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch)),
          x(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch)),
          oldKey(MemStl<char>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch)),
          oldLo(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch)),
          oldUp(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch)),
          newKey(MemStl<char>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch)),
          newBnd(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch)) {}

    int Size() const { return static_cast<int>(var.size()); }

    TvoVector<int> var;
    TvoVector<double> x;
    TvoVector<char> oldKey;
    TvoVector<double> oldLo;
    TvoVector<double> oldUp;
    TvoVector<char> newKey;
    TvoVector<double> newBnd;  // the new lower and upper bound alike
};

// The binding clique through c with the fewest open members (at least 3) and at least two
// fractional members; partner is its most fractional member other than c.
Cover* FindClique(CoverGraph& graph, int c, int numCons, int numVars, const double* rows, const double* cols,
                  int* partner) {
    Cover* chosen = nullptr;
    int smallestOpen = numCons + numVars;
    for (Cover* cover : graph.GetComplementedList(c)) {
        if (cover == nullptr || !cover->IsBinding()) continue;
        const int open = cover->GetLength() - cover->GetNumAtOne();
        if (open < 3 || open >= smallestOpen) continue;
        int numFrac = 0;
        int best = -1;
        cover->GetMostFractional(numCons, &numFrac, rows, cols, &best, c);
        if (numFrac < 2 || best < 0) continue;
        smallestOpen = open;
        chosen = cover;
        *partner = best;
    }
    return chosen;
}

}  // namespace

bool Branch::AddCliqueChildren(int c, double downBound, double upBound, bool* downMade, bool* upMade) {
    TVO_TRY {
        *downMade = false;
        *upMade = false;
        const int numCons = worker_->GetNumCons();
        const int numVars = worker_->GetNumVars();
        if (c < numCons) return false;
        const Sol<double>& lp = worker_->GetSolNodeLp();
        const double* rows = lp.GetXs();
        const double* cols = lp.GetXx();

        int partner = -1;
        Cover* clique =
            FindClique(worker_->GetLogics().GetCliqueGraph(), c, numCons, numVars, rows, cols, &partner);
        if (clique == nullptr)
            clique = FindClique(worker_->GetLocalLogics().GetCliqueGraph(), c, numCons, numVars, rows, cols,
                                &partner);
        if (clique == nullptr || clique->GetRhs() != 1) return false;

        // The children fix free members at 0 or 1 and record their bounds as they are, which only
        // describes the member's domain when it is a binary variable on [0, 1].
        const RowColData& vars = worker_->GetLocalVars();
        const char* types = vars.GetTypes();
        const char* keys = vars.GetKeys();
        const double* los = vars.GetLos();
        const double* ups = vars.GetUps();
        const Cover::MemberVec& members = clique->GetMembers();
        const Cover::DirectionVec& directions = clique->GetDirections();
        const int m = static_cast<int>(members.size());
        for (const int j : members) {
            if (j < numCons) {
                if (worker_->GetLocalCons().GetKeys()[j] != TvoBndFx) return false;
                continue;
            }
            const int v = j - numCons;
            if (keys[v] == TvoBndFx) continue;
            const bool binary = types[v] == TvoVarTypeBin || types[v] == TvoVarTypeInt;
            if (!binary || keys[v] != TvoBndRa || los[v] != 0.0 || ups[v] != 1.0) return false;
        }

        TvoVector<int> order(static_cast<std::size_t>(m), 0,
                             MemStl<int>(&tools_->GetMem()->GetMemAlloc(), MemStatMipBranch));
        std::iota(order.begin(), order.end(), 0);
        for (int i = m - 1; i >= 1; --i) std::swap(order[i], order[tools_->Uniform(i + 1)]);

        CliqueSide down(*tools_);
        CliqueSide up(*tools_);
        for (const int p : order) {
            const int j = members[p];
            if (j < numCons) continue;  // fixed, checked above
            const int v = j - numCons;
            if (keys[v] == TvoBndFx) continue;
            const bool toDown = j == c || (j != partner && (down.Size() + up.Size()) % 2 == 0);
            CliqueSide& side = toDown ? down : up;
            side.var.push_back(j);
            side.x.push_back(cols[v]);
            side.oldKey.push_back(keys[v]);
            side.oldLo.push_back(los[v]);
            side.oldUp.push_back(ups[v]);
            side.newKey.push_back(TvoBndFx);
            side.newBnd.push_back(directions[static_cast<std::size_t>(p)] ? 0.0 : 1.0);
        }

        const double xc = cols[c - numCons];
        if (down.Size() > 0) {
            AddBranchVarList(c, down.Size(), down.var.data(), down.x.data(), down.oldKey.data(), xc,
                             downBound, down.oldLo.data(), down.oldUp.data(), down.newKey.data(),
                             down.newBnd.data(), down.newBnd.data(), true);
            *downMade = true;
        }
        if (up.Size() > 0) {
            AddBranchVarList(c, up.Size(), up.var.data(), up.x.data(), up.oldKey.data(), xc, upBound,
                             up.oldLo.data(), up.oldUp.data(), up.newKey.data(), up.newBnd.data(),
                             up.newBnd.data(), false);
            *upMade = true;
        }

        // With a debug solution in the node, one of the clique children must still contain it.
        if (*downMade && *upMade && worker_->IsDebugSolValid()) {
            bool contained = false;
            const CliqueSide* sides[2] = {&down, &up};
            for (int s = 0; s < 2; ++s) {
                const CliqueSide& side = *sides[s];
                worker_->SetDebugOnPath(false);
                if (s == 1) worker_->GetDomainPropagation().Debug(true);
                for (int e = 0; e < side.Size(); ++e)
                    worker_->SetLocalBnd(side.var[e], side.newKey[e], side.newBnd[e], side.newBnd[e], false,
                                         false, false, false, false);
                if (worker_->DebugSolCheck()) contained = true;
                for (int e = 0; e < side.Size(); ++e)
                    worker_->SetLocalBnd(side.var[e], side.oldKey[e], side.oldLo[e], side.oldUp[e], false,
                                         false, false, false, false);
                worker_->SetDebugOnPath(true);
            }
            if (!contained) TVO_THROW(TvoRetPosBug);
        }
        return true;
    }
    TVO_CATCH
}

}  // namespace tvo
