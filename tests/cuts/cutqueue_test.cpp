// Cut queue: activation, discarding, the eight scores, the filter and the incremental updates,
// checked against hand-computed values and a brute-force activity reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "cuts/cutpool/cutqueue.h"
#include "cuts/cutpooltestpeer.h"
#include "cuts/cutworkerfixture.h"
#include "memmanager/memman.h"
#include "support/testsupport.h"

namespace tvo {

// Drives a cut queue over a small worker and compares its scores, ranks and statuses with values
// worked out by hand or by brute force. A test appends cuts, sets the solution point, constructs
// the queue and calls RecalcScores followed by SetScoresValid(true), without which ActivateCut
// does nothing. From there ActivateCut, DiscardCut, UpdateSol and UpdateScores change the queue
// step by step, while the peer exposes elements, activities, statuses and the list of changed
// cuts. Queue indexes count the pool's cuts first and the user pool's cuts after them.
class CutQueueTestPeer {
public:
    static const CutQueueElem& Elem(const CutQueue& q, int i) { return q.elems_[i]; }
    static double Activity(const CutQueue& q, int i) { return q.activity_[i]; }
    static CutQueueStatus Status(const CutQueue& q, int i) { return q.status_[i]; }
    static std::vector<int> Changed(const CutQueue& q) {
        return std::vector<int>(q.changedList_.begin(), q.changedList_.end());
    }
    static double RefRowLen(const CutQueue& q) { return q.refRowLen_; }
    static int NumCuts(const CutQueue& q) { return q.numCuts_; }
};

namespace {

// A worker of 2 constraints and 4 variables whose pools store coefficients as given.
struct CutQueueFixture : public ::testing::Test {
    CutQueueFixture() : w(2, 4) {
        w.pool.SetScaleCuts(false);
        w.user.SetScaleCuts(false);
    }

    // Reads the id of the last cut in the pool, which is the new one only if Append accepted it. A
    // refused cut fails the expectation, and the returned id then says nothing about it.
    unsigned long Add(CutPool& p, char key, double lo, double up, std::vector<int> idx,
                      std::vector<double> val) {
        EXPECT_TRUE(p.Append(CutMethodMir, key, lo, up, static_cast<int>(idx.size()), idx.data(), val.data(),
                             0, false, 1e-16, 1e-8, 1e-6));
        return p.GetCutId(p.GetNumCuts() - 1);
    }

    // A rebuild followed by the worker's mark that the scores are valid.
    void Rebuild(CutQueue& q) {
        q.RecalcScores();
        q.SetScoresValid(true);
    }

    bool IsQueuedAnywhere(CutQueue& q, int cut) {
        const CutQueueSet& set = q.GetQueue();
        // Index 0 is searched by cut number and two of the ranked orders are scanned, so an
        // element that left one order but stayed in another is still found.
        bool found = set.get<0>().count(cut) > 0;
        for (const CutQueueElem& e : set.get<CutSortByWeightedBest>()) found = found || e.cut == cut;
        for (const CutQueueElem& e : set.get<CutSortByNumericBest>()) found = found || e.cut == cut;
        return found;
    }

    CutWorkerFixture w;
};

TEST_F(CutQueueFixture, EmptyQueueGivesNoBestCut) {
    CutQueue q(w.worker);
    EXPECT_FALSE(q.IsUpToDate());
    EXPECT_FALSE(q.GetScoresValid());
    EXPECT_EQ(q.GetNumQueued(), 0);
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::RefRowLen(q), 2);
    // The first pass runs before a rebuild and the second after one; an empty queue has to answer
    // the same in both.
    for (int pass = 0; pass < 2; ++pass) {
        // Type 8 lies past the last score, yet on an empty queue it is answered like the others.
        // With a cut queued the same type raises TvoRetPosBug, as ScoresRightAfterARebuild
        // expects.
        for (int type = 0; type <= 8; ++type) {
            // The outputs start with values that are wrong on purpose, so the checks prove that
            // the call overwrites them.
            int best = 5;
            double scores[8] = {1, 1, 1, 1, 1, 1, 1, 1};
            q.GetBestScore(static_cast<CutQueueScoreType>(type), best, scores);
            EXPECT_EQ(best, -1);
            for (double s : scores) EXPECT_EQ(s, 0);
        }
        Rebuild(q);
        EXPECT_TRUE(q.IsUpToDate());
    }
    // Without constraints the row-length reference is 1.
    CutWorkerFixture none(0, 2);
    CutQueue r(none.worker);
    r.RecalcScores();
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::RefRowLen(r), 1);
}

