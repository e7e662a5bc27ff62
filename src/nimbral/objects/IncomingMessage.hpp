#pragma once

// One received part of an object message and the pool it comes from. The pool owns its messages; a
// taken message holds (and destroys on release) the container its payload became. Network thread
// only.

#include "nimbral/base/Types.hpp"

#include "vorn/memory/TypedPool.hpp"

namespace nimbral
{
class DataContainer;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
// One received part of an object message, from the receiving side's pool, with its payload
// inline. A message whose payload became a container (a service message read whole, or the last
// part of an assembled message) holds the container; releasing the message destroys it.
struct IncomingMessage
{
    static constexpr U32 PAYLOAD_BYTES = 256;
    static constexpr U8 FLAG_FROM_MASTER = 1;
    // Only the id slot remains in the window; the message itself was handed on.
    static constexpr U8 FLAG_PLACEHOLDER = 2;
    static constexpr U8 FLAG_BEFORE_READY = 4;
    static constexpr U8 FLAG_LAST = 8;
    static constexpr U8 FLAG_MULTI_PART = 16;

    bool Has(U8 flag) const noexcept { return (flags & flag) != 0; }

    DataContainer* container = nullptr;
    ObjectFactory* factory = nullptr;
    U32 targetPeer = 0;
    U32 senderPeer = 0;
    U32 entryIndex = 0;
    U32 sizeBits = 0;
    U32 serial = 0;
    U8 flags = 0;
    U8 payload[PAYLOAD_BYTES] = {};
};

// The pool received messages come from: at most the start-up setting's number of messages.
class IncomingMessagePool
{
public:
    explicit IncomingMessagePool(U32 maximum) noexcept
        : mPool("IncomingMessage", maximum < 32 ? (maximum ? maximum : 1) : 32, maximum, 0.0f),
          mMaximum(maximum)
    {
    }
    // Null when the maximum is reached.
    IncomingMessage* Acquire() noexcept
    {
        return mPool.GetInUseCount() < mMaximum ? mPool.Acquire() : nullptr;
    }
    // Destroys the message's container through its factory.
    void Release(IncomingMessage* message) noexcept;
    U32 GetInUseCount() const noexcept { return mPool.GetInUseCount(); }

private:
    Vorn::TypedPool<IncomingMessage> mPool;
    U32 mMaximum;
};
} // namespace nimbral::sonvel
