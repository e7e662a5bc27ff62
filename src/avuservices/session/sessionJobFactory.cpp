#include "avuservices/session/sessionJobFactory.hpp"

#include "avuservices/session/jobLogout.hpp"
#include "avuservices/session/jobExtendSession.hpp"
#include "avuservices/session/jobLogin.hpp"
#include "avuservices/session/jobRequestConfig.hpp"

namespace avuservices
{

Job* SessionJobFactory::makeLoginJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                     const PlayerCredentials& credentials, const JsonWriter& extra)
{
    return AVU_NEW JobLogin(result, facade, credentials, extra);
}

Job* SessionJobFactory::makeLogoutJob(const AsyncResult<int32_t>& result, ServiceHub& facade)
{
    return AVU_NEW JobLogout(result, facade);
}

Job* SessionJobFactory::makeExtendSessionJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                             uint64_t remainingMs)
{
    return AVU_NEW JobExtendSession(result, facade, remainingMs);
}

Job* SessionJobFactory::makeRequestConfigJob(const AsyncResult<int32_t>& result, ServiceHub& facade)
{
    return AVU_NEW JobRequestConfig(result, facade);
}

SessionJobFactory& SessionJobFactory::get() noexcept
{
    // Stateless, with a trivial destructor: nothing runs at exit.
    static SessionJobFactory factory;
    return factory;
}

} // namespace avuservices
