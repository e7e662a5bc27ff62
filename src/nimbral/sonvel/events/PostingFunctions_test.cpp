/*
 * Checks that calling a posting function puts the right request into the engine, or nothing when
 * the call is refused. PostingCases builds a table whose rows pair a call with the class name and
 * fields expected of the request; one test plays the table against a recording engine, another
 * without an engine. With an engine, the tests post, call Pump, and then read the engine's
 * parallel lists of request texts, copied events and reply targets. The remaining tests cover
 * refusals by argument, data class and engine state, and the wrapper that supplies its own reply
 * target. Data classes must be registered before a row carrying data can succeed, and the player
 * handed to PostingCases must outlive the table.
 */
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/testing/RecordingEngine.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using PostingFunctionsTest = Vorn::Testing::LeakChecked;
namespace sv = sonvel;

// A class no test files: its data cannot travel with a request.
class PostingUnfiledData : public DataContainer
{
public:
    // The class has a dynamic type like any other data class, and what it lacks is a factory
    // entry. DefaultPlayer gets one in the tests that expect its data to arrive, so registering
    // this class anywhere in the program would turn the refusals expected below into successful
    // posts.
    NIMBRAL_DYNAMIC_TYPE(PostingUnfiledData, "nimbral::PostingUnfiledData", DataContainer)
    void Accept(DataVisitor& visitor) noexcept override { value.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }
    // No test sets this member: the refusal depends on the class of the data and not on its
    // content.
    UInt32Member value{this};
};

// One posting function: the request type it must post, the call, and the fields to check on the
// request the engine received.
struct PostingCase
{
    // The bare class name without its namespace, compared with the first word of the engine's
    // recorded text. Names repeat across modules, for instance "Create" for sessions, groups and
    // objects, so the name alone does not identify the class; the row's check settles that.
    std::string type;
    // Makes the call with the reply target and user value the test chooses. The table is played by
    // two tests, once with an engine's id and a distinct user value and once with -1 and 0, so a
    // row must build its arguments inside the call and must not count on an engine being there.
    std::function<EResult(S32 resultHandlerRefId, U64 userValue)> post;
    // Receives the engine's recorded copy after the call has returned, when the locals of the
    // posting lambda are gone. What it reads must therefore belong to the request itself.
    std::function<void(const Event&)> check;
    // A session or player request, refused until the engine has started.
    bool needsStartedEngine = false;
};

// Turns a check written for one request class into one that accepts the base Event, so rows of
// different classes fit in one vector. The class has to be named at the call, because a lambda is
// not a std::function and the compiler cannot deduce T from it.
template <class T>
std::function<void(const Event&)> PostingFields(std::function<void(const T&)> check)
{
    // The check is captured by value, as the parameter is gone by the time the returned function
    // runs.
    return [check](const Event& event)
    {
        // A failed ASSERT returns from this lambda only, which keeps the cast below from running
        // on the wrong class while the caller moves on to its next row. IsA also accepts derived
        // classes, so a row that must rule one out has to say so itself.
        ASSERT_TRUE(IsA<T>(event));
        check(static_cast<const T&>(event));
    };
}

// Builds a two-byte value for the key and the player id below. The bytes are made anew at each
// call, so a check that compares them proves equal content and not a shared buffer.
Vorn::Vector<U8> PostingBytes(char first, char second)
{
    Vorn::Vector<U8> bytes;
    bytes.PushBack(U8(first));
    bytes.PushBack(U8(second));
    return bytes;
}
// The session key used on both sides of the table: the posting lambda passes one and the check
// builds another to compare with it. Changing the bytes here keeps the rows consistent, since no
// check spells them out.
sv::SessionKey PostingKey()
{
    return PostingBytes('s', '1');
}
// The host a follow-host answer names.
CopyableContainer<sv::PeerDescriptor> PostingHost()
{
    // Identified by a one-byte guid, with no address set. The requester built inside PostingCases
    // does the opposite and sets an address but no guid, so between them the rows carry peers
    // named in either way.
    CopyableContainer<sv::PeerDescriptor> host;
    const U8 guid = 0x6E;
    host.peerGuid.Set(&guid, 1);
    return host;
}
// Differs from PostingKey in both bytes, so a request that stored a session key where the player
// id belongs would fail its comparison.
Vorn::Vector<U8> PostingPlayerId()
{
    return PostingBytes('p', '9');
}

// Copies by length instead of stopping at the first zero byte, so a text with stray bytes after a
// terminator would not pass as equal. The std::string result also lets a failed expectation print
// both texts.
std::string PostingText(const Vorn::String& text)
{
    return std::string(text.CStr(), text.Length());
}

// The player's data arrived as a copy of its own class.
bool PostingCarriesAda(const sv::OwnedDataContainer& data)
{
    // The order matters: the pointer is tested before it is dereferenced and the class before the
    // cast. An empty container therefore gives false, and the expectation fails without crashing
    // the test.
    return data.Get() && IsA<DefaultPlayer>(*data.Get()) &&
           static_cast<const DefaultPlayer*>(data.Get())->name.Get() == "Ada";
}

