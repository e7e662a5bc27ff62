/*
 * Runs session chatters against a chatter table with no network or voice engine behind it.
 * ReplicationRecorder turns each object request into a short line, and the fixture's helpers feed
 * back the events that would answer it: Created for the create result, Notify for ready and gone
 * notices, Message for a master's messages. Tests compare the recorded lines, taking them after
 * each step so that the next comparison starts empty. A fixed-seed round of damaged descriptors
 * checks reading and clean-up as well.
 */
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/ChatterTable.hpp"
#include "nimbral/voice/SessionChatter.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <cstring>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
std::string Text(const ByteVectorMember& member)
{
    // Built from the count, since the member's bytes need not end in a zero.
    return std::string(reinterpret_cast<const char*>(member.GetData()), member.GetCount());
}

// The object requests of one machine's session chatters, as short lines, with the handlers they
// registered (ids from 100) and copies of the descriptors they created their objects with.
class ReplicationRecorder : public SessionChatterReplication
{
public:
    EResult AddHandler(Handler& handler) noexcept override
    {
        // An id other than -1 is what the session chatter's destructor looks for before it
        // withdraws its handler.
        handler.SetRefId(mNext++);
        return EResult::Ok;
    }
    void RemoveHandler(Handler& handler) noexcept override { handler.SetRefId(-1); }
    EResult Create(S32 session, U32 role, const ObjectDescriptor& descriptor, S32 handler) noexcept override
    {
        // The second number is the role: 0 for a master, 1 for a replica.
        lines.push_back("create " + std::to_string(session) + " " + std::to_string(role));
        created.emplace_back();
        // The descriptor is kept as a copy, so a test can look at it as it was when the request
        // was made, even after the chatter changes its own.
        created.back().AssignFrom(static_cast<const SessionChatterDescriptor&>(descriptor));
        // Set by hand, because the engine id is not among the descriptor's listed members and the
        // test wants to see the master's value.
        created.back().engineChatterId = static_cast<const SessionChatterDescriptor&>(descriptor).engineChatterId;
        handlers.push_back(handler);
        return EResult::Ok;
    }
    EResult Activate(S32 object, S32) noexcept override
    {
        lines.push_back("activate " + std::to_string(object));
        return EResult::Ok;
    }
    EResult Delete(S32 object, S32) noexcept override
    {
        lines.push_back("delete " + std::to_string(object));
        return EResult::Ok;
    }
    EResult UpdateDescriptor(S32 object, const ObjectDescriptor& descriptor, S32) noexcept override
    {
        // The session text is part of the line, so a test sees which text was published and not
        // just that an update was made.
        lines.push_back("update " + std::to_string(object) + " " +
                        Text(static_cast<const SessionChatterDescriptor&>(descriptor).sessionGuid));
        return EResult::Ok;
    }
    EResult Broadcast(S32 object, const NameId& entry, const DataContainer& message, S32) noexcept override
    {
        lines.push_back("broadcast " + std::to_string(object) + " " + Describe(entry, message));
        return EResult::Ok;
    }
    EResult Unicast(S32 object, S32 peer, const NameId& entry, const DataContainer& message, S32) noexcept override
    {
        lines.push_back("unicast " + std::to_string(object) + " " + std::to_string(peer) + " " +
                        Describe(entry, message));
        return EResult::Ok;
    }
    // Hands over the lines so far and leaves the list empty, so each comparison covers only what
    // happened since the last one.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;
    // A list keeps its elements in place as it grows, so a reference to an earlier descriptor
    // stays valid.
    std::list<SessionChatterDescriptor> created;
    std::vector<S32> handlers;

private:
    // Goes by the entry name and casts to the class that belongs to it, so a sender pairing the
    // two wrongly would break it. The flags print as digits: "local 101" is headset connected,
    // microphone not muted, speaker muted.
    static std::string Describe(const NameId& entry, const DataContainer& message)
    {
        if (entry == ChatterUpdateLocalEntry())
        {
            const auto& state = static_cast<const SessionChatterUpdateLocalMessage&>(message);
            return "local " + std::to_string(state.headsetConnected.Get()) + std::to_string(state.micMuted.Get()) +
                   std::to_string(state.speakerMuted.Get());
        }
        if (entry == ChatterUpdateActiveSessionEntry())
        {
            const auto& active = static_cast<const SessionChatterUpdateActiveSessionMessage&>(message);
            return "active " + std::to_string(active.sessionActive.Get()) + " " + Text(active.activeSessionGuid);
        }
        const auto& relation = static_cast<const SessionChatterUpdateRelationMessage&>(message);
        // A relation is shown by its mute and its target's value, with 0 where no target is held:
        // "relation 0 80" unmutes toward chatter 80.
        return "relation " + std::to_string(relation.mute.Get()) + " " +
               std::to_string(relation.GetTarget() ? relation.GetTarget()->value.Get() : 0);
    }
    S32 mNext = 100;
};

