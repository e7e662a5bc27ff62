#include "avuservices/core/facade.hpp"
#include "avuservices/services/accountBodies.hpp"
#include "avuservices/services/entity.hpp"
#include "avuservices/serviceData/eventInfo.hpp"
#include "avuservices/services/wall.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;
using testing::textList;

const char kSpace[] = "6f1c2a4e-3b7d-4c9a-8e21-0d5f6a7b8c9d";
const char kConfiguredSpace[] = "11111111-2222-3333-4444-555555555555";
const char kZeroSpace[] = "00000000-0000-0000-0000-000000000000";
// 2026-01-02T03:04:05 UTC in seconds since 1970 (calendar.timegm).
const uint64_t kStampNs = 1767323045ull * 1000000000ull;

std::string compact(const JsonWriter& writer)
{
    return text(writer.renderContent(0));
}

TEST(EventBodies, TypeDataOfEveryKind)
{
    PopulationInfo population;
    population.name = "n";
    population.subject = "s";
    struct Case
    {
        std::function<EventInfoBase*()> make;
        uint32_t type;
        const char* name;
        const char* typeData;
    };
    const Case cases[] = {
        {[] { return AVU_NEW EventInfoAchievementUnlock(4000000000u); }, 0, "player.achievement",
         R"({"achievementId":4000000000})"},
        {[] { return AVU_NEW EventInfoPlayerAchievement(7); }, 1, "player.achievement",
         R"({"achievementId":7})"},
        {[] { return AVU_NEW EventInfoGameStart("m", "b", "g"); }, 2, "game.start",
         R"({"machineId":"m","buildVersion":"b","gameVersion":"g"})"},
        {[] { return AVU_NEW EventInfoPlayerStart(List<PopulationInfo>()); }, 3, "player.start",
         R"({"abtesting":{}})"},
        {[&] { return AVU_NEW EventInfoPlayerStart(List<PopulationInfo>{population}); }, 3, "player.start",
         R"({"abtesting":{"s.n":{}}})"},
        {[] { return AVU_NEW EventInfoContextStart("level", "forest", 3); }, 4, "context.start",
         R"({"contextType":"level","contextName":"forest","contextId":3})"},
        {[] { return AVU_NEW EventInfoContextStop("level", "forest", 250, 3); }, 5, "context.stop",
         R"({"contextType":"level","contextName":"forest","contextDuration":250,"contextId":3})"},
        {[] { return AVU_NEW EventInfoPlayerStat("kills", 2.5); }, 6, "player.stat.kills",
         R"({"value":2.5})"},
        {[] { return AVU_NEW EventInfoGameLocalization("fr", 1, "de", "fr-FR"); }, 7, "game.localization",
         R"({"gameLanguage":"fr","areSubtitlesEnabled":false,"subtitlesLanguage":"de","platformLocale":"fr-FR"})"},
        {[] { return AVU_NEW EventInfoGameLocalization("", 0, "", ""); }, 7, "game.localization",
         R"({"gameLanguage":"","areSubtitlesEnabled":true,"subtitlesLanguage":"","platformLocale":""})"},
        {[] { return AVU_NEW EventInfoGameProgression("wave", "12"); }, 8, "player.progression",
         R"({"progressionType":"wave","progressionValue":"12"})"},
        {[] { return AVU_NEW EventInfoPlayerProgression("wave", "12"); }, 9, "player.progression",
         R"({"progressionType":"wave","progressionValue":"12"})"},
        {[] { return AVU_NEW EventInfoPlayerDlc(List<DlcInfo>()); }, 10, "player.dlc", R"({"dlcs":[]})"},
        {[] {
             return AVU_NEW EventInfoPlayerDlc(List<DlcInfo>{{"a"}, {"b"}});
         },
         10, "player.dlc", R"({"dlcs":[{"id":"a"},{"id":"b"}]})"},
        {[] { return AVU_NEW EventInfoCustom("my.event"); }, 11, "custom.my.event", "{}"},
    };
    for (const Case& c : cases)
    {
        SmartPointer<EventInfoBase> event(c.make());
        SCOPED_TRACE(c.typeData);
        EXPECT_EQ(event->getType(), c.type);
        EXPECT_EQ(text(event->getName()), c.name);
        EXPECT_EQ(event->hasTypeData(), c.type != 11);
        EXPECT_EQ(compact(event->getTypeData()), c.typeData);
    }
}

