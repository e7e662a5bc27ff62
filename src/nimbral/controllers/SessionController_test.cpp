#include "nimbral/controllers/SessionController.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/events/EventDispatcher.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using SessionControllerTest = Vorn::Testing::LeakChecked;
using Testing::RecordingEngine;

class SessionTestController : public DefaultSessionController
{
public:
    EResult DiscoverSessions(ResultRelayer&) noexcept override { return EResult::Ok; }
    using DefaultSessionController::OnEvent;
};

// Writes each notification into a log shared with the engine, so that the order of notifications
// and requests shows.
class SessionLogListener : public SessionListener
{
public:
    SessionLogListener(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void OnSessionAdded(S32 id) noexcept override { mLog.push_back(mName + " added " + std::to_string(id)); }
    void OnSessionRemoved(S32 id) noexcept override
    {
        mLog.push_back(mName + " removed " + std::to_string(id));
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

sonvel::SessionKey SessionTestKey(const char* text)
{
    sonvel::SessionKey key;
    for (const char* c = text; *c; ++c)
        key.PushBack(U8(*c));
    return key;
}

// A controller started on the recording engine whose current session is 7, keyed "peer".
struct SessionScope
{
    SessionScope()
    {
        engine.sessionRefId = 7;
        sonvel::engine::SEngineParamStartUp parameters;
        parameters.keyLength = 4;
        std::memcpy(parameters.key, "peer", 4);
        controller.Init(engine.core, nullptr, nullptr, nullptr);
        registered = controller.Startup(&parameters).GetCode();
        engine.Pump();
        engine.requests.clear();
    }
    ~SessionScope() { controller.Teardown(); }
    // Delivers an engine answer of type T about the session to the relayer.
    template <class T>
    void Answer(ResultRelayer& relayer, S32 code, S32 sessionRefId, U32 tag, U32 userData)
    {
        T result(code, MakeCookie(tag, userData));
        result.sessionRefId = sessionRefId;
        engine.Deliver(result, relayer.GetRefId());
    }

    RecordingEngine engine;
    SessionTestController controller;
    S32 registered = 0;
};

TEST_F(SessionControllerTest, RegisterFilesTheCurrentSessionAndThePlayerEntry)
{
    {
        SessionScope scope;
        EXPECT_EQ(scope.registered, EResult::Ok);
        ASSERT_NE(scope.controller.FindSession(7), nullptr);
        EXPECT_TRUE(scope.controller.FindSession(7)->key == SessionTestKey("peer"));
        EXPECT_EQ(scope.controller.FindSessionByKey(SessionTestKey("peer")), scope.controller.FindSession(7));
        auto* handler = scope.engine.Last<sonvel::session::inEvent::SetSessionHandler>();
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->sessionRefId, 7);
        EXPECT_EQ(handler->handlerRefId, scope.controller.GetRefId());
        EXPECT_EQ(handler->GetOperationTag(), U32(-2));
        EXPECT_EQ(handler->GetUserData(), U32(-1));
        bool has = false;
        HasFactoryEntry(GetFactoryTypeId<DefaultPlayer>(), has);
        EXPECT_TRUE(has);

        // The engine reports that it no longer runs: teardown takes the player's entry back.
        EXPECT_EQ(scope.controller.Teardown().GetCode(), EResult::Ok);
        EXPECT_EQ(scope.controller.CountSessions(), 0u);
        HasFactoryEntry(GetFactoryTypeId<DefaultPlayer>(), has);
        EXPECT_FALSE(has);
    }
    // Without an engine the player's entry cannot be registered, and the start-up fails.
    SessionTestController alone;
    sonvel::engine::SEngineParamStartUp parameters;
    EXPECT_EQ(alone.Startup(&parameters).GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(alone.CountSessions(), 0u);
    alone.Teardown();
}

TEST_F(SessionControllerTest, LeaveAndDissolveDropTheRecordOnlyOnAGoodAnswer)
{
    struct Case
    {
        bool dissolve;
        S32 answer;
        bool kept;
        // Dissolve with its arguments the other way round.
        bool reversed = false;
    };
    const Case cases[] = {
        {false, EResult::Ok, false}, {false, EResult::Failed, true},      {true, EResult::Ok, false},
        {true, -999976, true},       {true, EResult::Failed, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.dissolve ? "dissolve " : "leave ") + std::to_string(c.answer) +
                     (c.reversed ? " reversed" : ""));
        SessionScope scope;
        std::vector<std::string> log;
        SessionLogListener first(log, "first"), second(log, "second");
        scope.controller.AddListener(&first);
        scope.controller.AddListener(&second);
        // The queue of the engine's thread shows whether the request was already posted when the
        // listeners heard of it.
        struct QueueProbe : SessionListener
        {
            void OnSessionRemoved(S32) noexcept override { queued = queue->GetQueuedCount(); }
            DispatcherByThread* queue = nullptr;
            S32 queued = -1;
        } probe;
        probe.queue = scope.engine.core->GetHolder().GetMain().GetEventDispatcher()->GetDispatcher(
            HandlerRefId::ThreadOf(scope.engine.GetRefId()));
        scope.controller.AddListener(&probe);
        scope.engine.answer = [&](Event& request)
        {
            log.push_back(RecordingEngine::ShortName(request));
            return false;
        };
        ResultRelayer relayer(*scope.engine.core);
        const EResult posted = !c.dissolve  ? scope.controller.Leave(relayer, 7)
                               : c.reversed ? scope.controller.Dissolve(7, relayer)
                                            : scope.controller.Dissolve(relayer, 7);
        EXPECT_GE(posted.GetCode(), EResult::Ok);
        scope.engine.Pump();
        // The listeners hear of it first, newest first, even when the engine then refuses.
        const char* request = c.dissolve ? "Dissolve" : "Leave";
        EXPECT_EQ(log, (std::vector<std::string>{"second removed 7", "first removed 7", request}));
        EXPECT_EQ(probe.queued, 0);
        const sonvel::session::inEvent::ReasonRequest* sent =
            c.dissolve ? static_cast<const sonvel::session::inEvent::ReasonRequest*>(
                             scope.engine.Last<sonvel::session::inEvent::Dissolve>())
                       : scope.engine.Last<sonvel::session::inEvent::Leave>();
        ASSERT_NE(sent, nullptr);
        EXPECT_TRUE(sent->reason == request);
        EXPECT_EQ(sent->GetOperationTag(), c.dissolve ? 2u : 1u);
        EXPECT_EQ(sent->GetReplyTo(), relayer.GetRefId());
        EXPECT_EQ(relayer.GetTarget(), &scope.controller);

        scope.Answer<sonvel::session::ResultEvent>(relayer, c.answer, 7, c.dissolve ? 2 : 1, 0);
        EXPECT_EQ(relayer.GetResult().GetCode(), c.answer);
        EXPECT_EQ(scope.controller.FindSession(7) != nullptr, c.kept);
    }
}

TEST_F(SessionControllerTest, GoodAnswersWithOtherTagsKeepTheRecord)
{
    SessionScope scope;
    ResultRelayer relayer(*scope.engine.core);
    relayer.Arm(&scope.controller);
    // A plain answer names no session; a session answer with another tag is not a leave.
    ResultEvent plain(EResult::Ok, MakeCookie(1, 0));
    scope.engine.Deliver(plain, relayer.GetRefId());
    scope.Answer<sonvel::session::ResultEvent>(relayer, EResult::Ok, 7, 1, 5);
    scope.Answer<sonvel::session::ResultEvent>(relayer, EResult::Ok, 7, 3, 0);
    EXPECT_NE(scope.controller.FindSession(7), nullptr);
}

TEST_F(SessionControllerTest, CreateAndJoinResultsKeepOneRecordPerKey)
{
    SessionScope scope;
    std::vector<std::string> log;
    SessionLogListener listener(log, "listener");
    scope.controller.AddListener(&listener);
    ResultRelayer relayer(*scope.engine.core);

    // An empty key takes the engine's new session id; fields are marked only where they change.
    sonvel::SessionDescriptor descriptor;
    descriptor.name.Set("arena");
    descriptor.meshFlag.Set(0);
    descriptor.lanDiscoverable.Set(false);
    descriptor.name.SetTouched(false);
    descriptor.meshFlag.SetTouched(false);
    descriptor.lanDiscoverable.SetTouched(false);
    EXPECT_GE(scope.controller.CreateSession(relayer, descriptor, {}, 4, 3, true, false, 10).GetCode(),
              EResult::Ok);
    scope.engine.Pump();
    auto* create = scope.engine.Last<sonvel::session::inEvent::Create>();
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->descriptor.name.Get() == "arena");
    EXPECT_FALSE(create->descriptor.name.IsTouched());
    ASSERT_EQ(create->descriptor.sessionId.GetCount(), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(create->descriptor.sessionId.GetData()), 9),
              "generated");
    EXPECT_EQ(create->descriptor.meshFlag.Get(), 1u);
    EXPECT_TRUE(create->descriptor.meshFlag.IsTouched());
    EXPECT_TRUE(create->descriptor.lanDiscoverable.Get());
    EXPECT_TRUE(create->descriptor.lanDiscoverable.IsTouched());
    EXPECT_FALSE(create->descriptor.joinable.IsTouched());
    EXPECT_EQ(create->sessionHandlerRefId, scope.controller.GetRefId());
    EXPECT_EQ(create->hostId, 3);

