/*
 * Fills and splits the packets that the peers exchange, each holding a peer-channel, an object and
 * a voice block. A packing pass walks the shared list of peer streams from a cursor kept between
 * passes, asks the bandwidth regulator for a budget per visit, lets the stream's owners write
 * their blocks and hands the packet to the port. Received packets go the other way: the session
 * reference and the sender pick the stream, whose owners then read their blocks in the order they
 * were written. The list, regulator and counters belong to the common part set at startup, while
 * three tables hold this half's elements per session. Session steps must run while the streams
 * they concern are still linked, because they move the cursor along the list.
 */
#include "nimbral/packer/StreamPacker_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/packer/PeerChannelManager_Common.hpp"
#include "nimbral/packer/StreamPackerEvents.hpp"
#include "nimbral/packer/StreamPacketPort.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/transport/Packets.hpp"

namespace nimbral::sonvel
{
namespace
{
// A block header: its presence bit and 16-bit length; and the bits held back for the header of
// each block still to come after the peer-channel, object and voice block.
constexpr U32 BLOCK_HEADER_BITS = 17;
// An IPv4 and a UDP header, as the statistics count a datagram's header.
constexpr U32 UDP_HEADER_BITS = 8 * (20 + 8);
// Each reserve is the block's own 17-bit header plus one 0 bit for every block still to come: 17 +
// 2, 17 + 1 and 17 + 0. With 500 bits left, the peer-channel content gets at most 481; with its
// header that makes 498, and the last 2 bits can still mark the other blocks as absent.
constexpr U32 PEER_CHANNEL_RESERVE = 19;
constexpr U32 OBJECT_RESERVE = 18;
constexpr U32 VOICE_RESERVE = 17;
// Room the peer manager may need when it writes the header again (a packet resent on a relay).
constexpr U32 HEADER_GROWTH_BITS = 32;

template <class Build>
void PackerLog(LogContext* log, S32 level, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_STREAMPACKER), level, build);
}

template <class Build>
void InvokeLog(LogContext* log, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO, build);
}

// True when a lies after b on the 32-bit millisecond clock.
bool IsLater(U32 a, U32 b) noexcept
{
    // The unsigned difference is read as signed, so the order survives the wrap: a = 5 and b =
    // 0xFFFFFFFB differ by 10, and a is later. Equal times are not later. It holds only for times
    // less than 2^31 ms apart.
    return S32(a - b) > 0;
}
} // namespace

// The caller must have checked that the event is a peer-channel one, since the cast below relies
// on it. Without a session the table is not asked at all. A send that finds no element is logged
// as refused together with the answer it got.
EResult InvokePeerChannels(StreamElementTable& table, bool sessions, Event& event, LogContext* log) noexcept
{
    const EResult result = sessions ? table.InvokeEvent(event) : EResult(EResult::ModuleOnlyInSession);
    if (!sessions || !table.GetElement(static_cast<const peerChannel::inEvent::Event&>(event).sessionRefId))
        LogRefusedSend(log, event, result);
    return result;
}

// The log falls back to the core and the clock to the member clock. The tables get their log and
// kinds here already, with no factory until startup brings one.
StreamPacker_Network::StreamPacker_Network(CoreImpl* core, const MillisecondClock* clock,
                                           LogContext* log) noexcept
    : mCore(core), mLog(log ? log : core), mClock(clock ? clock : &mOwnClock)
{
    SetTables(nullptr);
}

StreamPacker_Network::~StreamPacker_Network()
{
    RemoveAllElements();
}

void StreamPacker_Network::AttachCore(CoreImpl* core) noexcept
{
    // An equal pointer means the log was taken from the core, or that both are null, so it follows
    // the new core; a log given separately stays. The comparison has to come before mCore is
    // overwritten.
    if (mLog == mCore)
        mLog = core;
    mCore = core;
    // The tables keep their own log pointer and would go on using the old one if they were not
    // told.
    mObjects.SetLog(mLog);
    mPeerChannels.SetLog(mLog);
    mVoices.SetLog(mLog);
}

void StreamPacker_Network::SetTables(StreamElementFactory* factory) noexcept
{
    // Kinds and tables are paired by index, so both arrays must keep the same order.
    const StreamElementKind kinds[] = {StreamElementKind::NetworkObject,
                                       StreamElementKind::NetworkPeerChannel, StreamElementKind::Voice};
    StreamElementTable* tables[] = {&mObjects, &mPeerChannels, &mVoices};
    for (U32 i = 0; i < 3; ++i)
    {
        tables[i]->SetLog(mLog);
        tables[i]->GetRule().factory = factory;
        tables[i]->GetRule().kind = kinds[i];
    }
}

// --- Life cycle ------------------------------------------------------------------------------

EResult StreamPacker_Network::OnInit(ActorParam*, ActorResult*) noexcept
{
    // Running without a core is allowed and answers Ok. The flag keeps a second init from
    // registering the handler twice, and it is set only on success, so teardown removes only what
    // was really added.
    if (!mCore || mRegisteredHandler)
        return EResult::Ok;
    const EResult added = mCore->AddHandler(static_cast<Handler*>(this), __FILE__, __LINE__);
    mRegisteredHandler = added.HasSucceeded();
    return added;
}

