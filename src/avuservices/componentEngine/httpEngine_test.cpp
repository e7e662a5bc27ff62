/*
 * Checks the engine's request handling, its component chain and its thread with a fake transfer
 * library, so no network is involved. The fake implementation hands out transfers that finish
 * after a set number of steps, and recording components log the hooks they receive. The
 * `EngineWithoutThread` tests call `processRequests` themselves under a clock they advance by
 * hand, which makes the order of events and the timeouts exact. The `HttpEngine` tests that call
 * `initialize` let the engine's thread do this work and poll the request's state instead.
 */
#include "avuservices/componentEngine/httpEngine.hpp"
#include "avuservices/componentEngine/httpRequestManagerComponent.hpp"
#include "avuservices/componentEngine/httpTimeoutComponent.hpp"
#include "avuservices/http/httpStreamRequest.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

// A transfer that finishes after `steps` runs of its step (never when negative), moving one byte
// per run when `moving` is set.
class EngineFakeTransfer : public HttpRequestInternal
{
public:
    // With `steps` at 3, the first two runs leave 2 and 1 and the third reports success. A value
    // of 0 never finishes either, because the countdown only runs while the count is positive.
    EngineFakeTransfer(const HttpRequestContextPtr& context, int steps, bool moving)
        : HttpRequestInternal(context), m_left(steps), m_moving(moving)
    {
        // The cast turns a pointer to a member of this class into one of the base's step type. It
        // is valid because the step is run on an object that really is an `EngineFakeTransfer`.
        setStep(static_cast<Step>(&EngineFakeTransfer::stepTransfer),
                String("EngineFakeTransfer::stepTransfer"));
    }

private:
    void stepTransfer()
    {
        // The received byte count is the sign of life by which the timeout test tells a moving
        // transfer from a silent one.
        if (m_moving)
            ++getContext()->getProgress().bytesReceived;
        if (m_left > 0 && --m_left == 0)
            setToSuccess();
    }

    int m_left;
    bool m_moving;
};

// The plain fields are settings. With a threaded engine they have to be set before `initialize`,
// because the thread may read them from then on.
class EngineFakeImplementation : public HttpEngineImplementation
{
public:
    int steps = 1;
    bool moving = false;
    // Makes `createRequest` return null, the interface's way to say that no transfer can be made.
    bool refuse = false;
    // This handle's transfer never finishes and never moves a byte.
    int32_t silentHandle = -1;
    // Atomic because the engine's thread can release a transfer while the test's thread holds the
    // fake. Comparing it with the number of transfers shows whether each was given back.
    std::atomic<int> released{0};

    HttpRequestInternal* createRequest(HttpRequestContextPtr context) override
    {
        if (refuse)
            return nullptr;
        if (context->getHandle() == silentHandle)
            return AVU_NEW EngineFakeTransfer(context, -1, false);
        return AVU_NEW EngineFakeTransfer(context, steps, moving);
    }
    void releaseRequest(HttpRequestInternal* request) override
    {
        ++released;
        AVU_DELETE(request);
    }
    HttpRequestExecutor* createExecutor() override { return AVU_NEW HttpRequestExecutor(); }
    void releaseExecutor(HttpRequestExecutor* executor) override { AVU_DELETE(executor); }
    bool initialize(const SmartPointer<HttpEngineConfig>&) override { return true; }
    void shutdown() override {}
    void beforeThreadStart(int32_t, ObjectThreadRoot*) override {}
    void afterThreadStart(int32_t, ObjectThreadRoot*) override {}
    void setComponents(HttpEngineComponentManager*) override {}
    void processRequests() override {}
};

// Records every hook as "<name>:<hook>:<handle>".
class EngineRecordingComponent : public HttpEngineComponent
{
public:
    // Keeps a reference to the list, which several recorders share so that the order between
    // components is visible. The list has to outlive them.
    EngineRecordingComponent(const char* name, std::vector<std::string>& events, bool busy = false)
        : HttpEngineComponent(String(name)), m_events(events), m_busy(busy)
    {
    }

protected:
    void processRequestImpl(HttpRequestContextPtr) override {}
    bool isRequestBusyImpl(HttpRequestContextPtr) override { return m_busy; }
    void onCreateImpl(HttpRequestContextPtr c) override { record("create", c); }
    void onCancelImpl(HttpRequestContextPtr c) override { record("cancel", c); }
    void onCompleteImpl(HttpRequestContextPtr c) override { record("complete", c); }

private:
    void record(const char* hook, const HttpRequestContextPtr& context)
    {
        m_events.push_back(text(getName()) + ":" + hook + ":" + std::to_string(context->getHandle()));
    }

