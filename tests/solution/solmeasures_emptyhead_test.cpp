// A basis head position naming item m + n (a position postsolve could not fill) names no item.
#include <gtest/gtest.h>

#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "solution/soltestmodel.h"
#include "tools/tools.h"

namespace tvo {
namespace {

TEST(SolMeasuresEmptyHead, BasisFormSkipsPositionsWithoutItem) {
    Tools tools(nullptr);
    SolTestModel t(tools);
    t.Build({Item(TvoBndRa, -1, 4, 1), Item(TvoBndFx, 2, 2, 0.5)}, {Item(TvoBndRa, -2, 5, 2)}, {{0}, {0}});
    Sol<double> s(&tools);
    s.ExpandCons(2);
    s.ExpandVars(1);
    s.ModifyKs()[0] = TvoStaBa;
    s.ModifyKs()[1] = TvoStaFx;
    s.ModifyXs()[1] = 2;
    s.ModifyKx()[0] = TvoStaUp;
    s.ModifyXx()[0] = 5;
    s.ModifyBasisHead()[0] = 0;
    s.ModifyBasisHead()[1] = 2 + 1;  // no item
    s.ModifyXb()[0] = 3;
    s.ModifyXb()[1] = 1e6;  // never read
    // xb: 1*3; non-basic: 0.5*2 + 2*5
    EXPECT_NEAR(CalcSolPrimalObj(&tools, t.m, t.n, t.cons, t.vars, s, true), 14, 1e-12);
}

}  // namespace
}  // namespace tvo
