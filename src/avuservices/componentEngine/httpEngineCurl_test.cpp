/*
 * Runs the component engine over real libcurl transfers against local test servers and checks
 * final states, error codes, bodies and the handling of stream buffers. The first tests build an
 * `HttpEngine` whose own thread drives the transfers while the test polls the request's context.
 * The stream tests wire the implementation and the component chain by hand and run the passes
 * themselves, so they can look at the state between two passes; they trade buffers and
 * notifications with the engine through an `HttpStreamContext`. The library scope has to be made
 * before an engine and to outlast it.
 */
#include "avuservices/componentEngine/httpEngine.hpp"
#include "avuservices/componentEngine/httpEngineCurl.hpp"
#include "avuservices/componentEngine/httpRequestManagerComponent.hpp"
#include "avuservices/componentEngine/httpStreamingComponent.hpp"
#include "avuservices/componentEngine/httpTimeoutComponent.hpp"
#include "avuservices/http/httpStreamRequest.hpp"
#include "avuservices/testSupport/httpTestServer.hpp"
#include "avuservices/platform/threadId.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace avuservices
{
namespace
{

using testing::HttpTestServers;
using testing::LibraryScope;
using testing::text;

// Upper bound for one wait. It is twice the default 10 s timeout of `shortConfig`, so a transfer
// that goes silent ends with the engine's own error before the test gives up.
constexpr uint64_t kCurlWaitMs = 20000;

// `secondAddress` selects the servers' other address, which the certificate cases use to reach a
// peer that the certificate does not name.
URLInfo serverUrl(const std::string& path, bool secondAddress = false)
{
    return URLInfo(String(HttpTestServers::get().url(path, secondAddress).c_str()));
}

// Byte i of the server's "/bytes/<n>" answer.
char servedByte(size_t i)
{
    // The period of 251 does not divide the buffer size of 1000: byte 1000 is 247 and byte 2000 is
    // 243, so swapped buffers are noticed. Values above 127 may become negative as `char`, but
    // both sides of the comparison are `char` and still match.
    return static_cast<char>(i % 251);
}

// Only polls and runs no pass, so it suits engines that have their own thread.
bool waitFinal(const HttpRequestContextPtr& context)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCurlWaitMs);
    while (!context->isFinal() && std::chrono::steady_clock::now() < end)
        sleepMilliseconds(2);
    // Asks once more, so a request that became final during the last sleep still counts.
    return context->isFinal();
}

// A library trusting the test servers' authority.
class CurlEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from this function only and leaves `m_library` null. `TearDown` still
        // runs then, and resetting a null pointer does nothing.
        if (!HttpTestServers::get().ready())
            GTEST_SKIP() << "no openssl or python3 to run the test servers";
        m_library = std::make_unique<LibraryScope>(LogLevel::Warning);
        HTTPModule::getCurrent()->setCertificateAuthorityFile(
            String(HttpTestServers::get().authorityFile().c_str()));
    }
    void TearDown() override { m_library.reset(); }

    // Takes milliseconds and stores nanoseconds: 1000 becomes 1,000,000,000. Each call makes a new
    // config, so a test can change its own without affecting another engine.
    static SmartPointer<HttpEngineConfig> shortConfig(uint64_t timeoutMs = 10000)
    {
        SmartPointer<HttpEngineConfig> config(AVU_NEW HttpEngineConfig());
        config->requestTimeout = timeoutMs * 1000000ull;
        // "/echo" answers with method, user agent and body separated by bars, so this name appears
        // in the expected bodies.
        config->userAgent = String("gavrolt-test");
        config->idleSleepMs = 2;
        return config;
    }

    std::unique_ptr<LibraryScope> m_library;
};

