// The cloud operations against a fake service on 127.0.0.1: the exact requests, the status and
// reply handling, refusals before any connection, bad replies that leave the model as it was, and
// the API key's hygiene.
#include <gtest/gtest.h>

#include <Poco/Net/ServerSocket.h>

#include <functional>
#include <string>
#include <vector>

#include "model/cloud_fakeservice.h"
#include "model/cloudhttp.h"
#include "model/model_testutil.h"
#include "read/filelayers.h"
#include "tarvo.h"
#include "tools/gzip.h"

namespace tvo {
namespace {

using cloudtest::BodyOf;
using cloudtest::FakeService;
using cloudtest::HeadOf;
using cloudtest::HttpReply;
using cloudtest::Occurrences;

// Runs upload, run, sync, query and optimize against FakeService, which is given its reply before
// the operation and hands back the raw requests afterwards. SetUp loads a small LP named abc and
// sets address and key, but no model id, job id or agents, so a test adds those its operation
// needs. Results are judged by return code, request text, log lines and, after a bad reply, by
// writing the model as MPS again. The time-out, reply cap and plug-in name are set outside the
// model, so TearDown puts them back.
const char* const kOpsLp =
    "Minimize\n obj: x + 2 y - z\nSubject To\n c1: x + y + z >= 1\n c2: x - y <= 3\nBounds\n 0 <= z <= "
    "4\nEnd\n";
// The blanks show that the key goes out as stored, and the odd spelling is easy to search for in a
// log.
const char* const kOpsKey = "k e y";

std::string GzipOf(const std::string& text) {
    std::string out;
    GzipCompressString(text, out);
    return out;
}

class CloudOpsTest : public ModelTest {
protected:
    void SetUp() override {
        // The base class has to run first, since it provides model_ for the calls below.
        ModelTest::SetUp();
        ASSERT_EQ(TvoReadStringProblem(model_, kOpsLp, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                       TvoProblemFormatLp),
                  TvoRetOk);
        // Set after the read, because the request bodies in the tests are compared with this exact
        // name.
        ASSERT_EQ(TvoSetNameProb(model_, "abc"), TvoRetOk);
        ASSERT_EQ(TvoCloudSetHttp(model_, service_.Address().c_str()), TvoRetOk);
        ASSERT_EQ(TvoCloudSetApi(model_, kOpsKey), TvoRetOk);
        // High enough for detail lines such as the response body. The log is emptied afterwards,
        // so lines written during set-up cannot satisfy a test's search.
        SetLogLevel(10);
        log_.clear();
    }
    void TearDown() override {
        // These three functions take no model, so a value left behind would reach later tests in
        // the same process. Zero and the empty name stand for the usual behaviour.
        CloudSetTestTimeoutMs(0);
        CloudSetTestReplyCap(0);
        CloudSetTestPluginFile("");
        ModelTest::TearDown();
    }

    void SetLogLevel(int level) { ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, level), TvoRetOk); }
    void SetInt(TvoParamInt param, int value) { ASSERT_EQ(TvoSetIntParam(model_, param, value), TvoRetOk); }
    int ModelId() {
        // A start value no test uses, so a getter that writes nothing is not mistaken for the
        // unset id -1.
        int id = -99;
        EXPECT_EQ(TvoCloudGetModelId(model_, &id), TvoRetOk);
        return id;
    }
    // The model as the fixed-MPS writer gives it, base64-encoded or plain.
    std::string WrittenMps(TvoEncodingType encoding) {
        long long len = 0;
        // Asks for the length first to size the buffer for the write below. The checks are EXPECT
        // because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(TvoGetWriteStringProblemLength(model_, &len, TvoCompressionTypeNone, encoding,
                                                 TvoProblemFormatMps),
                  TvoRetOk);
        std::string text(static_cast<std::size_t>(len), '\0');
        EXPECT_EQ(
            TvoWriteStringProblem(model_, &text[0], TvoCompressionTypeNone, encoding, TvoProblemFormatMps),
            TvoRetOk);
        // Cuts the text at its first NUL, so a terminator counted in the length does not end up in
        // comparisons.
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    // The one request the service received.
    std::string OnlyRequest() {
        const std::vector<std::string> requests = service_.Requests();
        EXPECT_EQ(requests.size(), 1u);
        // Without a request the result is an empty string, so the caller's checks fail instead of
        // reading past the end of the vector.
        return requests.empty() ? std::string() : requests[0];
    }
    // Compares the ends of lines, so whatever prefix the log puts in front is ignored while extra
    // text behind still counts: a line ending in "ModelID : 123" does not match "ModelID : 12".
    bool LogHasLine(const std::wstring& line) const {
        for (const std::wstring& l : Lines(log_))
            if (l.size() >= line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0)
                return true;
        return false;
    }

    // Constructed with the fixture, so its address is known when SetUp needs it. GoogleTest builds
    // a new fixture for every test, so requests and connection counts start from nothing.
    FakeService service_;
};

// ---- Refusals: no connection is made ----

