#pragma once

// Asks the users service to start a password reset for an e-mail address. It is sent whatever the
// feature switches say.

#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobTriggerResetPassword final : public UserServiceJob<int32_t>
{
public:
    JobTriggerResetPassword(const AsyncResult<int32_t>& result, ServiceHub& facade,
                            const String& emailAddress);

private:
    void sendRequest();
    void onHttpResponse();

    String m_emailAddress;
};

} // namespace avuservices
