#pragma once

// The facade's user account client. Of its operations only the background repair of account
// issues is part of the library yet.

#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

namespace avuservices
{

class JobManager;

class UserClient final : public ServiceClient
{
public:
    explicit UserClient(ServiceHub& facade);
    // Cancels the repair and the client's jobs still processing.
    ~UserClient() override;

    // The repair of a session's account issues, started by the login once the configuration is in:
    // nothing while the previous repair is processing. Only an issue of type 3 (missing account
    // information) is the library's to repair; it needs the switches Everything and
    // FixAccountIssues (else code 2), and the user requests it is made of are not built yet, so
    // it ends with 2560 and the line asking for a manual fix.
    void tryFixAccountIssues();
    AsyncResult<int32_t> getAccountIssueFixResult() const;

private:
    JobManager* m_jobManager;
    AsyncResult<int32_t> m_fixResult;
};

} // namespace avuservices
