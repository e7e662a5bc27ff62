#include "avuservices/services/eventClient.hpp"

#include "avuservices/core/avuservices.hpp"
#include "avuservices/core/facade.hpp"
#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/testSupport/servicesFake.hpp"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace avuservices
{
namespace
{

using testing::FakeReply;
using testing::FakeRequest;
using testing::ServicesFake;
using testing::text;

const char kEventsPath[] = "/v2/events";

std::string configsPath()
{
    return std::string("/v2/spaces/") + testing::ServicesFakeTest::kSpaceId + "/configs/events";
}

std::string eventsConfig(const std::string& period, const std::string& tags)
{
    return R"({"config":{"sendPeriodSeconds":)" + period + R"(,"tags":[)" + tags + "]}}";
}

// One posted body, read with cJSON (not the library's reader).
struct PostedBatch
{
    explicit PostedBatch(const std::string& body) : root(cJSON_Parse(body.c_str())) {}
    ~PostedBatch() { cJSON_Delete(root); }
    PostedBatch(const PostedBatch&) = delete;
    PostedBatch& operator=(const PostedBatch&) = delete;

    const cJSON* info() const { return cJSON_GetObjectItemCaseSensitive(root, "info"); }
    // The member names of "info", in order.
    std::vector<std::string> infoNames() const
    {
        std::vector<std::string> names;
        const cJSON* member = nullptr;
        cJSON_ArrayForEach(member, info()) names.emplace_back(member->string);
        return names;
    }
    std::string infoText(const char* name) const
    {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(info(), name);
        return cJSON_IsString(item) ? item->valuestring : std::string("<absent>");
    }
    // "type:seqId" of each event, in order.
    std::vector<std::string> events() const
    {
        std::vector<std::string> found;
        const cJSON* event = nullptr;
        cJSON_ArrayForEach(event, cJSON_GetObjectItemCaseSensitive(root, "events"))
        {
            const cJSON* type = cJSON_GetObjectItemCaseSensitive(event, "type");
            const cJSON* seqId = cJSON_GetObjectItemCaseSensitive(event, "seqId");
            found.push_back(
                std::string(cJSON_IsString(type) ? type->valuestring : "?") + ":" +
                std::to_string(cJSON_IsNumber(seqId) ? static_cast<int64_t>(seqId->valuedouble) : -1));
        }
        return found;
    }
    const cJSON* event(int index) const
    {
        return cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(root, "events"), index);
    }

    cJSON* root;
};

std::vector<std::string> typesAndIds(const EventList& events)
{
    std::vector<std::string> found;
    for (const EventInfoContainer& container : events)
        found.push_back(text(container.event->getEventName()) + ":" + std::to_string(container.event->seqId));
    return found;
}

// The library's jobs run on the test's thread against a steady clock the test moves; the
// configuration (every switch on) and a session are stored directly.
class EventService : public testing::ServicesFakeTest
{
protected:
    EventService() : ServicesFakeTest(true) {}

    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        if (IsSkipped())
            return;
        const uint64_t timeoutMs = 24ull * 60 * 60 * 1000;
        InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine()->setOption(
            HTTPEngineConfiguration::Timeout, &timeoutMs);
        ConfigInfo configuration;
        ASSERT_TRUE(
            configuration.parseJson(JsonReader(String(configurationAnswer(allSwitches({}, true)).c_str()))));
        m_facade->getConfigurationClient()->setConfigInfo(configuration);
        m_facade->getConfigurationClient()->updateFeatureSwitches();
        signIn();
        // The game polls before the set-up, so that it sees every notification.
        EXPECT_EQ(events().popNotification().type, EventNotification::None);
    }

    EventClient& events() { return *m_facade->getEventClient(); }
    EventQueueManager& queue(uint32_t id) { return *events().getInternal().getEventQueue(id); }
    EventManager& manager() { return *InstancesManager::getInstancePointer()->getEventManager(); }

    void signIn()
    {
        auto* session = AVU_NEW SessionInfo(PlayerCredentials(ticket().c_str(), PlayerCredentials::OrviaPC));
        session->sessionId = kSessionId;
        session->ticket = ticket().c_str();
        session->profileId = kProfileId;
        session->userId = kUserId;
        session->spaceId = kSpaceId;
        session->localExpiryMs = ClockSteady::getTimeMs() + 24ull * 60 * 60 * 1000;
        authentication().setSessionInfo(session);
    }
    static std::string ticket() { return secret("event-ticket"); }

    // Runs the post-login set-up against the given events configuration; its result.
    AsyncResult<void> runSetUp(const std::string& configuration)
    {
        ServicesFake::get().setReply("GET", configsPath(), {200, configuration});
        JsonWriter data;
        data["TTPA"] = 5;
        events().processPostLoginSetup(data);
        AsyncResult<void> result = events().getPostLoginResult();
        EXPECT_TRUE(pumpUntil([&] { return result.isFinal(); }));
        return result;
    }

    template <class T>
    AsyncResult<T> pumped(AsyncResult<T> result, uint64_t stepMs = 5)
    {
        EXPECT_TRUE(pumpUntil([&] { return result.isFinal(); }, stepMs));
        return result;
    }

    std::vector<int32_t> notifications()
    {
        std::vector<int32_t> seen;
        for (EventNotification next = events().popNotification(); next.type != EventNotification::None;
             next = events().popNotification())
            seen.push_back(next.type * 10000 + next.value);
        return seen;
    }

    std::vector<FakeRequest> posts() { return ServicesFake::get().records("POST", kEventsPath); }
};