EResult StreamPacker_Network::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    if (!params || !IsA<StreamPackerManagerNetStartupParams>(*params))
        return EResult::Failed;
    const auto& startup = static_cast<const StreamPackerManagerNetStartupParams&>(*params);
    // All checks come before the first member is changed, so a refused startup leaves the object
    // as it was. The main half, the element factory, the statistics and the regulator's traffic
    // source may be missing.
    if (!startup.common || !startup.port || !startup.engineParameters)
        return EResult::Failed;
    mCommon = startup.common;
    mPort = startup.port;
    mMain = startup.main;
    mParameters = startup.engineParameters;
    mStreamCreatedTarget = startup.streamCreatedTarget;
    mOutEventTarget = mParameters->engineOutEventTarget;
    const float share = startup.peerChannelShare;
    // Clamps the share to 0 to 1: 1.5 becomes 1 and -0.2 becomes 0. A NaN fails both comparisons
    // and becomes 0 as well, so the later conversion to a bit count stays defined.
    mPeerChannelShare = share > 1.0f ? 1.0f : (share >= 0.0f ? share : 0.0f);
    SetTables(startup.elements);
    if (startup.statistics)
        mStats = startup.statistics;
    mCommon->GetRegulator().SetTrafficSource(startup.regulatorTraffic);
    // Registered last, so that the members the packet handler reads are set before the port knows
    // it. The port's answer is the result of the startup.
    return mPort->SetStreamHandler(this);
}

EResult StreamPacker_Network::OnUpdate(U32) noexcept
{
    // With no session there is nothing to update, and the same test covers the time before startup
    // and after shutdown.
    if (!mCommon || mCommon->GetSessionCount() == 0)
        return EResult::Ok;
    // Each table stops at its first element that does not answer Ok; the next runs all the same.
    mObjects.UpdateElements();
    mPeerChannels.UpdateElements();
    mVoices.UpdateElements();
    return EResult::Ok;
}

EResult StreamPacker_Network::OnShutdown() noexcept
{
    // The port and the regulator are detached while their pointers are still held. The cursor goes
    // too, because it points into the common part's list. The elements stay until teardown.
    if (mPort)
        mPort->SetStreamHandler(nullptr);
    if (mCommon)
        mCommon->GetRegulator().SetTrafficSource(nullptr);
    mCursor = nullptr;
    mCommon = nullptr;
    mPort = nullptr;
    mMain = nullptr;
    return EResult::Ok;
}

EResult StreamPacker_Network::OnTeardown() noexcept
{
    // The elements go first, then the registration. Clearing the flag lets a later init register
    // again.
    RemoveAllElements();
    if (mCore && mRegisteredHandler)
        mCore->RemoveHandler(static_cast<Handler*>(this));
    mRegisteredHandler = false;
    return EResult::Ok;
}

// Takes over the event in every case: it is destroyed here when there is no core or no target, and
// otherwise passed on as no longer owned by the caller. Callers must not touch it afterwards.
EResult StreamPacker_Network::PostEvent(Event* event, S32 target) noexcept
{
    if (!event)
        return EResult::Failed;
    if (!mCore || target == -1)
    {
        Event::Destroy(event);
        return EResult::Failed;
    }
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    return mCore->Invoke(event, target);
}

// --- Logs --------------------------------------------------------------------------------------

void StreamPacker_Network::AppendPeer(Vorn::String& line, const PeerStream& stream) const noexcept
{
    // The connection id is asked from the port each time instead of using the one kept in the
    // stream, which may still be unset for a stream that was never packed.
    line << "(PeerDescriptorId " << stream.peer.ToString() << ")"
         << "(ConnectionId " << (mPort ? mPort->GetConnectionId(stream.peer, stream.secureKey) : 0xFFFF)
         << ")";
}

// Writes the visit twice, once as a trace line for the stream's connection and once as a general
// line. The text is appended directly after a bracket, so it must bring its own leading space.
void StreamPacker_Network::LogVisit(const PeerStream& stream, const char* text) const noexcept
{
    WriteLogLineFor(mLog, LogChannel(LOG_STREAMPACKER), LOG_TRACE, stream.connectionId,
                    [&](Vorn::String& line)
                    {
                        AppendPeer(line, stream);
                        line << text;
                    });
    PackerLog(mLog, LOG_INFO,
              [&](Vorn::String& line)
              {
                  AppendPeer(line, stream);
                  line << text;
              });
}

// --- Packing -----------------------------------------------------------------------------------

