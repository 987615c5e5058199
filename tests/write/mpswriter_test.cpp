// The fixed-MPS writer: line layout, sections, names, failures, and reading the text back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "read/mps_testutil.h"
#include "write/mps_compare.h"
#include "write/mpswriter.h"
#include "write/mpswriter.ipp"

namespace tvo {
namespace mpstest {
namespace {

using V = std::vector<std::wstring>;
using Entries = std::vector<std::pair<int, double>>;

// The line as the format's printf layout gives it, as an oracle for the writer's own formatting.
std::wstring PrintfLine(const wchar_t* f1, const wchar_t* f2, const wchar_t* f3 = nullptr, double v1 = 0,
                        const wchar_t* f5 = nullptr, double v2 = 0) {
    wchar_t buf[400];
    // The first field is padded to 2 characters and cut there, so BVX comes out as BV; the names
    // are padded to 8 but never cut, and a longer one pushes the rest of the line to the right.
    std::swprintf(buf, 400, L" %-2.2ls %-8ls", f1 != nullptr ? f1 : L"", f2 != nullptr ? f2 : L"");
    std::wstring line = buf;
    if (f3 != nullptr) {
        // 16 significant digits in at least 16 columns: 1/3 takes 18 characters and overruns the
        // field.
        std::swprintf(buf, 400, L"  %-8ls  %16.16g", f3, v1);
        line += buf;
        if (f5 != nullptr) {
            std::swprintf(buf, 400, L"   %-8ls  %16.16g", f5, v2);
            line += buf;
        }
    }
    return line;
}

V SplitLines(const std::wstring& text) {
    V lines;
    std::wistringstream in(text);
    std::wstring line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Tests fill the model behind M() with AddCon and AddVar, then call Write, which leaves the text
// in text_ and its messages in capture_. Constraints go in before the variables, whose entries
// refer to them by index.
class MpsWriterTest : public MpsReadTest {
protected:
    MpsWriterTest() { model_.reset(new TestModel(tools_)); }

    int AddCon(const wchar_t* name, TvoBoundKey key, double lo, double up) {
        int i = 0;
        M().GetCons(&i);
        M().AddEmptyCons(1);
        M().SetNameConsIW(i, name);
        M().SetKeyConsI(i, key);
        M().SetLoConsI(i, lo);
        M().SetUpConsI(i, up);
        return i;
    }
    int AddVar(const wchar_t* name, TvoVarType type, TvoBoundKey key, double lo, double up, double obj,
               const Entries& col) {
        int j = 0;
        M().GetVars(&j);
        std::vector<int> idx;
        std::vector<double> val;
        for (const auto& e : col) {
            idx.push_back(e.first);
            val.push_back(e.second);
        }
        // One column in compressed form: its entries are the half-open range from begin[0] = 0 to
        // begin[1] = the number of entries, so an empty column gives 0, 0.
        const long long begin[2] = {0, static_cast<long long>(col.size())};
        M().AddVarsEx64(1, &obj, &key, &lo, &up, begin, idx.data(), val.data());
        M().SetNameVarsIW(j, name);
        M().SetTypeVarsI(j, type);
        return j;
    }

    // Writes the model; the code of the failure, or 0.
    int Write(bool quiet = false) {
        capture_.Clear();
        std::wostringstream out;
        int code = 0;
        try {
            WriteMpsFile(M(), tools_, out, quiet);
        } catch (const Exc& e) {
            code = e.code_;
        }
        // Stored after a failure too, since Failures looks at the text written up to that point.
        text_ = out.str();
        return code;
    }

    // The model of the layout test: every row type, every bound key, a column of each pairing.
    void BuildSample() {
        // Other tests address these items by position, x = 0 to u = 5 and c1 = 0 to c5 = 4, so a
        // new item belongs at the end.
        M().SetObjNameW(L"OBJ");
        M().SetObjFix(3.0);
        AddCon(L"c1", TvoBndLo, 2, 0);
        AddCon(L"c2", TvoBndUp, 0, 5);
        AddCon(L"c3", TvoBndRa, 1, 4);
        AddCon(L"c4", TvoBndFx, 3, 3);
        AddCon(L"c5", TvoBndFr, 0, 0);
        AddVar(L"x", TvoVarTypeCont, TvoBndLo, 0, 0, 1, {{0, 1}, {1, 2}, {2, 3}});
        AddVar(L"y", TvoVarTypeInt, TvoBndUp, -HUGE_VAL, 5, 0, {{3, -1}});
        AddVar(L"z", TvoVarTypeBin, TvoBndRa, 0, 1, 2, {{4, 7}});
        // No entries and no objective: w is left out of the file, bounds included.
        AddVar(L"w", TvoVarTypeCont, TvoBndFx, 2, 2, 0, {});
        // The stored zero is enough to keep v, which is written with an objective of 0.
        AddVar(L"v", TvoVarTypeCont, TvoBndFr, 0, 0, 0, {{0, 0.0}});
        AddVar(L"u", TvoVarTypeCont, TvoBndRa, -1, 3, 5, {{0, 1}, {1, 1}});
    }

    std::wstring text_;
};

TEST_F(MpsWriterTest, LineLayout) {
    struct {
        const wchar_t *f1, *f2, *f3, *f5;
        bool numeric;
        double v1, v2;
    } cases[] = {
        {nullptr, L"x", L"r1", nullptr, true, 1, 0},
        {nullptr, L"x", L"r1", L"r2", true, 0.5, 1e50},
        {L"UP", L"BND1", L"x", nullptr, true, -HUGE_VAL, 0},
        {L"BVX", L"BND1", L"alongcolumnname", nullptr, true, 1.0 / 3.0, 0},
        {L"N", L"cost", nullptr, nullptr, true, 0, 0},
        {nullptr, L"averyveryverylongname", L"r1", L"anotherlongname", true, -2.5e-300, 123456789012345678.0},
    };
    for (const auto& c : cases) {
        std::wostringstream out;
        WriteMpsLine(out, c.f1, c.f2, c.f3, c.f5, c.numeric, c.v1, c.v2);
        EXPECT_EQ(out.str(), PrintfLine(c.f1, c.f2, c.f3, c.v1, c.f5, c.v2) + L"\n");
    }
    // Names of up to 8 characters: fields in columns 2, 5, 15, 25 (16 wide), 44 and 54.
    std::wostringstream out;
    WriteMpsLine(out, L"UP", L"BND1", L"x", L"r", true, 12.5, -3);
    EXPECT_EQ(out.str(), L" UP BND1      x                     12.5   r                       -3\n");
    out.str(L"");
    // Without numbers the third field keeps its padding to 8, which leaves spaces before the
    // newline.
    WriteMpsLine(out, nullptr, L"x", L"r1", nullptr, false, 0, 0);
    EXPECT_EQ(out.str(), L"    x         r1      \n");
}

TEST_F(MpsWriterTest, WritesEverySection) {
    BuildSample();
    ASSERT_EQ(Write(), 0);
    // How the sample turns into lines: the objective constant 3 is written as -3 on the right-hand
    // side. The range row c3 from 1 to 4 becomes an L row with right-hand side 4 and a range of 4
    // - 1 = 3. The free row c5 and the column w are gone. x has default bounds and needs no bound
    // line, while y, with an upper bound only, needs UP and then MI.
    const V expected = {
        L"* File written by Tarvo Optimization Tools *",
        L"NAME          MPSMODEL",
        L"ROWS",
        PrintfLine(L"N", L"OBJ"),
        PrintfLine(L"G", L"c1"),
        PrintfLine(L"L", L"c2"),
        PrintfLine(L"L", L"c3"),
        PrintfLine(L"E", L"c4"),
        L"COLUMNS",
        PrintfLine(nullptr, L"x", L"c1", 1, L"c2", 2),
        PrintfLine(nullptr, L"x", L"c3", 3, L"OBJ", 1),
        L"    MARK000   'MARKER'                 'INTORG'",
        PrintfLine(nullptr, L"y", L"c4", -1),
        L"    MARK000   'MARKER'                 'INTEND'",
        PrintfLine(nullptr, L"z", L"OBJ", 2),
        PrintfLine(nullptr, L"v", L"OBJ", 0),
        PrintfLine(nullptr, L"u", L"c1", 1, L"c2", 1),
        PrintfLine(nullptr, L"u", L"OBJ", 5),
        L"RHS",
        PrintfLine(nullptr, L"RHS1", L"OBJ", -3),
        PrintfLine(nullptr, L"RHS1", L"c1", 2, L"c2", 5),
        PrintfLine(nullptr, L"RHS1", L"c3", 4, L"c4", 3),
        L"RANGES",
        PrintfLine(nullptr, L"RANGE", L"c3", 3),
        L"BOUNDS",
        PrintfLine(L"UP", L"BND1", L"y", 5),
        PrintfLine(L"MI", L"BND1", L"y", 0),
        PrintfLine(L"BV", L"BND1", L"z", 0),
        PrintfLine(L"UP", L"BND1", L"z", 1),
        PrintfLine(L"FR", L"BND1", L"v", 0),
        PrintfLine(L"LO", L"BND1", L"u", -1),
        PrintfLine(L"UP", L"BND1", L"u", 3),
        L"ENDATA",
    };
    EXPECT_EQ(SplitLines(text_), expected);
    // Counts come from the model: 5 and 6 include the unwritten c5 and w, and 3 + 1 + 1 + 0 + 1 +
    // 2 = 8 includes the entry in c5 and the stored zero.
    EXPECT_EQ(Infos(), V{L"Writing MPS file 5 cons 6 vars 8 non zeroes"});
    EXPECT_EQ(Warnings(), V{});
    ASSERT_EQ(Write(true), 0);
    EXPECT_EQ(Infos(), V{});
}

TEST_F(MpsWriterTest, ColumnPairing) {
    M().SetObjNameW(L"obj");
    AddCon(L"a", TvoBndLo, 0, 0);
    AddCon(L"b", TvoBndLo, 0, 0);
    AddCon(L"f", TvoBndFr, 0, 0);
    // Entries are paired by their position in the sorted column, and the objective shares a line
    // only with the last entry of an odd count, as for x in BuildSample.
    AddVar(L"two", TvoVarTypeCont, TvoBndLo, 0, 0, 4, {{0, 1}, {1, 2}});
    AddVar(L"free", TvoVarTypeCont, TvoBndLo, 0, 0, 4, {{2, 1}});
    // The zero is dropped after pairing: b does not move up, and the count of two still sends the
    // objective to a line of its own.
    AddVar(L"zero", TvoVarTypeCont, TvoBndLo, 0, 0, 4, {{0, 0.0}, {1, 1}});
    AddVar(L"gap", TvoVarTypeCont, TvoBndLo, 0, 0, 4, {{0, 1}, {2, 1}, {1, 1}});
    AddVar(L"none", TvoVarTypeInt, TvoBndLo, 0, 0, 0, {});
    ASSERT_EQ(Write(), 0);
    const V lines = SplitLines(text_);
    const auto from = std::find(lines.begin(), lines.end(), L"COLUMNS");
    const auto to = std::find(lines.begin(), lines.end(), L"RHS");
    // All right-hand sides are 0 here, yet the RHS heading has to be there, as it ends the stretch
    // compared.
    ASSERT_NE(to, lines.end());
    const V expected = {
        PrintfLine(nullptr, L"two", L"a", 1, L"b", 2),
        PrintfLine(nullptr, L"two", L"obj", 4),   // two entries: the objective on a line of its own
        PrintfLine(nullptr, L"free", L"obj", 4),  // entries of free rows go with the rows
        PrintfLine(nullptr, L"zero", L"b", 1),    // one written entry of a pair that is not the last
        PrintfLine(nullptr, L"zero", L"obj", 4),
        PrintfLine(nullptr, L"gap", L"a", 1, L"b", 1),  // stored a, f, b: sorted before writing
        PrintfLine(nullptr, L"gap", L"obj", 4),
        L"    MARK000   'MARKER'                 'INTORG'",  // an empty integer column: its markers
        L"    MARK000   'MARKER'                 'INTEND'",
    };
    EXPECT_EQ(V(from + 1, to), expected);
}

TEST_F(MpsWriterTest, GenericNames) {
    BuildSample();
    M().SetNameVarsIW(5, L"");
    ASSERT_EQ(Write(), 0);
    EXPECT_EQ(Infos(), (V{L"Reverting to generic names due to unset names",
                          L"Writing MPS file 5 cons 6 vars 8 non zeroes"}));
    const V lines = SplitLines(text_);
    // Generic numbers are model indices from 0: c3 is R2, and u stays V5 although w before it is
    // not written.
    EXPECT_NE(std::find(lines.begin(), lines.end(), PrintfLine(L"L", L"R2")), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), PrintfLine(nullptr, L"RANGE", L"R2", 3)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), PrintfLine(nullptr, L"V5", L"R0", 1, L"R1", 1)),
              lines.end());
    // The parameter asks for generic names without the notice.
    M().SetNameVarsIW(5, L"u");
    M().SetIntParam(TvoPrmIntMpsWriteNames, 1);
    ASSERT_EQ(Write(), 0);
    EXPECT_EQ(Infos(), V{L"Writing MPS file 5 cons 6 vars 8 non zeroes"});
    EXPECT_NE(text_.find(L" G  R0"), std::wstring::npos);
}

TEST_F(MpsWriterTest, Failures) {
    const std::wstring longName(201, L'n');
    struct {
        const char* what;
        int con;  // constraint to spoil, or -1
        int var;
        bool badKey;
        V errors;
    } cases[] = {
        {"long constraint name", 1, -1, false, {L"Too long name on constraint : 1"}},
        {"long variable name", -1, 0, false, {L"Too long name on variable : 0"}},
        {"constraint key", 2, -1, true, {L"Unknown bound key on constraint : 2"}},
        {"variable key", -1, 4, true, {L"Unknown bound key on variable : 4"}},
    };
    // Each case spoils one item of a new sample. The key 7 lies outside the values 0 to 4 that
    // RandomModelsComeBack draws from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model_.reset(new TestModel(tools_));
        BuildSample();
        if (c.con >= 0) {
            if (c.badKey)
                M().SetKeyConsI(c.con, static_cast<TvoBoundKey>(7));
            else
                M().SetNameConsIW(c.con, longName.c_str());
        } else {
            if (c.badKey)
                M().SetKeyVarsI(c.var, static_cast<TvoBoundKey>(7));
            else
                M().SetNameVarsIW(c.var, longName.c_str());
        }
        EXPECT_EQ(Write(true), TvoRetWriteMpsFile);
        EXPECT_EQ(Errors(), c.errors);
        // The header is in the text even though the write failed, so names and keys are checked
        // after output has begun.
        EXPECT_EQ(text_.find(L"* File written by Tarvo Optimization Tools *\n"), 0u);
    }
    // A name of exactly 200 characters, or generic names, write fine.
    model_.reset(new TestModel(tools_));
    BuildSample();
    M().SetNameConsIW(1, longName.c_str());
    M().SetIntParam(TvoPrmIntMpsWriteNames, 1);
    EXPECT_EQ(Write(), 0);
    M().SetIntParam(TvoPrmIntMpsWriteNames, 0);
    M().SetNameConsIW(1, longName.substr(1).c_str());
    EXPECT_EQ(Write(), 0);
}

