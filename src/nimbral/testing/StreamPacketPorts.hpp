#pragma once

// Stream packet ports for tests of the stream packer without sockets: packets come from the test's
// own buffers with a peer header already written, sent packets are kept (with their slots) until the
// test settles them, and a port can be told to refuse packets.
#include "nimbral/packer/StreamPacketPort.hpp"
#include "nimbral/transport/Packets.hpp"

#include <map>
#include <string>
#include <vector>

namespace nimbral::Testing
{
class FakeStreamPort : public sonvel::StreamPacketPort
{
public:
    struct Sent
    {
        sonvel::PeerPacket* packet;
        sonvel::TransmissionResultListener* slot;
        S32 sessionRefId;
    };

    ~FakeStreamPort() override
    {
        for (Sent& sent : sent)
            Free(sent.packet);
    }

    bool CheckSocket() noexcept override { return socketUsable; }
    U16 GetConnectionId(const sonvel::PeerDescriptor& peer, U64) const noexcept override
    {
        for (const auto& [id, descriptor] : connections)
            if (descriptor->IsSamePeer(peer))
                return id;
        return 0xFFFF;
    }
    bool GetPacket(U16 connectionId, S32, sonvel::PeerPacket*& packet) noexcept override
    {
        packet = nullptr;
        if (refusePackets || !connections.count(connectionId))
            return false;
        packet = MakePacket(capacityBits);
        packet->packetId = nextPacketId++;
        ++handedOut;
        return true;
    }
    EResult SendPacket(sonvel::PeerPacket* packet, sonvel::TransmissionResultListener* slot,
                       S32 sessionRefId) noexcept override
    {
        sent.push_back({packet, slot, sessionRefId});
        return sendAnswer;
    }
    void ReleasePacket(sonvel::PeerPacket*& packet) noexcept override
    {
        ++released;
        Free(packet);
        packet = nullptr;
    }
    void ReleaseTransmissionSlot(sonvel::TransmissionResultListener* slot) noexcept override
    {
        ++slotsReleased;
        for (Sent& entry : sent)
            if (entry.slot == slot)
                entry.slot = nullptr;
    }
    EResult SetStreamHandler(sonvel::PeerPacketHandler* handler) noexcept override
    {
        streamHandler = handler;
        return EResult::Ok;
    }

    // A packet of type 6 whose peer header is written; the content starts after it.
    static sonvel::PeerPacket* MakePacket(U32 capacityBits)
    {
        auto* packet = new sonvel::PeerPacket;
        packet->AttachBuffer(new sonvel::PacketBuffer{});
        packet->ResetHeader(sonvel::EPacketType_Stream, 0);
        packet->ResetPeer();
        packet->sendSizeLimit = capacityBits;
        packet->RewriteHeader();
        return packet;
    }
    static void Free(sonvel::PeerPacket* packet)
    {
        if (!packet)
            return;
        delete packet->buffer;
        packet->AttachBuffer(nullptr);
        delete packet;
    }

    // The sent packet's content bits after the peer header, as '0' and '1'.
    static std::string ContentBits(const sonvel::PeerPacket& packet)
    {
        std::string bits;
        const U8* data = packet.stream.GetData();
        for (U32 i = packet.GetContentStart(); i < packet.stream.GetWritePosition(); ++i)
            bits += (data[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
        return bits;
    }

    // Reports the fate of the index-th sent packet to its slot.
    void Settle(size_t index, bool lost)
    {
        if (index < sent.size() && sent[index].slot)
            sent[index].slot->OnTransmissionResult(lost ? 1 : 0, sent[index].packet->packetId);
    }

    std::map<U16, const sonvel::PeerDescriptor*> connections;
    std::vector<Sent> sent;
    U32 capacityBits = 8 * 1464;
    U32 nextPacketId = 100;
    bool socketUsable = true;
    bool refusePackets = false;
    EResult sendAnswer = EResult::Ok;
    sonvel::PeerPacketHandler* streamHandler = nullptr;
    int handedOut = 0;
    int released = 0;
    int slotsReleased = 0;
};
} // namespace nimbral::Testing
