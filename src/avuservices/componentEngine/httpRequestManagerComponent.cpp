#include "avuservices/componentEngine/httpRequestManagerComponent.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

HttpRequestManagerComponent::HttpRequestManagerComponent(
    const SmartPointer<HttpEngineImplementation>& engineImpl)
    : HttpEngineComponent(String("HttpRequestManagerComponent")), m_engineImpl(engineImpl)
{
}

HttpRequestManagerComponent::~HttpRequestManagerComponent()
{
    AVU_ASSERT(m_executors.empty(), "Request are still active!");
    m_executors.clear();
}

HttpRequestExecutor* HttpRequestManagerComponent::findExecutor(int32_t handle) const
{
    auto it = m_executors.find(handle);
    return it == m_executors.end() ? nullptr : it->second;
}

void HttpRequestManagerComponent::onCreateImpl(HttpRequestContextPtr context)
{
    HttpRequestInternal* request = m_engineImpl->createRequest(context);
    if (!request)
    {
        AVU_LOG(Error, Http,
                context->getLogPrefix()
                    << getName() << " failed to create new request, setting state to error.");
        context->setToError(ErrorDetails(82, String("Request creation failed.")));
        return;
    }
    HttpRequestExecutor* executor = m_engineImpl->createExecutor();
    executor->setRequestInternal(request);
    m_executors[context->getHandle()] = executor;
}

void HttpRequestManagerComponent::processRequestImpl(HttpRequestContextPtr context)
{
    HttpRequestExecutor* executor = findExecutor(context->getHandle());
    if (!executor)
    {
        AVU_ASSERT(false, "avuservices::httpNew::HttpRequestManagerComponent::processRequestImpl"
                              << " no request executor for handle " << context->getHandle());
        return;
    }
    const HttpRequestState state = context->getState();
    if (state == HttpRequestState::Processing || state == HttpRequestState::Resuming)
        executor->execute();
    HttpRequestInternal* request = executor->getRequestInternal();
    const HttpRequestInternal::State result = request->getState();
    if (result == HttpRequestInternal::State::Canceled || result == HttpRequestInternal::State::Error)
        context->setToError(request->getError());
}

bool HttpRequestManagerComponent::isRequestBusyImpl(HttpRequestContextPtr context)
{
    HttpRequestExecutor* executor = findExecutor(context->getHandle());
    if (!executor)
    {
        AVU_ASSERT(false, "avuservices::httpNew::HttpRequestManagerComponent::isRequestBusyImpl"
                              << " no request executor for handle " << context->getHandle());
        return false;
    }
    return executor->getRequestInternal()->getState() == HttpRequestInternal::State::Processing;
}

void HttpRequestManagerComponent::onCancelImpl(HttpRequestContextPtr context)
{
    if (HttpRequestExecutor* executor = findExecutor(context->getHandle()))
        executor->getRequestInternal()->cancel();
}

void HttpRequestManagerComponent::onCompleteImpl(HttpRequestContextPtr context)
{
    HttpRequestExecutor* executor = findExecutor(context->getHandle());
    if (!executor)
        return;
    HttpRequestInternal* request = executor->getRequestInternal();
    m_executors.erase(context->getHandle());
    m_engineImpl->releaseRequest(request);
    m_engineImpl->releaseExecutor(executor);
}

} // namespace avuservices
