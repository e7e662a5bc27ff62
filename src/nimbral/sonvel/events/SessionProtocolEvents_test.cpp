/*
 * Checks what a session event's clone carries over: its reply route and cookie, its payload, the
 * objects it holds in containers, and the part of a ticket result that fits its code. The three
 * cloning tests fill a source, clone it, and read the copy back through a Held, which returns it
 * by way of Event::Destroy. The last test clones nothing and looks for clashes among the static
 * type names. Nothing is shared between the tests apart from the fixture class and Held.
 */
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace nimbral::sonvel
{
namespace
{
using SessionProtocolEventsTest = Vorn::Testing::LeakChecked;

// Lets unique_ptr hand a clone to Event::Destroy instead of deleting it. unique_ptr skips the
// deleter when it holds null, so an empty Held never reaches Destroy.
struct Destroyer
{
    void operator()(Event* event) const { Event::Destroy(event); }
};
using Held = std::unique_ptr<Event, Destroyer>;

TEST_F(SessionProtocolEventsTest, OnlyJoinRequestsKeepTheirRoutingWhenCloned)
{
    struct Case
    {
        const char* name;
        // A factory rather than an instance, so each row gets a fresh event inside the loop, where
        // its owner can delete it.
        std::function<Event*()> make;
        // True when the clone must repeat the reply id and cookie; false when it must fall back to
        // -1 and 0.
        bool keeps;
    };
    const Case cases[] = {
        {"AcceptJoinRequest", [] { return new session::inEvent::AcceptJoinRequest; }, true},
        {"RequestJoin", [] { return new session::inEvent::RequestJoin; }, true},
        {"PeerDiscoveredReply", [] { return new session::inEvent::PeerDiscoveredReply; }, false},
        {"HostElected", [] { return new session::internal::inEvent::HostElected; }, false},
        {"LeaveReply", [] { return new session::internal::inEvent::LeaveReply; }, false},
        {"TicketRequest", [] { return new session::internal::outEvent::TicketRequest; }, false},
    };
    for (const Case& c : cases)
    {
        // The source comes from a plain new, so the default deleter matches it, unlike the clone
        // below.
        std::unique_ptr<Event> source(c.make());
        // Both values differ from the defaults -1 and 0, so dropped routing cannot pass for kept
        // routing. The cookie needs all 64 bits: cut to 32 it would read 0x55667788 and fail.
        source->SetReplyTo(0x40000123);
        source->SetCookie(0x1122334455667788ull);
        Held copy(source->Clone());
        // An assert, because the checks after it dereference the copy.
        ASSERT_TRUE(copy) << c.name;
        EXPECT_FALSE(copy->IsCallerOwned()) << c.name;
        // Catches a class that inherits Clone instead of overriding it: its copy would report the
        // base's type name.
        EXPECT_EQ(copy->GetType().GetName(), source->GetType().GetName()) << c.name;
        EXPECT_EQ(copy->GetReplyTo(), c.keeps ? 0x40000123 : -1) << c.name;
        EXPECT_EQ(copy->GetCookie(), c.keeps ? 0x1122334455667788ull : 0u) << c.name;
    }
}

TEST_F(SessionProtocolEventsTest, ClonesCopyTheirPayloadByValue)
{
    session::inEvent::RequestJoin join;
    // The values land in three places: 6 in the session, 9 in the reply id, 77 in the cookie.
    join.Init(nullptr, 6, 9, 77);
    EXPECT_EQ(join.sessionRefId, 6);
    EXPECT_EQ(join.GetReplyTo(), 9);
    EXPECT_EQ(join.GetCookie(), 77u);
    const U8 id[2] = {1, 2};
    join.ticket.sessionId.Set(id, 2);
    join.secureKey.value.Set(0xABCDull);
    Held copy(join.Clone());
    // Shrinks the source's id to one byte after cloning. A clone sharing the buffer or count would
    // no longer report 2 below.
    join.ticket.sessionId.Set(id, 1);
    // The static cast is unchecked and relies on Clone returning the same class, which the test
    // above checks for RequestJoin.
    const auto& cloned = static_cast<const session::inEvent::RequestJoin&>(*copy);
    EXPECT_EQ(cloned.sessionRefId, 6);
    EXPECT_EQ(cloned.ticket.sessionId.GetCount(), 2u);
    EXPECT_EQ(cloned.secureKey.value.Get(), 0xABCDull);

    // Owned containers travel as copies of their own class and go with their event, delivered
    // or not.
    DefaultPlayer player;
    player.name.Set("Ada");
    // Only the second record gets data, so the copy has to cope with an unset container beside a
    // filled one.
    session::internal::outEvent::JoinPlayerRecord records[2];
    records[0].peerId = 3;
    records[1].peerId = 4;
    records[1].data.Set(player);
    session::internal::outEvent::JoinRequestInternal request;
    request.Setup(nullptr, 2, SessionKey(), records, 2, &player);
    Held requestCopy(request.Clone());
    const auto& joined = static_cast<const session::internal::outEvent::JoinRequestInternal&>(*requestCopy);
    // Stops here on a wrong count, since players[1] is indexed next.
    ASSERT_EQ(joined.players.Count(), 2u);
    EXPECT_EQ(joined.players[1].peerId, 4);
    ASSERT_NE(joined.attachment.Get(), nullptr);
    // Equal addresses would mean that the source and its clone hold one and the same attachment.
    EXPECT_NE(joined.attachment.Get(), request.attachment.Get());
    // The name belongs to DefaultPlayer, so it survives only if the container copied the object as
    // its own class and not as a base.
    EXPECT_TRUE(static_cast<const DefaultPlayer*>(joined.players[1].data.Get())->name.Get() == "Ada");

    // Nothing is asserted on this clone: it is destroyed at the end of the scope without being
    // delivered, which leaves a lost message for the fixture to notice.
    session::internal::inEvent::SendMessageA send;
    send.message.Set(player);
    Held undelivered(send.Clone());
}

TEST_F(SessionProtocolEventsTest, ATicketResultCarriesTheTicketOnSuccessAndTheRequestOtherwise)
{
    for (S32 code : {S32(EResult::Ok), S32(EResult::Failed)})
    {
        // Ticket and request fields are filled for both codes, so whatever is empty in the copy
        // was left out by Clone. Ok gives one ticket byte, no session id and an empty text; Failed
        // gives no ticket bytes, one session id and "refused".
        session::internal::resultEvent::RequestTicket result(EResult(code), 0x55);
        result.request.text = "refused";
        const U8 id[1] = {9};
        result.request.sessionId.PushBack(id[0]);
        result.request.ticket.sessionId.Set(id, 1);
        Held copy(result.Clone());
        const auto& cloned = static_cast<const session::internal::resultEvent::RequestTicket&>(*copy);
        // The cookie must survive with either code, since a result's receiver matches it to the
        // request.
        EXPECT_EQ(cloned.GetCookie(), 0x55u);
        EXPECT_EQ(cloned.request.ticket.sessionId.GetCount(), code == EResult::Ok ? 1u : 0u);
        EXPECT_EQ(cloned.request.sessionId.Count(), code == EResult::Ok ? 0u : 1u);
        EXPECT_STREQ(cloned.request.text.CStr(), code == EResult::Ok ? "" : "refused");
    }
}

TEST_F(SessionProtocolEventsTest, TypeNamesHaveNoSharedIds)
{
    // The list is kept by hand: a type that is not entered here is not compared with the others.
    const char* const names[] = {
        session::inEvent::Event::GetStaticType().GetName(),
        session::inEvent::AcceptJoinRequest::GetStaticType().GetName(),
        session::inEvent::RefuseJoinRequest::GetStaticType().GetName(),
        session::inEvent::RequestJoin::GetStaticType().GetName(),
        session::inEvent::PeerDiscoveredReply::GetStaticType().GetName(),
        session::inEvent::RefuseTicketRequest::GetStaticType().GetName(),
        session::inEvent::DistributeTicket::GetStaticType().GetName(),
        session::inEvent::RemoveTicket::GetStaticType().GetName(),
        session::internal::inEvent::HostElected::GetStaticType().GetName(),
        session::internal::inEvent::HostMigrationEnd::GetStaticType().GetName(),
        session::internal::inEvent::HostMigrationStart::GetStaticType().GetName(),
        session::internal::inEvent::LeaveReply::GetStaticType().GetName(),
        session::internal::inEvent::ReceiveAcceptTicketRequest::GetStaticType().GetName(),
        session::internal::inEvent::ReceiveCloseTicketRequest::GetStaticType().GetName(),
        session::internal::inEvent::ReceiveRefuseTicketRequest::GetStaticType().GetName(),
        session::internal::inEvent::ReceiveRemoveTicket::GetStaticType().GetName(),
        session::internal::inEvent::ReceiveTicketRequest::GetStaticType().GetName(),
        session::internal::inEvent::RemoveSessionInfo::GetStaticType().GetName(),
        session::internal::inEvent::SendMessageA::GetStaticType().GetName(),
        session::internal::inEvent::SetSessionInfo::GetStaticType().GetName(),
        session::internal::inEvent::SynchronizeSessionTime::GetStaticType().GetName(),
        session::internal::inEvent::SessionCreated::GetStaticType().GetName(),
        session::internal::inEvent::SessionDeleted::GetStaticType().GetName(),
        session::internal::inEvent::PeerDiscovered::GetStaticType().GetName(),
        session::internal::outEvent::Leave::GetStaticType().GetName(),
        session::internal::outEvent::JoinRequestInternal::GetStaticType().GetName(),
        session::internal::outEvent::JoinRequestMissingPlayersInternal::GetStaticType().GetName(),
        session::internal::outEvent::RemoveTicket::GetStaticType().GetName(),
        session::internal::outEvent::TicketReceived::GetStaticType().GetName(),
        session::internal::outEvent::TicketRequest::GetStaticType().GetName(),
        session::internal::outEvent::TicketRequestClose::GetStaticType().GetName(),
        session::internal::resultEvent::RequestTicket::GetStaticType().GetName(),
        session::inFunc::Function::GetStaticType().GetName(),
        session::inFunc::FunctionReturn::GetStaticType().GetName(),
        session::outEvent::Event::GetStaticType().GetName(),
        session::outEvent::PeerStreamOpen::GetStaticType().GetName(),
        session::outEvent::AddPlayerRequestDenied::GetStaticType().GetName(),
    };
    // Filled in by the search when it finds a clash; they start null so that the failure message
    // can tell whether they were set.
    const char* first = nullptr;
    const char* second = nullptr;
    EXPECT_FALSE(FindTypeNameClash(names, sizeof(names) / sizeof(names[0]), first, second))
        << (first ? first : "") << " / " << (second ? second : "");
}
} // namespace
} // namespace nimbral::sonvel
