#pragma once

// The REST error handlers of the identity requests. `IdentityErrorHandler` maps the server error
// codes every identity service shares onto library codes through a table its subclass fills, and
// words the message with the code's reason; `SessionErrorHandler` adds the sessions resource's
// own codes and serves the session creation, extension and logout requests.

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

    // The reason text of a shared identity code ("" for another code).
    static const char* getIdentityReason(int32_t serverCode) noexcept;

protected:
    // Fills the table before the first use; a table of 11 entries or fewer is reported.
    void initializeErrorCodes() override;
    virtual void fillErrorCodes() = 0;
    // A code in the table decides the library code; the message then names the reason.
    void handleErrorImpl(RestServerFault& fault) override;
    void mapErrorCode(int32_t serverCode, int32_t libraryCode) { m_errorCodes[serverCode] = libraryCode; }

private:
    Map<int32_t, int32_t> m_errorCodes;
};

// The session jobs' handler: fallback code 256, Error lines in category Authentication. The
// password reset's uses its own fallback, level and category.
class SessionErrorHandler final : public IdentityErrorHandler
{
public:
    SessionErrorHandler() : IdentityErrorHandler(256, LogLevel::Error, LogCategory::Authentication) {}
    SessionErrorHandler(int32_t defaultErrorCode, LogLevel logLevel, LogCategory logCategory)
        : IdentityErrorHandler(defaultErrorCode, logLevel, logCategory)
    {
    }

protected:
    void fillErrorCodes() override;
    // The sessions resource's codes (1001, 1004, 1300, 1301) first, then the shared ones.
    void handleErrorImpl(RestServerFault& fault) override;
};

} // namespace avuservices
