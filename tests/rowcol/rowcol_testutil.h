// Test helpers of the row and column table: a captured context, a peer for the derived
// state, and a check that the records mirror the arrays.
#ifndef TVO_TESTS_ROWCOL_TESTUTIL_H
#define TVO_TESTS_ROWCOL_TESTUTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "env/env.h"
#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

class RowColDataPeer {
public:
    static bool KeyListsValid(const RowColData& t) { return t.keyListsValid_; }
    static bool StatsValid(const RowColData& t) { return t.statsValid_; }
    static int& Stamp(RowColData& t) { return t.markStamp_; }
    static std::vector<int> Marks(const RowColData& t) { return {t.marks_.begin(), t.marks_.end()}; }
    static std::vector<int> KeyList(const RowColData& t) { return {t.keyList_.begin(), t.keyList_.end()}; }
    static const int* Counts(const RowColData& t) { return t.counts_; }
    static const double* Stats(const RowColData& t) { return t.stats_; }
    static std::size_t ObjCapacity(const RowColData& t) { return t.obj_.capacity(); }
};

inline int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exc& e) {
        return e.code_;
    }
    return 0;
}

inline void CaptureText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// A context whose log text is collected without line prefixes.
struct CapturedContext {
    explicit CapturedContext(int rows = 16, int cols = 16) : tools(&env) {
        tools.SetCallbackW(CaptureText, &log);
        tools.SetPrefix(false);
        tools.GetMem()->SetSize(rows, cols, rows + cols);
    }

    long long Bytes(MemStatTypes stat) const {
        return tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(stat);
    }

    Env env;
    Tools tools;
    std::wstring log;
};

// One item as the table holds it.
struct Item {
    int type;
    int key;
    double c, lo, up, weight;
};

inline std::vector<Item> Items(const RowColData& t) {
    std::vector<Item> out;
    for (int i = 0; i < t.n_; ++i) {
        out.push_back({t.GetTypes()[i], t.GetKeys()[i], t.GetObj()[i], t.GetLos()[i], t.GetUps()[i],
                       t.GetBranchWeights()[i]});
    }
    return out;
}

inline bool operator==(const Item& a, const Item& b) {
    return a.type == b.type && a.key == b.key && a.c == b.c && a.lo == b.lo && a.up == b.up &&
           a.weight == b.weight;
}

inline std::ostream& operator<<(std::ostream& os, const Item& it) {
    return os << "{type " << it.type << ", key " << it.key << ", c " << it.c << ", lo " << it.lo << ", up "
              << it.up << ", w " << it.weight << "}";
}

// The records carry exactly the key, cost and bounds of the arrays.
inline void ExpectMirrored(const RowColData& t) {
    for (int i = 0; i < t.n_; ++i) {
        const RowColElem& e = t.GetElems()[i];
        EXPECT_EQ(e.key, t.GetKeys()[i]) << i;
        EXPECT_EQ(e.c, t.GetObj()[i]) << i;
        EXPECT_EQ(e.lo, t.GetLos()[i]) << i;
        EXPECT_EQ(e.up, t.GetUps()[i]) << i;
    }
}

// Appends items with the given keys and types, bounds lo = -(i+1), up = i+1, c = i+1.
inline void AddItems(RowColData& t, const std::vector<TvoBoundKey>& keys,
                     const std::vector<TvoVarType>& types) {
    const int k = static_cast<int>(keys.size());
    std::vector<double> c(k), lo(k), up(k);
    for (int i = 0; i < k; ++i) {
        c[i] = i + 1;
        lo[i] = -(i + 1);
        up[i] = i + 1;
    }
    t.Expand(k, types.empty() ? nullptr : types.data(), keys.data(), c.data(), lo.data(), up.data(), nullptr);
}

}  // namespace tvo

#endif
