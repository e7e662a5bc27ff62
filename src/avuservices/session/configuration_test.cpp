#include "avuservices/core/facade.hpp"
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/session/jobRequestConfig.hpp"
#include "avuservices/session/loginHelper.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

const char kSpace[] = "5a5a5a5a-1111-2222-3333-444444444444";

// A library without a dispatcher thread (nothing runs unless the test dispatches), a facade and a
// steady clock at 5 s.
class Configuration : public testing::InjectedSteadyClock
{
protected:
    Configuration() : InjectedSteadyClock(5000 * kNanosecondsPerMillisecond) {}

    ConfigurationClient& client() { return *m_facade.getConfigurationClient(); }
    void store(const std::string& answer)
    {
        ConfigInfo info;
        ASSERT_TRUE(info.parseJson(JsonReader(String(answer.c_str()))));
        client().setConfigInfo(info);
        client().updateFeatureSwitches();
    }
    void signIn(int32_t environment)
    {
        auto* session = AVU_NEW SessionInfo("1d1d1d1d-1111-2222-3333-444444444444", "ticket", 9000);
        session->environment = environment;
        m_facade.getAuthenticationClient()->setSessionInfo(session);
    }

    LibraryScope m_library;
    Facade m_facade;
};

TEST_F(Configuration, AddressesBeforeAnyDownload)
{
    const std::string host = text(getServicesHostName());
    // Automatic (the application's environment without a session) has no prefix.
    EXPECT_EQ(text(client().getResourceUrl("applications", 1)),
              "https://" + host + "/v1/applications/{applicationId}/configuration");
    EXPECT_EQ(text(getApplicationUrl(m_facade)), "https://" + host + "/v1/applications/" +
                                                     text(testing::testApplicationSettings().applicationId) +
                                                     "/configuration");
    // "config" is a key of the other resource map only.
    EXPECT_EQ(text(client().getResourceUrl("config", 1)), "");
    EXPECT_TRUE(m_library.lines().contains("Resource 'config' was not found."));

    // A valid session's environment decides the prefix.
    const std::pair<int32_t, std::string> environments[] = {
        {4, "dev-"}, {9, ""}, {15, "cn-"}, {12, "cert-cn-"}};
    for (const auto& [environment, prefix] : environments)
    {
        signIn(environment);
        EXPECT_EQ(text(getSessionsUrl(m_facade)), "https://" + prefix + host + "/v2/profiles/sessions");
        EXPECT_EQ(text(getUsersUrl(m_facade)), "https://" + prefix + host + "/v2/users");
    }
    advanceMs(4001); // the session expires: back to the application's environment
    EXPECT_EQ(text(getSessionsUrl(m_facade)), "https://" + host + "/v2/profiles/sessions");
}

