#include "avuservices/services/messagingClient.hpp"

#include "avuservices/types/guid.hpp"

#include <algorithm>

namespace avuservices
{

bool InstantMessage::isValid() const
{
    return Guid::isValidText(sourceProfileId, false) && Guid::isValidText(sourceApplicationId, false) &&
           !messageType.isEmpty() && !message.isEmpty();
}

void ConnectionCache::invalidate(const String& id)
{
    ScopedCS guard(m_lock);
    m_invalidatedIds.push_back(id);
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
    if (!m_invalidated)
        return;
    if (m_invalidatedIds.empty())
        m_connections.clear();
    else
        m_connections.remove_if(
            [this](const MessagingConnection& connection)
            {
                return std::find(m_invalidatedIds.begin(), m_invalidatedIds.end(), connection.id) !=
                       m_invalidatedIds.end();
            });
    m_invalidated = false;
    m_invalidatedIds.clear();
}

void ConnectionCache::addConnection(const MessagingConnection& connection)
{
    ScopedCS guard(m_lock);
    m_connections.push_back(connection);
}

void ConnectionCache::removeCachedConnection(const MessagingConnection& connection)
{
    ScopedCS guard(m_lock);
    m_connections.remove(connection);
}

List<MessagingConnection> ConnectionCache::getConnections()
{
    ScopedCS guard(m_lock);
    return m_connections;
}

MessagingClient::MessagingClient(ServiceHub& facade)
    : ServiceClient(&facade), m_connectionCache(AVU_NEW ConnectionCache)
{
}

MessagingClient::~MessagingClient()
{
    AVU_DELETE(m_connectionCache);
}

} // namespace avuservices
