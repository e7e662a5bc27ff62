/*
 * Stands in front of a real UDP socket and makes outgoing packets suffer loss, reordering, delay,
 * duplication and a bandwidth cap, and garbles some incoming ones. SendTo decides a packet's fate
 * in a fixed order: drop, reorder, delay, and otherwise DuplicatePacket, which writes to the inner
 * socket through SendToSocket. Held packets wait in two buffers fed from one pool and leave when
 * Update runs or when another packet enters the same buffer, so Update has to be called regularly.
 * Update also turns the traffic of the last window into the drop rate for the next. Events and
 * presets replace the settings while it runs.
 */
#include "nimbral/transport/UDPEmulator_Network.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/system/CoreSystem.hpp"

#include <cstring>
#include <thread>

namespace nimbral::sonvel
{
namespace
{
// Keeps settings from outside within 0 to 1: 1.7 becomes 1 and -0.5 becomes 0.
F32 Clamped(F32 probability) noexcept
{
    return probability < 0.0f ? 0.0f : probability > 1.0f ? 1.0f : probability;
}

// The width of a span, to be scaled by a random number and added to the minimum. A maximum at or
// below the minimum gives 0, where a plain unsigned subtraction would wrap to a huge delay or
// count.
U32 Range(U32 minimum, U32 maximum) noexcept
{
    return maximum > minimum ? maximum - minimum : 0;
}

// A socket that never becomes writable is given up after this many 5 ms waits.
constexpr U32 MAX_WRITE_WAITS = 200;
} // namespace

UDPEmulator_Network::UDPEmulator_Network(LogContext* log, const MillisecondClock& clock,
                                         U32 packetLimit) noexcept
    : Socket(nullptr, Socket::UDP), mLog(log), mClock(clock), mOwnRandom(1),
      mPacketLimit(packetLimit), mPresets{{0.005f, 0.0f, 0, 25, 50, 0.0f, 0, 0},
                                          {0.02f, 0.01f, 2, 50, 150, 0.01f, 25, 50},
                                          {0.1f, 0.05f, 5, 150, 300, 0.05f, 50, 150}},
      mWindowStartTime(clock.GetElapsedMilliseconds()),
      mPool("Emulator Packet", packetLimit ? packetLimit : 1, Vorn::ObjectPool::NO_LIMIT, 0.0f)
{
    // The packet limit is counted over the shared pool, so either buffer may come to hold all of
    // it and both reserve the full amount.
    mReorderBuffer.Reserve(packetLimit);
    mDelayBuffer.Reserve(packetLimit);
}

UDPEmulator_Network::~UDPEmulator_Network()
{
    // Packets still held are returned to the pool unsent.
    for (Buffer* buffer : {&mReorderBuffer, &mDelayBuffer})
    {
        for (EmulatorPacket* packet : *buffer)
            mPool.Release(packet);
        buffer->Clear();
    }
}

template <class Build>
void UDPEmulator_Network::Log(S32 level, Build build) const noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_EMULATOR), level, build);
}

// Takes the core system's generator while that is live and this object's own otherwise. Each call
// advances the sequence, so callers test for a probability above 0 first and an effect that is off
// draws nothing.
F32 UDPEmulator_Network::NextRandom() noexcept
{
    Vorn::Random* shared = Vorn::CoreSystem::GetRandom();
    Vorn::Random& random = Vorn::CoreSystem::IsLive(shared) ? *shared : mOwnRandom;
    return F32(random.NextUnit());
}

// Like the other forwarders below, fails while there is no inner socket.
bool UDPEmulator_Network::Open(bool detachStatistics) noexcept
{
    return mInnerSocket && mInnerSocket->Open(detachStatistics);
}

bool UDPEmulator_Network::Close() noexcept
{
    return mInnerSocket && mInnerSocket->Close();
}

bool UDPEmulator_Network::Bind(const IpAddress& address) noexcept
{
    return mInnerSocket && mInnerSocket->Bind(address);
}

bool UDPEmulator_Network::Select(bool* readable, bool* writable, bool* exception,
                                 S32 timeoutMilliseconds) noexcept
{
    return mInnerSocket && mInnerSocket->Select(readable, writable, exception, timeoutMilliseconds);
}

bool UDPEmulator_Network::EnableBroadcast(bool enable) noexcept
{
    return mInnerSocket && mInnerSocket->EnableBroadcast(enable);
}

bool UDPEmulator_Network::SetBlocking(bool blocking) noexcept
{
    return mInnerSocket && mInnerSocket->SetBlocking(blocking);
}

