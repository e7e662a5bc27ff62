#pragma once

// Cheap repeatable pseudo-random numbers for effects, renderables and animation: one
// program-wide table of 12480 words, filled once at start-up, and cursors that walk it and wrap.
// Two cursors seeded alike give the same sequence whatever else the program draws.

#include "engine/base/core/Types.hpp"

#include <type_traits>

namespace Ekr
{
class tRandomTable
{
public:
    // 20 blocks of 624 words: one generator state per block.
    static constexpr u32 cBlockSize = 624;
    static constexpr u32 cBlockCount = 20;
    static constexpr u32 cSize = cBlockSize * cBlockCount;

    constexpr tRandomTable() noexcept = default;
    constexpr explicit tRandomTable(u32 seed) noexcept : mCursor(seed % cSize) {}

    constexpr void fSeed(u32 seed) noexcept { mCursor = seed % cSize; }
    constexpr void fReset() noexcept { mCursor = 0; }
    constexpr u32 fCursor() const noexcept { return mCursor; }

    // The word at the cursor; the cursor moves on and wraps after the last word.
    u32 fNext() noexcept
    {
        if (mCursor >= cSize)
        {
            mCursor = 0;
        }
        return fTable()[mCursor++];
    }
    // The next word over 2^32, in single precision: 0 up to 1 (the top words round to 1).
    f32 fNextUnit() noexcept { return static_cast<f32>(fNext()) / 4294967296.0f; }

    // The shared table, filled on first use.
    static const u32* fTable() noexcept;
    // Fills `words` (cSize entries): a seed block from the engine generator at state 1, then
    // each block is the twister's next state of the one before, stored untempered.
    static void fBuild(u32* words) noexcept;

private:
    u32 mCursor = 0;
};

static_assert(std::is_standard_layout_v<tRandomTable> && sizeof(tRandomTable) == 4);
} // namespace Ekr
