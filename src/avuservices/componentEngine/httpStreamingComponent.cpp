/*
 * Links a streamed request with the buffers its caller lends, keeping one StreamData record per
 * request handle. onCreateImpl builds the record and installs a proxy as the context's listener;
 * pushes and pops then arrive through that proxy, while processRequestImpl feeds the transfer's
 * progress to the dispatcher and pauses or resumes the request. onCancelImpl hands the buffers
 * back but leaves the record in place, and onCompleteImpl removes and frees it.
 */
#include "avuservices/componentEngine/httpStreamingComponent.hpp"

#include "avuservices/log/logMacros.hpp"

#include <mutex>

namespace avuservices
{

void HttpStreamingComponentProxy::pushBuffer(const HttpBuffer& buffer)
{
    m_component.pushBuffer(m_handle, HttpEntityBuffer(buffer.data, static_cast<uint32_t>(buffer.size)));
}

HttpBuffer HttpStreamingComponentProxy::popBuffer()
{
    return m_component.popBuffer(m_handle);
}

void HttpStreamingComponentProxy::setHttpEngine(HTTPEngine*)
{
    // The proxy gets its component and handle at construction and cannot be bound again, so this
    // listener call and setHttpHandle only report.
    AVU_ASSERT(false, "Call setHttpEngine not expected");
}

void HttpStreamingComponentProxy::setHttpHandle(int32_t)
{
    AVU_ASSERT(false, "Call setHttpHandle not expected");
}

HttpStreamingComponent::StreamData::~StreamData()
{
    // The record owns both raw pointers. A listener pointer to the proxy has to be cleared before
    // the record is deleted, as onCompleteImpl does.
    AVU_DELETE(proxy);
    AVU_DELETE(dispatcher);
}

HttpStreamingComponent::HttpStreamingComponent()
    : HttpEngineComponent(String("HttpStreamingComponent")),
      m_streamDataLock(String("HttpStreamingComponent::m_streamDataLock"), 0x20000000u)
{
}

HttpStreamingComponent::~HttpStreamingComponent()
{
    for (auto& [handle, data] : m_streams)
        AVU_DELETE(data);
    m_streams.clear();
}

SmartPointer<HttpEntity> HttpStreamingComponent::getStreamedEntity(HttpRequestContext& context)
{
    // A GET streams its response into the caller's buffers; with any other method the buffers hold
    // the request body to send.
    return context.getRequest().method == HttpMethod::Get ? context.getResponse().body
                                                          : context.getRequest().body;
}

HttpStreamingComponent::StreamData* HttpStreamingComponent::findStreamData(int32_t handle)
{
    // The signed handle is cast to the map's unsigned key; insertion and erasure use the same
    // cast, so they meet the same entry.
    const auto found = m_streams.find(static_cast<uint32_t>(handle));
    if (found == m_streams.end())
    {
        AVU_ASSERT(false, "HttpStreamingComponent Http request handle not found");
        return nullptr;
    }
    return found->second;
}

void HttpStreamingComponent::onCreateImpl(HttpRequestContextPtr context)
{
    if (!context->isStream())
        return;
    SmartPointer<HttpEntity> entity = getStreamedEntity(*context);
    // The kind is checked before the static_cast below, which does no check of its own.
    const bool isStream = entity && entity->getKind() == HttpEntity::Stream;
    AVU_ASSERT(isStream, "HttpStreamingComponent entity is not a streaming entity");
    if (!isStream)
        return;
    auto* data = AVU_NEW StreamData();
    data->context = context->getStreamContext();
    data->entity = SmartPointer<HttpStreamEntity>(static_cast<HttpStreamEntity*>(entity.get()));
    data->dispatcher = AVU_NEW HttpStreamNotificationDispatcher(data->entity);
    data->proxy = AVU_NEW HttpStreamingComponentProxy(*this, context->getHandle());

    HttpStreamContext::State& state = data->context.getState();
    // Held from draining the pending buffers until the listener is set, so a push made under this
    // lock is either drained here or reaches the proxy, and none falls in between.
    std::lock_guard<std::mutex> stateGuard(state.lock);
    state.notificationListener = data->dispatcher->getQueue()->createListener();
    // The buffers pushed before the request started, front first.
    while (!state.pending.empty())
    {
        const HttpBuffer buffer = state.pending.front();
        state.pending.pop_front();
        const HttpEntityBuffer lent(buffer.data, static_cast<uint32_t>(buffer.size));
        // An address already tracked goes to addBuffer only to be reported. A new one must first
        // be accepted by the entity, so that the dispatcher never tracks a buffer the entity does
        // not hold.
        if (data->dispatcher->getBufferState(lent.data) != -1)
            data->dispatcher->addBuffer(lent);
        else if (data->entity->pushBuffer(lent))
            data->dispatcher->addBuffer(lent);
    }
    {
        ScopedCS guard(m_streamDataLock);
        m_streams[static_cast<uint32_t>(context->getHandle())] = data;
    }
    // Set last: a call through the proxy looks the handle up in m_streams and would find nothing
    // before the insertion above.
    state.listener = data->proxy;
}

void HttpStreamingComponent::processRequestImpl(HttpRequestContextPtr context)
{
    if (!context->isStream())
        return;
    ScopedCS guard(m_streamDataLock);
    const String prefix = context->getLogPrefix();
    // Resuming lasts until the next pass: one pass sets a paused request to resume, and a later
    // one puts it back to processing here.
    if (context->getState() == HttpRequestState::Resuming)
    {
        AVU_LOG(Debug, Http, prefix << "HttpStreamingComponent set request to processing after resuming");
        context->setToProcessing();
    }
    StreamData* data = findStreamData(context->getHandle());
    if (!data)
        return;
    // Must run before the decision below, since it refreshes the waiting flag. Example: the
    // position reaches the end of the lent buffers, the flag rises and the request is paused; a
    // push clears the flag, and if the new buffer covers the position, the next pass resumes the
    // request.
    updateStream(*context, *data);
    const HttpRequestState state = context->getState();
    if (state == HttpRequestState::Paused && !data->dispatcher->isWaitingNotified())
    {
        AVU_LOG(Debug, Http, prefix << "HttpStreamingComponent set request to resuming");
        context->setToResume();
    }
    else if (state == HttpRequestState::Processing && data->dispatcher->isWaitingNotified())
    {
        AVU_LOG(Debug, Http, prefix << "HttpStreamingComponent set request to pause");
        context->setToPause();
    }
}

void HttpStreamingComponent::updateStream(HttpRequestContext& context, StreamData& data)
{
    const bool download = context.getRequest().method == HttpMethod::Get;
    if (download)
    {
        const int32_t length = context.getResponse().headers.getContentLength();
        // Only m_streamDataLock is held here. Taking state.lock as well would reverse the order
        // used by onCancelImpl and could deadlock, so totalSize is accessed through its own load
        // and store.
        HttpStreamContext::State& state = data.context.getState();
        // SizeKnown goes out once per distinct length: a content length of 1000 is stored and
        // announced on the first pass and skipped while it stays 1000. A missing or zero length
        // announces nothing.
        if (length > 0 && length != state.totalSize.load())
        {
            state.totalSize.store(length);
            data.dispatcher->pushNotification(HttpStreamNotification::SizeKnown);
            data.entity->setSize(length);
        }
    }
    const HttpProgress& progress = context.getProgress();
    // Comes after setSize, so the dispatcher's end test already uses the new length in this pass.
    data.dispatcher->update(download ? progress.bytesReceived : progress.bytesSent);
}

bool HttpStreamingComponent::isRequestBusyImpl(HttpRequestContextPtr context)
{
    if (!context->isStream())
        return false;
    ScopedCS guard(m_streamDataLock);
    StreamData* data = findStreamData(context->getHandle());
    // A streamed request stays busy until its last buffer is popped, even when the transfer itself
    // has no more bytes to move.
    return data && data->entity->hasBuffers();
}

void HttpStreamingComponent::onCancelImpl(HttpRequestContextPtr context)
{
    if (!context->isStream())
        return;
    HttpStreamContext::State& state = context->getStreamContext().getState();
    std::lock_guard<std::mutex> stateGuard(state.lock);
    ScopedCS guard(m_streamDataLock);
    // A request canceled before it started has lent nothing: its buffers are still the caller's.
    const auto found = m_streams.find(static_cast<uint32_t>(context->getHandle()));
    // Looked up directly because a missing record is normal here, while findStreamData would
    // assert on it.
    if (found == m_streams.end())
    {
        state.canceled.store(true);
        return;
    }
    StreamData* data = found->second;
    // Has to come before the pops below: it moves the buffers to WaitingPop, the state in which
    // the dispatcher's popBuffer logs no error.
    data->dispatcher->finalize();
    // Every lent buffer goes back to the caller, in stream order.
    while (data->entity->hasBuffers())
    {
        const HttpEntityBuffer buffer = data->entity->popBuffer();
        data->dispatcher->popBuffer(buffer.data);
        const int32_t size = static_cast<int32_t>(buffer.size);
        state.pending.push_back(HttpBuffer{buffer.data, size, size});
    }
    // Set once the returned buffers are in state.pending. The record itself stays in m_streams
    // until onCompleteImpl, with an entity that no longer holds buffers.
    state.canceled.store(true);
    // From now on the caller pops what was returned; pushes are refused by the context.
    if (state.listener == data->proxy)
        state.listener = nullptr;
}

void HttpStreamingComponent::onCompleteImpl(HttpRequestContextPtr context)
{
    if (!context->isStream())
        return;
    HttpStreamContext::State& state = context->getStreamContext().getState();
    std::lock_guard<std::mutex> stateGuard(state.lock);
    StreamData* data = nullptr;
    {
        ScopedCS guard(m_streamDataLock);
        data = findStreamData(context->getHandle());
        if (!data)
            return;
        // Taken out of the map under the lock, so later lookups cannot reach the record that is
        // deleted below.
        m_streams.erase(static_cast<uint32_t>(context->getHandle()));
    }
    state.complete.store(true);
    // The proxy goes with the record: the context must not call it any more.
    if (state.listener == data->proxy)
        state.listener = nullptr;
    // Runs with state.lock still held and the listener already cleared, so a call arriving under
    // that lock no longer finds the proxy being freed.
    AVU_DELETE(data);
}

void HttpStreamingComponent::pushBuffer(int32_t handle, const HttpEntityBuffer& buffer)
{
    ScopedCS guard(m_streamDataLock);
    StreamData* data = findStreamData(handle);
    if (!data)
        return;
    // The same memory lent twice is reported and not queued again (it would be written twice);
    // a buffer the entity refuses is not tracked.
    if (data->dispatcher->getBufferState(buffer.data) != -1)
        data->dispatcher->addBuffer(buffer);
    else if (data->entity->pushBuffer(buffer))
        data->dispatcher->addBuffer(buffer);
}

HttpBuffer HttpStreamingComponent::popBuffer(int32_t handle)
{
    ScopedCS guard(m_streamDataLock);
    StreamData* data = findStreamData(handle);
    // An unknown handle and an empty entity both give a default HttpBuffer; only the unknown
    // handle is reported.
    if (!data || !data->entity->hasBuffers())
        return HttpBuffer();
    // The entity chooses which buffer comes out, and the dispatcher then forgets the same address,
    // so the two stay in step.
    const HttpEntityBuffer buffer = data->entity->popBuffer();
    data->dispatcher->popBuffer(buffer.data);
    const int32_t size = static_cast<int32_t>(buffer.size);
    return HttpBuffer{buffer.data, size, size};
}

} // namespace avuservices
