#include "avuservices/json/jsonReader.hpp"
#include "avuservices/serviceData/connectionInfo.hpp"
#include "avuservices/serviceData/instantMessage.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/testSupport/textMutation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace avuservices::connectionRecordsTest
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

const char kProfile[] = "7b7b7b7b-1111-2222-3333-444444444444";
const char kConnection[] = "c0c0c0c0-1111-2222-3333-444444444444";
const char kApplication[] = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
const char kZeroGuid[] = "00000000-0000-0000-0000-000000000000";

JsonReader json(const std::string& body)
{
    return JsonReader(String(body.c_str()));
}

using Members = std::vector<std::pair<std::string, std::string>>;

std::string object(const Members& members)
{
    std::string text = "{";
    for (const auto& [name, value] : members)
        text += (text.size() > 1 ? "," : "") + std::string("\"") + name + "\":" + value;
    return text + "}";
}

// A registry element with all nine members; `edit` changes the list before it is written.
std::string connectionElement(const std::function<void(Members&)>& edit = {})
{
    Members members = {
        {"profileId", std::string("\"") + kProfile + "\""},
        {"connectionId", std::string("\"") + kConnection + "\""},
        {"contactUrl", "\"https://services.example/v1/messages\""},
        {"contactProtocol", "\"HTTP Post\""},
        {"messageTypes", R"(["a",3,"b"])"},
        {"obj", R"({"level": 3, "tag": "x"})"},
        {"createdDate", "\"2026-05-01T00:00:00\""},
        {"lastModifiedDate", "\"2026-05-02T00:00:00\""},
        {"applicationId", std::string("\"") + kApplication + "\""},
    };
    if (edit)
        edit(members);
    return object(members);
}

void setMember(Members& members, const std::string& name, const std::string& value)
{
    for (auto& member : members)
        if (member.first == name)
            member.second = value;
}

std::string instantMessage(const std::function<void(Members&)>& edit = {})
{
    Members members = {
        {"sourceProfileId", std::string("\"") + kProfile + "\""},
        {"sourceApplicationId", std::string("\"") + kApplication + "\""},
        {"datePosted", "\"2026-05-01T00:00:00\""},
        {"messageType", "\"chat\""},
        {"message", "\"hi\""},
    };
    if (edit)
        edit(members);
    return object(members);
}