// Builds the table of rows. The lambdas that need the player hold a reference to it, so the
// caller's object must stay alive and unchanged as long as the table is used. Values made in this
// function are captured by value, because they disappear when the vector is returned.
std::vector<PostingCase> PostingCases(const DefaultPlayer& ada)
{
    namespace si = sv::session::inEvent;
    namespace pi = sv::player::inEvent;
    namespace gi = sv::group::inEvent;
    namespace ci = sv::peerChannel::inEvent;
    namespace qi = sv::QOS::inEvent;
    // Captured by value in the rows below, unlike the player, since it is a local of this function
    // and the rows run after it has returned.
    const IpAddress peer("10.0.0.2", 7000);
    std::vector<PostingCase> cases;

    // The numbers in a row are picked to differ where arguments share a type. Here session 7 and
    // handler 12 are both S32, so passing them in the wrong order would compile but give 12 and 7
    // in the check.
    cases.push_back({"SetSessionHandler", [](S32 r, U64 v) { return si::PostSetSessionHandler(7, 12, r, v); },
                     PostingFields<si::SetSessionHandler>(
                         [](const si::SetSessionHandler& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.handlerRefId, 12);
                         })});
    // A handler of -1 is a request that goes through and arrives as -1. Object creation is
    // stricter: ObjectCreationsNeedASessionAHandlerAndAGuid expects a handler of -1 to be refused
    // there.
    cases.push_back({"SetSessionHandler", [](S32 r, U64 v) { return si::PostSetSessionHandler(7, -1, r, v); },
                     PostingFields<si::SetSessionHandler>([](const si::SetSessionHandler& e)
                                                          { EXPECT_EQ(e.handlerRefId, -1); })});
    // The descriptor lives only inside the posting lambda, while the check runs after Pump. The
    // name and the candidate limit can be read there only if the request took the descriptor's
    // content with it.
    cases.push_back({"Create",
                     [](S32 r, U64 v)
                     {
                         sv::SessionDescriptor descriptor;
                         descriptor.name.Set("s1");
                         descriptor.maxHostCandidates.Set(6);
                         return si::PostCreate(descriptor, 12, 3, r, v);
                     },
                     PostingFields<si::Create>(
                         [](const si::Create& e)
                         {
                             EXPECT_TRUE(e.descriptor.name.Get() == "s1");
                             EXPECT_EQ(e.descriptor.maxHostCandidates.Get(), 6u);
                             EXPECT_EQ(e.sessionHandlerRefId, 12);
                             // The third argument, after the handler 12. Both are S32, and only
                             // the differing values reveal a swap.
                             EXPECT_EQ(e.hostId, 3);
                         })});
    // A null text arrives as the empty one.
    cases.push_back({"Leave", [](S32 r, U64 v) { return si::PostLeave(7, nullptr, NameId(), r, v); },
                     PostingFields<si::Leave>(
                         [](const si::Leave& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(PostingText(e.reason), "");
                             // An unset id given to the call must arrive as an unset id, just as
                             // the null text arrives as an empty one.
                             EXPECT_EQ(e.reasonId, NameId());
                         })});
    cases.push_back({"Secede", [](S32 r, U64 v) { return si::PostSecede(7, "Secede", NameId(), r, v); },
                     PostingFields<si::Secede>(
                         [](const si::Secede& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(PostingText(e.reason), "Secede");
                         })});
    cases.push_back({"Dissolve", [](S32 r, U64 v) { return si::PostDissolve(7, "Dissolve", NameId(), r, v); },
                     PostingFields<si::Dissolve>(
                         [](const si::Dissolve& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(PostingText(e.reason), "Dissolve");
                         })});
    // Session 7 and host 5 are adjacent integers and the flag is true. A second TransferHost row
    // further down passes false, so a flag fixed at either value would fail one of the two.
    cases.push_back({"TransferHost",
                     [](S32 r, U64 v)
                     { return si::PostTransferHost(7, 5, true, "Transfer", NameId(), r, v); },
                     PostingFields<si::TransferHost>(
                         [](const si::TransferHost& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.host, 5);
                             EXPECT_TRUE(e.exclusive);
                             EXPECT_EQ(PostingText(e.reason), "Transfer");
                         })});
    cases.push_back({"AcceptHostCandidacy", [](S32 r, U64 v) { return si::PostAcceptHostCandidacy(7, r, v); },
                     PostingFields<si::AcceptHostCandidacy>([](const si::AcceptHostCandidacy& e)
                                                            { EXPECT_EQ(e.sessionRefId, 7); })});
    // The data goes in by pointer and must arrive as a container of its own holding a
    // DefaultPlayer. The call is refused if that class has no factory entry, so the test registers
    // it before playing the table.
    cases.push_back({"HostElectAcknowledge",
                     [&ada](S32 r, U64 v) { return si::PostHostElectAcknowledge(7, &ada, r, v); },
                     PostingFields<si::HostElectAcknowledge>(
                         [](const si::HostElectAcknowledge& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_TRUE(PostingCarriesAda(e.descriptor));
                         })});
    // Null data is a valid request with nothing attached, so the call succeeds and the container
    // is empty. This is different from data that is given but cannot be copied, where the call
    // answers Failed and posts nothing.
    cases.push_back({"HostElectAcknowledge",
                     [](S32 r, U64 v) { return si::PostHostElectAcknowledge(7, nullptr, r, v); },
                     PostingFields<si::HostElectAcknowledge>([](const si::HostElectAcknowledge& e)
                                                             { EXPECT_EQ(e.descriptor.Get(), nullptr); })});
    // The counterpart of the earlier Leave row, with both the text and the id set. Together they
    // show that the two reason fields are filled from the arguments and not left at their
    // defaults.
    cases.push_back({"Leave", [](S32 r, U64 v) { return si::PostLeave(7, "Quit", NameId("QUIT"), r, v); },
                     PostingFields<si::Leave>(
                         [](const si::Leave& e)
                         {
                             EXPECT_EQ(PostingText(e.reason), "Quit");
                             EXPECT_EQ(e.reasonId, NameId("QUIT"));
                         })});
    // Checks the reason id alone, since the earlier Secede row covers the session and the text.
    // The Dissolve row that follows is split in the same way.
    cases.push_back(
        {"Secede", [](S32 r, U64 v) { return si::PostSecede(7, "Split", NameId("SPLIT"), r, v); },
         PostingFields<si::Secede>([](const si::Secede& e) { EXPECT_EQ(e.reasonId, NameId("SPLIT")); })});
    cases.push_back(
        {"Dissolve", [](S32 r, U64 v) { return si::PostDissolve(7, "Over", NameId("OVER"), r, v); },
         PostingFields<si::Dissolve>([](const si::Dissolve& e) { EXPECT_EQ(e.reasonId, NameId("OVER")); })});
    // Repeats the earlier TransferHost row with the flag false and a reason id set, the two things
    // that row leaves untested.
    cases.push_back({"TransferHost",
                     [](S32 r, U64 v)
                     { return si::PostTransferHost(7, 5, false, "Hand", NameId("HAND"), r, v); },
                     PostingFields<si::TransferHost>(
                         [](const si::TransferHost& e)
                         {
                             EXPECT_EQ(e.host, 5);
                             EXPECT_FALSE(e.exclusive);
                             EXPECT_EQ(PostingText(e.reason), "Hand");
                             EXPECT_EQ(e.reasonId, NameId("HAND"));
                         })});
    cases.push_back({"Restart", [](S32 r, U64 v) { return si::PostRestart(7, r, v); },
                     PostingFields<si::Restart>([](const si::Restart& e) { EXPECT_EQ(e.sessionRefId, 7); })});

    // The first of two functions that post the same RequestJoin class. This one fills the target
    // address, the key, the player count and the attachment flags; the descriptor form in the next
    // row fills other fields, so a reader of the request has to cope with either set.
    cases.push_back({"RequestJoin",
                     [peer](S32 r, U64 v)
                     { return pi::PostRequestJoinByAddress(peer, PostingKey(), 2, 9, r, v); },
                     PostingFields<pi::RequestJoin>(
                         [](const pi::RequestJoin& e)
                         {
                             EXPECT_EQ(PostingText(e.target.ToString()), "10.0.0.2:7000");
                             EXPECT_TRUE(e.sessionKey == PostingKey());
                             // The player count 2 and the flags 9 sit next to each other in the
                             // call, so different values are needed to show that each reached its
                             // own field.
                             EXPECT_EQ(e.playerCount, 2u);
                             EXPECT_EQ(e.attachmentFlags, 9u);
                         })});
    // The descriptor form passes a source session, a target peer, a secure key, user data, a
    // confirm flag and a session handler. Source 4 and handler 12 are both S32 and stand far apart
    // in the argument list, which makes a shifted argument show up.
    cases.push_back(
        {"RequestJoin",
         [&ada](S32 r, U64 v)
         { return pi::PostRequestJoin(4, PostingHost(), PostingKey(), 0x55, &ada, true, 12, r, v); },
         PostingFields<pi::RequestJoin>(
             [](const pi::RequestJoin& e)
             {
                 EXPECT_EQ(e.sourceSessionRefId, 4);
                 EXPECT_TRUE(e.targetPeer.IsSamePeer(PostingHost()));
                 EXPECT_TRUE(e.sessionKey == PostingKey());
                 EXPECT_EQ(e.targetSecureKey, 0x55u);
                 EXPECT_TRUE(PostingCarriesAda(e.userData));
                 EXPECT_TRUE(e.confirm);
                 EXPECT_EQ(e.sessionHandlerRefId, 12);
                 // The join by address's own fields keep their defaults.
                 EXPECT_EQ(e.joinAttachment.Get(), nullptr);
                 EXPECT_EQ(e.playerCount, 0u);
             })});
    // Makes a fresh ticket at every call, so the Accept, Refuse and Distribute rows never share
    // one. The rows capture the lambda itself by value, because it is a local of this function.
    const auto ticket = []
    {
        CopyableContainer<sv::SessionTicket> made;
        // The two PostingKey calls make two separate temporaries, and both live until the end of
        // the whole statement. The pointer from the first is therefore still valid while Set runs,
        // and the count from the second matches because the key has the same length every time.
        made.sessionId.Set(PostingKey().Data(), PostingKey().Count());
        made.firstId.Set(12);
        return made;
    };
    cases.push_back({"AcceptTicket",
                     [ticket](S32 r, U64 v) { return pi::PostAcceptTicket(5, ticket(), r, v); },
                     PostingFields<pi::AcceptTicket>(
                         [](const pi::AcceptTicket& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 5);
                             // The ticket holds its session id as a data member, so KeyOf converts
                             // it to the key type before the comparison with PostingKey.
                             EXPECT_TRUE(sv::session::KeyOf(e.ticket.sessionId) == PostingKey());
                             EXPECT_EQ(e.ticket.firstId.Get(), 12u);
                         })});
    cases.push_back({"RefuseTicket",
                     [ticket](S32 r, U64 v) { return pi::PostRefuseTicket(5, ticket(), r, v); },
                     PostingFields<pi::RefuseTicket>(
                         [](const pi::RefuseTicket& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 5);
                             EXPECT_TRUE(sv::session::KeyOf(e.ticket.sessionId) == PostingKey());
                         })});
    // The follow id 3 comes before the host and the handler 4 after it. The refusing function
    // takes the same arguments in the same order, and the next row checks that it posts the
    // refusing class.
    cases.push_back({"AcceptFollowHost",
                     [](S32 r, U64 v) { return pi::PostAcceptFollowHost(3, PostingHost(), 4, r, v); },
                     PostingFields<pi::AcceptFollowHost>(
                         [](const pi::AcceptFollowHost& e)
                         {
                             EXPECT_EQ(e.followId, 3);
                             EXPECT_TRUE(e.hostPeerDescriptor.IsSamePeer(PostingHost()));
                             EXPECT_EQ(e.sessionHandlerRefId, 4);
                         })});
    cases.push_back({"RefuseFollowHost",
                     [](S32 r, U64 v) { return pi::PostRefuseFollowHost(3, PostingHost(), 4, r, v); },
                     PostingFields<pi::RefuseFollowHost>(
                         [](const pi::RefuseFollowHost& e)
                         {
                             EXPECT_EQ(e.followId, 3);
                             EXPECT_TRUE(e.hostPeerDescriptor.IsSamePeer(PostingHost()));
                             EXPECT_EQ(e.sessionHandlerRefId, 4);
                         })});
    // The player comes in by reference, so this request has no form without data, unlike the host
    // acknowledgement above, which accepts null.
    cases.push_back({"RequestAddPlayer", [&ada](S32 r, U64 v) { return pi::PostRequestAddPlayer(ada, r, v); },
                     PostingFields<pi::RequestAddPlayer>([](const pi::RequestAddPlayer& e)
                                                         { EXPECT_TRUE(PostingCarriesAda(e.data)); })});
    cases.push_back({"UpdatePlayer", [&ada](S32 r, U64 v) { return pi::PostUpdatePlayer(ada, r, v); },
                     PostingFields<pi::UpdatePlayer>([](const pi::UpdatePlayer& e)
                                                     { EXPECT_TRUE(PostingCarriesAda(e.data)); })});
    cases.push_back({"RemovePlayer",
                     [](S32 r, U64 v) { return pi::PostRemovePlayer(PostingPlayerId(), r, v); },
                     PostingFields<pi::RemovePlayer>([](const pi::RemovePlayer& e)
                                                     { EXPECT_TRUE(e.playerId == PostingPlayerId()); })});
    // The request id 21 ties the answer to the join request being answered. It follows the
    // requester in the call, while the session comes first.
    cases.push_back({"AcceptJoinRequest",
                     [](S32 r, U64 v) { return pi::PostAcceptJoinRequest(7, PostingHost(), 21, r, v); },
                     PostingFields<pi::AcceptJoinRequest>(
                         [](const pi::AcceptJoinRequest& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_TRUE(e.requester.IsSamePeer(PostingHost()));
                             EXPECT_EQ(e.requestId, 21);
                         })});
    // The player id comes first here and the session second, the reverse of the join answer above.
    // The compiler would reject a swap in this call, but someone adding a similar function should
    // not assume a common order.
    cases.push_back({"AcceptAddPlayerRequest",
                     [](S32 r, U64 v) { return pi::PostAcceptAddPlayerRequest(PostingPlayerId(), 7, r, v); },
                     PostingFields<pi::AcceptAddPlayerRequest>(
                         [](const pi::AcceptAddPlayerRequest& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_TRUE(e.playerId == PostingPlayerId());
                         })});
    // A peer known by its address alone, used for the ticket rows below. It is a lambda so that
    // each posting call gets its own descriptor, and it holds its own copy of the address.
    const auto requester = [peer]
    {
        CopyableContainer<sv::PeerDescriptor> descriptor;
        descriptor.address.Set(peer);
        return descriptor;
    };
    // Compares the address in its text form, and takes the base descriptor so that the same test
    // serves the fields named requester, host and targetPeer in the different requests. The checks
    // capture it by value for the same reason as the other local lambdas.
    const auto isRequester = [](const sv::PeerDescriptor& descriptor)
    { return PostingText(descriptor.address.Get().ToString()) == "10.0.0.2:7000"; };
    cases.push_back({"RefuseHostCandidacy", [](S32 r, U64 v) { return si::PostRefuseHostCandidacy(7, r, v); },
                     PostingFields<si::RefuseHostCandidacy>([](const si::RefuseHostCandidacy& e)
                                                            { EXPECT_EQ(e.sessionRefId, 7); })});
    // The ids are given as 4 and then 2, out of numerical order on purpose for the check: a
    // request that sorted them would arrive as 2, 4 and fail. The order carries meaning and has to
    // survive.
    cases.push_back({"SetHostCandidacySessionPeerIdVector",
                     [](S32 r, U64 v)
                     {
                         Vorn::Vector<S32> order;
                         order.PushBack(4);
                         order.PushBack(2);
                         return si::PostSetHostCandidacySessionPeerIdVector(7, order, r, v);
                     },
                     PostingFields<si::SetHostCandidacySessionPeerIdVector>(
                         [](const si::SetHostCandidacySessionPeerIdVector& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             // An ASSERT and not an EXPECT, because the two index reads below need
                             // the elements to exist.
                             ASSERT_EQ(e.peerIds.Count(), 2u);
                             EXPECT_EQ(e.peerIds[0], 4);
                             EXPECT_EQ(e.peerIds[1], 2);
                         })});
    cases.push_back({"AcceptTicketRequest",
                     [requester, &ada](S32 r, U64 v)
                     { return si::PostAcceptTicketRequest(7, requester(), &ada, r, v); },
                     PostingFields<si::AcceptTicketRequest>(
                         [isRequester](const si::AcceptTicketRequest& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_TRUE(isRequester(e.requester));
                             EXPECT_TRUE(PostingCarriesAda(e.data));
                         })});
    cases.push_back({"RefuseTicketRequest",
                     [requester](S32 r, U64 v)
                     { return si::PostRefuseTicketRequest(7, requester(), "Full", NameId("FULL"), r, v); },
                     PostingFields<si::RefuseTicketRequest>(
                         [isRequester](const si::RefuseTicketRequest& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_TRUE(isRequester(e.requester));
                             EXPECT_EQ(PostingText(e.reason), "Full");
                             EXPECT_EQ(e.reasonId, NameId("FULL"));
                             // The caller has no argument for this flag; the posting function sets
                             // it, so every refusal made through it arrives with the flag true.
                             EXPECT_TRUE(e.close);
                         })});
    // The peer lands in a field called host here, and the session key in one called sessionId. The
    // vector is compared directly, with no KeyOf, since this request holds the key in its plain
    // form.
    cases.push_back({"RemoveTicket",
                     [requester](S32 r, U64 v)
                     { return si::PostRemoveTicket(7, requester(), PostingKey(), r, v); },
                     PostingFields<si::RemoveTicket>(
                         [isRequester](const si::RemoveTicket& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_TRUE(isRequester(e.host));
                             EXPECT_TRUE(e.sessionId == PostingKey());
                         })});
    // Carries a full set of target details: peer, session key, secure key and attachment. The
    // attachment comes in by pointer and must arrive as a copy, like the other player data in the
    // table.
    cases.push_back(
        {"RequestTicketSessionId",
         [requester, &ada](S32 r, U64 v)
         { return si::PostRequestTicketSessionId(7, requester(), PostingKey(), 0x5A, &ada, r, v); },
         PostingFields<si::RequestTicketSessionId>(
             [isRequester](const si::RequestTicketSessionId& e)
             {
                 EXPECT_EQ(e.sessionRefId, 7);
                 EXPECT_TRUE(isRequester(e.targetPeer));
                 EXPECT_TRUE(e.targetSessionId == PostingKey());
                 EXPECT_EQ(e.targetSecureKey, 0x5Au);
                 EXPECT_TRUE(PostingCarriesAda(e.attachment));
             })});
    // Names the target by a local session reference, so 7 is the session asked from and 2 the
    // session aimed at. With no attachment given, the container has to report itself empty.
    cases.push_back({"RequestTicketSessionRefId",
                     [](S32 r, U64 v) { return si::PostRequestTicketSessionRefId(7, 2, nullptr, r, v); },
                     PostingFields<si::RequestTicketSessionRefId>(
                         [](const si::RequestTicketSessionRefId& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.targetSessionRefId, 2);
                             EXPECT_TRUE(e.attachment.IsEmpty());
                         })});
    // The descriptor is destroyed when the lambda returns, before the request is delivered. Only
    // the name is set, so the row shows the descriptor travelling whole without requiring its
    // other members.
    cases.push_back({"ChangeSessionDescriptor",
                     [](S32 r, U64 v)
                     {
                         sv::SessionDescriptor descriptor;
                         descriptor.name.Set("renamed");
                         return si::PostChangeSessionDescriptor(7, descriptor, r, v);
                     },
                     PostingFields<si::ChangeSessionDescriptor>(
                         [](const si::ChangeSessionDescriptor& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_TRUE(e.descriptor.name.Get() == "renamed");
                         })});
    cases.push_back({"DistributeTicket",
                     [ticket](S32 r, U64 v) { return si::PostDistributeTicket(7, ticket(), r, v); },
                     PostingFields<si::DistributeTicket>(
                         [](const si::DistributeTicket& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_TRUE(sv::session::KeyOf(e.ticket.sessionId) == PostingKey());
                             EXPECT_EQ(e.ticket.firstId.Get(), 12u);
                         })});
    // The peer to remove, 5, follows the session, 7. Text and id of the reason are set to
    // different spellings so that one cannot stand in for the other.
    cases.push_back({"Kick",
                     [](S32 r, U64 v) { return si::PostKick(7, 5, "Kicked", NameId("KICKED"), r, v); },
                     PostingFields<si::Kick>(
                         [](const si::Kick& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.peerId, 5);
                             EXPECT_EQ(PostingText(e.reason), "Kicked");
                             EXPECT_EQ(e.reasonId, NameId("KICKED"));
                         })});
    // Here the text is "Full" and the id is made from "REFUSED", two unrelated words. An id
    // derived from the text, or the reverse, would therefore fail.
    cases.push_back(
        {"RefuseJoinRequest",
         [](S32 r, U64 v)
         { return pi::PostRefuseJoinRequest(7, PostingHost(), 21, "Full", NameId("REFUSED"), r, v); },
         PostingFields<pi::RefuseJoinRequest>(
             [](const pi::RefuseJoinRequest& e)
             {
                 EXPECT_EQ(e.sessionRefId, 7);
                 EXPECT_TRUE(e.requester.IsSamePeer(PostingHost()));
                 EXPECT_EQ(e.requestId, 21);
                 EXPECT_EQ(PostingText(e.reason), "Full");
                 EXPECT_EQ(e.reasonId, NameId("REFUSED"));
             })});
    cases.push_back(
        {"RefuseAddPlayerRequest",
         [](S32 r, U64 v)
         { return pi::PostRefuseAddPlayerRequest(PostingPlayerId(), 7, "Banned", NameId("BANNED"), r, v); },
         PostingFields<pi::RefuseAddPlayerRequest>(
             [](const pi::RefuseAddPlayerRequest& e)
             {
                 EXPECT_EQ(e.sessionRefId, 7);
                 EXPECT_TRUE(e.playerId == PostingPlayerId());
                 EXPECT_EQ(PostingText(e.reason), "Banned");
                 EXPECT_EQ(e.reasonId, NameId("BANNED"));
             })});
    // The source session 3 comes before the target session 7, and both are S32, so their order in
    // the call is the main thing to preserve. The handler comes last, after the confirm flag.
    cases.push_back({"RequestJoinSessionRefId",
                     [&ada](S32 r, U64 v)
                     { return pi::PostRequestJoinSessionRefId(3, 7, &ada, true, 12, r, v); },
                     PostingFields<pi::RequestJoinSessionRefId>(
                         [](const pi::RequestJoinSessionRefId& e)
                         {
                             EXPECT_EQ(e.sourceSessionRefId, 3);
                             EXPECT_EQ(e.targetSessionRefId, 7);
                             EXPECT_TRUE(PostingCarriesAda(e.joinAttachment));
                             EXPECT_TRUE(e.confirm);
                             EXPECT_EQ(e.sessionHandlerRefId, 12);
                         })});
    for (PostingCase& c : cases)
        c.needsStartedEngine = true;

    // The players' requests for an engine that need not have started.
    cases.push_back({"RequestAddPlayer",
                     [&ada](S32 r, U64 v) { return pi::PostRequestAddPlayerEarly(ada, r, v); },
                     PostingFields<pi::RequestAddPlayer>([](const pi::RequestAddPlayer& e)
                                                         { EXPECT_TRUE(PostingCarriesAda(e.data)); })});
    // The Early functions post the same request classes as the plain ones, which is why the checks
    // are identical to those above. They differ in the engine state they accept, and
    // EngineStateDecidesWhichEntriesGetThrough tests that difference with RemovePlayer.
    cases.push_back({"UpdatePlayer", [&ada](S32 r, U64 v) { return pi::PostUpdatePlayerEarly(ada, r, v); },
                     PostingFields<pi::UpdatePlayer>([](const pi::UpdatePlayer& e)
                                                     { EXPECT_TRUE(PostingCarriesAda(e.data)); })});
    cases.push_back({"RemovePlayer",
                     [](S32 r, U64 v) { return pi::PostRemovePlayerEarly(PostingPlayerId(), r, v); },
                     PostingFields<pi::RemovePlayer>([](const pi::RemovePlayer& e)
                                                     { EXPECT_TRUE(e.playerId == PostingPlayerId()); })});

    // The check has no body because no field is examined. PostingFields still asserts the
    // request's class before calling it.
    cases.push_back(
        {"DiscoverSession", [](S32 r, U64 v) { return sv::lan::inEvent::RequestLanDiscovery(0, r, v); },
         PostingFields<sv::lan::inEvent::DiscoverSession>([](const sv::lan::inEvent::DiscoverSession&) {})});
    cases.push_back(
        {"SetDiscoveryHandler",
         [](S32 r, U64 v) { return sv::lan::inEvent::SetLanDiscoveryHandler(12, r, v); },
         PostingFields<sv::lan::inEvent::SetDiscoveryHandler>(
             [](const sv::lan::inEvent::SetDiscoveryHandler& e) { EXPECT_EQ(e.handlerRefId, 12); })});

    // The secure key is a nested container, reached through Get() on the member and then through
    // its value. The row sets both the name and this inner value, so a request that took over only
    // the outer members would fail.
    cases.push_back({"Create",
                     [](S32 r, U64 v)
                     {
                         sv::GroupDescriptor descriptor;
                         descriptor.name.Set("g1");
                         descriptor.secureKey.Get().value.Set(0x99);
                         return gi::PostCreate(descriptor, 12, r, v);
                     },
                     PostingFields<gi::Create>(
                         [](const gi::Create& e)
                         {
                             EXPECT_TRUE(e.descriptor.name.Get() == "g1");
                             EXPECT_EQ(e.descriptor.secureKey.Get().value.Get(), 0x99u);
                             EXPECT_EQ(e.groupHandlerRefId, 12);
                         })});
    cases.push_back({"RequestAddPeer",
                     [](S32 r, U64 v) { return gi::PostRequestAddPeerByIds(8, 3, 4, 99, r, v); },
                     PostingFields<gi::RequestAddPeer>(
                         [](const gi::RequestAddPeer& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 8);
                             EXPECT_EQ(e.a, 3);
                             EXPECT_EQ(e.b, 4);
                             EXPECT_EQ(e.attachmentTypeId, 99u);
                         })});
    // Posts the same class as the row above, but through the function taking a descriptor, a
    // secure key and join data. As with the two joins, which fields are meaningful depends on the
    // function that posted the request.
    cases.push_back({"RequestAddPeer",
                     [&ada](S32 r, U64 v)
                     { return gi::PostRequestAddPeer(8, PostingHost(), 0x77, &ada, r, v); },
                     PostingFields<gi::RequestAddPeer>(
                         [](const gi::RequestAddPeer& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 8);
                             EXPECT_TRUE(e.peerDescriptor.IsSamePeer(PostingHost()));
                             EXPECT_EQ(e.secureKey, 0x77u);
                             EXPECT_TRUE(PostingCarriesAda(e.joinAttachment));
                         })});
    cases.push_back({"DisconnectPeer",
                     [](S32 r, U64 v)
                     { return gi::PostDisconnectPeer(8, 5, "Leave", NameId("LEAVE"), r, v); },
                     PostingFields<gi::DisconnectPeer>(
                         [](const gi::DisconnectPeer& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 8);
                             EXPECT_EQ(e.peer, 5);
                             EXPECT_EQ(PostingText(e.reason), "Leave");
                             EXPECT_EQ(e.reasonId, NameId("LEAVE"));
                         })});
    // A null text together with a set id: the missing text becomes empty and the id is kept. The
    // first Leave row has both missing, so this one shows that the two are handled independently.
    cases.push_back({"Delete", [](S32 r, U64 v) { return gi::PostDelete(8, nullptr, NameId("GONE"), r, v); },
                     PostingFields<gi::Delete>(
                         [](const gi::Delete& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 8);
                             EXPECT_EQ(PostingText(e.reason), "");
                             EXPECT_EQ(e.reasonId, NameId("GONE"));
                         })});
    // Accepted with -1, as the session handler is, and the value arrives unchanged.
    cases.push_back({"SetAddPeerRequestHandler",
                     [](S32 r, U64 v) { return gi::PostSetAddPeerRequestHandler(-1, r, v); },
                     PostingFields<gi::SetAddPeerRequestHandler>([](const gi::SetAddPeerRequestHandler& e)
                                                                 { EXPECT_EQ(e.handlerRefId, -1); })});
    cases.push_back({"SetGroupHandler", [](S32 r, U64 v) { return gi::PostSetGroupHandler(8, 13, r, v); },
                     PostingFields<gi::SetGroupHandler>(
                         [](const gi::SetGroupHandler& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 8);
                             EXPECT_EQ(e.handlerRefId, 13);
                         })});
    // The id 0xFFFE is 65534 and has to stay positive: held in a signed 16-bit field it would come
    // back as -2 and fail the comparison. The call takes no peer, so that field keeps -1.
    cases.push_back({"AcceptAddPeerRequest",
                     [](S32 r, U64 v) { return gi::PostAcceptAddPeerRequest(8, 0xFFFE, r, v); },
                     PostingFields<gi::AcceptAddPeerRequest>(
                         [](const gi::AcceptAddPeerRequest& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 8);
                             EXPECT_EQ(e.requestId, 0xFFFE);
                             EXPECT_EQ(e.peer, -1);
                         })});
    // This refusal takes no session, and the field must arrive as -1 so that it is not taken for a
    // real one. The accepting function above does name its session.
    cases.push_back({"RefuseAddPeerRequest",
                     [](S32 r, U64 v) {
                         return gi::PostRefuseAddPeerRequest(21, "No Group created", NameId("NOGROUP"), r, v);
                     },
                     PostingFields<gi::RefuseAddPeerRequest>(
                         [](const gi::RefuseAddPeerRequest& e)
                         {
                             EXPECT_EQ(e.requestId, 21);
                             EXPECT_EQ(e.sessionRefId, -1);
                             EXPECT_EQ(PostingText(e.reason), "No Group created");
                             EXPECT_EQ(e.reasonId, NameId("NOGROUP"));
                         })});

    // Traces how a send derives its identifier. FromId(33) and FromId(44) are stored as the
    // channel type and the protocol entry, and Send::Init then copies their ids, giving an
    // identifier of 33 and 44. The message word is not derived from either and stays 0.
    cases.push_back(
        {"SendPeerUnicast",
         [&ada](S32 r, U64 v)
         { return ci::PostSendPeerUnicast(7, 5, NameId::FromId(33), NameId::FromId(44), &ada, r, v); },
         PostingFields<ci::SendPeerUnicast>(
             [](const ci::SendPeerUnicast& e)
             {
                 EXPECT_EQ(e.sessionRefId, 7);
                 EXPECT_EQ(e.peer, 5);
                 EXPECT_EQ(e.message, 0u);
                 EXPECT_EQ(e.identifier.first, 33u);
                 EXPECT_EQ(e.identifier.second, 44u);
                 EXPECT_EQ(e.channelTypeId.GetId(), 33u);
                 EXPECT_EQ(e.protocolEntryId.GetId(), 44u);
                 EXPECT_TRUE(PostingCarriesAda(e.container));
             })});
    // The channel is given as text here, while the sends above use numeric ids. Equality with a
    // second NameId made from the same text is what the check relies on.
    cases.push_back({"AddChannelHandler",
                     [](S32 r, U64 v) { return ci::PostAddChannelHandler(7, NameId("Chat"), 12, r, v); },
                     PostingFields<ci::AddChannelHandler>(
                         [](const ci::AddChannelHandler& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.channelTypeId, NameId("Chat"));
                             EXPECT_EQ(e.handlerRefId, 12);
                         })});
    // The handler 12 has to travel with the removal too, even though the channel already
    // determines what is cleared.
    cases.push_back({"RemoveChannelHandler",
                     [](S32 r, U64 v) { return ci::PostRemoveChannelHandler(7, NameId("Chat"), 12, r, v); },
                     PostingFields<ci::RemoveChannelHandler>(
                         [](const ci::RemoveChannelHandler& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.channelTypeId, NameId("Chat"));
                             EXPECT_EQ(e.handlerRefId, 12);
                         })});
    // A broadcast has no peer argument, and the field arrives as -1. Null data leaves the
    // container empty, so a message may consist of nothing but its channel and entry.
    cases.push_back({"SendPeerBroadcast",
                     [](S32 r, U64 v)
                     { return ci::PostSendPeerBroadcast(7, NameId("Chat"), NameId("Say"), nullptr, r, v); },
                     PostingFields<ci::SendPeerBroadcast>(
                         [](const ci::SendPeerBroadcast& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.peer, -1);
                             EXPECT_EQ(e.channelTypeId, NameId("Chat"));
                             EXPECT_EQ(e.protocolEntryId, NameId("Say"));
                             EXPECT_EQ(e.identifier.first, NameId("Chat").GetId());
                             EXPECT_TRUE(e.container.IsEmpty());
                         })});
    // Peer 5 arrives in the same field that holds the recipient of a unicast, but here it is the
    // one peer to skip. The check of the class in PostingFields is what separates the two
    // meanings.
    cases.push_back({"SendPeerBroadcastExclude",
                     [](S32 r, U64 v) {
                         return ci::PostSendPeerBroadcastExclude(7, 5, NameId::FromId(33), NameId::FromId(44),
                                                                 nullptr, r, v);
                     },
                     PostingFields<ci::SendPeerBroadcastExclude>(
                         [](const ci::SendPeerBroadcastExclude& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.peer, 5);
                             EXPECT_EQ(e.identifier.second, 44u);
                         })});

    // The key 0x77 and the timeout 2 are both plain numbers, so they are given different values.
    // The target is a local of the lambda, and its address must still be readable in the delivered
    // request.
    cases.push_back({"Ping",
                     [peer](S32 r, U64 v)
                     {
                         sv::PeerDescriptor target;
                         target.address.Set(peer);
                         return qi::PostPing(target, 0x77, 2, r, v);
                     },
                     PostingFields<qi::Ping>(
                         [](const qi::Ping& e)
                         {
                             EXPECT_EQ(PostingText(e.peer.address.Get().ToString()), "10.0.0.2:7000");
                             EXPECT_EQ(e.secureKey, 0x77u);
                             EXPECT_EQ(e.timeoutMs, 2u);
                         })});
    // One descriptor is reused for both targets: it is added with key 1, given another address,
    // and added again with key 2. The list must keep what it was given at each Add for two
    // distinct targets to come out.
    cases.push_back({"PingMultiple",
                     [peer](S32 r, U64 v)
                     {
                         sv::PingTargetList targets;
                         sv::PeerDescriptor target;
                         target.address.Set(peer);
                         targets.Add(target, 1);
                         target.address.Set(IpAddress("10.0.0.3", 7001));
                         targets.Add(target, 2);
                         return qi::PostPingMultiple(targets, 2, r, v);
                     },
                     PostingFields<qi::PingMultiple>(
                         [](const qi::PingMultiple& e)
                         {
                             // The count is asserted before reading, as the checks below read
                             // index 1.
                             ASSERT_EQ(e.targets.Count(), 2u);
                             sv::PeerDescriptor second;
                             U64 key = 0;
                             ASSERT_TRUE(e.targets.Get(1, second, key).HasSucceeded());
                             EXPECT_EQ(PostingText(second.address.Get().ToString()), "10.0.0.3:7001");
                             EXPECT_EQ(key, 2u);
                             // Index 2 is one past the end of a two-element list, and Get has to
                             // answer with a failure. This is checked last because a failing read
                             // shares the output variables with the successful one above.
                             EXPECT_TRUE(e.targets.Get(2, second, key).HasFailed());
                             EXPECT_EQ(e.timeoutMs, 2u);
                         })});
    cases.push_back({"SetQOSHandler", [](S32 r, U64 v) { return qi::PostSetQOSHandler(12, r, v); },
                     PostingFields<qi::SetQOSHandler>([](const qi::SetQOSHandler& e)
                                                      { EXPECT_EQ(e.handlerRefId, 12); })});
    cases.push_back(
        {"SetPingReplyUserData", [&ada](S32 r, U64 v) { return qi::PostSetPingReplyUserData(&ada, r, v); },
         PostingFields<qi::SetPingReplyUserData>([](const qi::SetPingReplyUserData& e)
                                                 { EXPECT_TRUE(PostingCarriesAda(e.userData)); })});
    // Null is accepted and arrives as an empty container, so the reply data can be posted as
    // absent. Only data that is present but cannot be copied is refused.
    cases.push_back({"SetPingReplyUserData",
                     [](S32 r, U64 v) { return qi::PostSetPingReplyUserData(nullptr, r, v); },
                     PostingFields<qi::SetPingReplyUserData>([](const qi::SetPingReplyUserData& e)
                                                             { EXPECT_TRUE(e.userData.IsEmpty()); })});
    namespace oo = sv::objectObserver::inEvent;
    // The instance is 0x100000002, which needs more than 32 bits. Cut down to its low word it
    // would become 2, so the check fails if any step on the way narrows the value.
    cases.push_back({"AddGroupObserver",
                     [](S32 r, U64 v)
                     { return oo::PostAddGroupObserver(7, NameId("Towers"), 0x100000002ull, 12, r, v); },
                     PostingFields<oo::AddGroupObserver>(
                         [](const oo::AddGroupObserver& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.groupType, NameId("Towers"));
                             EXPECT_EQ(e.groupInstance, 0x100000002ull);
                             EXPECT_EQ(e.observerHandlerRefId, 12);
                         })});
    // Uses the small instance 2, the low word of the value in the row above. The handler is named
    // on removal as well as on adding.
    cases.push_back({"RemoveGroupObserver",
                     [](S32 r, U64 v)
                     { return oo::PostRemoveGroupObserver(7, NameId("Towers"), 2, 12, r, v); },
                     PostingFields<oo::RemoveGroupObserver>(
                         [](const oo::RemoveGroupObserver& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 7);
                             EXPECT_EQ(e.groupType, NameId("Towers"));
                             EXPECT_EQ(e.groupInstance, 2u);
                             EXPECT_EQ(e.observerHandlerRefId, 12);
                         })});
    // Setting this handler involves no session, so the field arrives as -1. Creating a camera does
    // name one, as the next row shows.
    cases.push_back({"SetCameraStateHandler",
                     [](S32 r, U64 v)
                     { return sv::simulation::inEvent::PostSetCameraStateHandler(12, r, v); },
                     PostingFields<sv::simulation::inEvent::SetCameraStateHandler>(
                         [](const sv::simulation::inEvent::SetCameraStateHandler& e)
                         {
                             EXPECT_EQ(e.sessionRefId, -1);
                             EXPECT_EQ(e.handlerRefId, 12);
                         })});
    cases.push_back(
        {"CreateCamera",
         [](S32 r, U64 v)
         { return sv::simulation::inEvent::PostCreateCamera(7, PostingKey(), NameId("Cone"), 12, r, v); },
         PostingFields<sv::simulation::inEvent::CreateCamera>(
             [](const sv::simulation::inEvent::CreateCamera& e)
             {
                 EXPECT_EQ(e.sessionRefId, 7);
                 EXPECT_TRUE(e.key == PostingKey());
                 EXPECT_EQ(e.shapeId, NameId("Cone"));
                 EXPECT_EQ(e.handlerRefId, 12);
             })});
    // The camera's own reference, 3, is enough to delete it; the session field keeps -1.
    cases.push_back({"DeleteCamera",
                     [](S32 r, U64 v) { return sv::simulation::inEvent::PostDeleteCamera(3, r, v); },
                     PostingFields<sv::simulation::inEvent::DeleteCamera>(
                         [](const sv::simulation::inEvent::DeleteCamera& e)
                         {
                             EXPECT_EQ(e.sessionRefId, -1);
                             EXPECT_EQ(e.cameraRefId, 3);
                         })});
    // The first number is the camera, and the object is given by type and not by reference. That
    // is why objectRefId must stay -1: a 40 there would mean the argument landed in the wrong
    // field.
    cases.push_back(
        {"SetObjectShape",
         [](S32 r, U64 v)
         { return sv::simulation::inEvent::PostSetObjectShape(40, NameId("Tower"), NameId("Cone"), r, v); },
         PostingFields<sv::simulation::inEvent::SetObjectShape>(
             [](const sv::simulation::inEvent::SetObjectShape& e)
             {
                 EXPECT_EQ(e.cameraRefId, 40);
                 EXPECT_EQ(e.objectRefId, -1);
                 EXPECT_EQ(e.objectType, NameId("Tower"));
                 EXPECT_EQ(e.shapeId, NameId("Cone"));
             })});
    // The system time is read when the request is made: the recording engine's clock stands at 2500.
    cases.push_back({"SetSessionTimeInMs",
                     [](S32 r, U64 v) { return sv::time::inEvent::PostSetSessionTimeInMs(3, 900, r, v); },
                     PostingFields<sv::time::inEvent::SetSessionTimeInMs>(
                         [](const sv::time::inEvent::SetSessionTimeInMs& e)
                         {
                             EXPECT_EQ(e.sessionRefId, 3u);
                             // This value comes from the engine's clock, which the test sets
                             // before playing the table, and not from an argument. The 900 passed
                             // by the caller has to end up in the session time instead.
                             EXPECT_EQ(e.systemTimeMs, 2500u);
                             EXPECT_EQ(e.sessionTimeMs, 900u);
                         })});

    // The network emulator's settings.
    namespace ei = sv::emulator::inEvent;
    // The flag is false while the value is 5, so the flag cannot have been computed from the
    // value.
    cases.push_back({"Enable", [](S32 r, U64 v) { return ei::PostEnable(false, 5, r, v); },
                     PostingFields<ei::Enable>(
                         [](const ei::Enable& e)
                         {
                             EXPECT_FALSE(e.enable);
                             EXPECT_EQ(e.enableValue, 5);
                         })});
    cases.push_back({"ApplyEmulatorPreset", [](S32 r, U64 v) { return ei::PostApplyEmulatorPreset(2, r, v); },
                     PostingFields<ei::ApplyEmulatorPreset>([](const ei::ApplyEmulatorPreset& e)
                                                            { EXPECT_EQ(e.presetIndex, 2); })});
    // A quarter is exactly representable in binary, as are the other probabilities in these rows,
    // so comparing with EXPECT_EQ is exact and needs no tolerance. A value such as 0.1 could
    // differ if it passed through another precision.
    cases.push_back({"DropSendPacket", [](S32 r, U64 v) { return ei::PostDropSendPacket(0.25f, r, v); },
                     PostingFields<ei::DropSendPacket>([](const ei::DropSendPacket& e)
                                                       { EXPECT_EQ(e.probability, 0.25f); })});
    // The minimum 2 and maximum 4 are adjacent arguments of one type, and a swap would show as 4
    // and 2.
    cases.push_back({"DuplicateSendPacket",
                     [](S32 r, U64 v) { return ei::PostDuplicateSendPacket(0.5f, 2, 4, r, v); },
                     PostingFields<ei::DuplicateSendPacket>(
                         [](const ei::DuplicateSendPacket& e)
                         {
                             EXPECT_EQ(e.probability, 0.5f);
                             EXPECT_EQ(e.minCount, 2u);
                             EXPECT_EQ(e.maxCount, 4u);
                         })});
    // This row sends the last flag as false and the delay row below sends it as true. Their delay
    // ranges differ too, 10 to 30 against 40 to 80.
    cases.push_back({"ReorderSendPacket",
                     [](S32 r, U64 v) { return ei::PostReorderSendPacket(0.75f, 10, 30, false, r, v); },
                     PostingFields<ei::ReorderSendPacket>(
                         [](const ei::ReorderSendPacket& e)
                         {
                             EXPECT_EQ(e.probability, 0.75f);
                             EXPECT_EQ(e.minDelay, 10u);
                             EXPECT_EQ(e.maxDelay, 30u);
                             EXPECT_FALSE(e.dropOldestWhenFull);
                         })});
    cases.push_back({"DelaySendPacket",
                     [](S32 r, U64 v) { return ei::PostDelaySendPacket(0.125f, 40, 80, true, r, v); },
                     PostingFields<ei::DelaySendPacket>(
                         [](const ei::DelaySendPacket& e)
                         {
                             EXPECT_EQ(e.probability, 0.125f);
                             EXPECT_EQ(e.minDelay, 40u);
                             EXPECT_EQ(e.maxDelay, 80u);
                             EXPECT_TRUE(e.dropOldestWhenFull);
                         })});
    // A plain integer in bits per second, and 64000 is already too large for a signed 16-bit
    // field, where it would read as -1536.
    cases.push_back({"UploadBandwidth", [](S32 r, U64 v) { return ei::PostUploadBandwidth(64000, r, v); },
                     PostingFields<ei::UploadBandwidth>([](const ei::UploadBandwidth& e)
                                                        { EXPECT_EQ(e.bitsPerSecond, 64000u); })});

    // The registry's declarations; kinds and transports travel as the registry's texts.
    namespace ri = sv::registry::inEvent;
    cases.push_back(
        {"AddObjectGroupType",
         [](S32 r, U64 v) { return ri::PostAddObjectGroupType(NameId("Group.Towers"), r, v); },
         PostingFields<ri::AddObjectGroupType>([](const ri::AddObjectGroupType& e)
                                               { EXPECT_EQ(e.groupTypeId, NameId("Group.Towers")); })});
    // The function takes a bool and the request keeps it as a number, so true has to arrive as 1.
    cases.push_back({"AddObjectType",
                     [](S32 r, U64 v) {
                         return ri::PostAddObjectType(NameId("Tower"), NameId("TowerDescriptor"), true, r, v);
                     },
                     PostingFields<ri::AddObjectType>(
                         [](const ri::AddObjectType& e)
                         {
                             EXPECT_EQ(e.typeId, NameId("Tower"));
                             EXPECT_EQ(e.descriptorTypeId, NameId("TowerDescriptor"));
                             EXPECT_EQ(e.flag, 1u);
                         })});
    // Six arguments in a row, five of them name ids. Each name has its own text, because the
    // compiler cannot notice two of them being exchanged.
    cases.push_back({"AddObjectProtocolEntry",
                     [](S32 r, U64 v)
                     {
                         return ri::PostAddObjectProtocolEntry(NameId("Tower"), NameId("unicast"),
                                                               NameId("Tower.Fire"), NameId("FireMessage"),
                                                               NameId("ReliableOrdered"), false, r, v);
                     },
                     PostingFields<ri::AddObjectProtocolEntry>(
                         [](const ri::AddObjectProtocolEntry& e)
                         {
                             // The class test in PostingFields would also accept a derived class,
                             // so the memento entry is ruled out explicitly.
                             EXPECT_FALSE(IsA<ri::AddObjectMementoEntry>(e));
                             EXPECT_EQ(e.protocolId, NameId("Tower"));
                             EXPECT_EQ(e.kind, NameId("unicast"));
                             EXPECT_EQ(e.entryId, NameId("Tower.Fire"));
                             EXPECT_EQ(e.messageTypeId, NameId("FireMessage"));
                             EXPECT_EQ(e.transport, NameId("ReliableOrdered"));
                             EXPECT_FALSE(e.sessionTime);
                         })});
    // The call has no kind argument. The names it does take are followed by three integers, which
    // arrive as parameters[0] to parameters[2]: 100, 150 and 0 in that order.
    cases.push_back({"AddObjectMementoEntry",
                     [](S32 r, U64 v)
                     {
                         return ri::PostAddObjectMementoEntry(
                             NameId("Tower"), NameId("Tower.State"), NameId("TowerMemento"),
                             NameId("NetDataContainerStream"), 100, 150, 0, true, r, v);
                     },
                     PostingFields<ri::AddObjectMementoEntry>(
                         [](const ri::AddObjectMementoEntry& e)
                         {
                             // The kind (the second name id) is left unset: the registry takes it as
                             // "PullMemento".
                             EXPECT_EQ(e.kind.GetId(), NameId::NONE);
                             EXPECT_EQ(e.protocolId, NameId("Tower"));
                             EXPECT_EQ(e.entryId, NameId("Tower.State"));
                             EXPECT_EQ(e.messageTypeId, NameId("TowerMemento"));
                             EXPECT_EQ(e.transport, NameId("NetDataContainerStream"));
                             EXPECT_EQ(e.parameters[0], 100);
                             EXPECT_EQ(e.parameters[1], 150);
                             EXPECT_EQ(e.parameters[2], 0);
                             EXPECT_TRUE(e.sessionTime);
                         })});
    // The operator is attached to an entry that is named by the type and the entry id together, so
    // all three names are checked.
    cases.push_back({"AddObjectMementoOperatorToEntry",
                     [](S32 r, U64 v)
                     {
                         return ri::PostAddObjectMementoOperatorToEntry(
                             NameId("Tower"), NameId("Tower.State"), NameId("Blend"), r, v);
                     },
                     PostingFields<ri::AddObjectMementoOperatorToEntry>(
                         [](const ri::AddObjectMementoOperatorToEntry& e)
                         {
                             EXPECT_EQ(e.typeId, NameId("Tower"));
                             EXPECT_EQ(e.entryId, NameId("Tower.State"));
                             EXPECT_EQ(e.operatorId, NameId("Blend"));
                         })});
    cases.push_back({"AddPeerChannelType",
                     [](S32 r, U64 v) { return ri::PostAddPeerChannelType(NameId("Chat"), r, v); },
                     PostingFields<ri::AddPeerChannelType>([](const ri::AddPeerChannelType& e)
                                                           { EXPECT_EQ(e.channelTypeId, NameId("Chat")); })});
    // Leaves the transport unset in the call. Posting does not validate it: the request goes out,
    // and the unset value has to stay recognisable at the other end.
    cases.push_back({"AddPeerChannelProtocolEntry",
                     [](S32 r, U64 v)
                     {
                         return ri::PostAddPeerChannelProtocolEntry(NameId("Chat"), NameId("PeerUnicast"),
                                                                    NameId("Chat.Line"), NameId("ChatLine"),
                                                                    NameId(), false, r, v);
                     },
                     PostingFields<ri::AddPeerChannelProtocolEntry>(
                         [](const ri::AddPeerChannelProtocolEntry& e)
                         {
                             EXPECT_EQ(e.protocolId, NameId("Chat"));
                             EXPECT_EQ(e.kind, NameId("PeerUnicast"));
                             // An unset transport travels unset: the registry refuses it.
                             EXPECT_EQ(e.transport.GetId(), NameId::NONE);
                         })});
    // Two members of the record are set and the others keep their defaults. The record is a local
    // of the lambda, so the request needs its own.
    cases.push_back({"AddSimulationCameraShape",
                     [](S32 r, U64 v)
                     {
                         sv::SimulationCameraShapeRecord shape;
                         shape.shapeId = NameId("Shape.Wide");
                         shape.sphereMaxRadius = 80.0f;
                         return ri::PostAddSimulationCameraShape(shape, r, v);
                     },
                     PostingFields<ri::AddSimulationCameraShape>(
                         [](const ri::AddSimulationCameraShape& e)
                         {
                             EXPECT_EQ(e.shape.shapeId, NameId("Shape.Wide"));
                             EXPECT_EQ(e.shape.sphereMaxRadius, 80.0f);
                         })});

    // Object requests.
    namespace oi = sv::object::inEvent;
    cases.push_back(
        {"Activate", [](S32 r, U64 v) { return oi::PostActivate(31, r, v); },
         PostingFields<oi::Activate>([](const oi::Activate& e) { EXPECT_EQ(e.objectRefId, 31); })});
    // Both deleting functions post the same Delete class and differ in the flag: 0 here, 1 from
    // the dissolving one in the next row.
    cases.push_back({"Delete", [](S32 r, U64 v) { return oi::PostDelete(31, r, v); },
                     PostingFields<oi::Delete>([](const oi::Delete& e) { EXPECT_EQ(e.flag, 0u); })});
    cases.push_back({"Delete", [](S32 r, U64 v) { return oi::PostDeleteDissolving(31, r, v); },
                     PostingFields<oi::Delete>(
                         [](const oi::Delete& e)
                         {
                             EXPECT_EQ(e.objectRefId, 31);
                             EXPECT_EQ(e.flag, 1u);
                         })});
    // The requests naming only their object.
    const struct
    {
        const char* type;
        // The parameters are the object, the result handler and the user value. Sharing this
        // signature is what lets these functions sit in one table; a request with a further
        // argument needs a row of its own.
        EResult (*post)(S32, S32, U64);
        // Holds an instance of IsA for the row's class. It takes the place of PostingFields, whose
        // template argument cannot be chosen from a value inside a loop.
        bool (*is)(const Event&);
    } bare[] = {
        {"AcquireMasterRole", oi::PostAcquireMasterRole, IsA<oi::AcquireMasterRole>},
        {"AcceptGiveMasterRole", oi::PostAcceptGiveMasterRole, IsA<oi::AcceptGiveMasterRole>},
        {"RefuseGiveMasterRole", oi::PostRefuseGiveMasterRole, IsA<oi::RefuseGiveMasterRole>},
        {"AcceptReplaceGoneMasterCandidacy", oi::PostAcceptReplaceGoneMasterCandidacy,
         IsA<oi::AcceptReplaceGoneMasterCandidacy>},
        {"RefuseReplaceGoneMasterCandidacy", oi::PostRefuseReplaceGoneMasterCandidacy,
         IsA<oi::RefuseReplaceGoneMasterCandidacy>},
        {"Refresh", oi::PostRefresh, IsA<oi::Refresh>},
    };
    // The function pointers are copied into the lambdas by the init-captures. Capturing the row
    // itself by reference would leave the lambdas pointing into a local array that is gone once
    // this function returns.
    for (const auto& b : bare)
        cases.push_back({b.type, [post = b.post](S32 r, U64 v) { return post(32, r, v); },
                         [is = b.is](const Event& e)
                         {
                             EXPECT_TRUE(is(e));
                             // Read through the base Event, because the loop does not know the
                             // concrete class at compile time.
                             EXPECT_EQ(e.GetObjectRefId(), 32);
                         }});
    // Object 33 first, then peer 4. The removing row uses peer 5, so the two rows cannot pass with
    // each other's values.
    cases.push_back({"AddReplica", [](S32 r, U64 v) { return oi::PostAddReplica(33, 4, r, v); },
                     PostingFields<oi::AddReplica>(
                         [](const oi::AddReplica& e)
                         {
                             EXPECT_EQ(e.objectRefId, 33);
                             EXPECT_EQ(e.peer, 4);
                         })});
    cases.push_back({"RemoveReplica", [](S32 r, U64 v) { return oi::PostRemoveReplica(33, 5, r, v); },
                     PostingFields<oi::RemoveReplica>(
                         [](const oi::RemoveReplica& e)
                         {
                             EXPECT_EQ(e.objectRefId, 33);
                             EXPECT_EQ(e.peer, 5);
                         })});
    // Addresses a session and a peer but no object, so the object reference must be -1 although
    // these are object requests. The Scan row after it follows the same pattern.
    cases.push_back({"EnableReplication", [](S32 r, U64 v) { return oi::PostEnableReplication(6, 2, r, v); },
                     PostingFields<oi::EnableReplication>(
                         [](const oi::EnableReplication& e)
                         {
                             EXPECT_EQ(e.objectRefId, -1);
                             EXPECT_EQ(e.sessionRefId, 6);
                             EXPECT_EQ(e.peer, 2);
                         })});
    cases.push_back({"Scan", [](S32 r, U64 v) { return oi::PostScan(6, 9, r, v); },
                     PostingFields<oi::Scan>(
                         [](const oi::Scan& e)
                         {
                             EXPECT_EQ(e.objectRefId, -1);
                             EXPECT_EQ(e.sessionRefId, 6);
                             EXPECT_EQ(e.requestWord, 9);
                         })});
    // The overload without user data. The field is a plain pointer here, and null stands for no
    // data; the next row uses the overload that takes data.
    cases.push_back({"GiveMasterRole", [](S32 r, U64 v) { return oi::PostGiveMasterRole(34, 3, r, v); },
                     PostingFields<oi::GiveMasterRole>(
                         [](const oi::GiveMasterRole& e)
                         {
                             EXPECT_EQ(e.objectRefId, 34);
                             EXPECT_EQ(e.peer, 3);
                             EXPECT_EQ(e.userData, nullptr);
                         })});
    // The queued request carries user data of its own, not the caller's.
    cases.push_back({"GiveMasterRole",
                     [&ada](S32 r, U64 v) { return oi::PostGiveMasterRole(34, 3, ada, r, v); },
                     PostingFields<oi::GiveMasterRole>(
                         [&ada](const oi::GiveMasterRole& e)
                         {
                             EXPECT_EQ(e.peer, 3);
                             // Asserted, since the lines below dereference the pointer. The class
                             // is asserted for the same reason before the cast to DefaultPlayer.
                             ASSERT_NE(e.userData, nullptr);
                             EXPECT_NE(e.userData, &ada);
                             ASSERT_TRUE(IsA<DefaultPlayer>(*e.userData));
                             EXPECT_TRUE(static_cast<const DefaultPlayer*>(e.userData)->name.Get() == "Ada");
                         })});
    cases.push_back({"MementoActivation",
                     [](S32 r, U64 v) { return oi::PostMementoActivation(35, NameId("Pos"), false, r, v); },
                     PostingFields<oi::MementoActivation>(
                         [](const oi::MementoActivation& e)
                         {
                             EXPECT_EQ(e.objectRefId, 35);
                             EXPECT_EQ(e.entryId, NameId("Pos"));
                             EXPECT_FALSE(e.active);
                         })});
    cases.push_back({"SetMigrationMode",
                     [](S32 r, U64 v)
                     {
                         sv::MigrationSettings mode;
                         // This expectation sits in the posting lambda and so runs whenever the
                         // row is posted, including in the test without an engine. It shows that
                         // the setting was accepted before the request is built from it.
                         EXPECT_EQ(mode.SetAcquireMasterRole(sv::MigrationSettings::Active()).GetCode(),
                                   EResult::Ok);
                         return oi::PostSetMigrationMode(36, mode, r, v);
                     },
                     PostingFields<oi::SetMigrationMode>(
                         [](const oi::SetMigrationMode& e)
                         {
                             EXPECT_EQ(e.objectRefId, 36);
                             EXPECT_EQ(e.mode.GetAcquireMasterRole(), sv::MigrationSettings::Active());
                             // The row sets only the acquiring side, so the giving side must still
                             // hold the value a new MigrationSettings starts with. A request that
                             // applied one setting to both would fail here.
                             EXPECT_EQ(e.mode.GetGiveMasterRole(), sv::MigrationSettings::Disable());
                         })});
    // The peer and the entry come before the rates, and the three rates must keep their order: 10,
    // 20 and 30 in rates[0] to rates[2].
    cases.push_back({"SetRefreshRate",
                     [](S32 r, U64 v)
                     { return oi::PostSetRefreshRate(37, 2, NameId("Pos"), 10, 20, 30, r, v); },
                     PostingFields<oi::SetRefreshRate>(
                         [](const oi::SetRefreshRate& e)
                         {
                             EXPECT_EQ(e.objectRefId, 37);
                             EXPECT_EQ(e.peer, 2);
                             EXPECT_EQ(e.entryId, NameId("Pos"));
                             EXPECT_EQ(e.rates[0], 10);
                             EXPECT_EQ(e.rates[1], 20);
                             EXPECT_EQ(e.rates[2], 30);
                         })});
    // The overload without a peer. The field then holds -1, while the entry and the rates are
    // passed as before.
    cases.push_back({"SetRefreshRate",
                     [](S32 r, U64 v) { return oi::PostSetRefreshRate(37, NameId("Pos"), 1, 2, 3, r, v); },
                     PostingFields<oi::SetRefreshRate>(
                         [](const oi::SetRefreshRate& e)
                         {
                             EXPECT_EQ(e.peer, -1);
                             EXPECT_EQ(e.rates[2], 3);
                         })});
    // The mode and the peer are two arguments but arrive together inside the request's mode
    // member.
    cases.push_back(
        {"SetReplicationMode",
         [](S32 r, U64 v)
         { return oi::PostSetReplicationMode(38, sv::ReplicationMode::UniqueSessionPeerMode(), 4, r, v); },
         PostingFields<oi::SetReplicationMode>(
             [](const oi::SetReplicationMode& e)
             {
                 EXPECT_EQ(e.objectRefId, 38);
                 EXPECT_EQ(e.mode.mode, sv::ReplicationMode::UniqueSessionPeerMode());
                 EXPECT_EQ(e.mode.peer, 4);
             })});
    cases.push_back({"SynchronizeMemento",
                     [](S32 r, U64 v) { return oi::PostSynchronizeMemento(39, NameId("Pos"), r, v); },
                     PostingFields<oi::SynchronizeMemento>(
                         [](const oi::SynchronizeMemento& e)
                         {
                             EXPECT_EQ(e.objectRefId, 39);
                             EXPECT_EQ(e.entryId, NameId("Pos"));
                         })});
    // The descriptor is marked by a one-byte guid that the check looks for in the copy. The test
    // registers ObjectDescriptor with the factory first, because this request is refused when its
    // data cannot be copied.
    cases.push_back({"UpdateObjectDescriptor",
                     [](S32 r, U64 v)
                     {
                         sv::ObjectDescriptor named;
                         const U8 guid = 0x47;
                         named.SetGuid(&guid, 1);
                         return oi::PostUpdateObjectDescriptor(40, named, r, v);
                     },
                     PostingFields<oi::UpdateObjectDescriptor>(
                         [](const oi::UpdateObjectDescriptor& e)
                         {
                             EXPECT_EQ(e.objectRefId, 40);
                             // Stops the check on an empty container, which the dereference two
                             // lines further on could not survive.
                             ASSERT_NE(e.descriptor.Get(), nullptr);
                             const auto& named =
                                 static_cast<const sv::ObjectDescriptor&>(*e.descriptor.Get());
                             EXPECT_EQ(named.GetGuid().GetData()[0], 0x47u);
                         })});
    // The option 7 comes from the caller, while sessionStep has no argument and must arrive as 0.
    // They are checked together so that the option cannot have slipped into the other field.
    cases.push_back({"SendMasterBroadcast",
                     [&ada](S32 r, U64 v)
                     { return oi::PostSendMasterBroadcast(41, NameId("Say"), ada, 7, r, v); },
                     PostingFields<oi::SendMasterBroadcast>(
                         [](const oi::SendMasterBroadcast& e)
                         {
                             EXPECT_EQ(e.objectRefId, 41);
                             EXPECT_EQ(e.entryId, NameId("Say"));
                             EXPECT_EQ(e.sessionStep, 0);
                             EXPECT_EQ(e.option, 7);
                             EXPECT_TRUE(PostingCarriesAda(e.container));
                         })});
    cases.push_back({"SendMasterUnicast",
                     [&ada](S32 r, U64 v)
                     { return oi::PostSendMasterUnicast(42, 5, NameId("Say"), ada, 8, r, v); },
                     PostingFields<oi::SendMasterUnicast>(
                         [](const oi::SendMasterUnicast& e)
                         {
                             EXPECT_EQ(e.objectRefId, 42);
                             EXPECT_EQ(e.peer, 5);
                             EXPECT_EQ(e.entryId, NameId("Say"));
                             EXPECT_EQ(e.option, 8);
                             EXPECT_TRUE(PostingCarriesAda(e.container));
                         })});
    // This function takes no option, unlike the two sends by the master above, and the field must
    // arrive as 0.
    cases.push_back({"SendReplicaMessage",
                     [&ada](S32 r, U64 v)
                     { return oi::PostSendReplicaMessage(43, NameId("Ask"), ada, r, v); },
                     PostingFields<oi::SendReplicaMessage>(
                         [](const oi::SendReplicaMessage& e)
                         {
                             EXPECT_EQ(e.objectRefId, 43);
                             EXPECT_EQ(e.entryId, NameId("Ask"));
                             EXPECT_EQ(e.option, 0);
                             EXPECT_TRUE(PostingCarriesAda(e.container));
                         })});
    // The plain and the dissolving delete by descriptor.
    const struct
    {
        // Takes the descriptor, the session, the result handler and the user value. Both deleting
        // functions share the signature, so one loop can serve them with the expected flag beside
        // each.
        EResult (*post)(const DataContainer&, S32, S32, U64);
        bool flag;
    } byDescriptor[] = {{oi::PostDeleteWithDescriptor, false},
                        {oi::PostDeleteWithDescriptorDissolving, true}};
    // As in the loop over the simpler requests, the function pointer and the flag are copied into
    // the lambdas, because the array does not outlive this function.
    for (const auto& d : byDescriptor)
        cases.push_back({"DeleteWithDescriptor",
                         [post = d.post](S32 r, U64 v)
                         {
                             sv::ObjectDescriptor named;
                             const U8 guid = 0x44;
                             named.SetGuid(&guid, 1);
                             return post(named, 6, r, v);
                         },
                         PostingFields<oi::DeleteWithDescriptor>(
                             [flag = d.flag](const oi::DeleteWithDescriptor& e)
                             {
                                 // The object is named by its descriptor, so its reference stays
                                 // -1 and the session 6 says where to look.
                                 EXPECT_EQ(e.objectRefId, -1);
                                 EXPECT_EQ(e.sessionRefId, 6);
                                 EXPECT_EQ(e.flag, flag);
                                 ASSERT_NE(e.descriptor.Get(), nullptr);
                                 const auto& named =
                                     static_cast<const sv::ObjectDescriptor&>(*e.descriptor.Get());
                                 EXPECT_EQ(named.GetGuid().GetData()[0], 0x44u);
                             })});
    // The new object has no reference yet, hence the -1 in the check. Session 3, role 1 and
    // handler 8 are distinct so that each can be traced to its field.
    cases.push_back({"Create",
                     [](S32 r, U64 v)
                     {
                         sv::ObjectDescriptor named;
                         const U8 guid = 0x45;
                         named.SetGuid(&guid, 1);
                         return oi::PostCreate(3, 1, named, 8, r, v);
                     },
                     PostingFields<oi::Create>(
                         [](const oi::Create& e)
                         {
                             EXPECT_EQ(e.objectRefId, -1);
                             EXPECT_EQ(e.sessionRefId, 3);
                             EXPECT_EQ(e.role, 1u);
                             EXPECT_EQ(e.handlerRefId, 8);
                             // A plain pointer in this request, where the update and the delete
                             // use an owning container, so it is tested without Get().
                             ASSERT_NE(e.container, nullptr);
                             const auto& named = static_cast<const sv::ObjectDescriptor&>(*e.container);
                             EXPECT_EQ(named.GetGuid().GetData()[0], 0x45u);
                         })});

    namespace vi = sv::voicechat::inEvent;
    cases.push_back({"CreateLocalChatter",
                     [](S32 r, U64 v)
                     {
                         DefaultChatterDescriptor chatter;
                         // The eight bytes of this value all differ, so losing half of it or
                         // exchanging its halves changes the result.
                         chatter.value.Set(0x0102030405060708ull);
                         chatter.text.Set("c1");
                         // Three texts and an index share this call. The name, the capture device
                         // and the playback device are all strings, and only their different
                         // contents show that none was exchanged.
                         return vi::PostCreateLocalChatter(chatter, Vorn::String("Ann"), 3, Vorn::String("Test"),
                                                           Vorn::String("pb"), 14, r, v);
                     },
                     PostingFields<vi::CreateLocalChatter>(
                         [](const vi::CreateLocalChatter& e)
                         {
                             ASSERT_NE(e.descriptor.Get(), nullptr);
                             ASSERT_TRUE(IsA<DefaultChatterDescriptor>(*e.descriptor.Get()));
                             const auto& chatter = static_cast<const DefaultChatterDescriptor&>(*e.descriptor.Get());
                             EXPECT_EQ(chatter.value.Get(), 0x0102030405060708ull);
                             EXPECT_TRUE(chatter.text.Get() == "c1");
                             EXPECT_EQ(PostingText(e.name), "Ann");
                             EXPECT_EQ(e.controllerIndex, 3);
                             EXPECT_EQ(PostingText(e.captureDevice), "Test");
                             EXPECT_EQ(PostingText(e.playbackDevice), "pb");
                             EXPECT_EQ(e.eventHandler, 14);
                         })});
    // The id 0x30001 has bits above the lower sixteen; cut to 16 bits it would become 1.
    cases.push_back({"DeleteLocalChatter", [](S32 r, U64 v) { return vi::PostDeleteLocalChatter(0x30001, r, v); },
                     PostingFields<vi::DeleteLocalChatter>([](const vi::DeleteLocalChatter& e)
                                                           { EXPECT_EQ(e.chatterId, 0x30001u); })});
    cases.push_back({"MoveLocalChatterToSession",
                     [](S32 r, U64 v) { return vi::PostMoveLocalChatterToSession(0x30001, 5, r, v); },
                     PostingFields<vi::MoveLocalChatterToSession>(
                         [](const vi::MoveLocalChatterToSession& e)
                         {
                             EXPECT_EQ(e.chatterId, 0x30001u);
                             EXPECT_EQ(e.sessionRefId, 5);
                         })});
    // Muting is stored as a number: false must arrive as 0 here, and true as 1 in the speaker row
    // that follows.
    cases.push_back({"MuteLocalMic", [](S32 r, U64 v) { return vi::PostMuteLocalMic(0x30001, false, r, v); },
                     PostingFields<vi::MuteLocalMic>([](const vi::MuteLocalMic& e) { EXPECT_EQ(e.mute, 0); })});
    cases.push_back({"MuteLocalSpeaker",
                     [](S32 r, U64 v) { return vi::PostMuteLocalSpeaker(0x30001, true, r, v); },
                     PostingFields<vi::MuteLocalSpeaker>([](const vi::MuteLocalSpeaker& e)
                                                         { EXPECT_EQ(e.mute, 1); })});
    // The relation has a direction, from 0x30001 to 0x10002, and the two ids must not be
    // exchanged. The gain row further down uses the same pair in the same order.
    cases.push_back({"MuteRelation", [](S32 r, U64 v) { return vi::PostMuteRelation(0x30001, 0x10002, false, r, v); },
                     PostingFields<vi::MuteRelation>(
                         [](const vi::MuteRelation& e)
                         {
                             EXPECT_EQ(e.fromChatterId, 0x30001u);
                             EXPECT_EQ(e.toChatterId, 0x10002u);
                             EXPECT_EQ(e.mute, 0);
                         })});
    cases.push_back({"SetChatterDiscoveryEventHandler",
                     [](S32 r, U64 v) { return vi::PostSetChatterDiscoveryEventHandler(21, r, v); },
                     PostingFields<vi::SetChatterDiscoveryEventHandler>(
                         [](const vi::SetChatterDiscoveryEventHandler& e) { EXPECT_EQ(e.handlerRefId, 21); })});
    cases.push_back({"SetChatterEventHandler",
                     [](S32 r, U64 v) { return vi::PostSetChatterEventHandler(0x10002, 21, r, v); },
                     PostingFields<vi::SetChatterEventHandler>(
                         [](const vi::SetChatterEventHandler& e)
                         {
                             EXPECT_EQ(e.chatterId, 0x10002u);
                             EXPECT_EQ(e.handlerRefId, 21);
                         })});
    // The volume 200 does not fit a signed 8-bit field, where it would come back as -56.
    cases.push_back({"SetPlaybackVolume", [](S32 r, U64 v) { return vi::PostSetPlaybackVolume(0x30001, 200, r, v); },
                     PostingFields<vi::SetPlaybackVolume>(
                         [](const vi::SetPlaybackVolume& e)
                         {
                             EXPECT_EQ(e.chatterId, 0x30001u);
                             EXPECT_EQ(e.volume, 200);
                         })});
    cases.push_back({"SetRelationGain",
                     [](S32 r, U64 v) { return vi::PostSetRelationGain(0x30001, 0x10002, 0.25f, r, v); },
                     PostingFields<vi::SetRelationGain>(
                         [](const vi::SetRelationGain& e)
                         {
                             EXPECT_EQ(e.fromChatterId, 0x30001u);
                             EXPECT_EQ(e.toChatterId, 0x10002u);
                             EXPECT_EQ(e.gain, 0.25f);
                         })});
    cases.push_back({"EnableCounters", [](S32 r, U64 v) { return vi::PostEnableCounters(5, 21, r, v); },
                     PostingFields<vi::EnableCounters>(
                         [](const vi::EnableCounters& e)
                         {
                             EXPECT_EQ(e.period, 5u);
                             EXPECT_EQ(e.destination, 21);
                         })});
    return cases;
}

