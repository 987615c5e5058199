// Cloud settings kept by the model: address, key, ids and agents through the exported functions,
// their life cycle under Clear and reading, and the family's functions that answer from nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/model_testutil.h"
#include "tarvo.h"

namespace tvo {
namespace {

// Calls the exported cloud functions on the fixture's model and checks return codes, output
// arguments and log lines, without setting up any service. Outputs are preloaded with marker
// values, so a test can tell a written result from an argument left alone. Tests that count log
// lines clear the log between steps. The LP text is a small problem for the test that reads one
// while settings are in place.
const char* const kCloudStateLp = "Minimize\n obj: x + y\nSubject To\n c1: x + y >= 1\nEnd\n";

// The model and the log helpers come from ModelTest; this class just gives the tests a suite of
// their own.
class CloudStateTest : public ModelTest {};

TEST_F(CloudStateTest, ANewModelHasNoSettingsAndNoAgents) {
    // Starts at 0, so a getter that wrote nothing would not pass for the unset value -1.
    int id = 0;
    ASSERT_EQ(TvoCloudGetModelId(model_, &id), TvoRetOk);
    EXPECT_EQ(id, -1);
    ASSERT_EQ(TvoCloudGetJobId(model_, &id), TvoRetOk);
    EXPECT_EQ(id, -1);
    char text[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(TvoCloudGetHttp(model_, text), TvoRetOk);
    EXPECT_EQ(text[0], '\0');
    // The empty text costs one terminator and the rest of the buffer keeps its marker, so a caller
    // needs room for a single character here.
    EXPECT_EQ(text[1], 'x');
    ASSERT_EQ(TvoCloudPrintClientAgents(model_), TvoRetOk);
    EXPECT_TRUE(Has(L"No agents in client agents list"));
    // With no agents of its own the model stops at the first message and does not go on to the
    // server list.
    EXPECT_FALSE(Has(L"No agents available to the server"));
}

TEST_F(CloudStateTest, SettersStoreTextAsGivenAndNullUnsets) {
    ASSERT_EQ(TvoCloudSetHttp(model_, "https://example.test:8443/x"), TvoRetOk);
    ASSERT_EQ(TvoCloudSetApi(model_, "a key with blanks"), TvoRetOk);
    char text[64];
    ASSERT_EQ(TvoCloudGetHttp(model_, text), TvoRetOk);
    EXPECT_STREQ(text, "https://example.test:8443/x");
    ASSERT_EQ(TvoCloudGetApi(model_, text), TvoRetOk);
    EXPECT_STREQ(text, "a key with blanks");
    ASSERT_EQ(TvoCloudSetHttp(model_, nullptr), TvoRetOk);
    // Null is passed once through a narrow setter and once through a wide one; both texts then
    // read back as empty strings.
    ASSERT_EQ(TvoCloudSetApiW(model_, nullptr), TvoRetOk);
    ASSERT_EQ(TvoCloudGetHttp(model_, text), TvoRetOk);
    EXPECT_STREQ(text, "");
    ASSERT_EQ(TvoCloudGetApi(model_, text), TvoRetOk);
    EXPECT_STREQ(text, "");
    // A negative id other than -1 is stored as given.
    ASSERT_EQ(TvoCloudSetModelId(model_, -7), TvoRetOk);
    int id = 0;
    ASSERT_EQ(TvoCloudGetModelId(model_, &id), TvoRetOk);
    EXPECT_EQ(id, -7);
}

TEST_F(CloudStateTest, WideTextRoundTripsAndConversionFailuresChangeNothing) {
    // Covers the UTF-8 lengths of one to four bytes: the letters and blanks take one, then come
    // characters of two, three and four. The whole key needs 13 bytes and a terminator.
    const std::wstring key = L"k\u00e9y \u20ac \U0001F600";
    ASSERT_EQ(TvoCloudSetApiW(model_, key.c_str()), TvoRetOk);
    wchar_t wide[32];
    ASSERT_EQ(TvoCloudGetApiW(model_, wide), TvoRetOk);
    EXPECT_EQ(std::wstring(wide), key);
    char utf8[32];
    ASSERT_EQ(TvoCloudGetApi(model_, utf8), TvoRetOk);
    EXPECT_STREQ(utf8, "k\xc3\xa9y \xe2\x82\xac \xf0\x9f\x98\x80");

    // A lone surrogate has no UTF-8 form: refused, the stored key stays.
    const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
    EXPECT_EQ(TvoCloudSetApiW(model_, bad), TvoRetUtf8Conversion);
    ASSERT_EQ(TvoCloudGetApiW(model_, wide), TvoRetOk);
    EXPECT_EQ(std::wstring(wide), key);

    // Stored bytes that are not UTF-8: the wide getter refuses and writes nothing.
    ASSERT_EQ(TvoCloudSetHttp(model_, "host\xff"), TvoRetOk);
    wide[0] = L'z';
    EXPECT_EQ(TvoCloudGetHttpW(model_, wide), TvoRetUtf8Conversion);
    EXPECT_EQ(wide[0], L'z');
}

TEST_F(CloudStateTest, AgentsFormASortedSetPrintedAgainstAnEmptyServerList) {
    for (const int agent : {5, 2, 5}) ASSERT_EQ(TvoCloudAddAgent(model_, agent), TvoRetOk);
    // Deleting an agent that is not in the set is no error.
    EXPECT_EQ(TvoCloudDelAgent(model_, 99), TvoRetOk);
    ASSERT_EQ(TvoCloudPrintClientAgents(model_), TvoRetOk);
    const std::vector<std::wstring> lines = Lines(log_);
    // Three lines: one for the empty server list, then agents 2 and 5. The second 5 was merged and
    // the order is ascending, not that of insertion.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(L"No agents available to the server"), std::wstring::npos);
    EXPECT_NE(lines[1].find(L"Agent id 2 not found on server"), std::wstring::npos);
    EXPECT_NE(lines[2].find(L"Agent id 5 not found on server"), std::wstring::npos);

    log_.clear();
    ASSERT_EQ(TvoCloudDelAgent(model_, 2), TvoRetOk);
    ASSERT_EQ(TvoCloudPrintClientAgents(model_), TvoRetOk);
    // Agent 5 is the one left, so its line is the single match.
    EXPECT_EQ(Count(L"not found on server"), 1);
    log_.clear();
    ASSERT_EQ(TvoCloudDelAgentsAll(model_), TvoRetOk);
    ASSERT_EQ(TvoCloudPrintClientAgents(model_), TvoRetOk);
    EXPECT_TRUE(Has(L"No agents in client agents list"));
}

TEST_F(CloudStateTest, ClearResetsTheSettingsAndReadingAProblemKeepsThem) {
    // Puts settings in place directly, among them the job id 8 checked below. Reading a problem
    // leaves them alone and TvoClear drops them.
    ModelPeer::SetCloud(M());
    ASSERT_EQ(TvoReadStringProblem(model_, kCloudStateLp, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                   TvoProblemFormatLp),
              TvoRetOk);
    EXPECT_FALSE(ModelPeer::CloudEmpty(M()));
    int id = 0;
    ASSERT_EQ(TvoCloudGetJobId(model_, &id), TvoRetOk);
    EXPECT_EQ(id, 8);
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    EXPECT_TRUE(ModelPeer::CloudEmpty(M()));
}

TEST_F(CloudStateTest, ListingsAnswerFromNothing) {
    int num = 3;
    ASSERT_EQ(TvoCloudGetAgents(model_, &num), TvoRetOk);
    EXPECT_EQ(num, 0);
    num = 3;
    ASSERT_EQ(TvoCloudGetModels(model_, &num), TvoRetOk);
    EXPECT_EQ(num, 0);
    num = 3;
    ASSERT_EQ(TvoCloudGetJobs(model_, &num), TvoRetOk);
    EXPECT_EQ(num, 0);
    // Unlike the counts above, the length is not written, so 17 has to survive both variants.
    long long len = 17;
    ASSERT_EQ(TvoCloudGetLogLength(model_, &len), TvoRetOk);
    ASSERT_EQ(TvoCloudGetLogLengthW(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 17);
    wchar_t wide[4] = {L'a', L'b', L'c', L'd'};
    ASSERT_EQ(TvoCloudGetLogW(model_, wide), TvoRetOk);
    EXPECT_EQ(wide[0], L'\0');
    EXPECT_EQ(wide[1], L'b');

    // The stored-model information is not asked of the service: outputs stay, the wide name is
    // empty whatever passed through the conversion buffers before.
    char name[8] = "nm";
    int cons = 4, vars = 5;
    long long nz = 6;
    ASSERT_EQ(TvoSetNameProb(model_, "a long problem name"), TvoRetOk);
    ASSERT_EQ(TvoCloudGetModelInfo(model_, 1, name, &cons, &vars, &nz), TvoRetOk);
    EXPECT_STREQ(name, "nm");
    EXPECT_EQ(cons, 4);
    wide[0] = L'q';
    ASSERT_EQ(TvoCloudGetModelInfoW(model_, 1, wide, &cons, &vars, &nz), TvoRetOk);
    EXPECT_EQ(wide[0], L'\0');
    EXPECT_EQ(vars, 5);
    EXPECT_EQ(nz, 6);
    // One null output among valid ones is enough for a refusal.
    EXPECT_EQ(TvoCloudGetModelInfo(model_, 1, name, &cons, nullptr, &nz), TvoRetNullPtr);
    EXPECT_EQ(TvoCloudGetHttp(model_, nullptr), TvoRetNullPtr);

    log_.clear();
    ASSERT_EQ(TvoCloudPrintJobs(model_), TvoRetOk);
    ASSERT_EQ(TvoCloudPrintModels(model_), TvoRetOk);
    // The job listing and the model listing write the same sentence, hence two matches.
    EXPECT_EQ(Count(L"No models on the server"), 2);
    ASSERT_EQ(TvoCloudPrintServerAgents(model_), TvoRetOk);
    EXPECT_TRUE(Has(L"No agents available to the server"));
}

TEST_F(CloudStateTest, FunctionsWithoutEffectAreNotSupported) {
    int ids[1] = {0};
    long long ram[1] = {0};
    char names[1] = {0};
    // The calls are stored rather than made at once, so they run after the settings are in place.
    // A refusal then cannot come from an unset address or key.
    const std::vector<std::function<int()>> calls = {
        [&] { return TvoCloudGetAgentList(model_, ids, ids, ids, ram, ids, ids, names); },
        [&] { return TvoCloudGetModelList(model_, ids); },
        [&] { return TvoCloudGetJobList(model_, ids); },
        [&] { return TvoCloudDelJob(model_, 1); },
        [&] { return TvoCloudDelModel(model_, 1); },
        [&] { return TvoCloudSyncSol(model_); },
        [&] { return TvoCloudStop(model_); },
        [&] { return TvoCloudPrintLog(model_); },
    };
    ModelPeer::SetCloud(M());
    for (std::size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k](), TvoRetUnSupport) << "call " << k;
    EXPECT_FALSE(ModelPeer::CloudEmpty(M()));
}

}  // namespace
}  // namespace tvo
