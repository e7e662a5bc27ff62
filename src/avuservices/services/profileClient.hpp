#pragma once

// The facade's profile client: it keeps the last populations answer, which a request for the
// same single space reuses until the client is told to refresh (the facade's logout does).

#include "avuservices/services/cachedAnswer.hpp"
#include "avuservices/serviceData/populationInfo.hpp"
#include "avuservices/serviceData/profileInfo.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{

// The first profile whose platform type is exactly the given text, or null.
const ProfileInfo* findProfileByPlatformType(const List<ProfileInfo>& profiles, const String& platformType);
// The player's "orvia" profile, or null.
const ProfileInfo* findOrviaProfile(const List<ProfileInfo>& profiles);

// Made and owned by the profile client; one call at a time.
class ApplicationUsedClient final : public ServiceClient
{
public:
    explicit ApplicationUsedClient(ServiceHub& facade);
    ~ApplicationUsedClient() override;

    JobManager* getJobManager() const noexcept { return m_jobManager; }

private:
    JobManager* m_jobManager;
};

class ProfileClient final : public ServiceClient
{
public:
    explicit ProfileClient(ServiceHub& facade);
    ~ProfileClient() override;

    ApplicationUsedClient* getApplicationUsedClient() const noexcept { return m_applicationUsedClient; }

    // The last populations answer; the facade's logout invalidates it.
    CachedAnswer<PopulationInfo>& getPopulationsCache() noexcept { return m_populations; }

private:
    ApplicationUsedClient* m_applicationUsedClient;
    CachedAnswer<PopulationInfo> m_populations;
};

} // namespace avuservices
