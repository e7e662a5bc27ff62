#include "avuservices/core/facade.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/serviceData/playerCredentials.hpp"
#include "avuservices/session/jobCreateSession.hpp"
#include "avuservices/testSupport/servicesFake.hpp"
#include "avuservices/types/digest.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::FakeReply;
using testing::FakeRequest;
using testing::ServicesFake;
using testing::text;

const std::string kTicket = std::string("orvia-ticket-") + testing::ServicesFakeTest::kSecretMark;
const std::string kSessionTicket = std::string("session-ticket-") + testing::ServicesFakeTest::kSecretMark;

// The headers a request carried, without those the transfer itself adds.
std::map<std::string, std::string> serviceHeaders(const FakeRequest& request)
{
    static const std::set<std::string> kTransport = {"host",           "user-agent",      "accept",
                                                     "content-length", "accept-encoding", "expect"};
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : request.headers)
    {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!kTransport.count(lower))
            headers[name] = value;
    }
    return headers;
}

std::vector<int32_t> kindsOf(AuthenticationListener& listener)
{
    std::vector<int32_t> kinds;
    while (SmartPointer<AuthenticationNotification> notification = listener.popNotification())
        kinds.push_back(notification->kind);
    return kinds;
}

class Login : public testing::ServicesFakeTest
{
protected:
    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        if (IsSkipped())
            return;
        m_listener = authentication().createNotificationListener();
    }
    void TearDown() override
    {
        m_listener.release();
        ServicesFakeTest::TearDown();
    }

    AsyncResult<int32_t> login(const PlayerCredentials& credentials)
    {
        JsonWriter extra;
        extra["TTPA"] = 5;
        AsyncResult<int32_t> result = m_facade->login(credentials, extra);
        EXPECT_TRUE(result.wait(testing::kClientWaitMs));
        return result;
    }

    // The login failed, left no session and asked for no configuration.
    void expectFailedSessionLogin(const AsyncResult<int32_t>& result, int32_t code)
    {
        EXPECT_TRUE(result.hasFailed());
        EXPECT_EQ(result.getError().code, code) << text(result.getError().message);
        EXPECT_FALSE(authentication().getSessionInfo());
        EXPECT_TRUE(ServicesFake::get().records("GET", configurationPath()).empty());
        EXPECT_TRUE(kindsOf(*m_listener).empty());
    }

    SmartPointer<AuthenticationListener> m_listener;
};

TEST_F(Login, OrviaTicketOpensTheSessionThenFetchesTheConfiguration)
{
    answerLogin(sessionAnswer(kSessionTicket));
    const AsyncResult<int32_t> result = login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().message);
    EXPECT_EQ(text(result.getError().message), "OK");

    const std::vector<FakeRequest> requests = ServicesFake::get().records();
    ASSERT_EQ(requests.size(), 2u);
    const FakeRequest& open = requests[0];
    EXPECT_EQ(open.method, "POST");
    EXPECT_EQ(open.path, kSessionsPath);
    const std::map<std::string, std::string> expected = {{"Content-Type", "application/json"},
                                                         {"Avu-AppId", kApplicationId},
                                                         {"Avu-RequestedPlatformType", "orvia"},
                                                         {"Authorization", "orviapc_v1 t=" + kTicket}};
    EXPECT_EQ(serviceHeaders(open), expected);
    EXPECT_EQ(open.body, std::string("{\"genomeId\":\"") + kApplicationId + "\"}");

    const FakeRequest& configuration = requests[1];
    EXPECT_EQ(configuration.method, "GET");
    EXPECT_EQ(configuration.path, configurationPath());
    EXPECT_EQ(configuration.header("Authorization"), "Avu_v1 t=" + kSessionTicket);
    EXPECT_EQ(configuration.header("Avu-SessionId"), kSessionId);

    EXPECT_EQ(kindsOf(*m_listener), std::vector<int32_t>{AuthenticationNotification::SessionStored});
    const SmartPointer<const SessionInfo> session = authentication().getSessionInfo();
    ASSERT_TRUE(session);
    EXPECT_TRUE(authentication().hasValidSessionInfo());
    EXPECT_EQ(text(session->ticket), kSessionTicket);
    EXPECT_EQ(text(session->spaceId), kSpaceId);
    EXPECT_EQ(session->environment, 9);
    EXPECT_EQ(session->getPlayerCredentials()->kind, PlayerCredentials::OrviaPC);

    // The configuration is in: its addresses answer, the switches are as answered, the
    // renewal is planned for the session's expiry and the event service's set-up ran.
    ConfigurationClient& configurationClient = *m_facade->getConfigurationClient();
    EXPECT_TRUE(configurationClient.isConfigReceived());
    EXPECT_EQ(text(configurationClient.getResourceUrl("friends", 2)),
              "https://" + ServicesFake::get().host() + "/v2/profiles/{profileId}/friends");
    // Every switch but ContentFiltering and the event set-up's two (the fixture's default).
    EXPECT_EQ(configurationClient.getFeatureSwitches(), 0xFFFCFFFEu);
    EXPECT_EQ(authentication().getExtensionDueTimeMs(), session->localExpiryMs);
    EXPECT_TRUE(m_facade->getEventClient()->getInternal().isPlayerStartCreated());
    EXPECT_TRUE(m_facade->getEventClient()->getPostLoginResult().wait(testing::kClientWaitMs));
}

