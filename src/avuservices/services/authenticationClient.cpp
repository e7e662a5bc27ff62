#include "avuservices/services/authenticationClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/eventClient.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/services/sessionJobs.hpp"
#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/tasks/scheduler.hpp"

namespace avuservices
{

AuthenticationClient::AuthenticationClient(ServiceHub& facade)
    : ServiceClient(&facade), m_loginJobManager(AVU_NEW JobManager(2)),
      m_logoutJobManager(AVU_NEW JobManager(1)), m_extensionJobManager(AVU_NEW JobManager(1)),
      m_notifications(AVU_NEW NotificationQueue<AuthenticationNotification>(kNotificationLifetimeMs)),
      m_extensionResult(String()), m_logoutResult(String())
{
    AVU_LOG(Debug, Authentication, "AuthenticationClient construction.");
}

AuthenticationClient::~AuthenticationClient()
{
    cancelExtension();
    AVU_DELETE(m_loginJobManager);
    AVU_DELETE(m_logoutJobManager);
    AVU_DELETE(m_extensionJobManager);
    {
        std::lock_guard guard(m_sessionLock);
        m_session.release();
    }
    AVU_LOG(Debug, Authentication, "AuthenticationClient destruction.");
}

AsyncResult<int32_t> AuthenticationClient::login(const PlayerCredentials& credentials,
                                                 const JsonWriter& extra)
{
    ServiceHub& facade = *getFacade();
    if (getSessionInfo())
    {
        AVU_LOG(Warning, Authentication,
                "Player credentials already exist on the AvuServices facade. Did you logout before doing a "
                "second login?");
        clearSessionInfo();
        if (EventClient* events = facade.getEventClient())
            events->getInternal().clearPlayerStartCreated();
    }
    AsyncResult<int32_t> result("AuthenticationClient::login with PlayerCredentials");
    result.registerCallContext();
    if (!m_loginJobManager)
    {
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the login was not started.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*m_loginJobManager, result,
                   facade.getSessionJobs().makeLoginJob(result, facade, credentials, extra));
    return result;
}

AsyncResult<int32_t> AuthenticationClient::logout()
{
    std::lock_guard logoutGuard(m_logoutLock);
    // The session outlives the logout's start only while it waits for the events set-up.
    const SmartPointer<const SessionInfo> current = getSessionInfo();
    if (m_logoutResult.isProcessing() && hasValidSessionInfo() && current &&
        current->sessionId == m_logoutSessionId)
        return m_logoutResult;
    AsyncResult<int32_t> result("AuthenticationClient::logout");
    result.registerCallContext();
    if (!hasValidSessionInfo())
    {
        // Nothing to tell the server: a session that expired here is forgotten all the same.
        clearSessionInfo();
        result.setToComplete(ErrorDetails(0, "Logout unecessary. SessionInfo is invalid."));
        AVU_LOG(Warning, Authentication,
                "Trying to logout while having an invalid session info. The player is not logged in to "
                "AvuServices.");
        return result;
    }
    if (!m_logoutJobManager)
    {
        // Without its job manager the server cannot be told; the session still ends here.
        clearSessionInfo();
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the logout request was not sent.", __FILE__, __LINE__));
        return result;
    }
    ServiceHub& facade = *getFacade();
    m_logoutSessionId = current ? current->sessionId : String();
    launchAsyncJob(*m_logoutJobManager, result, facade.getSessionJobs().makeLogoutJob(result, facade));
    m_logoutResult = result;
    return result;
}

SmartPointer<const SessionInfo> AuthenticationClient::getSessionInfo() const
{
    std::lock_guard guard(m_sessionLock);
    return m_session;
}

bool AuthenticationClient::hasValidSessionInfo() const
{
    const SmartPointer<const SessionInfo> session = getSessionInfo();
    return session && session->isValid();
}

bool AuthenticationClient::storeSession(SessionInfo* session)
{
    const SmartPointer<const SessionInfo> replacement(session);
    SmartPointer<const SessionInfo> previous;
    {
        std::lock_guard guard(m_sessionLock);
        previous = m_session;
        m_session = replacement;
    }
    // `previous` lets the old session go outside the lock.
    return static_cast<bool>(previous);
}

void AuthenticationClient::clearSessionInfo()
{
    AsyncResult<int32_t> running{String()};
    bool removed = false;
    {
        // Under the renewal's lock: a renewal being started either sees no session or is the one
        // cancelled here.
        std::lock_guard guard(m_extensionLock);
        removed = storeSession(nullptr);
        running = m_extensionResult;
        m_extensionResult = AsyncResult<int32_t>(String());
    }
    // Cancelling takes the scheduler's lock: never while holding this client's own.
    if (running.isProcessing())
        running.cancel();
    // Only a session that was there is reported gone: a failed login that stored nothing, or a
    // second clear, tells the listeners nothing.
    if (removed)
        publish(AuthenticationNotification::SessionCleared);
}

void AuthenticationClient::setSessionInfo(SessionInfo* session)
{
    if (!session)
    {
        clearSessionInfo();
        return;
    }
    AVU_ASSERT(session->credentials, "An invalid SessionInfo has been passed");
    const uint64_t dueMs = session->localExpiryMs;
    storeSession(session);
    m_extensionDueMs.store(dueMs);
    publish(AuthenticationNotification::SessionStored);
}

void AuthenticationClient::updateSessionInfo(SessionInfo* session)
{
    if (!session)
    {
        publish(AuthenticationNotification::ExtensionFailed);
        return;
    }
    AVU_ASSERT(session->credentials, "An invalid SessionInfo has been passed");
    storeSession(session);
    publish(AuthenticationNotification::SessionExtended);
}

bool AuthenticationClient::replaceSessionInfo(SessionInfo* session)
{
    const SmartPointer<const SessionInfo> replacement(session);
    if (!session)
        return false;
    AVU_ASSERT(session->credentials, "An invalid SessionInfo has been passed");
    SmartPointer<const SessionInfo> previous;
    {
        std::lock_guard guard(m_sessionLock);
        if (!m_session)
            return false;
        previous = m_session;
        m_session = replacement;
    }
    // `previous` lets the old session go outside the lock.
    m_extensionDueMs.store(session->localExpiryMs);
    publish(AuthenticationNotification::SessionStored);
    return true;
}

int32_t AuthenticationClient::getEnvironment() const
{
    const SmartPointer<const SessionInfo> session = getSessionInfo();
    if (session && session->isValid())
        return session->environment;
    const ApplicationFacts application = getFacade()->getApplicationFacts();
    if (application.initialised)
        return application.environment;
    AVU_LOG(Error, Core, "Couldn't find the current environment. Return PROD");
    return static_cast<int32_t>(Environment::prod);
}

void AuthenticationClient::startSessionExtension()
{
    ServiceHub& facade = *getFacade();
    ConfigurationClient* configuration = facade.getConfigurationClient();
    if (!configuration || !configuration->isFeatureSwitchOn(FeatureSwitchId::Everything) ||
        !configuration->isFeatureSwitchOn(FeatureSwitchId::ExtendSession) || !m_extensionJobManager)
        return;
    // No job step runs meanwhile (the renewal's slot is freed by the cancel below at once).
    Scheduler* scheduler = Scheduler::findLibraryScheduler();
    if (scheduler)
        scheduler->getExecutionLock().lock();
    {
        std::lock_guard guard(m_extensionLock);
        if (hasValidSessionInfo())
        {
            if (m_extensionResult.isProcessing())
                m_extensionResult.cancel();
            AsyncResult<int32_t> result("ExtendSession result");
            result.registerCallContext();
            // A due time already passed (a session kept valid by renewals) renews at once, never
            // after a wrapped-around wait.
            const uint64_t now = ClockSteady::getTimeMs();
            const uint64_t due = m_extensionDueMs.load();
            const uint64_t remainingMs = due > now ? due - now : 0;
            launchAsyncJob(*m_extensionJobManager, result,
                           facade.getSessionJobs().makeExtendSessionJob(result, facade, remainingMs));
            m_extensionResult = result;
        }
    }
    if (scheduler)
        scheduler->getExecutionLock().unlock();
}

AsyncResult<int32_t> AuthenticationClient::getExtensionResult()
{
    std::lock_guard guard(m_extensionLock);
    return m_extensionResult;
}

void AuthenticationClient::cancelExtension()
{
    AsyncResult<int32_t> running{String()};
    {
        std::lock_guard guard(m_extensionLock);
        running = m_extensionResult;
        m_extensionResult = AsyncResult<int32_t>(String());
    }
    // Cancelling takes the scheduler's lock: never while holding this client's own.
    if (running.isProcessing())
        running.cancel();
}

void AuthenticationClient::publish(int32_t kind)
{
    m_notifications->pushNotification(AuthenticationNotification(kind, ClockSteady::getTimeMs()));
}

SmartPointer<AuthenticationListener> AuthenticationClient::createNotificationListener()
{
    return m_notifications->createListener();
}

bool checkLoggedIn(ServiceHub& facade, AsyncResultBase& result, const char* file, int line)
{
    AuthenticationClient* authentication = facade.getAuthenticationClient();
    if (authentication && authentication->hasValidSessionInfo())
        return true;
    AVU_LOG(Debug, Core, "Validating service requirements failed: " << file << " at Line #" << line);
    result.setToComplete(ErrorDetails(258, "The player is not logged in to AvuServices.", file, line));
    return false;
}

bool hasAccountIssueToFix(ServiceHub& facade)
{
    AuthenticationClient* client = facade.getAuthenticationClient();
    if (!client)
        return false;
    // One counted hold: the validity and the issues come from the same session.
    const SmartPointer<const SessionInfo> session = client->getSessionInfo();
    if (!session || !session->isValid())
        return false;
    for (const AccountIssue& issue : session->accountIssues)
        if (issue.type == AccountIssue::MissingRequiredInfo)
            return true;
    return false;
}

void addRequestedPlatformHeader(HttpHeader& headers, ServiceHub& facade)
{
    const HttpHeader common = buildCommonRequestHeaders(facade);
    for (const auto& [name, value] : common.getEntries())
        headers.setValue(name, value);
    AuthenticationClient* client = facade.getAuthenticationClient();
    const SmartPointer<const SessionInfo> session =
        client ? client->getSessionInfo() : SmartPointer<const SessionInfo>();
    headers.setValue("Avu-RequestedPlatformType",
                     session && session->isValid() ? session->platformType : String("orvia"));
}

} // namespace avuservices