TEST_F(CloudOpsTest, MissingSettingsAndIdsAreRefusedBeforeConnecting) {
    // prepare spoils one setting of a usable model, call runs the operation, and code and line are
    // the expected result and a piece of the log.
    struct Case {
        const char* what;
        std::function<void(TvoModel)> prepare;
        std::function<int(TvoModel)> call;
        int code;
        const wchar_t* line;
    };
    // Passed to the queries and checked after every case: a refused call must not touch it.
    TvoCloudStatus status = TvoCloudStatusOk;
    const auto upload = [](TvoModel m) { return TvoCloudUpload(m); };
    const auto run = [](TvoModel m) { return TvoCloudRun(m); };
    const auto sync = [](TvoModel m) { return TvoCloudSync(m); };
    const auto query = [&](TvoModel m) { return TvoCloudQuery(m, &status); };
    const auto noAddress = [](TvoModel m) { TvoCloudSetHttp(m, nullptr); };
    // The key is unset with an empty string and the address with null; both count as unset.
    const auto noKey = [](TvoModel m) { TvoCloudSetApi(m, ""); };
    // Gives the model all ids and an agent, so that in the cases using it the refusal has to come
    // from the address or the key.
    const auto withIds = [](TvoModel m) {
        TvoCloudSetModelId(m, 4);
        TvoCloudSetJobId(m, 3);
        TvoCloudAddAgent(m, 1);
    };
    // The lines are matched with their exact case: upload and query write "http address" and
    // "apikey", run and sync write "Http address" and "Apikey". The cases with an empty prepare
    // rely on a new model's id being -1.
    const std::vector<Case> cases = {
        {"upload, no address", noAddress, upload, TvoRetHTTPUnkown, L"http address of cloud server is unset"},
        {"query, no address", noAddress, query, TvoRetHTTPUnkown, L"http address of cloud server is unset"},
        {"run, no address", noAddress, run, TvoRetHTTPUnkown, L"Http address of cloud server is unset"},
        {"sync, no address", noAddress, sync, TvoRetHTTPUnkown, L"Http address of cloud server is unset"},
        {"upload, no key", noKey, upload, TvoRetHTTPUnkown, L"apikey for cloud server is unset"},
        {"sync, no key", noKey, sync, TvoRetHTTPUnkown, L"Apikey for cloud server is unset"},
        {"run, no model id", [](TvoModel) {}, run, TvoRetHTTPUnkown, L"ModelId for instance is unset"},
        {"sync, no model id", [](TvoModel) {}, sync, TvoRetHTTPUnkown, L"ModelId for instance is unset"},
        {"query, job id -1", [](TvoModel m) { TvoCloudSetModelId(m, 12); }, query, TvoRetHTTPUnkown,
         L"jobid for cloud server is unset"},
        {"run, no agents", [](TvoModel m) { TvoCloudSetModelId(m, 7); }, run, TvoRetCloudNoAgents,
         L"No agents available on server"},
        {"key with CR LF",
         [&](TvoModel m) {
             withIds(m);
             // The line break inside the key would end the Authorization field and turn the rest
             // into a header field of its own, so the key is refused for its control characters.
             TvoCloudSetApi(m, "key\r\nX-Injected: 1");
         },
         query, TvoRetHTTPUnkown, L"Apikey for cloud server holds a control character and is not sent"},
        {"address with a blank",
         [&](TvoModel m) {
             withIds(m);
             // The blank sits between host and port, where the check has to find it inside the
             // text, not just at its ends.
             TvoCloudSetHttp(m, "127.0.0.1 :80");
         },
         query, TvoRetHTTPUnkown, L"Http address of cloud server holds a blank or a control character"},
        {"plain HTTP to a remote host",
         [&](TvoModel m) {
             withIds(m);
             // The host is in a range reserved for documentation, so no real service would be
             // reached even if the refusal did not come.
             TvoCloudSetHttp(m, "192.0.2.1");
         },
         upload, TvoRetHTTPUnkown,
         L"Refusing to send the API key without TLS to a host that is not local; use an https address"},
        {"plain HTTP to a remote host, scheme given",
         [&](TvoModel m) {
             withIds(m);
             // The scheme is in capitals and a port and a path follow, so the test for a local
             // host cannot rest on a bare host name or on lower case.
             TvoCloudSetHttp(m, "HTTP://192.0.2.1:8080/api");
         },
         sync, TvoRetHTTPUnkown,
         L"Refusing to send the API key without TLS to a host that is not local; use an https address"},
        {"address the parser refuses",
         [&](TvoModel m) {
             withIds(m);
             // The port is above 65535, the largest there is.
             TvoCloudSetHttp(m, "http://127.0.0.1:99999");
         },
         run, TvoRetHTTPUnkown, L"Http address of cloud server is not a valid address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model per case keeps one case's settings out of the next. It starts with a valid
        // address and key, and prepare runs last so that it can override them.
        TvoModel fresh = nullptr;
        ASSERT_EQ(TvoMakeModel(nullptr, &fresh), TvoRetOk);
        std::wstring log;
        ModelPeer::GetTools(*ModelOf(fresh)).SetCallbackW(&ModelTest::Collect, &log);
        TvoSetIntParam(fresh, TvoPrmIntLogLevel, 2);
        TvoCloudSetHttp(fresh, service_.Address().c_str());
        TvoCloudSetApi(fresh, kOpsKey);
        c.prepare(fresh);
        EXPECT_EQ(c.call(fresh), c.code);
        EXPECT_NE(log.find(c.line), std::wstring::npos) << std::string(log.begin(), log.end());
        EXPECT_EQ(log.find(L"k e y"), std::wstring::npos);
        EXPECT_EQ(status, TvoCloudStatusOk);
        TvoFreeModel(nullptr, &fresh);
    }
    // Counted once over all cases: a single connection from any of them would show.
    EXPECT_EQ(service_.Connections(), 0);
}

TEST_F(CloudOpsTest, ARunWithoutAgentsFailsAfterTheInformationLines) {
    // An id but no agent, so the run gets past the id check, writes its information block and then
    // stops.
    ASSERT_EQ(TvoCloudSetModelId(model_, 7), TvoRetOk);
    SetLogLevel(1);
    EXPECT_EQ(TvoCloudRun(model_), TvoRetCloudNoAgents);
    const std::vector<std::wstring> lines = Lines(log_);
    // The entries are line endings, so the empty one matches any line and just holds its place.
    // The zeros are not the sizes of the model in memory, which has 2 constraints and 3 variables.
    const std::vector<std::wstring> expected = {L"CloudRun   : ",  L"",
                                                L"Model id   : 7", L"- Name     : ",
                                                L"- Cons     : 0", L"- vars     : 0",
                                                L"- Nz       : 0", L"No agents available on server"};
    // Stops the test here if lines are lacking, since the loop indexes by position. Further lines
    // after the expected ones are allowed.
    ASSERT_GE(lines.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const std::wstring& l = lines[k];
        EXPECT_TRUE(l.size() >= expected[k].size() &&
                    l.compare(l.size() - expected[k].size(), expected[k].size(), expected[k]) == 0)
            << "line " << k;
    }
    EXPECT_EQ(service_.Connections(), 0);
}

// ---- The requests on the wire ----

TEST_F(CloudOpsTest, UploadSendsTheModelAsBase64FixedMpsAndStoresTheReturnedId) {
    // The reply is handed over before the call, as the upload waits for it. A field in front of
    // the id shows that its position in the object does not matter.
    service_.Reply(HttpReply(200, "{\"Other\":[1,2],\"ModelID\":12}"));
    // Produced by the same writer the upload is expected to use, so the contents in the request
    // can be compared byte for byte.
    const std::string mps64 = WrittenMps(TvoEncodingTypeBase64);
    ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
    EXPECT_EQ(ModelId(), 12);
    EXPECT_TRUE(LogHasLine(L"ModelID : 12"));

    const std::string request = OnlyRequest();
    const std::string head = HeadOf(request);
    const std::string body = BodyOf(request);
    // Searching backwards from position 0 can match just at the start, so this is a starts-with
    // test. It is used the same way for the request lines below.
    EXPECT_EQ(head.rfind("POST /api/Model/Upload HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nHost: " + service_.Address() + "\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nAuthorization: ApiKey k e y\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    // The body goes out with a length and not in chunks, and without the gzip parameter no
    // compressed reply is asked for.
    EXPECT_EQ(head.find("Transfer-Encoding"), std::string::npos);
    EXPECT_EQ(head.find("Accept-Encoding"), std::string::npos);
    EXPECT_EQ(body,
              "{\"Name\":\"abc\",\"ModelFileContents\":\"" + mps64 + "\",\"ModelFileName\":\"abc.mps\"}");

    std::wstring decoded;
    // Base64Decode works on wide text, so the characters are widened one by one and narrowed again
    // afterwards; for the ASCII text of an MPS file nothing is lost.
    ASSERT_TRUE(Base64Decode(std::wstring(mps64.begin(), mps64.end()), decoded));
    const std::string plain = WrittenMps(TvoEncodingTypeNone);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain);
    EXPECT_NE(plain.find("ROWS"), std::string::npos);
}

TEST_F(CloudOpsTest, KeepModelUpdatesTheStoredModelAndNewModelUploadsAgain) {
    // With an id in place and the keep method chosen, the upload turns into a PUT that names the
    // stored model.
    ASSERT_EQ(TvoCloudSetModelId(model_, 5), TvoRetOk);
    SetInt(TvoPrmIntCloudModelMethod, TvoCloudMethodKeepModel);
    // The update's reply body is not read, so even one that is no JSON passes.
    service_.Reply(HttpReply(200, "not json at all", "text/plain"));
    ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
    EXPECT_EQ(ModelId(), 5);
    std::string request = OnlyRequest();
    EXPECT_EQ(request.rfind("PUT /api/Model/Update HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(BodyOf(request).rfind("{\"Name\":\"abc\",\"ModelID\":5,\"ModelFileContents\":\"", 0), 0u);

    SetInt(TvoPrmIntCloudModelMethod, TvoCloudMethodNewModel);
    service_.Reply(HttpReply(200, "{\"ModelID\":9}"));
    ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
    EXPECT_EQ(ModelId(), 9);
    // Takes the latest request, since OnlyRequest expects exactly one and this is the second.
    request = service_.Requests().back();
    EXPECT_EQ(request.rfind("POST /api/Model/Upload HTTP/1.1\r\n", 0), 0u);
    // The new upload leaves out the old id 5, and the id 9 from the reply then replaces it.
    EXPECT_EQ(BodyOf(request).find("ModelID"), std::string::npos);

    // Without a model id the upload is chosen whatever the method says.
    ASSERT_EQ(TvoCloudSetModelId(model_, -1), TvoRetOk);
    SetInt(TvoPrmIntCloudModelMethod, TvoCloudMethodKeepModel);
    // A negative id is taken from the reply as it stands; the upload checks that it is an integer,
    // not its sign.
    service_.Reply(HttpReply(200, "{\"ModelID\":-3}"));
    ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
    EXPECT_EQ(ModelId(), -3);
    EXPECT_EQ(service_.Requests().back().rfind("POST /api/Model/Upload", 0), 0u);
}

TEST_F(CloudOpsTest, AnEmptyProblemNameIsSentAsCloudProblem) {
    ASSERT_EQ(TvoSetNameProb(model_, ""), TvoRetOk);
    // The replacement name shows up twice in the body, as the problem's name and in front of the
    // .mps ending of the file name.
    service_.Reply(HttpReply(200, "{\"ModelID\":1}"));
    ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
    const std::string body = BodyOf(OnlyRequest());
    EXPECT_EQ(body.rfind("{\"Name\":\"cloud-problem\",\"ModelFileContents\":", 0), 0u) << body;
    EXPECT_NE(body.find("\"ModelFileName\":\"cloud-problem.mps\"}"), std::string::npos);
}

TEST_F(CloudOpsTest, RunSendsTheJobAndStoresTheRepliedModelIdOnly) {
    ASSERT_EQ(TvoCloudSetModelId(model_, 7), TvoRetOk);
    // Set in advance to show that the run leaves it alone: the reply holds a model id, which is
    // stored, while job id 4 stays.
    ASSERT_EQ(TvoCloudSetJobId(model_, 4), TvoRetOk);
    ASSERT_EQ(TvoCloudAddAgent(model_, 1), TvoRetOk);
    service_.Reply(HttpReply(200, "{\"ModelID\":9}"));
    ASSERT_EQ(TvoCloudRun(model_), TvoRetOk);
    const std::string request = OnlyRequest();
    EXPECT_EQ(request.rfind("POST /api/Model/Job/Create HTTP/1.1\r\n", 0), 0u);
    // The body carries neither the model id nor the agent. Both are still needed beforehand, as
    // the run is refused without them.
    EXPECT_EQ(BodyOf(request), "{\"Name\":\"abc\",\"Tasks\":{},\"Strategy\":\"SolveAll\"}");
    EXPECT_EQ(ModelId(), 9);
    int job = 0;
    ASSERT_EQ(TvoCloudGetJobId(model_, &job), TvoRetOk);
    EXPECT_EQ(job, 4);
    // The information block is written before the request and shows the old id 7; the id 9 is
    // logged once the reply has been read.
    EXPECT_TRUE(LogHasLine(L"Model id   : 7"));
    EXPECT_TRUE(LogHasLine(L"ModelID : 9"));
}

TEST_F(CloudOpsTest, SyncGetsTheStoredModelWithoutBodyOrGzipFields) {
    ASSERT_EQ(TvoCloudSetModelId(model_, 42), TvoRetOk);
    // Compression is on, yet a request without a body must not mention gzip at all, not even to
    // offer it for the reply.
    SetInt(TvoPrmIntCloudUseHTTPGzip, 1);
    // A 404 is enough here, since the test is about the request and the model is left as it is.
    service_.Reply(HttpReply(404, ""));
    EXPECT_EQ(TvoCloudSync(model_), TvoRetHTTP404);
    const std::string request = OnlyRequest();
    EXPECT_EQ(request.rfind("GET /api/Model/GetModelContentsById/42 HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nContent-Length: 0\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.find("gzip"), std::string::npos);
    EXPECT_EQ(request.find("Transfer-Encoding"), std::string::npos);
    EXPECT_TRUE(BodyOf(request).empty());
}

TEST_F(CloudOpsTest, QuerySendsTheModelIdAndLeavesTheStatusAlone) {
    // A query needs a job id, though the request carries the model id. With the job id set, even
    // the unset model id -1 is sent as it is.
    ASSERT_EQ(TvoCloudSetJobId(model_, 3), TvoRetOk);
    for (const int modelId : {12, -1}) {
        ASSERT_EQ(TvoCloudSetModelId(model_, modelId), TvoRetOk);
        service_.Reply(HttpReply(200, "{\"ModelID\":77,\"Status\":\"Done\"}"));
        TvoCloudStatus status = TvoCloudStatusInProgress;
        ASSERT_EQ(TvoCloudQuery(model_, &status), TvoRetOk);
        // The reply says "Done", but the caller's variable keeps its value. The replied id 77 is
        // not stored either.
        EXPECT_EQ(status, TvoCloudStatusInProgress);
        const std::string request = service_.Requests().back();
        EXPECT_EQ(request.rfind("POST /api/Job/Status HTTP/1.1\r\n", 0), 0u);
        EXPECT_EQ(BodyOf(request), "{\"ModelID\":" + std::to_string(modelId) + "}");
        EXPECT_EQ(ModelId(), modelId);
    }
}

// ---- Statuses, content types, gzip and network failures ----

TEST_F(CloudOpsTest, ReplyStatusesMapToCodes) {
    ASSERT_EQ(TvoCloudSetJobId(model_, 3), TvoRetOk);
    // 400, 401, 403 and 404 have codes of their own; 500 has none and falls to the general one.
    const std::vector<std::pair<int, int>> statuses = {{200, TvoRetOk},      {400, TvoRetHTTP400},
                                                       {401, TvoRetHTTP401}, {403, TvoRetHTTP403},
                                                       {404, TvoRetHTTP404}, {500, TvoRetHTTPUnkown}};
    for (const auto& s : statuses) {
        log_.clear();
        // Only a 200 reply's body is read: the others carry one that is no JSON.
        service_.Reply(HttpReply(s.first, s.first == 200 ? "{\"ModelID\":1}" : "<html>nope</html>"));
        // The status argument may be null for a query.
        EXPECT_EQ(TvoCloudQuery(model_, nullptr), s.second) << s.first;
        // Parsing the HTML of an error reply would leave this line in the log, so its absence
        // shows that the body was not parsed.
        EXPECT_FALSE(Has(L"JSON parsing error")) << s.first;
        EXPECT_EQ(Has(L"Response : 200 OK"), s.first == 200);
    }
}

TEST_F(CloudOpsTest, OnlyAJsonContentTypeIsRead) {
    ASSERT_EQ(TvoCloudSetJobId(model_, 3), TvoRetOk);
    // The body is valid JSON, so the refusal can come from the content type alone.
    service_.Reply(HttpReply(200, "{\"ModelID\":1}", "text/html"));
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPUnkown);
    EXPECT_TRUE(LogHasLine(L"Expected JSON format returned from server : text/html"));
    EXPECT_FALSE(Has(L"Response body : "));
    // A reply with an empty content type is refused like one with the wrong type, whereas the
    // charset parameter below does no harm.
    service_.Reply(HttpReply(200, "{\"ModelID\":1}", ""));
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPUnkown);
    service_.Reply(HttpReply(200, "{\"ModelID\":1}", "application/json; charset=utf-8"));
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetOk);
}

TEST_F(CloudOpsTest, GzipCompressesTheRequestAndDecodesTheReply) {
    SetInt(TvoPrmIntCloudUseHTTPGzip, 1);
    // The body really is compressed and the header says so; the id 3 can be read only after
    // decoding.
    service_.Reply(
        HttpReply(200, GzipOf("{\"ModelID\":3}"), "application/json", "Content-Encoding: gzip\r\n"));
    ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
    EXPECT_EQ(ModelId(), 3);
    EXPECT_TRUE(LogHasLine(L"Response Content-Encoding = gzip"));
    const std::string request = OnlyRequest();
    const std::string body = BodyOf(request);
    EXPECT_NE(request.find("\r\nAccept-Encoding: gzip\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nContent-Encoding: gzip\r\n"), std::string::npos);
    // The announced length is that of the compressed bytes that were sent, not of the JSON inside
    // them.
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    std::string json;
    // Unpacking the body shows that compression changed just the transport: the JSON starts as in
    // an upload without it.
    GzipDecompressString(body, json);
    EXPECT_EQ(json.rfind("{\"Name\":\"abc\",\"ModelFileContents\":\"", 0), 0u);
}

TEST_F(CloudOpsTest, ARefusedConnectionIsReportedAtEveryLogLevel) {
    unsigned short port = 0;
    {
        // Binding to port 0 lets the system pick a free port. The socket closes at the end of this
        // block, which leaves a port number that nobody listens on.
        Poco::Net::ServerSocket closed(Poco::Net::SocketAddress("127.0.0.1", 0));
        port = closed.address().port();
    }
    ASSERT_EQ(TvoCloudSetHttp(model_, ("http://127.0.0.1:" + std::to_string(port)).c_str()), TvoRetOk);
    ASSERT_EQ(TvoCloudSetJobId(model_, 3), TvoRetOk);
    // The lowest level used in these tests: a connection failure has to be reported even here.
    SetLogLevel(1);
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPUnkown);
    EXPECT_TRUE(Has(L"Post Http failed ConnectionRefusedException : Connection refused")) << log_.c_str();
}

TEST_F(CloudOpsTest, AMissingOrStaleHttpClientIsAConnectionFailureThatKeepsTheModel) {
    struct Case {
        const char* file;
        const wchar_t* reason;
    };
    // The first name is a library that cannot be loaded; the second is one refused because it does
    // not match this library. Both end in the same return code and differ in the logged reason.
    const Case cases[] = {
        {"libtarvo43_http_absent.so", L"could not be loaded"},
        {"libtvo_test_stale_http.so", L"does not match this library"},
    };
    SetLogLevel(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CloudSetTestPluginFile(c.file);
        log_.clear();
        EXPECT_EQ(TvoCloudUpload(model_), TvoRetHTTPUnkown);
        EXPECT_TRUE(Has(L"Post Http failed: The HTTP client ")) << log_.c_str();
        EXPECT_TRUE(Has(c.reason)) << log_.c_str();
        // Still the -1 of a new model, as no reply was read.
        EXPECT_EQ(ModelId(), -1);
    }
    EXPECT_EQ(service_.Connections(), 0);
    // The usual plug-in still loads after the failed attempts, and the model went out unchanged.
    CloudSetTestPluginFile("");
    service_.Reply(HttpReply(200, "{\"ModelID\":7}"));
    ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
    EXPECT_EQ(ModelId(), 7);
    // OnlyRequest also confirms that the failed attempts left no request behind at the service.
    EXPECT_NE(BodyOf(OnlyRequest()).find("\"Name\":\"abc\""), std::string::npos);
}

TEST_F(CloudOpsTest, ASilentServiceTimesOut) {
    // Short enough to keep the test quick; TearDown restores the usual limit.
    CloudSetTestTimeoutMs(300);
    ASSERT_EQ(TvoCloudSetJobId(model_, 3), TvoRetOk);
    service_.Reply(cloudtest::kSilentReply);
    // A time-out has its own code, unlike the refused connection, which gives the general one.
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPTimeout);
    EXPECT_TRUE(Has(L"Post Http failed : Timeout")) << log_.c_str();
}

