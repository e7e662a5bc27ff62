#pragma once

// The jobs behind the authentication and configuration clients. They use the clients, so they sit
// in a folder above them; a client starts one through this interface, which the facade hands out.

#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>

namespace avuservices
{

class JsonWriter;
class PlayerCredentials;
class ServiceHub;

class SessionJobs
{
public:
    // Each returns a new job holding its creator's reference, for `launchAsyncJob`.
    // The login: the session, then the configuration and the rest of the post-login work; `extra`
    // goes to the event client's post-login set-up unchanged.
    virtual Job* makeLoginJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                              const PlayerCredentials& credentials, const JsonWriter& extra) = 0;
    // Built on the caller's thread while the session still exists; the session ends locally at once.
    virtual Job* makeLogoutJob(const AsyncResult<int32_t>& result, ServiceHub& facade) = 0;
    // Renews the session every 8/10 of `remainingMs` (the first time 10 ms later).
    virtual Job* makeExtendSessionJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                      uint64_t remainingMs) = 0;
    virtual Job* makeRequestConfigJob(const AsyncResult<int32_t>& result, ServiceHub& facade) = 0;

protected:
    ~SessionJobs() = default;
};

} // namespace avuservices
