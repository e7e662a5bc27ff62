/*
 * Exercises the HTTP client end to end against a local test server whose paths choose the reply,
 * such as /status/404 or /bytes/100000. The test server lives for the whole suite, while each test
 * gets a fresh system with one plain http server object. fFetch() starts a request and blocks
 * until it has ended, so results can be read at once; it does not tick the system, so tests that
 * look at dev variables do that themselves. Dev variables, the certificate file and the timeout
 * outlive a test, so the latter two are set back after a change.
 */
#include "engine/web/tHttpSystem.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/json/tJsonReader.hpp"
#include "support/TestServer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
class tHttpSystemTest : public ::testing::Test
{
protected:
    // One test server, plain and secure on 127.0.0.1; requests trust the test authority.
    static void SetUpTestSuite()
    {
        sServer = new TestSupport::tTestServer({.mHttpsHosts = {"127.0.0.1"}, .mHttpHosts = {"127.0.0.1"}});
        Platform::fSetInetCertificateFile(TestSupport::tTestCertificates::fGet().fAuthorityFile());
    }

    static void TearDownTestSuite()
    {
        Platform::fSetInetCertificateFile("");
        delete sServer;
    }

    void SetUp() override
    {
        ASSERT_TRUE(sServer->fRunning());
        mSystem.fInit("Quorvel GameApp (pcdx11)");
        ASSERT_EQ(mSystem.mInitialised, 1u);
        mServer = mSystem.fFindOrAddServer(tStringPtr(fPlainUrl()));
        ASSERT_TRUE(mServer);
    }

    static std::string fPlainUrl() { return sServer->fUrl("http", "127.0.0.1"); }

    // Starts a request and waits for its end.
    static tRefCounterPtr<tHttpRequest> fFetch(tHttpServer& server, const char* path,
                                               const char* verb = "GET", const char* headers = nullptr,
                                               const std::string& body = "", u32 bufferSize = 0)
    {
        // An empty body has a length of 0, which fCreateRequest() treats as no body at all.
        tRefCounterPtr<tHttpRequest> request =
            server.fCreateRequest(tStringPtr(verb), tStringPtr(path), headers, body.data(),
                                  static_cast<u32>(body.size()), bufferSize);
        if (request)
        {
            request->fWait();
        }
        return request;
    }

    tRefCounterPtr<tHttpRequest> fFetch(const char* path) { return fFetch(*mServer, path); }

    // Takes fContentLength() bytes, so it fits only replies whose body arrived whole; after a
    // cut-off read fBodySize() is the count to use.
    static std::string fBody(const tHttpRequest& request)
    {
        return std::string(reinterpret_cast<const char*>(request.fBuffer()), request.fContentLength());
    }

    static TestSupport::tTestServer* sServer;

    // Declared before mServer, so at the end of a test mServer lets go of its reference before the
    // system shuts down.
    tHttpSystem mSystem;
    tRefCounterPtr<tHttpServer> mServer;
};

TestSupport::tTestServer* tHttpSystemTest::sServer = nullptr;

TEST_F(tHttpSystemTest, OneServerPerUrl)
{
    EXPECT_EQ(mSystem.fFindOrAddServer(tStringPtr(fPlainUrl())), mServer);
    EXPECT_EQ(mServer->mHost.fView(), "127.0.0.1");
    EXPECT_EQ(mServer->mSecure, 0u);
    // The scheme is matched without regard to case, and https without a port gives 443.
    const tRefCounterPtr<tHttpServer> secure =
        mSystem.fFindOrAddServer(tStringPtr("HTTPS://example.com/api"));
    ASSERT_TRUE(secure);
    EXPECT_EQ(secure->mPort, 443u);
    EXPECT_EQ(secure->mSecure, 1u);
    // In order: empty, another scheme, no scheme, a port that is no number, and no host. None may
    // leave an entry in the list.
    for (const char* url : {"", "ftp://example.com/", "example.com", "http://h:x/", "http://"})
    {
        EXPECT_FALSE(mSystem.fFindOrAddServer(tStringPtr(url))) << url;
    }
    EXPECT_EQ(mSystem.mServers.fCount(), 2u);
}

