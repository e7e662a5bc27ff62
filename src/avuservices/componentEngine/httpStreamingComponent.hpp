#pragma once
// The last component of the chain: it connects a streamed request to its caller's stream context.
// It lends the caller's buffers to the request's stream entity, tells the caller when a buffer can
// be popped and when the transfer needs one, and pauses and resumes the request accordingly.
// Requests that are not streamed pass through untouched.
//
// Locks: the caller's side enters through the stream context, holding the context's lock, and
// then takes `m_streamDataLock`; the engine side takes them in the same order.
#include "avuservices/componentEngine/httpEngineComponent.hpp"
#include "avuservices/componentEngine/httpStreamNotificationDispatcher.hpp"
#include "avuservices/locks/criticalSection.hpp"

namespace avuservices
{

class HttpStreamingComponent;

// The caller's stream context reaches the component through this listener, bound to one request.
class HttpStreamingComponentProxy final : public HttpStreamListener, public RootObject
{
public:
    HttpStreamingComponentProxy(HttpStreamingComponent& component, int32_t handle)
        : m_component(component), m_handle(handle)
    {
    }

    void pushBuffer(const HttpBuffer& buffer) override;
    HttpBuffer popBuffer() override;
    void setHttpEngine(HTTPEngine* engine) override;
    void setHttpHandle(int32_t handle) override;
    int32_t getHandle() const noexcept { return m_handle; }

private:
    HttpStreamingComponent& m_component;
    int32_t m_handle;
};

class HttpStreamingComponent : public HttpEngineComponent
{
public:
    HttpStreamingComponent();
    ~HttpStreamingComponent() override;

    void pushBuffer(int32_t handle, const HttpEntityBuffer& buffer);
    HttpBuffer popBuffer(int32_t handle);

protected:
    void processRequestImpl(HttpRequestContextPtr context) override;
    bool isRequestBusyImpl(HttpRequestContextPtr context) override;
    void onCreateImpl(HttpRequestContextPtr context) override;
    void onCancelImpl(HttpRequestContextPtr context) override;
    void onCompleteImpl(HttpRequestContextPtr context) override;

private:
    struct StreamData : public RootObject
    {
        HttpStreamContext context;
        SmartPointer<HttpStreamEntity> entity;
        HttpStreamNotificationDispatcher* dispatcher = nullptr;
        HttpStreamingComponentProxy* proxy = nullptr;

        ~StreamData();
    };

    // The caller holds `m_streamDataLock`; null (reported) for an unknown handle.
    StreamData* findStreamData(int32_t handle);
    void updateStream(HttpRequestContext& context, StreamData& data);
    static SmartPointer<HttpEntity> getStreamedEntity(HttpRequestContext& context);

    CriticalSection m_streamDataLock;
    Map<uint32_t, StreamData*> m_streams;
};

} // namespace avuservices