// Stands in for the voice engine: requests pile up until Drain deletes them unexecuted, and
// chatter events are dropped. What the engine would answer has to be supplied by the test.
class QuietEngine : public VoiceEngineRequests, public ChatterEventSink
{
public:
    ~QuietEngine() override { Drain(); }
    void PostChatterOutEvent(S32, Event&) noexcept override {}
    void Drain()
    {
        for (EngineRequest* request : TakeRequests())
            DeleteRequest(request);
    }
};

// The classes are filed with a factory of the test's own, current before any container is made
// (a contained container's member keeps the factory it was made with).
struct CurrentFactory
{
    CurrentFactory()
    {
        // Made current before the classes are filed and before any other fixture member is built.
        ObjectFactory::SetCurrent(&factory);
        RegisterSessionChatterClasses(factory);
    }
    ~CurrentFactory()
    {
        // Emptied while it is still the current factory; only then is the current one unset, so no
        // pointer to a destroyed factory remains.
        factory.Clear();
        ObjectFactory::SetCurrent(nullptr);
    }
    ObjectFactory factory;
};

class SessionChatterTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        log.mLogger.SetGlobalLevel(0);
        LeakChecked::SetUp();
        // Set before a test adds sessions or chatters, so that their very first create request is
        // recorded.
        table.SetReplication(&objects);
    }
    void TearDown() override
    {
        // The table goes first, so requests it posts while shutting down are still caught by the
        // drain. The recorded and published descriptors follow, and all of it is done before the
        // base class's own teardown.
        table.Shutdown();
        engine.Drain();
        objects.created.clear();
        published.clear();
        LeakChecked::TearDown();
    }
    const ChatterDescriptor& Descriptor(U64 value)
    {
        // Descriptors live in a list for the whole test, so the returned reference stays valid.
        // Two calls with the same value give two objects, which the tests use to look a chatter up
        // by value instead of by address.
        ChatterDescriptor& descriptor = descriptors.emplace_back();
        descriptor.value.Set(value);
        return descriptor;
    }
    // Creates a chatter of this machine. The table must accept it, otherwise the id stays 0 and
    // the lookups that follow have nothing to find.
    Chatter* Local(U8 index, U64 value, const char* name)
    {
        U32 id = 0;
        EXPECT_EQ(table.CreateLocalChatter(id, Descriptor(value), Vorn::String(name), index, Vorn::String("Test"),
                                           Vorn::String("Test"), 50)
                      .GetCode(),
                  EResult::Ok);
        // No engine answers here, so the helper itself reports the chatter as added.
        table.ChatterAddedToEngine(*table.FindChatter(id));
        return table.FindChatter(id);
    }
    void Session(S32 refId, const char* guid, S32 localPeer)
    {
        VoiceSessionRecord session;
        session.sessionRefId = refId;
        session.localPeerId = localPeer;
        session.guid = Vorn::String(guid);
        table.AddSession(session);
    }
    // What another machine's master publishes for its chatter.
    SessionChatterDescriptor& Published(U64 value, U8 controllerIndex, const char* name)
    {
        SessionChatterDescriptor& descriptor = published.emplace_back();
        descriptor.SetObjectType(SessionChatterObjectType());
        descriptor.SetGroup(SessionChatterObjectGroup());
        descriptor.SetGuid(reinterpret_cast<const U8*>(name), U32(std::strlen(name)));
        descriptor.controllerIndex.Set(controllerIndex);
        descriptor.deviceText.Set("Test");
        PlatformChatterDescriptor platform;
        // The same double nesting as in CreateObjectMaster: value inside chatter descriptor inside
        // platform descriptor. The session text is left unset, so a replica takes its text from
        // the table's session.
        platform.descriptor.Set(&Descriptor(value));
        descriptor.chatter.Set(&platform);
        return descriptor;
    }
    // Plays the arrival of another machine's object: session is where it was found, peer the
    // machine that owns the master, and the session text comes from the table's own record.
    EResult Discover(S32 session, S32 peer, const SessionChatterDescriptor& descriptor)
    {
        DiscoveredChatter found;
        found.descriptor = descriptor.GetChatterDescriptor();
        found.controllerIndex = descriptor.controllerIndex.Get();
        found.object = &descriptor;
        return table.SessionChatterDiscovered(session, peer, found, table.GetSessionGUID(session));
    }
    // Answers a create request with success and gives the object its id. It goes through
    // DispatchEvent, so it reaches OnCreateResult the way an engine event would.
    static EResult Created(SessionChatter_Main& chatter, S32 object)
    {
        object::resultEvent::Create result;
        result.Init(nullptr, EResult(EResult::Ok), 0, object, 0, chatter.GetSessionRefId(),
                    static_cast<const ObjectDescriptor*>(nullptr));
        return chatter.DispatchEvent(result);
    }
    // Sends a notice that carries just an object and a peer, such as Ready, ResolvedReplicaReady
    // or MasterGone.
    template <class Notice>
    static EResult Notify(SessionChatter_Main& chatter, S32 object, S32 peer)
    {
        Notice notice;
        notice.Init(nullptr, object, peer);
        return chatter.DispatchEvent(notice);
    }
    // Kind chooses broadcast or unicast; sender becomes the event's peer, which a replica compares
    // with its master's.
    template <class Kind>
    static EResult Message(SessionChatter_Main& chatter, S32 object, S32 sender, const NameId& entry,
                           const DataContainer& message)
    {
        Kind event;
        event.Init(nullptr, object, 1, nullptr, sender, entry, &message, 0);
        return chatter.DispatchEvent(event);
    }

    // Declared first, so it is built before the other members and destroyed after them: containers
    // find their factory current for as long as the fixture lives.
    CurrentFactory filed;
    std::list<ChatterDescriptor> descriptors;
    std::list<SessionChatterDescriptor> published;
    Testing::CapturingLogContext log;
    QuietEngine engine;
    ReplicationRecorder objects;
    // Declared last because it is built from the log and the engine, and so it is also destroyed
    // before them.
    ChatterTable table{&log, engine, engine};
};