// 100000 bytes do not fit the default 16384, and the buffer grows to exactly the announced length,
// not to a rounded size.
TEST_F(tHttpSystemTest, LargeBodyGrowsTheBufferAndArrivesWhole)
{
    EXPECT_EQ(tHttpRequest(0).fBufferSize(), 16384u);
    const tRefCounterPtr<tHttpRequest> request = fFetch("/bytes/100000");
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->fSucceeded());
    EXPECT_EQ(request->mStatus, 200u);
    EXPECT_EQ(request->fContentLength(), 100000u);
    EXPECT_EQ(request->fBufferSize(), 100000u);
    EXPECT_EQ(request->mReceived, 100000u);
    // Byte i of the reply is i % 251. As 251 does not divide 16384, a chunk written at a wrong
    // offset shows up: byte 16384 has to be 69, not 0. Counting the mismatches gives one failure
    // instead of up to 100000.
    u32 wrong = 0;
    for (u32 i = 0; i < 100000; ++i)
    {
        wrong += request->fBuffer()[i] != static_cast<u8>(i % 251);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(tHttpSystemTest, FailingStatusFilesItsVariableOnTheOwnersTick)
{
    const char* const name = "GameClient_Http_ClientErrors_NotFound";
    // Filed for the life of the process: a repeated run of the test finds the first run's.
    const tDevVarBase* const filedBefore = tDevMenu::fInstance().fFindVariable(name);
    const tRefCounterPtr<tHttpRequest> request = fFetch("/status/404");
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->fFailed());
    EXPECT_EQ(request->mStatus, 404u);
    EXPECT_EQ(tDevMenu::fInstance().fFindVariable(name), filedBefore)
        << "the downloader thread files nothing";
    EXPECT_EQ(mServer->mRequests.fCount(), 1u);

    mSystem.fTick();
    EXPECT_EQ(mServer->mRequests.fCount(), 0u);
    tDevVarBase* variable = tDevMenu::fInstance().fFindVariable(name);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable, &fHttpStatusErrorVariable(404));
    EXPECT_EQ(static_cast<tDevVarEnum*>(variable)->mValue, 2u) << "Warning";

    // A second failure with the same status has to find the variable already made; a new one would
    // have another address.
    ASSERT_TRUE(fFetch("/status/404")->fFailed());
    mSystem.fTick();
    EXPECT_EQ(tDevMenu::fInstance().fFindVariable(name), variable) << "filed once";
}

// A failed request may still have a body: the reply "status 404" is read in full, 10 bytes, before
// the request ends as failed.
TEST_F(tHttpSystemTest, ErrorRepliesKeepTheirBody)
{
    const tRefCounterPtr<tHttpRequest> request = fFetch("/status/404");
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->fFailed());
    EXPECT_EQ(request->mStatus, 404u);
    EXPECT_EQ(request->fBodySize(), 10u);
    EXPECT_EQ(fBody(*request), "status 404");
    const tRefCounterPtr<tHttpRequest> unknown = fFetch("/no/such/route");
    EXPECT_EQ(unknown->mStatus, 400u);
    EXPECT_EQ(fBody(*unknown), "unknown");
}

TEST_F(tHttpSystemTest, LengthAboveTheCapFailsBeforeTheBufferGrows)
{
    // 64 << 20 is 67108864, so this announces 67108865 bytes, one more than is allowed.
    const u32 above = tHttpRequest::cMaxResponseSize + 1;
    const tRefCounterPtr<tHttpRequest> request = fFetch(("/announce/" + std::to_string(above)).c_str());
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->fFailed());
    // The status was received and is no error; the length alone fails the request. It is not
    // stored, so the buffer keeps its 16384 bytes and both sizes read 0.
    EXPECT_EQ(request->mStatus, 200u);
    EXPECT_EQ(request->fBufferSize(), tHttpRequest::cDefaultBufferSize);
    EXPECT_EQ(request->fContentLength(), 0u);
    EXPECT_EQ(request->fBodySize(), 0u);
}

// 399 is the last status that succeeds. 418 has no entry of its own and falls to the catch-all,
// and 449 is the one entry between 415 and 500.
TEST_F(tHttpSystemTest, StatusClasses)
{
    const struct
    {
        const char* mPath;
        u32 mStatus;
        bool mSucceeds;
        const char* mVariable;
    } cases[] = {
        {"/status/399", 399, true, nullptr},
        {"/status/418", 418, false, "GameClient_Http_Errors_Unknown"},
        {"/status/500", 500, false, "GameClient_Http_ServerErrors_Misc"},
        {"/status/449", 449, false, "GameClient_Http_ClientErrors_RetryWith"},
    };
    for (const auto& test : cases)
    {
        const tRefCounterPtr<tHttpRequest> request = fFetch(test.mPath);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->fSucceeded(), test.mSucceeds) << test.mPath;
        EXPECT_EQ(request->mStatus, test.mStatus) << test.mPath;
        // The tick does the filing, so it comes before the lookup. Variables stay for the life of
        // the process, so the test checks that they exist, not that they are new.
        mSystem.fTick();
        if (test.mVariable != nullptr)
        {
            EXPECT_NE(tDevMenu::fInstance().fFindVariable(test.mVariable), nullptr) << test.mPath;
        }
    }
}