TEST(ConnectionRecords, ConnectionInfoReadsItsMembersByExactNameAndType)
{
    LibraryScope library;
    ConnectionInfo full;
    ASSERT_TRUE(full.parseJson(json(connectionElement())));
    EXPECT_EQ(text(full.profileId), kProfile);
    EXPECT_EQ(text(full.connectionId), kConnection);
    EXPECT_EQ(text(full.applicationId), kApplication);
    EXPECT_EQ(text(full.contactProtocol), "HTTP Post");
    ASSERT_EQ(full.messageTypes.size(), 2u) << "the number is skipped";
    EXPECT_EQ(text(full.messageTypes.front()), "a");
    EXPECT_EQ(text(full.messageTypes.back()), "b");
    EXPECT_EQ(text(full.jsonData), R"({"level":3,"tag":"x"})");
    EXPECT_EQ(text(full.lastModifiedDate), "2026-05-02T00:00:00");

    struct Case
    {
        const char* what;
        std::string element;
        bool valid;
        std::function<void(const ConnectionInfo&)> check;
    };
    const Case cases[] = {
        {"eight members: refused before any is read", connectionElement([](Members& m) { m.pop_back(); }),
         false, [](const ConnectionInfo& c) { EXPECT_TRUE(c.connectionId.isEmpty()); }},
        {"the all-zero connection id",
         connectionElement([](Members& m)
                           { setMember(m, "connectionId", R"("00000000-0000-0000-0000-000000000000")"); }),
         false, [](const ConnectionInfo& c) { EXPECT_EQ(text(c.profileId), kProfile); }},
        {"a numeric profile id", connectionElement([](Members& m) { setMember(m, "profileId", "7"); }), false,
         [](const ConnectionInfo& c) { EXPECT_TRUE(c.profileId.isEmpty()); }},
        {"an empty contact protocol",
         connectionElement([](Members& m) { setMember(m, "contactProtocol", "\"\""); }),
         false,
         {}},
        {"\"obj\" as a string", connectionElement([](Members& m) { setMember(m, "obj", R"("{}")"); }), true,
         [](const ConnectionInfo& c) { EXPECT_TRUE(c.jsonData.isEmpty()); }},
        {"names are matched with their case",
         connectionElement([](Members& m) { m[1].first = "ConnectionId"; }), false,
         [](const ConnectionInfo& c) { EXPECT_TRUE(c.connectionId.isEmpty()); }},
        {"a repeated member: the last wins, types appended again",
         connectionElement(
             [](Members& m)
             {
                 m.emplace_back("contactProtocol", "\"HTTP Put\"");
                 m.emplace_back("messageTypes", R"(["c"])");
             }),
         true,
         [](const ConnectionInfo& c)
         {
             EXPECT_EQ(text(c.contactProtocol), "HTTP Put");
             EXPECT_EQ(c.messageTypes.size(), 3u);
         }},
        {"an array", "[" + connectionElement() + "]", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ConnectionInfo connection;
        EXPECT_EQ(connection.parseJson(json(c.element)), c.valid);
        if (c.check)
            c.check(connection);
    }
    EXPECT_TRUE(
        library.lines().contains("Parsing a JSON value with less attributes than the minimum expected."));
}

TEST(ConnectionRecords, ConnectionInfoPrintsEveryFieldButTheLastModifiedDate)
{
    ConnectionInfo connection;
    ASSERT_TRUE(connection.parseJson(json(connectionElement())));
    StringStream printed;
    printed << connection;
    EXPECT_EQ(text(printed.getString()), std::string("\n>>>> ConnectionInfo [BEGIN] <<<<\n") +
                                             "ProfileId: " + kProfile + "\nConnectionId: " + kConnection +
                                             "\nContactUrl: https://services.example/v1/messages\n"
                                             "ContactProtocol: HTTP Post\nMessageTypes: \n\ta\n\tb\n"
                                             "JsonData: {\"level\":3,\"tag\":\"x\"}\n"
                                             "CreatedTime: 2026-05-01T00:00:00\nApplicationId: " +
                                             kApplication + "\n\n>>>> ConnectionInfo [END] <<<<\n");
}

TEST(ConnectionRecords, OwnConnectionInfoNeedsItsThreeMembersAsStrings)
{
    LibraryScope library;
    const std::string complete = object({{"messageType", "\"QK_CONNECTION_ESTABLISHED\""},
                                         {"connectionId", std::string("\"") + kConnection + "\""},
                                         {"contactUrl", "\"https://notify.example:8443/c/1\""},
                                         {"datePosted", "\"2026-05-01T00:00:00\""}});
    OwnConnectionInfo own;
    EXPECT_EQ(text(own.contactUrl.toString()), kLocalMachineUrl);
    ASSERT_TRUE(own.parseJson(json(complete)));
    EXPECT_EQ(text(own.connectionId), kConnection);
    EXPECT_EQ(text(own.contactUrl.host), "notify.example");
    EXPECT_EQ(own.contactUrl.port, 8443);
    EXPECT_EQ(text(own.datePosted), "2026-05-01T00:00:00");
    EXPECT_TRUE(library.lines().contains("Ignoring the following JSON member: messageType"));

    OwnConnectionInfo notGuid;
    EXPECT_TRUE(notGuid.parseJson(json(
        object({{"connectionId", "\"c-1\""}, {"contactUrl", "\"https://n/\""}, {"datePosted", "\"d\""}}))));
    EXPECT_TRUE(notGuid.connectionId.isEmpty());
    EXPECT_TRUE(library.lines().contains("GUID length does not comply: c-1"));

    OwnConnectionInfo noDate;
    EXPECT_FALSE(noDate.parseJson(json(object({{"connectionId", std::string("\"") + kConnection + "\""},
                                               {"contactUrl", "\"https://n/\""},
                                               {"datePosted", "3"}}))));
    OwnConnectionInfo notJson;
    EXPECT_FALSE(notJson.parseJson(json("not json")));
    EXPECT_TRUE(
        library.lines().contains("avuservices::OwnConnectionInfo::parseJson The Json parsed was invalid : "));
}

TEST(ConnectionRecords, InstantMessageNeedsItsMembersAndKeepsObjectsAsCompactText)
{
    LibraryScope library;
    InstantMessage withObject;
    ASSERT_TRUE(withObject.parseJson(
        json(instantMessage([](Members& m) { setMember(m, "message", R"({ "gift" : [1, 2] })"); }))));
    EXPECT_EQ(text(withObject.message), R"({"gift":[1,2]})");
    EXPECT_EQ(text(withObject.responseUrl.toString()), kLocalMachineUrl);
    EXPECT_TRUE(withObject.responseProtocol.isEmpty());
    EXPECT_TRUE(withObject.isValid());

    InstantMessage withResponse;
    ASSERT_TRUE(withResponse.parseJson(json(instantMessage(
        [](Members& m)
        {
            m.emplace_back("responseUrl", "\"https://reply.example/r\"");
            m.emplace_back("responseProtocol", "\"HTTP Post\"");
        }))));
    EXPECT_EQ(text(withResponse.responseUrl.host), "reply.example");
    EXPECT_EQ(text(withResponse.responseProtocol), "HTTP Post");

    InstantMessage zeroSource;
    ASSERT_TRUE(zeroSource.parseJson(json(instantMessage(
        [](Members& m) { setMember(m, "sourceProfileId", std::string("\"") + kZeroGuid + "\""); }))));
    EXPECT_TRUE(zeroSource.sourceProfileId.isEmpty());
    EXPECT_FALSE(zeroSource.isValid());

    const std::function<void(Members&)> refusals[] = {
        [](Members& m) { setMember(m, "message", "5"); },
        [](Members& m) { setMember(m, "message", "[1]"); },
        [](Members& m) { m.erase(m.begin() + 2); },
        [](Members& m) { setMember(m, "sourceApplicationId", "null"); },
        [](Members& m) { m[3].first = "MessageType"; },
    };
    for (const auto& refuse : refusals)
    {
        InstantMessage refused;
        refused.messageType = "kept";
        EXPECT_FALSE(refused.parseJson(json(instantMessage(refuse))));
        EXPECT_EQ(text(refused.messageType), "kept") << "nothing is changed";
    }
    EXPECT_EQ(library.lines().countContaining("avuservices::InstantMessage::parseJson Parsing invalid json "
                                              "instant message: "),
              std::size(refusals));
    EXPECT_TRUE(library.lines().contains("Expected format: {\n\"sourceProfileId\": <Guid>,\n"));
}

TEST(ConnectionRecords, OutgoingMessageIsCompactJsonTypeFirst)
{
    InstantMessageOutgoing message{String("chat"), String("say \"hi\"")};
    EXPECT_EQ(text(message.renderJson()), R"({"messageType":"chat","message":"say \"hi\""})");
}

