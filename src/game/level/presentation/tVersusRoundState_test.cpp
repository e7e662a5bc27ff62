#include "game/level/presentation/tVersusRoundState.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Gav
{
namespace
{
struct tSideStep
{
    Ekr::s32 mAttacking;
    Ekr::s32 mRounds;
};

TEST(VersusRoundState, SwapsAlternateTheSidesAndCountARoundAfterBoth)
{
    tVersusRoundState cleared;
    cleared.fClear();
    cleared.fSwapSides();
    EXPECT_EQ(cleared.fAttackingSide(), 0) << "no side yet: side 0 attacks";
    EXPECT_EQ(cleared.fRoundsPlayed(), 0);

    tVersusRoundState round;
    round.mPhaseTimer = 4.0f;
    round.fStart(1);
    EXPECT_EQ(round.fPhase(), 1);
    EXPECT_EQ(round.fFirstAttackingSide(), 1);
    EXPECT_FLOAT_EQ(round.fPhaseTimer(), 4.0f) << "the start leaves the timer";
    const tSideStep expected[] = {{0, 0}, {1, 1}, {0, 1}, {1, 2}};
    for (const tSideStep& step : expected)
    {
        round.fSwapSides();
        EXPECT_EQ(round.fAttackingSide(), step.mAttacking);
        EXPECT_EQ(round.fRoundsPlayed(), step.mRounds);
    }
    round.fEndRound(5.0f);
    EXPECT_EQ(round.fPhase(), 7);
    round.fClear();
    EXPECT_EQ(round.fAttackingSide(), tVersusRoundState::cNoSide);
    EXPECT_EQ(round.fFirstAttackingSide(), tVersusRoundState::cNoSide);
    EXPECT_EQ(round.fPhase(), 0);
    EXPECT_FLOAT_EQ(round.fPhaseTimer(), 0.0f);
}

TEST(VersusRoundState, ATickNeverLeavesTheTimerBelowZero)
{
    const struct
    {
        Ekr::f32 mTimer;
        Ekr::f32 mLeft;
    } cases[] = {{0.3f, 0.0f}, {2.0f, 1.5f}, {0.5f, 0.0f}};
    for (const auto& test : cases)
    {
        tVersusRoundState round;
        round.fBeginWaveSelect(test.mTimer);
        round.fTick(0.5f);
        EXPECT_FLOAT_EQ(round.fPhaseTimer(), test.mLeft) << test.mTimer;
        EXPECT_EQ(round.fPhase(), 4);
    }
}

// The machine moves one phase an update: the announcement (5 s), its end, passed through in one
// update, the wave selection (30 s), the round's start and an attack that sent nothing, each
// passed through in one update, and the summary (5 s). Each timed phase counts from when the
// move into it was due, so the summary runs out in the first update at or after 40 s of game
// time at every step, uneven ones too (without the carry each pass-through update and each
// timer's overshoot would add up to five steps).
TEST(VersusRoundState, TimedPhasesKeepTheirGameTimesThroughPassedThroughPhasesAtEveryStep)
{
    const struct
    {
        const char* mName;
        std::vector<Ekr::f32> mSteps;
    } cases[] = {{"1/20 s", {1.0f / 20.0f}},
                 {"1/60 s", {1.0f / 60.0f}},
                 {"1/120 s", {1.0f / 120.0f}},
                 {"uneven", {1.0f / 60.0f, 1.0f / 15.0f, 1.0f / 120.0f, 0.043f, 1.0f / 60.0f, 0.061f}}};
    for (const auto& test : cases)
    {
        tVersusRoundState round;
        round.fStart(0);
        round.fBeginDefend(5.0f);
        double time = 0.0;
        Ekr::f32 last = 0.0f;
        for (std::size_t update = 0; round.fPhase() != tVersusRoundState::cPhaseNone && update < 100000;
             ++update)
        {
            last = test.mSteps[update % test.mSteps.size()];
            time += static_cast<double>(last);
            round.fTick(last);
            switch (round.fPhase())
            {
                case tVersusRoundState::cPhaseDefend:
                    if (round.fPhaseTimer() <= 0.0f)
                    {
                        round.fEndDefend();
                    }
                    break;
                case tVersusRoundState::cPhaseDefendOver:
                    round.fBeginWaveSelect(30.0f);
                    break;
                case tVersusRoundState::cPhaseWaveSelect:
                    if (round.fPhaseTimer() <= 0.0f)
                    {
                        round.fBeginRound();
                    }
                    break;
                case tVersusRoundState::cPhaseRoundStart:
                    round.fBeginAttack();
                    break;
                case tVersusRoundState::cPhaseAttack:
                    round.fEndRound(5.0f);
                    break;
                case tVersusRoundState::cPhaseRoundOver:
                    if (round.fPhaseTimer() <= 0.0f)
                    {
                        round.mPhase = tVersusRoundState::cPhaseNone;
                    }
                    break;
                default:
                    break;
            }
        }
        EXPECT_GE(time, 40.0 - 1e-3) << test.mName;
        EXPECT_LT(time, 40.0 + static_cast<double>(last) + 1e-3) << test.mName;
    }

    // A move due earlier (a purchase whose countdown ran out 0.3 s ago) counts the next timed phase
    // from then; one due now (an attack whose units came out and are gone) from this update.
    tVersusRoundState round;
    round.fTick(2.0f);
    round.fDueAgo(0.3f);
    round.fEndRound(5.0f);
    EXPECT_FLOAT_EQ(round.fPhaseTimer(), 4.7f);
    round.fDueAgo(0.0f);
    round.fBeginDefend(5.0f);
    EXPECT_FLOAT_EQ(round.fPhaseTimer(), 5.0f);
}

// Players are stand-in addresses: the table keys them and asks its owner's test whether they are
// local, never looking inside.
struct tSelectionPlayers
{
    tPlayer* fPlayer(Ekr::u32 index) { return reinterpret_cast<tPlayer*>(&mBytes[index]); }
    bool fIsLocal(const tPlayer& player) const { return mLocal.count(&player) != 0; }

    Ekr::u8 mBytes[4] = {};
    std::set<const tPlayer*> mLocal;
};

TEST(VersusSelectionTable, OnlyLocalPlayersHaveEntries)
{
    tSelectionPlayers players;
    tPlayer* const local = players.fPlayer(0);
    tPlayer* const remote = players.fPlayer(1);
    tPlayer* const late = players.fPlayer(2);
    players.mLocal = {local, late};

    tVersusSelectionTable table([&](const tPlayer& player) { return players.fIsLocal(player); });
    const std::vector<tPlayer*> atReset = {local, remote, nullptr};
    table.fResetForLocalPlayers(atReset);
    EXPECT_TRUE(table.fHasEntry(local));
    EXPECT_EQ(table.fWavesSelected(local), 0);

    // A player that is not local, or none: reads 0, writes nothing.
    table.fCountSelection(remote);
    table.fSetSelectionStart(remote, 3.0f);
    table.fCountSelection(nullptr);
    EXPECT_EQ(table.fWavesSelected(remote), 0);
    EXPECT_FLOAT_EQ(table.fSelectionStart(remote), 0.0f);
    EXPECT_FALSE(table.fHasEntry(remote));
    EXPECT_EQ(table.fWavesSelected(nullptr), 0);

    // A local player who joined after the reset: no entry until a write makes one.
    EXPECT_FALSE(table.fHasEntry(late));
    EXPECT_EQ(table.fWavesSelected(late), 0);
    EXPECT_FALSE(table.fHasEntry(late)) << "a read makes none";
    table.fSetSelectionStart(late, 12.5f);
    EXPECT_TRUE(table.fHasEntry(late));
    EXPECT_FLOAT_EQ(table.fSelectionStart(late), 12.5f);
    EXPECT_EQ(table.fWavesSelected(late), 0);

    // The count is 8 bits: 256 selections come back to 0.
    for (int i = 0; i < 256; ++i)
    {
        table.fCountSelection(local);
    }
    EXPECT_EQ(table.fWavesSelected(local), 0);
    table.fCountSelection(local);
    EXPECT_EQ(table.fWavesSelected(local), 1);

    // A reset starts every local player over and forgets the others.
    const std::vector<tPlayer*> again = {local};
    table.fResetForLocalPlayers(again);
    EXPECT_EQ(table.fWavesSelected(local), 0);
    EXPECT_FALSE(table.fHasEntry(late));
}
} // namespace
} // namespace Gav
