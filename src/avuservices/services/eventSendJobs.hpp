#pragma once

// The jobs that deliver events: one send of a queue's batch, the endless periodic sender of a
// queue, and the one-time send of events the game popped out of the queues earlier.

#include "avuservices/http/httpHeader.hpp"
#include "avuservices/services/eventQueueManager.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

// One send of a queue: takes every waiting event at once (waiting every 100 ms while another
// send of the queue runs), posts them and drops them on success or puts them back on failure.
class JobSendEvents final : public ServiceJob<void>
{
public:
    static constexpr uint64_t kRetryBeginMs = 100;

    JobSendEvents(const AsyncResult<void>& result, ServiceHub& facade, EventQueueManager& queue);

private:
    void reportFeatureSwitchDisable();
    void reportConfigurationNotAvailable();
    void reportNotConnected();
    void notifyJobStart();
    void sendRequest();
    void onHttpResponse();

    void onAsyncFailure(const String& description, const ErrorDetails& error) override;
    void onRestError(const String& description, RestServerFault& fault) override;
    bool onCancel() override;
    // Ends this job's own send once; a job that never began one ends nobody's.
    void endOwnSend(int32_t code);

    SmartPointer<const SessionInfo> m_session;
    String m_url;
    HttpHeader m_headers;
    EventQueueManager& m_queue;
    EventList m_batch;
    bool m_sendBegun = false;
    bool m_sendEnded = false;
};

// Sends the queue every period, measured from the end of the previous send; never ends by
// itself. Cancelling it cancels the send under way.
class JobSendEventsPeriodic final : public ServiceJob<void>
{
public:
    JobSendEventsPeriodic(const AsyncResult<void>& result, ServiceHub& facade, EventQueueManager& queue,
                          uint32_t periodSeconds);

private:
    void executeJobSend();
    void onJobResult();
    bool onCancel() override;

    EventQueueManager& m_queue;
    uint64_t m_periodMs;
    AsyncResult<void> m_sendResult;
};

// Sends a popped record once; the records it could not send are named in its log line and gone.
class JobSendPoppedEvents final : public ServiceJob<void>
{
public:
    // How long the job waits for the events configuration, in steps of 200 ms.
    static constexpr int32_t kConfigWaitMs = 5000;
    static constexpr int32_t kConfigWaitStepMs = 200;

    JobSendPoppedEvents(const AsyncResult<void>& result, ServiceHub& facade, const PoppedEvents& popped);

private:
    void waitForEventConfig();
    void sendRequest();
    void onHttpResponse();
    void onAsyncFailure(const String& description, const ErrorDetails& error) override;
    void onRestError(const String& description, RestServerFault& fault) override;
    bool onCancel() override;
    // 258 and its error line without a valid session.
    bool checkConnected();

    PoppedEvents m_popped;
    int32_t m_waitedMs = 0;
};

} // namespace avuservices