// A missing length and a length of 0 are different cases: the first fails although the status is
// 200, the second succeeds with an empty body.
TEST_F(tHttpSystemTest, ContentLengthIsRequired)
{
    const tRefCounterPtr<tHttpRequest> unsized = fFetch("/nolength");
    EXPECT_TRUE(unsized->fFailed());
    EXPECT_EQ(unsized->mStatus, 200u);

    const tRefCounterPtr<tHttpRequest> empty = fFetch("/bytes/0");
    EXPECT_TRUE(empty->fSucceeded());
    EXPECT_EQ(empty->fContentLength(), 0u);
    EXPECT_EQ(empty->mReceived, 0u);
}

TEST_F(tHttpSystemTest, ETagAndResponseHeaders)
{
    const tRefCounterPtr<tHttpRequest> tagged = fFetch("/etag");
    ASSERT_TRUE(tagged->fSucceeded());
    ASSERT_NE(tagged->fETag(), nullptr);
    EXPECT_STREQ(tagged->fETag(), "\"v1-abc\"");
    EXPECT_EQ(fBody(*tagged), "tagged");
    std::string value;
    ASSERT_TRUE(tagged->fQueryHeader("content-length", value));
    EXPECT_EQ(value, "6");
    EXPECT_FALSE(tagged->fQueryHeader("X-Absent", value));
    EXPECT_FALSE(tagged->fQueryHeader("", value));
    EXPECT_EQ(fFetch("/bytes/1")->fETag(), nullptr);
}

TEST_F(tHttpSystemTest, RequestCarriesVerbHeadersAndBody)
{
    const std::string body = R"({"clan":"Gr\u00fcn"})";
    const tRefCounterPtr<tHttpRequest> posted =
        fFetch(*mServer, "/request?x=1", "POST", "X-Extra: yes\r\n", body);
    ASSERT_TRUE(posted->fSucceeded());
    tJsonObject seen;
    ASSERT_TRUE(tJsonReader(fBody(*posted)).fReadObject(seen));
    EXPECT_EQ(*seen.fFind("method")->mValue.fGet<std::string>(), "POST");
    EXPECT_EQ(*seen.fFind("path")->mValue.fGet<std::string>(), "/request?x=1");
    EXPECT_EQ(*seen.fFind("type")->mValue.fGet<std::string>(), "application/json");
    EXPECT_EQ(*seen.fFind("agent")->mValue.fGet<std::string>(), "Quorvel GameApp (pcdx11)");
    EXPECT_EQ(*seen.fFind("extra")->mValue.fGet<std::string>(), "yes");
    EXPECT_EQ(*seen.fFind("body")->mValue.fGet<std::string>(), body);

    // Without body bytes there is neither a Content-Type nor a body; a rejected header text
    // is left out.
    const tRefCounterPtr<tHttpRequest> bare = fFetch(*mServer, "/request", "PUT", "X-Extra: no", "");
    ASSERT_TRUE(bare->fSucceeded());
    tJsonObject bareSeen;
    ASSERT_TRUE(tJsonReader(fBody(*bare)).fReadObject(bareSeen));
    EXPECT_EQ(*bareSeen.fFind("method")->mValue.fGet<std::string>(), "PUT");
    EXPECT_EQ(bareSeen.fFind("type"), nullptr);
    EXPECT_EQ(bareSeen.fFind("extra"), nullptr);
    EXPECT_EQ(*bareSeen.fFind("body")->mValue.fGet<std::string>(), "");
}

