/*
 * Cuts a stream of received bytes into websocket frames and joins them into messages, handling at
 * most one frame per process call. A frame is first checked by its header and waited for until
 * complete; then control frames are dealt with at once, while data frames collect in m_fragments
 * or m_payload until a final frame delivers the message to the handler. True from process means a
 * frame was consumed and another may be waiting; false means more bytes are needed or the
 * processor has closed. Protocol errors, exceeded limits and the server's own close frame all end
 * in close, after which process does nothing.
 */
#include "avuservices/websocket/webSocketReadProcessor.hpp"

#include "avuservices/http/websocketFrames.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/websocket/textValidation.hpp"

#include <string>

namespace avuservices
{
namespace
{

constexpr int32_t kNormal = 1000;
constexpr int32_t kProtocolError = 1002;
constexpr int32_t kInvalidPayload = 1007;
constexpr int32_t kPolicyViolation = 1008;
constexpr int32_t kMessageTooBig = 1009;

const char* const kTooBig = "Received a message above the size limit";

} // namespace

WebSocketReadProcessor::WebSocketReadProcessor(WebSocketReadHandler& handler,
                                               SmartPointer<WebSocketBuffer> receiveBuffer,
                                               size_t maxMessageSize)
    : m_handler(handler), m_receiveBuffer(std::move(receiveBuffer)), m_maxMessageSize(maxMessageSize)
{
    resetMessage();
}

// Allocates a new buffer instead of emptying the old one, because the handler was given the old
// one by smart pointer and may still hold it.
void WebSocketReadProcessor::resetMessage()
{
    m_payload = SmartPointer<WebSocketBuffer>(new WebSocketBuffer());
    m_header.reset();
}

// False covers both "not all here yet" and "refused"; in the second case close has already run and
// m_closed is set.
bool WebSocketReadProcessor::isFrameComplete()
{
    if (!m_receiveBuffer || m_receiveBuffer->getSize() < 2)
        return false;
    if (!m_header.readHeader(m_receiveBuffer))
        return false;
    const size_t available = m_receiveBuffer->getSize();
    // The subtractions below and in rejectFrame rely on this: with fewer bytes than the header
    // needs, the unsigned result would wrap to a huge number.
    if (available < m_header.getHeaderSize())
        return false;
    if (!validateHeader())
        return false;
    const uint64_t payload = m_header.getPayloadSize();
    // A frame above the limit is refused at its header instead of being waited for.
    if (payload > m_maxMessageSize)
    {
        close(kMessageTooBig, kTooBig);
        return false;
    }
    return available - m_header.getHeaderSize() >= payload;
}

// Bit 0x08 marks control opcodes, which must be unfragmented and carry at most 125 bytes. The
// order decides which reason is reported: an opcode above pong reaches the last test only if it
// passed those two, so 0x0B without the final flag is reported as fragmented control.
bool WebSocketReadProcessor::validateHeader()
{
    const uint8_t opcode = m_header.getOpcode();
    const char* reason = nullptr;
    if (m_header.isMasked())
        reason = "Received masked message";
    else if (m_header.hasFlags(HybiReserved))
        reason = "Received unexpected reserved bits";
    else if (opcode >= 3 && opcode <= 7)
        reason = "Received a undefined protocol frame";
    else if ((opcode & 0x08) && !m_header.hasFlags(HybiFin))
        reason = "Received unexpected fragmented control";
    else if ((opcode & 0x08) && m_header.getPayloadSize() > 125)
        reason = "Received unexpected control payload size";
    else if (opcode > HybiPong)
    {
        AVU_LOG(Error, Websocket,
                "avuservices::WebSocketReadProcessor::processControl Unmmanaged Control Frame: "
                    << static_cast<int>(opcode));
        reason = "Received unmmanaged Control frame.";
    }
    if (!reason)
        return true;
    rejectFrame(kProtocolError, reason);
    return false;
}

// Call only once the whole header has been received, as the size comparison subtracts its length.
void WebSocketReadProcessor::rejectFrame(int32_t code, const String& reason)
{
    // A frame whose payload is all there is consumed; one refused at its header is not waited
    // for: the connection closes anyway.
    if (m_receiveBuffer->getSize() - m_header.getHeaderSize() >= m_header.getPayloadSize())
    {
        WebSocketBuffer discarded;
        m_header.extractPayload(discarded);
    }
    close(code, reason);
}

bool WebSocketReadProcessor::extractInto(const SmartPointer<WebSocketBuffer>& target)
{
    const uint64_t payload = m_header.getPayloadSize();
    // Counts what earlier fragments brought, so the limit holds for the whole message and not just
    // for one frame. With a limit of 100 and 80 bytes gathered, a 30-byte frame passes
    // isFrameComplete but is refused here at 110.
    if (target->getSize() + payload > m_maxMessageSize || !m_header.extractPayload(*target))
    {
        close(kMessageTooBig, kTooBig);
        return false;
    }
    return true;
}

bool WebSocketReadProcessor::process()
{
    if (m_closed || !isFrameComplete())
        return false;
    AVU_LOG(Debug, Websocket,
            "avuservices::WebSocketReadProcessor::process Hybi received: " << m_header.toString());
    if (m_header.getOpcode() & 0x08)
        return processControl();
    return m_header.hasFlags(HybiFin) ? processFinalFrame() : processFragmentedPayload();
}

// Ping and pong leave m_fragments and m_payload alone, so they may arrive between the fragments of
// a message without disturbing it.
bool WebSocketReadProcessor::processControl()
{
    // The header checks left close, ping and pong.
    const uint8_t opcode = m_header.getOpcode();
    if (opcode == HybiClose)
    {
        processClose();
        // Reports the frame as consumed although the processor is now closed; the next process
        // call returns false because of m_closed.
        return true;
    }
    if (opcode == HybiPing)
    {
        AVU_LOG(Debug, Websocket,
                "avuservices::WebSocketReadProcessor::processPing Server has sent ping frame. Sending pong "
                "messaging.");
        SmartPointer<WebSocketBuffer> body(new WebSocketBuffer());
        // The payload is taken out before the header is reset, since extraction depends on what
        // the header describes.
        m_header.extractPayload(*body);
        m_header.reset();
        if (m_handler.onPing(body))
            return true;
        close(kPolicyViolation, "Received pings faster than they can be answered");
        return false;
    }
    WebSocketBuffer discarded;
    m_header.extractPayload(discarded);
    m_header.reset();
    AVU_LOG(Debug, Websocket, "avuservices::WebSocketReadProcessor::processPong Server has sent pong frame.");
    return true;
}

// A close frame without a body counts as a normal closure, code 1000. With a body, the code passed
// on is the server's own or, if the body is invalid, the error found in it.
void WebSocketReadProcessor::processClose()
{
    String reason = "NORMAL";
    int32_t code = kNormal;
    WebSocketBuffer body;
    m_header.extractPayload(body);
    if (body.getSize() != 0)
        code = parseWebsocketClosePayload(body, reason);
    resetMessage();
    AVU_LOG(Debug, Websocket,
            "avuservices::WebSocketReadProcessor::processClose Server sent a closing message: "
                << reason << ". Closing connection.");
    close(code, reason);
}

// A non-null m_fragments means a fragmented message is open. A first fragment must therefore have
// a real opcode and the following ones the continuation opcode; anything else is a protocol error.
bool WebSocketReadProcessor::processFragmentedPayload()
{
    AVU_LOG(Debug, Websocket,
            "avuservices::WebSocketReadProcessor::processsFragmentedPayload Received fragmented message from "
            "server. Skipping to next hybiHeader.");
    if (!m_fragments)
    {
        if (m_header.getOpcode() == HybiContinue)
        {
            rejectFrame(kProtocolError, "Received a fragmented message with continue frame");
            return false;
        }
        m_fragments = SmartPointer<WebSocketBuffer>(new WebSocketBuffer());
    }
    else if (m_header.getOpcode() != HybiContinue)
    {
        rejectFrame(kProtocolError, "Received a new frame when we where expecting a fragmented frame");
        return false;
    }
    if (!extractInto(m_fragments))
        return false;
    m_header.reset();
    return true;
}

bool WebSocketReadProcessor::processFinalFrame()
{
    if (m_header.getOpcode() == HybiContinue)
    {
        if (!m_fragments)
        {
            rejectFrame(kProtocolError, "Received a unexpected discontinued fragmented frame");
            return false;
        }
        // The last fragment is appended to those gathered: a text frame "Hel" without the final
        // flag, then a final continuation "lo", gives "Hello". Clearing m_fragments marks the
        // message as no longer open, which the check further down depends on.
        m_payload = m_fragments;
        m_fragments.reset();
    }
    if (!extractInto(m_payload))
        return false;
    // Still set only when a complete new message arrived in the middle of a fragmented one. The
    // frame's payload has already been extracted, so this closes directly instead of through
    // rejectFrame.
    if (m_fragments)
    {
        close(kProtocolError, "Received a new frame when we where expecting a fragmented frame");
        return false;
    }
    // Checked on the joined message, because a character may be split between fragments: E2 82 in
    // one and AC in the next are valid only together.
    if (m_payload->getType() == WebSocketText && !isValidUtf8(m_payload->getData(), m_payload->getSize()))
    {
        close(kInvalidPayload, "Received text frame, but it failed the UTF8 validation");
        return false;
    }
    if (!m_handler.onMessage(m_payload))
    {
        close(kMessageTooBig, "Received more messages than the unread limit holds");
        return false;
    }
    resetMessage();
    return true;
}

void WebSocketReadProcessor::close(int32_t code, const String& reason)
{
    AVU_ASSERT(!m_closed, "WebSocketReadProcessor can be closed only one time");
    // Set before the handler is told, so that a process call made from within onClose returns at
    // once.
    m_closed = true;
    m_handler.onClose(code, reason);
}

// Returns the code to close with and always replaces `reason`. The codes let through are 1000 to
// 1003, 1007 to 1011 and 3000 to 4999.
int32_t parseWebsocketClosePayload(const WebSocketBuffer& body, String& reason)
{
    if (body.getSize() < 2)
    {
        reason =
            "Invalid close payload received from server. Should be at least 2 bytes when payload is present.";
        return kProtocolError;
    }
    const uint8_t* bytes = body.getData();
    // The code is sent high byte first: 03 E8 is 3 * 256 + 232 = 1000.
    const int32_t code = (bytes[0] << 8) | bytes[1];
    if (code >= 1016 && code <= 2999)
    {
        reason = "Invalid close payload code. Shouldn't be in the reserved protocol range.";
        return kProtocolError;
    }
    if (code < 1000 || code >= 5000)
    {
        reason = "Invalid close payload code. The code is not in the valid range.";
        return kProtocolError;
    }
    if (code == 1004 || code == 1005 || code == 1006 || (code >= 1012 && code <= 1015))
    {
        StringStream text;
        text << "Close handshake with protocol error : " << getWebsocketCloseStatusName(code);
        reason = text.getString();
        return kProtocolError;
    }
    // A body of exactly two bytes has an empty reason, which is valid UTF-8. Otherwise the text
    // follows the code, as in "1000 bye".
    if (!isValidUtf8(bytes + 2, body.getSize() - 2))
    {
        reason = "Invalid close payload received from server. Close reason should be valid UTF8 encoding.";
        return kInvalidPayload;
    }
    std::string text = std::to_string(code) + " ";
    text.append(reinterpret_cast<const char*>(bytes + 2), body.getSize() - 2);
    reason = String(text.c_str());
    return code;
}

} // namespace avuservices
