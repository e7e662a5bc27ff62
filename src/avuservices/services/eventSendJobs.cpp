/*
 * Runs each delivery job as a chain of steps: a step either names the next one, waits and then
 * goes on, or completes the job. The queue send chooses its first step in the constructor, claims
 * the queue through `beginSend`, posts the in-flight batch and gives the queue back through
 * `endOwnSend`, whichever way the job ends. The periodic job starts a fresh queue send each round
 * and waits for its result before it counts the next period. The popped send works on its own
 * record and touches no queue, so nothing is put back when it fails.
 */
#include "avuservices/services/eventSendJobs.hpp"

#include "avuservices/services/eventHelper.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{
namespace
{

const char kSwitchedOff[] = "Event feature/service shut down by feature switch. Skipping the request.";
const char kNoConfiguration[] = "Event configuration is not fetched.";

// A missing configuration client counts as switched off, so nothing is sent before the switches
// can be read.
bool eventSwitchesOn(ServiceHub& facade)
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    return configuration && configuration->isFeatureSwitchOn(FeatureSwitchId::Everything) &&
           configuration->isFeatureSwitchOn(FeatureSwitchId::Event);
}

bool hasEventsConfig(ServiceHub& facade)
{
    const EventManager* manager = facade.getEventManager();
    return manager && manager->getEventsConfig();
}

// The code a failed send hands back to its queue: never 0, which would drop the batch.
int32_t failureCode(int32_t code)
{
    // -1 is replaced as well as 0: both become 2816, while a code such as 258 passes unchanged.
    return code == 0 || code == -1 ? 2816 : code;
}

} // namespace

// The session, address and headers are taken here and kept, so a job that waits long for its turn
// still posts with them. The checks run in a fixed order and the first that fails decides the
// code: 2 for the switches, 2820 for the configuration, 258 for the session. Those three endings
// come before `beginSend`, so the waiting events stay where they are.
JobSendEvents::JobSendEvents(const AsyncResult<void>& result, ServiceHub& facade, EventQueueManager& queue)
    : ServiceJob<void>(result, facade), m_queue(queue)
{
    if (hasValidSession())
        m_session = currentSession();
    m_url = buildEventsUrl(facade, m_session.get());
    m_headers = m_session ? buildRequestHeaders(facade, *m_session) : buildRequestHeaders(facade);
    if (!eventSwitchesOn(facade))
        setStep(&JobSendEvents::reportFeatureSwitchDisable,
                String("JobSendEvents::reportFeatureSwitchDisable"));
    else if (!hasEventsConfig(facade))
        setStep(&JobSendEvents::reportConfigurationNotAvailable,
                String("JobSendEvents::reportConfigurationNotAvailable"));
    else if (!m_session)
        setStep(&JobSendEvents::reportNotConnected, String("JobSendEvents::reportNotConnected"));
    else
        setStep(&JobSendEvents::notifyJobStart, String("JobSendEvents::notifyJobStart"));
}

void JobSendEvents::reportFeatureSwitchDisable()
{
    AVU_LOG(Warning, Event, kSwitchedOff);
    completeJob(ErrorDetails(2, String(kSwitchedOff), String(__FILE__), __LINE__));
}

void JobSendEvents::reportConfigurationNotAvailable()
{
    AVU_LOG(Error, Event, kNoConfiguration);
    completeJob(ErrorDetails(2820, String(kNoConfiguration), String(__FILE__), __LINE__));
}

void JobSendEvents::reportNotConnected()
{
    AVU_LOG(Error, Event, "Cannot send events when the player is not connected");
    completeJob(ErrorDetails(258, String("Cannot send events when the player is not connected"),
                             String(__FILE__), __LINE__));
}

void JobSendEvents::notifyJobStart()
{
    // Claims the queue or tries again 100 ms later, with no limit on the number of tries. Events
    // pushed during the wait join the batch, since the claim takes whatever waits at that moment.
    if (m_queue.beginSend())
    {
        // From here on the job owes the queue an `endSend`. The flag lets `onCancel` pay it;
        // without it the queue would stay marked as sending and refuse later sends and pops.
        m_sendBegun = true;
        setStep(&JobSendEvents::sendRequest, String("JobSendEvents::sendRequest"));
        return;
    }
    AVU_LOG(Debug, Event, "A send operation is already processing. Waiting for it to end.");
    waitThen(&JobSendEvents::notifyJobStart, "JobSendEvents::notifyJobStart", kRetryBeginMs);
}

