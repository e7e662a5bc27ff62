#include "avuservices/core/avuservices.hpp"
#include "avuservices/core/facade.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/rewards/orviaWinClient.hpp"
#include "avuservices/rewards/orviaWinJobs.hpp"
#include "avuservices/testSupport/servicesFake.hpp"
#include "avuservices/testSupport/textMutation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace avuservices::rewardsTest
{
namespace
{

using testing::FakeRequest;
using testing::jsonQuote;
using testing::ServicesFake;
using testing::text;

using Fixture = testing::ServicesFakeTest;
const std::string kTicket = Fixture::secret("rewards-ticket");
const char kZeroUser[] = "00000000-0000-0000-0000-000000000000";
const char kOtherSpace[] = "3e3e3e3e-1111-2222-3333-444444444444";
const char kMovieBase[] = "https://cdn.example.test/m/";

const char kAction[] = R"({"id":"a1","name":"Play","description":"Play once","value":10,"isCompleted":true,)"
                       R"("images":[{"type":"icon","url":"a1.png"},{"type":"big"}]})";
const char kActionWithoutValue[] = R"({"id":"a2","name":"Win","description":"Win once"})";

class Rewards : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (m_library)
        {
            ASSERT_TRUE(logIn(sessionAnswer(kTicket), configuration()));
        }
    }

    // The fake's configuration with the legacy addresses and the movie base besides.
    static std::string
    configuration(const std::vector<std::pair<std::string, bool>>& switches = allSwitches())
    {
        std::string answer = configurationAnswer(switches);
        const std::string legacy = "https://{env}" + ServicesFake::get().host() + "/legacy/";
        const std::string extra =
            std::string(R"("legacyUrls":[{"name":"orviaWin","url":)") + jsonQuote(legacy) +
            R"(},{"name":"orviaWinPlural","url":)" + jsonQuote(legacy + "plural/") +
            R"(}],"orviaServices":[{"name":"MovieBaseUrl","url":)" + jsonQuote(kMovieBase) + "}],";
        answer.insert(answer.find("\"platformConfig\""), extra);
        answer.insert(answer.find(R"("platform":"PC")") + 1, R"(orviaGameCode":"G&1",")");
        return answer;
    }

    OrviaWinClient& client() { return *m_facade->getOrviaWinClient(); }

    static std::string actionsPath(const std::string& query = "")
    {
        return std::string("/v1/profiles/") + kUserId + "/actions" + query;
    }
    static std::string rewardsPath(const std::string& query = "")
    {
        return std::string("/v1/profiles/") + kUserId + "/rewards" + query;
    }
    static std::string listQuery(const char* space)
    {
        return std::string("?age=21&spaceId=") + space + "&limit=100&locale=fr-FR";
    }
};

TEST(RewardRecords, ReadersFollowTheirMembers)
{
    testing::LibraryScope library;
    OrviaAction action;
    ASSERT_TRUE(action.parseJson(JsonReader(String(kAction)), String(kMovieBase)));
    EXPECT_EQ(action.value, 10);
    EXPECT_TRUE(action.isCompleted);
    ASSERT_EQ(action.images.size(), 2u);
    EXPECT_EQ(text(action.images.front().url), std::string(kMovieBase) + "a1.png");
    EXPECT_EQ(text(action.images.back().url), "") << "no url member, no address";

    // Missing required members are named in order, and the record is reset to its defaults.
    OrviaAction partial;
    EXPECT_FALSE(
        partial.parseJson(JsonReader(String(R"({"name":"n","description":"d","value":"7"})")), String()));
    EXPECT_TRUE(library.lines().contains(
        R"(OrviaAction: Could not find the following JSON member(s): id, value,  from: {"name":"n")"));
    EXPECT_EQ(partial.value, -1);
    EXPECT_EQ(text(partial.name), "");

    struct Case
    {
        const char* members;
        int32_t quantityPurchased;
        int32_t rewardType;
    };
    const Case cases[] = {
        {R"("isOwned":true)", 1, 1},
        {R"("isOwned":false)", 0, 1},
        {R"("isOwned":true,"quantityPurchased":4)", 4, 1},
        {R"("typeId":2)", 0, 1},
        {R"("typeId":3)", 0, 0},
        {R"("typeId":"2")", 0, 1},
    };
    for (const Case& c : cases)
    {
        OrviaReward reward;
        const std::string json =
            std::string(R"({"id":"r","name":"n","description":"d","value":5,)") + c.members + "}";
        ASSERT_TRUE(reward.parseJson(JsonReader(String(json.c_str())), String())) << json;
        EXPECT_EQ(reward.quantityPurchased, c.quantityPurchased) << json;
        EXPECT_EQ(reward.rewardType, c.rewardType) << json;
    }
}