TEST(EventBodies, RecordsAndBatches)
{
    EventInfoContainer custom{SmartPointer<EventInfoBase>(AVU_NEW EventInfoCustom("my.event"))};
    custom.event->restoreTimestamp(kStampNs + 999999999ull, false);
    custom.event->seqId = 5;
    custom.event->contexts = {1, 2};
    custom.event->obj = JsonReader(String("{}"));
    EventInfoContainer stat{SmartPointer<EventInfoBase>(AVU_NEW EventInfoPlayerStat("hp", 3))};
    stat.event->restoreTimestamp(kStampNs, true);
    stat.event->obj = JsonReader(String(R"({"k":1})"));

    // No "typeData" for a custom event, no "obj" when the document is "{}"; an unqueued event
    // shows the largest sequence id.
    EXPECT_EQ(
        compact(custom.getJson()),
        R"({"type":"custom.my.event","createdDate":"2026-01-02T03:04:05.000Z","seqId":5,"contexts":[1,2]})");
    EXPECT_EQ(compact(stat.getJson()),
              R"({"type":"player.stat.hp","createdDate":"2026-01-02T03:04:05.000Z",)"
              R"("seqId":4294967295,"contexts":[],"obj":{"k":1},"typeData":{"value":3}})");

    PoppedEvents batch;
    batch.gameSessionId = "g";
    batch.playerSessionId = "p";
    batch.areEventsOnline = true;
    EXPECT_EQ(text(batch.getJson()),
              R"({"gameSessionId":"g","playerSessionId":"p","areEventsOnline":true,"eventsList":[]})");
    batch.areEventsOnline = false;
    batch.events.push_back(custom);
    EXPECT_EQ(text(batch.getJson()),
              R"({"gameSessionId":"g","playerSessionId":"p","areEventsOnline":false,)"
              R"("eventsList":[{"type":"custom.my.event","createdDate":"2026-01-02T03:04:05.000Z",)"
              R"("seqId":5,"contexts":[1,2]}]})");

    AssertRecorder asserts;
    EXPECT_EQ(compact(EventInfoContainer().getJson()), "{}");
    EXPECT_EQ(AssertRecorder::count(), 1u);
}

TEST(EventBodies, RebasingMovesOnlyLocalStamps)
{
    List<EventInfoContainer> events;
    events.push_back({SmartPointer<EventInfoBase>(AVU_NEW EventInfoCustom("local"))});
    events.push_back({SmartPointer<EventInfoBase>(AVU_NEW EventInfoCustom("server"))});
    events.front().event->restoreTimestamp(5, true);
    events.back().event->restoreTimestamp(kStampNs, false);
    const int64_t local = static_cast<int64_t>(kStampNs);
    rebaseEventTimestamps(events, local, kStampNs + 1000ull * 1000000000ull);
    EXPECT_EQ(events.front().event->getTimestamp(), 5 + 1000ull * 1000000000ull);
    EXPECT_TRUE(events.front().event->isLocalTimestamp());
    EXPECT_EQ(events.back().event->getTimestamp(), kStampNs);
    // A server clock behind the local one moves local stamps back, wrapping in 64 bits.
    rebaseEventTimestamps(events, local, kStampNs - 1000ull * 1000000000ull);
    EXPECT_EQ(events.front().event->getTimestamp(), 5u);

    // setTimestamp changes only a local stamp.
    events.back().event->setTimestamp(1);
    EXPECT_EQ(events.back().event->getTimestamp(), kStampNs);
}

