#pragma once

// A bad network made from a good one, for tests: a socket in front of the peer manager's main
// socket that drops, delays, reorders, duplicates and corrupts. It owns the datagrams it holds
// back, wraps a socket it does not own, and runs on the network thread.

#include "nimbral/base/Timer.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/net/Socket.hpp"

#include "vorn/containers/Vector.hpp"
#include "vorn/memory/TypedPool.hpp"
#include "vorn/system/Random.hpp"

namespace nimbral::sonvel
{
// A bad network made from a good one, for tests: a socket in front of the peer manager's main
// socket that drops, delays, reorders and duplicates what is sent through it, limits the upload
// bandwidth by dropping, and corrupts what is received. Everything else goes to the wrapped socket.
// Its random numbers come from the base library's shared generator (a private one while the library
// is not started), so that a test seeds one generator for the whole run.
class UDPEmulator_Network : public Socket, public Handler
{
public:
    static constexpr U32 MAX_BUFFERED_BYTES = 3000;
    static constexpr U32 PRESET_COUNT = 3;

    // The counters of the statistics report, in report order.
    struct Statistics
    {
        U32 droppedPackets = 0;
        U32 duplicatedPackets = 0;
        U32 sentPackets = 0;
        U32 receivedPackets = 0;
        U32 sentBytes = 0;
        U32 receivedBytes = 0;
    };

    UDPEmulator_Network(LogContext* log, const MillisecondClock& clock, U32 packetLimit) noexcept;
    // Returns every buffered datagram to the pool unsent.
    ~UDPEmulator_Network() override;

    bool Open(bool detachStatistics = false) noexcept override;
    bool Close() noexcept override;
    bool Bind(const IpAddress& address) noexcept override;
    bool Select(bool* readable, bool* writable, bool* exception, S32 timeoutMilliseconds) noexcept override;
    bool EnableBroadcast(bool enable) noexcept override;
    S32 SendTo(const IpAddress& destination, const void* data, S32 size) noexcept override;
    S32 ReceiveFrom(IpAddress& source, void* buffer, S32 size) noexcept override;
    // Delayed datagrams wait here, not in the system socket: reads go through Select.
    bool ReadsWithoutPoll() const noexcept override { return false; }
    void EnableLoopbackFilter(bool) noexcept override {}
    bool SetBlocking(bool blocking) noexcept override;
    const IpAddress& GetIpAddress() const noexcept override;
    S32 GetLastError() const noexcept override;
    bool IsPortAvailable(const IpAddress&) noexcept override { return false; }

    // The settings events (the "emulator" family); Enable is the peer manager's.
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;
    // Sends what the delay and reorder buffers hold that is due, and evaluates the bandwidth window.
    void Update() noexcept;
    void ResetStatistics() noexcept { mStatistics = Statistics(); }
    // Presets 0 to 2; any other index changes nothing.
    void ApplyPreset(S32 index) noexcept;

    void SetInnerSocket(Socket* socket) noexcept { mInnerSocket = socket; }
    Socket* GetInnerSocket() const noexcept { return mInnerSocket; }
    const Statistics& GetStatistics() const noexcept { return mStatistics; }
    U32 GetDelayedCount() const noexcept { return mDelayBuffer.Count(); }
    U32 GetReorderedCount() const noexcept { return mReorderBuffer.Count(); }
    U32 GetPacketLimit() const noexcept { return mPacketLimit; }
    F32 GetDropProbability() const noexcept { return mDropProbability; }
    F32 GetBandwidthDropProbability() const noexcept { return mBandwidthDropProbability; }

    // The settings, as the events and presets leave them.
    F32 GetDelayProbability() const noexcept { return mDelayProbability; }
    U32 GetDelayMin() const noexcept { return mDelayMin; }
    U32 GetDelayRange() const noexcept { return mDelayRange; }
    F32 GetDuplicateProbability() const noexcept { return mDuplicateProbability; }
    U32 GetDuplicateMinCount() const noexcept { return mDuplicateMinCount; }
    U32 GetDuplicateCountRange() const noexcept { return mDuplicateCountRange; }
    F32 GetReorderProbability() const noexcept { return mReorderProbability; }
    U32 GetReorderMinDelay() const noexcept { return mReorderMinDelay; }
    U32 GetReorderDelayRange() const noexcept { return mReorderDelayRange; }

private:
    struct EmulatorPacket
    {
        IpAddress destination;
        U8 payload[MAX_BUFFERED_BYTES];
        U32 size = 0;
        U32 releaseTime = 0;
    };
    using Buffer = Vorn::Vector<EmulatorPacket*>;
    struct Preset
    {
        F32 drop;
        F32 duplicate;
        U32 maximumCopies;
        U32 delayMin;
        U32 delayMax;
        F32 reorder;
        U32 reorderMin;
        U32 reorderMax;
    };

    F32 NextRandom() noexcept;
    U32 Now() const noexcept { return mClock.GetElapsedMilliseconds(); }
    S32 ReorderPacket(const IpAddress& destination, const void* data, S32 size) noexcept;
    S32 DelayPacket(const IpAddress& destination, const void* data, S32 size) noexcept;
    bool AppendPacketToBuffer(Buffer& buffer, U32 releaseTime, const IpAddress& destination, const void* data,
                              S32 size, bool dropOldest) noexcept;
    void FlushPacketBuffer(Buffer& buffer, U32 now, bool stopAtFirstNotDue) noexcept;
    void ForceFlushPacketBuffer(Buffer& buffer, bool dropOldest, bool send) noexcept;
    S32 DuplicatePacket(const IpAddress& destination, const void* data, S32 size) noexcept;
    S32 SendToSocket(Socket* socket, const IpAddress& destination, const void* data, S32 size) noexcept;
    bool WaitForSocket(Socket* socket, bool readable, bool writable) noexcept;
    void Discard(Buffer& buffer, U32 index) noexcept;
    template <class Build>
    void Log(S32 level, Build build) const noexcept;

    LogContext* mLog;
    const MillisecondClock& mClock;
    Vorn::Random mOwnRandom;
    Buffer mReorderBuffer;
    Buffer mDelayBuffer;
    Socket* mInnerSocket = nullptr;
    U32 mPacketLimit;
    F32 mDropProbability = 0;
    F32 mReorderProbability = 0;
    U32 mReorderMinDelay = 0;
    U32 mReorderDelayRange = 0;
    bool mReorderDropOldest = false;
    F32 mDelayProbability = 0;
    U32 mDelayMin = 0;
    U32 mDelayRange = 0;
    bool mDelayDropOldest = false;
    F32 mDuplicateProbability = 0;
    U32 mDuplicateMinCount = 0;
    U32 mDuplicateCountRange = 0;
    U32 mUploadBandwidth = 0;
    F32 mCorruptProbability = 0;
    Preset mPresets[PRESET_COUNT];
    Statistics mStatistics;
    U32 mWindowStartTime;
    U32 mWindowDroppedPackets = 0;
    U32 mWindowSentPackets = 0;
    U32 mWindowSentBytes = 0;
    U32 mWindowDroppedBytes = 0;
    F32 mBandwidthDropProbability = 0;
    Vorn::TypedPool<EmulatorPacket> mPool;
};
} // namespace nimbral::sonvel
