// The extraction sequence of the logic store on the MIP models of the shared data: it runs
// through, and a second run on a fresh store gives the same counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "env/env.h"
#include "matrix/matrix.h"
#include "mip/logics.h"
#include "model/model.h"
#include "rowcol/rowcoldata.h"
#include "support/datafiles.h"
#include "tools/tools.h"

namespace tvo {

// Reaches the read model's tables (the Model names this class its friend).
class ModelPeer {
public:
    static Tools& GetTools(Model& m) { return m.tools_; }
    static int NumCons(const Model& m) { return m.numcons_; }
    static int NumVars(const Model& m) { return m.numvars_; }
    static RowColData& Cons(Model& m) { return m.consdata_; }
    static RowColData& Vars(Model& m) { return m.varsdata_; }
    static Matrix& A(Model& m) { return m.a_; }
};

namespace {

struct Counts {
    long long offered[6];
    long long implications, bounds, cliques, covers;
    bool operator==(const Counts& o) const {
        return std::equal(offered, offered + 6, o.offered) && implications == o.implications &&
               bounds == o.bounds && cliques == o.cliques && covers == o.covers;
    }
};

// Variable bounds, implied bounds, cliques from rows and knapsacks, covers from rows and knapsacks.
Counts RunSequence(Tools& tools, int m, int n, const RowColData& cons, const RowColData& vars,
                   const Matrix& cols, const Matrix& rows) {
    Logics l(&tools, m, n);
    Counts c{};
    c.offered[0] = l.ExtractVariableBounds(tools, m, n, cons, vars, cols, rows, 1e-10, nullptr);
    c.offered[1] = l.ExtractImpliedBounds(tools, m, n, cons, vars, cols, rows, 1e-10, nullptr);
    c.offered[2] = l.ExtractCliquesMatrix(tools, m, n, cons, vars, cols, rows, 1e-10, nullptr);
    c.offered[3] = l.ExtractCliquesKnapSack(tools, m, n, cons, vars, cols, rows, 1e-10, 1e-6, nullptr);
    c.offered[4] = l.ExtractCoversMatrix(tools, m, n, cons, vars, cols, rows, 1e-10, nullptr);
    c.offered[5] = l.ExtractCoversKnapSack(tools, m, n, cons, vars, cols, rows, 1e-10, 1e-6, nullptr);
    c.implications = l.GetNumImplications();
    c.bounds = l.GetNumVariableBounds();
    c.cliques = l.GetCliqueGraph().GetNumCovers();
    c.covers = l.GetCoverGraph().GetNumCovers();
    return c;
}

TEST(LogicsData, ExtractionSequenceIsRepeatable) {
    const std::vector<std::string> files = datatest::DataFilesEndingIn({"mip"}, ".mps.gz");
    if (files.empty()) GTEST_SKIP() << "no shared MIP data";
    long long implications = 0, bounds = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Env env;
        Model model(&env);
        ASSERT_NO_THROW(model.ReadProblem(file.c_str()));
        Tools& tools = ModelPeer::GetTools(model);
        const int m = ModelPeer::NumCons(model);
        const int n = ModelPeer::NumVars(model);
        Matrix& a = ModelPeer::A(model);
        a.ApiSetColumnOrder();
        a.ApiApplyCache();
        Matrix rows(tools, MemStatMatrix);
        rows.TransposeCopy(a, false);
        ASSERT_FALSE(rows.IsColOrder());
        ASSERT_EQ(m, rows.GetVecNum());
        tools.GetMem()->SetSize(m, n, m + n);
        const Counts first =
            RunSequence(tools, m, n, ModelPeer::Cons(model), ModelPeer::Vars(model), a, rows);
        const Counts second =
            RunSequence(tools, m, n, ModelPeer::Cons(model), ModelPeer::Vars(model), a, rows);
        EXPECT_TRUE(first == second);
        EXPECT_EQ(0, first.offered[5]);
        implications += first.implications;
        bounds += first.bounds;
    }
    EXPECT_GT(implications, 0);
    EXPECT_GT(bounds, 0);
}

}  // namespace
}  // namespace tvo