TEST_F(EventService, TheSetUpQueuesTheMandatoryRecordsAndSendsThemEachPeriod)
{
    // The first client of the library instance made the game start, then its player start.
    EXPECT_EQ(typesAndIds(events().getInternal().getPreQueue()),
              (std::vector<std::string>{"game.start:0", "player.start:1"}));
    EXPECT_EQ(events().pushEvent(EventInfoCustom("Score")), 0);

    ServicesFake::get().setReply(
        "GET", std::string("/v1/populations?spaceIds=") + kSpaceId,
        {200, std::string(R"({"populations":[{"name":"hard","obj":{},"subject":"mode",)") + R"("spaceId":")" +
                  kSpaceId + R"("}]})"});
    const AsyncResult<void> setUp = runSetUp(eventsConfig("1", R"("custom.score","player.stat.kills")"));
    ASSERT_TRUE(setUp.hasSucceeded()) << text(setUp.getError().message);
    const std::vector<FakeRequest> fetched = ServicesFake::get().records("GET", configsPath());
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].header("Authorization"), "Avu_v1 t=" + ticket());
    EXPECT_EQ(text(manager().getGameSessionId()), kSessionId);
    EXPECT_EQ(notifications(), std::vector<int32_t>{30000});
    // The pre-queue went behind what was pushed before the set-up.
    EXPECT_TRUE(events().getInternal().getPreQueue().empty());
    EXPECT_EQ(typesAndIds(queue(0).getWaiting()),
              (std::vector<std::string>{"custom.Score:2", "game.start:0", "player.start:1"}));

    // A tag the configuration lacks is dropped with 0.
    EXPECT_EQ(events().pushEvent(EventInfoPlayerStat("deaths", 1)), 0);
    EXPECT_TRUE(m_library->lines().contains("Event is not pushed: Tag is switched off: player.stat.deaths"));
    EXPECT_EQ(events().pushEvent(EventInfoPlayerStat("kills", 3)), 0);
    EXPECT_EQ(queue(0).getWaiting().size(), 4u);

    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    ASSERT_TRUE(pumpUntil(
        [&] { return !posts().empty() && queue(0).getWaiting().empty() && !queue(0).isSending(); }));
    const std::vector<FakeRequest> sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), "Avu_v1 t=" + ticket());
    const PostedBatch batch(sent[0].body);
    EXPECT_EQ(batch.infoNames(), (std::vector<std::string>{"userId", "spaceId", "gameSessionId",
                                                           "playerSessionId", "queueName"}));
    EXPECT_EQ(batch.infoText("userId"), kUserId);
    EXPECT_EQ(batch.infoText("spaceId"), kSpaceId);
    EXPECT_EQ(batch.infoText("gameSessionId"), kSessionId);
    EXPECT_EQ(batch.infoText("playerSessionId"), kSessionId);
    EXPECT_EQ(batch.infoText("queueName"), "A");
    // The custom record is written in the configured spelling.
    EXPECT_EQ(batch.events(), (std::vector<std::string>{"custom.score:2", "game.start:0", "player.start:1",
                                                        "player.stat.kills:3"}));
    // The player start carries the login's data.
    char* obj = cJSON_PrintUnformatted(cJSON_GetObjectItemCaseSensitive(batch.event(2), "obj"));
    EXPECT_STREQ(obj, R"({"TTPA":5})");
    cJSON_free(obj);
    // ... and the player's populations.
    char* typeData = cJSON_PrintUnformatted(cJSON_GetObjectItemCaseSensitive(batch.event(2), "typeData"));
    EXPECT_STREQ(typeData, R"({"abtesting":{"mode.hard":{}}})");
    cJSON_free(typeData);
    EXPECT_EQ(notifications(), std::vector<int32_t>{10000});

    // A second set-up reuses the configuration.
    ASSERT_TRUE(runSetUp("not asked").hasSucceeded());
    EXPECT_EQ(ServicesFake::get().records("GET", configsPath()).size(), 1u);
    EXPECT_TRUE(m_library->lines().contains("Event configuration already fetched."));
}

