#include "avuservices/services/jobRequestFriendsOrvia.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/services/jobRequestFriends.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{
namespace
{

const char kDisconnected[] = "Player has been disconnected while requesting Orvia friends";
const char kNotConnected[] = "Player not connected to Orvia";

struct ChangeTexts
{
    const char* sendStep;
    const char* answerStep;
    const char* logName;
    const char* failure;
};

const ChangeTexts& changeTexts(JobChangeFriendOrvia::Change change)
{
    static const ChangeTexts kTexts[] = {
        {"JobInviteFriendOrvia::sendRequest", "JobInviteFriendOrvia::onHttpResponse", "JobInviteFriendOrvia",
         "Friends invitation failed for the following error: '"},
        {"JobAcceptInviteOrvia::sendRequest", "JobAcceptInviteOrvia::onHttpResponse", "JobAcceptInviteOrvia",
         "Friends accept/invite for the following error: '"},
        {"JobRemoveFriendOrvia::sendRequest", "JobRemoveFriendOrvia::onHttpResponse", "JobRemoveFriendOrvia",
         "Friends removal failed for the following error: '"},
    };
    return kTexts[static_cast<size_t>(change)];
}

} // namespace

String getFriendsUrl(ServiceHub& facade)
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    String url = configuration ? configuration->getResourceUrl(String("friends"), 2) : String();
    AuthenticationClient* authentication = facade.getAuthenticationClient();
    const SmartPointer<const SessionInfo> session =
        authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
    if (session && session->isValid())
        url = url.replaceFirst(String("{profileId}"), percentEncode(session->profileId));
    return url;
}

JobRequestFriendsOrvia::JobRequestFriendsOrvia(const AsyncResult<FriendList>& result, ServiceHub& facade,
                                               RelationshipState filter, bool consoleLookup)
    : ServiceJob<FriendList>(result, facade), m_filter(filter), m_jobManager(AVU_NEW JobManager(1)),
      m_consoleLookup(consoleLookup), m_lookupResult(String("JobLookupFriendsInfoConsole"))
{
    prepareServiceJob(&JobRequestFriendsOrvia::sendRequest, "JobRequestFriendsOrvia::sendRequest");
}

JobRequestFriendsOrvia::~JobRequestFriendsOrvia()
{
    AVU_DELETE(m_jobManager);
}

void JobRequestFriendsOrvia::sendRequest()
{
    if (!allowsService(FeatureSwitchId::FriendsRequest, LogCategory::Friend) ||
        !allowsService(FeatureSwitchId::OrviaFriends, LogCategory::Friend))
        return;
    if (!hasValidSession())
    {
        AVU_LOG(Error, Friend, kDisconnected);
        completeJob(ErrorDetails(258, String(kNotConnected), String(__FILE__), __LINE__));
        return;
    }
    const HttpGet request(URLInfo(getFriendsUrl(m_facade)), buildRequestHeaders(m_facade));
    ServiceJob::sendRequest(request, LogCategory::Friend, "JobRequestFriendsOrvia",
                            &JobRequestFriendsOrvia::onHttpResponse, "JobRequestFriendsOrvia::onHttpResponse",
                            AVU_NEW RestErrorHandler(512, LogLevel::Error, LogCategory::Friend));
}

void JobRequestFriendsOrvia::onHttpResponse()
{
    const HttpResponse& response = getResponse();
    if (response.getStatusCode() != 200)
    {
        StringStream text;
        text << "Expected HTTP status code OK (200). Received " << response.getStatusCode();
        AVU_LOG(Error, Friend, text.getString());
        completeJob(ErrorDetails(89, text.getString(), String(__FILE__), __LINE__));
        return;
    }
    const JsonReader reader(response.getBody());
    if (!reader.isValid() || !reader.isTypeObject())
    {
        const String text = "Orvia friends request failed. Invalid JSON in response's body: " +
                            maskJsonSecrets(response.getBody());
        AVU_LOG(Error, Friend, text);
        completeJob(ErrorDetails(6, text, String(__FILE__), __LINE__));
        return;
    }
    for (const JsonReader& member : reader.getItems())
    {
        if (member.getName() != "friends" || !member.isTypeArray())
            continue;
        for (const JsonReader& element : member.getItems())
        {
            SmartPointer<FriendInfoOrvia> record(AVU_NEW FriendInfoOrvia);
            if (!element.isTypeObject() || !record->parseJson(element))
            {
                AVU_LOG(
                    Warning, Friend,
                    "Unexpected JSON item. Ignoring friend: " << maskJsonSecrets(element.renderContent(0)));
                continue;
            }
            if (m_filter != RelationshipState::Unknown && m_filter != record->state)
                continue;
            FriendInfo info;
            info.orvia = record;
            m_friends.push_back(info);
        }
    }
    if (m_consoleLookup && !m_friends.empty() && m_jobManager)
    {
        launchAsyncJob(*m_jobManager, m_lookupResult,
                       AVU_NEW JobLookupFriendsInfoConsole(m_lookupResult, m_facade, m_friends));
        waitAsync(m_lookupResult, &JobRequestFriendsOrvia::reportFriendsConsole,
                  "JobRequestFriendsOrvia::reportFriendsConsole");
        return;
    }
    completeJob(success(), m_friends);
}