    // The answer's summary gives the key, the host and the mesh flag; its descriptor is copied.
    sonvel::session::resultEvent::Create created(EResult::Ok, 0);
    created.sessionRefId = 10;
    created.info.sessionId = SessionTestKey("game");
    created.info.hostPeerId = 3;
    created.info.descriptorFlag = 1;
    sonvel::SessionDescriptor answered;
    answered.maxHostCandidates.Set(4);
    created.descriptor.Set(answered);
    scope.engine.Deliver(created, relayer.GetRefId());
    ASSERT_NE(scope.controller.FindSession(10), nullptr);
    EXPECT_EQ(scope.controller.FindSession(10)->descriptor.maxHostCandidates.Get(), 4u);
    EXPECT_EQ(scope.controller.FindSession(10)->flags, 1u);

    // A join result for the same key under a new id takes the record over; a result whose code is
    // not exactly 1 goes to the failed operation and files nothing.
    sonvel::session::resultEvent::RequestJoin joined(EResult::Ok, 0);
    joined.sessionRefId = 11;
    joined.info.sessionId = SessionTestKey("game");
    joined.info.hostPeerId = 5;
    scope.engine.Deliver(joined, relayer.GetRefId());
    sonvel::session::resultEvent::RequestJoin async(EResult::OkAsync, 0);
    async.sessionRefId = 12;
    async.info.sessionId = SessionTestKey("other");
    scope.engine.Deliver(async, relayer.GetRefId());

