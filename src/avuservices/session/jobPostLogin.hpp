#pragma once

// The work after a session is stored: downloads the configuration, then starts the session
// renewal and the event service's set-up and, when the session lists account issues, their
// repair. A configuration that fails logs the player out (unless told to keep the session, as the
// account creation is: the new account exists and its session stays) and fails with the
// configuration's error.

#include "avuservices/http/jobSequence.hpp"
#include "avuservices/json/jsonWriter.hpp"

namespace avuservices
{

class ServiceHub;

class JobPostLogin final : public JobSequence<int32_t>
{
public:
    JobPostLogin(const AsyncResult<int32_t>& result, ServiceHub& facade, const JsonWriter& extra,
                 bool keepSessionOnFailure = false);

private:
    void retrieveConfig();
    void reportOutcome();
    void onLogout();

    ServiceHub& m_facade;
    JsonWriter m_extra;
    AsyncResult<int32_t> m_configResult;
    AsyncResult<int32_t> m_logoutResult;
    ErrorDetails m_savedError;
    bool m_keepSessionOnFailure;
};

} // namespace avuservices
