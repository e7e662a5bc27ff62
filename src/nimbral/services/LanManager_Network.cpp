/*
 * Finds and announces sessions on the local network over UDP. Session events keep the mSessions
 * table current, and each update drains the sockets through Run and HandlePacket, which answers
 * searches from that table or checks replies against mSearches. A search enters as
 * DiscoverSession, is posted back to this same module and is then sent and remembered by
 * BroadcastLanDiscovery. Attach must come before startup, and a discovery handler must be set
 * before a search is accepted. Outgoing packets share two scratch buffers, so only one payload can
 * be under construction at a time.
 */
#include "nimbral/services/LanManager_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/net/Socket.hpp"
#include "nimbral/protocol/LanManagerPacketHeader.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

#include <algorithm>
#include <cstdint>

namespace nimbral::sonvel
{
namespace
{
// Separate codes tell the caller of OnStartup which of the two sockets could not be set up. A
// matchmaking socket that cannot be made non-blocking gives plain Failed instead.
constexpr S32 MATCHMAKING_SOCKET_SETUP_FAILED = -999973;
constexpr S32 DISCOVERY_SOCKET_SETUP_FAILED = -999972;

// Upper-case hexadecimal pairs.
void AppendBytes(Vorn::String& line, const U8* bytes, U32 count) noexcept
{
    static const char digits[] = "0123456789ABCDEF";
    for (U32 i = 0; i < count; ++i)
    {
        const char pair[3] = {digits[bytes[i] >> 4], digits[bytes[i] & 15], 0};
        line << pair;
    }
}

void AppendId(Vorn::String& line, const SessionDescriptor& descriptor) noexcept
{
    line << "(SessionId ";
    AppendBytes(line, descriptor.sessionId.GetData(), descriptor.sessionId.GetCount());
    line << ")";
}
} // namespace

LanManager_Network::LanManager_Network() noexcept : ModuleManager("LanManager_Network") {}

// The three buffers are freed here and not in OnShutdown, so they survive a stop and are used
// again by the next start. Running OnShutdown a second time does no harm: CloseSocket skips null
// sockets and the containers are already empty.
LanManager_Network::~LanManager_Network()
{
    OnShutdown();
    FreeBytes(mSendBuffer);
    FreeBytes(mPayloadBuffer);
    FreeBytes(mReceiveBuffer);
}

// Comes before OnStartup, which passes both values on to each socket it creates.
void LanManager_Network::Attach(CoreImpl* core, bool socketCreationFlag) noexcept
{
    mCore = core;
    mSocketCreationFlag = socketCreationFlag;
    AttachLog(core);
}

template <class Build>
void LanManager_Network::Trace(Build build) const noexcept
{
    WriteLogLine(mCore, LogChannel(LOG_LANMANAGER), LOG_INFO, build);
}

// The id written into the header of each packet sent and handed to the header check of each packet
// received. It is 0 without an application descriptor, or with one of another class.
U64 LanManager_Network::GetApplicationId() const noexcept
{
    if (mApplication && IsA<DefaultApplicationDescriptor>(*mApplication))
        return static_cast<const DefaultApplicationDescriptor*>(mApplication)->applicationId.Get();
    return 0;
}

EResult LanManager_Network::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    // The record's type is tested before the static_cast below relies on it.
    if (!IsRecordOf<LanManagerNetStartupParams>(params))
        return EResult::Failed;
    const auto& startup = static_cast<const LanManagerNetStartupParams&>(*params);
    // The application descriptor is not among the required fields. Without it the module still
    // starts, but Run reads nothing and BroadcastLanDiscovery fails.
    if (!startup.engineParameters || !startup.peerManager || !startup.factory)
        return EResult::Failed;
    // These pointers are borrowed: OnShutdown sets them to null without deleting anything, so
    // their objects must outlive the time between start and stop.
    mPeerManager = startup.peerManager;
    mParameters = startup.engineParameters;
    mApplication = startup.applicationDescriptor;
    mFactory = startup.factory;
    // Buffers left from an earlier start are kept. If one allocation fails, those that succeeded
    // stay in their members for the destructor to free.
    if (!mSendBuffer)
        mSendBuffer = static_cast<U8*>(AllocateBytes(SEND_BUFFER_BYTES));
    if (!mPayloadBuffer)
        mPayloadBuffer = static_cast<U8*>(AllocateBytes(SEND_BUFFER_BYTES));
    if (!mReceiveBuffer)
        mReceiveBuffer = static_cast<U8*>(AllocateBytes(RECEIVE_BUFFER_BYTES));
    if (!mSendBuffer || !mPayloadBuffer || !mReceiveBuffer)
        return EResult::Failed;
    const EResult matchmaking = OpenMatchmakingSocket();
    if (matchmaking.HasFailed())
        return matchmaking;
    return OpenDiscoverySocket();
}

EResult LanManager_Network::OnUpdate(U32) noexcept
{
    // The listener is settled first, so one opened now is read in this same update and one just
    // closed is null, which Run accepts. The results of the three runs are ignored: trouble on one
    // socket does not keep the others from being read. Each run has a time budget of its own.
    FollowLoopbackListener();
    Run(mMatchmaking);
    Run(mLoopbackListener);
    Run(mDiscovery);
    return EResult::Ok;
}

