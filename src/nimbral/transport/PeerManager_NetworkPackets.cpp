// The peer manager's packets: handing them out, sending them through the window and the socket,
// the confirmations that settle them, and the receive path that validates and delivers them.
#include "nimbral/transport/PeerManager_Network.hpp"

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/protocol/SecureKey.hpp"
#include "nimbral/transport/BanManager_Network.hpp"

#include <cstring>

namespace nimbral::sonvel
{
namespace
{
// At most this long per update in the receive loop, and at most this many datagrams whatever the
// clock says (a frozen test clock, a flood).
constexpr U32 RECEIVE_BUDGET_MS = 5;
constexpr U32 RECEIVE_DATAGRAM_LIMIT = 4096;

// These four types are the ones CanSendSystemPacket lets through and, with Nat, the ones that have
// a slot in mPacketHandlers. A type added here needs both: a route out through GetPacket and a
// handler for what comes in.
bool IsDataType(U32 type) noexcept
{
    return type == EPacketType_SessionMessage || type == EPacketType_Stream ||
           type == EPacketType_SessionTime || type == EPacketType_PlayerManager;
}

// Would-block and no-buffer errors, and a datagram a local filter refused, lose that one datagram
// as the network does: the acknowledgements resend it. Any other error is the socket failing.
bool IsTransientSendError(S32 error) noexcept
{
    // A true answer keeps mSocketError as it is, both after a single SendTo and after a batch
    // flush. A false one raises it, which stops resends until a later SendTo succeeds.
    return error == SOCKET_ERROR_WOULD_BLOCK || error == 10055 || error == SOCKET_ERROR_NOT_PERMITTED;
}
} // namespace

// --- Packets ---------------------------------------------------------------------------------

bool PeerManager_Network::GetNewPacket(BasePacket*& packet, U32 type) noexcept
{
    packet = nullptr;
    if (!mApplicationDescriptor)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "GetNewPacket Application descriptor is NULL.";
            });
        return false;
    }
    // A packet is written from its start and sent up to its written end (the last byte's tail
    // cleared), and a datagram read into the buffer is read no further than its length: the
    // buffer's earlier bytes are never seen.
    PacketBuffer* buffer = mBuffers ? mBuffers->AcquireUncleared() : nullptr;
    if (!buffer)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "GetNewPacket Stream allocation failure.";
            });
        return false;
    }
    BasePacket* made = nullptr;
    switch (type)
    {
        case EPacketType_None:
            made = &mReceiveObject;
            break;
        case EPacketType_Nat:
            made = NewObject<NatPacket>();
            break;
        case EPacketType_PingRequest:
            made = NewObject<PingRequestPacket>();
            break;
        case EPacketType_PingReply:
            made = NewObject<PingReplyPacket>();
            break;
        default:
            // A type at or past EPacketType_Count leaves made null, and the exit below treats it
            // like a failed allocation.
            if (type < EPacketType_Count)
                made = TakePeerPacket(type);
            break;
    }
    if (!made)
    {
        // The buffer was acquired before the object, so it has to go back by hand here: no packet
        // owns it yet, and ReleasePacket could not find it.
        mBuffers->Release(buffer);
        return false;
    }
    // A peer packet may be a spare with the header of its last use, so the header is reset on
    // every hand-out before the buffer goes in.
    made->ResetHeader(U8(type), mApplicationId);
    made->AttachBuffer(buffer);
    packet = made;
    return true;
}

// Returns null when the pool is missing, the packet limit is reached or the pool has nothing left.
// The limit is tested before the spares are looked at, so at the limit even a waiting spare is
// refused. Spares are reused last in, first out. The packet comes without a buffer, which the
// caller attaches.
PeerPacket* PeerManager_Network::TakePeerPacket(U32 type) noexcept
{
    if (!mPeerPackets || GetPeerPacketsInUse() >= mParameters.peerPacketLimit)
        return nullptr;
    PeerPacket* packet = nullptr;
    if (!mSparePeerPackets.IsEmpty())
    {
        packet = mSparePeerPackets.Back();
        mSparePeerPackets.PopBack();
    }
    else
        packet = mPeerPackets->Acquire();
    if (packet)
    {
        // The callers run ResetHeader after this method returns, so the type is stored here for
        // the packet to carry it already when ResetPeer runs.
        packet->type = U8(type);
        packet->ResetPeer();
    }
    return packet;
}

// Spares were parked by ReleasePacket, which takes their buffer away first, so just the objects go
// back to the pool. This has to run while mPeerPackets still exists: the loop uses it without a
// test.
void PeerManager_Network::DropSparePeerPackets() noexcept
{
    for (PeerPacket* packet : mSparePeerPackets)
        mPeerPackets->Release(packet);
    mSparePeerPackets.Clear();
}

// Settles a packet by its kind and nulls the caller's pointer; a null packet is ignored. The
// buffer returns to its pool first. Then the receive object stays where it is, a peer packet
// becomes a spare or goes back to its pool, and other kinds are deleted.
void PeerManager_Network::ReleasePacket(BasePacket*& packet) noexcept
{
    if (!packet)
        return;
    if (packet->buffer && mBuffers)
        mBuffers->Release(packet->buffer);
    // Without this a spare, or the receive object, would keep pointing at a buffer that the pool
    // may since have given to another packet.
    packet->AttachBuffer(nullptr);
    // The receive object is a member of this manager, so it must be neither pooled nor deleted.
    // The empty statement keeps it out of both branches below.
    if (packet == &mReceiveObject)
        ;
    else if (IsA<PeerPacket>(*packet) && mPeerPackets)
    {
        // Kept made, descriptors and all: a packet of the same peer taken next sets them to what
        // they already hold, which touches nothing.
        auto* peer = static_cast<PeerPacket*>(packet);
        // A full spare list and a failed PushBack end the same way: the object goes to the pool,
        // so it is not lost when the list cannot grow.
        if (mSparePeerPackets.Count() >= SPARE_PEER_PACKETS || !mSparePeerPackets.PushBack(peer))
            mPeerPackets->Release(peer);
    }
    else
        DeleteObject(packet);
    packet = nullptr;
}

// The pointer is passed by value, so the caller's own copy is not nulled as it would be by
// ReleasePacket. It must not be used after this call.
void PeerManager_Network::ReleaseHeldPacket(PeerPacket* packet) noexcept
{
    BasePacket* base = packet;
    ReleasePacket(base);
}

// A plain callback form of ReleaseHeldPacket, with the manager passed as context. The void pointer
// must have been made from a PeerManager_Network pointer: the cast back does not adjust an address
// that was taken from a base class.
void PeerManager_Network::ReleaseOrdered(PeerPacket* packet, void* manager) noexcept
{
    static_cast<PeerManager_Network*>(manager)->ReleaseHeldPacket(packet);
}

// Builds the packet once GetPacket or GetSystemPacket has chosen the hop. The cast below is
// unchecked, so the type must be one that GetNewPacket serves from TakePeerPacket, not None, Nat
// or a ping. A null via writes 0xFFFF as the routing connection.
bool PeerManager_Network::FillPacket(U32 type, U16 connectionId, PeerProxy* via, bool routed, U32 maximumBits,
                                     PeerPacket*& packet) noexcept
{
    packet = nullptr;
    Connection* connection = FindConnection(connectionId);
    if (!connection || !connection->proxy)
        return false;
    BasePacket* made = nullptr;
    if (!GetNewPacket(made, type))
        return false;
    auto* peer = static_cast<PeerPacket*>(made);
    // The id is drawn after the allocation succeeded, so a refused packet uses none. A failure in
    // ReserveHeader further down does leave a gap in the ids.
    peer->packetId = mPacketCounter++;
    // Only a header of the source form names the sender by descriptor.
    if (HasSourceForm(type))
        peer->sourceDescriptor.AssignFrom(mLocalPeer);
    peer->secureKey = connection->secureKey;
    // Two numberings meet here: sourceConnectionId is this side's id of the connection, by which
    // SendSystemPacket later finds the destination again, while connectionId is the id the remote
    // side uses, by which the receiver looks up the sender.
    peer->sourceConnectionId = connectionId;
    peer->connectionId = connection->proxy->remoteConnectionId;
    peer->routed = routed;
    peer->routingConnectionId = via ? via->remoteConnectionId : 0xFFFF;
    peer->routingDestination.AssignFrom(connection->proxy->descriptor);
    const U32 socketBits = 8 * U32(Socket::MAX_PAYLOAD_SIZE);
    // Both limits are in bits and the smaller one wins. If the socket's maximum were 1000 bytes,
    // that is 8000 bits: a route limit of 6000 would stay 6000, and one of 9000 would become 8000.
    peer->sendSizeLimit = maximumBits < socketBits ? maximumBits : socketBits;
    // The header's room is set aside now and its final values are written by FinalizePeerPacket at
    // sending time, because the send id and the acknowledgement state are not known until then.
    if (!peer->ReserveHeader())
    {
        ReleaseHeldPacket(peer);
        return false;
    }
    packet = peer;
    return true;
}