void StreamPacker_Network::Run() noexcept
{
    // These early returns stand before the regulator's column is opened; from there on every path
    // runs down to the matching close. A pass skipped here or for the socket does not count in the
    // pass number either.
    if (!mCommon || !mPort || !mParameters || mCommon->GetSessionCount() == 0 || !mCommon->GetHead())
        return;
    if (!mPort->CheckSocket())
    {
        PackerLog(mLog, LOG_INFO, [](Vorn::String& line) { line << "Main socket error. Skip packing."; });
        return;
    }
    ++mPassNumber;
    PackerLog(mLog, LOG_INFO, [&](Vorn::String& line) { line << "Network frame " << mPassNumber; });
    CBandwidthRegulator& regulator = mCommon->GetRegulator();
    CPackingStatistics& statistics = mCommon->GetStatistics();
    regulator.OpenColumn();
    const U32 timeSlice = mParameters->packingTimeSliceMs;
    const bool abortOnSlice = mParameters->abortPackingOnTimeSlice;
    const U32 start = Now();
    statistics.PreRun(start);
    U32 visited = 0;
    bool exceeded = false;
    bool aborted = false;

    // The cursor is null at the first pass and after the last stream of the list has gone; the
    // pass then starts at the head.
    if (!mCursor)
        mCursor = mCommon->GetHead();
    // Marks where a cycle closes. It is compared by address, so the list must not change during
    // the pass. With streams A, B, C and the cursor at B, a cycle visits B, C, A, and further
    // cycles repeat that order.
    PeerStream* const first = mCursor;
    // The pass's packets leave together at its end: a peer's run of full packets in one call.
    mPort->BeginSendBatch();
    for (bool passing = true; passing;)
    {
        bool anyPacked = false;
        for (;;)
        {
            // Tested before a cell is opened, so stopping here leaves no cell open. The cursor
            // already stands on the next stream, where the following pass goes on.
            if (exceeded && abortOnSlice)
            {
                aborted = true;
                passing = false;
                break;
            }
            bool allowed = true;
            U32 budget = 0;
            // Every opened cell is closed exactly once: with the packet's bits when one was
            // filled, and with 0 after a refusal or a visit that packed nothing.
            regulator.OpenCell(allowed, budget);
            if (!allowed)
            {
                PackerLog(mLog, LOG_INFO,
                          [](Vorn::String& line)
                          { line << "Stream packing canceled due to bandwidth regulation."; });
                regulator.CloseCell(0);
                // The cursor has not moved, so the stream that was refused its cell is the first
                // one of the next pass. Streams late in the list are thus not starved by the ones
                // before them.
                passing = false;
                break;
            }
            U32 now = Now();
            PeerStream& stream = *mCursor;
            bool sent = false;
            U32 bits = 0;
            if (!(stream.flags & PeerStream::FLAG_ACTIVE))
                LogVisit(stream, " Not active.");
            else if (!(stream.flags & PeerStream::FLAG_OPEN))
                LogVisit(stream, " PeerStream not open.");
            else if (stream.nextPassNumber > mPassNumber)
                LogVisit(stream, " Skipped for next packing pass.");
            else
            {
                bool gotPacket = false;
                sent = PackPeer(stream, budget, now, start, gotPacket, bits);
                // Read again only after a packet was taken, as that is when the visit may have
                // cost real time. The time check below would otherwise miss the cost of packing
                // this stream.
                if (gotPacket)
                    now = Now();
            }
            // The slice must be passed, not just reached: with a start of 1000 and a slice of 10,
            // 1010 is still in time and 1011 is not. Once set, the flag holds for the rest of the
            // pass.
            if (!exceeded)
                exceeded = IsLater(now, start + timeSlice);
            // Counts every visit, including inactive and skipped streams and repeated cycles. It
            // ends below the number of streams only when the pass stopped within its first cycle.
            ++visited;
            if (sent)
            {
                regulator.CloseCell(bits);
                statistics.runCounter4 += bits;
                anyPacked = true;
            }
            else
                regulator.CloseCell(0);
            mCursor = mCursor->next ? mCursor->next : mCommon->GetHead();
            if (mCursor == first)
            {
                // Another cycle while some stream still had more to send; a pass over its time that
                // may not stop early still ends with the cycle, so that it always ends.
                passing = anyPacked && !exceeded;
                break;
            }
        }
    }
    mPort->EndSendBatch();

    if (exceeded)
    {
        // Measured after the batch has ended, so the time spent on sending is included and the
        // value can be above what the check in the loop saw.
        const U32 elapsed = Now() - start;
        PackerLog(mLog, LOG_WARNING,
                  [&](Vorn::String& line)
                  {
                      line << "StreamPacker_Network::Run() takes " << elapsed
                           << " ms, exceeding time slice limitation " << timeSlice << " ms, "
                           << (aborted ? "aborted" : "completed");
                  });
        if (mOutEventTarget != -1)
            if (auto* event = NewObject<engine::outEvent::StreamPackerTimeSliceExceeded>())
            {
                event->elapsedMs = elapsed;
                event->timeSliceMs = timeSlice;
                event->aborted = aborted;
                PostEvent(event, mOutEventTarget);
            }
    }
    const U32 streams = mCommon->GetPeerStreamCount();
    // With 5 streams and a refusal at the third cell, 2 were visited and 3 are reported as not
    // reached. The count is set back to 0 by a pass that got round once.
    if (visited < streams)
    {
        PackerLog(mLog, LOG_INFO,
                  [&](Vorn::String& line)
                  { line << streams - visited << " of " << streams << " were not packed."; });
        mCommon->SetNotReachedCount(streams - visited);
    }
    else
        mCommon->SetNotReachedCount(0);
    regulator.CloseColumn();
    statistics.PostRun(Now());
}