// Plays the whole table against one engine. The recordings pile up over the loop, so each row
// remembers where its own begin and reads from there.
TEST_F(PostingFunctionsTest, EachPostsExactlyItsRequestWithItsFieldsAndCookie)
{
    Testing::RecordingEngine engine;
    // Set before the table is played, because the session time request reads the clock while it is
    // being built and its row expects this number.
    engine.now = 2500;
    DefaultPlayer ada;
    ada.name.Set("Ada");
    // These entries let the player, object descriptor and chatter data be copied into requests;
    // without them the rows carrying such data would be refused. GE accepts any success code at or
    // above Ok, and an ASSERT stops the test early, since later failures would only repeat the
    // cause.
    ASSERT_GE(RegisterDefaultEngineFactoryEntry<DefaultPlayer>().GetCode(), EResult::Ok);
    ASSERT_GE(RegisterDefaultEngineFactoryEntry<sv::ObjectDescriptor>().GetCode(), EResult::Ok);
    ASSERT_GE(RegisterDefaultEngineFactoryEntry<DefaultChatterDescriptor>().GetCode(), EResult::Ok);
    const std::vector<PostingCase> cases = PostingCases(ada);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const PostingCase& c = cases[i];
        SCOPED_TRACE(c.type);
        // All 64 bits of the user value travel: the recording shows its low and its high word.
        const U64 userValue = 0x1122334455667788ull + i;
        // The expected text is the low word, a slash and the high word, both as signed decimals.
        // For the first row that is 1432778632/287454020. Adding the index changes the low word
        // only and gives every row its own value, so a leftover from an earlier row cannot match.
        const std::string words = std::to_string(S32(0x55667788 + i)) + "/" + std::to_string(S32(0x11223344));
        // The index at which this row's first recording will appear, taken before posting.
        const size_t before = engine.requests.size();
        EXPECT_GE(c.post(engine.GetRefId(), userValue).GetCode(), EResult::Ok);
        // Delivers what was posted; the recordings are read only after this.
        engine.Pump();
        // The request, and after it at most the engine's own answer to the result handler, which
        // brings the user value back whole.
        ASSERT_GT(engine.requests.size(), before);
        // The first recording after the mark must be the request itself, written as its class
        // name, a space and the two words. An extra event recorded ahead of it would fail this
        // comparison.
        EXPECT_EQ(engine.requests[before], c.type + " " + words);
        // The three lists run in parallel, so the same index gives a request's text, its copied
        // event and its reply target.
        const Event& request = *engine.copies[before];
        EXPECT_EQ(engine.replyTos[before], engine.GetRefId());
        c.check(request);
        // Whatever follows the request has to be an answer, so a function that posted a second
        // request would be caught here.
        for (size_t k = before + 1; k < engine.requests.size(); ++k)
        {
            EXPECT_TRUE(IsA<ResultEvent>(*engine.copies[k])) << engine.requests[k];
            // Compares only the part after the first space, as the name in front belongs to the
            // answer and not to the request. A text without a space would be compared whole,
            // because npos plus one wraps to 0, and so would not match.
            EXPECT_EQ(engine.requests[k].substr(engine.requests[k].find(' ') + 1), words);
        }
    }
}