TEST_F(EventService, AFailedConfigurationLeavesTheRecordsWaiting)
{
    // A document without "config" does not read.
    ServicesFake::get().setReply("GET", configsPath(), {200, "{}"});
    JsonWriter data;
    events().processPostLoginSetup(data);
    const AsyncResult<void> setUp = pumped(events().getPostLoginResult());
    EXPECT_EQ(setUp.getError().code, 2820);
    EXPECT_EQ(notifications(), std::vector<int32_t>{40000 + 2818});
    EXPECT_EQ(events().getInternal().getPreQueue().size(), 2u);
    // Without a configuration a send refuses and the logout sends nothing.
    EXPECT_EQ(pumped(queue(0).forceSendEvents()).getError().code, 2820);
    events().sendEventsOnLogout();
    EXPECT_TRUE(events().isIdle());
    EXPECT_TRUE(posts().empty());
}

TEST_F(EventService, AFailedBatchGoesBackAheadOfLaterPushesAndOutNextInOrder)
{
    ASSERT_TRUE(runSetUp(eventsConfig("-1", R"("custom.a","custom.b","custom.c")")).hasSucceeded());
    EXPECT_TRUE(queue(0).isManual());
    notifications();
    struct Case
    {
        FakeReply reply;
        int32_t code;
    };
    const Case cases[] = {
        {{400, errorAnswer(6001, 400)}, 2819},
        {{500, errorAnswer(9000, 500)}, 101},
        {{400, errorAnswer(4242, 400)}, 2816},
        {{200, "", "drop"}, -2},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().reset();
        // The batch as it stands: the mandatory records and what earlier cases pushed.
        const std::vector<std::string> before = typesAndIds(queue(0).getWaiting());
        ServicesFake::get().setReply("POST", kEventsPath, {c.reply.status, c.reply.body, c.reply.fault, 100});
        AsyncResult<void> send = queue(0).forceSendEvents();
        ASSERT_TRUE(pumpUntil([&] { return queue(0).isSending(); }));
        EXPECT_EQ(events().pushEvent(EventInfoCustom("b")), 0);
        pumped(send);
        if (c.code != -2)
        {
            EXPECT_EQ(send.getError().code, c.code) << text(send.getError().message);
        }
        EXPECT_TRUE(send.hasFailed());
        const std::vector<int32_t> seen = notifications();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0] / 10000, 2);
        EXPECT_FALSE(events().getInternal().getFacadeEvents().isOnline());
        std::vector<std::string> expected = before;
        expected.push_back("custom.b:" + std::to_string(queue(0).getWaiting().back().event->seqId));
        EXPECT_EQ(typesAndIds(queue(0).getWaiting()), expected);
        EXPECT_EQ(PostedBatch(posts().at(0).body).events(), before);
    }
    // The next send carries everything in that order with the same numbers.
    const std::vector<std::string> all = typesAndIds(queue(0).getWaiting());
    ServicesFake::get().reset();
    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    EXPECT_TRUE(pumped(queue(0).forceSendEvents()).hasSucceeded());
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(PostedBatch(posts()[0].body).events(), all);
    EXPECT_TRUE(queue(0).getWaiting().empty());
    EXPECT_TRUE(events().getInternal().getFacadeEvents().isOnline());
}

