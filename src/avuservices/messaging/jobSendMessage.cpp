#include "avuservices/messaging/jobSendMessage.hpp"

#include "avuservices/messaging/jobSendSingleMessage.hpp"
#include "avuservices/services/connectionJobs.hpp"

namespace avuservices
{

JobSendMessage::JobSendMessage(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                               const List<ConnectionInfo>& connections, const InstantMessageOutgoing& message,
                               const SmartPointer<ConnectionCache>& cache)
    : ServiceJob<MessageSends>(result, facade),
      m_connectionResult(String("JobSendMessage::connectionResult")), m_pending(connections),
      m_message(message), m_cache(cache)
{
    next(&JobSendMessage::start, "JobSendMessage::start");
}

JobSendMessage::JobSendMessage(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                               const List<String>& profileIds, const InstantMessageOutgoing& message,
                               const SmartPointer<ConnectionCache>& cache)
    : ServiceJob<MessageSends>(result, facade),
      m_connectionResult(String("JobSendMessage::m_connectionResult")), m_recipients(profileIds),
      m_message(message), m_cache(cache)
{
    next(&JobSendMessage::start, "JobSendMessage::start");
}

void JobSendMessage::next(void (JobSendMessage::*step)(), const char* description)
{
    waitThen(step, description, kStepDelayMs);
}

void JobSendMessage::failEarly(int32_t code, const char* message)
{
    const ErrorDetails error(code, String(message), String(__FILE__), __LINE__);
    completePendingSends(m_asyncResult.getResult(), error);
    completeJob(error);
}

void JobSendMessage::start()
{
    if (!m_recipients.empty())
        next(&JobSendMessage::fetchConnection, "JobSendMessage::fetchConnection");
    else if (m_pending.empty())
        failEarly(2306, "Message send failed. No recipients specified.");
    else
        next(&JobSendMessage::sendMessage, "JobSendMessage::sendMessage");
}

void JobSendMessage::fetchConnection()
{
    List<String> messageTypes;
    messageTypes.push_back(m_message.messageType);
    List<String> missing;
    for (const String& recipient : m_recipients)
    {
        if (m_cache->getConnections(recipient, m_pending))
            AVU_LOG(Debug, Messaging,
                    "Profile " << recipient << "is in cache. Using cached connectionInfos.");
        else
        {
            AVU_LOG(Debug, Messaging, "Profile " << recipient << " was not in cache, requesting connection.");
            missing.push_back(recipient);
        }
    }
    if (missing.empty())
    {
        next(&JobSendMessage::sendMessage, "JobSendMessage::sendMessage");
        return;
    }
    m_connectionResult.startTask(m_facade.getConnectionJobs().makeRequestConnectionsJob(
        m_connectionResult, m_facade, missing, List<String>(), messageTypes));
    waitAsync(m_connectionResult, &JobSendMessage::onConnectionResponse,
              "JobSendMessage::onConnectionResponse");
}

void JobSendMessage::onConnectionResponse()
{
    if (!m_connectionResult.hasSucceeded())
    {
        failEarly(2304, "Message send failed. Could not fetch connection.");
        return;
    }
    for (const auto& [profileId, connections] : m_connectionResult.getResult())
    {
        m_pending.insert(m_pending.end(), connections.begin(), connections.end());
        m_cache->addConnections(connections);
    }
    if (m_pending.empty())
        failEarly(2305, "Message send failed. No user present.");
    else
        next(&JobSendMessage::sendMessage, "JobSendMessage::sendMessage");
}

void JobSendMessage::sendMessage()
{
    m_current = m_pending.front();
    m_pending.pop_front();
    AsyncResult<void> send(String("Send single message"));
    m_sends.insert_or_assign(m_current, send);
    bool accepted = false;
    for (const String& type : m_current.messageTypes)
        accepted = accepted || equalIgnoringCase(type, m_message.messageType);
    if (!accepted)
    {
        send.setToComplete(ErrorDetails(
            2310, String("No connection info supports the message type ") + m_message.messageType,
            String(__FILE__), __LINE__));
        afterSend();
        return;
    }
    send.startTask(AVU_NEW JobSendSingleMessage(send, m_facade, m_message, m_current, m_cache));
    waitAsync(send, &JobSendMessage::onSendResponse, "JobSendMessage::onSendResponse");
}

void JobSendMessage::onSendResponse()
{
    const auto sent = m_sends.find(m_current);
    if (sent != m_sends.end() && (sent->second.hasFailed() || sent->second.isCanceled()))
        m_cache->removeConnection(m_current);
    afterSend();
}

void JobSendMessage::afterSend()
{
    if (!m_pending.empty())
    {
        next(&JobSendMessage::sendMessage, "JobSendMessage::sendMessage");
        return;
    }
    const ErrorDetails* switchedOff = nullptr;
    ErrorDetails firstSwitchedOff;
    for (const auto& [connection, send] : m_sends)
    {
        const ErrorDetails error = send.getError();
        if (error.code == 0)
        {
            completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), m_sends);
            return;
        }
        if (error.code == 2 && !switchedOff)
        {
            firstSwitchedOff = error;
            switchedOff = &firstSwitchedOff;
        }
    }
    if (switchedOff)
        completeJob(ErrorDetails(2, switchedOff->message, String(__FILE__), __LINE__), m_sends);
    else
        completeJob(ErrorDetails(2307, String("Message send failed. All message posts failed."),
                                 String(__FILE__), __LINE__),
                    m_sends);
}

} // namespace avuservices
