#include "avuservices/connection/jobTerminateConnection.hpp"

#include "avuservices/services/webSocketClient.hpp"

namespace avuservices
{

JobTerminateConnection::JobTerminateConnection(const AsyncResult<void>& result, ServiceHub& facade,
                                               const SmartPointer<WebSocketConnection>& connection)
    : ServiceJob<void>(result, facade), m_connection(connection),
      m_closeResult(String("avuservices::JobTerminateConnection::JobTerminateConnection"))
{
    setStep(&JobTerminateConnection::disconnect, String("JobTerminateConnection::disconnect"));
}

void JobTerminateConnection::disconnect()
{
    if (!allowsService(FeatureSwitchId::Connection, LogCategory::Connection))
        return;
    WebSocketClient* webSocket = m_facade.getWebSocketClient();
    if (!webSocket)
    {
        completeJob(goingAway());
        return;
    }
    m_closeResult = webSocket->closeConnection(m_connection);
    waitAsync(m_closeResult, &JobTerminateConnection::reportOutcome, "JobTerminateConnection::reportOutcome");
}

void JobTerminateConnection::reportOutcome()
{
    if (m_closeResult.hasSucceeded())
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
    else
        completeJob(ErrorDetails(2048, m_closeResult.getError().message, String(__FILE__), __LINE__));
}

} // namespace avuservices
