// The peer manager's pings: the requests of the application, the request and reply packets, and
// the user data that replies carry.
#include "nimbral/transport/PeerManager_Network.hpp"

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"

namespace nimbral::sonvel
{
namespace
{
// The most bytes the user data of a ping reply may take once written.
constexpr U32 PING_USER_DATA_LIMIT_BYTES = 100;
} // namespace

// Refuses the ping unless the state, the listener callback and the target allow it, then makes
// sure a proxy exists and hands the request to mPing. Nothing is written to the network in this
// body; SendPingRequest builds the packet. An EResult::Ok therefore says the request was accepted,
// not that the peer answered.
EResult PeerManager_Network::OnPing(const PeerDescriptor& peer, U64 secureKey, U32 timeoutMs, S32 replyTo,
                                    U64 cookie) noexcept
{
    Log(LOG_SOCKET, LOG_INFO, [](Vorn::String& line) { line << "PeerManager_Network::OnPing"; });
    if (mNetworkState != 3)
        return EResult::Failed;
    if (mListenerCallback)
    {
        Log(LOG_SOCKET, LOG_INFO, [](Vorn::String& line) { line << "PeerManager_Network::OnPing block"; });
        return EResult::Failed;
    }
    if (peer.IsSamePeer(mLocalPeer))
        return EResult::Failed;
    // Looked up before the creation below, so the log can tell a reused proxy from a new one and a
    // second ping to the same peer and key does not create another.
    const bool existing = FindPeerProxy(peer, secureKey) != nullptr;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "Ping PeerID(" << peer.ToString() << ") "
                 << (existing ? "OnPing() use an existing proxy" : "OnPing() create a proxy");
        });
    // The proxy comes before the request is added, because SendPingRequest finds its target
    // address through the proxy for this same peer and key.
    if (!existing && !CreatePeerProxy(peer, false, secureKey, NO_GROUP, nullptr, false))
        return EResult::Failed;
    return mPing.AddPingRequest(peer, secureKey, timeoutMs, false, replyTo, cookie);
}

// Pings each target through OnPing and carries on after a failure, so one bad target does not stop
// the rest. With targets A, B and C where B and C fail, A's request stands, a NOT_ISSUED reply is
// posted for B and for C, and B's result is returned. An empty target list fails at once and posts
// nothing.
EResult PeerManager_Network::OnPingMultiple(const QOS::inEvent::PingMultiple& request) noexcept
{
    if (request.targets.Count() == 0)
        return EResult::Failed;
    EResult first = EResult::Ok;
    PeerDescriptor target;
    for (U32 i = 0; i < request.targets.Count(); ++i)
    {
        U64 key = 0;
        request.targets.Get(i, target, key);
        const EResult pinged =
            OnPing(target, key, request.timeoutMs, request.GetReplyTo(), request.GetCookie());
        if (!pinged.HasFailed())
            continue;
        Log(LOG_PEERMANAGER, LOG_INFO, [](Vorn::String& line) { line << "Ping failed."; });
        // Keeps the earliest failure; later ones are reported only through their replies.
        if (!first.HasFailed())
            first = pinged;
        // A target whose request was refused has no entry in mPing to answer for it, so the reply
        // is made here. It carries the request's cookie, which lets the application match it to
        // its call.
        auto* reply = NewObject<QOS::outEvent::PingReply>();
        if (reply)
            reply->Init(mCore, target, QOS::outEvent::PingReply::NOT_ISSUED, 0, nullptr, nullptr,
                        request.GetCookie());
        // A failed post is only logged and does not change the returned result.
        const EResult posted = Post(reply, mQosHandler);
        if (posted.HasFailed())
            Log(LOG_QOS, LOG_ERROR,
                [&](Vorn::String& line)
                { line << "PeerManager_Network::OnPingMultiple - " << posted.ToString(); });
    }
    return first;
}

