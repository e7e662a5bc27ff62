#include "avuservices/services/messagingClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/messagingJobs.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{

void ConnectionCache::invalidate(const String& connectionId)
{
    ScopedCS guard(m_lock);
    m_invalidatedIds.push_back(connectionId);
    m_invalidated = true;
}

void ConnectionCache::invalidateAll()
{
    ScopedCS guard(m_lock);
    m_invalidatedIds.clear();
    m_invalidated = true;
}

void ConnectionCache::applyInvalidations()
{
    ScopedCS guard(m_lock);
    applyInvalidationsLocked();
}

void ConnectionCache::applyInvalidationsLocked()
{
    if (!m_invalidated)
        return;
    if (m_invalidatedIds.empty())
        m_connections.clear();
    else
        m_connections.remove_if(
            [this](const ConnectionInfo& connection)
            {
                for (const String& id : m_invalidatedIds)
                    if (equalIgnoringCase(connection.connectionId, id))
                        return true;
                return false;
            });
    m_invalidated = false;
    m_invalidatedIds.clear();
}

bool ConnectionCache::getConnections(const String& profileId, List<ConnectionInfo>& connections)
{
    ScopedCS guard(m_lock);
    applyInvalidationsLocked();
    bool found = false;
    for (const ConnectionInfo& connection : m_connections)
        if (equalIgnoringCase(connection.profileId, profileId))
        {
            connections.push_back(connection);
            found = true;
        }
    return found;
}

void ConnectionCache::addConnections(const List<ConnectionInfo>& connections)
{
    ScopedCS guard(m_lock);
    applyInvalidationsLocked();
    m_connections.insert(m_connections.end(), connections.begin(), connections.end());
    // List::sort is a stable merge sort.
    m_connections.sort(ConnectionOrder());
    m_connections.unique([](const ConnectionInfo& kept, const ConnectionInfo& next)
                         { return isSameConnection(kept, next); });
}

void ConnectionCache::removeConnection(const ConnectionInfo& connection)
{
    ScopedCS guard(m_lock);
    applyInvalidationsLocked();
    m_connections.remove_if([&connection](const ConnectionInfo& cached)
                            { return isSameConnection(cached, connection); });
}

List<ConnectionInfo> ConnectionCache::getAllConnections()
{
    ScopedCS guard(m_lock);
    return m_connections;
}

void completePendingSends(MessageSends& sends, const ErrorDetails& error)
{
    for (auto& [connection, send] : sends)
        if (!send.isFinal())
            send.setToComplete(error);
}

MessagingClient::MessagingClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(kMaxJobs)),
      m_connectionCache(AVU_NEW ConnectionCache),
      m_incoming(AVU_NEW NotificationQueue<InstantMessage>(kIncomingLifetimeMs)),
      m_listener(m_incoming->createListener())
{
}

MessagingClient::~MessagingClient()
{
    m_listener.release();
    m_incoming.release();
    AVU_DELETE(m_jobManager);
    m_connectionCache.release();
}

template <class Make>
AsyncResult<MessageSends> MessagingClient::launch(AsyncResult<MessageSends> result, Make make)
{
    result.registerCallContext();
    ServiceHub& facade = *getFacade();
    AuthenticationClient* authentication = facade.getAuthenticationClient();
    if (!authentication || !authentication->hasValidSessionInfo())
    {
        result.setToComplete(
            ErrorDetails(258, "The player is not logged in to AvuServices.", __FILE__, __LINE__));
        AVU_LOG(Debug, Messaging,
                "avuservices::MessagingClient::sendInstantMessage Validating service requirements failed ");
    }
    else if (!m_jobManager)
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the request was not started.", __FILE__, __LINE__));
    else if (launchAsyncJob(*m_jobManager, result, make(facade.getMessagingJobs(), result, facade)))
        return result; // from here the job answers for the placeholders
    completePendingSends(result.getResult(), result.getError());
    return result;
}

AsyncResult<MessageSends> MessagingClient::sendInstantMessage(const List<ConnectionInfo>& connections,
                                                              const InstantMessageOutgoing& message)
{
    const String description("avuservices::MessagingClient::sendInstantMessage");
    AsyncResult<MessageSends> result(description);
    for (const ConnectionInfo& connection : connections)
    {
        AsyncResult<void> placeholder(description);
        placeholder.registerCallContext();
        result.getResult().insert_or_assign(connection, placeholder);
    }
    return launch(result, [&](MessagingJobs& jobs, const AsyncResult<MessageSends>& call, ServiceHub& facade)
                  { return jobs.makeSendMessageJob(call, facade, connections, message, m_connectionCache); });
}

AsyncResult<MessageSends> MessagingClient::sendInstantMessage(const List<String>& profileIds,
                                                              const InstantMessageOutgoing& message)
{
    return launch(AsyncResult<MessageSends>(String("avuservices::MessagingClient::sendInstantMessage")),
                  [&](MessagingJobs& jobs, const AsyncResult<MessageSends>& call, ServiceHub& facade)
                  { return jobs.makeSendMessageJob(call, facade, profileIds, message, m_connectionCache); });
}

void MessagingClient::pushIncomingMessage(const InstantMessage& message)
{
    AVU_LOG(Debug, Messaging, "Pushing incoming message to the notification queue.");
    m_incoming->pushNotification(message);
}

InstantMessageIncoming MessagingClient::popIncomingMessage()
{
    const SmartPointer<InstantMessage> popped = m_listener->popNotification();
    if (!popped || !popped->isValid())
        return InstantMessageIncoming();
    AVU_LOG(Debug, Messaging, "Popping incoming message from the notification queue.");
    return InstantMessageIncoming(*popped);
}

} // namespace avuservices