// A creation without a session, without a handler or for a descriptor without a GUID is refused
// and posts nothing.
TEST_F(PostingFunctionsTest, ObjectCreationsNeedASessionAHandlerAndAGuid)
{
    Testing::RecordingEngine engine;
    sv::ObjectDescriptor named;
    const U8 guid = 0x45;
    named.SetGuid(&guid, 1);
    // Left without a guid, as the counterpart of the descriptor above; it takes its place in the
    // last call.
    const sv::ObjectDescriptor anonymous;
    namespace oi = sv::object::inEvent;
    // The three calls each spoil a different argument: the session is -1 in the first, the handler
    // is -1 in the second, and the descriptor has no guid in the third.
    EXPECT_EQ(oi::PostCreate(-1, 0, named, 8, engine.GetRefId(), 0).GetCode(), EResult::Failed);
    EXPECT_EQ(oi::PostCreate(3, 0, named, -1, engine.GetRefId(), 0).GetCode(), EResult::Failed);
    EXPECT_EQ(oi::PostCreate(3, 0, anonymous, 8, engine.GetRefId(), 0).GetCode(), EResult::Failed);
    // Pumping before the check matters: a request still waiting in a queue would otherwise go
    // unnoticed and the list would look empty.
    engine.Pump();
    EXPECT_TRUE(engine.requests.empty());
}

