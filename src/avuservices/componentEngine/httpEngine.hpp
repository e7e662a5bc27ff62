#pragma once
// The component HTTP engine: one thread, "HttpEngine Thread", drives the implementation and then
// walks every active request through the component chain (request manager, time-out, then any
// further ones). The engine only creates contexts, activates them, decides when a request is
// finished and removes it; transfers belong to the implementation and the components.
//
// Locks: `m_executionLock` serialises the passes, `initialize` and `cancelRequest`, and is always
// taken before `m_requestsLock`, which guards the two request lists and the handle counter.
#include "avuservices/componentEngine/httpEngineImplementation.hpp"
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/threads/objectThreadRoot.hpp"

#include <atomic>

namespace avuservices
{

class HttpEngine : public RootObject
{
public:
    // Over libcurl (`HttpEngineCurl`).
    HttpEngine();
    explicit HttpEngine(const SmartPointer<HttpEngineImplementation>& engineImpl);
    ~HttpEngine();
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    bool initialize(const ProxySettings& settings);
    // True when the implementation initialised and the thread started.
    bool initialize(const SmartPointer<HttpEngineConfig>& config);
    // A new context in state Created with the next handle (0, 1, 2, ...), activated by the next pass.
    HttpRequestContextPtr createRequest(const HttpRequestDescription& request, bool streamFlag = false,
                                        const HttpStreamContext& streamContext = HttpStreamContext());
    // The same from a request of the library: ordinary bodies are copied into binary entities, a
    // streamed body goes through a stream entity over the request's stream context.
    HttpRequestContextPtr createRequest(const HttpRequest& request);
    void cancelRequest(int32_t handle);
    // Stops the thread after it canceled and finished every request; waits without a limit.
    void shutdown();

    // One pass of the engine thread.
    void processRequests();

    const SmartPointer<HttpEngineConfig>& getConfig() const noexcept { return m_config; }
    HttpEngineComponentManager& getComponentManager() noexcept { return m_componentManager; }

private:
    using Requests = Vector<HttpRequestContextPtr>;

    HttpRequestContextPtr addRequest(const HttpRequestDescription& request,
                                     const HttpResponseDescription& response, bool streamFlag,
                                     const HttpStreamContext& streamContext, const String& logText);
    void activatePendingRequests();
    Requests::iterator completeRequest(Requests::iterator position);
    void run(uintptr_t);
    void countRequests(size_t& pending, size_t& active);

    CriticalSection m_executionLock;
    CriticalSection m_requestsLock;
    SmartPointer<HttpEngineConfig> m_config;
    Requests m_activeRequests;
    Requests m_pendingRequests;
    HttpEngineComponentManager m_componentManager;
    int32_t m_nextHandle = 0;
    std::atomic<bool> m_isShuttingDown{false};
    SmartPointer<HttpEngineImplementation> m_engineImpl;
    MemberThread<HttpEngine>* m_thread = nullptr;
};

} // namespace avuservices