// The time-out bounds the whole exchange: a reply that keeps coming, a byte at a time, does not
// keep the client waiting (the whole reply would take several seconds).
TEST_F(CloudOpsTest, ADribbledReplyTimesOut) {
    CloudSetTestTimeoutMs(300);
    ASSERT_EQ(TvoCloudSetJobId(model_, 3), TvoRetOk);
    // The reply behind the mark is complete and valid, so slowness is the one thing that can make
    // the query fail. A limit renewed with every byte received would not end this exchange in
    // time.
    service_.Reply(cloudtest::kDribbleMark + HttpReply(200, "{\"ModelID\":42}"));
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPTimeout);
    EXPECT_TRUE(Has(L"Post Http failed : Timeout")) << log_.c_str();
}

// Of the upload's own lines only the model id is written at level 1; the model writer still
// reports the model it writes and its time, at every level.
TEST_F(CloudOpsTest, AtLogLevelOneASuccessfulUploadWritesOnlyTheModelIdAndTheWritersLines) {
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        SetLogLevel(level);
        log_.clear();
        service_.Reply(HttpReply(200, "{\"ModelID\":12}"));
        ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
        // Level 2 adds the connection line and the announcement before the writer's lines.
        const std::vector<std::wstring> lines = Lines(log_);
        // Three lines at level 1 and five at level 2. The test has to stop here on any other
        // count, because the subtraction below is unsigned and would wrap with fewer than three
        // lines.
        ASSERT_EQ(lines.size(), level > 1 ? 5u : 3u) << log_.c_str();
        EXPECT_EQ(LogHasLine(L"Write problem to string"), level > 1) << log_.c_str();
        // Index of the writer's first line, counted from the end: 0 at level 1 and 2 at level 2.
        const std::size_t w = lines.size() - 3;
        // The 5 non-zeroes are three from c1 and two from c2.
        EXPECT_NE(lines[w].find(L"Writing MPS file 2 cons 3 vars 5 non zeroes"), std::wstring::npos);
        EXPECT_NE(lines[w + 1].find(L"Write time : "), std::wstring::npos);
        EXPECT_NE(lines[w + 2].find(L"ModelID : 12"), std::wstring::npos);
    }
}

