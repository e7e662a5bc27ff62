#include "avuservices/services/profileClient.hpp"

#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/jobRequestAbtesting.hpp"
#include "avuservices/services/jobRequestProfiles.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{
namespace
{

// Creates the result, checks the session and launches the job that `make` builds on `manager`.
template <class T, class Make>
AsyncResult<T> launchOn(ServiceHub& facade, JobManager* manager, const char* description, Make make)
{
    AsyncResult<T> result(description);
    result.registerCallContext();
    if (!checkLoggedIn(facade, result, __FILE__, __LINE__))
        return result;
    if (!manager)
    {
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the request was not started.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*manager, result, make(result));
    return result;
}

} // namespace

const ProfileInfo* findProfileByPlatformType(const List<ProfileInfo>& profiles, const String& platformType)
{
    for (const ProfileInfo& profile : profiles)
        if (profile.platformType == platformType)
            return &profile;
    return nullptr;
}

const ProfileInfo* findOrviaProfile(const List<ProfileInfo>& profiles)
{
    return findProfileByPlatformType(profiles, "orvia");
}

ApplicationUsedClient::ApplicationUsedClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(1))
{
}

ApplicationUsedClient::~ApplicationUsedClient()
{
    AVU_DELETE(m_jobManager);
}

AsyncResult<List<ApplicationUsedInfo>>
ApplicationUsedClient::requestApplicationsUsed(const List<String>& applicationIds,
                                               const List<String>& profileIds)
{
    ServiceHub& facade = *getFacade();
    return launchOn<List<ApplicationUsedInfo>>(
        facade, m_jobManager, "ApplicationUsedClient::requestApplicationsUsed",
        [&](const AsyncResult<List<ApplicationUsedInfo>>& result)
        { return AVU_NEW JobRequestApplicationsUsed(result, facade, applicationIds, profileIds); });
}

ProfileClient::ProfileClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(2)),
      m_applicationUsedClient(AVU_NEW ApplicationUsedClient(facade))
{
}

ProfileClient::~ProfileClient()
{
    AVU_DELETE(m_applicationUsedClient);
    AVU_DELETE(m_jobManager);
}

template <class T, class Make>
AsyncResult<T> ProfileClient::launch(const char* description, Make make)
{
    ServiceHub& facade = *getFacade();
    return launchOn<T>(facade, m_jobManager, description,
                       [&](const AsyncResult<T>& result) { return make(result, facade); });
}

AsyncResult<ProfilesByProfileId> ProfileClient::requestProfiles(const List<ProfileId>& profileIds)
{
    return launch<ProfilesByProfileId>(
        "ProfileClient::requestProfiles from ProfileId",
        [&](const AsyncResult<ProfilesByProfileId>& result, ServiceHub& facade)
        { return AVU_NEW JobRequestProfileFromProfileIds(result, facade, profileIds); });
}

AsyncResult<ProfilesByText> ProfileClient::requestProfiles(const List<PlatformId>& platformIds)
{
    return launch<ProfilesByText>(
        "ProfileClient::requestProfiles from PlatformId",
        [&](const AsyncResult<ProfilesByText>& result, ServiceHub& facade)
        { return AVU_NEW JobRequestProfilesFromPlatformIds(result, facade, platformIds); });
}

AsyncResult<ProfilesByUserId> ProfileClient::requestProfiles(const List<UserId>& userIds)
{
    return launch<ProfilesByUserId>("ProfileClient::requestProfiles from userId",
                                    [&](const AsyncResult<ProfilesByUserId>& result, ServiceHub& facade) {
                                        return AVU_NEW JobRequestProfilesFromUserIds(result, facade, userIds);
                                    });
}

AsyncResult<ProfilesByText> ProfileClient::requestOrviaProfiles(const List<String>& names)
{
    return launch<ProfilesByText>("ProfileClient::requestOrviaProfiles",
                                  [&](const AsyncResult<ProfilesByText>& result, ServiceHub& facade)
                                  { return AVU_NEW JobRequestProfilesFromUserNames(result, facade, names); });
}

AsyncResult<List<PopulationInfo>> ProfileClient::requestPopulations(const List<String>& spaceIds)
{
    // The refresh flag goes to the job that was made, admitted or not; without a session none is
    // made and the flag stays.
    return launch<List<PopulationInfo>>(
        "ProfileClient::requestPopulations",
        [&](const AsyncResult<List<PopulationInfo>>& result, ServiceHub& facade)
        {
            return AVU_NEW JobRequestAbtesting(result, facade, spaceIds, m_populations,
                                               m_populations.takeRefreshFlag());
        });
}

AsyncResult<List<ApplicationUsedInfo>>
ProfileClient::requestApplicationsUsed(const List<String>& applicationIds, const List<String>& profileIds)
{
    return m_applicationUsedClient->requestApplicationsUsed(applicationIds, profileIds);
}

} // namespace avuservices
