#include "avuservices/core/facade.hpp"
#include "avuservices/testSupport/servicesFake.hpp"
#include "avuservices/users/jobFixAccountIssues.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace avuservices::userInformationTest
{
namespace
{

using testing::FakeReply;
using testing::FakeRequest;
using testing::jsonQuote;
using testing::ServicesFake;
using testing::text;

using Fixture = testing::ServicesFakeTest;
const std::string kSessionTicket = Fixture::secret("session-ticket");
const std::string kAccountTicket = Fixture::secret("account-ticket");
const std::string kLinkedTicket = Fixture::secret("linked-ticket");
const std::string kPassword = Fixture::secret("pw");
const char kAccountUser[] = "aaaaaaaa-1111-2222-3333-444444444444";
const char kIssueMissingInfo[] = R"({"type":3,"blocking":true,"localeCode":null,"title":null,"content":null,)"
                                 R"("urlRef":null,"urlText":null})";

// The n-th user id of a list (GUID texts).
std::string userIdNumber(int n)
{
    char id[40];
    std::snprintf(id, sizeof id, "%08x-1111-2222-3333-444444444444", 0x10000000 + n);
    return id;
}

std::string profileOf(const std::string& userId, const std::string& platform)
{
    return std::string(R"({"profileId":"7b7b7b7b-1111-2222-3333-444444444444","userId":)") +
           jsonQuote(userId) + R"(,"platformType":)" + jsonQuote(platform) +
           R"(,"idOnPlatform":"i","nameOnPlatform":"n"})";
}

std::string ownAnswer(const std::string& profiles, const std::string& extra = "",
                      const std::string& commOptIn = "true",
                      const std::string& userId = testing::ServicesFakeTest::kUserId)
{
    return std::string(R"({"userId":)") + jsonQuote(userId) +
           R"(,"email":"p@example.test","communicationOptIn":)" + commOptIn +
           R"(,"communicationThirdPartyOptIn":false,"profiles":)" + profiles + extra + "}";
}

class UserInformation : public testing::ServicesFakeTest
{
protected:
    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        useLocale("sv_SE.UTF-8");
    }
    static std::string ownPath() { return std::string("/v2/users/") + kUserId; }

    // The repair started by the last login, once it has ended.
    AsyncResult<int32_t> repairOutcome()
    {
        AsyncResult<int32_t> repair = users().getAccountIssueFixResult();
        EXPECT_TRUE(repair.wait(testing::kClientWaitMs));
        return repair;
    }

    // Waits until the fake has recorded `count` requests of that method and path.
    bool awaitRecords(const std::string& method, const std::string& path, size_t count)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ServicesFake::get().records(method, path).size() < count)
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

TEST_F(UserInformation, OwnAccountIsReadAndHeldToItsRequiredMembers)
{
    ASSERT_TRUE(logIn(sessionAnswer(kSessionTicket)));
    const char* const invalid = "Invalid Json returned by server";
    const char* const otherAccount = "The account answered is not the player's.";
    const std::string profiles = "[" + profileOf(kUserId, "orvia") + "]";
    struct Case
    {
        const char* name;
        std::string answer;
        int32_t code;
        const char* message; // null: not checked
    };
    const Case cases[] = {
        {"complete", ownAnswer(profiles, R"(,"gender":"M")"), 0, nullptr},
        {"no profile", ownAnswer("[]"), 6, invalid},
        {"a number for an opt-in", ownAnswer(profiles, "", "1"), 6, invalid},
        {"an array", "[]", 6, invalid},
        {"not JSON", "user", 6, invalid},
        // The account of another user, or of none, is no answer to the player's request.
        {"another user's account", ownAnswer(profiles, "", "true", userIdNumber(7)), 6, otherAccount},
        {"a user id that is no GUID", ownAnswer(profiles, "", "true", "12345"), 6, otherAccount},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", ownPath(), {200, c.answer});
        const AsyncResult<UserInfoOwn> own = waited(users().requestUserInfo());
        EXPECT_EQ(own.getError().code, c.code) << c.name;
        if (c.message)
        {
            EXPECT_EQ(text(own.getError().message), c.message) << c.name;
        }
    }
    const AsyncResult<UserInfoOwn> own = waited(users().requestUserInfo());
    const std::vector<FakeRequest> sent = ServicesFake::get().records("GET", ownPath());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().header("Authorization"), "Avu_v1 t=" + kSessionTicket);

    // The platform's view needs no request and is complete at once.
    const AsyncResult<UserInfoPlatform> platform = users().requestPlatformUserInfo();
    ASSERT_TRUE(platform.hasSucceeded());
    EXPECT_EQ(text(platform.getError().message), "Success");
    EXPECT_EQ(text(platform.getResult().countryCode), "SE");
    EXPECT_EQ(text(platform.getResult().languageCode), "SV");
    EXPECT_EQ(platform.getResult().age, 0);
}