// Takes one packet from the port for the stream and either sends it or gives it back. True means
// bits were packed, even when the port then refused to send them, so the regulator is charged for
// the packet all the same. gotPacket tells the caller to read the clock again.
bool StreamPacker_Network::PackPeer(PeerStream& stream, U32 budget, U32 now, U32 passStart, bool& gotPacket,
                                    U32& bits) noexcept
{
    gotPacket = false;
    bits = 0;
    // Looked up at each visit until the stream has a connection, then kept.
    if (stream.connectionId == PeerStream::NO_CONNECTION)
        stream.connectionId = mPort->GetConnectionId(stream.peer, stream.secureKey);
    PeerPacket* packet = nullptr;
    // Leaving here does not touch nextPassNumber, so the stream may be tried again if the pass
    // makes another cycle.
    if (!mPort->GetPacket(stream.connectionId, stream.sessionRefId, packet) || !packet)
        return false;
    gotPacket = true;
    BitStream& writer = packet->stream;
    CPackingStatistics& statistics = mCommon->GetStatistics();
    statistics.runCounter1 += writer.GetWritePosition();
    // The slot ties the packet id to what the owners put into the packet, so that a later report
    // can reach them. Without a free slot the packet goes back unsent.
    CTransmissionSlot* slot = stream.window.Open(mLog, packet->packetId);
    if (!slot)
    {
        mPort->ReleasePacket(packet);
        return false;
    }
    if (mStats)
        mStats->PostPacketBegin(S32(stream.connectionId), PACKET_STREAM, writer.GetWritePosition(), 1);
    // The limit is the smallest of the regulator's budget, the send limit and the buffer, less the
    // growth room. For a budget of 20000, a send limit of 9600 and a buffer of 12000 it is 9568.
    // It is a write position counted from the packet's first bit, so what the port has already
    // written uses it up too. A room of 32 or less gives 0 instead of wrapping.
    const U32 capacity =
        packet->sendSizeLimit < writer.GetCapacityBits() ? packet->sendSizeLimit : writer.GetCapacityBits();
    const U32 room = budget < capacity ? budget : capacity;
    const U32 limit = room > HEADER_GROWTH_BITS ? room - HEADER_GROWTH_BITS : 0;
    const U32 beforeReference = writer.GetWritePosition();
    // The receiver's own id of the session, not ours: the other side reads it first and looks its
    // session up with it.
    writer.WriteCompressedU32(U32(stream.remoteSessionRefId));
    if (mStats)
        mStats->PostPacketOverhead(writer.GetWritePosition() - beforeReference);

    // Wrap-safe: the first pass of a stream may always reserve.
    const bool reserve =
        !stream.reserved || IsLater(now, stream.lastReservationMs + mParameters->reservationIntervalMs);
    if (reserve)
    {
        // The time moves on even if the voice then reserves nothing or the packet ends up empty.
        stream.lastReservationMs = now;
        stream.reserved = true;
    }
    PackContext context;
    context.sessionRefId = stream.sessionRefId;
    context.budgetBits = limit;
    context.sessionPeerId = stream.sessionPeerId;
    context.transmissionId = slot->GetTransmissionId();
    context.service = stream.service;
    context.passNumber = mPassNumber;
    context.passStartMs = passStart;
    context.connectionId = stream.connectionId;
    bool more = false;
    U32 mark = 0;
    // An empty packet is undone completely: the slot is cancelled, the packet goes back to the
    // port and the statistics drop what they began. Whether the stream is visited again in this
    // pass is still decided by the flag at the end.
    if (!FillBlocks(stream, writer, context, reserve, more, mark))
    {
        stream.window.Cancel(*slot);
        mPort->ReleasePacket(packet);
        if (mStats)
            mStats->PostPacketCancel();
        LogVisit(stream, " No packet send.");
    }
    else
    {
        bits = writer.GetWritePosition();
        // The voice block comes last, so its mark covers both blocks before it as well.
        packet->regionEnd = U16(mark);
        // Copied because the packet belongs to the port once it is sent, and the id is still
        // needed for the slot check and the log.
        const U32 packetId = packet->packetId;
        const EResult sent = mPort->SendPacket(packet, slot, stream.sessionRefId);
        if (mStats)
        {
            // Counted in whole bytes: 1001 bits take 126 bytes and count as 1008 bits.
            if (!sent.HasFailed())
                mStats->PostPacketSent(UDP_HEADER_BITS, 8 * ((bits + 7) / 8), stream.peer.address.Get());
            mStats->PostPacketEnd(bits);
        }
        // Owners that attached transmissions set the slot to "being packed": this tells them it left.
        slot->SetStatus(mLog, CTransmissionSlot::STATUS_SENT);
        // The id and status checks leave the slot alone when it no longer stands for this packet
        // or has already been settled, so the owners do not get a second result.
        if (sent.HasFailed() && slot->GetPacketId() == packetId &&
            slot->GetStatus() == CTransmissionSlot::STATUS_SENT)
        {
            // A packet the peer manager refused never reports: its content counts as lost now, and
            // no later report may reach the slot.
            mPort->ReleaseTransmissionSlot(slot);
            slot->OnPacketResult(mLog, true);
        }
        WriteLogLineFor(mLog, LogChannel(LOG_STREAMPACKER), LOG_TRACE, stream.connectionId,
                        [&](Vorn::String& line)
                        {
                            AppendPeer(line, stream);
                            line << "(PacketId " << packetId << ")"
                                 << " Packed " << bits << " bits.";
                        });
        PackerLog(mLog, LOG_INFO,
                  [&](Vorn::String& line)
                  {
                      AppendPeer(line, stream);
                      line << " Packed.";
                  });
    }
    // In pass 12 this stores 13: further cycles of pass 12 skip the stream and pass 13 visits it
    // again. A stream with more to send keeps its old number and gets another packet in the next
    // cycle.
    if (!more)
        stream.nextPassNumber = mPassNumber + 1;
    return bits != 0;
}

