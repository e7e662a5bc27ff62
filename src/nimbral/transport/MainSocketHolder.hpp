#pragma once

// The switch that decides which socket the peer manager talks to: the real UDP main socket or the
// network emulator in front of it. It owns the emulator it makes, not the main socket; network
// thread only.

#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/transport/UDPEmulator_Network.hpp"

namespace nimbral::sonvel
{
// The switch that decides which socket the peer manager talks to: the real UDP main socket, or the
// network emulator in front of it when the start-up parameters ask for one.
class MainSocketHolder
{
public:
    MainSocketHolder() noexcept = default;
    ~MainSocketHolder() { CloseMainSocket(); }
    MainSocketHolder(const MainSocketHolder&) = delete;
    MainSocketHolder& operator=(const MainSocketHolder&) = delete;

    // Creates the socket (and the emulator, active), opens it, makes it non-blocking and binds it
    // to the bind address when one is set (else any address) at the configured port. OpenFailure,
    // SetBlockingFailure or BindFailure; nothing stays open after a failure.
    EResult OpenMainSocket(LogContext* log, const MillisecondClock& clock, bool socketCreationFlag,
                           const engine::SEngineParamStartUp& parameters) noexcept;
    void SetEmulatorActive(bool active) noexcept;
    void CloseMainSocket() noexcept;

    Socket* GetCurrentSocket() const noexcept { return mCurrentSocket; }
    Socket* GetRealSocket() const noexcept { return mRealSocket; }
    UDPEmulator_Network* GetEmulator() const noexcept { return mEmulator; }
    bool IsOpen() const noexcept { return (mFlags & 1) != 0; }
    bool IsEmulatorActive() const noexcept { return (mFlags & 2) != 0; }

private:
    Socket* mRealSocket = nullptr;
    Socket* mCurrentSocket = nullptr;
    UDPEmulator_Network* mEmulator = nullptr;
    U8 mFlags = 0;
};
} // namespace nimbral::sonvel
