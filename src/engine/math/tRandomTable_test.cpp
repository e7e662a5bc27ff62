#include "engine/math/tRandomTable.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Ekr
{
namespace
{
// The seed block: state 1 stepped by the linear generator, the low 23 bits shifted up by 9.
std::vector<u32> fSeedBlock()
{
    std::vector<u32> block(tRandomTable::cBlockSize);
    u32 state = 1;
    for (u32& word : block)
    {
        state = state * 1103515245u + 12345u;
        word = (state & 0x7FFFFFu) << 9;
    }
    return block;
}

// Hands the seed block to the standard library's twister as its raw state.
struct tStateSeed
{
    using result_type = u32;
    std::vector<u32> mWords;
    template <typename It>
    void generate(It first, It last) const
    {
        for (u32 i = 0; first != last; ++first, ++i)
        {
            *first = mWords[i];
        }
    }
};

// The twister's published output tempering.
u32 fTemper(u32 y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
} // namespace

// Every block is the next state of the standard twister started from the seed block: its
// tempered outputs, untempered in the table.
TEST(RandomTable, EqualsTheStandardTwisterUntempered)
{
    tStateSeed seed{fSeedBlock()};
    std::mt19937 twister(seed);
    const u32* table = tRandomTable::fTable();
    for (u32 i = 0; i < tRandomTable::cSize; ++i)
    {
        ASSERT_EQ(fTemper(table[i]), twister()) << "word " << i;
    }
    // Word 0 is the updated state, not the seed word itself.
    EXPECT_NE(table[0], seed.mWords[0]);
}

TEST(RandomTable, CursorsWalkTheTableAndWrap)
{
    const u32* table = tRandomTable::fTable();
    tRandomTable a;
    tRandomTable b;
    a.fSeed(tRandomTable::cSize);
    b.fSeed(0);
    for (u32 i = 0; i < tRandomTable::cSize; ++i)
    {
        const u32 value = a.fNext();
        ASSERT_EQ(value, table[i]);
        ASSERT_EQ(b.fNext(), value);
    }
    EXPECT_EQ(a.fNext(), table[0]);

    tRandomTable last(tRandomTable::cSize - 1);
    EXPECT_EQ(last.fNext(), table[tRandomTable::cSize - 1]);
    EXPECT_EQ(last.fNext(), table[0]);
    last.fReset();
    EXPECT_EQ(last.fNext(), table[0]);
}
} // namespace Ekr