TEST(EventBodies, FieldNamesByBit)
{
    const std::pair<uint32_t, const char*> progression[] = {
        {1, "progressionType"}, {2, "progressionValue"}, {0, ""}, {3, ""}, {4, ""}};
    for (const auto& [bit, name] : progression)
        EXPECT_EQ(text(getProgressionFieldName(bit)), name) << bit;
    const std::pair<uint32_t, const char*> localization[] = {{1, "platformLocale"},
                                                             {2, "gameLanguage"},
                                                             {4, "areSubtitlesEnabled"},
                                                             {8, "subtitlesLanguage"},
                                                             {3, ""},
                                                             {16, ""}};
    for (const auto& [bit, name] : localization)
        EXPECT_EQ(text(getLocalizationFieldName(bit)), name) << bit;
}

// A library with a facade, the configured "spaceId" and an injected steady clock.
class ServiceBodies : public testing::InjectedSteadyClock
{
protected:
    ServiceBodies() : InjectedSteadyClock(5000 * kNanosecondsPerMillisecond) {}

    void configureSpace()
    {
        ConfigInfo configuration;
        configuration.platformConfig["spaceId"] = kConfiguredSpace;
        m_facade.getConfigurationClient()->setConfigInfo(configuration);
    }
    void signIn(const char* profileId)
    {
        auto* session = AVU_NEW SessionInfo(kSpace, "ticket", 5000);
        session->profileId = profileId;
        m_facade.getAuthenticationClient()->setSessionInfo(session);
    }

    LibraryScope m_library;
    Facade m_facade;
};

