/*
 * Drives the HTTP client against local test servers and checks three things: the result the caller
 * gets, what reached the server and what was logged. Fixture tests go through send() and inspect
 * the finished result; those that need overlapping calls use sendRequest and wait themselves.
 * Refused requests often carry a marker in their address, and its absence from seen() shows that
 * nothing was sent. Engine options, the certificate table and the authority file must be set
 * before the request they are meant to affect. The last test starts and shuts down the library
 * itself, guarded by a timer thread.
 */
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpCertificateValidator.hpp"
#include "avuservices/http/httpStreamRequest.hpp"
#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpEngineThread.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/testSupport/httpTestServer.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace avuservices
{
namespace
{

using testing::HttpTestServers;
using testing::text;

using HttpClientTest = testing::HttpClientFixture;

// The echo path answers with method, user agent and body joined by bars, so one comparison covers
// all three. The POST to /redirect302 must come back as a POST with its body "kept":
// enableRedirects sets the 302 bit of CURLOPT_POSTREDIR, without which libcurl would follow with a
// GET.
TEST_F(HttpClientTest, MethodsRoundTripWithTheLibraryUserAgent)
{
    const std::string agent = "AvuServices_SDK_HTTP_Client_2.2.17.130364_PC";
    struct Case
    {
        HttpRequest* request;
        int32_t status;
        std::string body;
    };
    const Case cases[] = {
        {AVU_NEW HttpGet(clientUrl("/echo")), 200, "GET|" + agent + "|"},
        {AVU_NEW HttpPost(clientUrl("/echo"), String("name=value")), 200, "POST|" + agent + "|name=value"},
        {AVU_NEW HttpPut(clientUrl("/echo"), String("put body")), 200, "PUT|" + agent + "|put body"},
        {AVU_NEW HttpDelete(clientUrl("/echo"), String("gone")), 200, "DELETE|" + agent + "|gone"},
        // A HEAD answer announces a length but carries no body.
        {AVU_NEW HttpHead(clientUrl("/echo")), 200, ""},
        {AVU_NEW HttpPost(clientUrl("/redirect302"), String("kept")), 200, "POST|" + agent + "|kept"},
        // An error status is still a completed call: the caller reads status and body.
        {AVU_NEW HttpGet(clientUrl("/status/404")), 404, "status 404"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(text(c.request->toString()));
        AsyncResult<HttpResponse> result = send(*c.request);
        EXPECT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
        EXPECT_EQ(result.getResult().getStatusCode(), c.status);
        EXPECT_EQ(text(result.getResult().getBody()), c.body);
        // The table holds raw owning pointers, and each request is freed at the end of its own
        // pass. The entry is const, so the pointer is copied into a plain variable first.
        HttpRequest* request = c.request;
        AVU_DELETE(request);
    }
}

// A redirect is followed only within the origin of the request: scheme, host and port. One that
// leaves it fails the request with a message naming both origins, and the other origin never
// sees the request (the same server under the name "localhost" counts the requests it got).
TEST_F(HttpClientTest, RedirectsStayOnTheOriginOfTheRequest)
{
    const std::string self = HttpTestServers::get().url("");
    const std::string other = HttpTestServers::get().otherOriginUrl("");
    const std::string port = self.substr(self.rfind(':') + 1);
    const std::string agent = "AvuServices_SDK_HTTP_Client_2.2.17.130364_PC";
    const std::string refusal = "The answer redirects the request from " + self + " to " + other +
                                ", another origin: the redirect is refused.";
    struct Case
    {
        std::string location;
        int status;
        bool followed;
    };
    const Case cases[] = {
        {self + "/echo", 302, true},
        {"HTTPS://127.0.0.1:" + port + "/echo", 301, true},
        {"echo", 303, true},
        {other + "/echo?leak", 302, false},
        {other + "/echo?leak", 307, false},
        {"//localhost:" + port + "/echo?leak", 302, false},
        {"https://127.0.0.1:" + port + "@localhost:" + port + "/echo?leak", 302, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.location);
        const AsyncResult<HttpResponse> result =
            send(HttpPost(clientUrl(HttpTestServers::redirectPath(c.location, c.status)), String("body")));
        if (c.followed)
        {
            EXPECT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
            EXPECT_EQ(result.getResult().getStatusCode(), 200);
            // Only the agent is looked for, because method and body depend on the status: the POST
            // survives 301 and 302, while libcurl turns it into a GET on 303.
            EXPECT_NE(text(result.getResult().getBody()).find("|" + agent + "|"), std::string::npos);
            continue;
        }
        EXPECT_TRUE(result.hasFailed());
        // Code 83 also stands for other failed transfers in these tests, so the full message is
        // what identifies the refused redirect.
        EXPECT_EQ(result.getError().code, 83);
        EXPECT_EQ(text(result.getError().message), refusal);
    }
    EXPECT_EQ(seen().find("/echo?leak"), std::string::npos) << seen();
}

TEST_F(HttpClientTest, InactivityEndsStalledTransfersOnly)
{
    // The limit runs from the last progress, not from the start of the request. Ten bytes at 300
    // ms intervals take about 3000 ms, twice this limit, yet each byte moves the deadline 1500 ms
    // ahead again; the stalled transfer gets no such extension.
    const uint64_t timeoutMs = 1500;
    setEngineOption(HTTPEngineConfiguration::Timeout, &timeoutMs);

    AsyncResult<HttpResponse> stalled = send(HttpGet(clientUrl("/stall")));
    EXPECT_TRUE(stalled.hasFailed());
    EXPECT_EQ(stalled.getError().code, 84);
    EXPECT_EQ(text(stalled.getError().message), "Http timeout");

    // Three seconds in all, but a byte every 300 ms keeps the transfer alive.
    AsyncResult<HttpResponse> slow = send(HttpGet(clientUrl("/slow")));
    EXPECT_TRUE(slow.hasSucceeded()) << text(slow.getError().toString());
    EXPECT_EQ(text(slow.getResult().getBody()), "xxxxxxxxxx");

    // A body cut short of its announced length is never a success.
    AsyncResult<HttpResponse> cut = send(HttpGet(clientUrl("/short")));
    EXPECT_TRUE(cut.hasFailed());
    EXPECT_EQ(cut.getError().code, 83);
}

TEST_F(HttpClientTest, PinnedHostMatchingTheCertificatePasses)
{
    // HostTarget is the host of the requested address, while CN is compared with the name in the
    // certificate, so the two differ here. The star may stand for no characters at all:
    // "*localhost" accepts plain "localhost".
    const char* pinned =
        R"({"Certificates":[{"HostTarget":"127.0.0.1","CN":"*localhost","Issuer":"Gavrolt Test CA"}]})";
    HttpCertificateValidator::setCertificateTable(String(pinned));
    AsyncResult<HttpResponse> matching = send(HttpGet(clientUrl("/echo")));
    EXPECT_TRUE(matching.hasSucceeded()) << text(matching.getError().toString());
}

TEST_F(HttpClientTest, PinnedHostWithAnotherIssuerGetsNoRequest)
{
    const char* wrongIssuer =
        R"({"Certificates":[{"HostTarget":"127.0.0.1","CN":"localhost","Issuer":"Other Authority"}]})";
    HttpCertificateValidator::setCertificateTable(String(wrongIssuer));
    // The marker in the query makes this request recognisable in seen(), apart from other calls to
    // /echo.
    AsyncResult<HttpResponse> refused = send(HttpPost(clientUrl("/echo?pin-refused"), String("secret")));
    EXPECT_TRUE(refused.hasFailed());
    // The pin failure has its own code, passed out of the handshake by certificateCheck, and so
    // differs from the 83 of an ordinary chain or name failure.
    EXPECT_EQ(refused.getError().code, 146);
    // Position 0 means the message begins with this text; whatever follows it is left open.
    EXPECT_EQ(
        text(refused.getError().message).find("Couldn't match CA TSL/SSL certificate for hostname localhost"),
        0u);
    // The table is set by a static call and not on the client, so this test's pin would otherwise
    // outlast the request.
    HttpCertificateValidator::setCertificateTable(String());
    // The handshake failed: the refused POST never reached the server.
    EXPECT_EQ(seen().find("pin-refused"), std::string::npos);
}

// The order matters: the name check runs while the test authority is still configured, so the
// wrong name is the reason for that failure. Only then is the authority replaced, and the second
// request uses the matching address again, leaving the chain as the cause.
TEST_F(HttpClientTest, ChainAndNameChecksStayOn)
{
    // The second address is not a name of the certificate.
    AsyncResult<HttpResponse> otherName = send(HttpGet(clientUrl("/echo", true)));
    EXPECT_TRUE(otherName.hasFailed());
    EXPECT_EQ(otherName.getError().code, 83);

    // Without the test authority the chain is not trusted.
    HTTPModule::getCurrent()->setCertificateAuthorityFile(String("/nonexistent/ca.pem"));
    AsyncResult<HttpResponse> untrusted = send(HttpGet(clientUrl("/echo")));
    EXPECT_TRUE(untrusted.hasFailed());
    EXPECT_EQ(untrusted.getError().code, 83);
}

TEST_F(HttpClientTest, RefusedRequestsFailAtOnce)
{
    struct Case
    {
        const char* name;
        const char* value;
        int32_t code;
    };
    // The name is matched without regard to letter case, and "user-agent" is refused even with an
    // empty value. Line breaks are tried in the value and in the name, because hasLineBreak scans
    // both.
    const Case cases[] = {
        {"Content-Length", "0", 87},
        {"user-agent", "", 88},
        {"X-Test", "a\r\nX-Injected: 1", 82},
        {"X-Test\nX-Injected", "1", 82},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpHeader header;
        header.setValue(String(c.name), String(c.value));
        AsyncResult<HttpResponse> result = send(HttpGet(clientUrl("/echo?refused"), header));
        EXPECT_TRUE(result.hasFailed());
        EXPECT_EQ(result.getError().code, c.code);
    }
    // An empty Content-Length is not the caller's length: it is accepted.
    HttpHeader empty;
    empty.setValue(String("Content-Length"), String(""));
    EXPECT_TRUE(send(HttpGet(clientUrl("/echo"), empty)).hasSucceeded());
    // Checked after the loop: the refused rows alone carry "?refused" in their address, so one
    // search covers all of them, while the accepted request went to plain /echo.
    EXPECT_EQ(seen().find("refused"), std::string::npos);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAddressesAreFetched)
{
    // A file the test wrote: an address from a server must never read it back.
    char path[] = "/tmp/avuProtocolXXXXXX";
    // mkstemp replaces the six X characters in place, so path names the real file from here on and
    // can be used for the address and for unlink.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "local secret", 12), 12);
    close(fd);
    for (const std::string& address :
         {std::string("file://") + path, std::string("ftp://127.0.0.1/x"), std::string("dict://127.0.0.1/x")})
    {
        SCOPED_TRACE(address);
        const AsyncResult<HttpResponse> result = send(HttpGet(URLInfo(String(address.c_str()))));
        EXPECT_TRUE(result.hasFailed());
        // Failing is not enough: the result must not carry the file's content either.
        EXPECT_EQ(text(result.getResult().getBody()).find("secret"), std::string::npos);
    }
    unlink(path);
}

// The /hang answers come late, so the first six calls are still open when the seventh is made. The
// refusal is already in the result when sendRequest returns, without a wait, and it leaves the six
// alone: each still ends with its body "late".
TEST_F(HttpClientTest, SeventhConcurrentRequestIsRefused)
{
    std::vector<AsyncResult<HttpResponse>> running;
    for (int i = 0; i < 6; ++i)
        running.push_back(m_client->sendRequest(HttpGet(clientUrl("/hang"))));
    AsyncResult<HttpResponse> seventh = m_client->sendRequest(HttpGet(clientUrl("/hang")));
    EXPECT_TRUE(seventh.hasFailed());
    EXPECT_EQ(seventh.getError().code, 7);
    for (AsyncResult<HttpResponse>& result : running)
    {
        EXPECT_TRUE(result.wait(testing::kClientWaitMs));
        EXPECT_EQ(text(result.getResult().getBody()), "late");
    }
}

TEST_F(HttpClientTest, LogsNeverShowTheTicket)
{
    HttpHeader header;
    header.setValue(String("Authorization"), String("Avu_v1 t=TICKET-4711"));
    EXPECT_TRUE(
        send(HttpPost(clientUrl("/echo"), header, String(R"({"password":"PW-0815"})"))).hasSucceeded());
    // This line proves that the request was logged and captured; without it the two absence checks
    // below would also pass on an empty log.
    EXPECT_TRUE(m_library->lines().contains("Custom request"));
    EXPECT_FALSE(m_library->lines().contains("TICKET-4711"));
    EXPECT_FALSE(m_library->lines().contains("PW-0815"));
}

TEST_F(HttpClientTest, ConcurrentRequestsAndCancels)
{
    std::vector<AsyncResult<HttpResponse>> results;
    for (int round = 0; round < 3; ++round)
    {
        // Six calls per round is as many as the client takes at once, so the waits below must
        // finish before the next round starts. Odd indexes go to /hang, even ones to /echo.
        for (int i = 0; i < 6; ++i)
            results.push_back(m_client->sendRequest(HttpGet(clientUrl(i % 2 ? "/hang" : "/echo"))));
        // Cancels race the transfers: each call ends once, cancelled or complete.
        for (size_t i = results.size() - 6; i < results.size(); i += 2)
            results[i].cancel();
        // A wait that times out here means a call that was neither cancelled nor completed.
        for (AsyncResult<HttpResponse>& result : results)
            EXPECT_TRUE(result.wait(testing::kClientWaitMs));
        // Emptying the list makes size() - 6 start at 0 in each round, so the cancels hit indexes
        // 0, 2 and 4, the /echo calls.
        results.clear();
    }
}

TEST_F(HttpClientTest, BodiesHeldInMemoryEndAtTheCap)
{
    // 100 GB announced and sent without end: the default cap ends it.
    AsyncResult<HttpResponse> huge = send(HttpGet(clientUrl("/huge")));
    EXPECT_TRUE(huge.hasFailed());
    EXPECT_EQ(huge.getError().code, 83);

    const uint32_t cap = 1000;
    setEngineOption(HTTPEngineConfiguration::MaxResponseBytes, &cap);
    // The cap itself is still allowed, as headerCallback refuses a length only when it is greater
    // than the limit: 1000 bytes pass and 1001 fail.
    const struct
    {
        const char* path;
        bool succeeds;
    } cases[] = {{"/bytes/1000", true}, {"/bytes/1001", false}, {"/huge", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        AsyncResult<HttpResponse> result = send(HttpGet(clientUrl(c.path)));
        EXPECT_EQ(result.hasSucceeded(), c.succeeds);
        if (c.succeeds)
            EXPECT_EQ(result.getResult().getBody().getLength(), 1000u);
        else
            EXPECT_EQ(result.getError().code, 83);
    }
    // The number in the text shows that the lowered cap was applied and not the default one.
    EXPECT_TRUE(m_library->lines().contains("Http response larger than 1000 bytes."));
}

TEST_F(HttpClientTest, HeaderBytesBeyondAsciiPassThroughUntouched)
{
    // Created before the request so that an assertion raised while the header is parsed is
    // counted.
    testing::AssertRecorder asserts;
    AsyncResult<HttpResponse> result = send(HttpGet(clientUrl("/latin1header")));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    const HttpHeader::Entries& entries = result.getResult().getHeader().getEntries();
    // Names are found without regard to ASCII letter case.
    const auto note = entries.find(String("x-NOTE"));
    ASSERT_NE(note, entries.end());
    // A run of 0xE9 bytes is not valid UTF-8, so any conversion on the way would change the
    // content or the length of 4000.
    EXPECT_EQ(text(note->second), std::string(4000, '\xe9'));
    EXPECT_EQ(text(result.getResult().getBody()), "ok");
    EXPECT_EQ(testing::AssertRecorder::count(), 0u);
}

// The first request shows that the engine works and has its thread before the stop. The thread
// must be gone as soon as stop() returns, and the later request must not bring it back, which the
// last check confirms.
TEST_F(HttpClientTest, StoppedEngineJoinsItsThreadAndRefusesRequests)
{
    auto* engine = static_cast<HTTPEngineThread*>(
        InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine());
    EXPECT_TRUE(send(HttpGet(clientUrl("/echo"))).hasSucceeded());
    EXPECT_TRUE(engine->hasThread());
    engine->stop();
    EXPECT_FALSE(engine->hasThread());
    // No thread runs the transfer any more: the request fails instead of waiting for ever.
    AsyncResult<HttpResponse> refused = send(HttpGet(clientUrl("/echo")));
    EXPECT_TRUE(refused.hasFailed());
    EXPECT_EQ(refused.getError().code, 81);
    EXPECT_FALSE(engine->hasThread());
}

// Ends the test program when a step does not finish in time: a shutdown that hangs fails the
// test instead of holding the run until its time limit.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread(
              [this, limit]
              {
                  std::unique_lock lock(m_lock);
                  // The predicate is tested before the first wait, so a destructor that runs
                  // before this thread gets here is not missed. The result is false only when the
                  // limit passes with m_finished still unset.
                  if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
                  {
                      std::fprintf(stderr, "Watchdog: the library did not shut down in time.\n");
                      // A hung shutdown blocks the test's own thread, so a failed expectation
                      // could not end it; aborting the process can.
                      std::abort();
                  }
              })
    {
    }
    ~Watchdog()
    {
        {
            // The lock is held only while the flag changes. Joining inside this block would
            // deadlock, since the woken thread needs the lock to leave its wait.
            std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    // Declared last on purpose: members are built in this order, and the thread uses the lock, the
    // condition and the flag as soon as it starts.
    std::thread m_thread;
};

// Start-up, requests left in every state, and shutdown, over and over with the engine thread busy:
// shutdown never waits on a lock that is already gone.
TEST(HttpLibraryShutdownTest, RepeatedStartRequestsAndShutdown)
{
    // This is a plain TEST without the fixture because each round builds and destroys its own
    // library, so the check for running servers is made here.
    if (!HttpTestServers::get().ready())
        GTEST_SKIP() << "no openssl or python3 to run the test servers";
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        // Declared ahead of the library, client and results, so it is destroyed after them and its
        // 60 seconds cover the whole round, including the release of the results.
        const Watchdog watchdog(std::chrono::seconds(60));
        auto library = std::make_unique<testing::LibraryScope>(LogLevel::Warning, true);
        HTTPModule::getCurrent()->setCertificateAuthorityFile(
            String(HttpTestServers::get().authorityFile().c_str()));
        auto client = std::make_unique<HttpClient>(&InstancesManager::findLibraryHttpInternalClient);
        const URLInfo echo(String(HttpTestServers::get().url("/echo").c_str()));
        const URLInfo hang(String(HttpTestServers::get().url("/hang").c_str()));
        // The round makes five calls, below the six a client runs at once, so none is turned away
        // for that reason.
        AsyncResult<HttpResponse> done = client->sendRequest(HttpGet(echo));
        AsyncResult<HttpResponse> cancelled = client->sendRequest(HttpGet(hang));
        AsyncResult<HttpResponse> running = client->sendRequest(HttpGet(hang));
        AsyncResult<HttpResponse> bytes = client->sendRequest(
            HttpGet(URLInfo(String(HttpTestServers::get().url("/bytes/300000").c_str()))));
        // A streamed download with buffers queued, cancelled while its transfer runs.
        HttpStreamContext context;
        // The context gets bare pointers into this block, three pieces of 8192 bytes at offsets 0,
        // 8192 and 16384. The block must outlive the transfer, and it does: it is released at the
        // end of the round, after the library.
        std::vector<char> memory(3 * 8192);
        for (int i = 0; i < 3; ++i)
            context.pushBuffer(HttpBuffer{memory.data() + i * 8192, 8192, 0});
        AsyncResult<HttpResponse> streamed = client->sendRequest(HttpStreamGet(hang, context));
        EXPECT_TRUE(done.wait(testing::kClientWaitMs));
        // Shutdown meets the engine thread between passes, inside one, or idle.
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 5));
        // Two calls are cancelled just before shutdown, while "running" and "bytes" are neither
        // cancelled nor waited for, so shutdown has to deal with calls that may still be open. The
        // pause above is 0, 5, 10 or 15 ms; round 6 sleeps 10 ms.
        cancelled.cancel();
        streamed.cancel();
        // The client goes before the library whose internal client it looks up. The results are
        // still held at this point and are released only after the library is gone.
        client.reset();
        library.reset();
    }
}

} // namespace
} // namespace avuservices
