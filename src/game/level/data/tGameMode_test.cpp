/*
 * Checks the game mode's flag questions against a table of expected answers, then its default
 * value, its bit-number bounds and its copying. Each test builds its own mode, so they share no
 * state and can run in any order.
 */
#include "game/level/data/tGameMode.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Gav
{
namespace GameModeTest
{
// One row of the table: the flags to set and the answer expected from each question. mName is
// printed when a check fails, as the loop would not otherwise tell which row it was.
struct tModeCase
{
    const char* mName;
    Ekr::u8 mFlags;
    bool mSinglePlayer;
    bool mSinglePlayerOrCoop;
    bool mMultiPlayer;
    bool mLocal;
    bool mNet;
    bool mSplitScreen;
};

// Each row's answers worked out by hand from the flag rules: multiplayer is any of the three
// low bits, split screen is multiplayer without the network.
constexpr tModeCase cCases[] = {
    {"no flags", 0, true, true, false, true, false, false},
    {"co-op", tGameMode::cCoOp, false, true, true, true, false, true},
    {"co-op online", tGameMode::cCoOp | tGameMode::cNetworked, false, true, true, false, true, false},
    {"versus", tGameMode::cVersus, false, false, true, true, false, true},
    {"online", tGameMode::cNetworked, false, false, true, false, true, false},
    {"survival", tGameMode::cSurvival, true, true, false, true, false, false},
    {"every rule flag but the three",
     tGameMode::cSurvival | tGameMode::cOffense | tGameMode::cClassic | tGameMode::cCustomise |
         tGameMode::cRoundBased,
     true, true, false, true, false, false},
};

TEST(GameModeTest, TestsFollowTheFlags)
{
    for (const tModeCase& c : cCases)
    {
        // A new mode for each row keeps the flags of one from reaching the next.
        tGameMode mode;
        mode.mState = tGameMode::cStateNormal;
        mode.mFlags = c.mFlags;
        EXPECT_EQ(mode.fIsSinglePlayer(), c.mSinglePlayer) << c.mName;
        EXPECT_EQ(mode.fIsSinglePlayerOrCoop(), c.mSinglePlayerOrCoop) << c.mName;
        EXPECT_EQ(mode.fIsMultiPlayer(), c.mMultiPlayer) << c.mName;
        EXPECT_EQ(mode.fIsLocal(), c.mLocal) << c.mName;
        EXPECT_EQ(mode.fIsNetworked(), c.mNet) << c.mName;
        EXPECT_EQ(mode.fIsSplitScreen(), c.mSplitScreen) << c.mName;
    }
}

TEST(GameModeTest, NewValueIsInvalidSinglePlayerAndLocal)
{
    const tGameMode mode;
    Ekr::u32 word = 0;
    std::memcpy(&word, &mode, sizeof(word));
    // mState is the first byte and holds 2, the other three are 0, so the word reads 2 on a
    // little-endian machine.
    EXPECT_EQ(word, 2u);
    EXPECT_TRUE(mode.fInvalid());
    EXPECT_FALSE(mode.fIsFrontEnd());
    EXPECT_TRUE(mode.fIsSinglePlayer());
    EXPECT_FALSE(mode.fIsMultiPlayer());
    EXPECT_TRUE(mode.fIsLocal());
    EXPECT_FALSE(mode.fIsSplitScreen());
}

TEST(GameModeTest, AddFlagTakesBitNumbersBelowEight)
{
    tGameMode mode;
    mode.fAddFlag(8);
    mode.fAddFlag(31);
    EXPECT_EQ(mode.mFlags, 0);
    EXPECT_FALSE(mode.fHasFlag(8));
    // Bit 7 is the highest accepted: 1u << 7 is 0x80, the round-based flag.
    mode.fAddFlag(7);
    EXPECT_TRUE(mode.fIsRoundBased());
    EXPECT_EQ(mode.mFlags, 0x80);
    EXPECT_TRUE(mode.fHasFlag(7));
}

TEST(GameModeTest, CopyKeepsAllFourBytes)
{
    tGameMode mode;
    mode.mState = tGameMode::cStateNormal;
    // 0x45 is 0x40, 0x04 and 0x01 together: customise, networked and co-op.
    mode.mFlags = 0x45;
    mode.mPad[0] = 0xAB;
    mode.mPad[1] = 0xCD;
    const tGameMode copy = mode;
    // The last two bytes are declared members, so copying must carry them too; unnamed padding
    // would have no such guarantee.
    EXPECT_EQ(std::memcmp(&copy, &mode, sizeof(tGameMode)), 0);
    EXPECT_EQ(copy.mPad[1], 0xCD);
}
} // namespace GameModeTest
} // namespace Gav