// Completes a packet whose body is already written. The header holds regionEnd, which is known
// only once the body is there, so callers write the header once to take up its space and this
// method writes it again over the first. Both writes must have the same length, or the second
// would run into the request id that follows.
bool PeerManager_Network::FinishPingPacket(PingPacket& packet) noexcept
{
    const U32 end = packet.stream.GetWritePosition();
    // regionEnd has 16 bits: an end of 65536 would be stored as 0, so such a packet is refused.
    if (end > 0xFFFF)
        return false;
    packet.regionEnd = U16(end);
    packet.stream.SetWritePosition(0);
    const bool written = packet.WritePingHeader();
    // Back to the end of the body, even when the header write failed; otherwise the stream would
    // seem to stop after the header.
    packet.stream.SetWritePosition(end);
    return written;
}

// Sends one request packet: the ping header, then the 16-bit request id. True means either that
// bytes went out or that the proxy's address is not resolved yet; false means no proxy, no packet,
// a failed write or a send that returned zero or less.
bool PeerManager_Network::SendPingRequest(const PeerDescriptor& peer, U64 secureKey, U16 requestId) noexcept
{
    PeerProxy* proxy = FindPeerProxy(peer, secureKey);
    if (!proxy)
    {
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line)
            {
                AppendLocal(line);
                line << "Ping PeerID(" << peer.ToString() << ") OnPing() create a proxy";
            });
        // Created with the same arguments as in OnPing, for the case that the proxy is not there
        // by the time of sending.
        proxy = CreatePeerProxy(peer, false, secureKey, NO_GROUP, nullptr, false);
        if (!proxy)
            return false;
    }
    // Counted as sent: it goes at the next resend once the address is known.
    if (!proxy->resolvedAddressValid)
        return true;
    BasePacket* made = nullptr;
    if (!GetNewPacket(made, EPacketType_PingRequest))
        return false;
    auto* packet = static_cast<PingPacket*>(made);
    const IpAddress address = proxy->resolvedAddress;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line) { line << "Send PingRequest to " << address.ToString(); });
    packet->ResetRoutable();
    packet->packetId = mPacketCounter++;
    packet->sourceDescriptor.AssignFrom(mLocalPeer);
    packet->secureKey = secureKey;
    packet->routingDestination.AssignFrom(proxy->descriptor);
    // The peer's reply returns this value unchanged, so it stays a reading of the local clock.
    packet->time = Now();
    const bool built =
        packet->WritePingHeader() && packet->stream.WriteU16(requestId) && FinishPingPacket(*packet);
    S32 sent = 0;
    if (built)
    {
        Log(LOG_PACKET, LOG_INFO,
            [&](Vorn::String& line) { line << proxy->GetText() << ": SENT - " << packet->ToString(); });
        sent = SendBasePacket(address, packet, nullptr);
    }
    // Reached whether or not the packet was built and sent, so the packet taken from GetNewPacket
    // is given back on both paths. If building failed, sent is still 0 and the result is false.
    made = packet;
    ReleasePacket(made);
    return sent > 0;
}

// Answers requests here and leaves replies to mPing; a packet of another type is ignored. A reply
// that could not be sent is logged and not retried here.
void PeerManager_Network::ReceivePingPacket(const IpAddress& from, PingPacket& packet) noexcept
{
    if (packet.type == EPacketType_PingRequest)
    {
        if (SendPingReply(from, packet).HasFailed())
            Log(LOG_PEERMANAGER, LOG_INFO,
                [](Vorn::String& line)
                { line << "PeerManager_Network::ReceivePingPacket - SendPingReply failed !"; });
    }
    else if (packet.type == EPacketType_PingReply)
        mPing.HandlePingReplyPacket(packet);
}

