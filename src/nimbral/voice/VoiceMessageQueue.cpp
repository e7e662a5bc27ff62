/*
 * A message pushed here belongs to the queue until Pop gives it away; on overflow, a failed push
 * or destruction it goes back through the release callback instead.
 */
#include "nimbral/voice/VoiceMessageQueue.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"

namespace nimbral::sonvel::voice
{
VoiceMessageQueue::~VoiceMessageQueue()
{
    std::lock_guard lock(mLock);
    ClearLocked();
}

// The caller holds mLock. The release callback runs under it, so it must not call back into the
// queue.
void VoiceMessageQueue::ClearLocked() noexcept
{
    for (void* message : mMessages)
        mRelease(message, mContext);
    mMessages.FreeStorage();
}

void VoiceMessageQueue::VoiceMessageReceived(void* message) noexcept
{
    std::lock_guard lock(mLock);
    // A push that finds 256 still adds the 257th; one that finds 257 releases them all and then
    // queues its own message alone.
    if (mMessages.Count() > LIMIT)
    {
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                     [](Vorn::String& line) {
                         line << "[VoiceEngine] VoiceMessageReceived limit reached [" << LIMIT
                              << "] -> clear all";
                     });
        ClearLocked();
    }
    if (!mMessages.PushBack(message))
        mRelease(message, mContext);
}

void* VoiceMessageQueue::Pop() noexcept
{
    std::lock_guard lock(mLock);
    if (mMessages.IsEmpty())
        return nullptr;
    void* message = mMessages[0];
    mMessages.EraseAt(0);
    return message;
}

U32 VoiceMessageQueue::Count() const noexcept
{
    std::lock_guard lock(mLock);
    return mMessages.Count();
}
} // namespace nimbral::sonvel::voice
