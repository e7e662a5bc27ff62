// nimbral_peer: one engine on one address, driven by commands on standard input, for tests that
// run peers in separate processes. It prints one line per thing that happens, flushed at once:
//
//   ready <address>:<port> <guid>          once the engine has started (the first line)
//   result <class> <code> <cookie> <srefid>  a result event that reached the program
//   event <class> <srefid> <peer id> <host peer id> <reason>   any other event
//   log <text>                             a line of the engine's log
//   info <srefid> <host peer id> <local peer id> | info <srefid> none
//   event <group notice class> <srefid> <peer id> -1 <reason> req=<request id> [player=<GUID hex>]
//   reach <code> | sent <code> | error <text> | bye
//
// Commands, one a line: "create <name> <session id hex>", "info <srefid>", "reach <address>:<port>
// <guid>", "sendjoin <address>:<port> <guid> <session id hex> <joiner srefid>" (a join request
// for that session id, sent once the connection is up), "requestticket <address>:<port> <guid>
// <session id hex>" (the home session asks that host for a ticket to the session; the ticket that
// comes back is kept), "acceptticket <srefid> <address>:<port> <guid>" (accepts that host's ticket
// request), "join" (joins with the kept ticket), "acceptjoin <srefid> <peer id>", "addplayer <n>" (a
// local player of GUID A0 <n>), "move <srefid> <address>:<port> <guid> <session id hex> [confirm]"
// (the session's group follows this peer into that host's session), "acceptgroup <srefid> <request
// id>" (admits a group's JoinRequest; "refusegroup <srefid> <request id> <reason>" refuses it),
// "follow <word>" (accepts a FollowHost notice by its first
// word), "confirmticket <srefid> <session id hex>" (uses a ticket the move let the game see first;
// these notices print " a=<first word> req=<request id>" after the reason), "leave|secede|
// dissolve <srefid>" (the reason is the command's name), "kick <srefid> <peer id>", "transfer
// <srefid> <peer id>" (hands the host role to that peer; -1 lets the election choose), "forge
// <address>:<port> <guid> <srefid> peergone|dissolve|joinaccept|table <peer id>" (a session message
// of that kind to the peer's session <srefid> on the connection made under the kept ticket's key,
// every peer id in it the one given), "attach|detach <srefid>" (the program's handler takes the
// messages of the test channel "Test.Channel", or stops), "send <srefid> <peer id> ordered|unreliable
// <count> <first index> <seed>" and "send <srefid> all broadcast <count> <first index> <seed>"
// (count test messages, indexes from the first on, of 1 to 2500 bytes, 1 to 250 for unreliable
// ones, their lengths drawn from the seed; "sent <n>" tells how many the engine took), and "quit";
// "forgechannel <srefid> <peer id> size|index|far|endless" (the session's next section to the peer
// is forged so, see ForgingChannel); each message that arrives prints "channel <srefid> <sender>
// <entry> <index> <bytes> whole|broken". The game's side of a host migration answers by itself
// (candidacy accepted, election acknowledged, restart), and players that other peers add are
// admitted into the sessions it hosts. The end of the input quits too. Sessions are made under key 0. Each
// session gets quiet stream elements (they send nothing), so the stream side answers the sessions as in a
// game. Arguments: --address <ip> (required), --guid <byte> (default: the address's last number),
// --log-level <0-4> (default 3), --silence-ms <ms> (how long a connected peer may stay silent
// before it is given up; default the engine's) and --death-row-ms <ms> (how long a gone peer's
// record is kept; default the engine's), --migration-ms <ms> and --rejoin-ms <ms> (a host migration's
// deadline and the time between rejoin requests; default the engine's) and --emulate <seed> (the network
// emulator in front of the socket, seeded so: 10% of sent datagrams dropped, 10% held back 10-50 ms and so
// reordered, 5% sent twice) and --traversal <ip>:<port> (a punch client logs in to that traversal server and
// peers are found through NAT traversal; the "ready" line's guid is then followed by "/" and the
// local punch GUID, the form a peer's guid takes in the commands too), and --groups 1 (group mode:
// the g... commands of GroupCommand), --lan <port> (LAN discovery in loopback mode: requests go to
// 127.0.0.1 at that matchmaking port, the discovery port is any free one) and --application <hex id>
// (the application id LAN requests and replies carry; default 0102030405060708). "discover <request
// id>" searches the LAN; each session found prints "discovered req=<request id> key=<session id hex>
// name=<name> host=<address>:<port> <guid>".
#include "nimbral/core/Core.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_Main.hpp"
#include "nimbral/packer/PeerChannelManager_Main.hpp"
#include "nimbral/product/ProductSonvelImpl_Main.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/protocol/SessionPeerMessages.hpp"
#include "nimbral/protocol/SessionTableMessage.hpp"
#include "nimbral/punch/Client.hpp"
#include "nimbral/punch/ProductPunchClientImpl_Main.hpp"
#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/services/LanManager_Network.hpp"
#include "nimbral/session/PeerManagerSessionLink.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/sonvel/events/LatencyEvent.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/testing/ChannelTestMessage.hpp"
#include "nimbral/testing/PeerProgramLines.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"
#include "nimbral/transport/PeerProxy.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace nimbral;
using namespace nimbral::sonvel;
using Testing::Hex;
using Testing::OneLine;
using Testing::ParseAddress;
using Testing::ParseHex;
using Testing::ParsePeer;
using Testing::PrintLine;

// The routing key both sides of a "reach" use.
constexpr U64 PROGRAM_KEY = 0x5E55100u;

// The test channel and its entries.
const NameId kChannel("Test.Channel");
const NameId kOrdered("Test.Ordered");
const NameId kUnreliable("Test.Unreliable");
const NameId kBroadcast("Test.Broadcast");

const char* EntryName(const NameId& entry)
{
    return entry == kOrdered      ? "ordered"
           : entry == kUnreliable ? "unreliable"
           : entry == kBroadcast  ? "broadcast"
                                  : "?";
}

// A session's peer channels that can write a forged section once to a peer in place of its
// queued records: "size" (a record of 4000 bits), "index" (an entry index past the channel's),
// "far" (an ordering number 2000 ahead) or "endless" (2100 fragments of which none is the last).
class ForgingChannel : public PeerChannelManager_Main
{
public:
    using PeerChannelManager_Main::PeerChannelManager_Main;

    void Forge(const std::string& what, S32 peer)
    {
        kind = what;
        target = peer;
        remaining = what == "endless" ? 2100 : 1;
        const CTransmissionHistoryMessage* stream = GetCommon().GetStream(peer);
        next = stream ? stream->GetSequenceCounter() : 1;
    }
    bool SerializeContent(const PackContext& context, BitStream& writer) noexcept override
    {
        if (kind.empty() || context.sessionPeerId != target)
            return PeerChannelManager_Main::SerializeContent(context, writer);
        using Common = PeerChannelManager_Common;
        Common& common = GetCommon();
        const U32 channel = U32(common.FindSlot(kChannel.GetId()));
        const U32 entry = U32(common.FindEntry(channel, kOrdered.GetId()));
        const U32 channelWidth = common.GetChannelIndexWidth();
        const U32 entryWidth = common.GetSlot(channel).entryIndexWidth;
        const U32 start = writer.GetWritePosition();
        U32 count = 0;
        Common::WriteField(writer, 0, 9);
        const U32 recordBits = kind == "endless" ? 2200 : 100;
        while (remaining > 0 && count < Common::MAX_RECORDS &&
               writer.GetWritePosition() - start + recordBits < context.budgetBits)
        {
            Common::WriteField(writer, channel, channelWidth);
            if (kind == "index")
                Common::WriteField(writer, (1u << entryWidth) - 1, entryWidth);
            else
            {
                Common::WriteField(writer, entry, entryWidth);
                writer.WriteBit(kind == "endless");
                Common::WriteCompressedU16(writer, U16(kind == "far" ? next + 2000 : next));
                writer.WriteCompressedU32(kind == "size" ? 4000 : kind == "endless" ? 2048 : 0);
                writer.WriteBit(kind != "endless");
                if (kind == "endless")
                    for (U32 i = 0; i < 2048 / 32; ++i)
                        writer.WriteU32(0);
            }
            ++next;
            ++count;
            --remaining;
        }
        const U32 end = writer.GetWritePosition();
        writer.SetWritePosition(start);
        if (count == 0)
            return true;
        Common::WriteField(writer, count, 9);
        writer.SetWritePosition(end);
        if (remaining == 0)
            kind.clear();
        return remaining > 0;
    }

private:
    std::string kind;
    S32 target = -1;
    U32 remaining = 0;
    U16 next = 1;
};

