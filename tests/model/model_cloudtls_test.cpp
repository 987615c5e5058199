// The cloud client over TLS against a fake service with certificates made at test time: a
// trusted certificate for 127.0.0.1 works, through an https address or TvoPrmIntCloudUseHTTPS;
// an untrusted authority or a certificate for another host is refused before any HTTP byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <boost/filesystem.hpp>

#include "model/cloud_fakeservice.h"
#include "model/cloudhttp.h"
#include "model/model_testutil.h"
#include "tarvo.h"

namespace tvo {
namespace {

using cloudtest::FakeService;
using cloudtest::HttpReply;
using cloudtest::Occurrences;

// Each test that talks to a service starts a FakeService with one of the generated certificates,
// points the model at its address, calls TvoCloudQuery and then checks the return code, the log
// and the requests the service recorded. The certificates are made once for the suite, and dir_
// and ready_ tell SetUp whether to skip, fail or go on. SetUp also installs the authority the
// client trusts, which a test may replace before it queries. The key below is a recognisable text:
// it has to reach the service in the request and stay out of the log.
const char* const kTlsKey = "tls-sentinel-key";

// Runs a shell command in dir; true when it succeeded.
bool RunInCertDir(const std::string& dir, const std::string& command) {
    return std::system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// An authority (name.ca.pem, name.ca.key) and a server certificate it signs for host
// (name.pem, name.key), EC keys for speed.
bool MakeCertificates(const std::string& dir, const std::string& name, const std::string& host, bool ipHost) {
    // -nodes leaves the private keys unencrypted, so openssl does not stop to ask for a
    // passphrase.
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string san = ipHost ? "IP:" + host : "DNS:" + host;
    // The order matters: the last step signs the request with the authority's certificate and key,
    // so both must exist by then. The && chain stops at the first command that fails.
    return RunInCertDir(dir, "openssl req -x509 " + key + " -keyout " + name + ".ca.key -out " + name +
                                 ".ca.pem -days 2 -subj /CN=" + name + "-test-authority") &&
           RunInCertDir(dir, "openssl req " + key + " -keyout " + name + ".key -out " + name +
                                 ".csr -subj /CN=" + host) &&
           RunInCertDir(dir, "printf 'subjectAltName=" + san + "\\nbasicConstraints=CA:FALSE\\n' > " + name +
                                 ".ext") &&
           RunInCertDir(dir, "openssl x509 -req -in " + name + ".csr -CA " + name + ".ca.pem -CAkey " + name +
                                 ".ca.key -CAcreateserial -out " + name + ".pem -days 2 -extfile " + name +
                                 ".ext");
}

class CloudTlsTest : public ModelTest {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves dir_ empty, which SetUp takes as the sign to skip.
        if (std::system("openssl version >/dev/null 2>&1") != 0) return;
        // unique_path puts a random hex digit in place of each %, so test runs side by side get
        // separate directories.
        dir_ = (boost::filesystem::temp_directory_path() /
                boost::filesystem::unique_path("tvo-cloudtls-%%%%%%%%"))
                   .string();
        boost::filesystem::create_directories(dir_);
        ready_ = MakeCertificates(dir_, "good", "127.0.0.1", true) &&
                 MakeCertificates(dir_, "rogue", "127.0.0.1", true) &&
                 MakeCertificates(dir_, "elsewhere", "wrong.test", false);
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) boost::filesystem::remove_all(dir_);
    }

    void SetUp() override {
        // Both checks leave SetUp early, yet googletest still calls TearDown, so
        // ModelTest::TearDown also runs when ModelTest::SetUp did not.
        if (dir_.empty()) GTEST_SKIP() << "openssl is not installed: no certificates for the TLS tests";
        ASSERT_TRUE(ready_) << "making the test certificates failed in " << dir_;
        ModelTest::SetUp();
        ASSERT_EQ(TvoCloudSetApi(model_, kTlsKey), TvoRetOk);
        ASSERT_EQ(TvoCloudSetJobId(model_, 1), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 10), TvoRetOk);
        CloudSetTestCaFile(File("good.ca.pem"));
    }
    void TearDown() override {
        // The call takes no model, so the setting is undone separately from tearing the model
        // down.
        CloudSetTestCaFile("");
        ModelTest::TearDown();
    }

    static std::string File(const std::string& name) { return dir_ + "/" + name; }
    // The name selects the pair name.pem and name.key in dir_; the caller owns the service.
    std::unique_ptr<FakeService> Service(const std::string& name) {
        return std::unique_ptr<FakeService>(new FakeService(File(name + ".pem"), File(name + ".key")));
    }