// ---- Bad replies: 48, the model and its cloud settings as they were ----

TEST_F(CloudOpsTest, BadUploadRepliesFailAsNetworkErrorsAndKeepTheModel) {
    struct Case {
        const char* what;
        std::string reply;
        // The order matters, as the loop below searches onwards from the place of the previous
        // match.
        std::vector<std::wstring> lines;  // in this order, each at a line's end
    };
    const std::wstring parse = L"JSON parsing error in response TvoCloudUpdate()";
    const std::wstring unread = L"Error occured reading the JSON response from the server";
    const std::wstring number = L"Expected ModelID returned from server as a number";
    // This is the beginning of the text above it, so a plain search would confuse the two;
    // comparing line ends keeps them apart.
    const std::wstring missing = L"Expected ModelID returned from server";
    // 12.0 and 1e1 are whole in value but refused for their form, and 4294967296 is 2 to the 32nd,
    // which would become 0 if cut to 32 bits. An array is accepted as JSON and reported for its
    // missing id, while a bare number counts as a parsing error. The NUL case passes the length
    // 15, for 14 characters and the NUL, since the string would otherwise end before it.
    const std::vector<Case> cases = {
        {"fraction", HttpReply(200, "{\"ModelID\":12.5}"), {number, unread}},
        {"integral fraction", HttpReply(200, "{\"ModelID\":12.0}"), {number, unread}},
        {"exponent", HttpReply(200, "{\"ModelID\":1e1}"), {number, unread}},
        {"string", HttpReply(200, "{\"ModelID\":\"12\"}"), {number, unread}},
        {"beyond int", HttpReply(200, "{\"ModelID\":4294967296}"), {number, unread}},
        {"empty object", HttpReply(200, "{}"), {missing, unread}},
        {"array", HttpReply(200, "[{\"ModelID\":12}]"), {missing, unread}},
        {"bare number", HttpReply(200, "42"), {parse, unread}},
        {"not JSON", HttpReply(200, "<html>"), {parse, unread}},
        {"trailing text", HttpReply(200, "{\"ModelID\":12} x"), {parse, unread}},
        {"NUL byte", HttpReply(200, std::string("{\"ModelID\":12}\0", 15)), {parse, unread}},
        {"invalid UTF-8", HttpReply(200, "{\"ModelID\":12,\"x\":\"\xff\"}"), {parse, unread}},
        {"deep nesting",
         HttpReply(200, std::string(30000, '[') + std::string(30000, ']')),
         {missing, unread}},
        {"cut short",
         HttpReply(200, "{\"ModelID\":12}", "application/json", "", 500),
         {L"Response body ended before its announced length"}},
        {"announced over the cap",
         HttpReply(200, "{}", "application/json", "", 1LL << 40),
         {L"Response body is larger than the client accepts"}},
        {"streamed over the cap",
         HttpReply(200, std::string(200000, ' ') + "{}", "application/json", "", -2),
         {L"Response body is larger than the client accepts"}},
        {"not gzip",
         HttpReply(200, "{\"ModelID\":12}", "application/json", "Content-Encoding: gzip\r\n"),
         {L"Response body is not gzip data within the size the client accepts"}},
        {"gzip bomb",
         HttpReply(200, GzipOf(std::string(4 << 20, ' ')), "application/json", "Content-Encoding: gzip\r\n"),
         {L"Response body is not gzip data within the size the client accepts"}},
    };
    // The cap is 65536 bytes. The nested reply has 60000 and passes it, so its refusal comes from
    // the missing id. The streamed body has 200002 and goes over. The 4194304 blanks shrink far
    // below the cap when compressed and pass it during decoding, so the unpacked size has to be
    // limited too.
    CloudSetTestReplyCap(64 << 10);
    // Model id, job id and agent are set to values of their own, so that a lost or replaced
    // setting can be noticed after the bad replies.
    ASSERT_EQ(TvoCloudSetModelId(model_, 7), TvoRetOk);
    ASSERT_EQ(TvoCloudSetJobId(model_, 2), TvoRetOk);
    ASSERT_EQ(TvoCloudAddAgent(model_, 6), TvoRetOk);
    // The model's text before any bad reply; every case is compared with it, so damage done by one
    // case would show at once.
    const std::string before = WrittenMps(TvoEncodingTypeNone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        service_.Reply(c.reply);
        EXPECT_EQ(TvoCloudUpload(model_), TvoRetHTTPUnkown);
        const std::vector<std::wstring> lines = Lines(log_);
        // Carried over from one wanted line to the next, so a line that comes too early is not
        // found. Running off the end means the line is missing or out of order.
        std::size_t at = 0;
        for (const std::wstring& want : c.lines) {
            while (at < lines.size() &&
                   !(lines[at].size() >= want.size() &&
                     lines[at].compare(lines[at].size() - want.size(), want.size(), want) == 0))
                ++at;
            EXPECT_LT(at, lines.size()) << "missing in order: " << std::string(want.begin(), want.end());
        }
        // Clearing would be logged, so this also rules out that the model was emptied and then
        // filled again.
        EXPECT_FALSE(Has(L"Clear()"));
        EXPECT_EQ(ModelId(), 7);
        EXPECT_EQ(WrittenMps(TvoEncodingTypeNone), before);
    }
    int job = 0;
    ASSERT_EQ(TvoCloudGetJobId(model_, &job), TvoRetOk);
    EXPECT_EQ(job, 2);
    char address[64];
    ASSERT_EQ(TvoCloudGetHttp(model_, address), TvoRetOk);
    EXPECT_EQ(address, service_.Address());
    EXPECT_FALSE(ModelPeer::CloudEmpty(M()));
}