TEST_F(UserInformation, UsersAreAskedFiftyAtATimeOneBatchAfterTheOther)
{
    ASSERT_TRUE(logIn(sessionAnswer(kSessionTicket)));
    ServicesFake::get().reset();
    List<String> ids;
    std::vector<std::string> paths(3, "/v2/profiles?userId=");
    // The first user is asked twice: again at the end of the last batch.
    for (int n = 0; n < 121; ++n)
    {
        const std::string id = userIdNumber(n % 120);
        ids.push_back(id.c_str());
        std::string& path = paths[static_cast<size_t>(n / 50)];
        path += (n % 50 ? "," : "") + id;
    }
    // Each batch answers for its first user; the last one also for the first user again.
    for (size_t batch = 0; batch < 3; ++batch)
    {
        std::string answer =
            R"({"profiles":[)" + profileOf(userIdNumber(static_cast<int>(batch) * 50), "orvia");
        if (batch == 2)
            answer += "," + profileOf(userIdNumber(0), "steam");
        ServicesFake::get().setReply("GET", paths[batch], {200, answer + "]}"});
    }
    const AsyncResult<UserInfosById> users120 = waited(users().requestUserInfo(ids));
    ASSERT_TRUE(users120.hasSucceeded()) << text(users120.getError().message);
    const std::vector<FakeRequest> sent = ServicesFake::get().records();
    ASSERT_EQ(sent.size(), 3u);
    for (size_t batch = 0; batch < 3; ++batch)
        EXPECT_EQ(sent[batch].path, paths[batch]);
    const UserInfosById& found = users120.getResult();
    ASSERT_EQ(found.size(), 3u);
    // A later batch's user replaces an earlier one's.
    const UserInfo& first = found.at(String(userIdNumber(0).c_str()));
    ASSERT_EQ(first.profiles.size(), 1u);
    EXPECT_EQ(text(first.profiles.front().platformType), "steam");

    // A second batch that stalls, is cut short or refused fails the whole; the third never goes.
    const FakeReply failures[] = {{200, R"({"profiles":[]})", "stall", 0, 1},
                                  {200, R"({"profiles":[]})", "cut"},
                                  {500, errorAnswer(100, 500)},
                                  {200, R"({"a":1,"b":2})"}};
    for (const FakeReply& failure : failures)
    {
        SCOPED_TRACE(failure.fault + std::to_string(failure.status) + failure.body);
        ServicesFake::get().reset();
        ServicesFake::get().setReply("GET", paths[0], {200, "{}"});
        ServicesFake::get().setReply("GET", paths[1], failure);
        ServicesFake::get().setReply("GET", paths[2], {200, "{}"});
        const AsyncResult<UserInfosById> failed = waited(users().requestUserInfo(ids));
        EXPECT_TRUE(failed.hasFailed());
        EXPECT_TRUE(failed.getResult().empty());
        EXPECT_EQ(ServicesFake::get().records().size(), 2u);
    }
    EXPECT_TRUE(m_library->lines().contains("RequestUserInfoFromUserIds failed for the following reason: '"));
    const AsyncResult<UserInfosById> none = waited(users().requestUserInfo(List<String>()));
    EXPECT_EQ(none.getError().code, 2563);
}