// Answers one request. The body is written in a fixed order that the reader must follow: request
// id, session count, each session id with its length in front, then the user data. The request's
// stream must already stand just past its header, since the id is read from the current position.
EResult PeerManager_Network::SendPingReply(const IpAddress& from, PingPacket& request) noexcept
{
    // A requester the manager knows is answered at its known address; any other at the datagram's
    // address, without a proxy: a spoofed request must not fill the connection table.
    const PeerProxy* proxy = FindPeerProxy(request.sourceDescriptor, request.secureKey);
    const IpAddress address = proxy && proxy->resolvedAddressValid ? proxy->resolvedAddress : from;
    Log(LOG_PEERMANAGER, LOG_INFO,
        [&](Vorn::String& line)
        {
            AppendLocal(line);
            line << "SendPingReply : Receive PingRequest from " << address.ToString()
                 << " and send PingReply";
        });
    // Read before a packet is taken, so a request too short to hold an id fails with nothing to
    // release.
    U16 requestId = 0;
    if (!request.stream.ReadU16(requestId))
        return EResult::Failed;
    BasePacket* made = nullptr;
    if (!GetNewPacket(made, EPacketType_PingReply))
        return EResult::Failed;
    auto* reply = static_cast<PingPacket*>(made);
    // From here on each return goes through this helper; a plain return would leave the reply
    // packet unreleased.
    const auto release = [&](EResult result)
    {
        made = reply;
        ReleasePacket(made);
        return result;
    };
    reply->ResetRoutable();
    reply->packetId = mPacketCounter++;
    reply->sourceDescriptor.AssignFrom(mLocalPeer);
    reply->secureKey = request.secureKey;
    reply->routingDestination.AssignFrom(request.sourceDescriptor);
    // The requester's own time goes back, not this peer's, so the two clocks need not agree.
    reply->time = request.time;
    if (!reply->WritePingHeader() || !reply->stream.WriteU16(requestId))
        return release(EResult::Failed);

    // The sessions this peer hosts, at most as many as a reply may list.
    Vorn::Vector<ByteVector> sessions;
    if (mHostedSessions)
        mHostedSessions->GetHostedSessionIds(sessions);
    // The count is cut before it is written, so it matches the number of ids that the loop below
    // adds.
    U32 count = sessions.Count() < QOS::outEvent::PingReply::MAX_SESSION_IDS
                    ? sessions.Count()
                    : QOS::outEvent::PingReply::MAX_SESSION_IDS;
    if (!reply->stream.WriteU32(count))
        return release(EResult::Failed);
    for (U32 i = 0; i < count; ++i)
    {
        const ByteVector& id = sessions[i];
        // The length travels in one byte, so a longer id is cut to its first 255 bytes. Without
        // the limit, a 300-byte id would be announced as 44.
        const U8 length = U8(id.Count() < 255 ? id.Count() : 255);
        if (!reply->stream.WriteU8(length) || !reply->stream.WriteBits(id.Data(), 8 * U32(length), false))
            return release(EResult::Failed);
    }
    const EResult user = WriteUserData(reply->stream, mPingReplyUserData.Get());
    if (user.HasFailed())
        return release(user);
    if (!FinishPingPacket(*reply))
        return release(EResult::Failed);
    Log(LOG_PACKET, LOG_INFO,
        [&](Vorn::String& line)
        {
            line << request.sourceDescriptor.ToString() << ": SENT - " << reply->ToString() << " -> "
                 << "(SessionId count : " << count << ") ";
            if (const DataContainer* data = mPingReplyUserData.Get())
                line << "(User data container type id : " << GetMostDerivedTypeId(*data) << ")";
        });
    const U32 bytes = reply->GetByteCount();
    const S32 sent = SendBasePacket(address, reply, nullptr);
    Log(LOG_QOS, LOG_INFO,
        [&](Vorn::String& line)
        { line << "SegmentSizeInBytes " << bytes << " FinalByteSendCount " << sent; });
    // The sign is tested first because a result of -1 cast to U32 becomes 4294967295 and would
    // pass as a full send. Fewer bytes than the packet holds also count as failure.
    return release(sent >= 0 && U32(sent) >= bytes ? EResult(EResult::Ok) : EResult(EResult::Failed));
}

