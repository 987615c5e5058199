// Helpers shared by the LP writer tests: comparison of two models as the LP format carries them,
// and a generator of random models that the format can carry.
#ifndef TVO_TESTS_WRITE_LPTESTMODELS_H
#define TVO_TESTS_WRITE_LPTESTMODELS_H

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "read/lpfakemodel.h"

namespace tvo {

// The bounds that the key makes active must agree; the inactive ones carry no information.
inline void ExpectSameBounds(const LpFakeItem& a, const LpFakeItem& b, const std::string& what) {
    // ASSERT leaves only this helper, so after differing keys the bounds are skipped but the
    // caller goes on with its next check.
    ASSERT_EQ(a.key, b.key) << what;
    if (a.key == TvoBndLo || a.key == TvoBndRa || a.key == TvoBndFx) {
        EXPECT_EQ(a.lo, b.lo) << what;
    }
    if (a.key == TvoBndUp || a.key == TvoBndRa) {
        EXPECT_EQ(a.up, b.up) << what;
    }
}

// The two sides are not alike: a is the model written, b the one read back. Without names, b must
// carry x0, x1 and c0, c1 in place of a's own. Numbers are compared exactly, so the text between
// them needs enough digits to restore each double.
inline void ExpectSameModel(const LpFakeModel& a, const LpFakeModel& b, bool names) {
    EXPECT_EQ(a.Param(TvoPrmIntObjSense), b.Param(TvoPrmIntObjSense));
    if (names) {
        EXPECT_EQ(a.objName, b.objName);
    }
    // Equal sizes come first, since the loops index b by a's counts.
    ASSERT_EQ(a.vars.size(), b.vars.size());
    ASSERT_EQ(a.cons.size(), b.cons.size());
    for (std::size_t j = 0; j < a.vars.size(); ++j) {
        const std::string what = "variable " + std::to_string(j);
        EXPECT_EQ(b.vars[j].name, names ? a.vars[j].name : L"x" + std::to_wstring(j)) << what;
        EXPECT_EQ(a.vars[j].obj, b.vars[j].obj) << what;
        EXPECT_EQ(a.vars[j].type, b.vars[j].type) << what;
        ExpectSameBounds(a.vars[j], b.vars[j], what);
    }
    for (std::size_t i = 0; i < a.cons.size(); ++i) {
        const std::string what = "constraint " + std::to_string(i);
        EXPECT_EQ(b.cons[i].name, names ? a.cons[i].name : L"c" + std::to_wstring(i)) << what;
        ExpectSameBounds(a.cons[i], b.cons[i], what);
        EXPECT_EQ(a.rows[i], b.rows[i]) << what;
    }
}

// One engine feeds every draw, so a seed fixes the whole run of models and each Make carries on
// where the last one stopped.
class RandomLpModel {
public:
    explicit RandomLpModel(unsigned seed) : rng_(seed) {}

    LpFakeModel Make() {
        LpFakeModel m;
        const int n = Uniform(1, 12);
        const int rows = Uniform(0, 10);
        m.AddEmptyVars(n);
        for (int j = 0; j < n; ++j) {
            LpFakeItem& v = m.vars[j];
            v.name = Name(L"v", j);
            v.obj = Uniform(0, 3) == 0 ? 0.0 : Value();
            v.type = static_cast<TvoVarType>(Uniform(0, 2));
            // The type has to be set by now, because SetBounds reads it; one call in four lets a
            // binary take [0, 1].
            SetBounds(v, Uniform(0, 3) == 0);
            // An integer confined to [0, 1] reads back as binary.
            if (v.type == TvoVarTypeInt && v.key == TvoBndRa && v.lo == 0.0 && v.up == 1.0) v.up = 2.0;
        }
        m.AddEmptyCons(rows);
        for (int i = 0; i < rows; ++i) {
            m.cons[i].name = Name(L"r", i);
            SetBounds(m.cons[i], false);
            // Distinct variables: a row holds one entry per variable.
            for (int j = 0; j < n; ++j) {
                if (Uniform(0, 2) != 0) continue;
                const int pick = Uniform(0, 9);
                // One entry in ten each is 1, -1 and 1e60; the first two go to text as a bare
                // sign, without a number.
                const double v = pick == 0 ? 1.0 : (pick == 1 ? -1.0 : (pick == 2 ? 1e60 : Value()));
                m.rows[i].emplace_back(j, v);
            }
        }
        m.SortRows();
        m.objName = Name(L"o", 0);
        m.SetIntParam(TvoPrmIntObjSense, Uniform(0, 1));
        // 17 digits after the point are enough to restore a double exactly, and a free row has to
        // be written or the row counts would differ.
        m.SetIntParam(TvoPrmIntLpWritePrecision, 17);
        m.SetIntParam(TvoPrmIntLpWriteFreeCons, 1);
        m.SetIntParam(TvoPrmIntLpWriteNumOnLine, Uniform(1, 5));
        return m;
    }

private:
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double Value() {
        const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-8.0, 8.0)(rng_));
        return (Uniform(0, 1) == 0 ? -1.0 : 1.0) * magnitude *
               std::uniform_real_distribution<double>(1.0, 9.9)(rng_);
    }
    // Names from every character a name may hold, first a letter; unique by their suffix.
    std::wstring Name(const wchar_t* prefix, int k) {
        // Space, +, -, :, * and backslash are missing because one name with any of them makes the
        // writer use generic names throughout.
        static const std::wstring chars = L"aZ09!\"#$%&()/,;?@_|{}~.[]<>=\x00e9";
        std::wstring name = prefix;
        const int extra = Uniform(0, 4);
        for (int c = 0; c < extra; ++c)
            name += chars[static_cast<std::size_t>(Uniform(0, static_cast<int>(chars.size()) - 1))];
        // What follows the last underscore is k alone, so names with different k differ even when
        // the random part holds digits or underscores.
        return name + L"_" + std::to_wstring(k);
    }
    void SetBounds(LpFakeItem& item, bool binary01) {
        item.key = static_cast<TvoBoundKey>(Uniform(0, 4));
        item.lo = Uniform(0, 2) == 0 ? 0.0 : Value();
        // Before the cases below, up exceeds lo by at least 1: lo = -5 and a draw of -3 give -5 +
        // 1 + 3 = -1.
        item.up = item.lo + 1.0 + std::fabs(Value());
        if (item.key == TvoBndFx) item.up = item.lo;
        if (binary01 && item.type == TvoVarTypeBin) {
            item.key = TvoBndRa;
            item.lo = 0.0;
            item.up = 1.0;
        }
    }

    std::mt19937 rng_;
};

}  // namespace tvo

#endif  // TVO_TESTS_WRITE_LPTESTMODELS_H
