/*
 * Checks a player's money and tickets: purchases and the change event, saturation at the ends of
 * the 32-bit range, and the ticket count with and without co-operative play. The ticket test
 * installs a host through a scope, and the players take the ticket allowance, the co-op flag and
 * the other local player from it, so changing the host's fields changes later results.
 */
#include "game/flags/GameFlags.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace Gav
{
namespace
{
// Two local players in a co-operative level of 20 tickets.
class tCoOpHost : public tPlayerHost
{
public:
    bool fIsCoOp() const override { return mCoOp; }
    Ekr::s32 fTicketCount() const override { return 20; }
    tPlayer* fOtherLocalPlayer(const tPlayer* player) const override
    {
        // Each of the two players gets the other, and a player that is neither gets null.
        return player == mFirst ? mSecond : player == mSecond ? mFirst : nullptr;
    }
    bool mCoOp = true;
    tPlayer* mFirst = nullptr;
    tPlayer* mSecond = nullptr;
};

struct tMoneyEvents
{
    // The listener calls a plain function pointer, so the object to count on comes back as self.
    static void fCount(void* self, tPlayer*) { ++static_cast<tMoneyEvents*>(self)->mCount; }
    Ekr::u32 mCount = 0;
};

TEST(PlayerMoney, ClampingPurchasesAndTheSpentStatistic)
{
    const tPlayerPtr player(new tPlayer);
    tMoneyEvents events;
    tPlayer::tMoneyChanged::tListener listener(&events, &tMoneyEvents::fCount);
    player->fMoneyChanged().fConnect(&listener);

    player->fSetMoneyClamped(-5);
    EXPECT_EQ(player->fMoney(), 0);
    EXPECT_EQ(events.mCount, 1u) << "the event fires even when nothing changed";

    player->fSetMoney(5);
    EXPECT_FALSE(player->fAttemptPurchase(10, false));
    EXPECT_EQ(player->fMoney(), 5);
    EXPECT_EQ(player->fStats().fStat(SessionStatIds::fMoneySpent()), 0.0f);
    EXPECT_TRUE(player->fCanAfford(5));
    EXPECT_FALSE(player->fCanAfford(6));

    // With true the purchase goes through although only 5 is left: money stops at 0, not -5, while
    // the statistic takes the full 10.
    EXPECT_TRUE(player->fAttemptPurchase(10, true));
    EXPECT_EQ(player->fMoney(), 0);
    EXPECT_EQ(player->fStats().fStat(SessionStatIds::fMoneySpent()), 10.0f) << "the whole cost counts";

    player->fAddInGameMoney(7);
    EXPECT_EQ(player->fMoney(), 7);
    EXPECT_EQ(player->fStats().fStat(SessionStatIds::fMoneyEarned()), 7.0f);
}

TEST(PlayerMoney, MoneySaturatesInsteadOfOverflowing)
{
    const tPlayerPtr player(new tPlayer);
    const Ekr::s32 most = std::numeric_limits<Ekr::s32>::max();
    player->fSetMoney(most - 1);
    player->fAddInGameMoney(10);
    EXPECT_EQ(player->fMoney(), most);
    player->fSetMoney(0);
    // Negating the lowest value does not fit: 0 + 2147483648 is one above the maximum, so the
    // result has to saturate.
    player->fSpendMoney(std::numeric_limits<Ekr::s32>::min());
    EXPECT_EQ(player->fMoney(), most) << "spending the lowest amount adds the most there is";
}

TEST(PlayerMoney, TicketsFollowTheGoalReachesAndAreSharedInCoOp)
{
    tCoOpHost host;
    const tPlayerPtr first(new tPlayer);
    const tPlayerPtr second(new tPlayer);
    host.mFirst = first.fGetRawPtr();
    host.mSecond = second.fGetRawPtr();
    tPlayerHost::tScoped scope(host);

    EXPECT_EQ(first->fTickets(), 20);
    first->fSubtractTickets(3);
    EXPECT_EQ(first->fTickets(), 17);
    EXPECT_EQ(second->fTickets(), 17);
    EXPECT_EQ(second->fDamageEffectUpdates(), 1u);
    first->fSetTickets(50);
    // The count is the host's 20 less the tickets lost, here 20 - 3, so setting 50 has no effect.
    EXPECT_EQ(first->fTickets(), 17) << "tickets are not stored";

    host.mCoOp = false;
    second->fSubtractTickets(25);
    // The shared loss of 3 already counted for this player: 20 - 3 - 25 = -8.
    EXPECT_EQ(second->fTickets(), -8) << "may go below zero";
    EXPECT_EQ(first->fTickets(), 17) << "alone outside co-operative play";
    first->fOnEnemyReachedGoal(UNIT_TYPE_INFANTRY);
    EXPECT_EQ(first->fTickets(), 16);
    EXPECT_EQ(first->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_REACHED_TOY_BOX_INFANTRY")), 1.0f);
    first->fOnEnemyReachedGoal(UNIT_TYPE_NONE);
    EXPECT_EQ(first->fTickets(), 15) << "every reach costs a ticket";
    EXPECT_FALSE(first->fStats().fHasStat(Ekr::tStringPtr("SESSION_STATS_REACHED_TOY_BOX_NONE")));
    scope.fEnd();
    // The losses outlive the host: 3 + 1 + 1 = 5 taken from an allowance of 0.
    EXPECT_EQ(first->fTickets(), -5) << "no host, no ticket allowance";
}
} // namespace
} // namespace Gav