TEST_F(EventService, ASendCancelledWhileItWaitsLeavesTheRunningBatchAlone)
{
    ASSERT_TRUE(runSetUp(eventsConfig("-1", "")).hasSucceeded());
    notifications();
    ServicesFake::get().setReply("POST", kEventsPath, {200, "", "", 300});
    AsyncResult<void> running = queue(0).forceSendEvents();
    ASSERT_TRUE(pumpUntil([&] { return queue(0).isSending(); }));
    AsyncResult<void> waiting = queue(0).forceSendEvents();
    ASSERT_TRUE(
        pumpUntil([&] { return m_library->lines().contains("A send operation is already processing."); }));
    waiting.cancel();
    EXPECT_TRUE(queue(0).isSending());
    EXPECT_EQ(queue(0).getInFlight().size(), 2u);
    EXPECT_TRUE(pumped(running).hasSucceeded());
    EXPECT_EQ(notifications(), std::vector<int32_t>{10000});
    EXPECT_TRUE(queue(0).getWaiting().empty());
    EXPECT_EQ(posts().size(), 1u);
}

TEST_F(EventService, PushAnswersAndContexts)
{
    EXPECT_EQ(events().pushEvent(EventInfoContextStart("level", "forest", 0)), 0);
    EXPECT_EQ(events().pushEvent(EventInfoContextStart("level", "desert", 0)), 6);
    EXPECT_EQ(events().pushEvent(EventInfoContextStop("mode", "siege", 0, 0)), 7);
    EXPECT_EQ(events().pushEvent(EventInfoCustom("during")), 0);
    EXPECT_EQ(events().pushEvent(EventInfoContextStop("level", "forest", 0, 0)), 0);
    EXPECT_EQ(events().pushEvent(EventInfoCustom("after")), 0);
    const EventList waiting = queue(0).getWaiting();
    ASSERT_EQ(waiting.size(), 4u);
    std::vector<std::vector<int>> contexts;
    for (const EventInfoContainer& record : waiting)
        contexts.emplace_back(record.event->contexts.begin(), record.event->contexts.end());
    // The start carries its own new context, the stop no longer the one it closed.
    EXPECT_EQ(contexts, (std::vector<std::vector<int>>{{0}, {0}, {}, {}}));

    // 500 waiting records fill the queue; a pop of all queues empties it.
    for (int n = 4; n < 500; ++n)
        ASSERT_EQ(events().pushEvent(EventInfoCustom("filler")), 0);
    EXPECT_EQ(events().pushEvent(EventInfoCustom("more")), 4);
    EXPECT_TRUE(m_library->lines().contains("Event queue max size reached."));
    const AsyncResult<PoppedEvents> popped = pumped(events().popEvents());
    ASSERT_TRUE(popped.hasSucceeded());
    EXPECT_EQ(popped.getResult().events.size(), 500u);
    EXPECT_EQ(text(popped.getResult().playerSessionId), kSessionId);
    // No game session yet: the library's start time stands for it.
    EXPECT_EQ(popped.getResult().gameSessionId, manager().getStartTimeText());
    EXPECT_TRUE(popped.getResult().areEventsOnline);
    EXPECT_EQ(events().pushEvent(EventInfoCustom("more")), 0);
}

TEST_F(EventService, PoppedSendsWaitForTheConfigurationAndNameTheirSession)
{
    PoppedEvents earlier;
    earlier.gameSessionId = manager().getStartTimeText();
    earlier.events.push_back(EventInfoContainer{SmartPointer<EventInfoBase>(AVU_NEW EventInfoCustom("a"))});
    // 10 ms, then 25 checks 200 ms apart.
    const uint64_t start = ClockSteady::getTimeMs();
    const AsyncResult<void> unconfigured = pumped(events().sendPoppedEvents(earlier), 10);
    EXPECT_EQ(unconfigured.getError().code, 2820);
    EXPECT_GE(ClockSteady::getTimeMs() - start, 5010u);
    EXPECT_LT(ClockSteady::getTimeMs() - start, 5300u);
    EXPECT_TRUE(posts().empty());

    ASSERT_TRUE(runSetUp(eventsConfig("-1", R"("custom.a")")).hasSucceeded());
    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    struct Case
    {
        std::string gameSessionId;
        std::string sentGameSession;
        bool online;
    };
    const Case cases[] = {
        {text(manager().getStartTimeText()), kSessionId, true},
        {"11111111-2222-3333-4444-555555555555", "11111111-2222-3333-4444-555555555555", false},
        {"1718000000", std::string(kSessionId) + ".1718000000", false},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().reset();
        ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
        PoppedEvents popped = earlier;
        popped.gameSessionId = c.gameSessionId.c_str();
        popped.playerSessionId = "player";
        popped.events.push_back(
            EventInfoContainer{SmartPointer<EventInfoBase>(AVU_NEW EventInfoCustom("refused"))});
        ASSERT_TRUE(pumped(events().sendPoppedEvents(popped)).hasSucceeded());
        ASSERT_EQ(posts().size(), 1u);
        const PostedBatch batch(posts()[0].body);
        EXPECT_EQ(batch.infoText("gameSessionId"), c.sentGameSession);
        EXPECT_EQ(batch.infoText("playerSessionId"), c.online ? kSessionId : "player");
        EXPECT_EQ(batch.infoText("queueName"), "<absent>");
        EXPECT_EQ(cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(batch.info(), "offline")), !c.online);
        EXPECT_EQ(batch.events().size(), 1u) << "the refused tag is filtered";
    }
}

