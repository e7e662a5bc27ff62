/*
 * Declares the concrete maker behind the ConnectionJobs interface. The job classes are included
 * only by the source file, so users of this header do not depend on them.
 */
#pragma once

// The jobs the connection client starts, as the facade hands them out.

#include "avuservices/services/connectionJobs.hpp"

namespace avuservices
{

// Holds no data, so one instance can serve all callers. A further kind of job needs its method in
// the interface as well as here.
class ConnectionJobFactory final : public ConnectionJobs
{
public:
    Job* makeInitiateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                   const SmartPointer<ConnectionState>& state,
                                   const List<String>& messageTypes, const String& jsonData) override;
    Job* makeManageConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                 const SmartPointer<ConnectionState>& state) override;
    // The only method whose result carries data, connections grouped by profile; the others report
    // just success or failure.
    Job* makeRequestConnectionsJob(const AsyncResult<ConnectionsByProfile>& result, ServiceHub& facade,
                                   const List<String>& profileIds, const List<String>& applicationIds,
                                   const List<String>& messageTypes) override;
    Job* makeTerminateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                    const SmartPointer<WebSocketConnection>& connection) override;
    Job* makeUpdateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                 const String& jsonData) override;

    // The one maker of the process (it holds nothing).
    static ConnectionJobFactory& get() noexcept;
};

} // namespace avuservices
