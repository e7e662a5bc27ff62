#pragma once

// The session manager's one record of a remote peer, shared by every session that holds the peer
// and counted by them. The manager owns the records on its two lists; network thread only.

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SecureKey.hpp"

namespace nimbral::sonvel::session
{
enum EConnectionStatus : S32
{
    EConnectionStatus_Connected = 0,
    EConnectionStatus_Disconnected = 1,
    EConnectionStatus_Unknown = 2,
};

// The peer manager's connection ids that name no remote connection.
constexpr U16 InvalidConnectionId = 0xFFFF;
constexpr U16 LocalConnectionId = 0xFFFE;

// The session manager's one record of a remote peer (or, with LocalConnectionId, of this peer),
// shared by every session that holds the peer: refCount counts them. When the last session lets
// the peer go the record waits on the death row until deathRowExpiry, so that a session taking the
// peer back in time finds it and its connection still there. A record sits in exactly one of the
// manager's two lists, linked through prev and next.
class PeerInfo
{
public:
    static constexpr U8 DROP_REQUESTED = 0x01;
    static constexpr U8 PEER_GONE = 0x02;

    PeerInfo(const PeerDescriptor& peer, const SecureKey& key, U16 id) noexcept;
    virtual ~PeerInfo() = default;
    PeerInfo(const PeerInfo&) = delete;
    PeerInfo& operator=(const PeerInfo&) = delete;

    // Hands the descriptor's members to the visitor.
    virtual void VisitFields(DataVisitor& visitor) noexcept { peerDescriptor.Accept(visitor); }

    bool IsConnected() const noexcept { return connectionStatus == EConnectionStatus_Connected; }

    CopyableContainer<PeerDescriptor> peerDescriptor;
    CopyableContainer<SecureKey> secureKey;
    S32 refCount = 0;
    S32 connectionStatus = EConnectionStatus_Disconnected;
    // Engine time (ms) after which a record on the death row is destroyed.
    U32 deathRowExpiry = 0;
    U16 connectionId = InvalidConnectionId;
    U8 flags = 0;

    PeerInfo* prev = nullptr;
    PeerInfo* next = nullptr;
};
} // namespace nimbral::sonvel::session
