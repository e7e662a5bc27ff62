#include "avuservices/rewards/orviaWinJobs.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{
namespace
{

// The age the list requests state; the services want one and the game has none to give.
constexpr int32_t kFixedAge = 21;

ErrorDetails invalidBody(const String& body, const char* statement)
{
    AVU_LOG(Error, OrviaWin, statement << ": " << maskJsonSecrets(body));
    return ErrorDetails(6, String(statement) + ".", String(__FILE__), __LINE__);
}

} // namespace

void OrviaWinErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    if (fault.httpCode == 400 && fault.errorCode == 1000)
    {
        fault.code = 1282;
        fault.message =
            String("avuservices::OrviaWinErrorHandler::handleErrorImpl: Failed reason: An invalid "
                   "parameter was received");
    }
}

OrviaWinLegacyError::OrviaWinLegacyError(const AsyncResult<HttpResponse>& call) : ServerFault(1280, call)
{
    m_faultCodes[0] = 1281;
    m_faultCodes[19] = 1282;
}

HttpHeader buildTokenHeaders(ServiceHub& facade)
{
    HttpHeader headers = buildCommonRequestHeaders(facade);
    AuthenticationClient* authentication = facade.getAuthenticationClient();
    const SmartPointer<const SessionInfo> session =
        authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
    if (session && !session->token.isEmpty())
        headers.setValue(String("Token"), session->token);
    return headers;
}

template <class T>
SmartPointer<const SessionInfo> OrviaWinJob<T>::requireSessionFor(const char* refusal)
{
    SmartPointer<const SessionInfo> session = this->currentSession();
    if (!session)
    {
        AVU_LOG(Error, OrviaWin, refusal);
        this->completeJob(ErrorDetails(258, String(refusal), String(__FILE__), __LINE__));
    }
    return session;
}

template <class T>
String OrviaWinJob<T>::getProfileUrl(const SessionInfo& session, const char* resource) const
{
    ConfigurationClient* configuration = this->m_facade.getConfigurationClient();
    const String url = configuration ? configuration->getResourceUrl(String(resource), 1) : String();
    return url.replaceFirst(String("{profileId}"), percentEncode(session.userId));
}

template <class T>
String OrviaWinJob<T>::getListQuery() const
{
    AVU_LOG(Warning, OrviaWin, "Age is currently hardcoded to " << kFixedAge);
    StringStream query;
    query << "?age=" << kFixedAge << "&spaceId=" << percentEncode(getSpace())
          << "&limit=100&locale=" << percentEncode(this->m_facade.getApplicationFacts().localeCode);
    return query.getString();
}

template <class T>
String OrviaWinJob<T>::getImageBaseUrl() const
{
    ConfigurationClient* configuration = this->m_facade.getConfigurationClient();
    return configuration ? configuration->getOrviaServiceUrl(String("MovieBaseUrl")) : String();
}

template <class T>
template <class J>
void OrviaWinJob<T>::sendListRequest(const char* resource, const char* noSession, const char* logName,
                                     void (J::*next)(), const char* nextDescription)
{
    if (!allowsOrviaWin())
        return;
    const SmartPointer<const SessionInfo> session = requireSessionFor(noSession);
    if (!session)
        return;
    const HttpGet request(URLInfo(getProfileUrl(*session, resource) + getListQuery()),
                          buildRequestHeaders(this->m_facade));
    this->sendRequest(request, LogCategory::OrviaWin, logName, next, nextDescription,
                      AVU_NEW OrviaWinErrorHandler());
}