const IpAddress& UDPEmulator_Network::GetIpAddress() const noexcept
{
    return mInnerSocket ? mInnerSocket->GetIpAddress() : Socket::GetIpAddress();
}

// The inner socket does the actual sending and receiving, so its error is the one worth logging.
S32 UDPEmulator_Network::GetLastError() const noexcept
{
    return mInnerSocket ? mInnerSocket->GetLastError() : Socket::GetLastError();
}

S32 UDPEmulator_Network::SendTo(const IpAddress& destination, const void* data, S32 size) noexcept
{
    // Later code casts the size to unsigned for counters and the buffer limit, where a negative
    // one would turn huge.
    if (size < 0)
        size = 0;
    // The bandwidth cap and the configured loss are drawn separately, so either can drop the
    // packet.
    if ((mBandwidthDropProbability > 0.0f && mBandwidthDropProbability > NextRandom()) ||
        (mDropProbability > 0.0f && mDropProbability > NextRandom()))
    {
        Log(LOG_INFO, [](Vorn::String& line) { line << "Packet dropped."; });
        ++mStatistics.droppedPackets;
        ++mWindowDroppedPackets;
        mWindowDroppedBytes += U32(size);
        // A dropped packet is reported as fully sent: as on a real network, the sender cannot
        // tell.
        return size;
    }
    if (mReorderProbability > 0.0f && mReorderProbability > NextRandom())
        return ReorderPacket(destination, data, size);
    // With any delay configured, every packet takes this path, even those that will not be held
    // back: DelayPacket makes the draw and must see them all to keep their order.
    if (mDelayProbability > 0.0f)
        return DelayPacket(destination, data, size);
    return DuplicatePacket(destination, data, size);
}

// Holds one packet back while later ones pass it. The result is the full size even when the packet
// could not be kept, so this looks like loss on the way.
S32 UDPEmulator_Network::ReorderPacket(const IpAddress& destination, const void* data, S32 size) noexcept
{
    const U32 now = Now();
    FlushPacketBuffer(mReorderBuffer, now, false);
    // At time 1000 with a minimum of 25, a range of 25 and a draw of 0.5, the packet is due at
    // 1000 + 25 + 12 = 1037.
    const U32 release = now + mReorderMinDelay + U32(NextRandom() * F32(mReorderDelayRange));
    if (AppendPacketToBuffer(mReorderBuffer, release, destination, data, size, mReorderDropOldest))
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "Packet reordered. Old time (" << now << ") New time (" << release << ")"; });
    else
        Log(LOG_INFO, [](Vorn::String& line) { line << "Packet reorder failed. Packet dropped."; });
    return size;
}

// Delays without reordering: the buffer is a queue, and a packet behind a later-due one waits for
// it. With one packet due at 1100, another sent at 1010 without delay is queued with time 1010 and
// leaves after the first, at 1100.
S32 UDPEmulator_Network::DelayPacket(const IpAddress& destination, const void* data, S32 size) noexcept
{
    const U32 now = Now();
    // Sends what is due first; otherwise this packet could be queued behind, or held for, packets
    // whose time has already come.
    FlushPacketBuffer(mDelayBuffer, now, true);
    U32 release = now;
    if (mDelayProbability > NextRandom())
        release = U32(NextRandom() * F32(mDelayRange)) + mDelayMin + now;
    // A packet not held back goes out at once unless older ones wait: it keeps its place behind them.
    if (release == now && mDelayBuffer.Count() == 0)
        return DuplicatePacket(destination, data, size);
    if (AppendPacketToBuffer(mDelayBuffer, release, destination, data, size, mDelayDropOldest))
        Log(LOG_INFO, [&](Vorn::String& line)
            { line << "Packet delayed. Old time (" << now << ") New time (" << release << ")"; });
    else
        Log(LOG_INFO, [](Vorn::String& line) { line << "Packet delay failed. Packet dropped."; });
    return size;
}

