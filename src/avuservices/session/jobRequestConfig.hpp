#pragma once

// Downloads the application's online configuration with one GET, reads it into a fresh
// `ConfigInfo`, checks its platform and space against this library and the login, stores it whole
// in the configuration client and recomputes the feature switches. An answer that names no
// gateway resource fails (code 6). A failure leaves the stored configuration and switches as they
// were.

#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

class ServiceHub;

class JobRequestConfig final : public JobSequence<int32_t>
{
public:
    JobRequestConfig(const AsyncResult<int32_t>& result, ServiceHub& facade);

    // Logs (and only logs) a configuration made for another platform than "PC" or naming another
    // space than the login's; a missing "platform" or "spaceId" is reported and not compared.
    static void checkPlatformConfig(const Map<String, String>& platformConfig, const String& sessionSpaceId);

private:
    void requestConfig();
    void processRequest();

    ServiceHub& m_facade;
    AsyncResult<HttpResponse> m_httpResult;
    uint64_t m_startTime;
};

} // namespace avuservices