// The wrapper answers to the handler it holds, with no cookie and the send option 0.
TEST_F(PostingFunctionsTest, ObjectRequestsAnswerToTheirHandlerWithoutCookie)
{
    Testing::RecordingEngine engine;
    DefaultPlayer ada;
    ada.name.Set("Ada");
    ASSERT_GE(RegisterDefaultEngineFactoryEntry<DefaultPlayer>().GetCode(), EResult::Ok);
    // Given the reply target once, at construction, which is why the calls below pass neither a
    // handler nor a user value.
    const sv::object::inEvent::ObjectRequests requests(engine.GetRefId());
    // Runs in step with the names in the next array, matched by index, so an entry added to one
    // needs its counterpart at the same place in the other. The captures are by reference, which
    // is fine because the calls are made within this test.
    const std::function<EResult()> calls[] = {
        [&] { return requests.Refresh(50); },
        [&] { return requests.SynchronizeMemento(50, NameId("Pos")); },
        [&] { return requests.SendMasterBroadcast(50, NameId("Say"), ada); },
        [&] { return requests.SendMasterUnicast(50, 2, NameId("Say"), ada); },
        [&] { return requests.SendReplicaMessage(50, NameId("Ask"), ada); },
    };
    const char* const types[] = {"Refresh", "SynchronizeMemento", "SendMasterBroadcast", "SendMasterUnicast",
                                 "SendReplicaMessage"};
    for (size_t i = 0; i < std::size(calls); ++i)
    {
        SCOPED_TRACE(types[i]);
        const size_t before = engine.requests.size();
        EXPECT_GE(calls[i]().GetCode(), EResult::Ok);
        engine.Pump();
        ASSERT_GT(engine.requests.size(), before);
        // A user value of 0 is recorded as 0/0, low word and high word.
        EXPECT_EQ(engine.requests[before], std::string(types[i]) + " 0/0");
        const Event& request = *engine.copies[before];
        EXPECT_EQ(request.GetReplyTo(), engine.GetRefId());
        EXPECT_EQ(request.GetObjectRefId(), 50);
        // The loop mixes sends with requests that have no option, so the class is tested before
        // the cast. The requests that are not object messages skip this step.
        if (IsA<sv::object::inEvent::ObjectMessageEvent>(request))
        {
            EXPECT_EQ(static_cast<const sv::object::inEvent::ObjectMessageEvent&>(request).option, 0);
        }
    }
}