    EXPECT_EQ(scope.controller.FindSession(10), nullptr);
    EXPECT_EQ(scope.controller.FindSession(12), nullptr);
    SessionRecord* record = scope.controller.FindSession(11);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(scope.controller.FindSessionByKey(SessionTestKey("game")), record);
    EXPECT_EQ(record->host, 5);
    EXPECT_TRUE(record->peers.Contains(5));
    EXPECT_EQ(scope.controller.CountSessions(), 2u); // 7 and 11
    EXPECT_EQ(log, (std::vector<std::string>{"listener added 10", "listener added 11"}));
}

// Makes the controller hold a local player with the key and value through the engine's answer.
void SessionAddLocalPlayer(SessionScope& scope, ResultRelayer& relayer, U8 key, U32 value)
{
    DefaultPlayer player;
    player.guid.Set(&key, 1);
    player.value.Set(value);
    EXPECT_GE(scope.controller.AddPlayer(relayer, player).GetCode(), EResult::Ok);
    sonvel::session::resultEvent::AddPlayer added(EResult::Ok, 0);
    added.player.Set(player);
    scope.engine.Deliver(added, relayer.GetRefId());
}

TEST_F(SessionControllerTest, UpdatePlayerChangesOnlyALocalPlayer)
{
    SessionScope scope;
    ResultRelayer relayer(*scope.engine.core);
    SessionAddLocalPlayer(scope, relayer, 1, 5);
    ASSERT_EQ(scope.controller.GetLocalPlayers().Count(), 1u);
    scope.engine.requests.clear();

    DefaultPlayer stranger;
    const U8 otherKey = 2;
    stranger.guid.Set(&otherKey, 1);
    EXPECT_EQ(scope.controller.UpdatePlayer(relayer, stranger).GetCode(), EResult::Failed);
    scope.engine.Pump();
    EXPECT_TRUE(scope.engine.requests.empty());

    DefaultPlayer update;
    const U8 key = 1;
    update.guid.Set(&key, 1);
    update.value.Set(42);
    EXPECT_GE(scope.controller.UpdatePlayer(relayer, update).GetCode(), EResult::Ok);
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.requests, (std::vector<std::string>{"UpdatePlayer 0/0"}));
    auto* local = static_cast<DefaultPlayer*>(*scope.controller.GetLocalPlayers().Begin());
    EXPECT_EQ(local->value.Get(), 42u);
    auto* sent = scope.engine.Last<sonvel::player::inEvent::UpdatePlayer>();
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(sent->data.Get(), nullptr);
    EXPECT_EQ(static_cast<DefaultPlayer*>(sent->data.Get())->value.Get(), 42u);
}