TEST_F(tHttpSystemTest, HeaderTextsAreChecked)
{
    tHttpRequest request;
    ASSERT_TRUE(request.fInit(mServer.fGetRawPtr(), tStringPtr("/"), tStringPtr("GET")));
    // Rejected in turn: no final line break, an empty line first, an empty line in the middle, and
    // no text. In HTTP an empty line ends the headers, so what follows it would be taken as the
    // body.
    EXPECT_FALSE(request.fAddRawHeaders("X-A: 1"));
    EXPECT_FALSE(request.fAddRawHeaders("\r\nX-A: 1\r\n"));
    EXPECT_FALSE(request.fAddRawHeaders("X-A: 1\r\n\r\nX-B: 2\r\n"));
    EXPECT_FALSE(request.fAddRawHeaders(""));
    EXPECT_EQ(request.mHeaders.fCount(), 0u);
    EXPECT_TRUE(request.fAddRawHeaders("X-A: 1\r\nX-B: 2\r\n"));
    EXPECT_FALSE(request.fAddHeader("X-C", "3\r\nX-Injected: 1"));
    EXPECT_FALSE(request.fAddHeader("X-C\n", "3"));
    EXPECT_TRUE(request.fAddHeader("X-C", "3"));
    EXPECT_EQ(std::string(request.mHeaders.fBegin(), request.mHeaders.fCount()),
              "X-A: 1\r\nX-B: 2\r\nX-C: 3\r\n");
}

// Follows one request through its states: idle, ready after fInit(), done, and idle again after
// fClose(). fStart() works only in the ready state and only once for each preparation.
TEST_F(tHttpSystemTest, OnlyReadyRequestsStart)
{
    tRefCounterPtr<tHttpRequest> request(new tHttpRequest(0));
    EXPECT_FALSE(request->fStart()) << "never prepared";
    EXPECT_FALSE(request->fInit(nullptr, tStringPtr("/"), tStringPtr("GET")));
    ASSERT_TRUE(request->fInit(mServer.fGetRawPtr(), tStringPtr("/bytes/10"), tStringPtr("GET")));
    EXPECT_FALSE(request->fInit(mServer.fGetRawPtr(), tStringPtr("/"), tStringPtr("GET"))) << "not idle";
    ASSERT_TRUE(request->fStart());
    EXPECT_FALSE(request->fStart()) << "started already";
    request->fWait();
    EXPECT_TRUE(request->fSucceeded());
    EXPECT_FALSE(request->fStart()) << "finished";

    request->fClose();
    EXPECT_EQ(request->fState(), static_cast<u32>(HTTP_REQUEST_STATE_IDLE));
    EXPECT_EQ(request->fBufferSize(), 0u);
    EXPECT_FALSE(request->fStart()) << "closed";
    ASSERT_TRUE(request->fInit(mServer.fGetRawPtr(), tStringPtr("/bytes/20"), tStringPtr("GET")));
    ASSERT_TRUE(request->fStart());
    request->fWait();
    ASSERT_TRUE(request->fSucceeded());
    EXPECT_EQ(request->mReceived, 20u) << "a closed request gets its buffer back";
}

// Four requests of 100 ms each are queued at once. The count is asked for after all four have
// ended, so the 1 is the highest overlap the server saw; two running together would give 2.
TEST_F(tHttpSystemTest, OneRequestInFlightAtATime)
{
    tRefCounterPtr<tHttpRequest> slow[4];
    for (tRefCounterPtr<tHttpRequest>& request : slow)
    {
        request = mServer->fCreateRequest(tStringPtr("GET"), tStringPtr("/hang?ms=100&tag=one"), nullptr,
                                          nullptr, 0, 0);
        ASSERT_TRUE(request);
    }
    for (tRefCounterPtr<tHttpRequest>& request : slow)
    {
        request->fWait();
        EXPECT_TRUE(request->fSucceeded());
    }
    EXPECT_EQ(fBody(*fFetch("/inflight?of=one")), "1");
}