// Writes the three blocks and returns whether at least one has content. The context is a copy, so
// the changes made to it per block do not reach the caller. Example: start 100, limit 1119, share
// 0.5. The voice is offered 1000 bits and reserves 300, leaving 719; the peer channel may use 359
// - 19 = 340. If it writes nothing, the object gets 718 - 18 = 700.
bool StreamPacker_Network::FillBlocks(PeerStream& stream, BitStream& writer, PackContext context,
                                      bool reserve, bool& more, U32& mark) noexcept
{
    CPackingStatistics& statistics = mCommon->GetStatistics();
    const U32 start = writer.GetWritePosition();
    U32 limit = context.budgetBits;
    more = false;
    mark = start;
    if (limit <= PEER_CHANNEL_RESERVE)
    {
        // Too little room says nothing about the content, so the stream stays eligible in this
        // pass.
        more = true;
        return false;
    }
    const auto remaining = [&]()
    { return limit > writer.GetWritePosition() ? limit - writer.GetWritePosition() : 0; };

    // The voice may hold bits back from the first two blocks; offered only when there is room.
    U32 reserved = 0;
    StreamContent* voice = stream.owners[PeerStream::OWNER_VOICE];
    if (reserve && voice && limit > start + PEER_CHANNEL_RESERVE)
    {
        const U32 offered = limit - start - PEER_CHANNEL_RESERVE;
        U32 used = 0;
        voice->ReserveBits(stream.sessionPeerId, offered, used);
        // Capping at the offer keeps the lowered limit at start + 19 or above, whatever the voice
        // answers.
        reserved = used < offered ? used : offered;
        limit -= reserved;
    }

    bool written = false;
    bool blockMore = false;
    U32 blockMark = 0;
    U32 before = writer.GetWritePosition();
    U32 rest = remaining();
    const U32 share = U32(float(rest) * mPeerChannelShare);
    // The float product can be rounded up for large values, so it is capped at what is really
    // left.
    const U32 peerChannelBits = share < rest ? share : rest;
    // Only the object block gets the real connection id; the peer-channel and voice blocks see 0.
    context.connectionId = 0;
    written |= PackBlock(PeerStream::OWNER_PEER_CHANNEL, stream.owners[PeerStream::OWNER_PEER_CHANNEL],
                         peerChannelBits > PEER_CHANNEL_RESERVE ? peerChannelBits - PEER_CHANNEL_RESERVE : 0,
                         context, writer, blockMore, blockMark);
    more |= blockMore;
    statistics.runCounter2 += writer.GetWritePosition() - before;

    rest = remaining();
    context.connectionId = stream.connectionId;
    written |=
        PackBlock(PeerStream::OWNER_OBJECT, stream.owners[PeerStream::OWNER_OBJECT],
                  rest > OBJECT_RESERVE ? rest - OBJECT_RESERVE : 0, context, writer, blockMore, blockMark);
    more |= blockMore;

    // The held-back bits return before the voice block, which also gets what the others left over.
    // In the example above, an object block of 200 bits ends at 318, so the voice may use 1119 -
    // 318 - 17 = 784.
    limit += reserved;
    rest = remaining();
    before = writer.GetWritePosition();
    context.connectionId = 0;
    written |= PackBlock(PeerStream::OWNER_VOICE, voice, rest > VOICE_RESERVE ? rest - VOICE_RESERVE : 0,
                         context, writer, blockMore, blockMark);
    more |= blockMore;
    if (written)
    {
        statistics.runCounter3 += writer.GetWritePosition() - before;
        mark = blockMark;
        return true;
    }
    // Three absent blocks have left three 0 bits, which are taken back so that the writer stands
    // where it did before.
    writer.SetWritePosition(start);
    mark = start;
    return false;
}

// Must only be called with statistics present; PackBlock sees to that through its reported flag,
// which also pairs each begin with one end or cancel.
void StreamPacker_Network::PostPart(U32 part, bool begin, U32 position) const noexcept
{
    if (part == PeerStream::OWNER_PEER_CHANNEL)
        begin ? mStats->PostPeerChannelBegin(position) : mStats->PostPeerChannelEnd(position);
    else if (part == PeerStream::OWNER_OBJECT)
        begin ? mStats->PostObjectStreamBegin(position) : mStats->PostObjectStreamEnd(position);
    // The voice element reports its own bits (its header and the packets it wrote).
}

void StreamPacker_Network::CancelPart(U32 part, U32) const noexcept
{
    if (part == PeerStream::OWNER_PEER_CHANNEL)
        mStats->PostPeerChannelCancel();
    else if (part == PeerStream::OWNER_OBJECT)
        mStats->PostObjectStreamCancel();
}

