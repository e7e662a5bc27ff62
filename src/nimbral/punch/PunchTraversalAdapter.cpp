#include "nimbral/punch/PunchTraversalAdapter.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/transport/Packets.hpp"

namespace nimbral::punch
{
PunchTraversalAdapter::~PunchTraversalAdapter()
{
    DropTemplate();
}

template <class Build>
void PunchTraversalAdapter::Trace(Build build) const noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_PEERMANAGER), LOG_INFO, build);
}

void PunchTraversalAdapter::Attach(NatPacketPort* port, CoreImpl* core, PunchClient* client,
                                   LogContext* log) noexcept
{
    mPort = port;
    mCore = core;
    mClient = client;
    mLog = log;
    if (!port)
        mLocalAddress = IpAddress();
}

const U8* PunchTraversalAdapter::GetHeader() const noexcept
{
    return mTemplate ? mTemplate->stream.GetData() : nullptr;
}

void PunchTraversalAdapter::DropTemplate() noexcept
{
    if (!mTemplate)
        return;
    sonvel::PacketBuffer* buffer = mTemplate->buffer;
    mTemplate->AttachBuffer(nullptr);
    DeleteObject(buffer);
    DeleteObject(mTemplate);
    mTemplate = nullptr;
    mHeaderBits = 0;
}

EResult PunchTraversalAdapter::OnStartup(U64 value, U16 port) noexcept
{
    if (mStarted)
        return EResult::Ok;
    if (!mPort || !mClient || !mCore)
        return EResult::Failed;
    mTemplate = NewObject<sonvel::NatPacket>();
    auto* buffer = mTemplate ? NewObject<sonvel::PacketBuffer>() : nullptr;
    if (!buffer)
    {
        DropTemplate();
        return EResult::Failed;
    }
    mTemplate->AttachBuffer(buffer);
    mTemplate->ResetHeader(sonvel::EPacketType_Nat, value);
    mTemplate->natVersion = NAT_PACKET_VERSION;
    mTemplate->stream.SetWritePosition(0);
    if (!mTemplate->WriteNatHeader())
    {
        DropTemplate();
        return EResult::Failed;
    }
    mHeaderBits = mTemplate->stream.GetWritePosition();
    // The look-up of the host's own address runs only without a configured one.
    const char* bind = mPort->GetBindAddress();
    if (bind && bind[0] != '\0')
        mLocalAddress.SetAddressText(bind, port);
    else
    {
        mLocalAddress.SetToLocalHost();
        mLocalAddress.SetPort(port);
    }
    EResult result = mCore->AddHandler(this, __FILE__, __LINE__);
    if (result.GetCode() >= 0)
        result = mClient->RegisterPacketHandler(GetRefId(), mLocalAddress, mTemplate->stream.GetData(),
                                                (mHeaderBits + 7) / 8, GetRefId(), REGISTER_REQUEST_ID);
    if (result.GetCode() >= 0)
        result = mPort->SetNatPacketHandler(this);
    if (result.HasFailed())
    {
        // Nothing stays set up after a refused start.
        if (GetRefId() != -1)
            mCore->RemoveHandler(this);
        DropTemplate();
        return result;
    }
    mStarted = true;
    return EResult::Ok;
}

EResult PunchTraversalAdapter::OnShutdown() noexcept
{
    if (!mStarted)
        return EResult::Ok;
    mPort->SetNatPacketHandler(nullptr);
    const S32 self = GetRefId();
    mClient->UnregisterPacketHandler(self, self, UNREGISTER_REQUEST_ID);
    if (mCore && self != -1)
        mCore->RemoveHandler(this);
    DropTemplate();
    mStarted = false;
    return EResult::Ok;
}

EResult PunchTraversalAdapter::OnEvent(Event& event) noexcept
{
    if (IsA<Traversal::SendRawPacketEvent>(event))
    {
        const auto& send = static_cast<const Traversal::SendRawPacketEvent&>(event);
        if (!mPort || !mPort->IsReadyToSend())
        {
            Trace([](Vorn::String& line)
                  {
                      line << "PunchTraversalAdapter::OnSendRawPacketEvent Packet dropped, PeerManager is not "
                              "ready to send packets.";
                  });
            return EResult::Ok;
        }
        Trace(
            [&](Vorn::String& line)
            {
                line << "PunchTraversalAdapter: SENT -" << U32(sonvel::EPacketType_Nat) << "-> Dst("
                     << send.destination.ToString() << ")";
            });
        return mPort->SendNatDatagram(send.destination, send.bytes.Data(), send.bytes.Count());
    }
    if (IsA<ResultEvent>(event))
    {
        const auto& result = static_cast<const ResultEvent&>(event);
        if (result.GetResult().HasFailed())
            return result.GetResult();
        if (result.GetResult().HasSucceeded())
        {
            if (result.GetCookie() == REGISTER_REQUEST_ID)
                mRegistered = true;
            else if (result.GetCookie() == UNREGISTER_REQUEST_ID)
                mRegistered = false;
        }
        return EResult::Ok;
    }
    return EResult::NotImplemented;
}

EResult PunchTraversalAdapter::OnPacket(sonvel::BasePacket* packet) noexcept
{
    if (packet && mRegistered && mClient && IsA<sonvel::NatPacket>(*packet))
    {
        auto* nat = static_cast<sonvel::NatPacket*>(packet);
        const Vorn::String source = nat->sourceAddress.ToString();
        if (nat->natVersion != NAT_PACKET_VERSION)
            Trace(
                [&](Vorn::String& line)
                {
                    line << "PunchTraversalAdapter: RECV <-" << U32(nat->type) << "- (Src: " << source
                         << ") invalid version, DROP.";
                });
        else
        {
            Trace([&](Vorn::String& line)
                  { line << "PunchTraversalAdapter: RECV <-" << U32(nat->type) << "- (Src: " << source << ")"; });
            const U32 headerBytes = (mHeaderBits + 7) / 8;
            const U32 totalBytes = (nat->stream.GetWritePosition() + 7) / 8;
            // A datagram no longer than its header carries nothing; the module refuses it.
            const U32 payload = totalBytes > headerBytes ? totalBytes - headerBytes : 0;
            mClient->ReceivePacket(nat->sourceAddress, nat->stream.GetData() + headerBytes, payload, GetRefId(), 0);
        }
    }
    if (packet && mPort)
        mPort->ReleasePacket(packet);
    return EResult::Ok;
}
} // namespace nimbral::punch