// Profiles of users the batch did not ask for, or whose user id is no GUID text (a number here),
// are no answer to it and are left out.
TEST_F(UserInformation, ProfilesOfUsersNotAskedForAreLeftOut)
{
    ASSERT_TRUE(logIn(sessionAnswer(kSessionTicket)));
    ServicesFake::get().reset();
    const std::string asked = userIdNumber(1);
    const std::string numeric =
        std::string(R"({"profileId":"7b7b7b7b-1111-2222-3333-444444444444",)") +
        R"("userId":12345,"platformType":"orvia","idOnPlatform":"i","nameOnPlatform":"n"})";
    ServicesFake::get().setReply("GET", "/v2/profiles?userId=" + asked,
                                 {200, R"({"profiles":[)" + profileOf(userIdNumber(2), "orvia") + "," +
                                           numeric + "," + profileOf(asked, "orvia") + "]}"});
    const AsyncResult<UserInfosById> found =
        waited(users().requestUserInfo(testing::textList({asked.c_str()})));
    ASSERT_TRUE(found.hasSucceeded()) << text(found.getError().message);
    ASSERT_EQ(found.getResult().size(), 1u);
    EXPECT_EQ(text(found.getResult().begin()->first), asked);
    EXPECT_EQ(found.getResult().begin()->second.profiles.size(), 1u);
    EXPECT_EQ(m_library->lines().countContaining("which it did not ask for: it is left out."), 2u);
}

TEST_F(UserInformation, IssuesTheLibraryDoesNotRepairEndTheRepairAtOnce)
{
    const std::string complete = R"("blocking":false,"localeCode":"en-US","title":"t","content":"c",)"
                                 R"("urlRef":"https://x","urlText":"x")";
    const std::string lists[] = {
        "[{\"type\":1," + complete + "},{\"type\":2," + complete + "}]",
        // An element without "urlRef" is no issue.
        R"([{"type":3,"blocking":true,"localeCode":null,"title":null,"content":null,"urlText":null}])",
    };
    for (const std::string& issues : lists)
    {
        SCOPED_TRACE(issues);
        ServicesFake::get().reset();
        ASSERT_TRUE(logIn(sessionAnswerWith(kSessionTicket, "accountIssues", issues)));
        const AsyncResult<int32_t> repair = repairOutcome();
        EXPECT_TRUE(repair.hasSucceeded());
        EXPECT_EQ(text(repair.getError().message), "OK");
        EXPECT_TRUE(ServicesFake::get().records("GET", ownPath()).empty());
        EXPECT_TRUE(ServicesFake::get().records("PUT", kSessionsPath).empty());
    }
}

TEST_F(UserInformation, MissingAccountDataIsRepairedFromThePlatform)
{
    struct Case
    {
        const char* name;
        std::string renewedIssues;
        int32_t code;
    };
    const Case cases[] = {
        {"repaired", "[]", 0},
        {"the renewed session still lists the issue", std::string("[") + kIssueMissingInfo + "]", 2560},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServicesFake::get().reset();
        ServicesFake::get().setReply(
            "GET", ownPath(),
            {200, ownAnswer("[" + profileOf(kUserId, "orvia") + "]",
                            R"(,"country":"se","preferredLanguage":"EN","gender":"F")")});
        ServicesFake::get().setReply("PUT", ownPath(), {200, ""});
        ServicesFake::get().setReply(
            "PUT", kSessionsPath, {200, sessionAnswerWith(kSessionTicket, "accountIssues", c.renewedIssues)});
        ASSERT_TRUE(logIn(
            sessionAnswerWith(kSessionTicket, "accountIssues", std::string("[") + kIssueMissingInfo + "]")));
        const AsyncResult<int32_t> repair = repairOutcome();
        EXPECT_EQ(repair.getError().code, c.code) << text(repair.getError().message);

        const std::vector<FakeRequest> updates = ServicesFake::get().records("PUT", ownPath());
        ASSERT_EQ(updates.size(), 1u);
        // No birth date anywhere: nothing is sent for it; the language goes out in lower case.
        EXPECT_EQ(updates[0].body, R"({"preferredLanguage":"sv","country":"SE"})");
        EXPECT_EQ(ServicesFake::get().records("PUT", kSessionsPath).size(), 1u);
        EXPECT_TRUE(
            m_library->lines().contains("Couldn't auto-fix the user's account date of birth/age/age group."));
        ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    }
    EXPECT_TRUE(m_library->lines().contains("There are still issues after the extend session."));
}