// Leaves room for the header, lets the owner write, then goes back to fill in the header, since
// the length is known only afterwards. With start 100 and 200 bits of content, the owner writes
// from 117 to 317, the header 1 and 200 goes to 100, and the writer moves on to 317. A missing
// owner or a budget of 17 or less gives an absent block.
bool StreamPacker_Network::PackBlock(U32 part, StreamContent* owner, U32 budget, PackContext& context,
                                     BitStream& writer, bool& more, U32& mark) noexcept
{
    more = false;
    const U32 start = writer.GetWritePosition();
    U32 end = start + BLOCK_HEADER_BITS;
    bool reported = false;
    if (owner && budget > BLOCK_HEADER_BITS && writer.SetWritePosition(end))
    {
        if (mStats)
        {
            PostPart(part, true, end);
            reported = true;
        }
        context.budgetBits = budget;
        more = owner->SerializeContent(context, writer);
        end = writer.GetWritePosition();
    }
    // From here the writer stands at the block's start in every case, so content that is not kept
    // is simply written over.
    writer.SetWritePosition(start);
    const U32 length = end > start + BLOCK_HEADER_BITS ? end - start - BLOCK_HEADER_BITS : 0;
    if (length == 0 || length > 0xFFFF)
    {
        // An empty block is one 0 bit (so is content too long for its 16-bit length).
        writer.WriteBit(false);
        mark = start + 1;
        if (reported)
            CancelPart(part, start + BLOCK_HEADER_BITS);
        if (mStats)
            mStats->PostPacketOverhead(1);
        return false;
    }
    writer.WriteBit(true);
    writer.WriteU16(U16(length));
    writer.SetWritePosition(end);
    if (reported)
        PostPart(part, false, end);
    if (mStats)
        mStats->PostPacketOverhead(BLOCK_HEADER_BITS);
    // The mark is where the owner's encrypted prefix ends, header included and never beyond the
    // block. For the block from 100 to 317, a prefix of 40 bits gives 157 and one of 500 gives
    // 317. The owner cannot be null here, as only an owner can have made the length more than 0.
    const U32 encrypted = start + BLOCK_HEADER_BITS + owner->GetEncryptedPrefixInBits();
    mark = owner->EncryptsWholeContent() || encrypted > end ? end : encrypted;
    return true;
}

// --- Receiving ---------------------------------------------------------------------------------

EResult StreamPacker_Network::OnPacket(BasePacket* packet) noexcept
{
    if (!packet)
        return EResult::Failed;
    if (!IsA<PeerPacket>(*packet))
    {
        // The packet is refused, but it still has to go back to the port, which gets every packet
        // returned while it is attached.
        auto* any = static_cast<PeerPacket*>(packet);
        if (mPort)
            mPort->ReleasePacket(any);
        return EResult::Failed;
    }
    auto* received = static_cast<PeerPacket*>(packet);
    const U32 packetId = received->packetId;
    U32 reference = 0;
    if (!mPort || !mCommon || !received->stream.ReadCompressedU32(reference))
    {
        PackerLog(mLog, LOG_INFO,
                  [&](Vorn::String& line) {
                      line << "StreamPacker_Network::OnPacketReceived drop packet " << packetId
                           << " (no session)";
                  });
        if (mPort)
            mPort->ReleasePacket(received);
        return EResult::Failed;
    }
    // The sender and its key are those of the connection the packet came on (the peer manager
    // fills them from it), never what the packet says.
    const S32 sessionRefId = S32(reference);
    PeerStream* stream = nullptr;
    if (const SessionEntry* session = mCommon->FindSession(sessionRefId))
    {
        // A session's streams form one run in the shared list; the count ends the search before
        // the next session's streams begin. Both the peer and its key must match, so a peer known
        // under another key is not found.
        PeerStream* candidate = session->first;
        for (U32 i = 0; candidate && i < session->count; ++i, candidate = candidate->next)
            if (candidate->peer.IsSamePeer(received->sourceDescriptor) &&
                candidate->secureKey == received->secureKey)
            {
                stream = candidate;
                break;
            }
    }
    if (!stream)
    {
        PackerLog(mLog, LOG_INFO,
                  [&](Vorn::String& line)
                  { line << "StreamPacker_Network::OnPacketReceived drop packet " << packetId; });
        mPort->ReleasePacket(received);
        // An unknown session or sender is dropped with Ok, while a reference that cannot be read
        // answers Failed.
        return EResult::Ok;
    }
    PackerLog(mLog, LOG_INFO,
              [&](Vorn::String& line)
              {
                  line << "StreamPacker_Network::OnPacketReceived "
                       << "(SessionRefId " << stream->sessionRefId << ")"
                       << "(PeerId " << stream->sessionPeerId << ")"
                       << "(PacketId " << packetId << ")";
              });
    const char* refusal = nullptr;
    bool dropSender = false;
    // Blocks are delivered one by one, so a refusal at a later block does not take back what
    // earlier owners have already read. Each refusal sets its text, which the log line relies on.
    if (!SplitBlocks(*stream, *received, refusal, dropSender))
        PackerLog(mLog, LOG_INFO,
                  [&](Vorn::String& line)
                  {
                      line << "StreamPacker_Network::OnPacketReceived refused " << refusal
                           << " (SessionRefId " << stream->sessionRefId << ")"
                           << "(PeerId " << stream->sessionPeerId << ")"
                           << "(PacketId " << packetId << ")";
                  });
    mPort->ReleasePacket(received);
    // Owners only raise the flag while reading; the drop waits until they are done with the stream
    // and the packet is back. It applies even when the packet was refused, and the stream is not
    // used after the call.
    if (dropSender)
    {
        PackerLog(mLog, LOG_INFO,
                  [&](Vorn::String& line)
                  {
                      line << "StreamPacker_Network::OnPacketReceived drop peer INVALID (SessionRefId "
                           << stream->sessionRefId << ")(PeerId " << stream->sessionPeerId << ")";
                  });
        mPort->DropInvalidPeer(stream->peer, stream->secureKey);
    }
    return EResult::Ok;
}

