/*
 * Turns a flat run of reports into nested records, with mState marking the place in the nesting
 * that the next report is read against. Peer channel, object stream, object and message stream
 * parts are each built in a member of their own and copied into their parent on the End report, so
 * a cancelled part leaves nothing in it. Packets finished outside a frame gather in mLoosePackets
 * and become the first packets of the next frame. At FrameEnd the frame is totalled and passed to
 * the StatsManager, which holds it from then on.
 */
#include "nimbral/services/BandwidthStatsState.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/services/StatsManager.hpp"

namespace nimbral::sonvel::stats
{
BandwidthStatsState::~BandwidthStatsState()
{
    // A frame still held here was not handed to the owner, so it has to be released with this
    // object.
    FreeFrame();
}

void BandwidthStatsState::FreeFrame() noexcept
{
    DeleteObject(mFrame);
    // Cleared so that a later FrameBegin, Shutdown or the destructor does not delete the same
    // record again.
    mFrame = nullptr;
}

void BandwidthStatsState::BeginPacket(const StatsReport& report) noexcept
{
    // Starts from a fresh record because later reports touch single fields: overhead is added up
    // and routed is only ever set, so old values would leak into this packet.
    mPacket = PacketStats();
    // The number is taken at the beginning, so a cancelled packet uses one up: if packet 2 is
    // cancelled, the frame lists 1 and then 3.
    mPacket.number = ++mPacketCounter;
    mPacket.kind = U32(report.packetKind);
    mPacket.peerHandle = report.peer;
    mPacket.sonvelHeader = report.position;
    mPacket.begin = report.flag;
}

void BandwidthStatsState::EndPacket(const StatsReport& report, Vorn::Vector<PacketStats>& into) noexcept
{
    // sonvelHeader holds the position at PacketBegin, so a packet begun at bit 64 and ended at bit
    // 1064 has 1000 bits of data.
    mPacket.sonvelData = report.position - mPacket.sonvelHeader;
    into.PushBack(mPacket);
}

void BandwidthStatsState::Handle(const StatsReport& report) noexcept
{
    using K = StatsEventKind;
    const K kind = report.kind;
    switch (mState)
    {
        case Initial:
            if (kind == K::FrameBegin)
            {
                FreeFrame();
                mFrame = NewObject<FrameStats>();
                // Without memory the state stays Initial and the loose packets are kept; this
                // frame's packets then join them and wait for the next frame.
                if (!mFrame)
                    return;
                mFrame->number = ++mFrameCounter;
                // Copied before the list is emptied; left in place, the same packets would be
                // counted again in the following frame.
                mFrame->packets = mLoosePackets;
                mLoosePackets.FreeStorage();
                mState = Frame;
            }
            else if (kind == K::PacketBegin)
            {
                BeginPacket(report);
                mState = NoFramePacket;
            }
            else if (kind == K::GiveMasterRoleBegin)
                mState = GiveMasterRoleInitial;
            else if (kind == K::Shutdown)
                FreeFrame();
            return;
        case Frame:
            if (kind == K::FrameEnd)
            {
                // The sum runs at the end of the frame because the UDP sizes arrive by PacketSent,
                // after each packet has begun. Packets taken over from mLoosePackets count too.
                U32 total = 0;
                for (const PacketStats& packet : mFrame->packets)
                    total += packet.udpHeader + packet.udpData;
                mFrame->totalSize = total;
                mFrame->valueA = report.floats[0];
                mFrame->valueB = report.floats[1];
                mFrame->valueC = U32(report.values[0]);
                mFrame->valueD = U32(report.values[1]);
                mFrame->valueE = U32(report.values[2]);
                mFrame->valueF = U32(report.values[3]);
                // The pointer and state are reset before the call, so the object is already back
                // in Initial, without a frame, while the owner handles the record.
                FrameStats* done = mFrame;
                mFrame = nullptr;
                mState = Initial;
                mOwner.OnFrameCompleted(done);
            }
            else if (kind == K::PacketBegin)
            {
                BeginPacket(report);
                mState = Packet;
            }
            else if (kind == K::GiveMasterRoleBegin)
                mState = GiveMasterRoleFrame;
            else if (kind == K::Shutdown)
            {
                // Drops the unfinished frame with the packets gathered in it; the owner is not
                // told, and the frame number stays used.
                FreeFrame();
                mState = Initial;
            }
            return;
        case Packet:
        case NoFramePacket:
            if (kind == K::PacketEnd)
            {
                // Packet is entered from an open frame, so mFrame is set in that case. The target
                // list has to be chosen before the next line changes mState.
                EndPacket(report, mState == Packet ? mFrame->packets : mLoosePackets);
                mState = mState == Packet ? Frame : Initial;
            }
            else if (kind == K::PacketSent)
            {
                mPacket.udpData = report.second;
                mPacket.udpHeader = report.first;
                // The address is optional; without one the packet keeps the default peer from its
                // fresh record.
                if (report.destination)
                    mPacket.peer = *report.destination;
            }
            else if (kind == K::PacketRouted)
                mPacket.routed = 1;
            else if (mState == NoFramePacket)
                return;
            else if (kind == K::PacketCancel)
                mState = Frame;
            else if (kind == K::PacketOverhead)
                mPacket.overhead += report.first;
            else if (kind == K::PeerChannelBegin)
            {
                // A packet outside a frame does not get this far: the NoFramePacket test above
                // drops all reports but end, sent and routed.
                mPeerChannel = PeerChannelStats();
                mPeerChannel.start = report.position;
                mState = PeerChannel;
            }
            else if (kind == K::ObjectStreamBegin)
            {
                mObjectStream = ObjectStreamStats();
                mObjectStream.start = report.position;
                mState = ObjectStream;
            }
            else if (kind == K::VoiceChatBegin)
            {
                // Voice data has no record of its own and is written straight into the packet; the
                // size stays 0 until VoiceChatEnd.
                mPacket.voiceStart = report.position;
                mPacket.voiceSize = 0;
                mPacket.voiceCount = 0;
                mState = VoiceChat;
            }
            return;
        case PeerChannel:
            if (kind == K::PeerChannelEnd)
            {
                mPeerChannel.size = report.position - mPeerChannel.start;
                // Assigned, not appended: a second channel part in the same packet replaces the
                // first.
                mPacket.peerChannel = mPeerChannel;
                mState = Packet;
            }
            else if (kind == K::PeerChannelCancel)
                mState = Packet;
            else if (kind == K::PeerChannelMessage)
            {
                PeerChannelMessageStats entry;
                entry.start = report.first;
                // For a message, first and second are its start and end, so 300 and 420 give a
                // size of 120.
                entry.size = report.second - report.first;
                for (U32 i = 0; i < 6; ++i)
                    entry.values[i] = report.values[i];
                mPeerChannel.messages.PushBack(entry);
            }
            return;
        case ObjectStream:
            if (kind == K::ObjectStreamEnd)
            {
                mObjectStream.size = report.position - mObjectStream.start;
                mPacket.objectStream = mObjectStream;
                mState = Packet;
            }
            else if (kind == K::ObjectStreamCancel)
                mState = Packet;
            else if (kind == K::ObjectBegin)
            {
                mObject = ObjectStats();
                // A report without text gives an empty name, so the string is not built from a
                // null pointer.
                mObject.name = Vorn::String(report.text ? report.text : "");
                mObject.typeName = report.typeName;
                mState = Object;
            }
            return;
        case Object:
            if (kind == K::ObjectEnd)
            {
                // An object's range comes whole from its end report, unlike the streams, which
                // remember a position at their beginning.
                mObject.start = report.first;
                mObject.size = report.second - report.first;
                // The object joins the stream here with its mementos and message stream. After
                // ObjectCancel they stay in mObject until the next ObjectBegin resets it.
                mObjectStream.objects.PushBack(mObject);
                mState = ObjectStream;
            }
            else if (kind == K::ObjectCancel)
                mState = ObjectStream;
            else if (kind == K::Memento)
            {
                MementoStats entry;
                entry.start = report.first;
                entry.size = report.second - report.first;
                // A report carries six values; mementos and object messages use the first four.
                for (U32 i = 0; i < 4; ++i)
                    entry.values[i] = report.values[i];
                entry.text = Vorn::String(report.text ? report.text : "");
                mObject.mementos.PushBack(entry);
            }
            else if (kind == K::ObjectMessageStreamBegin)
            {
                mMessageStream = ObjectMessageStreamStats();
                mMessageStream.start = report.position;
                mState = ObjectMessageStream;
            }
            return;
        case ObjectMessageStream:
            if (kind == K::ObjectMessageStreamEnd)
            {
                mMessageStream.size = report.position - mMessageStream.start;
                mObject.messageStream = mMessageStream;
                mState = Object;
            }
            else if (kind == K::ObjectMessageStreamCancel)
                mState = Object;
            else if (kind == K::Message)
            {
                ObjectMessageStats entry;
                entry.start = report.first;
                entry.size = report.second - report.first;
                for (U32 i = 0; i < 4; ++i)
                    entry.values[i] = report.values[i];
                mMessageStream.messages.PushBack(entry);
            }
            return;
        case VoiceChat:
            if (kind == K::VoiceChatEnd)
            {
                mPacket.voiceSize = report.position - mPacket.voiceStart;
                mState = Packet;
            }
            return;
        // The handover has two states so that its end report leads back to where it began, outside
        // or inside a frame, with no return state to store.
        case GiveMasterRoleInitial:
            if (kind == K::GiveMasterRoleEnd)
                mState = Initial;
            return;
        case GiveMasterRoleFrame:
            if (kind == K::GiveMasterRoleEnd)
                mState = Frame;
            return;
    }
}
} // namespace nimbral::sonvel::stats
