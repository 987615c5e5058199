// What the MIP tests that see the library through the public header alone share: a model on its
// own environment, freed however the test leaves, and the quickest integer programs of the shared
// data folder with their known optima (the whole folder runs in the benchmark).
#ifndef TVO_TESTS_OPTIMIZE_MIP_HOST_H
#define TVO_TESTS_OPTIMIZE_MIP_HOST_H

#include <gtest/gtest.h>

#include <ostream>

#include "tarvo.h"

namespace tvo {
namespace hosttest {

struct Session {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    Session() {
        EXPECT_EQ(TvoMakeEnv(&env), TvoRetOk);
        EXPECT_EQ(TvoMakeModel(env, &model), TvoRetOk);
        TvoSetLoggingToConsole(model, TvoOff);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
    }
};

struct QuickMip {
    const char* file;  // relative to the data folder
    double optimum;
};
inline const QuickMip kQuickMips[] = {{"mip/p0033.mps.gz", 3089.0},
                                      {"mip/egout.mps.gz", 568.1007},
                                      {"mip/flugpl.mps.gz", 1201500.0},
                                      {"mip/mod008.mps.gz", 307.0}};

// Failure lines name the file instead of dumping the parameter's bytes.
inline void PrintTo(const QuickMip& mip, std::ostream* os) {
    *os << mip.file;
}

}  // namespace hosttest
}  // namespace tvo

#endif  // TVO_TESTS_OPTIMIZE_MIP_HOST_H
