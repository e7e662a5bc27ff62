#pragma once

// The REST error handler of the identity requests (sessions, logout, password reset): it maps the
// server's error codes onto the library codes it was given.

#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

class IdentityErrorHandler : public RestErrorHandler
{
public:
    IdentityErrorHandler(int32_t defaultErrorCode, LogLevel logLevel, LogCategory logCategory)
        : RestErrorHandler(defaultErrorCode, logLevel, logCategory)
    {
    }

    void mapErrorCode(int32_t serverCode, int32_t libraryCode) { m_errorCodes[serverCode] = libraryCode; }

protected:
    // A mapped server code decides the library code, with the server's message; others stay
    // undecided (the common statuses then apply).
    void handleErrorImpl(RestServerFault& fault) override;

private:
    Map<int32_t, int32_t> m_errorCodes;
};

// The handler of the session creation and extension requests.
class SessionErrorHandler final : public IdentityErrorHandler
{
public:
    SessionErrorHandler() : IdentityErrorHandler(256, LogLevel::Error, LogCategory::Authentication) {}
};

} // namespace avuservices
