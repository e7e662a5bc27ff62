/*
 * Wraps zlib's streaming inflate and its whole-buffer deflate, with memory from the engine heap
 * unless an inflater is given functions of its own. fInit sets a stream up in the object's raw
 * storage, repeated fInflate calls advance it, and fEnd gives its memory back; mInitialised tells
 * whether that storage holds a live stream. tInflateWindow's static functions fit the same memory
 * hooks, with the window itself passed as the opaque pointer.
 */
#include "engine/base/files/tZlibInflater.hpp"

#include "engine/base/alloc/tHeap.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace Ekr
{
namespace
{
// A zlib whose z_stream outgrew mStream would overwrite the members after it, so the build stops
// here instead.
static_assert(sizeof(z_stream) <= 112 && alignof(z_stream) <= 8, "the stream fits its storage");

void* fHeapAlloc(void*, u32 items, u32 size) noexcept
{
    // Multiplied in 64 bits: 65536 items of 65536 bytes would wrap to 0 in 32 bits and pass the
    // check.
    const u64 bytes = static_cast<u64>(items) * size;
    if (bytes > 0xFFFFFFFFu)
    {
        return nullptr;
    }
    return tHeap::fInstance()->fAlloc(static_cast<u32>(bytes), tAllocStamp::fNoContext());
}

void fHeapFree(void*, void* block) noexcept
{
    if (block != nullptr)
    {
        tHeap::fInstance()->fFree(block);
    }
}

z_stream& fStreamOf(u8* storage) noexcept
{
    return *reinterpret_cast<z_stream*>(storage);
}
} // namespace

tZlibInflater::tZlibInflater(bool initNow, tZlibAlloc alloc, tZlibFree free, void* opaque) noexcept
    : mAlloc(alloc != nullptr ? alloc : &fHeapAlloc), mFree(free != nullptr ? free : &fHeapFree),
      mOpaque(opaque)
{
    if (initNow)
    {
        fInit();
    }
}

bool tZlibInflater::fInit() noexcept
{
    // A stream still set up is ended first, since clearing the storage would lose the pointer to
    // its memory.
    fEnd();
    z_stream& stream = *new (mStream) z_stream{};
    stream.zalloc = reinterpret_cast<alloc_func>(mAlloc);
    stream.zfree = reinterpret_cast<free_func>(mFree);
    stream.opaque = mOpaque;
    mInitialised = inflateInit(&stream) == Z_OK;
    mFinished = false;
    return mInitialised;
}

s32 tZlibInflater::fInflate(const void* input, u32 inputLength, void* output, u32 outputRoom) noexcept
{
    if (!mInitialised)
    {
        return 0;
    }
    z_stream& stream = fStreamOf(mStream);
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(input));
    stream.avail_in = inputLength;
    stream.next_out = static_cast<Bytef*>(output);
    stream.avail_out = outputRoom;
    const int result = inflate(&stream, Z_NO_FLUSH);
    const u32 produced = outputRoom - stream.avail_out;
    if (result == Z_STREAM_END)
    {
        mFinished = true;
        return static_cast<s32>(produced);
    }
    // Z_BUF_ERROR, zlib's answer when it can make no progress, also ends here. Output that fills
    // the room exactly with the input used up is still a success.
    if (result != Z_OK || (stream.avail_out == 0 && stream.avail_in != 0))
    {
        return -1;
    }
    return static_cast<s32>(produced);
}

void tZlibInflater::fEnd() noexcept
{
    if (mInitialised)
    {
        inflateEnd(&fStreamOf(mStream));
        mInitialised = false;
    }
}

void* tInflateWindow::fWindowAlloc(void* window, u32 items, u32 size) noexcept
{
    auto& self = *static_cast<tInflateWindow*>(window);
    // A request of exactly one slot passes: 32768 items of 1 byte equal cSlotSize.
    if (static_cast<u64>(items) * size > cSlotSize)
    {
        return nullptr;
    }
    for (u32 slot = 0; slot < 2; ++slot)
    {
        if (!self.mInUse[slot])
        {
            self.mInUse[slot] = true;
            return self.mSlots[slot];
        }
    }
    return nullptr;
}

void tInflateWindow::fWindowFree(void* window, void* block) noexcept
{
    auto& self = *static_cast<tInflateWindow*>(window);
    for (u32 slot = 0; slot < 2; ++slot)
    {
        if (block == self.mSlots[slot])
        {
            self.mInUse[slot] = false;
        }
    }
}

u32 fZlibCompressBound(u32 length) noexcept
{
    return static_cast<u32>(compressBound(length));
}

u32 fZlibCompress(const void* input, u32 length, void* output, u32 outputCapacity) noexcept
{
    constexpr u32 cChunk = 0x20000;
    z_stream stream{};
    stream.zalloc = reinterpret_cast<alloc_func>(&fHeapAlloc);
    stream.zfree = reinterpret_cast<free_func>(&fHeapFree);
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
    {
        return 0;
    }
    const auto* in = static_cast<const Bytef*>(input);
    auto* out = static_cast<Bytef*>(output);
    u32 consumed = 0;
    bool ok = true;
    do
    {
        // 300000 bytes go in as 131072, 131072 and 37856, the last with Z_FINISH. Empty input
        // still makes one pass, with a chunk of 0, and so yields a complete stream.
        const u32 chunk = std::min(cChunk, length - consumed);
        const bool last = consumed + chunk == length;
        stream.next_in = const_cast<Bytef*>(in + consumed);
        stream.avail_in = chunk;
        consumed += chunk;
        // Deflate until a call leaves room unfilled: all of the chunk's output is out then.
        do
        {
            const u32 room = std::min(cChunk, outputCapacity - static_cast<u32>(stream.total_out));
            stream.next_out = out + stream.total_out;
            stream.avail_out = room;
            const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR with room left is no failure: the call before had filled its room
            // exactly and nothing remained. With no room left, the output is too small.
            if (result == Z_STREAM_ERROR || (room == 0 && result != Z_STREAM_END))
            {
                ok = false;
                break;
            }
            if (stream.avail_out != 0 || result == Z_STREAM_END)
            {
                break;
            }
        } while (true);
    } while (ok && consumed < length);
    ok = ok && stream.avail_in == 0;
    const u32 written = static_cast<u32>(stream.total_out);
    // Runs after a failure too, so that the deflate state is freed.
    const bool ended = deflateEnd(&stream) == Z_OK;
    return ok && ended ? written : 0;
}
} // namespace Ekr