TEST_F(Login, CredentialKindsChooseTheAuthorization)
{
    const std::string password = std::string("pw-") + kSecretMark;
    const std::string pair = "player@example.test:" + password;
    const std::string basic = text(encodeBase64(pair.data(), pair.size()));
    extraSecrets().push_back(basic);
    const bool bannerAlreadyWritten = PlayerCredentials::hasLoggedDevelopmentBanner();
    struct Case
    {
        PlayerCredentials credentials;
        const char* platform;
        std::string authorization;
    };
    const Case cases[] = {
        {PlayerCredentials(kTicket.c_str(), PlayerCredentials::AvuMobile), "avumobile",
         "AvuMobile_v1 t=" + kTicket},
        {PlayerCredentials(kTicket.c_str()), "orvia", "avu_v1 t=" + kTicket},
        {PlayerCredentials(kTicket.c_str(), PlayerCredentials::Facebook), "orvia", "fb t=" + kTicket},
        {PlayerCredentials("player@example.test", password.c_str()), "orvia", "Basic " + basic},
        {PlayerCredentials("player@example.test", password.c_str()), "orvia", "Basic " + basic},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.authorization);
        ServicesFake::get().reset();
        answerLogin(sessionAnswer(kSessionTicket));
        EXPECT_TRUE(login(c.credentials).hasSucceeded());
        const std::vector<FakeRequest> opened = ServicesFake::get().records("POST", kSessionsPath);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].header("Avu-RequestedPlatformType"), c.platform);
        EXPECT_EQ(opened[0].header("Authorization"), c.authorization);
        EXPECT_TRUE(m_facade->logout().wait(testing::kClientWaitMs));
    }
    const std::string banner =
        "# This constructor should only be used during development. Final game should be "
        "using OrviaPC or AvuServices ticket. #";
    EXPECT_EQ(m_library->lines().countContaining(banner), bannerAlreadyWritten ? 0u : 1u);

    // A kind the library does not know sends nothing.
    ServicesFake::get().reset();
    kindsOf(*m_listener);
    const AsyncResult<int32_t> refused = login(PlayerCredentials(kTicket.c_str(), 7));
    expectFailedSessionLogin(refused, 256);
    EXPECT_EQ(text(refused.getError().message), "Login failed because of invalid input arguments.");
    EXPECT_TRUE(ServicesFake::get().records().empty());
    EXPECT_TRUE(m_library->lines().contains("Type of credentials is not valid: Unknown"));
}

