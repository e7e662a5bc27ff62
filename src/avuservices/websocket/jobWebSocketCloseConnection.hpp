#pragma once

// The client side of the closing handshake: sends a close frame through a write job of its own,
// then waits for the peer's close, which the reader reports by marking the connection
// disconnected. A peer that never answers is let go after 30 seconds: the close still succeeds.

#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/websocket/webSocketStream.hpp"

#include <cstdint>

namespace avuservices
{

// The close frame could not be sent.
constexpr int32_t kWebSocketCloseError = 3072;

class JobWebSocketCloseConnection final : public JobSequenceBase
{
public:
    // How long the peer has to answer the close frame, in nanoseconds.
    static constexpr uint64_t kClosureWaitNs = 30ull * 1000ull * 1000ull * 1000ull;
    // Milliseconds between two looks at the connection while waiting.
    static constexpr uint64_t kPollDelayMs = 10;

    // Sends `closeCode` (with its name) unless this side already started closing the stream;
    // then it only waits for the peer.
    JobWebSocketCloseConnection(const SmartPointer<WebSocketStream>& stream, const AsyncResult<void>& result,
                                int32_t closeCode = 1000);

private:
    void startClosingHandshake();
    void reportOutcome();
    void waitForClosure();

    SmartPointer<WebSocketStream> m_stream;
    int32_t m_closeCode;
    AsyncResult<void> m_writeResult;
    uint64_t m_sendTime;
};

} // namespace avuservices