// Tries functions from several modules with the same uncopyable data. The calls run while the
// array is being initialised, in the order written, and their answers are examined together
// afterwards.
TEST_F(PostingFunctionsTest, DataOfAClassThatCannotBeCopiedIsRefusedUnposted)
{
    Testing::RecordingEngine engine;
    // Every other argument in the calls below can be ordinary, because an engine exists and the
    // class of this object is what should stop them.
    PostingUnfiledData data;
    const EResult answers[] = {
        sv::player::inEvent::PostRequestAddPlayer(data, engine.GetRefId(), 0),
        sv::player::inEvent::PostUpdatePlayer(data, engine.GetRefId(), 0),
        sv::session::inEvent::PostHostElectAcknowledge(7, &data, engine.GetRefId(), 0),
        sv::peerChannel::inEvent::PostSendPeerUnicast(7, 5, NameId("Chat"), NameId("Say"), &data,
                                                      engine.GetRefId(), 0),
        sv::object::inEvent::PostDeleteWithDescriptor(data, 6, engine.GetRefId(), 0),
        sv::object::inEvent::PostGiveMasterRole(34, 3, data, engine.GetRefId(), 0),
        sv::object::inEvent::PostUpdateObjectDescriptor(40, data, engine.GetRefId(), 0),
        sv::object::inEvent::PostSendMasterBroadcast(41, NameId("Say"), data, 0, engine.GetRefId(), 0),
        sv::object::inEvent::PostSendMasterUnicast(42, 5, NameId("Say"), data, 0, engine.GetRefId(), 0),
        sv::object::inEvent::PostSendReplicaMessage(43, NameId("Ask"), data, engine.GetRefId(), 0),
        sv::session::inEvent::PostRequestTicketSessionId(7, sv::PeerDescriptor(), PostingKey(), 1, &data,
                                                         engine.GetRefId(), 0),
        sv::session::inEvent::PostRequestTicketSessionRefId(7, 2, &data, engine.GetRefId(), 0),
        sv::player::inEvent::PostRequestJoinSessionRefId(3, 7, &data, false, 12, engine.GetRefId(), 0),
        sv::QOS::inEvent::PostSetPingReplyUserData(&data, engine.GetRefId(), 0),
    };
    // A descriptor whose class cannot be copied cannot name a new object either.
    class UnfiledDescriptor : public sv::ObjectDescriptor{
        public : NIMBRAL_DYNAMIC_TYPE(UnfiledDescriptor, "nimbral::UnfiledDescriptor", sv::ObjectDescriptor)
    } unfiled;
    // A guid is set so that the refusal cannot be put down to a missing one, which is refused too.
    // The class derives from ObjectDescriptor, yet it has to be copied as its own class and is not
    // reduced to its base.
    const U8 guid = 0x46;
    unfiled.SetGuid(&guid, 1);
    EXPECT_EQ(sv::object::inEvent::PostCreate(3, 0, unfiled, 8, engine.GetRefId(), 0).GetCode(),
              EResult::Failed);
    for (const EResult& answer : answers)
        EXPECT_EQ(answer.GetCode(), EResult::Failed);
    // Delivers anything that was queued despite a Failed answer, so the empty list below covers
    // all the calls above.
    engine.Pump();
    EXPECT_TRUE(engine.requests.empty());
}

