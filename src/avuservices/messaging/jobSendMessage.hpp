#pragma once

// One send request: finds the recipients' connections (the given ones, or the cached and then the
// connection service's connections of the given profiles), then posts the message to each that
// accepts its type, one after the other. It succeeds when one post succeeded; its value holds
// each post's result by connection. A request that finds nobody to send to fails before any post
// (2304, 2305, 2306) and completes the caller's placeholders with that error.

#include "avuservices/services/messagingClient.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

class JobSendMessage final : public ServiceJob<MessageSends>
{
public:
    // The step after the next waits this long.
    static constexpr uint64_t kStepDelayMs = 10;

    JobSendMessage(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                   const List<ConnectionInfo>& connections, const InstantMessageOutgoing& message,
                   const SmartPointer<ConnectionCache>& cache);
    JobSendMessage(const AsyncResult<MessageSends>& result, ServiceHub& facade,
                   const List<String>& profileIds, const InstantMessageOutgoing& message,
                   const SmartPointer<ConnectionCache>& cache);

private:
    void start();
    void fetchConnection();
    void onConnectionResponse();
    void sendMessage();
    void onSendResponse();
    void afterSend();
    // Ends the job before any post: the caller's placeholders get the error too.
    void failEarly(int32_t code, const char* message);
    // Parks the job for 10 ms, then runs the step.
    void next(void (JobSendMessage::*step)(), const char* description);

    AsyncResult<ConnectionsByProfile> m_connectionResult;
    List<String> m_recipients;
    List<ConnectionInfo> m_pending;
    ConnectionInfo m_current;
    InstantMessageOutgoing m_message;
    MessageSends m_sends;
    SmartPointer<ConnectionCache> m_cache;
};

} // namespace avuservices
