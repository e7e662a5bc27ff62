#include "avuservices/serviceData/environment.hpp"
#include "avuservices/core/facade.hpp"
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/serviceData/configInfo.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/services/entity.hpp"
#include "avuservices/services/identityErrorHandler.hpp"
#include "avuservices/serviceData/playerCredentials.hpp"
#include "avuservices/services/userContentChecker.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;
using testing::textList;

const char kClientsSession[] = "6f1c2a4e-3b7d-4c9a-8e21-0d5f6a7b8c9d";
const char kClientsSpace[] = "11111111-2222-3333-4444-555555555555";

// A valid registry entry of the profile kClientsSession whose connection id ends in `tag`.
ConnectionInfo cachedConnection(const char* tag)
{
    ConnectionInfo connection;
    connection.profileId = kClientsSession;
    connection.connectionId = (std::string("aaaaaaaa-1111-2222-3333-44444444444") + tag).c_str();
    connection.applicationId = kClientsSpace;
    connection.contactUrl = "https://services.example/v1/messages";
    connection.contactProtocol = "HTTP Post";
    connection.messageTypes.push_back("chat");
    return connection;
}

// A library, a facade and a steady clock at 5 s; sessions expire at 5 s unless told otherwise.
class ServiceClients : public testing::InjectedSteadyClock
{
protected:
    ServiceClients() : InjectedSteadyClock(5000 * kNanosecondsPerMillisecond) {}

    // The session is filled before it is stored: a stored session is never written.
    void signIn(const char* sessionId = kClientsSession, uint64_t expirationMs = 5000,
                const std::function<void(SessionInfo&)>& fill = {})
    {
        auto* session = AVU_NEW SessionInfo(sessionId, "ticket", expirationMs);
        if (fill)
            fill(*session);
        m_facade.getAuthenticationClient()->setSessionInfo(session);
    }

    LibraryScope m_library;
    Facade m_facade;
};

TEST_F(ServiceClients, AccountIssueToFixNeedsAValidSessionAndType3)
{
    struct Case
    {
        uint64_t expirationMs;
        std::vector<int32_t> types;
        bool expected;
    };
    const Case cases[] = {
        {4999, {3}, false}, // expired: the issues are not looked at
        {5000, {1, 2}, false},
        {5000, {1, 3, 2}, true},
        {5000, {}, false},
    };
    EXPECT_FALSE(hasAccountIssueToFix(m_facade));
    for (const Case& c : cases)
    {
        signIn(kClientsSession, c.expirationMs,
               [&c](SessionInfo& session)
               {
                   for (int32_t type : c.types)
                   {
                       AccountIssue issue;
                       issue.type = type;
                       session.accountIssues.push_back(issue);
                   }
               });
        EXPECT_EQ(hasAccountIssueToFix(m_facade), c.expected) << c.expirationMs << " " << c.types.size();
    }
}

TEST_F(ServiceClients, SessionUserIdMustBeAValidGuid)
{
    const std::pair<const char*, bool> cases[] = {{kClientsSession, true},
                                                  {"00000000-0000-0000-0000-000000000000", false},
                                                  {"6f1c2a4e-3b7d04c9a-8e21-0d5f6a7b8c9d", false},
                                                  {"", false}};
    for (const auto& [userId, valid] : cases)
    {
        SessionInfo session(kClientsSession, "t", 0);
        session.userId = userId;
        EXPECT_EQ(session.hasValidUserId(), valid) << userId;
    }
}

TEST_F(ServiceClients, RequestedPlatformHeaderFollowsTheSession)
{
    HttpHeader headers;
    headers.setValue("Avu-RequestedPlatformType", "stale");
    addRequestedPlatformHeader(headers, m_facade);
    EXPECT_EQ(text(headers["Avu-RequestedPlatformType"]), "orvia");
    EXPECT_EQ(text(headers["Content-Type"]), "application/json");
    EXPECT_FALSE(headers.contains("Avu-SessionId"));

    signIn(kClientsSession, 5000, [](SessionInfo& session) { session.platformType = "steam"; });
    addRequestedPlatformHeader(headers, m_facade);
    EXPECT_EQ(text(headers["Avu-RequestedPlatformType"]), "steam");
    EXPECT_EQ(text(headers["Avu-SessionId"]), kClientsSession);
    advanceMs(1);
    addRequestedPlatformHeader(headers, m_facade);
    EXPECT_EQ(text(headers["Avu-RequestedPlatformType"]), "orvia");
}

