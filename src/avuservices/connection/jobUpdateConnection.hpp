#pragma once

// Attaches a JSON object to every registered connection of the player's profile for this
// application: a search of the registry, then one PUT per connection found, one after the
// other; a PUT that fails ends the job and leaves the connections after it unchanged.

#include "avuservices/serviceData/connectionInfo.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

class JobUpdateConnection final : public ServiceJob<void>
{
public:
    // An empty `jsonData` attaches {}.
    JobUpdateConnection(const AsyncResult<void>& result, ServiceHub& facade, const String& jsonData);

private:
    void fetchConnection();
    void onConnectionResponse();
    void sendUpdate();
    void onHttpResponse();
    // Ends the job with 2048 and `message`, logged at Error.
    void fail(const char* message);

    String m_jsonData;
    AsyncResult<ConnectionsByProfile> m_fetchResult;
    List<ConnectionInfo> m_connections;
    List<ConnectionInfo>::const_iterator m_position;
};

} // namespace avuservices
