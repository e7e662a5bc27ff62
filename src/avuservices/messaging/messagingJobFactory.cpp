#include "avuservices/messaging/messagingJobFactory.hpp"

#include "avuservices/messaging/jobSendMessage.hpp"

namespace avuservices
{

Job* MessagingJobFactory::makeSendMessageJob(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                                             const List<ConnectionInfo>& connections,
                                             const InstantMessageOutgoing& message,
                                             const SmartPointer<ConnectionCache>& cache)
{
    return AVU_NEW JobSendMessage(result, facade, connections, message, cache);
}

Job* MessagingJobFactory::makeSendMessageJob(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                                             const List<String>& profileIds,
                                             const InstantMessageOutgoing& message,
                                             const SmartPointer<ConnectionCache>& cache)
{
    return AVU_NEW JobSendMessage(result, facade, profileIds, message, cache);
}

MessagingJobFactory& MessagingJobFactory::get() noexcept
{
    // Stateless, with a trivial destructor: nothing runs at exit.
    static MessagingJobFactory factory;
    return factory;
}

} // namespace avuservices
