#include "avuservices/services/requestHeaders.hpp"

#include "avuservices/serviceData/environment.hpp"
#include "avuservices/core/facade.hpp"
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/log/stringStream.hpp"

namespace avuservices
{
namespace
{

// The session is read once, as a counted hold, so a replacement meanwhile cannot split it.
void addCommonHeaders(HttpHeader& headers, const SmartPointer<SessionInfo>& session, bool sessionValid)
{
    InstancesManager* instance = InstancesManager::getInstance();
    headers.setValue("Content-Type", "application/json");
    headers.setValue("Avu-AppId", instance ? instance->getApplicationId() : String());
    if (sessionValid && session->hasValidSessionId())
        headers.setValue("Avu-SessionId", session->sessionId);
    if (instance && instance->getEnvironment() == static_cast<int32_t>(Environment::automatic))
    {
        const String& buildId = instance->getApplicationBuildId();
        headers.setValue("avu-appbuildid", buildId.isEmpty() ? String("QK_SDK_EMPTY_APPBUILDID") : buildId);
    }
}

SmartPointer<SessionInfo> currentSession(Facade& facade)
{
    AuthenticationClient* client = facade.getAuthenticationClient();
    return client ? client->getSessionInfo() : SmartPointer<SessionInfo>();
}

} // namespace

HttpHeader buildCommonRequestHeaders(Facade& facade)
{
    const SmartPointer<SessionInfo> session = currentSession(facade);
    HttpHeader headers;
    addCommonHeaders(headers, session, session && session->isValid());
    return headers;
}

HttpHeader buildRequestHeaders(Facade& facade)
{
    const SmartPointer<SessionInfo> session = currentSession(facade);
    HttpHeader headers;
    addCommonHeaders(headers, session, session && session->isValid());
    if (session && !session->ticket.isEmpty())
    {
        StringStream authorization;
        authorization << "Avu_v1 t=" << session->ticket;
        headers.setValue("Authorization", authorization.getString());
    }
    return headers;
}

} // namespace avuservices