TEST_F(UserInformation, AccountUpdatesFillOnlyWhatTheAccountLacks)
{
    UserInfoPlatform platform;
    platform.countryCode = "SE";
    platform.languageCode = "SV";
    struct Case
    {
        const char* country;
        const char* language;
        Date ownBirth;
        Date platformBirth;
        int32_t platformAge;
        bool send;
        const char* body;
    };
    const Case cases[] = {
        {"SE", "sv", {1990, 5, 7}, {}, 0, false, "{}"},
        // A day the month does not have counts as a date.
        {"SE", "sv", {1990, 2, 31}, {}, 0, false, "{}"},
        {"se", "sv", {1990, 5, 7}, {}, 0, true, R"({"country":"SE"})"},
        {"SWE", "sv", {1990, 5, 7}, {}, 0, true, R"({"country":"SE"})"},
        {"\xC3\x89", "sv", {1990, 5, 7}, {}, 0, true, R"({"country":"SE"})"},
        {"SE", "SV", {1990, 5, 7}, {}, 0, true, R"({"preferredLanguage":"sv"})"},
        {"SE", "", {1990, 5, 7}, {}, 0, true, R"({"preferredLanguage":"sv"})"},
        {"SE", "sv", {1990, 13, 7}, {2001, 2, 3}, 20, true, R"({"dateOfBirth":"2001-02-03T00:00:00"})"},
        {"SE", "sv", {}, {}, 20, true, R"({"age":20})"},
        {"SE", "sv", {}, {}, 0, true, "{}"},
    };
    for (const Case& c : cases)
    {
        UserInfoOwn own;
        own.country = c.country;
        own.preferredLanguage = c.language;
        own.dateOfBirth = c.ownBirth;
        own.commOptIn = true;
        UserInfoPlatform from = platform;
        from.dateOfBirth = c.platformBirth;
        from.age = c.platformAge;
        UserInfoUpdate update;
        EXPECT_EQ(JobFixAccountIssues::buildAccountUpdate(own, from, update), c.send) << c.body;
        EXPECT_EQ(text(UserInfoUpdate::toJson(update)), c.body);
        EXPECT_TRUE(update.commOptIn);
    }
    // Without platform codes nothing can be filled in.
    UserInfoOwn own;
    own.dateOfBirth = {1990, 5, 7};
    UserInfoUpdate update;
    EXPECT_FALSE(JobFixAccountIssues::buildAccountUpdate(own, UserInfoPlatform(), update));
    EXPECT_TRUE(m_library->lines().contains("Couldn't auto-fix the user's account country."));
}