TEST_F(EventService, LogoutSendsEveryQueueThenStopsThePeriodicSends)
{
    ASSERT_TRUE(runSetUp(eventsConfig("1", R"("custom.a")")).hasSucceeded());
    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    ServicesFake::get().setReply("DELETE", kSessionsPath, {200, ""});
    EXPECT_EQ(events().pushEvent(EventInfoCustom("a")), 0);
    const AsyncResult<int32_t> logout = pumped(m_facade->logout());
    ASSERT_TRUE(logout.hasSucceeded()) << text(logout.getError().message);
    ASSERT_EQ(posts().size(), 1u) << "B and C are empty";
    EXPECT_EQ(PostedBatch(posts()[0].body).infoText("queueName"), "A");
    for (uint32_t id = 1; id < 3; ++id)
        EXPECT_NE(events().getInternal().findEventQueue(id), nullptr);
    EXPECT_FALSE(events().getInternal().isPlayerStartCreated());
    // Without a session a forced send refuses at once and the client counts as offline.
    const AsyncResult<void> offline = events().getInternal().forceSendEvents(2);
    EXPECT_EQ(offline.getError().code, 258);
    EXPECT_FALSE(events().getInternal().getFacadeEvents().isOnline());

    // No periodic send after the logout.
    ServicesFake::get().reset();
    const uint64_t until = ClockSteady::getTimeMs() + 3000;
    pumpUntil([&] { return ClockSteady::getTimeMs() > until; }, 20);
    EXPECT_TRUE(posts().empty());

    // The next login queues a new player start and starts sending again.
    signIn();
    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    ASSERT_TRUE(runSetUp("not asked").hasSucceeded());
    EXPECT_EQ(typesAndIds(queue(0).getWaiting()).size(), 1u);
    EXPECT_EQ(text(queue(0).getWaiting().front().event->getEventName()), "player.start");
    ASSERT_TRUE(pumpUntil([&] { return !posts().empty(); }, 20));
}

// A logout that comes while the post-login set-up has not yet fetched the events configuration:
// the events pushed meanwhile are held, the configuration's answer decides which of them the
// logout sends before its own request, and the session lasts until then. The set-up's answer is
// held back by the test itself: the library's jobs run only when the test pumps them, after the
// push and the logout.
struct HeldAtLogout
{
    const char* what;
    FakeReply configuration;
    // The types of the events the logout sends, in order; none when nothing is sent.
    std::vector<std::string> sent;
};

void PrintTo(const HeldAtLogout& c, std::ostream* out)
{
    *out << c.what;
}

class EventServiceHeldAtLogout : public EventService, public ::testing::WithParamInterface<HeldAtLogout>
{
};