// Reads the blocks in the order FillBlocks writes them, so the order of the owners array is part
// of the packet format. Every block must be used up exactly, and nothing may follow the last one:
// a packet of three absent blocks has exactly 3 bits after the reference, and a fourth bit refuses
// it.
bool StreamPacker_Network::SplitBlocks(PeerStream& stream, PeerPacket& packet, const char*& refusal,
                                       bool& dropSender) noexcept
{
    BitStream& reader = packet.stream;
    const U32 end = reader.GetWritePosition();
    const U32 total = reader.GetUnreadBits();
    const U32 start = reader.GetReadPosition();
    UnpackContext context;
    context.service = stream.service;
    context.sessionPeerId = stream.sessionPeerId;
    context.sessionRefId = stream.sessionRefId;
    context.dropSender = &dropSender;
    for (StreamContent* owner : stream.owners)
    {
        bool present = false;
        if (!reader.ReadBit(present))
        {
            refusal = "(a block header past the end)";
            return false;
        }
        if (!present)
            continue;
        U16 length = 0;
        if (!reader.ReadU16(length))
        {
            refusal = "(a block header past the end)";
            return false;
        }
        // Checked before the write position is moved, which could otherwise be pushed beyond the
        // packet's real end.
        if (length > reader.GetUnreadBits())
        {
            refusal = "(a block length past the end)";
            return false;
        }
        if (!owner)
        {
            refusal = "(a block for a missing owner)";
            return false;
        }
        // The owner sees its own block's bits and nothing after them.
        const U32 blockStart = reader.GetReadPosition();
        // The write position is the end of what can be read, so it is lowered for the owner: a
        // block of 200 bits at 117 ends at 317. It is put back before the result is judged, and
        // the next header can be read.
        reader.SetWritePosition(blockStart + length);
        context.lengthBits = length;
        owner->DeserializeContent(context, reader);
        const U32 read = reader.GetReadPosition() - blockStart;
        reader.SetWritePosition(end);
        if (read != length)
        {
            refusal = "(a block read short)";
            return false;
        }
    }
    if (reader.GetReadPosition() - start != total)
    {
        refusal = "(bits after the last block)";
        return false;
    }
    return true;
}

// --- Events ------------------------------------------------------------------------------------

EResult StreamPacker_Network::NetInvoke(Event& event) noexcept
{
    // Nothing is handled before the owner has started. After that the event's type picks the
    // table, and both kinds of request answer ModuleOnlyInSession while there is no session.
    if (!IsRunning())
        return EResult::Failed;
    const bool sessions = mCommon && mCommon->GetSessionCount() != 0;
    if (IsA<peerChannel::inEvent::Event>(event))
    {
        InvokeLog(mLog,
                  [&](Vorn::String& line)
                  {
                      line << "StreamPacker_Network::NetInvoke - netEvent.IsA<peerChannel::inEvent::Event> "
                           << "(Event " << event.GetType().GetName() << ")";
                  });
        return InvokePeerChannels(mPeerChannels, sessions, event, mLog);
    }
    if (IsA<object::inEvent::Event>(event))
    {
        InvokeLog(mLog,
                  [&](Vorn::String& line)
                  {
                      line << "StreamPacker_Network::NetInvoke - netEvent.IsA<object::inEvent::Event> || "
                              "netEvent.IsA<objectObserver::inEvent::Event> "
                           << "(Event " << event.GetType().GetName() << ")";
                  });
        return sessions ? mObjects.InvokeEvent(event) : EResult(EResult::ModuleOnlyInSession);
    }
    InvokeLog(mLog,
              [&](Vorn::String& line)
              {
                  line << "StreamPacker_Network::NetInvoke - Not Implemented "
                       << "(Event " << event.GetType().GetName() << ")";
              });
    return EResult::NotImplemented;
}

EResult StreamPacker_Network::OnSyncEvent(const CallRecord& call, void* data) noexcept
{
    const auto* function = static_cast<const Event*>(data);
    // The call may come without data, so the pointer is tested before its type. The table gets the
    // whole call record and not just the function.
    if (function && object::IsObjectEvent(*function))
    {
        InvokeLog(mLog,
                  [&](Vorn::String& line)
                  {
                      line << "StreamPacker_Network::NetInvoke - function.IsA<object::inFunc::Function>() && "
                              "functionReturn.IsA<object::inFunc::FunctionReturn> "
                           << "(Function " << function->GetType().GetName() << ")";
                  });
        if (!mCommon || mCommon->GetSessionCount() == 0)
            return EResult::ModuleOnlyInSession;
        return mObjects.InvokeFunction(call, data);
    }
    InvokeLog(mLog,
              [&](Vorn::String& line)
              {
                  line << "StreamPacker_Network::NetInvoke - Not Implemented "
                       << "(Function " << (function ? function->GetType().GetName() : "") << ")";
              });
    return EResult::NotImplemented;
}

// --- Session steps -----------------------------------------------------------------------------

