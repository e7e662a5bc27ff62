#pragma once

// The jobs behind the messaging client. They use the connection service's jobs, so they sit in a
// folder above the clients; the client starts one through this interface, which the facade hands
// out.

#include "avuservices/services/messagingClient.hpp"

namespace avuservices
{

class ServiceHub;

class MessagingJobs
{
public:
    // Each returns a new job holding its creator's reference, for `launchAsyncJob`; the job keeps
    // copies of the lists and the message, and a count on the cache.
    virtual Job* makeSendMessageJob(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                                    const List<ConnectionInfo>& connections,
                                    const InstantMessageOutgoing& message,
                                    const SmartPointer<ConnectionCache>& cache) = 0;
    virtual Job* makeSendMessageJob(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                                    const List<String>& profileIds, const InstantMessageOutgoing& message,
                                    const SmartPointer<ConnectionCache>& cache) = 0;

protected:
    ~MessagingJobs() = default;
};

} // namespace avuservices