// x0 + 2 x1 <= 1 at x = (1, 1), c = (1, 3, 0, 0), x0 integer, row lengths 3 and 5.
TEST_F(CutQueueFixture, ScoresRightAfterARebuild) {
    w.globalVars.GetTypesRW()[0] = TvoVarTypeInt;
    w.globalVars.SetObjI(0, 1);
    w.globalVars.SetObjI(1, 3);
    w.globalVars.SetObjI(3, -7);
    // The objective coefficient -7 belongs to a fixed variable, and the expected objective score
    // is reached without it.
    w.globalVars.SetKeyI(3, TvoBndFx);
    w.X()[0] = 1;
    w.X()[1] = 1;
    w.prop.GetRowLengths()[0] = 3;
    w.prop.GetRowLengths()[1] = 5;
    Add(w.pool, TvoBndUp, 0, 1, {0, 1}, {1, 2});
    CutQueue q(w.worker);
    Rebuild(q);
    // The reference is the mean row length: (3 + 5) / 2 = 4.
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::RefRowLen(q), 4);
    int best = -1;
    double s[8];
    q.GetBestScore(CutQueueScoreTypeWeighted, best, s);
    ASSERT_EQ(best, 0);
    // The activity is 1 + 2 * 1 = 3 against an upper bound of 1, which gives a violation of 2.
    EXPECT_DOUBLE_EQ(s[0], 2);
    // The violation is divided by the squared norm, not by the norm: 2 / (1 + 4) = 0.4.
    EXPECT_DOUBLE_EQ(s[1], 0.4);
    // The numerator is the product of objective and cut, 1 * 1 + 3 * 2 = 7.
    EXPECT_DOUBLE_EQ(s[2], 7.0 / 20);
    // No cut is active in the LP yet, so orthogonality keeps its starting value of 1.
    EXPECT_DOUBLE_EQ(s[3], 1);
    EXPECT_DOUBLE_EQ(s[4], 2);
    EXPECT_DOUBLE_EQ(s[5], 1.5);
    EXPECT_DOUBLE_EQ(s[6], 0.5);
    // The weighted score adds up to 0.0002 + 0.4 + 0.035 + 0.015 - 0.0025 = 0.4477. The expected
    // sum has no term for s[3] or s[4].
    EXPECT_DOUBLE_EQ(s[7], 1e-4 * 2 + 0.4 + 0.1 * 0.35 + 0.01 * 1.5 - 0.005 * 0.5);
    EXPECT_TRUE(q.IsViolated(0));
    EXPECT_EQ(test::ExcCodeOf([&] { q.GetBestScore(static_cast<CutQueueScoreType>(8), best, s); }),
              TvoRetPosBug);
}

TEST_F(CutQueueFixture, FreeAndFixedOnlyCuts) {
    w.globalVars.SetKeyI(2, TvoBndFx);
    w.X()[2] = 1;
    Add(w.pool, TvoBndFr, 0, 0, {0, 1}, {1, 1});
    Add(w.pool, TvoBndUp, 0, 0.5, {2}, {3});
    CutQueue q(w.worker);
    Rebuild(q);
    // A free cut has no side that could be violated, so the rebuild drops it at once.
    EXPECT_TRUE(q.IsDiscarded(0));
    EXPECT_FALSE(q.IsDiscarded(1));
    const CutQueueElem& e = CutQueueTestPeer::Elem(q, 1);
    // The fixed variable still counts in the activity, 3 * 1 - 0.5 = 2.5. It adds nothing to the
    // norm, though, so the scores checked in the loop below are 0 rather than the result of a
    // division by zero.
    EXPECT_DOUBLE_EQ(e.score[0], 2.5);
    for (int k : {1, 2, 5, 6}) EXPECT_EQ(e.score[k], 0) << k;
    EXPECT_DOUBLE_EQ(e.score[4], -1);
}

