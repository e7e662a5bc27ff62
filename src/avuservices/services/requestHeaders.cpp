#include "avuservices/services/requestHeaders.hpp"

#include "avuservices/serviceData/environment.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/log/stringStream.hpp"

namespace avuservices
{
namespace
{

void addCommonHeaders(HttpHeader& headers, const ApplicationFacts& application, const SessionInfo* session)
{
    headers.setValue("Content-Type", "application/json");
    headers.setValue("Avu-AppId", application.applicationId);
    if (session && session->isValid() && session->hasValidSessionId())
        headers.setValue("Avu-SessionId", session->sessionId);
    if (application.initialised && application.environment == static_cast<int32_t>(Environment::automatic))
    {
        const String& buildId = application.applicationBuildId;
        headers.setValue("avu-appbuildid", buildId.isEmpty() ? String("QK_SDK_EMPTY_APPBUILDID") : buildId);
    }
}

void addAuthorization(HttpHeader& headers, const SessionInfo& session)
{
    if (session.ticket.isEmpty())
        return;
    StringStream authorization;
    authorization << "Avu_v1 t=" << session.ticket;
    headers.setValue("Authorization", authorization.getString());
}

// The session is read once, as a counted hold, so a replacement meanwhile cannot split it.
SmartPointer<const SessionInfo> currentSession(ServiceHub& facade)
{
    AuthenticationClient* client = facade.getAuthenticationClient();
    return client ? client->getSessionInfo() : SmartPointer<const SessionInfo>();
}

} // namespace

HttpHeader buildCommonRequestHeaders(ServiceHub& facade)
{
    const SmartPointer<const SessionInfo> session = currentSession(facade);
    HttpHeader headers;
    addCommonHeaders(headers, facade.getApplicationFacts(), session.get());
    return headers;
}

HttpHeader buildRequestHeaders(ServiceHub& facade)
{
    const SmartPointer<const SessionInfo> session = currentSession(facade);
    HttpHeader headers;
    addCommonHeaders(headers, facade.getApplicationFacts(), session.get());
    if (session)
        addAuthorization(headers, *session);
    return headers;
}

HttpHeader buildRequestHeaders(ServiceHub& facade, const SessionInfo& session)
{
    HttpHeader headers;
    addCommonHeaders(headers, facade.getApplicationFacts(), &session);
    addAuthorization(headers, session);
    return headers;
}

} // namespace avuservices
