#include "avuservices/services/connectionClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/connectionJobs.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{

ConnectionState::ConnectionState()
    : m_lock(String("avuservices::ConnectionClient::ConnectionClient-ConnectionId"), 0x40000000u)
{
}

SmartPointer<WebSocketConnection> ConnectionState::getConnection() const
{
    ScopedCS guard(m_lock);
    return m_connection;
}

void ConnectionState::replaceConnection(const SmartPointer<WebSocketConnection>& connection)
{
    SmartPointer<WebSocketConnection> previous;
    ScopedCS guard(m_lock);
    if (m_connection == connection)
        return;
    previous = m_connection;
    m_connection = connection;
    m_own = OwnConnectionInfo();
}

void ConnectionState::setOwnConnectionInfo(const OwnConnectionInfo& info)
{
    ScopedCS guard(m_lock);
    m_own = info;
}

OwnConnectionInfo ConnectionState::getOwnConnectionInfo() const
{
    ScopedCS guard(m_lock);
    return m_own;
}

String ConnectionState::getOwnConnectionId() const
{
    ScopedCS guard(m_lock);
    return m_own.connectionId;
}

ConnectionClient::ConnectionClient(ServiceHub& facade)
    : ServiceClient(&facade), m_requestJobManager(AVU_NEW JobManager(kMaxJobs)),
      m_managementJobManager(AVU_NEW JobManager(1)),
      m_managementResult(String("ConnectionClient::JobManageConnection")), m_state(AVU_NEW ConnectionState)
{
}

ConnectionClient::~ConnectionClient()
{
    if (m_managementResult.isProcessing())
        m_managementResult.cancel();
    m_state.release();
    AVU_DELETE(m_managementJobManager);
    AVU_DELETE(m_requestJobManager);
}

template <class T, class Make>
AsyncResult<T> ConnectionClient::launch(const char* description, Make make)
{
    AsyncResult<T> result{String(description)};
    result.registerCallContext();
    ServiceHub& facade = *getFacade();
    if (!checkLoggedIn(facade, result, __FILE__, __LINE__))
        return result;
    if (!m_requestJobManager || !m_managementJobManager)
    {
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the request was not started.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*m_requestJobManager, result, make(facade.getConnectionJobs(), result, facade));
    return result;
}

AsyncResult<void> ConnectionClient::initiateConnection(const List<String>& messageTypes,
                                                       const String& jsonData)
{
    return launch<void>(
        "avuservices::ConnectionClient::initiateConnection",
        [&](ConnectionJobs& jobs, const AsyncResult<void>& result, ServiceHub& facade)
        {
            // Started once per client, whatever becomes of it.
            if (!m_managementStarted.exchange(true))
                launchAsyncJob(*m_managementJobManager, m_managementResult,
                               jobs.makeManageConnectionJob(m_managementResult, facade, m_state));
            return jobs.makeInitiateConnectionJob(result, facade, m_state, messageTypes, jsonData);
        });
}

AsyncResult<ConnectionsByProfile> ConnectionClient::requestConnections(const List<String>& profileIds,
                                                                       const List<String>& applicationIds,
                                                                       const List<String>& messageTypes)
{
    return launch<ConnectionsByProfile>(
        "ConnectionClient::requestConnections",
        [&](ConnectionJobs& jobs, const AsyncResult<ConnectionsByProfile>& result, ServiceHub& facade)
        { return jobs.makeRequestConnectionsJob(result, facade, profileIds, applicationIds, messageTypes); });
}

AsyncResult<void> ConnectionClient::terminateConnection()
{
    return launch<void>("avuservices::ConnectionClient::terminateConnection",
                        [this](ConnectionJobs& jobs, const AsyncResult<void>& result, ServiceHub& facade) {
                            return jobs.makeTerminateConnectionJob(result, facade, m_state->getConnection());
                        });
}

AsyncResult<void> ConnectionClient::updateConnection(const String& jsonData)
{
    return launch<void>("avuservices::ConnectionClient::updateConnection",
                        [&](ConnectionJobs& jobs, const AsyncResult<void>& result, ServiceHub& facade)
                        { return jobs.makeUpdateConnectionJob(result, facade, jsonData); });
}

} // namespace avuservices
