#pragma once
// Binds each request to a transfer of the engine implementation and drives it once per pass.
#include "avuservices/componentEngine/httpEngineImplementation.hpp"

#include <map>

namespace avuservices
{

class HttpRequestManagerComponent : public HttpEngineComponent
{
public:
    explicit HttpRequestManagerComponent(const SmartPointer<HttpEngineImplementation>& engineImpl);
    // Reports requests still bound to a transfer.
    ~HttpRequestManagerComponent() override;

protected:
    void processRequestImpl(HttpRequestContextPtr context) override;
    // Busy exactly while the transfer is running.
    bool isRequestBusyImpl(HttpRequestContextPtr context) override;
    void onCreateImpl(HttpRequestContextPtr context) override;
    void onCancelImpl(HttpRequestContextPtr context) override;
    // Releases the transfer, then its executor.
    void onCompleteImpl(HttpRequestContextPtr context) override;

private:
    HttpRequestExecutor* findExecutor(int32_t handle) const;

    std::map<int32_t, HttpRequestExecutor*, std::less<int32_t>,
             ContainerAllocator<std::pair<const int32_t, HttpRequestExecutor*>>>
        m_executors;
    SmartPointer<HttpEngineImplementation> m_engineImpl;
};

} // namespace avuservices