TEST_F(Login, ASessionCanBeOpenedWithAnEmailAddressAlone)
{
    // The form the profile link uses: Basic authorization, nothing stored by the job itself.
    const std::string password = std::string("pw-") + kSecretMark;
    const std::string pair = "player@example.test:" + password;
    extraSecrets().push_back(text(encodeBase64(pair.data(), pair.size())));
    ServicesFake::get().setReply("POST", kSessionsPath, {200, sessionAnswer(kSessionTicket)});
    AsyncResult<SmartPointer<SessionInfo>> result("email session");
    result.startTask(AVU_NEW JobCreateSession(result, *m_facade, "player@example.test", password.c_str()));
    ASSERT_TRUE(result.wait(testing::kClientWaitMs));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().message);
    EXPECT_EQ(text(result.getResult()->ticket), kSessionTicket);
    EXPECT_FALSE(authentication().getSessionInfo());
    const std::vector<FakeRequest> opened = ServicesFake::get().records("POST", kSessionsPath);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].header("Authorization"), "Basic " + extraSecrets().back());
    EXPECT_EQ(opened[0].header("Avu-RequestedPlatformType"), "orvia");
}

TEST_F(Login, SessionAnswersThatFailLeaveNoSession)
{
    auto withoutMember = [](const char* name)
    {
        return sessionAnswer(kSessionTicket, "2026-05-01T03:00:00",
                             [name](std::vector<std::pair<std::string, std::string>>& members)
                             {
                                 for (auto it = members.begin(); it != members.end(); ++it)
                                     if (it->first == name)
                                     {
                                         members.erase(it);
                                         break;
                                     }
                             });
    };
    auto withMember = [](const char* name, const char* value)
    {
        return sessionAnswer(kSessionTicket, "2026-05-01T03:00:00",
                             [name, value](std::vector<std::pair<std::string, std::string>>& members)
                             {
                                 for (auto& member : members)
                                     if (member.first == name)
                                         member.second = value;
                             });
    };
    const std::string full = sessionAnswer(kSessionTicket);
    struct Case
    {
        const char* what;
        FakeReply reply;
        int32_t code;
        const char* message; // null: not checked
    };
    const Case cases[] = {
        {"no ticket", {200, withoutMember("ticket")}, 6, "Failed to parse profile/sessions response."},
        {"profile id not a GUID", {200, withMember("profileId", "\"7b7b-not-a-guid\"")}, 6, nullptr},
        {"user id not a GUID",
         {200, withMember("userId", "\"9c9c9c9c_1111_2222_3333_444444444444\"")},
         6,
         nullptr},
        {"space id not a GUID",
         {200, withMember("spaceId", "\"00000000-0000-0000-0000-000000000000\"")},
         6,
         nullptr},
        {"empty body", {200, ""}, 6, "Failed to parse JSON body."},
        {"array", {200, "[]"}, 6, "Malformed JSON returned from 'CreateSession'."},
        {"not JSON", {200, "ticket=" + kSessionTicket}, 6, "Failed to parse JSON body."},
        // The answer ends before its declared end: cut JSON.
        {"short body",
         {200, full, "", 0, 5, static_cast<int64_t>(full.size() / 2)},
         6,
         "Failed to parse JSON body."},
        {"legal opt-ins", {400, errorAnswer(1204, 400)}, 272, nullptr},
        {"security code", {400, errorAnswer(1300, 400)}, 275, nullptr},
        {"deprecated", {400, errorAnswer(5, 400)}, 265, nullptr},
        {"unknown server code", {400, errorAnswer(6, 400)}, 256, nullptr},
        {"connection cut mid-body", {200, full, "cut"}, 83, nullptr},
        {"announced past the cap", {200, full, "oversized", 0, 5, int64_t{1} << 40}, 83, nullptr},
        // Past what a ticket can need: refused as it is read, before any request carries it.
        {"a ticket of 4 MiB",
         {200, sessionAnswer(std::string(4 << 20, 'T') + kSessionTicket)},
         6,
         "Failed to parse profile/sessions response."},
        {"a name of 1 MiB",
         {200, withMember("nameOnPlatform", ("\"" + std::string(1 << 20, 'N') + "\"").c_str())},
         6,
         "Failed to parse profile/sessions response."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ServicesFake::get().reset();
        answerLogin("");
        ServicesFake::get().setReply("POST", kSessionsPath, c.reply);
        const AsyncResult<int32_t> result =
            login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC));
        expectFailedSessionLogin(result, c.code);
        if (c.message)
        {
            EXPECT_EQ(text(result.getError().message), c.message);
        }
    }
    EXPECT_TRUE(m_library->lines().contains("\"ticket\":\"***\""));
    // Huge answers leave no huge log line.
    for (const std::string& line : m_library->lines().get())
        EXPECT_LT(line.size(), 64u * 1024) << line.substr(0, 200);
}