// The master's descriptor names the chatter in full but for the engine chatter id, which stays on
// its machine: the read copy holds 0. Truncated and bit-flipped forms (fixed seed) never make a
// container of a class outside the registered ones and leave nothing behind.
TEST_F(SessionChatterTest, DescriptorTravelsWithoutTheEngineIdAndHostileFormsLeaveNothing)
{
    Session(1, "S1", 3);
    Local(2, 77, "Anna");
    ASSERT_EQ(objects.Take(), (std::vector<std::string>{"create 1 0"}));
    SessionChatterDescriptor& sent = objects.created.back();
    // Peer 3 shifted by four is 48, and controller 2 makes it 50. A value other than 0 is needed
    // here for the later check on the read copy to mean something.
    EXPECT_EQ(sent.engineChatterId, (3u << 4) | 2u);

    U8 buffer[512] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(sent, stream).GetCode(), EResult::Ok);
    // Counted in bits: the limit for reading below, and the range from which cut lengths and
    // flipped bits are taken.
    const U32 bits = stream.GetWritePosition();
    {
        // Reading is limited to the bits written, so the zeros in the rest of the buffer cannot
        // hide a read past the end.
        BitStream input(sizeof(buffer), bits, buffer);
        DataContainer* read = nullptr;
        ASSERT_EQ(DeserializeObject(read, input, filed.factory).GetCode(), EResult::Ok);
        ASSERT_TRUE(IsExactlyA<SessionChatterDescriptor>(*read));
        const auto& received = static_cast<const SessionChatterDescriptor&>(*read);
        EXPECT_EQ(received.GetObjectType(), NameId("NetObject.SessionChatter_Main"));
        EXPECT_EQ(received.GetGroup(), NameId("NetObjectGroup.SessionChatter_Main"));
        EXPECT_EQ(Text(received.GetGuid()), "Anna");
        EXPECT_EQ(Text(received.sessionGuid), "S1");
        EXPECT_EQ(received.controllerIndex.Get(), 2u);
        EXPECT_STREQ(received.deviceText.Get().CStr(), "Test");
        ASSERT_NE(received.GetChatterDescriptor(), nullptr);
        EXPECT_EQ(received.GetChatterDescriptor()->value.Get(), 77u);
        EXPECT_EQ(received.engineChatterId, 0u);
        // Given back to the factory that made it, before the live counts are taken further down.
        filed.factory.Destroy(read);
    }

    // Reads one damaged form. It may fail, or give any registered class; what must hold is that a
    // session chatter descriptor contains nothing of a foreign class at either level of nesting.
    const auto check = [&](const U8* bytes, U32 readable)
    {
        U8 copy[512];
        // Copies the full 512 bytes, so bytes must point to an array of at least that size, as
        // both buffers used here are.
        std::memcpy(copy, bytes, sizeof(copy));
        BitStream input(sizeof(copy), readable, copy);
        DataContainer* read = nullptr;
        // A failed read gives the caller nothing to destroy, so whatever was half built has to be
        // gone already; the live counts at the end show whether it is.
        if (DeserializeObject(read, input, filed.factory).HasFailed() || !read)
            return;
        if (IsExactlyA<SessionChatterDescriptor>(*read))
        {
            const auto& received = static_cast<const SessionChatterDescriptor&>(*read);
            if (const DataContainer* held = received.chatter.Get())
            {
                EXPECT_TRUE(IsA<PlatformChatterDescriptor>(*held));
                // This cast relies on the class just checked. The inner descriptor may be missing,
                // since a damaged form can lose it, but it may not be of another class.
                const DataContainer* inner = static_cast<const PlatformChatterDescriptor&>(*held).descriptor.Get();
                EXPECT_TRUE(!inner || IsA<ChatterDescriptor>(*inner));
            }
        }
        filed.factory.Destroy(read);
    };
    const U32 ids[] = {GetFactoryTypeId<SessionChatterDescriptor>(), GetFactoryTypeId<PlatformChatterDescriptor>(),
                       GetFactoryTypeId<ChatterDescriptor>()};
    std::vector<U32> live;
    // A baseline instead of zero, so containers that the fixture still holds are not taken for
    // leftovers.
    for (U32 id : ids)
        live.push_back(filed.factory.GetLiveCount(id));
    // Cuts the message at every length from 0 to one bit short of whole, so the end falls inside
    // each member once.
    for (U32 readable = 0; readable < bits; ++readable)
        check(buffer, readable);
    // The standard fixes this generator's output for a given seed, so a failing round comes back
    // the same on every platform.
    std::mt19937 random(1609);
    for (int round = 0; round < 2000; ++round)
    {
        U8 mutated[512];
        std::memcpy(mutated, buffer, sizeof(mutated));
        for (int flip = 0; flip < 3; ++flip)
        {
            // Drawn from the written bits only, as a flip beyond them would never be read. The
            // same bit may be drawn twice in one round, which undoes the first flip.
            const U32 bit = random() % bits;
            // Bits count from the top of each byte: bit 10 is in byte 1 under mask 0x80 >> 2 =
            // 0x20.
            mutated[bit / 8] ^= U8(0x80 >> (bit % 8));
        }
        check(mutated, bits);
    }
    // Equal counts mean that neither the failed reads nor the successful ones left a container
    // behind.
    for (U32 i = 0; i < 3; ++i)
        EXPECT_EQ(filed.factory.GetLiveCount(ids[i]), live[i]) << i;
}