// Applies the same three conditions as the loop in HandleRequest, so that the loopback listener is
// held only while there is a session to answer with. The two must change together.
bool LanManager_Network::HostsDiscoverableSession() const noexcept
{
    for (auto walk = mSessions.Begin(); walk != mSessions.End(); ++walk)
    {
        const LanSessionEntry& entry = *walk->second;
        if (entry.isHost && !entry.isMigrating && entry.sessionDescriptor.lanDiscoverable.Get())
            return true;
    }
    return false;
}

// Opens, keeps or closes the extra socket on the loopback address, called once per update. It is
// wanted only when the matchmaking socket is bound elsewhere in loopback mode and a discoverable
// session is hosted here.
void LanManager_Network::FollowLoopbackListener() noexcept
{
    if (!mMatchmakingElsewhere || !HostsDiscoverableSession())
    {
        CloseSocket(mLoopbackListener);
        // Forgetting the last probe lets the next hosted session try for the port at once instead
        // of waiting out the interval.
        mLoopbackProbed = false;
        return;
    }
    const U32 now = mClock.GetElapsedMilliseconds();
    if (mLoopbackListener || (mLoopbackProbed && now - mLoopbackProbeTime < LOOPBACK_PROBE_MS))
        return;
    // Set before the attempt, whatever its outcome: a taken port or a failed bind is tried again
    // only after LOOPBACK_PROBE_MS, not on every update.
    mLoopbackProbed = true;
    mLoopbackProbeTime = now;
    IpAddress loopback;
    loopback.SetLoopback();
    loopback.SetPort(mParameters->lanPort);
    // A peer that hosts at 127.0.0.1 itself has the port there (it binds it sharing it): it is
    // the one searched for, and this peer stays away. A socket that does not share the port
    // binds it only where nobody has it; it goes at once, and the listener takes the port
    // sharing it, so that a peer hosting at 127.0.0.1 later still binds it (and, bound last,
    // takes the searches).
    Socket* probe = Socket::CreateSocket(mCore, Socket::UDP, mSocketCreationFlag ? 2 : 0, nullptr);
    // The probe leaves address sharing unset, so its bind shows whether the port is held. It is
    // closed before the result is looked at, since it would otherwise hold the very port the
    // listener binds next.
    const bool free = probe && probe->Open() && probe->Bind(loopback);
    CloseSocket(probe);
    if (!free)
        return;
    mLoopbackListener = Socket::CreateSocket(mCore, Socket::UDP, mSocketCreationFlag ? 2 : 0, nullptr);
    // Address sharing has to be set between opening and binding, because the bind is what it
    // affects.
    bool open = mLoopbackListener && mLoopbackListener->Open() &&
                (!mParameters->lanReuseAddress || mLoopbackListener->SetReuseAddress(true));
    if (open)
    {
        // Searches arriving here come from this same machine, which the filter would discard.
        mLoopbackListener->EnableLoopbackFilter(false);
        open = mLoopbackListener->Bind(loopback) && mLoopbackListener->SetBlocking(false);
    }
    if (!open)
    {
        CloseSocket(mLoopbackListener);
        Trace([&](Vorn::String& line)
              { line << "LanManager_Network: no listener for searches on " << loopback.ToString(); });
        return;
    }
    Trace([&](Vorn::String& line)
          { line << "LanManager_Network: searches heard on " << loopback.ToString(); });
}

// Session entries are owned by this table and deleted here. mCore and the buffers stay, so tracing
// still works and a later start needs no new Attach. With the sessions gone,
// FollowLoopbackListener returns before it would read the null mParameters.
EResult LanManager_Network::OnShutdown() noexcept
{
    CloseSocket(mDiscovery);
    CloseSocket(mLoopbackListener);
    CloseSocket(mMatchmaking);
    mSearches.Clear();
    for (auto walk = mSessions.Begin(); walk != mSessions.End(); ++walk)
        DeleteObject(walk->second);
    mSessions.Clear();
    mPeerManager = nullptr;
    mParameters = nullptr;
    mApplication = nullptr;
    mFactory = nullptr;
    return EResult::Ok;
}

// Takes the pointer by reference so that the member itself becomes null. The rest of the class
// reads null as "no such socket", and closing twice does nothing.
void LanManager_Network::CloseSocket(Socket*& socket) noexcept
{
    if (!socket)
        return;
    socket->Close();
    Socket::DestroySocket(socket);
    socket = nullptr;
}

// Gives the configured bind address when one is switched on, otherwise the machine's own local
// address, with the given port in both cases. Needs mParameters, so it is valid only between start
// and stop.
IpAddress LanManager_Network::BindAddress(U16 port) const noexcept
{
    IpAddress address;
    if (mParameters->useBindAddress)
        address.SetAddressText(mParameters->bindAddress, port);
    else
    {
        address = IpAddress::GetLocalAddress();
        address.SetPort(port);
    }
    return address;
}

