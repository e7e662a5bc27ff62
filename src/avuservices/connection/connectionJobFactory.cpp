/*
 * Creates the connection jobs on the heap: a make method passes its arguments unchanged to the
 * constructor of one job class and returns the new object through the common Job base.
 */
#include "avuservices/connection/connectionJobFactory.hpp"

#include "avuservices/connection/jobInitiateConnection.hpp"
#include "avuservices/connection/jobManageConnection.hpp"
#include "avuservices/connection/jobRequestConnections.hpp"
#include "avuservices/connection/jobTerminateConnection.hpp"
#include "avuservices/connection/jobUpdateConnection.hpp"

namespace avuservices
{

Job* ConnectionJobFactory::makeInitiateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                                     const SmartPointer<ConnectionState>& state,
                                                     const List<String>& messageTypes, const String& jsonData)
{
    // No pointer to the job is kept here, so whoever receives it has to take it over. The same
    // holds for the other make methods.
    return AVU_NEW JobInitiateConnection(result, facade, state, messageTypes, jsonData);
}

Job* ConnectionJobFactory::makeManageConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                                   const SmartPointer<ConnectionState>& state)
{
    return AVU_NEW JobManageConnection(result, facade, state);
}

Job* ConnectionJobFactory::makeRequestConnectionsJob(const AsyncResult<ConnectionsByProfile>& result,
                                                     ServiceHub& facade, const List<String>& profileIds,
                                                     const List<String>& applicationIds,
                                                     const List<String>& messageTypes)
{
    // The three lists share one type, so swapped arguments would still compile; their order must
    // match the constructor's.
    return AVU_NEW JobRequestConnections(result, facade, profileIds, applicationIds, messageTypes);
}

Job* ConnectionJobFactory::makeTerminateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                                      const SmartPointer<WebSocketConnection>& connection)
{
    return AVU_NEW JobTerminateConnection(result, facade, connection);
}

Job* ConnectionJobFactory::makeUpdateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                                   const String& jsonData)
{
    // The JSON text is passed on unparsed, so a malformed text does not show up at this point.
    return AVU_NEW JobUpdateConnection(result, facade, jsonData);
}

ConnectionJobFactory& ConnectionJobFactory::get() noexcept
{
    // Built on the first call; the language guarantees a single construction even when several
    // threads arrive together.
    static ConnectionJobFactory factory;
    return factory;
}

} // namespace avuservices
