#pragma once

// One destination peer's queue of outgoing messages and the transmissions of those sent and not
// settled. The queue holds counted references to its messages and owns its transmissions; network
// thread only.

#include "nimbral/packer/CTransmissionHistory.hpp"
#include "nimbral/packer/OutgoingMessage.hpp"

#include "vorn/containers/Vector.hpp"
#include "vorn/memory/TypedPool.hpp"

namespace nimbral::sonvel
{
class CTransmissionHistoryMessage;

// The messages one packet carried for a message history. Delivered, they complete with success;
// lost, they go back to the end of the history's queue, the one written first last, with their
// sequence numbers and ids.
class CTransmissionMessage : public CTransmission
{
public:
    NIMBRAL_DYNAMIC_TYPE(CTransmissionMessage, "nimbral::sonvel::CTransmissionMessage", CTransmission)

    CTransmissionMessage() noexcept;
    // Releases the messages still carried, without a result.
    ~CTransmissionMessage() override { mMessages.FreeStorage(); }

    EResult OnTransmissionComplete(LogContext* context) noexcept override;
    // Every carried message completes with the result.
    void SetResult(const EResult& result) noexcept override;

    // Takes over the entry's reference.
    bool AddMessage(MessageEntry&& entry) noexcept;
    // The last entry, or an empty one.
    MessageEntry PopMessage() noexcept;
    // More than 256 entries give their storage back and keep room for 256.
    void ClearMessages() noexcept;
    U32 GetMessageCount() const noexcept { return mMessages.Count(); }
    const MessageEntry& GetMessage(U32 index) const noexcept { return mMessages[index]; }

private:
    Vorn::Vector<MessageEntry> mMessages;
};

using TransmissionMessagePool = Vorn::TypedPool<CTransmissionMessage>;

// The owner's interface told of each message queued for the peer.
class MessageQueuedListener
{
public:
    virtual ~MessageQueuedListener() = default;
    virtual void OnMessageQueued(LogContext* ownerContext, U32 peerId) noexcept = 0;
};

// One destination peer's queue of outgoing messages and the transmissions of those sent and not
// settled. The next message to send is the queue's last entry.
//
// An owner's pass for the peer: SortMessages; when the packet has room AddTransmission with the
// packet's transmission id (null ends the pass); the messages written, from the last entry back
// through GetMessageAt (or PeekMessageAt), either complete at once (no answer needed) or go to the
// transmission with AddMessage (or TakeMessageAt); then PopMessageCount with the number written.
class CTransmissionHistoryMessage : public CTransmissionHistory
{
public:
    NIMBRAL_DYNAMIC_TYPE(CTransmissionHistoryMessage, "nimbral::sonvel::CTransmissionHistoryMessage",
                         CTransmissionHistory)

    static constexpr U32 QUEUE_KEEP = 256;

    CTransmissionHistoryMessage(LogContext* ownerContext, U32 minimumStamp,
                                TransmissionMessagePool* pool) noexcept;
    // Releases the queue; the owner shuts the history down first.
    ~CTransmissionHistoryMessage() override;

    void SetQueuedListener(MessageQueuedListener* listener) noexcept { mQueuedListener = listener; }

    // Queues a message (giving it the next sequence number and id when asked); one stamped below
    // the minimum completes with Failed instead.
    void PushMessage(MessageEntry entry, bool giveSequence, bool giveId) noexcept;
    // Highest ordering key last, and within a key the lowest id last. The queue remembers how much
    // of it is in that order already, so that a pass sorts only what was queued since the last one
    // and merges it in: new messages (the highest ids) before the rest, messages sent again (lower
    // ids) after it, each in constant time.
    void SortMessages() noexcept;
    // A new reference to the entry at the index.
    MessageEntry GetMessageAt(U32 index) const noexcept { return mQueue[mHead + index]; }
    // The entry at the index as the queue holds it (no new reference).
    const MessageEntry& PeekMessageAt(U32 index) const noexcept { return mQueue[mHead + index]; }
    // Moves the entry at the index out for a pass that has written it, its size off the queued
    // total: the queue keeps an empty entry there until PopMessageCount removes it.
    MessageEntry TakeMessageAt(U32 index) noexcept;
    // Null without a window, with 255 transmissions outstanding, or when the pool is empty.
    CTransmissionMessage* AddTransmission(LogContext* context, U32 transmissionId) noexcept;
    // Removes the n messages just written: the last n entries.
    void PopMessageCount(LogContext* context, U32 n) noexcept;

    bool HasPendingData() const noexcept override { return mQueue.Count() != mHead; }
    TransmissionMessagePool* GetPool() const noexcept { return mPool; }
    // Every queued message completes with MessageNotSent; outstanding transmissions end; the history
    // leaves its window.
    void Shutdown() noexcept override;
    EResult OnTransmissionTerminate(CTransmission* transmission) noexcept override;

    U32 GetQueuedCount() const noexcept { return mQueue.Count() - mHead; }
    U32 GetQueuedSize() const noexcept { return mQueuedSize; }
    U32 GetQueueCapacity() const noexcept { return mQueue.Capacity() - mHead; }
    U16 GetSequenceCounter() const noexcept { return mSequenceCounter; }
    U32 GetIdCounter() const noexcept { return mIdCounter; }

private:
    // Empties the queue (keeping room for QUEUE_KEEP entries when it held more); true when its
    // storage was given back.
    bool ReleaseQueue() noexcept;
    // Makes room for at least `count` entries before the first one.
    bool MakeHeadroom(U32 count) noexcept;

    // The queue's entries lie in the storage from mHead on; the slots before it are empty, room
    // to put entries before the first one. The first mSortedCount entries are in send order.
    Vorn::Vector<MessageEntry> mQueue;
    U32 mHead = 0;
    U32 mSortedCount = 0;
    U16 mSequenceCounter = 1;
    U32 mIdCounter = 0;
    U32 mQueuedSize = 0;
    TransmissionMessagePool* mPool;
    U32 mMinimumStamp;
    MessageQueuedListener* mQueuedListener = nullptr;
};
} // namespace nimbral::sonvel