// Sets up the socket that hears searches and also sends the answers to those heard on the loopback
// listener. Every failure after creation closes it again, leaving mMatchmaking null.
EResult LanManager_Network::OpenMatchmakingSocket() noexcept
{
    mMatchmaking = Socket::CreateSocket(mCore, Socket::UDP, mSocketCreationFlag ? 2 : 0, nullptr);
    const EResult failed(MATCHMAKING_SOCKET_SETUP_FAILED);
    if (!mMatchmaking)
        return failed;
    if (!mMatchmaking->Open() || (mParameters->lanReuseAddress && !mMatchmaking->SetReuseAddress(true)))
    {
        CloseSocket(mMatchmaking);
        return failed;
    }
    if (mParameters->lanLoopback)
        mMatchmaking->EnableLoopbackFilter(false);
    // Searches come by broadcast, which Linux hands only to sockets bound to the wildcard
    // address: outside the loopback mode (whose searches come to 127.0.0.1) the matchmaking
    // socket takes the LAN port on every address.
    IpAddress matchmaking = BindAddress(mParameters->lanPort);
    if (!mParameters->lanLoopback)
        matchmaking.SetAddressText("0.0.0.0", mParameters->lanPort);
    if (!mMatchmaking->Bind(matchmaking) || !mMatchmaking->EnableBroadcast(true))
    {
        CloseSocket(mMatchmaking);
        return failed;
    }
    // Run receives only after Select reports data, but a datagram can still be gone by then.
    // Without blocking, that costs a failed read instead of a stalled network thread.
    if (!mMatchmaking->SetBlocking(false))
    {
        CloseSocket(mMatchmaking);
        return EResult::Failed;
    }
    IpAddress loopback;
    loopback.SetLoopback();
    mMatchmakingElsewhere = mParameters->lanLoopback && matchmaking.GetIPv4() != loopback.GetIPv4();
    return EResult::Ok;
}

// Sets up the socket that sends searches and receives their replies. Unlike the matchmaking
// socket, it never asks to share its address.
EResult LanManager_Network::OpenDiscoverySocket() noexcept
{
    mDiscovery = Socket::CreateSocket(mCore, Socket::UDP, mSocketCreationFlag ? 2 : 0, nullptr);
    const EResult failed(DISCOVERY_SOCKET_SETUP_FAILED);
    if (!mDiscovery)
        return failed;
    // Replies to a loopback search come from 127.0.0.1 too: the filter would drop every one.
    if (mParameters->lanLoopback || mParameters->lanSearchesThisMachineToo)
        mDiscovery->EnableLoopbackFilter(false);
    if (!mDiscovery->Open() || !mDiscovery->Bind(BindAddress(mParameters->lanDiscoveryPort)))
    {
        CloseSocket(mDiscovery);
        return failed;
    }
    // The port is read back from the bound socket rather than taken from the parameters.
    // BroadcastLanDiscovery writes it into each search, and hosts send their replies to it.
    mDiscoveryPort = mDiscovery->GetIpAddress().GetPort();
    Trace([&](Vorn::String& line) { line << "Discovery socket port = " << mDiscoveryPort; });
    if (!mDiscovery->EnableBroadcast(true) || !mDiscovery->SetBlocking(false))
    {
        CloseSocket(mDiscovery);
        return failed;
    }
    return EResult::Ok;
}

// Writes the object's most derived type id, then its fields. ReadLanObject depends on this order:
// it needs the id to create the right class before it can read the fields. The object is not const
// because the serializer takes it that way.
EResult LanManager_Network::WriteLanObject(BitStream& writer, DataContainer& object) noexcept
{
    if (!writer.WriteU32(GetMostDerivedTypeId(object)))
        return EResult::Failed;
    return SerializeDataContainer(object, writer);
}

// Creates an object of the class named in the stream and fills it. On success the caller owns it
// and hands it to Release; on failure the pointer is null and anything created has been destroyed.
EResult LanManager_Network::ReadLanObject(BitStream& reader, ObjectFactory& factory,
                                          DataContainer*& object) noexcept
{
    object = nullptr;
    U32 typeId = 0;
    if (!reader.ReadU32(typeId))
        return EResult::Failed;
    TypedObject* created = factory.Create(typeId);
    if (!created)
        return EResult::Failed;
    // The id comes from the packet and may name any class the factory knows, so the kind is
    // checked before the cast to DataContainer.
    if (!IsA<DataContainer>(*created))
    {
        factory.DestroyAs(typeId, created);
        return EResult::Failed;
    }
    auto* container = static_cast<DataContainer*>(created);
    if (DeserializeDataContainer(*container, reader).HasFailed())
    {
        factory.DestroyAs(typeId, created);
        return EResult::Failed;
    }
    object = container;
    return EResult::Ok;
}

// Reads one object and accepts it only if it is a T or derived from it; an object of another kind
// is destroyed. Null covers both an unreadable and an unexpected object. The reader has moved on
// by then, so callers give up the whole packet.
template <class T>
T* LanManager_Network::ReadKind(BitStream& reader) noexcept
{
    DataContainer* object = nullptr;
    if (ReadLanObject(reader, *mFactory, object).HasFailed())
        return nullptr;
    if (!IsA<T>(*object))
    {
        Release(object);
        return nullptr;
    }
    return static_cast<T*>(object);
}

// Accepts null, so callers can release the result of a failed ReadKind without a test. It needs
// mFactory, so objects must be released before OnShutdown clears it.
void LanManager_Network::Release(DataContainer* object) noexcept
{
    if (object)
        mFactory->Destroy(object);
}