void JobSendEvents::sendRequest()
{
    m_batch = m_queue.getInFlight();
    if (m_batch.empty())
    {
        AVU_LOG(Info, Event, "No events to send. Current send operation is stopped.");
        // An empty batch has still claimed the queue, so the claim is ended too. It goes before
        // `completeJob`, so that whoever waits for the result finds the queue free.
        endOwnSend(0);
        completeJob(success());
        return;
    }
    EventManager* manager = m_facade.getEventManager();
    // `m_session` is not null here, because the constructor sends a job without one to
    // `reportNotConnected`. The manager may be null; the body is then built with an empty game
    // session id and no configuration.
    const String body = buildEventsHttpBody(m_session.get(), manager ? manager->getGameSessionId() : String(),
                                            m_session->sessionId, m_batch, true, m_queue.getName(),
                                            manager ? manager->getEventsConfig() : nullptr);
    const HttpPost request(URLInfo(m_url), m_headers, body);
    // The base class name is needed: this class's own `sendRequest` without parameters hides the
    // inherited one.
    ServiceJob<void>::sendRequest(request, LogCategory::Event, "avuservices::JobSendEvents::sendRequest",
                                  &JobSendEvents::onHttpResponse, "JobSendEvents::onHttpResponse",
                                  AVU_NEW EventErrorHandler());
    // A facade without its HTTP client has already ended the job.
    if (getJobResult().isFinal())
        endOwnSend(getJobResult().getError().code);
}

void JobSendEvents::onHttpResponse()
{
    AVU_LOG(Debug, Event, "Events were sent successfully");
    endOwnSend(0);
    completeJob(success());
}

void JobSendEvents::onAsyncFailure(const String&, const ErrorDetails& error)
{
    AVU_LOG(Error, Event, "Send operation failed. Events were not sent.");
    // Only the queue is settled here and in `onRestError`; neither completes the job itself.
    endOwnSend(failureCode(error.code));
}

void JobSendEvents::onRestError(const String&, RestServerFault& fault)
{
    AVU_LOG(Error, Event, "Send operation failed. Events were not sent.");
    endOwnSend(failureCode(fault.code));
}

bool JobSendEvents::onCancel()
{
    if (m_sendBegun && !m_sendEnded)
    {
        AVU_LOG(Warning, Event, "Canceling a send operation");
        // A result that has already succeeded drops the batch, so its events are not sent twice;
        // any other state puts them back.
        endOwnSend(getJobResult().hasSucceeded() ? 0 : 2816);
    }
    return true;
}

void JobSendEvents::endOwnSend(int32_t code)
{
    // Several paths can reach this for one send, such as a failure callback followed by the
    // `isFinal` check in `sendRequest`. The first code wins; a second `endSend` could end a send
    // that another job has begun since.
    if (!m_sendBegun || m_sendEnded)
        return;
    m_sendEnded = true;
    m_queue.endSend(code);
}

// The period is widened to 64 bits before the multiplication: 5,000,000 seconds make 5,000,000,000
// ms, more than 32 bits hold. The first step is a wait, so the first send comes one full period
// after the start.
JobSendEventsPeriodic::JobSendEventsPeriodic(const AsyncResult<void>& result, ServiceHub& facade,
                                             EventQueueManager& queue, uint32_t periodSeconds)
    : ServiceJob<void>(result, facade), m_queue(queue), m_periodMs(uint64_t{periodSeconds} * 1000u),
      m_sendResult(String("JobSendEventsPeriodic"))
{
    waitThen(&JobSendEventsPeriodic::executeJobSend, "JobSendEventsPeriodic::executeJobSend", m_periodMs);
}

void JobSendEventsPeriodic::executeJobSend()
{
    AVU_LOG(Info, Event, "Processing periodic send");
    // Each round needs a new result, as the previous one is already final. It is stored in the
    // member before the send starts, so that `onCancel` can reach the send under way.
    m_sendResult = AsyncResult<void>(String("JobSendEventsPeriodic"));
    m_sendResult.startTask(AVU_NEW JobSendEvents(m_sendResult, m_facade, m_queue));
    waitAsync(m_sendResult, &JobSendEventsPeriodic::onJobResult, "JobSendEventsPeriodic::onJobResult");
}

void JobSendEventsPeriodic::onJobResult()
{
    // A failure is only logged and the loop goes on, because the unsent events are still in the
    // queue for the next round.
    if (m_sendResult.hasFailed() || m_sendResult.isCanceled())
        AVU_LOG(Warning, Event, "Periodic send event failed. Will resend events next time.");
    waitThen(&JobSendEventsPeriodic::executeJobSend, "JobSendEventsPeriodic::executeJobSend", m_periodMs);
}

bool JobSendEventsPeriodic::onCancel()
{
    if (m_sendResult.isProcessing())
        m_sendResult.cancel();
    return true;
}

JobSendPoppedEvents::JobSendPoppedEvents(const AsyncResult<void>& result, ServiceHub& facade,
                                         const PoppedEvents& popped)
    : ServiceJob<void>(result, facade), m_popped(popped)
{
    prepareServiceJob(&JobSendPoppedEvents::waitForEventConfig, "JobSendPoppedEvents::waitForEventConfig");
}