TEST_F(CloudOpsTest, SyncReadsTheStoredModelBackOrFailsOnABadOne) {
    const std::string original = WrittenMps(TvoEncodingTypeNone);
    // A real upload supplies both the id 42 for the sync and, through its request, the contents
    // that the service later returns.
    service_.Reply(HttpReply(200, "{\"ModelID\":42}"));
    ASSERT_EQ(TvoCloudUpload(model_), TvoRetOk);
    ASSERT_EQ(TvoCloudSetJobId(model_, 5), TvoRetOk);
    ASSERT_EQ(TvoCloudAddAgent(model_, 8), TvoRetOk);
    // Taken now, while there is exactly one request to look at.
    const std::string uploaded = BodyOf(OnlyRequest());
    // Cuts the body before the file name and closes the object again, which leaves the problem
    // name and the contents: a reply of the shape a sync reads.
    const std::string contents = uploaded.substr(0, uploaded.find(",\"ModelFileName\"")) + "}";

    // A different model in place, so the read visibly replaces it.
    ASSERT_EQ(TvoReadStringProblem(model_, "Minimize\n obj: q\nSubject To\n r: q >= 2\nEnd\n",
                                   TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatLp),
              TvoRetOk);
    // Gives the second model the same name, so the two MPS texts differ by their contents. The
    // check below makes sure that they do; otherwise the later comparisons would prove nothing.
    ASSERT_EQ(TvoSetNameProb(model_, "abc"), TvoRetOk);
    const std::string other = WrittenMps(TvoEncodingTypeNone);
    ASSERT_NE(other, original);

    // A number where a string is wanted, then a missing field, then an array: all three give the
    // general code, and the model in place stays.
    service_.Reply(HttpReply(200, "{\"ModelFileContents\":12}"));
    EXPECT_EQ(TvoCloudSync(model_), TvoRetHTTPUnkown);
    EXPECT_TRUE(LogHasLine(L"Expected ModelFileContents returned from server as a string"));
    EXPECT_TRUE(LogHasLine(L"Error occured reading the JSON response from the server"));
    EXPECT_EQ(WrittenMps(TvoEncodingTypeNone), other);
    service_.Reply(HttpReply(200, "{\"Name\":\"abc\"}"));
    EXPECT_EQ(TvoCloudSync(model_), TvoRetHTTPUnkown);
    EXPECT_TRUE(LogHasLine(L"Expected ModelFileContents returned from server"));
    service_.Reply(HttpReply(200, "[1]"));
    EXPECT_EQ(TvoCloudSync(model_), TvoRetHTTPUnkown);
    // An array is valid JSON, so it must not be reported as a parsing error.
    EXPECT_FALSE(Has(L"JSON parsing error in response TvoCloudSync()"));
    EXPECT_EQ(WrittenMps(TvoEncodingTypeNone), other);

    log_.clear();
    // A text that is not base64, and base64 of a text that is not MPS: the read's code, and the
    // model as it was.
    for (const char* text : {"###", "Uk9XUwogUSByCkVOREFUQQo="}) {
        SCOPED_TRACE(text);
        // Emptied for each text, so the line searched for below has to come from this pass.
        log_.clear();
        service_.Reply(HttpReply(200, std::string("{\"ModelFileContents\":\"") + text + "\"}"));
        // Here the code of the failed read comes through, not the general HTTP code of the cases
        // above.
        EXPECT_EQ(TvoCloudSync(model_), TvoRetReadMpsFile);
        EXPECT_TRUE(LogHasLine(L"Error occured reading the JSON response from the server"));
        EXPECT_EQ(WrittenMps(TvoEncodingTypeNone), other);
        EXPECT_EQ(ModelId(), 42);
    }

    service_.Reply(HttpReply(200, contents));
    ASSERT_EQ(TvoCloudSync(model_), TvoRetOk) << log_.c_str();
    // The name is set again before comparing, so that the two texts can differ by the model's
    // contents alone.
    ASSERT_EQ(TvoSetNameProb(model_, "abc"), TvoRetOk);
    EXPECT_EQ(WrittenMps(TvoEncodingTypeNone), original);
    EXPECT_EQ(service_.Requests().back().rfind("GET /api/Model/GetModelContentsById/42 ", 0), 0u);
    // The ids and the key outlast a read that replaced the whole problem, so a further operation
    // can follow without setting them again.
    EXPECT_EQ(ModelId(), 42);
    int job = 0;
    ASSERT_EQ(TvoCloudGetJobId(model_, &job), TvoRetOk);
    EXPECT_EQ(job, 5);
    char key[16];
    ASSERT_EQ(TvoCloudGetApi(model_, key), TvoRetOk);
    EXPECT_STREQ(key, kOpsKey);
}

