#include "nimbral/packer/CTransmissionHistoryMessage.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

#include <algorithm>

namespace nimbral::sonvel
{
namespace
{
// Appends one entry, growing the storage by 8 entries when it is full.
bool AppendMessageEntry(Vorn::Vector<MessageEntry>& entries, MessageEntry&& entry) noexcept
{
    if (entries.Count() == entries.Capacity() && !entries.Reserve(entries.Count() + 8, true))
        return false;
    return entries.PushBack(std::move(entry));
}

// Releases every entry; storage that held more than 256 entries is given back and 256 kept.
bool ReleaseMessageEntries(Vorn::Vector<MessageEntry>& entries) noexcept
{
    const bool shrink = entries.Count() > CTransmissionHistoryMessage::QUEUE_KEEP;
    if (shrink)
    {
        entries.FreeStorage();
        entries.Reserve(CTransmissionHistoryMessage::QUEUE_KEEP, true);
    }
    else
        entries.Clear();
    return shrink;
}
} // namespace

CTransmissionMessage::CTransmissionMessage() noexcept = default;

EResult CTransmissionMessage::OnTransmissionComplete(LogContext* context) noexcept
{
    auto* history = static_cast<CTransmissionHistoryMessage*>(mHistory);
    const auto requeue = [&]
    {
        // The message written last goes back first, so the first one written is sent next again.
        for (MessageEntry entry = PopMessage(); entry; entry = PopMessage())
            history->PushMessage(std::move(entry), false, false);
    };
    if (IsStale())
    {
        // The slot carries a newer packet, so this packet's fate will never be heard: its messages
        // count as lost and go out again rather than never completing.
        mState = CTransmissionSlot::STATUS_LOST;
        WriteLogLine(context, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO,
                     [](Vorn::String& line) { line << EResult::NameOf(EResult::Failed); });
        if (history && history->GetWindow())
            requeue();
        Terminate();
        return EResult::Failed;
    }
    mState = mSlot ? mSlot->GetStatus() : STATE_OUTSTANDING;
    if (!history || !history->GetWindow())
    {
        Terminate();
        return EResult::Failed;
    }
    if (mState == CTransmissionSlot::STATUS_DELIVERED)
        SetResult(EResult::Ok);
    else if (mState == CTransmissionSlot::STATUS_LOST)
        requeue();
    Terminate();
    return EResult::Ok;
}

void CTransmissionMessage::SetResult(const EResult& result) noexcept
{
    for (MessageEntry& entry : mMessages)
        if (entry)
            entry.Get()->Complete(result);
}

bool CTransmissionMessage::AddMessage(MessageEntry&& entry) noexcept
{
    return AppendMessageEntry(mMessages, std::move(entry));
}

MessageEntry CTransmissionMessage::PopMessage() noexcept
{
    if (mMessages.IsEmpty())
        return MessageEntry();
    MessageEntry last(std::move(mMessages.Back()));
    mMessages.PopBack();
    return last;
}

void CTransmissionMessage::ClearMessages() noexcept
{
    ReleaseMessageEntries(mMessages);
}

CTransmissionHistoryMessage::CTransmissionHistoryMessage(LogContext* ownerContext, U32 minimumStamp,
                                                         TransmissionMessagePool* pool) noexcept
    : CTransmissionHistory(ownerContext), mPool(pool), mMinimumStamp(minimumStamp)
{
    mQueue.Reserve(10, true);
}

CTransmissionHistoryMessage::~CTransmissionHistoryMessage()
{
    mQueue.FreeStorage();
}

void CTransmissionHistoryMessage::PushMessage(MessageEntry entry, bool giveSequence, bool giveId) noexcept
{
    OutgoingMessage* message = entry.Get();
    if (!message)
        return;
    if (message->stamp < mMinimumStamp)
    {
        message->Complete(EResult::Failed);
        return;
    }
    if (giveId)
        entry.id = mIdCounter++;
    if (giveSequence)
        entry.sequence = mSequenceCounter++;
    mQueuedSize += message->size;
    if (!AppendMessageEntry(mQueue, std::move(entry)))
    {
        mQueuedSize -= message->size;
        message->Complete(EResult::Failed);
        return;
    }
    if (mQueuedListener)
        mQueuedListener->OnMessageQueued(mOwnerContext, mPeerId);
}

void CTransmissionHistoryMessage::SortMessages() noexcept
{
    if (mQueue.Count() < 2)
        return;
    std::sort(mQueue.Begin(), mQueue.End(),
              [](const MessageEntry& a, const MessageEntry& b)
              {
                  const U32 keyA = a.Get()->orderingKey;
                  const U32 keyB = b.Get()->orderingKey;
                  return keyA < keyB || (keyA == keyB && a.id > b.id);
              });
}

CTransmissionMessage* CTransmissionHistoryMessage::AddTransmission(LogContext* context,
                                                                   U32 transmissionId) noexcept
{
    if (!mWindow)
        return nullptr;
    CTransmissionMessage* transmission =
        mCount < MAX_OUTSTANDING && mPool ? mPool->Acquire() : static_cast<CTransmissionMessage*>(nullptr);
    if (!transmission)
    {
        WriteLogLineFor(context, LogChannel(LOG_STATSTRANSMISSIONHISTORY), LOG_INFO, mPeerId,
                        [&](Vorn::String& line)
                        {
                            line << "CTransmissionHistoryMessage::AddTransmission NoAvailTransmission "
                                 << " toPeerId=" << mPeerId << " transmissionId=" << transmissionId;
                        });
        return nullptr;
    }
    Attach(*transmission, transmissionId);
    Link(*transmission);
    WriteLogLineFor(context, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO, mPeerId,
                    [&](Vorn::String& line)
                    {
                        line << "CTransmissionHistoryMessage::AddTransmission "
                             << " toPeerId=" << mPeerId << " transmissionId=" << transmissionId
                             << " transmissionCount= " << U32(mCount);
                    });
    return transmission;
}

void CTransmissionHistoryMessage::PopMessageCount(LogContext* context, U32 n) noexcept
{
    if (n >= mQueue.Count())
    {
        mQueuedSize = 0;
        if (ReleaseMessageEntries(mQueue))
            WriteLogLine(context, LogChannel(LOG_ENGINE), LOG_TRACE,
                         [](Vorn::String& line) {
                             line << "CTransmissionHistoryMessage::PopMessageCount - Resizing to threshold "
                                  << QUEUE_KEEP;
                         });
        return;
    }
    for (U32 i = 0; i < n; ++i)
    {
        mQueuedSize -= mQueue.Back().Get()->size;
        mQueue.PopBack();
    }
}

void CTransmissionHistoryMessage::Shutdown() noexcept
{
    if (!mQueue.IsEmpty())
    {
        WriteLogLineFor(mOwnerContext, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO, mPeerId,
                        [&](Vorn::String& line)
                        {
                            line << "CTransmissionHistoryMessage::Shutdown "
                                 << " for PeerId=" << mPeerId
                                 << " Remaining messages not sent = " << mQueue.Count();
                        });
        for (MessageEntry& entry : mQueue)
            entry.Get()->Complete(EResult::MessageNotSent);
    }
    mQueue.Clear();
    mQueuedSize = 0;
    mQueuedListener = nullptr;
    if (mPool)
        TerminateAll();
    CTransmissionHistory::Shutdown();
}

EResult CTransmissionHistoryMessage::OnTransmissionTerminate(CTransmission* transmission) noexcept
{
    if (!transmission)
        return EResult::Ok;
    WriteLogLineFor(mOwnerContext, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO, mPeerId,
                    [&](Vorn::String& line)
                    {
                        line << "CTransmissionHistoryMessage::OnTransmissionTerminate "
                             << " toPeerId=" << mPeerId
                             << " transmissionId=" << transmission->GetAddedForId();
                    });
    Detach(*transmission);
    mPool->Release(static_cast<CTransmissionMessage*>(transmission));
    return EResult::Ok;
}
} // namespace nimbral::sonvel
