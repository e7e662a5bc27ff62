/*
 * Checks that session, player, object, registry, time, simulation and QoS events carry their data
 * correctly through the two ways an event gets filled: Clone, which makes the queued copy, and
 * Init, which writes header and payload from parameters. The clone tests fill a source, clone it,
 * then destroy, reset or compare against the source, so shared storage would show up as a wrong
 * address or value. The Init tests run a table of rows, or reuse one event, so that stale contents
 * must be overwritten. Small helpers build players and peers from a one-byte GUID and read them
 * back through the base container type. Clones and heap events are owned by the test and must be
 * given back through Event::Destroy.
 */
#include "nimbral/sonvel/events/SessionEvents.hpp"

#include "nimbral/log/Logger.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace nimbral::sonvel
{
namespace
{
// Adds no state of its own to the leak-checking base, so tests share nothing and whatever a test
// allocates it must also free.
class SessionEventsTest : public Vorn::Testing::LeakChecked
{
};

namespace sessionOut = session::outEvent;

// The GUID is the single byte of the parameter, which is gone on return, so the tests rely on the
// container keeping its own byte. Use a nonzero value: GuidOf returns 0 for "no player".
CopyableContainer<DefaultPlayer> MakePlayer(U8 guid, const char* name)
{
    CopyableContainer<DefaultPlayer> player;
    player.guid.Set(&guid, 1);
    player.name.Set(name);
    return player;
}

// Two peers built from the same byte satisfy IsSamePeer, so an expectation can build a fresh
// MakePeer(7) instead of keeping the one that was put into the event.
CopyableContainer<PeerDescriptor> MakePeer(U8 guid)
{
    CopyableContainer<PeerDescriptor> peer;
    peer.peerGuid.Set(&guid, 1);
    return peer;
}

// A copy owned by the test, freed at the end of the scope.
template <class T>
struct Copy
{
    // Clone returns the base Event pointer. The downcast holds because the clone has the class of
    // the source, which must therefore be exactly T and not something derived from it.
    explicit Copy(const T& source) : event(static_cast<T*>(source.Clone())) {}
    // The clone is released through Event::Destroy, the counterpart of Clone, and not by a plain
    // delete of the event.
    ~Copy() { Event::Destroy(event); }
    T* event;
};

// Reads only the first GUID byte, so the player must have at least one. Null or a container of
// another class gives 0 instead of a bad cast, and the comparison with a nonzero GUID then fails
// cleanly.
U8 GuidOf(const DataContainer* player)
{
    return player && IsA<PlayerDescriptor>(*player)
               ? static_cast<const PlayerDescriptor*>(player)->guid.GetData()[0]
               : 0;
}

// A queued notice is a copy: it holds containers of its own (other addresses, the same contents),
// so it reads the same after the notice it was made from is gone.
TEST_F(SessionEventsTest, NoticeCopiesHoldTheirOwnContainers)
{
    // The pointers are declared outside the block and the sources inside it, so the copies outlive
    // what they were made from. They are pointers because Copy has no empty state: it clones in
    // its constructor.
    Copy<sessionOut::JoinRequest>* join = nullptr;
    Copy<sessionOut::JoinRequestMissingPlayers>* missing = nullptr;
    Copy<sessionOut::HostElected>* elected = nullptr;
    {
        sessionOut::JoinRequest source;
        source.sessionRefId = 3;
        source.joinAttachment.Set(MakePlayer(9, "attached"));
        source.sessionId.PushBack(0x5A);
        // The two players go in as GUID 1, then 2. The checks after the block read index 0 as 1
        // and index 1 as 2, so they cover order as well as contents.
        for (U8 guid : {1, 2})
        {
            OwnedDataContainer player;
            player.Set(MakePlayer(guid, "p"));
            source.players.PushBack(player);
        }
        source.requester = MakePeer(7);
        source.requestId = 4;
        join = new Copy<sessionOut::JoinRequest>(source);
        // Fatal on purpose: the next line indexes the list, which must not happen if the copy came
        // out empty.
        ASSERT_EQ(join->event->players.Count(), 2u);
        // The address comparison has to happen here, while both containers exist. After the block
        // only values can be compared.
        EXPECT_NE(join->event->players[0].Get(), source.players[0].Get());
        EXPECT_NE(join->event->joinAttachment.Get(), source.joinAttachment.Get());

        sessionOut::JoinRequestMissingPlayers left;
        OwnedDataContainer player;
        player.Set(MakePlayer(5, "late"));
        left.players.PushBack(player);
        missing = new Copy<sessionOut::JoinRequestMissingPlayers>(left);
        EXPECT_NE(missing->event->players[0].Get(), left.players[0].Get());

        sessionOut::HostElected host;
        host.hostPeerId = 2;
        // 0 is an ordinary peer id, distinct from the unset value -1, so the copy has to keep it
        // as it is.
        host.previousHostPeerId = 0;
        host.hostPeerDescriptor = MakePeer(2);
        // A local descriptor that also ends with the block, so the 6 read back later must come
        // from storage belonging to the copy.
        SessionDescriptor next;
        next.maxHostCandidates.Set(6);
        host.descriptor.Set(next);
        elected = new Copy<sessionOut::HostElected>(host);
        EXPECT_NE(elected->event->descriptor.Get(), host.descriptor.Get());
    }
    // The sources and their containers are destroyed by now. What is read from here on can only be
    // right if the clones own their data.
    const sessionOut::JoinRequest& j = *join->event;
    EXPECT_EQ(j.sessionRefId, 3);
    EXPECT_EQ(GuidOf(j.joinAttachment.Get()), 9);
    EXPECT_EQ(GuidOf(j.players[0].Get()), 1);
    EXPECT_EQ(GuidOf(j.players[1].Get()), 2);
    ASSERT_EQ(j.sessionId.Count(), 1u);
    EXPECT_EQ(j.sessionId[0], 0x5A);
    EXPECT_TRUE(j.requester.IsSamePeer(MakePeer(7)));
    EXPECT_EQ(j.requestId, 4);
    EXPECT_EQ(GuidOf(missing->event->players[0].Get()), 5);
    EXPECT_EQ(elected->event->hostPeerId, 2);
    EXPECT_EQ(elected->event->previousHostPeerId, 0);
    EXPECT_TRUE(elected->event->hostPeerDescriptor.IsSamePeer(MakePeer(2)));
    const DataContainer* next = elected->event->descriptor.Get();
    // Checks both presence and class before the static_cast below, and stops the test if either is
    // wrong.
    ASSERT_TRUE(next && IsA<SessionDescriptor>(*next));
    EXPECT_EQ(static_cast<const SessionDescriptor*>(next)->maxHostCandidates.Get(), 6u);
    // Deleting the wrapper runs its destructor, which destroys the cloned event as well.
    delete join;
    delete missing;
    delete elected;
}

// A queued request is a copy too: its containers are its own (other addresses, the same
// contents), its records and texts copied, so it reads the same after the request is gone.
TEST_F(SessionEventsTest, RequestCopiesHoldTheirOwnContainers)
{
    // Same arrangement as in the notice test: wrappers declared outside, sources inside, so that
    // the final checks run after the requests are gone.
    Copy<session::inEvent::HostElectAcknowledge>* acknowledge = nullptr;
    Copy<player::inEvent::RequestAddPlayer>* add = nullptr;
    Copy<player::inEvent::UpdatePlayer>* update = nullptr;
    Copy<player::inEvent::RefuseJoinRequest>* refuse = nullptr;
    Copy<player::inEvent::AcceptTicket>* ticket = nullptr;
    {
        session::inEvent::HostElectAcknowledge source;
        source.sessionRefId = 3;
        SessionDescriptor next;
        next.maxHostCandidates.Set(6);
        source.descriptor.Set(next);
        acknowledge = new Copy<session::inEvent::HostElectAcknowledge>(source);
        EXPECT_NE(acknowledge->event->descriptor.Get(), source.descriptor.Get());

        player::inEvent::RequestAddPlayer adding;
        adding.data.Set(MakePlayer(8, "new"));
        add = new Copy<player::inEvent::RequestAddPlayer>(adding);
        // Checked straight after cloning because the source container is needed for the
        // comparison. That the copy has the same contents is shown later by GUID 8.
        EXPECT_NE(add->event->data.Get(), adding.data.Get());
        player::inEvent::UpdatePlayer updating;
        updating.data.Set(MakePlayer(9, "renamed"));
        update = new Copy<player::inEvent::UpdatePlayer>(updating);
        EXPECT_NE(update->event->data.Get(), updating.data.Get());

        // This request and the ticket below carry no polymorphic container, so there is no address
        // to compare. Their records and text are checked by value once the sources are gone.
        player::inEvent::RefuseJoinRequest refusing;
        refusing.sessionRefId = 4;
        refusing.requester = MakePeer(7);
        refusing.requestId = 2;
        refusing.reason = "Full";
        refusing.reasonId = NameId("FULL");
        refuse = new Copy<player::inEvent::RefuseJoinRequest>(refusing);

        player::inEvent::AcceptTicket accepting;
        accepting.sessionRefId = 5;
        // A byte local to the block, handed over by address and length. The ticket must have taken
        // the byte itself for 0x5A to be readable after the block.
        const U8 id = 0x5A;
        accepting.ticket.sessionId.Set(&id, 1);
        accepting.ticket.firstId.Set(12);
        ticket = new Copy<player::inEvent::AcceptTicket>(accepting);
    }
    EXPECT_EQ(acknowledge->event->sessionRefId, 3);
    const DataContainer* next = acknowledge->event->descriptor.Get();
    ASSERT_TRUE(next && IsA<SessionDescriptor>(*next));
    EXPECT_EQ(static_cast<const SessionDescriptor*>(next)->maxHostCandidates.Get(), 6u);
    EXPECT_EQ(GuidOf(add->event->data.Get()), 8);
    EXPECT_EQ(GuidOf(update->event->data.Get()), 9);
    EXPECT_EQ(refuse->event->sessionRefId, 4);
    EXPECT_TRUE(refuse->event->requester.IsSamePeer(MakePeer(7)));
    EXPECT_EQ(refuse->event->requestId, 2);
    EXPECT_TRUE(refuse->event->reason == "Full");
    EXPECT_EQ(refuse->event->reasonId, NameId("FULL"));
    EXPECT_EQ(ticket->event->sessionRefId, 5);
    // Confirms that there is a byte to read before the next line dereferences the data pointer.
    ASSERT_EQ(ticket->event->ticket.sessionId.GetCount(), 1u);
    EXPECT_EQ(ticket->event->ticket.sessionId.GetData()[0], 0x5A);
    EXPECT_EQ(ticket->event->ticket.firstId.Get(), 12u);
    delete acknowledge;
    delete add;
    delete update;
    delete refuse;
    delete ticket;
}

// A peer gone's copy keeps every field of its record: the peer, whether it was connected, the
// reason, its GUID and the session's summary.
TEST_F(SessionEventsTest, APeerGoneCopyKeepsItsWholeRecord)
{
    // The id fields get different values where they could be mixed up: session 1, peer 2, host 0
    // and local peer 3. A copy that swapped two of them would fail.
    sessionOut::PeerGone gone;
    gone.sessionRefId = 1;
    gone.peerId = 2;
    gone.peerDescriptor = MakePeer(0x22);
    gone.connected = false;
    gone.reason = "Lost";
    gone.reasonId = NameId("DROP");
    gone.peerGuid.PushBack(0x22);
    gone.info.SetSessionRefId(1);
    gone.info.SetHostPeerId(0);
    gone.info.SetLocalPeerId(3);
    gone.info.SetDescriptorFlag(1);
    // The two id vectors hold different bytes, 0x5A and 0x5B, so a copy that filled both from the
    // same source is caught.
    gone.info.sessionId.PushBack(0x5A);
    gone.info.secondId.PushBack(0x5B);
    Copy<sessionOut::PeerGone> copy(gone);
    // Wipes the source summary after the copy was made. If the two shared storage, the checks
    // below would find -1 in the id words and empty vectors instead of 1, 0, 3 and the two bytes.
    gone.info.Reset();
    const sessionOut::PeerGone& c = *copy.event;
    EXPECT_EQ(c.sessionRefId, 1);
    EXPECT_EQ(c.peerId, 2);
    EXPECT_TRUE(c.peerDescriptor.IsSamePeer(MakePeer(0x22)));
    EXPECT_FALSE(c.connected);
    EXPECT_STREQ(c.reason.CStr(), "Lost");
    EXPECT_EQ(c.reasonId, NameId("DROP"));
    ASSERT_EQ(c.peerGuid.Count(), 1u);
    // The reference id in the summary is compared as unsigned, while the event's own sessionRefId
    // is signed. That is why an unset summary id is cast to S32 elsewhere before it is compared
    // with -1.
    EXPECT_EQ(c.info.sessionRefId, 1u);
    EXPECT_EQ(c.info.hostPeerId, 0);
    EXPECT_EQ(c.info.localPeerId, 3);
    EXPECT_EQ(c.info.descriptorFlag, 1);
    ASSERT_EQ(c.info.sessionId.Count(), 1u);
    EXPECT_EQ(c.info.sessionId[0], 0x5A);
    ASSERT_EQ(c.info.secondId.Count(), 1u);
    EXPECT_EQ(c.info.secondId[0], 0x5B);
    // Follows from the copied words: the local peer is 3 and the host is 0, so they differ.
    EXPECT_FALSE(c.info.IsHost());
}

// The creation and join answers' copies follow their result: exactly Ok carries the session's
// payload (a join's own fields at their defaults); any other code carries the result, the cookie
// and the session's reference id alone, a join's own fields (the host and session it asked for,
// the reason and its id) with them.
TEST_F(SessionEventsTest, AnswerCopiesCarryThePayloadOnlyWhenExactlyOk)
{
    // Fills the fields shared by both answers whatever the result code is. A field missing from a
    // clone was therefore left out by Clone and not merely unset in the source.
    const auto fill = [](session::resultEvent::SessionAnswer& answer)
    {
        answer.sessionRefId = 4;
        SessionDescriptor descriptor;
        descriptor.maxHostCandidates.Set(6);
        answer.descriptor.Set(descriptor);
        answer.localPeerDescriptor = MakePeer(3);
        answer.hostPeerDescriptor = MakePeer(2);
        answer.info.SetSessionRefId(4);
        answer.info.SetHostPeerId(2);
        answer.info.SetLocalPeerId(3);
        answer.info.SetDescriptorFlag(1);
        answer.info.sessionId.PushBack(0x5A);
    };
    // OkAsync is the telling case: it is not a failure, yet it carries no payload, so the copy has
    // to test for exactly Ok. The last flag is true only for joins whose payload is false, because
    // a join sends either the session or its own fields, never both.
    const struct
    {
        bool join;
        S32 code;
        bool payload;
        bool own;
    } cases[] = {{false, EResult::Ok, true, false},      {false, EResult::OkAsync, false, false},
                 {false, EResult::Failed, false, false}, {true, EResult::Ok, true, false},
                 {true, EResult::OkAsync, false, true},  {true, EResult::Failed, false, true}};
    for (const auto& c : cases)
    {
        // Adds the join flag and the result code to failure messages, since the checks below are
        // the same source lines for all six cases.
        SCOPED_TRACE(std::to_string(c.join) + " " + std::to_string(c.code));
        // Both answers are built on every turn and only the one chosen by the case is cloned,
        // which keeps the set-up the same for all rows.
        session::resultEvent::Create created(EResult(c.code), 0x77);
        session::resultEvent::RequestJoin joined(EResult(c.code), 0x77);
        // The cast gives the two branches a common type; without it the conditional would have to
        // reconcile two unrelated derived classes. The result is a reference, so filling it fills
        // the chosen event itself.
        session::resultEvent::SessionAnswer& answer =
            c.join ? static_cast<session::resultEvent::SessionAnswer&>(joined) : created;
        fill(answer);
        // Set in the Ok cases too, so the defaults expected there show that Clone dropped these
        // fields.
        joined.targetHostPeerDescriptor = MakePeer(9);
        joined.targetSessionId.PushBack(0x5B);
        joined.reason = "Full";
        joined.reasonId = NameId("SESSION_FULL");
        // Called through the base reference, so the clone must still come out as the class of the
        // real object. The downcast to RequestJoin further down depends on it.
        Event* clone = answer.Clone();
        ASSERT_NE(clone, nullptr);
        const auto& copy = static_cast<const session::resultEvent::SessionAnswer&>(*clone);
        // Result, cookie and session reference id are expected in every case, so they are checked
        // outside the payload branch.
        EXPECT_EQ(copy.GetResult().GetCode(), c.code);
        EXPECT_EQ(copy.GetCookie(), 0x77u);
        EXPECT_EQ(copy.sessionRefId, 4);
        const DataContainer* descriptor = copy.descriptor.Get();
        if (c.payload)
        {
            ASSERT_TRUE(descriptor && IsA<SessionDescriptor>(*descriptor));
            // With a payload the descriptor must be a container of its own, not the pointer held
            // by the source.
            EXPECT_NE(descriptor, answer.descriptor.Get());
            EXPECT_EQ(static_cast<const SessionDescriptor*>(descriptor)->maxHostCandidates.Get(), 6u);
        }
        else
            EXPECT_EQ(descriptor, nullptr);
        // Compares the match itself with the flag, so this checks both directions: the peers must
        // match for Ok and must not match otherwise.
        EXPECT_EQ(copy.localPeerDescriptor.IsSamePeer(MakePeer(3)), c.payload);
        EXPECT_EQ(copy.hostPeerDescriptor.IsSamePeer(MakePeer(2)), c.payload);
        // The cast turns the unsigned unset value into -1, so one expression serves both outcomes:
        // 4 with the payload, -1 without.
        EXPECT_EQ(S32(copy.info.sessionRefId), c.payload ? 4 : -1);
        EXPECT_EQ(copy.info.hostPeerId, c.payload ? 2 : -1);
        EXPECT_EQ(copy.info.localPeerId, c.payload ? 3 : -1);
        EXPECT_EQ(copy.info.descriptorFlag, c.payload ? 1 : -1);
        EXPECT_EQ(copy.info.sessionId.Count(), c.payload ? 1u : 0u);
        if (c.join)
        {
            // Valid only because c.join means that joined was cloned. For a Create clone this cast
            // would be wrong.
            const auto& join = static_cast<const session::resultEvent::RequestJoin&>(copy);
            EXPECT_EQ(join.targetHostPeerDescriptor.IsSamePeer(MakePeer(9)), c.own);
            EXPECT_EQ(join.targetSessionId.Count(), c.own ? 1u : 0u);
            EXPECT_STREQ(join.reason.CStr(), c.own ? "Full" : "");
            // Compares the numeric ids so that the "no reason" outcome can be written as
            // NameId::NONE.
            EXPECT_EQ(join.reasonId.GetId(), c.own ? NameId("SESSION_FULL").GetId() : NameId::NONE);
        }
        // The clone is held as a bare pointer here, without the Copy wrapper, so it has to be
        // destroyed on every turn of the loop.
        Event::Destroy(clone);
    }
}

// The host test: the local peer hosts exactly when its id is set and is the host's; the reset
// clears the four words to -1 and both vectors.
TEST_F(SessionEventsTest, TheSummaryTellsWhetherTheLocalPeerHosts)
{
    // Equality alone is not enough: -1 and -1 are equal but unset, so the answer is false, whereas
    // 0 and 0 is a real match and gives true. The pairs 3/-1 and -1/3 cover one side being unset.
    const struct
    {
        S32 host;
        S32 local;
        bool hosts;
    } cases[] = {{-1, -1, false}, {0, 0, true}, {2, 3, false}, {3, -1, false}, {-1, 3, false}, {3, 3, true}};
    for (const auto& c : cases)
    {
        session::SessionInfo info;
        info.SetHostPeerId(c.host);
        info.SetLocalPeerId(c.local);
        EXPECT_EQ(info.IsHost(), c.hosts) << c.host << " " << c.local;
    }
    // Starts from a summary in which every field differs from its reset value, so a field that
    // Reset skipped would be noticed.
    session::SessionInfo info;
    info.SetSessionRefId(4);
    info.SetHostPeerId(1);
    info.SetLocalPeerId(1);
    // 0 is a set value here, not the empty one. Reset has to turn it into -1.
    info.SetDescriptorFlag(0);
    info.sessionId.PushBack(1);
    info.secondId.PushBack(2);
    info.Reset();
    EXPECT_EQ(S32(info.sessionRefId), -1);
    EXPECT_EQ(info.hostPeerId, -1);
    EXPECT_EQ(info.localPeerId, -1);
    EXPECT_EQ(info.descriptorFlag, -1);
    EXPECT_TRUE(info.sessionId.IsEmpty());
    EXPECT_TRUE(info.secondId.IsEmpty());
}
// The events' initialisers: each sets the header (the core, the result handler and the user value:
// -1 and 0 where its parameters carry none) and the payload from its parameters; a null text
// becomes an empty string, a container a copy of its own class, none when the class was never filed.
// Stands for the engine core an initialiser records; nothing reads through it.
class FakeCore : public LogContext
{
public:
    // Null and zero are enough because the tests use the core only for its address, which they
    // compare with GetSender().
    Logger* GetLogger() noexcept override { return nullptr; }
    LogOutput* GetLogOutput() noexcept override { return nullptr; }
    PoolHolder* GetLinePool() noexcept override { return nullptr; }
    U32 GetThreadIndex() noexcept override { return 0; }
    U32 GetUpdateCount() noexcept override { return 0; }
    U32 GetClockMilliseconds() noexcept override { return 0; }
};

// A data class no factory made and nothing filed: no copy of it can be made.
class UnfiledData : public DataContainerOf<UnfiledData>
{
public:
    NIMBRAL_DYNAMIC_TYPE(UnfiledData, "nimbral::sonvel::EventInitialisersTest::UnfiledData", DataContainer)
    auto Members() noexcept { return std::tie(value); }
    UInt32Member value{this};
};

// Stricter than GuidOf: the container must be a DefaultPlayer, not just a player descriptor.
// Otherwise the result is null, which EXPECT_STREQ reports as a mismatch with the expected text.
// Use the pointer only while the container lives.
const char* NameOf(const DataContainer* player)
{
    return player && IsA<DefaultPlayer>(*player)
               ? static_cast<const DefaultPlayer*>(player)->name.Get().CStr()
               : nullptr;
}

// Each row initialises a fresh event whose header was set to other values first and checks what
// its class's initialiser gives: the routing, then the payload (by hand from the parameters).
TEST_F(SessionEventsTest, EachInitialiserSetsTheHeaderAndThePayload)
{
    // Declared before the rows because their lambdas capture the locals by reference and run in
    // the loop at the end of this test.
    FakeCore core;
    const Vorn::Vector<U8> guid = []
    {
        Vorn::Vector<U8> bytes;
        bytes.PushBack(0x22);
        return bytes;
    }();
    // The summary has session reference id 1, while several rows pass another id to the event
    // itself. SessionCreated, for instance, gets 4 beside this summary, so its checks tell the two
    // ids apart.
    session::SessionInfo summary;
    summary.SetSessionRefId(1);
    summary.SetHostPeerId(0);
    summary.SetLocalPeerId(3);
    const NameId drop("DROP");
    // A named value because several initialisers take optional arguments by pointer: an address
    // supplies the value and null means that none was given.
    const S32 session = 6;
    struct Row
    {
        const char* name;
        // The expected header. Rows whose initialiser takes no reply target or cookie expect -1
        // and 0; the others repeat the last two arguments of their Init call.
        S32 replyTo;
        U64 cookie;
        // Builds, initialises and checks the payload; the header is checked after.
        std::function<Event*()> make;
    };
    const Row rows[] = {
        {"outEvent::Leave, null text", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::outEvent::Leave>();
             // Puts 5 and 9 into the header first, so the -1 and 0 expected for this row show that
             // Init wrote them and did not simply leave a fresh header alone.
             e->SetReplyTo(5), e->SetCookie(9);
             e->Init(&core, 4, nullptr, drop);
             EXPECT_EQ(e->sessionRefId, 4);
             EXPECT_STREQ(e->reason.CStr(), "");
             EXPECT_EQ(e->reasonId, drop);
             return e;
         }},
        {"outEvent::PeerGone", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::outEvent::PeerGone>();
             e->SetReplyTo(5), e->SetCookie(9);
             // The summary is passed whole. The local peer 3 and host 0 read back below come from
             // it, not from the peer id 2 given as a separate argument.
             e->Init(&core, 1, 2, MakePeer(0x22), false, "Lost", drop, guid, summary);
             EXPECT_EQ(e->sessionRefId, 1);
             EXPECT_EQ(e->peerId, 2);
             EXPECT_TRUE(e->peerDescriptor.IsSamePeer(MakePeer(0x22)));
             EXPECT_FALSE(e->connected);
             EXPECT_STREQ(e->reason.CStr(), "Lost");
             EXPECT_EQ(e->reasonId, drop);
             EXPECT_EQ(e->peerGuid.Count(), 1u);
             EXPECT_EQ(e->info.localPeerId, 3);
             EXPECT_EQ(e->info.hostPeerId, 0);
             return e;
         }},
        {"outEvent::HostMigrationEnd", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::outEvent::HostMigrationEnd>();
             e->SetReplyTo(5), e->SetCookie(9);
             // The new host is -1 and the previous one is 0. The descriptor is stored even though
             // the host id is unset, so Init does not make one depend on the other.
             e->Init(&core, 2, -1, 0, MakePeer(0x4B));
             EXPECT_EQ(e->hostPeerId, -1);
             EXPECT_EQ(e->previousHostPeerId, 0);
             EXPECT_TRUE(e->hostPeerDescriptor.IsSamePeer(MakePeer(0x4B)));
             return e;
         }},
        {"inEvent::TransferHost, nothing through the pointers", 7, 0x55,
         [&]() -> Event*
         {
             auto* e = NewObject<session::inEvent::TransferHost>();
             // Only the session comes through a pointer here. The null host becomes -1, the null
             // text an empty string and the null reason id a default NameId. The final 7 and 0x55
             // are the reply target and cookie that the row expects.
             e->Init(&core, &session, nullptr, false, nullptr, nullptr, 7, 0x55);
             EXPECT_EQ(e->sessionRefId, 6);
             EXPECT_EQ(e->host, -1);
             EXPECT_FALSE(e->exclusive);
             EXPECT_STREQ(e->reason.CStr(), "");
             EXPECT_EQ(e->reasonId, NameId());
             return e;
         }},
        {"inEvent::Kick", 3, 1,
         [&]() -> Event*
         {
             auto* e = NewObject<session::inEvent::Kick>();
             // Needs a variable because the peer id is passed by address, unlike the integer ids
             // in the notices above.
             const S32 peer = 2;
             e->Init(&core, &session, &peer, "cheat", &drop, 3, 1);
             EXPECT_EQ(e->sessionRefId, 6);
             EXPECT_EQ(e->peerId, 2);
             EXPECT_STREQ(e->reason.CStr(), "cheat");
             EXPECT_EQ(e->reasonId, drop);
             return e;
         }},
        {"player::inEvent::RefuseAddPlayerRequest, no session", 3, 8,
         [&]() -> Event*
         {
             auto* e = NewObject<player::inEvent::RefuseAddPlayerRequest>();
             // The GUID bytes end up in playerId, and the null session pointer becomes -1.
             e->Init(&core, guid, nullptr, "full", &drop, 3, 8);
             EXPECT_EQ(e->sessionRefId, -1);
             EXPECT_EQ(e->playerId.Count(), 1u);
             EXPECT_STREQ(e->reason.CStr(), "full");
             return e;
         }},
        {"resultEvent::AddPlayer, Failed", -1, 0x77,
         [&]() -> Event*
         {
             auto* e = NewObject<session::resultEvent::AddPlayer>();
             // Only the reply target is preset. This initialiser has no parameter for it, so it
             // must return to -1, while the cookie 0x77 is an argument.
             e->SetReplyTo(5);
             e->Init(&core, EResult(EResult::Failed), 0x77, nullptr, drop, nullptr);
             EXPECT_EQ(e->GetResult().GetCode(), EResult::Failed);
             EXPECT_STREQ(e->reason.CStr(), "");
             EXPECT_TRUE(e->player.IsEmpty());
             return e;
         }},
        {"resultEvent::RequestJoin, failed join", -1, 0x78,
         [&]() -> Event*
         {
             auto* e = NewObject<session::resultEvent::RequestJoin>();
             // An empty descriptor stands in for both the local and the host peer, as a failed
             // join has neither to report.
             const PeerDescriptor none;
             // The null descriptor leaves the holder empty, while the target host, the target
             // session and the reason are stored from the last arguments. These are the same
             // fields that a failed join's clone keeps.
             e->Init(&core, EResult(EResult::Failed), 0x78, 6, nullptr, none, none, session::SessionInfo(),
                     MakePeer(0x31), guid, "no room", drop);
             EXPECT_EQ(e->sessionRefId, 6);
             EXPECT_TRUE(e->descriptor.IsEmpty());
             EXPECT_TRUE(e->targetHostPeerDescriptor.IsSamePeer(MakePeer(0x31)));
             EXPECT_EQ(e->targetSessionId.Count(), 1u);
             EXPECT_STREQ(e->reason.CStr(), "no room");
             return e;
         }},
        {"object::inEvent::SendMasterUnicast", 4, 6,
         [&]() -> Event*
         {
             auto* e = NewObject<object::inEvent::SendMasterUnicast>();
             // The 1 before the header values is the option. sessionStep has no argument of its
             // own here and must come out as 0.
             e->Init(&core, 5, 2, &drop, nullptr, 1, 4, 6);
             EXPECT_EQ(e->objectRefId, 5);
             EXPECT_EQ(e->peer, 2);
             EXPECT_EQ(e->entryId, drop);
             EXPECT_TRUE(e->container.IsEmpty());
             EXPECT_EQ(e->sessionStep, 0);
             EXPECT_EQ(e->option, 1);
             return e;
         }},
        {"object::inEvent::SetRefreshRate, every peer", 4, 6,
         [&]() -> Event*
         {
             auto* e = NewObject<object::inEvent::SetRefreshRate>();
             // A null peer pointer is stored as -1. The three rates keep their argument order, so
             // index 0 is 50 and index 2 is 300.
             e->Init(&core, 5, nullptr, &drop, 50, 200, 300, 4, 6);
             EXPECT_EQ(e->peer, -1);
             EXPECT_EQ(e->rates[0], 50);
             EXPECT_EQ(e->rates[2], 300);
             return e;
         }},
        {"object::outEvent::ReplicaGone", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<object::outEvent::ReplicaGone>();
             e->SetReplyTo(5), e->SetCookie(9);
             e->Init(&core, 5, 3);
             EXPECT_EQ(e->objectRefId, 5);
             EXPECT_EQ(e->peer, 3);
             return e;
         }},
        {"peerChannel::outEvent::PeerUnicast", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<peerChannel::outEvent::PeerUnicast>();
             e->SetReplyTo(5), e->SetCookie(9);
             // The identifier pair is passed in beside the two names, whereas the broadcast
             // request below has to work it out for itself.
             e->Init(&core, 1, 2, NameId::FromId(10), NameId::FromId(11), 1500, {10, 11}, nullptr);
             EXPECT_EQ(e->sessionRefId, 1);
             EXPECT_EQ(e->peer, 2);
             EXPECT_EQ(e->channelTypeId.GetId(), 10u);
             EXPECT_EQ(e->protocolEntryId.GetId(), 11u);
             EXPECT_EQ(e->sessionTime, 1500u);
             EXPECT_EQ(e->identifier.second, 11u);
             return e;
         }},
        {"peerChannel::inEvent::SendPeerBroadcastExclude", 2, 3,
         [&]() -> Event*
         {
             auto* e = NewObject<peerChannel::inEvent::SendPeerBroadcastExclude>();
             const NameId channel = NameId::FromId(10), entry = NameId::FromId(11);
             // No pair is passed here: Init builds the identifier from the numeric ids of the two
             // names, so channel 10 and entry 11 give first 10 and second 11.
             e->Init(&core, &session, 4, &channel, &entry, nullptr, 2, 3);
             EXPECT_EQ(e->sessionRefId, 6);
             EXPECT_EQ(e->peer, 4);
             EXPECT_EQ(e->identifier.first, 10u);
             EXPECT_EQ(e->identifier.second, 11u);
             return e;
         }},
        {"registry::inEvent::AddObjectMementoEntry, no transport", 1, 2,
         [&]() -> Event*
         {
             auto* e = NewObject<registry::inEvent::AddObjectMementoEntry>();
             const NameId type("Tank"), entry("Position"), memento("PositionMemento");
             // The four pointers are the type, the entry, the memento and the transport. Null for
             // the last gives NameId::NONE, and kind, which has no argument, is NONE as well. The
             // 200 at parameters[1] is the middle one of the three numbers.
             e->Init(&core, &type, &entry, &memento, nullptr, 50, 200, 300, false, 1, 2);
             EXPECT_EQ(e->protocolId, type);
             EXPECT_EQ(e->kind.GetId(), NameId::NONE);
             EXPECT_EQ(e->entryId, entry);
             EXPECT_EQ(e->messageTypeId, memento);
             EXPECT_EQ(e->transport.GetId(), NameId::NONE);
             EXPECT_FALSE(e->sessionTime);
             EXPECT_EQ(e->parameters[1], 200);
             return e;
         }},
        {"time::inEvent::SetSessionTimeInMs, no session", 3, 4,
         [&]() -> Event*
         {
             auto* e = NewObject<time::inEvent::SetSessionTimeInMs>();
             // The session id is unsigned in this event, so a missing session shows as 0xFFFFFFFF,
             // the same bits as -1. System time comes before session time in the arguments.
             e->Init(&core, nullptr, 1000, 250, 3, 4);
             EXPECT_EQ(e->sessionRefId, 0xFFFFFFFFu);
             EXPECT_EQ(e->systemTimeMs, 1000u);
             EXPECT_EQ(e->sessionTimeMs, 250u);
             return e;
         }},
        {"simulation::inEvent::CreateCamera", 5, 6,
         [&]() -> Event*
         {
             auto* e = NewObject<simulation::inEvent::CreateCamera>();
             const NameId cone("Cone");
             e->Init(&core, 7, guid, &cone, 9, 5, 6);
             EXPECT_EQ(e->sessionRefId, 7);
             EXPECT_EQ(e->key.Count(), 1u);
             // The count is tested again because the check above is not fatal. With a wrong count
             // this compares 0 with 0x22 and fails instead of reading past the end.
             EXPECT_EQ(e->key.Count() == 1 ? e->key[0] : 0, 0x22);
             EXPECT_EQ(e->shapeId, cone);
             EXPECT_EQ(e->handlerRefId, 9);
             return e;
         }},
        {"simulation::inEvent::SetObjectShape, no object type", 7, 8,
         [&]() -> Event*
         {
             auto* e = NewObject<simulation::inEvent::SetObjectShape>();
             const NameId wide("Wide");
             // The 4 is the camera, not the session. This initialiser takes no session, so
             // sessionRefId must be -1, and the null object type becomes NameId::NONE.
             e->Init(&core, 4, nullptr, &wide, 7, 8);
             EXPECT_EQ(e->sessionRefId, -1);
             EXPECT_EQ(e->cameraRefId, 4);
             EXPECT_EQ(e->objectType.GetId(), NameId::NONE);
             EXPECT_EQ(e->shapeId, wide);
             return e;
         }},
        {"registry::inEvent::AddSimulationCameraShape", 9, 10,
         [&]() -> Event*
         {
             auto* e = NewObject<registry::inEvent::AddSimulationCameraShape>();
             const NameId cone("Cone");
             // Seven floats in a row can be swapped without a compile error, so each has a
             // different value and each field is checked. The exact comparison is sound because
             // these whole numbers are represented exactly in a float.
             e->Init(&core, &cone, 100.0f, 60.0f, 50.0f, 30.0f, 40.0f, 20.0f, 5.0f, 9, 10);
             EXPECT_EQ(e->shape.shapeId, cone);
             EXPECT_EQ(e->shape.coneFarDistance, 100.0f);
             EXPECT_EQ(e->shape.coneOuterAngleDegrees, 60.0f);
             EXPECT_EQ(e->shape.coneOptimalDistance, 50.0f);
             EXPECT_EQ(e->shape.coneInnerAngleDegrees, 30.0f);
             EXPECT_EQ(e->shape.sphereMaxRadius, 40.0f);
             EXPECT_EQ(e->shape.sphereOptimalRadius, 20.0f);
             EXPECT_EQ(e->shape.extendedRangeMargin, 5.0f);
             return e;
         }},
        {"object::inEvent::SetMigrationMode, no modes", 11, 12,
         [&]() -> Event*
         {
             auto* e = NewObject<object::inEvent::SetMigrationMode>();
             // A null mode pointer does not leave the mode blank: all four roles must read as the
             // Disable name.
             e->Init(&core, 30, nullptr, 11, 12);
             EXPECT_EQ(e->objectRefId, 30);
             EXPECT_EQ(e->mode.GetGiveMasterRole(), NameId("ObjectMigrationMode.Disable"));
             EXPECT_EQ(e->mode.GetAcquireMasterRole(), NameId("ObjectMigrationMode.Disable"));
             EXPECT_EQ(e->mode.GetReplaceGoneMaster(), NameId("ObjectMigrationMode.Disable"));
             EXPECT_EQ(e->mode.GetResolveMasterConflict(), NameId("ObjectMigrationMode.Disable"));
             return e;
         }},
        {"internal::inEvent::PeerDiscovered", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::internal::inEvent::PeerDiscovered>();
             e->SetReplyTo(5), e->SetCookie(9);
             CopyableContainer<SecureKey> key;
             key.value.Set(0x1234);
             // Three plain integers in a row: the session 1, the peer 2 and the session id on the
             // remote side, 8. Distinct values show that they are not mixed up, and the GUID bytes
             // land in data.
             e->Init(&core, 1, 2, 8, MakePeer(0x22), key, summary, guid);
             EXPECT_EQ(e->sessionRefId, 1);
             EXPECT_EQ(e->peerId, 2);
             EXPECT_EQ(e->remoteSessionRefId, 8);
             EXPECT_TRUE(e->peerDescriptor.IsSamePeer(MakePeer(0x22)));
             EXPECT_EQ(e->secureKey.value.Get(), 0x1234u);
             EXPECT_EQ(e->info.localPeerId, 3);
             EXPECT_EQ(e->info.hostPeerId, 0);
             EXPECT_EQ(e->data.Count(), 1u);
             return e;
         }},
        {"internal::inEvent::SessionCreated", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::internal::inEvent::SessionCreated>();
             e->SetReplyTo(5), e->SetCookie(9);
             CopyableContainer<SessionDescriptor> descriptor;
             descriptor.meshFlag.Set(1);
             e->Init(&core, 4, descriptor, MakePeer(0x31), MakePeer(0x32), summary);
             EXPECT_EQ(e->sessionRefId, 4);
             // The event must hold its own copy of the descriptor. The cast brings both addresses
             // to the same base type before they are compared.
             EXPECT_NE(e->descriptor.Get(), static_cast<const DataContainer*>(&descriptor));
             // Tests the accessor for null first, so a missing descriptor fails the check and does
             // not crash the test.
             EXPECT_TRUE(e->GetSessionDescriptor() && e->GetSessionDescriptor()->meshFlag.Get() == 1);
             EXPECT_TRUE(e->localPeerDescriptor.IsSamePeer(MakePeer(0x31)));
             EXPECT_TRUE(e->hostPeerDescriptor.IsSamePeer(MakePeer(0x32)));
             // 1 is the id inside the summary, although the event itself was given 4. Init must
             // not overwrite one with the other.
             EXPECT_EQ(e->info.sessionRefId, 1u);
             EXPECT_EQ(e->info.localPeerId, 3);
             return e;
         }},
        {"internal::inEvent::SessionDeleted", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::internal::inEvent::SessionDeleted>();
             e->SetReplyTo(5), e->SetCookie(9);
             e->Init(&core, 4);
             EXPECT_EQ(e->sessionRefId, 4);
             return e;
         }},
        {"internal::outEvent::Leave", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::internal::outEvent::Leave>();
             e->SetReplyTo(5), e->SetCookie(9);
             // Counterpart of the row with the null text: here the text is given and must arrive
             // unchanged.
             e->Init(&core, 4, "Quit", drop);
             EXPECT_EQ(e->sessionRefId, 4);
             EXPECT_STREQ(e->reason.CStr(), "Quit");
             EXPECT_EQ(e->reasonId, drop);
             return e;
         }},
    };
    for (const Row& row : rows)
    {
        // Names the row in failure messages, including those raised inside its lambda.
        SCOPED_TRACE(row.name);
        Event* event = row.make();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->GetSender(), &core);
        EXPECT_EQ(event->GetReplyTo(), row.replyTo);
        EXPECT_EQ(event->GetCookie(), row.cookie);
        // Each row hands over the event it created, so the loop is the one place that frees them.
        Event::Destroy(event);
    }
}