TEST_F(UserInformation, AProfileIsLinkedWithTheAccountsTicket)
{
    const std::string unlinked = sessionAnswerWith(kSessionTicket, "userId", "\"\"");
    ASSERT_TRUE(logIn(unlinked));
    // The next session opened is the account's.
    ServicesFake::get().setReply("POST", kSessionsPath,
                                 {200, sessionAnswerWith(kAccountTicket, "userId", jsonQuote(kAccountUser))});
    const std::string linkPath = std::string("/v2/users/") + kAccountUser + "/profiles";
    ServicesFake::get().setReply("POST", linkPath,
                                 {200, sessionAnswerWith(kLinkedTicket, "userId", jsonQuote(kAccountUser))});
    const SmartPointer<const SessionInfo> before = authentication().getSessionInfo();

    const AsyncResult<UserInfo> linked =
        waited(users().linkProfile("player@example.test", kPassword.c_str()));
    ASSERT_TRUE(linked.hasSucceeded()) << text(linked.getError().message);
    EXPECT_TRUE(linked.getResult().userId.isEmpty());

    const std::vector<FakeRequest> links = ServicesFake::get().records("POST", linkPath);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].body, "{\"otherTicket\":" + jsonQuote(kAccountTicket) + "}");
    EXPECT_EQ(links[0].header("Authorization"), "Avu_v1 t=" + kSessionTicket);
    EXPECT_EQ(links[0].header("Avu-RequestedPlatformType"), "orvia");
    const SmartPointer<const SessionInfo> after = authentication().getSessionInfo();
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(text(after->ticket), kLinkedTicket);
    EXPECT_EQ(text(after->userId), kAccountUser);
    EXPECT_TRUE(before->userId.isEmpty()) << "the old record is never written";

    // The account's own session is closed with its own ticket.
    ASSERT_TRUE(awaitRecords("DELETE", kSessionsPath, 1));
    EXPECT_EQ(ServicesFake::get().records("DELETE", kSessionsPath)[0].header("Authorization"),
              "Avu_v1 t=" + kAccountTicket);
    // Neither ticket nor the password reached the log (the fixture checks every line too).
    EXPECT_TRUE(m_library->lines().contains(R"("otherTicket":"***")"));
}

TEST_F(UserInformation, ALinkNeedsAnUnlinkedProfileAndTheAccountsSession)
{
    // Already linked: nothing is sent.
    ASSERT_TRUE(logIn(sessionAnswer(kSessionTicket)));
    ServicesFake::get().reset();
    const AsyncResult<UserInfo> linked =
        waited(users().linkProfile("player@example.test", kPassword.c_str()));
    EXPECT_EQ(linked.getError().code, 2562);
    EXPECT_EQ(text(linked.getError().message), "This profile is already linked");
    EXPECT_TRUE(ServicesFake::get().records().empty());

    // Wrong account credentials: the account session's error, no link request, nothing to close.
    const std::string unlinked = sessionAnswerWith(kSessionTicket, "userId", "\"\"");
    ASSERT_TRUE(logIn(unlinked));
    ServicesFake::get().reset();
    ServicesFake::get().setReply("POST", kSessionsPath, {401, errorAnswer(3, 401)});
    const AsyncResult<UserInfo> refused =
        waited(users().linkProfile("player@example.test", kPassword.c_str()));
    // Server code 3 of the sessions resource.
    EXPECT_EQ(refused.getError().code, 262);
    const std::vector<FakeRequest> sent = ServicesFake::get().records();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, kSessionsPath);

    // A link answer that is no session fails with 6 and closes the account session all the same.
    ServicesFake::get().reset();
    ServicesFake::get().setReply("POST", kSessionsPath,
                                 {200, sessionAnswerWith(kAccountTicket, "userId", jsonQuote(kAccountUser))});
    ServicesFake::get().setReply("POST", std::string("/v2/users/") + kAccountUser + "/profiles", {200, ""});
    const AsyncResult<UserInfo> empty = waited(users().linkProfile("player@example.test", kPassword.c_str()));
    EXPECT_EQ(empty.getError().code, 6);
    EXPECT_EQ(text(empty.getError().message), "Server returned invalid JSON");
    EXPECT_TRUE(awaitRecords("DELETE", kSessionsPath, 1));
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), kSessionTicket);
}

} // namespace
} // namespace avuservices::userInformationTest