// The checked way to get a data packet. It asks CanSendSystemPacket with queueing allowed, so a
// reliable packet is handed out even when the window is full, and PackPacket then queues it. On
// success the caller owns the packet until it gives it to a send method.
bool PeerManager_Network::GetPacket(U32 type, U16 connectionId, U32 routingGroup,
                                    PeerPacket*& packet) noexcept
{
    packet = nullptr;
    if (mParameters.internetMode == 2)
        return false;
    bool routed = false;
    U32 bits = 0;
    PeerProxy* via = GetPeerProxy(type, connectionId, routingGroup, routed, bits);
    if (!via)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                line << "PeerManager_Network::GetPacket ConnectionId(" << connectionId << ") MessageType("
                     << type << ") PeerPRoxy not found";
            });
        return false;
    }
    if (!CanSendSystemPacket(type, FindPeerProxyByConnectionId(connectionId), via, false))
        return false;
    return FillPacket(type, connectionId, via, routed, bits, packet);
}

// Unlike GetPacket, this looks neither at the destination's state nor at its window, so it serves
// types other than data. The proxy it returns is the hop, which may be a relay. It can be set even
// when the method returns false, so callers must go by the return value.
bool PeerManager_Network::GetSystemPacket(U32 type, U16 connectionId, PeerPacket*& packet, PeerProxy*& proxy,
                                          U32 routingGroup) noexcept
{
    packet = nullptr;
    proxy = nullptr;
    if (mParameters.internetMode == 2)
        return false;
    bool routed = false;
    U32 bits = 0;
    proxy = GetPeerProxy(type, connectionId, routingGroup, routed, bits);
    if (!proxy)
        return false;
    if (!CanMainSocketSendPacket(proxy))
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "GetSystemPacket PeerID(" << proxy->GetText() << ") Cannot send packet (type:" << type
                     << ")";
            });
        return false;
    }
    return FillPacket(type, connectionId, proxy, routed, bits, packet);
}

// Says whether a data packet may be written at all. The destination must be Connected. With room
// in its window, the answer is whether the socket can reach the hop. With a full window, only the
// two reliable modes pass, and only when noQueue is false, because they can wait in the
// destination's pending list.
bool PeerManager_Network::CanSendSystemPacket(U32 type, PeerProxy* destination, PeerProxy* via,
                                              bool noQueue) noexcept
{
    if (mListenerCallback || !IsDataType(type))
        return false;
    if (!destination)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "CanSendSystemPacket Cannot send packet (type:" << type
                     << ") Destination proxy is not available";
            });
        return false;
    }
    if (destination->state == PeerProxyState_Connected)
    {
        // The window belongs to the final destination, while the socket test concerns the hop: a
        // routed packet needs room in the former and an address for the latter.
        if (destination->agent.HasRoom())
            return CanMainSocketSendPacket(via ? via : destination);
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                line << "PeerManager_Network::CanSendSystemPacket - Transmission Window Full"
                     << "ConnectionId(" << destination->localConnectionId << ")";
            });
        // Preset to unreliable, so that a mode left unset by GetDeliveryMode counts as one that
        // cannot be queued.
        EDeliveryMode mode = EDeliveryMode_Unreliable;
        GetDeliveryMode(type, mode);
        if (!noQueue && (mode == EDeliveryMode_Reliable || mode == EDeliveryMode_ReliableOrdered))
            return true;
    }
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "CanSendSystemPacket Cannot send packet (type:" << type << ") using ConnectionID("
                 << destination->localConnectionId << ") aid:" << destination->activationId
                 << ",remoteAid:" << destination->remoteActivationId << ")";
        });
    return false;
}

// Checks the hop from the cheapest condition on: a socket, a resolved address, a nonzero IPv4 and
// port, then a poll for writability. A null proxy or socket is refused without a log line, the
// other refusals are logged with their reason.
bool PeerManager_Network::CanMainSocketSendPacket(PeerProxy* proxy) noexcept
{
    Socket* socket = mSocketHolder ? mSocketHolder->GetCurrentSocket() : nullptr;
    if (!socket || !proxy)
        return false;
    // Returns false in every case, so each failed check can log and leave in a single return
    // statement.
    const auto refuse = [&](const char* reason)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "CanMainSocketSendPacket PeerID(" << proxy->GetText() << ") ";
                if (const Connection* connection = FindConnection(proxy->localConnectionId))
                {
                    SecureKey key;
                    key.value.Set(connection->secureKey);
                    line << "SecureKey(" << key << ") ";
                }
                line << reason;
            });
        return false;
    };
    if (!proxy->resolvedAddressValid)
        return refuse("ResolvedAddress not valid.");
    if (proxy->resolvedAddress.GetIPv4() == 0 || proxy->resolvedAddress.GetPort() == 0)
        return refuse("Destination not accessible");
    // This setting skips the poll alone. The address checks above have already run, so a packet to
    // an unresolved peer is still refused.
    if (mParameters.socketAlwaysWritable)
        return true;
    bool writable = false;
    bool error = false;
    if (!socket->Select(nullptr, &writable, &error, 0) || error)
        return refuse("Socket error detected with UDP select SocketError(");
    return writable ? true : refuse("Cannot write on socket");
}

// With socketAlwaysWritable set, having a socket is enough. Otherwise the socket is polled, and
// one that is merely not writable at the moment also counts as unusable.
bool PeerManager_Network::IsMainSocketUsable() noexcept
{
    if (mParameters.socketAlwaysWritable)
        return mSocketHolder && mSocketHolder->GetCurrentSocket();
    return CheckSocket();
}

// A failed Select, a reported socket error and a socket that is not writable all give false. The
// log lines tell the last case from the first two, the caller cannot.
bool PeerManager_Network::CheckSocket() noexcept
{
    Socket* socket = mSocketHolder ? mSocketHolder->GetCurrentSocket() : nullptr;
    if (!socket)
        return false;
    bool writable = false;
    bool error = false;
    if (!socket->Select(nullptr, &writable, &error, 0) || error)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "): CheckSocket Socket error detected with UDP select " << socket->GetLastError();
            });
        return false;
    }
    if (!writable)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "): CheckSocket Cannot write on socket";
            });
    return writable;
}

