#include "avuservices/serviceData/configInfo.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/testSupport/textMutation.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace avuservices
{
namespace
{

using testing::LibraryScope;
using testing::text;

bool readConfiguration(ConfigInfo& info, const std::string& answer)
{
    return info.parseJson(JsonReader(String(answer.c_str())));
}

std::string inConfiguration(const std::string& sections)
{
    return R"({"configuration":{)" + sections + "}}";
}

TEST(ConfigInfoReading, TheRootMustHoldOneMember)
{
    LibraryScope library;
    const std::string defaultSessions = text(ConfigInfo().gatewayResources.at("sessions").url);
    struct Case
    {
        std::string answer;
        bool read;
    };
    const Case cases[] = {
        {R"({"configuration":{}})", true},
        {R"({"other":{"resources":[]}})", true}, // defaults only
        {R"({"configuration":[]})", true},
        {R"({"configuration":{},"more":1})", false},
        {"[]", false},
        {R"("text")", false},
        {"", false},
        {"{}", false},
    };
    for (const Case& c : cases)
    {
        ConfigInfo info;
        EXPECT_EQ(readConfiguration(info, c.answer), c.read) << c.answer;
        EXPECT_EQ(info.resources.size(), 4u);
        EXPECT_EQ(text(info.gatewayResources.at("sessions").url), defaultSessions);
        EXPECT_TRUE(info.featureSwitchStates.empty());
        EXPECT_EQ(info.ticketTTL, 10800000);
    }
}

TEST(ConfigInfoReading, SectionsReplaceEntriesAndSkipBrokenOnes)
{
    LibraryScope library;
    ConfigInfo info;
    const std::string defaultUsers = text(info.resources.at("users").url);
    ASSERT_TRUE(readConfiguration(
        info,
        inConfiguration(
            R"("resources":[{"name":"users","url":"https://u"}],)"
            R"("gatewayResources":[{"name":"applications","url":"https://{env}cfg/{version}/app","version":3},)"
            R"({"name":"plain","url":"http://{env}cfg/{version}/x","version":1},)"
            R"({"name":"websocket/server","url":"https://{env}cfg/ws","version":1},)"
            R"({"name":"WebSocket/Server","url":"wss://{env}cfg/ws","version":1}],)"
            R"("featuresSwitches":[{"name":"Everything","value":1},{"name":"News","value":true},{"value":true}],)"
            R"("punch":{"detectUrl1":null,"detectUrl2":"udp:1","port":5},)"
            R"("sdkConfig":{"ticketTTL":"long","timeoutSec":12,"lspPort":1,"other":2},)"
            R"("sandboxes":[{"name":"s","friendlyName":"f","url":"https://a"},{"name":"s","url":"https://b"}],)"
            R"("platformConfig":{"spaceId":"a","n":4,"SPACEID":"b"},)"
            R"("legacyUrls":[{"name":"orviaWin","url":"https://{env}win"},{"name":"l2"}],)"
            R"("orviaServices":[{"name":"MovieBaseUrl","url":""},{"url":"https://x"}])")));
    // An incomplete resource is logged and the default stays.
    EXPECT_EQ(text(info.resources.at("users").url), defaultUsers);
    EXPECT_TRUE(library.lines().contains(
        R"(ConfigInfoResource: Could not find the following JSON member(s): version,  from: {"name":"users","url":"https://u"})"));
    EXPECT_EQ(text(info.gatewayResources.at("applications").url), "https://{env}cfg/{version}/app");
    EXPECT_EQ(info.gatewayResources.at("applications").version, 3);
    // Addresses that would send the ticket in clear are refused: http, and anything but wss for
    // the websocket server.
    EXPECT_EQ(info.gatewayResources.count("plain"), 0u);
    EXPECT_EQ(text(info.gatewayResources.at("websocket/server").url), "wss://{env}cfg/ws");
    EXPECT_TRUE(library.lines().contains("ConfigInfo: the address of 'plain' is not https"));
    EXPECT_TRUE(library.lines().contains("ConfigInfo: the address of 'websocket/server' is not wss"));

    EXPECT_FALSE(info.featureSwitchStates.at("everything")); // the number 1 is not true
    EXPECT_TRUE(info.featureSwitchStates.at("News"));
    EXPECT_TRUE(library.lines().contains("The feature switch has no name"));
    EXPECT_EQ(text(info.punch.at("detectUrl1")), "");
    EXPECT_EQ(info.punch.count("port"), 0u);
    EXPECT_TRUE(library.lines().contains("ConfigInfo: Field 'port' is ignored."));
    EXPECT_EQ(info.ticketTTL, 0);
    EXPECT_EQ(info.timeoutSec, 12);
    EXPECT_TRUE(library.lines().contains("Unused json field for SDKConfig category: other"));
    EXPECT_FALSE(library.lines().contains("Unused json field for SDKConfig category: lspPort"));
    // The second sandbox of a name replaces the first's attributes entirely.
    EXPECT_EQ(info.sandboxes.at("s").size(), 1u);
    EXPECT_EQ(text(info.sandboxes.at("s").at("url")), "https://b");
    // Keys ignore letter case and keep the spelling they were first stored with.
    EXPECT_EQ(info.platformConfig.size(), 2u);
    EXPECT_EQ(text(info.platformConfig.begin()->first), "n");
    EXPECT_EQ(text(info.platformConfig.at("spaceId")), "b");
    EXPECT_EQ(text(info.platformConfig.find(String("SpaceId"))->first), "spaceId");
    EXPECT_EQ(text(info.platformConfig.at("n")), "");
    EXPECT_EQ(info.legacyUrls.size(), 1u);
    EXPECT_TRUE(library.lines().contains(
        "Mandatory parameters in the Online Configuration 'legacyUrls' couldn't be found."));
    EXPECT_EQ(text(info.orviaServices.at("MovieBaseUrl")), "");
    EXPECT_TRUE(library.lines().contains("Orvia service url is missing a name."));
}

// Names are held to 1 KiB and addresses and values to 8 KiB: an entry with a longer one is
// logged and left out (a value stored by its key becomes empty), the rest is read.
TEST(ConfigInfoReading, TextsAreHeldToWhatTheirKindCanNeed)
{
    LibraryScope library;
    const std::string fitting = "https://h/" + std::string(8192 - 10, 'a');
    const std::string tooLong = fitting + "a";
    const std::string longName(1025, 'n');
    ConfigInfo info;
    ASSERT_TRUE(readConfiguration(
        info, inConfiguration(
                  R"("gatewayResources":[{"name":"fits","url":")" + fitting + R"(","version":1},)" +
                  R"({"name":"long","url":")" + tooLong + R"(","version":1},)" + R"({"name":")" + longName +
                  R"(","url":"https://h/x","version":1}],)" + R"("platformConfig":{"spaceId":")" + tooLong +
                  R"(",")" + longName + R"(":"x"},)" + R"("punch":{"detectUrl1":")" + tooLong + R"("},)" +
                  R"("featuresSwitches":[{"name":")" + longName + R"(","value":true}],)" +
                  R"("sandboxes":[{"name":"s","friendlyName":")" + longName + R"(","url":"https://s"}])")));
    EXPECT_EQ(info.downloadedGatewayResources, 1u);
    EXPECT_EQ(text(info.gatewayResources.at("fits").url), fitting);
    EXPECT_EQ(info.gatewayResources.count("long"), 0u);
    EXPECT_EQ(info.gatewayResources.size(), 5u); // the four defaults and "fits"
    EXPECT_EQ(info.platformConfig.size(), 1u);
    EXPECT_EQ(text(info.platformConfig.at("spaceId")), "");
    EXPECT_EQ(info.punch.count("detectUrl1"), 0u);
    EXPECT_TRUE(info.featureSwitchStates.empty());
    EXPECT_EQ(text(info.sandboxes.at("s").at("friendlyName")), "");
    EXPECT_TRUE(
        library.lines().contains("The answer's 'url' holds 8193 bytes, more than its kind can need (8192)"));
    EXPECT_TRUE(library.lines().contains("holds 1025 bytes, more than its kind can need (1024)"));
    // No line carries a refused text whole.
    for (const std::string& line : library.lines().get())
        EXPECT_LT(line.size(), 1024u) << line.substr(0, 200);
}

TEST(ConfigInfoReading, MutatedAnswersReadSafely)
{
    LibraryScope library;
    const std::string seed = inConfiguration(
        R"("platformConfig":{"platform":"PC","spaceId":"5a5a5a5a-1111-2222-3333-444444444444"},)"
        R"("gatewayResources":[{"name":"sessions","url":"https://{env}h/{version}/s","version":2}],)"
        R"("sandboxes":[{"name":"s","friendlyName":"f","url":"https://a"}],"punch":{"a":"b"},)"
        R"("featuresSwitches":[{"name":"Everything","value":true}],"sdkConfig":{"ticketTTL":5},)"
        R"("legacyUrls":[{"name":"l","url":"https://l"}],"orviaServices":[{"name":"o","url":"https://o"}])");
    std::mt19937 random(43161u);
    for (int round = 0; round < 600; ++round)
    {
        const std::string mutated = testing::mutateText(seed, random, testing::kJsonMutationAlphabet);
        ConfigInfo info;
        readConfiguration(info, mutated);
        // Whatever was read, no address that could carry the ticket is plain.
        for (const auto& [name, resource] : info.gatewayResources)
            EXPECT_TRUE(isSecureConfiguredAddress(name, resource.url)) << mutated;
    }
}

} // namespace
} // namespace avuservices
