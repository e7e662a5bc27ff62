#include "avuservices/core/avuservices.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/websocket/webSocketReadWorker.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::testApplicationSettings;

TEST(Initialize, RefusesBadSettingsWithTheirCodes)
{
    struct Case
    {
        const char* id;
        const char* buildId;
        int32_t environment;
        int32_t result;
    };
    const Case cases[] = {
        {"00000000-0000-0000-0000-000000000000", "", 2, 1},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", "", 2, 1},  // 35 characters
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fz", "", 2, 0}, // letters are not checked
        {"0f1e2d3c+4b5a-6978-8796-a5b4c3d2e1f0", "", 2, 1}, // dash missing
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "1:2", 2, 2},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "a\\b", 2, 2},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "1/2-3", 2, 0},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "", 16, 3},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "", -1, 0},
    };
    for (const Case& c : cases)
    {
        ApplicationSettings settings = testApplicationSettings();
        settings.applicationId = c.id;
        settings.applicationBuildId = c.buildId;
        settings.environment = c.environment;
        EXPECT_EQ(initialize(settings, SystemSettings()), c.result) << c.id << " " << c.buildId;
        if (c.result == 0)
        {
            uninitializeStart();
            EXPECT_TRUE(uninitializeComplete());
        }
        EXPECT_EQ(InstancesManager::getInstancePointer(), nullptr);
    }
}

TEST(Initialize, SettingsKeepOnlyAValidApplicationId)
{
    // Constructor order: id, build text, JSON text, kind, mode; stored as id, build, mode, JSON, kind.
    const ApplicationSettings valid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "b7", "{}", 2, "Full");
    EXPECT_EQ(valid.applicationId, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    EXPECT_EQ(valid.applicationBuildId, "b7");
    EXPECT_EQ(valid.eventManagerText, "Full");
    EXPECT_EQ(valid.eventManagerJson, "{}");
    EXPECT_EQ(valid.environment, 2);
    for (const char* id : {"00000000-0000-0000-0000-000000000000", "0f1e2d3c", ""})
    {
        const ApplicationSettings refused(id, "", "{}", 2, "");
        EXPECT_TRUE(refused.applicationId.isEmpty()) << id;
        EXPECT_EQ(initialize(refused, SystemSettings()), 1) << id;
    }
}

TEST(Initialize, TwoInitializationsNeedTwoShutdownPairs)
{
    AssertRecorder asserts;
    LibraryScope library(LogLevel::Debug);
    EXPECT_TRUE(library.lines().get().empty()) << "the first banner was logged before the capture began";
    ApplicationSettings second = testApplicationSettings();
    second.environment = 4;
    EXPECT_EQ(initialize(second, SystemSettings()), 0);
    // The second call reports twice (incremental pattern, different environment) and logs the banner
    // with the environment the instance keeps.
    EXPECT_EQ(AssertRecorder::records().size(), 2u);
    EXPECT_TRUE(
        library.lines().contains("Avuservices doesn't support incremental initialize/uninitialize pattern."));
    EXPECT_TRUE(library.lines().contains("Target environment shall be the same"));
    EXPECT_TRUE(
        library.lines().contains("[AvuServices - Always| Core]: AvuServices SDK version: 2.2.17.130364, "
                                 "Application Id: 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0, Target Environment: "
                                 "automatic, ApplicationBuildId: Empty\n"));
    InstancesManager* instance = InstancesManager::getInstancePointer();
    EXPECT_EQ(instance->getReferenceCount(), 2);

    uninitializeStart();
    EXPECT_FALSE(library.lines().contains("releaseInstanceStart canceling jobs"));
    EXPECT_TRUE(uninitializeComplete());
    EXPECT_EQ(InstancesManager::getInstancePointer(), instance);
    EXPECT_EQ(instance->getReferenceCount(), 1);
    // The library scope's own shutdown pair releases the last reference.
}

TEST(Initialize, ComponentsAreCreatedInOrderAndReachable)
{
    size_t count = 0;
    const InstancesManager::ComponentRow* rows = InstancesManager::getCreationTable(count);
    const char* const order[] = {"ThreadVariableRegistry",
                                 "OpenSSLLocksHelper",
                                 "TLS library callbacks",
                                 "HTTP engine shared locks and HTTP module",
                                 "HTTP module proxy settings",
                                 "HTTP engine options",
                                 "Thread roots",
                                 "Scheduler",
                                 "HttpInternalClient",
                                 "EventManager",
                                 "Locale code",
                                 "FacadesManager",
                                 "PlatformNotificationDispatcher",
                                 "ClockServer"};
    ASSERT_EQ(count, std::size(order));
    for (size_t i = 0; i < count; ++i)
        EXPECT_STREQ(rows[i].name, order[i]);

    LibraryScope library;
    InstancesManager* instance = InstancesManager::getInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance->getThreadVariableRegistry(), nullptr);
    EXPECT_NE(instance->getServerClock(), nullptr);
    EXPECT_EQ(getApplicationId(), "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    // The websocket reader is made once, running, on its first request.
    WebSocketReadWorker* reader = instance->getWebSocketReadWorker();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(instance->getWebSocketReadWorker(), reader);
    EXPECT_TRUE(reader->isRunning());
}

int64_t secondDay()
{
    return 86400 + 3661;
}

