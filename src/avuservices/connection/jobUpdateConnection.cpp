#include "avuservices/connection/jobUpdateConnection.hpp"

#include "avuservices/connection/jobRequestConnections.hpp"
#include "avuservices/http/urlCoding.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{

JobUpdateConnection::JobUpdateConnection(const AsyncResult<void>& result, ServiceHub& facade,
                                         const String& jsonData)
    : ServiceJob<void>(result, facade), m_jsonData(jsonData.isEmpty() ? String("{}") : jsonData),
      m_fetchResult(String("Update connection fetch")), m_position(m_connections.end())
{
    prepareServiceJob(&JobUpdateConnection::fetchConnection, "JobUpdateConnection::fetchConnection");
}

void JobUpdateConnection::fail(const char* message)
{
    AVU_LOG(Error, Connection, message);
    completeJob(ErrorDetails(2048, String(message), String(__FILE__), __LINE__));
}

void JobUpdateConnection::fetchConnection()
{
    if (!allowsService(FeatureSwitchId::Connection, LogCategory::Connection))
        return;
    const SmartPointer<const SessionInfo> session = currentSession();
    if (!session)
    {
        fail("Update connection failed. There is no session info.");
        return;
    }
    List<String> profileIds;
    profileIds.push_back(session->profileId);
    List<String> applicationIds;
    applicationIds.push_back(m_facade.getApplicationFacts().applicationId);
    m_fetchResult.startTask(
        AVU_NEW JobRequestConnections(m_fetchResult, m_facade, profileIds, applicationIds, List<String>()));
    waitAsync(m_fetchResult, &JobUpdateConnection::onConnectionResponse,
              "JobUpdateConnection::onConnectionResponse");
}

void JobUpdateConnection::onConnectionResponse()
{
    if (!m_fetchResult.hasSucceeded())
    {
        fail("Update connection failed. Connection request failed.");
        return;
    }
    const ConnectionsByProfile& found = m_fetchResult.getResult();
    if (found.empty() || found.begin()->second.empty())
    {
        fail("Update connection failed. Connection not found.");
        return;
    }
    m_connections = found.begin()->second;
    m_position = m_connections.begin();
    setStep(&JobUpdateConnection::sendUpdate, String("JobUpdateConnection::sendRequest"));
}

void JobUpdateConnection::sendUpdate()
{
    if (m_position == m_connections.end())
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
        return;
    }
    const SmartPointer<const SessionInfo> session = currentSession();
    if (!session)
    {
        fail("Update connection failed. There is no session info.");
        return;
    }
    const JsonReader object(m_jsonData);
    if (!object.isTypeObject())
    {
        static const char kNotObject[] =
            "Update connection failed. Given JSON data is not a valid JSON object.";
        AVU_LOG(Error, Connection, kNotObject);
        completeJob(ErrorDetails(6, String(kNotObject), String(__FILE__), __LINE__));
        return;
    }
    const ConfigurationClient* configuration = m_facade.getConfigurationClient();
    const String resource =
        configuration ? configuration->getResourceUrl(String("connections"), 1) : String();
    const String url = resource.replaceFirst(String("{profileId}"), percentEncode(session->profileId)) + "/" +
                       percentEncode(m_position->connectionId);
    JsonWriter body;
    body["obj"] = object;
    const HttpPut request(URLInfo(url), buildRequestHeaders(m_facade), body.renderContent(0));
    sendRequest(request, LogCategory::Connection, "JobUpdateConnection", &JobUpdateConnection::onHttpResponse,
                "JobUpdateConnection::onHttpResponse",
                AVU_NEW RestErrorHandler(2048, LogLevel::Error, LogCategory::Connection));
}

void JobUpdateConnection::onHttpResponse()
{
    ++m_position;
    setStep(&JobUpdateConnection::sendUpdate, String("JobUpdateConnection::sendRequest"));
}

} // namespace avuservices