    std::vector<std::string>& m_events;
    bool m_busy;
};

HttpRequestDescription engineGet()
{
    HttpRequestDescription request;
    request.url = URLInfo(String("https://127.0.0.1/item"));
    return request;
}

// The engine without its thread: the test runs the passes, with the two stock components followed
// by two recorders.
class EngineWithoutThread : public testing::InjectedSteadyClock
{
protected:
    // The injected clock starts at 50 s and moves only when a test advances it.
    EngineWithoutThread() : InjectedSteadyClock(50 * kNanosecondsPerSecond) {}

    // Called from the test body once its `LibraryScope` exists, and not from `SetUp`, which would
    // run before that.
    void build()
    {
        implementation = SmartPointer<EngineFakeImplementation>(AVU_NEW EngineFakeImplementation());
        // A second smart pointer can be made from the raw pointer because the count lives in the
        // object itself. The test keeps its own typed pointer to reach the fake's settings.
        engine = std::make_unique<HttpEngine>(SmartPointer<HttpEngineImplementation>(implementation.get()));
        // Two seconds on the injected clock, set before the timeout component is given this
        // config.
        engine->getConfig()->requestTimeout = 2 * kNanosecondsPerSecond;
        auto& chain = engine->getComponentManager();
        chain.addComponent(SmartPointer<HttpEngineComponent>(AVU_NEW HttpRequestManagerComponent(
            SmartPointer<HttpEngineImplementation>(implementation.get()))));
        chain.addComponent(
            SmartPointer<HttpEngineComponent>(AVU_NEW HttpTimeoutComponent(engine->getConfig())));
        chain.addComponent(
            SmartPointer<HttpEngineComponent>(AVU_NEW EngineRecordingComponent("first", events)));
        chain.addComponent(
            SmartPointer<HttpEngineComponent>(AVU_NEW EngineRecordingComponent("second", events)));
    }
    void TearDown() override
    {
        // The engine and its chain go first, then the test's own reference to the fake.
        engine.reset();
        implementation = SmartPointer<EngineFakeImplementation>();
        InjectedSteadyClock::TearDown();
    }

    std::vector<std::string> events;
    SmartPointer<EngineFakeImplementation> implementation;
    std::unique_ptr<HttpEngine> engine;
};

TEST_F(EngineWithoutThread, HandlesCountFromZeroAndPendingCancelsReachNoComponent)
{
    LibraryScope library;
    build();
    auto first = engine->createRequest(engineGet());
    auto second = engine->createRequest(engineGet());
    auto third = engine->createRequest(engineGet());
    EXPECT_EQ(first->getHandle(), 0);
    EXPECT_EQ(second->getHandle(), 1);
    EXPECT_EQ(third->getHandle(), 2);

    // No pass has run yet, so request 1 is still pending. The cancel takes effect within the call,
    // and the recorders see it without a create before it or a complete after it.
    engine->cancelRequest(1);
    EXPECT_EQ(second->getState(), HttpRequestState::Canceled);
    EXPECT_EQ(second->getError().code, 0xFFFE);
    // With `steps` at 1 a single pass creates, runs and completes both remaining requests. The
    // expected list shows that both are created before either is completed, and that each hook
    // goes through the chain in order.
    engine->processRequests();
    EXPECT_EQ(first->getState(), HttpRequestState::Success);
    EXPECT_EQ(third->getState(), HttpRequestState::Success);
    // The pending request is told of its cancel, and of nothing else.
    EXPECT_EQ(events, (std::vector<std::string>{"first:cancel:1", "second:cancel:1", "first:create:0",
                                                "second:create:0", "first:create:2", "second:create:2",
                                                "first:complete:0", "second:complete:0", "first:complete:2",
                                                "second:complete:2"}));
    // Request 0 is already final, so its handle is no longer known and the cancel is only logged.
    engine->cancelRequest(0);
    EXPECT_TRUE(library.lines().contains("HttpEngine request with handle 0 not found : cannot cancel."));
}

