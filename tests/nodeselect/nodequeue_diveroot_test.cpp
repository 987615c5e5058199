// Dive roots and branch direction: how a new dive root is picked (bound walk, score fronts,
// adaptive walk), the bound walk's threshold and reach, the preference for an open child of the
// root, the child rules, the direction score and the determinism of the draws.
#include <cmath>
#include <string>
#include <vector>

#include "nodeselect/nodequeuefixture.h"

namespace tvo {
namespace {

bool DrawAtLeast03(double u) {
    return u >= 0.3;
}
bool DrawBelow03(double u) {
    return u < 0.3;
}

class DiveRootTest : public NodeQueueFixture {
protected:
    DiveRootTest() { w.IntPrm(TvoPrmIntMipNodeSelect) = TvoMipNodeHybrid; }
    // Three root children: x has the best bound, y the best second score, z the best first score.
    void PickTree() {
        root = &Root(0.0);
        x = &Leaf(*root, 1.0);
        y = &Leaf(*root, 5.0);
        z = &Leaf(*root, 6.0);
        Queue(*x, 9, 9, 1);
        Queue(*y, 8, 2, 5);
        Queue(*z, 3, 7, 6);
        current = &Fork(*root, 0.5);
        Make(current, 0.5, true, TvoNodeTypeProcess);
        w.StandOn(current);
    }
    Node* root = nullptr;
    Node* x = nullptr;
    Node* y = nullptr;
    Node* z = nullptr;
    Node* current = nullptr;
};

TEST_F(DiveRootTest, EmptyQueueGivesBackTheCurrentNodeAndChangesNothing) {
    root = &Root(0.0);
    peer.QueuePicks() = 4;
    peer.DiveSteps() = 7;
    EXPECT_EQ(queue->SelectFromQueue(root, 5, false), root);
    EXPECT_EQ(peer.QueuePicks(), 4);
    EXPECT_EQ(peer.DiveSteps(), 7);
    EXPECT_EQ(peer.DiveRootId(), -1);
}

TEST_F(DiveRootTest, PeriodDecidesBetweenBoundWalkAndScoreFronts) {
    struct Case {
        long long period, picks, processed;
        bool pushed;
        char want;
    };
    const Case cases[] = {
        {1, 0, 0, false, 'x'},    {1, 7, 12, false, 'x'},   {10, 9, 38, false, 'x'},
        {10, 10, 38, false, 'y'}, {10, 10, 39, false, 'z'}, {10, 10, 38, true, 'x'},
    };
    PickTree();
    Node& pushed = Make(root, 7.0, true, TvoNodeTypeDelay);
    for (const Case& c : cases) {
        peer.QueuePicks() = c.picks;
        StatInt(72, c.processed);
        const Node* r = queue->SelectFromQueue(c.pushed ? &pushed : current, c.period, false);
        const Node* want = c.want == 'x' ? x : (c.want == 'y' ? y : z);
        EXPECT_EQ(r, want) << "period " << c.period << " picks " << c.picks << " processed " << c.processed;
        EXPECT_EQ(peer.QueuePicks(), c.picks + 1);
        EXPECT_EQ(peer.DiveSteps(), 1);
        EXPECT_EQ(peer.DiveRootId(), want->GetId());
        EXPECT_EQ(peer.DiveRootDepth(), 1);
        EXPECT_EQ(peer.DiveRootBound(), want->GetLPBound());
    }
}

TEST_F(DiveRootTest, BoundWalkThreshold) {
    // root -> x (bound b0), root -> p -> y (deeper, within the threshold), zz (beyond it).
    struct Case {
        double b0, y, z;
        bool highDraw;
        bool wantY;
    };
    const Case cases[] = {
        {0, 5e-5, 2e-4, true, true},         {0, 5e-5, 2e-4, false, true},
        {1000, 1000.9, 1001.1, true, true},  {1000, 1000.9, 1001.1, false, false},
        {-1000, -999.1, -998.9, true, true}, {-1000, -999.1, -998.9, false, false},
    };
    const std::uint32_t high = SeedWithDraws(DrawAtLeast03);
    const std::uint32_t low = SeedWithDraws(DrawBelow03);
    ASSERT_NE(high, 0u);
    ASSERT_NE(low, 0u);
    for (const Case& c : cases) {
        NodeQueue q(w.tools, w.worker);
        Node& r = Root(0.0);
        Node& bx = Leaf(r, c.b0);
        Node& p = Fork(r, c.b0);
        Node& by = Leaf(p, c.y);
        Node& bz = Leaf(p, c.z);
        for (Node* n : {&bx, &by, &bz}) q.Insert(*n, 0, 0, n->GetLPBound(), 0, 0);
        q.GetTools().SetSeed(c.highDraw ? high : low);
        EXPECT_EQ(q.SelectBestLP(nullptr), c.wantY ? &by : &bx) << "b0 " << c.b0 << " high " << c.highDraw;
    }
}

TEST_F(DiveRootTest, BoundWalkReadsAtMostAThousandElements) {
    root = &Root(0.0);
    std::vector<Node*> forks;
    for (int k = 0; k < 10; ++k) forks.push_back(&Fork(*root, 5.0));
    Node* first = nullptr;
    for (Node* f : forks)
        for (int k = 0; k < 100; ++k) {
            Node& l = Leaf(*f, 5.0);
            Queue(l, 0, 0, 5.0);
            if (first == nullptr) first = &l;
        }
    // The 1001st element in bound order is the deepest node and would win if it were read.
    Node& g = Fork(*forks[0], 5.0);
    Node& deep = Leaf(g, 5.0);
    Queue(deep, 0, 0, 5.0);
    EXPECT_EQ(queue->SelectBestLP(nullptr), first);
    queue->Remove(*first, false);
    EXPECT_EQ(queue->SelectBestLP(nullptr), &deep);
}

TEST_F(DiveRootTest, BoundWalkScoresEachEntryByItsNodeAsQueued) {
    // Equal bounds and depths in entry order a, b, c: the fractional counts decide, weighted by
    // the first entry's (0.8 times a's count); a full tie keeps the first.
    struct Case {
        int fa, fb, fc;
        char want;
    };
    const Case cases[] = {{4, 1, 2, 'b'}, {4, 3, 0, 'c'}, {0, 1, 2, 'a'}, {2, 2, 2, 'a'}};
    for (const Case& c : cases) {
        NodeQueue q(w.tools, w.worker);
        Node& r = Root(0.0);
        Node& p = Fork(r, 5.0);
        Node* leaf[3] = {&Leaf(p, 5.0), &Leaf(p, 5.0), &Leaf(p, 5.0)};
        const int counts[3] = {c.fa, c.fb, c.fc};
        for (int k = 0; k < 3; ++k) {
            leaf[k]->SetNumFrac(counts[k]);
            q.Insert(*leaf[k], 0, 0, 5.0, 0, 0);
        }
        EXPECT_EQ(q.SelectBestLP(nullptr), leaf[c.want - 'a']) << c.fa << " " << c.fb << " " << c.fc;
    }
    // A node taken off the queue and queued again is walked with what it holds then.
    Node& r = Root(0.0);
    Node& p = Fork(r, 5.0);
    Node& a = Leaf(p, 5.0);
    Node& b = Leaf(p, 5.0);
    Node& c = Leaf(p, 5.0);
    a.SetNumFrac(4);
    b.SetNumFrac(1);
    c.SetNumFrac(2);
    for (Node* n : {&a, &b, &c}) Queue(*n, 0, 0, 5.0);
    EXPECT_EQ(queue->SelectBestLP(nullptr), &b);
    queue->Remove(b, false);
    b.SetNumFrac(9);
    Queue(b, 0, 0, 5.0);
    EXPECT_EQ(queue->SelectBestLP(nullptr), &c);
    queue->Remove(c, false);
    c.SetLPBound(6.0);
    Queue(c, 0, 0, 5.0);
    // c's entry still sorts at 5.0 but its bound is beyond the threshold now: the walk stops there.
    EXPECT_EQ(queue->SelectBestLP(nullptr), &a);
}

TEST_F(DiveRootTest, WalksPreferAnOpenChildOfTheRoot) {
    root = &Root(0.0);
    Node& open = Leaf(*root, 3.0);
    Node& p = Fork(*root, 0.5);
    Node& q = Leaf(p, 1.0);
    Queue(q);
    open.SetSubtreeScore(9);
    p.SetSubtreeScore(1);
    q.SetSubtreeScore(1);
    EXPECT_EQ(queue->SelectBestLP(nullptr), &open);
    // The adaptive walk (not the 10 % bound descent) reaches q below p and also gives the root's
    // open child.
    queue->GetTools().SetSeed(SeedWithDraws([](double u) { return u >= 0.1; }));
    EXPECT_EQ(queue->SelectAdaptive(nullptr), &open);
    // Once the root's open child is taken, the walks return what they found.
    open.SetType(TvoNodeTypeProcess);
    EXPECT_EQ(queue->SelectBestLP(nullptr), &q);
}

TEST_F(DiveRootTest, AdaptiveWalkStartsUpToTenLevelsAboveTheWorker) {
    // root -> r (best subtree score) -> r1; root -> n1 -> ... -> n40 -> c; n3 -> s3; n30 -> s30.
    root = &Root(0.0);
    Node& r = Fork(*root, 0.0);
    r.SetSubtreeScore(0.0);
    Leaf(r, 0.0).SetSubtreeScore(0.0);
    std::vector<Node*> chain{root};
    for (int d = 1; d <= 40; ++d) {
        chain.push_back(&Fork(*chain.back(), 0.0));
        chain.back()->SetSubtreeScore(5.0);
    }
    Node& c = Leaf(*chain[40], 0.0);
    c.SetSubtreeScore(5.0);
    Node& s3 = Leaf(*chain[3], 0.0);
    s3.SetSubtreeScore(0.5);
    Node& s30 = Leaf(*chain[30], 0.0);
    s30.SetSubtreeScore(1.0);
    // No bound descent, a walk that does not start at the root, the ancestor branch, no bound mode.
    const std::uint32_t seed =
        SeedWithDraws([](double u) { return u >= 0.1; }, [](double u) { return u < 0.2; },
                      [](double u) { return u < 0.8; }, [](double u) { return u >= 0.05; });
    ASSERT_NE(seed, 0u);
    queue->GetTools().SetSeed(seed);
    w.StandOn(chain[40]);
    EXPECT_EQ(queue->SelectAdaptive(chain[40]), &s30);
    queue->GetTools().SetSeed(seed);
    w.StandOn(chain[3]);
    EXPECT_EQ(queue->SelectAdaptive(chain[3]), &s3);
}

TEST_F(DiveRootTest, AdaptiveRuleFallsBackToTheScoreFrontWhenTheWalkEndsEarly) {
    w.IntPrm(TvoPrmIntMipNodeSelect) = TvoMipNodeAdaptive;
    root = &Root(0.0);
    Node& busy = Fork(*root, 0.0);
    busy.SetType(TvoNodeTypeProcess);
    Node& l1 = Leaf(busy, 1.0);
    Node& l2 = Leaf(busy, 2.0);
    Queue(l1, 1, 9, 1);
    Queue(l2, 2, 1, 2);
    queue->GetTools().SetSeed(SeedWithDraws([](double u) { return u >= 0.1; }));
    EXPECT_EQ(queue->SelectFromQueue(nullptr, 3, false), &l2);
    EXPECT_EQ(peer.QueuePicks(), 1);
}

class BranchDirectionTest : public NodeQueueFixture {
protected:
    static constexpr int kVar = kCons;