// Puts the header in front of the payload and sends both as one datagram. The payload lives in
// mPayloadBuffer and the packet is built in mSendBuffer: sharing one buffer would let the header
// overwrite the payload before it is copied. The same payload can therefore be sent to several
// destinations.
EResult LanManager_Network::SendUnreliablePacketToAddress(Socket* socket, const IpAddress& destination,
                                                          const BitStream& payload) noexcept
{
    if (!socket)
        return EResult::Failed;
    const U64 applicationId = GetApplicationId();
    BitStream writer(SEND_BUFFER_BYTES, mSendBuffer);
    // The size in the header counts the header itself as well as the payload, in bits.
    const LanManagerPacketHeader header(LanManagerPacketHeader::SIZE_IN_BITS + payload.GetWritePosition(),
                                        applicationId);
    if (header.NetSerialize(mCore, writer).HasFailed() || !writer.WriteBitStream(payload))
        return EResult::Failed;
    // Only whole bytes can be sent: 13 bits go out as (13 + 7) / 8 = 2 bytes. The last byte may
    // thus hold bits that were never written, which are dealt with before the send.
    writer.ClearUnwrittenTail();
    S32 sent = socket->SendTo(destination, mSendBuffer, S32((writer.GetWritePosition() + 7) / 8));
    // A socket error is traced as 0 bytes, and the return below treats both cases as failed.
    if (sent < 0)
        sent = 0;
    Trace(
        [&](Vorn::String& line)
        {
            line << "LanManager_Network::SendUnreliablePacketToAddress (IpAddress " << destination.ToString()
                 << ")(App Id = " << applicationId << ")(Bytes " << sent << ")";
        });
    return sent > 0 ? EResult(EResult::Ok) : EResult(EResult::Failed);
}

// Builds a search and sends it to each wanted destination. The order is a set bit, the request id,
// the application, the local peer, the reply port and the key; HandleRequest reads them in exactly
// this order, so both sides must change together.
EResult LanManager_Network::BroadcastLanDiscovery(U32 requestId) noexcept
{
    BitStream payload(SEND_BUFFER_BYTES, mPayloadBuffer);
    payload.WriteBit(true);
    payload.WriteCompressedU32(requestId);
    if (!mApplication || !mPeerManager)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "LanManager_Network::BroadcastLanDiscovery - Failed (RequestId " << requestId << ")";
            });
        return EResult::Failed;
    }
    // A local copy is made because the peer manager gives out a const descriptor and
    // WriteLanObject takes one that is not.
    CopyableContainer<PeerDescriptor> local;
    local = mPeerManager->GetLocalPeerDescriptor();
    if (WriteLanObject(payload, const_cast<ApplicationDescriptor&>(*mApplication)).HasFailed() ||
        WriteLanObject(payload, local).HasFailed() || !payload.WriteCompressedU16(mDiscoveryPort) ||
        WriteLanObject(payload, mLocalSecureKey).HasFailed())
        return EResult::Failed;
    // The destination is taken by value, since the port is filled in on it. The send result is
    // dropped, so Ok from this function means the search was built and tried, not that it left the
    // machine.
    const auto sendTo = [&](IpAddress destination)
    {
        destination.SetPort(mParameters->lanPort);
        Trace(
            [&](Vorn::String& line)
            {
                line << "LanManager_Network::BroadcastLanDiscovery - SendTo (RequestId " << requestId
                     << ")(IPAddress " << destination.ToString() << ")";
            });
        SendUnreliablePacketToAddress(mDiscovery, destination, payload);
    };
    IpAddress loopback;
    loopback.SetLoopback();
    IpAddress broadcast;
    broadcast.SetBroadcast();
    // Nothing is remembered for a search that could not be built, as those paths returned above.
    // Without this entry TakeReply would refuse every answer to the request.
    RememberSearch(requestId);
    // In loopback mode this is the only send. Otherwise a second one may follow, and a host that
    // hears both answers twice; TakeReply then drops the repeated answer.
    sendTo(mParameters->lanLoopback ? loopback : broadcast);
    // The sessions hosted on this machine's loopback, which no broadcast reaches.
    if (!mParameters->lanLoopback && mParameters->lanSearchesThisMachineToo)
        sendTo(loopback);
    return EResult::Ok;
}

// Keeps mSearches ordered from oldest to newest, with each request id in it at most once. Both the
// eviction below and the lookup in TakeReply build on that.
void LanManager_Network::RememberSearch(U32 requestId) noexcept
{
    // The same id asked again starts over: every host may answer it anew.
    for (U32 i = 0; i < mSearches.Count(); ++i)
        if (mSearches[i].requestId == requestId)
        {
            mSearches.EraseAt(i);
            break;
        }
    // A full list gives up its oldest search, even one still within its waiting time; replies to
    // it are refused from then on.
    if (mSearches.Count() >= SEARCHES_KEPT)
        mSearches.EraseAt(0);
    Search search;
    search.requestId = requestId;
    search.sentTime = mClock.GetElapsedMilliseconds();
    mSearches.PushBack(std::move(search));
}

