#include "avuservices/services/friendClient.hpp"

#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

AsyncResult<int32_t> OrviaClient::removeFriend(const String& /*profileId*/)
{
    AsyncResult<int32_t> result("OrviaClient::removeFriend");
    result.registerCallContext();
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    const SmartPointer<const SessionInfo> session =
        authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
    if (!session || !session->isValid())
        result.setToComplete(
            ErrorDetails(258, "The player is not logged in to AvuServices.", __FILE__, __LINE__));
    else if (!session->hasValidSessionId())
        result.setToComplete(
            ErrorDetails(259, "The player does not have a Orvia account.", __FILE__, __LINE__));
    else
        // The friend service's requests are not part of this library yet.
        result.setToComplete(ErrorDetails(1, "Removing a friend is not available.", __FILE__, __LINE__));
    return result;
}

} // namespace avuservices
