// The clique graph's queries: implications of a binary at a bound, and the pair test.
#include <cfloat>

#include "memmanager/memman.h"
#include "mip/clique.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {

void CliqueGraph::CollectImplications(int var, bool varComplemented, bool reportComplemented, double bound,
                                      bool checkSizes, TvoVector<int>& idx, TvoVector<double>& bnd) {
    TVO_TRY {
        Settle();
        CheckIndex(var);
        // The seen set is sized by the context; a graph larger than that cannot be served.
        if (static_cast<unsigned long>(dimension_) > tools_->GetMem()->GetSize(2)) TVO_THROW(TvoRetPosBug);
        IntVector seen(tools_, dimension_, 2);
        int* marks = seen.mark_ != nullptr ? seen.mark_->GetMarks() : nullptr;
        for (const Cover* c : List(var, varComplemented)) {
            if (c == nullptr) TVO_THROW(TvoRetPosBug);
            const int length = c->GetLength();
            const Cover::MemberVec& members = c->GetMembers();
            const Cover::DirectionVec& directions = c->GetDirections();
            if (checkSizes && (members.size() != static_cast<std::size_t>(length) ||
                               directions.size() != static_cast<std::size_t>(length)))
                TVO_THROW(TvoRetPosBug);
            for (int k = 0; k < length; ++k) {
                const int i = members[k];
                if (i == var || directions[k] != reportComplemented) continue;
                if (seen.mark_->IsMarked(i)) continue;
                idx.push_back(i);
                bnd.push_back(bound);
                marks[i] = seen.nextmarker_++;
                seen.items_[seen.size_++] = i;
            }
        }
    }
    TVO_CATCH
}

// At 0, var's plain memberships are at zero, so every other member is at one: a complemented
// member then has its variable at 0, a plain one at 1. At 1 the same holds for its complemented
// memberships.
void CliqueGraph::GetImplicationsLoLo(int var, TvoVector<int>& idx, TvoVector<double>& bnd) {
    TVO_TRY {
        CollectImplications(var, false, true, 0.0, false, idx, bnd);
    }
    TVO_CATCH
}

void CliqueGraph::GetImplicationsLoUp(int var, TvoVector<int>& idx, TvoVector<double>& bnd) {
    TVO_TRY {
        CollectImplications(var, false, false, 1.0, false, idx, bnd);
    }
    TVO_CATCH
}

void CliqueGraph::GetImplicationsUpLo(int var, TvoVector<int>& idx, TvoVector<double>& bnd) {
    TVO_TRY {
        CollectImplications(var, true, true, 0.0, true, idx, bnd);
    }
    TVO_CATCH
}

void CliqueGraph::GetImplicationsUpUp(int var, TvoVector<int>& idx, TvoVector<double>& bnd) {
    TVO_TRY {
        CollectImplications(var, true, false, 1.0, false, idx, bnd);
    }
    TVO_CATCH
}

double CliqueGraph::GetImpliedBound(int var, bool varAtUp, bool askUp, int other) {
    TVO_TRY {
        Settle();
        CheckIndex(var);
        CheckIndex(other);
        const double none = askUp ? DBL_MAX : -DBL_MAX;
        const CoverList& first = List(var, varAtUp);
        const CoverList& second = List(other, askUp);
        if (first.empty() || second.empty()) return none;
        SortList(var, varAtUp);
        SortList(other, askUp);
        std::size_t p = 0;
        std::size_t q = 0;
        while (p < first.size() && q < second.size()) {
            if (first[p] == second[q]) return askUp ? 0.0 : 1.0;
            if (first[p]->GetId() < second[q]->GetId())
                ++p;
            else
                ++q;
        }
        return none;
    }
    TVO_CATCH
}

}  // namespace tvo
