#pragma once

// The jobs behind the connection client. They use the clients, so they sit in a folder above
// them; the client and the other services' jobs start one through this interface, which the
// facade hands out.

#include "avuservices/services/connectionClient.hpp"

namespace avuservices
{

class ServiceHub;

class ConnectionJobs
{
public:
    // Each returns a new job holding its creator's reference, for `launchAsyncJob` or
    // `AsyncResultBase::startTask`; the job keeps copies of the lists and texts.
    virtual Job* makeInitiateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                           const SmartPointer<ConnectionState>& state,
                                           const List<String>& messageTypes, const String& jsonData) = 0;
    // Drains the link of `state` until cancelled (or until the switches turn the service off).
    virtual Job* makeManageConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                         const SmartPointer<ConnectionState>& state) = 0;
    virtual Job* makeRequestConnectionsJob(const AsyncResult<ConnectionsByProfile>& result,
                                           ServiceHub& facade, const List<String>& profileIds,
                                           const List<String>& applicationIds,
                                           const List<String>& messageTypes) = 0;
    // Closes `connection` (may be null: the close then fails).
    virtual Job* makeTerminateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                            const SmartPointer<WebSocketConnection>& connection) = 0;
    virtual Job* makeUpdateConnectionJob(const AsyncResult<void>& result, ServiceHub& facade,
                                         const String& jsonData) = 0;

protected:
    ~ConnectionJobs() = default;
};

} // namespace avuservices