TEST(RewardRecords, MutatedAnswersReadWithoutHarm)
{
    testing::LibraryScope library(LogLevel::Error);
    const std::string seed = std::string(R"({"actions":[)") + kAction +
                             R"(],"rewards":[{"id":"r","name":"n",)"
                             R"("description":"d","value":5,"isOwned":true,"quantityLimit":3,"typeId":2,)"
                             R"("rewardLocation":"x","images":[{"type":"t","url":"u"}]}]})";
    std::mt19937 random(1150);
    for (int round = 0; round < 2000; ++round)
    {
        const JsonReader reader(
            String(testing::mutateText(seed, random, testing::kJsonMutationAlphabet).c_str()));
        for (const JsonReader& list : reader.getItems())
            for (const JsonReader& element : list.getItems())
            {
                OrviaAction action;
                OrviaReward reward;
                if (action.parseJson(element, String(kMovieBase)))
                {
                    EXPECT_FALSE(action.id.isEmpty() && action.value == -1 && action.name.isEmpty());
                }
                reward.parseJson(element, String());
            }
    }
}

TEST_F(Rewards, OperationsNeedAPlatformAccount)
{
    SessionInfo* zero = AVU_NEW SessionInfo(*authentication().getSessionInfo());
    zero->userId = kZeroUser;
    authentication().setSessionInfo(zero);
    ServicesFake::get().reset();
    struct Case
    {
        const char* description;
        std::function<AsyncResultBase()> start;
    };
    const Case cases[] = {
        {"OrviaWinClient::requestActions", [&] { return client().requestActions(Guid()); }},
        {"OrviaWinClient::completeAction",
         [&] { return client().completeAction(testing::textList({"a"}), Guid()); }},
        {"OrviaWinClient::requestRewards", [&] { return client().requestRewards(Guid()); }},
        {"OrviaWinClient::purchaseReward", [&] { return client().purchaseReward("r", Guid()); }},
    };
    for (const Case& c : cases)
    {
        const AsyncResultBase result = c.start();
        EXPECT_EQ(result.getError().code, 259) << c.description;
        EXPECT_EQ(text(result.getError().message), "The player does not have a Orvia account.");
        EXPECT_EQ(text(result.getDescription()), c.description);
    }
    EXPECT_EQ(m_library->lines().countContaining("Validating Orvia requirements failed: "), std::size(cases));
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

TEST_F(Rewards, ActionsAreListedAndCompleted)
{
    setLocaleCode("fr-FR");
    const std::string answer = std::string(R"({"actions":[)") + kAction + "," + kActionWithoutValue + "]}";
    // An empty or all-zero space is the configured one; a valid one goes as it is.
    const struct
    {
        Guid given;
        const char* sent;
    } spaces[] = {
        {Guid(), kSpaceId}, {Guid(String(kZeroUser)), kSpaceId}, {Guid(String(kOtherSpace)), kOtherSpace}};
    for (const auto& space : spaces)
    {
        const std::string path = actionsPath(listQuery(space.sent));
        ServicesFake::get().reset();
        ServicesFake::get().setReply("GET", path, {200, answer});
        const AsyncResult<List<OrviaAction>> listed = waited(client().requestActions(space.given));
        ASSERT_TRUE(listed.hasSucceeded()) << path << " " << text(listed.getError().message);
        ASSERT_EQ(listed.getResult().size(), 1u) << "the action without a value is skipped";
        EXPECT_EQ(text(listed.getResult().front().id), "a1");
        EXPECT_EQ(text(listed.getResult().front().images.front().url), std::string(kMovieBase) + "a1.png");
        const std::vector<FakeRequest> sent = ServicesFake::get().records("GET", path);
        ASSERT_EQ(sent.size(), 1u) << path;
        EXPECT_EQ(sent[0].header("Authorization"), "Avu_v1 t=" + kTicket);
    }
    EXPECT_TRUE(m_library->lines().contains("Age is currently hardcoded to 21"));
    EXPECT_TRUE(m_library->lines().contains("Unexpected JSON format. Ignoring OrviaAction: "));

    // Completion wants every action whole.
    ServicesFake::get().setReply("PUT", actionsPath(), {200, answer});
    const AsyncResult<List<OrviaAction>> strict =
        waited(client().completeAction(testing::textList({"a1", "a2"}), Guid()));
    EXPECT_EQ(strict.getError().code, 6);
    EXPECT_EQ(text(strict.getError().message),
              "Request action failed. One of the 'actions' subItems is not a valid JSON in response's body.");
    EXPECT_EQ(ServicesFake::get().records("PUT", actionsPath()).back().body,
              std::string(R"({"spaceId":")") + kSpaceId + R"(","ids":["a1","a2"]})");
    ServicesFake::get().setReply("PUT", actionsPath(),
                                 {200, std::string(R"({"actions":[)") + kAction + "]}"});
    const AsyncResult<List<OrviaAction>> completed =
        waited(client().completeAction(testing::textList({"a1"}), Guid()));
    ASSERT_TRUE(completed.hasSucceeded()) << text(completed.getError().message);
    EXPECT_TRUE(completed.getResult().front().isCompleted);
}

TEST_F(Rewards, RewardsAreListedAndBought)
{
    setLocaleCode("fr-FR");
    const std::string path = rewardsPath(listQuery(kSpaceId));
    ServicesFake::get().setReply(
        "GET", path,
        {200, R"({"rewards":[{"id":"r1","name":"Hat","description":"d","value":50,"isOwned":true,"typeId":3,)"
              R"("images":[{"type":"icon","url":"hat.png"}]},{"id":"r2"}]})"});
    const AsyncResult<List<OrviaReward>> listed = waited(client().requestRewards(Guid()));
    ASSERT_TRUE(listed.hasSucceeded()) << text(listed.getError().message);
    ASSERT_EQ(listed.getResult().size(), 1u);
    const OrviaReward& hat = listed.getResult().front();
    EXPECT_EQ(hat.quantityPurchased, 1);
    EXPECT_EQ(hat.rewardType, 0);
    EXPECT_EQ(text(hat.images.front().url), std::string(kMovieBase) + "hat.png");

    ServicesFake::get().setReply("POST", rewardsPath(), {200, R"({"unitBalance":150,"other":1})"});
    const AsyncResult<int32_t> bought = waited(client().purchaseReward("r1", 2, Guid()));
    ASSERT_TRUE(bought.hasSucceeded()) << text(bought.getError().message);
    EXPECT_EQ(bought.getResult(), 150);
    EXPECT_EQ(ServicesFake::get().records("POST", rewardsPath()).back().body,
              std::string(R"({"id":"r1","spaceId":")") + kSpaceId + R"(","quantity":2})");
    ServicesFake::get().setReply("POST", rewardsPath(), {200, R"({"unitBalance":"150"})"});
    EXPECT_EQ(waited(client().purchaseReward("r1", Guid())).getError().code, 6);
}

TEST_F(Rewards, ErrorAnswersAndSwitches)
{
    setLocaleCode("fr-FR");
    const std::string path = actionsPath(listQuery(kSpaceId));
    struct Case
    {
        int status;
        std::string body;
        int32_t code;
    };
    const Case cases[] = {
        {400, errorAnswer(1000, 400), 1282}, {400, errorAnswer(1001, 400), 1280},
        {429, errorAnswer(1, 429), 100},     {200, "not json", 6},
        {200, R"({"actions":{}})", 6},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", path, {c.status, c.body});
        const AsyncResult<List<OrviaAction>> result = waited(client().requestActions(Guid()));
        EXPECT_EQ(result.getError().code, c.code) << c.status << " " << c.body;
    }
    ServicesFake::get().setReply("GET", path, {400, errorAnswer(1000, 400)});
    EXPECT_EQ(
        text(waited(client().requestActions(Guid())).getError().message),
        "JobRequestActions/avuservices::OrviaWinErrorHandler::handleErrorImpl: Failed reason: An invalid "
        "parameter was received");

    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    ASSERT_TRUE(logIn(sessionAnswer(kTicket), configuration(allSwitches({"OrviaWin"}))));
    ServicesFake::get().reset();
    const AsyncResult<List<OrviaReward>> off = waited(client().requestRewards(Guid()));
    EXPECT_EQ(off.getError().code, 2);
    EXPECT_EQ(text(off.getError().message),
              "OrviaWin feature/service shut down by feature switch. Skipping the request.");
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

TEST_F(Rewards, LegacyBalanceCarriesTheTokenOnly)
{
    const std::string path = std::string("/legacy/GetBalance/") + kUserId + "/";
    struct Case
    {
        int status;
        const char* body;
        int32_t code;
    };
    const Case cases[] = {
        {200, "250", 0},
        {400, R"({"FaultNum":19,"FaultDesc":"bad user"})", 1282},
        {400, R"({"ErrorNumber":0,"Description":"closed"})", 1281},
        {400, R"({"FaultNum":77,"FaultDesc":"odd"})", 1280},
        {200, R"({"balance":250})", 6},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", path, {c.status, c.body});
        AsyncResult<int32_t> result{String("balance")};
        result.startTask(AVU_NEW JobRequestPlayerBalance(result, *m_facade));
        waited(result);
        EXPECT_EQ(result.getError().code, c.code) << c.body;
        if (c.code == 0)
        {
            EXPECT_EQ(result.getResult(), 250);
        }
    }
    const FakeRequest sent = ServicesFake::get().records("GET", path).back();
    EXPECT_EQ(sent.header("Token"), std::string("token-") + kSecretMark);
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_TRUE(m_library->lines().contains("Token: ***"));
    // The fixture's end checks that no log line shows the token itself.
}

TEST_F(Rewards, StatisticsOfSeveralUsersByUserId)
{
    const std::string path = "/legacy/plural/GetUsersStats/PC?gameCodes=G%261";
    ServicesFake::get().setReply(
        "POST", path,
        {200, std::string(R"([{"UserId":")") + kUserId +
                  R"(","GameStatsList":[{"AchievementCodes":["A1",7,"A2"],"RewardCodes":["R1"]},)"
                  R"({"AchievementCodes":["A3"]}]},{"UserId":"not-a-guid","GameStatsList":[]},"stop",)"
                  R"({"UserId":")" +
                  kOtherSpace + R"(","GameStatsList":[]}])"});
    AsyncResult<UserCodes> result{String("plural")};
    result.startTask(AVU_NEW JobRequestActionsRewardsPlural(result, *m_facade,
                                                            testing::textList({kUserId, kOtherSpace}), 0));
    waited(result);
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().message);
    // The walk stops at the first element that is not an object; a user id that is not a GUID
    // files its codes under "".
    const UserCodes& codes = result.getResult();
    ASSERT_EQ(codes.size(), 2u);
    const auto user = codes.find(String(kUserId));
    ASSERT_NE(user, codes.end());
    std::vector<std::string> achievements;
    for (const String& code : user->second)
        achievements.push_back(text(code));
    EXPECT_EQ(achievements, (std::vector<std::string>{"A1", "", "A2", "A3"}));
    EXPECT_NE(codes.find(String()), codes.end());
    const FakeRequest sent = ServicesFake::get().records("POST", path).back();
    EXPECT_EQ(sent.body,
              std::string(R"([{"UserId":")") + kUserId + R"("},{"UserId":")" + kOtherSpace + R"("}])");
    EXPECT_EQ(sent.header("Token"), std::string("token-") + kSecretMark);
    EXPECT_FALSE(sent.hasHeader("Authorization"));
}

} // namespace
} // namespace avuservices::rewardsTest
