#pragma once
// What the component engine asks of the transfer library behind it.
#include "avuservices/componentEngine/httpEngineComponent.hpp"
#include "avuservices/componentEngine/httpEngineConfig.hpp"

namespace avuservices
{

class ObjectThreadRoot;

class HttpEngineImplementation : public RefCountedObject
{
public:
    // A new transfer for the request, or null when none can be made.
    virtual HttpRequestInternal* createRequest(HttpRequestContextPtr context) = 0;
    virtual void releaseRequest(HttpRequestInternal* request) = 0;
    virtual HttpRequestExecutor* createExecutor() = 0;
    virtual void releaseExecutor(HttpRequestExecutor* executor) = 0;
    virtual bool initialize(const SmartPointer<HttpEngineConfig>& config) = 0;
    virtual void shutdown() = 0;
    virtual void beforeThreadStart(int32_t affinityMask, ObjectThreadRoot* thread) = 0;
    virtual void afterThreadStart(int32_t affinityMask, ObjectThreadRoot* thread) = 0;
    virtual void setComponents(HttpEngineComponentManager* components) = 0;
    // Drives every transfer once without blocking.
    virtual void processRequests() = 0;
};

} // namespace avuservices