// Writes a flag, then, only if there is a container, its type id and its contents. ReadUserData
// reads the same sequence, so the two must change together.
EResult PeerManager_Network::WriteUserData(BitStream& stream, const DataContainer* data) noexcept
{
    const U8 flag = data ? 1 : 0;
    Log(LOG_QOS, LOG_INFO,
        [&](Vorn::String& line)
        { line << "PeerManager_Network::WriteUserData - User data container flag is " << U32(flag); });
    if (!stream.WriteCompressed(&flag, 1, true))
        return EResult::Failed;
    if (!data)
        return EResult::Ok;
    // The id of the concrete type, not of DataContainer, so the receiving factory can create the
    // same class before it reads the contents.
    const U32 typeId = GetMostDerivedTypeId(*data);
    Log(LOG_QOS, LOG_INFO,
        [&](Vorn::String& line)
        { line << "PeerManager_Network::WriteUserData - User data container type id is " << typeId; });
    if (!stream.WriteU32(typeId))
        return EResult::Failed;
    return SerializeDataContainer(const_cast<DataContainer&>(*data), stream);
}

// On success data is either null, meaning the sender attached nothing, or a new container that the
// caller must hand to DestroyUserData. On failure data is null and whatever was created has been
// destroyed.
EResult PeerManager_Network::ReadUserData(BitStream& stream, DataContainer*& data) noexcept
{
    data = nullptr;
    U8 flag = 0;
    if (!stream.ReadCompressed(&flag, 1, true))
        return EResult::Failed;
    Log(LOG_QOS, LOG_TRACE,
        [&](Vorn::String& line)
        { line << "PeerManager_Network::ReadUserData - User data container send flas is " << U32(flag); });
    if (flag == 0)
        return EResult::Ok;
    U32 typeId = 0;
    if (!stream.ReadU32(typeId) || !mFactory)
        return EResult::Failed;
    Log(LOG_QOS, LOG_TRACE,
        [&](Vorn::String& line)
        { line << "PeerManager_Network::ReadUserData - User data container type id is " << typeId; });
    TypedObject* created = mFactory->Create(typeId);
    if (!created)
        return EResult::Failed;
    // The type id comes from the packet and may name a registered type that is not a container;
    // the static_cast below relies on this check.
    if (!IsA<DataContainer>(*created))
    {
        mFactory->DestroyAs(typeId, created);
        return EResult::Failed;
    }
    auto* container = static_cast<DataContainer*>(created);
    const EResult read = DeserializeDataContainer(*container, stream);
    if (read.HasFailed())
    {
        // A container that was only partly read is destroyed, never handed out.
        mFactory->Destroy(container);
        return read;
    }
    data = container;
    return EResult::Ok;
}

void PeerManager_Network::DestroyUserData(DataContainer* data) noexcept
{
    if (data && mFactory)
        mFactory->Destroy(data);
}

// Tests the size of the user data by writing it to a scratch stream. Only the container's contents
// are measured, not the flag and type id that WriteUserData puts before them. Null is valid, as a
// reply may carry no user data.
EResult PeerManager_Network::ValidatePingReplyUserData(const DataContainer* data) noexcept
{
    if (!data)
        return EResult::Ok;
    // One byte more than the limit: 808 bits against the 800 allowed.
    BitStream scratch(8 * PING_USER_DATA_LIMIT_BYTES + 8);
    const EResult written = SerializeDataContainer(const_cast<DataContainer&>(*data), scratch);
    if (written.HasFailed())
        return EResult::Failed;
    // Rounds up to whole bytes: 800 bits give 100 and pass, 801 bits give 101 and fail.
    return (scratch.GetWritePosition() + 7) / 8 <= PING_USER_DATA_LIMIT_BYTES ? EResult(EResult::Ok)
                                                                              : EResult(EResult::Failed);
}
} // namespace nimbral::sonvel
