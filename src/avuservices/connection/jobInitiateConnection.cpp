#include "avuservices/connection/jobInitiateConnection.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/services/webSocketClient.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

JobInitiateConnection::JobInitiateConnection(const AsyncResult<void>& result, ServiceHub& facade,
                                             const SmartPointer<ConnectionState>& state,
                                             const List<String>& messageTypes, const String& jsonData)
    : ServiceJob<void>(result, facade), m_state(state),
      m_openResult(String("avuservices::JobInitiateConnection::JobInitiateConnection")),
      m_startTime(ClockSteady::getTime())
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    m_url = URLInfo(configuration ? configuration->getResourceUrl(String("websocket/server"), 1) : String());
    m_url.query = buildQuery(messageTypes, jsonData);
    prepareServiceJob(&JobInitiateConnection::connect, "JobInitiateConnection::connect");
}

String JobInitiateConnection::buildQuery(const List<String>& messageTypes, const String& jsonData)
{
    StringStream query;
    query << "messageTypes=";
    for (const String& type : messageTypes)
        query << percentEncode(type) << ",";
    query << "QK_CONNECTION_ESTABLISHED";
    if (!jsonData.isEmpty())
        query << "&obj=" << percentEncode(jsonData);
    return query.getString();
}

void JobInitiateConnection::connect()
{
    if (!allowsService(FeatureSwitchId::Connection, LogCategory::Connection))
        return;
    const SmartPointer<WebSocketConnection> current = m_state->getConnection();
    if (current && current->isConnected())
    {
        completeJob(ErrorDetails(2050, String("Already connected."), String(__FILE__), __LINE__));
        return;
    }
    const SmartPointer<const SessionInfo> session = currentSession();
    if (!session)
    {
        static const char kNoSession[] = "Creation of connection failed. There is no session info.";
        AVU_LOG(Error, Connection, kNoSession);
        completeJob(ErrorDetails(2048, String(kNoSession), String(__FILE__), __LINE__));
        return;
    }
    WebSocketClient* webSocket = m_facade.getWebSocketClient();
    if (!webSocket)
    {
        completeJob(goingAway());
        return;
    }
    HttpHeader headers;
    headers.setValue("Avu-AppId", m_facade.getApplicationFacts().applicationId);
    headers.setValue("Authorization", String("Avu_v1 t=") + session->ticket);
    headers.setValue("Avu-SessionId", session->sessionId);
    m_openResult = webSocket->openConnection(m_url, headers, WebSocketConfig(), ProxyInfo());
    waitAsync(m_openResult, &JobInitiateConnection::checkConnection,
              "JobInitiateConnection::checkConnection");
}

void JobInitiateConnection::checkConnection()
{
    if (m_openResult.hasSucceeded())
    {
        m_state->replaceConnection(m_openResult.getResult());
        // The server's time to name the link counts from its opening.
        m_startTime = ClockSteady::getTime();
        waitThen(&JobInitiateConnection::waitForConnectionId, "JobInitiateConnection::waitForConnectionId",
                 kPollDelayMs);
        return;
    }
    const ErrorDetails open = m_openResult.getError();
    ErrorDetails outcome(2048, open.message, String(__FILE__), __LINE__);
    if (open.code == 104)
        outcome = ErrorDetails(2052,
                               String("Services is unavailable. This can also be due to throttling on the "
                                      "server side."),
                               String(__FILE__), __LINE__);
    else if (open.code == 92)
        outcome = ErrorDetails(2051,
                               String("An invalid request was sent. Verify parameters sent when opening the "
                                      "connection."),
                               String(__FILE__), __LINE__);
    AVU_LOG(Error, Connection, outcome.message);
    completeJob(outcome);
}

void JobInitiateConnection::waitForConnectionId()
{
    if ((ClockSteady::getTime() - m_startTime) / 1000 >= kConnectionIdWaitUs)
    {
        static const char kNoId[] =
            "Couldn't get the connection Id from the connection services. Please contact Avuservices.";
        AVU_LOG(Error, Connection, kNoId);
        completeJob(ErrorDetails(2053, String(kNoId), String(__FILE__), __LINE__));
        return;
    }
    if (Guid::isValidText(m_state->getOwnConnectionId(), false))
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
        return;
    }
    waitThen(&JobInitiateConnection::waitForConnectionId, "JobInitiateConnection::waitForConnectionId",
             kPollDelayMs);
}

} // namespace avuservices
