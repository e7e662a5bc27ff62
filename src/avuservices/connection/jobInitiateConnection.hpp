#pragma once

// Opens the player's link to the services' notification server with the session's credentials,
// holds it in the connection state, then waits until the draining job has stored the id the
// server gave it: success once the id is known, 2053 when none came within 30 seconds (the link
// stays open).

#include "avuservices/http/urlInfo.hpp"
#include "avuservices/services/connectionClient.hpp"
#include "avuservices/services/serviceJob.hpp"

#include <cstdint>

namespace avuservices
{

class JobInitiateConnection final : public ServiceJob<void>
{
public:
    // How long the server has to name the link once it is open, in microseconds.
    static constexpr uint64_t kConnectionIdWaitUs = 30ull * 1000 * 1000;
    // Milliseconds between two looks at the own connection id.
    static constexpr uint64_t kPollDelayMs = 10;

    JobInitiateConnection(const AsyncResult<void>& result, ServiceHub& facade,
                          const SmartPointer<ConnectionState>& state, const List<String>& messageTypes,
                          const String& jsonData);

    // "messageTypes=" and the types followed by "QK_CONNECTION_ESTABLISHED", joined with ",", then
    // "&obj=" and the object's text when there is one; every value percent-encoded.
    static String buildQuery(const List<String>& messageTypes, const String& jsonData);

private:
    void connect();
    void checkConnection();
    void waitForConnectionId();

    URLInfo m_url;
    SmartPointer<ConnectionState> m_state;
    AsyncResult<SmartPointer<WebSocketConnection>> m_openResult;
    uint64_t m_startTime;
};

} // namespace avuservices
