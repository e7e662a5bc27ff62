#pragma once

// The header of one websocket frame (RFC 6455 base framing): laid out in front of every outgoing
// payload, and read from the front of the receive buffer.

#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/websocket/webSocketBuffer.hpp"

#include <cstdint>

namespace avuservices
{

enum HybiFlags : uint8_t
{
    HybiFin = 0x80,
    HybiReserved = 0x70,
    HybiOpcodeMask = 0x0F,
    HybiMask = 0x80,
    HybiLengthMask = 0x7F,
};

enum HybiOpcode : uint8_t
{
    HybiContinue = 0,
    HybiClose = 8,
    HybiPing = 9,
    HybiPong = 10,
};

class HYBIHeader
{
public:
    // The largest payload a frame can announce (the 64-bit length keeps its top bit clear).
    static constexpr uint64_t kMaxPayload = 0x7FFFFFFFFFFFFFFFull;

    void reset();
    const SmartPointer<WebSocketBuffer>& getBuffer() const { return m_buffer; }
    uint32_t getHeaderSize() const { return m_headerSize; }

    // Reading: takes the received bytes and learns the header size from the first two. False with
    // fewer than two bytes; once the size is known the buffer is not taken again.
    bool readHeader(const SmartPointer<WebSocketBuffer>& received);
    void computeHeaderSize();
    uint64_t getPayloadSize() const;
    uint8_t getOpcode() const;
    bool hasFlags(uint8_t bits) const;
    bool isMasked() const;
    // Moves the parsed frame's payload to the end of `target` (its type taken from a data opcode)
    // and drops the frame from the receive buffer. False when `target` cannot grow that far.
    bool extractPayload(WebSocketBuffer& target);

    // Writing. The size is 0 (and an Error logged) for a payload above kMaxPayload.
    void setHeaderSize(bool masked, uint64_t payloadSize);
    void setPayloadSize(uint64_t payloadSize);
    void setReserved(uint8_t bits);
    void setFin();
    // One whole frame: header, then a copy of `payload` (masked with `maskKey` when `masked`).
    // Its opcode is the payload's type; without a payload it is an empty close frame.
    bool build(const WebSocketBuffer* payload, bool masked, uint32_t maskKey, bool moreFragments);
    bool buildControl(uint8_t opcode, const WebSocketBuffer* payload, bool masked, uint32_t maskKey);

    // "HEADER-LEN=2, OPCODE=1, FIN=true, RSV=false, PAYLOAD-LEN=3, MASK=false, "
    String toString() const;

private:
    const uint8_t* bytes() const { return m_buffer->getData(); }

    SmartPointer<WebSocketBuffer> m_buffer;
    uint32_t m_headerSize = 0;
};

// A masking key nobody can predict (OpenSSL's generator).
uint32_t newWebsocketMaskKey();
// The key as it applies to bytes that start `offset` bytes into a payload.
uint32_t rotateMaskKey(uint32_t key, uint32_t offset);

} // namespace avuservices
