#include "avuservices/core/facade.hpp"
#include "avuservices/testSupport/servicesFake.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace avuservices::userAccountsTest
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
const std::string kNewTicket = Fixture::secret("new-ticket");
const std::string kPassword = Fixture::secret("pw");
const char kZeroUser[] = "00000000-0000-0000-0000-000000000000";

std::string legalAnswer(const std::string& without = "")
{
    const std::vector<std::pair<std::string, std::string>> members = {
        {"legalOptinsKey", "\"key-1\""},
        {"ageRequired", "13"},
        {"privacyPolicyContent", "\"<p>pp</p>\""},
        {"privacyPolicyAcceptance", "\"I accept\""},
        {"privacyPolicyAcceptanceDefaultValue", "false"},
        {"privacyPolicyAcceptanceIsRequired", "true"},
        {"termOfUseContent", "\"<p>tou</p>\""},
        {"termOfUseAcceptance", "\"I agree\""},
        {"termOfUseAcceptanceDefaultValue", "false"},
        {"termOfUseAcceptanceIsRequired", "true"},
    };
    std::string body = "{";
    for (const auto& [name, value] : members)
        if (name != without)
            body += (body.size() > 1 ? "," : "") + jsonQuote(name) + ":" + value;
    return body + "}";
}

class UserAccounts : public testing::ServicesFakeTest
{
protected:
    static std::string usersPath(const std::string& tail = "") { return "/v2/users" + tail; }

    static LegalOptins shownLegal()
    {
        LegalOptins legal;
        legal.key = "key-1";
        legal.countryCode = "SE";
        legal.languageCode = "SV";
        return legal;
    }
};

TEST_F(UserAccounts, OperationsThatNeedASessionFailAtOnceWithoutOne)
{
    struct Case
    {
        const char* description;
        std::function<AsyncResultBase()> start;
    };
    UserClient& client = users();
    const Case cases[] = {
        {"UserClient::requestUserInfo", [&] { return client.requestUserInfo(); }},
        {"UserClient::requestUserInfo", [&] { return client.requestUserInfo(testing::textList({kUserId})); }},
        {"UserClient::requestPlatformUserInfo", [&] { return client.requestPlatformUserInfo(); }},
        {"UserClient::updateUser", [&] { return client.updateUser(UserInfoUpdate()); }},
        {"UserClient::validateUpdateData", [&] { return client.validateUpdateData(UserInfoUpdate()); }},
        {"UserClient::linkProfile", [&] { return client.linkProfile("a@example.test", kPassword.c_str()); }},
        {"UserClient::acceptLegalOptIns", [&] { return client.acceptLegalOptIns(shownLegal()); }},
        {"UserClient::triggerPasswordReset", [&] { return client.triggerPasswordReset("a@example.test"); }},
    };
    for (const Case& c : cases)
    {
        const AsyncResultBase result = c.start();
        EXPECT_TRUE(result.hasFailed()) << c.description;
        EXPECT_EQ(result.getError().code, 258) << c.description;
        EXPECT_EQ(text(result.getError().message), "The player is not logged in to AvuServices.");
        EXPECT_EQ(text(result.getDescription()), c.description);
    }
    EXPECT_EQ(m_library->lines().countContaining("Validating service requirements failed: "),
              std::size(cases));
    EXPECT_TRUE(ServicesFake::get().records().empty());

    // A third operation while two run fails at once with 7.
    ServicesFake::get().setReply("GET", "/v2/policies/SE?languageCode=SV&contentFormat=plain",
                                 {200, legalAnswer(), "", 800});
    AsyncResult<LegalOptins> first = users().requestLegalOptIns("SE", "SV", 0);
    AsyncResult<LegalOptins> second = users().requestLegalOptIns("SE", "SV", 0);
    const AsyncResult<LegalOptins> third = users().requestLegalOptIns("SE", "SV", 0);
    EXPECT_EQ(third.getError().code, 7);
    EXPECT_TRUE(waited(first).hasSucceeded());
    EXPECT_TRUE(waited(second).hasSucceeded());
}

