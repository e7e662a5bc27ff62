#include "nimbral/sonvel/SessionEvents.hpp"

#include "nimbral/sonvel/DefaultPlayer.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

namespace nimbral::sonvel
{
namespace
{
class SessionEventsTest : public Vorn::Testing::LeakChecked
{
};

namespace out = session::outEvent;

CopyableContainer<DefaultPlayer> MakePlayer(U8 guid, const char* name)
{
    CopyableContainer<DefaultPlayer> player;
    player.guid.Set(&guid, 1);
    player.name.Set(name);
    return player;
}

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
    explicit Copy(const T& source) : event(static_cast<T*>(source.Clone())) {}
    ~Copy() { Event::Destroy(event); }
    T* event;
};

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
    Copy<out::JoinRequest>* join = nullptr;
    Copy<out::JoinRequestMissingPlayers>* missing = nullptr;
    Copy<out::HostElected>* elected = nullptr;
    {
        out::JoinRequest source;
        source.sessionRefId = 3;
        source.joinAttachment.Set(MakePlayer(9, "attached"));
        source.sessionId.PushBack(0x5A);
        for (U8 guid : {1, 2})
        {
            OwnedDataContainer player;
            player.Set(MakePlayer(guid, "p"));
            source.players.PushBack(player);
        }
        source.requester = MakePeer(7);
        source.requestId = 4;
        join = new Copy<out::JoinRequest>(source);
        ASSERT_EQ(join->event->players.Count(), 2u);
        EXPECT_NE(join->event->players[0].Get(), source.players[0].Get());
        EXPECT_NE(join->event->joinAttachment.Get(), source.joinAttachment.Get());

        out::JoinRequestMissingPlayers left;
        OwnedDataContainer player;
        player.Set(MakePlayer(5, "late"));
        left.players.PushBack(player);
        missing = new Copy<out::JoinRequestMissingPlayers>(left);
        EXPECT_NE(missing->event->players[0].Get(), left.players[0].Get());

        out::HostElected host;
        host.hostPeerId = 2;
        host.previousHostPeerId = 0;
        host.hostPeerDescriptor = MakePeer(2);
        SessionDescriptor next;
        next.maxHostCandidates.Set(6);
        host.descriptor.Set(next);
        elected = new Copy<out::HostElected>(host);
        EXPECT_NE(elected->event->descriptor.Get(), host.descriptor.Get());
    }
    const out::JoinRequest& j = *join->event;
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
    ASSERT_TRUE(next && IsA<SessionDescriptor>(*next));
    EXPECT_EQ(static_cast<const SessionDescriptor*>(next)->maxHostCandidates.Get(), 6u);
    delete join;
    delete missing;
    delete elected;
}

// A queued request is a copy too: its containers are its own (other addresses, the same
// contents), its records and texts copied, so it reads the same after the request is gone.
TEST_F(SessionEventsTest, RequestCopiesHoldTheirOwnContainers)
{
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
        EXPECT_NE(add->event->data.Get(), adding.data.Get());
        player::inEvent::UpdatePlayer updating;
        updating.data.Set(MakePlayer(9, "renamed"));
        update = new Copy<player::inEvent::UpdatePlayer>(updating);
        EXPECT_NE(update->event->data.Get(), updating.data.Get());

        player::inEvent::RefuseJoinRequest refusing;
        refusing.sessionRefId = 4;
        refusing.requester = MakePeer(7);
        refusing.requestId = 2;
        refusing.reason = "Full";
        refusing.reasonId = NameId("FULL");
        refuse = new Copy<player::inEvent::RefuseJoinRequest>(refusing);

        player::inEvent::AcceptTicket accepting;
        accepting.sessionRefId = 5;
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
    out::PeerGone gone;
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
    gone.info.sessionId.PushBack(0x5A);
    gone.info.secondId.PushBack(0x5B);
    Copy<out::PeerGone> copy(gone);
    gone.info.Reset();
    const out::PeerGone& c = *copy.event;
    EXPECT_EQ(c.sessionRefId, 1);
    EXPECT_EQ(c.peerId, 2);
    EXPECT_TRUE(c.peerDescriptor.IsSamePeer(MakePeer(0x22)));
    EXPECT_FALSE(c.connected);
    EXPECT_STREQ(c.reason.CStr(), "Lost");
    EXPECT_EQ(c.reasonId, NameId("DROP"));
    ASSERT_EQ(c.peerGuid.Count(), 1u);
    EXPECT_EQ(c.info.sessionRefId, 1u);
    EXPECT_EQ(c.info.hostPeerId, 0);
    EXPECT_EQ(c.info.localPeerId, 3);
    EXPECT_EQ(c.info.descriptorFlag, 1);
    ASSERT_EQ(c.info.sessionId.Count(), 1u);
    EXPECT_EQ(c.info.sessionId[0], 0x5A);
    ASSERT_EQ(c.info.secondId.Count(), 1u);
    EXPECT_EQ(c.info.secondId[0], 0x5B);
    EXPECT_FALSE(c.info.IsHost());
}