TEST_F(ServiceBodies, AccountBodies)
{
    configureSpace();
    const List<String> ids = textList({"a1", "a2"});
    const std::string configured = kConfiguredSpace;
    struct Case
    {
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {text(buildAcceptLegalOptinsBody("k1")), R"({"legalOptinsKey":"k1"})"},
        {text(buildLinkProfileBody("t")), R"({"otherTicket":"t"})"},
        {text(buildUpdateConnectionBody(JsonReader(String(R"({"a":[1,true]})")))),
         R"({"obj":{"a":[1,true]}})"},
        {text(buildCompleteActionBody(m_facade, kSpace, ids)),
         std::string(R"({"spaceId":")") + kSpace + R"(","ids":["a1","a2"]})"},
        // The space id rule: all zeros, 35 characters, a dash out of place.
        {text(buildCompleteActionBody(m_facade, kZeroSpace, List<String>())),
         R"({"spaceId":")" + configured + R"(","ids":[]})"},
        {text(buildCompleteActionBody(m_facade, std::string(kSpace).substr(1).c_str(), ids)),
         R"({"spaceId":")" + configured + R"(","ids":["a1","a2"]})"},
        {text(buildPurchaseRewardBody(m_facade, "r1", "6f1c2a4e3-b7d-4c9a-8e21-0d5f6a7b8c9d", 3)),
         R"({"id":"r1","spaceId":")" + configured + R"(","quantity":3})"},
        {text(buildPurchaseRewardBody(m_facade, "r1", kSpace, 4000000000u)),
         std::string(R"({"id":"r1","spaceId":")") + kSpace + R"(","quantity":4000000000})"},
        {text(buildRequestActionsBody(List<String>())), "[]"},
        {text(buildRequestActionsBody(textList({"u1", "u2"}))), R"([{"UserId":"u1"},{"UserId":"u2"}])"},
        {text(buildLogoutBody()), "{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.body, c.expected);
    EXPECT_FALSE(m_library.lines().contains("was not found"));
}

TEST_F(ServiceBodies, MissingSpaceConfigurationIsLogged)
{
    EXPECT_EQ(text(buildPurchaseRewardBody(m_facade, "r", "", 1)), R"({"id":"r","spaceId":"","quantity":1})");
    EXPECT_TRUE(m_library.lines().contains("Platform configuration 'spaceId' was not found."));

    // The game code is looked up without a line when it is missing.
    ConfigurationClient& configuration = *m_facade.getConfigurationClient();
    EXPECT_EQ(text(configuration.getOrviaGameCode()), "");
    EXPECT_FALSE(m_library.lines().contains("'orviaGameCode'"));
    ConfigInfo withCode;
    withCode.platformConfig["orviaGameCode"] = "G1";
    configuration.setConfigInfo(withCode);
    EXPECT_EQ(text(configuration.getOrviaGameCode()), "G1");
}

TEST_F(ServiceBodies, UpdateConnectionWithoutDocumentIsReported)
{
    AssertRecorder asserts;
    EXPECT_EQ(text(buildUpdateConnectionBody(JsonReader(String("not json")))), "{}");
    EXPECT_TRUE(m_library.lines().contains("The provided reader is invalid"));
    EXPECT_TRUE(m_library.lines().contains("Do not add null item to object"));
    EXPECT_EQ(AssertRecorder::count(), 2u);
}

TEST_F(ServiceBodies, EntityBodies)
{
    configureSpace();
    signIn("p-session");
    Entity entity;
    entity.name = "castle";
    entity.type = "save";
    entity.tags = textList({"t1", "t2"});
    entity.obj = R"({"hp":3})";
    entity.spaceId = Guid(kZeroSpace);
    entity.profileId = Guid(kSpace);
    entity.revision = 7;
    entity.extendedStorage.provider = 1;
    EXPECT_EQ(text(buildCreateEntityBody(m_facade, entity, entity.extendedStorage.provider)),
              std::string(R"({"profileId":"p-session","spaceId":")") + kConfiguredSpace +
                  R"(","type":"save","name":"castle","tags":["t1","t2"],"obj":{"hp":3},)"
                  R"("extendedStorage":{"provider":"s3"}})");
    // The update keeps the entity's own profile and space, whatever they are (a GUID never holds
    // the all-zero text: that space is empty).
    entity.extendedStorage.provider = 2;
    EXPECT_EQ(
        text(buildUpdateEntityBody(entity, entity.extendedStorage.provider)),
        std::string(R"({"profileId":")") + kSpace +
            R"(","spaceId":"","type":"save","name":"castle","tags":["t1","t2"],"obj":{"hp":3},"revision":7})");

    entity.obj = "not json";
    entity.tags.clear();
    EXPECT_EQ(text(buildUpdateEntityBody(entity, entity.extendedStorage.provider)),
              std::string(R"({"profileId":")") + kSpace +
                  R"(","spaceId":"","type":"save","name":"castle","tags":[],"obj":{},"revision":7})");
    AssertRecorder asserts;
    entity.spaceId = Guid(kSpace);
    EXPECT_EQ(text(buildCreateEntityBody(m_facade, entity, entity.extendedStorage.provider)),
              std::string(R"({"profileId":"p-session","spaceId":")") + kSpace +
                  R"(","type":"save","name":"castle","tags":[]})");
    EXPECT_EQ(AssertRecorder::count(), 2u);

    EXPECT_EQ(text(ExtendedStorageInfo::getExpectedFormat()),
              R"j({"provider":"string (mandatory)","getURL":"string (mandatory)","headURL":"string",)j"
              R"j("putURL":"string","deleteURL":"string"})j");
}

TEST_F(ServiceBodies, WallBodiesFollowTheSession)
{
    WallPost post;
    post.message = "m";
    post.subtype = "s";
    WallComment comment;
    comment.message = "c";
    EXPECT_EQ(text(buildWallPostBody(post)), R"({"message":"m","subtype":"s"})");
    EXPECT_EQ(text(buildWallCommentBody(m_facade, comment)), R"({"message":"c"})");
    EXPECT_EQ(text(buildWallLikeBody(m_facade)), "{}");

    signIn("p1");
    post.obj = JsonReader(String(R"({"x":[]})"));
    EXPECT_EQ(text(buildWallPostBody(post)), R"({"message":"m","subtype":"s","obj":{"x":[]}})");
    EXPECT_EQ(text(buildWallCommentBody(m_facade, comment)), R"({"profileId":"p1","message":"c"})");
    EXPECT_EQ(text(buildWallLikeBody(m_facade)), R"({"profileId":"p1"})");
    // One millisecond past the expiry the session no longer counts.
    advanceMs(1);
    EXPECT_EQ(text(buildWallLikeBody(m_facade)), "{}");

    EXPECT_EQ(text(buildMessageBody("chat", "hi")), R"({"messageType":"chat","message":"hi"})");
}

