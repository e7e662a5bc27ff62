#pragma once
// Ends a session on the server. The DELETE is built when the job is made, while the session still
// exists (it carries the ticket); the event client is told to send what it holds, and the session
// is then forgotten locally at once, whatever the server answers later. The result ends once the
// server answered and the event client's sends are over.
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/jobSequence.hpp"

namespace avuservices
{

class ServiceHub;

class JobLogout final : public JobSequence<int32_t>
{
public:
    JobLogout(const AsyncResult<int32_t>& result, ServiceHub& facade);

private:
    void logout();
    void reportOutcome();

    ServiceHub& m_facade;
    AsyncResult<HttpResponse> m_httpResult;
    HttpDelete m_request;
};

} // namespace avuservices
