#include "avuservices/services/jobRequestFriends.hpp"

#include "avuservices/services/jobRequestFriendsOrvia.hpp"
#include "avuservices/services/jobRequestProfiles.hpp"
#include "avuservices/services/userJobs.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

JobRequestFriends::JobRequestFriends(const AsyncResult<FriendList>& result, ServiceHub& facade,
                                     FriendsRequestKind kind)
    : ServiceJob<FriendList>(result, facade), m_kind(kind),
      m_orviaFriendsResult(String("Request Orvia friends")),
      m_consoleFriendsResult(String("Request Console friends"))
{
    prepareServiceJob(&JobRequestFriends::fetchFriendsOrvia, "JobRequestFriends::fetchFriendsOrvia");
}

void JobRequestFriends::fetchFriendsOrvia()
{
    if (!allowsService(FeatureSwitchId::FriendsRequest, LogCategory::Friend))
        return;
    if (m_kind == FriendsRequestKind::All || m_kind == FriendsRequestKind::OrviaOnly ||
        m_kind == FriendsRequestKind::OrviaWithConsoleInfo)
    {
        const SmartPointer<const SessionInfo> session = currentSession();
        if (!hasValidSession() || !session)
        {
            const char text[] =
                "Request friend failed while requesting Orvia friends. The player is not logged in "
                "to AvuServices.";
            AVU_LOG(Error, Friend, text);
            completeJob(ErrorDetails(258, String(text), String(__FILE__), __LINE__));
            return;
        }
        if (session->hasValidUserId())
        {
            m_orviaFriendsResult.startTask(AVU_NEW JobRequestFriendsOrvia(
                m_orviaFriendsResult, m_facade, RelationshipState::Friends,
                m_kind == FriendsRequestKind::All || m_kind == FriendsRequestKind::OrviaWithConsoleInfo));
            waitAsync(m_orviaFriendsResult, &JobRequestFriends::fetchFriendsConsole,
                      "JobRequestFriends::fetchFriendsConsole");
            return;
        }
    }
    fetchFriendsConsole();
}