TEST_F(ServiceClients, DecliningAnInviteChecksTheSessionFirst)
{
    OrviaClient& orvia = m_facade.getFriendClient()->getOrviaClient();
    AsyncResult<int32_t> result = orvia.declineInvite("friend");
    EXPECT_EQ(text(result.getDescription()), "OrviaClient::removeFriend");
    EXPECT_TRUE(result.hasFailed());
    EXPECT_EQ(result.getError().code, 258);
    EXPECT_EQ(text(result.getError().message), "The player is not logged in to AvuServices.");

    signIn(kClientsSession, 5000, [](SessionInfo& session) { session.userId = "not-a-guid"; });
    result = orvia.declineInvite("friend");
    EXPECT_EQ(result.getError().code, 259);
    EXPECT_EQ(text(result.getError().message), "The player does not have a Orvia account.");
}

TEST_F(ServiceClients, LogoutInvalidatesTheCachesOfExistingClients)
{
    ConfigInfo configuration;
    configuration.platformConfig["spaceId"] = kClientsSpace;
    m_facade.getConfigurationClient()->setConfigInfo(configuration);
    PopulationInfo population;
    population.spaceId = kClientsSpace;
    CachedAnswer<PopulationInfo>& populations = m_facade.getProfileClient()->getPopulationsCache();
    populations.store(String(kClientsSpace), List<PopulationInfo>{population});
    CachedAnswer<NewsInfo>& news = m_facade.getNewsClient()->getNewsCache();
    NewsInfo item;
    item.newsId = "n1";
    news.store(String(kClientsSpace), List<NewsInfo>{item});
    ConnectionCache& connections = m_facade.getMessagingClient()->getConnectionCache();
    connections.addConnections({cachedConnection("a")});
    FriendCache& friends = m_facade.getSocialFeedClient()->getFriendCache();
    friends.setFriends(FriendList(1));
    const List<String> newsSpaces = m_facade.getNewsClient()->getRequestSpaceIds(List<String>());
    ASSERT_EQ(newsSpaces.size(), 1u);
    EXPECT_EQ(text(newsSpaces.front()), kClientsSpace);

    // Before the logout both answers come from the caches.
    const List<String> populationSpaces = textList({kClientsSpace});
    EXPECT_TRUE(populations.canAnswer(populations.takeRefreshFlag(), populationSpaces));
    EXPECT_TRUE(news.canAnswer(news.takeRefreshFlag(), newsSpaces));

    signIn();
    // Nothing dispatches here: the server is never asked (the request is tested on its own).
    AsyncResult<int32_t> result = m_facade.logout();
    EXPECT_TRUE(result.isProcessing());
    EXPECT_FALSE(m_facade.getAuthenticationClient()->hasValidSessionInfo());

    // The next requests ask the server; the refresh emptied the caches, so the one after too.
    EXPECT_FALSE(populations.canAnswer(populations.takeRefreshFlag(), populationSpaces));
    EXPECT_FALSE(news.canAnswer(news.takeRefreshFlag(), newsSpaces));
    EXPECT_FALSE(news.canAnswer(news.takeRefreshFlag(), newsSpaces));
    EXPECT_FALSE(friends.isFilled());
    EXPECT_EQ(connections.getAllConnections().size(), 1u); // dropped only when next used
    List<ConnectionInfo> found;
    EXPECT_FALSE(connections.getConnections(kClientsSession, found));
    EXPECT_TRUE(connections.getAllConnections().empty());

    // Without a valid session there is nothing to tell the server: the logout succeeds at once.
    result = m_facade.logout();
    EXPECT_TRUE(result.hasSucceeded());
    EXPECT_EQ(text(result.getError().message), "Logout unecessary. SessionInfo is invalid.");
}

TEST_F(ServiceClients, LogoutOfAnExpiredSessionForgetsItWithoutARequest)
{
    signIn(kClientsSession, 4999); // the clock stands 1 ms past its expiry
    AuthenticationClient* client = m_facade.getAuthenticationClient();
    ASSERT_TRUE(client->getSessionInfo());
    AsyncResult<int32_t> result = client->logout();
    EXPECT_TRUE(result.hasSucceeded());
    EXPECT_EQ(result.getError().code, 0);
    EXPECT_FALSE(client->getSessionInfo()) << "the stored session is deleted";
}