// On false the job is already completed, so a caller only has to return.
bool JobSendPoppedEvents::checkConnected()
{
    if (hasValidSession())
        return true;
    AVU_LOG(Error, Event, "Cannot send PoppedEvent while player is disconnected.");
    completeJob(ErrorDetails(258, String("Cannot send PoppedEvent while player is disconnected."),
                             String(__FILE__), __LINE__));
    return false;
}

// Checks the switch and the session again on every round, since either can change during the wait.
// `m_waitedMs` adds up the planned waits, not measured time: 5000 / 200 allows 25 waits, and the
// 26th look without a configuration ends the job with 2820.
void JobSendPoppedEvents::waitForEventConfig()
{
    if (!allowsService(FeatureSwitchId::Event, LogCategory::Event) || !checkConnected())
        return;
    if (hasEventsConfig(m_facade))
    {
        setStep(&JobSendPoppedEvents::sendRequest, String("JobSendPoppedEvents::sendRequest"));
        return;
    }
    if (m_waitedMs < kConfigWaitMs)
    {
        m_waitedMs += kConfigWaitStepMs;
        waitThen(&JobSendPoppedEvents::waitForEventConfig, "JobSendPoppedEvents::waitForEventConfig",
                 kConfigWaitStepMs);
        return;
    }
    AVU_LOG(Error, Event, kNoConfiguration);
    completeJob(ErrorDetails(2820, String(kNoConfiguration), String(__FILE__), __LINE__));
}

void JobSendPoppedEvents::sendRequest()
{
    if (!checkConnected())
        return;
    EventManager* manager = m_facade.getEventManager();
    if (!manager)
    {
        completeJob(goingAway());
        return;
    }
    // Filtering comes before the test for an empty list: a record that loses all its events here
    // ends as a success without a request.
    filterEventsByTags(*manager, m_popped.events);
    if (m_popped.events.empty())
    {
        AVU_LOG(Info, Event, "List of popped events is empty. Current send operation is skipped");
        completeJob(success());
        return;
    }
    // Held to the end of the step, so that the body, address and headers come from one session
    // even if the player logs out meanwhile.
    const SmartPointer<const SessionInfo> session = currentSession();
    if (!session)
    {
        checkConnected();
        return;
    }
    // Popped in this run before the first login: they belong to the session that exists now.
    if (m_popped.gameSessionId == manager->getStartTimeText())
    {
        // The timestamps, the online flag and both ids change together, since the body is built
        // from all four.
        rebaseEventTimestamps(m_popped.events);
        m_popped.areEventsOnline = true;
        m_popped.gameSessionId = manager->getGameSessionId();
        m_popped.playerSessionId = session->sessionId;
    }
    AVU_LOG(Debug, Event,
            "Sending " << m_popped.events.size() << " events "
                       << (m_popped.areEventsOnline ? " (Online)" : " (Offline)"));
    // A GUID goes out as it is. Any other text is appended to the current game session id after a
    // dot: with the current id `1111`, a stored `abc` becomes `1111.abc`.
    const String gameSessionId = Guid::isValidText(m_popped.gameSessionId, false)
                                     ? m_popped.gameSessionId
                                     : manager->getGameSessionId() + "." + m_popped.gameSessionId;
    const String body =
        buildEventsHttpBody(session.get(), gameSessionId, m_popped.playerSessionId, m_popped.events,
                            m_popped.areEventsOnline, String(), manager->getEventsConfig());
    const HttpPost request(URLInfo(buildEventsUrl(m_facade, session.get())),
                           buildRequestHeaders(m_facade, *session), body);
    ServiceJob<void>::sendRequest(request, LogCategory::Event, "JobSendPoppedEvents",
                                  &JobSendPoppedEvents::onHttpResponse, "JobSendPoppedEvents::onHttpResponse",
                                  AVU_NEW EventErrorHandler());
}

void JobSendPoppedEvents::onHttpResponse()
{
    AVU_ASSERT(m_httpResult.hasSucceeded(), "Unexpected AsyncResult state");
    AVU_LOG(Debug, Event, "Popped events were sent successfully: " << getEventListText(m_popped.events));
    completeJob(success());
}

void JobSendPoppedEvents::onAsyncFailure(const String&, const ErrorDetails&)
{
    AVU_LOG(Error, Event,
            "Send operation of popped events failed. Following events were not sent: "
                << getEventListText(m_popped.events));
}

void JobSendPoppedEvents::onRestError(const String& description, RestServerFault&)
{
    // The empty error loses nothing, because `onAsyncFailure` reads only the event list.
    onAsyncFailure(description, ErrorDetails());
}

bool JobSendPoppedEvents::onCancel()
{
    AVU_LOG(Warning, Event,
            "Canceling a send operation of popped events. Following events were not sent: "
                << getEventListText(m_popped.events));
    return true;
}

} // namespace avuservices
