#include "avuservices/serviceData/sessionInfo.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/serviceData/accountIssue.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/testSupport/textMutation.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

const char kSession[] = "1d1d1d1d-1111-2222-3333-444444444444";
const char kProfile[] = "7b7b7b7b-1111-2222-3333-444444444444";
const char kSpace[] = "5a5a5a5a-1111-2222-3333-444444444444";
const char kUser[] = "9c9c9c9c-1111-2222-3333-444444444444";
constexpr uint64_t kNowMs = 7000;
constexpr int32_t kProd = 9;
constexpr int32_t kAutomaticCn = 3;

// The members of a complete sessions answer, in the order the services send them.
std::vector<std::pair<std::string, std::string>> fullAnswer()
{
    return {{"sessionId", std::string("\"") + kSession + "\""},
            {"ticket", "\"tk\""},
            {"token", "\"to\""},
            {"profileId", std::string("\"") + kProfile + "\""},
            {"userId", std::string("\"") + kUser + "\""},
            {"nameOnPlatform", "\"Dell\""},
            {"hasAcceptedLegalOptins", "false"},
            {"spaceId", std::string("\"") + kSpace + "\""},
            {"environment", "\"Prod\""},
            {"expiration", "\"2026-05-01T02:00:00\""},
            {"serverTime", "\"2026-05-01T00:00:00\""},
            {"clientIp", "\"10.0.0.1\""},
            {"initializeUser", "true"},
            {"platformType", "\"orvia\""},
            {"accountIssues", "[]"}};
}

std::string render(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string text = "{";
    for (const auto& [name, value] : members)
        text += (text.size() > 1 ? "," : "") + ("\"" + name + "\":") + value;
    return text + "}";
}

// The answer with one member replaced (an empty value drops it), or one renamed.
std::string answerWith(const std::string& name, const std::string& value, const std::string& renameTo = "")
{
    std::vector<std::pair<std::string, std::string>> members = fullAnswer();
    for (auto it = members.begin(); it != members.end(); ++it)
        if (it->first == name)
        {
            if (!renameTo.empty())
                it->first = renameTo;
            else if (value.empty())
                members.erase(it);
            else
                it->second = value;
            break;
        }
    return render(members);
}

class SessionRecords : public testing::InjectedSteadyClock
{
protected:
    SessionRecords() : InjectedSteadyClock(kNowMs * kNanosecondsPerMillisecond) {}

    bool read(SessionInfo& session, const std::string& answer, int32_t environment = kProd)
    {
        return session.parseJson(JsonReader(String(answer.c_str())), environment);
    }

    LibraryScope m_library;
};

TEST_F(SessionRecords, ACompleteAnswerFillsEveryMember)
{
    SessionInfo session(PlayerCredentials("ticket", PlayerCredentials::OrviaPC));
    ASSERT_TRUE(read(session, render(fullAnswer())));
    EXPECT_EQ(text(session.sessionId), kSession);
    EXPECT_EQ(text(session.ticket), "tk");
    EXPECT_EQ(text(session.token), "to");
    EXPECT_EQ(text(session.profileId), kProfile);
    EXPECT_EQ(text(session.userId), kUser);
    EXPECT_EQ(text(session.nameOnPlatform), "Dell");
    EXPECT_EQ(text(session.username), "Dell");
    EXPECT_FALSE(session.acceptedOptIns);
    EXPECT_EQ(text(session.spaceId), kSpace);
    EXPECT_EQ(session.environment, kProd);
    EXPECT_EQ(text(session.clientIp), "10.0.0.1");
    EXPECT_TRUE(session.initializeUser);
    EXPECT_EQ(text(session.platformType), "orvia");
    EXPECT_EQ(session.expiration, DateTime(2026, 5, 1, 2, 0, 0));
    // Two hours between the server's time and the expiry, counted from this reading.
    EXPECT_EQ(session.localExpiryMs, kNowMs + 2 * 3600 * 1000);
    EXPECT_TRUE(session.isValid());
    EXPECT_EQ(text(session.getEnvironmentName()), "prod");
    EXPECT_TRUE(m_library.lines().contains(
        "Environment retrieved when parsing session information from server: 'prod'"));
}