// Decides whether a reply may be reported. It must match a search still waiting, come from the
// host it names, be new for that search and fit under the limit. True also records the reply, so a
// second call with the same arguments gives false.
bool LanManager_Network::TakeReply(U32 requestId, const IpAddress& source, const PeerDescriptor& host,
                                   const SessionDescriptor& session) noexcept
{
    const U32 now = mClock.GetElapsedMilliseconds();
    Search* search = nullptr;
    // A reply exactly SEARCH_WAIT_MS after the search still counts. Expired searches are skipped,
    // not removed; RememberSearch clears them out. The pointer stays good because nothing below
    // adds to or erases from mSearches.
    for (Search& kept : mSearches)
        if (kept.requestId == requestId && now - kept.sentTime <= SEARCH_WAIT_MS)
            search = &kept;
    if (!search)
        return false;
    // The host named is the sender: its own address, or the local one behind its public address.
    const auto sameHost = [&](const IpAddress& address)
    {
        // Ports are left out of the comparison: the reply leaves from a discovery-related socket,
        // whose port need not be the one in the host's descriptor. Family and length are tested
        // first, so std::equal does not run past the shorter address.
        const IpAddress::RawBytes& mine = address.GetRawBytes();
        const IpAddress::RawBytes& theirs = source.GetRawBytes();
        return address.GetFamily() == source.GetFamily() && mine.Count() == theirs.Count() &&
               std::equal(mine.begin(), mine.end(), theirs.begin());
    };
    if (!sameHost(host.address.Get()) && !sameHost(host.localAddress.Get()))
        return false;
    // One reply per host and session: the host's address, port and GUID, then the session's id,
    // each part behind its length.
    Vorn::Vector<U8> key;
    // The length keeps neighbouring parts apart. Parts {1}, {2, 3} and {1, 2}, {3} would both join
    // to 1 2 3; with lengths they become 1 1 2 2 3 and 2 1 2 1 3.
    const auto append = [&](const U8* bytes, U32 count)
    {
        key.PushBack(U8(count));
        for (U32 i = 0; i < count; ++i)
            key.PushBack(bytes[i]);
    };
    const IpAddress& address = host.address.Get();
    // High byte first: port 7777 is 0x1E61 and gives 1E, 61.
    const U8 port[2] = {U8(address.GetPort() >> 8), U8(address.GetPort())};
    append(address.GetRawBytes().Begin(), address.GetRawBytes().Count());
    append(port, 2);
    append(host.peerGuid.GetData(), host.peerGuid.GetCount());
    append(session.sessionId.GetData(), session.sessionId.GetCount());
    for (const Vorn::Vector<U8>& taken : search->replies)
        if (taken == key)
            return false;
    // Limits how many replies one search can store and report. Further hosts are refused until the
    // id is asked again, which starts with an empty list.
    if (search->replies.Count() >= REPLIES_PER_SEARCH)
        return false;
    // Recorded before HandleReply looks at whose session it is, so a reply about a session already
    // known here also takes up a place.
    search->replies.PushBack(std::move(key));
    return true;
}

// Asks without waiting, as the timeout is 0. An error counts as no data, which ends the loop in
// Run until the next update.
bool LanManager_Network::CheckForData(Socket* socket) noexcept
{
    if (!socket)
        return false;
    bool readable = false;
    bool error = false;
    socket->Select(&readable, nullptr, &error, 0);
    if (error)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "LanManager_Network::CheckForData - Socket error detected with UDP select (socket "
                        "error = "
                     << socket->GetLastError() << ")";
            });
        return false;
    }
    return readable;
}

EResult LanManager_Network::Run(Socket* socket) noexcept
{
    if (!socket)
        return EResult::Ok;
    // Datagrams are left unread in this case, because the header check needs the application's id.
    if (!mApplication || !mReceiveBuffer)
        return EResult::Failed;
    // The budget is tested at the end of each pass, so at least one waiting datagram is read per
    // call however short the budget is.
    const U32 start = mClock.GetElapsedMilliseconds();
    while (CheckForData(socket))
    {
        IpAddress source;
        const S32 received = socket->ReceiveFrom(source, mReceiveBuffer, S32(RECEIVE_BUFFER_BYTES));
        if (received < 0)
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "LanManager_Network::Run - Socket error detected on UDP ReceiveFrom (socket "
                            "error = "
                         << socket->GetLastError() << ")";
                });
            // A datagram that cannot be read ends this run; the socket is asked again next update.
            break;
        }
        // A datagram of zero length is legal in UDP; it is consumed and passed over without being
        // parsed.
        if (received > 0)
        {
            // The reader is limited to the bits received, 40 bytes giving 320 bits. Limited by the
            // buffer's size instead, a short packet could be completed with bytes left over from
            // an earlier one.
            BitStream reader(RECEIVE_BUFFER_BYTES, U32(received) * 8, mReceiveBuffer);
            LanManagerPacketHeader header;
            // Only packets whose header is accepted go further. The result of HandlePacket is
            // ignored, so a malformed packet does not stop those behind it.
            if (header.NetDeserialize(mCore, U32(received), GetApplicationId(), reader).HasSucceeded())
                HandlePacket(socket, source, reader);
        }
        // Every datagram counts against the budget, so that a flood of refused ones cannot hold
        // the network thread.
        if (mClock.GetElapsedMilliseconds() - start > RUN_BUDGET_MS)
            break;
    }
    return EResult::Ok;
}

// The first bit after the header tells the two kinds apart: set for a search, clear for a reply.
// The senders write it first for that reason.
EResult LanManager_Network::HandlePacket(Socket* socket, const IpAddress& source, BitStream& reader) noexcept
{
    bool request = false;
    if (!reader.ReadBit(request))
    {
        Trace([](Vorn::String& line) { line << "LanManager_Network::HandlePacket - Failed"; });
        return EResult::Failed;
    }
    return request ? HandleRequest(socket, source, reader) : HandleReply(source, reader);
}