// The program's peer channels: forging ones over the registry, and quiet other elements.
class ProgramChannels : public PeerChannelElementFactory
{
public:
    ProgramChannels(const ObjectTypeRegistry_Common& registry, StreamElementFactory* others) noexcept
        : PeerChannelElementFactory(registry, 32, others), mRegistry(registry)
    {
    }
    StreamPackerElement* CreateElement(StreamElementKind kind, S32 sessionRefId, bool mesh) noexcept override
    {
        if (kind != StreamElementKind::MainPeerChannel)
            return PeerChannelElementFactory::CreateElement(kind, sessionRefId, mesh);
        auto* channel = NewObject<ForgingChannel>(sessionRefId, &mRegistry.GetPeerChannelTypes(), 32u,
                                                  ObjectFactory::GetCurrent(), core, core);
        if (channel && U32(sessionRefId) < 128)
            sessions[sessionRefId] = channel;
        return channel;
    }
    void DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept override
    {
        if (kind != StreamElementKind::MainPeerChannel)
            return PeerChannelElementFactory::DestroyElement(kind, element);
        for (ForgingChannel*& held : sessions)
            if (held == element)
                held = nullptr;
        DeleteObject(static_cast<ForgingChannel*>(element));
    }

    CoreImpl* core = nullptr;
    ForgingChannel* sessions[128] = {};

private:
    const ObjectTypeRegistry_Common& mRegistry;
};
ProgramChannels* gChannels = nullptr;

// Log lines go to standard error until the "ready" line has been printed.
bool gReady = false;
// The last ticket a ticket request brought.
CopyableContainer<SessionTicket> gTicket;

void PrintLog(const LogRecord& record, void*)
{
    if (gReady)
        PrintLine("log " + OneLine(record.text.CStr()));
    else
        std::fprintf(stderr, "%s\n", record.text.CStr());
}

// The test objects, over the plain descriptor, in one group: a type without entries, and one with
// a pulled memento of four numbers and an ordered broadcast and unicast of test messages.
const NameId kThing("Test.Thing");
const NameId kStatefulThing("Test.StatefulThing");
const NameId kThings("Test.Things");
const NameId kThingState("Test.ThingState");
const NameId kThingBroadcast("Test.ThingBroadcast");
const NameId kThingUnicast("Test.ThingUnicast");

class ThingState : public DataContainerOf<ThingState>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ThingState, "test::ThingState", DataContainer)
    static constexpr U32 COUNT = 4;
    auto Members() noexcept { return std::tie(values[0], values[1], values[2], values[3]); }
    UInt32Member values[COUNT] = {UInt32Member(this), UInt32Member(this), UInt32Member(this),
                                  UInt32Member(this)};
};

// The state each master of this program shows its memento, by object reference id.
std::map<S32, std::array<U32, ThingState::COUNT>> gStates;

// The master settings a creation asked for, by its request value, until its answer comes.
std::map<U64, std::string> gMasterKinds;
// The descriptors of the creations asked for (a request names its descriptor until it is served).
std::deque<ObjectDescriptor> gDescriptors;

std::string GuidText(const ByteVectorMember& guid)
{
    return Hex(guid.GetData(), guid.GetCount());
}

// The engine's object requests go to the engine's entry, their answers to the handler.
void PostObjectRequest(Event& request, S32 handler)
{
    if (Engine* engine = GetEngineInstance())
        engine->Post(request, handler, 0);
}

// A made master is replicated to every session peer, its master role can be given and acquired,
// and a gone master is replaced automatically ("auto"), or not at all ("disable"); either role is
// then activated.
void OnObjectCreated(const object::resultEvent::Create& answer, S32 handler)
{
    const DataContainer* data = answer.descriptor.Get();
    const auto* descriptor =
        data && IsA<ObjectDescriptor>(*data) ? static_cast<const ObjectDescriptor*>(data) : nullptr;
    std::ostringstream line;
    line << "ocreated " << answer.GetResult().GetCode() << " " << answer.sessionRefId << " "
         << answer.objectRefId << " " << (answer.role == 0 ? "master" : "replica") << " "
         << (descriptor ? GuidText(descriptor->GetGuid()) : std::string("-"));
    PrintLine(line.str());
    const auto kind = gMasterKinds.find(answer.GetCookie());
    std::string replace = "auto";
    if (kind != gMasterKinds.end())
    {
        replace = kind->second;
        gMasterKinds.erase(kind);
    }
    if (answer.GetResult().GetCode() <= 0)
        return;
    if (answer.role == 0)
    {
        object::inEvent::SetReplicationMode replication;
        replication.objectRefId = answer.objectRefId;
        replication.mode.mode = ReplicationMode::EverySessionPeerMode();
        replication.mode.peer = -1;
        PostObjectRequest(replication, handler);
        object::inEvent::SetMigrationMode migration;
        migration.objectRefId = answer.objectRefId;
        migration.mode.SetGiveMasterRole(MigrationSettings::Active(), true);
        migration.mode.SetAcquireMasterRole(MigrationSettings::Active());
        migration.mode.SetReplaceGoneMaster(replace == "disable" ? MigrationSettings::Disable()
                                                                 : MigrationSettings::Active(),
                                            replace != "disable");
        PostObjectRequest(migration, handler);
    }
    object::inEvent::Activate activate;
    activate.objectRefId = answer.objectRefId;
    PostObjectRequest(activate, handler);
}