TEST_P(EventServiceHeldAtLogout, EventsPushedBeforeTheConfigurationAreSentAsItSays)
{
    const HeldAtLogout& c = GetParam();
    ServicesFake::get().setReply("GET", std::string("/v1/populations?spaceIds=") + kSpaceId,
                                 {200, R"({"populations":[]})"});
    ServicesFake::get().setReply("GET", configsPath(), c.configuration);
    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    ServicesFake::get().setReply("DELETE", kSessionsPath, {200, ""});
    JsonWriter data;
    events().processPostLoginSetup(data);
    EXPECT_EQ(events().pushEvent(EventInfoCustom("gameresult")), 0);
    EXPECT_EQ(manager().getEventsConfig(), nullptr);
    ASSERT_TRUE(events().getPostLoginResult().isProcessing());
    const AsyncResult<int32_t> logout = m_facade->logout();
    // The session lasts while the logout waits; a second logout meanwhile is the same one.
    EXPECT_TRUE(authentication().hasValidSessionInfo());
    AsyncResult<int32_t> again = m_facade->logout();
    EXPECT_TRUE(again.isProcessing());

    const uint64_t start = ClockSteady::getTimeMs();
    ASSERT_TRUE(pumped(logout, 10).hasSucceeded()) << text(logout.getError().message);
    EXPECT_TRUE(pumped(again).hasSucceeded());
    EXPECT_FALSE(authentication().hasValidSessionInfo());
    std::vector<std::string> sent;
    for (const FakeRequest& post : posts())
        for (const std::string& event : PostedBatch(post.body).events())
            sent.push_back(event.substr(0, event.find(':')));
    EXPECT_EQ(sent, c.sent);
    // The configuration, the events and the one DELETE last.
    const std::vector<FakeRequest> all = ServicesFake::get().records();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().method + " " + all.back().path, std::string("DELETE ") + kSessionsPath);
    EXPECT_EQ(ServicesFake::get().records("DELETE", kSessionsPath).size(), 1u);
    EXPECT_EQ(ServicesFake::get().records("GET", configsPath()).size(), 1u);
    const bool ranOut = c.configuration.fault == "stall";
    EXPECT_EQ(m_library->lines().contains("The post-login set-up did not end within 5000 ms"), ranOut);
    if (ranOut)
        EXPECT_GE(ClockSteady::getTimeMs() - start, 5000u);
    else
        EXPECT_LT(ClockSteady::getTimeMs() - start, 5000u);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, EventServiceHeldAtLogout,
    ::testing::Values(
        HeldAtLogout{"allowed",
                     {200, eventsConfig("1", R"("custom.gameresult")")},
                     {"custom.gameresult", "game.start", "player.start"}},
        // The mandatory records pass whatever the tags.
        HeldAtLogout{
            "switched off", {200, eventsConfig("1", R"("custom.other")")}, {"game.start", "player.start"}},
        HeldAtLogout{"stalled", {200, eventsConfig("1", R"("custom.gameresult")"), "stall", 0, 600}, {}}),
    [](const ::testing::TestParamInfo<HeldAtLogout>& info)
    {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Population jobs of the process take one turn. However the set-up's populations request ends (an
// answer, an error status, an answer that does not read, or a logout while it stalls), the turn comes free:
// the next login's set-up asks for its own populations and the events configuration, and ends. The library's
// jobs run only when the test pumps them.
struct PopulationsEnd
{
    const char* what;
    FakeReply populations;
    // The logout comes while the request is still unanswered.
    bool logoutWhileAsked = false;
};

void PrintTo(const PopulationsEnd& c, std::ostream* out)
{
    *out << c.what;
}

class EventServicePopulationsTurn : public EventService, public ::testing::WithParamInterface<PopulationsEnd>
{
};

TEST_P(EventServicePopulationsTurn, TheNextLoginsSetUpGetsItsTurn)
{
    const PopulationsEnd& c = GetParam();
    const std::string populationsPath = std::string("/v1/populations?spaceIds=") + kSpaceId;
    ServicesFake::get().setReply("GET", populationsPath, c.populations);
    ServicesFake::get().setReply("GET", configsPath(), {200, eventsConfig("1", R"("custom.gameresult")")});
    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    ServicesFake::get().setReply("DELETE", kSessionsPath, {200, ""});
    JsonWriter data;
    events().processPostLoginSetup(data);
    const AsyncResult<void> first = events().getPostLoginResult();
    ASSERT_TRUE(pumpUntil([&] { return !ServicesFake::get().records("GET", populationsPath).empty(); }));
    if (!c.logoutWhileAsked)
    {
        EXPECT_TRUE(pumped(first, 10).isFinal());
    }
    EXPECT_TRUE(pumped(m_facade->logout(), 10).hasSucceeded());
    EXPECT_TRUE(first.isFinal());
    EXPECT_EQ(m_library->lines().contains("The post-login set-up did not end within 5000 ms"),
              c.logoutWhileAsked);

    ServicesFake::get().setReply("GET", populationsPath, {200, R"({"populations":[]})"});
    signIn();
    events().processPostLoginSetup(data);
    const AsyncResult<void> second = pumped(events().getPostLoginResult(), 10);
    EXPECT_TRUE(second.hasSucceeded()) << text(second.getError().message);
    EXPECT_EQ(ServicesFake::get().records("GET", populationsPath).size(), 2u);
    EXPECT_EQ(ServicesFake::get().records("GET", configsPath()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EventServicePopulationsTurn,
    ::testing::Values(PopulationsEnd{"answered", {200, R"({"populations":[]})"}},
                      PopulationsEnd{"error status", {500, R"({"errorCode":1,"message":"down"})"}},
                      PopulationsEnd{"no JSON object", {200, "[]"}},
                      PopulationsEnd{
                          "logout while it stalls", {200, R"({"populations":[]})", "stall", 0, 600}, true}),
    [](const ::testing::TestParamInfo<PopulationsEnd>& info)
    {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Every request slot of the facade's HTTP client is taken (as by the game's own reads right after
// a login) while the post-login set-up asks for its populations and the events configuration. The
// set-up waits for a slot rather than being refused at once: a refused configuration left the
// session without one, so that neither the periodic sends nor the logout sent the match's events.
// Once a slot comes free the set-up ends and the logout sends what was pushed; while none does,
// each of its two requests gives up after 30 s of the injected clock and the set-up fails as
// before. The library's jobs run only when the test pumps them.
struct BusySlots
{
    const char* what;
    // The test frees the slots once the set-up waits for one.
    bool freed;
};

void PrintTo(const BusySlots& c, std::ostream* out)
{
    *out << c.what;
}

class EventServiceBusySlots : public EventService, public ::testing::WithParamInterface<BusySlots>
{
};

TEST_P(EventServiceBusySlots, TheSetUpWaitsForAFreeRequestSlot)
{
    const BusySlots& c = GetParam();
    const std::string populationsPath = std::string("/v1/populations?spaceIds=") + kSpaceId;
    ServicesFake::get().setReply("GET", populationsPath, {200, R"({"populations":[]})"});
    ServicesFake::get().setReply("GET", configsPath(), {200, eventsConfig("1", R"("custom.gameresult")")});
    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    ServicesFake::get().setReply("DELETE", kSessionsPath, {200, ""});
    ServicesFake::get().setReply("GET", "/v1/held", FakeReply(200, "{}", "stall", 0, 600));
    HttpClientImpl& client = *m_facade->getHttpClient()->getImplementation();
    const String heldUrl(("https://" + ServicesFake::get().host() + "/v1/held").c_str());
    std::vector<AsyncResult<HttpResponse>> held;
    for (uint16_t i = 0; i < HttpClientImpl::kMaxParallelRequests; ++i)
        held.push_back(client.sendRequest(HttpGet(URLInfo(heldUrl))));
    for (const AsyncResult<HttpResponse>& call : held)
        ASSERT_TRUE(call.isProcessing());

    JsonWriter data;
    events().processPostLoginSetup(data);
    EXPECT_EQ(events().pushEvent(EventInfoCustom("gameresult")), 0);
    const AsyncResult<void> setUp = events().getPostLoginResult();
    const uint64_t start = ClockSteady::getTimeMs();
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            return setUp.isFinal() ||
                   m_library->lines().contains("Every request slot of the HTTP client is taken");
        }));
    ASSERT_TRUE(setUp.isProcessing()) << text(setUp.getError().message);
    if (c.freed)
    {
        held.front().cancel();
        ASSERT_TRUE(pumped(setUp, 10).hasSucceeded()) << text(setUp.getError().message);
        EXPECT_EQ(ServicesFake::get().records("GET", populationsPath).size(), 1u);
        EXPECT_EQ(ServicesFake::get().records("GET", configsPath()).size(), 1u);
        const AsyncResult<int32_t> logout = pumped(m_facade->logout(), 10);
        ASSERT_TRUE(logout.hasSucceeded()) << text(logout.getError().message);
        std::vector<std::string> sent;
        for (const FakeRequest& post : posts())
            for (const std::string& event : PostedBatch(post.body).events())
                sent.push_back(event.substr(0, event.find(':')));
        EXPECT_EQ(sent, (std::vector<std::string>{"custom.gameresult", "game.start", "player.start"}));
        const std::vector<FakeRequest> all = ServicesFake::get().records();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().method + " " + all.back().path, std::string("DELETE ") + kSessionsPath);
    }
    else
    {
        EXPECT_EQ(pumped(setUp, 100).getError().code, 2820);
        // The populations request waited its 30 s, then the configuration's its own.
        EXPECT_GE(ClockSteady::getTimeMs() - start, 2 * JobSequenceBase::kSlotWaitMs);
        EXPECT_TRUE(ServicesFake::get().records("GET", populationsPath).empty());
        EXPECT_TRUE(ServicesFake::get().records("GET", configsPath()).empty());
    }
    for (AsyncResult<HttpResponse>& call : held)
        if (call.isProcessing())
            call.cancel();
}

INSTANTIATE_TEST_SUITE_P(Slots, EventServiceBusySlots,
                         ::testing::Values(BusySlots{"freed", true}, BusySlots{"never freed", false}),
                         [](const ::testing::TestParamInfo<BusySlots>& info)
                         {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Pushes on two threads while the queue sends every period and the test thread pops: every
// record leaves exactly once.
TEST_F(EventService, PushesFromTwoThreadsDuringSendsAndPops)
{
    ASSERT_TRUE(runSetUp(eventsConfig("1", R"("custom.tick")")).hasSucceeded());
    ServicesFake::get().setReply("POST", kEventsPath, {200, ""});
    std::atomic<int> accepted{0};
    std::atomic<int> finished{0};
    std::thread pushers[2];
    for (std::thread& pusher : pushers)
        pusher = std::thread(
            [&]
            {
                for (int n = 0; n < 150; ++n)
                {
                    if (events().pushEvent(EventInfoCustom("tick")) == 0)
                        ++accepted;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                ++finished;
            });
    std::vector<AsyncResult<PoppedEvents>> pops;
    for (int round = 0; finished < 2 && round < 5000; ++round)
    {
        if (round % 25 == 10)
            pops.push_back(events().popEvents());
        dispatchWhenExternal(0);
        advanceMs(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& pusher : pushers)
        pusher.join();
    // The client takes one pop at a time and refuses (7) a pop while another waits for a send to
    // end; a refused pop takes nothing. The last pop comes once every earlier one has ended, so
    // that it takes what is left.
    size_t popped = 0;
    for (AsyncResult<PoppedEvents>& pop : pops)
        if (pumped(pop).hasSucceeded())
            popped += pop.getResult().events.size();
        else
            EXPECT_EQ(pop.getError().code, 7) << text(pop.getError().message);
    ASSERT_TRUE(pumpUntil([&] { return !queue(0).isSending(); }));
    const AsyncResult<PoppedEvents> last = pumped(events().popEvents());
    ASSERT_TRUE(last.hasSucceeded()) << text(last.getError().message);
    popped += last.getResult().events.size();
    EXPECT_TRUE(queue(0).getWaiting().empty());
    size_t sent = 0;
    for (const FakeRequest& post : posts())
        sent += PostedBatch(post.body).events().size();
    // The two mandatory records and every accepted push.
    EXPECT_EQ(popped + sent, static_cast<size_t>(accepted) + 2);
    EXPECT_EQ(accepted, 300);
}

TEST(EventServiceStart, TwoFacadesMadeAtOnceMakeOneGameStart)
{
    testing::LibraryScope library;
    std::unique_ptr<Facade> facades[2];
    std::thread makers[2];
    for (int index = 0; index < 2; ++index)
        makers[index] = std::thread(
            [&, index]
            {
                facades[index] = std::make_unique<Facade>();
                facades[index]->getEventClient();
            });
    for (std::thread& maker : makers)
        maker.join();
    std::vector<std::string> all;
    for (std::unique_ptr<Facade>& facade : facades)
        for (const std::string& record : typesAndIds(facade->getEventClient()->getInternal().getPreQueue()))
            all.push_back(record.substr(0, record.find(':')));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"game.start", "player.start", "player.start"}));
}

TEST(EventServiceStart, GameStartDataThatIsNoJsonRefusesEveryPush)
{
    testing::LibraryScope library(LogLevel::Debug, false,
                                  ApplicationSettings(testing::ServicesFakeTest::kApplicationId, "",
                                                      "{not json", static_cast<int32_t>(9), "Full"));
    Facade first;
    Facade second;
    for (Facade* facade : {&first, &second})
    {
        EXPECT_EQ(facade->getEventClient()->pushEvent(EventInfoCustom("x")), 2);
        EXPECT_EQ(typesAndIds(facade->getEventClient()->getInternal().getPreQueue()),
                  std::vector<std::string>{"player.start:" + std::to_string(facade == &first ? 0 : 1)});
    }
    EXPECT_TRUE(library.lines().contains("Game Start data is wrong and cannot be sent."));
    EXPECT_TRUE(library.lines().contains(
        "Cannot push any event. The mandatory event game.start has malformed custom data and must be fix."));
}

} // namespace
} // namespace avuservices
