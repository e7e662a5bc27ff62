/*
 * Takes weak pointers through null, a living player and that player's end, and checks what they
 * read at each stage.
 */
#include "game/player/tPlayerWeakPtr.hpp"

#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
TEST(PlayerWeakPtr, ResetDetachAndThePlayersEnd)
{
    tPlayerWeakPtr nothing;
    EXPECT_EQ(nothing.fReset(nullptr), nullptr);
    EXPECT_FALSE(nothing.fIsLinked());
    EXPECT_EQ(nothing.fGet(), nullptr);
    EXPECT_EQ(nothing.fDetach(), nullptr) << "never linked";
    EXPECT_FALSE(nothing.fUnlink());

    tPlayerWeakPtr first;
    tPlayerWeakPtr second;
    {
        const tPlayerPtr player(new tPlayer);
        first.fReset(player.fGetRawPtr());
        second.fReset(player.fGetRawPtr());
        // Reset to the same player links it again at the head.
        EXPECT_EQ(first.fReset(player.fGetRawPtr()), player.fGetRawPtr());
        // The head is read under the list's own lock. The repeated reset took first out and pushed
        // it in front of second.
        player->fWeakList().fLock();
        EXPECT_EQ(player->fWeakList().fHead().load(), &first.fNode());
        player->fWeakList().fUnlock();
        EXPECT_EQ(second.fGet(), player.fGetRawPtr());

        // Destroyed before the player, as locals go in reverse order, so it unlinks from a living
        // list.
        const tPlayerWeakPtr copy(second);
        EXPECT_EQ(copy.fGet(), player.fGetRawPtr());
        EXPECT_EQ(second.fDetach(), player.fGetRawPtr());
        EXPECT_EQ(second.fGet(), nullptr);
        // Linked again, so that the player's end has this pointer to clear too.
        second.fReset(player.fGetRawPtr());
    }
    EXPECT_EQ(first.fGet(), nullptr) << "the player is gone";
    EXPECT_EQ(second.fGet(), nullptr);
    EXPECT_EQ(first.fDetach(), nullptr);
}
} // namespace
} // namespace Gav