// A container parameter becomes a new container of the source's exact class, independent of the
// source; one of a class never filed leaves the field empty, and in a list the entry at its place.
TEST_F(SessionEventsTest, ContainerFieldsGetCopiesOfTheirOwnClass)
{
    // The player class is filed as a factory entry would file it.
    OwnedDataContainer::FileClass<DefaultPlayer>();
    FakeCore core;
    CopyableContainer<DefaultPlayer> first = MakePlayer(1, "first");
    CopyableContainer<DefaultPlayer> second = MakePlayer(2, "second");
    // Never passed to FileClass, unlike the player class above. That difference alone decides
    // whether a copy can be made.
    UnfiledData unfiled;
    unfiled.value.Set(7);

    session::outEvent::PlayerJoined joined;
    joined.Init(&core, 3, 2, &first);
    ASSERT_FALSE(joined.data.IsEmpty());
    EXPECT_NE(joined.data.Get(), static_cast<const DataContainer*>(&first));
    // Compares the exact class. IsA would not be enough, since it also accepts a derived class, as
    // GuidOf relies on for players.
    EXPECT_EQ(GetMostDerivedTypeId(*joined.data.Get()), GetMostDerivedTypeId(first));
    // Changing the source after Init shows that the event does not refer back to it. The list
    // check below also depends on this new name.
    first.name.Set("changed");
    EXPECT_STREQ(NameOf(joined.data.Get()), "first");

    session::outEvent::PlayerUpdate update;
    // Fills the field beforehand, so that finding it empty afterwards shows Init cleared it and
    // did not just skip a container it could not copy.
    update.data.SetCopyOf(&second);
    update.Init(&core, 3, &unfiled);
    EXPECT_TRUE(update.data.IsEmpty());

    // The container that cannot be copied sits between two that can, so a list that dropped it
    // would move the last player to index 1 and fail the checks.
    const DataContainer* players[] = {&second, &unfiled, &first};
    session::outEvent::JoinRequest join;
    join.Init(&core, 3, &unfiled, Vorn::Vector<U8>(), players, 3, MakePeer(7), 4);
    EXPECT_TRUE(join.joinAttachment.IsEmpty());
    ASSERT_EQ(join.players.Count(), 3u);
    EXPECT_STREQ(NameOf(join.players[0].Get()), "second");
    EXPECT_TRUE(join.players[1].IsEmpty());
    // Init copies the state at the time of the call, so the third player carries the name set
    // after the first copy was made.
    EXPECT_STREQ(NameOf(join.players[2].Get()), "changed");
    EXPECT_NE(join.players[2].Get(), static_cast<const DataContainer*>(&first));
    EXPECT_EQ(join.requestId, 4);

    session::outEvent::JoinRequestMissingPlayers missing;
    // Starts at the second pointer with a count of 1, so the list consists of the unfiled
    // container alone. It must still have one entry, an empty one, and not become an empty list.
    missing.Init(&core, 3, players + 1, 1);
    ASSERT_EQ(missing.players.Count(), 1u);
    EXPECT_TRUE(missing.players[0].IsEmpty());

    // A request's container follows the same rule.
    session::inEvent::HostElectAcknowledge acknowledge;
    acknowledge.Init(&core, 3, &unfiled, -1, 0);
    EXPECT_TRUE(acknowledge.descriptor.IsEmpty());
    player::inEvent::UpdatePlayer updatePlayer;
    // Shows the other half of the rule for requests: a container of a filed class is copied as
    // usual.
    updatePlayer.Init(&core, &second, -1, 0);
    EXPECT_STREQ(NameOf(updatePlayer.data.Get()), "second");
}