// All six requests are created before the first wait, so one engine has to keep their answers
// apart.
TEST_F(CurlEngineTest, GetAndPostCompleteWithStatusHeadersAndBody)
{
    HttpEngine engine;
    ASSERT_TRUE(engine.initialize(shortConfig()));
    HttpRequestContextPtr get = engine.createRequest(HttpGet(serverUrl("/echo")));
    HttpRequestContextPtr post =
        engine.createRequest(HttpPost(serverUrl("/echo"), HttpHeader(), String("abc")));
    HttpRequestContextPtr missing = engine.createRequest(HttpGet(serverUrl("/status/404")));
    // Sent as uploads of the body (DELETE with its own method name).
    HttpRequestContextPtr put =
        engine.createRequest(HttpPut(serverUrl("/echo"), HttpHeader(), String("put!")));
    HttpRequestContextPtr remove =
        engine.createRequest(HttpDelete(serverUrl("/echo"), HttpHeader(), String("gone")));
    // The status and headers are those of the last answer.
    HttpRequestContextPtr redirected = engine.createRequest(HttpGet(serverUrl("/redirect302")));
    // Handles follow the order of creation and start at 0 for a new engine.
    EXPECT_EQ(get->getHandle(), 0);
    EXPECT_EQ(post->getHandle(), 1);
    EXPECT_EQ(missing->getHandle(), 2);

    struct Expected
    {
        HttpRequestContextPtr context;
        int32_t status;
        const char* body;
    };
    const Expected expected[] = {
        {get, 200, "GET|gavrolt-test|"},
        {post, 200, "POST|gavrolt-test|abc"},
        // An error status is an answer: the transfer itself succeeded.
        {missing, 404, "status 404"},
        {put, 200, "PUT|gavrolt-test|put!"},
        {remove, 200, "DELETE|gavrolt-test|gone"},
        {redirected, 200, "GET|gavrolt-test|"},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.body);
        ASSERT_TRUE(waitFinal(e.context));
        EXPECT_EQ(e.context->getState(), HttpRequestState::Success);
        const HttpResponse response = e.context->makeHttpResponse();
        EXPECT_EQ(response.getStatusCode(), e.status);
        EXPECT_EQ(response.getHeader().getContentLength(), int32_t(std::string(e.body).size()));
        EXPECT_EQ(text(response.getBody()), e.body);
    }
    const HttpProgress& progress = post->getProgress();
    EXPECT_EQ(progress.bytesSent, 3u);
    // Only body bytes are counted, not headers: "abc" is 3 bytes, and "POST|gavrolt-test|abc" is 4
    // + 1 + 12 + 1 + 3 = 21.
    EXPECT_EQ(progress.bytesReceived, 21u);
}

// A redirect to another origin (the same server as "localhost") is refused and never followed.
TEST_F(CurlEngineTest, RedirectsToAnotherOriginAreRefused)
{
    HttpEngine engine;
    ASSERT_TRUE(engine.initialize(shortConfig()));
    const std::string other = HttpTestServers::get().otherOriginUrl("");
    // The counterpart: a redirect within the same origin has to be followed through to the echo
    // answer.
    HttpRequestContextPtr sameOrigin = engine.createRequest(
        HttpGet(serverUrl(HttpTestServers::redirectPath(HttpTestServers::get().url("/echo")))));
    // The query marks this target, so the server's record can tell it from the plain "/echo" of
    // the other request.
    HttpRequestContextPtr otherOrigin = engine.createRequest(
        HttpGet(serverUrl(HttpTestServers::redirectPath(other + "/echo?component-leak", 307))));
    ASSERT_TRUE(waitFinal(sameOrigin));
    EXPECT_EQ(sameOrigin->getState(), HttpRequestState::Success);
    EXPECT_EQ(text(sameOrigin->makeHttpResponse().getBody()), "GET|gavrolt-test|");
    ASSERT_TRUE(waitFinal(otherOrigin));
    EXPECT_EQ(otherOrigin->getState(), HttpRequestState::Error);
    EXPECT_EQ(otherOrigin->getError().code, 83);
    EXPECT_EQ(text(otherOrigin->getError().message), "The answer redirects the request from " +
                                                         HttpTestServers::get().url("") + " to " + other +
                                                         ", another origin: the redirect is refused.");
    // The error state alone would not show whether the second request went out before the refusal,
    // so the server is asked which requests it received.
    HttpRequestContextPtr seen = engine.createRequest(HttpGet(serverUrl("/seen")));
    ASSERT_TRUE(waitFinal(seen));
    EXPECT_EQ(text(seen->makeHttpResponse().getBody()).find("/echo?component-leak"), std::string::npos);
}

