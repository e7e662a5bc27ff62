#pragma once

// The application's players and the local users behind them: the list in the order players
// came, the front-end player (the first local player to join) and the player being made for a
// user who joins, how many local players there are and may be, the players asked to leave, the
// shared screen's control, the level's players and the player the HUD follows. The application
// owns one and forwards its player look-ups to it; what a change means for the screen, the
// level or the session stays with the application.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRect.hpp"

#include <iosfwd>

namespace Ekr
{
class tGamepad;
class tUser;
} // namespace Ekr

namespace Gav
{
class tPlayer;
using tPlayerPtr = Ekr::tRefCounterPtr<tPlayer>;

class tGameAppPlayers
{
public:
    tGameAppPlayers();
    ~tGameAppPlayers();
    tGameAppPlayers(const tGameAppPlayers&) = delete;
    tGameAppPlayers& operator=(const tGameAppPlayers&) = delete;

    const Ekr::tGrowableArray<tPlayerPtr>& fPlayers() const noexcept { return mPlayers; }
    // Null beyond the list.
    tPlayer* fPlayer(Ekr::u32 index) const noexcept;
    void fAddPlayer(const tPlayerPtr& player);
    // A local user's player ends the list; the first local player is the front-end player.
    // True for that first one.
    bool fJoinLocal(const tPlayerPtr& player);
    // The player leaves the list (and the game effects' listeners).
    void fRemovePlayer(const tPlayer* player);
    // Releases every player that is not a local user; the rest keep their order.
    void fKeepOnlyLocalPlayers();
    // No player but a new front-end player, and no local player yet.
    void fReset(const tPlayerPtr& frontEndPlayer);
    // Lets go of every player.
    void fRelease();

    tPlayer* fFrontEndPlayer() const noexcept { return mFrontEndPlayer.fGetRawPtr(); }
    bool fHasJoiningPlayer() const noexcept { return static_cast<bool>(mJoiningPlayer); }
    Ekr::u32 fLocalPlayerCount() const noexcept { return mLocalPlayerCount; }
    Ekr::u32 fMaxLocalUsers() const noexcept { return mMaxLocalUsers; }
    void fSetMaxLocalUsers(Ekr::u32 count) noexcept { mMaxLocalUsers = count; }
    // Whether the list has room for another local player (always for the first).
    bool fHasRoomForLocalPlayer() const noexcept;

    // Look-ups over the players, in list order: -1 or null when nothing matches.
    Ekr::s32 fWhichPlayer(const Ekr::tUser* user) const noexcept;
    Ekr::s32 fPlayerIndex(const tPlayer* player) const noexcept;
    tPlayer* fPlayerByUser(const Ekr::tUser* user) const noexcept;
    tPlayer* fPlayerByPlayerId(Ekr::s32 id) const noexcept;
    // By network id; -1 is no player's.
    tPlayer* fPlayerByNetId(Ekr::s32 netId) const noexcept;
    // The network id in a networked level, else the player id.
    tPlayer* fPlayerById(Ekr::s32 id, bool networked) const noexcept;
    // The player of a network slot in a networked level, else the player at that index.
    tPlayer* fPlayerBySlot(Ekr::s32 slot, bool networked) const noexcept;
    tPlayer* fPlayerByCountry(const Ekr::tStringPtr& country) const noexcept;
    // By the platform id of its user.
    tPlayer* fPlayerByUserId(Ekr::u64 userId) const noexcept;
    // The first local player other than the front-end player; null with fewer than two players.
    tPlayer* fSecondaryPlayer() const noexcept;
    // The front-end player's user once a local player joined, else the joining player's.
    Ekr::tUser* fFrontEndOrJoiningUser() const noexcept;
    // The team of the first player with a local user; 0 when none.
    Ekr::s32 fCurrentTeam() const noexcept;
    // Appends every player of the team, in order.
    void fTeamPlayers(Ekr::s32 team, Ekr::tGrowableArray<tPlayer*>& out) const;