TEST_F(SessionControllerTest, NotificationsForUnknownSessionsDoNothing)
{
    SessionScope scope;
    namespace out = sonvel::session::outEvent;
    out::JoinRequest unknown;
    unknown.sessionRefId = 99;
    out::HostMigrationStart migration;
    migration.sessionRefId = 99;
    EXPECT_EQ(scope.controller.OnEvent(unknown).GetCode(), EResult::Ok);
    EXPECT_EQ(scope.controller.OnEvent(migration).GetCode(), EResult::Ok);
    scope.engine.Pump();
    EXPECT_TRUE(scope.engine.requests.empty());

    // A known session: every joiner is admitted, and host candidacy accepted, without a tag.
    out::JoinRequest known;
    known.sessionRefId = 7;
    migration.sessionRefId = 7;
    scope.controller.OnEvent(known);
    scope.controller.OnEvent(migration);
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.requests,
              (std::vector<std::string>{"AcceptJoinRequest -2/-1", "AcceptHostCandidacy -2/-1"}));

    // The engine reports the session left: the listeners hear of it and the controller leaves it.
    std::vector<std::string> log;
    SessionLogListener listener(log, "listener");
    scope.controller.AddListener(&listener);
    out::Leave left;
    left.sessionRefId = 7;
    left.reason = "Kicked";
    scope.engine.requests.clear();
    scope.controller.OnEvent(left);
    scope.engine.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"listener removed 7"}));
    EXPECT_EQ(scope.engine.requests, (std::vector<std::string>{"Leave 1/0"}));
    EXPECT_TRUE(scope.engine.Last<sonvel::session::inEvent::Leave>()->reason == "Kicked");
}