TEST_F(UserAccounts, CreatingAnAccountLogsItInAndRunsThePostLoginWork)
{
    ServicesFake::get().setReply("POST", usersPath(), {200, sessionAnswer(kSessionTicket)});
    ServicesFake::get().setReply("GET", configurationPath(), {200, configurationAnswer()});
    UserInfoCreation user;
    user.email = "new@example.test";
    user.password = kPassword.c_str();
    user.nameOnPlatform = "Dell";
    const AsyncResult<int32_t> created = waited(users().createUser(user, shownLegal()));
    ASSERT_TRUE(created.hasSucceeded()) << text(created.getError().message);

    const std::vector<FakeRequest> requests = ServicesFake::get().records();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, usersPath());
    EXPECT_EQ(requests[0].header("Avu-RequestedPlatformType"), "orvia");
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_EQ(requests[0].body,
              R"({"country":"SE","email":"new@example.test","legalOptinsKey":"key-1","password":")" +
                  kPassword + R"(","preferredLanguage":"SV","nameOnPlatform":"Dell"})");
    // The configuration is fetched with the new account's session.
    EXPECT_EQ(requests[1].path, configurationPath());
    EXPECT_EQ(requests[1].header("Authorization"), "Avu_v1 t=" + kSessionTicket);

    const SmartPointer<const SessionInfo> session = authentication().getSessionInfo();
    ASSERT_TRUE(session);
    EXPECT_EQ(text(session->ticket), kSessionTicket);
    EXPECT_EQ(text(session->getPlayerCredentials()->emailAddress), "new@example.test");
    EXPECT_TRUE(m_facade->getConfigurationClient()->isConfigReceived());
}

TEST_F(UserAccounts, CreationFailures)
{
    struct Case
    {
        const char* name;
        std::string answer;
        int configurationStatus;
        bool generationRequested;
        int32_t code;
        const char* message;
        size_t requests;
        bool session;
    };
    const Case cases[] = {
        {"the configuration fails", sessionAnswer(kSessionTicket), 500, false, 2561, "User", 2, true},
        {"a password while generation is requested", sessionAnswer(kSessionTicket), 200, true, 2564,
         "Password fields are not coherent. A password is set, but password auto generation is activated", 0,
         false},
        {"an array for a session", "[]", 200, false, 6, "Server returned invalid JSON", 1, false},
        {"a session without a ticket", sessionAnswer(""), 200, false, 6, "Server returned invalid JSON", 1,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServicesFake::get().reset();
        authentication().clearSessionInfo();
        ServicesFake::get().setReply("POST", usersPath(), {200, c.answer});
        ServicesFake::get().setReply("GET", configurationPath(),
                                     {c.configurationStatus, c.configurationStatus == 200
                                                                 ? configurationAnswer()
                                                                 : errorAnswer(100, 500)});
        UserInfoCreation user;
        user.email = "new@example.test";
        user.password = kPassword.c_str();
        user.isPasswordGenerationRequested = c.generationRequested;
        const AsyncResult<int32_t> created = waited(users().createUser(user, shownLegal()));
        EXPECT_EQ(created.getError().code, c.code);
        EXPECT_EQ(text(created.getError().message), c.message);
        EXPECT_EQ(ServicesFake::get().records().size(), c.requests);
        EXPECT_EQ(static_cast<bool>(authentication().getSessionInfo()), c.session);
    }
    EXPECT_TRUE(m_library->lines().contains("User creation succeeded but session initialization failed."));
}

TEST_F(UserAccounts, UpdatesValidationsAndPasswordResets)
{
    ASSERT_TRUE(logIn(sessionAnswer(kSessionTicket)));
    ServicesFake::get().reset();
    const std::string own = usersPath(std::string("/") + kUserId);
    ServicesFake::get().setReply("PUT", own, {200, ""});
    ServicesFake::get().setReply("POST", own + "/validateupdate", {200, "{}"});
    ServicesFake::get().setReply(
        "POST", usersPath("/validatecreation"),
        {200, R"({"validationReports":[{"Field":"password","ErrorCode":1018,"Message":"weak"}]})"});

    UserInfoUpdate update;
    EXPECT_TRUE(waited(users().updateUser(update)).hasSucceeded());
    const AsyncResult<List<UserInfoError>> updateFindings = waited(users().validateUpdateData(update));
    ASSERT_TRUE(updateFindings.hasSucceeded());
    EXPECT_TRUE(updateFindings.getResult().empty());

    UserInfoCreation creation;
    creation.password = kPassword.c_str();
    creation.isPasswordGenerationRequested = true;
    const AsyncResult<List<UserInfoError>> findings =
        waited(users().validateCreationData(creation, LegalOptins()));
    ASSERT_TRUE(findings.hasSucceeded());
    ASSERT_EQ(findings.getResult().size(), 2u);
    EXPECT_EQ(findings.getResult().front().errorCode, 1018);
    const UserInfoError& local = findings.getResult().back();
    EXPECT_EQ(text(local.field), "isPasswordGenerationRequested");
    EXPECT_EQ(local.errorCode, 1999);
    EXPECT_EQ(text(local.message), "Password is filled but autogeneration is requested");
    EXPECT_EQ(text(local.fieldValueSuggestion), "false");

    const std::vector<FakeRequest> sent = ServicesFake::get().records();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].body, "{}");
    EXPECT_EQ(sent[0].header("Authorization"), "Avu_v1 t=" + kSessionTicket);
    EXPECT_FALSE(sent[0].hasHeader("Avu-RequestedPlatformType"));
    EXPECT_EQ(sent[1].path, own + "/validateupdate");
    // The password goes out to have its strength checked.
    EXPECT_EQ(sent[2].body, R"({"password":")" + kPassword + "\"}");

    // With the switch Users off only the password reset still goes out.
    ASSERT_TRUE(logIn(sessionAnswer(kSessionTicket), configurationAnswer(allSwitches({"Users"}))));
    ServicesFake::get().reset();
    ServicesFake::get().setReply("POST", usersPath("/startResetPassword"), {200, ""});
    const AsyncResult<int32_t> refused = waited(users().updateUser(update));
    EXPECT_EQ(refused.getError().code, 2);
    EXPECT_EQ(text(refused.getError().message),
              "Users feature/service shut down by feature switch. Skipping the request.");
    EXPECT_TRUE(waited(users().triggerPasswordReset("p@example.test")).hasSucceeded());
    const std::vector<FakeRequest> reset = ServicesFake::get().records();
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].path, usersPath("/startResetPassword"));
    EXPECT_EQ(reset[0].body, R"({"email":"p@example.test"})");
}

