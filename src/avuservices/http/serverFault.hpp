#pragma once
// The error decision for the services whose error bodies carry a fault number ("ErrorNumber" or
// "FaultNum") and a description ("Description" or "FaultDesc"). A subclass maps fault numbers onto
// its library codes.
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>

namespace avuservices
{

class ServerFault : public RootObject
{
public:
    // Reads the finished call; the subclass's constructor then fills the fault map.
    ServerFault(int32_t defaultErrorCode, const AsyncResult<HttpResponse>& call);
    virtual ~ServerFault() = default;

    // The library code for the fault (logged); the cancel code of a cancelled call as it is.
    int32_t getErrorCode() const;
    const ErrorDetails& getError() const noexcept { return m_error; }

    String requestMethod;
    String requestUrl;

protected:
    void parseResponse(const AsyncResult<HttpResponse>& call);
    Map<int32_t, int32_t> m_faultCodes;

private:
    ErrorDetails m_error;
    String m_body;
    int32_t m_defaultErrorCode;
};

} // namespace avuservices
