// Domain propagation: the binaries that tight covers and cliques of the logic stores force, and
// the covers that can no longer be satisfied.
#include <cstdint>

#include "mip/clique.h"
#include "mip/covers.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "tools/exc.h"

namespace tvo {

// Drains the queues of violated and tight covers in both logic stores and turns each cover into
// fixings or a verdict of infeasibility. A cover is read as "at most rhs literals may be 0": the
// fixed members are recounted, more zeros than rhs is a conflict, and exactly rhs zeros force the
// free members to literal value 1. With three members, rhs 1 and one literal at 0, the other two
// become 1. DoCoverPropagation passes one hash at a time to PropagateCover and stops at the first
// conflict.
bool DomainPropagation::PropagateCover(CoverGraph& graph, std::uint64_t hash, int& numFixed,
                                       DomainPropRet& result) {
    Cover* cover = graph.FindCoverByHashRW(hash);
    if (cover == nullptr) return true;
    const Cover::MemberVec& members = cover->GetMembers();
    const Cover::DirectionVec& dirs = cover->GetDirections();
    const int len = cover->GetLength();
    const char* types = vars_.GetTypes();
    const char* keys = vars_.GetKeys();
    for (int p = 0; p < len; ++p) {
        const int item = members[p];
        // A single member that is not a binary column leaves the whole cover unpropagated. The
        // answer true then means that no conflict was found, not that the cover holds.
        if (item < numCons_ || item >= numCons_ + numVars_ || types[item - numCons_] != TvoVarTypeBin)
            return true;
    }
    int atZero = 0, atOne = 0;
    for (int p = 0; p < len; ++p) {
        const int j = members[p] - numCons_;
        if (keys[j] != TvoBndFx) continue;
        // A set direction marks the complemented literal 1 - x, which is 0 when x is fixed at 1.
        const bool zero = dirs[p] ? vars_.GetLos()[j] == 1.0 : vars_.GetUps()[j] == 0.0;
        ++(zero ? atZero : atOne);
    }
    cover->SetNumAtZero(atZero);
    cover->SetNumAtOne(atOne);
    const int rhs = cover->GetRhs();
    bool feasible = true;
    if (rhs < atZero) {
        feasible = false;
    } else if (rhs == atZero && atZero + atOne < len) {
        // Every free member must take literal value 1.
        const bool single = atZero + atOne == len - 1;
        for (int p = 0; p < len; ++p) {
            const int j = members[p] - numCons_;
            if (vars_.GetKeys()[j] == TvoBndFx) continue;
            const double v = dirs[p] ? 0.0 : 1.0;
            UpdatePrimalBounds(numCons_ + j, vars_.GetKeys()[j], vars_.GetLos()[j], vars_.GetUps()[j],
                               TvoBndFx, v, v, true, true);
            ++numFixed;
            if (single) result = DomainPropRetReduced;
        }
    }
    // An empty cover is dropped whatever its verdict, after a second lookup confirms that the
    // graph still holds it.
    if (len == 0) {
        Cover* again = graph.FindCoverByHashRW(hash);
        if (again != nullptr) graph.DelCover(*again, -1, true, -1);
    }
    return feasible;
}

DomainPropRet DomainPropagation::DoCoverPropagation(int& numFixed, long long workLimit) {
    (void)workLimit;
    TVO_TRY {
        if (!doCoverProp_) return DomainPropRetNone;
        DomainPropRet result = DomainPropRetNone;
        for (int store = 0; store < 2; ++store) {
            Logics* logics = store == 0 ? logicsFirst_ : logicsSecond_;
            if (logics == nullptr) continue;
            CoverGraph* graphs[2] = {&logics->GetCliqueGraph(), &logics->GetCoverGraph()};
            for (;;) {
                // Fixings made for one graph may queue covers in the other, so passes repeat until
                // all four sets are empty.
                bool empty = true;
                for (CoverGraph* g : graphs)
                    empty = empty && g->GetTightCovers().empty() && g->GetViolatedCovers().empty();
                if (empty) break;
                for (CoverGraph* g : graphs) {
                    for (int set = 0; set < 2; ++set) {
                        CoverGraph::HashSet& hashes = set == 0 ? g->GetViolatedCovers() : g->GetTightCovers();
                        while (!hashes.empty()) {
                            // Held by value and erased by key, because the set may change during
                            // the call and an iterator might not survive.
                            const std::uint64_t hash = *hashes.begin();
                            const bool feasible = PropagateCover(*g, hash, numFixed, result);
                            hashes.erase(hash);
                            if (g->IsInfeasible() || !feasible) return DomainPropRetPrimalInfeasible;
                        }
                        // Also catches a graph already marked infeasible whose set was empty,
                        // where the loop above never ran.
                        if (g->IsInfeasible()) return DomainPropRetPrimalInfeasible;
                    }
                    if (g->IsInfeasible()) return DomainPropRetPrimalInfeasible;
                }
            }
        }
        return result;
    }
    TVO_CATCH
    return DomainPropRetNone;
}

}  // namespace tvo