TEST_F(UserAccounts, AnAccountlessProfileIsRefusedBeforeAnythingIsSent)
{
    // A profile without an account has no user id; a session naming the all-zero GUID (which no
    // sessions answer is read with) counts as none.
    ASSERT_TRUE(logIn(sessionAnswerWith(kSessionTicket, "userId", "\"\"")));
    SessionInfo* zero = AVU_NEW SessionInfo(*authentication().getSessionInfo());
    zero->userId = kZeroUser;
    for (bool allZero : {false, true})
    {
        SCOPED_TRACE(allZero ? "all-zero user id" : "no user id");
        if (allZero)
            authentication().setSessionInfo(zero);
        ServicesFake::get().reset();
        const AsyncResult<int32_t> update = waited(users().updateUser(UserInfoUpdate()));
        EXPECT_EQ(update.getError().code, 259);
        EXPECT_EQ(text(update.getError().message), "The current player has no user");
        const AsyncResult<List<UserInfoError>> validation =
            waited(users().validateUpdateData(UserInfoUpdate()));
        EXPECT_EQ(validation.getError().code, 259);
        const AsyncResult<UserInfoOwn> own = waited(users().requestUserInfo());
        EXPECT_EQ(own.getError().code, 259);
        EXPECT_EQ(text(own.getError().message),
                  "The currently logged in player has no user account linked to his profile");
        EXPECT_TRUE(ServicesFake::get().records().empty());
    }
}

