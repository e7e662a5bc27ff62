#pragma once

// A message an owner sends to peers, shared by an atomic reference count among the queues and
// transmissions of every peer it goes to, and a queue's counted hold on it. The last release frees
// the message; the sender waits on its completion result.

#include "nimbral/base/EResult.hpp"

#include <atomic>

namespace nimbral::sonvel
{
// A message an owner sends to peers, shared by reference count among the queues and the
// transmissions of every peer it goes to. Its sender waits on the completion result. Owners derive
// their messages from it and allocate them from the library allocator; the last release frees.
class OutgoingMessage
{
public:
    // A message of this kind needs no answer and completes once it is written.
    static constexpr U32 KIND_NO_ANSWER = 1;

    OutgoingMessage() noexcept = default;
    virtual ~OutgoingMessage() = default;
    OutgoingMessage(const OutgoingMessage&) = delete;
    OutgoingMessage& operator=(const OutgoingMessage&) = delete;

    void AddRef() noexcept { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept;
    // Stores the result the sender waits on.
    virtual void Complete(const EResult& result) noexcept { completion = result; }

    // The size in bytes, summed into the queue's total; the stamp, compared with a history's
    // minimum; the key that orders the queue.
    U32 size = 0;
    U32 stamp = 0;
    U32 orderingKey = 0;
    U32 kind = 0;
    EResult completion;

private:
    std::atomic<U32> mRefCount{1};
};

// A queue's or a transmission's hold on a message: one counted reference, the message's 16-bit
// sequence number and 32-bit id.
class MessageEntry
{
public:
    MessageEntry() noexcept = default;
    // Takes over the caller's reference.
    explicit MessageEntry(OutgoingMessage* message, U16 sequence = 0, U32 id = 0) noexcept
        : mMessage(message), sequence(sequence), id(id)
    {
    }
    MessageEntry(const MessageEntry& other) noexcept
        : mMessage(other.mMessage), sequence(other.sequence), id(other.id)
    {
        if (mMessage)
            mMessage->AddRef();
    }
    MessageEntry(MessageEntry&& other) noexcept
        : mMessage(other.mMessage), sequence(other.sequence), id(other.id)
    {
        other.mMessage = nullptr;
    }
    MessageEntry& operator=(MessageEntry other) noexcept
    {
        OutgoingMessage* held = mMessage;
        mMessage = other.mMessage;
        other.mMessage = held;
        sequence = other.sequence;
        id = other.id;
        return *this;
    }
    ~MessageEntry()
    {
        if (mMessage)
            mMessage->Release();
    }

    OutgoingMessage* Get() const noexcept { return mMessage; }
    explicit operator bool() const noexcept { return mMessage != nullptr; }

private:
    OutgoingMessage* mMessage = nullptr;

public:
    U16 sequence = 0;
    U32 id = 0;
};
} // namespace nimbral::sonvel