TEST(Initialize, EventManagerKeepsItsStartTimeAndTexts)
{
    ealSetTimeSource(&secondDay);
    LibraryScope library;
    InstancesManager* instance = InstancesManager::getInstance();
    EventManager* eventManager = instance->getEventManager();
    ASSERT_NE(eventManager, nullptr);
    EXPECT_EQ(eventManager->getStartTimeText(), "1970-01-02T01:01:01.000Z");
    EXPECT_EQ(eventManager->getModeText(), "Full");
    EXPECT_EQ(eventManager->getJson(), "{}");
    EXPECT_EQ(instance->getEventManagerValue(), -1);
    EXPECT_EQ(instance->lookupEventManagerText("absent"), "absent");
    eventManager->setText("client", "server");
    EXPECT_EQ(instance->lookupEventManagerText("client"), "server");
    ealSetTimeSource(nullptr);
}

TEST(Initialize, WithoutAnInstanceTheAccessorsReportAndGiveEmptyValues)
{
    AssertRecorder asserts;
    EXPECT_EQ(InstancesManager::getInstance(), nullptr);
    EXPECT_TRUE(getLocaleCode().isEmpty());
    EXPECT_EQ(AssertRecorder::records().size(), 2u);
    EXPECT_TRUE(uninitializeComplete()) << "nothing to release";
    const DateTime none = getServerDateTime();
    EXPECT_EQ(none.date.year, 0);
    EXPECT_EQ(none.time.second, 0);
}

const char* g_lcAll = nullptr;
const char* g_lang = nullptr;
const char* fakeEnvironment(const char* name)
{
    return std::strcmp(name, "LC_ALL") == 0 ? g_lcAll : (std::strcmp(name, "LANG") == 0 ? g_lang : nullptr);
}

TEST(Initialize, LocaleCodeComesFromTheEnvironment)
{
    InstancesManager::setEnvironmentReader(&fakeEnvironment);
    struct Case
    {
        const char* lcAll;
        const char* lang;
        const char* code;
    };
    const Case cases[] = {{nullptr, "en_US.UTF-8", "EN-US"},
                          {"fr_CA@euro", "en_US", "FR-CA"},
                          {"", "de_DE", "DE-DE"},
                          {nullptr, "C", "-"},
                          {nullptr, nullptr, "-"},
                          {nullptr, "pt", "PT-"}};
    for (const Case& c : cases)
    {
        g_lcAll = c.lcAll;
        g_lang = c.lang;
        EXPECT_EQ(InstancesManager::readDefaultLocaleCode(), c.code) << (c.lang ? c.lang : "(none)");
    }
    g_lang = "es_MX.UTF-8";
    {
        LibraryScope library;
        EXPECT_EQ(getLocaleCode(), "ES-MX");
        setLocaleCode("EN-GB");
        EXPECT_EQ(getLocaleCode(), "EN-GB");
    }
    InstancesManager::setEnvironmentReader(nullptr);
}

TEST(Environment, NamesPrefixesAndTheBaseAddress)
{
    LibraryScope library;
    EXPECT_EQ(getEnvironmentName(255), "prod");
    EXPECT_TRUE(library.lines().contains("Environment value '255' is not managed. Using prod by default"));
    library.lines().clear();
    EXPECT_EQ(getEnvironmentUrlPrefix(16), "");
    EXPECT_TRUE(library.lines().contains("Environment value '16' is not managed."));
    library.lines().clear();
    EXPECT_EQ(getEnvironmentUrlPrefix(Environment::automatic), "");
    EXPECT_EQ(getEnvironmentUrlPrefix(Environment::prod), "");
    EXPECT_TRUE(library.lines().get().empty());
    EXPECT_EQ(getEnvironmentUrlPrefix(Environment::automaticCn), "cn-");
    EXPECT_EQ(getEnvironmentUrlPrefix(Environment::prodCn), "cn-");
    EXPECT_EQ(getEnvironmentName(Environment::cert2Cn), "cert2-cn");

    const String filled = getServicesBaseUrlTemplate()
                              .replaceFirst("{env}", getEnvironmentUrlPrefix(Environment::cert2Cn))
                              .replaceFirst("{version}", "v2");
    EXPECT_EQ(filled, String("https://cert2-cn-") + getServicesHostName() + "/v2");
    setServicesHostName("example.test");
    EXPECT_EQ(getServicesBaseUrlTemplate(), "https://{env}example.test/{version}");

    EXPECT_EQ(getHttpClientAgent(), "AvuServices_SDK_HTTP_Client_2.2.17.130364_PC");
}

TEST(Environment, SmallNameTables)
{
    EXPECT_EQ(getFeatureSwitchIdFromName("Everything"), FeatureSwitchId::Everything);
    EXPECT_EQ(getFeatureSwitchIdFromName("everything"), FeatureSwitchId::ContentFiltering);
    EXPECT_EQ(getFeatureSwitchIdFromName("Messaging"), FeatureSwitchId::Messaging);
    EXPECT_STREQ(getFeatureSwitchName(static_cast<FeatureSwitchId>(24)), "");
    EXPECT_EQ(getFriendPlatformName(static_cast<FriendPlatform>(4)), "Unknown Friend plaform");
    EXPECT_EQ(getProfileLookupTypeName(ProfileLookupType::Username), "Username");
    EXPECT_EQ(getProfileLookupTypeName(static_cast<ProfileLookupType>(9)), "Unknown Type");
    EXPECT_STREQ(getPlatformTypeName(PlatformType::AvuMobile), "AvuMobile");
    EXPECT_STREQ(getPlatformTypeName(static_cast<PlatformType>(7)), "Unknown");
}

} // namespace
} // namespace avuservices
