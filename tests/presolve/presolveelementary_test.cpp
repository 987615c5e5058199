// Fixed columns, free rows, tightened bounds and empty rows and columns: what each changes at
// presolve, in every carried solution, and what its postsolve puts back.
#include "presolve/presolveelementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "presolve/postsolveworkwrapper.h"
#include "presolvefixture.h"

namespace tvo {
namespace {

class ElementaryTest : public PresolveFixture {
protected:
    // A problem, a pool of two solutions beside the working one, the work state with its sums.
    void Setup(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a) {
        Build(r, c, a);
        pool.SetMaxSol(5);
        for (double x : {1.0, 2.0}) {
            Sol<double> s(&tools);
            s.ExpandCons(m);
            s.ExpandVars(n);
            for (int j = 0; j < n; ++j) s.ModifyXx()[j] = x + j;
            ASSERT_TRUE(pool.Add(s, cons, vars, 0.0, 0, 0, SolFoundGiven, false));
        }
        for (int j = 0; j < n; ++j) sol.ModifyXx()[j] = 0.5 + j;
        PublishAsGiven(Make(&pool));
        work = MakeWork();
        presolve->CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_,
                                        *work, vars, false, false);
        work->sumsKept_ = true;
    }
    std::vector<Sol<double>*> Sols() { return {&sol, &pool.GetSolution(0), &pool.GetSolution(1)}; }
    // Undoes the top record as postsolve does.
    void UndoTop() {
        PostsolveWorkWrapper post(*presolve);
        PresolveAction* a = presolve->stack_.back();
        presolve->stack_.pop_back();
        a->Postsolve(presolve->stats_, post);
        presolve->FreeStackItem(a);
    }
    PresolveFixVariable& Fix(int col, bool atLower, bool rowCounts = true) {
        PresolveFixVariable* f = presolve->TakeAction<PresolveFixVariable>();
        f->Presolve(col, presolve->stats_, *work, rowCounts, true, vars.GetKeys()[col], vars.GetLos()[col],
                    vars.GetUps()[col], atLower, false, false);
        presolve->PushAction(f);
        return *f;
    }
    PresolveTightBounds& Tighten(int idx, char key, double lo, double up, bool row) {
        PresolveTightBounds* t = presolve->TakeAction<PresolveTightBounds>();
        t->Presolve(idx, key, lo, up, row, presolve->stats_, *work, true);
        presolve->PushAction(t);
        return *t;
    }

