#pragma once

// Links the logged-in profile, which has no account yet, to an existing Orvia account: opens a
// session of that account with its login and password, asks the users resource to add the
// current profile to the account's user (the account session's ticket in the body, the current
// one authorising), and stores the session the service answers as a new record in place of the
// current one. Once the account session is open, the link's end closes it again whatever the
// outcome (a DELETE that nobody waits for): the library never uses it again. A cancelled link
// sends nothing more, and the account session then runs out on the server.

#include "avuservices/serviceData/sessionInfo.hpp"
#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobLinkProfile final : public UserServiceJob<UserInfo>
{
public:
    JobLinkProfile(const AsyncResult<UserInfo>& result, ServiceHub& facade, const String& login,
                   const String& password);

protected:
    void onAsyncFailure(const String& description, const ErrorDetails& error) override;
    void onRestError(const String& description, RestServerFault& fault) override;

private:
    void createOrviaAccountSession();
    void linkProfile();
    void onProfileLinked();
    // Ends the job, closing the account session first.
    void finish(const ErrorDetails& details);
    void closeAccountSession();

    String m_login;
    String m_password;
    AsyncResult<SmartPointer<SessionInfo>> m_accountResult;
    SmartPointer<const SessionInfo> m_accountSession;
};

} // namespace avuservices