// A violation between the tolerance and 0.001 survives the rebuild and falls at its first update.
TEST_F(CutQueueFixture, WeakViolationFallsAtFirstUpdate) {
    w.X()[0] = 1.0005;
    Add(w.pool, TvoBndUp, 0, 1, {0}, {1});
    CutQueue q(w.worker);
    Rebuild(q);
    ASSERT_EQ(q.GetNumQueued(), 1);
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::Elem(q, 0).score[3], 1);
    // An unchanged point rescoring nothing, the weak cut stays.
    q.UpdateSol();
    EXPECT_FALSE(q.IsDiscarded(0));
    // The point has to move for the cut to be scored again; the new violation of 0.0006 is still
    // below 0.001.
    w.X()[0] = 1.0006;
    // With valid scores and an up-to-date queue, the next call is tested as an incremental update
    // and not as a fallback on stale data.
    ASSERT_TRUE(q.GetScoresValid() && q.IsUpToDate());
    q.UpdateSol();
    EXPECT_TRUE(q.IsDiscarded(0));
    EXPECT_EQ(q.GetNumQueued(), 0);
    // The drop takes orthogonality from 1 to 0.2. A tolerance is used because 1 - 0.8 is not
    // exactly 0.2 in doubles.
    EXPECT_NEAR(CutQueueTestPeer::Elem(q, 0).score[3], 0.2, 1e-15);
}

TEST_F(CutQueueFixture, ActivationOnInvalidScoresDoesNothing) {
    const unsigned long id = Add(w.pool, TvoBndUp, 0, 0, {0}, {1});
    w.X()[0] = 1;
    CutQueue q(w.worker);
    // While the scores are invalid even an id that no pool holds is accepted silently; with valid
    // scores the same call raises TvoRetPosBug further down.
    q.ActivateCut(id + 1);
    q.ActivateCut(id);
    q.RecalcScores();
    q.ActivateCut(id);
    // RecalcScores alone does not make the scores valid, so the activation just above left the cut
    // in the queue.
    EXPECT_EQ(q.GetNumQueued(), 1);
    q.SetScoresValid(true);
    EXPECT_EQ(test::ExcCodeOf([&] { q.ActivateCut(id + 1); }), TvoRetPosBug);
    q.ActivateCut(id);
    EXPECT_EQ(q.GetNumQueued(), 0);
    // A cut can enter the LP only once; a second activation of the same id is an error.
    EXPECT_EQ(test::ExcCodeOf([&] { q.ActivateCut(id); }), TvoRetPosBug);
    // The notices drop the scores until the next rebuild.
    q.InActivateCut(id);
    EXPECT_FALSE(q.GetScoresValid());
    EXPECT_FALSE(q.IsUpToDate());
    q.ActivateCut(id + 1);
}

