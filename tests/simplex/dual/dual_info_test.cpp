// The information items a dual simplex run writes at its end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../simplextestsupport.h"
#include "simplex/dual/dualsimplex.h"

namespace tvo {

// Declared without a body and specialized on a tag type, so several test sources can each add
// their own accessors to private members without defining the same specialization twice.
template <class>
struct DualSimplexTestPeer;
struct DualInfoTag;
template <>
struct DualSimplexTestPeer<DualInfoTag> {
    template <class R>
    static SimCmd& Cmd(DualSimplex<R>& d) {
        return d.simcmd_;
    }
};

namespace {

typedef DualSimplexTestPeer<DualInfoTag> Peer;

template <class R>
class DualInfoTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualInfoTest, Precisions);

TYPED_TEST(DualInfoTest, ItemsCarryIterationsStatusObjectiveAndFeasibility) {
    typedef TypeParam R;
    // Inputs first, then the expected items; primObj is expected for the dual objective as well.
    // In the phase-one row maximizing and dualized would cancel, yet -7.5 is expected, and as the
    // bound infeasibility, with both objectives 0.
    struct Case {
        bool phaseOne;
        int sense;
        long long dualized;
        double objConst;
        double primObj, dualBndInf;
        long long dualFeas;
    };
    // The record holds 7.5 (objective constant included).
    const Case cases[] = {
        {false, TvoObjSenseMin, 0, 0, 7.5, 0, 1},
        {false, TvoObjSenseMax, 0, 0, -7.5, 0, 1},
        {false, TvoObjSenseMin, 1, 2, -7.5, 0, 1},
        {false, TvoObjSenseMax, 1, 2, 7.5, 0, 1},  // negated twice: as computed
        {true, TvoObjSenseMax, 1, 0, 0, -7.5, 0},  // phase one: the negated phase-one objective
    };
    for (const Case& c : cases) {
        // Built anew for each case, so an item set by the previous case cannot satisfy the checks
        // below.
        SimProblem<R> p({Item(TvoBndRa, -1, 1)}, {Item(TvoBndRa, 0, 1)}, {{{0, 1.0}}});
        p.PrmInt(TvoPrmIntObjSense) = c.sense;
        // Iterations already spent in the primal simplex; the total must add them to the dual
        // count: 4 + 17 = 21.
        p.infoint.Item(TvoInfoIntSimPrimIter).Value() = 4;
        p.infoint.Item(TvoInfoIntIsDualized).Value() = c.dualized;
        DualSimplex<R> ds(&p.tools, &p.tools, p.m, p.n, &p.prmint, &p.prmdb, p.fakecons.get(),
                          p.fakevars.get(), c.objConst, p.amatrix.get(), p.rowmatrix.get(), &p.history,
                          p.lu.get(), p.sol.get(), &p.infoint, &p.infodb, nullptr, nullptr, nullptr, nullptr,
                          true, true);
        // No solve is run: the value and the phase flag are planted in the command record, from
        // which UpdateInfo takes them.
        SimCmd& cmd = Peer::Cmd(ds);
        cmd.value_ = 7.5;
        if (c.phaseOne) cmd.Set(SimCmdIsPhaseOne);
        ds.UpdateInfo(TvoSolStatDualFeas, 17);
        EXPECT_EQ(p.infoint.Item(TvoInfoIntSimDualIter).Value(), 17);
        EXPECT_EQ(p.infoint.Item(TvoInfoIntSimIter).Value(), 21);
        EXPECT_EQ(p.infoint.Item(TvoInfoIntBasSolSta).Value(), TvoSolStatDualFeas);
        // Exact comparison works because 7.5 is representable in binary and only its sign changes.
        // With objConst 2, adding the constant again would give 9.5 in size.
        EXPECT_EQ(p.infodb.Item(TvoInfoDbPrimObj).Value(), c.primObj) << c.sense << " " << c.dualized;
        EXPECT_EQ(p.infodb.Item(TvoInfoDbDualObj).Value(), c.primObj);
        EXPECT_EQ(p.infodb.Item(TvoInfoDbDualBndInf).Value(), c.dualBndInf);
        // The status passed is dual feasible in every case, so the 0 expected in phase one must
        // come from the phase flag.
        EXPECT_EQ(p.infoint.Item(TvoInfoIntSimDualFeas).Value(), c.dualFeas);
        EXPECT_TRUE(p.infodb.IsSet(TvoInfoDbSimDualTime));
        EXPECT_GE(p.infodb.Item(TvoInfoDbSimDualTime).Value(), 0.0);
    }
}

}  // namespace
}  // namespace tvo