void JobRequestFriendsOrvia::reportFriendsConsole()
{
    if (!m_lookupResult.hasSucceeded())
    {
        AVU_LOG(
            Warning, Friend,
            "Orvia friends request failed while requesting the console information for the following reason: "
            "'" << m_lookupResult.getError().message
                << "'");
        // The platform friends stand without their console profiles.
        completeJob(success(), m_friends);
        return;
    }
    completeJob(success(), m_lookupResult.getResult());
}

JobChangeFriendOrvia::JobChangeFriendOrvia(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                           Change change, const String& profileId)
    : ServiceJob<int32_t>(result, facade), m_change(change), m_profileId(profileId)
{
    prepareServiceJob(&JobChangeFriendOrvia::sendRequest, changeTexts(change).sendStep);
}

void JobChangeFriendOrvia::sendRequest()
{
    if (!allowsService(FeatureSwitchId::OrviaFriends, LogCategory::Friend))
        return;
    if (!hasValidSession())
    {
        const char* text =
            m_change == Change::Accept ? "Player not connected to Orvia (disconnected?)" : kNotConnected;
        AVU_LOG(Error, Friend, (m_change == Change::Accept ? text : kDisconnected));
        completeJob(ErrorDetails(258, String(text), String(__FILE__), __LINE__));
        return;
    }
    const ChangeTexts& texts = changeTexts(m_change);
    const String friends = getFriendsUrl(m_facade);
    const HttpHeader headers = buildRequestHeaders(m_facade);
    RestErrorHandler* handler = AVU_NEW RestErrorHandler(512, LogLevel::Error, LogCategory::Friend);
    switch (m_change)
    {
        case Change::Invite:
        {
            JsonWriter ids(JsonWriter::Type_Array);
            ids.addItemToArray(m_profileId);
            JsonWriter body;
            body.addItemToObject("friends", ids);
            ServiceJob::sendRequest(HttpPost(URLInfo(friends), headers, body.renderContent(0)),
                                    LogCategory::Friend, texts.logName, &JobChangeFriendOrvia::onHttpResponse,
                                    texts.answerStep, handler);
            break;
        }
        case Change::Accept:
            ServiceJob::sendRequest(
                HttpPut(URLInfo(friends + "/" + percentEncode(m_profileId)), headers, String("{}")),
                LogCategory::Friend, texts.logName, &JobChangeFriendOrvia::onHttpResponse, texts.answerStep,
                handler);
            break;
        case Change::Remove:
            ServiceJob::sendRequest(
                HttpDelete(URLInfo(friends + "/" + percentEncode(m_profileId)), headers, String()),
                LogCategory::Friend, texts.logName, &JobChangeFriendOrvia::onHttpResponse, texts.answerStep,
                handler);
            break;
    }
}

void JobChangeFriendOrvia::onHttpResponse()
{
    completeJob(success());
}

void JobChangeFriendOrvia::onRestError(const String& description, RestServerFault& fault)
{
    StringStream text;
    text << changeTexts(m_change).failure << description << "', " << fault;
    AVU_LOG(Error, Friend, text.getString());
}

JobSendFriendInvite::JobSendFriendInvite(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                         const String* profileId)
    : ServiceJob<int32_t>(result, facade), m_hasOrviaTarget(profileId != nullptr),
      m_profileId(profileId ? *profileId : String()),
      m_asyncOrvia(String("JobSendFriendInvite::m_asyncOrvia"))
{
    prepareServiceJob(&JobSendFriendInvite::sendOrviaInvite, "JobSendFriendInvite::sendOrviaInvite");
}

void JobSendFriendInvite::sendOrviaInvite()
{
    if (!allowsService(FeatureSwitchId::OrviaFriends, LogCategory::Friend))
        return;
    if (!hasValidSession())
    {
        AVU_LOG(Error, Friend, kDisconnected);
        completeJob(ErrorDetails(258, String(kNotConnected), String(__FILE__), __LINE__));
        return;
    }
    if (!m_hasOrviaTarget)
    {
        reportResult();
        return;
    }
    m_asyncOrvia.startTask(AVU_NEW JobChangeFriendOrvia(m_asyncOrvia, m_facade,
                                                        JobChangeFriendOrvia::Change::Invite, m_profileId));
    waitAsync(m_asyncOrvia, &JobSendFriendInvite::reportResult, "JobSendFriendInvite::reportResult");
}

void JobSendFriendInvite::reportResult()
{
    if (m_hasOrviaTarget && (m_asyncOrvia.hasFailed() || m_asyncOrvia.isCanceled()))
    {
        const ErrorDetails error = m_asyncOrvia.getError();
        AVU_LOG(Error, Friend, error.message);
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    completeJob(success());
}

} // namespace avuservices