// Single coefficients a (queued) and b (entering the LP) on one non-fixed variable.
TEST_F(CutQueueFixture, ActivationLowersOrthogonality) {
    struct Case {
        double coef;
        double orthogonality;
        bool survives;
    };
    // Orthogonality is 1 - |a * b| / (a^2 * b^2), with squared norms below the line. For 2 and 2
    // that is 1 - 4 / 16 = 0.75; for 0.5 and 0.5 it is 1 - 0.25 / 0.0625 = -3, low enough for the
    // cut to be dropped.
    for (const Case& c : {Case{2, 0.75, true}, Case{0.5, -3, false}}) {
        CutWorkerFixture d(2, 4);
        d.pool.SetScaleCuts(false);
        d.user.SetScaleCuts(false);
        d.X()[0] = 10;
        d.X()[3] = 5;
        std::vector<int> idx = {0};
        std::vector<double> val = {c.coef};
        ASSERT_TRUE(d.pool.Append(CutMethodMir, TvoBndUp, 0, 0, 1, idx.data(), val.data(), 1, true, 1e-16,
                                  1e-8, 1e-6));
        ASSERT_TRUE(d.user.Append(CutMethodMir, TvoBndUp, 0, 0, 1, idx.data(), val.data(), 2, true, 1e-16,
                                  1e-8, 1e-6));
        // A candidate on another variable is not touched.
        idx = {3};
        ASSERT_TRUE(d.pool.Append(CutMethodMir, TvoBndUp, 0, 0, 1, idx.data(), val.data(), 3, true, 1e-16,
                                  1e-8, 1e-6));
        CutQueue q(d.worker);
        q.RecalcScores();
        q.SetScoresValid(true);
        ASSERT_EQ(q.GetNumQueued(), 3);
        // Pool cuts come first: the user cut is queue index 2.
        q.ActivateCut(2);
        EXPECT_EQ(CutQueueTestPeer::Status(q, 2), CutQueueStatusActive);
        EXPECT_DOUBLE_EQ(CutQueueTestPeer::Elem(q, 0).score[3], c.orthogonality);
        EXPECT_DOUBLE_EQ(CutQueueTestPeer::Elem(q, 1).score[3], 1);
        // Only queue index 0 is marked: the candidate on variable 3 shares no variable with the
        // cut that entered, and the active cut itself is not a candidate.
        EXPECT_EQ(CutQueueTestPeer::Changed(q), std::vector<int>{0});
        // Activation lowers the score but leaves the cut queued; UpdateScores then ranks the
        // marked cuts again, discards the ones that fell too low and empties the list.
        q.UpdateScores();
        EXPECT_EQ(q.IsDiscarded(0), !c.survives);
        EXPECT_TRUE(CutQueueTestPeer::Changed(q).empty());

        // The rebuild finds the same through the worker's active set.
        TreeWorkerTestPeer::AddCut(d.worker, 2, true);
        // A rebuild takes the active cuts from the worker, so the user cut had to be added there
        // first. ActivateCut informs the queue alone.
        q.RecalcScores();
        EXPECT_EQ(CutQueueTestPeer::Status(q, 2), CutQueueStatusActive);
        EXPECT_DOUBLE_EQ(CutQueueTestPeer::Elem(q, 0).score[3], c.orthogonality);
        EXPECT_EQ(q.IsDiscarded(0), !c.survives);
        // The candidate on variable 3 stays in both cases, and queue index 0 joins it only if it
        // survives.
        EXPECT_EQ(q.GetNumQueued(), c.survives ? 2 : 1);
    }
}

TEST_F(CutQueueFixture, TinyNormsKeepTheScoreButMarkTheChange) {
    w.X()[0] = 10;
    Add(w.pool, TvoBndUp, 0, 0, {0}, {1e-3});
    Add(w.user, TvoBndUp, 0, 0, {0}, {1e-2});
    // A fixed variable adds nothing to norms or dot products.
    w.globalVars.SetKeyI(1, TvoBndFx);
    Add(w.pool, TvoBndUp, 0, 0, {0, 1}, {1, 5});
    CutQueue q(w.worker);
    Rebuild(q);
    q.ActivateCut(w.user.GetCutId(0));
    // The squared norms are 1e-6 and 1e-4. Their product of 1e-10 is too small to divide by, so
    // the score stays at 1.
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::Elem(q, 0).score[3], 1);
    // Without the fixed variable the squared norm is 1 and not 26, so the product 1e-4 is large
    // enough and the score becomes 1 - 0.01 / 0.0001 = -99.
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::Elem(q, 1).score[3], 1 - 1e-2 / (1e-4 * 1.0));
    // Both cuts share variable 0 with the active one and are listed, whether or not their score
    // moved.
    EXPECT_EQ(CutQueueTestPeer::Changed(q), (std::vector<int>{0, 1}));
}