    // p's children in list order: d (down), s1 (down), u1 (up), u2 (up), branched on variable 0 at
    // 0.5; the root LP value of variable 0 is 0.4, so by the root the up direction is preferred.
    BranchDirectionTest() {
        root = &Root(0.0);
        p = &Fork(*root, 1.0);
        d = &Leaf(*p, 4.0, true, kVar);
        s1 = &Leaf(*p, 2.5, true, kVar);
        u1 = &Leaf(*p, 3.0, false, kVar);
        u2 = &Leaf(*p, 3.5, false, kVar);
        Queue(*d, 4, 0, 0);
        Queue(*s1, 2, 0, 0);
        Queue(*u1, 3, 0, 0);
        Queue(*u2, 3.5, 0, 0);
        w.rootLp.ModifyXx()[0] = 0.4;
        w.StandOn(p);
    }
    void ChildRule(int rule) { w.IntPrm(TvoPrmIntMipNodeChildSelect) = rule; }
    Node* root;
    Node* p;
    Node* d;
    Node* s1;
    Node* u1;
    Node* u2;
};

TEST_F(BranchDirectionTest, UpRuleTakesTheFirstEligibleUpSibling) {
    ChildRule(TvoMipNodeChildUp);
    EXPECT_EQ(queue->SelectBestSibling(*u2), u2);
    EXPECT_EQ(queue->SelectBestSibling(*d), u1);
    u1->SetType(TvoNodeTypeProcess);
    EXPECT_EQ(queue->SelectBestSibling(*d), u2);
    u2->SetType(TvoNodeTypeDelay);
    EXPECT_EQ(queue->SelectBestSibling(*d), d);
}

TEST_F(BranchDirectionTest, GuidedWithoutIncumbentFollowsTheRootValue) {
    ChildRule(TvoMipNodeChildGuided);
    EXPECT_EQ(queue->SelectBestSibling(*d), u1);  // 0.5 > 0.4 + tol: up
    w.rootLp.ModifyXx()[0] = 0.6;
    EXPECT_EQ(queue->SelectBestSibling(*u1), d);  // 0.5 <= 0.6: down
    ChildRule(TvoMipNodeChildLo);
    EXPECT_EQ(queue->SelectBestSibling(*u2), d);
}

TEST_F(BranchDirectionTest, AutoTakesTheLowestFirstScoreEveryTenthNode) {
    ChildRule(TvoMipNodeChildAuto);
    // Zero statistics: both direction scores are 0, so the root value decides (up).
    w.inference.UpdateInferenceDownI(kVar, 1, 0, 0, 0, 0, 1.0);
    w.inference.UpdateInferenceUpI(kVar, 1, 0, 0, 0, 0, 1.0);
    w.branchLog.UpdateBranchLogDownI(kVar, 1, 0, 0, 0, 0, 1.0);
    w.branchLog.UpdateBranchLogUpI(kVar, 1, 0, 0, 0, 0, 1.0);
    StatInt(72, 20);
    EXPECT_EQ(queue->SelectBestSibling(*d), u1);
    StatInt(72, 9);
    EXPECT_EQ(queue->SelectBestSibling(*d), s1);
}

TEST_F(BranchDirectionTest, DirectionScoreOfZeroAveragesIsZero) {
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(queue->DirectionScore(3, 3, 3, 3, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0, 0, 0), 0.0);
    // Values equal to their averages weigh each term by 1/2; the draw adds at most 10 %.
    const double s = 0.5 * (0.0005 + 0.05 + 0.1 + 0.8 - 0.1 + 0.8 + 0.8 - 0.1);
    const double v = queue->DirectionScore(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_GE(v, s - 1e-12);
    EXPECT_LT(v, 1.1 * s);
}

TEST_F(DiveRootTest, SameSeedAndInputsMakeTheSamePicksAndDraws) {
    w.IntPrm(TvoPrmIntMipNodeSelect) = TvoMipNodeAdaptive;
    root = &Root(0.0);
    std::vector<Node*> leaves;
    for (int f = 0; f < 3; ++f) {
        Node& fork = Fork(*root, f);
        fork.SetSubtreeScore(3.0 - f);
        for (int k = 0; k < 4; ++k) {
            leaves.push_back(&Leaf(fork, f + 0.1 * k));
            leaves.back()->SetSubtreeScore(f + 0.1 * k);
        }
    }
    NodeQueue a(w.tools, w.worker);
    NodeQueue b(w.tools, w.worker);
    for (NodeQueue* q : {&a, &b})
        for (Node* l : leaves) q->Insert(*l, -l->GetLPBound(), l->GetLPBound(), l->GetLPBound(), 0, 0);
    w.StandOn(root->GetChildListRW().begin().operator->());
    for (int k = 0; k < 8; ++k) {
        StatInt(72, k);
        const Node* ra = a.SelectFromQueue(w.worker.GetNode(), 3, false);
        const Node* rb = b.SelectFromQueue(w.worker.GetNode(), 3, false);
        ASSERT_EQ(ra, rb) << "pick " << k;
        a.Remove(*const_cast<Node*>(ra), false);
        b.Remove(*const_cast<Node*>(rb), false);
        const_cast<Node*>(ra)->SetType(TvoNodeTypeProcess);
    }
    const int da = DrawsMadeSince(a.GetTools(), Tools::kDefaultSeed);
    EXPECT_GT(da, 0);
    EXPECT_EQ(da, DrawsMadeSince(b.GetTools(), Tools::kDefaultSeed));
}

}  // namespace
}  // namespace tvo
