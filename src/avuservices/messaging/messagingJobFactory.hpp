#pragma once

// The jobs the messaging client starts, as the facade hands them out.

#include "avuservices/services/messagingJobs.hpp"

namespace avuservices
{

class MessagingJobFactory final : public MessagingJobs
{
public:
    Job* makeSendMessageJob(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                            const List<ConnectionInfo>& connections, const InstantMessageOutgoing& message,
                            const SmartPointer<ConnectionCache>& cache) override;
    Job* makeSendMessageJob(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                            const List<String>& profileIds, const InstantMessageOutgoing& message,
                            const SmartPointer<ConnectionCache>& cache) override;

    // The one maker of the process (it holds nothing).
    static MessagingJobFactory& get() noexcept;
};

} // namespace avuservices