TEST_F(CurlEngineTest, FailedTransfersEndInError)
{
    struct Case
    {
        const char* path;
        bool secondAddress;
        bool validateCertificates;
        uint64_t timeoutMs;
        uint32_t maxResponseBytes;
        HttpRequestState state;
        // Not compared for the success row, which holds the -1 of a request without an error.
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        // 100 bytes announced, 50 sent: a truncated body is never a success.
        {"/short", false, true, 10000, 1000, HttpRequestState::Error, 83, "Transfer failed : "},
        // 5 bytes, then nothing for 3 s.
        {"/stall", false, true, 1000, 1000, HttpRequestState::Error, 84, "Http request timeout"},
        // One byte every 300 ms keeps a 1 s inactivity limit away.
        {"/slow", false, true, 1000, 1000, HttpRequestState::Success, -1, ""},
        // The certificate names 127.0.0.1 only; switching validation off keeps the peer check.
        {"/echo", true, true, 10000, 1000, HttpRequestState::Error, 144, "Transfer failed : "},
        {"/echo", true, false, 10000, 1000, HttpRequestState::Error, 144, "Transfer failed : "},
        // One byte more than an answer may hold in memory.
        {"/bytes/1001", false, true, 10000, 1000, HttpRequestState::Error, 83, "Transfer failed : "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + (c.secondAddress ? " second address" : ""));
        // Each row needs its own engine because the limits are part of the config given to
        // `initialize`.
        HttpEngine engine;
        SmartPointer<HttpEngineConfig> config = shortConfig(c.timeoutMs);
        config->validateCertificates = c.validateCertificates;
        config->maxResponseBytes = c.maxResponseBytes;
        ASSERT_TRUE(engine.initialize(config));
        HttpRequestContextPtr context = engine.createRequest(HttpGet(serverUrl(c.path, c.secondAddress)));
        ASSERT_TRUE(waitFinal(context));
        EXPECT_EQ(context->getState(), c.state);
        if (c.state == HttpRequestState::Success)
        {
            // Ten bytes at 300 ms each take about 3 s, three times the limit. Success therefore
            // shows that the timeout runs from the last progress and not from the start.
            EXPECT_EQ(text(context->makeHttpResponse().getBody()), "xxxxxxxxxx");
            continue;
        }
        EXPECT_EQ(context->getError().code, c.code);
        // `rfind` with position 0 can match only at the start, so this is a prefix test and leaves
        // the text after "Transfer failed : " open.
        EXPECT_EQ(text(context->getError().message).rfind(c.message, 0), 0u)
            << text(context->getError().message);
    }
}

TEST_F(CurlEngineTest, ShutdownCancelsActiveTransfers)
{
    auto engine = std::make_unique<HttpEngine>();
    ASSERT_TRUE(engine->initialize(shortConfig()));
    std::vector<HttpRequestContextPtr> requests;
    for (int i = 0; i < 3; ++i)
        requests.push_back(engine->createRequest(HttpGet(serverUrl("/hang"))));
    // A request still in `Created` would be pending, and the shutdown would not meet the active
    // transfers this test is about.
    for (const HttpRequestContextPtr& request : requests)
        while (request->getState() == HttpRequestState::Created)
            sleepMilliseconds(1);
    engine->shutdown();
    // Read without another wait: `shutdown` has to have ended every request by the time it
    // returns. The contexts held here stay readable afterwards.
    for (const HttpRequestContextPtr& request : requests)
    {
        EXPECT_EQ(request->getState(), HttpRequestState::Canceled);
        EXPECT_EQ(request->getError().code, HttpRequestContext::kCanceledCode);
    }
}

// Records the request's state as each pass leaves it.
class StreamStateRecorder : public HttpEngineComponent
{
public:
    // Keeps a reference, so the vector has to outlive the component.
    explicit StreamStateRecorder(std::vector<HttpRequestState>& states)
        : HttpEngineComponent(String("StreamStateRecorder")), m_states(states)
    {
    }

protected:
    void processRequestImpl(HttpRequestContextPtr context) override
    {
        // Stores changes only: passes that leave Processing, Processing, Paused, Paused add two
        // entries. The recorded sequence then does not depend on how many passes the network
        // needs.
        if (m_states.empty() || m_states.back() != context->getState())
            m_states.push_back(context->getState());
    }
    // Never busy, so the recorder does not keep a request from completing.
    bool isRequestBusyImpl(HttpRequestContextPtr) override { return false; }
    void onCreateImpl(HttpRequestContextPtr) override {}
    void onCancelImpl(HttpRequestContextPtr) override {}
    void onCompleteImpl(HttpRequestContextPtr) override {}

private:
    std::vector<HttpRequestState>& m_states;
};