void JobRequestFriends::fetchFriendsConsole()
{
    if (m_orviaFriendsResult.hasFailed() || m_orviaFriendsResult.isCanceled())
    {
        const ErrorDetails error = m_orviaFriendsResult.getError();
        AVU_LOG(Error, Friend, "Failed to request Orvia friends.");
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    if (m_kind == FriendsRequestKind::All || m_kind == FriendsRequestKind::FirstPartyOnly ||
        m_kind == FriendsRequestKind::FirstPartyWithOrviaInfo)
    {
        if (!hasValidSession())
        {
            const char text[] =
                "Request friend failed while requesting first party friends. The player is not "
                "logged in to AvuServices.";
            AVU_LOG(Error, Friend, text);
            completeJob(ErrorDetails(593, String(text), String(__FILE__), __LINE__));
            return;
        }
        m_consoleFriendsResult.startTask(AVU_NEW JobRequestFriendsConsole(
            m_consoleFriendsResult, m_facade,
            m_kind == FriendsRequestKind::All || m_kind == FriendsRequestKind::FirstPartyWithOrviaInfo));
        waitAsync(m_consoleFriendsResult, &JobRequestFriends::setResult, "JobRequestFriends::setResult");
        return;
    }
    setResult();
}

void JobRequestFriends::setResult()
{
    FriendList friends;
    if (m_orviaFriendsResult.hasSucceeded())
        friends = m_orviaFriendsResult.getResult();
    if (m_consoleFriendsResult.hasSucceeded())
        mergeFirstParty(friends, m_consoleFriendsResult.getResult());
    completeJob(success(), friends);
}

void JobRequestFriends::mergeFirstParty(FriendList& friends, const FriendList& firstParty)
{
    const size_t platformCount = friends.size();
    for (const FriendInfo& candidate : firstParty)
    {
        bool known = false;
        if (candidate.orvia)
        {
            size_t index = 0;
            for (auto entry = friends.begin(); entry != friends.end() && index < platformCount && !known;
                 ++entry, ++index)
            {
                AVU_ASSERT(entry->orvia, "The Orvia info list must contain Orvia info!!!");
                known = entry->orvia &&
                        entry->orvia->profile.nameOnPlatform == candidate.orvia->profile.nameOnPlatform;
            }
        }
        if (known)
            AVU_LOG(Error, Friend, "This should never be reached.");
        else
            friends.push_back(candidate);
    }
}

JobRequestFriendsConsole::JobRequestFriendsConsole(const AsyncResult<FriendList>& result, ServiceHub& facade,
                                                   bool orviaLookup)
    : ServiceJob<FriendList>(result, facade), m_orviaLookup(orviaLookup),
      m_lookupProfilesResult(String("JobRequestFriendsConsole lookupProfilesResult")),
      m_lookupOrviaResult(String("JobRequestFriendsConsole lookupOrviaResult"))
{
    prepareServiceJob(&JobRequestFriendsConsole::requestFirstPartyFriends,
                      "JobRequestFriendsConsole::requestFirstPartyFriends");
}

void JobRequestFriendsConsole::requestFirstPartyFriends()
{
    if (!allowsService(FeatureSwitchId::FriendsRequest, LogCategory::Friend))
        return;
    if (!hasValidSession())
    {
        AVU_LOG(Error, Friend, "Player has an invalid sessionInfo");
        completeJob(
            ErrorDetails(258, String("Player has an invalid sessionInfo"), String(__FILE__), __LINE__));
        return;
    }
    // This platform has no first-party friends list: the look-ups below run on an empty one.
    List<PlatformId> ids;
    for (const FriendInfo& info : m_friends)
    {
        const FriendInfoConsole* firstParty = info.getConsole(FriendPlatform::None);
        AVU_ASSERT(firstParty, "Unexpected state of friend info");
        if (firstParty)
            ids.push_back(PlatformId{firstParty->profile.idOnPlatform});
    }
    m_lookupProfilesResult.startTask(
        AVU_NEW JobRequestProfilesFromPlatformIds(m_lookupProfilesResult, m_facade, ids));
    waitAsync(m_lookupProfilesResult, &JobRequestFriendsConsole::onLookupProfileId,
              "JobRequestFriendsConsole::onLookupProfileId");
}

void JobRequestFriendsConsole::onLookupProfileId()
{
    if (!m_lookupProfilesResult.hasSucceeded())
    {
        AVU_LOG(Warning, Friend,
                "JobRequestFriendConsole: Profiles lookup failed. As non-essential step, the job continues");
        completeJob(success(), m_friends);
        return;
    }
    const ProfilesByText& profiles = m_lookupProfilesResult.getResult();
    for (const FriendInfo& info : m_friends)
    {
        const FriendInfoConsole* firstParty = info.getConsole(FriendPlatform::None);
        if (!firstParty)
            continue;
        const auto found = profiles.find(firstParty->profile.idOnPlatform);
        if (found != profiles.end() && m_orviaLookup && Guid::isValidText(found->second.userId, false))
            m_userIds.push_back(found->second.userId);
    }
    ConfigurationClient* configuration = m_facade.getConfigurationClient();
    if (m_orviaLookup && !m_userIds.empty() && configuration &&
        configuration->isFeatureSwitchOn(FeatureSwitchId::FriendsLookup) &&
        configuration->isFeatureSwitchOn(FeatureSwitchId::Everything))
    {
        m_lookupOrviaResult.startTask(
            m_facade.getUserJobs().makeRequestUserInfoJob(m_lookupOrviaResult, m_facade, m_userIds));
        waitAsync(m_lookupOrviaResult, &JobRequestFriendsConsole::onLookupOrviaInfo,
                  "JobRequestFriendsConsole::onLookupOrviaInfo");
        return;
    }
    completeJob(success(), m_friends);
}

void JobRequestFriendsConsole::onLookupOrviaInfo()
{
    if (!m_lookupOrviaResult.hasSucceeded())
    {
        AVU_LOG(Warning, Friend,
                "lookupOrviaInfo step has failed. As a non-essential step, the job continues");
        completeJob(success(), m_friends);
        return;
    }
    const ProfilesByText& profiles = m_lookupProfilesResult.getResult();
    const UserInfosById& users = m_lookupOrviaResult.getResult();
    for (FriendInfo& info : m_friends)
    {
        const FriendInfoConsole* firstParty = info.getConsole(FriendPlatform::None);
        if (!firstParty)
            continue;
        const auto profile = profiles.find(firstParty->profile.idOnPlatform);
        if (profile == profiles.end() || !Guid::isValidText(profile->second.userId, false))
            continue;
        const auto user = users.find(profile->second.userId);
        const ProfileInfo* orvia = user == users.end() ? nullptr : findOrviaProfile(user->second.profiles);
        if (orvia)
            info.orvia =
                SmartPointer<FriendInfoOrvia>(AVU_NEW FriendInfoOrvia(*orvia, RelationshipState::Unknown));
    }
    completeJob(success(), m_friends);
}

JobLookupFriendsInfoConsole::JobLookupFriendsInfoConsole(const AsyncResult<FriendList>& result,
                                                         ServiceHub& facade, const FriendList& friends)
    : ServiceJob<FriendList>(result, facade), m_friends(friends),
      m_usersResult(String("JobLookupFriendsInfoConsoleBase::m_usersResult"))
{
    prepareServiceJob(&JobLookupFriendsInfoConsole::sendUsersRequest,
                      "JobLookupFriendsInfoConsoleBase::sendUsersRequest");
}

void JobLookupFriendsInfoConsole::sendUsersRequest()
{
    if (m_friends.empty())
    {
        completeJob(success(), m_friends);
        return;
    }
    List<String> userIds;
    for (const FriendInfo& info : m_friends)
        if (info.orvia)
            userIds.push_back(info.orvia->profile.userId);
    m_usersResult.startTask(m_facade.getUserJobs().makeRequestUserInfoJob(m_usersResult, m_facade, userIds));
    waitAsync(m_usersResult, &JobLookupFriendsInfoConsole::onUsersResponse,
              "JobLookupFriendsInfoConsoleBase::onUsersResponse");
}

void JobLookupFriendsInfoConsole::onUsersResponse()
{
    if (!m_usersResult.hasSucceeded())
    {
        const ErrorDetails error = m_usersResult.getError();
        AVU_LOG(Error, Friend,
                "Friends console information lookup failed for the following reason: '" << error.message
                                                                                        << "'");
        completeJob(ErrorDetails(512, error.message, String(__FILE__), __LINE__));
        return;
    }
    const UserInfosById& users = m_usersResult.getResult();
    for (FriendInfo& info : m_friends)
    {
        if (!info.orvia)
            continue;
        const auto user = users.find(info.orvia->profile.userId);
        if (user != users.end())
            addConsoleProfiles(info, user->second);
    }
    completeJob(success(), m_friends);
}

void JobLookupFriendsInfoConsole::addConsoleProfiles(FriendInfo& info, const UserInfo& user)
{
    for (const ProfileInfo& profile : user.profiles)
    {
        FriendPlatform platform;
        if (profile.platformType == "psn")
            platform = FriendPlatform::PSN;
        else if (profile.platformType == "xbl")
            platform = FriendPlatform::XBL;
        else if (profile.platformType == "wiiu")
            platform = FriendPlatform::WiiU;
        else
            continue;
        SmartPointer<FriendInfoConsole> record(AVU_NEW FriendInfoConsole);
        record->profile = profile;
        info.setConsole(platform, record);
    }
}

} // namespace avuservices
