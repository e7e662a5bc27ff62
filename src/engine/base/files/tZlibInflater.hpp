#pragma once

// The engine's zlib wrapper: a stream inflater that is fed a block at a time (compressed
// package entries arrive in the file reader's blocks), the two fixed 32 KB slots that the
// reader's inflater takes its memory from, and whole-buffer compression.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
// zlib's memory functions.
using tZlibAlloc = void* (*)(void* opaque, u32 items, u32 size);
using tZlibFree = void (*)(void* opaque, void* block);

class tZlibInflater
{
public:
    // Null functions allocate through the engine heap; `opaque` is handed to both.
    explicit tZlibInflater(bool initNow = true, tZlibAlloc alloc = nullptr, tZlibFree free = nullptr,
                           void* opaque = nullptr) noexcept;
    ~tZlibInflater() { fEnd(); }
    tZlibInflater(const tZlibInflater&) = delete;
    tZlibInflater& operator=(const tZlibInflater&) = delete;

    // False when zlib could not set the stream up (its memory was refused).
    bool fInit() noexcept;
    // Inflates the input into the room given, in one call: the bytes produced, 0 when the
    // stream is not set up, -1 for damaged data, refused memory, or output that would not fit
    // (input left over once the room is full).
    s32 fInflate(const void* input, u32 inputLength, void* output, u32 outputRoom) noexcept;
    // Whether the stream has reached its end marker.
    bool fFinished() const noexcept { return mFinished; }
    void fEnd() noexcept;
    bool fIsInitialised() const noexcept { return mInitialised; }

private:
    // zlib's z_stream, kept out of this header.
    alignas(8) u8 mStream[112];
    tZlibAlloc mAlloc;
    tZlibFree mFree;
    void* mOpaque;
    bool mInitialised = false;
    bool mFinished = false;
};

// Two 32 KB blocks for one inflate stream (its state and its window), so that streaming never
// touches the heap. One reader thread owns a set.
class tInflateWindow
{
public:
    static constexpr u32 cSlotSize = 32 * 1024;

    // The first free slot, whatever its size, or null when both are taken or the request is
    // larger than a slot.
    static void* fWindowAlloc(void* window, u32 items, u32 size) noexcept;
    static void fWindowFree(void* window, void* block) noexcept;
    bool fInUse(u32 slot) const noexcept { return mInUse[slot]; }

private:
    alignas(16) u8 mSlots[2][cSlotSize];
    bool mInUse[2] = {false, false};
};

// Room a compressed copy of `length` bytes may need at most.
u32 fZlibCompressBound(u32 length) noexcept;
// Compresses the input at zlib's default level into the output, in chunks of 128 KB; the
// compressed size, or 0 when zlib failed or the output was too small.
u32 fZlibCompress(const void* input, u32 length, void* output, u32 outputCapacity) noexcept;
} // namespace Ekr