TEST_F(UserAccounts, LegalOptInsAreFetchedForTheRequestedOrSystemCodes)
{
    useLocale("sv_SE.UTF-8");
    struct Case
    {
        const char* country;
        const char* language;
        int32_t format;
        const char* path;
        const char* sentCountry;
    };
    const Case cases[] = {
        {"FR", "fr", 2, "/v2/policies/FR?languageCode=fr&contentFormat=html", "FR"},
        {"", "", 0, "/v2/policies/SE?languageCode=SV&contentFormat=plain", "SE"},
        // A code given as it is, escaped in the address.
        {"S/E", "sv&x=1", 1, "/v2/policies/S%2FE?languageCode=sv%26x%3D1&contentFormat=html", "S/E"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ServicesFake::get().reset();
        ServicesFake::get().setReply("GET", c.path, {200, legalAnswer()});
        const AsyncResult<LegalOptins> legal =
            waited(users().requestLegalOptIns(c.country, c.language, c.format));
        ASSERT_TRUE(legal.hasSucceeded()) << text(legal.getError().message);
        EXPECT_EQ(text(legal.getResult().key), "key-1");
        EXPECT_EQ(text(legal.getResult().countryCode), c.sentCountry);
        EXPECT_EQ(legal.getResult().contentFormat, c.format);
        EXPECT_EQ(ServicesFake::get().records().size(), 1u);
    }

    // Without the system's country in the table the address has an empty segment.
    useLocale("C");
    ServicesFake::get().setReply("GET", "/v2/policies/?languageCode=EN&contentFormat=plain",
                                 {200, legalAnswer()});
    EXPECT_TRUE(waited(users().requestLegalOptIns("", "", 0)).hasSucceeded());

    struct Broken
    {
        std::string answer;
        const char* message;
        const char* logged;
    };
    const Broken broken[] = {
        {legalAnswer("ageRequired"), "Invalid JSON returned by server.", "m_requiredAge, \n"},
        {"[]", "Invalid JSON returned by server",
         "JobRequestLegalOptins: JSON returned by server is invalid"},
    };
    for (const Broken& b : broken)
    {
        ServicesFake::get().setReply("GET", "/v2/policies/SE?languageCode=SV&contentFormat=html",
                                     {200, b.answer});
        const AsyncResult<LegalOptins> legal = waited(users().requestLegalOptIns("SE", "SV", 1));
        EXPECT_EQ(legal.getError().code, 6);
        EXPECT_EQ(text(legal.getError().message), b.message);
        EXPECT_TRUE(m_library->lines().contains(b.logged)) << b.logged;
    }
}

TEST_F(UserAccounts, AcceptingLegalOptInsReplacesTheSession)
{
    ASSERT_TRUE(logIn(sessionAnswer(kSessionTicket)));
    const SmartPointer<const SessionInfo> before = authentication().getSessionInfo();
    const std::string policies = usersPath(std::string("/") + kUserId + "/policies");
    ServicesFake::get().setReply("PUT", policies, {200, sessionAnswer(kNewTicket)});
    ASSERT_TRUE(waited(users().acceptLegalOptIns(shownLegal())).hasSucceeded());
    const std::vector<FakeRequest> sent = ServicesFake::get().records("PUT", policies);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"legalOptinsKey":"key-1"})");
    EXPECT_EQ(sent[0].header("Authorization"), "Avu_v1 t=" + kSessionTicket);
    const SmartPointer<const SessionInfo> after = authentication().getSessionInfo();
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(text(after->ticket), kNewTicket);
    EXPECT_EQ(text(before->ticket), kSessionTicket) << "the old record is never written";
    EXPECT_EQ(after->getPlayerCredentials().get(), before->getPlayerCredentials().get());

    struct Refusal
    {
        int serverCode;
        const char* message;
        int32_t code;
    };
    const Refusal refusals[] = {
        {2, "InvalidKey and Country Code", 2566},
        {2, "bad Country Code", 2567},
        {2, "something else", 2560},
        {3, "InvalidKey", 2560},
    };
    for (const Refusal& r : refusals)
    {
        ServicesFake::get().setReply("PUT", policies, {400, errorAnswer(r.serverCode, 400, r.message)});
        const AsyncResult<int32_t> refused = waited(users().acceptLegalOptIns(shownLegal()));
        EXPECT_EQ(refused.getError().code, r.code) << r.message;
        if (r.code != 2560)
        {
            EXPECT_NE(
                text(refused.getError().message)
                    .find(std::string("avuservices::UsersErrorHandler::handleErrorImpl: Failed reason: ") +
                          r.message),
                std::string::npos);
        }
    }
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), kNewTicket);

    // A session of another profile is no answer to the player's acceptance: the player's stays.
    ServicesFake::get().setReply("PUT", policies,
                                 {200, sessionAnswerWith(secret("other-ticket"), "profileId",
                                                         "\"7b7b7b7b-9999-2222-3333-444444444444\"")});
    const AsyncResult<int32_t> other = waited(users().acceptLegalOptIns(shownLegal()));
    EXPECT_EQ(other.getError().code, 6);
    EXPECT_EQ(text(other.getError().message),
              "accepteLegalOptins: the session returned by server is another player's");
    EXPECT_EQ(text(authentication().getSessionInfo()->ticket), kNewTicket);

    // After a logout nothing is sent.
    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    ServicesFake::get().reset();
    EXPECT_EQ(waited(users().acceptLegalOptIns(shownLegal())).getError().code, 258);
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

} // namespace
} // namespace avuservices::userAccountsTest