TEST_F(EngineWithoutThread, CancelingAnActiveRequestNotifiesEveryComponentOnceInOrder)
{
    LibraryScope library;
    build();
    // The transfer never finishes by itself, so the request is sure to be active when the cancel
    // comes.
    implementation->steps = -1;
    auto request = engine->createRequest(engineGet());
    engine->processRequests();
    EXPECT_EQ(request->getState(), HttpRequestState::Processing);
    EXPECT_TRUE(
        library.lines().contains("Http request is kept busy by the component 'HttpRequestManagerComponent'"));

    // Drops the create events, so the list below holds only what the cancel causes.
    events.clear();
    engine->cancelRequest(0);
    EXPECT_EQ(request->getState(), HttpRequestState::Canceled);
    EXPECT_EQ(text(request->getError().message), "Http request is canceled");
    EXPECT_EQ(events, (std::vector<std::string>{"first:cancel:0", "second:cancel:0", "first:complete:0",
                                                "second:complete:0"}));
    // The transfer is given back during the cancel call, without another pass.
    EXPECT_EQ(implementation->released.load(), 1);
}

TEST_F(EngineWithoutThread, SilentTransfersTimeOutAndMovingOnesDoNot)
{
    LibraryScope library;
    build();
    implementation->silentHandle = 0;
    implementation->moving = true;
    // Ten steps are one in the pass before the loop and nine in the loop, so the moving transfer
    // finishes in the very last pass. Its gaps of 1 s stay below the limit of 2 s.
    implementation->steps = 10;
    auto silent = engine->createRequest(engineGet());
    auto moving = engine->createRequest(engineGet());
    engine->processRequests();
    for (int pass = 0; pass < 9; ++pass)
    {
        advanceMs(1000);
        engine->processRequests();
    }
    // 9 s with a byte per pass: the moving one succeeds, the silent one failed after 2 s.
    EXPECT_EQ(moving->getState(), HttpRequestState::Success);
    EXPECT_EQ(silent->getState(), HttpRequestState::Error);
    EXPECT_EQ(silent->getError().code, 84);
    EXPECT_EQ(text(silent->getError().message), "Http request timeout");
}

TEST_F(EngineWithoutThread, RefusedTransferFailsWithRequestCreationFailed)
{
    LibraryScope library;
    build();
    implementation->refuse = true;
    auto request = engine->createRequest(engineGet());
    engine->processRequests();
    EXPECT_EQ(request->getState(), HttpRequestState::Error);
    EXPECT_EQ(request->getError().code, 82);
    EXPECT_EQ(text(request->getError().message), "Request creation failed.");
    // Creation is announced to the components even though no transfer could be made, and the
    // failure ends in the complete hook without a cancel.
    EXPECT_EQ(events, (std::vector<std::string>{"first:create:0", "second:create:0", "first:complete:0",
                                                "second:complete:0"}));
}

TEST(HttpEngineComponentManager, DuplicateNamesAreReportedAndKeptAndRemovalTakesTheFirstMatch)
{
    LibraryScope library;
    AssertRecorder asserts;
    std::vector<std::string> events;
    HttpEngineComponentManager chain;
    SmartPointer<HttpEngineComponent> one(AVU_NEW EngineRecordingComponent("same", events));
    SmartPointer<HttpEngineComponent> two(AVU_NEW EngineRecordingComponent("same", events));
    chain.addComponent(one);
    chain.addComponent(two);
    // Adds the same object again, so three entries share one name and two of them are one
    // component.
    chain.addComponent(one);
    chain.addComponent(SmartPointer<HttpEngineComponent>());
    // One assert for each of the two repeated names and one for the null component. The null is
    // not kept, hence 3 entries and not 4.
    EXPECT_EQ(asserts.count(), 3u);
    EXPECT_TRUE(library.lines().contains("Component same is invalid!"));
    EXPECT_TRUE(library.lines().contains("HttpEngineComponent is NULL"));
    ASSERT_EQ(chain.getComponents().size(), 3u);

    // Names are compared with their case, so "Same" matches nothing and the chain stays as it was.
    EXPECT_FALSE(chain.removeComponent(String("Same")));
    EXPECT_TRUE(chain.removeComponent(String("same")));
    ASSERT_EQ(chain.getComponents().size(), 2u);
    // The chain was one, two, one. Only the first entry went, and the second entry for `one` stays
    // in its place.
    EXPECT_TRUE(chain.getComponents()[0] == two);
    EXPECT_TRUE(chain.getComponents()[1] == one);
}

