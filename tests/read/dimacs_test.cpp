/*
 * Feeds DIMACS network texts to the reader and checks the linear model, log lines and error code
 * that result. Most tests run two passes over one stream: the estimate pass fills in node count,
 * arc count and problem type, the stream is rewound, and the reading pass uses those values to
 * build a row per node and a column per arc. The fixture's model, log and counts are shared by its
 * helpers, so a test that loops over texts clears the model or makes its own. Failures arrive as
 * Exc, whose code is compared together with the text logged for the offending line.
 */
#include "read/dimacs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "support/datafiles.h"
#include "tools/excinfo.h"
#include "tools/gzip.h"
#include "tools/tools.h"

namespace tvo {

// Reaches the model's context, whose log the readers write to.
class ModelPeer {
public:
    static Tools& GetTools(Model& m) { return m.tools_; }
};

namespace {

// The handle must be the std::wstring registered with the callback. Text is appended and never
// reset here, so the log grows over several reads and tests search it for a substring instead of
// comparing it whole.
void Collect(TvoStream, const wchar_t* text, void* handle) {
    static_cast<std::wstring*>(handle)->append(text);
}

class DimacsTest : public ::testing::Test {
protected:
    void SetUp() override { model_.SetLoggingCallbackW(&Collect, &log_); }

    // Both passes over the text; returns the code (0 on success).
    int Read(const std::wstring& text, bool disc = false) {
        std::wistringstream in(text);
        Log& log = ModelPeer::GetTools(model_).GetLog();
        try {
            // Sets nodes_, arcs_ and type_, which the second pass takes as its input, so the two
            // calls cannot be swapped.
            ReadDimacsFileEstimate(model_, log, in, nodes_, arcs_, type_);
            // The first pass may end with eofbit and failbit set, and seekg does nothing on a
            // stream whose failbit is set; hence the flags are cleared before rewinding.
            in.clear();
            in.seekg(0);
            ReadDimacsFile(model_, log, in, nodes_, arcs_, type_, disc);
        } catch (const Exc& e) {
            // Only Exc becomes a code. Any other exception leaves Read and fails the test by
            // itself.
            return e.code_;
        }
        return 0;
    }

    int Cons() {
        int n = 0;
        model_.GetCons(&n);
        return n;
    }
    int Vars() {
        int n = 0;
        model_.GetVars(&n);
        return n;
    }
    // Expects the row to be an equality at rhs, with both bounds compared exactly. i is the
    // zero-based row, one less than the node number in the text.
    void ExpectRow(int i, double rhs) {
        TvoBoundKey key;
        double lo = 0, up = 0;
        model_.GetKeyConsI(i, &key);
        model_.GetLoConsI(i, &lo);
        model_.GetUpConsI(i, &up);
        EXPECT_EQ(key, TvoBndFx) << i;
        EXPECT_EQ(lo, rhs) << i;
        EXPECT_EQ(up, rhs) << i;
    }
    // Checks one column against its arc: bound key, lower bound, cost and the two matrix entries.
    // The upper bound is left to UpVar, because the return arc of a max flow problem has none.
    void ExpectArc(int j, TvoBoundKey key, double lo, double obj, int tail, int head) {
        TvoBoundKey k;
        double l = 0, c = 0;
        model_.GetKeyVarsI(j, &k);
        model_.GetLoVarsI(j, &l);
        model_.GetObjVarsI(j, &c);
        EXPECT_EQ(k, key) << j;
        EXPECT_EQ(l, lo) << j;
        EXPECT_EQ(c, obj) << j;
        int nz = 0, idx[2] = {-1, -1};
        double val[2] = {0, 0};
        model_.GetAVarsI(j, &nz, idx, val);
        // ASSERT leaves this helper only, so the calling test goes on. It keeps the checks below
        // from reading entries that were not filled in. Self-loops have no entries and must be
        // checked by their count instead.
        ASSERT_EQ(nz, 2) << j;
        // Either storage order; the tail carries -1 and the head +1.
        for (int e = 0; e < 2; ++e) EXPECT_EQ(val[e], idx[e] == tail ? -1.0 : 1.0) << j;
        // The sign loop takes any row other than tail for the head, so a wrong head row would pass
        // it; this line pins down both rows.
        EXPECT_TRUE((idx[0] == tail && idx[1] == head) || (idx[0] == head && idx[1] == tail)) << j;
    }
    double UpVar(int j) {
        double up = 0;
        model_.GetUpVarsI(j, &up);
        return up;
    }

