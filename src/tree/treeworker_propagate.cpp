// Tree worker: propagation at a node — domain propagation (on the worker's problem or on the
// node LP), implication propagation, and the covers and cliques that local fixings made tight
// or violated.
#include <chrono>
#include <cstdint>
#include <string>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "mip/covers.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "tree/debugsolout.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "tree/treeworker_items.h"
#include "tree/treeworker_make.h"

namespace tvo {

namespace {

// Reads the monotonic clock, so a difference of two readings can't turn negative when the wall
// clock is adjusted. A single reading has no meaning by itself.
std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// True for the results after which the node is not worked on further. The callers below then skip
// copying the propagator's findings back to the worker; DomainPropRetNone and DomainPropRetReduced
// let it continue.
bool EndsNode(DomainPropRet r) {
    return r == DomainPropRetCutOff || r == DomainPropRetPrimalInfeasible || r == DomainPropRetDualInfeasible;
}

// Checks the node propagation's bounds against the worker's debug solution; its reports name the
// worker's step and the propagation's step and row.
class PropagationDebugCheck final : public DomainPropagation::DebugSolCheck {
public:
    explicit PropagationDebugCheck(TreeWorker& worker) : worker_(worker) {}
    // The source string is declared before the scope object that gets its character pointer, so it
    // is destroyed after it. Source() must also run first, because it reads the worker's current
    // debug source as its prefix.
    bool Bounds(int item, char key, double lo, double up, const wchar_t* step, int row) override {
        const std::wstring source = Source(step, row);
        DebugSourceScope named(worker_, source.c_str());
        return worker_.DebugSolCheckBoundI(item, key, lo, up);
    }
    // Only logs; the verdict itself is not compared with the debug solution here.
    void Verdict(DomainPropRet verdict, const wchar_t* step, int row) override {
        worker_.GetTools().GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Propagation verdict : " << static_cast<int>(verdict) << L" by : " << Source(step, row)
            << std::endl;
    }

private:
    // Builds the report name from outer step, inner step and row. With no outer source, step "x"
    // and row 7 it gives "bound propagation : x of row 7"; a null step or a negative row leaves
    // its part out.
    std::wstring Source(const wchar_t* step, int row) const {
        const wchar_t* outer = worker_.GetDebugSource();
        std::wstring s = outer != nullptr ? outer : L"bound propagation";
        if (step != nullptr) s.append(L" : ").append(step);
        if (row >= 0) s.append(L" of row ").append(std::to_wstring(row));
        return s;
    }

