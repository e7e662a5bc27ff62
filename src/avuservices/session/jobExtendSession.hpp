#pragma once

// Renews the session before it runs out: a PUT to the sessions resource whose answer replaces the
// stored session, repeated every 8/10 of the remaining time the renewal started with (the first
// time 10 ms later). A failed answer keeps the old session and ends the renewal; an unreadable one
// keeps it and tries again at the next period.

#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/jobSequence.hpp"

namespace avuservices
{

class ServiceHub;

class JobExtendSession final : public JobSequence<int32_t>
{
public:
    JobExtendSession(const AsyncResult<int32_t>& result, ServiceHub& facade, uint64_t remainingMs);

    uint64_t getPeriodMs() const noexcept { return 8 * m_remainingMs / 10; }

protected:
    // An error status: listeners are told (kind 4); the stored session stays.
    void onRestError(const String& description, RestServerFault& fault) override;

private:
    void extendSession();
    void reportOutcome();
    void waitForNextCycle();

    ServiceHub& m_facade;
    const uint64_t m_remainingMs;
    AsyncResult<HttpResponse> m_httpResult;
};

} // namespace avuservices
