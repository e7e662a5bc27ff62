#pragma once

// A raw UDP socket playing a peer that the peer manager it talks to does not know: it builds its
// own ping packets, sends them as any datagram and reads what comes back, for tests that reach a
// peer manager from outside its engine.
#include "nimbral/net/Socket.hpp"
#include "nimbral/transport/Packets.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbral::Testing
{
class PingStranger
{
public:
    // Bound to a port of its own on `address`; its packets carry the application id and the secure
    // key given.
    PingStranger(U64 applicationId, U64 secureKey, const char* address = "127.0.0.5")
        : socket(nullptr, Socket::UDP), mApplicationId(applicationId), mSecureKey(secureKey)
    {
        EXPECT_TRUE(socket.Open());
        EXPECT_TRUE(socket.Bind(IpAddress(address, 0)));
        const U8 guid = 0xEE;
        descriptor.address.Set(socket.GetIpAddress());
        descriptor.peerGuid.Set(&guid, 1);
    }
    // A ping packet from this peer: the header, then what `body` writes.
    template <class Body>
    std::vector<U8> Build(U8 type, U32 time, Body body)
    {
        sonvel::PacketBuffer buffer{};
        sonvel::PingPacket packet;
        packet.AttachBuffer(&buffer);
        packet.ResetHeader(type, mApplicationId);
        packet.ResetRoutable();
        packet.sourceDescriptor.AssignFrom(descriptor);
        packet.secureKey = mSecureKey;
        packet.time = time;
        packet.WritePingHeader();
        body(packet.stream);
        return std::vector<U8>(buffer.bytes, buffer.bytes + packet.GetByteCount());
    }
    // The next datagram as a ping packet, waiting for it up to `timeoutMs`; false when none came
    // or it is no ping packet.
    bool Receive(sonvel::PacketBuffer& buffer, sonvel::PingPacket& packet, S32 timeoutMs = 0)
    {
        bool readable = false;
        bool error = false;
        if (!socket.Select(&readable, nullptr, &error, timeoutMs) || !readable)
            return false;
        IpAddress from;
        const S32 size = socket.ReceiveFrom(from, buffer.bytes, sizeof(buffer.bytes));
        if (size <= 0)
            return false;
        packet.AttachBuffer(&buffer);
        packet.stream.SetWritePosition(8 * U32(size));
        return packet.Read(U32(size), mApplicationId);
    }

    Socket socket;
    sonvel::PeerDescriptor descriptor;

private:
    U64 mApplicationId;
    U64 mSecureKey;
};
} // namespace nimbral::Testing