    SolutionPool pool{&tools};
    std::unique_ptr<PresolveWorkWrapper> work;
};

// Rows: 0 Ra [-10, 10], 1 Fr, 2 Up <= 7. Columns: 0 Ra [1, 3] cost 2, 1 Fr cost 0, 2 Up <= 4 cost -1.
const std::vector<LpItem> kRows = {{TvoBndRa, -10, 10, 0}, {TvoBndFr, 0, 0, 0}, {TvoBndUp, 0, 7, 0}};
const std::vector<LpItem> kCols = {{TvoBndRa, 1, 3, 2}, {TvoBndFr, 0, 0, 0}, {TvoBndUp, 0, 4, -1}};
const Dense kA = {{2, 1, 1}, {3, 1, 0}, {-1, 0, 1}};

TEST_F(ElementaryTest, FixedColumnLeavesADeadColumnAndComesBack) {
    Setup(kRows, kCols, kA);
    objConst = presolve->objConst_ = 5.0;
    presolve->objConst_ = 5.0;
    const std::vector<double> rowLo(cons.GetLos(), cons.GetLos() + 3),
        rowUp(cons.GetUps(), cons.GetUps() + 3);
    std::vector<double> xs1;
    for (Sol<double>* s : Sols()) xs1.push_back(s->GetXs()[1]);
    const long double min1 = work->actMin_[1];
    const int inf1 = work->actMinInf_[1], count1 = work->consCount_[1];

    Fix(0, false);
    EXPECT_EQ(vars.GetKeys()[0], TvoBndFx);
    EXPECT_EQ(vars.GetLos()[0], 0.0);
    EXPECT_EQ(vars.GetUps()[0], 0.0);
    EXPECT_EQ(vars.GetObj()[0], 0.0);
    EXPECT_EQ(work->varsCount_[0], 0);
    EXPECT_EQ(presolve->objConst_, 5.0 + 2 * 3);
    EXPECT_EQ(cons.GetLos()[0], -10.0 - 6);
    EXPECT_EQ(cons.GetUps()[2], 7.0 + 3);
    // The free row: bounds, count and sums untouched, the solutions' activities not.
    EXPECT_EQ(cons.GetLos()[1], 0.0);
    EXPECT_EQ(work->consCount_[1], count1);
    EXPECT_EQ(work->actMin_[1], min1);
    EXPECT_EQ(work->actMinInf_[1], inf1);
    for (std::size_t k = 0; k < Sols().size(); ++k) {
        Sol<double>& s = *Sols()[k];
        EXPECT_EQ(s.GetKx()[0], TvoStaFx);
        EXPECT_EQ(s.GetXx()[0], 0.0);
        EXPECT_EQ(s.GetXs()[1], xs1[k] - 3 * (k == 0 ? 0.5 : static_cast<double>(k)));
        EXPECT_EQ(s.GetSolStatus(), TvoSolStatUnk);
    }
    CheckPresolveWork(*work, presolve->stats_, true);

    for (Sol<double>* s : Sols()) s->ModifyDualCons()[0] = 0.5;
    UndoTop();
    EXPECT_EQ(vars.GetKeys()[0], TvoBndRa);
    EXPECT_EQ(vars.GetLos()[0], 1.0);
    EXPECT_EQ(vars.GetUps()[0], 3.0);
    EXPECT_EQ(vars.GetObj()[0], 2.0);
    EXPECT_NEAR(presolve->objConst_, 5.0, 1e-12 * 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(cons.GetLos()[i], rowLo[static_cast<std::size_t>(i)], 1e-12 * 10);
        EXPECT_NEAR(cons.GetUps()[i], rowUp[static_cast<std::size_t>(i)], 1e-12 * 10);
    }
    for (Sol<double>* s : Sols()) {
        EXPECT_EQ(s->GetXx()[0], 3.0);
        EXPECT_EQ(s->GetRc()[0], 2.0 - 2 * 0.5);
        EXPECT_EQ(s->GetKx()[0], TvoStaUp);
    }
}

TEST_F(ElementaryTest, FixedColumnSpecialKeys) {
    Setup(kRows, kCols, kA);
    presolve->objConst_ = 5.0;
    // A free column goes at 0 whatever the side asked for; the constant stays.
    PresolveFixVariable& f = Fix(1, false);
    EXPECT_EQ(f.FixedValue(), 0.0);
    EXPECT_EQ(presolve->objConst_, 5.0);
    UndoTop();
    EXPECT_EQ(sol.GetKx()[1], TvoStaSb);
    EXPECT_EQ(sol.GetXx()[1], 0.0);

    // An Up column asked to go to its lower bound: refused, nothing changed.
    const PresolveProStats before = presolve->stats_.current;
    EXPECT_EQ(RaisedCode([&] { Fix(2, true); }), TvoRetPosBug);
    EXPECT_EQ(vars.GetKeys()[2], TvoBndUp);
    EXPECT_EQ(vars.GetUps()[2], 4.0);
    EXPECT_EQ(presolve->stats_.current.varsUp, before.varsUp);
    EXPECT_EQ(presolve->objConst_, 5.0);

    // A range narrower than the primal tolerance: Lo or Up by the sign of the reduced cost.
    for (double dual : {0.5, 2.0}) {
        vars.SetUpI(0, 1.0 + 1e-9);
        Fix(0, false);
        for (Sol<double>* s : Sols()) s->ModifyDualCons()[0] = dual;  // rc = 2 - 2 dual
        UndoTop();
        EXPECT_EQ(sol.GetKx()[0], dual < 1 ? TvoStaLo : TvoStaUp);
    }
}

TEST_F(ElementaryTest, FreeRowMovesItsCostAndComesBackBasic) {
    // Row 0 gets slack cost 3; column 2 is removed beforehand.
    Setup(kRows, kCols, kA);
    cons.SetObjI(0, 3.0);
    Fix(2, false);
    for (Sol<double>* s : Sols()) {
        s->ModifyDualCons()[0] = 0.25;
        s->ModifyRc()[2] = 1.0;
    }
    const std::vector<int> counts(work->varsCount_, work->varsCount_ + 3);
    PresolveFreeRow* r = presolve->TakeAction<PresolveFreeRow>();
    r->Presolve(0, presolve->stats_, *work, false, false);
    presolve->PushAction(r);
    EXPECT_EQ(cons.GetObj()[0], 0.0);
    EXPECT_EQ(vars.GetObj()[0], 2.0 + 3 * 2);
    EXPECT_EQ(vars.GetObj()[1], 0.0 + 3 * 1);
    EXPECT_EQ(vars.GetObj()[2], 0.0);  // removed: only its reduced cost moves
    EXPECT_EQ(std::vector<int>(work->varsCount_, work->varsCount_ + 3), counts);
    for (Sol<double>* s : Sols()) {
        EXPECT_EQ(s->GetRc()[2], 1.0 + 0.25 * 1);
        EXPECT_EQ(s->GetDualCons()[0], 0.0);
        EXPECT_EQ(s->GetKs()[0], TvoStaSb);
    }
    UndoTop();
    EXPECT_EQ(cons.GetObj()[0], 3.0);
    EXPECT_EQ(vars.GetObj()[0], 2.0);
    EXPECT_EQ(vars.GetObj()[1], 0.0);
    for (Sol<double>* s : Sols()) {
        EXPECT_EQ(s->GetKs()[0], TvoStaBa);
        EXPECT_EQ(s->GetXs()[0], 2 * s->GetXx()[0] + s->GetXx()[1] + s->GetXx()[2]);
        EXPECT_EQ(s->GetDualCons()[0], -3.0);
        EXPECT_EQ(s->GetY()[0], 0.0);
    }

    // With column counts kept, every non-fixed column of the row loses one.
    presolve->PushAction(presolve->TakeAction<PresolveCompact>());  // keep the stack non-empty
    r = presolve->TakeAction<PresolveFreeRow>();
    r->Presolve(2, presolve->stats_, *work, true, true);
    presolve->PushAction(r);
    EXPECT_EQ(work->varsCount_[0], counts[0] - 1);
    EXPECT_EQ(work->varsCount_[2], counts[2]);
}

// A row read through the matrix interface, with and without a change still pending in it: the
// postsolve walks the same entries as the presolve did and takes the cost back exactly.
TEST_F(ElementaryTest, FreeRowReadThroughTheInterfaceComesBack) {
    Setup(kRows, kCols, kA);
    cons.SetObjI(0, 3.0);
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "pending" : "stored");
        const double a01 = pending ? 5.0 : 1.0;
        if (pending) {
            presolve->matrix_->ApiSetIJ(0, 1, a01, true);
            presolve->matrixT_->ApiSetIJ(1, 0, a01, true);
        }
        PresolveFreeRow* r = presolve->TakeAction<PresolveFreeRow>();
        r->Presolve(0, presolve->stats_, *work, true, false);
        presolve->PushAction(r);
        EXPECT_EQ(vars.GetObj()[1], 0.0 + 3 * a01);
        UndoTop();
        EXPECT_EQ(cons.GetObj()[0], 3.0);
        EXPECT_EQ(vars.GetObj()[0], 2.0);
        EXPECT_EQ(vars.GetObj()[1], 0.0);
        EXPECT_EQ(vars.GetObj()[2], -1.0);
        for (Sol<double>* s : Sols()) {
            const double* x = s->GetXx();
            EXPECT_NEAR(s->GetXs()[0], 2 * x[0] + a01 * x[1] + x[2], 1e-12);
            EXPECT_EQ(s->GetKs()[0], TvoStaBa);
            EXPECT_EQ(s->GetDualCons()[0], -3.0);
        }
    }
}