template <class T>
template <class Record>
void OrviaWinJob<T>::completeWithList(const char* member, const char* failure, const char* skipWarning,
                                      const char* strictFailure)
{
    const String& text = this->getResponse().getBody();
    const JsonReader body(text);
    if (!body.isTypeObject())
    {
        this->completeJob(
            invalidBody(text, (String(failure) + ". Invalid JSON in response's body").getUtf8()));
        return;
    }
    AVU_LOG(Debug, OrviaWin, maskJsonSecrets(body.renderContent(0)));
    const String imageBaseUrl = getImageBaseUrl();
    bool listFound = false;
    List<Record> records;
    for (const JsonReader& item : body.getItems())
    {
        if (item.getName() != member || !item.isTypeArray())
            continue;
        listFound = true;
        records.clear();
        for (const JsonReader& element : item.getItems())
        {
            Record record;
            if (record.parseJson(element, imageBaseUrl))
                records.push_back(record);
            else if (skipWarning)
                AVU_LOG(Warning, OrviaWin, skipWarning << maskJsonSecrets(element.renderContent(0)));
            else
            {
                this->completeJob(invalidBody(text, strictFailure));
                return;
            }
        }
    }
    if (!listFound)
    {
        StringStream statement;
        statement << failure << ". The '" << member << "' field is not a valid JSON in response's body";
        this->completeJob(invalidBody(text, statement.getString().getUtf8()));
        return;
    }
    this->completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), records);
}

JobRequestActions::JobRequestActions(const AsyncResult<List<OrviaAction>>& result, ServiceHub& facade,
                                     const Guid& spaceId)
    : OrviaWinJob(result, facade, spaceId)
{
    prepareServiceJob(&JobRequestActions::requestActions, "JobRequestActions::requestActions");
}

void JobRequestActions::requestActions()
{
    sendListRequest("profiles/actions", "No valid session information. Cannot retrieve profiles actions",
                    "JobRequestActions", &JobRequestActions::onHttpResponse,
                    "JobRequestActions::onHttpResponse");
}

void JobRequestActions::onHttpResponse()
{
    completeWithList<OrviaAction>("actions", "Request action failed",
                                  "Unexpected JSON format. Ignoring OrviaAction: ");
}

JobCompleteAction::JobCompleteAction(const AsyncResult<List<OrviaAction>>& result, ServiceHub& facade,
                                     const List<String>& ids, const Guid& spaceId)
    : OrviaWinJob(result, facade, spaceId), m_actionIds(ids)
{
    prepareServiceJob(&JobCompleteAction::completeAction, "JobCompleteAction::completeAction");
}

void JobCompleteAction::completeAction()
{
    if (!allowsOrviaWin())
        return;
    const SmartPointer<const SessionInfo> session =
        requireSessionFor("No valid session information. Cannot retrieve profiles actions");
    if (!session)
        return;
    JsonWriter body;
    body.addItemToObject("spaceId", getSpace());
    body["ids"] = m_actionIds;
    const HttpPut request(URLInfo(getProfileUrl(*session, "profiles/actions")), buildRequestHeaders(m_facade),
                          body.renderContent(0));
    sendRequest(request, LogCategory::OrviaWin, "JobCompleteAction", &JobCompleteAction::onHttpResponse,
                "JobCompleteAction::onHttpResponse", AVU_NEW OrviaWinErrorHandler());
}

void JobCompleteAction::onHttpResponse()
{
    completeWithList<OrviaAction>(
        "actions", "Request action failed", nullptr,
        "Request action failed. One of the 'actions' subItems is not a valid JSON in response's body");
    if (m_asyncResult.hasSucceeded())
        AVU_LOG(Debug, OrviaWin, "JobCompleteAction terminates successfully.");
}

JobRequestRewards::JobRequestRewards(const AsyncResult<List<OrviaReward>>& result, ServiceHub& facade,
                                     const Guid& spaceId)
    : OrviaWinJob(result, facade, spaceId)
{
    prepareServiceJob(&JobRequestRewards::requestRewards, "JobRequestRewards::requestRewards");
}

void JobRequestRewards::requestRewards()
{
    sendListRequest("profiles/rewards", "No valid session information. Cannot retrieve profiles rewards",
                    "JobRequestRewards", &JobRequestRewards::onHttpResponse,
                    "JobRequestRewards::onHttpResponse");
}