// The curl engine and the stock chain, with the test running the passes in its own thread.
class CurlStreamTest : public CurlEngineTest
{
protected:
    void SetUp() override
    {
        CurlEngineTest::SetUp();
        // The skip in the base `SetUp` does not leave this function. Without the check an engine
        // would be built with no library behind it.
        if (IsSkipped())
            return;
        m_impl = SmartPointer<HttpEngineImplementation>(AVU_NEW HttpEngineCurl());
        m_engine = std::make_unique<HttpEngine>(m_impl);
        // Initializes the implementation directly instead of calling `HttpEngine::initialize`,
        // which leaves the passes to the test.
        ASSERT_TRUE(m_impl->initialize(shortConfig()));
        auto& chain = m_engine->getComponentManager();
        // The order of the chain matters: the recorder is added last, so it sees the state after
        // the streaming component has worked in the same pass.
        chain.addComponent(SmartPointer<HttpEngineComponent>(AVU_NEW HttpRequestManagerComponent(m_impl)));
        chain.addComponent(SmartPointer<HttpEngineComponent>(AVU_NEW HttpTimeoutComponent(shortConfig())));
        chain.addComponent(SmartPointer<HttpEngineComponent>(AVU_NEW HttpStreamingComponent()));
        chain.addComponent(SmartPointer<HttpEngineComponent>(AVU_NEW StreamStateRecorder(m_states)));
    }
    // Releases in the reverse order of `SetUp`: the engine, the test's reference to the
    // implementation, then the library. After a skipped `SetUp` the pointers are empty and this
    // still works.
    void TearDown() override
    {
        m_engine.reset();
        m_impl = SmartPointer<HttpEngineImplementation>();
        CurlEngineTest::TearDown();
    }
    void pass()
    {
        m_engine->processRequests();
        // A pass does not block, so the short sleep gives the server time to send and keeps the
        // loops from spinning.
        sleepMilliseconds(1);
    }

    SmartPointer<HttpEngineImplementation> m_impl;
    std::unique_ptr<HttpEngine> m_engine;
    std::vector<HttpRequestState> m_states;
};

TEST_F(CurlStreamTest, DownloadPausesForABufferAndResumesAfterThePush)
{
    // The first two buffers hold 2000 of the 5000 bytes, so the transfer has to stop until the
    // third brings room for the other 3000.
    std::vector<char> first(1000), second(1000), third(3000);
    HttpStreamContext stream;
    stream.pushBuffer(HttpBuffer{first.data(), 1000, 0});
    stream.pushBuffer(HttpBuffer{second.data(), 1000, 0});
    HttpRequestContextPtr context = m_engine->createRequest(HttpStreamGet(serverUrl("/bytes/5000"), stream));

    std::vector<int32_t> notifications;
    std::vector<char*> popped;
    size_t statesAtPush = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCurlWaitMs);
    while (!context->isFinal() && std::chrono::steady_clock::now() < end)
    {
        pass();
        // One pass can raise several notifications; 0 means that none is left.
        for (int32_t type = stream.getNotification(); type != 0; type = stream.getNotification())
        {
            notifications.push_back(type);
            if (type == HttpStreamNotification::BufferReady)
                popped.push_back(stream.popBuffer().data);
            if (type == HttpStreamNotification::WaitingForBuffer)
            {
                // Marks the border between the states before and after the push. With 3 states
                // recorded, index 2 is the last one before it and index 3 will be the first one
                // after it.
                statesAtPush = m_states.size();
                stream.pushBuffer(HttpBuffer{third.data(), 3000, 0});
            }
        }
    }
    ASSERT_EQ(context->getState(), HttpRequestState::Success);
    const std::vector<int32_t> expected = {
        HttpStreamNotification::SizeKnown, HttpStreamNotification::BufferReady,
        HttpStreamNotification::BufferReady, HttpStreamNotification::WaitingForBuffer,
        HttpStreamNotification::BufferReady};
    EXPECT_EQ(notifications, expected);
    // The same pointers come back in the order of the pushes: the caller's memory is filled in
    // place, which is why the vectors can be compared below.
    EXPECT_EQ(popped, (std::vector<char*>{first.data(), second.data(), third.data()}));
    EXPECT_EQ(stream.getTotalSize(), 5000);

    // Paused on the pass that asked for the buffer; resuming, then processing after the push.
    ASSERT_GT(statesAtPush, 0u);
    EXPECT_EQ(m_states[statesAtPush - 1], HttpRequestState::Paused);
    const std::vector<HttpRequestState> afterPush(m_states.begin() + statesAtPush, m_states.end());
    ASSERT_GE(afterPush.size(), 2u);
    EXPECT_EQ(afterPush[0], HttpRequestState::Resuming);
    EXPECT_EQ(afterPush[1], HttpRequestState::Processing);

    std::vector<char> received(first);
    received.insert(received.end(), second.begin(), second.end());
    received.insert(received.end(), third.begin(), third.end());
    for (size_t i = 0; i < received.size(); ++i)
        ASSERT_EQ(received[i], servedByte(i)) << i;
}