TEST_F(ElementaryTest, TightenedBoundsNearFixedRangesAndSums) {
    Setup(kRows, kCols, kA);
    const double tol = work->tolPrim_;
    struct Case {
        double oldUp, newUp;
        char key;
        double value;
    };
    // Column 2 (Up <= 4) becomes a range [3, newUp].
    const Case cases[] = {{3 + tol / 2, 3 + tol / 2, TvoBndFx, 3 + tol / 2},
                          {4, 3 + tol / 2, TvoBndFx, 3},
                          {4, 3 + tol, TvoBndRa, 3}};
    for (const Case& c : cases) {
        vars.SetUpI(2, c.oldUp);
        presolve->CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_,
                                        *work, vars, false, false);
        Tighten(2, TvoBndRa, 3, c.newUp, false);
        EXPECT_EQ(vars.GetKeys()[2], c.key);
        EXPECT_EQ(vars.GetLos()[2], c.value);
        if (c.key == TvoBndFx) {
            EXPECT_EQ(vars.GetUps()[2], c.value);
        }
        // A closed range leaves the counts to the caller, which removes the column next.
        if (c.key != TvoBndFx) CheckPresolveWork(*work, presolve->stats_, true);
        UndoTop();
        EXPECT_EQ(vars.GetKeys()[2], TvoBndUp);
        presolve->stats_.current = presolve->stats_.initial;  // postsolve keeps no key statistics
    }

    // Lo -> Fr moves one term of each row from the finite sums to the infinite counts.
    vars.SetUpI(2, 4);
    vars.SetKeyI(1, TvoBndLo);
    presolve->stats_.current.varsFr -= 1;
    presolve->stats_.current.varsLo += 1;
    presolve->CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_, *work,
                                    vars, false, false);
    const int minInf0 = work->actMinInf_[0], maxInf0 = work->actMaxInf_[0];
    Tighten(1, TvoBndFr, 0, 0, false);
    EXPECT_EQ(work->actMinInf_[0], minInf0 + 1);
    EXPECT_EQ(work->actMaxInf_[0], maxInf0);
    CheckPresolveWork(*work, presolve->stats_, true);

    // A row change touches no sum.
    const long double min0 = work->actMin_[0];
    Tighten(0, TvoBndFx, 1, 1, true);
    EXPECT_EQ(work->actMin_[0], min0);
    EXPECT_EQ(cons.GetKeys()[0], TvoBndFx);
}

