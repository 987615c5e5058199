// Shared fixtures of the row selector tests: a problem with everything a selector is built over
// (the simplex tests' problem plus the event record and the pivot log), a peer that reaches the
// selectors' private state, and a counter of generator draws.
#ifndef TVO_TESTS_SIMPLEX_DUAL_ROWSELECTORTESTSUPPORT_H
#define TVO_TESTS_SIMPLEX_DUAL_ROWSELECTORTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "simplex/dual/dualappsteep.h"
#include "simplex/dual/dualsteep.h"
#include "simplex/pivotlog.h"
#include "simplex/simplextestsupport.h"
#include "tools/randomgenerator.h"

namespace tvo {

struct RowSelectorTestPeer {
    template <class S>
    static long double* Weights(S& s) {
        return s.weights_;
    }
    template <class S>
    static std::vector<int> RowIds(S& s) {
        std::vector<int> ids;
        for (int p = 0; p < s.cons_; ++p) ids.push_back(s.RowId(p));
        return ids;
    }
    template <class S>
    static auto& Candidates(S& s) {
        return s.candidates_;
    }
    template <class R>
    static auto& Heap(SelectSteepesteEdge<R>& s) {
        return s.heap_;
    }
    template <class R>
    static IntVector& Changed(SelectAppSteepesteEdge<R>& s) {
        return s.changedrows_;
    }
    template <class S>
    static int& LastSelected(S& s) {
        return s.lastselectedrow_;
    }
    template <class S>
    static double TolDual(S& s) {
        return s.toldual_;
    }
};

// The helpers below stay in their own namespace: other test programs' helpers share these names.
namespace rowselecttest {

typedef RowSelectorTestPeer Peer;

// A selector's problem: the simplex tests' problem with a slack basis at value 0, the event
// record and an initialised pivot log.
template <class R>
struct SelectorBed {
    SelectorBed(const std::vector<TestItem>& rows, const std::vector<TestItem>& cols,
                const std::vector<TestCol>& a)
        : prob(rows, cols, a), m(prob.m), n(prob.n), pivotlog(&prob.tools, 0, prob.m) {
        pivotlog.Init();
        int* head = prob.sol->ModifyBasisHead();
        R* xb = prob.sol->ModifyXb();
        for (int p = 0; p < m; ++p) {
            head[p] = p;
            xb[p] = 0;
        }
    }
    ~SelectorBed() { pivotlog.Free(); }

    template <class S>
    std::unique_ptr<S> Make() {
        return std::unique_ptr<S>(new S(&prob.tools, &prob.tools, m, n, &prob.prmint, &prob.prmdb,
                                        prob.fakecons.get(), prob.fakevars.get(), prob.amatrix.get(),
                                        prob.rowmatrix.get(), prob.lu.get(), prob.sol.get(), &prob.history,
                                        &simcmd, &pivotlog));
    }

    // Puts basic index j at position p with value x.
    void SetBasic(int p, int j, R x) {
        prob.sol->ModifyBasisHead()[p] = j;
        prob.sol->ModifyXb()[p] = x;
    }
    R Xb(int p) const { return prob.sol->GetXb()[p]; }

    SimProblem<R> prob;
    int m;
    int n;
    SimCmd simcmd;
    PivotLog pivotlog;
};

// Number of generator draws f consumes.
template <class F>
int DrawsOf(Tools& tools, F f) {
    tools.SetSeed(4711);
    f();
    const double next = tools.GetGenerator()();
    tools.SetSeed(4711);
    for (int k = 0; k < 200000; ++k)
        if (tools.GetGenerator()() == next) return k;
    return -1;
}

// Relative distance, printed by the callers' failure messages.
inline long double RelDiff(long double a, long double b) {
    const long double scale = std::max(std::fabs(a), std::fabs(b));
    return scale == 0 ? 0 : std::fabs(a - b) / scale;
}

typedef ::testing::Types<double, long double> SelectorPrecisions;

// The precision of a selector type, and whether it is the steepest-edge one.
template <class S>
struct SelectorTraits;
template <class R>
struct SelectorTraits<SelectSteepesteEdge<R>> {
    typedef R Real;
    static constexpr bool kSteep = true;
};
template <class R>
struct SelectorTraits<SelectAppSteepesteEdge<R>> {
    typedef R Real;
    static constexpr bool kSteep = false;
};

typedef ::testing::Types<SelectSteepesteEdge<double>, SelectSteepesteEdge<long double>,
                         SelectAppSteepesteEdge<double>, SelectAppSteepesteEdge<long double>>
    AllSelectors;

}  // namespace rowselecttest
}  // namespace tvo

#endif  // TVO_TESTS_SIMPLEX_DUAL_ROWSELECTORTESTSUPPORT_H
