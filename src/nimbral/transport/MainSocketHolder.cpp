/*
 * Opens, binds and tears down the main UDP socket, and puts the emulator in front of it or takes
 * it out again. Traffic goes through the current socket, which is either the real one or the
 * emulator wrapping it, while two flag bits record "open" and "emulator active". Opening first
 * closes whatever was held before, and a failed bind sequence ends in the same close, which leaves
 * all pointers null and the flags zero.
 */
#include "nimbral/transport/MainSocketHolder.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral::sonvel
{
EResult MainSocketHolder::OpenMainSocket(LogContext* log, const MillisecondClock& clock,
                                         bool socketCreationFlag,
                                         const engine::SEngineParamStartUp& parameters) noexcept
{
    CloseMainSocket();
    mRealSocket = Socket::CreateSocket(log, Socket::UDP, socketCreationFlag ? 2 : 0, nullptr);
    if (!mRealSocket)
        return EResult::OpenFailure;
    mCurrentSocket = mRealSocket;
    // Engines sharing one host in the LAN module's loopback mode: the one on 127.0.0.1, where the
    // searches go, is a peer like the others (also for a machine whose searches go there too).
    if (parameters.lanLoopback || parameters.lanSearchesThisMachineToo)
        mRealSocket->EnableLoopbackFilter(false);
    if (parameters.emulatorEnabled)
    {
        mEmulator = NewObject<UDPEmulator_Network>(log, clock, parameters.emulatorPacketLimit);
        // The flags are still zero here, so the switch takes effect and the calls below that open,
        // unblock and bind go through the emulator.
        SetEmulatorActive(true);
    }
    EResult result = EResult::Ok;
    IpAddress address;
    if (parameters.useBindAddress)
    {
        // One byte longer than the parameter and zero-filled, so an address that uses its full
        // size still ends in a terminator.
        char text[engine::SEngineParamStartUp::BIND_ADDRESS_SIZE + 1] = {};
        for (U32 i = 0; i < engine::SEngineParamStartUp::BIND_ADDRESS_SIZE; ++i)
            text[i] = parameters.bindAddress[i];
        address = IpAddress(text, parameters.localPort);
    }
    else
        address.SetPort(parameters.localPort);
    if (!mCurrentSocket->Open(false))
        result = EResult::OpenFailure;
    else if (!mCurrentSocket->SetBlocking(false))
        result = EResult::SetBlockingFailure;
    else if (!mCurrentSocket->Bind(address))
        result = EResult::BindFailure;
    if (result.HasFailed())
    {
        CloseMainSocket();
        return result;
    }
    // Runs of datagrams from one peer come in one read where the system can (each still read alone).
    mRealSocket->EnableReceiveOffload();
    WriteLogLine(log, LogChannel(LOG_SOCKET), LOG_TRACE,
                 [&](Vorn::String& line)
                 { line << "Main socket bind OK (" << mCurrentSocket->GetIpAddress().ToString() << ")"; });
    // Set last, so IsOpen() stays false until the bind has succeeded.
    mFlags |= 1;
    return EResult::Ok;
}

// Without an emulator a request to activate is dropped and the current socket stays as it is.
void MainSocketHolder::SetEmulatorActive(bool active) noexcept
{
    if (active == IsEmulatorActive())
        return;
    if (!mEmulator)
    {
        mFlags &= U8(~2);
        return;
    }
    if (active)
    {
        // The emulator must receive the current socket before it takes that place itself, or it
        // would end up wrapping itself.
        mEmulator->SetInnerSocket(mCurrentSocket);
        mCurrentSocket = mEmulator;
        mFlags |= 2;
    }
    else
    {
        // Taken back before the inner pointer is cleared; in the other order the current socket
        // would become null.
        mCurrentSocket = mEmulator->GetInnerSocket();
        mEmulator->SetInnerSocket(nullptr);
        mFlags &= U8(~2);
    }
}

void MainSocketHolder::CloseMainSocket() noexcept
{
    if (mCurrentSocket)
        mCurrentSocket->Close();
    // The emulator goes before the real socket, since it may still hold a pointer to it.
    DeleteObject(mEmulator);
    mEmulator = nullptr;
    if (mRealSocket)
        Socket::DestroySocket(mRealSocket);
    mRealSocket = nullptr;
    mCurrentSocket = nullptr;
    mFlags = 0;
}
} // namespace nimbral::sonvel