TEST_F(MpsWriterTest, FreeRowsWithTheParameter) {
    BuildSample();
    M().SetIntParam(TvoPrmIntMpsWriteFreeCons, 1);
    ASSERT_EQ(Write(), 0);
    const V lines = SplitLines(text_);
    EXPECT_NE(std::find(lines.begin(), lines.end(), PrintfLine(L"N", L"c5")), lines.end());
    // The entry in c5 is now written and, as the single entry of z, takes the objective onto its
    // line.
    EXPECT_NE(std::find(lines.begin(), lines.end(), PrintfLine(nullptr, L"z", L"c5", 7, L"OBJ", 2)),
              lines.end());
}

TEST_F(MpsWriterTest, SemiContinuousTypesAreReported) {
    BuildSample();
    M().SetTypeVarsI(0, TvoVarTypeSemiCont);
    M().SetTypeVarsI(5, TvoVarTypeSemiInt);
    // Quiet holds back the notices, not this warning; the write succeeds, and one message counts
    // both variables, x and u.
    ASSERT_EQ(Write(true), 0);
    EXPECT_EQ(Warnings(),
              V{L"Semi-continuous and semi-integer types are not written to the mps file, variables "
                L"written as continuous : 2"});
}

// Reads the writer's text back into a fresh model.
class MpsRoundTripTest : public MpsWriterTest {
protected:
    int ReadBack() {
        // The written model is taken out of model_ before Read, which puts the model it reads
        // there. Afterwards original_ holds the written model and M() gives the one read back.
        const std::wstring text = text_;
        std::unique_ptr<TestModel> written = std::move(model_);
        const int code = Read(text);
        original_ = std::move(written);
        return code;
    }
    std::unique_ptr<TestModel> original_;
};