// The two flags tell the caller who owns the packet afterwards. With held set, the window has it,
// even when the result is Failed. With queued set, the pending list has it and nothing is to be
// sent now. With neither set, it is still the caller's to send or release.
EResult PeerManager_Network::PackPacket(PeerPacket* packet, PeerProxy& destination, PeerProxy& via,
                                        TransmissionResultListener* listener, bool& held,
                                        bool& queued) noexcept
{
    held = queued = false;
    const U32 now = Now();
    switch (packet->deliveryMode)
    {
        // An unreliable packet enters no window, so held stays false. It also leaves the
        // acknowledgement timer running, because FinalizePeerPacket writes no acknowledgement
        // state into it.
        case EDeliveryMode_Unreliable:
            return FinalizePeerPacket(packet, destination, via,
                                      destination.agent.NextUnreliableId(now, packet->type));
        case EDeliveryMode_Acknowledged:
        {
            U32 sendId = 0;
            // This mode does not wait for room: a full window is a failure, and since held is
            // still false, SendSystemPacket releases the packet.
            if (!destination.agent.AddToWindow(now, listener, packet, packet->packetId, sendId))
            {
                Log(LOG_PEERMANAGER, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        AppendLocal(line);
                        line << "PackPacket PeerID(" << packet->routingDestination.ToString() << ") ";
                        SecureKey key;
                        key.value.Set(packet->secureKey);
                        line << "SecureKey(" << key << ") SendTransmission failure.";
                    });
                return EResult::Failed;
            }
            held = true;
            break;
        }
        case EDeliveryMode_ReliableOrdered:
        case EDeliveryMode_Reliable:
        {
            // The number is drawn before the window is asked, so a packet that ends up queued
            // keeps its place in the order. Drawing a new number on a resend would leave a gap at
            // the old one, and the receiver would hold back what follows it.
            if (packet->deliveryMode == EDeliveryMode_ReliableOrdered && !packet->orderAssigned)
            {
                // A resent packet keeps its number.
                packet->orderNumber = destination.agent.NextOrderNumber();
                packet->orderAssigned = true;
            }
            U32 sendId = 0;
            if (!destination.agent.AddToWindow(now, listener, packet, packet->packetId, sendId))
            {
                // The pending entry takes over packet and listener together. The header is left
                // unfinished on purpose: ids and acknowledgement state written now would be out of
                // date when the packet leaves the queue. If the list cannot grow, neither flag is
                // set and the packet stays the caller's.
                if (!destination.pending.PushBack(PeerProxy::Pending{packet, listener}))
                    return EResult::Failed;
                queued = true;
                return EResult::Ok;
            }
            held = true;
            break;
        }
        default:
            return EResult::Failed;
    }
    // The window holds the packet from here, whatever becomes of the rest.
    const EResult finalized = FinalizePeerPacket(packet, destination, via, destination.agent.GetLastSendId());
    // The packet carries the acknowledgement state: no separate acknowledgement is due.
    CancelAckTimer(destination);
    return finalized;
}

// Writes the header fields that depend on the moment of sending. A resent packet passes through
// here again, so it leaves with a new send id, the hop chosen now and the current acknowledgement
// state instead of those of its first transmission.
EResult PeerManager_Network::FinalizePeerPacket(PeerPacket* packet, PeerProxy& destination, PeerProxy& via,
                                                U32 sendId) noexcept
{
    // The byte count moves into the packet, and OnTransmissionResult gives it back on a loss. With
    // 300 unreported bytes the packet carries 300 and the counter falls to 0. If 100 more arrive
    // and the packet is then lost, the counter becomes 400, and the next packet reports 400.
    packet->receivedBytesReport = destination.unreportedBytes;
    destination.unreportedBytes = 0;
    // The activation ids are those of the hop: the relay's when the packet is routed.
    packet->sourceActivationId = via.activationId;
    packet->destinationActivationId = via.remoteActivationId;
    packet->sendId = sendId;
    if (packet->deliveryMode != EDeliveryMode_Unreliable)
    {
        packet->confirmId = destination.agent.GetHighestReceivedId();
        packet->historyBits = destination.agent.GetHistoryBits();
    }
    // Compares objects, not descriptors. SendSystemPacket has to replace a via that is the
    // destination under another proxy object first, or a direct packet would be marked as routed.
    packet->routed = &via != &destination;
    packet->routingConnectionId = via.remoteConnectionId;
    packet->routingDestination.AssignFrom(destination.descriptor);
    return packet->RewriteHeader() ? EResult(EResult::Ok) : EResult(EResult::Failed);
}

// Takes over the packet on every path: it is released, held by the window or queued, so the caller
// must not touch it again, whatever the result. OkAsync means it waits in the pending list. Ok
// means it was handed on for sending, not that the socket took it. The three flags name the
// destination states in which the packet is to be discarded.
EResult PeerManager_Network::SendSystemPacket(bool skipIfReaching, bool skipIfConnected, bool skipIfDropped,
                                              PeerPacket* packet, TransmissionResultListener* listener,
                                              PeerProxy* via, U32 routingGroup) noexcept
{
    if (!packet)
        return EResult::Failed;
    PeerProxy* destination = FindPeerProxyByConnectionId(packet->sourceConnectionId);
    if (!destination)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "SendSystemPacket PeerID(" << packet->routingDestination.ToString()
                     << ") Cannot get destination peer proxy";
            });
        ReleaseHeldPacket(packet);
        return EResult::Failed;
    }
    if ((destination->state == PeerProxyState_Reaching && skipIfReaching) ||
        (destination->state == PeerProxyState_Connected && skipIfConnected) ||
        (destination->state == PeerProxyState_Dropped && skipIfDropped))
    {
        ReleaseHeldPacket(packet);
        return EResult::Failed;
    }
    // A caller without a hop, such as SendPacket or a resend, gets one chosen from the routes as
    // they stand now, which need not be the hop the packet was written for.
    if (!via)
    {
        bool routed = false;
        U32 bits = 0;
        via = GetPeerProxy(packet->type, packet->sourceConnectionId, routingGroup, routed, bits);
        if (!via)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "SendSystemPacket PeerID(" << destination->GetText()
                         << ") Cannot get routing peer proxy";
                });
            ReleaseHeldPacket(packet);
            return EResult::Failed;
        }
    }
    // The hop: the destination itself, or a relay that is another peer.
    if (via != destination && via->IsSamePeer(destination->descriptor))
        via = destination;
    Log(LOG_PACKET, LOG_INFO,
        [&](Vorn::String& line)
        {
            line << mLocalText << ": SENT -" << packet->ToString();
            if (via != destination)
                line << "ROUTING through: " << via->GetText();
        });
    const S32 payload = mSocketHolder && mSocketHolder->GetCurrentSocket()
                            ? mSocketHolder->GetCurrentSocket()->GetMaxPayloadSize()
                            : Socket::MAX_PAYLOAD_SIZE;
    // Tested before PackPacket, so that an oversized packet takes no window slot and no order
    // number. An order number used up here would be missing at the receiver.
    if (packet->GetByteCount() > U32(payload))
    {
        ReleaseHeldPacket(packet);
        return EResult::Failed;
    }
    bool held = false;
    bool queued = false;
    if (PackPacket(packet, *destination, *via, listener, held, queued).HasFailed())
    {
        // A packet the window took was settled there; any other goes back now.
        if (!held)
            ReleaseHeldPacket(packet);
        return EResult::Failed;
    }
    if (queued)
        return EResult::OkAsync;
    // Copied before the send for the log line below: a failing send can settle the packet through
    // RaiseSocketError and release it, after which its fields may belong to another use.
    const U32 type = packet->type;
    const U32 packetId = packet->packetId;
    // The datagram goes to the hop's address, but the destination is passed along, because its
    // agent holds the packet and must hear of a failed send. The sent bytes are then counted on
    // the hop.
    const S32 sent = SendBasePacket(via->resolvedAddress, packet, destination);
    if (sent > 0)
        via->sentBytes += U32(sent);
    Log(LOG_PEERMANAGER, LOG_TRACE,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "SendSystemPacket packet (type:" << type << ",Id:" << packetId << ") to proxy ("
                 << destination->GetText() << ",connID:" << destination->localConnectionId
                 << ",aid:" << destination->activationId << ",remoteaid:" << destination->remoteActivationId;
            if (via != destination)
                line << ") via proxy (" << via->GetText() << ",connID:" << via->localConnectionId
                     << ",aid:" << via->activationId << ",remoteaid:" << via->remoteActivationId;
            line << ")";
        });
    // A held packet is the window's (a failed send may already have settled it there).
    if (!held)
        ReleaseHeldPacket(packet);
    return EResult::Ok;
}

