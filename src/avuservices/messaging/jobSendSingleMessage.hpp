#pragma once

// Posts one message to one connection's contact address. Only an https address of the services
// themselves receives it (it carries the session's ticket); any other address, or a contact
// protocol other than "HTTP Post", gives 2308 and nothing is sent. A post that fails takes its
// connection out of the cache.

#include "avuservices/services/messagingClient.hpp"
#include "avuservices/services/serviceJob.hpp"

#include <cstdint>

namespace avuservices
{

// The connection cannot be posted to: not "HTTP Post", or not an address of the services.
constexpr int32_t kMessagingUnsupportedProtocol = 2308;

class JobSendSingleMessage final : public ServiceJob<void>
{
public:
    // An answer slower than this is reported at Debug.
    static constexpr uint64_t kLongDelayMs = 250;

    JobSendSingleMessage(const AsyncResult<void>& result, ServiceHub& facade,
                         const InstantMessageOutgoing& message, const ConnectionInfo& connection,
                         const SmartPointer<ConnectionCache>& cache);
    ~JobSendSingleMessage() override;

protected:
    void onRestError(const String& description, RestServerFault& fault) override;

private:
    void sendMessage();
    void onHttpResponse();
    // Ends the job with 2308.
    void refuse();

    ConnectionInfo m_connection;
    InstantMessageOutgoing m_message;
    SmartPointer<ConnectionCache> m_cache;
    uint64_t m_startTime;
};

} // namespace avuservices
