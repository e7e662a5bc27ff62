/*
 * Moves a weak pointer's node in and out of the weak list of the player it points at.
 */
#include "game/player/tPlayerWeakPtr.hpp"

#include "game/player/tPlayer.hpp"

namespace Gav
{
bool tPlayerWeakPtr::fUnlink() noexcept
{
    if (!mNode.fIsLinked() || mTarget == nullptr)
    {
        return false;
    }
    mTarget->fWeakList().fRemove(mNode);
    return true;
}

tPlayer* tPlayerWeakPtr::fDetach() noexcept
{
    // Read before fUnlink, after which the node no longer counts as linked.
    tPlayer* const target = mNode.fIsLinked() ? mTarget : nullptr;
    fUnlink();
    return target;
}

tPlayer* tPlayerWeakPtr::fReset(tPlayer* player) noexcept
{
    // Must come before mTarget changes, since fUnlink finds the old list through it.
    fDetach();
    mTarget = player;
    if (player != nullptr)
    {
        player->fWeakList().fPushFront(mNode);
    }
    return player;
}
} // namespace Gav
