/*
 * Queues HTTP requests and drives them to completion on a background thread. createRequest only
 * adds a context to the pending list; the next pass shows it to the components, makes it active,
 * lets the implementation transfer and completes what is final or no longer busy. While the thread
 * runs, the active list changes only with both locks held, so either one is enough to read it.
 * Nothing progresses until initialize has started the thread. The shutdown flag is never set back,
 * so a shutdown is final for the object.
 */
#include "avuservices/componentEngine/httpEngine.hpp"

#include "avuservices/componentEngine/httpEngineCurl.hpp"
#include "avuservices/componentEngine/httpRequestManagerComponent.hpp"
#include "avuservices/componentEngine/httpStreamEntity.hpp"
#include "avuservices/componentEngine/httpStreamingComponent.hpp"
#include "avuservices/http/httpStreamRequest.hpp"
#include "avuservices/componentEngine/httpTimeoutComponent.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/threadId.hpp"

#include <algorithm>

namespace avuservices
{

HttpEngine::HttpEngine() : HttpEngine(SmartPointer<HttpEngineImplementation>(AVU_NEW HttpEngineCurl())) {}

HttpEngine::HttpEngine(const SmartPointer<HttpEngineImplementation>& engineImpl)
    : m_executionLock(String("HttpEngine::m_executionLock"), 128),
      m_requestsLock(String("HttpEngine::m_requestsLock"), 0x10000000u), m_config(AVU_NEW HttpEngineConfig()),
      m_engineImpl(engineImpl)
{
}

// The thread uses the components, the lists and the implementation until it is joined, so
// shutdown() has to come first.
HttpEngine::~HttpEngine()
{
    shutdown();
    if (m_thread)
        AVU_DELETE(m_thread);
    m_engineImpl = SmartPointer<HttpEngineImplementation>();
    m_componentManager.clear();
    m_activeRequests.clear();
    m_pendingRequests.clear();
}

bool HttpEngine::initialize(const ProxySettings& settings)
{
    // A fresh configuration: everything but the two proxy settings returns to its default, such as
    // the 30 second time-out, even if another configuration was in use.
    SmartPointer<HttpEngineConfig> config(AVU_NEW HttpEngineConfig());
    config->proxy = settings.proxy;
    config->keepDefaultProxy = settings.keepDefaultProxy;
    return initialize(config);
}

bool HttpEngine::initialize(const SmartPointer<HttpEngineConfig>& config)
{
    // Held until the return, so a pass of the thread started below waits until the chain is
    // complete and known to the implementation.
    ScopedCS execution(m_executionLock);
    AVU_LOG(Debug, Http, "Initializing HttpEngine.");
    if (!(config == m_config))
        m_config = config;
    if (!m_engineImpl->initialize(m_config))
    {
        AVU_LOG(Error, Http,
                "HttpEngine initialize failed : engine implementation initialize returned false.");
        return false;
    }
    AVU_LOG(Debug, Http, "HttpEngine creating thread.");
    if (m_thread)
    {
        m_thread->join(ObjectThreadRoot::kInfinite);
        AVU_DELETE(m_thread);
    }
    m_thread = AVU_NEW MemberThread<HttpEngine>(String("HttpEngine Thread"), 0);
    m_engineImpl->beforeThreadStart(m_config->threadAffinityMask, m_thread);
    const bool started = m_thread->start(this, &HttpEngine::run, 0, false);
    if (started)
        m_engineImpl->afterThreadStart(m_config->threadAffinityMask, m_thread);
    else
        AVU_ASSERT(false, "HttpEngine thread failed to launch!");

    // Insertion order is call order: request manager, time-out, streaming. A component that puts a
    // request in a final state keeps the later ones from processing it in that pass.
    m_componentManager.addComponent(
        SmartPointer<HttpEngineComponent>(AVU_NEW HttpRequestManagerComponent(m_engineImpl)));
    m_componentManager.addComponent(
        SmartPointer<HttpEngineComponent>(AVU_NEW HttpTimeoutComponent(m_config)));
    m_componentManager.addComponent(SmartPointer<HttpEngineComponent>(AVU_NEW HttpStreamingComponent()));
    m_engineImpl->setComponents(&m_componentManager);
    AVU_LOG(Debug, Http, "HttpEngine initialize successful.");
    return started;
}

HttpRequestContextPtr HttpEngine::createRequest(const HttpRequestDescription& request, bool streamFlag,
                                                const HttpStreamContext& streamContext)
{
    StringStream logText;
    logText << getMethodText(request.method) << " " << request.url.toDisplayString();
    return addRequest(request, HttpResponseDescription(), streamFlag, streamContext, logText.getString());
}

HttpRequestContextPtr HttpEngine::createRequest(const HttpRequest& request)
{
    HttpRequestDescription description;
    description.method = request.getMethod();
    description.url = request.getUrl();
    description.headers = request.getHeader();
    HttpResponseDescription response;
    const bool stream = request.isStream();
    // The cast relies on isStream() being true only for an HttpStreamRequest; a request class that
    // breaks this rule must not reach this line.
    const HttpStreamContext streamContext =
        stream ? static_cast<const HttpStreamRequest&>(request).getStreamContext() : HttpStreamContext();
    const bool bodiless = description.method == HttpMethod::Get || description.method == HttpMethod::Head;
    // Chooses the streamed side. A streamed GET sends an empty body and receives into a stream
    // entity; other streamed methods send from one, so a context totalling 5000 bytes gives an
    // entity made with size 5000. Without streaming, GET and HEAD get no body.
    if (stream && description.method == HttpMethod::Get)
    {
        description.body = SmartPointer<HttpEntity>(AVU_NEW HttpBinaryEntity());
        response.body = SmartPointer<HttpEntity>(AVU_NEW HttpStreamEntity());
    }
    else if (stream)
        description.body = SmartPointer<HttpEntity>(AVU_NEW HttpStreamEntity(streamContext.getTotalSize()));
    else if (!bodiless)
        description.body = SmartPointer<HttpEntity>(AVU_NEW HttpBinaryEntity(request.getBody()));
    return addRequest(description, response, stream, streamContext, request.toString());
}

// Takes only the requests lock, so a caller waits while the lists are in use but not for a whole
// pass. Drawing the handle under that lock keeps handles unique across threads.
HttpRequestContextPtr HttpEngine::addRequest(const HttpRequestDescription& request,
                                             const HttpResponseDescription& response, bool streamFlag,
                                             const HttpStreamContext& streamContext, const String& logText)
{
    AVU_ASSERT(!m_isShuttingDown.load(), "HttpEngine shutdown, can't create request");
    ScopedCS requests(m_requestsLock);
    AVU_LOG(Debug, Http, "HttpEngine creating new request : " << logText);
    HttpRequestContextPtr context(
        AVU_NEW HttpRequestContext(request, response, streamFlag, streamContext, m_nextHandle++));
    m_pendingRequests.push_back(context);
    return context;
}

// Expects the execution lock. The requests lock keeps other threads from growing the list during
// the loop; a component must not create a request from onCreate either, as push_back could move
// the elements being walked.
void HttpEngine::activatePendingRequests()
{
    ScopedCS requests(m_requestsLock);
    for (HttpRequestContextPtr& context : m_pendingRequests)
    {
        m_componentManager.forEach([&](HttpEngineComponent& component) { component.onCreate(context); });
        const HttpRequestState state = context->getState();
        if (state == HttpRequestState::Canceling || state == HttpRequestState::Canceled ||
            state == HttpRequestState::Error)
        {
            AVU_LOG(Debug, Http,
                    context->getLogPrefix()
                        << "HttpEngine failed to create new request, setting state to error.");
            // A failed request never becomes active, so completeRequest won't see it. onComplete
            // is sent from here instead, to every component, including those that had accepted it.
            context->setToError(ErrorDetails(82, String("Request creation failed.")));
            m_componentManager.forEach([&](HttpEngineComponent& component)
                                       { component.onComplete(context); });
            continue;
        }
        m_activeRequests.push_back(context);
        AVU_LOG(Debug, Http, context->getLogPrefix() << "HttpEngine new request created.");
        context->setToProcessing();
    }
    m_pendingRequests.clear();
}

void HttpEngine::processRequests()
{
    ScopedCS execution(m_executionLock);
    activatePendingRequests();
    // Runs before the components, so that they can react in this same pass to a transfer that has
    // just ended.
    m_engineImpl->processRequests();
    AVU_LOG(Debug, Http, "HttpEngine processing " << m_activeRequests.size() << " active requests.");
    for (auto it = m_activeRequests.begin(); it != m_activeRequests.end();)
    {
        HttpRequestContextPtr context = *it;
        AVU_LOG(Debug, Http, context->getLogPrefix() << "HttpEngine request processing.");
        m_componentManager.forEach([&](HttpEngineComponent& component)
                                   { component.processRequest(context); });
        // A final state ends the request even if a component reports it busy. Otherwise it goes on
        // while some component is busy and counts as a success once none is.
        if (m_componentManager.isRequestBusy(context) && !context->isFinal())
        {
            ++it;
            continue;
        }
        if (!context->isFinal())
        {
            AVU_LOG(Debug, Http, context->getLogPrefix() << "HttpEngine set state to Success.");
            context->setState(HttpRequestState::Success);
        }
        // Erasing yields the next position: with A, B and C active and B done, the loop goes on at
        // C.
        it = completeRequest(it);
    }
    AVU_LOG(Debug, Http, "HttpEngine processing of requests done.");
}

// Needs the execution lock and a request in a final state. The erase invalidates the position
// passed in, so a loop must go on from the returned one.
HttpEngine::Requests::iterator HttpEngine::completeRequest(Requests::iterator position)
{
    ScopedCS requests(m_requestsLock);
    HttpRequestContextPtr context = *position;
    AVU_ASSERT(context->isFinal(), "Request context is not set to complete!");
    AVU_LOG(Debug, Http, context->getLogPrefix() << "HttpEngine request is completed.");
    m_componentManager.forEach([&](HttpEngineComponent& component) { component.onComplete(context); });
    return m_activeRequests.erase(position);
}

// The execution lock makes a caller on another thread wait for the running pass, so the request
// can't change lists during the search.
void HttpEngine::cancelRequest(int32_t handle)
{
    ScopedCS execution(m_executionLock);
    ScopedCS requests(m_requestsLock);
    auto byHandle = [handle](const HttpRequestContextPtr& context) { return context->getHandle() == handle; };
    auto active = std::find_if(m_activeRequests.begin(), m_activeRequests.end(), byHandle);
    if (active == m_activeRequests.end())
    {
        auto pending = std::find_if(m_pendingRequests.begin(), m_pendingRequests.end(), byHandle);
        if (pending == m_pendingRequests.end())
        {
            AVU_LOG(Warning, Http,
                    "HttpEngine request with handle " << handle << " not found : cannot cancel.");
            return;
        }
        AVU_LOG(Debug, Http, "HttpEngine canceling pending request with handle : " << handle);
        HttpRequestContextPtr context = *pending;
        // A pending request has not been through onCreate, so components must accept onCancel for
        // a request that is new to them. No onComplete follows.
        m_componentManager.forEach([&](HttpEngineComponent& component) { component.onCancel(context); });
        context->setToCancel();
        m_pendingRequests.erase(pending);
        return;
    }
    HttpRequestContextPtr context = *active;
    if (context->isFinal())
        AVU_LOG(Warning, Http,
                "HttpEngine request with handle " << handle << " already complete : cannot cancel.");
    else
    {
        AVU_LOG(Debug, Http, "HttpEngine canceling request with handle : " << handle);
        context->setToCancel();
        m_componentManager.forEach([&](HttpEngineComponent& component) { component.onCancel(context); });
    }
    // If a component is still busy, the request stays active after this call and a later pass
    // finishes it.
    if (!m_componentManager.isRequestBusy(context))
        completeRequest(active);
}

// Both sizes are read under one lock, so a request moving from pending to active can't slip
// between the two counts.
void HttpEngine::countRequests(size_t& pending, size_t& active)
{
    ScopedCS requests(m_requestsLock);
    pending = m_pendingRequests.size();
    active = m_activeRequests.size();
}

void HttpEngine::run(uintptr_t)
{
    AVU_LOG(Debug, Http, "HttpEngine entering thread execution.");
    size_t pending = 0;
    size_t active = 0;
    while (!m_isShuttingDown.load())
    {
        countRequests(pending, active);
        if (pending + active)
            processRequests();
        // Counted again because the pass may have finished the last request. By default the pause
        // is 1 ms with work left and 100 ms without, so a request created on an idle engine may
        // wait about 100 ms to be activated.
        countRequests(pending, active);
        sleepMilliseconds(
            static_cast<uint32_t>(pending + active ? m_config->activeSleepMs : m_config->idleSleepMs));
    }
    AVU_LOG(Debug, Http, "HttpEngine thread exiting.");
    // Held to the end of the thread. cancelRequest and processRequests take it again below, so
    // CriticalSection has to allow nested locking by its owner.
    ScopedCS execution(m_executionLock);
    {
        ScopedCS requests(m_requestsLock);
        for (HttpRequestContextPtr& context : m_pendingRequests)
            context->setToCancel();
        m_pendingRequests.clear();
        if (!m_activeRequests.empty())
        {
            AVU_LOG(Debug, Http, "HttpEngine terminating  " << m_activeRequests.size() << " requests.");
            // Handles are collected first because cancelRequest may erase from m_activeRequests,
            // which would invalidate an iteration over it.
            Vector<int32_t> handles;
            for (const HttpRequestContextPtr& context : m_activeRequests)
                if (!context->isFinal())
                    handles.push_back(context->getHandle());
            for (int32_t handle : handles)
                cancelRequest(handle);
        }
    }
    // Requests that were still busy when canceled get further passes here, with no limit on their
    // number.
    for (;;)
    {
        countRequests(pending, active);
        if (!active)
            break;
        processRequests();
        sleepMilliseconds(static_cast<uint32_t>(m_config->activeSleepMs));
    }
}

// Must not be called on the engine thread, which would then wait for itself. The flag is set
// before the join because run() leaves its loop only on seeing it. A repeated call finds no thread
// and skips the rest.
void HttpEngine::shutdown()
{
    AVU_LOG(Debug, Http, "HttpEngine shutting down.");
    m_isShuttingDown.store(true);
    if (m_thread)
    {
        AVU_LOG(Debug, Http, "HttpEngine waiting for thread to stop.");
        m_thread->join(ObjectThreadRoot::kInfinite);
        AVU_DELETE(m_thread);
        m_thread = nullptr;
        // By now run() has emptied the active list and the thread makes no more calls into the
        // implementation.
        m_engineImpl->shutdown();
    }
}

} // namespace avuservices
