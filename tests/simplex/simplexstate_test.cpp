// Simplex construction, destruction and the hand-over of state between runs.
#include <gtest/gtest.h>

#include "simplextestsupport.h"

namespace tvo {
namespace {

// Follows a Simplex through construction, the hand-over of its state to another run by
// SimUpdateNonInputs, and destruction. Settings are read from the problem's parameters at
// construction. A hand-over then copies flags, merges the cut-off records if the dimensions match
// and the count is not 0, and moves the tightened row and column data. The problem's views point
// at that data, so only one simplex may own it at a time, and the last owner restores the views
// when it is destroyed.
template <class R>
class SimplexStateTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SimplexStateTest, Precisions);

// Two rows, three columns.
template <class R>
std::unique_ptr<SimProblem<R>> SmallProblem() {
    // The rows are r0 = x0 - x1, at least 1, and r1 = 2 x0 + 3 x2, at most 4.
    return std::unique_ptr<SimProblem<R>>(
        new SimProblem<R>({Item(TvoBndLo, 1, 0), Item(TvoBndUp, 0, 4)},
                          {Item(TvoBndLo, 0, 0, 1), Item(TvoBndRa, 0, 2, 2), Item(TvoBndFr, 0, 0)},
                          {{{0, 1.0}, {1, 2.0}}, {{0, -1.0}}, {{1, 3.0}}}));
}

TYPED_TEST(SimplexStateTest, ConstructorReadsParametersAndLogLevel) {
    typedef TypeParam R;
    typedef SimplexTestPeer<R> P;
    auto p = SmallProblem<R>();
    p->PrmInt(TvoPrmIntSimPerturbLevel) = 17;
    p->PrmInt(TvoPrmIntSimShifting) = 0;
    // Internal1 and Internal3 get opposite values, so the bound tightening setting reveals which
    // of the two was read.
    p->PrmInt(TvoPrmIntInternal1) = 1;
    p->PrmInt(TvoPrmIntInternal3) = 0;
    {
        auto s = p->Make(false, false);
        EXPECT_EQ(s->GetPerturbLevel(), 17);
        EXPECT_FALSE(s->GetUseShifting());
        EXPECT_TRUE(s->GetUseBoundTight());  // no start point: Internal1
        EXPECT_TRUE(s->GetRemovePerturbAtOpt());
        EXPECT_FALSE(P::NoStartLog(*s));
        EXPECT_FALSE(P::NoEndLog(*s));
        EXPECT_EQ(s->GetStatus(), 0);
        EXPECT_FALSE(s->GetPrimValid() || s->GetDualValid() || s->GetLuValid());
        for (int j = 0; j < p->n; ++j) EXPECT_EQ(P::VarsWork(*s)[j], 0.0);
    }
    // With a start point in the solution Internal3 decides; any value but 1 gives false.
    p->sol->ModifyXb();
    ASSERT_TRUE(p->sol->IsDefined());
    {
        auto s = p->Make();
        EXPECT_FALSE(s->GetUseBoundTight());
    }
    p->PrmInt(TvoPrmIntInternal3) = 1;
    // Internal1 is moved off 1 as well, so the true result below can only come from Internal3.
    p->PrmInt(TvoPrmIntInternal1) = 2;
    {
        auto s = p->Make();
        EXPECT_TRUE(s->GetUseBoundTight());
    }
    p->PrmInt(TvoPrmIntSimLogLevel) = 0;
    {
        auto s = p->Make(false, false);
        EXPECT_TRUE(P::NoStartLog(*s));
        EXPECT_TRUE(P::NoEndLog(*s));
    }
}

TYPED_TEST(SimplexStateTest, HandOverCopiesFlagsAndMergesCutOffRecords) {
    typedef TypeParam R;
    auto p = SmallProblem<R>();
    auto a = p->Make();
    auto b = p->Make();
    // None of these settings is made on b, so what b shows after the hand-over came from a.
    a->SetHotStart(true);
    a->SetSwitchToQuad();
    a->SetIsShifted();
    a->SetIsPerturbed();
    a->SetIsBoundTight();
    a->SetPrimValid(true);
    a->SetLuValid(true);
    a->ClearUseShifting();
    a->ClearPerturbLevel();
    a->SetStatus(31);
    a->GetCutOffKeys().ChangeIdx(2, TvoBndRa);
    a->GetCutOffLos().ChangeIdx(2, 1.5);
    a->GetCutOffUps().ChangeIdx(2, 1.75);
    // The count is kept apart from the records: only variable 2 has records here, yet the count is
    // 2. With a count of 0 the merge would be skipped.
    a->SetNumCutOffBoundTights(2);
    b->GetCutOffKeys().ChangeIdx(0, TvoBndLo);
    b->GetCutOffLos().ChangeIdx(2, -4.0);  // present: replaced, not duplicated
    b->SimUpdateNonInputs(*a);
    EXPECT_TRUE(b->GetHotStart());
    EXPECT_TRUE(b->GetSwitchToQuad());
    EXPECT_TRUE(b->GetIsShifted() && b->GetIsPerturbed() && b->GetIsBoundTight());
    EXPECT_TRUE(b->GetPrimValid());
    EXPECT_FALSE(b->GetDualValid());
    EXPECT_TRUE(b->GetLuValid());
    EXPECT_FALSE(b->GetUseShifting());
    EXPECT_EQ(b->GetPerturbLevel(), 0);
    EXPECT_EQ(b->GetStatus(), 0);  // not part of the state handed over
    EXPECT_EQ(b->GetNumCutOffBoundTights(), 2);
    // The merge takes the union by index: key 2 from a joins key 0 of b, which makes two entries,
    // while the lower bounds share index 2 and stay at one.
    EXPECT_EQ(b->GetCutOffKeys().size_, 2);
    EXPECT_EQ(b->GetCutOffKeys().Get(2), static_cast<char>(TvoBndRa));
    EXPECT_EQ(b->GetCutOffKeys().Get(0), static_cast<char>(TvoBndLo));
    EXPECT_EQ(b->GetCutOffLos().size_, 1);
    EXPECT_EQ(b->GetCutOffLos().Get(2), 1.5);
    EXPECT_EQ(b->GetCutOffUps().Get(2), 1.75);
}

TYPED_TEST(SimplexStateTest, HandOverSkipsRecordsOfOtherSizesOrWithoutCount) {
    typedef TypeParam R;
    auto p = SmallProblem<R>();
    // The number of variables is the same and only the rows differ, one against two. That is
    // enough to skip the records and leave the count of b at 7, while the flags are still copied.
    SimProblem<R> other({Item(TvoBndLo, 0, 0)},
                        {Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)},
                        {TestCol(), TestCol(), TestCol()});
    auto a = p->Make();
    auto b = other.Make();
    a->GetCutOffLos().ChangeIdx(1, 3.0);
    a->SetNumCutOffBoundTights(1);
    a->SetIsPerturbed();
    b->SetNumCutOffBoundTights(7);
    b->SimUpdateNonInputs(*a);
    EXPECT_TRUE(b->GetIsPerturbed());
    EXPECT_EQ(b->GetNumCutOffBoundTights(), 7);
    EXPECT_EQ(b->GetCutOffLos().size_, 0);
    auto c = p->Make();
    // c has the same dimensions as a, so only the zero count keeps the record at index 1 from
    // being merged.
    a->SetNumCutOffBoundTights(0);
    c->SimUpdateNonInputs(*a);
    EXPECT_EQ(c->GetCutOffLos().size_, 0);
    EXPECT_EQ(c->GetNumCutOffBoundTights(), 0);
    // No variables: the records have no storage and every merge is empty.
    SimProblem<R> rowsonly({Item(TvoBndLo, 0, 0)}, {}, {});
    auto d = rowsonly.Make();
    auto e = rowsonly.Make();
    // A nonzero count lets the hand-over reach the merge, which then has to cope with null
    // storage.
    d->SetNumCutOffBoundTights(1);
    e->SimUpdateNonInputs(*d);
    EXPECT_EQ(e->GetNumCutOffBoundTights(), 1);
    EXPECT_EQ(d->GetCutOffKeys().items_, nullptr);
}