TEST(ConnectionRecords, IncomingWithoutDataReportsTheMisuse)
{
    LibraryScope library;
    AssertRecorder asserts;
    const InstantMessageIncoming empty;
    EXPECT_FALSE(empty.isDataAvailable());
    EXPECT_TRUE(empty.getData().messageType.isEmpty());
    EXPECT_EQ(AssertRecorder::count(), 1u);
    EXPECT_TRUE(
        library.lines().contains("InstantMessageIncoming::isDataAvailable() MUST be called BEFORE using "
                                 "avuservices::InstantMessageIncoming::getData"));
}

// Hostile texts for the three readers: mutated copies of valid ones and raw random bytes.
TEST(ConnectionRecords, ReadersSurviveMutatedAndRandomInput)
{
    LibraryScope library(LogLevel::Error);
    const std::string seeds[] = {
        connectionElement(),
        object({{"messageType", "\"QK_CONNECTION_ESTABLISHED\""},
                {"connectionId", std::string("\"") + kConnection + "\""},
                {"contactUrl", "\"https://n.example:1/x?y#z\""},
                {"datePosted", "\"d\""}}),
        instantMessage([](Members& m)
                       { m.emplace_back("responseUrl", "\"https://u:p@r.example:99/a;b?c#d\""); }),
    };
    std::mt19937 random(112);
    for (int round = 0; round < 3000; ++round)
    {
        std::string input;
        if (round % 3 == 2)
        {
            input.resize(random() % 64);
            for (char& byte : input)
                byte = static_cast<char>(random());
        }
        else
            input = testing::mutateText(seeds[round % 3], random, testing::kJsonMutationAlphabet);
        const JsonReader reader(String(input.data(), input.size()));
        ConnectionInfo connection;
        connection.parseJson(reader);
        OwnConnectionInfo own;
        own.parseJson(reader);
        InstantMessage message;
        if (message.parseJson(reader))
        {
            EXPECT_EQ(message.isValid(), !message.sourceProfileId.isEmpty() &&
                                             !message.sourceApplicationId.isEmpty() &&
                                             !message.messageType.isEmpty() && !message.datePosted.isEmpty());
        }
        library.lines().clear();
    }
}

} // namespace
} // namespace avuservices::connectionRecordsTest
