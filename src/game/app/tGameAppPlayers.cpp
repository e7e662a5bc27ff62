// The game application's players: look-ups over the list, leaving, the single-screen control
// and the split of the screen between two local players.

#include "game/app/tGameApp.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/fx/tGameEffects.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "game/controls/tGameController.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
// False puts the two players side by side, true one above the other. It is read during a layout,
// so a change shows at the next fLayOutViewports.
tDevVarBool gSplitHorizontal("Game_SplitHorizontal", false);
}

// The result is an index into mPlayers, remote players included. A null user matches the first
// player that has no user, and gives -1 only if there is none.
s32 tGameApp::fWhichPlayer(const tUser* user) const noexcept
{
    for (u32 i = 0; i < mPlayers.fCount(); ++i)
    {
        if (mPlayers[i] && mPlayers[i]->fUserPtr() == user)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

namespace
{
// The row of the viewport while post effects run and have one; -1 otherwise.
s32 fDamageEffectRow(const tGamePostEffectManagerPtr& effects, s32 viewport, u32 rows) noexcept
{
    // The sign is tested before the cast, since -1 would become a huge unsigned row. The smaller
    // of the two counts keeps the row valid both for the post effects and for the caller's array:
    // with 2 effect rows and 4 array rows, viewport 1 gives 1 and viewport 2 gives -1.
    return effects && viewport >= 0 && static_cast<u32>(viewport) < std::min(effects->fRowCount(), rows)
               ? viewport
               : -1;
}
} // namespace

// Keeps a copy of the values beside the post effect's own, so that fDamageEffect can report them.
// Without a valid row neither is touched and the call is lost, not deferred.
void tGameApp::fSetDamageEffect(s32 viewport, f32 strength, f32 intensity) noexcept
{
    const s32 row = fDamageEffectRow(mPostEffects, viewport, cDamageEffectRows);
    if (row >= 0)
    {
        mDamageEffects[static_cast<u32>(row)] = tDamageEffect{true, strength, intensity};
        mPostEffects->fSetHealthEffect(static_cast<u32>(row), strength, intensity);
    }
}

void tGameApp::fClearDamageEffect(s32 viewport) noexcept
{
    const s32 row = fDamageEffectRow(mPostEffects, viewport, cDamageEffectRows);
    if (row >= 0)
    {
        mDamageEffects[static_cast<u32>(row)] = tDamageEffect();
        mPostEffects->fClearHealthEffect(static_cast<u32>(row));
    }
}

tGameApp::tDamageEffect tGameApp::fDamageEffect(s32 viewport) const noexcept
{
    const s32 row = fDamageEffectRow(mPostEffects, viewport, cDamageEffectRows);
    return row >= 0 ? mDamageEffects[static_cast<u32>(row)] : tDamageEffect();
}

// Compares addresses, so a null player finds the first empty entry, or -1 if the list has none.
s32 tGameApp::fPlayerIndex(const tPlayer* player) const noexcept
{
    for (u32 i = 0; i < mPlayers.fCount(); ++i)
    {
        if (mPlayers[i].fGetRawPtr() == player)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

tPlayer* tGameApp::fPlayerByPlayerId(s32 id) const noexcept
{
    for (const tPlayerPtr& player : mPlayers)
    {
        if (player && player->fPlayerId() == id)
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}

tPlayer* tGameApp::fPlayerByNetId(s32 netId) const noexcept
{
    // -1 is the id of a player that has no net id yet; without this test the search would return
    // the first such player.
    if (netId == -1)
    {
        return nullptr;
    }
    for (const tPlayerPtr& player : mPlayers)
    {
        if (player && player->fNetId() == netId)
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}

// The same number can name different players: if one has player id 7 and another net id 7, the
// game mode of the current level decides which is returned.
tPlayer* tGameApp::fPlayerById(s32 id) const noexcept
{
    return mCurrentLevelLoadInfo.mGameMode.fIsNetworked() ? fPlayerByNetId(id) : fPlayerByPlayerId(id);
}

// The front-end player can exist before anyone has joined, so it counts only once there is a local
// player. Until then the joining player's user is returned, if there is one.
tUser* tGameApp::fFrontEndOrJoiningUser() const noexcept
{
    if (mLocalPlayerCount > 0 && mFrontEndPlayer)
    {
        return mFrontEndPlayer->fUserPtr();
    }
    return mJoiningPlayer ? mJoiningPlayer->fUserPtr() : nullptr;
}

// The network session's player list is the application's own while no session runs.
s32 tGameApp::fCurrentTeam() const noexcept
{
    for (const tPlayerPtr& player : mPlayers)
    {
        if (player && player->fIsLocalUser())
        {
            return player->fTeam();
        }
    }
    return 0;
}

void tGameApp::fExitOnlineGame()
{
    if (mNetwork)
    {
        mNetwork->fLeaveOnlineGame();
    }
    // Tested after the session is left, so a level switch pending by then is kept and not replaced
    // by the front end.
    if (mLevelSwitchPending == 0)
    {
        fLoadFrontEnd(0);
    }
}

tPlayer* tGameApp::fPlayerByCountry(const tStringPtr& country) const noexcept
{
    for (const tPlayerPtr& player : mPlayers)
    {
        if (player && player->fCountry() == country)
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}

// Takes the first local player in list order that is not the front-end player. With local players
// at 0 and 2 and a remote one at 1, the result is player 2.
tPlayer* tGameApp::fSecondaryPlayer() const noexcept
{
    if (mPlayers.fCount() < 2)
    {
        return nullptr;
    }
    for (const tPlayerPtr& player : mPlayers)
    {
        if (player && player != mFrontEndPlayer && player->fIsLocalUser())
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}

void tGameApp::fAddPlayer(const tPlayerPtr& player)
{
    mPlayers.fPushBack(player);
}

void tGameApp::fClearLevelPlayers() noexcept
{
    mLevelPlayers.fSetCount(0);
}

void tGameApp::fAddLevelPlayer(const tPlayerPtr& player)
{
    mLevelPlayers.fPushBack(player);
}

// Appends to the caller's array without clearing it first.
void tGameApp::fTeamPlayers(s32 team, tGrowableArray<tPlayer*>& out) const
{
    for (const tPlayerPtr& player : mPlayers)
    {
        if (player && player->fTeam() == team)
        {
            out.fPushBack(player.fGetRawPtr());
        }
    }
}

void tGameApp::fRemovePlayer(const tPlayer* player)
{
    // Done before the erase, which may drop the last reference to the player, and done even if the
    // player is not in the list.
    Ekr::tGameEffects::fInstance().fRemoveListener(player);
    const s32 index = fPlayerIndex(player);
    if (index >= 0)
    {
        mPlayers.fEraseOrdered(static_cast<u32>(index));
    }
}

// Moves the local players forward in place, keeping their order, then cuts the tail; empty entries
// go too. For local, remote, local, entry 2 is copied to 1 and the count becomes 2.
void tGameApp::fKeepOnlyLocalPlayers()
{
    u32 kept = 0;
    for (u32 i = 0; i < mPlayers.fCount(); ++i)
    {
        if (mPlayers[i] && mPlayers[i]->fIsLocalUser())
        {
            if (kept != i)
            {
                mPlayers[kept] = mPlayers[i];
            }
            ++kept;
        }
    }
    mPlayers.fSetCount(kept);
}

void tGameApp::fSetSingleScreenCoop(bool on)
{
    // Only a real change hands control back to player 0; setting the same value again keeps the
    // index but still lays out the viewports.
    if (fSingleScreenCoop() != on)
    {
        mSingleScreenControlIndex = 0;
    }
    mSingleScreenCoop = on ? 1 : 0;
    fLayOutViewports();
}

void tGameApp::fSetSingleScreenControlIndex(s32 index)
{
    // Compared unsigned: a negative index takes the last player.
    const u32 last = mPlayers.fCount() - 1;
    // With three players last is 2: an index of 5 gives 2, and -3 becomes 4294967293 and also
    // gives 2.
    mSingleScreenControlIndex = static_cast<s32>(std::min(static_cast<u32>(index), last));
}

// fRemovePlayer does not adjust the index, so it may name nobody after a player has left; the
// first player then has control.
tPlayer* tGameApp::fSingleScreenControlPlayer() const noexcept
{
    tPlayer* const player = fPlayer(static_cast<u32>(mSingleScreenControlIndex));
    return player != nullptr ? player : fPlayer(0);
}

void tGameApp::fForcePlayerLeave(u32 index)
{
    // The mask has 32 bits, and a shift by 32 or more is undefined. The leave itself waits for
    // fLeaveStep.
    if (index < 32)
    {
        mForceLeaveMask |= 1u << index;
    }
}

// Carries out at most one requested leave per call, highest index first, because an erase shifts
// the players behind it and the lower bits still pending must keep naming the same players. With
// bits 0 and 1 set and two local players, the first call removes player 1 and the next one handles
// player 0.
void tGameApp::fLeaveStep()
{
    for (s32 i = static_cast<s32>(mLocalPlayerCount) - 1; i >= 0; --i)
    {
        const u32 bit = 1u << i;
        if ((mForceLeaveMask & bit) == 0)
        {
            continue;
        }
        // The front-end player's profile may be the one being saved.
        if (i == 0 && mSessionData->mSaveUI)
        {
            // The bit stays set, so the request is tried again on later calls until the save is
            // over.
            continue;
        }
        if (i == 0)
        {
            fResetPlayers();
            // Player 0's leave resets all players, so requests still noted for the old list must
            // not hit the new one.
            mForceLeaveMask = 0;
        }
        else
        {
            mForceLeaveMask &= ~bit;
            if (static_cast<u32>(i) < mPlayers.fCount())
            {
                mPlayers.fEraseOrdered(static_cast<u32>(i));
            }
            --mLocalPlayerCount;
        }
        fLayOutViewports();
        return;
    }
}

namespace
{
// An action's bindings in the UI row of the default controller.
struct tUIBindings
{
    explicit tUIBindings(s32 action) noexcept
    {
        const tGameController& controller = tGameController::fDefaultGameController();
        const u32 row = tGameController::cProfileUI;
        const u32 index = static_cast<u32>(action);
        mGamepad = static_cast<u32>(controller.fGetGamepadBinding(row, index));
        mKey = controller.fGetKeyboardBinding(row, index);
        mMouse = controller.fGetMouseBinding(row, index);
    }

    bool fPressed(const tGamepad& gamepad, const tKeyboard& keyboard, const tMouse& mouse) const noexcept
    {
        // Each device is asked only if the action has a binding on it; the values for no binding
        // are not buttons to look up.
        return (mGamepad != 0 && gamepad.fButtonDown(mGamepad)) ||
               (mKey != tGameController::cNoKey && keyboard.fButtonDown(static_cast<u32>(mKey))) ||
               (mMouse != tGameController::cNoMouseButton && mouse.fButtonDown(static_cast<u32>(mMouse)));
    }

    u32 mGamepad = 0;
    s32 mKey = 0;
    s32 mMouse = 0;
};

bool fUserPressed(const tUIBindings& bindings, const tUser* user) noexcept
{
    return user != nullptr && bindings.fPressed(user->fRawGamepad(), user->fRawKeyboard(), user->fRawMouse());
}
} // namespace

tUser* tGameApp::fFindWithGameControlPressed(s32 action, bool playersOnly) const
{
    const tUIBindings bindings(action);
    if (playersOnly)
    {
        // Both limits are needed: the local count leaves out later entries, and the list may be
        // shorter than that count.
        for (u32 i = 0; i < mLocalPlayerCount && i < mPlayers.fCount(); ++i)
        {
            tUser* const user = mPlayers[i] ? mPlayers[i]->fUserPtr() : nullptr;
            if (fUserPressed(bindings, user))
            {
                return user;
            }
        }
        return nullptr;
    }
    // Goes over the machine's local users, whether or not they have joined as players.
    for (const tRefCounterPtr<tUser>& user : tUser::fLocalUsers())
    {
        if (fUserPressed(bindings, user.fGetRawPtr()))
        {
            return user.fGetRawPtr();
        }
    }
    return nullptr;
}

bool tGameApp::fIsLocalGamepadButtonDown(s32 action)
{
    const tUIBindings bindings(action);
    for (const tGamepad* const gamepad : tGamepad::fAllGamepads())
    {
        // Pads are tested with the null keyboard and mouse, and the shared keyboard and mouse once
        // afterwards with the null pad, so those two work even when no pad exists.
        if (bindings.fPressed(*gamepad, tKeyboard::fNull(), tMouse::fNull()))
        {
            return true;
        }
    }
    return bindings.fPressed(tGamepad::fNull(), tKeyboard::fInstance(), tMouse::fInstance());
}

tPlayer* tGameApp::fAnyPlayerWithButtonDown(bool localOnly, u32 profile, u32 action, s32 level) const
{
    for (const tPlayerPtr& player : mPlayers)
    {
        // Unlike the two searches above, this one asks the player's own controller, not the
        // default one's UI row.
        if (player && (!localOnly || player->fIsLocalUser()) &&
            player->fGameController().fButtonDown(profile, action, level))
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}

// Only the edges where the halves meet change, and they go to the middle of the screen, not of the
// given rectangle: a left of 0.1 and a right of 1.0 give 0.1 to 0.5 and 0.5 to 1.0.
tGameApp::tViewportSplit tGameApp::fSplitViewports(const Math::tRect& full, bool horizontal) noexcept
{
    // The rectangle's numbers in order: top, left, bottom, right.
    tViewportSplit split{full, full};
    if (horizontal)
    {
        split.mFirst.mBottom = 0.5f;
        split.mSecond.mTop = 0.5f;
    }
    else
    {
        split.mFirst.mRight = 0.5f;
        split.mSecond.mLeft = 0.5f;
    }
    return split;
}

void tGameApp::fLayOutViewports()
{
    Gfx::tAppScreen* const screen = fScreen().fGetRawPtr();
    if (screen == nullptr)
    {
        return;
    }
    // A second viewport only in a level, for a second local player, without a shared screen.
    tPlayer* const secondary =
        !mCurrentLevelLoadInfo.mGameMode.fIsFrontEnd() && mLocalPlayerCount >= 2 && !fSingleScreenCoop()
            ? fSecondaryPlayer()
            : nullptr;
    const u32 count = secondary != nullptr ? 2 : 1;
    // Viewports are set up again only when their number changes, and before viewport 1 is used
    // below. The rectangles are set on each call, so a changed split direction needs no new setup.
    if (screen->fViewportCount() != count)
    {
        fSetupViewports(count, count, true);
    }
    // Viewport rectangles are fractions of the screen.
    Math::tRect full;
    full.mBottom = 1.0f;
    full.mRight = 1.0f;
    const tViewportSplit split = fSplitViewports(full, fSplitHorizontal());
    screen->fViewport(0)->fSetRect(secondary != nullptr ? split.mFirst : full);
    if (mFrontEndPlayer && mFrontEndPlayer->fUserPtr() != nullptr)
    {
        mFrontEndPlayer->fUserPtr()->fSetViewport(screen, screen->fViewport(0));
    }
    if (secondary != nullptr)
    {
        screen->fViewport(1)->fSetRect(split.mSecond);
        if (secondary->fUserPtr() != nullptr)
        {
            secondary->fUserPtr()->fSetViewport(screen, screen->fViewport(1));
        }
    }
}

bool tGameApp::fSplitHorizontal() noexcept
{
    return gSplitHorizontal;
}
} // namespace Gav