TEST_F(CurlStreamTest, UploadWaitsForTheCallersBuffers)
{
    std::vector<std::vector<char>> parts(3, std::vector<char>(100));
    long sum = 0;
    for (size_t p = 0; p < parts.size(); ++p)
        for (size_t i = 0; i < 100; ++i)
        {
            // The index runs on across the parts, so they differ: part 1 starts with 100 % 97 = 3.
            // Over all 300 bytes the sum is 3 * 4656 + 36 = 14004, and the server should answer
            // "300:14004".
            parts[p][i] = static_cast<char>((p * 100 + i) % 97);
            sum += (p * 100 + i) % 97;
        }
    HttpStreamContext stream;
    stream.pushBuffer(HttpBuffer{parts[0].data(), 100, 0});
    // The full length of 300 is declared here while only 100 bytes are queued, so the upload has
    // to ask for the rest.
    HttpRequestContextPtr context =
        m_engine->createRequest(HttpStreamPost(serverUrl("/upload"), 300, stream));

    // Index of the next part to push; part 0 is already queued.
    size_t pushed = 1;
    std::vector<char*> popped;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCurlWaitMs);
    while (!context->isFinal() && std::chrono::steady_clock::now() < end)
    {
        pass();
        for (int32_t type = stream.getNotification(); type != 0; type = stream.getNotification())
        {
            if (type == HttpStreamNotification::BufferReady)
                popped.push_back(stream.popBuffer().data);
            // One part per request for a buffer. The bound keeps a further notification after the
            // last part from reading past the end of `parts`.
            if (type == HttpStreamNotification::WaitingForBuffer && pushed < parts.size())
                stream.pushBuffer(HttpBuffer{parts[pushed++].data(), 100, 0});
        }
    }
    ASSERT_EQ(context->getState(), HttpRequestState::Success);
    EXPECT_EQ(text(context->makeHttpResponse().getBody()), "300:" + std::to_string(sum));
    EXPECT_EQ(context->getProgress().bytesSent, 300u);
    EXPECT_EQ(popped, (std::vector<char*>{parts[0].data(), parts[1].data(), parts[2].data()}));
}

TEST_F(CurlStreamTest, CancelReturnsEveryBufferInStreamOrder)
{
    std::vector<char> a(100), b(100), c(100);
    HttpStreamContext stream;
    for (std::vector<char>* buffer : {&a, &b, &c})
        stream.pushBuffer(HttpBuffer{buffer->data(), 100, 0});
    HttpRequestContextPtr context = m_engine->createRequest(HttpStreamGet(serverUrl("/stall"), stream));
    // Until the first bytes arrived in the first buffer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCurlWaitMs);
    // "/stall" sends 5 bytes and then goes quiet, so the cancel below meets a first buffer that is
    // partly filled and two that are untouched.
    while (context->getProgress().bytesReceived == 0 && std::chrono::steady_clock::now() < end)
        pass();
    ASSERT_EQ(context->getProgress().bytesReceived, 5u);

    m_engine->cancelRequest(context->getHandle());
    // No pass runs between the cancel and these checks: the call itself ends the request and hands
    // the buffers back.
    EXPECT_EQ(context->getState(), HttpRequestState::Canceled);
    EXPECT_TRUE(stream.isCanceled());
    for (std::vector<char>* buffer : {&a, &b, &c})
    {
        const HttpBuffer back = stream.popBuffer();
        EXPECT_EQ(back.data, buffer->data());
        EXPECT_EQ(back.size, 100);
        // A canceled buffer comes back marked as fully processed, even though the first one
        // received only 5 bytes and the others none. After a cancel this field does not tell how
        // much data arrived.
        EXPECT_EQ(back.processed, 100);
    }
    EXPECT_TRUE(stream.popBuffer().isNone());
    EXPECT_EQ(std::string(a.data(), 5), "12345");
}

} // namespace
} // namespace avuservices