// The sending path for packets from GetPacket. A destination that is Reaching or Dropped makes the
// send fail and releases the packet; a Connected one is served. The hop is left null, so it is
// chosen at this moment.
EResult PeerManager_Network::SendPacket(TransmissionResultListener* listener, PeerPacket* packet,
                                        U32 routingGroup) noexcept
{
    return SendSystemPacket(true, false, true, packet, listener, nullptr, routingGroup);
}

// Sends the packet's bytes, enciphered if a cipher is set, and returns how many the socket took, 0
// on a failure. The cipher works on a copy, so the packet's own stream stays readable: a packet
// held by the window may need its header rewritten and its region enciphered anew for a resend.
S32 PeerManager_Network::SendBasePacket(const IpAddress& address, BasePacket* packet,
                                        PeerProxy* destination) noexcept
{
    // The last byte's bits past the packet's end go out as zeros, not as what the pooled buffer held.
    packet->stream.ClearUnwrittenTail();
    const U32 count = packet->GetByteCount();
    const U8* data = packet->stream.GetData();
    U8 scratch[PACKET_BUFFER_BYTES];
    const U32 end = packet->regionEnd;
    const U32 start = packet->GetClearPrefixBytes();
    // The start is in bytes and the end in bits. With a clear prefix of 9 bytes, an end of 72
    // marks an empty region and an end of 200 marks bits 72 to 200, which fits a packet of 30
    // bytes, or 240 bits. An end of 0 means there is no region. ReceivePacket uses the same tests
    // for an absent or empty region, so both sides must change together.
    if (packet->type != EPacketType_Nat && mCipher && end != 0 && end != 8 * start && end <= 8 * count &&
        count <= sizeof(scratch))
    {
        // The header's words stay clear, the region is enciphered, the bytes after it stay clear.
        std::memcpy(scratch, data, count);
        // Leaves before the socket is touched, so mSocketError is not raised. A packet held by the
        // window simply stays there, unsent.
        if (mCipher->EncryptRegion(scratch, start, end).HasFailed())
            return 0;
        data = scratch;
    }
    const S32 sent = SendToMainSocket(address, data, count, destination, packet);
    if (sent >= 0 && U32(sent) < count)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "SendBasePacket : Socket cut our segment(ToSend: " << count
                     << " bytes, Sent: " << sent << " bytes); packet will be NACK by check sum";
            });
    return sent;
}

// Sends raw bytes that are already complete: no packet object, no cipher and no window are
// involved. A failure is reported to the caller alone and does not change mSocketError. Null,
// empty and oversized input is refused before a batch is opened.
EResult PeerManager_Network::SendNatDatagram(const IpAddress& destination, const U8* bytes,
                                             U32 count) noexcept
{
    Socket* socket = mSocketHolder ? mSocketHolder->GetCurrentSocket() : nullptr;
    if (!socket || !bytes || count == 0 || count > PACKET_BUFFER_BYTES)
        return EResult::Failed;
    OpenImplicitBatch();
    return socket->SendTo(destination, bytes, S32(count)) < 0 ? EResult(EResult::Failed)
                                                              : EResult(EResult::Ok);
}

// Lets a send outside an explicit batch join one as well. The batch stays open after the send and
// is flushed by the next EndSendBatch that brings the depth back to 0, so such datagrams may wait
// until then. Inside an explicit batch, or with an implicit one already open, nothing happens.
void PeerManager_Network::OpenImplicitBatch() noexcept
{
    if (mSendBatchDepth != 0 || mImplicitBatch)
        return;
    if (Socket* socket = mSocketHolder ? mSocketHolder->GetRealSocket() : nullptr)
    {
        socket->BeginSendBatch();
        mImplicitBatch = true;
    }
}

void PeerManager_Network::BeginSendBatch() noexcept
{
    // The depth rises on every call, also when the method returns here, so each call needs its
    // EndSendBatch. An implicit batch that is already open is taken over: opened by a send at
    // depth 0, it is carried through depth 1 and flushed when the depth returns to 0.
    if (mSendBatchDepth++ != 0 || mImplicitBatch)
        return;
    if (Socket* socket = mSocketHolder ? mSocketHolder->GetRealSocket() : nullptr)
        socket->BeginSendBatch();
}

void PeerManager_Network::EndSendBatch() noexcept
{
    // The order of the two tests keeps the counter from wrapping: at depth 0 the decrement is not
    // reached, and an unmatched call does nothing. Inner calls just lower the depth, the outermost
    // one flushes.
    if (mSendBatchDepth == 0 || --mSendBatchDepth != 0)
        return;
    mImplicitBatch = false;
    Socket* socket = mSocketHolder ? mSocketHolder->GetRealSocket() : nullptr;
    if (!socket || socket->FlushSendBatch())
        return;
    // A flush covers many datagrams and its error names no packet, so no window is told here. The
    // flag alone is raised, and held packets stay with their windows.
    const S32 error = socket->GetLastError();
    if (IsTransientSendError(error))
        return;
    Log(LOG_PEERMANAGER, LOG_ERROR,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "SendBasePacket : Socket error detected; packet will be NACK (SockerError: " << error
                 << ")";
        });
    mSocketError = true;
}

// Returns the bytes the socket took, and 0 for a failure, never the socket's negative result. A
// failure that is not transient sets mSocketError, as does a missing socket, and a successful send
// clears it.
S32 PeerManager_Network::SendToMainSocket(const IpAddress& address, const U8* data, U32 count,
                                          PeerProxy* destination, BasePacket* packet) noexcept
{
    // Marks the attempt, not its success: the flag is set even when there is no socket.
    packet->sent = true;
    Socket* socket = mSocketHolder ? mSocketHolder->GetCurrentSocket() : nullptr;
    S32 sent = 0;
    if (socket)
    {
        OpenImplicitBatch();
        const S32 result = socket->SendTo(address, data, S32(count));
        if (result < 0)
        {
            const S32 error = socket->GetLastError();
            if (!IsTransientSendError(error))
            {
                Log(LOG_PEERMANAGER, LOG_ERROR,
                    [&](Vorn::String& line)
                    {
                        AppendLocal(line);
                        line << "SendBasePacket : Socket error detected; packet will be NACK (SendTo return "
                                "value:"
                             << result << ", SockerError: " << error << ")";
                    });
                mSocketError = true;
            }
        }
        else
        {
            mSocketError = false;
            sent = result;
        }
    }
    else
    {
        Log(LOG_PEERMANAGER, LOG_ERROR,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "SendToMainSocket : mainsocket destroyed; packet will be NACK.";
            });
        mSocketError = true;
    }
    // Tests the flag and not this send's own result, so after an earlier failure a transient error
    // also settles the packet. Forwarded packets come with a null destination and charge no
    // window. The packet may be gone after this call, so nothing below reads it.
    if (mSocketError && destination && IsA<RoutablePacket>(*packet))
        RaiseSocketError(destination->agent, packet);
    return sent;
}

// Turns a failed send into a loss at the destination's agent. An unreliable packet is in no window
// and is just logged. For the other modes the agent is told by send id, which can lead back to
// OnTransmissionResult and release the packet, so callers must not use it afterwards.
void PeerManager_Network::RaiseSocketError(PeerTransmissionAgent& agent, BasePacket* packet) noexcept
{
    // Set before the agent is told, because OnTransmissionResult reads it: with the flag up a lost
    // reliable packet is given up and not sent again at once into the failed socket.
    mSocketError = true;
    if (!IsA<PeerPacket>(*packet))
        return;
    auto* peer = static_cast<PeerPacket*>(packet);
    const U32 sendId = peer->sendId;
    if (peer->deliveryMode == EDeliveryMode_Unreliable)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "PeerManager_Network::RaiseSocketError - dropping unreliable packet " << sendId;
            });
        return;
    }
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "PeerManager_Network::RaiseSocketError - NACK peer packet " << sendId;
        });
    agent.ReportLostThrough(sendId);
}

