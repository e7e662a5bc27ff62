#pragma once

// Sends one frame on an open websocket: a data message for the caller, or a control frame (close,
// ping, pong) for the library. The stream's output belongs to one write job at a time, so that
// frames never interleave; a job that finds it taken waits its turn.

#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/websocket/hybiHeader.hpp"
#include "avuservices/websocket/webSocketBuffer.hpp"
#include "avuservices/websocket/webSocketStream.hpp"

#include <cstdint>

namespace avuservices
{

class JobWebSocketWriteStream final : public JobSequenceBase
{
public:
    // Milliseconds between two tries of a write that could not finish.
    static constexpr uint64_t kRetryDelayMs = 10;

    // A data message; its type gives the opcode.
    JobWebSocketWriteStream(const SmartPointer<WebSocketStream>& stream,
                            const SmartPointer<WebSocketBuffer>& message, const AsyncResult<void>& result);
    // A control frame carrying `payload` (none: an empty body).
    JobWebSocketWriteStream(uint8_t opcode, const SmartPointer<WebSocketStream>& stream,
                            const SmartPointer<WebSocketBuffer>& payload, const AsyncResult<void>& result);
    ~JobWebSocketWriteStream() override;

    // The job answers a ping with a pong slot of the stream taken: it gives the slot back when
    // it ends, however it ends.
    void holdPongSlot() { m_holdsPongSlot = true; }

protected:
    // A write given up half-way leaves the peer a torn frame: the connection is over.
    bool onCancel() override;

private:
    void begin(bool built);
    void yieldWrite();
    void write();
    void reportOutcome();
    void fail();
    void waitFor(void (JobWebSocketWriteStream::*step)(), const char* description);

    SmartPointer<WebSocketStream> m_stream;
    HYBIHeader m_frame;
    bool m_ownsOutput = false;
    bool m_holdsPongSlot = false;
};

} // namespace avuservices