// Checks a search and answers with one datagram per discoverable session hosted here. Ok is also
// returned when the search is deliberately left unanswered; Failed means that it could not be
// read.
EResult LanManager_Network::HandleRequest(Socket* socket, const IpAddress& source, BitStream& reader) noexcept
{
    U32 requestId = 0;
    if (!reader.ReadCompressedU32(requestId))
    {
        Trace([](Vorn::String& line) { line << "LanManager_Network::HandlePacket - Request Failed"; });
        return EResult::Failed;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "LanManager_Network::HandlePacket - Request (RequestId " << requestId << ")(IpAddress "
                 << source.ToString() << ")";
        });
    auto* application = ReadKind<ApplicationDescriptor>(reader);
    if (!application || !mApplication)
    {
        Release(application);
        return EResult::Failed;
    }
    // The verdict is stored so that the object can be released once for both outcomes. A search
    // from another application is not an error, so the rest of its packet is simply left unread.
    const bool compatible = mApplication->IsCompatible(*application);
    Release(application);
    if (!compatible)
        return EResult::Ok;
    auto* requester = ReadKind<PeerDescriptor>(reader);
    if (!requester)
        return EResult::Failed;
    if (GetInitState() != Actor::STARTED || !mPeerManager)
    {
        Release(requester);
        return EResult::Ok;
    }
    const PeerDescriptor& local = mPeerManager->GetLocalPeerDescriptor();
    // A broadcast can also reach the machine that sent it, so a peer that searches while hosting
    // may hear its own request here.
    if (local.IsSamePeer(*requester))
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "LanManager_Network dropping request because it is coming from ourself. (LocalAddr: "
                     << local.address.Get().ToString()
                     << ")(RequestAddr: " << requester->address.Get().ToString() << ")";
            });
        Release(requester);
        return EResult::Ok;
    }
    // The requester's descriptor serves only the test above. The answer goes to the address the
    // datagram came from, with the port read next.
    Release(requester);
    U16 replyPort = 0;
    if (!reader.ReadCompressedU16(replyPort))
        return EResult::Failed;
    // The key is read so that a search without a complete one gets no answer; its value plays no
    // part in the reply.
    auto* key = ReadKind<SecureKey>(reader);
    if (!key)
        return EResult::Failed;
    Release(key);
    IpAddress replyAddress(source);
    replyAddress.SetPort(replyPort);
    Trace([&](Vorn::String& line) { line << "Reply to address for LAN is " << replyAddress.ToString(); });

    BitStream payload(SEND_BUFFER_BYTES, mPayloadBuffer);
    payload.WriteBit(false);
    payload.WriteCompressedU32(requestId);
    // The bit and the request id are common to all replies, so they are written once and this
    // position marks where each session's part begins.
    const U32 prefix = payload.GetWritePosition();
    for (auto walk = mSessions.Begin(); walk != mSessions.End(); ++walk)
    {
        LanSessionEntry& entry = *walk->second;
        if (!entry.isHost || entry.isMigrating || !entry.sessionDescriptor.lanDiscoverable.Get())
            continue;
        if (WriteLanObject(payload, entry.sessionDescriptor).HasSucceeded() &&
            WriteLanObject(payload, entry.hostPeerDescriptor).HasSucceeded())
        {
            // Reached only when both objects were written in full, so a session that does not fit
            // or cannot be written is skipped without sending half a reply.
            Trace(
                [&](Vorn::String& line)
                {
                    line << "Reply ";
                    AppendId(line, entry.sessionDescriptor);
                    line << "(SessionRefId " << entry.sessionRefId << ")";
                });
            // A search heard on the loopback listener is answered from this peer's own address.
            SendUnreliablePacketToAddress(socket == mLoopbackListener ? mMatchmaking : socket, replyAddress,
                                          payload);
        }
        // Rewinds after every session, sent or not. If the prefix ended at bit 20, each session
        // starts at bit 20 again; without this the second reply would also carry the first
        // session.
        payload.SetWritePosition(prefix);
    }
    return EResult::Ok;
}

// Reads the session and then its host, in the order HandleRequest writes them, and reports a newly
// found session to the discovery handler. Both objects are owned here, so each way out has to
// release what was read so far.
EResult LanManager_Network::HandleReply(const IpAddress& source, BitStream& reader) noexcept
{
    U32 requestId = 0;
    if (!reader.ReadCompressedU32(requestId))
    {
        Trace([](Vorn::String& line) { line << "LanManager_Network::HandlePacket - Reply Failed "; });
        return EResult::Failed;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "LanManager_Network::HandlePacket - Reply (RequestId " << requestId << ")(IpAddress "
                 << source.ToString() << ")";
        });
    auto* session = ReadKind<SessionDescriptor>(reader);
    if (!session)
        return EResult::Failed;
    auto* host = ReadKind<PeerDescriptor>(reader);
    if (!host)
    {
        Release(session);
        return EResult::Failed;
    }
    const auto trace = [&](const char* text)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << text << "(RequestId " << requestId << ")";
                AppendId(line, *session);
            });
    };
    // TakeReply comes first and records what it accepts. A reply that arrives while no handler is
    // set is therefore used up: the same host and session is not reported later for that search.
    if (!TakeReply(requestId, source, *host, *session))
        trace(
            "LanManager_Network::HandlePacket - Reply not taken: no such request waits, the host is not its "
            "sender or answered already");
    else if (IsOwnSession(*session))
        trace("LanManager_Network::HandlePacket - Session exist");
    else if (mDiscoveryHandler != -1 && mCore)
    {
        trace("LanManager_Network::HandlePacket - Send DiscoveredSession event ");
        // If the event cannot be allocated the session goes unreported, yet the two objects below
        // are still released.
        if (auto* found = NewObject<lan::outEvent::DiscoveredSession>())
        {
            found->requestId = requestId;
            found->sessionKey.Clear();
            for (U32 i = 0; i < session->sessionId.GetCount(); ++i)
                found->sessionKey.PushBack(session->sessionId.GetData()[i]);
            found->data.Set(*session);
            found->hostPeerDescriptor = *host;
            // Marked as not the caller's before it is handed over; this function does not delete
            // or touch it after Invoke.
            found->SetCallerOwned(false);
            found->SetSender(mCore);
            mCore->Invoke(found, mDiscoveryHandler);
        }
    }
    Release(session);
    Release(host);
    return EResult::Ok;
}