TEST(ServiceCaches, AnswersFromCacheOnlyForOneMatchingSpace)
{
    const String space(kClientsSpace);
    const String session(kClientsSession);
    struct Case
    {
        bool refresh;
        const String* cached;
        List<String> spaces;
        bool expected;
    };
    const Case cases[] = {
        {false, &space, textList({kClientsSpace}), true},
        {true, &space, textList({kClientsSpace}), false},
        {false, &space, textList({kClientsSpace, kClientsSpace}), false},
        {false, &space, List<String>(), false},
        {false, nullptr, textList({kClientsSpace}), false},
        {false, &space, textList({"11111111-2222-3333-4444-55555555555A"}), false},
        // Letter case is ignored.
        {false, &session, textList({"6F1C2A4E-3B7D-4C9A-8E21-0D5F6A7B8C9D"}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answersFromCache(c.refresh, c.cached, c.spaces), c.expected);
}

TEST(ServiceCaches, ConnectionInvalidationsApplyAtNextUse)
{
    LibraryScope library;
    const SmartPointer<ConnectionCache> cache(AVU_NEW ConnectionCache);
    cache->addConnections({cachedConnection("a"), cachedConnection("b")});
    // "Everything" followed by one id before the next use drops only that id.
    cache->invalidateAll();
    cache->invalidate(cachedConnection("a").connectionId);
    cache->applyInvalidations();
    ASSERT_EQ(cache->getAllConnections().size(), 1u);
    EXPECT_EQ(text(cache->getAllConnections().front().connectionId),
              text(cachedConnection("b").connectionId));
    // Applied once: a later use changes nothing.
    cache->addConnections({cachedConnection("a")});
    cache->applyInvalidations();
    EXPECT_EQ(cache->getAllConnections().size(), 2u);
    ConnectionInfo otherAddress = cachedConnection("b");
    otherAddress.contactUrl = "https://elsewhere";
    cache->removeConnection(cachedConnection("a"));
    cache->removeConnection(otherAddress);
    ASSERT_EQ(cache->getAllConnections().size(), 1u);
    EXPECT_EQ(text(cache->getAllConnections().front().connectionId),
              text(cachedConnection("b").connectionId));
}

TEST(FacadeLogout, InvalidFacadeGivesAFailedResult)
{
    AssertRecorder asserts;
    auto facade = std::make_unique<Facade>();
    const size_t before = AssertRecorder::count();
    AsyncResult<int32_t> result = facade->logout();
    EXPECT_EQ(AssertRecorder::count(), before + 1);
    EXPECT_TRUE(result.hasFailed());
    facade.reset();
}

TEST(UserContent, CheckFailsAndFlagsReplaceRefusedTexts)
{
    LibraryScope library;
    UserContentChecker checker;
    AsyncResult<Vector<bool>> check = checker.ValidateUserContent(textList({"a"}), "en-US");
    EXPECT_TRUE(check.hasFailed());
    EXPECT_EQ(check.getError().code, 1);
    EXPECT_EQ(text(check.getError().message), "Profanity filtering is only implemented for Xenon.");

    List<WallPost> wall(2);
    wall.front().message = "p1";
    wall.front().comments = {WallComment{"", "", "c1", {}}, WallComment{"", "", "c2", {}}};
    wall.back().message = "p2";
    UserContentChecker::applyToWall(wall, Vector<bool>{true, false, true, false, false});
    EXPECT_EQ(text(wall.front().message), "p1");
    EXPECT_EQ(text(wall.front().comments.front().message), "(Forbidden Terms)");
    EXPECT_EQ(text(wall.front().comments.back().message), "c2");
    EXPECT_EQ(text(wall.back().message), "(Forbidden Terms)");

    auto makeFriend = [](const char* name)
    {
        FriendInfo info;
        if (name)
        {
            info.orvia = SmartPointer<FriendInfoOrvia>(AVU_NEW FriendInfoOrvia);
            info.orvia->profile.nameOnPlatform = name;
        }
        return info;
    };
    FriendList friends{makeFriend("f1"), makeFriend(nullptr), makeFriend("f2")};
    const SmartPointer<FriendInfoOrvia> shared = friends.front().orvia;
    UserContentChecker::applyToFriends(friends, Vector<bool>{false, true});
    EXPECT_EQ(text(friends.front().orvia->profile.nameOnPlatform), "(Forbidden Terms)");
    EXPECT_EQ(text(shared->profile.nameOnPlatform), "f1") << "a shared record is never written";
    EXPECT_EQ(text(friends.back().orvia->profile.nameOnPlatform), "f2");

    // Too few flags: each missing one is reported and its text kept.
    AssertRecorder asserts;
    UserContentChecker::applyToFriends(friends, Vector<bool>());
    EXPECT_EQ(AssertRecorder::count(), 2u);
    EXPECT_EQ(text(friends.back().orvia->profile.nameOnPlatform), "f2");
}

TEST(EntityQuery, FilterFieldsInOrder)
{
    LibraryScope library;
    EntitySearchFilter full;
    full.name = "a b";
    full.type = "x";
    full.setTags(textList({"t1", "t/2"}));
    full.setTags(full.tags);
    EntitySearchFilter spaceOnly;
    spaceOnly.spaceId = Guid(kClientsSpace);
    EntitySearchFilter euro;
    euro.name = String(u"\u20AC");
    euro.spaceId = Guid("00000000-0000-0000-0000-000000000000");
    struct Case
    {
        const EntitySearchFilter& filter;
        bool spaceSearch;
        std::string expected;
    };
    const Case cases[] = {
        {full, false, "?name=a%20b&type=x&tags=t1,t%2F2"},
        {spaceOnly, true, ""},
        {spaceOnly, false, std::string("?spaceId=") + kClientsSpace},
        {euro, false, "?name=%23"},
        {EntitySearchFilter(), false, ""},
    };
    for (const Case& c : cases)
    {
        StringStream query;
        appendEntityFilterQuery(query, c.filter, c.spaceSearch);
        EXPECT_EQ(text(query.getString()), c.expected);
    }
}

TEST(ConfigResources, DefaultsUnderBothNames)
{
    LibraryScope library;
    const ConfigInfo info;
    const std::string base = "https://{env}" + text(getServicesHostName()) + "/{version}";
    struct Case
    {
        const char* name;
        const char* gatewayName;
        std::string url;
        int32_t version;
    };
    const Case cases[] = {
        {"config", "applications", base + "/applications/{applicationId}/configuration", 1},
        {"policies", "policies", base + "/policies", 2},
        {"profiles/sessions", "sessions", base + "/profiles/sessions", 2},
        {"users", "users", base + "/users", 2},
    };
    EXPECT_EQ(info.resources.size(), 4u);
    EXPECT_EQ(info.gatewayResources.size(), 4u);
    for (const Case& c : cases)
    {
        const ConfigInfoResource& resource = info.resources.at(c.name);
        const ConfigInfoResource& gateway = info.gatewayResources.at(c.gatewayName);
        EXPECT_EQ(text(resource.name), c.name);
        EXPECT_EQ(text(resource.url), c.url);
        EXPECT_EQ(resource.version, c.version);
        // The gateway entry keeps the resource's own name under its gateway key.
        EXPECT_EQ(text(gateway.name), c.name);
        EXPECT_EQ(text(gateway.url), c.url);
        EXPECT_EQ(gateway.version, c.version);
    }
}

TEST(IdentityErrors, SessionAndSharedServerCodesDecide)
{
    LibraryScope library;
    auto body = [](int errorCode)
    {
        return String::formatText("{\"transactionId\":\"t1\",\"errorCode\":%d,\"errorContext\":\"ctx\","
                                  "\"httpCode\":409,\"message\":\"boom\",\"moreInfo\":\"link\","
                                  "\"transactionTime\":\"2026-12-17\"}",
                                  errorCode);
    };
    const std::string session = "JobLogin/avuservices::SessionErrorHandler::handleErrorImpl: Failed reason: ";
    const std::string identity =
        "JobLogin/avuservices::IdentityErrorHandler::handleErrorImpl: Failed reason: ";
    struct Case
    {
        int serverCode;
        int32_t code;
        std::string message;
    };
    const Case cases[] = {
        {1, 260, identity + "Missing parameter - boom"},
        {5, 265, identity + "API deprecated - boom"}, // nothing gives 264
        {100, 266, identity + "Internal server error - boom"},
        {1100, 267, identity + "Forbidden - boom"},
        {1204, 272, identity + "User needs to accept latest legal opt-ins - boom"},
        {1001, 273, session + "Email required - boom"},
        {1004, 274, session + "Password required - boom"},
        {1300, 275, session + "Security code needed - boom"},
        {1301, 276, session + "Security challenge needed - boom"},
        // Neither table knows 6: the status (409 has no common code) leaves the fallback.
        {6, 256, "JobLogin/Default Error Handler: Failed reason: boom"},
    };
    for (const Case& c : cases)
    {
        SessionErrorHandler handler;
        RestServerFault fault;
        handler.handleError(fault, HttpResponse(409, HttpHeader(), body(c.serverCode)), String(),
                            String("JobLogin::step"));
        EXPECT_EQ(fault.code, c.code) << c.serverCode;
        EXPECT_EQ(text(fault.message), c.message) << c.serverCode;
    }
}

TEST(MessagingRecords, InstantMessageValidity)
{
    InstantMessage valid;
    valid.sourceProfileId = kClientsSession;
    valid.sourceApplicationId = kClientsSpace;
    valid.messageType = "chat";
    valid.datePosted = "2026-05-01T00:00:00";
    EXPECT_TRUE(valid.isValid()) << "the content may be empty";
    const std::function<void(InstantMessage&)> breakers[] = {
        [](InstantMessage& m) { m.sourceProfileId = "00000000-0000-0000-0000-000000000000"; },
        [](InstantMessage& m) { m.sourceApplicationId = "x"; },
        [](InstantMessage& m) { m.messageType = ""; },
        [](InstantMessage& m) { m.datePosted = ""; },
    };
    for (const auto& breakIt : breakers)
    {
        InstantMessage broken = valid;
        breakIt(broken);
        EXPECT_FALSE(broken.isValid());
    }
}

TEST(SocialFeed, FindByIdGivesTheMappedItemOrNull)
{
    int first = 1;
    int second = 2;
    Map<uint32_t, int*> items;
    EXPECT_EQ(findById(items, 0u), nullptr);
    items[0] = &first;
    items[0xFFFFFFFFu] = &second;
    const std::pair<uint32_t, int*> cases[] = {{0u, &first}, {0xFFFFFFFFu, &second}, {1u, nullptr}};
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(findById(items, id), expected) << id;
}

TEST(EventConfiguration, StoredWholeAndSelfAssignmentKeepsTheMap)
{
    LibraryScope library;
    EventManager& manager = *InstancesManager::getInstancePointer()->getEventManager();
    EventsConfiguration configuration;
    configuration.first = 1;
    configuration.values["player.start"] = 4;
    configuration.last = 9;
    manager.setEventsConfiguration(configuration);
    manager.setEventsConfiguration(manager.getEventsConfiguration());
    const EventsConfiguration& stored = manager.getEventsConfiguration();
    EXPECT_EQ(stored.first, 1);
    EXPECT_EQ(stored.last, 9);
    ASSERT_EQ(stored.values.size(), 1u);
    EXPECT_EQ(stored.values.at("player.start"), 4);
}

TEST(Credentials, LogFormMasksEverySecret)
{
    PlayerCredentials credentials;
    credentials.emailAddress = "a@b.c";
    credentials.password = "hunter2";
    const std::pair<int32_t, const char*> kinds[] = {{0, "Facebook"},    {1, "OrviaPC"}, {2, "AvuMobile"},
                                                     {3, "AvuServices"}, {4, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [kind, name] : kinds)
    {
        credentials.kind = kind;
        credentials.ticket = "";
        StringStream withoutToken;
        withoutToken << credentials;
        EXPECT_EQ(text(withoutToken.getString()),
                  "PlayerCredentials: EmailAddress(a@b.c), Password(***), Token()");
        credentials.ticket = "secret-token";
        StringStream withToken;
        withToken << credentials;
        EXPECT_EQ(text(withToken.getString()),
                  std::string("PlayerCredentials: EmailAddress(a@b.c), Password(***), Token(") + name +
                      ": ***)");
    }
}

TEST(FacadeClientRoutines, NewsSpacesActionsAndProfiles)
{
    const List<String> one = NewsClient::makeSpaceIdList(Guid(kClientsSpace));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(text(one.front()), kClientsSpace);
    EXPECT_TRUE(NewsClient::makeSpaceIdList(Guid("00000000-0000-0000-0000-000000000000")).empty());
    EXPECT_TRUE(NewsClient::makeSpaceIdList(Guid("short")).empty());

    NewsAction action{"open", "p", "n", "d"};
    action.reset();
    EXPECT_TRUE(action.type.isEmpty() && action.parameter.isEmpty() && action.name.isEmpty() &&
                action.description.isEmpty());

    List<ProfileInfo> profiles;
    for (const auto& [id, platform] :
         {std::pair{"p1", "Orvia"}, std::pair{"p2", "orvia"}, std::pair{"p3", "orvia"}})
    {
        profiles.emplace_back();
        profiles.back().profileId = id;
        profiles.back().platformType = platform;
    }
    const ProfileInfo* orvia = findOrviaProfile(profiles);
    ASSERT_NE(orvia, nullptr);
    EXPECT_EQ(text(orvia->getProfileId()), "p2"); // exact text, first match
    EXPECT_EQ(findProfileByPlatformType(profiles, "steam"), nullptr);
    EXPECT_STREQ(ProfileInfo::getPlatformIdKey(), "idOnPlatform");
}

} // namespace
} // namespace avuservices
