#pragma once

// The voice engine's queue of received voice messages, filled by the network side and drained by
// the voice thread under its lock. It holds messages from the pool until they are taken or handed
// back.

#include "nimbral/log/Logger.hpp"
#include "vorn/containers/Vector.hpp"

#include <mutex>

namespace nimbral::sonvel::voice
{
// The voice engine's queue of received voice messages, filled by the network side and drained by
// the voice thread. It holds at most 256 messages: a push that finds more than that hands every
// queued message back to the pool first.
class VoiceMessageQueue
{
public:
    static constexpr U32 LIMIT = 256;
    // Gives a message back to the voice message pool.
    using Release = void (*)(void* message, void* context) noexcept;

    VoiceMessageQueue(Release release, void* context, LogContext* log = nullptr) noexcept
        : mRelease(release), mContext(context), mLog(log)
    {
    }
    ~VoiceMessageQueue();

    void VoiceMessageReceived(void* message) noexcept;
    // The oldest message, or null.
    void* Pop() noexcept;
    U32 Count() const noexcept;

private:
    void ClearLocked() noexcept;

    mutable std::mutex mLock;
    Vorn::Vector<void*> mMessages;
    Release mRelease;
    void* mContext;
    LogContext* mLog;
};
} // namespace nimbral::sonvel::voice
