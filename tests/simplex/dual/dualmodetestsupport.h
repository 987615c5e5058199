// Shared pieces of the phase, perturbation and bound-tightening tests: a DualSimplex built over a
// SimProblem, and a peer that reaches the run state these operations keep inside the object.
#ifndef TVO_TESTS_SIMPLEX_DUAL_DUALMODETESTSUPPORT_H
#define TVO_TESTS_SIMPLEX_DUAL_DUALMODETESTSUPPORT_H

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../simplextestsupport.h"
#include "simplex/dual/dualsimplex.h"

namespace tvo {

template <class>
struct DualSimplexTestPeer;
struct DualModeTag;

template <>
struct DualSimplexTestPeer<DualModeTag> {
    template <class R>
    static SimCmd& Cmd(DualSimplex<R>& d) {
        return d.simcmd_;
    }
    template <class R>
    static int& Removals(DualSimplex<R>& d) {
        return d.boundTightRemovals_;
    }
    template <class R>
    static int& Level(DualSimplex<R>& d) {
        return d.perturblevel_;
    }
    template <class R>
    static bool& UseBoundTight(DualSimplex<R>& d) {
        return d.useboundtight_;
    }
    template <class R>
    static RowColData*& TightCons(DualSimplex<R>& d) {
        return d.tightcons_;
    }
    template <class R>
    static RowColData*& TightVars(DualSimplex<R>& d) {
        return d.tightvars_;
    }
    template <class R>
    static R* SavedCons(DualSimplex<R>& d) {
        return d.savedConsPrimal_.GetPtr();
    }
    template <class R>
    static R* SavedVars(DualSimplex<R>& d) {
        return d.savedVarsPrimal_.GetPtr();
    }
    template <class R>
    static int SteepCount(DualSimplex<R>& d) {
        return d.steepEdgeSelector_.GetNumberPrimalInf();
    }
    template <class R>
    static int AppCount(DualSimplex<R>& d) {
        return d.appSteepEdgeSelector_.GetNumberPrimalInf();
    }
    template <class R>
    static FakeRowColData& ConsView(DualSimplex<R>& d) {
        return d.consView_;
    }
    template <class R>
    static FakeRowColData& VarsView(DualSimplex<R>& d) {
        return d.varsView_;
    }
    // One cut-off test of a pass under the dual tolerance tolD; true when it leaves the run.
    template <class R>
    static bool CutOffTestLeaves(DualSimplex<R>& d, double tolD = 0.0) {
        typename DualSimplex<R>::LoopState st{};
        st.tolD = tolD;
        return d.CutOffTest(st) == DualSimplex<R>::PassStep::Leave;
    }
};

typedef DualSimplexTestPeer<DualModeTag> ModePeer;

const double kModeInf = std::numeric_limits<double>::infinity();

template <class R>
std::unique_ptr<DualSimplex<R>> MakeModeDual(SimProblem<R>& p) {
    return std::unique_ptr<DualSimplex<R>>(new DualSimplex<R>(
        &p.tools, &p.tools, p.m, p.n, &p.prmint, &p.prmdb, p.fakecons.get(), p.fakevars.get(), 0.0,
        p.amatrix.get(), p.rowmatrix.get(), &p.history, p.lu.get(), p.sol.get(), &p.infoint, &p.infodb,
        nullptr, nullptr, nullptr, nullptr, true, true));
}

// A column with one entry 1 in each of the first len rows.
inline TestCol ModeColumn(int len) {
    TestCol c;
    for (int i = 0; i < len; ++i) c.push_back({i, 1.0});
    return c;
}

// The slack basis: every constraint basic at position i with value 0, every variable nonbasic
// at status Lo with value 0, all duals zero; the selectors are initialised.
template <class R>
void ModeSlackBasis(SimProblem<R>& p, DualSimplex<R>& ds) {
    int* head = p.sol->ModifyBasisHead();
    char* ks = p.sol->ModifyKs();
    char* kx = p.sol->ModifyKx();
    for (int i = 0; i < p.m; ++i) {
        head[i] = i;
        ks[i] = TvoStaBa;
        p.sol->ModifyXs()[i] = 0;
        p.sol->ModifyXb()[i] = 0;
        p.sol->ModifyY()[i] = 0;
        p.sol->ModifyDualCons()[i] = 0;
    }
    for (int j = 0; j < p.n; ++j) {
        kx[j] = TvoStaLo;
        p.sol->ModifyXx()[j] = 0;
        p.sol->ModifyRc()[j] = 0;
    }
    ds.InitSelector();
}

}  // namespace tvo

#endif  // TVO_TESTS_SIMPLEX_DUAL_DUALMODETESTSUPPORT_H