// A sessions answer is read only when its headers allow JSON: an absent header says nothing, a
// JSON media type passes with any letter case and a UTF-8 charset, and a coded body (the library
// asks for no coding) is refused like any other type.
TEST_F(Login, AnAnswerIsReadOnlyWhenItsHeadersAllowJson)
{
    struct Case
    {
        const char* header;
        const char* value;
        const char* refusal; // null: the session is read
    };
    const Case cases[] = {
        {"Content-Type", "application/json", nullptr},
        {"Content-Type", "Application/JSON; charset=UTF-8", nullptr},
        {"Content-Type", "application/json;charset=\"utf-8\"", nullptr},
        {"Content-Type", "application/vnd.avu.session+json", nullptr},
        {"Content-Encoding", "identity", nullptr},
        {"Content-Type", "text/html", "The answer's Content-Type 'text/html' is not JSON."},
        {"Content-Type", "text/plain; charset=utf-8",
         "The answer's Content-Type 'text/plain; charset=utf-8' is not JSON."},
        {"Content-Type", "application/jsonp", "The answer's Content-Type 'application/jsonp' is not JSON."},
        {"Content-Type", "application/json; charset=iso-8859-1",
         "The answer's Content-Type 'application/json; charset=iso-8859-1' is not JSON."},
        {"Content-Type", "", "The answer's Content-Type '' is not JSON."},
        {"Content-Encoding", "gzip", "The answer's Content-Encoding 'gzip' was not asked for."},
        {"Content-Encoding", "br", "The answer's Content-Encoding 'br' was not asked for."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.header) + ": " + c.value);
        ServicesFake::get().reset();
        answerLogin(sessionAnswer(kSessionTicket));
        ServicesFake::get().setReply(
            "POST", kSessionsPath,
            FakeReply(200, sessionAnswer(kSessionTicket)).withHeader(c.header, c.value));
        const AsyncResult<int32_t> result =
            login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC));
        if (!c.refusal)
        {
            EXPECT_TRUE(result.hasSucceeded()) << text(result.getError().message);
            authentication().clearSessionInfo();
            kindsOf(*m_listener);
            continue;
        }
        expectFailedSessionLogin(result, 6);
        EXPECT_EQ(text(result.getError().message), c.refusal);
    }
}

// The session request may be redirected within the services' origin, never away from it: the
// login then fails with a message naming both origins, and the other origin (the same server as
// "localhost") gets no request.
TEST_F(Login, ARedirectAwayFromTheServicesFailsTheLogin)
{
    const std::string services = testing::HttpTestServers::get().url("");
    const std::string other = testing::HttpTestServers::get().otherOriginUrl("");
    answerLogin(sessionAnswer(kSessionTicket));
    ServicesFake::get().setReply("POST", kSessionsPath,
                                 FakeReply(307).withHeader("Location", other + "/fake" + kSessionsPath));
    const AsyncResult<int32_t> refused =
        login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC));
    expectFailedSessionLogin(refused, 83);
    EXPECT_EQ(text(refused.getError().message), "The answer redirects the request from " + services + " to " +
                                                    other + ", another origin: the redirect is refused.");
    EXPECT_EQ(ServicesFake::get().records("POST", kSessionsPath).size(), 1u);

    ServicesFake::get().reset();
    answerLogin(sessionAnswer(kSessionTicket));
    ServicesFake::get().setReply("POST", kSessionsPath, FakeReply(307).withHeader("Location", "/fake/moved"));
    ServicesFake::get().setReply("POST", "/moved", {200, sessionAnswer(kSessionTicket)});
    const AsyncResult<int32_t> moved = login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC));
    EXPECT_TRUE(moved.hasSucceeded()) << text(moved.getError().message);
    const std::vector<FakeRequest> followed = ServicesFake::get().records("POST", "/moved");
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0].header("Authorization"), "orviapc_v1 t=" + kTicket);
}