TEST_F(ElementaryTest, TightenedBoundsPostsolveRepairsStatusKeys) {
    Setup(kRows, kCols, kA);
    const double tol = work->tolPrim_;
    struct Case {
        char oldKey;
        double oldLo, oldUp;
        char status;
        double x;
        char expected;
    };
    const Case cases[] = {
        {TvoBndLo, 1, 0, TvoStaUp, 1, TvoStaSb},            // restored key has no upper bound
        {TvoBndLo, 1, 0, TvoStaFx, 1 + tol / 2, TvoStaLo},  // fixed at the old lower bound
        {TvoBndRa, 1, 3, TvoStaFx, 3, TvoStaUp},
        {TvoBndRa, 1, 3, TvoStaFx, 2, TvoStaSb},  // strictly inside
        {TvoBndRa, 1, 3, TvoStaBa, 1, TvoStaBa},  // basic stays basic
        {TvoBndUp, 0, 3, TvoStaLo, 3, TvoStaSb},
    };
    for (const Case& c : cases) {
        vars.SetKeyI(0, c.oldKey);
        vars.SetLoI(0, c.oldLo);
        vars.SetUpI(0, c.oldUp);
        PresolveTightBounds* t = presolve->TakeAction<PresolveTightBounds>();
        t->Presolve(0, TvoBndFx, 2, 2, false, presolve->stats_, *work, false);
        presolve->PushAction(t);
        for (Sol<double>* s : Sols()) {
            s->ModifyKx()[0] = c.status;
            s->ModifyXx()[0] = c.x;
        }
        UndoTop();
        for (Sol<double>* s : Sols()) EXPECT_EQ(s->GetKx()[0], c.expected) << int(c.oldKey) << " " << c.x;
        presolve->stats_.current = presolve->stats_.initial;
    }
}

