#pragma once

// Closes the player's link with the closing handshake: success when the close succeeds (a link
// already closed included), else 2048 with the close's message.

#include "avuservices/services/serviceJob.hpp"
#include "avuservices/websocket/webSocketConnection.hpp"

namespace avuservices
{

class JobTerminateConnection final : public ServiceJob<void>
{
public:
    JobTerminateConnection(const AsyncResult<void>& result, ServiceHub& facade,
                           const SmartPointer<WebSocketConnection>& connection);

private:
    void disconnect();
    void reportOutcome();

    SmartPointer<WebSocketConnection> m_connection;
    AsyncResult<void> m_closeResult;
};

} // namespace avuservices
