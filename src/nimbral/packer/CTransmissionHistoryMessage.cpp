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
    const U32 count = mMessages.Count();
    for (U32 i = 0; i < count; ++i)
    {
        // Messages settle long after they were written: the next one is fetched while this one
        // completes.
        if (i + 1 < count)
            if (const auto* next = reinterpret_cast<const char*>(mMessages[i + 1].Get()))
            {
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
            }
        if (OutgoingMessage* message = mMessages[i].Get())
            message->Complete(result);
    }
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

namespace
{
// Whether a comes before b in send order: a lower key, or within a key a higher id.
bool SendsBefore(const MessageEntry& a, const MessageEntry& b) noexcept
{
    const U32 keyA = a.Get()->orderingKey;
    const U32 keyB = b.Get()->orderingKey;
    return keyA < keyB || (keyA == keyB && a.id > b.id);
}
} // namespace

bool CTransmissionHistoryMessage::MakeHeadroom(U32 count) noexcept
{
    if (mHead >= count)
        return true;
    // Room in proportion to the queue, so that putting entries first costs constant time on
    // average over the moves.
    const U32 queued = mQueue.Count() - mHead;
    const U32 head = count + (queued > 16 ? queued / 2 : 16);
    Vorn::Vector<MessageEntry> fresh;
    if (!fresh.Reserve(head + queued + 8, true))
        return false;
    fresh.Resize(head);
    for (U32 i = mHead; i < mQueue.Count(); ++i)
        fresh.PushBack(std::move(mQueue[i]));
    mQueue.Swap(fresh);
    mHead = head;
    return true;
}

void CTransmissionHistoryMessage::SortMessages() noexcept
{
    const U32 queued = mQueue.Count() - mHead;
    if (mSortedCount >= queued)
        return;
    MessageEntry* first = mQueue.Begin() + mHead;
    MessageEntry* tail = first + mSortedCount;
    MessageEntry* end = first + queued;
    // What was queued since the last pass, sorted alone; it belongs after the sorted part when
    // its first entry does. Messages queued one after another with one key arrive in the reverse
    // of send order (a later id goes first): such a run is only turned round.
    if (std::is_sorted(tail, end,
                       [](const MessageEntry& a, const MessageEntry& b) { return SendsBefore(b, a); }))
        std::reverse(tail, end);
    else
        std::sort(tail, end, &SendsBefore);
    if (mSortedCount == 0 || SendsBefore(*(tail - 1), *tail))
    {
        mSortedCount = queued;
        return;
    }
    // The entries that go before the sorted part's first one lead the new ones; when the rest of
    // them go after its last one, the leaders move to the front and the rest close up behind the
    // sorted part.
    const U32 added = queued - mSortedCount;
    U32 leaders = 0;
    while (leaders < added && SendsBefore(tail[leaders], *first))
        ++leaders;
    if (leaders == added || SendsBefore(*(tail - 1), tail[leaders]))
    {
        if (MakeHeadroom(leaders))
        {
            first = mQueue.Begin() + mHead;
            tail = first + mSortedCount;
            end = first + queued;
            std::move(tail, tail + leaders, first - leaders);
            std::move(tail + leaders, end, tail);
            for (U32 i = 0; i < leaders; ++i)
                mQueue.PopBack();
            mHead -= leaders;
            mSortedCount = queued;
            return;
        }
    }
    std::inplace_merge(first, tail, end, &SendsBefore);
    mSortedCount = queued;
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

bool CTransmissionHistoryMessage::ReleaseQueue() noexcept
{
    const bool shrink = mQueue.Count() - mHead > QUEUE_KEEP;
    if (shrink)
    {
        mQueue.FreeStorage();
        mQueue.Reserve(QUEUE_KEEP, true);
    }
    else
        mQueue.Clear();
    mHead = 0;
    mSortedCount = 0;
    return shrink;
}

MessageEntry CTransmissionHistoryMessage::TakeMessageAt(U32 index) noexcept
{
    MessageEntry& entry = mQueue[mHead + index];
    if (const OutgoingMessage* message = entry.Get())
        mQueuedSize -= message->size;
    return MessageEntry(std::move(entry));
}

void CTransmissionHistoryMessage::PopMessageCount(LogContext* context, U32 n) noexcept
{
    if (n >= mQueue.Count() - mHead)
    {
        mQueuedSize = 0;
        if (ReleaseQueue())
            WriteLogLine(context, LogChannel(LOG_ENGINE), LOG_TRACE,
                         [](Vorn::String& line) {
                             line << "CTransmissionHistoryMessage::PopMessageCount - Resizing to threshold "
                                  << QUEUE_KEEP;
                         });
        return;
    }
    for (U32 i = 0; i < n; ++i)
    {
        // An entry taken out has left the queued total already.
        if (const OutgoingMessage* message = mQueue.Back().Get())
            mQueuedSize -= message->size;
        mQueue.PopBack();
    }
    const U32 queued = mQueue.Count() - mHead;
    if (mSortedCount > queued)
        mSortedCount = queued;
}

void CTransmissionHistoryMessage::Shutdown() noexcept
{
    if (HasPendingData())
    {
        WriteLogLineFor(mOwnerContext, LogChannel(LOG_TRANSMISSIONHISTORY), LOG_INFO, mPeerId,
                        [&](Vorn::String& line)
                        {
                            line << "CTransmissionHistoryMessage::Shutdown "
                                 << " for PeerId=" << mPeerId
                                 << " Remaining messages not sent = " << GetQueuedCount();
                        });
        for (U32 i = mHead; i < mQueue.Count(); ++i)
            mQueue[i].Get()->Complete(EResult::MessageNotSent);
    }
    mQueue.Clear();
    mHead = 0;
    mSortedCount = 0;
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