TEST_F(Configuration, TheLibraryVersionWinsOverTheConfiguredOne)
{
    store(
        R"({"configuration":{"gatewayResources":[)"
        R"({"name":"profiles/entities","url":"https://{env}h/{version}/profiles/{profileId}/entities","version":3},)"
        R"({"name":"friends","url":"https://{env}h/{version}/friends","version":1}]}})");
    EXPECT_EQ(text(getProfileEntitiesUrl(m_facade, "p1")), "https://h/v1/profiles/p1/entities");
    EXPECT_TRUE(m_library.lines().contains(
        "The version provided by the ConfigurationService for 'profiles/entities' is higher than the version "
        "supported by this SDK. Using the SDK version.\nUpdate your AvuServices client SDK"));
    EXPECT_EQ(text(client().getResourceUrl("friends", 2)), "https://h/v2/friends");
    EXPECT_TRUE(
        m_library.lines().contains("is lower than the version supported by this SDK. Using the SDK version.\n"
                                   "Contact AvuServices to update your ConfigurationService."));
    // The version as asked for, 3 asked as 2 included.
    store(
        R"({"configuration":{"gatewayResources":[{"name":"x","url":"https://{env}h/{version}/x","version":3}]}})");
    EXPECT_EQ(text(client().getResourceUrl("x", 2)), "https://h/v2/x");
}

TEST_F(Configuration, FeatureSwitchesFollowTheDownloadedConfiguration)
{
    EXPECT_EQ(client().getFeatureSwitches(), 0xFFFFFFFFu) << "every service allowed before a download";
    store(R"({"configuration":{}})");
    // No switch named: all 24 off, each with its warning; bits 24 to 31 stay.
    EXPECT_EQ(client().getFeatureSwitches(), 0xFF000000u);
    EXPECT_EQ(m_library.lines().countContaining("was not found. Setting it to disabled."), 24u);
    ErrorDetails refusal;
    EXPECT_FALSE(client().allowsService(FeatureSwitchId::News, LogCategory::News, refusal));
    EXPECT_EQ(refusal.code, 2);
    EXPECT_EQ(text(refusal.message),
              "News feature/service shut down by feature switch. Skipping the request.");

    store(
        R"({"configuration":{"featuresSwitches":[{"name":"everything","value":true},)"
        R"({"name":"ContentFiltering","value":true},{"name":"News","value":true},{"name":"Users","value":false}]}})");
    const uint32_t everything = 1u << 23;
    const uint32_t news = 1u << 14;
    EXPECT_EQ(client().getFeatureSwitches(), 0xFF000000u | everything | news);
    EXPECT_TRUE(client().allowsService(FeatureSwitchId::News, LogCategory::News, refusal));
    EXPECT_FALSE(client().allowsService(FeatureSwitchId::Users, LogCategory::User, refusal));
    EXPECT_FALSE(client().isFeatureSwitchOn(FeatureSwitchId::ContentFiltering));
}

TEST_F(Configuration, LookupsAndTheSandboxWalk)
{
    store(R"({"configuration":{"sandboxes":[)"
          R"({"name":"b-box","friendlyName":"Beta","url":"https://b"},)"
          R"({"name":"c-box","friendlyName":"Gamma"},)"
          R"({"name":"d-box","friendlyName":"Delta","url":"https://d"}],)"
          R"("legacyUrls":[{"name":"orviaWin","url":"https://{env}win/{env}"}],)"
          R"("orviaServices":[{"name":"MovieBaseUrl","url":"https://movies"}],)"
          R"("punch":{"detectUrl1":"udp://1"},"platformConfig":{"orviaGameCode":"G1"}}})");
    struct Case
    {
        const char* name;
        const char* url;
    };
    const Case walk[] = {{"b-box", "https://b"}, {"Beta", "https://b"}, {"Delta", "https://d"},
                         {"Gamma", ""},          {"beta", ""},          {"missing", ""}};
    for (const Case& c : walk)
        EXPECT_EQ(text(client().getSandboxUrl(c.name)), c.url) << c.name;
    EXPECT_TRUE(m_library.lines().contains("Sandbox 'Gamma' configuration missing the URL attribute."));
    EXPECT_TRUE(m_library.lines().contains("Sandbox 'missing' was not found."));
    EXPECT_EQ(text(client().getLegacyUrl("OrviaWin")), "https://win/{env}"); // the first "{env}" only
    EXPECT_EQ(text(client().getOrviaServiceUrl("MovieBaseUrl")), "https://movies");
    EXPECT_EQ(text(client().getPunchUrl("detectUrl1")), "udp://1");
    EXPECT_EQ(text(client().getOrviaGameCode()), "G1");
    EXPECT_EQ(text(client().getPunchUrl("traversalUrl")), "");
    EXPECT_TRUE(m_library.lines().contains("ConfigurationClient : Couldn't find URL key with name "
                                           "'traversalUrl'. Empty punch url is returned."));

    // A sandbox without a friendly name stops the walk, even when a later one would match.
    store(R"({"configuration":{"sandboxes":[{"name":"a-box","url":"https://a"},)"
          R"({"name":"b-box","friendlyName":"Beta","url":"https://b"}]}})");
    EXPECT_EQ(text(client().getSandboxUrl("Beta")), "");
    EXPECT_TRUE(
        m_library.lines().contains("Sandbox 'Beta' configuration missing the Friendly Name attribute."));
}

TEST_F(Configuration, RequestsNeedASessionAndGoOneAtATime)
{
    AsyncResult<int32_t> refused = client().requestConfig();
    EXPECT_EQ(text(refused.getDescription()), "ConfigurationClient::requestConfig");
    EXPECT_EQ(refused.getError().code, 258);
    EXPECT_EQ(text(refused.getError().message), "The player is not logged in to AvuServices.");
    EXPECT_TRUE(m_library.lines().contains("Validating service requirements failed: "));

    signIn(9);
    // Nothing dispatches here: the first request stays in its slot.
    const AsyncResult<int32_t> first = client().requestConfig();
    EXPECT_TRUE(first.isProcessing());
    const AsyncResult<int32_t> second = client().requestConfig();
    EXPECT_EQ(second.getError().code, 7);
}

TEST_F(Configuration, PlatformAndSpaceAreOnlyCompared)
{
    AssertRecorder asserts;
    struct Case
    {
        std::string platformConfig;
        const char* warning; // "" for none
        size_t asserts;
    };
    const std::string space = std::string("\"spaceId\":\"") + kSpace + "\"";
    const Case cases[] = {
        {"\"platform\":\"pc\"," + space, "", 0},
        {"\"platform\":\"PS4\"," + space,
         "The provided applicationId is defined for a PS4 platform. This is a PC SDK. Some services might "
         "not work.",
         0},
        {"\"platform\":\"PC\",\"spaceId\":\"not-a-guid\"",
         "It is using the spaceId found in the configuration () instead of the spaceId received at login", 0},
        // A missing key is reported and not compared.
        {space, "", 1},
        {"\"platform\":\"PC\"", "", 1},
    };
    for (const Case& c : cases)
    {
        m_library.lines().clear();
        const size_t before = AssertRecorder::count();
        ConfigInfo info;
        ASSERT_TRUE(info.parseJson(JsonReader(
            String(("{\"configuration\":{\"platformConfig\":{" + c.platformConfig + "}}}").c_str()))));
        JobRequestConfig::checkPlatformConfig(info.platformConfig, kSpace);
        EXPECT_EQ(AssertRecorder::count() - before, c.asserts) << c.platformConfig;
        if (*c.warning)
        {
            EXPECT_TRUE(m_library.lines().contains(c.warning)) << c.platformConfig;
        }
        else
        {
            EXPECT_FALSE(m_library.lines().contains("[AvuServices - Warning")) << c.platformConfig;
        }
    }
}

TEST(LoginHelperAuthorization, EachCredentialKindHasItsPrefix)
{
    AssertRecorder asserts;
    LibraryScope library;
    struct Case
    {
        PlayerCredentials credentials;
        bool accepted;
        const char* authorization; // null: not set
        const char* platform;
    };
    PlayerCredentials both("t", PlayerCredentials::OrviaPC);
    both.emailAddress = "a@b";
    const Case cases[] = {
        {PlayerCredentials("t", 0), true, "fb t=t", "orvia"},
        {PlayerCredentials("t", 1), true, "orviapc_v1 t=t", "orvia"},
        {PlayerCredentials("t", 2), true, "AvuMobile_v1 t=t", "avumobile"},
        {PlayerCredentials("t", 3), true, "avu_v1 t=t", "orvia"},
        {PlayerCredentials("t", 4), false, nullptr, "orvia"},
        {PlayerCredentials("t", -1), false, nullptr, "orvia"},
        // Base64 of "user:pw" and of ":" (RFC 4648).
        {PlayerCredentials("user", "pw"), true, "Basic dXNlcjpwdw==", "orvia"},
        {PlayerCredentials(), true, "Basic Og==", "orvia"},
        {both, true, "orviapc_v1 t=t", "orvia"}, // the ticket wins, after a report
    };
    for (const Case& c : cases)
    {
        HttpHeader headers;
        headers.setValue("Avu-RequestedPlatformType", "orvia");
        JsonWriter body;
        EXPECT_EQ(LoginHelper::addAuthorization(c.credentials, headers, body), c.accepted) << c.authorization;
        EXPECT_EQ(headers.contains("Authorization"), c.authorization != nullptr);
        if (c.authorization)
        {
            EXPECT_EQ(text(headers["Authorization"]), c.authorization);
        }
        EXPECT_EQ(text(headers["Avu-RequestedPlatformType"]), c.platform);
        EXPECT_EQ(text(body.renderContent(0)), "{}");
    }
    EXPECT_EQ(AssertRecorder::count(), 1u);
    EXPECT_TRUE(library.lines().contains("Mutually exclusive credentials."));
    EXPECT_EQ(library.lines().countContaining("Type of credentials is not valid: Unknown"), 2u);
}

// A reader on another thread always sees a whole session and a whole configuration while they
// are replaced (run under the thread sanitizer).
TEST(SessionSnapshots, ReadsDuringRenewalsSeeWholeRecords)
{
    LibraryScope library(LogLevel::Error, true);
    Facade facade;
    AuthenticationClient& authentication = *facade.getAuthenticationClient();
    ConfigurationClient& configuration = *facade.getConfigurationClient();
    auto session = [](int n)
    {
        auto* made = AVU_NEW SessionInfo("1d1d1d1d-1111-2222-3333-444444444444",
                                         String::formatText("ticket-%d", n), UINT64_MAX);
        made->spaceId = String::formatText("space-%d", n);
        return made;
    };
    auto configurationNumber = [](int n)
    {
        ConfigInfo info;
        info.platformConfig["spaceId"] = String::formatText("space-%d", n);
        info.platformConfig["copy"] = String::formatText("space-%d", n);
        info.featureSwitchStates[getFeatureSwitchName(FeatureSwitchId::Everything)] = n % 2 == 0;
        return info;
    };
    authentication.setSessionInfo(session(0));
    configuration.setConfigInfo(configurationNumber(0));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                const SmartPointer<const SessionInfo> held = authentication.getSessionInfo();
                // Ticket and space of one session always belong together.
                if (held && text(held->ticket).substr(7) != text(held->spaceId).substr(6))
                    ++torn;
                const HttpHeader headers = buildRequestHeaders(facade);
                if (!headers.getEntries().count("Authorization"))
                    ++torn;
                const SmartPointer<const ConfigSnapshot> snapshot = configuration.getConfigInfo();
                if (snapshot->info.platformConfig.at("spaceId") != snapshot->info.platformConfig.at("copy"))
                    ++torn;
                configuration.isFeatureSwitchOn(FeatureSwitchId::Everything);
            }
        });
    for (int n = 1; n <= 2000; ++n)
    {
        authentication.updateSessionInfo(session(n));
        configuration.setConfigInfo(configurationNumber(n));
        configuration.updateFeatureSwitches();
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
} // namespace avuservices