TEST_F(SessionRecords, EdgesOfTheAnswer)
{
    const uint64_t threeHours = kNowMs + SessionInfo::kDefaultValidityMs;
    struct Case
    {
        const char* what;
        std::string answer;
        bool read;
        const char* logged; // a line that must be written ("" for none)
    };
    const Case cases[] = {
        {"productId in place of spaceId", answerWith("spaceId", "", "productId"), true, ""},
        {"opt-ins as a string", answerWith("hasAcceptedLegalOptins", "\"true\""), false, "AcceptedOptIns, "},
        {"no token", answerWith("token", ""), true, "SessionInfo: Could not find the legacy Token"},
        {"empty user id", answerWith("userId", "\"\""), true, ""},
        {"user id not a GUID", answerWith("userId", "\"x\""), false,
         "Login: Invalid Guid format found for 'userId'."},
        {"profile id not a GUID", answerWith("profileId", "\"00000000-0000-0000-0000-000000000000\""), false,
         "Login: Invalid Guid format found for 'profileId'."},
        {"space id not a GUID", answerWith("spaceId", "\"5a5a5a5a-1111-2222-3333\""), false,
         "Login: invalid Guid format found for 'spaceId'."},
        {"no ticket", answerWith("ticket", ""), false,
         "SessionInfo: Could not find the following JSON member(s): ticket, "},
        {"empty ticket", answerWith("ticket", "\"\""), false, "ticket, "},
        {"no environment, no expiration", render({{"ticket", "\"t\""}}), false,
         "ProfileId, AcceptedOptIns, spaceId, Environment, Expiration,  from: "},
        {"session id not a GUID", answerWith("sessionId", "\"abc\""), true, ""},
        {"production is no environment", answerWith("environment", "\"production\""), true,
         "Resolving environment falls down to default (using dev). Couldn't figure out environment from: "
         "production"},
        {"registration failed", answerWith("initializeUser", "false"), true,
         "Registration to Orvia did not work during login."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_library.lines().clear();
        SessionInfo session(PlayerCredentials("ticket", PlayerCredentials::OrviaPC));
        EXPECT_EQ(read(session, c.answer), c.read);
        if (*c.logged)
        {
            EXPECT_TRUE(m_library.lines().contains(c.logged));
        }
        // A logged answer never shows the ticket or the token.
        EXPECT_FALSE(m_library.lines().contains("\"tk\""));
        EXPECT_FALSE(m_library.lines().contains("\"to\""));
    }

    struct Expiry
    {
        const char* expiration;
        const char* serverTime; // null: none
        uint64_t expected;
    };
    const Expiry expiries[] = {
        {"2026-05-01T00:00:00", "2026-05-01T00:00:00", threeHours}, // not after the server time
        {"2026-04-30T23:00:00", "2026-05-01T00:00:00", threeHours},
        {"2026-05-01T00:00:01", "2026-05-01T00:00:00", kNowMs + 1000},
        {"2026-05-02", "2026-05-01T00:00:00", kNowMs + 24 * 3600 * 1000}, // a date alone is midnight
        {"2026-05-01T02:00:00", nullptr, threeHours},
        {"2026-13-01T02:00:00", "2026-05-01T00:00:00", threeHours}, // implausible
    };
    for (const Expiry& e : expiries)
    {
        SCOPED_TRACE(e.expiration);
        std::vector<std::pair<std::string, std::string>> members = fullAnswer();
        for (auto it = members.begin(); it != members.end();)
        {
            if (it->first == "expiration")
                it->second = std::string("\"") + e.expiration + "\"";
            if (it->first == "serverTime" && !e.serverTime)
            {
                it = members.erase(it);
                continue;
            }
            if (it->first == "serverTime")
                it->second = std::string("\"") + e.serverTime + "\"";
            ++it;
        }
        SessionInfo session(PlayerCredentials("ticket", PlayerCredentials::OrviaPC));
        EXPECT_TRUE(read(session, render(members)));
        EXPECT_EQ(session.localExpiryMs, e.expected);
    }
}

// Each text member is held to what its kind can need: tickets and tokens 16 KiB, ids 256 bytes,
// names, types and addresses of machines 1 KiB, dates 64 bytes. One byte more refuses the whole
// session, with an Error that names the member and says how long it was.
TEST_F(SessionRecords, TextsAreHeldToWhatTheirKindCanNeed)
{
    auto quoted = [](size_t length, char fill) { return "\"" + std::string(length, fill) + "\""; };
    // A GUID, then blanks up to the length (still no GUID text, but within an id's limit it is
    // the GUID check that answers).
    auto paddedId = [](const char* id, size_t length)
    { return "\"" + std::string(id) + std::string(length - std::char_traits<char>::length(id), ' ') + "\""; };
    struct Case
    {
        const char* member;
        std::string value;
        bool read;
        size_t length; // the length the Error names (0: no such Error)
    };
    const Case cases[] = {
        {"ticket", quoted(16384, 'T'), true, 0},
        {"ticket", quoted(16385, 'T'), false, 16385},
        {"token", quoted(16385, 'o'), false, 16385},
        {"nameOnPlatform", quoted(1024, 'n'), true, 0},
        {"nameOnPlatform", quoted(1025, 'n'), false, 1025},
        {"platformType", quoted(1025, 'p'), false, 1025},
        {"clientIp", quoted(1025, '1'), false, 1025},
        {"environment", quoted(1025, 'P'), false, 1025},
        {"expiration", "\"2026-05-01T02:00:00" + std::string(45, ' ') + "\"", true, 0},
        {"expiration", "\"2026-05-01T02:00:00" + std::string(46, ' ') + "\"", false, 65},
        {"serverTime", quoted(65, '0'), false, 65},
        {"sessionId", paddedId(kSession, 256), true, 0},
        {"sessionId", paddedId(kSession, 257), false, 257},
        {"profileId", paddedId(kProfile, 257), false, 257},
        {"userId", paddedId(kUser, 257), false, 257},
        {"spaceId", paddedId(kSpace, 257), false, 257},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.member) + " of " + std::to_string(c.value.size() - 2) + " bytes");
        m_library.lines().clear();
        SessionInfo session(PlayerCredentials("ticket", PlayerCredentials::OrviaPC));
        EXPECT_EQ(read(session, answerWith(c.member, c.value)), c.read);
        const std::string refusal = "The answer's '" + std::string(c.member) + "' holds " +
                                    std::to_string(c.length) + " bytes, more than its kind can need (";
        if (c.length)
        {
            EXPECT_TRUE(m_library.lines().contains(refusal));
        }
        else
        {
            EXPECT_FALSE(m_library.lines().contains("more than its kind can need"));
        }
    }

    // The texts of an account issue likewise: one past its limit leaves the issue out.
    const std::string issue = R"({"type":2,"blocking":true,"localeCode":"fr-FR","title":"t","content":)";
    const std::string tail = R"(,"urlRef":"https://x","urlText":"x"})";
    SessionInfo session(PlayerCredentials("ticket", PlayerCredentials::OrviaPC));
    ASSERT_TRUE(read(session, answerWith("accountIssues", "[" + issue + quoted(65536, 'c') + tail + "," +
                                                              issue + quoted(65537, 'c') + tail + "]")));
    EXPECT_EQ(session.accountIssues.size(), 1u);
    EXPECT_TRUE(m_library.lines().contains("The answer's 'content' holds 65537 bytes"));
}

