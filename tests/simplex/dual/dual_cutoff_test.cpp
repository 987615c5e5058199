// The objective cut-off of the dual simplex: the basis value ends the run only where the duals
// prove it a bound, so that wrong-signed reduced costs never cut off a problem whose optimum lies
// below the cut-off.
#include "dualmodetestsupport.h"

namespace tvo {
namespace {

template <class R>
class DualCutOffTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualCutOffTest, Precisions);

struct CutOffCase {
    const char* name;
    TvoBoundKey key;  // of the second column, nonbasic at its lower bound 0
    double up;
    double rc;  // its reduced cost; negative is the wrong sign at the lower bound
    bool leaves;
};

// One row, slack basic. x0 in [1, 2] with cost 1 sits at its lower bound: the basis value is 1,
// above the cut-off 0.5. x1 at 0 adds nothing to the value but, with a negative reduced cost,
// would lower the objective by |rc| per unit up to its upper bound.
TYPED_TEST(DualCutOffTest, TheBasisValueCutsOffOnlyWhereTheDualsProveIt) {
    typedef TypeParam R;
    const double tolD = 1e-6;
    const double inf = kModeInf;
    const CutOffCase cases[] = {
        {"feasible duals", TvoBndRa, 1e4, 0.5, true},
        {"wrong sign within the tolerance", TvoBndRa, 1e4, -1e-7, true},
        // Inside the tolerance too a reduced cost moves the objective by its size times the reach:
        // 1e-7 over a range of 1e7 takes the bound to 0, below the cut-off.
        {"wrong sign within the tolerance on a wide range", TvoBndRa, 1e7, -1e-7, false},
        {"wrong sign on a short range still above the cut-off", TvoBndRa, 100, -1e-3, true},
        {"wrong sign on a long range", TvoBndRa, 1e4, -1e-3, false},
        {"wrong sign without an upper bound", TvoBndLo, inf, -1e-3, false},
    };
    for (const CutOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimProblem<R> p({Item(TvoBndFr, -inf, inf)}, {Item(TvoBndRa, 1, 2, 1), Item(c.key, 0, c.up, c.rc)},
                        {ModeColumn(1), ModeColumn(1)});
        auto ds = MakeModeDual(p);
        ModeSlackBasis(p, *ds);
        p.sol->ModifyXx()[0] = 1;
        p.sol->ModifyRc()[0] = 1;
        p.sol->ModifyRc()[1] = static_cast<R>(c.rc);
        p.PrmDb(TvoPrmDbSimObjUpCut) = 0.5;
        SimCmd& cmd = ModePeer::Cmd(*ds);
        cmd.ClearFlags();
        cmd.value_ = 1;
        EXPECT_EQ(ModePeer::CutOffTestLeaves(*ds, tolD), c.leaves);
        EXPECT_EQ(ds->GetStatus(), c.leaves ? TvoRetObjLimit : 0);
    }
}

}  // namespace
}  // namespace tvo
