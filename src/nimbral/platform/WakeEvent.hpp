#pragma once

// The system's event counter that cuts the network thread's readiness wait short: any thread may
// signal it, the waiting thread watches its descriptor with its sockets and drains it once it is
// readable. The object owns the descriptor; signalling never blocks.

namespace nimbral::platform
{
class WakeEvent
{
public:
    WakeEvent() noexcept = default;
    ~WakeEvent() { Close(); }
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // False when the system gives no descriptor (error holds its number).
    bool Open(int& error) noexcept;
    void Close() noexcept;
    bool IsOpen() const noexcept { return mHandle >= 0; }
    // The descriptor to wait on for input; -1 when closed.
    int GetHandle() const noexcept { return mHandle; }
    // Makes the descriptor readable until it is drained; false when the system refused.
    bool Signal() noexcept;
    // Takes every signal so far: the descriptor is not readable until the next one.
    void Drain() noexcept;

private:
    int mHandle = -1;
};
} // namespace nimbral::platform
