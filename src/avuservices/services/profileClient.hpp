#pragma once

// The facade's profile client: profile look-ups by profile id, platform id, user id and name,
// the player's A/B-test populations and the applications profiles have used. At most two of its
// requests run at a time (the applications part has one slot of its own); each fails at once with
// 258 without a session. It keeps the last single-space populations answer, which a request for
// the same space reuses until the client is told to refresh (the facade's logout does).

#include "avuservices/serviceData/applicationUsedInfo.hpp"
#include "avuservices/serviceData/populationInfo.hpp"
#include "avuservices/serviceData/profileInfo.hpp"
#include "avuservices/services/cachedAnswer.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

namespace avuservices
{

class JobManager;

// The first profile whose platform type is exactly the given text, or null.
const ProfileInfo* findProfileByPlatformType(const List<ProfileInfo>& profiles, const String& platformType);
// The player's "orvia" profile, or null.
const ProfileInfo* findOrviaProfile(const List<ProfileInfo>& profiles);

// The ids a look-up starts from; their types tell the look-ups apart. Profile and user ids are
// GUID texts and equal without regard to letter case; platform ids are compared byte by byte.
struct ProfileId
{
    String id;
    bool operator<(const ProfileId& other) const { return id.compare(other.id) < 0; }
};
struct UserId
{
    String id;
    bool operator<(const UserId& other) const { return id.compare(other.id) < 0; }
};
struct PlatformId
{
    String id;
};

using ProfilesByProfileId = Map<ProfileId, ProfileInfo>;
using ProfilesByUserId = Map<UserId, ProfileInfo>;
// Keyed by platform ids or names, told apart byte by byte.
using ProfilesByText = Map<String, ProfileInfo, ProfilesLookupHelper::ExactOrder>;

// Made and owned by the profile client; one call at a time.
class ApplicationUsedClient final : public ServiceClient
{
public:
    explicit ApplicationUsedClient(ServiceHub& facade);
    ~ApplicationUsedClient() override;

    // How much the profiles (none: the player's own) played the applications (none: every one).
    AsyncResult<List<ApplicationUsedInfo>> requestApplicationsUsed(const List<String>& applicationIds,
                                                                   const List<String>& profileIds);

    JobManager* getJobManager() const noexcept { return m_jobManager; }

private:
    JobManager* m_jobManager;
};

class ProfileClient final : public ServiceClient
{
public:
    explicit ProfileClient(ServiceHub& facade);
    ~ProfileClient() override;

    // The profiles the service knows, 50 ids a request, one request after the other; an empty
    // list fails with 1794. Unknown ids have no entry.
    AsyncResult<ProfilesByProfileId> requestProfiles(const List<ProfileId>& profileIds);
    // Filed under the ids as asked, whatever letter case the service answers with.
    AsyncResult<ProfilesByText> requestProfiles(const List<PlatformId>& platformIds);
    AsyncResult<ProfilesByUserId> requestProfiles(const List<UserId>& userIds);
    // Filed under the names as the service spells them.
    AsyncResult<ProfilesByText> requestOrviaProfiles(const List<String>& names);
    // The player's populations in those spaces (none: the configured "spaceId").
    AsyncResult<List<PopulationInfo>> requestPopulations(const List<String>& spaceIds);
    AsyncResult<List<ApplicationUsedInfo>> requestApplicationsUsed(const List<String>& applicationIds,
                                                                   const List<String>& profileIds);

    ApplicationUsedClient* getApplicationUsedClient() const noexcept { return m_applicationUsedClient; }

    // The last populations answer; the facade's logout invalidates it.
    CachedAnswer<PopulationInfo>& getPopulationsCache() noexcept { return m_populations; }

private:
    template <class T, class Make>
    AsyncResult<T> launch(const char* description, Make make);

    JobManager* m_jobManager;
    ApplicationUsedClient* m_applicationUsedClient;
    CachedAnswer<PopulationInfo> m_populations;
};

} // namespace avuservices