// Takes a copy of the packet, or sends it at once when it is too large to hold. True means held or
// sent, false that the packet is lost.
bool UDPEmulator_Network::AppendPacketToBuffer(Buffer& buffer, U32 releaseTime, const IpAddress& destination,
                                               const void* data, S32 size, bool dropOldest) noexcept
{
    // The limit covers both buffers, but room is made only in the one being filled: its oldest or
    // newest packet goes unsent, and an empty buffer gives up nothing.
    if (mPool.GetInUseCount() >= mPacketLimit)
        ForceFlushPacketBuffer(buffer, dropOldest, false);
    if (U32(size) <= MAX_BUFFERED_BYTES)
    {
        EmulatorPacket* packet = mPool.Acquire();
        if (!packet)
            return false;
        // The caller may reuse its memory as soon as SendTo returns, so the bytes are copied.
        std::memcpy(packet->payload, data, size_t(size));
        packet->destination = destination;
        packet->size = U32(size);
        packet->releaseTime = releaseTime;
        // Until the buffer has taken the packet nothing else refers to it, so a failed insertion
        // must hand it back to the pool.
        if (!buffer.PushBack(packet))
        {
            mPool.Release(packet);
            return false;
        }
        return true;
    }
    // Too large to hold: it goes out at once.
    if (SendToSocket(mInnerSocket, destination, data, size) == -1)
    {
        Log(LOG_ERROR,
            [&](Vorn::String& line)
            {
                line << "UDPEmulator_Network::AppendPacketToBuffer (SOCKET_ERROR " << GetLastError() << ")"
                     << " Buffersize = (" << size << ")";
            });
        return false;
    }
    Log(LOG_INFO, [&](Vorn::String& line)
        { line << "Packet buffer size (" << size << ") exceeded limit (" << MAX_BUFFERED_BYTES << ")"; });
    return true;
}

// Releases before erasing, since the buffer's entry is the pointer to the packet. Later entries
// move down by one, which callers looping by index must allow for.
void UDPEmulator_Network::Discard(Buffer& buffer, U32 index) noexcept
{
    mPool.Release(buffer[index]);
    buffer.EraseAt(index);
}

// Sends every packet that is due. The delay queue stops at the first one that is not, to keep the
// order; the reorder buffer skips it and goes on, which is what lets packets overtake.
void UDPEmulator_Network::FlushPacketBuffer(Buffer& buffer, U32 now, bool stopAtFirstNotDue) noexcept
{
    U32 i = 0;
    while (i < buffer.Count())
    {
        EmulatorPacket* packet = buffer[i];
        // The signed difference survives the wrap of the 32-bit clock: at now 0xFFFFFFF0 a release
        // time of 0x10 is 32 ms ahead, where a plain comparison would call it long past.
        if (S32(packet->releaseTime - now) > 0)
        {
            if (stopAtFirstNotDue)
                return;
            ++i;
            continue;
        }
        if (DuplicatePacket(packet->destination, packet->payload, S32(packet->size)) == -1)
            Log(LOG_ERROR,
                [&](Vorn::String& line) {
                    line << "UDPEmulator_Network::FlushPacketBuffer (SOCKET_ERROR " << GetLastError() << ")";
                });
        // Removed even when sending failed, so nothing is retried. The index stays put because the
        // next packet has moved into this place.
        Discard(buffer, i);
    }
}

void UDPEmulator_Network::ForceFlushPacketBuffer(Buffer& buffer, bool dropOldest, bool send) noexcept
{
    if (buffer.Count() == 0)
        return;
    // Packets are appended in arrival order, so index 0 is the oldest and the last one the newest.
    const U32 victim = dropOldest ? 0 : buffer.Count() - 1;
    EmulatorPacket* packet = buffer[victim];
    if (!send)
    {
        // Evicted packets count as dropped, and their bytes enter the window that the bandwidth
        // cap is worked out from.
        ++mStatistics.droppedPackets;
        ++mWindowDroppedPackets;
        mWindowDroppedBytes += packet->size;
    }
    else if (DuplicatePacket(packet->destination, packet->payload, S32(packet->size)) == -1)
        Log(LOG_ERROR,
            [&](Vorn::String& line) {
                line << "UDPEmulator_Network::ForceFlushPacketBuffer (SOCKET_ERROR " << GetLastError() << ")";
            });
    Discard(buffer, victim);
}

S32 UDPEmulator_Network::DuplicatePacket(const IpAddress& destination, const void* data, S32 size) noexcept
{
    U32 count = 1;
    if (mDuplicateProbability > 0.0f && NextRandom() < mDuplicateProbability)
    {
        // The total to send, the original included. A minimum of 1, a range of 4 and a draw of 0.5
        // give 1 + 2 + 1 = 4 packets.
        count = mDuplicateMinCount + U32(NextRandom() * F32(mDuplicateCountRange)) + 1;
        Log(LOG_INFO, [&](Vorn::String& line) { line << "Packet duplicated. Count (" << count << ")"; });
    }
    mStatistics.duplicatedPackets += count - 1;
    S32 result = 0;
    for (U32 i = 0; i < count; ++i)
    {
        result = SendToSocket(mInnerSocket, destination, data, size);
        if (result == -1)
        {
            Log(LOG_ERROR,
                [&](Vorn::String& line)
                {
                    line << "UDPEmulator_Network::DuplicatePacket (SOCKET_ERROR " << GetLastError() << ")"
                         << "Packet (" << i << ") of (" << count << "). Buffersize = (" << size << ")";
                });
            // The first failure ends the series and is returned, even if earlier copies went out.
            return -1;
        }
    }
    return result;
}

