#include "avuservices/websocket/jobWebSocketCloseConnection.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/websocket/jobWebSocketWriteStream.hpp"

namespace avuservices
{

JobWebSocketCloseConnection::JobWebSocketCloseConnection(const SmartPointer<WebSocketStream>& stream,
                                                         const AsyncResult<void>& result, int32_t closeCode)
    : JobSequenceBase(result), m_stream(stream), m_closeCode(closeCode),
      m_writeResult(String("avuservices::JobWebSocketCloseConnection::JobWebSocketCloseConnection")),
      m_sendTime(ClockSteady::getTime())
{
    if (m_stream->startClosing())
        setStep(&JobWebSocketCloseConnection::startClosingHandshake,
                String("JobWebSocketCloseConnection::startClosingHandshake"));
    else
    {
        // This side's close frame is out already: the peer's answer ends the connection.
        m_stream->getConnection()->setConnected(false);
        setStep(&JobWebSocketCloseConnection::waitForClosure,
                String("JobWebSocketCloseConnection::waitForClosure"));
    }
}

void JobWebSocketCloseConnection::startClosingHandshake()
{
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketCloseConnection::startClosingHandshake Sending Closing handshake.");
    const SmartPointer<WebSocketBuffer> payload = buildClosePayload(static_cast<int16_t>(m_closeCode));
    m_writeResult.startTask(AVU_NEW JobWebSocketWriteStream(HybiClose, m_stream, payload, m_writeResult));
    waitAsync(m_writeResult, &JobWebSocketCloseConnection::reportOutcome,
              "JobWebSocketCloseConnection::reportOutcome");
}

void JobWebSocketCloseConnection::reportOutcome()
{
    if (m_writeResult.hasFailed() || m_writeResult.isCanceled())
    {
        m_stream->getConnection()->setConnected(false);
        const String details = m_writeResult.getError().toString();
        AVU_LOG(Warning, Websocket, "avuservices::JobWebSocketCloseConnection::reportOutcome " << details);
        completeJob(ErrorDetails(kWebSocketCloseError, details, String(__FILE__), __LINE__));
        return;
    }
    m_sendTime = ClockSteady::getTime();
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketCloseConnection::reportOutcome Closing handshake sent succesfully.");
    setStep(&JobWebSocketCloseConnection::waitForClosure,
            String("JobWebSocketCloseConnection::waitForClosure"));
}

void JobWebSocketCloseConnection::waitForClosure()
{
    const SmartPointer<WebSocketConnection>& connection = m_stream->getConnection();
    if (!connection->isConnected())
    {
        AVU_LOG(Debug, Websocket,
                "avuservices::JobWebSocketCloseConnection::waitForClosure Close handshake confirmed.");
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
        return;
    }
    if (ClockSteady::getTime() - m_sendTime <= kClosureWaitNs)
    {
        AVU_LOG(
            Debug, Websocket,
            "avuservices::JobWebSocketCloseConnection::waitForClosure Waiting for handshake confirmation.");
        setWaitDelay(kPollDelayMs);
        setState(JobState::Waiting);
        return;
    }
    connection->setConnected(false);
    AVU_LOG(Warning, Websocket,
            "avuservices::JobWebSocketCloseConnection::waitForClosure Closing handshake was not received. "
            "Disconnecting manually.");
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

} // namespace avuservices