TYPED_TEST(SimplexStateTest, TightenedCopiesHaveOneOwner) {
    typedef TypeParam R;
    typedef SimplexTestPeer<R> P;
    auto p = SmallProblem<R>();
    auto driver = p->Make();
    // These are plain pointers into data the problem owns, so the problem must outlive the driver,
    // whose destruction points the views back at them.
    driver->SetOrgRowColData(p->consdata.get(), p->varsdata.get());
    {
        auto pass = p->Make();
        pass->SimUpdateNonInputs(*driver);
        // The pass tightens and reads through its copies.
        P::TightCons(*pass) = new RowColData(*p->consdata);
        P::TightVars(*pass) = new RowColData(*p->varsdata);
        p->fakecons->SetRowColData(P::TightCons(*pass));
        p->fakevars->SetRowColData(P::TightVars(*pass));
        pass->SetIsBoundTight();
        driver->SimUpdateNonInputs(*pass);
        EXPECT_EQ(P::TightCons(*pass), nullptr);
        EXPECT_NE(P::TightCons(*driver), nullptr);
    }  // the pass holds nothing any more
    // The object itself was moved and not duplicated, so the view set up by the pass needs no
    // update.
    EXPECT_EQ(p->fakecons->GetRowColData(), P::TightCons(*driver));
    driver.reset();  // the last owner deletes them and points the views back
    EXPECT_EQ(p->fakecons->GetRowColData(), p->consdata.get());
    EXPECT_EQ(p->fakevars->GetRowColData(), p->varsdata.get());
}

TEST(SimplexState, DoubleRunHandsOverToLongDouble) {
    // Both problems have one row and one column, because the cut-off record is carried over only
    // between equal dimensions.
    SimProblem<double> p({Item(TvoBndLo, 0, 0)}, {Item(TvoBndLo, 0, 0)}, {{{0, 1.0}}});
    SimProblem<long double> q({Item(TvoBndLo, 0, 0)}, {Item(TvoBndLo, 0, 0)}, {{{0, 1.0}}});
    auto d = p.Make();
    auto e = q.Make();
    SimplexTestPeer<double>::TightVars(*d) = new RowColData(*p.varsdata);
    d->SetSwitchToQuad();
    d->SetIsPerturbed();
    d->GetCutOffUps().ChangeIdx(0, 2.5);
    d->SetNumCutOffBoundTights(1);
    e->SimUpdateNonInputs(*d);
    e->SetIsQuad();
    EXPECT_TRUE(e->GetSwitchToQuad() && e->GetIsPerturbed() && e->GetIsQuad());
    EXPECT_EQ(e->GetCutOffUps().Get(0), 2.5);
    // The row and column data does not depend on the precision, so the same object can change
    // owner between the two runs.
    EXPECT_EQ(SimplexTestPeer<double>::TightVars(*d), nullptr);
    EXPECT_NE(SimplexTestPeer<long double>::TightVars(*e), nullptr);
}

}  // namespace
}  // namespace tvo