// The short name of an event class: what follows its last "::".
std::string ShortName(const Event& event)
{
    const std::string name = event.GetType().GetName();
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The object lines: "ocreated", "discovered <srefid> <guid> <master peer>" (a replica is asked for
// at once), "ogone <srefid> <object>", "oread <object> <value 0> .. <value 3> <touched>" (a replica's
// memento as delivered, touched one digit a member, 1 for touched), "omessage broadcast|unicast
// <object> <sender> <index> <bytes> whole|broken" (a master's message that reached a replica),
// "oevent <class> <object> <peer>" and "latency <tag> <answering session peer id>" (an answered
// probe); false for other events. A master's memento is sampled from its "oset" values.
bool PrintObjectEvent(Event& event, S32 handler)
{
    // "camera <result> <srefid> <simulation id>": the answer to "ocamera".
    if (IsA<simulation::resultEvent::CreateCamera>(event))
    {
        const auto& answer = static_cast<const simulation::resultEvent::CreateCamera&>(event);
        PrintLine("camera " + std::to_string(answer.GetResult().GetCode()) + " " +
                  std::to_string(answer.sessionRefId) + " " + std::to_string(answer.cameraRefId));
        return true;
    }
    if (IsA<object::resultEvent::Create>(event))
    {
        OnObjectCreated(static_cast<const object::resultEvent::Create&>(event), handler);
        return true;
    }
    if (IsA<objectObserver::outEvent::Discovered>(event))
    {
        const auto& found = static_cast<const objectObserver::outEvent::Discovered&>(event);
        PrintLine("discovered " + std::to_string(found.sessionRefId) + " " +
                  GuidText(found.descriptor.GetGuid()) + " " + std::to_string(found.masterPeerId));
        gDescriptors.emplace_back();
        gDescriptors.back().AssignFrom(found.descriptor);
        object::inEvent::Create create;
        create.sessionRefId = found.sessionRefId;
        create.role = 1;
        create.container = &gDescriptors.back();
        create.handlerRefId = handler;
        PostObjectRequest(create, handler);
        return true;
    }
    if (IsA<objectObserver::outEvent::Gone>(event))
    {
        const auto& gone = static_cast<const objectObserver::outEvent::Gone&>(event);
        PrintLine("ogone " + std::to_string(gone.sessionRefId) + " " + std::to_string(gone.objectRefId));
        return true;
    }
    if (IsA<QOS::outEvent::LatencyEvent>(event))
    {
        const auto& report = static_cast<const QOS::outEvent::LatencyEvent&>(event);
        PrintLine("latency " + std::to_string(report.tag) + " " + std::to_string(report.peerSessionId));
        return true;
    }
    if (IsA<object::outFunc::WriteMemento>(event))
    {
        // The agent samples a master: the members whose value changed are touched.
        auto& write = static_cast<object::outFunc::WriteMemento&>(event);
        const auto state = gStates.find(write.objectRefId);
        if (state != gStates.end() && write.container && IsA<ThingState>(*write.container))
            for (U32 i = 0; i < ThingState::COUNT; ++i)
                static_cast<ThingState*>(write.container)->values[i].Set(state->second[i]);
        return true;
    }
    if (IsA<object::outEvent::ReadMemento>(event))
    {
        const auto& read = static_cast<const object::outEvent::ReadMemento&>(event);
        if (!read.container || !IsA<ThingState>(*read.container))
            return false;
        auto& state = const_cast<ThingState&>(static_cast<const ThingState&>(*read.container));
        std::ostringstream line;
        line << "oread " << read.objectRefId;
        std::string touched;
        for (UInt32Member& value : state.values)
        {
            line << " " << value.Get();
            touched += value.IsTouched() ? '1' : '0';
        }
        PrintLine(line.str() + " " + touched);
        return true;
    }
    if (IsA<object::outEvent::MasterBroadcast>(event) || IsA<object::outEvent::MasterUnicast>(event))
    {
        const bool broadcast = IsA<object::outEvent::MasterBroadcast>(event);
        const DataContainer* data =
            broadcast ? static_cast<const object::outEvent::MasterBroadcast&>(event).container
                      : static_cast<const object::outEvent::MasterUnicast&>(event).container;
        const auto* test = data && IsA<Testing::ChannelTestMessage>(*data)
                               ? static_cast<const Testing::ChannelTestMessage*>(data)
                               : nullptr;
        const auto& notice = static_cast<const object::outEvent::Event&>(event);
        std::ostringstream line;
        line << "omessage " << (broadcast ? "broadcast " : "unicast ") << notice.objectRefId << " "
             << notice.peer << " " << (test ? S64(test->index.Get()) : -1) << " "
             << (test ? test->payload.GetLength() : 0) << " "
             << (test && test->IsWhole() ? "whole" : "broken");
        PrintLine(line.str());
        return true;
    }
    if (IsA<object::outEvent::Scan>(event))
    {
        // "orecord <word> <object> <local peer> <master peer> <type> <guid> <group> <instance>
        // master|replica <major>.<minor>" for each record, then "oscan <word> <count>".
        const auto& scan = static_cast<const object::outEvent::Scan&>(event);
        const auto text = [](const NameId& name)
        {
            const char* known = name.GetText() ? name.GetText() : NameId::FromId(name.GetId()).GetText();
            return std::string(known ? known : "-");
        };
        for (const object::outEvent::Scan::Record& record : scan.records)
        {
            std::ostringstream line;
            line << "orecord " << scan.requestWord << " " << record.objectRefId << " " << record.localPeerId
                 << " " << record.masterPeerId << " " << text(record.objectType) << " "
                 << Hex(record.guid.GetBytes().Data(), record.guid.GetCount()) << " "
                 << text(record.groupType) << " " << record.groupInstance << " "
                 << (record.role == 0 ? "master " : "replica ") << record.majorVersion << "."
                 << record.minorVersion;
            PrintLine(line.str());
        }
        PrintLine("oscan " + std::to_string(scan.requestWord) + " " + std::to_string(scan.records.Count()));
        return true;
    }
    if (IsA<object::outEvent::Event>(event))
    {
        const auto& notice = static_cast<const object::outEvent::Event&>(event);
        PrintLine("oevent " + ShortName(event) + " " + std::to_string(notice.objectRefId) + " " +
                  std::to_string(notice.peer));
        return true;
    }
    return false;
}

// Prints every event that reaches it.
class EventPrinter : public Handler
{
public:
    // The sessions' summaries tell the printer which peer is the local one.
    explicit EventPrinter(session::SessionManager_Main& sessions) noexcept : mSessions(sessions) {}
    // The memento agent's synchronous call: a master's memento to write.
    EResult OnSyncEvent(const CallRecord&, void* data) noexcept override
    {
        auto* function = static_cast<Event*>(data);
        const bool written = function && IsA<object::outFunc::WriteMemento>(*function) &&
                             PrintObjectEvent(*function, GetRefId());
        return written ? EResult(EResult::Ok) : EResult(EResult::NotImplemented);
    }
    EResult OnEvent(Event& event) noexcept override
    {
        // The start's own answer comes before the "ready" line.
        if (!gReady)
            return EResult::Ok;
        if (PrintObjectEvent(event, GetRefId()))
            return EResult::Ok;
        // A chatter of another peer is heard once someone listens to it: the printer does.
        if (IsA<voicechat::outEvent::ChatterDiscovered>(event))
            voicechat::inEvent::PostSetChatterEventHandler(
                static_cast<const voicechat::outEvent::ChatterDiscovered&>(event).chatterId, GetRefId(), GetRefId(), 0);
        std::ostringstream line;
        if (IsA<ResultEvent>(event))
        {
            const auto& result = static_cast<const ResultEvent&>(event);
            S32 sessionRefId = -1;
            if (IsA<session::ResultEvent>(event))
                sessionRefId = static_cast<const session::ResultEvent&>(event).sessionRefId;
            if (IsA<group::resultEvent::Group>(event))
                sessionRefId = static_cast<const group::resultEvent::Group&>(event).sessionRefId;
            line << "result " << event.GetType().GetName() << " " << result.GetResult().GetCode() << " "
                 << result.GetCookie() << " " << sessionRefId;
            // A failed join or ticket request says why.
            const Vorn::String* reason =
                IsA<session::resultEvent::RequestJoin>(event)
                    ? &static_cast<const session::resultEvent::RequestJoin&>(event).reason
                : IsA<session::internal::resultEvent::RequestTicket>(event)
                    ? &static_cast<const session::internal::resultEvent::RequestTicket&>(event).reason
                    : nullptr;
            if (reason && !reason->IsEmpty())
                line << " reason=" << OneLine(reason->CStr());
            if (IsA<session::internal::resultEvent::RequestTicket>(event) &&
                result.GetResult().HasSucceeded())
                gTicket =
                    static_cast<const session::internal::resultEvent::RequestTicket&>(event).request.ticket;
        }
        else if (IsA<peerChannel::outEvent::PeerBroadcast>(event) ||
                 IsA<peerChannel::outEvent::PeerUnicast>(event))
        {
            const auto& message = static_cast<const peerChannel::outEvent::Message&>(event);
            const DataContainer* data = message.container.Get();
            const auto* test = data && IsA<Testing::ChannelTestMessage>(*data)
                                   ? static_cast<const Testing::ChannelTestMessage*>(data)
                                   : nullptr;
            line << "channel " << message.sessionRefId << " " << message.peer << " "
                 << EntryName(message.protocolEntryId) << " " << (test ? S64(test->index.Get()) : -1) << " "
                 << (test ? test->payload.GetLength() : 0) << " "
                 << (test && test->IsWhole() ? "whole" : "broken");
        }
        else if (session::outEvent::IsNotification(event))
        {
            const auto& notice = static_cast<const session::outEvent::Event&>(event);
            const NoticeWords words = WordsOf(event);
            line << "event " << event.GetType().GetName() << " " << notice.sessionRefId << " " << words.peer
                 << " " << words.host << " " << OneLine(words.reason);
            if (words.descriptor)
                line << " name=" << words.descriptor->name.Get().CStr();
            if (words.count != -2)
                line << " a=" << words.count << " req=" << words.requestId;
            AnswerMigration(event);
            AnswerAddPlayer(event);
        }
        else if (IsA<group::outEvent::Notification>(event))
        {
            // A player's GUID follows its notice: " player=A0NN".
            const auto& notice = static_cast<const group::outEvent::Notification&>(event);
            line << "event " << event.GetType().GetName() << " " << notice.sessionRefId << " "
                 << notice.peerId << " -1 " << OneLine(notice.reason.CStr()) << " req=" << notice.requestId;
            const auto* player = notice.player.Get() && IsA<PlayerDescriptor>(*notice.player.Get())
                                     ? static_cast<const PlayerDescriptor*>(notice.player.Get())
                                     : nullptr;
            const U8* guid = player ? player->guid.GetData() : notice.playerGuid.Data();
            const U32 count = player ? player->guid.GetCount() : notice.playerGuid.Count();
            if (count != 0)
                line << " player=" << Hex(guid, count);
        }
        else if (IsA<lan::outEvent::DiscoveredSession>(event))
        {
            // The host as a "ready" line names it: "<address>:<port> <guid>".
            const auto& found = static_cast<const lan::outEvent::DiscoveredSession&>(event);
            const PeerDescriptor& host = found.hostPeerDescriptor;
            line << "discovered req=" << found.requestId
                 << " key=" << Hex(found.sessionKey.Data(), found.sessionKey.Count());
            const DataContainer* data = found.data.Get();
            if (data && IsA<SessionDescriptor>(*data))
                line << " name=" << static_cast<const SessionDescriptor*>(data)->name.Get().CStr();
            line << " host=" << host.address.Get().ToString().CStr() << " "
                 << (host.peerGuid.GetCount() == 1 ? std::to_string(unsigned(host.peerGuid.GetData()[0]))
                                                   : Hex(host.peerGuid.GetData(), host.peerGuid.GetCount()));
        }
        else
            line << "event " << event.GetType().GetName();
        PrintLine(line.str());
        return EResult::Ok;
    }

private:
    // What a session notice's line shows of its record: the peer it is about (the previous host of
    // a migration's notices), the host, the reason, the session descriptor it carries, and for
    // the notices the game answers a number (the follow id, the players) and the request id;
    // -1 where the record has no such field (count -2: no such words).
    struct NoticeWords
    {
        S32 peer = -1;
        S32 host = -1;
        const char* reason = "";
        const SessionDescriptor* descriptor = nullptr;
        S32 count = -2;
        S32 requestId = -1;
    };
    static NoticeWords WordsOf(const Event& event)
    {
        namespace out = session::outEvent;
        NoticeWords words;
        const auto descriptorIn = [](const OwnedDataContainer& data)
        {
            return data.Get() && IsA<SessionDescriptor>(*data.Get())
                       ? static_cast<const SessionDescriptor*>(data.Get())
                       : nullptr;
        };
        // A peer notice with the session's summary: the peer and the summary's host.
        const auto summarised = [&](const auto& peer)
        {
            words.peer = peer.peerId;
            words.host = peer.info.hostPeerId;
        };
        if (IsA<out::PeerDiscovered>(event))
            summarised(static_cast<const out::PeerDiscovered&>(event));
        else if (IsA<out::PeerConnected>(event))
            summarised(static_cast<const out::PeerConnected&>(event));
        else if (IsA<out::PeerGone>(event))
        {
            summarised(static_cast<const out::PeerGone&>(event));
            words.reason = static_cast<const out::PeerGone&>(event).reason.CStr();
        }
        else if (IsA<out::PeerStreamOpen>(event) || IsA<out::PeerInactivityCleared>(event) ||
                 IsA<out::PeerInactivityRaised>(event))
            words.peer = static_cast<const out::PeerNotice&>(event).peerId;
        else if (IsA<out::HostElected>(event) || IsA<out::HostMigrationEnd>(event))
        {
            const auto& host = static_cast<const out::HostNotice&>(event);
            words.peer = host.previousHostPeerId;
            words.host = host.hostPeerId;
            if (IsA<out::HostElected>(event))
                words.descriptor = descriptorIn(static_cast<const out::HostElected&>(event).descriptor);
        }
        else if (IsA<out::Leave>(event) || IsA<out::HostMigrationStart>(event))
            words.reason = static_cast<const out::ReasonNotice&>(event).reason.CStr();
        else if (IsA<out::SessionDescriptorUpdate>(event))
            words.descriptor = descriptorIn(static_cast<const out::DataNotice&>(event).data);
        else if (IsA<out::PlayerJoined>(event))
            words.peer = static_cast<const out::PlayerJoined&>(event).peerId;
        else if (IsA<out::FollowHost>(event))
            words.count = static_cast<const out::FollowHost&>(event).followId;
        else if (IsA<out::JoinRequest>(event))
        {
            const auto& join = static_cast<const out::JoinRequest&>(event);
            words.count = S32(join.players.Count());
            words.requestId = join.requestId;
        }
        else if (IsA<out::JoinRequestMissingPlayers>(event))
            words.count = S32(static_cast<const out::JoinRequestMissingPlayers&>(event).players.Count());
        else if (IsA<out::TicketReceived>(event))
            words.count = 0;
        return words;
    }
    // Every player another peer adds is let into the sessions this game hosts.
    void AnswerAddPlayer(const Event& event)
    {
        Engine* engine = GetEngineInstance();
        if (!engine || !IsA<session::outEvent::AddPlayerRequest>(event))
            return;
        const auto& notice = static_cast<const session::outEvent::AddPlayerRequest&>(event);
        const DataContainer* data = notice.data.Get();
        if (!data || !IsA<PlayerDescriptor>(*data))
            return;
        const auto& guid = static_cast<const PlayerDescriptor&>(*data).guid;
        player::inEvent::AcceptAddPlayerRequest accept;
        accept.sessionRefId = notice.sessionRefId;
        accept.playerId = session::KeyOf(guid);
        engine->Post(accept, GetRefId(), 0);
    }
    // The game's side of a host migration: it accepts its candidacy, acknowledges the election
    // (the new host renames its session "migrated") and restarts at once.
    void AnswerMigration(const Event& event)
    {
        Engine* engine = GetEngineInstance();
        if (!engine)
            return;
        if (IsA<session::outEvent::HostMigrationStart>(event))
        {
            session::inEvent::AcceptHostCandidacy accept;
            accept.sessionRefId = static_cast<const session::outEvent::Event&>(event).sessionRefId;
            engine->Post(accept, GetRefId(), 0);
        }
        else if (IsA<session::outEvent::HostElected>(event))
        {
            const auto& elected = static_cast<const session::outEvent::HostElected&>(event);
            session::inEvent::HostElectAcknowledge acknowledge;
            acknowledge.sessionRefId = elected.sessionRefId;
            // The local peer's id in the session stays what the join gave it.
            session::SessionInfo summary;
            const bool local = mSessions.GetSessionInfo(summary, U32(elected.sessionRefId)) &&
                               elected.hostPeerId == summary.localPeerId;
            const DataContainer* data = elected.descriptor.Get();
            if (local && data && IsA<SessionDescriptor>(*data))
            {
                SessionDescriptor renamed;
                renamed.AssignFrom(*static_cast<const SessionDescriptor*>(data));
                renamed.name.Set("migrated");
                acknowledge.descriptor.Set(renamed);
            }
            engine->Post(acknowledge, GetRefId(), 0);
            session::inEvent::Restart restart;
            restart.sessionRefId = elected.sessionRefId;
            engine->Post(restart, GetRefId(), 0);
        }
    }

    session::SessionManager_Main& mSessions;
};

class PeerProgram
{
public:
    PeerProgram(Core& core, ProductSonvelImpl_Main& product) noexcept
        : mCore(core), mProduct(product), mLink(product.GetNetwork().GetPeerManager())
    {
    }

    // One main and one network update.
    void Pump()
    {
        mCore.Update();
        mCore.GetHolder().GetMain().UpdateNetwork(3);
    }

    // Pumps until the condition holds or the time is up.
    template <class Condition>
    bool PumpUntil(Condition condition, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!condition() && std::chrono::steady_clock::now() < end)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    // False for "quit".
    bool Run(const std::string& command, S32 printer)
    {
        std::istringstream words(command);
        std::string verb;
        words >> verb;
        if (verb.empty())
            return true;
        if (verb == "quit")
            return false;
        Engine* engine = GetEngineInstance();
        if (verb == "create")
        {
            std::string name, id;
            words >> name >> id;
            std::vector<U8> bytes;
            if (!ParseHex(id, bytes))
                return Error("session id");
            session::inEvent::Create create;
            create.descriptor.name.Set(name.c_str());
            create.descriptor.sessionId.Set(bytes.data(), U32(bytes.size()));
            create.sessionHandlerRefId = printer;
            if (!engine)
                return Error("no engine");
            engine->Post(create, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "discover")
        {
            // The program's printer hears the sessions found; the handler is set once.
            U32 requestId = 0;
            words >> requestId;
            LanManager_Network& lan = mProduct.GetNetwork().GetLanManager();
            if (lan.GetDiscoveryHandler() != printer &&
                (lan::inEvent::SetLanDiscoveryHandler(printer, -1, 0).HasFailed() ||
                 !PumpUntil([&] { return lan.GetDiscoveryHandler() == printer; }, 5000)))
                return Error("discovery handler");
            if (lan::inEvent::RequestLanDiscovery(requestId, printer, MakeCookie(++mTag, 0)).HasFailed())
                return Error("discover");
            return true;
        }
        if (verb == "info")
        {
            U32 sessionRefId = 0;
            words >> sessionRefId;
            session::SessionInfo info;
            std::ostringstream line;
            line << "info " << sessionRefId;
            if (mProduct.GetSessionManager().GetSessionInfo(info, sessionRefId))
                line << " " << info.hostPeerId << " " << info.localPeerId;
            else
                line << " none";
            PrintLine(line.str());
            return true;
        }
        if (verb == "requestticket" || verb == "acceptticket")
        {
            std::string address, guid, id;
            S32 sessionRefId = 0;
            if (verb == "acceptticket")
                words >> sessionRefId;
            words >> address >> guid >> id;
            CopyableContainer<PeerDescriptor> peer;
            std::vector<U8> bytes;
            if (!engine || !ParsePeer(address, guid, peer) ||
                (verb == "requestticket" && !ParseHex(id, bytes)))
                return Error("arguments");
            if (verb == "acceptticket")
            {
                session::inEvent::PostAcceptTicketRequest(sessionRefId, peer, nullptr, printer,
                                                          MakeCookie(++mTag, 0));
                return true;
            }
            SessionKey target;
            for (U8 byte : bytes)
                target.PushBack(byte);
            session::inEvent::PostRequestTicketSessionId(0, peer, target, 0, nullptr, printer,
                                                         MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "gcreate" || verb == "gdelete" || verb == "gaccept" || verb == "grefuse" ||
            verb == "gadd" || verb == "gwatch")
            return GroupCommand(verb, words, engine, printer);
        if (verb == "join")
        {
            if (!engine)
                return Error("no engine");
            session::inEvent::RequestJoin join;
            join.ticket = gTicket;
            join.sessionHandlerRefId = printer;
            engine->Post(join, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "addplayer")
        {
            unsigned number = 0;
            words >> number;
            if (!engine || number == 0 || number > 0xFF)
                return Error("arguments");
            const U8 guid[2] = {0xA0, U8(number)};
            PlayerDescriptor player;
            player.guid.Set(guid, 2);
            player::inEvent::RequestAddPlayer add;
            add.data.Set(player);
            engine->Post(add, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "move")
        {
            S32 source = 0;
            std::string address, guid, id, confirm;
            words >> source >> address >> guid >> id >> confirm;
            player::inEvent::RequestJoin move;
            std::vector<U8> bytes;
            if (!engine || !ParsePeer(address, guid, move.targetPeer) || !ParseHex(id, bytes))
                return Error("arguments");
            move.sourceSessionRefId = source;
            for (U8 byte : bytes)
                move.sessionKey.PushBack(byte);
            move.sessionHandlerRefId = printer;
            move.confirm = confirm == "confirm";
            engine->Post(move, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "acceptgroup" || verb == "follow" || verb == "confirmticket")
        {
            if (!engine)
                return Error("no engine");
            if (verb == "follow")
            {
                player::inEvent::AcceptFollowHost follow;
                words >> follow.followId;
                follow.sessionHandlerRefId = printer;
                engine->Post(follow, printer, MakeCookie(++mTag, 0));
                return true;
            }
            if (verb == "confirmticket")
            {
                player::inEvent::AcceptTicket confirm;
                std::string id;
                std::vector<U8> bytes;
                words >> confirm.sessionRefId >> id;
                if (!ParseHex(id, bytes))
                    return Error("session id");
                confirm.ticket.sessionId.Set(bytes.data(), U32(bytes.size()));
                engine->Post(confirm, printer, MakeCookie(++mTag, 0));
                return true;
            }
            player::inEvent::AcceptJoinRequest accept;
            words >> accept.sessionRefId >> accept.requestId;
            engine->Post(accept, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "refusegroup")
        {
            S32 sessionRefId = -1;
            S32 requestId = -1;
            std::string reason;
            words >> sessionRefId >> requestId >> reason;
            if (!engine)
                return Error("no engine");
            player::inEvent::PostRefuseJoinRequest(sessionRefId, PeerDescriptor(), requestId, reason.c_str(),
                                                   NameId("REFUSED"), printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "acceptjoin")
        {
            session::inEvent::AcceptJoinRequest accept;
            words >> accept.sessionRefId >> accept.peerId;
            if (!engine)
                return Error("no engine");
            engine->Post(accept, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "forge")
            return Forge(words);
        if (verb == "ocamera")
        {
            // "ocamera <srefid> <name>": a simulation camera of the session, its states asked of
            // the printer.
            simulation::inEvent::CreateCamera camera;
            std::string name;
            words >> camera.sessionRefId >> name;
            camera.handlerRefId = printer;
            camera.shapeId = NameId("Shape.Default");
            camera.name = name.c_str();
            PostObjectRequest(camera, printer);
            return true;
        }
        if (verb == "observe" || verb == "ocreate" || verb == "odelete" || verb == "objects" ||
            verb == "oscan" || verb == "oacquire" || verb == "ogive" || verb == "oset" ||
            verb == "obroadcast" || verb == "ounicast")
            return ObjectCommand(verb, words, printer);
        if (verb == "lstart" || verb == "lprobe" || verb == "lready")
            return LatencyCommand(verb, words, printer);
        if (verb == "vlocal" || verb == "vmove" || verb == "vmute" || verb == "vmic" || verb == "vspeaker" ||
            verb == "vchatters")
            return VoiceCommand(verb, words, printer);
        if (verb == "attach" || verb == "detach")
        {
            S32 sessionRefId = -1;
            words >> sessionRefId;
            if (!engine)
                return Error("no engine");
            peerChannel::inEvent::AddChannelHandler attach;
            peerChannel::inEvent::RemoveChannelHandler detach;
            attach.sessionRefId = detach.sessionRefId = sessionRefId;
            attach.channelTypeId = detach.channelTypeId = kChannel;
            attach.handlerRefId = printer;
            peerChannel::inEvent::Event& request =
                verb == "attach" ? static_cast<peerChannel::inEvent::Event&>(attach) : detach;
            PrintLine(verb + " " +
                      std::to_string(engine->Post(request, printer, MakeCookie(++mTag, 0)).GetCode()));
            return true;
        }
        if (verb == "send")
            return Send(words, printer);
        if (verb == "forgechannel")
        {
            S32 sessionRefId = -1;
            S32 peer = -1;
            std::string kind;
            words >> sessionRefId >> peer >> kind;
            ForgingChannel* channel =
                gChannels && U32(sessionRefId) < 128 ? gChannels->sessions[sessionRefId] : nullptr;
            if (!channel || (kind != "size" && kind != "index" && kind != "far" && kind != "endless"))
                return Error("arguments");
            mCore.GetHolder().GetMain().Lock();
            channel->Forge(kind, peer);
            mCore.GetHolder().GetMain().Unlock();
            PrintLine("forged " + kind);
            return true;
        }
        if (verb == "leave" || verb == "secede" || verb == "dissolve" || verb == "kick" || verb == "transfer")
        {
            S32 sessionRefId = -1;
            words >> sessionRefId;
            if (!engine)
                return Error("no engine");
            if (verb == "transfer")
            {
                session::inEvent::TransferHost transfer;
                transfer.sessionRefId = sessionRefId;
                words >> transfer.host;
                transfer.reason = "transfer";
                engine->Post(transfer, printer, MakeCookie(++mTag, 0));
                return true;
            }
            if (verb == "kick")
            {
                S32 peerId = -1;
                words >> peerId;
                session::inEvent::PostKick(sessionRefId, peerId, "Kicked", NameId("KICKED"), printer,
                                           MakeCookie(++mTag, 0));
                return true;
            }
            session::inEvent::Leave leave;
            session::inEvent::Secede secede;
            session::inEvent::Dissolve dissolve;
            session::inEvent::ReasonRequest& request =
                verb == "leave"    ? static_cast<session::inEvent::ReasonRequest&>(leave)
                : verb == "secede" ? static_cast<session::inEvent::ReasonRequest&>(secede)
                                   : dissolve;
            request.sessionRefId = sessionRefId;
            request.reason = verb.c_str();
            engine->Post(request, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "reach" || verb == "sendjoin")
        {
            std::string address, guid;
            words >> address >> guid;
            CopyableContainer<PeerDescriptor> peer;
            if (!ParsePeer(address, guid, peer))
                return Error("peer");
            PeerManager_Network& peers = mProduct.GetNetwork().GetPeerManager();
            if (verb == "reach")
            {
                PrintLine("reach " + std::to_string(peers.ReachPeer(peer, PROGRAM_KEY, 1, false).GetCode()));
                return true;
            }
            std::string id;
            S32 joiner = 0;
            words >> id >> joiner;
            std::vector<U8> bytes;
            if (!ParseHex(id, bytes))
                return Error("session id");
            PumpUntil(
                [&]
                {
                    const PeerProxy* proxy = peers.FindPeerProxy(peer, PROGRAM_KEY);
                    return proxy && proxy->state == PeerProxyState_Connected;
                },
                5000);
            session::SessionJoinRequestMessage request;
            request.sessionId.Set(bytes.data(), U32(bytes.size()));
            request.peerSessionRefId.Set(U32(joiner));
            request.protocolCrc.Set(ComputeProtocolCrc());
            PrintLine("sent " +
                      std::to_string(mLink.SendSessionMessage(peer, PROGRAM_KEY, 0, request).GetCode()));
            return true;
        }
        return Error("unknown command " + verb);
    }

    // Drops, reorders and duplicates what this engine sends.
    bool Emulate(S32 printer)
    {
        Engine* engine = GetEngineInstance();
        emulator::inEvent::DropSendPacket drop;
        drop.probability = 0.1f;
        emulator::inEvent::ReorderSendPacket reorder;
        reorder.probability = 0.1f;
        reorder.minDelay = 10;
        reorder.maxDelay = 50;
        emulator::inEvent::DuplicateSendPacket duplicate;
        duplicate.probability = 0.05f;
        duplicate.minCount = duplicate.maxCount = 1;
        for (Event* event : std::initializer_list<Event*>{&drop, &reorder, &duplicate})
            if (!engine || engine->Post(*event, printer, MakeCookie(++mTag, 0)).HasFailed())
                return false;
        return true;
    }

private:
    // "send <srefid> <peer id>|all <entry> <count> <first index> <seed>"
    bool Send(std::istringstream& words, S32 printer)
    {
        S32 sessionRefId = -1;
        std::string target, entry;
        U32 count = 0, first = 0, seed = 0;
        words >> sessionRefId >> target >> entry >> count >> first >> seed;
        Engine* engine = GetEngineInstance();
        const bool unreliable = entry == "unreliable";
        if (!engine || (entry != "ordered" && !unreliable && entry != "broadcast"))
            return Error("arguments");
        std::mt19937 lengths(seed);
        U32 taken = 0;
        for (U32 i = 0; i < count; ++i)
        {
            Testing::ChannelTestMessage message;
            message.Fill(first + i, 1 + U32(lengths() % (unreliable ? 250 : 2500)));
            peerChannel::inEvent::SendPeerUnicast unicast;
            peerChannel::inEvent::SendPeerBroadcast broadcast;
            peerChannel::inEvent::Send& send =
                entry == "broadcast" ? static_cast<peerChannel::inEvent::Send&>(broadcast) : unicast;
            send.sessionRefId = sessionRefId;
            send.peer = target == "all" ? -1 : std::atoi(target.c_str());
            send.channelTypeId = kChannel;
            send.protocolEntryId = entry == "ordered" ? kOrdered : unreliable ? kUnreliable : kBroadcast;
            send.container.Set(message);
            taken += engine->Post(send, printer, MakeCookie(++mTag, 0)).HasSucceeded();
        }
        PrintLine("sent " + std::to_string(taken));
        return true;
    }

    // Sends a session message of the kind named to the peer on its connection, addressed to its
    // session <srefid>, every peer id in it being <peer id>.
    bool Forge(std::istringstream& words)
    {
        std::string address, guid, kind;
        U32 sessionRefId = 0;
        U32 peerId = 0;
        words >> address >> guid >> sessionRefId >> kind >> peerId;
        CopyableContainer<PeerDescriptor> peer;
        if (!ParsePeer(address, guid, peer))
            return Error("peer");
        session::SessionPeerGoneMessage gone;
        session::SessionDissolveMessage dissolve;
        session::SessionJoinAcceptMessage accept;
        session::SessionTableMessage table;
        SessionDescriptor descriptor;
        DataContainer* message = nullptr;
        if (kind == "peergone")
        {
            gone.leftPeerId.Set(peerId);
            gone.hostPeerId.Set(peerId);
            message = &gone;
        }
        else if (kind == "dissolve")
            message = &dissolve;
        else if (kind == "joinaccept")
        {
            accept.sessionDescriptor.Set(&descriptor);
            accept.hostPeerId.Set(peerId);
            accept.hostSessionRefId.Set(sessionRefId);
            accept.peerId.Set(peerId);
            accept.hostPeerDescriptor.Set(peer);
            message = &accept;
        }
        else if (kind == "table")
        {
            table.version.Set(1000);
            table.part.Set(0);
            table.partCount.Set(1);
            for (U32 i = 0; i < session::SessionTableMessage::ENTRIES_PER_PART; ++i)
            {
                session::SessionTableEntry& entry = table.entries[i].Get();
                entry.peerId.Set(peerId + i);
                entry.peerDescriptor.Set(peer);
                entry.peerSessionRefId.Set(sessionRefId);
            }
            message = &table;
        }
        else
            return Error("message kind");
        static_cast<session::SessionRefIdBaseMessage*>(message)->sessionRefId.Set(sessionRefId);
        // On the connection the session joined with the kept ticket uses.
        const U64 key = gTicket.secureKey.Get().value.Get();
        PrintLine("sent " +
                  std::to_string(mLink.SendSessionMessage(peer, key, sessionRefId, *message).GetCode()));
        return true;
    }

    // Group mode: "gcreate <name>" (the program also takes the join requests), "gadd <srefid>
    // <address>:<port> <guid>", "gaccept <srefid> <request id>", "grefuse <request id> <reason>",
    // "gdelete <srefid>".
    bool GroupCommand(const std::string& verb, std::istringstream& words, Engine* engine, S32 printer)
    {
        if (!engine)
            return Error("no engine");
        if (verb == "gcreate" || verb == "gwatch")
        {
            group::inEvent::SetAddPeerRequestHandler watch;
            watch.handlerRefId = printer;
            engine->Post(watch, printer, MakeCookie(++mTag, 0));
            if (verb == "gwatch")
                return true;
            std::string name;
            words >> name;
            group::inEvent::Create create;
            create.descriptor.name.Set(name.c_str());
            create.groupHandlerRefId = printer;
            engine->Post(create, printer, MakeCookie(++mTag, 0));
            return true;
        }
        S32 first = 0;
        if (verb == "gadd")
        {
            std::string address, guid;
            words >> first >> address >> guid;
            group::inEvent::RequestAddPeer request;
            request.sessionRefId = first;
            if (!ParsePeer(address, guid, request.peerDescriptor))
                return Error("arguments");
            engine->Post(request, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "gaccept")
        {
            group::inEvent::AcceptAddPeerRequest accept;
            words >> accept.sessionRefId >> accept.requestId;
            engine->Post(accept, printer, MakeCookie(++mTag, 0));
            return true;
        }
        if (verb == "grefuse")
        {
            group::inEvent::RefuseAddPeerRequest refuse;
            std::string reason;
            words >> refuse.requestId >> reason;
            refuse.reason = reason.c_str();
            refuse.reasonId = NameId("REFUSED");
            engine->Post(refuse, printer, MakeCookie(++mTag, 0));
            return true;
        }
        group::inEvent::Delete remove;
        words >> remove.sessionRefId;
        remove.reason = "Delete";
        engine->Post(remove, printer, MakeCookie(++mTag, 0));
        return true;
    }

    // The session's object manager (null: the session has none).
    ObjectManager_Main* Objects(S32 sessionRefId)
    {
        return dynamic_cast<ObjectManager_Main*>(mProduct.GetStreamPacker().GetObjectElement(sessionRefId));
    }
    // The reference id of the session's object of the GUID (-1: none).
    S32 FindObject(S32 sessionRefId, const std::vector<U8>& guid)
    {
        ObjectManager_Main* objects = Objects(sessionRefId);
        ObjectManager_Common* common = objects ? objects->GetCommon() : nullptr;
        S32 found = -1;
        if (common)
            common->VisitObjects(
                [&](NetObject& object)
                {
                    const ByteVector& bytes = object.GetGuid().GetBytes();
                    if (bytes.Count() == guid.size() && std::equal(guid.begin(), guid.end(), bytes.Data()))
                        found = object.objectRefId;
                });
        return found;
    }

    // "observe <srefid>" (the program's printer observes the test group and makes a replica of each
    // object it is told of), "ocreate <srefid> <guid hex> auto|disable [stateful]" (a master of the
    // test type, or with "stateful" of the type with the memento and the messages; its gone master
    // replaced automatically, or not), "odelete <srefid> <guid hex> [dissolve]" (with "dissolve" the
    // replicas go too, else a replica may take the master role over), "oacquire <srefid> <guid hex>",
    // "ogive <srefid> <guid hex> <peer id>", "oset <srefid> <guid hex> <member 0-3> <value>" (the
    // master's memento shows the value from its next sampling on), "obroadcast <srefid> <guid hex>
    // <count> <first index>" and "ounicast <srefid> <guid hex> <peer id> <count> <first index>" (count
    // test messages of the master, indexes from the first on, of 1 to 600 bytes; "osent
    // broadcast|unicast <n>" tells how many the engine took) and "objects <srefid>", which prints
    // "object <srefid> <guid> master|replica <state> <major>.<minor> ready|unready" for each object
    // of the session in GUID order, then "objects <srefid> <count> <tag>" ("objects <srefid> <tag>":
    // the tag tells one listing from another), and "oscan <srefid> <word>", the application's scan of
    // its objects of the session through the entry function (its answer prints "orecord" lines and
    // "oscan <word> <count>").
    bool ObjectCommand(const std::string& verb, std::istringstream& words, S32 printer)
    {
        S32 sessionRefId = -1;
        std::string id;
        words >> sessionRefId;
        if (verb == "observe")
        {
            objectObserver::inEvent::AddGroupObserver add;
            add.sessionRefId = sessionRefId;
            add.groupType = kThings;
            add.groupInstance = 0;
            add.observerHandlerRefId = printer;
            PostObjectRequest(add, printer);
            return true;
        }
        if (verb == "oscan")
        {
            S32 word = -1;
            words >> word;
            if (object::inEvent::PostScan(sessionRefId, word, printer, MakeCookie(++mTag, 0)).HasFailed())
                return Error("scan");
            return true;
        }
        if (verb == "objects")
        {
            ObjectManager_Main* objects = Objects(sessionRefId);
            ObjectManager_Common* common = objects ? objects->GetCommon() : nullptr;
            U32 count = 0;
            std::vector<std::string> lines;
            if (common)
                common->VisitObjects(
                    [&](NetObject& object)
                    {
                        std::ostringstream line;
                        line << "object " << sessionRefId << " " << object.GetGuid().ToString().CStr() << " "
                             << (object.GetRole() == NetObject::ROLE_MASTER ? "master" : "replica") << " "
                             << S32(object.GetState()) << " " << object.majorVersion << "."
                             << object.minorVersion << " " << (object.IsReady() ? "ready" : "unready");
                        lines.push_back(line.str());
                        ++count;
                    });
            std::string tag;
            words >> tag;
            for (const std::string& line : lines)
                PrintLine(line);
            PrintLine("objects " + std::to_string(sessionRefId) + " " + std::to_string(count) + " " + tag);
            return true;
        }
        words >> id;
        std::vector<U8> guid;
        if (!ParseHex(id, guid) || guid.empty())
            return Error("guid");
        if (verb == "ocreate")
        {
            std::string replace, kind;
            words >> replace >> kind;
            if (replace != "auto" && replace != "disable")
                return Error("replace mode");
            gDescriptors.emplace_back();
            ObjectDescriptor& descriptor = gDescriptors.back();
            descriptor.SetObjectType(kind == "stateful" ? kStatefulThing : kThing);
            descriptor.SetGroup(kThings);
            descriptor.SetValue(0);
            descriptor.SetGuid(guid.data(), U32(guid.size()));
            object::inEvent::Create create;
            create.sessionRefId = sessionRefId;
            create.role = 0;
            create.container = &descriptor;
            create.handlerRefId = printer;
            gMasterKinds[++mTag] = replace;
            if (Engine* engine = GetEngineInstance())
                engine->Post(create, printer, MakeCookie(mTag, 0));
            return true;
        }
        const S32 objectRefId = FindObject(sessionRefId, guid);
        if (objectRefId == -1)
            return Error("no object " + id);
        if (verb == "oset")
        {
            U32 member = ThingState::COUNT;
            U32 value = 0;
            words >> member >> value;
            if (member >= ThingState::COUNT)
                return Error("member");
            gStates[objectRefId][member] = value;
            return true;
        }
        if (verb == "obroadcast" || verb == "ounicast")
        {
            S32 peer = -1;
            U32 count = 0;
            U32 first = 0;
            if (verb == "ounicast")
                words >> peer;
            words >> count >> first;
            U32 sent = 0;
            for (U32 index = first; index < first + count; ++index)
            {
                Testing::ChannelTestMessage message;
                message.Fill(index, 1 + index * 37 % 600);
                object::inEvent::SendMasterBroadcast broadcast;
                object::inEvent::SendMasterUnicast unicast;
                unicast.peer = peer;
                object::inEvent::ObjectMessageEvent& send =
                    verb == "obroadcast" ? static_cast<object::inEvent::ObjectMessageEvent&>(broadcast)
                                         : unicast;
                send.objectRefId = objectRefId;
                broadcast.entryId = kThingBroadcast;
                unicast.entryId = kThingUnicast;
                Engine* engine = GetEngineInstance();
                if ((verb == "obroadcast" ? broadcast.container.Set(message)
                                          : unicast.container.Set(message)) &&
                    engine && engine->Post(send, printer, 0).HasSucceeded())
                    ++sent;
            }
            PrintLine("osent " + verb.substr(1) + " " + std::to_string(sent));
            return true;
        }
        if (verb == "odelete")
        {
            object::inEvent::Delete remove;
            remove.objectRefId = objectRefId;
            std::string dissolve;
            words >> dissolve;
            remove.flag = dissolve == "dissolve" ? 1 : 0;
            PostObjectRequest(remove, printer);
        }
        else if (verb == "oacquire")
        {
            object::inEvent::AcquireMasterRole acquire;
            acquire.objectRefId = objectRefId;
            PostObjectRequest(acquire, printer);
        }
        else
        {
            object::inEvent::GiveMasterRole give;
            give.objectRefId = objectRefId;
            words >> give.peer;
            PostObjectRequest(give, printer);
        }
        return true;
    }

    // "lstart <srefid> <guid hex>" (measures in the session with a latency object of that GUID,
    // reports to the printer), "lprobe <tag>" (a probe broadcast to the replicas) and "lready <srefid>
    // <count>" (whether the session's latency group holds that many ready objects); each prints its
    // verb and its answer.
    // The voice chat (with --voice 1): "vlocal <controller> <descriptor value>" (a local chatter
    // with the test devices, named after the program's guid and the controller), "vmove <chatter>
    // <srefid>" (its active session; 0 for none), "vmute <chatter> <other> 0|1" (the relation's
    // mute), "vmic <chatter> 0|1" and "vspeaker <chatter> 0|1" (a local chatter's own mutes), each printing its verb and the request's result, and "vchatters <tag>" (a line
    // "vchatter <id> local|remote ready|unready active|idle [<other>=muted|open ...]" per chatter,
    // with its relations, then "vchatters <tag>").
    // Ids are decimal.
    bool VoiceCommand(const std::string& verb, std::istringstream& words, S32 printer)
    {
        voice::ChatterManager_Main* voice = mProduct.GetChatterManager();
        if (!voice)
            return Error("no voice");
        if (verb == "vchatters")
        {
            std::string tag;
            words >> tag;
            for (const auto& [key, chatter] : voice->GetTable().GetChatters())
            {
                std::string relations;
                for (const auto& [otherKey, other] : voice->GetTable().GetChatters())
                {
                    bool mute = true;
                    F32 gain = 1.0f;
                    if (chatter->GetRelation(other->GetId(), mute, gain))
                        relations += " " + std::to_string(other->GetId()) + (mute ? "=muted" : "=open");
                }
                PrintLine("vchatter " + std::to_string(chatter->GetId()) +
                          (chatter->IsLocal() ? " local" : " remote") +
                          (chatter->IsReadySent() ? " ready" : " unready") +
                          (chatter->GetActiveSessionChatter() ? " active" : " idle") + relations);
            }
            PrintLine("vchatters " + tag);
            return true;
        }
        EResult result(EResult::Failed);
        if (verb == "vlocal")
        {
            unsigned controller = 0;
            U64 value = 0;
            words >> controller >> value;
            ChatterDescriptor descriptor;
            descriptor.value.Set(value);
            const PeerDescriptor& local = mProduct.GetNetwork().GetPeerManager().GetLocalPeerDescriptor();
            const std::string name =
                std::string(local.address.Get().ToString().CStr()) + "c" + std::to_string(controller);
            voicechat::inEvent::PostSetChatterDiscoveryEventHandler(printer, printer, 0);
            result = voicechat::inEvent::PostCreateLocalChatter(descriptor, Vorn::String(name.c_str()),
                                                                U8(controller), Vorn::String("Test"),
                                                                Vorn::String("Test"), printer, printer,
                                                                MakeCookie(++mTag, 0));
        }
        else if (verb == "vmove")
        {
            U32 chatter = 0;
            S32 sessionRefId = 0;
            words >> chatter >> sessionRefId;
            result = voicechat::inEvent::PostMoveLocalChatterToSession(chatter, sessionRefId, printer,
                                                                       MakeCookie(++mTag, 0));
        }
        else if (verb == "vmic" || verb == "vspeaker")
        {
            U32 chatter = 0;
            int mute = 1;
            words >> chatter >> mute;
            result = verb == "vmic" ? voicechat::inEvent::PostMuteLocalMic(chatter, mute != 0, printer,
                                                                           MakeCookie(++mTag, 0))
                                    : voicechat::inEvent::PostMuteLocalSpeaker(chatter, mute != 0, printer,
                                                                               MakeCookie(++mTag, 0));
        }
        else
        {
            U32 chatter = 0, other = 0;
            int mute = 1;
            words >> chatter >> other >> mute;
            result = voicechat::inEvent::PostMuteRelation(chatter, other, mute != 0, printer, MakeCookie(++mTag, 0));
        }
        PrintLine(verb + " " + std::to_string(result.GetCode()));
        return true;
    }

    bool LatencyCommand(const std::string& verb, std::istringstream& words, S32 printer)
    {
        LatencyManager_Main* latency = mProduct.GetLatencyManager();
        if (verb == "lprobe")
        {
            U32 tag = 0;
            words >> tag;
            PrintLine("lprobe " + std::to_string(latency->SendLatencyProbeBroadcast(0, tag).GetCode()));
            return true;
        }
        S32 sessionRefId = -1;
        words >> sessionRefId;
        if (verb == "lready")
        {
            S32 count = 0;
            words >> count;
            PrintLine(std::string("lready ") +
                      (latency->IsLatencyGroupReady(sessionRefId, count) ? "yes" : "no"));
            return true;
        }
        std::string id;
        std::vector<U8> bytes;
        words >> id;
        if (!ParseHex(id, bytes))
            return Error("guid");
        ByteVector guid;
        for (U8 byte : bytes)
            guid.PushBack(byte);
        PrintLine("lstart " +
                  std::to_string(latency->StartLatencyMetrics(sessionRefId, guid, printer).GetCode()));
        return true;
    }

    bool Error(const std::string& text)
    {
        PrintLine("error " + text);
        return true;
    }

    Core& mCore;
    ProductSonvelImpl_Main& mProduct;
    session::PeerManagerSessionLink mLink;
    U32 mTag = 0;
};

struct Options
{
    Testing::PeerProgramOptions common{3};
    // 0: no emulator; otherwise the seed of its random numbers.
    S32 emulateSeed = 0;
    // "<ip>:<port>" of a traversal server: peers are then found through NAT traversal.
    std::string traversal;
    // Group mode: groups in place of sessions.
    bool groups = false;
    // LAN discovery in loopback mode on this matchmaking port (0: no LAN discovery).
    U16 lanPort = 0;
    U64 applicationId = 0x0102030405060708ull;
    // Voice chat on: the engine runs the chatter manager.
    bool voice = false;
};

int RunProgram(const Options& options)
{
    const U8 guid = options.common.GetGuid();
    const S32 logLevel = options.common.logLevel;
    Vorn::StartUp vorn;
    LogOutput* output = CreateCallbackOutput(&PrintLog, nullptr);
    Core* core = CreateCore();
    CoreSettings settings;
    settings.useNetworkThread = 0;
    settings.logOutput = output;
    settings.defaultLogLevel = logLevel;
    if (!core || core->Startup(settings).HasFailed() || AttachEngineThreadBinding().HasFailed())
    {
        PrintLine("error core");
        return 1;
    }
    // Outlive the engine: the stream packer's halves make and destroy their elements through them;
    // the peer channels come from the engine's registry, the object managers from the engine, the
    // other elements are quiet ones.
    Testing::TestOwnerFactory quiet;
    quiet.serves[U32(StreamElementKind::MainObject)] = false;
    quiet.serves[U32(StreamElementKind::NetworkObject)] = false;
    ProductSonvelImpl_Main::UseAsEngineHalf();
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    int status = 0;
    std::unique_ptr<ProgramChannels> elementHolder;
    {
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
        ObjectTypeRegistry_Common& registry = product->GetRegistry();
        registry.AddPeerChannelType(kChannel);
        const NameId messageType("test::ChannelTestMessage");
        registry.AddPeerChannelProtocolEntry(kChannel, "PeerUnicast", kOrdered, messageType,
                                             "ReliableOrdered", 0);
        registry.AddPeerChannelProtocolEntry(kChannel, "PeerUnicast", kUnreliable, messageType, "Unreliable",
                                             0);
        registry.AddPeerChannelProtocolEntry(kChannel, "PeerBroadcasr", kBroadcast, messageType,
                                             "ReliableOrdered", 0);
        registry.AddObjectGroupType(kThings);
        registry.AddObjectType(kThing, NameId(ObjectDescriptor::GetStaticType().GetName()), 0);
        const U32 defaultRates[3] = {0, 0, 0};
        registry.AddObjectType(kStatefulThing, NameId(ObjectDescriptor::GetStaticType().GetName()), 0);
        registry.AddObjectMementoEntry(kStatefulThing, "PullMemento", kThingState,
                                       NameId(ThingState::GetStaticType().GetName()),
                                       "NetDataContainerStream", 0, defaultRates);
        registry.AddObjectProtocolEntry(kStatefulThing, "broadcast", kThingBroadcast, messageType,
                                        "ReliableOrdered", 0);
        registry.AddObjectProtocolEntry(kStatefulThing, "unicast", kThingUnicast, messageType,
                                        "ReliableOrdered", 0);
        elementHolder = std::make_unique<ProgramChannels>(registry, &quiet);
        ProgramChannels& elements = *elementHolder;
        elements.core = &core->GetHolder().GetMain();
        elements.SetCore(elements.core);
        elements.SetLog(elements.core);
        gChannels = &elements;
        EventPrinter printer(product->GetSessionManager());
        core->GetHolder().GetMain().AddHandler(&printer);
        PeerProgram program(*core, *product);
        // NAT traversal: the punch client starts first, and the engine's peer manager finds peers
        // through its traversal actor.
        punch::Client* punchClient = nullptr;
        punch::PunchClient* traversal = nullptr;
        if (!options.traversal.empty())
        {
            punch::ClientParams punchParameters;
            punchClient = PunchCreateClient(core);
            if (!punchClient || !ParseAddress(options.traversal, punchParameters.traversalServer) ||
                punchClient->Start(punchParameters, printer.GetRefId(), 0, 0).HasFailed() ||
                !program.PumpUntil([&] { return !punchClient->GetProduct()->IsBusy(); }, 10000) ||
                !(traversal = punchClient->CreateTraversalClient()))
            {
                PrintLine("error punch");
                status = 1;
            }
            engine::SEngineParamInit init;
            init.natTraversal = true;
            init.punchClient = traversal;
            SonvelInitEngine(init, printer.GetRefId(), 0);
        }
        engine::SEngineParamStartUp parameters;
        options.common.Apply(parameters);
        parameters.regulatorEnabled = false;
        parameters.voiceChatEnabled = options.voice ? 1 : 0;
        if (options.lanPort)
        {
            parameters.lanEnabled = true;
            parameters.lanLoopback = true;
            parameters.lanPort = options.lanPort;
            parameters.lanDiscoveryPort = 0;
        }
        if (options.emulateSeed)
        {
            Vorn::CoreSystem::GetRandom()->Seed(options.emulateSeed);
            parameters.emulatorEnabled = true;
            parameters.emulatorPacketLimit = 512;
        }
        RegisterDefaultFactoryEntry<Testing::ChannelTestMessage>(*ObjectFactory::GetCurrent());
        OwnedDataContainer::FileClass<Testing::ChannelTestMessage>();
        RegisterDefaultFactoryEntry<ThingState>(*ObjectFactory::GetCurrent());
        OwnedDataContainer::FileClass<ThingState>();
        DefaultApplicationDescriptor descriptor;
        descriptor.applicationId.Set(options.applicationId);
        // The start keeps the elements this configuration names.
        ProductSonvelImplMainStartupParams record;
        record.engineParameters = parameters;
        record.applicationDescriptor.Set(descriptor);
        product->Configure(&record, &elements);
        if (options.groups)
        {
            engine::SEngineParamInit init;
            init.groupMode = true;
            SonvelInitEngine(init, -1, 0);
        }
        SonvelStartEngine(parameters, descriptor, printer.GetRefId(), 0);
        if (status == 0 &&
            !program.PumpUntil([&] { return product->GetState() == ProductSonvelImpl_Main::RUNNING; }, 10000))
        {
            PrintLine("error start");
            status = 1;
        }
        if (status == 0 && options.emulateSeed && !program.Emulate(printer.GetRefId()))
        {
            PrintLine("error emulator");
            status = 1;
        }
        if (status == 0)
        {
            const PeerDescriptor& local = product->GetNetwork().GetPeerManager().GetLocalPeerDescriptor();
            const std::string punchGuid = local.punchGuid.Get().CStr();
            if (!registry.HaveChannelTypesPassed())
                std::fprintf(stderr, "channel types refused\n");
            PrintLine("ready " + std::string(local.address.Get().ToString().CStr()) + " " +
                      std::to_string(unsigned(guid)) + (punchGuid.empty() ? "" : "/" + punchGuid));
            gReady = true;
            Testing::RunCommandLines([&](const std::string& line)
                                     { return program.Run(line, printer.GetRefId()); },
                                     [&] { program.Pump(); }, 1);
            SonvelStopEngine(-1, 0);
            program.PumpUntil([&] { return product->GetInitState() == Actor::SHUT_DOWN; }, 5000);
            SonvelTerminateEngine(-1, 0);
            program.PumpUntil([&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }, 5000);
        }
        if (punchClient)
        {
            punchClient->Stop(-1, 0, 0);
            program.PumpUntil([&] { return !punchClient->GetProduct()->IsBusy(); }, 5000);
            if (traversal)
                traversal->Release();
            punchClient->Release();
        }
        core->GetHolder().GetMain().RemoveHandler(&printer);
    }
    DestroyEngineInstance();
    gChannels = nullptr;
    elementHolder.reset();
    DetachEngineThreadBinding();
    core->Destroy();
    output->Release();
    PrintLine("bye");
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (options.common.Take(option, argv[i + 1]))
            continue;
        if (option == "--emulate")
            options.emulateSeed = std::atoi(argv[i + 1]);
        else if (option == "--traversal")
            options.traversal = argv[i + 1];
        else if (option == "--groups")
            options.groups = std::atoi(argv[i + 1]) != 0;
        else if (option == "--lan")
            options.lanPort = U16(std::strtoul(argv[i + 1], nullptr, 10));
        else if (option == "--application")
            options.applicationId = std::strtoull(argv[i + 1], nullptr, 16);
        else if (option == "--voice")
            options.voice = std::atoi(argv[i + 1]) != 0;
    }
    if (!options.common.Complete())
    {
        std::fprintf(stderr,
                     "usage: nimbral_peer %s [--emulate <seed>] [--traversal <ip>:<port>] [--groups 1] "
                     "[--lan <port>] [--application <hex id>] [--voice 1]\n",
                     Testing::PeerProgramOptions::USAGE);
        return 2;
    }
    return RunProgram(options);
}