TEST_F(SessionRecords, EnvironmentNamesAndTheirChineseTwins)
{
    AssertRecorder asserts;
    struct Case
    {
        const char* name;
        int32_t global;
        int32_t chinese;
    };
    const Case cases[] = {{"DEV", 4, 10},       {"dev", 4, 10},   {"UAT", 5, 11},      {"CERT", 6, 12},
                          {"PreProd", 6, 12},   {"CERT2", 7, 13}, {"preprod2", 7, 13}, {"Demo", 8, 14},
                          {"prod", 9, 15},      {"PROD", 9, 15},  {"LT", 0, 0},        {"LT2", 1, 1},
                          {"production", 4, 4}, {"", 4, 4}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(SessionInfo::parseEnvironment(c.name, kProd), c.global) << c.name;
        EXPECT_EQ(SessionInfo::parseEnvironment(c.name, kAutomaticCn), c.chinese) << c.name;
    }
    // The load-test environments have no Chinese twin: reported under automatic-cn only.
    EXPECT_EQ(AssertRecorder::count(), 2u);
}

TEST_F(SessionRecords, PrintersNeverShowSecrets)
{
    PlayerCredentials credentials("hunter-ticket", PlayerCredentials::OrviaPC);
    credentials.emailAddress = "a@b.c";
    credentials.password = "hunter2";
    SessionInfo session(credentials);
    ASSERT_TRUE(read(session, render(fullAnswer())));
    AccountIssue issue;
    issue.type = AccountIssue::PasswordCompromized;
    issue.title = "T";
    session.accountIssues.push_back(issue);
    StringStream printed;
    printed << session;
    EXPECT_EQ(
        text(printed.getString()),
        std::string("\n>>>> SessionInfo:  [BEGIN] <<<<\n"
                    "token(***), ticket(***), profileId(") +
            kProfile + "), userId(" + kUser + "), nameOnPlatform(Dell), spaceId(" + kSpace +
            "), environment(9), expiration(2026-05-01T02:00:00), acceptedOptIns(0), clientIp(10.0.0.1), "
            "sessionId(" +
            kSession +
            "),platformType(orvia),"
            "\n>>>> AccountIssue [BEGIN] <<<<\ntype: PasswordCompromized (2)\nisBlocking: False\n"
            "localeCode: \ntitle: T\ncontent: \nlinkUrl: \nlinkText: \n\n>>>> AccountIssue [END] <<<<\n"
            "PlayerCredentials: EmailAddress(a@b.c), Password(***), Token(OrviaPC: ***)"
            "\n>>>> SessionInfo: [END] <<<<\n");

    // Empty secrets print as nothing.
    const SessionInfo empty;
    StringStream bare;
    bare << empty;
    EXPECT_NE(text(bare.getString()).find("token(), ticket(), "), std::string::npos);
    StringStream credentialsOnly;
    credentialsOnly << PlayerCredentials();
    EXPECT_EQ(text(credentialsOnly.getString()), "PlayerCredentials: EmailAddress(), Password(), Token()");
}