TEST_F(MpsRoundTripTest, MaximizationAndSetsComeBack) {
    BuildSample();
    M().SetIntParam(TvoPrmIntObjSense, TvoObjSenseMax);
    // Like w of the sample, this variable has no entries and no objective, but a set refers to it,
    // so its column has to be in the file.
    int w = AddVar(L"lone", TvoVarTypeCont, TvoBndLo, 0, 0, 0, {});  // a set member without entries
    const int types[] = {1, 2, 2, 1};
    // Four sets need five offsets: set 0 holds positions 0 and 1, set 1 position 2, set 2 nothing,
    // set 3 positions 3 and 4.
    const long long begin[] = {0, 2, 3, 3, 5};
    const int idx[] = {0, 5, w, 1, 0};
    const double weights[] = {1, 2, 3, 1.5, 2.5};
    M().AddEmptySos(4);
    M().SetSosFromTo64(0, 4, types, begin, idx, weights);
    ASSERT_EQ(Write(), 0);
    const V lines = SplitLines(text_);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(V(lines.begin(), lines.begin() + 5),
              (V{L"* File written by Tarvo Optimization Tools *", L"NAME          MPSMODEL", L"OBJSENSE",
                 L"    MAX", L"ROWS"}));
    ASSERT_EQ(ReadBack(), 0);
    EXPECT_EQ(Errors(), V{});
    EXPECT_EQ(Warnings(), V{});
    int sense = 0;
    M().GetIntParam(TvoPrmIntObjSense, &sense);
    EXPECT_EQ(sense, TvoObjSenseMax);
    ASSERT_EQ(M().Sos().size(), 4u);
    // The variable without entries and objective ("w" of the sample) is not in the file.
    auto index = [&](int j) {
        // Indices shift because the sample's w is not in the file: u moves from 5 to 4 and lone
        // from 6 to 5, so the lookup goes by name.
        int k = -1;
        M().GetIdxNameVarsW(original_->Vars()[j].name.c_str(), &k);
        return k;
    };
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(M().Sos()[s].type, types[s]) << s;
        Entries want;
        for (long long e = begin[s]; e < begin[s + 1]; ++e) want.emplace_back(index(idx[e]), weights[e]);
        EXPECT_EQ(M().Sos()[s].members, want) << s;
    }
}