// A replica takes messages only from its own master about its own object, a relation's mute only
// by unicast; what comes before the object is ready waits and is applied at ready in arrival
// order. A discovery naming one of this machine's chatters, or a fifth controller, is refused.
// The master going while its session is active leaves the active session.
TEST_F(SessionChatterTest, ReplicaAppliesItsMastersMessagesAtReadyAndRefusesOthers)
{
    // This machine is peer 1; the remote chatter's master is on peer 0, the sender every accepted
    // message below carries.
    Session(1, "S1", 1);
    Chatter* mine = Local(0, 500, "Bert");
    objects.Take();
    const U32 before = table.GetChatterCount();
    // The value 500 is Bert's, who is local: the identity decides, even though name and controller
    // index differ.
    EXPECT_EQ(Discover(1, 0, Published(500, 1, "Mallory")).GetCode(), EResult::Failed);
    // Index 4 would be the fifth controller, where 0 to 3 are accepted.
    EXPECT_EQ(Discover(1, 0, Published(78, 4, "Five")).GetCode(), EResult::Failed);
    EXPECT_EQ(table.GetChatterCount(), before);
    // Refusal comes before any object request, so nothing has to be undone.
    EXPECT_TRUE(objects.Take().empty());

    ASSERT_EQ(Discover(1, 0, Published(77, 2, "Anna")).GetCode(), EResult::Ok);
    // Found by value: this descriptor is a new object that merely holds the same 77.
    Chatter* remote = table.FindChatterByDescriptor(Descriptor(77));
    ASSERT_NE(remote, nullptr);
    SessionChatter_Main* replica = remote->FindSessionChatter(1);
    ASSERT_NE(replica, nullptr);
    // Session 1 with role 1, a replica.
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"create 1 1"}));
    EXPECT_EQ(objects.created.back().engineChatterId, 0u);
    // No handler yet, so no activation; the handler brings it.
    EXPECT_EQ(Created(*replica, 21).GetCode(), EResult::Ok);
    EXPECT_TRUE(objects.Take().empty());
    remote->SetEventHandler(60);
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"activate 21"}));

    // The two mutes stay at their default of false, so this one message both connects the headset
    // and unmutes microphone and speaker.
    SessionChatterUpdateLocalMessage state;
    state.headsetConnected.Set(true);
    // Its mute is false by default, which makes it an unmute toward Bert.
    SessionChatterUpdateRelationMessage unmute;
    unmute.target.Set(mine->GetDescriptor());
    SessionChatterUpdateActiveSessionMessage active;
    active.sessionActive.Set(true);
    using Broadcast = object::outEvent::MasterBroadcast;
    using Unicast = object::outEvent::MasterUnicast;
    const NameId other("ChatterUpdateOther");
    // The first accepted message. The replica has its object id but is not ready, so Ok here means
    // queued, not applied.
    EXPECT_EQ((Message<Broadcast>(*replica, 21, 0, ChatterUpdateLocalEntry(), state).GetCode()), EResult::Ok);
    // Each row breaks one rule and is right otherwise, so a refusal can be traced to that rule.
    // The rows hold references, so the messages and names must outlive the loop.
    const struct
    {
        bool unicast;
        S32 object;
        S32 sender;
        const NameId& entry;
        const DataContainer& message;
    } refused[] = {
        {false, 21, 0, ChatterUpdateRelationEntry(), unmute}, // a relation only by unicast
        {true, 21, 5, ChatterUpdateLocalEntry(), state},      // not from the master's peer
        {true, 22, 0, ChatterUpdateLocalEntry(), state},      // another object
        {true, 21, 0, other, state},                          // unknown entry
    };
    for (const auto& message : refused)
        EXPECT_EQ((message.unicast ? Message<Unicast>(*replica, message.object, message.sender, message.entry,
                                                      message.message)
                                   : Message<Broadcast>(*replica, message.object, message.sender, message.entry,
                                                        message.message))
                      .GetCode(),
                  EResult::NotImplemented)
            << message.entry.GetId();
    // The wrong class under a known entry is ignored.
    EXPECT_EQ((Message<Unicast>(*replica, 21, 0, ChatterUpdateLocalEntry(), active).GetCode()), EResult::Ok);
    // The same relation message that was refused as a broadcast is taken when it comes by unicast.
    EXPECT_EQ((Message<Unicast>(*replica, 21, 0, ChatterUpdateRelationEntry(), unmute).GetCode()), EResult::Ok);
    EXPECT_EQ((Message<Broadcast>(*replica, 21, 0, ChatterUpdateActiveSessionEntry(), active).GetCode()),
              EResult::Ok);
    // Local state, relation and active session wait; the four refused messages and the one of the
    // wrong class left nothing in the queue.
    EXPECT_EQ(replica->GetDelayedCount(), 3u);
    // The remote chatter still shows its starting state, both mutes on and no headset, so none of
    // the queued messages has been applied.
    EXPECT_EQ(remote->GetFlags() & (Chatter::HEADSET | Chatter::MIC_MUTED | Chatter::SPEAKER_MUTED),
              Chatter::MIC_MUTED | Chatter::SPEAKER_MUTED);
    EXPECT_EQ(remote->GetActiveSessionChatter(), nullptr);

    // Ready for another object must not open this one; if it did, the queue would be worked off
    // too early.
    EXPECT_EQ((Notify<object::outEvent::Ready>(*replica, 22, 0).GetCode()), EResult::NotImplemented);
    EXPECT_EQ((Notify<object::outEvent::Ready>(*replica, 21, 0).GetCode()), EResult::Ok);
    EXPECT_EQ(replica->GetDelayedCount(), 0u);
    // The exact reverse of the flags before: the one local message changed all three.
    EXPECT_EQ(remote->GetFlags() & (Chatter::HEADSET | Chatter::MIC_MUTED | Chatter::SPEAKER_MUTED),
              Chatter::HEADSET);
    // Starts as true, so the false expected below has to come from the relation itself.
    bool muted = true;
    F32 gain = 0;
    ASSERT_TRUE(remote->GetRelation(mine->GetId(), muted, gain));
    EXPECT_FALSE(muted);
    EXPECT_EQ(remote->GetActiveSessionChatter(), replica);

    // The session was active through the queued message, so losing the master clears it. The
    // object id stays, which is why removing the session still requests a delete.
    EXPECT_EQ((Notify<object::outEvent::MasterGone>(*replica, 21, 0).GetCode()), EResult::Ok);
    EXPECT_EQ(remote->GetActiveSessionChatter(), nullptr);
    // Its object is deleted when the session goes.
    table.RemoveSession(1);
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"delete 21"}));
    // Session 1 was the only one this remote chatter was in, and the chatter goes with it.
    EXPECT_EQ(table.FindChatterByDescriptor(Descriptor(77)), nullptr);
}

