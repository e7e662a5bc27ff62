#include "avuservices/session/loginHelper.hpp"

#include "avuservices/http/httpHeader.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/playerCredentials.hpp"
#include "avuservices/types/digest.hpp"

namespace avuservices
{

bool LoginHelper::addAuthorization(const PlayerCredentials& credentials, HttpHeader& headers,
                                   JsonWriter& body)
{
    if (credentials.ticket.isEmpty())
        return addBasicAuthorization(credentials.emailAddress, credentials.password, headers, body);
    AVU_ASSERT(credentials.emailAddress.isEmpty() && credentials.password.isEmpty(),
               "Mutually exclusive credentials.");
    return addTicketAuthorization(credentials.kind, credentials.ticket, headers, body);
}

bool LoginHelper::addTicketAuthorization(int32_t kind, const String& ticket, HttpHeader& headers, JsonWriter&)
{
    const char* prefix = nullptr;
    switch (kind)
    {
        case PlayerCredentials::Facebook:
            prefix = "fb t=";
            break;
        case PlayerCredentials::OrviaPC:
            prefix = "orviapc_v1 t=";
            break;
        case PlayerCredentials::AvuMobile:
            prefix = "AvuMobile_v1 t=";
            headers.setValue("Avu-RequestedPlatformType", "avumobile");
            break;
        case PlayerCredentials::AvuServices:
            prefix = "avu_v1 t=";
            break;
        default:
            AVU_LOG(Error, Authentication,
                    "Type of credentials is not valid: " << getCredentialKindName(kind));
            return false;
    }
    headers.setValue("Authorization", String(prefix) + ticket);
    return true;
}

bool LoginHelper::addBasicAuthorization(const String& emailAddress, const String& password,
                                        HttpHeader& headers, JsonWriter&)
{
    const String pair = emailAddress + ":" + password;
    headers.setValue("Authorization", String("Basic ") + encodeBase64(pair.getUtf8(), pair.getLength()));
    return true;
}

} // namespace avuservices