void JobRequestRewards::onHttpResponse()
{
    completeWithList<OrviaReward>("rewards", "Request rewards failed",
                                  "Unexpected OrviaReward Json format. Ignoring it: ");
}

JobPurchaseReward::JobPurchaseReward(const AsyncResult<int32_t>& result, const String& rewardId,
                                     int32_t quantity, ServiceHub& facade, const Guid& spaceId)
    : OrviaWinJob(result, facade, spaceId), m_rewardId(rewardId), m_quantity(quantity)
{
    prepareServiceJob(&JobPurchaseReward::purchaseReward, "JobPurchaseReward::purchaseReward");
}

void JobPurchaseReward::purchaseReward()
{
    if (!allowsOrviaWin())
        return;
    const SmartPointer<const SessionInfo> session =
        requireSessionFor("No valid session information. Cannot purchase profiles rewards");
    if (!session)
        return;
    JsonWriter body;
    body.addItemToObject("id", m_rewardId);
    body.addItemToObject("spaceId", getSpace());
    body.addItemToObject("quantity", m_quantity);
    const HttpPost request(URLInfo(getProfileUrl(*session, "profiles/rewards")),
                           buildRequestHeaders(m_facade), body.renderContent(0));
    sendRequest(request, LogCategory::OrviaWin, "JobPurchaseReward", &JobPurchaseReward::onHttpResponse,
                "JobPurchaseReward::onHttpResponse", AVU_NEW OrviaWinErrorHandler());
}

void JobPurchaseReward::onHttpResponse()
{
    const String& text = getResponse().getBody();
    const JsonReader body(text);
    if (!body.isTypeObject())
    {
        completeJob(
            invalidBody(text, "Unknown status for reward purchasing. Invalid JSON in response's body"));
        return;
    }
    AVU_LOG(Debug, OrviaWin, "Response body: " << maskJsonSecrets(body.renderContent(0)));
    for (const JsonReader& member : body.getItems())
        if (member.getName() == "unitBalance" && member.isTypeNumber())
        {
            completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), member.getValueInt());
            return;
        }
    completeJob(invalidBody(
        text, "Unknown status for reward purchasing. Invalid JSON in response's 'unitBalance' field"));
}

JobRequestPlayerBalance::JobRequestPlayerBalance(const AsyncResult<int32_t>& result, ServiceHub& facade)
    : OrviaWinJob(result, facade, Guid())
{
    prepareServiceJob(&JobRequestPlayerBalance::requestBalance, "JobRequestPlayerBalance::requestBalance");
}

void JobRequestPlayerBalance::requestBalance()
{
    if (!allowsOrviaWin())
        return;
    const SmartPointer<const SessionInfo> session = currentSession();
    if (!session || !session->isValid())
    {
        completeJob(
            ErrorDetails(258, String("Player has an invalid sessionInfo"), String(__FILE__), __LINE__));
        return;
    }
    ConfigurationClient* configuration = m_facade.getConfigurationClient();
    const String url = (configuration ? configuration->getLegacyUrl(String("orviaWin")) : String()) +
                       "GetBalance/" + percentEncode(session->userId) + "/";
    AVU_LOG(Debug, OrviaWin, url);
    const HttpGet request{URLInfo(url), buildTokenHeaders(m_facade)};
    HttpClient* client = m_facade.getHttpClient();
    if (!client || !client->getImplementation())
    {
        completeJob(goingAway());
        return;
    }
    HttpClientImpl::logRequest(request, LogCategory::OrviaWin, String("JobRequestPlayerBalance"));
    m_httpResult = client->getImplementation()->sendRequest(request);
    waitAsync(m_httpResult, &JobRequestPlayerBalance::onHttpResponse,
              "JobRequestPlayerBalance::onHttpResponse");
}

