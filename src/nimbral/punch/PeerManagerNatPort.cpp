#include "nimbral/punch/PeerManagerNatPort.hpp"

#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::punch
{
bool PeerManagerNatPort::IsReadyToSend() const noexcept
{
    const Actor::InitState state = mPeers.GetInitState();
    return state == Actor::STARTING || state == Actor::STARTED;
}

EResult PeerManagerNatPort::SendNatDatagram(const IpAddress& destination, const U8* bytes, U32 count) noexcept
{
    return mPeers.SendNatDatagram(destination, bytes, count);
}

EResult PeerManagerNatPort::SetNatPacketHandler(sonvel::PeerPacketHandler* handler) noexcept
{
    return handler ? mPeers.AddPacketHandler(sonvel::EPacketType_Nat, handler)
                   : mPeers.RemovePacketHandler(sonvel::EPacketType_Nat);
}

void PeerManagerNatPort::ReleasePacket(sonvel::BasePacket* packet) noexcept
{
    mPeers.ReleasePacket(packet);
}

const char* PeerManagerNatPort::GetBindAddress() const noexcept
{
    const auto& parameters = mPeers.GetParameters();
    return parameters.useBindAddress ? parameters.bindAddress : "";
}
} // namespace nimbral::punch
