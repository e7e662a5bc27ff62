#pragma once
// Looks up the profiles of players by their ids on one platform and answers them keyed by those
// ids. The look-ups themselves are not part of this client yet: the request step fails.
#include "avuservices/services/profileClient.hpp"
#include "avuservices/http/jobSequence.hpp"

namespace avuservices
{

class ServiceHub;

using ProfilesByPlatformId = Map<String, ProfileInfo>;

class JobRequestProfiles final : public JobSequence<ProfilesByPlatformId>
{
public:
    JobRequestProfiles(const AsyncResult<ProfilesByPlatformId>& result, ServiceHub& facade,
                       const List<String>& ids);

    // Ends the job with the profiles gathered so far.
    void buildResult() { reportOutcome(); }

private:
    void requestProfiles();
    void reportOutcome();

    ServiceHub& m_facade;
    List<String> m_ids;
    ProfilesByPlatformId m_profiles;
};

} // namespace avuservices