    TreeWorker& worker_;
};

}  // namespace

void TreeWorker::StartPropClock() {
    if (doTiming_) propClock_ = SteadyNowNs();
}

// Adds the time since the last start in seconds, so 2,500,000 ns adds 0.0025. Moving propClock_ to
// now means a second stop without a start adds only the time since the first stop, not the same
// interval twice.
void TreeWorker::StopPropClock() {
    if (!doTiming_) return;
    const std::int64_t now = SteadyNowNs();
    propTime_ += static_cast<double>(now - propClock_) / 1e9;
    propClock_ = now;
}

DomainPropRet TreeWorker::DoDomainPropagation(int& c1, int& c2, int& c3, int& c4, long long work,
                                              bool onNodeLp) {
    TVO_TRY {
        if (intParam_.GetElem(TvoPrmIntMipLocalNodePresolve).Get(1) < 5) return DomainPropRetNone;
        StartPropClock();
        DomainPropRet result = DomainPropRetNone;
        if (!onNodeLp) {
            // Stays true at the root, outside dives and down to depth 10. If the draw below turns
            // it false, the result remains DomainPropRetNone.
            bool run = true;
            // Deep in a dive propagation pays only when node LPs are expensive.
            if (node_ != nullptr && !node_->IsRoot() && IsDiving() && node_->GetDepth() > 10) {
                const double u = tools_->GetGenerator()();
                // Simplex iterations per solved node; the + 1 keeps the divisor above zero before
                // the first node is solved. With 6000 iterations and 99 nodes the ratio is 60, so
                // the pass runs for u of at least 0.5, while at 300 it needs only 0.1.
                const double iterPerNode =
                    static_cast<double>(StatGetInt(TreeWorkerStatItemIntSimIter, true)) /
                    static_cast<double>(StatGetInt(TreeWorkerStatItemIntNodesSolved, true) + 1);
                run = u * iterPerNode >= 30.0;
            }
            if (run) {
                DomainPropagation& dp = *domainPropagation_;
                // domainPropagation_ outlives this call and is also used by the implication pass,
                // so its settings are saved here and put back on both the normal and the exception
                // path.
                const long long savedLimit = dp.GetWorkLimit();
                const bool savedSingletons = dp.GetDualFromSingletons();
                const bool savedRC = dp.GetDualFromRC();
                PropagationDebugCheck check(*this);
                auto restore = [&] {
                    dp.SetWorkLimit(savedLimit);
                    dp.SetDualFromSingletons(savedSingletons);
                    dp.SetDualFromRC(savedRC);
                    // The check object lives on this stack frame, so the propagator must be
                    // detached from it before the frame ends.
                    dp.SetDebugSolCheck(nullptr);
                };
                // A work of 0 means no limit from the caller: the propagator's own limit stays in
                // force.
                if (work != 0) dp.SetWorkLimit(work);
                if (debugSol_ != nullptr && !inDive_ && IsDebugSolValid()) dp.SetDebugSolCheck(&check);
                try {
                    result = dp.DoDomainPropagation(c1, c2, c3, c4);
                } catch (...) {
                    restore();
                    throw;
                }
                restore();
                // Hands the findings to the worker only if the node goes on.
                if (!EndsNode(result)) dp.UpdateActivity(*this, true, false, true);
            }
        } else {
            result = DoNodeLpDomainPropagation(c1, c2, c3, c4, work);
        }
        StopPropClock();
        return result;
    }
    TVO_CATCH
}

// A propagator over the node LP (its rows, then its cut rows, and its columns) for one call.
DomainPropRet TreeWorker::DoNodeLpDomainPropagation(int& c1, int& c2, int& c3, int& c4, long long work) {
    // Model rows take indices 0 to lpCons_ - 1 and cut row i takes lpCons_ + i. The row data built
    // below must keep this order to match the matrices.
    const int rows = lpCons_ + numLpCuts_;
    // The propagator walks the matrices by the sizes it is given.
    if (lpMatrixByCol_->GetVecNum() != lpVars_ || lpMatrixByRow_->GetVecNum() != rows)
        TVO_THROW(TvoRetPosBug);
    Tools& tools = *tools_;
    RowColData& cons = *nodeLpPropCons_;
    cons = *lpConsData_;
    // Trims the copy to the model rows before room for the cuts is added. With 12 entries, lpCons_
    // 10 and 3 cuts, 2 are dropped and the result has 13. lpConsData_ itself is unchanged.
    cons.DeleteKeepingStorage(cons.GetSize() - lpCons_);
    cons.Expand(numLpCuts_);
    // A cut row holds the columns the node LP leaves out as its model rows do: its sides shift too.
    for (int i = 0; i < numLpCuts_; ++i) {
        const int r = lpCons_ + i;
        const char key = cutRowsData_->GetKeys()[i];
        double lo = 0.0;
        double up = 0.0;
        // The shift is looked up by node LP row r, while the cut's own data is looked up by cut
        // number i.
        ShiftRowBounds(key, cutRowsData_->GetLos()[i], cutRowsData_->GetUps()[i],
                       lpRowShift_[static_cast<std::size_t>(r)], lo, up);
        cons.GetTypesRW()[r] = cutRowsData_->GetTypes()[i];
        cons.SetKeyI(r, key);
        cons.SetLoI(r, lo);
        cons.SetUpI(r, up);
    }
    RowColData& vars = *nodeLpPropVars_;
    vars = *lpVarsData_;
    vars.DeleteKeepingStorage(vars.GetSize() - lpVars_);

    // Reuses the kept propagator when Reset accepts the new sizes and data; otherwise, or on the
    // first call, a new one is built. The old one is released first, so the two never exist
    // together.
    if (!nodeLpProp_ || !nodeLpProp_->Reset(rows, lpVars_, &cons, &vars, lpObjConst_, lpMatrixByCol_.get(),
                                            lpMatrixByRow_.get(), &dbParam_)) {
        nodeLpProp_.reset();
        nodeLpProp_ = MakeOwned<DomainPropagation>(&tools, rows, lpVars_, &cons, &vars, lpObjConst_,
                                                   lpMatrixByCol_.get(), lpMatrixByRow_.get(), &dbParam_);
    }
    DomainPropagation& dp = *nodeLpProp_;
    try {
        if (work != 0) dp.SetWorkLimit(work);
        dp.Init(cons, vars);
        // Set without saving the old values, unlike in the other branch, since nodeLpProp_ is a
        // separate propagator from domainPropagation_.
        dp.SetDualFromSingletons(true);
        dp.SetDualFromRC(true);
        const DomainPropRet result = dp.DoDomainPropagation(c1, c2, c3, c4);
        if (!EndsNode(result)) dp.UpdateActivityFromCom(*this, true, false, true);
        return result;
    } catch (...) {
        // A failed operation leaves the propagator half-updated.
        nodeLpProp_.reset();
        // With nodeLpProp_ now empty, the next call builds a new propagator, and the caller still
        // sees the exception.
        throw;
    }
}

// Runs on the worker's propagator, never the node LP one. The worker is passed into the call, and
// no separate update step follows here; work goes through as given, 0 included.
DomainPropRet TreeWorker::DoImplicationPropagation(int& c1, int& c2, int& c3, int& c4, long long work) {
    TVO_TRY {
        StartPropClock();
        const DomainPropRet result =
            domainPropagation_->DoImplicationPropagation(c1, c2, c3, c4, work, this, true);
        StopPropClock();
        return result;
    }
    TVO_CATCH
}

DomainPropRet TreeWorker::DoCoverPropagation(int& fixed, long long work) {
    (void)work;
    TVO_TRY {
        DomainPropRet r = DomainPropRetNone;
        const bool root = IsRootNode();
        for (Logics* store : {globalLogics_.get(), localLogics_.get()}) {
            // Within each store the clique graph is handled before the cover graph, and the global
            // store before the local one.
            CoverGraph* graphs[2] = {&store->GetCliqueGraph(), &store->GetCoverGraph()};
            auto pending = [&] {
                for (CoverGraph* g : graphs)
                    if (!g->GetViolatedCovers().empty() || !g->GetTightCovers().empty()) return true;
                return false;
            };
            // Fixing members for one cover can make others tight, including in a list already
            // emptied, so the sweep repeats until all four lists of this store are empty.
            while (pending()) {
                for (CoverGraph* g : graphs) {
                    for (CoverGraph::HashSet* list : {&g->GetViolatedCovers(), &g->GetTightCovers()}) {
                        while (!list->empty()) {
                            const std::uint64_t h = *list->begin();
                            Cover* cover = g->FindCoverByHashRW(h);
                            // A hash that no longer finds a cover is simply dropped. Passing r in
                            // and out lets an earlier DomainPropRetReduced survive later covers
                            // that change nothing.
                            if (cover != nullptr) r = PropagateCover(*g, *cover, root, fixed, r);
                            // Erases by value, not by iterator, since the propagation above may
                            // have changed the set. Without the erase the loop would take the same
                            // entry again.
                            list->erase(h);
                            if (g->IsInfeasible()) r = DomainPropRetPrimalInfeasible;
                            if (r == DomainPropRetPrimalInfeasible) break;
                        }
                        // Leaves at once, with any remaining entries still in their lists.
                        if (g->IsInfeasible() || r == DomainPropRetPrimalInfeasible)
                            return DomainPropRetPrimalInfeasible;
                    }
                }
            }
        }
        return r;
    }
    TVO_CATCH
}

// One tight or violated cover: infeasible when more literals are at 0 than its right-hand side
// allows; when exactly as many are, every free member is forced to literal value 1.
DomainPropRet TreeWorker::PropagateCover(CoverGraph& graph, Cover& cover, bool root, int& fixed,
                                         DomainPropRet r) {
    const int length = cover.GetLength();
    // Copies: the cover may be deleted below. Not re-entered, as fixing a member only records
    // the change for the later passes.
    TvoVector<int>& members = coverMembers_;
    TvoVector<bool>& directions = coverDirections_;
    members.assign(cover.GetMembers().begin(), cover.GetMembers().end());
    directions.assign(cover.GetDirections().begin(), cover.GetDirections().end());
    for (int p = 0; p < length; ++p) {
        const int item = members[static_cast<std::size_t>(p)];
        // Items number the rows first, then the columns: with numCons_ 100, item 103 is column 3.
        // The row test must come first to keep the index from going negative. One row or
        // non-binary member makes the whole cover pass unhandled.
        if (item < numCons_ || localVars_->GetTypes()[item - numCons_] != TvoVarTypeBin) return r;
    }
    int atZero = 0;
    int atOne = 0;
    int lastFree = -1;
    TvoVector<int>& freeMembers = coverFree_;
    freeMembers.clear();
    for (int p = 0; p < length; ++p) {
        const int v = members[static_cast<std::size_t>(p)] - numCons_;
        if (localVars_->GetKeys()[v] != TvoBndFx) {
            lastFree = p;
            freeMembers.push_back(p);
            continue;
        }
        const bool complemented = directions[static_cast<std::size_t>(p)];
        // A complemented member's literal is 1 minus the variable, so it is at 0 when the variable
        // is fixed at 1; a plain one is at 0 when the variable is fixed at 0.
        if ((!complemented && localVars_->GetUps()[v] == 0.0) ||
            (complemented && localVars_->GetLos()[v] == 1.0))
            ++atZero;
        else
            ++atOne;
    }
    cover.SetNumAtZero(atZero);
    cover.SetNumAtOne(atOne);
    // Read before the possible deletion below, after which the cover must not be touched.
    const int rhs = cover.GetRhs();
    if (rhs < atZero) r = DomainPropRetPrimalInfeasible;
    if (length == 0) graph.DelCover(cover, -1, true, -1);
    // Nothing can be forced while another literal may still go to 0, or when no member is free.
    // With length 4, right-hand side 1, one literal at 0 and one at 1, the two free members go on
    // to be fixed. An empty cover always leaves here.
    if (rhs != atZero || atZero + atOne >= length) return r;

    // The literal of member p becomes 1: the variable goes to 1, or to 0 when complemented.
    auto fixToOne = [&](int p) {
        const int item = members[static_cast<std::size_t>(p)];
        if (directions[static_cast<std::size_t>(p)]) {
            double v = 0.0;
            UpdateLocalUpBnd(item, v, root, false, true, true);
        } else {
            double v = 1.0;
            UpdateLocalLoBnd(item, v, root, false, true, true);
        }
        // Adds to the caller's running count, which is not reset in this pass.
        ++fixed;
    };
    // Exactly one member is free, so lastFree is a valid position and not -1.
    if (atZero + atOne == length - 1) {
        fixToOne(lastFree);
        return DomainPropRetReduced;
    }
    // The entries are positions within the cover, not item numbers; fixToOne translates them.
    for (int p : freeMembers) fixToOne(p);
    return r;
}

}  // namespace tvo
