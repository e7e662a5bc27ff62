#include "avuservices/websocket/hybiHeader.hpp"

#include "avuservices/http/websocketFrames.hpp"
#include "avuservices/log/logMacros.hpp"

#include <openssl/rand.h>

#include <cstring>

namespace avuservices
{

void HYBIHeader::reset()
{
    m_buffer.reset();
    m_headerSize = 0;
}

bool HYBIHeader::readHeader(const SmartPointer<WebSocketBuffer>& received)
{
    if (!received || received->getSize() < 2)
        return false;
    if (m_headerSize == 0)
    {
        m_buffer = received;
        computeHeaderSize();
    }
    return true;
}

void HYBIHeader::computeHeaderSize()
{
    uint32_t size = 2;
    const uint8_t length = bytes()[1] & HybiLengthMask;
    if (length == 127)
        size += 8;
    else if (length == 126)
        size += 2;
    if (isMasked())
        size += 4;
    AVU_VERIFY(size <= 14);
    m_headerSize = size;
}

uint64_t HYBIHeader::getPayloadSize() const
{
    const uint8_t* b = bytes();
    const uint8_t length = b[1] & HybiLengthMask;
    if (length < 126)
        return length;
    const int count = length == 126 ? 2 : 8;
    if (m_buffer->getSize() < static_cast<size_t>(2 + count))
        return 0;
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | b[2 + i];
    return value;
}

uint8_t HYBIHeader::getOpcode() const
{
    return bytes()[0] & HybiOpcodeMask;
}

bool HYBIHeader::hasFlags(uint8_t bits) const
{
    return (bytes()[0] & bits) != 0;
}

bool HYBIHeader::isMasked() const
{
    return (bytes()[1] & HybiMask) != 0;
}

bool HYBIHeader::extractPayload(WebSocketBuffer& target)
{
    const uint64_t payload = getPayloadSize();
    const uint8_t opcode = getOpcode();
    if (opcode != HybiContinue)
        target.setType(opcode);
    const bool appended = target.append(bytes() + m_headerSize, static_cast<size_t>(payload));
    m_buffer->trimFront(m_headerSize + static_cast<size_t>(payload));
    m_headerSize = 0;
    return appended;
}

void HYBIHeader::setHeaderSize(bool masked, uint64_t payloadSize)
{
    if (payloadSize > kMaxPayload)
    {
        AVU_LOG(Error, Websocket,
                "avuservices::HYBIHeader::setHeaderSize Payload size should not exceed " << kMaxPayload
                                                                                         << " bytes.");
        m_headerSize = 0;
        return;
    }
    uint32_t size = payloadSize < 126 ? 2 : (payloadSize < 65536 ? 4 : 10);
    if (masked)
        size += 4;
    AVU_VERIFY(size <= 14);
    m_headerSize = size;
}

void HYBIHeader::setPayloadSize(uint64_t payloadSize)
{
    uint8_t* b = m_buffer->getData();
    if (payloadSize < 126)
        b[1] |= static_cast<uint8_t>(payloadSize);
    else if (payloadSize < 65536)
    {
        b[1] |= 126;
        b[2] = static_cast<uint8_t>(payloadSize >> 8);
        b[3] = static_cast<uint8_t>(payloadSize);
    }
    else if (payloadSize <= kMaxPayload)
    {
        b[1] |= 127;
        for (int i = 0; i < 8; ++i)
            b[2 + i] = static_cast<uint8_t>(payloadSize >> (56 - 8 * i));
    }
    else
        AVU_LOG(Debug, Websocket,
                "avuservices::HYBIHeader::setPayloadSize Called with value that was too large (>2^63)");
}

void HYBIHeader::setReserved(uint8_t bits)
{
    if (bits != 0)
        AVU_LOG(Warning, Websocket,
                "avuservices::HYBIHeader::setReserved Using specific reserved flag. If not understood by "
                "peers, it closes the websocket connection.");
    uint8_t* b = m_buffer->getData();
    b[0] = static_cast<uint8_t>((b[0] & 0x8F) | (bits & HybiReserved));
}

void HYBIHeader::setFin()
{
    m_buffer->getData()[0] |= HybiFin;
}

bool HYBIHeader::build(const WebSocketBuffer* payload, bool masked, uint32_t maskKey, bool moreFragments)
{
    reset();
    const size_t size = payload ? payload->getSize() : 0;
    setHeaderSize(masked, size);
    if (m_headerSize == 0)
        return false;
    SmartPointer<WebSocketBuffer> frame(new WebSocketBuffer());
    if (!frame || !frame->resize(m_headerSize))
        return false;
    m_buffer = frame;
    uint8_t* b = frame->getData();
    if (payload)
    {
        b[0] = static_cast<uint8_t>(payload->getType() & HybiOpcodeMask);
        setPayloadSize(size);
    }
    else
        b[0] = HybiClose;
    if (!moreFragments)
        setFin();
    if (masked)
    {
        b[1] |= HybiMask;
        std::memcpy(b + m_headerSize - 4, &maskKey, 4);
    }
    if (payload && !frame->append(payload->getData(), size))
        return false;
    if (masked)
        maskWebsocketPayload(frame->getData() + m_headerSize, size, maskKey);
    return true;
}

bool HYBIHeader::buildControl(uint8_t opcode, const WebSocketBuffer* payload, bool masked, uint32_t maskKey)
{
    if (!build(payload, masked, maskKey, false))
        return false;
    uint8_t* b = m_buffer->getData();
    b[0] = static_cast<uint8_t>((b[0] & ~HybiOpcodeMask) | (opcode & HybiOpcodeMask));
    return true;
}

String HYBIHeader::toString() const
{
    StringStream out;
    out << "HEADER-LEN=" << m_headerSize << ", OPCODE=" << static_cast<int>(getOpcode())
        << ", FIN=" << (hasFlags(HybiFin) ? "true" : "false")
        << ", RSV=" << (hasFlags(HybiReserved) ? "true" : "false") << ", PAYLOAD-LEN=" << getPayloadSize()
        << ", MASK=" << (isMasked() ? "true" : "false") << ", ";
    return out.getString();
}

uint32_t newWebsocketMaskKey()
{
    uint32_t key = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&key), sizeof key) != 1)
        AVU_LOG(Error, Websocket, "avuservices::newWebsocketMaskKey No random bytes for the masking key.");
    return key;
}

uint32_t rotateMaskKey(uint32_t key, uint32_t offset)
{
    const uint32_t bits = (8 * offset) % 32;
    return bits == 0 ? key : (key >> bits) | (key << (32 - bits));
}

} // namespace avuservices
