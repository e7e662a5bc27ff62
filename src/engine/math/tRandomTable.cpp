#include "engine/math/tRandomTable.hpp"

#include "engine/math/tRandom.hpp"

#include <array>
#include <cmath>
#include <cstring>

namespace Ekr
{
namespace
{
// One state update of the MT19937 twister over a block of 624 words, in place.
void fTwist(u32* w) noexcept
{
    constexpr u32 n = tRandomTable::cBlockSize;
    for (u32 i = 0; i < n; ++i)
    {
        const u32 y = (w[i] & 0x80000000u) | (w[(i + 1) % n] & 0x7FFFFFFFu);
        w[i] = w[(i + 397) % n] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908B0DFu : 0u);
    }
}

struct tFilledTable
{
    std::array<u32, tRandomTable::cSize> mWords;
    tFilledTable() noexcept { tRandomTable::fBuild(mWords.data()); }
};
} // namespace

void tRandomTable::fBuild(u32* words) noexcept
{
    tRandom random(1);
    for (u32 i = 0; i < cBlockSize; ++i)
    {
        // The scaling is done in single precision, as the stored values have always been made.
        words[i] = tRandom::fSeedFromDrawSingle(random.fFloatZeroToOne());
    }
    fTwist(words);
    for (u32 block = 1; block < cBlockCount; ++block)
    {
        u32* dst = words + block * cBlockSize;
        std::memcpy(dst, dst - cBlockSize, cBlockSize * sizeof(u32));
        fTwist(dst);
    }
}

const u32* tRandomTable::fTable() noexcept
{
    // Filled on first use, so that start-up code running before this unit's statics can draw.
    static const tFilledTable table;
    return table.mWords.data();
}
} // namespace Ekr