void JobRequestPlayerBalance::onHttpResponse()
{
    if (!m_httpResult.hasSucceeded())
    {
        AVU_LOG(Error, OrviaWin, "Request player failed: Http response unavailable.");
        const ErrorDetails error = m_httpResult.getError();
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    if (!getResponse().isSuccessful())
    {
        const OrviaWinLegacyError fault(m_httpResult);
        const int32_t code = fault.getErrorCode();
        AVU_LOG(Error, OrviaWin,
                String::formatText("JobRequestPlayerBalance failed for the following reason: '%s', 0x%08x",
                                   fault.getError().message.getUtf8(), static_cast<unsigned>(code)));
        completeJob(ErrorDetails(code, fault.getError().message, String(__FILE__), __LINE__));
        return;
    }
    const String& text = getResponse().getBody();
    const JsonReader body(text);
    if (!body.isTypeNumber())
    {
        completeJob(invalidBody(text, "Request player failed. Invalid JSON in response's body"));
        return;
    }
    AVU_LOG(Debug, OrviaWin, "Player balance: " << body.getValueInt());
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), body.getValueInt());
}

JobRequestActionsRewardsPlural::JobRequestActionsRewardsPlural(const AsyncResult<UserCodes>& result,
                                                               ServiceHub& facade,
                                                               const List<String>& userIds, int32_t mode)
    : OrviaWinJob(result, facade, Guid()), m_userIds(userIds), m_mode(mode)
{
    prepareServiceJob(&JobRequestActionsRewardsPlural::requestActions,
                      "JobRequestActionsRewardsPlural::requestActions");
}

void JobRequestActionsRewardsPlural::requestActions()
{
    if (!allowsOrviaWin())
        return;
    ConfigurationClient* configuration = m_facade.getConfigurationClient();
    if (!configuration)
    {
        completeJob(goingAway());
        return;
    }
    const String url = configuration->getLegacyUrl(String("orviaWinPlural")) +
                       "GetUsersStats/PC?gameCodes=" + percentEncode(configuration->getOrviaGameCode());
    StringStream body;
    body << "[";
    bool first = true;
    for (const String& userId : m_userIds)
    {
        JsonWriter user;
        user.addItemToObject("UserId", userId);
        body << (first ? "" : ",") << user.renderContent(0);
        first = false;
    }
    body << "]";
    const HttpPost request(URLInfo(url), buildTokenHeaders(m_facade), body.getString());
    sendRequest(request, LogCategory::OrviaWin, "JobRequestActions",
                &JobRequestActionsRewardsPlural::onHttpResponse,
                "JobRequestActionsRewardsPlural::onHttpResponse",
                AVU_NEW RestErrorHandler(1280, LogLevel::Error, LogCategory::OrviaWin));
}

void JobRequestActionsRewardsPlural::onHttpResponse()
{
    const String& text = getResponse().getBody();
    const JsonReader body(text);
    if (!body.isTypeArray())
    {
        completeJob(invalidBody(text, "Request action failed. Invalid JSON in response's body"));
        return;
    }
    AVU_LOG(Debug, OrviaWin, maskJsonSecrets(body.renderContent(0)));
    const char* codesName = m_mode == 0 ? "AchievementCodes" : "RewardCodes";
    UserCodes codes;
    for (const JsonReader& element : body.getItems())
    {
        if (!element.isTypeObject())
            break;
        String userId;
        List<String> list;
        for (const JsonReader& member : element.getItems())
        {
            if (member.getName() == "UserId" && member.isTypeString() &&
                Guid::isValidText(member.getValueString(), false))
                userId = member.getValueString();
            else if (member.getName() == "GameStatsList" && member.isTypeArray())
                for (const JsonReader& stats : member.getItems())
                    for (const JsonReader& field : stats.getItems())
                        if (field.getName() == codesName && field.isTypeArray())
                            for (const JsonReader& code : field.getItems())
                                list.push_back(code.isTypeString() ? code.getValueString() : String());
        }
        codes[userId] = list;
    }
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), codes);
}

} // namespace avuservices