    // Game controls pressed this frame, with the bindings of the UI row of the default
    // controller: a gamepad button or key that went down, or a mouse button pressed. The first
    // local user (or, with `playersOnly`, the user of one of the first local-player-count
    // players) on whose devices the action is pressed; null when none.
    Ekr::tUser* fFindWithGameControlPressed(Ekr::s32 action, bool playersOnly) const;
    // Whether the action is pressed on any gamepad, the shared keyboard or the mouse.
    static bool fIsLocalGamepadButtonDown(Ekr::s32 action);
    // The first player whose controller reports the action down in a control profile at an
    // input filter level; with `localOnly`, only players with a local user.
    tPlayer* fAnyPlayerWithButtonDown(bool localOnly, Ekr::u32 profile, Ekr::u32 action,
                                      Ekr::s32 level) const;
    // The local user who asks to join this frame, for the first local player with any input on a
    // connected gamepad, else a key (8 to 255) or mouse button that went down, for later ones
    // with start on a gamepad: the gamepad's own user, else the first local user without a
    // player, else a new guest local user, who then takes the gamepad. Null when nobody asks. `asking`, when
    // given, is set to the gamepad that asked, or null when the keyboard or the mouse did.
    Ekr::tRefCounterPtr<Ekr::tUser> fUserAskingToJoin(const Ekr::tGamepad** asking = nullptr) const;

    // One screen shared by the local players, one of whom controls it; switching it gives the
    // control back to the first player.
    void fSetSingleScreenCoop(bool on) noexcept;
    bool fSingleScreenCoop() const noexcept { return mSingleScreenCoop; }
    // Clamped to the players there are.
    void fSetSingleScreenControlIndex(Ekr::s32 index) noexcept;
    Ekr::s32 fSingleScreenControlIndex() const noexcept { return mSingleScreenControlIndex; }
    // The controlling player, else the first.
    tPlayer* fSingleScreenControlPlayer() const noexcept;

    // Asks local player `index` (below 32) to leave.
    void fForcePlayerLeave(Ekr::u32 index) noexcept;
    Ekr::u32 fForceLeaveMask() const noexcept { return mForceLeaveMask; }
    void fSetPlayerLeavingEnabled(Ekr::u32 value) noexcept { mPlayerLeavingEnabled = value; }
    // Lets the highest local player asked to leave go: one a frame, and player 0 only once the
    // front-end player's profile is not being saved, which clears every request (the caller then
    // starts the players over). The index of the player that went; -1 when none did.
    Ekr::s32 fLeaveStep(bool frontEndSaving);

    // The level's players: emptied and, in a level, refilled with the players by the level.
    const Ekr::tGrowableArray<tPlayerPtr>& fLevelPlayers() const noexcept { return mLevelPlayers; }
    void fClearLevelPlayers() noexcept { mLevelPlayers.fSetCount(0); }
    void fAddLevelPlayer(const tPlayerPtr& player) { mLevelPlayers.fPushBack(player); }
    // The HUD follows the player of the index, at most the last player's (-1 without players).
    void fSetHudPlayerIndex(Ekr::u32 index) noexcept;
    Ekr::s32 fHudPlayerIndex() const noexcept { return mHudPlayerIndex; }

    // The viewport rectangles for one or two local players from the screen's full rectangle:
    // two share it at 0.5 along its second and fourth numbers, or along its first and third
    // with `Game_SplitHorizontal`.
    struct tViewportSplit
    {
        Ekr::Math::tRect mFirst;
        Ekr::Math::tRect mSecond;
    };
    static tViewportSplit fSplitViewports(const Ekr::Math::tRect& full, bool horizontal) noexcept;
    static bool fSplitHorizontal() noexcept;

    // The players overlay: "GameApp Debug", then a line per player with its address, team,
    // country and user.
    void fDebugOverlayText(std::ostream& out) const;

private:
    Ekr::tGrowableArray<tPlayerPtr> mPlayers;
    tPlayerPtr mFrontEndPlayer;
    tPlayerPtr mJoiningPlayer;
    Ekr::u32 mLocalPlayerCount = 0;
    Ekr::u32 mMaxLocalUsers = 0;
    Ekr::u32 mForceLeaveMask = 0;
    bool mSingleScreenCoop = false;
    Ekr::s32 mSingleScreenControlIndex = 0;
    Ekr::u32 mPlayerLeavingEnabled = 0;
    Ekr::tGrowableArray<tPlayerPtr> mLevelPlayers;
    Ekr::s32 mHudPlayerIndex = 0;
};
} // namespace Gav
