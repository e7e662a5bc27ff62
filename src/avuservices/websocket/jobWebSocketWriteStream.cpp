/*
 * Sends one websocket frame as a chain of job steps. Both constructors build the frame up front
 * and hand the outcome to `begin`, which picks the first step: `write` when the stream's output is
 * free, `yieldWrite` when another job holds it, `fail` when there is nothing to send.
 * `m_ownsOutput` records whether this job holds the output, so that each way out gives it back
 * once and only if it was taken.
 */
#include "avuservices/websocket/jobWebSocketWriteStream.hpp"

#include "avuservices/http/websocketFrames.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

JobWebSocketWriteStream::JobWebSocketWriteStream(const SmartPointer<WebSocketStream>& stream,
                                                 const SmartPointer<WebSocketBuffer>& message,
                                                 const AsyncResult<void>& result)
    : JobSequenceBase(result), m_stream(stream)
{
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketWriteStream::JobWebSocketWriteStream Writing Message.");
    // A null message skips the build and goes on as false, so it ends in `fail` like a frame that
    // could not be built.
    begin(message && m_frame.build(message.get(), true, newWebsocketMaskKey(), false));
}

JobWebSocketWriteStream::JobWebSocketWriteStream(uint8_t opcode, const SmartPointer<WebSocketStream>& stream,
                                                 const SmartPointer<WebSocketBuffer>& payload,
                                                 const AsyncResult<void>& result)
    : JobSequenceBase(result), m_stream(stream)
{
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketWriteStream::JobWebSocketWriteStream Writing Control Message: "
                << getHybiOpcodeName(opcode));
    begin(m_frame.buildControl(opcode, payload.get(), true, newWebsocketMaskKey()));
}

JobWebSocketWriteStream::~JobWebSocketWriteStream()
{
    // Success, failure and cancelling all pass through the destructor, so the slot is returned in
    // this one place.
    if (m_holdsPongSlot && m_stream)
        m_stream->releasePongSlot();
}

void JobWebSocketWriteStream::waitFor(void (JobWebSocketWriteStream::*step)(), const char* description)
{
    setStep(step, String(description));
    setWaitDelay(kRetryDelayMs);
    setState(JobState::Waiting);
}

void JobWebSocketWriteStream::begin(bool built)
{
    if (!built || !m_stream)
    {
        // Nothing to send (a payload past the frame limit): fails on its first run.
        setState(JobState::Waiting);
        setWaitDelay(0);
        setStep(&JobWebSocketWriteStream::fail, String("JobWebSocketWriteStream::write"));
        return;
    }
    // The flag is set only after `takeOutput` succeeded on a non-null stream; `fail` relies on
    // this when it uses `m_stream` unchecked.
    if (m_stream->takeOutput())
    {
        m_ownsOutput = true;
        setStep(&JobWebSocketWriteStream::write, String("JobWebSocketWriteStream::write"));
        return;
    }
    waitFor(&JobWebSocketWriteStream::yieldWrite, "JobWebSocketWriteStream::yieldWrite");
}

void JobWebSocketWriteStream::yieldWrite()
{
    AVU_ASSERT(m_stream, "Unexpected state.");
    if (m_stream && m_stream->takeOutput())
    {
        m_ownsOutput = true;
        setStep(&JobWebSocketWriteStream::write, String("JobWebSocketWriteStream::write"));
        return;
    }
    waitFor(&JobWebSocketWriteStream::yieldWrite, "JobWebSocketWriteStream::yieldWrite");
}

void JobWebSocketWriteStream::write()
{
    // While the write is pending the job keeps both the frame and the output, so no other write
    // job can put its bytes between two tries.
    const int32_t status = m_stream->writeStream(*m_frame.getBuffer());
    if (status == kWebSocketStreamPending)
    {
        waitFor(&JobWebSocketWriteStream::write, "JobWebSocketWriteStream::write");
        return;
    }
    if (status != kWebSocketStreamDone)
    {
        fail();
        return;
    }
    m_frame.reset();
    setStep(&JobWebSocketWriteStream::reportOutcome, String("JobWebSocketWriteStream::reportOutcome"));
}

void JobWebSocketWriteStream::fail()
{
    m_frame.reset();
    if (m_ownsOutput)
    {
        // Cleared before the release, so that a later `onCancel` cannot release an output that
        // another job has taken by then.
        m_ownsOutput = false;
        m_stream->releaseOutput();
    }
    const char* message = "Cannot write to websocket stream. Active the error logs for details.";
    AVU_LOG(Error, Websocket, message);
    completeJob(ErrorDetails(kWebSocketWriteError, String(message), String(__FILE__), __LINE__));
}

void JobWebSocketWriteStream::reportOutcome()
{
    AVU_LOG(Debug, Websocket,
            "avuservices::JobWebSocketWriteStream::reportOutcome Websocket message successfully sent.");
    // No check is needed here: this step follows only `write`, which runs only while the job holds
    // the output.
    m_ownsOutput = false;
    m_stream->releaseOutput();
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

bool JobWebSocketWriteStream::onCancel()
{
    if (m_stream)
    {
        if (m_ownsOutput)
        {
            m_ownsOutput = false;
            m_stream->releaseOutput();
        }
        m_stream->getConnection()->setConnected(false);
    }
    return true;
}

} // namespace avuservices