void PeerManager_Network::OnTransmissionResult(bool lost, U32 packetId, PeerTransmissionAgent&,
                                               TransmissionResultListener* listener,
                                               PeerPacket* packet) noexcept
{
    // The outcome of a windowed transmission ends here. An acknowledged packet is released after
    // its listener hears 0. A lost one is either sent again, with listener and packet passed on,
    // or reported as 1 and released. Packet and listener may each be null.
    if (packet)
    {
        ++mConfirmations;
        PeerProxy* destination = FindPeerProxy(packet->routingDestination, packet->secureKey);
        if (lost)
        {
            ++mLosses;
            // The lost packet carried a byte report the peer did not get, so the count goes back
            // for the next packet to carry.
            if (destination)
                destination->unreportedBytes += packet->receivedBytesReport;
            if (packet->deliveryMode == EDeliveryMode_Reliable ||
                packet->deliveryMode == EDeliveryMode_ReliableOrdered)
            {
                Log(LOG_PEERMANAGER, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        line << packet->routingDestination.ToString()
                             << ": Nack Packet ReSend (Id:" << packetId << ") (Lost " << mLosses << ")";
                    });
                packet->resent = true;
                // While the socket is failing, a reliable packet falls through to the end of the
                // method, where the listener hears of the loss and the packet is released.
                if (!mSocketError)
                {
                    // The relay found with the group is not used: SendSystemPacket chooses the hop
                    // again from the group. Without a destination or connection the group stays
                    // NO_GROUP.
                    U32 group = NO_GROUP;
                    if (const Connection* connection =
                            destination ? FindConnection(destination->localConnectionId) : nullptr)
                    {
                        U16 relay = 0xFFFF;
                        FindRoutingGroupForConnection(*connection, relay, group);
                    }
                    // The listener hears the outcome of the new transmission; a resend that cannot
                    // even start is reported lost at once.
                    if (SendSystemPacket(true, false, true, packet, listener, nullptr, group).HasFailed() &&
                        listener)
                        listener->OnTransmissionResult(1, packetId);
                    // SendSystemPacket has taken the packet, whether it succeeded or not. Falling
                    // through would release it a second time and tell the listener of a loss that
                    // the resend may still make good.
                    return;
                }
            }
            else
                Log(LOG_PEERMANAGER, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        line << packet->routingDestination.ToString() << ": Nack Packet Lost (Id:" << packetId
                             << ") (Lost " << mLosses << ")";
                    });
        }
        Log(LOG_PACKET, LOG_INFO,
            [&](Vorn::String& line)
            {
                line << packet->routingDestination.ToString() << ": " << (lost ? "NACK" : "ACK ") << " <--- "
                     << packet->ToString();
            });
    }
    if (listener)
        listener->OnTransmissionResult(lost ? 1 : 0, packetId);
    if (packet)
        ReleaseHeldPacket(packet);
}

// To be called before a listener is destroyed: the windows and the pending lists hold it as a
// plain pointer. Their packets stay in place and are still sent and resent, but nobody hears their
// outcome.
EResult PeerManager_Network::ClearResultListener(TransmissionResultListener* listener) noexcept
{
    for (auto& entry : mConnections)
    {
        PeerProxy* proxy = entry.second->proxy;
        if (!proxy)
            continue;
        proxy->agent.ClearResultListener(listener);
        for (U32 i = 0; i < proxy->pending.Count(); ++i)
            if (proxy->pending[i].listener == listener)
                proxy->pending[i].listener = nullptr;
    }
    return EResult::Ok;
}

// --- Receiving -------------------------------------------------------------------------------

void PeerManager_Network::ReceivePackets() noexcept
{
    // What the packets' handlers and acknowledgements send leaves together after the loop.
    const SendBatchScope batch(*this);
    const U32 start = Now();
    // What ends the loop early is read, not the return value of ReceivePacket: a dropped or
    // forwarded datagram returns false as well, yet more may be waiting behind it. A delivered
    // packet is handled before the next datagram is read.
    for (U32 count = 0; count < RECEIVE_DATAGRAM_LIMIT; ++count)
    {
        bool read = false;
        BasePacket* delivered = nullptr;
        ReceivePacket(read, delivered);
        if (delivered)
            DeliverPeerPacket(delivered);
        // The unsigned difference stays right when the clock wraps: from a start of 0xFFFFFFFE to
        // a time of 3 it gives 5, which is still within the budget.
        if (!read || Now() - start > RECEIVE_BUDGET_MS)
            return;
    }
}

// Used for sockets that cannot be read without a poll. An error is logged and answered like an
// empty socket, which ends this update's reading.
bool PeerManager_Network::CheckForPacket() noexcept
{
    Socket* socket = mSocketHolder ? mSocketHolder->GetCurrentSocket() : nullptr;
    if (!socket)
        return false;
    bool readable = false;
    bool error = false;
    if (!socket->Select(&readable, nullptr, &error, 0) || error)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "CheckForPacket : Socket error detected with UDP select (socket error = "
                     << socket->GetLastError() << ")";
            });
        return false;
    }
    return readable;
}