EResult StreamPacker_Network::OnSessionCreated(S32 sessionRefId) noexcept
{
    // The unsigned cast catches negative ids too: -1 becomes 4294967295. The check protects the
    // migration array, which is indexed without another test.
    if (U32(sessionRefId) >= StreamElementTable::SESSION_COUNT)
        return EResult::Failed;
    // An element that cannot be made does not stop the others, and those made stay even when the
    // answer is Failed.
    mPeerChannels.AddElement(sessionRefId);
    mObjects.AddElement(sessionRefId);
    mVoices.AddElement(sessionRefId);
    mMigrationMode[sessionRefId] = false;
    StreamPackerElement* voice = mVoices.GetElement(sessionRefId);
    if (voice)
        voice->SetStatistics(mStats);
    if (mStreamCreatedTarget != -1)
        if (auto* created = NewObject<streamPacker::internal::inEvent::StreamCreated>())
        {
            // Announced after the voice element has its statistics. The notice goes out without a
            // voice element too, with a null pointer in it.
            created->sessionRefId = sessionRefId;
            created->voiceElement = voice;
            PostEvent(created, mStreamCreatedTarget);
        }
    return mPeerChannels.GetElement(sessionRefId) && mObjects.GetElement(sessionRefId) && voice
               ? EResult(EResult::Ok)
               : EResult(EResult::Failed);
}

// A null stream stands for a peer that gets none, such as the local one, and is no error. Only the
// voice owner is filled in here. The step number grows even if the voice element is missing and is
// passed to the element with the peer.
EResult StreamPacker_Network::OnSessionPeerDiscovered(PeerStream* stream) noexcept
{
    if (!stream)
        return EResult::Ok;
    StreamPackerElement* voice = mVoices.GetElement(stream->sessionRefId);
    stream->owners[PeerStream::OWNER_VOICE] = voice;
    ++mSessionStep;
    if (!voice)
        return EResult::Failed;
    voice->OnSessionPeerDiscovered(stream->sessionRefId, stream->sessionPeerId, stream->peer, mSessionStep,
                                   stream->service, stream->window);
    return EResult::Ok;
}

// Must be called before the stream is unlinked, as its next pointer is read. If it was the last
// one, the cursor becomes null and the next pass starts at the head.
EResult StreamPacker_Network::OnSessionPeerGone(PeerStream& stream) noexcept
{
    if (mCursor == &stream)
        mCursor = stream.next;
    return EResult::Ok;
}

EResult StreamPacker_Network::OnSessionHostMigrationStart(S32 sessionRefId) noexcept
{
    StreamPackerElement* voice = mVoices.GetElement(sessionRefId);
    // A session without a voice element has nothing to do here and answers Ok; the end of the
    // migration works the same way.
    return voice ? voice->OnSessionHostMigrationStart(sessionRefId) : EResult(EResult::Ok);
}

EResult StreamPacker_Network::OnSessionHostMigrationEnd(S32 sessionRefId, S32 peerId) noexcept
{
    StreamPackerElement* voice = mVoices.GetElement(sessionRefId);
    return voice ? voice->OnSessionHostMigrationEnd(sessionRefId, peerId) : EResult(EResult::Ok);
}

// Steps over one session's run of streams and gives null if the run ends the list. One forward
// walk is enough only because a session's streams stay together.
PeerStream* StreamPacker_Network::SkipSession(PeerStream* stream, S32 sessionRefId) const noexcept
{
    while (stream && stream->sessionRefId == sessionRefId)
        stream = stream->next;
    return stream;
}

void StreamPacker_Network::RemoveAllElements() noexcept
{
    mObjects.RemoveAllElements();
    mPeerChannels.RemoveAllElements();
    mVoices.RemoveAllElements();
}

// The voice element hears of the leave before it is removed. The session's streams must still be
// linked at this point: with streams 2 and 3 of the leaving session, 7 of another and the cursor
// at 2, the cursor moves on to 7. Unlinking them first would leave it on a removed record.
EResult StreamPacker_Network::OnSessionLeave(S32 sessionRefId) noexcept
{
    if (StreamPackerElement* voice = mVoices.GetElement(sessionRefId))
        voice->OnSessionLeave(sessionRefId);
    mObjects.RemoveElement(sessionRefId);
    mPeerChannels.RemoveElement(sessionRefId);
    // The voice thread may still send through the session's voice element: it goes once free.
    mVoices.RemoveElementMarked(sessionRefId);
    if (U32(sessionRefId) < StreamElementTable::SESSION_COUNT)
        mMigrationMode[sessionRefId] = false;
    if (mCursor && mCursor->sessionRefId == sessionRefId)
        mCursor = SkipSession(mCursor, sessionRefId);
    return EResult::Ok;
}

EResult StreamPacker_Network::SetSessionMigrationMode(S32 sessionRefId, bool on) noexcept
{
    // A session without an object element is ignored and still answers Ok. The mode is reset when
    // a session is created and when it leaves, so a reused id starts without it.
    if (mObjects.GetElement(sessionRefId))
        mMigrationMode[sessionRefId] = on;
    return EResult::Ok;
}

bool StreamPacker_Network::GetSessionMigrationMode(S32 sessionRefId) const noexcept
{
    return U32(sessionRefId) < StreamElementTable::SESSION_COUNT && mMigrationMode[sessionRefId];
}

StreamPackerElement* StreamPacker_Network::GetObjectElement(S32 sessionRefId) const noexcept
{
    return mObjects.GetElement(sessionRefId);
}

StreamPackerElement* StreamPacker_Network::GetPeerChannelElement(S32 sessionRefId) const noexcept
{
    return mPeerChannels.GetElement(sessionRefId);
}

StreamPackerElement* StreamPacker_Network::GetVoiceElement(S32 sessionRefId) const noexcept
{
    return mVoices.GetElement(sessionRefId);
}
} // namespace nimbral::sonvel