TEST_F(ElementaryTest, EmptyRows) {
    struct Case {
        char key;
        double lo, up;  // in units of the primal tolerance
        bool mip;
        TvoSolStatus status;
    };
    const Case cases[] = {
        {TvoBndLo, 1, 0, false, TvoSolStatUnk},   {TvoBndLo, 2, 0, false, TvoSolStatPrimInf},
        {TvoBndLo, 2, 0, true, TvoSolStatIntInf}, {TvoBndUp, 0, -2, false, TvoSolStatPrimInf},
        {TvoBndUp, 0, -1, false, TvoSolStatUnk},  {TvoBndFx, 0.5, 0.5, false, TvoSolStatUnk}};
    for (const Case& c : cases) {
        PresolveProblem p;
        p.Build({{TvoBndUp, 0, 1, 0}, {static_cast<TvoBoundKey>(c.key), 0, 0, 4}}, {{TvoBndRa, 0, 1, 1}},
                {{1}, {0}});
        InternPresolve& ip = p.Make();
        PublishAsGiven(ip);
        const double tol = ip.tolPrim_;
        p.cons.SetLoI(1, c.lo * tol);
        p.cons.SetUpI(1, c.up * tol);
        ip.isMip_ = c.mip;
        ip.status_ = TvoSolStatUnk;
        auto w = p.MakeWork();
        const int rows[] = {0, 1};
        ip.PresolveDoEmptyCons(2, rows, *w);
        EXPECT_EQ(ip.status_, c.status);
        const bool removed = c.status == TvoSolStatUnk;
        ASSERT_EQ(ip.stack_.size(), removed ? 2u : 1u);
        EXPECT_EQ(ip.stack_.back()->type, ActEmptyRow);
        EXPECT_EQ(p.cons.GetKeys()[1], removed ? static_cast<char>(TvoBndFr) : c.key);
        if (!removed) continue;
        CheckPresolveWork(*w, ip.stats_, false);
        EXPECT_EQ(p.cons.GetObj()[1], 0.0);
        PostsolveWorkWrapper post(ip);
        PresolveAction* a = ip.stack_.back();
        ip.stack_.pop_back();
        a->Postsolve(ip.stats_, post);
        ip.FreeStackItem(a);
        EXPECT_TRUE(ip.stack_.empty());
        EXPECT_EQ(p.cons.GetKeys()[1], c.key);
        EXPECT_EQ(p.cons.GetLos()[1], c.lo * tol);
        EXPECT_EQ(p.cons.GetObj()[1], 4.0);
        EXPECT_EQ(p.sol.GetKs()[1], TvoStaBa);
        EXPECT_EQ(p.sol.GetXs()[1], 0.0);
        EXPECT_EQ(p.sol.GetDualCons()[1], -4.0);
        EXPECT_EQ(p.sol.GetY()[1], 0.0);
    }
}

TEST_F(ElementaryTest, EmptyRowAlreadyFreeRecordsItselfOnly) {
    Setup({{TvoBndFr, 0, 0, 0}}, {{TvoBndLo, 0, 0, 1}}, {{0}});
    PresolveEmptyRow* e = presolve->TakeAction<PresolveEmptyRow>();
    e->Presolve(0, presolve->stats_, *work);
    presolve->PushAction(e);
    EXPECT_FALSE(e->freeRowRecorded);
    ASSERT_EQ(presolve->stack_.size(), 1u);
    UndoTop();
    EXPECT_TRUE(presolve->stack_.empty());
}