TEST_F(tHttpSystemTest, RequestsStartedFromSeveralThreadsAllArrive)
{
    // Requests are started on the threads that made them (the server's own list belongs to its
    // owner), more than the downloader's queue holds, so that starting blocks on a full queue.
    constexpr u32 cThreads = 4;
    constexpr u32 cPerThread = 30;
    // Sized up front with one slot per request: thread 2 with i = 5 writes slot 65 and asks for
    // /bytes/66. No slot is shared, so the threads need no lock.
    std::vector<tRefCounterPtr<tHttpRequest>> requests(cThreads * cPerThread);
    std::vector<std::thread> threads;
    for (u32 t = 0; t < cThreads; ++t)
    {
        threads.emplace_back(
            [this, t, &requests]
            {
                for (u32 i = 0; i < cPerThread; ++i)
                {
                    const std::string path = "/bytes/" + std::to_string(1 + t * cPerThread + i);
                    tRefCounterPtr<tHttpRequest> request(new tHttpRequest);
                    // The raw pointer leaves the server's reference count alone. A request that
                    // did not start leaves its slot null, which the check after the join reports.
                    if (request->fInit(mServer.fGetRawPtr(), tStringPtr(path.c_str()), tStringPtr("GET")) &&
                        request->fStart())
                    {
                        requests[t * cPerThread + i] = request;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (u32 i = 0; i < requests.size(); ++i)
    {
        ASSERT_TRUE(requests[i]) << i;
        requests[i]->fWait();
        ASSERT_TRUE(requests[i]->fSucceeded()) << i;
        // Each size is unique, so a reply that reached the wrong request would show. With i + 1
        // bytes, index i is the last byte of the body.
        ASSERT_EQ(requests[i]->mReceived, i + 1);
        EXPECT_EQ(requests[i]->fBuffer()[i], static_cast<u8>(i % 251)) << "the server's byte pattern";
    }
}

TEST_F(tHttpSystemTest, NetworkFailuresFailTheRequest)
{
    for (const Platform::eInetFailure kind :
         {Platform::eInetFailure::cConnect, Platform::eInetFailure::cSend, Platform::eInetFailure::cRead})
    {
        // Exactly one failure is injected, so the first request uses it up and the second must
        // succeed.
        Platform::fInjectInetFailures(kind, 1);
        const tRefCounterPtr<tHttpRequest> failed = fFetch("/bytes/100");
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->fFailed()) << static_cast<int>(kind);
        // The status stays 0 for all three kinds, the failed read included, so a tick would file
        // no variable for them.
        EXPECT_EQ(failed->mStatus, 0u) << static_cast<int>(kind);
        EXPECT_EQ(fFetch("/bytes/100")->mReceived, 100u) << "the next request goes through";
    }
}

TEST_F(tHttpSystemTest, SecureRequestsCheckTheCertificate)
{
    const tRefCounterPtr<tHttpServer> secure =
        mSystem.fFindOrAddServer(tStringPtr(sServer->fUrl("https", "127.0.0.1")));
    ASSERT_TRUE(secure);
    const tRefCounterPtr<tHttpRequest> trusted = fFetch(*secure, "/bytes/1000");
    ASSERT_TRUE(trusted->fSucceeded());
    EXPECT_EQ(trusted->mReceived, 1000u);

    // The same server and session are used, so only the trusted authority differs between the two
    // requests. fFetch() has waited for the end by the time the authority is set back, so the
    // change covers just this request.
    Platform::fSetInetCertificateFile(TestSupport::tTestCertificates::fGet().fOtherAuthorityFile());
    const tRefCounterPtr<tHttpRequest> untrusted = fFetch(*secure, "/bytes/1000");
    Platform::fSetInetCertificateFile(TestSupport::tTestCertificates::fGet().fAuthorityFile());
    EXPECT_TRUE(untrusted->fFailed());
    EXPECT_EQ(untrusted->mStatus, 0u);
}

TEST_F(tHttpSystemTest, SlowResponseTimesOut)
{
    tDevVarBase* timeout = tDevMenu::fInstance().fFindVariable("HttpRequest_DefaultTimeoutS");
    ASSERT_NE(timeout, nullptr);
    // 0.3 seconds against a reply held back for 3000 ms. Setting 15 before the checks keeps the
    // short limit from later tests.
    timeout->fSetItemFromText(0, "0.3");
    const tRefCounterPtr<tHttpRequest> request = fFetch("/hang?ms=3000");
    timeout->fSetItemFromText(0, "15");
    EXPECT_TRUE(request->fFailed());
    EXPECT_EQ(request->mStatus, 0u);
}

// Covers a system that was never opened and one that was shut down. In both cases the server
// object exists and requests still start; they end as failed instead of being refused.
TEST_F(tHttpSystemTest, WithoutASessionRequestsFail)
{
    tHttpSystem closed;
    const tRefCounterPtr<tHttpServer> server = closed.fFindOrAddServer(tStringPtr(fPlainUrl()));
    ASSERT_TRUE(server);
    EXPECT_TRUE(fFetch(*server, "/bytes/1")->fFailed());

    mSystem.fShutdown();
    EXPECT_EQ(mSystem.mInitialised, 0u);
    EXPECT_TRUE(fFetch("/bytes/1")->fFailed());
}
} // namespace
} // namespace Ekr