TEST_F(CutQueueFixture, QueuedAndDiscardedCutsLeaveAndActivate) {
    w.X()[0] = 1;
    w.X()[1] = 1;
    Add(w.pool, TvoBndUp, 0, 0, {0}, {1});
    const unsigned long b = Add(w.pool, TvoBndUp, 0, 0, {1}, {1});
    const unsigned long c = Add(w.pool, TvoBndUp, 0, 0, {0, 1}, {3, 1});
    CutQueue q(w.worker);
    Rebuild(q);
    ASSERT_EQ(q.GetNumQueued(), 3);
    q.ActivateCut(b);
    EXPECT_EQ(q.GetNumQueued(), 2);
    EXPECT_FALSE(IsQueuedAnywhere(q, 1));
    // This order is not covered by IsQueuedAnywhere, so its size is checked separately.
    EXPECT_EQ(q.GetQueue().get<CutSortByIntegerBest>().size(), 2u);
    int best = -1;
    double s[8];
    for (int type = 0; type < 8; ++type) {
        q.GetBestScore(static_cast<CutQueueScoreType>(type), best, s);
        EXPECT_NE(best, 1);
    }
    // Cuts 1 and 2 meet in variable 1 only: 1 - 1 * 1 / (10 * 1) = 0.9.
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::Elem(q, 2).score[3], 0.9);

    q.DiscardCut(2);
    EXPECT_TRUE(q.IsDiscarded(2));
    EXPECT_EQ(q.GetNumQueued(), 1);
    EXPECT_FALSE(IsQueuedAnywhere(q, 2));
    // Cut 2 was waiting for a new rank after the activation of b. Discarding has to take it off
    // the list too, or a later update would work on a cut that is no longer queued.
    EXPECT_TRUE(CutQueueTestPeer::Changed(q).empty());
    // A discarded cut that enters the LP is not removed again, yet lowers the candidates'
    // orthogonality: 1 - 3 / (1 * 10).
    q.ActivateCut(c);
    EXPECT_EQ(q.GetNumQueued(), 1);
    EXPECT_EQ(CutQueueTestPeer::Status(q, 2), CutQueueStatusActive);
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::Elem(q, 0).score[3], 0.7);
    EXPECT_EQ(CutQueueTestPeer::Changed(q), std::vector<int>{0});

    // Cut 1 is active and not queued, so it cannot be discarded; the indexes 3 and -1 below lie
    // outside the three cuts.
    EXPECT_EQ(test::ExcCodeOf([&] { q.DiscardCut(1); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { q.DiscardCut(3); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { q.IsDiscarded(-1); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { q.IsViolated(3); }), TvoRetPosBug);
}

// Two activations in a row leave the first one's candidates to re-rank, never the active cut.
TEST_F(CutQueueFixture, BackToBackActivationsThenUpdate) {
    w.X()[0] = 1;
    w.X()[1] = 1;
    const unsigned long a = Add(w.pool, TvoBndUp, 0, 0, {0, 1}, {1, 1});
    const unsigned long b = Add(w.pool, TvoBndUp, 0, 0, {0}, {1});
    Add(w.pool, TvoBndUp, 0, 0, {1}, {1});
    CutQueue q(w.worker);
    Rebuild(q);
    q.ActivateCut(a);
    q.ActivateCut(b);
    // The first activation marked cuts 1 and 2. The second made cut 1 active and so had to unmark
    // it, while cut 2 shares no variable with cut 1 and stays marked from before.
    EXPECT_EQ(CutQueueTestPeer::Changed(q), std::vector<int>{2});
    EXPECT_NO_THROW(q.UpdateScores());
    // Cut 2 stands at 1 - 1 / (2 * 1) = 0.5 after the first activation and is still queued here.
    q.DiscardCut(2);
    EXPECT_TRUE(CutQueueTestPeer::Changed(q).empty());
}

TEST_F(CutQueueFixture, ViolationAtTheToleranceIsNotViolated) {
    w.Tol() = 1e-4;
    w.X()[0] = 1e-4;
    Add(w.pool, TvoBndUp, 0, 0, {0}, {1});
    CutQueue q(w.worker);
    Rebuild(q);
    // The comparison is exact on purpose: the violation must equal the tolerance for the two
    // checks below to test the boundary.
    EXPECT_EQ(CutQueueTestPeer::Elem(q, 0).score[0], 1e-4);
    // A violation equal to the tolerance is enough to stay queued, while IsViolated asks for
    // strictly more.
    EXPECT_FALSE(q.IsDiscarded(0));
    EXPECT_FALSE(q.IsViolated(0));
}

TEST_F(CutQueueFixture, CutAppendedAfterTheRebuildForcesTheNext) {
    w.X()[0] = 1;
    Add(w.pool, TvoBndUp, 0, 0, {0}, {1});
    const unsigned long u = Add(w.user, TvoBndUp, 0, 0, {1}, {1});
    CutQueue q(w.worker);
    Rebuild(q);
    // A new pool cut shifts the user cut's queue index: neither may be activated now.
    const unsigned long late = Add(w.pool, TvoBndUp, 0, 0, {2}, {1});
    // The queue knows two cuts, with the user cut at index 1; in the pools it now stands at index
    // 2. The call drops the scores instead of activating a wrong cut or raising an error.
    q.ActivateCut(u);
    EXPECT_FALSE(q.GetScoresValid());
    EXPECT_FALSE(q.IsUpToDate());
    Rebuild(q);
    EXPECT_EQ(CutQueueTestPeer::NumCuts(q), 3);
    // A cut at the end of the user pool shifts no index, yet its id is unknown to the queue, and
    // that also forces a rebuild.
    const unsigned long late2 = Add(w.user, TvoBndUp, 0, 0, {3}, {1});
    q.ActivateCut(late2);
    EXPECT_FALSE(q.IsUpToDate());
    (void)late;
}

TEST_F(CutQueueFixture, UserCutsFollowPoolCuts) {
    for (int k = 0; k < 3; ++k) Add(w.pool, TvoBndUp, 0, 1, {k}, {1});
    Add(w.user, TvoBndUp, 0, 1, {0, 1}, {1, 1});
    Add(w.user, TvoBndUp, 0, 1, {3}, {1});
    w.X()[3] = 9;
    w.X()[0] = 2;
    CutQueue q(w.worker);
    Rebuild(q);
    int best = -1;
    double s[8];
    q.GetBestScore(CutQueueScoreTypeAbsViolate, best, s);
    // Three pool cuts take indexes 0 to 2, so the second user cut is index 4. Its violation is 9 -
    // 1 = 8, against 1 for the pool cut on variable 0.
    EXPECT_EQ(best, 4);
    EXPECT_DOUBLE_EQ(s[0], 8);
    EXPECT_DOUBLE_EQ(CutQueueTestPeer::Activity(q, 3), 2);
}

TEST_F(CutQueueFixture, TiesComeOutByPosition) {
    // The cuts are stored in reverse order of their variables, so index 0 stands for variable 3. A
    // tie broken by variable instead of position would give another result.
    for (int k = 0; k < 4; ++k) Add(w.pool, TvoBndUp, 0, 1, {3 - k}, {1});
    for (int j = 0; j < 4; ++j) w.X()[j] = 3;
    CutQueue q(w.worker);
    Rebuild(q);
    for (int type = 0; type < 8; ++type) {
        int best = -1;
        double s[8];
        q.GetBestScore(static_cast<CutQueueScoreType>(type), best, s);
        EXPECT_EQ(best, 0) << type;
    }
}

// Random cuts and LP moves: the incremental activities match a brute-force sum, an unchanged point
// changes nothing, and a NaN discards the cuts it reaches.
TEST_F(CutQueueFixture, UpdateSolFollowsThePoint) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coef(-3, 3);
    std::vector<std::vector<std::pair<int, double>>> cuts;
    // A bound of -20 leaves a cut violated by 20 wherever its activity is 0. Every third draw goes
    // to the user pool, so the updates have to map both pools' cuts to queue indexes.
    for (int k = 0; k < 12; ++k) {
        std::vector<int> idx;
        std::vector<double> val;
        for (int j = 0; j < 4; ++j)
            if (rng() % 2 == 0) {
                idx.push_back(j);
                val.push_back(coef(rng));
            }
        if (idx.empty()) continue;
        CutPool& p = k % 3 == 0 ? w.user : w.pool;
        if (!p.Append(CutMethodMir, TvoBndUp, 0, -20, static_cast<int>(idx.size()), idx.data(), val.data(), 0,
                      false, 1e-16, 1e-8, 1e-6))
            continue;
    }
    CutQueue q(w.worker);
    Rebuild(q);
    const int n = CutQueueTestPeer::NumCuts(q);
    ASSERT_GT(q.GetNumQueued(), 0);
    // Sums the activity from the stored cut rather than the generated lists, and translates a
    // queue index past the pool's cuts into a user pool index.
    auto expected = [&](int r) {
        const int wp = w.pool.GetNumCuts();
        CutPool& p = r < wp ? w.pool : w.user;
        const auto cut = cutpooltest::ReadBack(p, r < wp ? r : r - wp);
        double act = 0;
        for (const auto& e : cut.entries) act += e.second * w.nodeLp.GetXx()[e.first];
        return act;
    };
    std::uniform_real_distribution<double> move(-5, 5);
    for (int step = 0; step < 5; ++step) {
        for (int j = 0; j < 4; ++j)
            if (rng() % 2 == 0) w.X()[j] = move(rng);
        q.UpdateSol();
        for (int r = 0; r < n; ++r) {
            // A cut that has left the queue is not compared, as its activity need not follow the
            // point any longer.
            if (CutQueueTestPeer::Status(q, r) == CutQueueStatusQueued) {
                EXPECT_NEAR(CutQueueTestPeer::Activity(q, r), expected(r), 1e-9);
            }
        }
    }
    const int queued = q.GetNumQueued();
    w.X()[1] = std::numeric_limits<double>::quiet_NaN();
    q.UpdateSol();
    for (int r = 0; r < n; ++r)
        EXPECT_FALSE(std::isnan(CutQueueTestPeer::Elem(q, r).score[7]) && !q.IsDiscarded(r));
    // Only cuts with an entry on variable 1 see the NaN, and an update never puts a discarded cut
    // back.
    EXPECT_LE(q.GetNumQueued(), queued);
    // A NaN compares false with everything, so a ranked order holding one would no longer be well
    // defined.
    for (const CutQueueElem& e : q.GetQueue().get<CutSortByWeightedBest>())
        EXPECT_FALSE(std::isnan(e.score[7]));
}

// Activations one by one and a rebuild that finds the same cuts active give the same
// orthogonality to every candidate, and both match the brute-force minimum over the LP cuts.
TEST(CutQueueReferenceTest, IncrementalOrthogonalityMatchesRebuild) {
    for (unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> coef(-2, 2);
        CutWorkerFixture w(1, 6);
        w.globalVars.SetKeyI(5, TvoBndFx);
        std::vector<std::vector<std::pair<int, double>>> dense;
        for (int k = 0; k < 16; ++k) {
            std::vector<int> idx;
            std::vector<double> val;
            for (int j = 0; j < 6; ++j)
                if (rng() % 2 == 0) {
                    idx.push_back(j);
                    val.push_back(coef(rng));
                }
            if (idx.empty()) continue;
            // Violated by 50 at x = 0.
            w.pool.Append(CutMethodMir, TvoBndUp, 0, -50, static_cast<int>(idx.size()), idx.data(),
                          val.data(), 0, false, 1e-16, 1e-8, 1e-6);
        }
        const int n = w.pool.GetNumCuts();
        // The dense rows leave out the fixed variable 5, just as the queue leaves it out of norms
        // and products. A cut on that variable alone becomes a zero row and keeps orthogonality 1.
        std::vector<std::vector<double>> rows(n, std::vector<double>(6, 0.0));
        for (int r = 0; r < n; ++r)
            for (const auto& e : cutpooltest::ReadBack(w.pool, r).entries)
                if (e.first != 5) rows[r][e.first] = e.second;
        CutQueue inc(w.worker);
        inc.RecalcScores();
        inc.SetScoresValid(true);
        std::vector<int> lp;
        for (int r = 0; r < n; r += 3) {
            // A cut that is not queued at this point cannot be activated as a candidate, so it
            // stays out of the LP set as well.
            if (CutQueueTestPeer::Status(inc, r) != CutQueueStatusQueued) continue;
            inc.ActivateCut(w.pool.GetCutId(r));
            lp.push_back(r);
            // The worker's active set is filled alongside, because the second queue learns of the
            // LP cuts only from there.
            TreeWorkerTestPeer::AddCut(w.worker, w.pool.GetCutId(r), true);
        }
        CutQueue full(w.worker);
        full.RecalcScores();
        int compared = 0;
        for (int r = 0; r < n; ++r) {
            // The status comes from the incremental queue: without a call to UpdateScores it still
            // holds the candidates with low orthogonality that the rebuild has already discarded.
            if (CutQueueTestPeer::Status(inc, r) != CutQueueStatusQueued) continue;
            ++compared;
            double expected = 1;
            for (int b : lp) {
                double dot = 0;
                double na = 0;
                double nb = 0;
                for (int j = 0; j < 6; ++j) {
                    dot += rows[r][j] * rows[b][j];
                    na += rows[r][j] * rows[r][j];
                    nb += rows[b][j] * rows[b][j];
                }
                // Below this product of squared norms the pair is passed over, which also avoids 0
                // / 0 for a zero row.
                if (na * nb > 1e-5) expected = std::min(expected, 1 - std::fabs(dot) / (na * nb));
            }
            EXPECT_NEAR(CutQueueTestPeer::Elem(inc, r).score[3], expected, 1e-12) << r;
            EXPECT_NEAR(CutQueueTestPeer::Elem(full, r).score[3], expected, 1e-12) << r;
            // The rebuild discards a candidate below 0.4; 0.75 stays and -3 goes.
            EXPECT_EQ(full.IsDiscarded(r), expected < 0.4) << r;
        }
        // These two checks keep the test from passing with nothing compared or too few active
        // cuts.
        EXPECT_GT(compared, 4);
        EXPECT_GT(lp.size(), 1u);
    }
}

TEST(CutQueueMemoryTest, DestructionReturnsTheStatistics) {
    CutWorkerFixture w(2, 4);
    std::vector<int> idx = {0, 2};
    std::vector<double> val = {1, 2};
    ASSERT_TRUE(
        w.pool.Append(CutMethodMir, TvoBndUp, 0, -1, 2, idx.data(), val.data(), 0, false, 1e-16, 1e-8, 1e-6));
    ASSERT_TRUE(
        w.user.Append(CutMethodMir, TvoBndUp, 0, -1, 1, idx.data(), val.data(), 0, false, 1e-16, 1e-8, 1e-6));
    const MemStats& stats = w.tools.GetMem()->GetMemAlloc().GetStats();
    // The baselines are taken after the pools are filled, so later differences come from the queue
    // alone.
    const auto queue0 = stats.GetCurBytes(MemStatMipTreeWorkers);
    const auto matrix0 = stats.GetCurBytes(MemStatMatrix);
    {
        CutQueue q(w.worker);
        q.RecalcScores();
        q.SetScoresValid(true);
        // An activation and an update are run so that the lists and matrix they use are part of
        // what destruction has to return.
        q.ActivateCut(w.user.GetCutId(0));
        q.UpdateScores();
        EXPECT_GT(stats.GetCurBytes(MemStatMipTreeWorkers), queue0);
        EXPECT_GT(stats.GetCurBytes(MemStatMatrix), matrix0);
    }
    EXPECT_EQ(stats.GetCurBytes(MemStatMipTreeWorkers), queue0);
    EXPECT_EQ(stats.GetCurBytes(MemStatMatrix), matrix0);
    // A pool's own statistics go back with it.
    const auto cuts0 = stats.GetCurBytes(MemStatMipCuts);
    {
        CutPool extra(w.tools, 0, 4);
        ASSERT_TRUE(extra.Append(CutMethodMir, TvoBndUp, 0, -1, 2, idx.data(), val.data(), 0, false, 1e-16,
                                 1e-8, 1e-6));
        EXPECT_GT(stats.GetCurBytes(MemStatMipCuts), cuts0);
    }
    EXPECT_EQ(stats.GetCurBytes(MemStatMipCuts), cuts0);
}

}  // namespace
}  // namespace tvo