// Compares the bytes of the id with those of each session in the table, hosted or merely joined,
// so that a search does not report a session this peer is already in. Lengths are compared first;
// two empty ids count as equal.
bool LanManager_Network::IsOwnSession(const SessionDescriptor& descriptor) const noexcept
{
    for (auto walk = mSessions.Begin(); walk != mSessions.End(); ++walk)
    {
        const Vorn::Vector<U8>& id = walk->second->sessionId;
        if (id.Count() != descriptor.sessionId.GetCount())
            continue;
        U32 i = 0;
        while (i < id.Count() && id[i] == descriptor.sessionId.GetData()[i])
            ++i;
        if (i == id.Count())
            return true;
    }
    return false;
}

// Checks that a search is possible and posts it to this module's own id instead of sending it
// here. OnEvent later passes it to BroadcastLanDiscovery, so the result tells only whether the
// posting worked. Without a discovery handler a search is refused, since its replies could not be
// reported.
EResult LanManager_Network::OnDiscoverSession(const Event& event) noexcept
{
    Trace([](Vorn::String& line) { line << "LanManager_Network::OnDiscoverSession"; });
    if (!mParameters || mParameters->internetMode != 0 || !mParameters->lanEnabled ||
        mDiscoveryHandler == -1 || !mCore)
        return EResult::Failed;
    auto* broadcast = NewObject<lan::inEvent::internal::BroadcastLanDiscovery2>();
    if (!broadcast)
        return EResult::Failed;
    broadcast->requestId = static_cast<const lan::inEvent::DiscoverSession&>(event).requestId;
    broadcast->SetCallerOwned(false);
    broadcast->SetSender(mCore);
    return mCore->Invoke(broadcast, GetRefId());
}

// Applies one session notice to mSessions. The event must be one of the kinds in OnEvent's table,
// because whatever is not created, deleted or left is cast to session::outEvent::Event without a
// further test. A notice about an unknown session changes nothing.
EResult LanManager_Network::OnSessionEvent(Event& event) noexcept
{
    namespace in = session::internal::inEvent;
    const auto find = [&](S32 sessionRefId) -> LanSessionEntry*
    {
        auto found = mSessions.Find(sessionRefId);
        return found == mSessions.End() ? nullptr : found->second;
    };
    const auto traceRef = [&](const char* text, S32 sessionRefId)
    { Trace([&](Vorn::String& line) { line << text << "(SessionRefId " << sessionRefId << ")"; }); };
    if (IsA<in::SessionCreated>(event))
    {
        const auto& created = static_cast<const in::SessionCreated&>(event);
        Trace(
            [&](Vorn::String& line)
            {
                line << "LanManager_Network::OnSessionCreated ";
                if (const SessionDescriptor* descriptor = created.GetSessionDescriptor())
                    AppendId(line, *descriptor);
                line << "(SessionRefId " << created.sessionRefId << ")";
            });
        // A repeated notice keeps the existing entry with all changes made to it since.
        if (find(created.sessionRefId))
            return EResult::Ok;
        // Without memory for an entry the session itself goes on, but searches do not find it.
        auto* entry = NewObject<LanSessionEntry>();
        if (!entry)
            return EResult::Ok;
        entry->sessionRefId = created.sessionRefId;
        // A notice without a descriptor (its copy failed) leaves the entry's default descriptor.
        if (const SessionDescriptor* descriptor = created.GetSessionDescriptor())
        {
            for (U32 i = 0; i < descriptor->sessionId.GetCount(); ++i)
                entry->sessionId.PushBack(descriptor->sessionId.GetData()[i]);
            entry->sessionDescriptor.AssignFrom(*descriptor);
        }
        // Kept so that the end of a host migration can tell whether this peer has become the host.
        entry->localPeerId = created.info.localPeerId;
        entry->isHost = created.info.IsHost();
        entry->hostPeerDescriptor.AssignFrom(created.hostPeerDescriptor);
        // The table takes over the entry only if the insert succeeds; otherwise it is still owned
        // here and has to be deleted.
        if (!mSessions.Insert(created.sessionRefId, entry).second)
            DeleteObject(entry);
        return EResult::Ok;
    }
    const bool deleted = IsA<in::SessionDeleted>(event);
    if (deleted || IsA<session::internal::outEvent::Leave>(event))
    {
        // The two classes are cast separately, since each declares its own sessionRefId.
        const S32 sessionRefId =
            deleted ? static_cast<const in::SessionDeleted&>(event).sessionRefId
                    : static_cast<const session::internal::outEvent::Leave&>(event).sessionRefId;
        traceRef(deleted ? "LanManager_Network::OnSessionDeleted " : "LanManager_Network::OnSessionLeave ",
                 sessionRefId);
        // Leaving and deletion may both be announced for one session; the second finds no entry
        // and does nothing. The entry is deleted before the erase, which makes the iterator to it
        // invalid.
        auto found = mSessions.Find(sessionRefId);
        if (found != mSessions.End())
        {
            DeleteObject(found->second);
            mSessions.Erase(found);
        }
        return EResult::Ok;
    }
    const auto& notice = static_cast<const session::outEvent::Event&>(event);
    LanSessionEntry* entry = find(notice.sessionRefId);
    if (IsA<session::outEvent::HostMigrationStart>(event))
    {
        traceRef("LanManager_Network::OnSessionMigrationStart ", notice.sessionRefId);
        // Until the migration ends, HandleRequest does not announce the session, as its host is
        // undecided. If it was the only one to announce, the loopback listener closes at the next
        // update too.
        if (entry)
            entry->isMigrating = true;
    }
    else if (IsA<session::outEvent::HostMigrationEnd>(event))
    {
        traceRef("LanManager_Network::OnSessionMigrationEnd ", notice.sessionRefId);
        const auto& ended = static_cast<const session::outEvent::HostMigrationEnd&>(event);
        if (entry)
        {
            entry->isMigrating = false;
            // With local peer 2, a new host 2 makes this peer the host and a new host 3 does not.
            // The test for -1 keeps "no host" from matching an entry whose own peer id is -1.
            entry->isHost = ended.hostPeerId != -1 && ended.hostPeerId == entry->localPeerId;
            // Replies name the new host.
            entry->hostPeerDescriptor = ended.hostPeerDescriptor;
        }
    }
    else if (const DataContainer* data =
                 IsA<session::outEvent::SessionDescriptorUpdate>(event)
                     ? static_cast<const session::outEvent::DataNotice&>(event).data.Get()
                     : nullptr;
             data && IsA<SessionDescriptor>(*data))
    {
        const auto* next = static_cast<const SessionDescriptor*>(data);
        Trace(
            [&](Vorn::String& line)
            {
                line << "LanManager_Network::OnChangeSessionDescriptor ";
                AppendId(line, *next);
                line << "(SessionRefId " << notice.sessionRefId << ")";
            });
        if (entry)
        {
            // The id is kept twice and both copies change together: IsOwnSession compares this
            // one, while replies send the descriptor. Clearing first is needed because the loop
            // only appends.
            entry->sessionId.Clear();
            for (U32 i = 0; i < next->sessionId.GetCount(); ++i)
                entry->sessionId.PushBack(next->sessionId.GetData()[i]);
            entry->sessionDescriptor = *next;
        }
    }
    return EResult::Ok;
}

