#pragma once

// The jobs the authentication and configuration clients start, as the facade hands them out.

#include "avuservices/services/sessionJobs.hpp"

namespace avuservices
{

class SessionJobFactory final : public SessionJobs
{
public:
    Job* makeLoginJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                      const PlayerCredentials& credentials, const JsonWriter& extra) override;
    Job* makeLogoutJob(const AsyncResult<int32_t>& result, ServiceHub& facade) override;
    Job* makeExtendSessionJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                              uint64_t remainingMs) override;
    Job* makeRequestConfigJob(const AsyncResult<int32_t>& result, ServiceHub& facade) override;

    // The one maker of the process (it holds nothing).
    static SessionJobFactory& get() noexcept;
};

} // namespace avuservices
