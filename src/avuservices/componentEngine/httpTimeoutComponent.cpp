/*
 * Keeps, per request handle, the byte counts last seen and the time they last grew, and sets the
 * request to error once that time lies too far back. An entry lives from onCreateImpl to
 * onCompleteImpl.
 */
#include "avuservices/componentEngine/httpTimeoutComponent.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

void HttpTimeoutComponent::onCreateImpl(HttpRequestContextPtr context)
{
    // The limit is copied now, so a later change of the configuration affects only requests
    // created afterwards. Assignment also resets an entry left under the same handle.
    m_requests[context->getHandle()] = TimeoutInfo(m_config->requestTimeout);
}

void HttpTimeoutComponent::processRequestImpl(HttpRequestContextPtr context)
{
    const int32_t handle = context->getHandle();
    AVU_ASSERT(m_requests.count(handle) == 1, "avuservices::httpNew::HttpTimeoutComponent::processRequestImpl"
                                                  << " no request info for handle " << handle);
    TimeoutInfo& info = m_requests[handle];
    const TimePoint now = ClockSteady::getTime();
    const HttpProgress& progress = context->getProgress();
    if (progress.bytesSent > info.seenBytesSent || progress.bytesReceived > info.seenBytesReceived)
    {
        info.seenBytesSent = progress.bytesSent;
        info.seenBytesReceived = progress.bytesReceived;
        info.lastActivity = now;
        return;
    }
    // Strictly greater: with activity at 1000 and a limit of 5000, a pass at 6000 still succeeds
    // and one at 6001 fails.
    if (now > info.lastActivity + info.timeout)
        context->setToError(ErrorDetails(84, String("Http request timeout")));
}

void HttpTimeoutComponent::onCompleteImpl(HttpRequestContextPtr context)
{
    const int32_t handle = context->getHandle();
    AVU_ASSERT(m_requests.count(handle) == 1, "avuservices::httpNew::HttpTimeoutComponent::onCompleteImpl"
                                                  << " no request info for handle " << handle);
    m_requests.erase(handle);
}

} // namespace avuservices