TEST_F(ElementaryTest, EmptyColumns) {
    struct Case {
        char key;
        double lo, up, cost;
        bool mip;
        TvoSolStatus status;
        double value;
        double objScale = 1.0;  // the factor presolve has scaled the costs by
    };
    const Case cases[] = {
        {TvoBndUp, 0, 4, 0, false, TvoSolStatUnk, 4},
        {TvoBndFr, 0, 0, 0, false, TvoSolStatUnk, 0},
        {TvoBndRa, -2, 4, 0, false, TvoSolStatUnk, -2},
        {TvoBndFx, 3, 3, 5, false, TvoSolStatUnk, 3},
        {TvoBndUp, 0, 4, 1, false, TvoSolStatDualInf, 0},
        {TvoBndUp, 0, 4, 1, true, TvoSolStatIntUnBndInf, 0},
        {TvoBndLo, 2, 0, -1, false, TvoSolStatDualInf, 0},
        {TvoBndRa, -2, 4, -1, false, TvoSolStatUnk, 4},
        // A cost that scaling took below the dual tolerance still decides between two bounds: the
        // lower one would lose 44 x 4e-3 of the given objective.
        {TvoBndRa, 466, 510, -4e-9, true, TvoSolStatUnk, 510, 1e-6},
        {TvoBndRa, 466, 510, 4e-9, true, TvoSolStatUnk, 466, 1e-6},
        // Towards a missing bound the tolerance holds in the given objective's units.
        {TvoBndUp, 0, 4, 4e-9, true, TvoSolStatIntUnBndInf, 0, 1e-6},
        {TvoBndUp, 0, 4, 4e-9, true, TvoSolStatUnk, 4},
    };
    for (const Case& c : cases) {
        PresolveProblem p;
        // Column 1 is the candidate, column 2 a later empty candidate.
        p.Build(
            {{TvoBndUp, 0, 1, 0}},
            {{TvoBndRa, 0, 1, 1}, {static_cast<TvoBoundKey>(c.key), c.lo, c.up, c.cost}, {TvoBndLo, 1, 0, 0}},
            {{1, 0, 0}});
        InternPresolve& ip = p.Make();
        PublishAsGiven(ip);
        ip.isMip_ = c.mip;
        ip.objConst_ = 1.0;
        ip.objScale_ = c.objScale;
        auto w = p.MakeWork();
        const int cols[] = {0, 1, 2};
        ip.PresolveDoEmptyVars(3, cols, *w);
        EXPECT_EQ(ip.status_, c.status);
        if (c.status != TvoSolStatUnk) {
            // No fixing recorded, and the later candidate not looked at.
            ASSERT_EQ(ip.stack_.size(), 1u);
            EXPECT_EQ(ip.stack_[0]->type, ActEmptyColumn);
            EXPECT_FALSE(static_cast<PresolveEmptyColumn*>(ip.stack_[0])->fixRecorded);
            EXPECT_EQ(p.vars.GetKeys()[2], TvoBndLo);
            continue;
        }
        ASSERT_EQ(ip.stack_.size(), 4u);
        EXPECT_EQ(ip.stack_[0]->type, ActFixVariable);
        EXPECT_EQ(ip.stack_[1]->type, ActEmptyColumn);
        EXPECT_EQ(static_cast<PresolveFixVariable*>(ip.stack_[0])->FixedValue(), c.value);
        EXPECT_EQ(ip.objConst_, 1.0 + c.cost * c.value);
        CheckPresolveWork(*w, ip.stats_, false);
        ip.PostSolveLP();
        EXPECT_EQ(p.vars.GetKeys()[1], c.key);
        EXPECT_EQ(p.sol.GetXx()[1], c.value);
        EXPECT_TRUE(ip.stack_.empty());
    }
    // A dead column (Fx, cost 0) is no candidate.
    PresolveProblem p;
    p.Build({{TvoBndUp, 0, 1, 0}}, {{TvoBndFx, 0, 0, 0}}, {{0}});
    InternPresolve& ip = p.Make();
    PublishAsGiven(ip);
    auto w = p.MakeWork();
    const int col = 0;
    ip.PresolveDoEmptyVars(1, &col, *w);
    EXPECT_TRUE(ip.stack_.empty());
}

}  // namespace
}  // namespace tvo