// Peer notices carry the session's summary: a peer counts for the record whose key the summary
// names (or when it names none), and a FollowHost notice is answered with its follow id, its host
// and its session.
TEST_F(SessionControllerTest, PeerAndFollowNoticesAreReadFromTheirRecords)
{
    SessionScope scope;
    namespace out = sonvel::session::outEvent;
    SessionRecord* record = scope.controller.FindSession(7);
    ASSERT_NE(record, nullptr);
    const struct
    {
        S32 peer;
        const char* key;
        bool counted;
    } connections[] = {{3, "peer", true}, {4, "other", false}, {5, "", true}};
    for (const auto& connection : connections)
    {
        out::PeerConnected connected;
        connected.sessionRefId = 7;
        connected.peerId = connection.peer;
        connected.info.sessionId = SessionTestKey(connection.key);
        scope.controller.OnEvent(connected);
        EXPECT_EQ(record->peers.Contains(connection.peer), connection.counted) << connection.peer;
    }
    out::PeerGone gone;
    gone.sessionRefId = 7;
    gone.peerId = 3;
    gone.info.sessionId = SessionTestKey("other");
    scope.controller.OnEvent(gone);
    EXPECT_TRUE(record->peers.Contains(3));
    gone.info.sessionId = SessionTestKey("peer");
    scope.controller.OnEvent(gone);
    EXPECT_FALSE(record->peers.Contains(3));

    out::FollowHost follow;
    follow.sessionRefId = 7;
    follow.followId = 2;
    const U8 guid = 0x0A;
    follow.hostPeerDescriptor.peerGuid.Set(&guid, 1);
    scope.controller.OnEvent(follow);
    scope.engine.Pump();
    const auto* answer = scope.engine.Last<sonvel::player::inEvent::AcceptFollowHost>();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->followId, 2);
    EXPECT_EQ(answer->sessionHandlerRefId, -1);
    EXPECT_TRUE(answer->hostPeerDescriptor.IsSamePeer(follow.hostPeerDescriptor));
}

TEST_F(SessionControllerTest, LanVariantFindsSessionsAndRestartsOnANewHost)
{
    RecordingEngine engine;
    engine.sessionRefId = 7;
    LanSessionController controller;
    controller.Init(engine.core, nullptr, nullptr, nullptr);
    sonvel::engine::SEngineParamStartUp parameters;
    parameters.keyLength = 4;
    std::memcpy(parameters.key, "peer", 4);
    ASSERT_EQ(controller.Startup(&parameters).GetCode(), EResult::Ok);
    ResultRelayer relayer(*engine.core);
    ASSERT_TRUE(controller.AddPendingRequest(SessionTestKey("game"), 1));
    EXPECT_EQ(controller.DiscoverSessions(relayer).GetCode(), EResult::Ok);
    EXPECT_EQ(controller.GetPendingRequests().Count(), 0u);

    namespace out = sonvel::session::outEvent;
    out::HostElected elected;
    elected.sessionRefId = 7;
    elected.hostPeerId = 4;
    elected.previousHostPeerId = 0;
    controller.OnEvent(elected);
    // Descriptor updates find the session by the key of the descriptor's session.
    sonvel::SessionDescriptor descriptor;
    descriptor.maxHostCandidates.Set(6);
    descriptor.sessionId.Set(reinterpret_cast<const U8*>("peer"), 4);
    out::SessionDescriptorUpdate update;
    update.sessionRefId = 99;
    update.data.Set(descriptor);
    controller.OnEvent(update);
    // The migration's end names the new host and keeps its descriptor.
    out::HostMigrationEnd ended;
    ended.sessionRefId = 7;
    ended.hostPeerId = 4;
    ended.previousHostPeerId = 0;
    const U8 hostGuid = 0x4B;
    ended.hostPeerDescriptor.peerGuid.Set(&hostGuid, 1);
    controller.OnEvent(ended);
    EXPECT_EQ(controller.FindSession(7)->host, 4);
    const DataContainer* kept = controller.FindSession(7)->attachment.Get();
    ASSERT_TRUE(kept && IsA<sonvel::PeerDescriptor>(*kept));
    ASSERT_EQ(static_cast<const sonvel::PeerDescriptor*>(kept)->peerGuid.GetCount(), 1u);
    EXPECT_EQ(static_cast<const sonvel::PeerDescriptor*>(kept)->peerGuid.GetData()[0], 0x4B);
    engine.Pump();
    EXPECT_EQ(engine.requests, (std::vector<std::string>{"SetSessionHandler -2/-1",
                                                         "SetDiscoveryHandler -2/-1", "DiscoverSession 0/0",
                                                         "HostElectAcknowledge -2/-1", "Restart -2/-1"}));
    // The new host keeps the session's descriptor as it is.
    EXPECT_EQ(engine.Last<sonvel::session::inEvent::HostElectAcknowledge>()->descriptor.Get(), nullptr);
    EXPECT_EQ(controller.FindSession(7)->descriptor.maxHostCandidates.Get(), 6u);
    controller.Teardown();
}