TEST_F(MpsRoundTripTest, RandomModelsComeBack) {
    for (int keepFree = 0; keepFree < 2; ++keepFree) {
        SCOPED_TRACE(keepFree);
        model_.reset(new TestModel(tools_));
        unsigned state = 7u + keepFree;
        auto next = [&](unsigned n) {
            // Unsigned arithmetic wraps by definition, so overflow is harmless here. The shift
            // drops the low bits, which repeat after few steps.
            state = state * 1103515245u + 12345u;
            return (state >> 8) % n;
        };
        // Sevenths between about -142857 and 142857 mostly have endless decimals, so the 16 digits
        // written round them and the comparison allows for it.
        auto value = [&] { return (static_cast<double>(next(2000001)) - 1000000.0) / 7.0; };
        M().SetObjNameW(L"cost");
        M().SetObjFix(value());
        const int m = 40;
        for (int i = 0; i < m; ++i) {
            const TvoBoundKey key = static_cast<TvoBoundKey>(next(5));
            double lo = value();
            double up = lo + std::fabs(value());
            if (key == TvoBndFx) up = lo;
            AddCon((L"row" + std::to_wstring(i)).c_str(), key, lo, up);
        }
        for (int j = 0; j < 80; ++j) {
            const TvoBoundKey key = static_cast<TvoBoundKey>(next(5));
            TvoVarType type = static_cast<TvoVarType>(next(5));
            double lo = value();
            double up = lo + std::fabs(value()) + 2.0;
            if (type == TvoVarTypeBin) {
                AddVar((L"col" + std::to_wstring(j)).c_str(), type, TvoBndRa, 0, 1, value(),
                       {{static_cast<int>(next(m)), 1.0}});
                continue;
            }
            if (key == TvoBndFx) up = lo;
            Entries col;
            for (int i = 0; i < m; ++i) {
                // A quarter of the rows, and one in ten of those entries a stored zero, which the
                // writer drops and ExpectSameModel does not expect back.
                if (next(4) == 0) col.emplace_back(i, next(10) == 0 ? 0.0 : value());
            }
            AddVar((L"col" + std::to_wstring(j)).c_str(), type, key, lo, up, next(3) == 0 ? 0.0 : value(),
                   col);
        }
        M().SetIntParam(TvoPrmIntMpsWriteFreeCons, keepFree);
        ASSERT_EQ(Write(true), 0);
        // original_ takes the written model; what model_ gets in exchange is null or the model of
        // the last pass, and the next line replaces it.
        model_.swap(original_);
        model_.reset(new TestModel(tools_));
        std::wistringstream in(text_);
        // Set on the new model before reading, which ReadBack gives no chance to do; without it
        // the free rows written in the second pass would not be asked for.
        M().SetIntParam(TvoPrmIntMpsReadFreeCons, keepFree);
        MpsHelperT<TestModel> mps(M(), tools_, in);
        capture_.Clear();
        ReadMpsFile(M(), mps, tools_, in, false, true);
        EXPECT_EQ(Errors(), V{});
        ExpectSameModel(*original_, M(), keepFree == 1);
    }
}

}  // namespace
}  // namespace mpstest
}  // namespace tvo
