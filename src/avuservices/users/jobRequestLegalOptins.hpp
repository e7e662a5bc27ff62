#pragma once

// Fetches the legal texts of the users service for a country and a language, as plain text or
// HTML; the record returned carries the request's codes and format. It needs no session.

#include "avuservices/serviceData/legalOptins.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobRequestLegalOptins final : public UserServiceJob<LegalOptins>
{
public:
    JobRequestLegalOptins(const AsyncResult<LegalOptins>& result, ServiceHub& facade,
                          const String& countryCode, const String& languageCode, int32_t contentFormat);

private:
    void sendRequest();
    void onHttpResponse();

    String m_countryCode;
    String m_languageCode;
    String m_url;
    int32_t m_contentFormat;
};

} // namespace avuservices
