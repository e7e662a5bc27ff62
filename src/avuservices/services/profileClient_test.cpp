#include "avuservices/core/facade.hpp"
#include "avuservices/testSupport/servicesFake.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace avuservices::profileClientTest
{
namespace
{

using testing::FakeReply;
using testing::FakeRequest;
using testing::jsonQuote;
using testing::ServicesFake;
using testing::text;

using Fixture = testing::ServicesFakeTest;
const std::string kTicket = Fixture::secret("session-ticket");
const char kOtherSpace[] = "5a5a5a5a-9999-2222-3333-444444444444";

std::string profileIdNumber(int n)
{
    char id[40];
    std::snprintf(id, sizeof id, "%08x-1111-2222-3333-444444444444", 0x20000000 + n);
    return id;
}

std::string profileAnswer(const std::string& profileId, const std::string& idOnPlatform,
                          const std::string& name = "n")
{
    return R"({"profileId":)" + jsonQuote(profileId) +
           R"(,"userId":"9c9c9c9c-1111-2222-3333-444444444444",)" +
           R"("platformType":"orvia","idOnPlatform":)" + jsonQuote(idOnPlatform) + R"(,"nameOnPlatform":)" +
           jsonQuote(name) + "}";
}

std::string populationsPath(const std::string& spaces)
{
    return "/v1/populations?spaceIds=" + spaces;
}

std::string populationAnswer(const std::string& objValue)
{
    return R"({"populations":[{"name":"n","obj":)" + objValue + R"(,"subject":"s","spaceId":)" +
           jsonQuote(Fixture::kSpaceId) + "}]}";
}

class ProfileRequests : public testing::ServicesFakeTest
{
protected:
    ProfileClient& profiles() { return *m_facade->getProfileClient(); }

    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        if (!m_library)
            return;
        ASSERT_TRUE(logIn(sessionAnswer(kTicket)));
        resetFake();
    }

    // Forgets the requests and replies but the logout's.
    static void resetFake()
    {
        ServicesFake::get().reset();
        ServicesFake::get().setReply("DELETE", kSessionsPath, {200, ""});
    }
};

TEST_F(ProfileRequests, IdsGoFiftyAtATimeOneBatchAfterTheOther)
{
    List<ProfileId> ids;
    std::vector<std::string> paths(3, "/v2/profiles?profileId=");
    for (int n = 0; n < 120; ++n)
    {
        ids.push_back(ProfileId{profileIdNumber(n).c_str()});
        std::string& path = paths[static_cast<size_t>(n / 50)];
        path += (n % 50 ? "," : "") + profileIdNumber(n);
    }
    for (size_t batch = 0; batch < 3; ++batch)
        ServicesFake::get().setReply(
            "GET", paths[batch],
            {200,
             R"({"profiles":[)" + profileAnswer(profileIdNumber(static_cast<int>(batch) * 50), "p") + "]}",
             "", batch == 0 ? 200 : 0});
    const AsyncResult<ProfilesByProfileId> found = waited(profiles().requestProfiles(ids));
    ASSERT_TRUE(found.hasSucceeded()) << text(found.getError().message);
    EXPECT_EQ(found.getResult().size(), 3u);
    // The answer's id in upper case finds the same entry.
    std::string upper = profileIdNumber(50);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(found.getResult().count(ProfileId{upper.c_str()}), 1u);

    const std::vector<FakeRequest> sent = ServicesFake::get().records();
    ASSERT_EQ(sent.size(), 3u);
    for (size_t batch = 0; batch < 3; ++batch)
    {
        EXPECT_EQ(sent[batch].path, paths[batch]);
        EXPECT_EQ(sent[batch].header("GenomeId"), Fixture::kApplicationId);
        EXPECT_EQ(sent[batch].header("Avu-AppId"), Fixture::kApplicationId);
        if (batch > 0)
        {
            EXPECT_GT(sent[batch].arrived, sent[batch - 1].answered) << "batch " << batch;
        }
    }

    // A second batch that stalls, is cut short or is refused fails the whole; the third never goes.
    const FakeReply failures[] = {{200, R"({"profiles":[]})", "stall", 0, 1},
                                  {200, R"({"profiles":[]})", "cut"},
                                  {500, errorAnswer(100, 500)}};
    for (const FakeReply& failure : failures)
    {
        SCOPED_TRACE(failure.fault + std::to_string(failure.status));
        ServicesFake::get().reset();
        ServicesFake::get().setReply("GET", paths[0], {200, "{}"});
        ServicesFake::get().setReply("GET", paths[1], failure);
        const AsyncResult<ProfilesByProfileId> failed = waited(profiles().requestProfiles(ids));
        EXPECT_TRUE(failed.hasFailed());
        EXPECT_TRUE(failed.getResult().empty());
        EXPECT_EQ(ServicesFake::get().records().size(), 2u);
    }
    EXPECT_TRUE(
        m_library->lines().contains("RequestProfileFromProfileIds failed for the following reason: '"));
    const AsyncResult<ProfilesByProfileId> none = waited(profiles().requestProfiles(List<ProfileId>()));
    EXPECT_EQ(none.getError().code, 1794);
    EXPECT_EQ(text(none.getError().message), "Invalid parameter: empty list");
}

TEST_F(ProfileRequests, LookUpsEncodeTheirIdsAndFileTheAnswersByKind)
{
    // Names are escaped, the comma between them is not; entries come under the service's spelling.
    const std::string namesPath = "/v2/profiles?platformType=orvia&nameOnPlatform=a-b,c%20d";
    ServicesFake::get().setReply(
        "GET", namesPath, {200, R"({"profiles":[)" + profileAnswer(profileIdNumber(1), "i", "A-B") + "]}"});
    const AsyncResult<ProfilesByText> byName =
        waited(profiles().requestOrviaProfiles(testing::textList({"a-b", "c d"})));
    ASSERT_TRUE(byName.hasSucceeded()) << text(byName.getError().message);
    ASSERT_EQ(byName.getResult().size(), 1u);
    EXPECT_EQ(text(byName.getResult().begin()->first), "A-B");
    EXPECT_EQ(ServicesFake::get().records("GET", namesPath).size(), 1u);

    // An id asked as AbC and returned as abc is filed under AbC.
    const std::string platformPath = "/v2/profiles?idOnPlatform=AbC,x%2Cy&platformType=orvia";
    ServicesFake::get().setReply("GET", platformPath,
                                 {200, R"({"profiles":[)" + profileAnswer(profileIdNumber(2), "abc") + "]}"});
    const AsyncResult<ProfilesByText> byPlatform =
        waited(profiles().requestProfiles(List<PlatformId>{PlatformId{"AbC"}, PlatformId{"x,y"}}));
    ASSERT_TRUE(byPlatform.hasSucceeded()) << text(byPlatform.getError().message);
    ASSERT_EQ(byPlatform.getResult().size(), 1u);
    EXPECT_EQ(text(byPlatform.getResult().begin()->first), "AbC");
    EXPECT_EQ(text(byPlatform.getResult().begin()->second.idOnPlatform), "abc");

    struct Case
    {
        const char* name;
        std::string answer;
        int32_t code;
        size_t entries;
    };
    const std::string userPath =
        std::string("/v2/profiles?idOnPlatform=") + Fixture::kUserId + "&platformType=orvia";
    const Case cases[] = {
        {"empty object", "{}", 0, 0},
        {"a number among the profiles", R"({"profiles":[7,)" + profileAnswer(profileIdNumber(3), "i") + "]}",
         0, 1},
        {"two members", R"({"a":[],"b":[]})", 6, 0},
        {"an array", "[]", 6, 0},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", userPath, {200, c.answer});
        const AsyncResult<ProfilesByUserId> byUser =
            waited(profiles().requestProfiles(List<UserId>{UserId{Fixture::kUserId}}));
        EXPECT_EQ(byUser.getError().code, c.code) << c.name;
        EXPECT_EQ(byUser.getResult().size(), c.entries) << c.name;
    }
    EXPECT_TRUE(m_library->lines().contains("Unexpected JSON format. Ignoring user 7"));
}

// A record filed under an id the look-up did not ask for (another one, or one the service gave
// as a number) is no answer to it: it is left out, whatever the kind of id.
TEST_F(ProfileRequests, RecordsOfIdsNotAskedForAreLeftOut)
{
    const std::string asked = profileIdNumber(1);
    const std::string other = profileIdNumber(2);
    const std::string numeric = R"({"profileId":12345,"userId":"9c9c9c9c-1111-2222-3333-444444444444",)"
                                R"("platformType":"orvia","idOnPlatform":"i","nameOnPlatform":"n"})";
    ServicesFake::get().setReply("GET", "/v2/profiles?profileId=" + asked,
                                 {200, R"({"profiles":[)" + profileAnswer(other, "i") + "," + numeric + "," +
                                           profileAnswer(asked, "i") + "]}"});
    const AsyncResult<ProfilesByProfileId> byProfile =
        waited(profiles().requestProfiles(List<ProfileId>{ProfileId{asked.c_str()}}));
    ASSERT_TRUE(byProfile.hasSucceeded()) << text(byProfile.getError().message);
    ASSERT_EQ(byProfile.getResult().size(), 1u);
    EXPECT_EQ(text(byProfile.getResult().begin()->second.profileId), asked);

    // A user id look-up answered with another user's profile finds nothing.
    const std::string otherUser = "9c9c9c9c-9999-2222-3333-444444444444";
    ServicesFake::get().setReply(
        "GET", std::string("/v2/profiles?idOnPlatform=") + otherUser + "&platformType=orvia",
        {200, R"({"profiles":[)" + profileAnswer(asked, "i") + "]}"});
    const AsyncResult<ProfilesByUserId> byUser =
        waited(profiles().requestProfiles(List<UserId>{UserId{otherUser.c_str()}}));
    ASSERT_TRUE(byUser.hasSucceeded()) << text(byUser.getError().message);
    EXPECT_TRUE(byUser.getResult().empty());

    // Names are told apart without regard to letter case; a name not asked is left out.
    ServicesFake::get().setReply("GET", "/v2/profiles?platformType=orvia&nameOnPlatform=dellquist",
                                 {200, R"({"profiles":[)" + profileAnswer(asked, "i", "Dellquist") + "," +
                                           profileAnswer(other, "j", "Mallory") + "]}"});
    const AsyncResult<ProfilesByText> byName =
        waited(profiles().requestOrviaProfiles(testing::textList({"dellquist"})));
    ASSERT_TRUE(byName.hasSucceeded()) << text(byName.getError().message);
    ASSERT_EQ(byName.getResult().size(), 1u);
    EXPECT_EQ(text(byName.getResult().begin()->first), "Dellquist");
    EXPECT_EQ(m_library->lines().countContaining("which it did not ask for: it is left out."), 4u);
}

TEST_F(ProfileRequests, SwitchesSessionAndBusySlotsRefuseAtOnce)
{
    ASSERT_TRUE(logIn(sessionAnswer(kTicket), configurationAnswer(allSwitches({"Profiles"}))));
    ServicesFake::get().reset();
    const AsyncResult<ProfilesByProfileId> off =
        waited(profiles().requestProfiles(List<ProfileId>{ProfileId{Fixture::kProfileId}}));
    EXPECT_EQ(off.getError().code, 2);
    EXPECT_EQ(text(off.getError().message),
              "Profiles feature/service shut down by feature switch. Skipping the request.");
    EXPECT_TRUE(ServicesFake::get().records().empty());

    // Two slow requests hold both slots: a third is refused at once.
    ASSERT_TRUE(logIn(sessionAnswer(kTicket)));
    const std::string path = std::string("/v2/profiles?profileId=") + Fixture::kProfileId;
    ServicesFake::get().setReply("GET", path, {200, "{}", "", 1500});
    const List<ProfileId> one{ProfileId{Fixture::kProfileId}};
    AsyncResult<ProfilesByProfileId> first = profiles().requestProfiles(one);
    AsyncResult<ProfilesByProfileId> second = profiles().requestProfiles(one);
    const AsyncResult<ProfilesByProfileId> third = profiles().requestProfiles(one);
    EXPECT_EQ(third.getError().code, 7);
    EXPECT_TRUE(waited(first).hasSucceeded());
    EXPECT_TRUE(waited(second).hasSucceeded());

    // Without a session nothing starts, and a pending refresh stays for the next request.
    ServicesFake::get().setReply("GET", populationsPath(Fixture::kSpaceId), {200, populationAnswer("{}")});
    ASSERT_TRUE(waited(profiles().requestPopulations(testing::textList({Fixture::kSpaceId}))).hasSucceeded());
    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    const AsyncResult<List<PopulationInfo>> loggedOut =
        profiles().requestPopulations(testing::textList({Fixture::kSpaceId}));
    EXPECT_EQ(loggedOut.getError().code, 258);
    EXPECT_TRUE(profiles().getPopulationsCache().takeRefreshFlag());
}

TEST_F(ProfileRequests, PopulationsComeFromTheCacheUntilTheLogout)
{
    const List<String> space = testing::textList({Fixture::kSpaceId});
    ServicesFake::get().setReply("GET", populationsPath(Fixture::kSpaceId),
                                 {200, populationAnswer("{\"a\":1}")});
    for (int round = 0; round < 2; ++round)
    {
        const AsyncResult<List<PopulationInfo>> populations = waited(profiles().requestPopulations(space));
        ASSERT_TRUE(populations.hasSucceeded()) << text(populations.getError().message);
        ASSERT_EQ(populations.getResult().size(), 1u);
        EXPECT_EQ(text(populations.getResult().front().obj.renderContent(0)), R"({"a":1})");
    }
    EXPECT_EQ(ServicesFake::get().records("GET", populationsPath(Fixture::kSpaceId)).size(), 1u)
        << "the second answer came from the cache";

    // Two spaces always ask, and leave the cache alone.
    const std::string both = std::string(Fixture::kSpaceId) + "," + kOtherSpace;
    ServicesFake::get().setReply("GET", populationsPath(both), {200, R"({"populations":[]})"});
    ASSERT_TRUE(waited(profiles().requestPopulations(testing::textList({Fixture::kSpaceId, kOtherSpace})))
                    .hasSucceeded());
    ASSERT_TRUE(waited(profiles().requestPopulations(space)).hasSucceeded());
    EXPECT_EQ(ServicesFake::get().records("GET", populationsPath(Fixture::kSpaceId)).size(), 1u);

    // After the logout the cached space is asked again; the empty list asks for the configured one.
    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    ASSERT_TRUE(logIn(sessionAnswer(kTicket)));
    resetFake();
    ServicesFake::get().setReply("GET", populationsPath(Fixture::kSpaceId), {200, populationAnswer("null")});
    const AsyncResult<List<PopulationInfo>> fresh = waited(profiles().requestPopulations(List<String>()));
    ASSERT_TRUE(fresh.hasSucceeded()) << text(fresh.getError().message);
    ASSERT_EQ(fresh.getResult().size(), 1u) << "an obj of null is taken";
    EXPECT_EQ(ServicesFake::get().records("GET", populationsPath(Fixture::kSpaceId)).size(), 1u);

    // An obj given as a string makes the element incomplete; the answer still succeeds.
    ServicesFake::get().setReply("GET", populationsPath(kOtherSpace), {200, populationAnswer("\"x\"")});
    const AsyncResult<List<PopulationInfo>> skipped =
        waited(profiles().requestPopulations(testing::textList({kOtherSpace})));
    ASSERT_TRUE(skipped.hasSucceeded());
    EXPECT_TRUE(skipped.getResult().empty());
    EXPECT_TRUE(
        m_library->lines().contains("PopulationInfo: Could not find the following JSON member(s): Object, "));
    EXPECT_TRUE(m_library->lines().contains("Unexpected JSON format. Ignoring mapping: "));

    // Cached, empty; then two spaces answered with no object: 6, and the population turn is free
    // again for the next job.
    EXPECT_TRUE(waited(profiles().requestPopulations(testing::textList({kOtherSpace}))).hasSucceeded());
    EXPECT_EQ(ServicesFake::get().records("GET", populationsPath(kOtherSpace)).size(), 1u);
    ServicesFake::get().setReply("GET", populationsPath(both), {200, "[1]"});
    EXPECT_EQ(waited(profiles().requestPopulations(testing::textList({Fixture::kSpaceId, kOtherSpace})))
                  .getError()
                  .code,
              6);
    // A turn left taken would hold this request for ever.
    ServicesFake::get().setReply("GET", populationsPath(both), {200, populationAnswer("{}")});
    EXPECT_TRUE(waited(profiles().requestPopulations(testing::textList({Fixture::kSpaceId, kOtherSpace})))
                    .hasSucceeded());
}

TEST_F(ProfileRequests, PopulationRequestsOfSeveralFacadesReachTheServiceOneAfterTheOther)
{
    std::unique_ptr<Facade> other = std::make_unique<Facade>();
    const std::string ticket = std::string("orvia-ticket-") + kSecretMark;
    answerLogin(sessionAnswer(kTicket));
    AsyncResult<int32_t> login =
        other->login(PlayerCredentials(ticket.c_str(), PlayerCredentials::OrviaPC), JsonWriter());
    ASSERT_TRUE(waited(login).hasSucceeded());
    ServicesFake::get().reset();
    ServicesFake::get().setReply("GET", populationsPath(Fixture::kSpaceId),
                                 {200, populationAnswer("{}"), "", 300});
    const List<String> space = testing::textList({Fixture::kSpaceId});
    std::vector<AsyncResult<List<PopulationInfo>>> results;
    std::thread callers[2];
    ProfileClient* clients[2] = {&profiles(), other->getProfileClient()};
    std::mutex lock;
    for (int index = 0; index < 2; ++index)
        callers[index] = std::thread(
            [&, index]
            {
                AsyncResult<List<PopulationInfo>> result = clients[index]->requestPopulations(space);
                std::lock_guard guard(lock);
                results.push_back(result);
            });
    for (std::thread& caller : callers)
        caller.join();
    for (AsyncResult<List<PopulationInfo>>& result : results)
        EXPECT_TRUE(waited(result).hasSucceeded());
    const std::vector<FakeRequest> sent = ServicesFake::get().records();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_GT(sent[1].arrived, sent[0].answered);
    other.reset();
}

TEST_F(ProfileRequests, ApplicationsUsedAskTheirResourceForm)
{
    const std::string own =
        std::string("/v1/profiles/") + Fixture::kProfileId + "/applications?appIds=a%20b,c";
    const std::string all = "/v1/all_profiles/applications?profileIds=p1,p2&appIds=c";
    const std::string entry =
        std::string(R"({"profileId":)") + jsonQuote(Fixture::kProfileId) + R"(,"appId":)" +
        jsonQuote(Fixture::kApplicationId) +
        R"(,"firstDatePlayed":"2026-01-02T03:04:05","lastDatePlayed":"2026-02-03T04:05:06","sessionsPlayed":3.9,"daysPlayed":2})";
    ServicesFake::get().setReply("GET", own,
                                 {200, R"({"applications":[)" + entry + R"(,{"sessionsPlayed":"3"}]})"});
    ServicesFake::get().setReply("GET", all, {200, "[]"});
    const AsyncResult<List<ApplicationUsedInfo>> used =
        waited(profiles().requestApplicationsUsed(testing::textList({"a b", "c"}), List<String>()));
    ASSERT_TRUE(used.hasSucceeded()) << text(used.getError().message);
    ASSERT_EQ(used.getResult().size(), 1u);
    const ApplicationUsedInfo& first = used.getResult().front();
    EXPECT_EQ(first.sessionsPlayed, 3);
    EXPECT_EQ(first.daysPlayed, 2);
    EXPECT_EQ(first.lastDatePlayed, DateTime(2026, 2, 3, 4, 5, 6));
    EXPECT_TRUE(m_library->lines().contains("Unexpected JSON format. Ignoring ApplicationHistory: "));

    const AsyncResult<List<ApplicationUsedInfo>> others =
        waited(profiles().requestApplicationsUsed(testing::textList({"c"}), testing::textList({"p1", "p2"})));
    EXPECT_EQ(others.getError().code, 6);
    EXPECT_EQ(ServicesFake::get().records("GET", all).size(), 1u);
}

} // namespace
} // namespace avuservices::profileClientTest