TEST_F(CloudOpsTest, QueryWithoutModelIdInTheReplyWritesOnlyTheReadingLine) {
    ASSERT_EQ(TvoCloudSetJobId(model_, 3), TvoRetOk);
    // Valid JSON without the id. An upload would also write an "Expected ModelID" line here; a
    // query writes just the general reading line.
    service_.Reply(HttpReply(200, "{\"Status\":1}"));
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPUnkown);
    EXPECT_TRUE(LogHasLine(L"Error occured reading the JSON response from the server"));
    EXPECT_FALSE(Has(L"Expected ModelID"));
    service_.Reply(HttpReply(200, "nope"));
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPUnkown);
    // The parsing line names the operation, so the same bad reply can be told apart by its caller.
    EXPECT_TRUE(LogHasLine(L"JSON parsing error in response TvoCloudQuery()"));
}

TEST_F(CloudOpsTest, OptimizeUploadsThenRunsAndStopsAtAFailedUpload) {
    // Needed by the second half: without an agent the run would be refused before sending its
    // request.
    ASSERT_EQ(TvoCloudAddAgent(model_, 1), TvoRetOk);
    // Two replies wait in order: the upload takes 20 and the run takes 21, which is why 21 is the
    // id left at the end.
    service_.Reply(HttpReply(200, "{\"ModelID\":20}"));
    service_.Reply(HttpReply(200, "{\"ModelID\":21}"));
    ASSERT_EQ(TvoCloudOptimize(model_), TvoRetOk);
    std::vector<std::string> requests = service_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("POST /api/Model/Upload ", 0), 0u);
    EXPECT_EQ(requests[1].rfind("POST /api/Model/Job/Create ", 0), 0u);
    EXPECT_EQ(ModelId(), 21);

    // One reply is enough, as the run must not start after a failed upload. The total goes from 2
    // requests to 3, not 4.
    service_.Reply(HttpReply(403, ""));
    EXPECT_EQ(TvoCloudOptimize(model_), TvoRetHTTP403);
    EXPECT_EQ(service_.Requests().size(), 3u);
}

