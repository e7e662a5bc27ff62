#include "avuservices/session/jobCreateSession.hpp"

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/identityErrorHandler.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/session/loginHelper.hpp"

namespace avuservices
{

JobCreateSession::JobCreateSession(const AsyncResult<SmartPointer<SessionInfo>>& result, ServiceHub& facade,
                                   const PlayerCredentials& credentials)
    : JobSequence<SmartPointer<SessionInfo>>(result), m_facade(facade), m_sessionsUrl(getSessionsUrl(facade)),
      m_credentialsForm(true), m_credentials(credentials), m_httpResult(String()),
      m_startTime(ClockSteady::getTime())
{
    setStep(&JobCreateSession::createSession, String("JobCreateSession::createSession"));
}

JobCreateSession::JobCreateSession(const AsyncResult<SmartPointer<SessionInfo>>& result, ServiceHub& facade,
                                   const String& emailAddress, const String& password)
    : JobSequence<SmartPointer<SessionInfo>>(result), m_facade(facade), m_sessionsUrl(getSessionsUrl(facade)),
      m_emailAddress(emailAddress), m_password(password), m_credentialsForm(false),
      m_credentials(String(), String()), m_httpResult(String()), m_startTime(ClockSteady::getTime())
{
    setStep(&JobCreateSession::createSession, String("JobCreateSession::createSession"));
}

void JobCreateSession::createSession()
{
    const ApplicationFacts application = m_facade.getApplicationFacts();
    AVU_ASSERT(application.initialised, "InstancesManager is not created.");
    JsonWriter body;
    body.addItemToObject("genomeId", application.applicationId);

    HttpHeader headers = buildCommonRequestHeaders(m_facade);
    headers.setValue("Avu-RequestedPlatformType", "orvia");
    const bool authorised =
        m_credentialsForm ? LoginHelper::addAuthorization(m_credentials, headers, body)
                          : LoginHelper::addBasicAuthorization(m_emailAddress, m_password, headers, body);
    if (!authorised)
    {
        completeJob(ErrorDetails(256, String("Login failed because of invalid input arguments."),
                                 String(__FILE__), __LINE__));
        return;
    }
    HttpClient* client = m_facade.getHttpClient();
    if (!client || !client->getImplementation())
    {
        completeJob(ErrorDetails(1, String("The facade has no HTTP client."), String(__FILE__), __LINE__));
        return;
    }
    const HttpPost request{URLInfo(m_sessionsUrl), headers, body.renderContent(0)};
    HttpClientImpl::logRequest(request, LogCategory::Authentication, String("JobLogin::performLogin"));
    sendRestRequest(facadeHttpClient(m_facade), request, m_httpResult, &JobCreateSession::reportOutcome,
                    "JobCreateSession::reportOutcome", AVU_NEW SessionErrorHandler());
}

void JobCreateSession::reportOutcome()
{
    AVU_ASSERT(m_httpResult.hasSucceeded(), "unexpected http result state");
    const HttpResponse& response = m_httpResult.getResult();
    AVU_ASSERT(response.isSuccessful(), "unexpected http status code");
    const String& body = response.getBody();
    const JsonReader reader(body);
    if (reader.isTypeObject())
    {
        SmartPointer<SessionInfo> session(AVU_NEW SessionInfo(m_credentials));
        if (session->parseJson(reader, m_facade.getApplicationFacts().environment))
        {
            completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), session);
            AVU_LOG(Debug, Authentication,
                    "JobCreateSession succeeded in " << (ClockSteady::getTime() - m_startTime) / 1000
                                                     << " us.");
            return;
        }
        AVU_LOG(Error, Authentication,
                "Failed to parse profile/sessions response. JSON: " << maskJsonSecrets(body));
        completeJob(ErrorDetails(6, String("Failed to parse profile/sessions response."), String(__FILE__),
                                 __LINE__));
    }
    else if (reader.isValid())
    {
        AVU_LOG(Error, Authentication,
                "Malformed JSON returned from 'CreateSession': '" << maskJsonSecrets(body) << "'");
        completeJob(ErrorDetails(6, String("Malformed JSON returned from 'CreateSession'."), String(__FILE__),
                                 __LINE__));
    }
    else
    {
        AVU_LOG(Error, Authentication, "Failed to parse JSON body: '" << maskJsonSecrets(body) << "'");
        completeJob(ErrorDetails(6, String("Failed to parse JSON body."), String(__FILE__), __LINE__));
    }
}

} // namespace avuservices