// Takes one datagram from the socket to a checked packet. The base header is read first, then the
// region is deciphered, the object is swapped for one of its real type and the whole packet is
// read. After that it is forwarded, handled as a ping or given to the sender's state. Read tells
// that a datagram was taken; delivered is set together with a true return, and the caller then
// owns it.
bool PeerManager_Network::ReceivePacket(bool& read, BasePacket*& delivered) noexcept
{
    read = false;
    delivered = nullptr;
    Socket* socket = mSocketHolder ? mSocketHolder->GetCurrentSocket() : nullptr;
    if (mNetworkState < 2 || !socket)
        return false;
    // A plain non-blocking socket is read until it answers empty: no poll per datagram.
    const bool direct = socket->ReadsWithoutPoll();
    if (!direct && !CheckForPacket())
        return false;
    BasePacket* packet = nullptr;
    if (!GetNewPacket(packet, EPacketType_None))
        return false;
    // Captures the packet by reference, so after SwapPacketToType it releases the typed packet and
    // not the receive object that was there before.
    const auto drop = [&]()
    {
        ReleasePacket(packet);
        return false;
    };
    const auto corrupted = [&](const char* text)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << text;
            });
        return drop();
    };
    IpAddress from;
    bool taken = true;
    const S32 size =
        direct ? socket->ReceiveWaiting(from, packet->buffer->bytes, S32(PACKET_BUFFER_BYTES), taken)
               : socket->ReceiveFrom(from, packet->buffer->bytes, S32(PACKET_BUFFER_BYTES));
    // Nothing was waiting. Read is still false, so ReceivePackets stops here, as it does after the
    // socket error below.
    if (size >= 0 && !taken)
        return drop();
    if (size < 0)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacket : Socket error detected on UDP ReceiveFrom. Size read is " << size
                     << "(socket error = " << socket->GetLastError() << ")";
            });
        return drop();
    }
    // A datagram was taken: one the socket filtered (nothing read) lets the loop go on.
    read = true;
    if (size == 0)
        return drop();
    // A banned sender's datagram is dropped unread, and reading goes on: a banned flooder must not
    // end every update's reading for the other peers.
    if (mBanManager && mBanManager->IsAddressBanned(from))
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacket : IP <" << from.ToString(false) << "> is banned.";
            });
        return drop();
    }
    const U32 bytes = U32(size);
    // The stream counts in bits: a datagram of 120 bytes sets 960. This bounds the reading, as the
    // pooled buffer may hold older bytes behind the datagram.
    packet->stream.SetWritePosition(8 * bytes);
    if (!packet->Read(bytes, mApplicationId))
        return corrupted("ReceivePacket : Corrupted packet dropped");

    const U32 type = packet->type;
    // The other types belong to a relation, whose activation ids are in the clear prefix, so a
    // packet that fits none is dropped before any deciphering. Contacts are left out because they
    // can open a relation, and this check could tear one down on a contact before the sender's
    // address was compared.
    if (type != EPacketType_Contact && type != EPacketType_Nat && type != EPacketType_PingRequest &&
        type != EPacketType_PingReply)
    {
        PeerProxy* proxy =
            FindPeerProxyByActivationIds(packet->destinationActivationId, packet->sourceActivationId);
        bool invalid = proxy == nullptr;
        if (proxy)
            ValidatePeerActivationId(proxy, *packet, invalid);
        if (invalid)
            return corrupted("ReceivePacket : Corrupted packet with invalid activation id dropped");
    }

    // The enciphered region, whose end the base header checked to lie inside the datagram.
    const U32 end = packet->regionEnd;
    const U32 start = packet->GetClearPrefixBytes();
    // Deciphers in place, in the buffer the datagram was read into. An end of 0 or of 8 times the
    // start means there is nothing to decipher, as in SendBasePacket.
    if (type != EPacketType_Nat && mCipher && end != 0 && end != 8 * start &&
        mCipher->DecryptRegion(packet->buffer->bytes, start, end).HasFailed())
        return corrupted("ReceivePacket : Packet could not be deciphered");

    if (!SwapPacketToType(packet))
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacket : Cannot swap packet to type " << type;
            });
        return drop();
    }
    packet->received = true;
    // The typed packet has its own stream over the same buffer, so the length is set once more
    // before the full read, which now sees the deciphered bytes.
    packet->stream.SetWritePosition(8 * bytes);
    if (!packet->Read(bytes, mApplicationId))
        return corrupted("ReceivePacket : Corrupted packet dropped, after decrypt.");

    // Nat packets are not routable and name no peer, so they leave before the casts and the peer
    // checks below. The handler gets the sender's address with the packet.
    if (type == EPacketType_Nat)
    {
        static_cast<NatPacket*>(packet)->sourceAddress = from;
        delivered = packet;
        return true;
    }
    auto& routable = static_cast<RoutablePacket&>(*packet);
    // A packet that is not routed is meant for this peer. A routed one is too if its destination
    // is this peer, otherwise this peer is the relay.
    const bool forThisPeer = !routable.routed || routable.routingDestination.IsSamePeer(mLocalPeer);
    if (HasConnectionForm(type))
    {
        // Each receiver looks up the id from its own numbering. When A sends to C through B, A
        // writes B's id for A as the routing connection and C's id for A as the connection. B
        // therefore uses the first and C the second.
        const U16 id = routable.routed && !forThisPeer ? routable.routingConnectionId : routable.connectionId;
        const Connection* connection = FindConnection(id);
        if (!connection || !connection->proxy)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "Can't find source connection: " << routable.ToString() << " from "
                         << from.ToString();
                });
            return drop();
        }
        // The connection form does not carry the sender's descriptor, so descriptor and key are
        // filled in from the connection. The peer ban check and the proxy lookups below depend on
        // both.
        routable.sourceDescriptor.AssignFrom(connection->proxy->descriptor);
        routable.secureKey = connection->secureKey;
    }
    // The first ban check knew just the address. This one needs the sender's descriptor, which is
    // known from here on.
    if (mBanManager && mBanManager->IsPeerBanned(routable.sourceDescriptor))
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacket PeerID(" << routable.sourceDescriptor.ToString() << ") is banned.";
            });
        return drop();
    }
    Log(LOG_PACKET, LOG_INFO,
        [&](Vorn::String& line) { line << mLocalText << ": RECV <-" << routable.ToString(); });

    if (!forThisPeer)
    {
        // This peer is the relay. Only peers it knows relay through it.
        PeerProxy* sender = FindPeerProxy(routable.sourceDescriptor, routable.secureKey);
        Log(LOG_PEERMANAGER, LOG_TRACE,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacket PeerID(" << routable.sourceDescriptor.ToString()
                     << ") forwarding packet (type:" << type << ",Id:" << routable.packetId << ") to ("
                     << routable.routingDestination.ToString() << ") with (SecureKey: ***) ";
            });
        // The sender's address first: the activation-id check tears a relation down on a contact.
        bool refused = sender == nullptr || !sender->resolvedAddressValid ||
                       !AddressMember::IsSameAddress(sender->resolvedAddress, from);
        if (!refused)
            ValidatePeerActivationId(sender, routable, refused);
        // The cast to PeerPacket below relies on this test, which also means that a routed ping is
        // not relayed.
        if (refused || !IsA<PeerPacket>(routable))
        {
            Log(LOG_PACKET, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "ReceivePacket " << routable.sourceDescriptor.ToString() << ": DROP  X- "
                         << routable.ToString();
                });
            return drop();
        }
        bool excess = false;
        CheckPeerAdmission(sender, routable, excess);
        if (excess)
        {
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "ReceivePacket Drops excess PeerID(" << routable.sourceDescriptor.ToString()
                         << ") on packet (type:" << type << ",Id:" << routable.packetId << ") to ("
                         << routable.routingDestination.ToString() << ") with (SecureKey: ***) ";
                });
            // A sender beyond the admission limit loses its relation with this relay, not just
            // this one packet.
            DropPeerProxy(sender, GoneReason::MaximumRoutedPeersReached());
            ChangeState(*sender, PeerProxyState_Deleted);
            return drop();
        }
        // Forwarding takes over the packet, so it must not be dropped here too. Delivered stays
        // null, and with read already true the loop goes on to the next datagram.
        ForwardRoutingPacket(static_cast<PeerPacket*>(packet), from);
        return false;
    }
    if (type == EPacketType_PingRequest || type == EPacketType_PingReply)
    {
        ReceivePingPacket(from, static_cast<PingPacket&>(*packet));
        return drop();
    }

    // Nat packets and pings have left by now, and the remaining types were made by TakePeerPacket,
    // so the cast holds.
    auto* peerPacket = static_cast<PeerPacket*>(packet);
    PeerProxy* proxy = FindPeerProxy(routable.sourceDescriptor, routable.secureKey);
    // The activation ids in the header are those of the last hop. For a routed packet that is the
    // relay, found by the address the datagram came from; for a direct one it is the sender
    // itself.
    PeerProxy* checked = routable.routed ? FindPeerProxyByAddress(from, routable.secureKey) : proxy;
    // Ids can be copied: a known peer's packets come from its own address, and routed ones from a
    // connected relay of one of the sender's routing groups. The address goes first, since the
    // activation-id check tears a relation down on a contact.
    bool invalid = !routable.routed && proxy && proxy->resolvedAddressValid &&
                   !AddressMember::IsSameAddress(proxy->resolvedAddress, from);
    if (!invalid)
        ValidatePeerActivationId(checked, routable, invalid);
    if (!invalid && routable.routed && !IsRelayFor(checked, proxy))
        invalid = true;
    if (invalid)
    {
        Log(LOG_PACKET, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacket : INV  X- " << routable.ToString();
            });
        return drop();
    }
    bool accepted = false;
    if (!proxy)
        ReceivePacketWithoutProxy(from, proxy, peerPacket, accepted);
    else
    {
        switch (proxy->state)
        {
            case PeerProxyState_ResolvingAddress:
            case PeerProxyState_Idle:
                ReceivePacketInResolvingOrIdleState(from, *proxy, peerPacket, accepted);
                break;
            case PeerProxyState_Reaching:
                ReceivePacketInReachingState(from, false, *proxy, peerPacket, accepted);
                break;
            case PeerProxyState_Connected:
                ReceivePacketInConnectedState(from, *proxy, peerPacket, accepted);
                break;
            case PeerProxyState_Dropped:
                // In this state nothing is accepted. A drop notice from the peer finishes the
                // relation, and every packet is released below.
                if (type == EPacketType_Drop && TakeDropNotice(*proxy, *peerPacket))
                    ChangeState(*proxy, PeerProxyState_Deleted);
                break;
            default:
                break;
        }
    }
    if (proxy)
    {
        // The length is in bits and is rounded up: 801 bits count as 101 bytes. The bytes are
        // counted on the sender, not on the relay, and also when the packet was not accepted. The
        // unreported part travels back with the next packet FinalizePeerPacket writes for this
        // peer.
        const U32 packetBytes = (U32(peerPacket->packetLength) + 7) / 8;
        proxy->reportedBytes += peerPacket->receivedBytesReport;
        proxy->receivedBytes += packetBytes;
        proxy->unreportedBytes += packetBytes;
    }
    const auto acceptLine = [&](const char* verb, const char* tail)
    {
        Log(LOG_PEERMANAGER, LOG_TRACE,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ReceivePacket " << verb << " packet (type:" << type << ",Id:" << routable.packetId
                     << ") from PeerID(" << routable.sourceDescriptor.ToString() << ") to PeerID("
                     << (routable.routed ? routable.routingDestination.ToString() : mLocalText) << ") "
                     << tail;
            });
    };
    if (!accepted)
    {
        acceptLine("Drops", "Not deliverable.");
        return drop();
    }
    acceptLine("Accepts", "");
    delivered = packet;
    return true;
}