// A master sends nothing before its object is ready. A replica that becomes ready later gets, by
// unicast, the local state, the active session only while it is active, and one unmute per
// unmuted relation toward that peer's controllers; muted ones are not sent.
TEST_F(SessionChatterTest, MasterBringsALateReplicaUpToDate)
{
    Session(1, "S1", 3);
    Chatter* mine = Local(2, 77, "Anna");
    // Both remote chatters are on peer 1, at controller indices 1 and 3, so one replica notice
    // covers relations toward both.
    ASSERT_EQ(Discover(1, 1, Published(80, 1, "Bert")).GetCode(), EResult::Ok);
    ASSERT_EQ(Discover(1, 1, Published(81, 3, "Cleo")).GetCode(), EResult::Ok);
    Chatter* bert = table.FindChatterByDescriptor(Descriptor(80));
    ASSERT_NE(bert, nullptr);
    SessionChatter_Main* master = mine->FindSessionChatter(1);
    ASSERT_NE(master, nullptr);
    objects.Take();

    // The master has no ready object, so nothing is sent, but the chatter keeps the change: it
    // shows in the first local state sent later.
    mine->MuteLocalMic(false);
    EXPECT_TRUE(objects.Take().empty());
    EXPECT_EQ(Created(*master, 11).GetCode(), EResult::Ok);
    // Activated straight from the create result, so the owner already had its event handler,
    // unlike the replica in the test above.
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"activate 11"}));
    EXPECT_EQ((Notify<object::outEvent::Ready>(*master, 11, 3).GetCode()), EResult::Ok);
    EXPECT_TRUE(mine->IsReadySent());

    // Once ready, a changed relation goes out at once, and only to peer 1, where Bert is local.
    // Cleo's relation is left alone and stays muted.
    mine->MuteRelation(*bert, false);
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"unicast 11 1 relation 0 80"}));
    EXPECT_EQ((Notify<object::outEvent::ResolvedReplicaReady>(*master, 11, 1).GetCode()), EResult::Ok);
    // In 001 the microphone counts as unmuted, from the change made before the object was ready.
    // No active line appears because no session is active yet, and none for Cleo because her
    // relation is muted.
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"unicast 11 1 local 001", "unicast 11 1 relation 0 80"}));

    mine->SetActiveSession(Vorn::String("S1"));
    // A change of the owner's own state concerns every replica, so it is broadcast, where a
    // relation went to one peer.
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"broadcast 11 active 1 S1"}));
    mine->SetHeadsetConnected(true);
    // The whole state goes out again, although only the headset digit changed from 001.
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"broadcast 11 local 101"}));
    EXPECT_EQ((Notify<object::outEvent::ResolvedReplicaReady>(*master, 11, 1).GetCode()), EResult::Ok);
    // The same notice as before now gives three lines, in the fixed order of
    // OnResolvedReplicaReady: local state, active session, then relations.
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"unicast 11 1 local 101", "unicast 11 1 active 1 S1",
                                                        "unicast 11 1 relation 0 80"}));
    // A new session text id follows into the descriptor the replicas read.
    table.UpdateSessionGUID(1, Vorn::String("S1b"));
    // One update of object 11 is enough; no message is sent besides it.
    EXPECT_EQ(objects.Take(), (std::vector<std::string>{"update 11 S1b"}));
}
} // namespace
} // namespace nimbral::sonvel::voice
