#pragma once

// Records the logged-in player's acceptance of a set of legal texts (by its key). The service
// answers with a renewed session, which replaces the facade's unless the player logged out
// meanwhile.

#include "avuservices/serviceData/legalOptins.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobAcceptLegalOptins final : public UserServiceJob<int32_t>
{
public:
    JobAcceptLegalOptins(const AsyncResult<int32_t>& result, ServiceHub& facade, const LegalOptins& legal);

private:
    void sendRequest();
    void onHttpResponse();
    void refuseLoggedOut();

    String m_key;
    String m_countryCode;
    String m_languageCode;
};

} // namespace avuservices
