#pragma once

// The facade's messaging client: it sends instant messages to other players' connections and
// queues the messages that arrive on the player's own connection until the game pops them; its
// connection cache remembers the recipients' connections between sends.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/notifications/notificationQueue.hpp"
#include "avuservices/serviceData/connectionInfo.hpp"
#include "avuservices/serviceData/instantMessage.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>

namespace avuservices
{

class JobManager;

// The outcome of one send request: the result of the post to each connection tried, one entry
// per connection id (ASCII letter case ignored).
using MessageSends = Map<ConnectionInfo, AsyncResult<void>, ConnectionOrder>;

// Connections of recipients learnt by earlier sends, sorted by connection id without duplicates;
// an entry stays until a send through it fails. Shared by count between the client and its send
// jobs, so that a job never outlives it. Every operation holds the cache's lock throughout and
// first applies the invalidations recorded since the last one.
class ConnectionCache final : public RefCountedObject
{
public:
    ConnectionCache() : m_lock(String("ConnectionCache"), 0x40000000u) {}

    // Drops the connections of this connection id at the next use.
    void invalidate(const String& connectionId);
    // Drops every connection at the next use (forgets the ids listed so far).
    void invalidateAll();
    // Applies the recorded invalidations: the listed ids, or everything when none is listed.
    void applyInvalidations();

    // Appends, in cache order, every cached connection of the profile (id compared ignoring
    // ASCII letter case) to `connections`, which is not cleared; true when one was appended.
    bool getConnections(const String& profileId, List<ConnectionInfo>& connections);
    // Adds the connections, then sorts by connection id (stable) and keeps the first of each run
    // of equal ones (`isSameConnection`, the kept one on the left).
    void addConnections(const List<ConnectionInfo>& connections);
    // Removes every cached connection the given one equals (`isSameConnection`, cached on the
    // left).
    void removeConnection(const ConnectionInfo& connection);
    // Everything cached, as it stands (invalidations not applied).
    List<ConnectionInfo> getAllConnections();

private:
    void applyInvalidationsLocked();

    CriticalSection m_lock;
    bool m_invalidated = false;
    List<String> m_invalidatedIds;
    List<ConnectionInfo> m_connections;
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
    // Send requests processing at once at most; a further one fails at once with 7.
    static constexpr uint16_t kMaxJobs = 3;
    // Received messages not popped within this time are dropped.
    static constexpr uint64_t kIncomingLifetimeMs = 60000;

    explicit MessagingClient(ServiceHub& facade);
    // Cancels the send requests still processing; the cache goes with the last of their jobs.
    ~MessagingClient() override;

    // Posts the message to those of the connections that accept its type, one after the other.
    // The value holds at once one unfinished placeholder per connection; the job's outcomes
    // replace them when it has tried its connections, and a request that fails before (258, 7,
    // or a failure to find connections) completes each placeholder with its error. Succeeds
    // when one post succeeded.
    AsyncResult<MessageSends> sendInstantMessage(const List<ConnectionInfo>& connections,
                                                 const InstantMessageOutgoing& message);
    // The same to every connection of these profiles: the cached ones, and the connection
    // service's for profiles not cached. The value starts empty.
    AsyncResult<MessageSends> sendInstantMessage(const List<String>& profileIds,
                                                 const InstantMessageOutgoing& message);

    // Queues a copy of a message that arrived on the player's connection.
    void pushIncomingMessage(const InstantMessage& message);
    // The oldest queued message that is still fresh; a queued message that is not valid is
    // dropped here and the result holds nothing.
    InstantMessageIncoming popIncomingMessage();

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
    // Checks the session, then launches the job that `make` builds for the result.
    template <class Make>
    AsyncResult<MessageSends> launch(AsyncResult<MessageSends> result, Make make);

    JobManager* m_jobManager;
    SmartPointer<ConnectionCache> m_connectionCache;
    SmartPointer<NotificationQueue<InstantMessage>> m_incoming;
    SmartPointer<NotificationListener<InstantMessage>> m_listener;
    MessagingRecord m_record;
};

// Completes, with `error`, every entry of the send map still processing.
void completePendingSends(MessageSends& sends, const ErrorDetails& error);

} // namespace avuservices