TEST_F(SessionControllerTest, PlayersAndTicketsFollowTheNotifications)
{
    SessionScope scope;
    namespace out = sonvel::session::outEvent;
    DefaultPlayer player;
    const U8 key = 4;
    player.guid.Set(&key, 1);
    player.name.Set("Ada");
    out::PlayerJoined joined;
    joined.sessionRefId = 7;
    joined.data.Set(player);
    scope.controller.OnEvent(joined);
    SessionRecord* record = scope.controller.FindSession(7);
    ASSERT_EQ(record->players.Count(), 1u);
    EXPECT_TRUE(static_cast<DefaultPlayer*>(*record->players.Begin())->name.Get() == "Ada");
    Vorn::Vector<U8> id;
    id.PushBack(4);
    EXPECT_EQ(scope.controller.FindPlayerSession(id), record);

    player.name.Set("Bea");
    out::PlayerUpdate update;
    update.sessionRefId = 7;
    update.data.Set(player);
    scope.controller.OnEvent(update);
    EXPECT_TRUE(static_cast<DefaultPlayer*>(*record->players.Begin())->name.Get() == "Bea");

    out::PlayerLeft left;
    left.sessionRefId = 7;
    left.playerId = id;
    scope.controller.OnEvent(left);
    EXPECT_EQ(record->players.Count(), 0u);

    // A ticket ends the request waiting on its key and is kept until it is answered.
    ASSERT_TRUE(scope.controller.AddPendingRequest(SessionTestKey("game"), 3));
    out::TicketReceived ticket;
    ticket.ticket.sessionId.Set(reinterpret_cast<const U8*>("game"), 4);
    ticket.ticket.firstId.Set(12);
    scope.controller.OnEvent(ticket);
    ASSERT_EQ(scope.controller.GetTickets().Count(), 1u);
    const DataContainer* held = scope.controller.GetTickets().Begin()->second;
    ASSERT_TRUE(held && IsA<sonvel::SessionTicket>(*held));
    EXPECT_EQ(static_cast<const sonvel::SessionTicket*>(held)->firstId.Get(), 12u);
    EXPECT_EQ(scope.controller.FindPendingRequest(3), nullptr);
    EXPECT_EQ(scope.controller.GetTickets().Count(), 1u);
    ResultRelayer relayer(*scope.engine.core);
    EXPECT_GE(scope.controller.AcceptTicket(relayer, SessionTestKey("game")).GetCode(), EResult::Ok);
    EXPECT_EQ(scope.controller.GetTickets().Count(), 0u);
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.requests, (std::vector<std::string>{"AcceptTicket 0/0"}));
    // The answer carries the ticket that was kept; a key with none kept gives a ticket of that id.
    const auto* accepted = scope.engine.Last<sonvel::player::inEvent::AcceptTicket>();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->sessionRefId, -1);
    EXPECT_EQ(accepted->ticket.firstId.Get(), 12u);
    EXPECT_TRUE(sonvel::session::KeyOf(accepted->ticket.sessionId) == SessionTestKey("game"));
    EXPECT_GE(scope.controller.RefuseTicket(relayer, SessionTestKey("none")).GetCode(), EResult::Ok);
    scope.engine.Pump();
    const auto* refused = scope.engine.Last<sonvel::player::inEvent::RefuseTicket>();
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(sonvel::session::KeyOf(refused->ticket.sessionId) == SessionTestKey("none"));
    EXPECT_EQ(refused->ticket.firstId.Get(), 0xFFFFFFFFu);
}
} // namespace
} // namespace nimbral
