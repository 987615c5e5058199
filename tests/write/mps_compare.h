// Comparison of a model read back from the writer's text with the model written.
#ifndef TVO_TESTS_WRITE_MPS_COMPARE_H
#define TVO_TESTS_WRITE_MPS_COMPARE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "read/mps_fakemodel.h"

namespace tvo {
namespace mpstest {

// Compares the model read back with the one written: the same rows, the columns the writer keeps
// (those with entries, an objective coefficient or a set), and the same effective data.
inline void ExpectSameModel(const FakeMpsModel& a, const FakeMpsModel& b, bool keepFreeRows) {
    // Within the 16 digits of the text; a range's lower end comes back as up - (up - lo).
    auto close = [](double x, double y) {
        return x == y || std::fabs(x - y) <= 1e-14 * std::max({1.0, std::fabs(x), std::fabs(y)});
    };
    std::vector<int> rowMap;
    int kept = 0;
    for (const FakeItem& r : a.Cons()) rowMap.push_back(keepFreeRows || r.key != TvoBndFr ? kept++ : -1);
    ASSERT_EQ(static_cast<int>(b.Cons().size()), kept);
    for (std::size_t i = 0; i < a.Cons().size(); ++i) {
        if (rowMap[i] < 0) continue;
        const FakeItem& r = a.Cons()[i];
        const FakeItem& s = b.Cons()[rowMap[i]];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.name, r.name);
        EXPECT_EQ(s.key, r.key);
        if (r.key == TvoBndLo || r.key == TvoBndRa || r.key == TvoBndFx) {
            EXPECT_PRED2(close, s.lo, r.lo);
        }
        if (r.key == TvoBndUp || r.key == TvoBndRa || r.key == TvoBndFx) {
            EXPECT_PRED2(close, s.up, r.up);
        }
    }
    std::size_t k = 0;
    for (const FakeItem& v : a.Vars()) {
        if (v.entries.empty() && v.obj == 0.0) continue;
        ASSERT_LT(k, b.Vars().size());
        const FakeItem& w = b.Vars()[k++];
        SCOPED_TRACE(std::string(v.name.begin(), v.name.end()));
        EXPECT_EQ(w.name, v.name);
        EXPECT_EQ(w.key, v.key);
        EXPECT_EQ(w.type,
                  v.type == TvoVarTypeSemiCont || v.type == TvoVarTypeSemiInt ? TvoVarTypeCont : v.type);
        EXPECT_PRED2(close, w.obj, v.obj);
        if (v.key == TvoBndLo || v.key == TvoBndRa || v.key == TvoBndFx) {
            EXPECT_PRED2(close, w.lo, v.lo);
        }
        if (v.key == TvoBndUp || v.key == TvoBndRa || v.key == TvoBndFx) {
            EXPECT_PRED2(close, w.up, v.up);
        }
        std::vector<std::pair<int, double>> want;
        for (const auto& e : v.entries) {
            if (e.second != 0.0 && rowMap[e.first] >= 0) want.emplace_back(rowMap[e.first], e.second);
        }
        ASSERT_EQ(w.entries.size(), want.size());
        for (std::size_t e = 0; e < want.size(); ++e) {
            EXPECT_EQ(w.entries[e].first, want[e].first);
            EXPECT_PRED2(close, w.entries[e].second, want[e].second);
        }
    }
    EXPECT_EQ(k, b.Vars().size());
    EXPECT_PRED2(close, a.ObjFix(), b.ObjFix());
}

}  // namespace mpstest
}  // namespace tvo

#endif  // TVO_TESTS_WRITE_MPS_COMPARE_H