// The ping reply's initialiser: the result handler stays -1, the cookie is the ping's, the first
// `count` session ids are copied (at most 32) and the rest are empty, the data goes into the holder
// as a copy of its own class.
TEST_F(SessionEventsTest, PingReplyTakesTheFirstCountSessionIdsAndTheData)
{
    // The player class is filed as a factory entry would file it.
    OwnedDataContainer::FileClass<DefaultPlayer>();
    FakeCore core;
    // More ids than the reply can keep. Entry i holds the single byte i + 1, so index 2 must read
    // 3 and index 31 must read 32, which ties each stored id to its place in the source.
    ByteVector ids[40];
    for (U8 i = 0; i < 40; ++i)
        ids[i].PushBack(U8(i + 1));
    CopyableContainer<DefaultPlayer> data = MakePlayer(1, "pong");
    CopyableContainer<PeerDescriptor> peer = MakePeer(0x33);

    QOS::outEvent::PingReply reply;
    // 12 is the round-trip time, 3 the number of ids to take and 0x99 the cookie. The array itself
    // holds 40 ids, so the count decides and not the length of the array.
    reply.Init(&core, peer, 12, 3, ids, &data, 0x99);
    EXPECT_EQ(reply.GetSender(), &core);
    EXPECT_EQ(reply.GetReplyTo(), -1);
    EXPECT_EQ(reply.GetCookie(), 0x99u);
    EXPECT_TRUE(reply.peer.IsSamePeer(peer));
    EXPECT_EQ(reply.roundTripTime, 12);
    EXPECT_EQ(reply.sessionCount, 3u);
    // Index 2 is the last id within the count and index 3 the first beyond it, so both sides of
    // the limit are checked.
    ASSERT_EQ(reply.sessionIds[2].Count(), 1u);
    EXPECT_EQ(reply.sessionIds[2][0], 3);
    EXPECT_EQ(reply.sessionIds[3].Count(), 0u);
    EXPECT_NE(reply.userData.Get(), static_cast<const DataContainer*>(&data));
    EXPECT_STREQ(NameOf(reply.userData.Get()), "pong");

    // Again with more ids than the record holds, and no data: 32 kept, the holder emptied.
    reply.Init(&core, peer, QOS::outEvent::PingReply::TIMED_OUT, 40, ids, nullptr, 0);
    EXPECT_EQ(reply.sessionCount, 32u);
    ASSERT_EQ(reply.sessionIds[31].Count(), 1u);
    EXPECT_EQ(reply.sessionIds[31][0], 32);
    EXPECT_TRUE(reply.userData.IsEmpty());

    // Fewer ids than the last reply held: the places past the count are empty again.
    reply.Init(&core, peer, 5, 1, ids, nullptr, 0);
    // The previous call left ids in all 32 places. With a count of 1 only index 0 may stay filled,
    // so the first and the last of the old places are checked.
    EXPECT_EQ(reply.sessionIds[1].Count(), 0u);
    EXPECT_EQ(reply.sessionIds[31].Count(), 0u);
}
} // namespace
} // namespace nimbral::sonvel
