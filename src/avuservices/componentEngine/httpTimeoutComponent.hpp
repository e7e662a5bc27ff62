#pragma once
// Fails a request that moved no byte for longer than the configured time-out, counted from its
// activation or from the last pass that saw progress.
#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/componentEngine/httpEngineComponent.hpp"
#include "avuservices/componentEngine/httpEngineConfig.hpp"

#include <map>

namespace avuservices
{

class HttpTimeoutComponent : public HttpEngineComponent
{
public:
    explicit HttpTimeoutComponent(const SmartPointer<HttpEngineConfig>& config)
        : HttpEngineComponent(String("HttpTimeoutComponent")), m_config(config)
    {
    }

protected:
    void processRequestImpl(HttpRequestContextPtr context) override;
    bool isRequestBusyImpl(HttpRequestContextPtr) override { return false; }
    void onCreateImpl(HttpRequestContextPtr context) override;
    void onCancelImpl(HttpRequestContextPtr) override {}
    void onCompleteImpl(HttpRequestContextPtr context) override;

private:
    struct TimeoutInfo
    {
        TimeoutInfo() : lastActivity(ClockSteady::getTime()) {}
        explicit TimeoutInfo(uint64_t limit) : timeout(limit), lastActivity(ClockSteady::getTime()) {}

        uint32_t seenBytesReceived = 0;
        uint32_t seenBytesSent = 0;
        uint64_t timeout = 0;
        TimePoint lastActivity;
    };

    SmartPointer<HttpEngineConfig> m_config;
    std::map<int32_t, TimeoutInfo, std::less<int32_t>,
             ContainerAllocator<std::pair<const int32_t, TimeoutInfo>>>
        m_requests;
};

} // namespace avuservices