// The one place that writes to the socket. Only successful sends are counted, once in the running
// statistics and once in the window that Update evaluates.
S32 UDPEmulator_Network::SendToSocket(Socket* socket, const IpAddress& destination, const void* data,
                                      S32 size) noexcept
{
    if (!socket || !WaitForSocket(socket, false, true))
        return -1;
    const S32 result = socket->SendTo(destination, data, size);
    if (result == -1)
    {
        Log(LOG_ERROR, [&](Vorn::String& line)
            { line << "UDPEmulator_Network::SendToSocket (SOCKET_ERROR " << GetLastError() << ")"; });
        return result;
    }
    ++mStatistics.sentPackets;
    ++mWindowSentPackets;
    mStatistics.sentBytes += U32(result);
    mWindowSentBytes += U32(result);
    return result;
}

bool UDPEmulator_Network::WaitForSocket(Socket* socket, bool readable, bool writable) noexcept
{
    // Reading is only asked for after the owner's own poll found data, so it never waits; writing
    // waits in 5 ms steps, a bounded number of times.
    for (U32 waits = 0;; ++waits)
    {
        bool canRead = false;
        bool canWrite = false;
        bool error = false;
        // A time-out of 0 makes this a poll; the waiting is done by the sleep below.
        if (!socket->Select(readable ? &canRead : nullptr, writable ? &canWrite : nullptr, &error, 0) ||
            error)
        {
            Log(LOG_ERROR, [&](Vorn::String& line)
                { line << "UDPEmulator_Network::WaitForSocket (SOCKET_ERROR " << GetLastError() << ")"; });
            return false;
        }
        if ((!readable || canRead) && (!writable || canWrite))
            return true;
        // With 200 waits of 5 ms, a blocked socket holds up the calling thread for about a second
        // before the send fails.
        if (readable || waits >= MAX_WRITE_WAITS)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Gives 0 when there is no socket, nothing to read or a failed poll; a count of 0 or less from the
// socket is passed on uncounted.
S32 UDPEmulator_Network::ReceiveFrom(IpAddress& source, void* buffer, S32 size) noexcept
{
    if (!mInnerSocket || !WaitForSocket(mInnerSocket, true, false))
        return 0;
    const S32 count = mInnerSocket->ReceiveFrom(source, buffer, size);
    if (count <= 0)
        return count;
    ++mStatistics.receivedPackets;
    mStatistics.receivedBytes += U32(count);
    if (mCorruptProbability > 0.0f && NextRandom() < mCorruptProbability)
    {
        Log(LOG_INFO, [](Vorn::String& line) { line << "Packet corrupted."; });
        // Overwrites the whole payload but leaves its length and source as they were, so the
        // receiver has to notice from the content.
        std::memset(buffer, 0xAA, size_t(count));
    }
    return count;
}

void UDPEmulator_Network::Update() noexcept
{
    const U32 now = Now();
    FlushPacketBuffer(mDelayBuffer, now, true);
    FlushPacketBuffer(mReorderBuffer, now, false);
    // The window stays open until 15 packets have gone out, so the rate is not judged on a
    // handful. Until then the previous drop rate stays in force.
    if (mWindowSentPackets < 15)
        return;
    mBandwidthDropProbability = 0.0f;
    if (mUploadBandwidth != 0)
    {
        // Dropped bytes count as offered load. Without them, dropping would make the traffic look
        // small enough and switch itself off in the next window.
        const F32 offered = F32(mWindowDroppedBytes + mWindowSentBytes) * 8.0f;
        // Milliseconds times bits per second, over 1000, gives bits. At 80000 bits per second a
        // window of 1000 ms allows 80000 bits; 20000 bytes offered are 160000 bits, so half of the
        // packets are dropped from now on.
        const F32 allowed = F32(now - mWindowStartTime) * F32(mUploadBandwidth) * 0.001f;
        if (offered > allowed)
            mBandwidthDropProbability = (offered - allowed) / offered;
    }
    mWindowStartTime = now;
    mWindowDroppedPackets = mWindowSentPackets = mWindowSentBytes = mWindowDroppedBytes = 0;
}

// Replaces the drop, delay, duplicate and reorder settings together; the bandwidth cap and the
// corruption rate stay as they are. An index out of range changes nothing.
void UDPEmulator_Network::ApplyPreset(S32 index) noexcept
{
    if (index < 0 || index >= S32(PRESET_COUNT))
        return;
    const Preset& preset = mPresets[index];
    mDropProbability = Clamped(preset.drop);
    // Every packet is delayed, by a time drawn anew from the preset's span.
    mDelayProbability = 1.0f;
    mDelayMin = preset.delayMin;
    mDelayRange = Range(preset.delayMin, preset.delayMax);
    mDuplicateProbability = Clamped(preset.duplicate);
    mDuplicateMinCount = 1;
    // Together with the minimum of 1 this makes the preset's number the most packets sent in all:
    // 5 gives a range of 4, so between 2 and 5.
    mDuplicateCountRange = preset.maximumCopies > 1 ? preset.maximumCopies - 1 : 0;
    mReorderProbability = Clamped(preset.reorder);
    mReorderMinDelay = preset.reorderMin;
    mReorderDelayRange = Range(preset.reorderMin, preset.reorderMax);
    // When the limit is reached, the newest held packet makes way, not the oldest.
    mDelayDropOldest = mReorderDropOldest = false;
}

// Each event type replaces its own group of settings and works from the next packet on; packets
// already held keep their release times.
EResult UDPEmulator_Network::NetInvoke(Event& event) noexcept
{
    const auto matched = [&](const char* type)
    {
        WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "UDPEmulator_Network::NetInvoke - netEvent.IsA<" << type << "> "
                              << "(Event " << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                     });
    };
    using namespace emulator::inEvent;
    if (IsA<DropSendPacket>(event))
    {
        matched("emulator::inEvent::DropSendPacket");
        mDropProbability = Clamped(static_cast<DropSendPacket&>(event).probability);
    }
    else if (IsA<DuplicateSendPacket>(event))
    {
        matched("emulator::inEvent::DuplicateSendPacket");
        const auto& settings = static_cast<DuplicateSendPacket&>(event);
        mDuplicateProbability = Clamped(settings.probability);
        // Counts extra copies, not the total: DuplicatePacket adds the original.
        mDuplicateMinCount = settings.minCount;
        mDuplicateCountRange = Range(settings.minCount, settings.maxCount);
    }
    else if (IsA<ReorderSendPacket>(event))
    {
        matched("emulator::inEvent::ReorderSendPacket");
        const auto& settings = static_cast<ReorderSendPacket&>(event);
        mReorderProbability = Clamped(settings.probability);
        mReorderMinDelay = settings.minDelay;
        mReorderDelayRange = Range(settings.minDelay, settings.maxDelay);
        mReorderDropOldest = settings.dropOldestWhenFull;
    }
    else if (IsA<DelaySendPacket>(event))
    {
        matched("emulator::inEvent::DelaySendPacket");
        const auto& settings = static_cast<DelaySendPacket&>(event);
        mDelayProbability = Clamped(settings.probability);
        mDelayMin = settings.minDelay;
        mDelayRange = Range(settings.minDelay, settings.maxDelay);
        mDelayDropOldest = settings.dropOldestWhenFull;
    }
    else if (IsA<UploadBandwidth>(event))
    {
        matched("emulator::inEvent::UploadBandwidth");
        // 0 lifts the cap, but the drop rate in force is only worked out again when Update closes
        // the current window.
        mUploadBandwidth = static_cast<UploadBandwidth&>(event).bitsPerSecond;
    }
    else if (IsA<CorruptReceivedPacket>(event))
    {
        matched("emulator::inEvent::CorruptReceivedPacket");
        mCorruptProbability = Clamped(static_cast<CorruptReceivedPacket&>(event).probability);
    }
    else if (IsA<ApplyEmulatorPreset>(event))
    {
        matched("emulator::inEvent::Event");
        ApplyPreset(static_cast<ApplyEmulatorPreset&>(event).presetIndex);
    }
    else if (IsA<ResultEvent>(event))
        matched("ResultEvent");
    else
    {
        WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "UDPEmulator_Network::NetInvoke - Not Implemented "
                              << "(Event " << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                     });
        return EResult::NotImplemented;
    }
    return EResult::Ok;
}
} // namespace nimbral::sonvel
