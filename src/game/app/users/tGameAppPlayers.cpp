// The application's players: look-ups over the list, joining and leaving, the single-screen
// control and the split of the screen between two local players.

#include "game/app/users/tGameAppPlayers.hpp"

#include "game/controls/tGameController.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <ostream>

namespace Gav
{
using namespace Ekr;

namespace
{
// Read at each call of fSplitHorizontal, so a change shows at the next call.
tDevVarBool gSplitHorizontal("Game_SplitHorizontal", false);

// An action's bindings in the UI row of the default controller.
struct tUIBindings
{
    // Looks the three bindings up once, so that a search can test many users or gamepads against
    // the same copy.
    explicit tUIBindings(s32 action) noexcept
    {
        const tGameController& controller = tGameController::fDefaultGameController();
        const u32 row = tGameController::cProfileUI;
        const u32 index = static_cast<u32>(action);
        mGamepad = static_cast<u32>(controller.fGetGamepadBinding(row, index));
        mKey = controller.fGetKeyboardBinding(row, index);
        mMouse = controller.fGetMouseBinding(row, index);
    }

    // A device without a binding (0, cNoKey or cNoMouseButton) is ruled out before its button is
    // asked for, so the casts to unsigned never see those two markers.
    bool fPressed(const tGamepad& gamepad, const tKeyboard& keyboard, const tMouse& mouse) const noexcept
    {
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

// The first player of the list the test holds for; null when none does.
template <class tTest>
tPlayer* fFirstPlayer(const tGrowableArray<tPlayerPtr>& players, const tTest& test)
{
    // Empty entries are passed over here, which lets the tests take a reference and leave out a
    // null check.
    for (const tPlayerPtr& player : players)
    {
        if (player && test(*player))
        {
            return player.fGetRawPtr();
        }
    }
    return nullptr;
}
} // namespace

tGameAppPlayers::tGameAppPlayers() = default;
// Defined here, where tPlayer is a complete type: the header only declares it, and destroying the
// members lets go of players.
tGameAppPlayers::~tGameAppPlayers() = default;

tPlayer* tGameAppPlayers::fPlayer(u32 index) const noexcept
{
    return index < mPlayers.fCount() ? mPlayers[index].fGetRawPtr() : nullptr;
}

// Leaves mLocalPlayerCount and the front-end player alone; a local user's player goes through
// fJoinLocal, which keeps them in step with the list.
void tGameAppPlayers::fAddPlayer(const tPlayerPtr& player)
{
    mPlayers.fPushBack(player);
}

bool tGameAppPlayers::fJoinLocal(const tPlayerPtr& player)
{
    mPlayers.fPushBack(player);
    // Taken before the count goes up, and from the count rather than the list's length, so players
    // added by fAddPlayer do not keep the first local player from becoming the front-end player.
    const bool primary = mLocalPlayerCount == 0;
    if (primary)
    {
        mFrontEndPlayer = player;
    }
    ++mLocalPlayerCount;
    return primary;
}

void tGameAppPlayers::fRemovePlayer(const tPlayer* player)
{
    // Comes before the erase, since the list's reference may be the last one to the player. It
    // also runs for a player who is not in the list.
    tGameEffects::fInstance().fRemoveListener(player);
    const s32 index = fPlayerIndex(player);
    if (index >= 0)
    {
        mPlayers.fEraseOrdered(static_cast<u32>(index));
    }
}

void tGameAppPlayers::fKeepOnlyLocalPlayers()
{
    // Packs the list in place: kept is the next place to fill and never passes i, so no entry is
    // overwritten before it is read. With local A, remote B and local C, A stays at 0, C is copied
    // to 1 and the count is cut to 2. Empty entries go as well.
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

// The joining player, the level's players and any requests to leave stay as they are.
void tGameAppPlayers::fReset(const tPlayerPtr& frontEndPlayer)
{
    mPlayers.fSetCount(0);
    mFrontEndPlayer = frontEndPlayer;
    mLocalPlayerCount = 0;
}

// Each of these members holds references of its own, so clearing the list alone would keep the
// front-end, joining or level players alive.
void tGameAppPlayers::fRelease()
{
    mJoiningPlayer.fRelease();
    mFrontEndPlayer.fRelease();
    mLevelPlayers.fSetCount(0);
    mPlayers.fSetCount(0);
    mLocalPlayerCount = 0;
}

bool tGameAppPlayers::fHasRoomForLocalPlayer() const noexcept
{
    // A maximum of 0, the starting value, counts as 1: the first local player fits (0 < 1), a
    // second does not (1 < 1).
    return mLocalPlayerCount < std::max(mMaxLocalUsers, 1u);
}

// A null user matches the first player without a user here, whereas fPlayerByUser answers null for
// it.
s32 tGameAppPlayers::fWhichPlayer(const tUser* user) const noexcept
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

// Compares addresses only and never reads the player, so the pointer need not lead to a living
// one.
s32 tGameAppPlayers::fPlayerIndex(const tPlayer* player) const noexcept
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

tPlayer* tGameAppPlayers::fPlayerByUser(const tUser* user) const noexcept
{
    if (user == nullptr)
    {
        return nullptr;
    }
    return fFirstPlayer(mPlayers, [user](const tPlayer& player) { return player.fUserPtr() == user; });
}

tPlayer* tGameAppPlayers::fPlayerByPlayerId(s32 id) const noexcept
{
    return fFirstPlayer(mPlayers, [id](const tPlayer& player) { return player.fPlayerId() == id; });
}

tPlayer* tGameAppPlayers::fPlayerByNetId(s32 netId) const noexcept
{
    // Without this test, -1 would find the first player whose own network id is -1.
    if (netId == -1)
    {
        return nullptr;
    }
    return fFirstPlayer(mPlayers, [netId](const tPlayer& player) { return player.fNetId() == netId; });
}

tPlayer* tGameAppPlayers::fPlayerById(s32 id, bool networked) const noexcept
{
    return networked ? fPlayerByNetId(id) : fPlayerByPlayerId(id);
}

tPlayer* tGameAppPlayers::fPlayerBySlot(s32 slot, bool networked) const noexcept
{
    // Needed for the network look-up, where -1 would match a player whose slot index is -1; as a
    // list index it would turn into 4294967295 and be out of range anyway.
    if (slot < 0)
    {
        return nullptr;
    }
    if (!networked)
    {
        return fPlayer(static_cast<u32>(slot));
    }
    return fFirstPlayer(mPlayers, [slot](const tPlayer& player) { return player.fNetSlotIndex() == slot; });
}

tPlayer* tGameAppPlayers::fPlayerByCountry(const tStringPtr& country) const noexcept
{
    return fFirstPlayer(mPlayers, [&country](const tPlayer& player) { return player.fCountry() == country; });
}

tPlayer* tGameAppPlayers::fPlayerByUserId(u64 userId) const noexcept
{
    // A player may have no user, so the pointer is tested before the id is read.
    return fFirstPlayer(mPlayers, [userId](const tPlayer& player)
                        { return player.fUserPtr() != nullptr && player.fUserPtr()->fSteamId() == userId; });
}

tPlayer* tGameAppPlayers::fSecondaryPlayer() const noexcept
{
    if (mPlayers.fCount() < 2)
    {
        return nullptr;
    }
    const tPlayer* const frontEnd = mFrontEndPlayer.fGetRawPtr();
    return fFirstPlayer(mPlayers, [frontEnd](const tPlayer& player)
                        { return &player != frontEnd && player.fIsLocalUser(); });
}

tUser* tGameAppPlayers::fFrontEndOrJoiningUser() const noexcept
{
    // The count is tested too because fReset sets a front-end player while no local player has
    // joined; until one has, the joining player's user is the answer.
    if (mLocalPlayerCount > 0 && mFrontEndPlayer)
    {
        return mFrontEndPlayer->fUserPtr();
    }
    return mJoiningPlayer ? mJoiningPlayer->fUserPtr() : nullptr;
}

s32 tGameAppPlayers::fCurrentTeam() const noexcept
{
    const tPlayer* const local =
        fFirstPlayer(mPlayers, [](const tPlayer& player) { return player.fIsLocalUser(); });
    return local != nullptr ? local->fTeam() : 0;
}

// The pointers hold no reference: they are good only while something else keeps the players.
void tGameAppPlayers::fTeamPlayers(s32 team, tGrowableArray<tPlayer*>& out) const
{
    for (const tPlayerPtr& player : mPlayers)
    {
        if (player && player->fTeam() == team)
        {
            out.fPushBack(player.fGetRawPtr());
        }
    }
}

tUser* tGameAppPlayers::fFindWithGameControlPressed(s32 action, bool playersOnly) const
{
    const tUIBindings bindings(action);
    if (playersOnly)
    {
        // Takes the local players to be the first entries of the list. The second bound covers a
        // list shorter than the count.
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
    for (const tRefCounterPtr<tUser>& user : tUser::fLocalUsers())
    {
        if (fUserPressed(bindings, user.fGetRawPtr()))
        {
            return user.fGetRawPtr();
        }
    }
    return nullptr;
}

bool tGameAppPlayers::fIsLocalGamepadButtonDown(s32 action)
{
    const tUIBindings bindings(action);
    for (const tGamepad* const gamepad : tGamepad::fAllGamepads())
    {
        // The null keyboard and mouse leave only the gamepad's binding to answer; the shared
        // devices are asked once, after the loop, with the null gamepad.
        if (bindings.fPressed(*gamepad, tKeyboard::fNull(), tMouse::fNull()))
        {
            return true;
        }
    }
    return bindings.fPressed(tGamepad::fNull(), tKeyboard::fInstance(), tMouse::fInstance());
}

tPlayer* tGameAppPlayers::fAnyPlayerWithButtonDown(bool localOnly, u32 profile, u32 action, s32 level) const
{
    return fFirstPlayer(mPlayers,
                        [=](tPlayer& player)
                        {
                            // The local test comes first, so with localOnly a remote player's
                            // controller is not asked.
                            return (!localOnly || player.fIsLocalUser()) &&
                                   player.fGameController().fButtonDown(profile, action, level);
                        });
}

// Returns at the first press that yields a user, so one call brings in at most one. The method is
// const for the player list only: it may add a guest to the local users and bind a gamepad. The
// caller makes the player and joins it.
tRefCounterPtr<tUser> tGameAppPlayers::fUserAskingToJoin(const tGamepad** asking) const
{
    if (asking != nullptr)
    {
        *asking = nullptr;
    }
    const bool first = mLocalPlayerCount == 0;
    for (tGamepad* const gamepad : tGamepad::fAllGamepads())
    {
        if (!gamepad->fConnected())
        {
            continue;
        }
        // The pad's own user, else the first local user who has not joined, who takes the pad.
        tRefCounterPtr<tUser> user = tUser::fFindByGamepad(gamepad);
        // The pad of someone already playing must not ask again, or its presses would bring in
        // another user.
        if (user && fPlayerByUser(user.fGetRawPtr()) != nullptr)
        {
            continue;
        }
        const bool pressed = first ? gamepad->fIsActive() : gamepad->fButtonDown(GAMEPAD_BUTTON_START);
        if (!pressed)
        {
            continue;
        }
        if (!user)
        {
            for (const tRefCounterPtr<tUser>& local : tUser::fLocalUsers())
            {
                if (local && fPlayerByUser(local.fGetRawPtr()) == nullptr)
                {
                    user = local;
                    break;
                }
            }
        }
        // A further person with a pad of their own comes in as a guest of this machine.
        if (!user && !first)
        {
            user = tUser::fAddGuestLocalUser();
        }
        // Still empty when nobody has joined and no local user is free, since guests are added
        // only for later players; the next gamepad then gets its turn.
        if (!user)
        {
            continue;
        }
        // The user takes the pad that asked: a press held on from a frame before would leave a
        // search for a pad whose button went down this frame empty-handed.
        if (user->fGamepad() == nullptr && !user->fBindGamepad(gamepad))
        {
            // Reached only when the bind is refused. The result is not looked at: the user joins
            // with or without a gamepad.
            user->fAcquireGamepad();
        }
        if (asking != nullptr)
        {
            *asking = gamepad;
        }
        return user;
    }
    // The keyboard and mouse serve the first player only. The count and the entry are tested here
    // because the last line returns entry 0 as it is.
    if (!first || tUser::fLocalUsers().fCount() == 0 || !tUser::fLocalUsers()[0])
    {
        return {};
    }
    // With no gamepad pressed, the keyboard or the mouse brings in the first user: a key that
    // went down this frame (8 to 255; below are no keys) or a new mouse press.
    bool pressed = false;
    const tKeyboard& keyboard = tKeyboard::fInstance();
    for (u32 key = 8; key < 256 && !pressed; ++key)
    {
        pressed = keyboard.fButtonDown(key);
    }
    const tMouse& mouse = tMouse::fInstance();
    for (u32 button = 0; button < MOUSE_BUTTON_COUNT && !pressed; ++button)
    {
        pressed = mouse.fButtonDown(button);
    }
    return pressed ? tUser::fLocalUsers()[0] : tRefCounterPtr<tUser>();
}

void tGameAppPlayers::fSetSingleScreenCoop(bool on) noexcept
{
    // Setting the value it already has keeps the control with the current player.
    if (mSingleScreenCoop != on)
    {
        mSingleScreenControlIndex = 0;
    }
    mSingleScreenCoop = on;
}

void tGameAppPlayers::fSetSingleScreenControlIndex(s32 index) noexcept
{
    // Compared unsigned: a negative index takes the last player.
    const u32 last = mPlayers.fCount() - 1;
    // With three players last is 2: 1 stays 1, 5 becomes 2, and -1 becomes 4294967295 and then 2.
    // Without players last itself wraps to 4294967295, and the index is kept as given.
    mSingleScreenControlIndex = static_cast<s32>(std::min(static_cast<u32>(index), last));
}

tPlayer* tGameAppPlayers::fSingleScreenControlPlayer() const noexcept
{
    // The index is not adjusted when players leave, so it may point past the list; player 0 then
    // takes over, or null if the list is empty.
    tPlayer* const player = fPlayer(static_cast<u32>(mSingleScreenControlIndex));
    return player != nullptr ? player : fPlayer(0);
}

void tGameAppPlayers::fForcePlayerLeave(u32 index) noexcept
{
    // Shifting a 32-bit value by 32 or more is undefined, so higher indices are ignored. Index 2
    // sets the bit of value 4.
    if (index < 32)
    {
        mForceLeaveMask |= 1u << index;
    }
}

s32 tGameAppPlayers::fLeaveStep(bool frontEndSaving)
{
    // Goes from the top down because an erase moves only the entries above it, so the bits of
    // lower players still fit their places. With three local players and 1 and 2 asked to leave
    // (mask 6), the first call erases 2 and leaves mask 2, the next erases 1 and leaves 0, and a
    // third returns -1.
    for (s32 i = static_cast<s32>(mLocalPlayerCount) - 1; i >= 0; --i)
    {
        const u32 bit = 1u << i;
        if ((mForceLeaveMask & bit) == 0)
        {
            continue;
        }
        // The front-end player's profile may be the one being saved.
        if (i == 0 && frontEndSaving)
        {
            continue;
        }
        if (i == 0)
        {
            // Player 0 stays in the list and in the count; the returned 0 leaves the rest to the
            // caller.
            mForceLeaveMask = 0;
            return 0;
        }
        mForceLeaveMask &= ~bit;
        if (static_cast<u32>(i) < mPlayers.fCount())
        {
            mPlayers.fEraseOrdered(static_cast<u32>(i));
        }
        --mLocalPlayerCount;
        return i;
    }
    return -1;
}

void tGameAppPlayers::fSetHudPlayerIndex(u32 index) noexcept
{
    // Signed and 64 bits wide, so an empty list gives -1 while any unsigned index still compares
    // as positive: index 7 of three players becomes 2.
    const s64 last = static_cast<s64>(mPlayers.fCount()) - 1;
    mHudPlayerIndex = static_cast<s32>(std::min<s64>(index, last));
}

tGameAppPlayers::tViewportSplit tGameAppPlayers::fSplitViewports(const Math::tRect& full,
                                                                 bool horizontal) noexcept
{
    // The rectangle's numbers in order: top, left, bottom, right.
    tViewportSplit split{full, full};
    // The cut lies at 0.5 whatever the full rectangle is, and the outer edges keep its numbers.
    // From 0, 0, 1, 1 the horizontal split gives 0, 0, 0.5, 1 and 0.5, 0, 1, 1; the other gives 0,
    // 0, 1, 0.5 and 0, 0.5, 1, 1.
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

bool tGameAppPlayers::fSplitHorizontal() noexcept
{
    return gSplitHorizontal;
}

void tGameAppPlayers::fDebugOverlayText(std::ostream& out) const
{
    out << "GameApp Debug\n";
    for (u32 i = 0; i < mPlayers.fCount(); ++i)
    {
        const tPlayer* const player = mPlayers[i].fGetRawPtr();
        out << "Player(" << i << ") " << static_cast<const void*>(player);
        // An empty entry still gets its line, with the null address and nothing after it, so the
        // printed indices match the list's.
        if (player != nullptr)
        {
            out << " Team: " << player->fTeam() << " Country: " << player->fCountry().fView();
            if (const tUser* const user = player->fUserPtr())
            {
                out << "\n User: " << static_cast<const void*>(user) << " " << user->fGamerTag().fToCString();
            }
        }
        out << "\n";
    }
}
} // namespace Gav
