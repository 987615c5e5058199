// Helpers of the presolve-state tests: a host session whose log lines are kept per stream, small
// problems built through the header, and a check of a solution against the host's own rows and
// bounds.
#ifndef TVO_TESTS_MODEL_PRESOLVE_TESTUTIL_H
#define TVO_TESTS_MODEL_PRESOLVE_TESTUTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tarvo.h"

namespace presolvetest {

// Owns one environment and one model for the length of a test. The model is made inside the
// environment, so the destructor frees it first. Copying is deleted because two sessions would
// free the same handles, and the logging callback keeps the address of this one object.
struct Session {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    std::string text[6];
    Session() {
        TvoMakeEnv(&env);
        TvoMakeModel(env, &model);
        TvoSetLoggingCallback(model, &Session::Collect, this);
    }
    ~Session() {
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    static void Collect(TvoStream stream, const char* line, void* self) {
        // Streams outside 0 to 5 are dropped, which keeps the index inside text. Lines are
        // appended as they arrive, with no separator added.
        if (stream >= 0 && stream < 6) static_cast<Session*>(self)->text[stream] += line;
    }
    void ClearText() {
        for (std::string& t : text) t.clear();
    }
};

// The problem as the getters report it, rows by constraint.
struct HostProblem {
    int m = 0, n = 0;
    std::vector<TvoBoundKey> conKey, varKey;
    std::vector<double> conLo, conUp, varLo, varUp, obj;
    std::vector<int> begin, idx;
    std::vector<double> val;
    double objFix = 0.0;
};

// Both problems hold the same rows, columns, bounds, objective and matrix, entry for entry.
inline void ExpectSameProblem(const HostProblem& a, const HostProblem& b) {
    ASSERT_EQ(a.m, b.m);
    ASSERT_EQ(a.n, b.n);
    EXPECT_EQ(a.conKey, b.conKey);
    EXPECT_EQ(a.varKey, b.varKey);
    EXPECT_EQ(a.conLo, b.conLo);
    EXPECT_EQ(a.conUp, b.conUp);
    EXPECT_EQ(a.varLo, b.varLo);
    EXPECT_EQ(a.varUp, b.varUp);
    EXPECT_EQ(a.obj, b.obj);
    EXPECT_EQ(a.begin, b.begin);
    EXPECT_EQ(a.idx, b.idx);
    EXPECT_EQ(a.val, b.val);
    EXPECT_EQ(a.objFix, b.objFix);
}

// Reads the two counts first, since they size the arrays the later getters fill.
inline HostProblem ReadHost(TvoModel model) {
    HostProblem p;
    TvoGetCons(model, &p.m);
    TvoGetVars(model, &p.n);
    const size_t m = static_cast<size_t>(p.m), n = static_cast<size_t>(p.n);
    p.conKey.resize(m);
    p.conLo.resize(m);
    p.conUp.resize(m);
    p.varKey.resize(n);
    p.varLo.resize(n);
    p.varUp.resize(n);
    p.obj.resize(n);
    // Without rows the vectors are empty and data() may be null, so the getters are not called at
    // all; the same holds for the variables below.
    if (m > 0) {
        TvoGetKeyCons(model, p.conKey.data());
        TvoGetLoCons(model, p.conLo.data());
        TvoGetUpCons(model, p.conUp.data());
    }
    if (n > 0) {
        TvoGetKeyVars(model, p.varKey.data());
        TvoGetLoVars(model, p.varLo.data());
        TvoGetUpVars(model, p.varUp.data());
        TvoGetObjVars(model, p.obj.data());
    }
    TvoGetObjFix(model, &p.objFix);
    int nz = 0;
    TvoGetANz(model, &nz);
    // One entry more than there are rows, so row i spans begin[i] up to begin[i + 1]. A problem
    // without rows still gets the single entry 0.
    p.begin.assign(m + 1, 0);
    // The spare last element keeps data() usable when the matrix has no entries. It stays 0 in idx
    // and val, so it doesn't disturb ExpectSameProblem.
    p.idx.assign(static_cast<size_t>(nz) + 1, 0);
    p.val.assign(static_cast<size_t>(nz) + 1, 0.0);
    if (m > 0) TvoGetAConsFromTo(model, 0, p.m, p.begin.data(), p.idx.data(), p.val.data());
    return p;
}

inline bool KeyHasLo(TvoBoundKey k) {
    return k == TvoBndLo || k == TvoBndRa || k == TvoBndFx;
}
inline bool KeyHasUp(TvoBoundKey k) {
    return k == TvoBndUp || k == TvoBndRa || k == TvoBndFx;
}

// The largest violation of x against the host's rows and bounds, each relative to max(1, |bound|).
inline double WorstViolation(const HostProblem& p, const std::vector<double>& x) {
    double worst = 0.0;
    auto note = [&](TvoBoundKey key, double lo, double up, double v) {
        if (KeyHasLo(key)) worst = std::max(worst, (lo - v) / std::max(1.0, std::fabs(lo)));
        if (KeyHasUp(key)) worst = std::max(worst, (v - up) / std::max(1.0, std::fabs(up)));
        // std::max(worst, NaN) returns worst, so a NaN would pass unnoticed without this line.
        // Once worst is infinite, no later item lowers it. For an ordinary miss, a lower bound of
        // 10 at value 6 gives (10 - 6) / 10 = 0.4.
        if (std::isnan(v)) worst = INFINITY;
    };
    for (int j = 0; j < p.n; ++j) note(p.varKey[j], p.varLo[j], p.varUp[j], x[j]);
    for (int i = 0; i < p.m; ++i) {
        double act = 0.0;
        for (int k = p.begin[i]; k < p.begin[i + 1]; ++k) act += p.val[k] * x[p.idx[k]];
        note(p.conKey[i], p.conLo[i], p.conUp[i], act);
    }
    return worst;
}

inline std::vector<double> PrimalVars(TvoModel model) {
    int n = 0;
    TvoGetVars(model, &n);
    // Allocated one longer than needed so that data() is not null for a model without variables;
    // the spare is cut off before returning.
    std::vector<double> x(static_cast<size_t>(n) + 1, 0.0);
    EXPECT_EQ(TvoGetSolPrimVars(model, x.data()), TvoRetOk);
    x.resize(static_cast<size_t>(n));
    return x;
}

}  // namespace presolvetest

#endif  // TVO_TESTS_MODEL_PRESOLVE_TESTUTIL_H