TEST(HttpEngine, ShutdownWithActiveRequestsCancelsEveryOneOnTheThread)
{
    LibraryScope library;
    SmartPointer<EngineFakeImplementation> implementation(AVU_NEW EngineFakeImplementation());
    implementation->steps = -1;
    HttpRequestContextPtr requests[3];
    {
        // The inner scope destroys the engine before the checks, while the request contexts and
        // the fake live on.
        HttpEngine engine{SmartPointer<HttpEngineImplementation>(implementation.get())};
        ASSERT_TRUE(engine.initialize(ProxySettings()));
        for (auto& request : requests)
            request = engine.createRequest(engineGet());
        // Wait until the thread activated them.
        while (requests[2]->getState() == HttpRequestState::Created)
            sleepMilliseconds(1);
        engine.shutdown();
    }
    for (auto& request : requests)
        EXPECT_EQ(request->getState(), HttpRequestState::Canceled);
    EXPECT_EQ(implementation->released.load(), 3);
    // The two spaces before the number are part of the logged text.
    EXPECT_TRUE(library.lines().contains("HttpEngine terminating  3 requests."));
}

TEST(HttpEngine, RequestsCompleteOnTheEngineThread)
{
    LibraryScope library;
    SmartPointer<EngineFakeImplementation> implementation(AVU_NEW EngineFakeImplementation());
    // Several steps, so the request can finish only if the thread keeps running passes without
    // help from the test.
    implementation->steps = 3;
    HttpEngine engine{SmartPointer<HttpEngineImplementation>(implementation.get())};
    ASSERT_TRUE(engine.initialize(ProxySettings()));
    auto request = engine.createRequest(engineGet());
    while (!request->isFinal())
        sleepMilliseconds(1);
    EXPECT_EQ(request->getState(), HttpRequestState::Success);
    EXPECT_EQ(request->getError().code, -1);
}

// The engine is never initialized here: the bodies are already set up when `createRequest`
// returns, before a transfer exists.
TEST(HttpEngine, BodiesGetTheEntityOfTheirRequestKind)
{
    LibraryScope library;
    SmartPointer<EngineFakeImplementation> implementation(AVU_NEW EngineFakeImplementation());
    HttpEngine engine{SmartPointer<HttpEngineImplementation>(implementation.get())};
    const URLInfo url(String("https://127.0.0.1/item"));
    HttpStreamContext download;
    HttpStreamContext upload;

    auto get = engine.createRequest(HttpGet(url));
    EXPECT_FALSE(get->getRequest().body);
    EXPECT_EQ(get->getResponse().body->getKind(), HttpEntity::Binary);

    auto post = engine.createRequest(HttpPost(url, String(R"({"password":"hunter2"})")));
    ASSERT_TRUE(post->getRequest().body);
    HttpEntityBuffer view;
    // 22 is the length of the whole text: 10 for the quoted key, 1 for the colon, 9 for the quoted
    // value and 2 for the braces.
    post->getRequest().body->getBuffer(view, 0, 22);
    EXPECT_EQ(std::string(view.data, view.size), R"({"password":"hunter2"})");
    // The body of a request must not show up in the log.
    EXPECT_FALSE(library.lines().contains("hunter2"));

    auto streamGet = engine.createRequest(HttpStreamGet(url, download));
    EXPECT_TRUE(streamGet->isStream());
    EXPECT_EQ(streamGet->getRequest().body->getKind(), HttpEntity::Binary);
    EXPECT_EQ(streamGet->getResponse().body->getKind(), HttpEntity::Stream);
    // The size of a streamed answer is 0 until the transfer learns it.
    EXPECT_EQ(streamGet->getResponse().body->getSize(), 0);

    auto streamPut = engine.createRequest(HttpStreamPut(url, 300, upload));
    EXPECT_EQ(streamPut->getRequest().body->getKind(), HttpEntity::Stream);
    // For a streamed upload the size is the declared 300, although no buffer has been pushed.
    EXPECT_EQ(streamPut->getRequest().body->getSize(), 300);
    EXPECT_EQ(streamPut->getResponse().body->getKind(), HttpEntity::Binary);
}

} // namespace
} // namespace avuservices