TEST(SocialRenderings, PostsCommentsLikesAndPopulations)
{
    WallPost post;
    post.id = "p";
    post.fromId = "f";
    post.toId = "t";
    post.type = "status";
    post.subtype = "text";
    post.message = "hello";
    post.spaceId = "sp";
    post.createdTime = DateTime(2026, 1, 2, 3, 4, 5);
    post.obj = JsonReader(String(R"({"n":1})"));
    post.comments.push_back({"c1", "cid", "nice", DateTime(2026, 12, 31, 23, 59, 59)});
    post.likes.push_back({"l1", DateTime(2026, 13, 1, 0, 0, 0)});
    EXPECT_EQ(
        compact(post.toJson()),
        R"({"id":"p","from":{"id":"f"},"to":{"id":"t"},"type":"status","subtype":"text","message":"hello",)"
        R"("spaceId":"sp","createdTime":"2026-01-02T03:04:05",)"
        R"("comments":[{"from":{"id":"c1"},"id":"cid","message":"nice","createdTime":"2026-12-31T23:59:59"}],)"
        R"("likes":[{"from":{"id":"l1"},"createdTime":"0000-00-00T00:00:00"}],"obj":{"n":1}})");
    StringStream logged;
    logged << post.likes.front();
    EXPECT_EQ(text(logged.getString()), R"({"from":{"id":"l1"},"createdTime":"0000-00-00T00:00:00"})");

    AssertRecorder asserts;
    WallPost bare;
    EXPECT_EQ(compact(bare.toJson()),
              R"({"id":"","from":{"id":""},"to":{"id":""},"type":"","subtype":"","message":"","spaceId":"",)"
              R"("createdTime":"0000-00-00T00:00:00","comments":[],"likes":[]})");
    EXPECT_EQ(AssertRecorder::count(), 2u);

    PopulationInfo population;
    population.name = "n";
    population.obj = JsonReader(String("[1]"));
    population.subject = "s";
    population.spaceId = "sp";
    EXPECT_EQ(compact(population.toJson()),
              R"({"populations":[{"name":"n","obj":[1],"subject":"s","spaceId":"sp"}]})");
    population.reset();
    EXPECT_EQ(compact(population.toJson()), R"({"populations":[{"name":"","subject":"","spaceId":""}]})");
    EXPECT_EQ(AssertRecorder::count(), 4u);
}

TEST(AccountAnswers, UserCodesAndRewardImages)
{
    // Reading stops at the first element that is not an object, at either level.
    const JsonReader answer(String(
        R"([{"UserId":"u1","GameStatsList":[{"AchievementCodes":["a1",5,"a2"],"RewardCodes":["r1"]},)"
        R"({"RewardCodes":["r2"]},7,{"RewardCodes":["r3"]}]},{"UserId":"u2","GameStatsList":[]},3,{"UserId":"u3"}])"));
    using Plain = std::map<std::string, std::vector<std::string>>;
    auto plain = [](const Map<String, List<String>>& all)
    {
        Plain result;
        for (const auto& [user, list] : all)
        {
            std::vector<std::string>& codes = result[text(user)];
            for (const String& code : list)
                codes.push_back(text(code));
        }
        return result;
    };
    EXPECT_EQ(plain(readUserCodes(answer, false)), (Plain{{"u1", {"a1", "a2"}}, {"u2", {}}}));
    EXPECT_EQ(plain(readUserCodes(answer, true)), (Plain{{"u1", {"r1", "r2"}}, {"u2", {}}}));

    const JsonReader images(String(R"([{"type":"icon","url":"/a.png","TYPE":"x"},{"url":5},{}])"));
    const List<RewardImage> read = readRewardImages(images, "https://cdn");
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const RewardImage& image : read)
        pairs.emplace_back(text(image.type), text(image.url));
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                         {"icon", "https://cdn/a.png"}, {"", ""}, {"", ""}}));
}

} // namespace
} // namespace avuservices
