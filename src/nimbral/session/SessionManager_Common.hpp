#pragma once

// The session manager's lists of shared peer records (live and on the death row), and what it asks
// of the peer manager. The manager owns the records on its lists; network thread only.

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/session/PeerInfo.hpp"

namespace nimbral::sonvel::session
{
// A list of shared peer records, linked through the records: appended at the back, searched
// from the front.
struct PeerInfoList
{
    PeerInfo* head = nullptr;
    PeerInfo* tail = nullptr;
    U32 count = 0;

    bool Contains(const PeerInfo* record) const noexcept;
};

// What the session manager asks of the peer manager: dropping a peer's connection.
class SessionPeerLink
{
public:
    virtual ~SessionPeerLink() = default;
    virtual EResult DropPeer(U16 connectionId) noexcept = 0;
    virtual EResult DropPeer(const PeerDescriptor& peer, U64 secureKey) noexcept = 0;
    // Sends a session message on the connection to the peer under the key, for the session's
    // reference id; Failed, sending nothing, when there is no such connection.
    virtual EResult SendSessionMessage(const PeerDescriptor&, U64, U32, DataContainer&) noexcept
    {
        return EResult::Failed;
    }
    // The same on a connection given by its id.
    virtual EResult SendSessionMessageOnConnection(U16, U32, DataContainer&) noexcept
    {
        return EResult::Failed;
    }
    // The same as a player packet (peer packet type 11).
    virtual EResult SendPlayerMessageOnConnection(U16, U32, DataContainer&) noexcept
    {
        return EResult::Failed;
    }
    // Routes the routing group (a session's reference id) through the connection.
    virtual EResult SetRoutingConnection(U32, U16) noexcept { return EResult::Failed; }
    // Forgets how the routing group is routed (the local peer hosts it).
    virtual EResult RemoveRoutingGroup(U32) noexcept { return EResult::Ok; }
    // Starts a connection attempt to the peer under the key, for the routing group (a session's
    // reference id); its outcome comes back as a peer report.
    virtual EResult ReachPeer(const PeerDescriptor&, U64, U32, bool) noexcept { return EResult::Failed; }
    // The connection to the peer under the key; InvalidConnectionId when there is none.
    virtual U16 FindConnectionId(const PeerDescriptor&, U64) const noexcept { return 0xFFFF; }
};

// The session manager's lists of shared peer records: the live peers, held by at least one
// session, and the death row of peers no session holds any more, waiting for their expiry.
class SessionManager_Common
{
public:
    explicit SessionManager_Common(LogContext* log) noexcept : mLog(log) {}
    virtual ~SessionManager_Common();
    SessionManager_Common(const SessionManager_Common&) = delete;
    SessionManager_Common& operator=(const SessionManager_Common&) = delete;

    // The record of the connection id or, failing that, of the peer and key; a new one (count 0)
    // appended when there is none. Null only when no record can be made.
    PeerInfo* AddPeerInfo(PeerInfoList& list, U16 connectionId, const PeerDescriptor& peer,
                          const SecureKey& key) noexcept;
    // Appends the record unless one with its connection id is there; answers the record.
    PeerInfo* AddPeerInfo(PeerInfoList& list, PeerInfo* record) noexcept;
    // The first record naming the same peer with the same key value.
    static PeerInfo* FindPeerInfo(const PeerInfoList& list, const PeerDescriptor& peer,
                                  const SecureKey& key) noexcept;
    static PeerInfo* FindPeerInfo(const PeerInfoList& list, U16 connectionId) noexcept;
    // Unlinks the record (and destroys it when destroy is set); Failed when the list lacks it.
    EResult RemovePeerInfo(PeerInfoList& list, PeerInfo* record, bool destroy) noexcept;

    PeerInfoList& GetLivePeers() noexcept { return mLivePeers; }
    PeerInfoList& GetDeathRow() noexcept { return mDeathRow; }
    LogContext* GetLogContext() const noexcept { return mLog; }

protected:
    // A "session" line at level 3.
    template <class Build>
    void Trace(Build build) const noexcept
    {
        WriteLogLine(mLog, LogChannel(LOG_SESSION), LOG_INFO, build);
    }
    static void AppendPeer(Vorn::String& line, const PeerDescriptor& peer) noexcept;

    LogContext* mLog;
    PeerInfoList mLivePeers;
    PeerInfoList mDeathRow;

private:
    static void DestroyAll(PeerInfoList& list) noexcept;
};
} // namespace nimbral::sonvel::session
