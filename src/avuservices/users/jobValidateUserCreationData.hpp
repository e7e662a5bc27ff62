#pragma once

// Asks the users service whether a new account's data would be accepted, without creating it;
// its findings are the result (none: accepted). It needs no session. A password given together
// with a request to generate one is sent all the same, so that its strength is checked, and the
// job adds its own finding (code 1999) about the contradiction.

#include "avuservices/serviceData/legalOptins.hpp"
#include "avuservices/serviceData/userInfoChanges.hpp"
#include "avuservices/serviceData/userInfoError.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobValidateUserCreationData final : public UserServiceJob<List<UserInfoError>>
{
public:
    JobValidateUserCreationData(const AsyncResult<List<UserInfoError>>& result, ServiceHub& facade,
                                const UserInfoCreation& user, const LegalOptins& legal);

private:
    void sendRequest();
    void onHttpResponse();

    String m_url;
    UserInfoCreation m_user;
    LegalOptins m_legal;
};

} // namespace avuservices