TEST_F(Login, AStalledAnswerTimesOutAndAnAnswerPastTheCapIsRefused)
{
    const uint64_t timeoutMs = 1000;
    InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine()->setOption(
        HTTPEngineConfiguration::Timeout, &timeoutMs);
    answerLogin("");
    ServicesFake::get().setReply("POST", kSessionsPath, {200, sessionAnswer(kSessionTicket), "stall", 0, 3});
    expectFailedSessionLogin(login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC)), 84);

    // A body larger than the engine's answer cap (lowered here) fails the request unread.
    const uint32_t capBytes = 64;
    InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine()->setOption(
        HTTPEngineConfiguration::MaxResponseBytes, &capBytes);
    ServicesFake::get().setReply("POST", kSessionsPath, {200, sessionAnswer(kSessionTicket)});
    expectFailedSessionLogin(login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC)), 83);
}

TEST_F(Login, AFailedConfigurationLogsTheSessionOut)
{
    struct Case
    {
        const char* what;
        FakeReply reply;
        int32_t code;
        const char* message; // null: not checked
    };
    const char* const noGateway =
        "The configuration names no gateway resources: the services cannot be reached.";
    const Case cases[] = {
        {"server error", {500, errorAnswer(100, 500)}, 101, nullptr},
        {"empty configuration", {200, ""}, 6, nullptr},
        {"two root members", {200, R"({"configuration":{},"more":1})"}, 6, nullptr},
        // Answers that would leave every service off and only the built-in addresses.
        {"configuration not an object", {200, R"({"configuration":[]})"}, 6, noGateway},
        {"configuration empty", {200, R"({"configuration":{}})"}, 6, noGateway},
        {"no gateway resource readable",
         {200,
          R"({"configuration":{"gatewayResources":[{"name":"sessions","url":"https://h/s"},)"
          R"({"name":"users","url":"http://h/u","version":2}],"featuresSwitches":[{"name":"Everything","value":true}]}})"},
         6,
         noGateway},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ServicesFake::get().reset();
        answerLogin(sessionAnswer(kSessionTicket));
        ServicesFake::get().setReply("GET", configurationPath(), c.reply);
        const AsyncResult<int32_t> result =
            login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC));
        EXPECT_TRUE(result.hasFailed());
        EXPECT_EQ(result.getError().code, c.code) << text(result.getError().message);
        if (c.message)
        {
            EXPECT_EQ(text(result.getError().message), c.message);
        }
        EXPECT_FALSE(authentication().getSessionInfo());
        EXPECT_EQ(kindsOf(*m_listener), (std::vector<int32_t>{AuthenticationNotification::SessionStored,
                                                              AuthenticationNotification::SessionCleared}));
        const std::vector<FakeRequest> closed = ServicesFake::get().records("DELETE", kSessionsPath);
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].header("Authorization"), "Avu_v1 t=" + kSessionTicket);
        // The failed download changed nothing of the defaults.
        EXPECT_FALSE(m_facade->getConfigurationClient()->isConfigReceived());
        EXPECT_EQ(m_facade->getConfigurationClient()->getFeatureSwitches(), 0xFFFFFFFFu);
    }
}

