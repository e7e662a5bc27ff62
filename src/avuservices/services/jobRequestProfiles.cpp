#include "avuservices/services/jobRequestProfiles.hpp"

namespace avuservices
{

JobRequestProfiles::JobRequestProfiles(const AsyncResult<ProfilesByPlatformId>& result, ServiceHub& facade,
                                       const List<String>& ids)
    : JobSequence<ProfilesByPlatformId>(result), m_facade(facade), m_ids(ids)
{
    prepareServiceJob(&JobRequestProfiles::requestProfiles, "JobRequestProfiles::requestProfiles");
}

void JobRequestProfiles::requestProfiles()
{
    completeJob(ErrorDetails(1, String("Requesting profiles is not available."), String(__FILE__), __LINE__));
}

void JobRequestProfiles::reportOutcome()
{
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), m_profiles);
}

} // namespace avuservices