    Model model_{nullptr};
    std::wstring log_;
    int nodes_ = 0;
    int arcs_ = 0;
    DimacsType type_ = DimacsTypeNone;
};

TEST_F(DimacsTest, MinCostFlowBuildsFixedRowsAndArcColumns) {
    // Leaving a node counts -1, so a supply of 5 at node 1 fixes row 0 at -5 and the demand at
    // node 2 fixes row 1 at 5. Node 3 has no node line and gets 0. In the last line the tag
    // touches its first number: "a2 3 1 7 -2.5" is tail 2, head 3, bounds 1 to 7, cost -2.5, and
    // the words after it are ignored.
    ASSERT_EQ(Read(L"c sample\n\np min 3 2\n  n 1 5\nn 2 -5\na 1 2 0 4 3\na2 3 1 7 -2.5   trailing words\n"),
              0);
    EXPECT_EQ(type_, DimacsTypeMinCostFlow);
    EXPECT_EQ(nodes_, 3);
    EXPECT_EQ(arcs_, 2);
    ASSERT_EQ(Cons(), 3);
    ASSERT_EQ(Vars(), 2);
    ExpectRow(0, -5.0);
    ExpectRow(1, 5.0);
    ExpectRow(2, 0.0);
    ExpectArc(0, TvoBndRa, 0.0, 3.0, 0, 1);
    EXPECT_EQ(UpVar(0), 4.0);
    ExpectArc(1, TvoBndRa, 1.0, -2.5, 1, 2);
    EXPECT_EQ(UpVar(1), 7.0);
    EXPECT_NE(log_.find(L"Reading min cost flow problem with 3 nodes and 2 arcs"), std::wstring::npos)
        << log_;
    EXPECT_NE(log_.find(L"Tarvo dimacs reader loaded 3 nodes and 2 arcs"), std::wstring::npos) << log_;
}

TEST_F(DimacsTest, MaxFlowAddsReturnArcFromDestinationToSource) {
    ASSERT_EQ(Read(L"p max 4 5\nn 1 s\nn 4 t\na 1 2 3\na 1 3 2\na 2 4 2\na 3 4 3\na 2 3 1\n"), 0);
    // The return arc is counted here, while the log lines below still give the 5 arcs of the text.
    EXPECT_EQ(arcs_, 6);
    ASSERT_EQ(Vars(), 6);
    for (int i = 0; i < 4; ++i) ExpectRow(i, 0.0);
    ExpectArc(0, TvoBndRa, 0.0, 0.0, 0, 1);
    EXPECT_EQ(UpVar(0), 3.0);
    // The return arc comes last, from row 3 back to row 0, with no upper bound. With all rows
    // fixed at 0 and a cost of -1 on this arc alone, minimising cost maximises the flow through
    // it: 5 units in this network, an objective of -5.
    ExpectArc(5, TvoBndLo, 0.0, -1.0, 3, 0);
    EXPECT_NE(log_.find(L"Reading max flow problem with 4 nodes and 5 arcs"), std::wstring::npos);
    EXPECT_NE(
        log_.find(
            L"Added a dummy arc when reformulating to min cost flow formulation i.e last arc is max flow"),
        std::wstring::npos);
    EXPECT_NE(log_.find(L"Tarvo dimacs reader loaded 4 nodes and 5 arcs"), std::wstring::npos);
}

TEST_F(DimacsTest, ShortestPathSendsOneUnitFromSourceToDestination) {
    // Arc lines carry only a length here, so the bounds 0 and 1 come from the reader. The source
    // row is fixed at -1 and the destination row at 1, which sends one unit along 1-2-3 at cost
    // 7.5 + 1.
    ASSERT_EQ(Read(L"p sp 3 2\nn 1 s\nn 3 t\na 1 2 7.5\na 2 3 1\n"), 0);
    ASSERT_EQ(Vars(), 2);
    ExpectArc(0, TvoBndRa, 0.0, 7.5, 0, 1);
    EXPECT_EQ(UpVar(0), 1.0);
    ExpectRow(0, -1.0);
    ExpectRow(1, 0.0);
    ExpectRow(2, 1.0);
    EXPECT_NE(log_.find(L"Reading shortest path problem with 3 nodes and 2 arcs"), std::wstring::npos);
}

TEST_F(DimacsTest, SecondProblemLineAndSelfLoopAreAccepted) {
    // The first problem line stands: type and counts stay those of "min 2 1", and no source or
    // destination is asked for as a max flow problem would.
    ASSERT_EQ(Read(L"p min 2 1\np max 9 9\na 2 2 0 1 1\n"), 0);
    EXPECT_EQ(type_, DimacsTypeMinCostFlow);
    ASSERT_EQ(Vars(), 1);
    int nz = -1;
    model_.GetANzVarsI(0, &nz);
    EXPECT_EQ(nz, 0);  // -1 and +1 in one row cancel
}

struct ArcTextCase {
    const wchar_t* line;  // an arc line of a minimum-cost network of 3 nodes
    double lo, up, obj;
    // -0.0 equals 0.0 in a comparison, so the sign of a zero cost needs a flag of its own.
    bool negativeZeroObj;
};

// Plain integer fields and the forms only a stream reads give the values a stream reads.
TEST_F(DimacsTest, ArcFieldsReadAsThroughAStream) {
    // Among the edge cases, "7x" gives 7 because number extraction stops at the x, leading zeros
    // do not make 01 another node than 1, and the 20-digit cost is beyond a signed 64-bit integer
    // yet must still arrive as the nearest double.
    const ArcTextCase cases[] = {
        {L"a 1 2 0 4 3", 0.0, 4.0, 3.0, false},
        {L"a 1 2 0 4 -3", 0.0, 4.0, -3.0, false},
        {L"a  1\t2\t0 4   7", 0.0, 4.0, 7.0, false},
        {L"a 1 2 0 4 7\r", 0.0, 4.0, 7.0, false},
        {L"a 1 2 0 4 7x", 0.0, 4.0, 7.0, false},
        {L"a 1 2 0 4 -0", 0.0, 4.0, -0.0, true},
        {L"a 1 2 0 4 2.5", 0.0, 4.0, 2.5, false},
        {L"a 1 2 0 4 1e3", 0.0, 4.0, 1000.0, false},
        {L"a 1 2 0 +4 5", 0.0, 4.0, 5.0, false},
        {L"a 1 2 0 4 123456789012345", 0.0, 4.0, 123456789012345.0, false},
        {L"a 1 2 0 4 12345678901234567891", 0.0, 4.0, 12345678901234567891.0, false},
        {L"a 01 002 3 9 1", 3.0, 9.0, 1.0, false},
    };
    for (const ArcTextCase& c : cases) {
        // The fixture's model serves every case; the checks for one variable and for index 0 need
        // it empty again.
        model_.Clear(false);
        ASSERT_EQ(Read(std::wstring(L"p min 3 1\n") + c.line + L"\n"), 0) << c.line;
        ASSERT_EQ(Vars(), 1) << c.line;
        ExpectArc(0, TvoBndRa, c.lo, c.obj, 0, 1);
        EXPECT_EQ(UpVar(0), c.up) << c.line;
        double obj = 1.0;
        model_.GetObjVarsI(0, &obj);
        if (obj == 0.0) {
            EXPECT_EQ(std::signbit(obj), c.negativeZeroObj) << c.line;
        }
    }
    // A field that does not fit an int fails as through a stream.
    model_.Clear(false);
    // 99999999999 is above the int maximum of 2147483647, so the whole line is refused.
    EXPECT_EQ(Read(L"p min 3 1\na 1 99999999999 0 4 3\n"), TvoRetReadNetFile);
}

// Arcs enter the model in buckets of 10000: every arc, loops included, in reading order; a line
// that fails leaves the arcs before it in the model.
TEST_F(DimacsTest, ArcsCrossingBucketsKeepTheirOrder) {
    // Two full buckets of 10000 and a last one of 5003, so both the full and the partly filled
    // hand-over are exercised.
    const int arcs = 25003;
    std::wstring text = L"p min 100 " + std::to_wstring(arcs) + L"\n";
    auto tailOf = [](int k) { return k % 100; };
    // For k = 10007, k % 1000 is 7 and head and tail are both 7, a loop; for k = 10008 the arc
    // runs from 8 to 9.
    auto headOf = [](int k) { return k % 1000 == 7 ? k % 100 : (k + 1) % 100; };  // some loops
    // The cost equals the arc's position, so an arc that is lost or moved shows up as a wrong cost
    // at its index.
    for (int k = 0; k < arcs; ++k)
        text += L"a " + std::to_wstring(tailOf(k) + 1) + L" " + std::to_wstring(headOf(k) + 1) + L" 0 " +
                std::to_wstring(k % 5 + 1) + L" " + std::to_wstring(k) + L"\n";
    ASSERT_EQ(Read(text), 0);
    ASSERT_EQ(Vars(), arcs);
    // Indices on both sides of each bucket limit, plus the last arc. None is a loop, as ExpectArc
    // needs two entries.
    for (int k : {0, 9999, 10000, 10001, 19999, 20000, arcs - 1}) {
        ExpectArc(k, TvoBndRa, 0.0, k, tailOf(k), headOf(k));
        EXPECT_EQ(UpVar(k), k % 5 + 1.0) << k;
    }
    // One loop from each bucket: 7, 10007 and 24007. Their entries cancel but the columns must
    // still hold their places.
    for (int k : {7, 10007, 25007 - 1000}) {
        int nz = -1;
        model_.GetANzVarsI(k, &nz);
        EXPECT_EQ(nz, 0) << k;
    }

    // The third arc line fails while the bucket holds just two arcs, so they reach the model only
    // if a partly filled bucket is handed over on failure too.
    Model failing(nullptr);
    std::wistringstream in(L"p min 3 3\na 1 2 0 1 1\na 2 3 0 1 1\na 1 x\n");
    Log& log = ModelPeer::GetTools(failing).GetLog();
    int code = 0;
    try {
        ReadDimacsFileEstimate(failing, log, in, nodes_, arcs_, type_);
        in.clear();
        in.seekg(0);
        ReadDimacsFile(failing, log, in, nodes_, arcs_, type_, false);
    } catch (const Exc& e) {
        code = e.code_;
    }
    EXPECT_EQ(code, TvoRetReadNetFile);
    int n = 0;
    failing.GetVars(&n);
    EXPECT_EQ(n, 2);
}

struct LayoutCase {
    const wchar_t* text;  // a network of 3 nodes whose one arc runs from node 1 to node 2 at cost 3
    // Row 0 is expected at minus this value: "n 1 2" fixes it at -2, also when the node line
    // follows the arcs.
    double supply;        // of node 1
};

// Blank lines, tabs and other white space before a tag, CRLF line ends and a text that ends
// without a line end, or right after a tag, read as any other layout.
TEST_F(DimacsTest, LineLayoutsReadAlike) {
    const LayoutCase cases[] = {
        {L"p min 3 1\na 1 2 0 4 3\n", 0.0},
        {L"p min 3 1\na 1 2 0 4 3", 0.0},
        {L"\n\n  \t\np min 3 1\n\n\na 1 2 0 4 3\n\n", 0.0},
        {L"\t p min 3 1\n\v\f\ta\t1\t2\t0\t4\t3\n", 0.0},
        {L"p min 3 1\r\nn 1 2\r\na 1 2 0 4 3\r\n", 2.0},
        {L"p min 3 1\na 1 2 0 4 3\nc", 0.0},
        {L"p min 3 1\na 1 2 0 4 3\nn 1 2 \t ", 2.0},
        {L"c\nc\np min 3 1\nc a comment\na 1 2 0 4 3\n   \t", 0.0},
    };
    for (const LayoutCase& c : cases) {
        model_.Clear(false);
        ASSERT_EQ(Read(c.text), 0) << c.text;
        ASSERT_EQ(Cons(), 3) << c.text;
        ASSERT_EQ(Vars(), 1) << c.text;
        ExpectArc(0, TvoBndRa, 0.0, 3.0, 0, 1);
        EXPECT_EQ(UpVar(0), 4.0) << c.text;
        ExpectRow(0, 0.0 - c.supply);
    }
}

// Hands out its text in the given pieces, one per underflow, and then throws.
class BreakingBuf : public std::wstreambuf {
public:
    explicit BreakingBuf(std::vector<std::wstring> pieces) : pieces_(std::move(pieces)) {}

protected:
    // Called when the current piece is used up. The get area points straight into the stored
    // string, so pieces_ must stay unchanged while reading, and each piece needs at least one
    // character since the first is returned without being consumed.
    int_type underflow() override {
        // Standard stream extraction catches an exception from its buffer and sets badbit, which
        // is how the reader can tell a break from the end of the text.
        if (next_ == pieces_.size()) throw std::runtime_error("broken");
        std::wstring& piece = pieces_[next_++];
        setg(&piece[0], &piece[0], &piece[0] + piece.size());
        return traits_type::to_int_type(piece[0]);
    }

private:
    std::vector<std::wstring> pieces_;
    std::size_t next_ = 0;
};

// A stream that breaks, whether before a line's tag, in the white space before it or inside a
// line, is a read error and not the end of the text; the arcs before it stay in the model.
TEST_F(DimacsTest, BrokenStreamIsAReadError) {
    const struct {
        std::vector<std::wstring> pieces;
        const wchar_t* line;
    } breaks[] = {
        {{L"a 1 2 0 4 3\n"}, L"Could not read the network text"},
        {{L"a 1 2 0 4 3\n", L"  \n\t"}, L"Could not read the network text"},
        // The line's rest up to the break is read as the whole line.
        {{L"a 1 2 0 4 3\n", L"a 2 3"}, L"Could not read arc line : a 2 3"},
        // A buffer that holds one character at a time.
        {{L"a", L" ", L"1", L" ", L"2", L" ", L"0", L" ", L"4", L" ", L"3", L"\n", L"\t", L"a", L" ", L"2",
          L" ", L"3"},
         L"Could not read arc line : a 2 3"},
    };
    for (const auto& b : breaks) {
        const std::vector<std::wstring>& pieces = b.pieces;
        Model model(nullptr);
        std::wstring log;
        model.SetLoggingCallbackW(&Collect, &log);
        Log& l = ModelPeer::GetTools(model).GetLog();
        // Set by hand as the estimate pass would have: that pass would use up the pieces, and this
        // buffer cannot seek back.
        int nodes = 3, arcs = 2;
        DimacsType type = DimacsTypeMinCostFlow;
        BreakingBuf buf(pieces);
        std::wistream in(&buf);
        int code = 0;
        try {
            ReadDimacsFile(model, l, in, nodes, arcs, type, false);
        } catch (const Exc& e) {
            code = e.code_;
        }
        EXPECT_EQ(code, TvoRetReadNetFile) << pieces.back();
        EXPECT_TRUE(in.bad()) << pieces.back();
        // The added line end makes the match reach the end of the logged line, so the echoed text
        // may hold nothing beyond what was read before the break.
        EXPECT_NE(log.find(std::wstring(b.line) + L"\n"), std::wstring::npos) << log;
        int n = 0;
        model.GetVars(&n);
        EXPECT_EQ(n, 1) << pieces.back();
    }
}

struct BadCase {
    const wchar_t* text;
    const wchar_t* line;
};

TEST_F(DimacsTest, MalformedNetworksFailWithTheirLine) {
    // Node indices in the messages are zero-based, so node 0 is reported as -1 and node 9 as 8. An
    // unknown tag is worded differently before and after the problem line, and tags are
    // case-sensitive. A max flow problem with 2147483647 arcs is refused, since with its return
    // arc the count would not fit an int.
    const BadCase cases[] = {
        {L"p min 3 1\na 0 2 0 1 1\n", L"Out of range node index : -1"},
        {L"p min 5 1\na 1 9 0 1 1\n", L"Out of range node index : 8"},
        {L"p min 3 0\nn 4 2\n", L"Out of range node index : 3"},
        {L"c none\n", L"Network missing problem type declaration"},
        {L"p mincost 3 2\n", L"Unkown problem type declaration : mincost"},
        {L"p min 3\n", L"Could not read problem type declaration line :  min 3"},
        {L"x 1\np min 3 2\n", L"Unknown line identifier : x"},
        {L"p min 3 2\nx 1\n", L"Unknown line tag  : x"},
        {L"P min 3 2\n", L"Unknown line identifier : P"},
        {L"p sp 3 1\nn 3 t\na 1 2 1\n", L"No source node"},
        {L"p max 3 1\nn 1 s\na 1 2 1\n", L"No destination node"},
        {L"p max 3 1\nn 0 s\n", L"Out of range source node index : -1"},
        {L"p max 3 1\nn 4 t\n", L"Out of range destination node index : 3"},
        {L"p max 3 1\nn 1 src\n", L"Unkown source or destination tag : src"},
        {L"p min -3 2\n", L"Invalid node or arc count in problem declaration : -3 2"},
        {L"p max 3 2147483647\n", L"Invalid node or arc count in problem declaration : 3 2147483647"},
        {L"p min 3 1\na 1 2 0 x 1\n", L"Could not read arc line : a 1 2 0 x 1"},
        {L"p min 3 1\nn 1\n", L"Could not read node line : n 1"},
        {L"p max 3 1\nn 1 s\nn 3 t\na 1 2\n", L"Could not read arc line : a 1 2"},
    };
    for (const BadCase& c : cases) {
        Model model(nullptr);
        std::wstring log;
        model.SetLoggingCallbackW(&Collect, &log);
        std::wistringstream in(c.text);
        Log& l = ModelPeer::GetTools(model).GetLog();
        int code = 0;
        // A case may fail in either pass, so one try block covers both.
        try {
            ReadDimacsFileEstimate(model, l, in, nodes_, arcs_, type_);
            in.clear();
            in.seekg(0);
            ReadDimacsFile(model, l, in, nodes_, arcs_, type_, false);
        } catch (const Exc& e) {
            code = e.code_;
        }
        EXPECT_EQ(code, TvoRetReadNetFile) << c.text;
        EXPECT_NE(log.find(std::wstring(c.line) + L"\n"), std::wstring::npos) << c.text << " / " << log;
    }
}

TEST_F(DimacsTest, DiscStorageKeepsArcsOutOfTheModel) {
    // Disc storage writes its bucket files under relative names, so the test moves to a fresh
    // directory and keeps the old one to return to.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // mkdtemp overwrites the X's in place, so this must be a writable array; afterwards it holds
    // the directory's name.
    char tmpl[] = "/tmp/tvo-dimacs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    ASSERT_EQ(chdir(tmpl), 0);

    // 25000 arcs make buckets of 10000, 10000 and 5000: files 0 to 2 and no file 3.
    std::wstring text = L"p min 100 25000\n";
    for (int k = 0; k < 25000; ++k)
        text +=
            L"a " + std::to_wstring(k % 100 + 1) + L" " + std::to_wstring((k + 1) % 100 + 1) + L" 0 1 1\n";
    ::testing::internal::CaptureStdout();
    const int code = Read(text, true);
    const std::string out = ::testing::internal::GetCapturedStdout();
    struct stat st;
    // The files are looked up before the directory is removed, and the results are checked
    // afterwards.
    const bool wrote2 = stat("bucket-2.txt", &st) == 0;
    const bool wrote3 = stat("bucket-3.txt", &st) == 0;

    // Going back and cleaning up come before the checks on the read: a failed ASSERT returns at
    // once and would leave the process in the temporary directory for the tests that follow.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(std::system((std::string("rm -rf '") + tmpl + "'").c_str()), 0);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Cons(), 100);
    // The rows are in the model, but the arcs exist only in the bucket files; the log line still
    // counts all 25000.
    EXPECT_EQ(Vars(), 0);
    EXPECT_EQ(out, "Write : bucket-0.txt\nWrite : bucket-1.txt\nWrite : bucket-2.txt\n");
    EXPECT_TRUE(wrote2);
    EXPECT_FALSE(wrote3);
    EXPECT_NE(log_.find(L"Tarvo dimacs reader loaded 100 nodes and 25000 arcs"), std::wstring::npos);
}

// The problem line's counts of every shipped network file are what the model receives.
TEST_F(DimacsTest, SharedNetworkFilesRead) {
    const std::string dir = datatest::DataPath("net");
    const char* names[] = {"netgen_8_08a.net.gz", "netgen_8_10a.net.gz", "netgen_8_14a.net.gz"};
    int found = 0;
    for (const char* name : names) {
        std::ifstream file(dir + "/" + name, std::ios::binary);
        // A file that is not there is passed over; the test is skipped only when none is found.
        if (!file) continue;
        ++found;
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        std::string packed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string plain;
        GzipDecompressString(packed, plain);
        Model model(nullptr);
        std::wstring log;
        model.SetLoggingCallbackW(&Collect, &log);
        // Widens byte by byte, which is right for the ASCII text of these files.
        std::wistringstream in(std::wstring(plain.begin(), plain.end()));
        Log& l = ModelPeer::GetTools(model).GetLog();
        int nodes = 0, arcs = 0;
        DimacsType type = DimacsTypeNone;
        ASSERT_NO_THROW(ReadDimacsFileEstimate(model, l, in, nodes, arcs, type)) << name;
        in.clear();
        in.seekg(0);
        ASSERT_NO_THROW(ReadDimacsFile(model, l, in, nodes, arcs, type, false)) << name;
        int m = 0, n = 0;
        model.GetCons(&m);
        model.GetVars(&n);
        EXPECT_EQ(type, DimacsTypeMinCostFlow) << name;
        EXPECT_EQ(m, nodes) << name;
        EXPECT_EQ(n, arcs) << name;
        // Without this, an empty read would pass the comparisons above as 0 equal to 0.
        EXPECT_GT(n, 0) << name;
    }
    if (found == 0) GTEST_SKIP() << "no network files in " << dir;
}

}  // namespace
}  // namespace tvo