bool PeerManager_Network::IsRelayFor(const PeerProxy* relay, const PeerProxy* sender) const noexcept
{
    // The group number found here is not compared with anything: the call is needed for its
    // result, which shows that the relay belongs to some routing group.
    U32 relayGroup = NO_GROUP;
    if (!relay || relay->state != PeerProxyState_Connected ||
        GetRoutingGroupOfConnection(relay->localConnectionId, relayGroup).HasFailed())
        return false;
    // A sender not known yet, or known in no group, takes the relay's group on reception.
    const Connection* connection = sender ? FindConnection(sender->localConnectionId) : nullptr;
    if (!connection || connection->routingGroups.Count() == 0)
        return true;
    // One match is enough. For a sender in groups 3 and 8, where the routing connection of group 8
    // is 12, a relay with local connection id 12 is accepted.
    for (const U32 group : connection->routingGroups)
    {
        U16 relayConnection = NO_CONNECTION;
        if (GetRoutingConnection(group, relayConnection).HasSucceeded() &&
            relayConnection == relay->localConnectionId)
            return true;
    }
    return false;
}

// Replaces the receive object by one of the packet's real type and keeps the bytes. On false the
// packet is unchanged and still the caller's. On true the old object has been released, so
// pointers and references to it must not be used.
bool PeerManager_Network::SwapPacketToType(BasePacket*& packet) noexcept
{
    const U32 type = packet->type;
    if (type < EPacketType_Contact || type >= EPacketType_Count)
        return false;
    BasePacket* typed = nullptr;
    switch (type)
    {
        case EPacketType_Nat:
            typed = NewObject<NatPacket>();
            break;
        case EPacketType_PingRequest:
            typed = NewObject<PingRequestPacket>();
            break;
        case EPacketType_PingReply:
            typed = NewObject<PingReplyPacket>();
            break;
        default:
            typed = TakePeerPacket(type);
            break;
    }
    if (!typed)
        return false;
    // GetNewPacket stamps this application's id for sending. Here id and versions start at 0, so
    // that none of this peer's own values stand in the packet before the next Read.
    typed->ResetHeader(U8(type), 0);
    typed->majorVersion = typed->minorVersion = 0;
    // The buffer has to move before the old packet is released, or ReleasePacket would return it
    // to the pool while the new packet still reads from it.
    typed->TakeBufferFrom(*packet);
    ReleasePacket(packet);
    packet = typed;
    return true;
}

// Compares the ids in the packet with those of the relation: the packet's source with the peer's
// id, its destination with this side's id. With an own id of 7 and a remote id of 9, a packet from
// 9 to 7 passes and one from 4 to 7 is dropped. On a contact it can also end the relation, so the
// caller must compare the sender's address first.
void PeerManager_Network::ValidatePeerActivationId(PeerProxy* proxy, BasePacket& packet, bool& drop) noexcept
{
    drop = false;
    const U16 s = packet.sourceActivationId;
    const U16 d = packet.destinationActivationId;
    const U32 type = packet.type;
    if (!proxy)
    {
        // A sender without a relation cannot know an id of this side, so it must send 0. Any other
        // value belongs to a relation that does not exist here.
        if (d == 0)
            return;
        drop = true;
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                if (mLocalPeer.address.Get().GetIPv4() != 0)
                    AppendLocal(line);
                else
                    line << "(N/A): ";
                line << "ValidatePeerActivationId Drops packet (type:" << type
                     << "due to unknown packet destination activation id " << d;
            });
        return;
    }
    const U16 a = proxy->activationId;
    const U16 r = proxy->remoteActivationId;
    const auto ids = [&](Vorn::String& line, bool destinationFirst)
    {
        if (destinationFirst)
            line << "(PacketDest:" << d << ",PeerAid:" << a << ") (PacketSrc:" << s << ",PeerRem:" << r
                 << ") ";
        else
            line << "(PacketSrc:" << s << ",PeerRem:" << r << ") (PacketDest:" << d << ",PeerAid:" << a
                 << ") ";
    };
    const auto prefix = [&](Vorn::String& line)
    {
        AppendLocal(line);
        line << "ValidatePeerActivationId PeerID(" << proxy->GetText() << ") ";
    };
    // A remote id of 0 means the peer's id has not been learned yet, so any source id passes this
    // test.
    if (r != 0 && r != s)
    {
        drop = true;
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                prefix(line);
                line << "Drops packet (type:" << type << "due to mismatched source aids ";
                ids(line, false);
            });
        // Drop stays true in both branches below: even the contact that ends the old relation is
        // itself dropped.
        if (type == EPacketType_Contact)
        {
            // A peer that started over has left the old relation, which falls silent. While the
            // relation still hears its peer, the contact is a copy, a late duplicate or a forgery,
            // and the relation stays.
            if (StillHearsPeer(*proxy, Now()))
            {
                Log(LOG_PEERMANAGER, LOG_INFO,
                    [&](Vorn::String& line)
                    {
                        prefix(line);
                        line
                            << "Keeps the relation, which still hears its peer, on a contact from mismatched "
                               "sources aids ";
                        ids(line, false);
                    });
                return;
            }
            // The peer started over: the old relation goes.
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line);
                    line << "Dropping existing connected peer on received contact message from mismatched "
                            "sources aids ";
                    ids(line, false);
                });
            // The proxy is used again right after DropPeer, so DropPeer must leave the object
            // alive.
            DropPeer(proxy->localConnectionId);
            ChangeState(*proxy, PeerProxyState_Deleted);
        }
        return;
    }
    // Relies on the order of the state values, with the states before Connected coming first. The
    // peer may not have learned this side's id yet, so a destination id of 0 is let through here.
    // From Connected on it must match exactly.
    if (proxy->state <= PeerProxyState_Reaching)
    {
        if (d != 0 && d != a)
        {
            drop = true;
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    prefix(line);
                    line << "Drops packet (type:" << type << "due to mismatched destinations aids ";
                    ids(line, true);
                    line << "while in state " << proxy->state;
                });
        }
        return;
    }
    if (d != a)
    {
        drop = true;
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                prefix(line);
                line << "Drops packet (type:" << type << "due to different destination aids ";
                ids(line, true);
            });
    }
}

// The answer starts as invalid, and just a compatible descriptor clears it. A failed unpacking, an
// object of another class, a null object and a missing local descriptor therefore all count as
// invalid.
void PeerManager_Network::ValidateApplicationDescriptor(BitStream& stream, bool& invalid) noexcept
{
    invalid = true;
    DataContainer* received = nullptr;
    if (!mFactory || DeserializeObject(received, stream, *mFactory).HasFailed())
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ValidateApplicationDescriptor : UnPackDataContainer failed";
            });
        return;
    }
    if (received && IsA<ApplicationDescriptor>(*received))
    {
        const bool compatible = mApplicationDescriptor && mApplicationDescriptor->IsCompatible(
                                                              *static_cast<ApplicationDescriptor*>(received));
        // The unpacked object belongs to this method and goes back through the factory that made
        // it. The comparison is finished before that, as it reads the object.
        mFactory->Destroy(received);
        invalid = !compatible;
        if (invalid)
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "ValidateApplicationDescriptor : Incompatible application descriptor";
                });
        return;
    }
    if (received)
        mFactory->Destroy(received);
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "ValidateApplicationDescriptor : Null application descriptor";
        });
}

