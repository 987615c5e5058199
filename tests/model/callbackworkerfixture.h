// A tree worker over the worker problem with its node LP solved, and a callback handle that refers
// to it as node processing fills one.
#ifndef TVO_TESTS_MODEL_CALLBACKWORKERFIXTURE_H
#define TVO_TESTS_MODEL_CALLBACKWORKERFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "branchselect/branch.h"
#include "model/callbackhandle.h"
#include "tarvo.h"
#include "tree/treeworkerfixture.h"

namespace tvo {

struct CallbackWorkerFixture : public ::testing::Test {
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w;
    CallbackHandle h{};

    void SetUp() override {
        w = p.Make();
        ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
        h.where = TvoWhereOptMipNodeOptEnd;
        h.intInfo = &w->GetIntInfo();
        h.dbInfo = &w->GetDbInfo();
        h.tools = &w->GetTools();
        h.worker = w.get();
    }
    void* H() { return &h; }

    std::vector<double> LocalVarBounds(bool upper) {
        std::vector<TvoBoundKey> keys(static_cast<std::size_t>(p.n));
        std::vector<double> lo(keys.size()), up(keys.size());
        EXPECT_EQ(TvoCallbackGetLocalBoundsVars(H(), keys.data(), lo.data(), up.data()), TvoRetOk);
        return upper ? up : lo;
    }
};

}  // namespace tvo

#endif  // TVO_TESTS_MODEL_CALLBACKWORKERFIXTURE_H