// The creation and join answers' copies follow their result: exactly Ok carries the session's
// payload (a join's own fields at their defaults); any other code carries the result, the cookie
// and the session's reference id alone, a join's own fields (the host and session it asked for,
// the reason and its id) with them.
TEST_F(SessionEventsTest, AnswerCopiesCarryThePayloadOnlyWhenExactlyOk)
{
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
        SCOPED_TRACE(std::to_string(c.join) + " " + std::to_string(c.code));
        session::resultEvent::Create created(EResult(c.code), 0x77);
        session::resultEvent::RequestJoin joined(EResult(c.code), 0x77);
        session::resultEvent::SessionAnswer& answer =
            c.join ? static_cast<session::resultEvent::SessionAnswer&>(joined) : created;
        fill(answer);
        joined.targetHostPeerDescriptor = MakePeer(9);
        joined.targetSessionId.PushBack(0x5B);
        joined.reason = "Full";
        joined.reasonId = NameId("SESSION_FULL");
        Event* clone = answer.Clone();
        ASSERT_NE(clone, nullptr);
        const auto& copy = static_cast<const session::resultEvent::SessionAnswer&>(*clone);
        EXPECT_EQ(copy.GetResult().GetCode(), c.code);
        EXPECT_EQ(copy.GetCookie(), 0x77u);
        EXPECT_EQ(copy.sessionRefId, 4);
        const DataContainer* descriptor = copy.descriptor.Get();
        if (c.payload)
        {
            ASSERT_TRUE(descriptor && IsA<SessionDescriptor>(*descriptor));
            EXPECT_NE(descriptor, answer.descriptor.Get());
            EXPECT_EQ(static_cast<const SessionDescriptor*>(descriptor)->maxHostCandidates.Get(), 6u);
        }
        else
            EXPECT_EQ(descriptor, nullptr);
        EXPECT_EQ(copy.localPeerDescriptor.IsSamePeer(MakePeer(3)), c.payload);
        EXPECT_EQ(copy.hostPeerDescriptor.IsSamePeer(MakePeer(2)), c.payload);
        EXPECT_EQ(S32(copy.info.sessionRefId), c.payload ? 4 : -1);
        EXPECT_EQ(copy.info.hostPeerId, c.payload ? 2 : -1);
        EXPECT_EQ(copy.info.localPeerId, c.payload ? 3 : -1);
        EXPECT_EQ(copy.info.descriptorFlag, c.payload ? 1 : -1);
        EXPECT_EQ(copy.info.sessionId.Count(), c.payload ? 1u : 0u);
        if (c.join)
        {
            const auto& join = static_cast<const session::resultEvent::RequestJoin&>(copy);
            EXPECT_EQ(join.targetHostPeerDescriptor.IsSamePeer(MakePeer(9)), c.own);
            EXPECT_EQ(join.targetSessionId.Count(), c.own ? 1u : 0u);
            EXPECT_STREQ(join.reason.CStr(), c.own ? "Full" : "");
            EXPECT_EQ(join.reasonId.GetId(), c.own ? NameId("SESSION_FULL").GetId() : NameId::NONE);
        }
        Event::Destroy(clone);
    }
}

// The host test: the local peer hosts exactly when its id is set and is the host's; the reset
// clears the four words to -1 and both vectors.
TEST_F(SessionEventsTest, TheSummaryTellsWhetherTheLocalPeerHosts)
{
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
    session::SessionInfo info;
    info.SetSessionRefId(4);
    info.SetHostPeerId(1);
    info.SetLocalPeerId(1);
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
} // namespace
} // namespace nimbral::sonvel
