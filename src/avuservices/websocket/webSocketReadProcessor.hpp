#pragma once

// Parses one open stream's received bytes frame by frame: whole messages go to the connection,
// pings are answered, the peer's close and every protocol violation close the connection. A
// frame's header is checked as soon as it is there: a violation it shows (1002) is answered
// before its size is compared with the limit (1009), and before its payload has arrived.

#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/websocket/hybiHeader.hpp"
#include "avuservices/websocket/webSocketBuffer.hpp"

#include <cstddef>
#include <cstdint>

namespace avuservices
{

// What the parser drives: the connection and the jobs that write to the stream.
class WebSocketReadHandler
{
public:
    virtual ~WebSocketReadHandler() = default;
    // One complete message; false when the connection cannot hold it (the parser then closes
    // with 1009).
    virtual bool onMessage(const SmartPointer<WebSocketBuffer>& message) = 0;
    // A ping: the pong carries `body` back; false when too many pongs are owed already (the parser
    // then closes with 1008).
    virtual bool onPing(const SmartPointer<WebSocketBuffer>& body) = 0;
    // The connection must close with `code` (sent as its name); `reason` is for the log.
    virtual void onClose(int32_t code, const String& reason) = 0;
};

class WebSocketReadProcessor
{
public:
    // Default limit of one frame's payload and of one whole message.
    static constexpr size_t kDefaultMaxMessageSize = 16u * 1024u * 1024u;
    // Default limit of pongs owed to the peer and not sent yet.
    static constexpr uint32_t kDefaultMaxPendingPongs = 32;

    WebSocketReadProcessor(WebSocketReadHandler& handler, SmartPointer<WebSocketBuffer> receiveBuffer,
                           size_t maxMessageSize = kDefaultMaxMessageSize);

    // Handles at most one frame; false when none was complete, or it closed the connection.
    bool process();
    // Closes once; a second close is reported by an assertion.
    void close(int32_t code, const String& reason);
    bool isClosed() const { return m_closed; }

private:
    bool isFrameComplete();
    // The checks the header alone decides; closes with 1002 and returns false on a violation.
    bool validateHeader();
    bool processControl();
    void processClose();
    bool processFragmentedPayload();
    bool processFinalFrame();
    // Drops the current frame's payload, then closes.
    void rejectFrame(int32_t code, const String& reason);
    bool extractInto(const SmartPointer<WebSocketBuffer>& target);
    void resetMessage();

    WebSocketReadHandler& m_handler;
    HYBIHeader m_header;
    SmartPointer<WebSocketBuffer> m_receiveBuffer;
    SmartPointer<WebSocketBuffer> m_payload;
    SmartPointer<WebSocketBuffer> m_fragments;
    size_t m_maxMessageSize;
    bool m_closed = false;
};

// The close code and reason for a received close frame's body.
int32_t parseWebsocketClosePayload(const WebSocketBuffer& body, String& reason);

} // namespace avuservices