    static std::string dir_;
    // Means something only when dir_ is set: false then says that a certificate step failed.
    static bool ready_;
};

std::string CloudTlsTest::dir_;
bool CloudTlsTest::ready_ = false;

TEST_F(CloudTlsTest, AnHttpsAddressTalksTlsWithATrustedCertificate) {
    const std::unique_ptr<FakeService> service = Service("good");
    service->Reply(HttpReply(200, "{\"ModelID\":1}"));
    // The scheme is in capitals on purpose: it has to be recognised whatever its case.
    ASSERT_EQ(TvoCloudSetHttp(model_, ("HTTPS://" + service->Address()).c_str()), TvoRetOk);
    ASSERT_EQ(TvoCloudQuery(model_, nullptr), TvoRetOk) << log_.c_str();
    const std::vector<std::string> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(requests[0].rfind("POST /api/Job/Status HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(Occurrences(requests[0], std::string("ApiKey ") + kTlsKey), 1);
    EXPECT_EQ(log_.find(L"tls-sentinel-key"), std::wstring::npos);
}

TEST_F(CloudTlsTest, TheHttpsParameterTurnsTlsOnForAnAddressWithoutScheme) {
    const std::unique_ptr<FakeService> service = Service("good");
    service->Reply(HttpReply(200, "{\"ModelID\":1}"));
    ASSERT_EQ(TvoCloudSetHttp(model_, service->Address().c_str()), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntCloudUseHTTPS, 1), TvoRetOk);
    ASSERT_EQ(TvoCloudQuery(model_, nullptr), TvoRetOk) << log_.c_str();
    EXPECT_EQ(service->Requests().size(), 1u);

    // Without the parameter the same address is plain HTTP, which the TLS service cannot read.
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntCloudUseHTTPS, 0), TvoRetOk);
    EXPECT_NE(TvoCloudQuery(model_, nullptr), TvoRetOk);
    // Requests keeps what came earlier, so a count still at 1 means the plain attempt was not
    // recorded as a request.
    EXPECT_EQ(service->Requests().size(), 1u);
}

TEST_F(CloudTlsTest, CertificatesThatDoNotCheckOutAreRefusedBeforeAnyRequestByte) {
    struct Case {
        const char* what;
        const char* service;
        bool testAuthority;
    };
    const Case cases[] = {
        {"untrusted authority", "rogue", true},
        {"certificate for another host", "elsewhere", true},
        {"test authority not installed", "good", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case uses the same certificate that the tests above accept and takes away the
        // authority behind it.
        CloudSetTestCaFile(c.testAuthority ? File("good.ca.pem") : "");
        const std::unique_ptr<FakeService> service = Service(c.service);
        // A client that went on in spite of the certificate would get this good answer, and the
        // return code check below would catch it.
        service->Reply(HttpReply(200, "{\"ModelID\":1}"));
        ASSERT_EQ(TvoCloudSetHttp(model_, ("https://" + service->Address()).c_str()), TvoRetOk);
        // Without this, the failure message of the case before could satisfy the Has check.
        log_.clear();
        EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPUnkown);
        EXPECT_TRUE(Has(L"Post Http failed ")) << log_.c_str();
        EXPECT_TRUE(service->Requests().empty());
        EXPECT_EQ(log_.find(L"tls-sentinel-key"), std::wstring::npos);
    }
}

TEST_F(CloudTlsTest, ATlsSetUpThatFailsIsANetworkErrorThatKeepsTheModel) {
    CloudSetTestCaFile(File("no-such-authority.pem"));
    // The address has no fake service behind it. A client that got as far as connecting would be
    // expected to log ConnectionRefused, so the absence of that word places the failure in the TLS
    // set-up.
    ASSERT_EQ(TvoCloudSetHttp(model_, "https://127.0.0.1:1"), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyVars(model_, 3), TvoRetOk);
    EXPECT_EQ(TvoCloudQuery(model_, nullptr), TvoRetHTTPUnkown);
    EXPECT_TRUE(Has(L"Post Http failed ")) << log_.c_str();
    EXPECT_FALSE(Has(L"ConnectionRefused")) << log_.c_str();
    int vars = 0;
    ASSERT_EQ(TvoGetVars(model_, &vars), TvoRetOk);
    EXPECT_EQ(vars, 3);
    EXPECT_FALSE(ModelPeer::CloudEmpty(M()));
}

}  // namespace
}  // namespace tvo
