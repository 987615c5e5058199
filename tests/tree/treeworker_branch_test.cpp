// Tree worker branching step: the rule check, the root progress lines and the strong-branching
// iteration count.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "branchselect/branch.h"
#include "support/testsupport.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// Runs the branching step of a tree worker on a solved node whose LP solution is integral, so
// there are no candidates. Make sets the parameters, builds the worker and solves the node LP; Run
// then collects the empty list and calls DoBranch. The log callback appends the worker's text to a
// string, which the tests compare with the expected progress lines.
void CaptureBranchLog(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

struct BranchStepFixture : public ::testing::Test {
    WorkerProblem p;
    std::wstring log;
    std::unique_ptr<TreeWorker> w;
    Node root{p.tools, 0, 0, nullptr, 0.0, false};
    Node child{p.tools, 1, 0, &root, 0.0, true};

    // The worker is a member declared before the nodes and so outlives them; it has to drop its
    // node pointer first. The child is then unlinked while its parent still exists.
    ~BranchStepFixture() override {
        if (w) w->SetNode(nullptr);
        child.RemoveFromParent(false);
    }
    void Make(bool atRoot, int logLevel, int rule = TvoMipBranchAuto) {
        log.clear();
        p.tools.SetConsole(false);
        p.tools.SetCallbackW(&CaptureBranchLog, &log);
        p.intParams.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) = logLevel;
        p.intParams.GetElem(TvoPrmIntMipBranchSelect).Get(ParamCur) = rule;
        // Built after the parameters and the callback are set, so the worker starts with both in
        // place.
        w = p.Make();
        w->SetNode(atRoot ? &root : &child);
        ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    }
    // The step on the node's (integral, so empty) fractional list; strongIter starts at -1.
    BranchRet Run(long long& strongIter) {
        MemAlloc& alloc = w->GetTools().GetMem()->GetMemAlloc();
        TvoVector<int> vars(MemStl<int>(&alloc, MemStatMipTreeWorkers));
        TvoVector<int> pos(MemStl<int>(&alloc, MemStatMipTreeWorkers));
        TvoVector<double> fr(MemStl<double>(&alloc, MemStatMipTreeWorkers));
        TvoVector<double> wd(MemStl<double>(&alloc, MemStatMipTreeWorkers));
        TvoVector<double> sc(MemStl<double>(&alloc, MemStatMipTreeWorkers));
        double sum = 0.0;
        w->GetFracList(vars, pos, fr, wd, sc, sum, false);
        // A marker: -1 afterwards means DoBranch never wrote a count, and 0 means it counted no
        // iterations.
        strongIter = -1;
        return w->DoBranch(vars, fr, wd, sc, sum, strongIter, 0, 0, 0, 0, false, false, 0, 6);
    }
};

TEST_F(BranchStepFixture, RuleOutsideTheRulesIsCode33BeforeTheEngine) {
    // Level 9 at the root would print the start line, so its absence shows that the rule is
    // rejected earlier.
    Make(true, 9, 6);
    long long strongIter = 0;
    EXPECT_EQ(test::ExcCodeOf([&] { Run(strongIter); }, 0), TvoRetPosBug);
    EXPECT_EQ(strongIter, -1);
    EXPECT_EQ(log.find(L"Starting time consuming branching at root"), std::wstring::npos);
}

TEST_F(BranchStepFixture, RootLinesOnlyAtLevelNineAndAtTheRoot) {
    struct Case {
        bool atRoot;
        int level;
        bool lines;
    };
    // Level 8 is too low even at the root, and level 10 prints nothing at the child node.
    for (const Case& c : {Case{true, 8, false}, Case{false, 10, false}, Case{true, 9, true}}) {
        Make(c.atRoot, c.level);
        long long strongIter = -1;
        // Drops whatever building the worker and solving the LP logged, since the last case
        // compares the whole text.
        log.clear();
        const BranchRet r = Run(strongIter);
        // Nothing was strong-branched on.
        EXPECT_EQ(strongIter, 0);
        if (!c.lines) {
            EXPECT_EQ(log.find(L"branching at root"), std::wstring::npos);
            continue;
        }
        // The closing line depends on the result: a reduction at the root announces more work
        // there.
        const std::wstring done = r == BranchRetReduced
                                      ? L"Completed branching at root, doing more work on root.\n"
                                      : L"Completed branching at root.\n";
        // Exactly the two lines.
        EXPECT_EQ(log, L"<Info> Starting time consuming branching at root\n<Info> " + done);
    }
}

}  // namespace
}  // namespace tvo
