/*
 * Gathers network traffic statistics per frame and per interval and posts them as events to a
 * chosen handler. The Post methods pack what the packet writing code reports into StatsReport
 * records, which pass the filter and drive the state object. A completed FrameStats is handed to
 * OnFrameCompleted, which adds it to the running interval and then posts or frees it. OnUpdate
 * closes an interval that has run long enough, averages its values and posts it. OnInit has to
 * create the interval record before anything can be summed.
 */
#include "nimbral/services/StatsManager.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"

namespace nimbral::sonvel::stats
{
namespace
{
// Two addresses match when family, length and all raw bytes agree. The lengths are compared first
// so that the loop stays inside both arrays, for instance when one has 4 bytes and the other 16.
bool SameDestination(const IpAddress& a, const IpAddress& b) noexcept
{
    if (a.GetFamily() != b.GetFamily() || a.GetRawBytes().Count() != b.GetRawBytes().Count())
        return false;
    for (U32 i = 0; i < a.GetRawBytes().Count(); ++i)
        if (a.GetRawBytes()[i] != b.GetRawBytes()[i])
            return false;
    return true;
}

// Finds the entry that the given test calls the same, or appends a copy with a count of 1. The
// flag tells the caller which happened: an appended copy already holds its sizes and must not be
// added to again. When the append fails the flag is false and the result null, so callers have to
// test the pointer as well. The pointer goes into the list and may dangle after another append to
// it.
template <class T, class Same>
T* FindOrAppend(Vorn::Vector<T>& list, const T& entry, Same same, bool& appended) noexcept
{
    for (T& present : list)
        if (same(present, entry))
        {
            appended = false;
            return &present;
        }
    appended = list.PushBack(entry);
    if (!appended)
        return nullptr;
    list.Back().count = 1;
    return &list.Back();
}

// Adds the parts of one stream packet to the matching packet of the interval. Start positions are
// summed like sizes, so they are totals to be read together with the count: starts of 40 and 60
// give 100. A part that is empty and has size 0 leaves both its sums and its count alone.
void MergeParts(PacketStats& into, const PacketStats& packet) noexcept
{
    bool appended = false;
    if (!packet.peerChannel.messages.IsEmpty() || packet.peerChannel.size != 0)
    {
        into.peerChannel.start += packet.peerChannel.start;
        into.peerChannel.size += packet.peerChannel.size;
        ++into.peerChannel.count;
        for (const PeerChannelMessageStats& message : packet.peerChannel.messages)
        {
            // Messages are the same when values 0 and 2 agree; a difference in the other values
            // does not split them into separate entries.
            auto* found = FindOrAppend(
                into.peerChannel.messages, message,
                [](const auto& a, const auto& b)
                { return a.values[0] == b.values[0] && a.values[2] == b.values[2]; },
                appended);
            if (found && !appended)
            {
                found->start += message.start;
                found->size += message.size;
                ++found->count;
            }
        }
    }
    if (!packet.objectStream.objects.IsEmpty() || packet.objectStream.size != 0)
    {
        into.objectStream.start += packet.objectStream.start;
        into.objectStream.size += packet.objectStream.size;
        ++into.objectStream.count;
        for (const ObjectStats& object : packet.objectStream.objects)
        {
            auto* found = FindOrAppend(
                into.objectStream.objects, object,
                [](const auto& a, const auto& b) { return a.name == b.name; }, appended);
            // A newly appended object was copied with its mementos and messages, so going on would
            // count them twice. Past this point the flag is free for reuse by the inner searches.
            if (!found || appended)
                continue;
            found->start += object.start;
            found->size += object.size;
            ++found->count;
            for (const MementoStats& memento : object.mementos)
            {
                // Mementos are matched by value 0 within this one object, so equal values under
                // two objects stay apart.
                auto* entry = FindOrAppend(
                    found->mementos, memento,
                    [](const auto& a, const auto& b) { return a.values[0] == b.values[0]; }, appended);
                if (entry && !appended)
                {
                    entry->start += memento.start;
                    entry->size += memento.size;
                    ++entry->count;
                }
            }
            found->messageStream.start += object.messageStream.start;
            found->messageStream.size += object.messageStream.size;
            ++found->messageStream.count;
            for (const ObjectMessageStats& message : object.messageStream.messages)
            {
                // As with mementos, value 0 is the key, and the search is confined to this
                // object's own message list.
                auto* entry = FindOrAppend(
                    found->messageStream.messages, message,
                    [](const auto& a, const auto& b) { return a.values[0] == b.values[0]; }, appended);
                if (entry && !appended)
                {
                    entry->start += message.start;
                    entry->size += message.size;
                    ++entry->count;
                }
            }
        }
    }
    if (packet.voiceSize != 0)
    {
        into.voiceStart += packet.voiceStart;
        into.voiceSize += packet.voiceSize;
        ++into.voiceCount;
    }
}
} // namespace

// Falls back to the built-in clock when none is given. A clock passed in is kept by pointer and
// not freed here, so it has to outlive the manager.
StatsManager::StatsManager(CoreImpl* core, const MillisecondClock* clock) noexcept
    : mCore(core), mClock(clock ? clock : &mOwnClock)
{
}

StatsManager::~StatsManager()
{
    // Covers a manager that is destroyed without a teardown; OnTeardown sets the pointer to null,
    // so the record is not freed twice.
    DeleteObject(mInterval);
}

// Can be called again: the registered flag prevents a second registration and an existing interval
// record is kept. The result tells whether the interval record exists, not whether the
// registration succeeded.
EResult StatsManager::OnInit(ActorParam*, ActorResult*) noexcept
{
    if (mCore && !mRegistered)
        mRegistered = mCore->AddHandler(static_cast<Handler*>(this), __FILE__, __LINE__).HasSucceeded();
    if (!mInterval)
        mInterval = NewObject<FrameStats>();
    return mInterval ? EResult::Ok : EResult::Failed;
}

EResult StatsManager::OnShutdown() noexcept
{
    // The shutdown report goes straight to the state object, past the filter, so it arrives even
    // when all statistics are switched off.
    StatsReport report;
    report.kind = StatsEventKind::Shutdown;
    mState.Handle(report);
    return EResult::Ok;
}

EResult StatsManager::OnTeardown() noexcept
{
    if (mCore && mRegistered)
        mCore->RemoveHandler(static_cast<Handler*>(this));
    mRegistered = false;
    DeleteObject(mInterval);
    // The null pointer makes later frames and updates skip the interval work and lets OnInit
    // create a new record.
    mInterval = nullptr;
    return EResult::Ok;
}

// Takes the settings events and answers NotImplemented for any other. The handler, interval and
// detail settings hold at once, while the filter waits for the next OnUpdate.
EResult StatsManager::NetInvoke(Event& event) noexcept
{
    if (IsA<inEvent::SetStatsHandler>(event))
        mHandler = static_cast<inEvent::SetStatsHandler&>(event).handlerRefId;
    else if (IsA<inEvent::SetInterval>(event))
    {
        mIntervalLength = static_cast<inEvent::SetInterval&>(event).interval;
        // Starting the time afresh keeps the time that passed before this setting from counting
        // towards the new interval. A length of 0 turns interval statistics off.
        mIntervalStart = Now();
    }
    else if (IsA<inEvent::EnableDetailedStats>(event))
        mDetailed = static_cast<inEvent::EnableDetailedStats&>(event).enable;
    else if (IsA<inEvent::SetFilter>(event))
        mRequestedFilter = static_cast<inEvent::SetFilter&>(event).filter;
    else
        return EResult::NotImplemented;
    return EResult::Ok;
}

// Closes the running interval once it has lasted longer than the set length, then puts the
// requested filter into force. Because the filter is taken over last, an update that first sees a
// nonzero filter does not yet close an interval.
EResult StatsManager::OnUpdate(U32) noexcept
{
    if (mIntervalLength != 0 && mActiveFilter != 0 && mInterval)
    {
        const U32 elapsed = Now() - mIntervalStart;
        // The length must be exceeded, not just reached: with 1000 set, an elapsed 1000 goes on,
        // while 1016 closes the interval and is stored as its real duration.
        if (elapsed > mIntervalLength)
        {
            FrameStats* interval = mInterval;
            // The full record is detached and a new one put in its place first, since the old one
            // leaves with the event below.
            mInterval = NewObject<FrameStats>();
            interval->number = mIntervalCounter++;
            interval->duration = elapsed;
            // An interval without frames has a count of 0 and is posted undivided. For the others
            // these six values become averages per frame, while the total size and the packet
            // entries stay sums.
            if (interval->count != 0)
            {
                interval->valueA /= F32(interval->count);
                interval->valueB /= F32(interval->count);
                // The sum is held unsigned but may stand for a negative number, so it is divided
                // as signed: -6 over 3 frames gives -2, where unsigned division would give
                // 1431655763. The quotient is cut towards zero.
                interval->valueC = U32(S32(interval->valueC) / S32(interval->count));
                interval->valueD = U32(S32(interval->valueD) / S32(interval->count));
                interval->valueE = U32(S32(interval->valueE) / S32(interval->count));
                interval->valueF = U32(S32(interval->valueF) / S32(interval->count));
            }
            PostRecord(NewObject<outEvent::IntervalStatistic>(interval), mHandler);
            mIntervalStart = Now();
        }
    }
    mActiveFilter = mRequestedFilter;
    return EResult::Ok;
}

// Takes over the event on every path: it is destroyed here when there is no core, and otherwise
// given up to the core by clearing the caller-owned mark before the call. Callers must not touch
// it afterwards. A null event, as from a failed allocation, gives Failed.
EResult StatsManager::PostRecord(Event* event, S32 target) noexcept
{
    if (!event)
        return EResult::Failed;
    if (!mCore)
    {
        Event::Destroy(event);
        return EResult::Failed;
    }
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    return mCore->Invoke(event, target);
}

// Takes ownership of the frame, which is either freed here or passed on inside an event.
void StatsManager::OnFrameCompleted(FrameStats* frame) noexcept
{
    // The merge has to come first, because the frame is gone after either of the two ways out
    // below.
    if (mIntervalLength != 0 && mInterval)
        MergeInto(*mInterval, *frame);
    // Without a handler (-1) or with details switched off, the frame has served its purpose once
    // it is summed.
    if (mHandler == -1 || !mDetailed)
    {
        DeleteObject(frame);
        return;
    }
    PostRecord(NewObject<outEvent::DetailedStatistic>(frame), mHandler);
}

// Adds one frame to the interval. The values are plain sums here; the count of frames lets
// OnUpdate average them later.
void StatsManager::MergeInto(FrameStats& interval, const FrameStats& frame) noexcept
{
    interval.totalSize += frame.totalSize;
    interval.valueA += frame.valueA;
    interval.valueB += frame.valueB;
    interval.valueC += frame.valueC;
    interval.valueD += frame.valueD;
    interval.valueE += frame.valueE;
    interval.valueF += frame.valueF;
    ++interval.count;
    for (const PacketStats& packet : frame.packets)
    {
        PacketStats* found = nullptr;
        // A packet entry is identified by destination, kind, routed mark and begin together. Two
        // packets to one peer that differ in any of these keep separate entries.
        for (PacketStats& present : interval.packets)
            if (SameDestination(present.peer, packet.peer) && present.kind == packet.kind &&
                present.routed == packet.routed && present.begin == packet.begin)
            {
                found = &present;
                break;
            }
        if (found)
        {
            found->udpData += packet.udpData;
            found->udpHeader += packet.udpHeader;
            found->sonvelData += packet.sonvelData;
            found->sonvelHeader += packet.sonvelHeader;
            found->overhead += packet.overhead;
            ++found->count;
            // Other kinds of packet have their sizes summed above, but their parts are not merged.
            if (packet.kind == PACKET_STREAM)
                MergeParts(*found, packet);
            continue;
        }
        PacketStats copy = packet;
        // The number is the index the copy will get, replacing its number within the frame: the
        // third distinct packet gets 2. It has to be read before the append.
        copy.number = interval.packets.Count();
        copy.count = 1;
        interval.packets.PushBack(copy);
    }
}

// The common gate to the state object. A bit of 0 belongs to no filter group and lets the report
// through regardless of the filter.
void StatsManager::Report(U32 bit, const StatsReport& report) noexcept
{
    if (bit == 0 || IsEnabled(bit))
        mState.Handle(report);
}

namespace
{
// Fills in the kind and position; the other fields keep the defaults of StatsReport, and the
// callers set those their kind needs.
StatsReport Make(StatsEventKind kind, U32 position = 0) noexcept
{
    StatsReport report;
    report.kind = kind;
    report.position = position;
    return report;
}
} // namespace

void StatsManager::PostFrameBegin() noexcept
{
    Report(STATS_FRAME, Make(StatsEventKind::FrameBegin));
}

void StatsManager::PostFrameEnd(F32 a, F32 b, S32 c, S32 d, S32 e, S32 f) noexcept
{
    // Tested before the report is built, so a disabled group costs no more than this check. The
    // same is done in PostPacketBegin.
    if (!IsEnabled(STATS_FRAME))
        return;
    StatsReport report = Make(StatsEventKind::FrameEnd);
    report.floats[0] = a;
    report.floats[1] = b;
    report.values[0] = c;
    report.values[1] = d;
    report.values[2] = e;
    report.values[3] = f;
    mState.Handle(report);
}

void StatsManager::PostPacketBegin(S32 peer, S32 kind, U32 position, U8 flag) noexcept
{
    if (!IsEnabled(STATS_PACKET))
        return;
    StatsReport report = Make(StatsEventKind::PacketBegin, position);
    report.peer = peer;
    report.packetKind = kind;
    report.flag = flag;
    mState.Handle(report);
}

void StatsManager::PostPacketEnd(U32 position) noexcept
{
    Report(STATS_PACKET, Make(StatsEventKind::PacketEnd, position));
}

void StatsManager::PostPacketCancel() noexcept
{
    Report(STATS_PACKET, Make(StatsEventKind::PacketCancel));
}

void StatsManager::PostPacketOverhead(U32 bits) noexcept
{
    StatsReport report = Make(StatsEventKind::PacketOverhead);
    report.first = bits;
    Report(STATS_PACKET, report);
}

void StatsManager::PostPacketRouted() noexcept
{
    Report(STATS_PACKET, Make(StatsEventKind::PacketRouted));
}

void StatsManager::PostPacketSent(U32 udpHeaderBits, U32 udpDataBits, const IpAddress& destination) noexcept
{
    StatsReport report = Make(StatsEventKind::PacketSent);
    report.first = udpHeaderBits;
    report.second = udpDataBits;
    // The report points at the caller's address and does not copy it, so the address must stay
    // valid until Report returns.
    report.destination = &destination;
    Report(STATS_PACKET, report);
}

void StatsManager::PostPeerChannelBegin(U32 position) noexcept
{
    Report(STATS_PEER_CHANNEL, Make(StatsEventKind::PeerChannelBegin, position));
}

void StatsManager::PostPeerChannelEnd(U32 position) noexcept
{
    Report(STATS_PEER_CHANNEL, Make(StatsEventKind::PeerChannelEnd, position));
}

void StatsManager::PostPeerChannelCancel() noexcept
{
    Report(STATS_PEER_CHANNEL, Make(StatsEventKind::PeerChannelCancel));
}

// The array reference fixes the length at compile time: passing anything but six values does not
// compile, so the loop cannot run past the caller's array.
void StatsManager::PostPeerChannelMessage(U32 first, U32 second, const S32 (&values)[6]) noexcept
{
    StatsReport report = Make(StatsEventKind::PeerChannelMessage);
    report.first = first;
    report.second = second;
    for (U32 i = 0; i < 6; ++i)
        report.values[i] = values[i];
    Report(STATS_PEER_CHANNEL_MESSAGE, report);
}

void StatsManager::PostObjectStreamBegin(U32 position) noexcept
{
    Report(STATS_OBJECT_STREAM, Make(StatsEventKind::ObjectStreamBegin, position));
}

void StatsManager::PostObjectStreamEnd(U32 position) noexcept
{
    Report(STATS_OBJECT_STREAM, Make(StatsEventKind::ObjectStreamEnd, position));
}

void StatsManager::PostObjectStreamCancel() noexcept
{
    Report(STATS_OBJECT_STREAM, Make(StatsEventKind::ObjectStreamCancel));
}

void StatsManager::PostObjectBegin(const char* name, const NameId& typeName) noexcept
{
    StatsReport report = Make(StatsEventKind::ObjectBegin);
    // The name is passed on as a pointer, so the text must live at least as long as this call.
    report.text = name;
    report.typeName = typeName;
    Report(STATS_OBJECT, report);
}

void StatsManager::PostObjectEnd(U32 first, U32 second) noexcept
{
    StatsReport report = Make(StatsEventKind::ObjectEnd);
    report.first = first;
    report.second = second;
    Report(STATS_OBJECT, report);
}

void StatsManager::PostObjectCancel() noexcept
{
    Report(STATS_OBJECT, Make(StatsEventKind::ObjectCancel));
}

// Carries four values and a borrowed name; the values from index 4 on keep their defaults.
// MergeParts later tells mementos apart by value 0.
void StatsManager::PostMemento(U32 first, U32 second, const S32 (&values)[4], const char* name) noexcept
{
    StatsReport report = Make(StatsEventKind::Memento);
    report.first = first;
    report.second = second;
    for (U32 i = 0; i < 4; ++i)
        report.values[i] = values[i];
    report.text = name;
    Report(STATS_MEMENTO, report);
}

void StatsManager::PostObjectMessageStreamBegin(U32 position) noexcept
{
    Report(STATS_OBJECT_MESSAGE_STREAM, Make(StatsEventKind::ObjectMessageStreamBegin, position));
}

void StatsManager::PostObjectMessageStreamEnd(U32 position) noexcept
{
    Report(STATS_OBJECT_MESSAGE_STREAM, Make(StatsEventKind::ObjectMessageStreamEnd, position));
}

void StatsManager::PostObjectMessageStreamCancel() noexcept
{
    Report(STATS_OBJECT_MESSAGE_STREAM, Make(StatsEventKind::ObjectMessageStreamCancel));
}

// Value 0 is the key under which MergeParts joins messages of one object, so it has to identify
// the sort of message.
void StatsManager::PostMessage(U32 first, U32 second, const S32 (&values)[4]) noexcept
{
    StatsReport report = Make(StatsEventKind::Message);
    report.first = first;
    report.second = second;
    for (U32 i = 0; i < 4; ++i)
        report.values[i] = values[i];
    Report(STATS_MESSAGE, report);
}

void StatsManager::PostVoiceChatBegin(U32 position) noexcept
{
    Report(STATS_VOICE, Make(StatsEventKind::VoiceChatBegin, position));
}

void StatsManager::PostVoiceChatEnd(U32 position) noexcept
{
    Report(STATS_VOICE, Make(StatsEventKind::VoiceChatEnd, position));
}

// Reported with bit 0, as is its end, so the pair reaches the state object whatever filter is set.
void StatsManager::PostGiveMasterRoleBegin() noexcept
{
    Report(0, Make(StatsEventKind::GiveMasterRoleBegin));
}

void StatsManager::PostGiveMasterRoleEnd() noexcept
{
    Report(0, Make(StatsEventKind::GiveMasterRoleEnd));
}

// Brackets the writing of a player packet: the begin is reported here and the end by the
// destructor, on whichever way the scope is left. The stream is held by reference and must outlive
// the scope. Without a manager both do nothing.
PlayerPacketStatsScope::PlayerPacketStatsScope(StatsManager* stats, const BitStream& stream) noexcept
    : mStats(stats), mStream(stream)
{
    // No peer is named (-1), and the position is where the stream stands before the packet is
    // written.
    if (mStats)
        mStats->PostPacketBegin(-1, PACKET_PLAYER, mStream.GetWritePosition(), 1);
}

PlayerPacketStatsScope::~PlayerPacketStatsScope()
{
    if (mStats)
        mStats->PostPacketEnd(mStream.GetWritePosition());
}
} // namespace nimbral::sonvel::stats
