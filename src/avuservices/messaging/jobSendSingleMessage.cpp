#include "avuservices/messaging/jobSendSingleMessage.hpp"

#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/messaging/messagingErrorHandler.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{

JobSendSingleMessage::JobSendSingleMessage(const AsyncResult<void>& result, ServiceHub& facade,
                                           const InstantMessageOutgoing& message,
                                           const ConnectionInfo& connection,
                                           const SmartPointer<ConnectionCache>& cache)
    : ServiceJob<void>(result, facade), m_connection(connection), m_message(message), m_cache(cache),
      m_startTime(ClockSteady::getTime())
{
    prepareServiceJob(&JobSendSingleMessage::sendMessage, "JobSendSingleMessage::sendMessage");
}

JobSendSingleMessage::~JobSendSingleMessage()
{
    const AsyncResultBase& result = getJobResult();
    if (m_cache && (result.hasFailed() || result.isCanceled()))
        m_cache->removeConnection(m_connection);
}

void JobSendSingleMessage::refuse()
{
    completeJob(ErrorDetails(kMessagingUnsupportedProtocol,
                             String("Unsupported protocol set for sending a message."), String(__FILE__),
                             __LINE__));
}

void JobSendSingleMessage::sendMessage()
{
    if (!allowsService(FeatureSwitchId::Messaging, LogCategory::Messaging))
        return;
    if (!equalIgnoringCase(m_connection.contactProtocol, String("HTTP Post")))
    {
        refuse();
        return;
    }
    const URLInfo url(m_connection.contactUrl);
    const ConfigurationClient* configuration = m_facade.getConfigurationClient();
    if (!configuration || !configuration->isServiceAddress(url))
    {
        AVU_LOG(Warning, Messaging,
                "avuservices::JobSendSingleMessage::sendMessage Refusing to post to connection "
                    << m_connection.connectionId << ": its contact address " << url.toDisplayString()
                    << " is not an https address of the services.");
        refuse();
        return;
    }
    const HttpPost request(url, buildRequestHeaders(m_facade), m_message.renderJson());
    m_startTime = ClockSteady::getTime();
    sendRequest(request, LogCategory::Messaging, "JobSendSingleMessage",
                &JobSendSingleMessage::onHttpResponse, "JobSendSingleMessage::onHttpResponse",
                AVU_NEW MessagingErrorHandler);
}

void JobSendSingleMessage::onHttpResponse()
{
    const uint64_t elapsedMs = (ClockSteady::getTime() - m_startTime) / kNanosecondsPerMillisecond;
    if (elapsedMs > kLongDelayMs)
        AVU_LOG(Debug, Messaging, "Long delay to receive message sent response: " << elapsedMs << " msecs.");
    AVU_LOG(Debug, Messaging,
            "Message successfuly sent to connectionId : " << m_connection.connectionId << ". Message: "
                                                          << maskJsonSecrets(m_message.renderJson()));
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

void JobSendSingleMessage::onRestError(const String&, RestServerFault& fault)
{
    if (fault.code != kMessagingChannelGone)
        return;
    AVU_LOG(Info, Messaging,
            "Channel does not exist. Removing connection " << m_connection.connectionId
                                                           << " from the connection cache.");
    if (m_cache)
        m_cache->removeConnection(m_connection);
}

} // namespace avuservices
