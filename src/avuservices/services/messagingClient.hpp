#pragma once

// The facade's messaging client and its cache of messaging connections. Invalidations are only
// recorded; the cache applies them when a message is next sent through it.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/services/serviceClient.hpp"

namespace avuservices
{

// A message received from another player.
struct InstantMessage
{
    String sourceProfileId;
    String sourceApplicationId;
    String datePosted;
    String responseUrl;
    String responseProtocol;
    String messageType;
    String message;

    // Both source ids are valid GUID texts, and the type and the content are not empty.
    bool isValid() const;
};

struct MessagingConnection
{
    String id;
    String url;

    bool operator==(const MessagingConnection& other) const { return id == other.id && url == other.url; }
};

class ConnectionCache final : public RootObject
{
public:
    ConnectionCache() : m_lock(String("ConnectionCache"), 0x40000000u) {}

    // Drops the connections of this id at the next use.
    void invalidate(const String& id);
    // Drops every connection at the next use (forgets the ids listed so far).
    void invalidateAll();
    // Applies the recorded invalidations: the listed ids, or everything when none is listed.
    void applyInvalidations();
    void addConnection(const MessagingConnection& connection);
    // Removes every connection equal to the given one.
    void removeCachedConnection(const MessagingConnection& connection);
    List<MessagingConnection> getConnections();

private:
    CriticalSection m_lock;
    bool m_invalidated = false;
    List<String> m_invalidatedIds;
    List<MessagingConnection> m_connections;
};

// A record the messaging client keeps for its service; nothing reads it yet, so its texts carry
// no names of their own.
struct MessagingRecord
{
    struct Details
    {
        String text;
    };

    String texts[5];
    Details details;
    String lastText;
};

class MessagingClient final : public ServiceClient
{
public:
    explicit MessagingClient(ServiceHub& facade);
    ~MessagingClient() override;

    ConnectionCache& getConnectionCache() noexcept { return *m_connectionCache; }
    void invalidateAllConnections() { m_connectionCache->invalidateAll(); }

    // Stores a copy of the record and returns the stored one.
    const MessagingRecord& setRecord(const MessagingRecord& record)
    {
        m_record = record;
        return m_record;
    }
    const MessagingRecord& getRecord() const noexcept { return m_record; }

private:
    ConnectionCache* m_connectionCache;
    MessagingRecord m_record;
};

} // namespace avuservices
