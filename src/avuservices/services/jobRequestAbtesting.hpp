#pragma once

// The profile service's list reads: the player's A/B-test populations (`JobRequestAbtesting`)
// and the applications profiles have used (`JobRequestApplicationsUsed`).

#include "avuservices/services/profileClient.hpp"
#include "avuservices/services/serviceJob.hpp"

#include <atomic>

namespace avuservices
{

// The resource "populations" (version 1), "?spaceIds=" and the ids joined by ",", each
// percent-encoded (a GUID passes unchanged).
String getPopulationsUrl(ServiceHub& facade, const List<String>& spaceIds);
// "all_profiles/applications" with "?profileIds=" when profile ids are given, else
// "profiles/applications" with "{profileId}" filled; then "appIds=" when application ids are.
String getApplicationsUsedUrl(ServiceHub& facade, const List<String>& applicationIds,
                              const List<String>& profileIds);

// Population jobs of the whole process run one at a time: a job that finds another at work looks
// again every 10 ms. Its single-space answers fill the client's cache, which a later request for
// that space reuses until a refresh is asked for.
class JobRequestAbtesting final : public ServiceJob<List<PopulationInfo>>
{
public:
    JobRequestAbtesting(const AsyncResult<List<PopulationInfo>>& result, ServiceHub& facade,
                        const List<String>& spaceIds, CachedAnswer<PopulationInfo>& cache, bool refresh);
    // Lets the next population job go when this one still holds the turn.
    ~JobRequestAbtesting() override;

private:
    void requestPopulations();
    void reportOutcome();
    // A failed request lets the next population job go before this one's caller hears of it.
    void onAsyncFailure(const String& description, const ErrorDetails& error) override;
    void onRestError(const String& description, RestServerFault& fault) override;
    void releaseTurn() noexcept;

    static std::atomic<const Job*> s_running;

    List<String> m_spaceIds;
    CachedAnswer<PopulationInfo>& m_cache;
    bool m_refresh;
    bool m_fromCache = false;
};

class JobRequestApplicationsUsed final : public ServiceJob<List<ApplicationUsedInfo>>
{
public:
    JobRequestApplicationsUsed(const AsyncResult<List<ApplicationUsedInfo>>& result, ServiceHub& facade,
                               const List<String>& applicationIds, const List<String>& profileIds);

private:
    void sendRequest();
    void reportOutcome();

    List<String> m_applicationIds;
    List<String> m_profileIds;
};

} // namespace avuservices