// Sorts events by type and traces each known kind. Kinds not recognised here go on to
// ModuleManager.
EResult LanManager_Network::OnEvent(Event& event) noexcept
{
    const auto line = [&](const char* type)
    {
        WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& text)
                     {
                         text << "LanManager_Network::NetInvoke - netEvent.IsA<" << type << "> (Event "
                              << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                     });
    };
    // A session can be announced before this module has started and must still enter the table, or
    // it would never be found. Other events that early are dropped and answered with Ok.
    const bool created = IsA<session::internal::inEvent::SessionCreated>(event);
    if (!created && GetInitState() != Actor::STARTED)
        return EResult::Ok;
    // The first matching row supplies the name for the trace, and every row leads to
    // OnSessionEvent. A kind added here needs handling there as well, because the cast there
    // trusts this list.
    static const struct
    {
        const DynamicType& type;
        const char* name;
    } sessionKinds[] = {
        {session::internal::inEvent::SessionCreated::GetStaticType(),
         "session::internal::inEvent::SessionCreated"},
        {session::internal::inEvent::SessionDeleted::GetStaticType(),
         "session::internal::inEvent::SessionDeleted"},
        {session::internal::outEvent::Leave::GetStaticType(), "session::internal::outEvent::Leave"},
        {session::outEvent::HostMigrationStart::GetStaticType(), "session::outEvent::HostMigrationStart"},
        {session::outEvent::HostMigrationEnd::GetStaticType(), "session::outEvent::HostMigrationEnd"},
        {session::outEvent::SessionDescriptorUpdate::GetStaticType(),
         "session::outEvent::SessionDescriptorUpdate"},
    };
    for (const auto& kind : sessionKinds)
        if (event.GetType().Contains(kind.type))
        {
            line(kind.name);
            return OnSessionEvent(event);
        }
    // The second half of a search, posted by OnDiscoverSession with the request id of the original
    // event.
    if (IsA<lan::inEvent::internal::BroadcastLanDiscovery2>(event))
    {
        line("lan::internal::inEvent::BroadcastLanDiscovery2");
        return BroadcastLanDiscovery(
            static_cast<const lan::inEvent::internal::BroadcastLanDiscovery2&>(event).requestId);
    }
    if (IsA<lan::inEvent::DiscoverSession>(event))
    {
        line("lan::inEvent::DiscoverSession");
        return OnDiscoverSession(event);
    }
    if (IsA<lan::inEvent::SetDiscoveryHandler>(event))
    {
        line("lan::inEvent::SetDiscoveryHandler");
        Trace([](Vorn::String& text) { text << "LanManager_Network::OnSetDiscoveryHandler"; });
        // An id of -1 switches discovery off: new searches are refused and replies still on their
        // way are not reported.
        mDiscoveryHandler = static_cast<const lan::inEvent::SetDiscoveryHandler&>(event).handlerRefId;
        return EResult::Ok;
    }
    // Results of events this module has sent need no action, so they end here instead of reaching
    // the base class.
    if (IsA<ResultEvent>(event))
    {
        line("ResultEvent");
        return EResult::Ok;
    }
    return ModuleManager::OnEvent(event);
}
} // namespace nimbral::sonvel
