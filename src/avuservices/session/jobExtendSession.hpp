#pragma once

// Renews the session before it runs out: a PUT to the sessions resource whose answer replaces the
// stored session, repeated every 8/10 of the remaining time the renewal started with (the first
// time 10 ms later), but never more often than the start-up's renewal floor, so that a server
// handing out sessions of a second cannot make the library ask again and again. A session that
// runs out within the floor is renewed at once (10 ms after the start), then every floor. A failed answer
// keeps the old session and ends the renewal; an unreadable one, or one of another profile or
// user than the stored session's, keeps it and tries again, each such cycle in a row waiting
// twice as long as the one before, up to an hour (a period longer than that is never
// shortened), until an answer is read again.

#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/jobSequence.hpp"

namespace avuservices
{

class ServiceHub;

class JobExtendSession final : public JobSequence<int32_t>
{
public:
    // The longest wait that unreadable answers in a row stretch a short period to.
    static constexpr uint64_t kBackOffCeilingMs = 60ull * 60 * 1000;

    JobExtendSession(const AsyncResult<int32_t>& result, ServiceHub& facade, uint64_t remainingMs);

    uint64_t getPeriodMs() const noexcept;
    // The wait before the next cycle after `failures` unreadable answers in a row.
    uint64_t getRetryDelayMs(uint32_t failures) const noexcept;

protected:
    // An error status: listeners are told (kind 4); the stored session stays.
    void onRestError(const String& description, RestServerFault& fault) override;

private:
    void extendSession();
    void reportOutcome();
    // Waits for the next cycle; `read` tells whether this cycle's answer gave a session.
    void waitForNextCycle(bool read);

    ServiceHub& m_facade;
    const uint64_t m_remainingMs;
    const uint64_t m_floorMs;
    uint32_t m_failures = 0;
    AsyncResult<HttpResponse> m_httpResult;
};

} // namespace avuservices