// Without an engine every request entry function answers Failed, the session and player requests
// as for an engine that has not started.
TEST_F(PostingFunctionsTest, EachIsRefusedWithoutAnEngine)
{
    DefaultPlayer ada;
    ada.name.Set("Ada");
    // Makes the player's class copyable where no engine is present; the tests with an engine
    // register a factory entry instead. A refusal of the rows carrying the player is then due to
    // the absent engine and not to their data.
    sv::OwnedDataContainer::FileClass<DefaultPlayer>();
    // The temporary vector lives until the loop ends, and so does the player its rows refer to.
    // Only the posting half of a row is used, as there is no request to check.
    for (const PostingCase& c : PostingCases(ada))
    {
        SCOPED_TRACE(c.type);
        // Replies would go to -1, with user value 0. The numeric code is compared, so all rows
        // must give this same number and not merely some failure.
        EXPECT_EQ(c.post(-1, 0).GetCode(), -1000000);
    }
}

// The entry functions against the engine's life: created, initialised, started. A refused call
// posts nothing and leaves its out value alone.
TEST_F(PostingFunctionsTest, EngineStateDecidesWhichEntriesGetThrough)
{
    // Marks a call that is expected to get through. The refusal codes in the table are negative,
    // so 1 can share the columns with them without being mistaken for one.
    constexpr S32 THROUGH = 1;
    Testing::RecordingEngine engine;
    // What the engine reports as session time, and so what the last row must find in its out value
    // when it gets through.
    engine.sessionTimeMs = 4321;
    // Written by the last row's call, which captures it by reference. The 77 differs from the
    // engine's 4321, so an untouched value can be told from a written one.
    U32 time = 77;
    const struct
    {
        const char* name;
        std::function<EResult()> call;
        // This column and the two after it hold the expected result for each state of the engine:
        // either a refusal code or THROUGH. The stop row, for example, is refused on a created
        // engine and gets through on an initialised one.
        S32 created;
        S32 initialised;
        S32 started;
    } rows[] = {
        {"session request",
         [] { return sv::session::inEvent::PostCreate(sv::SessionDescriptor(), 12, 3, -1, 0); }, -1000000,
         -1000000, THROUGH},
        {"player request", [] { return sv::player::inEvent::PostRemovePlayer(PostingPlayerId(), -1, 0); },
         -1000000, -1000000, THROUGH},
        {"early player request",
         [] { return sv::player::inEvent::PostRemovePlayerEarly(PostingPlayerId(), -1, 0); }, THROUGH,
         THROUGH, THROUGH},
        {"other request", [] { return sv::QOS::inEvent::PostSetQOSHandler(12, -1, 0); }, THROUGH, THROUGH,
         THROUGH},
        {"object request", [] { return sv::object::inEvent::PostActivate(31, -1, 0); }, THROUGH, THROUGH,
         THROUGH},
        {"stop", [] { return SonvelStopEngine(-1, 0); }, -999971, THROUGH, THROUGH},
        {"session time", [&] { return sv::time::inFunc::GetSessionTimeInMs(3, time); }, -999971, THROUGH,
         THROUGH},
    };
    const struct
    {
        const char* name;
        bool initialised;
        bool started;
        // Picks the column for this state. The started flag is looked at first, because a started
        // engine has the initialised flag set too and would otherwise be given the wrong column.
        // The parameter's type is taken from the array, since the struct has no name; on an
        // element that yields a const reference.
        S32 Expected(decltype(rows[0]) row) const
        {
            return started ? row.started : initialised ? row.initialised : row.created;
        }
    } states[] = {{"created", false, false}, {"initialised", true, false}, {"started", true, true}};
    for (const auto& state : states)
    {
        // The states are imitated by setting two flags on the one recording engine, so no real
        // start or stop takes place between them.
        engine.initialised = state.initialised;
        engine.started = state.started;
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::string(state.name) + ": " + row.name);
            // Drops what earlier rows recorded, so the counts below concern this row alone.
            engine.Forget();
            // Restored for every row, because a successful session time call in an earlier state
            // leaves 4321 behind.
            time = 77;
            const S32 expected = state.Expected(row);
            // The answer is taken before Pump, so it is that of the call itself and not of the
            // later delivery.
            const S32 answer = row.call().GetCode();
            engine.Pump();
            if (expected == THROUGH)
            {
                // A request reaches the engine once; the function call brings the engine's answer.
                EXPECT_GE(answer, EResult::Ok);
                // The session time row calls a function and posts no request, so its success shows
                // in the out value and not in the count. It is recognised by its name, which must
                // stay the same as in the table.
                if (std::string(row.name) != "session time")
                    EXPECT_EQ(engine.Count(), 1u);
                else
                    EXPECT_EQ(time, 4321u);
                continue;
            }
            // For a refused call three things are tested: the exact code, that nothing reached the
            // engine, and that the out value is still 77.
            EXPECT_EQ(answer, expected);
            EXPECT_EQ(engine.Count(), 0u);
            EXPECT_EQ(time, 77u);
        }
    }
}
} // namespace
} // namespace nimbral
