#include "avuservices/users/jobFixAccountIssues.hpp"

#include "avuservices/services/userClient.hpp"
#include "avuservices/session/jobExtendSession.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{
namespace
{

// Two printable ASCII characters, none a letter of the other case. A byte above 127 belongs to a
// character of more than one byte: such a code is never two characters.
bool isTwoCharacterCode(const String& code, bool upper)
{
    if (code.getLength() != 2)
        return false;
    for (size_t index = 0; index < 2; ++index)
    {
        const auto byte = static_cast<unsigned char>(code.getUtf8()[index]);
        if (byte < 0x20 || byte > 0x7E || (upper && byte >= 'a' && byte <= 'z') ||
            (!upper && byte >= 'A' && byte <= 'Z'))
            return false;
    }
    return true;
}

} // namespace

JobFixAccountIssues::JobFixAccountIssues(const AsyncResult<int32_t>& result, ServiceHub& facade)
    : UserServiceJob<int32_t>(result, facade), m_hadMissingInformation(hasAccountIssueToFix(facade)),
      m_ownResult(String("JobFixAccountIssues/requestUserInfo")),
      m_platformResult(String("JobFixAccountIssues/requestPlatformUserInfo")),
      m_updateResult(String("JobFixAccountIssues/updateUser")),
      m_extensionResult(String("avuservices::JobFixAccountIssues::JobFixAccountIssues"))
{
    if (!m_hadMissingInformation)
    {
        prepareServiceJob(&JobFixAccountIssues::reportOutcome, "JobFixAccountIssues::reportOutcome");
        return;
    }
    AVU_LOG(Warning, User,
            "Some account issues were found for the current user. The SDK will try to fix the issues in the "
            "background. Verify if there's still SessionInfo issues remaining in a minute.");
    prepareServiceJob(&JobFixAccountIssues::getUserInfo, "JobFixAccountIssues::getUserInfo");
}

JobFixAccountIssues::~JobFixAccountIssues()
{
    AVU_DELETE(m_jobManager);
}

void JobFixAccountIssues::fail()
{
    const String message(
        "The SDK couldn't automatically fix the account's missing mandatory informations. It "
        "must be done manually.");
    AVU_LOG(Error, User, message);
    completeJob(ErrorDetails(2560, message, String(__FILE__), __LINE__));
}

void JobFixAccountIssues::getUserInfo()
{
    if (!allowsService(FeatureSwitchId::FixAccountIssues))
        return;
    UserClient* users = m_facade.getUserClient();
    if (!users)
    {
        completeJob(goingAway());
        return;
    }
    m_ownResult = users->requestUserInfo();
    waitAsync(m_ownResult, &JobFixAccountIssues::getUserInfoPlatform,
              "JobFixAccountIssues::getUserInfoPlatform");
}

void JobFixAccountIssues::getUserInfoPlatform()
{
    UserClient* users = m_facade.getUserClient();
    if (!m_ownResult.hasSucceeded() || !users)
    {
        fail();
        return;
    }
    m_platformResult = users->requestPlatformUserInfo();
    waitAsync(m_platformResult, &JobFixAccountIssues::updateAccount, "JobFixAccountIssues::updateAccount");
}

void JobFixAccountIssues::updateAccount()
{
    UserClient* users = m_facade.getUserClient();
    UserInfoUpdate update;
    if (!m_platformResult.hasSucceeded() || !users ||
        !buildAccountUpdate(m_ownResult.getResult(), m_platformResult.getResult(), update))
    {
        fail();
        return;
    }
    m_updateResult = users->updateUser(update);
    waitAsync(m_updateResult, &JobFixAccountIssues::extendSession, "JobFixAccountIssues::extendSession");
}

void JobFixAccountIssues::extendSession()
{
    if (!m_updateResult.hasSucceeded())
    {
        fail();
        return;
    }
    // A session renewed now carries the issues the services still see.
    AVU_DELETE(m_jobManager);
    m_jobManager = AVU_NEW JobManager(1);
    if (!m_jobManager)
    {
        fail();
        return;
    }
    m_extensionResult = AsyncResult<int32_t>(String("avuservices::JobFixAccountIssues::JobFixAccountIssues"));
    launchAsyncJob(*m_jobManager, m_extensionResult,
                   AVU_NEW JobExtendSession(m_extensionResult, m_facade, 0));
    waitAsync(m_extensionResult, &JobFixAccountIssues::reportOutcome, "JobFixAccountIssues::reportOutcome");
}

void JobFixAccountIssues::reportOutcome()
{
    if (!m_hadMissingInformation)
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
        return;
    }
    if (!m_extensionResult.hasSucceeded())
    {
        AVU_LOG(Debug, User,
                "avuservices::JobFixAccountIssues::reportOutcome Extend session has failed. The account "
                "informations can be good but it is unsure.");
        fail();
        return;
    }
    if (hasAccountIssueToFix(m_facade))
    {
        AVU_LOG(Debug, User,
                "avuservices::JobFixAccountIssues::reportOutcome There are still issues after the extend "
                "session.");
        fail();
        return;
    }
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

bool JobFixAccountIssues::buildAccountUpdate(const UserInfoOwn& own, const UserInfoPlatform& platform,
                                             UserInfoUpdate& update)
{
    bool changed = false;
    update.commOptIn = own.commOptIn;
    update.thirdPartyCommOptIn = own.thirdPartyCommOptIn;
    if (!own.dateOfBirth.isValid())
    {
        changed = true;
        if (platform.dateOfBirth.isValid())
        {
            update.dateOfBirth = platform.dateOfBirth;
            AVU_LOG(Warning, User, "User's account birth date is being updated.");
        }
        else if (platform.age != 0)
        {
            update.age = platform.age;
            AVU_LOG(Warning, User, "User's account age is being updated.");
        }
        else if (platform.ageGroup != AgeGroup::Unset)
        {
            update.ageGroup = platform.ageGroup;
            AVU_LOG(Warning, User, "User's account age group is being be updated.");
        }
        else
            AVU_LOG(Error, User, "Couldn't auto-fix the user's account date of birth/age/age group.");
    }
    if (!isTwoCharacterCode(own.country, true))
    {
        if (platform.countryCode.isEmpty())
            AVU_LOG(Error, User, "Couldn't auto-fix the user's account country.");
        else
        {
            update.country = platform.countryCode;
            changed = true;
            AVU_LOG(Warning, User, "User's account country is being updated.");
        }
    }
    if (!isTwoCharacterCode(own.preferredLanguage, false))
    {
        if (platform.languageCode.isEmpty())
            AVU_LOG(Warning, User, "Couldn't auto-fix the user's account language.");
        else
        {
            // The account takes only lower case: the platform's "EN" as it is would be refused
            // again at every login.
            update.preferredLanguage = platform.languageCode.toLower();
            changed = true;
            AVU_LOG(Warning, User, "User's account language is being updated.");
        }
    }
    if (own.gender == Gender::Unset)
        AVU_LOG(Warning, User, "The user's account gender is unset.");
    return changed;
}

} // namespace avuservices