TEST_F(Login, LogoutForgetsTheSessionBeforeTheServerAnswers)
{
    struct Case
    {
        FakeReply reply;
        int32_t code;
    };
    const Case cases[] = {{{200, "", "", 300}, 0}, {{401, errorAnswer(3, 401), "", 300}, 262}};
    for (const Case& c : cases)
    {
        ServicesFake::get().reset();
        answerLogin(sessionAnswer(kSessionTicket));
        ServicesFake::get().setReply("DELETE", kSessionsPath, c.reply);
        ASSERT_TRUE(login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC)).hasSucceeded());
        kindsOf(*m_listener);
        AsyncResult<int32_t> result = m_facade->logout();
        EXPECT_FALSE(authentication().hasValidSessionInfo());
        EXPECT_FALSE(authentication().getSessionInfo());
        EXPECT_EQ(kindsOf(*m_listener), std::vector<int32_t>{AuthenticationNotification::SessionCleared});
        ASSERT_TRUE(result.wait(testing::kClientWaitMs));
        EXPECT_EQ(result.getError().code, c.code) << text(result.getError().message);
        const std::vector<FakeRequest> closed = ServicesFake::get().records("DELETE", kSessionsPath);
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].header("Authorization"), "Avu_v1 t=" + kSessionTicket);
        EXPECT_EQ(closed[0].body, "{}");
        EXPECT_FALSE(m_facade->getEventClient()->getInternal().isPlayerStartCreated());
    }
    // Without a session nothing is sent.
    ServicesFake::get().reset();
    const AsyncResult<int32_t> unnecessary = m_facade->logout();
    EXPECT_TRUE(unnecessary.hasSucceeded());
    EXPECT_EQ(text(unnecessary.getError().message), "Logout unecessary. SessionInfo is invalid.");
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

TEST_F(Login, ASecondLoginClearsTheFirstAndAThirdInFlightIsRefused)
{
    answerLogin(sessionAnswer(kSessionTicket));
    ASSERT_TRUE(login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC)).hasSucceeded());
    kindsOf(*m_listener);
    ASSERT_TRUE(login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC)).hasSucceeded());
    EXPECT_EQ(kindsOf(*m_listener), (std::vector<int32_t>{AuthenticationNotification::SessionCleared,
                                                          AuthenticationNotification::SessionStored}));
    EXPECT_EQ(
        m_library->lines().countContaining("Player credentials already exist on the AvuServices facade."),
        1u);

    ServicesFake::get().setReply("POST", kSessionsPath, {200, sessionAnswer(kSessionTicket), "", 1500});
    const PlayerCredentials credentials(kTicket.c_str(), PlayerCredentials::OrviaPC);
    AsyncResult<int32_t> first = m_facade->login(credentials, JsonWriter());
    AsyncResult<int32_t> second = m_facade->login(credentials, JsonWriter());
    const AsyncResult<int32_t> third = m_facade->login(credentials, JsonWriter());
    EXPECT_TRUE(third.hasFailed());
    EXPECT_EQ(third.getError().code, 7);
    EXPECT_TRUE(first.wait(testing::kClientWaitMs));
    EXPECT_TRUE(second.wait(testing::kClientWaitMs));
}

TEST_F(Login, AccountIssuesStartTheirRepairOnceTheConfigurationIsIn)
{
    const char* issue = R"([{"type":3,"blocking":null,"localeCode":"en-US","title":null,"content":null,)"
                        R"("urlRef":null,"urlText":null}])";
    auto withIssue = [issue](std::vector<std::pair<std::string, std::string>>& members)
    {
        for (auto& member : members)
            if (member.first == "accountIssues")
                member.second = issue;
    };
    struct Case
    {
        std::vector<std::pair<std::string, bool>> switches;
        int32_t code;
    };
    const Case cases[] = {{allSwitches(), 2560}, {allSwitches({"FixAccountIssues"}), 2}};
    for (const Case& c : cases)
    {
        ServicesFake::get().reset();
        answerLogin(sessionAnswer(kSessionTicket, "2026-05-01T03:00:00", withIssue),
                    configurationAnswer(c.switches));
        ASSERT_TRUE(login(PlayerCredentials(kTicket.c_str(), PlayerCredentials::OrviaPC)).hasSucceeded());
        AsyncResult<int32_t> repair = m_facade->getUserClient()->getAccountIssueFixResult();
        EXPECT_EQ(text(repair.getDescription()), "avuservices::UserClient::tryFixAccountIssues");
        // The repair's own requests find no answer here: it fails, or is refused by its switch.
        EXPECT_TRUE(repair.wait(testing::kClientWaitMs));
        EXPECT_EQ(repair.getError().code, c.code);
        EXPECT_TRUE(m_facade->logout().wait(testing::kClientWaitMs));
    }
}

} // namespace
} // namespace avuservices