// ---- The key appears once per request on the wire and never in the log ----

TEST_F(CloudOpsTest, TheKeyIsInNoLogLineAndOnceInEveryRequest) {
    // A text that occurs in no reply or message of this test, so any match has to be the key
    // itself.
    const std::string sentinel = "S3NT1NEL-key-0042";
    ASSERT_EQ(TvoCloudSetApi(model_, sentinel.c_str()), TvoRetOk);
    // More detailed than the level from SetUp, to give the log as many chances as possible to show
    // the key.
    SetLogLevel(15);
    ASSERT_EQ(TvoCloudAddAgent(model_, 1), TvoRetOk);
    ASSERT_EQ(TvoCloudSetJobId(model_, 1), TvoRetOk);
    // The order matters: the first upload brings the model id 4 that the runs and syncs need, and
    // the second upload's unusable reply leaves it in place. Good replies, error statuses and
    // unreadable bodies are mixed, so different reporting paths write to the log.
    const std::vector<std::pair<std::string, std::function<int()>>> steps = {
        {HttpReply(200, "{\"ModelID\":4}"), [&] { return TvoCloudUpload(model_); }},
        {HttpReply(200, "{\"ModelID\":\"x\"}"), [&] { return TvoCloudUpload(model_); }},
        {HttpReply(200, "{\"ModelID\":4}"), [&] { return TvoCloudRun(model_); }},
        {HttpReply(401, "who?"), [&] { return TvoCloudRun(model_); }},
        {HttpReply(200, "{\"ModelID\":4}"), [&] { return TvoCloudQuery(model_, nullptr); }},
        {HttpReply(200, "{\"ModelFileContents\":\"@@\"}"), [&] { return TvoCloudSync(model_); }},
        {HttpReply(500, "boom", "text/html"), [&] { return TvoCloudSync(model_); }},
        {HttpReply(200, "[]"), [&] { return TvoCloudQuery(model_, nullptr); }},
    };
    for (const auto& step : steps) {
        service_.Reply(step.first);
        // The result is ignored on purpose, since several of these steps are meant to fail; the
        // log and the requests are what counts.
        step.second();
    }
    // Failures before connecting name neither the key.
    ASSERT_EQ(TvoCloudSetHttp(model_, "http://192.0.2.1/"), TvoRetOk);
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPUnkown);

    const std::vector<std::string> requests = service_.Requests();
    ASSERT_EQ(requests.size(), steps.size());
    // Exactly once: the key is needed for authorisation and must not be repeated elsewhere in the
    // header or the body.
    for (const std::string& request : requests) EXPECT_EQ(Occurrences(request, sentinel), 1) << request;
    EXPECT_EQ(log_.find(std::wstring(sentinel.begin(), sentinel.end())), std::wstring::npos);
    // Shows that the log really holds the detailed lines, so the key's absence does not come from
    // an empty log.
    EXPECT_TRUE(Has(L"Response body : "));
}

}  // namespace
}  // namespace tvo