// Below the limit a contact puts its sender on the list and every packet passes. At the limit just
// the listed senders pass. With a limit of 2, contacts from A and B fill the list; a contact from
// C is then refused, while A and B go on.
void PeerManager_Network::CheckPeerAdmission(PeerProxy* proxy, RoutablePacket& packet, bool& drop) noexcept
{
    drop = false;
    const auto admitted = [&]()
    {
        for (const PeerDescriptor* peer : mAdmittedPeers)
            if (peer->IsSamePeer(packet.sourceDescriptor))
                return true;
        return false;
    };
    if (mAdmittedPeers.Count() < mParameters.peerLimit)
    {
        if (packet.type == EPacketType_Contact && !admitted())
            if (auto* copy = NewObject<PeerDescriptor>())
            {
                // The list keeps its own copy, because the packet and its descriptor are reused
                // after this datagram. If the list cannot grow, the copy is deleted and the packet
                // still passes.
                copy->AssignFrom(packet.sourceDescriptor);
                if (!mAdmittedPeers.PushBack(copy))
                    DeleteObject(copy);
            }
        return;
    }
    // With this setting a sender whose relation is still being set up is let through at the limit,
    // although it may not be on the list.
    if (mParameters.alternateProxyWhileReaching && proxy && proxy->state == PeerProxyState_Reaching)
        return;
    drop = !admitted();
}

// Sends a packet on to its final destination and takes it over on every path. The destination must
// be known here under the same secure key and have a resolved address. A send that fails is not
// repeated by the relay, and the result is still Ok.
EResult PeerManager_Network::ForwardRoutingPacket(PeerPacket* packet, const IpAddress&) noexcept
{
    PeerProxy* destination = FindPeerProxy(packet->routingDestination, packet->secureKey);
    if (!destination)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ForwardRoutingPacket PeerID(" << packet->routingDestination.ToString()
                     << ") Routing forward an unknown proxy";
            });
        ReleaseHeldPacket(packet);
        return EResult::Failed;
    }
    if (!destination->resolvedAddressValid)
    {
        ReleaseHeldPacket(packet);
        return EResult::Failed;
    }
    // The hop's activation ids are the only header fields the relay changes: they sit in the clear
    // prefix, right after the type.
    const U32 end = packet->stream.GetWritePosition();
    // Positions are in bits. The write position moves back to overwrite the two ids in place and
    // is then restored, because GetByteCount depends on it: without the restore, just the first
    // few bytes of the packet would be sent.
    packet->stream.SetWritePosition(4);
    packet->stream.WriteU16(destination->activationId);
    packet->stream.WriteU16(destination->remoteActivationId);
    packet->stream.SetWritePosition(end);
    // Keeps the object's fields in step with the bytes just written, so the log line below shows
    // the ids that really go out.
    packet->sourceActivationId = destination->activationId;
    packet->destinationActivationId = destination->remoteActivationId;
    Log(LOG_PACKET, LOG_INFO,
        [&](Vorn::String& line) { line << mLocalText << ": FRWD - " << packet->ToString(); });
    const U32 count = packet->GetByteCount();
    // The packet was deciphered on arrival, and SendBasePacket enciphers it again. The null
    // destination keeps a failed send away from this relay's windows, which do not hold the
    // packet: repeating it is up to the original sender.
    const S32 sent = SendBasePacket(destination->resolvedAddress, packet, nullptr);
    if (sent >= 0 && U32(sent) < count)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "ForwardRoutingPacket : Socket cut our segment(ToSend: " << count
                     << " bytes, Sent: " << sent
                     << " bytes); packet will be NACK immediately or by check sum";
            });
    if (sent > 0)
        destination->forwardedBytes += U32(sent);
    ReleaseHeldPacket(packet);
    return EResult::Ok;
}

EResult PeerManager_Network::DeliverPeerPacket(BasePacket* packet) noexcept
{
    const U32 type = packet->type;
    // The type is tested before the cast, which a NatPacket would not survive. Everything but
    // ordered session and player manager packets goes straight to its handler. In both cases the
    // packet is taken over.
    if ((type != EPacketType_SessionMessage && type != EPacketType_PlayerManager) ||
        static_cast<PeerPacket*>(packet)->deliveryMode != EDeliveryMode_ReliableOrdered)
        return DeliverPeerPacketToHandler(packet);
    auto* ordered = static_cast<PeerPacket*>(packet);
    PeerProxy* proxy = FindPeerProxy(ordered->sourceDescriptor, ordered->secureKey);
    if (!proxy)
    {
        ReleasePacket(packet);
        return EResult::Ok;
    }
    // Copied now, because a handler called in the loop below may drop the peer or release the
    // packet.
    const U16 connectionId = proxy->localConnectionId;
    const U16 number = ordered->orderNumber;
    const Vorn::String peerText = Logs(LOG_PACKET, LOG_INFO) ? proxy->GetText() : Vorn::String();
    Log(LOG_PACKET, LOG_INFO,
        [&](Vorn::String& line)
        { line << peerText << ": PUSH <- " << ordered->ToString() << " (Order:" << number << ")"; });
    // A packet the window accepts belongs to the window until Take returns it. With 5 expected, an
    // arriving 6 is held and the loop below delivers nothing. When 5 arrives, the loop delivers 5
    // and then 6.
    switch (proxy->orderWindow.Push(number, ordered))
    {
        case ReceiveWindow<PeerPacket*>::BEHIND:
            // A copy of a packet already delivered (its first transmission's loss was a lost ack).
            Log(LOG_PACKET, LOG_INFO,
                [&](Vorn::String& line) { line << peerText << ": LATE <- (Order:" << number << ")"; });
            ReleasePacket(packet);
            return EResult::Ok;
        case ReceiveWindow<PeerPacket*>::TOO_FAR_AHEAD:
            Log(LOG_PEERMANAGER, LOG_INFO,
                [&](Vorn::String& line)
                {
                    AppendLocal(line);
                    line << "DeliverPeerPacket PeerID(" << proxy->GetText() << ") order number " << number
                         << " too far ahead of " << proxy->orderWindow.GetNextExpected();
                });
            ReleasePacket(packet);
            // A number the window cannot hold leaves no way to go on in order, so the relation is
            // ended and the number is not skipped. The packet was not taken in by the window and
            // is released first.
            DropPeerProxy(proxy, GoneReason::Invalid());
            return EResult::Ok;
        default:
            break;
    }
    // Handlers may reach or drop peers: the proxy is looked up again for every packet.
    for (;;)
    {
        proxy = FindPeerProxyByConnectionId(connectionId);
        PeerPacket* next = nullptr;
        U16 taken = 0;
        // Take yields just the next number in order, so the loop stops at the first gap or when
        // the peer is gone.
        if (!proxy || !proxy->orderWindow.Take(next, &taken))
            break;
        Log(LOG_PACKET, LOG_INFO,
            [&](Vorn::String& line)
            { line << proxy->GetText() << ": POP  <- " << next->ToString() << "- (Order:" << taken << ")"; });
        DeliverPeerPacketToHandler(next);
    }
    return EResult::Ok;
}

// Last stop of a received packet. With a handler the packet becomes the handler's, which must
// release it. Without one it is released here and the result is Failed.
EResult PeerManager_Network::DeliverPeerPacketToHandler(BasePacket* packet) noexcept
{
    const U32 type = packet->type;
    // The handler table is indexed for data types and Nat alone; other types count as having no
    // handler.
    PeerPacketHandler* handler =
        (IsDataType(type) || type == EPacketType_Nat) ? mPacketHandlers[type] : nullptr;
    if (handler)
    {
        handler->OnPacket(packet);
        return EResult::Ok;
    }
    if (type == EPacketType_Nat)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "DeliverPeerPacketToHandler No handler available to manage NatPacket, DROP";
            });
    ReleasePacket(packet);
    return EResult::Failed;
}
} // namespace nimbral::sonvel