TEST_F(SessionRecords, RecordsWithoutCredentialsAreReported)
{
    AssertRecorder asserts;
    const SessionInfo session;
    EXPECT_FALSE(session.getPlayerCredentials());
    EXPECT_EQ(AssertRecorder::count(), 1u);
    EXPECT_TRUE(
        m_library.lines().contains("This method shall not be called with using the default constructor"));
    // A copy shares the credentials instead of duplicating them.
    const SessionInfo made(PlayerCredentials("t", 1));
    const SessionInfo copy(made);
    EXPECT_EQ(copy.getPlayerCredentials().get(), made.getPlayerCredentials().get());
}

TEST_F(SessionRecords, AccountIssuesNeedAllSevenMembers)
{
    const std::string complete = R"("blocking":true,"localeCode":"fr-FR","title":"t","content":"c",)"
                                 R"("urlRef":"https://x","urlText":"x")";
    struct Case
    {
        std::string element;
        bool read;
        int32_t type;
    };
    const Case cases[] = {
        {"{\"type\":2," + complete + "}", true, 2},
        {"{\"type\":7," + complete + "}", true, 1}, // logged as unhandled, kept as type 1
        {R"({"type":3,"blocking":null,"localeCode":null,"title":null,"content":null,"urlRef":null,"urlText":null})",
         true, 3},
        {R"({"type":3,"blocking":true,"localeCode":"f","title":"t","content":"c","urlText":"x"})", false, 3},
        {R"({"type":"3","blocking":true,"localeCode":"f","title":"t","content":"c","urlRef":"u","urlText":"x"})",
         false, 1},
        {"[]", false, 1},
    };
    for (const Case& c : cases)
    {
        AccountIssue issue;
        EXPECT_EQ(issue.parseJson(JsonReader(String(c.element.c_str()))), c.read) << c.element;
        EXPECT_EQ(issue.type, c.type) << c.element;
    }
    EXPECT_TRUE(m_library.lines().contains("Unhandled AccountIssue type: 7"));

    // In a session, a rejected element is logged and left out; the session is still read.
    SessionInfo session(PlayerCredentials("ticket", PlayerCredentials::OrviaPC));
    const std::string issues = "[" + cases[1].element + "," + cases[3].element + "," + cases[2].element + "]";
    ASSERT_TRUE(read(session, answerWith("accountIssues", issues)));
    ASSERT_EQ(session.accountIssues.size(), 2u);
    EXPECT_EQ(session.accountIssues.front().type, 1);
    EXPECT_EQ(session.accountIssues.back().type, 3);
    EXPECT_TRUE(m_library.lines().contains("Failed to parse AccountIssue"));
}

// Hostile answers: every mutation of a valid answer is read without a fault, and whatever reads
// as a session has its ticket and ids in order.
TEST_F(SessionRecords, MutatedAnswersReadSafely)
{
    const std::string seed = answerWith(
        "accountIssues", R"([{"type":3,"blocking":true,"localeCode":"f","title":"t","content":"c",)"
                         R"("urlRef":"u","urlText":"x"}])");
    std::mt19937 random(20261218u);
    for (int round = 0; round < 600; ++round)
    {
        const std::string mutated = testing::mutateText(seed, random, testing::kJsonMutationAlphabet);
        const JsonReader reader(String(mutated.c_str()));
        SessionInfo session(PlayerCredentials("ticket", PlayerCredentials::OrviaPC));
        if (reader.isTypeObject() && session.parseJson(reader, round % 2 ? kProd : kAutomaticCn))
        {
            EXPECT_FALSE(session.ticket.isEmpty()) << mutated;
            EXPECT_TRUE(Guid::isValidText(session.profileId, false)) << mutated;
            EXPECT_TRUE(Guid::isValidText(session.spaceId, false)) << mutated;
            EXPECT_TRUE(session.userId.isEmpty() || Guid::isValidText(session.userId, false)) << mutated;
        }
        maskJsonSecrets(String(mutated.c_str()));
    }
}

} // namespace
} // namespace avuservices
