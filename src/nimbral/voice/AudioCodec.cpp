/*
 * Moves encoded frames at both ends of the codecs: out of the encoder's queue of length-prefixed
 * frames, and into the decoder's reorder buffer.
 */
#include "nimbral/voice/AudioCodec.hpp"

namespace nimbral::sonvel::voice
{
U8 QueuedFrameEncode::PeekFrameLength() const noexcept
{
    U8 length = 0;
    mQueue.Peek(length);
    return length;
}

U32 QueuedFrameEncode::TakeFrame(U8* destination, U32 capacity) noexcept
{
    U8 length = 0;
    if (destination == nullptr || mQueue.Read(&length, 1) == 0 || length == 0)
        return 0;
    if (length > capacity)
    {
        // The length byte is already consumed, so the body must go too, or the next call would
        // read a data byte as a length.
        mQueue.Skip(length);
        return 0;
    }
    if (mQueue.Read(destination, length) < length)
    {
        mQueue.Clear();
        ++mFrameErrors;
        return 0;
    }
    return length;
}

bool ReceiveIntoReorderBuffer(ReorderBuffer& buffer, const U8* data, U32 length) noexcept
{
    if (data == nullptr || length == 0)
        return true;
    if (buffer.Put(data[0], data + 1, length - 1) >= length - 1)
        return true;
    buffer.Skip();
    // The outcome of this second offer is not reported; false says only that the first was
    // refused.
    buffer.Put(data[0], data + 1, length - 1);
    return false;
}
} // namespace nimbral::sonvel::voice
