#pragma once

// A player of the level, local or remote: one per local user and per remote participant. It
// ties a user (none for a remote player or a bot) to what the game keeps per player during a
// level: team, money, tickets, the session statistics, the camera stack in its control data,
// its ear (the sound listener that follows its camera) and its script view. The game
// application makes the players, binds each to its user, calls the level hooks in the order of
// a level's life (start, spawned, ready, enter gameplay, a tick every frame, leave gameplay,
// end) and ticks every player once per frame. Between the spawn and leaving gameplay the
// player is a logic of the level's scene graph: its act list clears the per-frame flags, its
// camera list (local players only) runs the camera path, and a pause of the scene stills its
// user's rumble. Binding a user loads its profile. The HUD, units and the online services come
// later; until then the application's calls on them are counted.

#include "game/player/tLaunchWaveEntry.hpp"
#include "game/controls/tGameController.hpp"
#include "game/level/tLevelGoalScores.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/online/tClan.hpp"
#include "game/player/tBarrageController.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/hud/elements/tHeroRewardUI.hpp"
#include "game/hud/elements/tFocalPrompt.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/hud/tMinimapView.hpp"
#include "game/hud/elements/tOutOfBoundsIndicator.hpp"
#include "game/hud/elements/tPointCaptureUI.hpp"
#include "game/hud/elements/tPowerPoolUI.hpp"
#include "game/hud/elements/tScreenSpaceNotification.hpp"
#include "game/uidata/tPlayerUIData.hpp"
#include "game/uidata/tScoreTable.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/player/controls/tPlayerControlData.hpp"
#include "game/player/tPerkManager.hpp"
#include "game/player/tActionMenuController.hpp"
#include "game/player/tActionMeter.hpp"
#include "game/player/tPlayerAction.hpp"
#include "game/player/tPlayerStatsRecorder.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tSoundListener.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tLockedList.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/fx/tGameEffectsListener.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptObject.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayerHeroHost.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tProfileLongTermStats.hpp"
#include "game/profile/tPlayerProfile.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ekr
{
class tCameraEntity;
}

namespace avuservices
{
struct OrviaAction;
}

namespace Gav
{
class tPlayer;
class tPlayerStore;
class tPlayerDataLink;
class tStore;
class tPlayerBot;
class tPlayerOnline;
class tShellCamera;
class tShellCameraWeapon;
class tWeapon;
struct tFloatingText;
struct tLevelScores;

// What a view of the player gives the renderer and the audio: the top camera controller, the
// user, the point the view is about and whether the asked entity is the player's unit.
struct tPlayerViewInfo
{
    Ekr::tCameraController* mCamera = nullptr;
    Ekr::tUser* mUser = nullptr;
    Ekr::Math::tVec3f mFocus{0.0f, 0.0f, 0.0f};
    Ekr::u32 mIsCurrentUnit = 0;
};

class tPlayer : public tDerivedLogic<tPlayer, Ekr::tGameEffectsListener>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::s32 cTeamNone = 2;
    using tMoneyChanged = Ekr::tCallbackEvent<tPlayer*>;

    // The enemy of a team: 0 and 1 face each other, anything else has none (2).
    static constexpr Ekr::s32 fEnemyTeam(Ekr::s32 team) noexcept
    {
        return team == 0 ? 1 : team == 1 ? 0 : cTeamNone;
    }

    // Bound to the user when one is given (its ear then joins the audio system's listeners).
    explicit tPlayer(Ekr::tRefCounterPtr<Ekr::tUser> user = {});
    // Unbinds the user; script keeps the player only weakly, and weak pointers read null.
    ~tPlayer() override;
    tPlayer(const tPlayer&) = delete;
    tPlayer& operator=(const tPlayer&) = delete;

    // Pushes the one script instance of the player, made on first use in the VM.
    void fPushScriptInstance(HSQUIRRELVM vm)
    {
        if (mScriptInstance.fIsNull() || !mScriptInstance.fIsLive() || mScriptInstance.fVm() != vm)
        {
            mScriptInstance = Ekr::fMakeScriptInstance<tPlayer>(vm, this);
        }
        sq_pushobject(vm, mScriptInstance.fGetObject());
    }

    // Binding -------------------------------------------------------------------------------
    // Unbinds the current user (even when it is the same one), binds the new one (null for
    // none), then resets the player for a level.
    void fSetUser(Ekr::tUser* user);
    // May be null.
    Ekr::tUser* fUserPtr() const noexcept { return mControl->mUser.fGetRawPtr(); }
    Ekr::tUser* fUser() const noexcept { return fUserPtr(); }
    bool fIsLocalUser() const noexcept { return fUserPtr() != nullptr && fUserPtr()->fIsLocal(); }
    // The user's index among the local users; 0 without a user or when it is not local.
    Ekr::s32 fLocalUserIndex() const;
    // "viewport" and the user's (or the seat's) viewport index; "" without either.
    std::string fHudLayerName() const;
    // The user's (or the seat's) viewport rectangle and safe rectangle; zero without either.
    Ekr::Math::tRect fComputeViewportRect() const;
    Ekr::Math::tRect fComputeViewportSafeRect() const;
    // The viewport's rectangle in the screen's pixels; zero without one.
    Ekr::Math::tRect fComputeScissorRect() const;
    // A seat without a user (the one its bot plays in a run nobody plays) may still be shown:
    // the screen's viewport it is given stands in for a user's, and its cameras are stepped as
    // a local user's are. Null for none; a player with a user ignores it.
    void fSetSeatViewport(const Ekr::Gfx::tViewportScreen* screen, Ekr::Gfx::tViewport* viewport) noexcept;
    Ekr::Gfx::tViewport* fSeatViewport() const noexcept
    {
        return fUserPtr() == nullptr ? mSeatViewport : nullptr;
    }
    // Whether the player's view is shown here: a local user's, or a seat with a viewport.
    bool fHasLocalView() const noexcept { return fIsLocalUser() || fSeatViewport() != nullptr; }
    // About the current unit, unless the top camera rides a shell; else about the top camera.
    tPlayerViewInfo fViewInfo(const void* entity) const;
    // The game effects' view of the player: its view info, full strength on its own unit.
    Ekr::tGameEffectViewer fEffectViewer(const Ekr::tEntity* target) const override;
    // The unit logic the player controls; null when none. Forgotten at every level reset.
    Ekr::tLogic* fCurrentUnitLogic() const noexcept { return mCurrentUnit; }
    // Only the pointer: for a unit that goes away under the player (its weapons with it).
    void fSetCurrentUnitLogic(Ekr::tLogic* unit) noexcept
    {
        if (unit != mCurrentUnit)
        {
            mCurrentWeapons.clear();
        }
        mCurrentUnit = unit;
    }
    // The player takes the unit (null: leaves its unit). The old unit's sound source hears that
    // the player let it go, the new one's that the player controls it; a turret gives the d-pad
    // switch when its station allows it, lets the combos count again and sets the combo meter
    // from its overcharge; leaving clears the lock and, unless a quick switch is under way,
    // resets the combo meter. Player event 3 tells whether a unit is used, with the name and
    // type of the new unit (else the old one; type 15 without either). Quick switches are
    // blocked for the rest of the frame.
    void fSetCurrentUnit(Ekr::tLogic* unit);
    static constexpr Ekr::s32 cCurrentUnitEvent = 3;
    static constexpr Ekr::s32 cLevelFinishedEvent = 37;
    static constexpr Ekr::s32 cNoUnitType = 15;
    bool fSwitchingByQuickSwitch() const noexcept { return mSwitchingByQuickSwitch != 0; }
    void fSetSwitchingByQuickSwitch(bool on) noexcept { mSwitchingByQuickSwitch = on ? 1 : 0; }
    // Whether the unit the player controls takes the primary user's controls (set by the turret
    // it takes or leaves).
    bool fPrimaryControl() const noexcept { return mPrimaryControl != 0; }
    void fSetPrimaryControl(bool on) noexcept { mPrimaryControl = on ? 1 : 0; }
    // A local player who left the match (its match-left treatment) is done with it until the
    // next level starts.
    bool fIsDone() const noexcept { return mDone != 0; }
    void fSetDone(bool done) noexcept { mDone = done ? 1 : 0; }
    // " Team: <team> Country: <country>", then the user on a line of its own.
    void fDebugPrint(std::ostream& out) const;

    // Level hooks ---------------------------------------------------------------------------
    void fOnLevelStart();
    void fOnLevelSpawned();
    void fOnLevelReady();
    void fOnEnterGameplay();
    // Every frame: the camera stack, the ear, the statistics; in gameplay also the steps below.
    void fTick(Ekr::f32 dt);
    // The frame out of play: the pending lock (unless the scene is paused) and the feed's
    // refresh time, so that the first frame back refreshes it at once.
    void fResetRefreshTimes();
    // The frame of a player in play, unless its scene is paused: its bot, the combo windows, a
    // pending lock, the barrage controller, the action menu of a local player, the HUD, the
    // action meter's drain in a level, the gauges, the tutorial input events, the play time (in
    // all, in units and in vehicles), the bombing run and the offensive waves.
    void fTickGameplay(Ekr::f32 dt);
    // For the host's tutorial player: every action of every controller profile pressed this
    // frame becomes tutorial event 0 (INPUT) with the action as value, the profile, the
    // current unit's id and its first weapon's id.
    void fFireTutorialInputEvents() const;
    void fOnTick(Ekr::f32 dt) { fTick(dt); }
    void fOnLeaveGameplay();
    void fOnLevelEnd();
    // Money to 0, fresh statistics, the per-level state cleared; the ear leaves its zones.
    void fResetForLevel();
    void fNewSessionStats();
    bool fInGameplay() const noexcept { return mInGameplay != 0; }

    // Scene graph ---------------------------------------------------------------------------
    // The scene's pause reaches the player here.
    void fOnPause(Ekr::u32 pauseMask) override { fOnPauseChanged(pauseMask); }
    // The user's gamepad stops rumbling while paused or while the profile asks for no rumble.
    void fOnPauseChanged(Ekr::u32 paused);
    // Act list: the quick-switch block lasts until the next frame.
    void fActST(Ekr::f32) override { mQuickSwitchDisabled = 0; }
    // Camera list: a local player's cameras and camera path.
    void fCameraST(Ekr::f32 dt) override;
    bool fQuickSwitchDisabled() const noexcept { return mQuickSwitchDisabled != 0; }
    void fSetQuickSwitchDisabled(bool disabled) noexcept { mQuickSwitchDisabled = disabled ? 1 : 0; }
    // The strategy camera plays no sounds of its own while set.
    bool fMutesCameraSounds() const noexcept { return mMuteCameraSounds != 0; }
    void fSetMuteCameraSounds(bool muted) noexcept { mMuteCameraSounds = muted ? 1 : 0; }
    // The paused view shows the world through the pause camera's post effects.
    void fSetPausedView(bool paused) noexcept { mPausedView = paused ? 1 : 0; }
    // The in-game menu hears a menu event at the next tick.
    void fSetMenuEventPending() noexcept { mMenuEventPending = 1; }
    // The post-effect sequence the local player's viewport renders, chosen every tick: the
    // pause camera's ("postEffectFilmGrain<viewport>") for a paused view, a pause menu on the
    // viewport, the film-grain override or the film grain of the front end, else the game
    // camera's ("postEffectGameCam<viewport>"); empty while that camera's effects are off.
    const Ekr::tStringPtr& fPostEffectSequence() const noexcept { return mPostEffectSequence; }

    // Team and identity ---------------------------------------------------------------------
    Ekr::s32 fTeam() const noexcept { return mTeam; }
    void fSetTeam(Ekr::s32 team) noexcept
    {
        mTeam = team;
        mEnemyTeam = fEnemyTeam(team);
    }
    Ekr::s32 fEnemyTeamOf() const noexcept { return mEnemyTeam; }
    bool fIsEnemyTeam(Ekr::s32 team) const noexcept { return team == mEnemyTeam; }
    Ekr::s32 fPlayerId() const noexcept { return mPlayerId; }
    void fSetPlayerId(Ekr::s32 id) noexcept { mPlayerId = id; }
    Ekr::s32 fNetSlotIndex() const noexcept { return mNetSlotIndex; }
    // Given by the multiplayer session: the id of the player's state tree on every machine.
    void fSetNetSlotIndex(Ekr::s32 slot) noexcept { mNetSlotIndex = slot; }
    // The node that carries the player's actions between machines: null until a session gives
    // one (never outside online play). It lets go of the level's units and generators at the
    // level's end. The node reaches the player (its wave lists and its actions) until another
    // node replaces it or the player goes.
    tPlayerActionNode* fActionNode() const noexcept { return mActionNode.fGetRawPtr(); }
    void fSetActionNode(tPlayerActionNodePtr node);
    const Ekr::tStringPtr& fName() const noexcept { return mName; }
    // The user's name becomes the display name while the user is signed in; otherwise the
    // name stays.
    void fRefreshDisplayName();
    // Clans: the user's clan record (null until the web backend gives one), its changes and
    // the replies to the player's clan requests. A change of the player's own clan that leaves
    // it a name refreshes the display name. A reply with status 200 names the clan (a name
    // shorter than two characters leaves the clan instead); another with the error flag shows
    // the invalid-name message box; every reply is announced on the UI root.
    Client::tClan* fClan() const noexcept { return mClan.fGetRawPtr(); }
    void fSetClan(Client::tClanPtr clan) { mClan = std::move(clan); }
    void fOnClanChanged(const Client::tClan* clan);
    void fOnClanOperationComplete(const Client::tClanReply& reply);
    // UI "requestLeaveClan": false without a current clan, else whether the request was queued.
    bool fRequestLeaveClan();
    // The user's client of the game's web backend, taken while a user is bound; null without one.
    Client::tClient* fWebClient() const noexcept { return mWebClient.fGetRawPtr(); }
    Ekr::s32 fVictorious() const noexcept { return mVictorious; }
    void fSetVictorious(Ekr::s32 victorious) noexcept { mVictorious = victorious; }
    // The country of the player's current hero; "GERMAN_EMPIRE" before a hero is chosen.
    const Ekr::tStringPtr& fCountry() const noexcept
    {
        return mCountry.fEmpty() ? fNoHeroCountry() : mCountry;
    }
    static const Ekr::tStringPtr& fNoHeroCountry() noexcept;
    void fSetCountry(const Ekr::tStringPtr& country) { mCountry = country; }

    // Statistics ----------------------------------------------------------------------------
    tGameSessionStats& fStats() const noexcept { return *mSessionStats; }
    // The player's weapons tell that their ammunition changed; the weapon HUD takes the news
    // (true once after each change) when it redraws its counters.
    void fRefreshAmmoHUD() noexcept { mAmmoHudChanged = 1; }
    // Whether a weapon of the station the player holds reloads; the station sets it each frame.
    void fSetWeaponReloading(bool reloading) noexcept { mControl->mWeaponReloading = reloading ? 1 : 0; }
    bool fWeaponReloading() const noexcept { return mControl->mWeaponReloading != 0; }
    bool fTakeAmmoHudRefresh() noexcept { return std::exchange(mAmmoHudChanged, 0u) != 0; }
    // The level's statistics of a player kept from saving them (set for the rest of the level)
    // are not saved; nor are those of a player without a signed-in local user of its own.
    bool fIsNotAllowedToSaveStats() const noexcept { return mNotAllowedToSaveStats != 0; }
    void fSetNotAllowedToSaveStats() noexcept { mNotAllowedToSaveStats = 1; }
    bool fMaySaveStats() const noexcept;
    // The player's scores for the level being played: at every level reset the goals the
    // current hero completed there before are read back, the rest starts again.
    tLevelGoalScores& fLevelScores() noexcept { return mLevelScores; }
    // The current hero's stored result of the current level (its level table and row), made
    // when asked to; null without a hero record or a current level.
    static constexpr Ekr::u32 cScoreSlot = 1;
    tLevelScores* fStoredLevelScores(bool create);
    // The goals and the rank progress of the level's scores go to the stored result.
    void fStoreLevelScores();
    // Whether the level just finished was the first win of the level with the current hero.
    bool fFirstCompletion() const noexcept { return mFirstCompletion != 0; }
    // The share (0 to 1) of the campaign's counted levels (shown in the level tab, neither side
    // missions nor tutorials) that the current hero has completed; 0 without counted levels.
    Ekr::f32 fCampaignCompletion();
    // The session's time in play, every session of the level added.
    Ekr::f32 fSessionTotalTime() const;
    // The level's result of the last scoring raises the stored medals of the current hero
    // (when it counts and statistics may be saved); a better level medal is posted.
    void fStoreMedals(bool counted);
    // The stored goals and rank progress of the current level become the level's scores.
    void fLoadStoredGoals();
    // A statistic's text at the position, in the statistic's style.
    void fSpawnStatText(const Ekr::tStringPtr& id, const std::string& text,
                        const Ekr::Math::tVec3f& position);
    // Renewed with the statistics for every level.
    tPlayerStatsRecorder& fStatsRecorder() const noexcept { return *mStatsRecorder; }
    tPerkManager& fPerkManager() const noexcept { return *mPerkManager; }
    // The length of the unit's velocity times dt goes to the hero's or the vehicle's distance;
    // other unit types travel nothing.
    void fCountDistanceTraveled(Ekr::s32 unitType, const Ekr::Math::tVec3f& velocity, Ekr::f32 dt);

    // A text floating over the level for the player, handed to its host to show. The game
    // makes no text entities: the text's entity is null.
    Ekr::tEntity* fSpawnText(const tFloatingText& text);
    Ekr::u32 mTextsSpawned = 0;

    // Kills and combos (tPlayerKills.cpp) --------------------------------------------------
    // A kill the player took part in: wave kills, the combo, the kill's value (times the combo
    // count when its text showed) as money shared between the players, kill rewards, the
    // statistics and the kill event.
    void fOnKill(const tKillContext& context, Ekr::s32 damageKind, tKillVictim& victim, bool silent,
                 Ekr::u32 playerCount);
    // The amount floating white over the position, as a money string unless the level asks for
    // plain numbers, with a lifetime drawn from the objective generator (0.9 to 1.15 s).
    void fSpawnMoneyText(Ekr::s32 amount, const Ekr::Math::tVec3f& position);
    // The first combo's window ran out.
    void fOnComboEnded();
    // A unit of the player was lost (the killer may be null): a wave unit counts among the wave
    // units lost; a lost turret shows the in-game message of a dying turret of this player (28),
    // of another player (27), or of any other state (26).
    void fOnUnitLost(const tLostUnit& unit, tPlayer* killer);
    // A unit of the player's team was killed: the bot's hero bot hears the killer.
    void fOnTeamUnitKilled(Ekr::tEntity* dead, Ekr::tEntity* killer);
    static constexpr Ekr::s32 cMessageTurretLost = 26;
    static constexpr Ekr::s32 cMessageOtherTurretDestroyed = 27;
    static constexpr Ekr::s32 cMessageOwnTurretDestroyed = 28;
    // A level being set up, for a player with a user and a hero: a new perk manager and barrage
    // controller; the hero's barrage (perk slot 0) goes to the controller and its perks (slots 1
    // and 2) to the manager, each by the key of the slot's selected row in the hero's perk list
    // (the empty key for a selection outside the list).
    void fSetupPerks();
    // That key of the perk slot (0 to 2) of the current hero; the empty key without a hero.
    Ekr::tStringPtr fPerkKey(Ekr::u32 slot) const;
    // The resources of the player's barrages, then of its perks' effects, each handed to the
    // collector, so that a level loads them with itself.
    void fCollectResources(const std::function<void(const Ekr::tFilePathPtr&)>& collector) const;
    // The current unit's overcharge: the first combo filled to the unit's overcharge count for
    // 10 s and the meter at 1.
    void fGiveOverCharge();
    void fCancelOverCharge();
    // The barrage controller gives its barrage (granted with the flag); with the flag the
    // meter is full (2) with the first combo at twice the kills per level.
    void fGiveBarrage(bool fillMeter);
    // The player's barrage controller, made with the player.
    tBarrageController* fBarrageControllerPtr() const noexcept { return mBarrageController.fGetRawPtr(); }
    // What the front-end screens see of the player ("data").
    tPlayerUIData& fData() const noexcept { return *mData; }
    // Whether the player's overcharge is running (turrets it uses power up faster, their weapon
    // shows its overcharge). The per-frame overcharge state sets it.
    bool fOverchargeActive() const noexcept { return mOverchargeActive != 0; }
    void fSetOverchargeActive(bool on) noexcept { mOverchargeActive = on ? 1 : 0; }
    // The jetpack: in "OneManArmy" a hero spawning in this (the host's) player's game carries its
    // vehicle base.
    bool fJetpackFlag() const noexcept { return mJetpackFlag; }
    void fSetJetpackFlag(bool on) noexcept { mJetpackFlag = on; }
    bool fCanOvercharge(Ekr::s32 currentUnitType) const
    {
        return mSessionStats->fCanOvercharge(currentUnitType);
    }
    Ekr::s32 fLastKillValue() const noexcept { return mLastKillValue; }
    // What the player earned in this level (a level goal, a new rank, ...), for the end-game
    // screen; emptied for each level. A new record (one a script makes) is of no type and no
    // value.
    struct tEarnedItem
    {
        Ekr::s32 mType = -1;
        Ekr::s32 mValue = -1;
        Ekr::s32 mDeferred = 0;
        bool operator==(const tEarnedItem&) const = default;
    };
    // The item as the list keeps it: an equal one already listed is not added again.
    const tEarnedItem& fAddEarnedItem(const tEarnedItem& item)
    {
        for (const tEarnedItem& kept : mEarnedItems)
        {
            if (kept == item)
            {
                return kept;
            }
        }
        mEarnedItems.push_back(item);
        return mEarnedItems.back();
    }
    const std::vector<tEarnedItem>& fEarnedItems() const noexcept { return mEarnedItems; }
    // The seconds the player saved the level (the score's time part).
    Ekr::f32 fTimeSaved() const noexcept { return mTimeSaved; }
    void fAddTimeSaved(Ekr::f32 seconds) noexcept { mTimeSaved += seconds; }
    void fSetLastKillValue(Ekr::s32 value) noexcept { mLastKillValue = value; }
    // Seconds until the action meter starts to drain again.
    Ekr::f32 fActionMeterDepletion() const noexcept { return mActionMeterDepletion; }
    Ekr::f32 fActionMeterAccumulator() const noexcept { return mActionMeterAccumulator; }
    // The drain waits Gameplay_ActionMeterDepletionDelay seconds again from an empty
    // accumulator.
    void fResetActionMeterDepletion() noexcept;
    // Once the wait is over the accumulator gains Gameplay_ActionMeterDepletionPerSecond a
    // second; each time it reaches 1 the meter loses a point (at most one a frame, never
    // below 0).
    void fDepleteActionMeter(Ekr::f32 dt) noexcept;
    // The speed bonuses of the level: each kill's value with its multiplier.
    struct tSpeedBonus
    {
        Ekr::s32 mValue = 0;
        Ekr::s32 mBonus = 0;
    };
    const Ekr::tGrowableArray<tSpeedBonus>& fSpeedBonuses() const noexcept { return mSpeedBonuses; }
    // The player wiped a wave out alone: SESSION_STATS_WAVE_BONUS + 1, the chain one longer
    // (SESSION_STATS_WAVE_CHAIN raised to it), the bonus kept with its chain, its value (with
    // " x" and the chain from a chain of 2) floating over the unit, and the level's score
    // display grown by chain x value.
    void fOnWaveBonus(const Ekr::tEntity& unit, Ekr::f32 value);
    // A wave got away from the player: the chain starts again.
    void fResetWaveChain() noexcept { mWaveChain = 0; }
    Ekr::u32 fWaveChain() const noexcept { return mWaveChain; }
    struct tWaveBonus
    {
        Ekr::f32 mValue = 0.0f;
        Ekr::u32 mChain = 0;
    };
    const Ekr::tGrowableArray<tWaveBonus>& fWaveBonuses() const noexcept { return mWaveBonuses; }
    // The three per-level lists a rewind point keeps (those the level's reset empties): the wave
    // bonuses, the speed bonuses and the kills of each finished bombing run. A rewind gives them
    // back whole.
    struct tRewindLists
    {
        Ekr::tGrowableArray<tWaveBonus> mWaveBonuses;
        Ekr::tGrowableArray<tSpeedBonus> mSpeedBonuses;
        Ekr::tGrowableArray<Ekr::s32> mBombingRuns;
    };
    tRewindLists fRewindLists() const;
    void fSetRewindLists(const tRewindLists& lists);
    // What the overcharge meter was last told: the combo count it shows, and its resets.
    Ekr::u32 mOverchargeMeterCount = 0;
    Ekr::u32 mOverchargeMeterResets = 0;
    Ekr::u32 mOverchargeMeterShown = 0;

    // Action bar (tPlayerActionBar.cpp) ------------------------------------------------------
    // The hero's actions: one per row of its vehicle sheet, its barrage and, unless the game is
    // versus and round-based, the hero itself; each index its place. The meter is set up with
    // the largest cost as its maximum, holding Gameplay_Player_StartingAction of it.
    static constexpr const char* cVehicleActionName = "PLAY_UI_TEXT_FLYIN_VEHICLE";
    static constexpr const char* cBarrageActionName = "PLAY_UI_TEXT_FLYIN_BARRAGE";
    static constexpr const char* cHeroActionName = "PLAY_UI_TEXT_FLYIN_HERO";
    void fBuildActionBar();
    Ekr::u32 fActionCount() const noexcept { return static_cast<Ekr::u32>(mActions.size()); }
    // The caller keeps the index below the count.
    tPlayerAction& fGetAction(Ekr::u32 index) noexcept { return mActions[index]; }
    const std::vector<tPlayerAction>& fActions() const noexcept { return mActions; }
    // The meter's usable points are below the action's cost; false past the list.
    bool fActionLocked(Ekr::u32 index) const noexcept;
    // The actions that the points pay for, in list order.
    std::vector<const tPlayerAction*> fAffordableActions(Ekr::u32 points) const;
    // The bar's uses: each does nothing while the meter's points are below the cost; a use
    // counts its statistics, delivers and empties the meter.
    void fUseVehicleAction(tPlayerAction* action);
    void fUseBarrageAction(tPlayerAction* action);
    void fUseHeroAction(tPlayerAction* action);
    void fUseBossAction(tPlayerAction* action);
    tActionMeter& fActionMeter() noexcept { return mActionMeter; }
    const tActionMeter& fActionMeter() const noexcept { return mActionMeter; }
    // Why the player's own machine would not have let him make the use of the bar that its
    // record (kind 2, a hero delivery; 3, the vehicle of the index; 8, the named barrage) tells
    // of, as his seat stands here: no such action in his bar, another barrage than his hero's,
    // his hero out, or his meter's usable points below the action's cost (`cost`); null when he
    // could have made it.
    const char* fActionUseRefusal(Ekr::u32 kind, const Ekr::tStringPtr& barrage, Ekr::u32 vehicle,
                                  Ekr::u32& cost) const;
    // The match's host checks each use of the bar that the player's machine tells of
    // (tPlayerNodeLink.cpp): a use his meter here pays empties it, one it does not pay within a
    // few seconds (what earned its points may arrive after it) is refused with a line, changes
    // nothing and is answered. The answer reaches the player's machine with the record's kind.
    using tActionUseAnswer = std::function<void(tPlayer& player, Ekr::u32 kind)>;
    void fCheckActionUses(tActionUseAnswer answer);
    // The uses checked here so far that were made or refused (the host's answer counts them).
    Ekr::u32 fActionUsesSettled() const noexcept;
    // This machine's own player used the bar (the record's kind) and spent the points; a
    // delivery names the box it dropped and the scene of the unit in it.
    void fNoteActionUse(Ekr::u32 kind, Ekr::u32 points, Ekr::tEntity* box = nullptr,
                        const Ekr::tFilePathPtr& unitPath = Ekr::tFilePathPtr());
    // A unit of that scene came to this machine's own player (a landed box lets its contents
    // out through "SpawnSelectableUnit"): the unit of a delivery waiting for it.
    void fNoteDeliveredUnit(const Ekr::tFilePathPtr& unitPath, Ekr::tEntity& unit);
    // The host refused this machine's own use of that kind: the newest of them goes back (its
    // points back in the meter, a barrage given by it taken away, a delivery's box and the unit
    // it brought removed); a line says what went back. True when one was noted.
    bool fTakeBackActionUse(Ekr::u32 kind);
    tActionMenuController& fActionMenu() noexcept { return mActionMenu; }
    // Every frame of a local player in a level: the action menu follows its user's input.
    void fTickActionMenu();
    // The application lets the action menu go: an open one is closed and released.
    void fReleaseActionMenu()
    {
        if (mActionMenu.fIsOpen())
        {
            mActionMenu.fRelease();
        }
    }
    // The tutorial event of an action used.
    static constexpr Ekr::s32 cActionUsedTutorialEvent = 13;

    // Waves (tPlayerWaves.cpp) -------------------------------------------------------------
    // One of the player's wave lists: whether it may launch, the steps of progress applied to
    // it, the unit types its waves hold, what one step adds (to the first wave's upgrade, and to
    // each of its units' three upgrades) and its icon.
    using tWaveListEntry = tLaunchWaveEntry;
    // What the authority sends of an entry.
    struct tWaveListProgress
    {
        Ekr::u32 mLaunchable = 0;
        Ekr::u32 mProgress = 0;
    };
    const std::vector<tWaveListEntry>& fWaveLists() const noexcept { return mWaveLists; }
    // One entry per row of the current hero's wave sheet: the row's wave list, launchable when
    // unlocked, the steps from columns 7 to 10 and the icon from column 3.
    void fBuildWaveLists();
    // Each entry takes the launchable flag and is stepped up to the received progress.
    void fApplyWaveListProgress(const std::vector<tWaveListProgress>& received);
    // The wave lists start over from the hero's wave sheet (no progress); the action node's
    // reset counter of this machine's side goes up.
    void fResetWaveLists();
    // The action node sends the wave lists again in its next record (nothing without node).
    void fRefreshWaveListSync();
    // A wave list ready to launch waits in the queue; a launched wave's record is active until
    // it finishes.
    void fQueueOffensiveWave(tWaveList* list);
    void fAddOffensiveWave(tWaveSpawnRecord* record);
    Ekr::u32 fActiveOffensiveWaveCount() const noexcept { return mActiveOffensiveWaves.fCount(); }
    // The most offensive waves active at once (Gameplay_Waves_MaxOffensive).
    static Ekr::s32 fActiveOffensiveWaveMax() noexcept;
    Ekr::u32 fPendingOffensiveWaveCount() const noexcept { return mControl->mPendingOffensiveWaves.fCount(); }
    // Finished waves leave; queued lists launch while fewer than Gameplay_Waves_MaxOffensive
    // are active.
    void fLaunchOffensiveWaves();

    // Purchases and build sites (tPlayerPurchases.cpp) ----------------------------------
    // UI "buyVehicle": the open purchase menu's charger sells its vehicle of the index; 0
    // without one.
    Ekr::s32 fBuyVehicle(Ekr::s32 index);
    // UI "buyEquip" (always 0): with a spawned hero and enough money the equipment item of the
    // slot is bought from the hero sheet's price, becomes the slot's selection and the hero is
    // armed again for the slot. Nothing while the item already is the slot's and its weapon is
    // full.
    Ekr::s32 fBuyEquip(Ekr::s32 slot, Ekr::s32 item);
    static constexpr Ekr::s32 cEquipmentSheet = 3;
    static constexpr const char* cEquipmentPriceColumn = "GameDollarCost";
    // Script "BuildTurret": the turret of the id built on the site for the player, who leaves
    // its unit and locks into the new turret at the next pending lock; the current unit itself
    // when it already is such a turret on that site. Null when none spawns.
    Ekr::tLogic* fBuildTurret(Ekr::tEntity* site, const Ekr::tStringPtr& turret);
    // Script "BuildSiteRadialInfo": the first turret of the current hero's turret sheet in the
    // group: locked unless the hero unlocked it; an unlocked one with the unit tables' icons,
    // its price and size. Row -1 (locked, no paths) when the group has none.
    struct tBuildSiteRadialInfo
    {
        Ekr::tFilePathPtr mIconPath;
        Ekr::tFilePathPtr mTypeIconPath;
        Ekr::s32 mUnitCost = 0;
        bool mLocked = true;
        Ekr::s32 mTableIndex = -1;
        Ekr::s32 mGroupIndex = 0;
        Ekr::tStringPtr mUnitId;
        Ekr::tStringPtr mCountry;
        Ekr::s32 mSize = 0;
    };
    tBuildSiteRadialInfo fBuildSiteRadialInfo(Ekr::s32 group) const;
    static constexpr Ekr::s32 cTurretSheet = 6;
    static constexpr Ekr::s32 cTurretUnitIdColumn = 2, cTurretPriceColumn = 3, cTurretGroupColumn = 9;
    // A turret's four display figures (range, accuracy, hit points, damage): its row's in the
    // turret sheet (columns 12 to 15) plus, for each of its three upgrade tracks (the row's
    // columns 5 to 7), those of the upgrades bought so far (columns 16 to 19 of the upgrade
    // sheet); hovering a track (0 to 2) adds its next upgrade as well. A missing sheet, row or
    // upgrade adds nothing.
    using tTurretStats = std::array<Ekr::s32, 4>;
    static tTurretStats fTurretStatsFor(const Ekr::lip::tDataTable* turrets, Ekr::s32 row,
                                        const Ekr::lip::tDataTable* upgrades,
                                        const std::array<Ekr::s32, 3>& bought, Ekr::s32 hoverTrack);
    // Script "TurretHoverRadial" and "ShowTurretStats": the turret's figures go to the in-game
    // menu's hover radial (with the upgrade of that track) or its stats panel; "HideTurretStats"
    // hides the panel. Nothing without in-game menu or for a unit that is no upgradable turret.
    void fTurretHoverRadial(Ekr::tEntity* turret, Ekr::s32 track);
    void fShowTurretStats(Ekr::tEntity* turret, Ekr::s32 track);
    void fHideTurretStats();
    // The front end's token purchases of a hero's items (UI "purchasePerk", "purchaseEquipment",
    // "purchaseWave", "purchaseVehicle", "purchaseVehicleUpgrade", "purchaseTurret",
    // "purchaseTurretUpgrade"): the hero of that place in the hero table, the item of the list
    // (a perk or equipment by slot and index, an upgrade by its vehicle or turret, refused while
    // that one is locked) bought with its token cost. False without the hero or the item, or
    // when the purchase is refused (an item already unlocked spends nothing).
    enum class tHeroItem
    {
        cPerk,
        cEquipment,
        cWave,
        cVehicle,
        cVehicleUpgrade,
        cTurret,
        cTurretUpgrade
    };
    bool fPurchaseHeroItem(tHeroItem kind, Ekr::s32 hero, Ekr::s32 first, Ekr::s32 second = 0);
    static constexpr const char* cTokenCostColumn = "TokenCost";
    // Whether the current hero's record does not report the item of the kind's table (by key,
    // or by its row in the hero's list) as locked.
    bool fIsHeroItemUnlocked(Ekr::u32 kind, const Ekr::tStringPtr& key) const;
    bool fIsHeroListItemUnlocked(Ekr::u32 kind, Ekr::s32 index) const;
    // The wave-selection menu (HUD script 7): made once with the setup, one entry per wave list
    // whose first wave has units (purchasable in round-based play, else only the launchable
    // ones), the money, then placed 30 below the viewport's centre and faded in. False fades it
    // out and lets it go.
    void fSetupWaveRadialMenu(bool create);
    Gui::tRadialMenu* fWaveRadialMenu() const noexcept { return mWaveRadialMenu.fGetRawPtr(); }
    static constexpr Ekr::u32 cWaveMenuScript = 7;
    Gui::tRadialMenuPtr mWaveRadialMenu;
    // A versus attacker's turn to buy waves: the wave menu opens (unless open) and the HUD
    // shows how many waves it may buy; the end of its purchasing closes the menu.
    void fBeginWavePurchases(Ekr::u32 limit);
    void fEndWavePurchases() { fSetupWaveRadialMenu(false); }
    // The player leaves the view of a versus round's selection: it is unlocked from its unit
    // (its cameras stay) and the fly-to cameras the turn's end pushed leave its stack.
    void fLeaveSelectionView();
    // In versus play the wave menu follows the camera group's aim stick (its angle and
    // magnitude highlight an icon) and its button 15 chooses the highlighted one; read at the
    // open menu's input level.
    void fTickWaveMenuInput();
    static constexpr Ekr::u32 cWaveMenuSelect = 15;

    // Selection and lock-in (tPlayerWaves.cpp) -------------------------------------------
    // The unit the player points at. A change tells the old unit that it is no longer selected
    // (its weapon in use let go) and, for a local player, the new one that it is (its first
    // weapon handed to the player); then "SelectedUnitChangedCallback" is called with the
    // unit's entity (null for none). Selecting the selected unit again does nothing.
    void fSelectUnit(Ekr::tEntity* unit);
    // Null when nothing is selected or the unit is gone.
    Ekr::tEntity* fSelectedUnit() const noexcept { return mControl->mSelectedUnit.fGetEntity(); }
    // The script's selection callback; null for none, and null again at every level end.
    const Ekr::tScriptObject& fSelectedUnitChangedCallback() const noexcept
    {
        return mSelectedUnitChangedCallback;
    }
    void fSetSelectedUnitChangedCallback(const Ekr::tScriptObject& callback)
    {
        mSelectedUnitChangedCallback = callback;
    }
    // The level's unit of that name, unless it is the current unit's, becomes the pending lock
    // (the player leaves its unit for it); either way the player is locked in. Null for no unit.
    Ekr::tLogic* fLockInUnit(const Ekr::tStringPtr& name);
    void fLockInUnitDirect(Ekr::tEntity* unit);
    void fLockInCurrentUnit() noexcept { mLockedIn = 1, mDPadSwitchAllowed = 0; }
    void fAllowDPadSwitch() noexcept { mDPadSwitchAllowed = 1; }
    bool fIsLockedIn() const noexcept { return mLockedIn != 0; }
    bool fDPadSwitchAllowed() const noexcept { return mDPadSwitchAllowed != 0; }
    // Clears the lock; popping cameras makes the topmost unit camera that is no RTS or shell
    // camera exit and clears the selection.
    void fUnlockFromUnit(bool popCameras);
    // Without a current unit, a pending unit with hit points left is used; the lock is dropped.
    void fApplyPendingLock();
    bool fHasPendingLock() const noexcept { return mPendingLock != 0; }
    // The sound a unit entry plays on the player's source.
    static constexpr const char* cUnitEntryEvent = "Play_Unit_Enter";

    // Money and tickets ---------------------------------------------------------------------
    Ekr::s32 fMoney() const noexcept { return mMoney; }
    // Stores the amount as it is, updates the money display and fires the money event.
    void fSetMoney(Ekr::s32 amount);
    void fSetMoneyClamped(Ekr::s32 amount) { fSetMoney(amount > 0 ? amount : 0); }
    void fAddInGameMoney(Ekr::s32 amount);
    // Takes the amount, down to 0 at the least; what the money could not cover stays unpaid.
    void fSpendMoney(Ekr::s32 amount);
    // False, changing nothing, when not forced and the cost is above the money.
    bool fAttemptPurchase(Ekr::s32 cost, bool force);
    // Pays back a purchase of the price that is undone, less what of it was never paid (a
    // forced purchase takes all the money there is and no more); returns what was paid back.
    Ekr::s32 fRefundPurchase(Ekr::s32 price);
    bool fCanAfford(Ekr::s32 cost) const noexcept { return mMoney >= cost; }
    tMoneyChanged& fMoneyChanged() noexcept { return mMoneyChanged; }
    // The level's ticket count less the enemies that reached the goal; may be negative.
    Ekr::s32 fTickets() const;
    // In co-operative play the first other local player loses them too.
    void fSubtractTickets(Ekr::s32 count);
    // Tickets follow from the statistics: nothing to store.
    void fSetTickets(Ekr::s32) noexcept {}
    // An enemy unit of the type reached this player's goal.
    void fOnEnemyReachedGoal(Ekr::s32 unitType);
    void fOnEnemyReachedGoal(const tPlayerStatsRecorder::tGoalReach& unit);
    Ekr::u32 fDamageEffectUpdates() const noexcept { return mDamageEffectUpdates; }
    // The screen shows how badly the player's goal is hurt: for a local player whose team has a
    // goal box, damage d (1 - the box's health, or Player_DamageEffect_DamageOverrideValue while
    // Player_DamageEffect_DamageOverrideOn) above the threshold t
    // (Renderer_PostEffects_HealthThreshold) gives the strength (d - t) / (1 - t), else 0; the
    // viewport's damage effect takes it with the intensity strength x 14 + 2, or is switched off
    // while the effect is disabled. The strength; 0, changing nothing, without such a box.
    Ekr::f32 fUpdateDamageEffect();
    // A full-screen overlay hides the damage effect ("SetFullScreenOverlayActive"); applied at
    // once.
    void fSetDamageEffectDisabled(bool disabled);
    bool fDamageEffectDisabled() const noexcept { return mDamageEffectDisabled != 0; }

    // Cameras (tPlayerCameras.cpp) -------------------------------------------------------
    // The view when nothing else gives one: from (0, 15, 120) towards the origin.
    static Ekr::Math::tMat3f fDefaultViewTransform() noexcept;
    tCameraControllerStack& fCameraStack() noexcept { return mControl->mCameraStack; }
    Ekr::tCameraController* fTopCameraSlot() const noexcept;
    // Every controller deactivated and released.
    void fClearCameraStack() { mControl->mCameraStack.fClear(); }
    // Pushed on top and activated.
    void fPushCamera(Ekr::tCameraController* controller);
    void fPopCamera() { mControl->mCameraStack.fPop(); }
    // Each starts from the given transform, else its usual place, and does nothing for a
    // player without a viewport.
    void fPushFreeCamera(const Ekr::Math::tMat3f* start);
    void fPushRTSCamera(const Ekr::Math::tMat3f* start);
    void fPushFrontEndCamera(const Ekr::Math::tMat3f* start);
    // Blends the view onto the level's camera entity; nothing without a user, viewport or
    // camera.
    void fPushCameraEntityController(Ekr::tCameraEntity* camera);
    void fPushTiltShiftCamera();
    void fPopTiltShiftCamera() { fPopCamera(); }
    // Rides behind the shells (logics) with what the firing weapon lends; the camera pushed,
    // null without a user or viewport.
    tShellCamera* fPushShellCamera(const Ekr::tLogic* const* shells, Ekr::u32 count = 0,
                                   tShellCameraWeapon* weapon = nullptr);
    // Flies the view from the current camera to the pose over the time.
    void fPushFlyToCamera(const Ekr::Math::tMat3f& to, Ekr::f32 duration = 5.0f);
    // A local player's viewport camera at the transform, with the RTS lens.
    void fSetViewFromTransform(const Ekr::Math::tMat3f& transform);
    // Perspective, near 0.1, far 2000, the viewport's aspect (1 without one), the field of view
    // scaled for split-screen play.
    Ekr::Gfx::tLens fMakeLens(Ekr::f32 fieldOfView) const;
    // The factor every field of view of this player's lens takes: the split-screen scale in
    // local co-op or versus play, else the normal scale.
    Ekr::f32 fLensScale() const;
    // The strategy camera's field of view for this player's view: the RTS field of view with
    // the lens scale.
    Ekr::f32 fStrategyFovRadians() const { return fRTSFovRadians() * fLensScale(); }
    static Ekr::f32 fRTSFovRadians();
    static Ekr::f32 fTransitionFovRadians();
    // The top RTS camera's input-frozen byte; 0 when the top is no RTS camera.
    Ekr::u8 fRTSCameraInputFrozen() const noexcept;
    // The player looks through its strategy camera: the top camera is its normal RTS camera
    // (not a bomb-dropper's or tilt-shift one).
    bool fInStrategyView() const noexcept;
    // Every RTS camera the stack lets drive the view (none below a blocking controller) becomes
    // active again (entering gameplay).
    void fReactivateRTSCameras();
    // A camera path of the level by name: an unknown name changes nothing (the level hears
    // that the path is over).
    void fBeginCameraPath(const Ekr::tStringPtr& name, bool skippable);
    void fTickCameraPath(Ekr::f32 dt);
    void fStopCameraPath();
    // The path controller's end: a skipped path sounds its skip (outside versus play), the
    // level hears that the path is over and, outside round-based play, the next camera step
    // stops the path.
    void fOnCameraPathEnded(const Ekr::tStringPtr& name, bool skipped = false);
    // With either debug input (bits 5 and 6) a player with a user and cameras pops the free
    // camera on top or pushes one.
    static constexpr Ekr::u32 cFreeCameraInputs = 64u | 32u;
    void fToggleFreeCamera(Ekr::u32 debugInputs);
    bool fCameraPathRunning() const noexcept { return mPathRunning != 0; }
    bool fCameraPathFinished() const noexcept { return mPathFinished != 0; }
    // The held camera path lets its camera go on from the node it waits at.
    void fUnstickPathCameraFromNode();
    // A focus that has run out lets the top camera stop following it.
    void fUnstickFocus();
    // In versus play a finished path waits until this input of the UI controls (accept) is
    // released.
    static constexpr Ekr::u32 cSkipAction = 0;
    tPlayerControlData& fControlData() const noexcept { return *mControl; }
    // The controller reading the player's current user.
    tGameController& fGameController() const noexcept { return *mGameController; }
    // The camera the player sees the world through.
    Ekr::Gfx::tCamera& fCamera() noexcept { return mCamera; }
    const Ekr::Gfx::tCamera& fCamera() const noexcept { return mCamera; }
    Ekr::u32 fTiltShiftDisableCount() const noexcept { return mTiltShiftDisable; }
    bool fDisableTiltShift() const noexcept { return mTiltShiftDisable != 0; }
    // True adds one reason, false removes one (never below 0).
    void fSetDisableTiltShift(bool disable) noexcept;

    // Audio ---------------------------------------------------------------------------------
    Ekr::tSoundListener& fAudioListener() const noexcept { return *mAudioListener; }
    // The player's sound source "Player", made once: heard by its user's listener (mask
    // 1 << local user index) while the user has a viewport, else by none.
    void fCreateAudioSource();
    Ekr::tAudioSource* fAudioSource() const noexcept { return mAudioSource.fGetRawPtr(); }
    // The sound engine hears the camera's height above the level's reference height through
    // this parameter; at the level's end this state group goes back to state 0 and the event
    // is posted on the player's sound source.
    static constexpr const char* cCameraHeightParam = "Player_Camera_Height";
    static constexpr const char* cLevelEndStateGroup = "Player_Level_State";
    static constexpr const char* cLevelEndEvent = "Stop_Player_Level";

    // Bot -----------------------------------------------------------------------------------
    // Whether the level's start gives a player without a user a bot.
    void fSetWantsBot(bool wants) noexcept { mWantsBot = wants ? 1 : 0; }
    // A new bot for a player without a user (a player with one keeps none).
    void fCreatePlayerBot();
    tPlayerBot* fPlayerBot() const noexcept { return mBot.fGetRawPtr(); }
    // The hero unit spawned for the player, held until the next level spawns (null before one
    // is). A new hero is handed to the player's bot, when it has one.
    Ekr::tEntity* fHeroUnit() const noexcept { return mHeroUnit.fGetRawPtr(); }
    void fSetHeroUnit(Ekr::tEntity* hero);
    // The hero is gone: the player holds none until the next spawns.
    void fClearHeroLink() { fSetHeroUnit(nullptr); }

    // The debug menu's player commands (tPlayerDebugCommands.cpp), registered with the first
    // player: money, tokens, barrage, overcharge, action points, the profile's reset and its
    // game variables, and winning, losing or ending the level.
    static void fRegisterDebugCommands();

    // The player's weak pointers, cleared when it goes.
    Ekr::tLockedList& fWeakList() noexcept { return fWeakPointers(); }

    // Counted until their parts exist ------------------------------------------------------
    void fRefreshPlatformStatus() noexcept { ++mPlatformRefreshes; }
    // The player's UI data provider, when it has one, refreshes its data.
    bool fHasUIProvider() const noexcept { return mHasUIProvider != 0; }
    void fRefreshUIProvider() noexcept { ++mUIRefreshes; }
    // The session's values of the statistics table's rows whose column 5 is 0 go into the
    // selected hero's record.
    void fStoreStatsInCurrentHero();
    void fStartNewSessionStats() noexcept { ++mNewSessionStats; }
    // Starts the player's content update (tPlayerContentUpdate::fRequest).
    void fStartContentPackageUpdate();
    // Profile (tPlayerUserProfile.cpp) ------------------------------------------------------
    // The user profile, loaded from the user's storage when a user is bound (a refused one is
    // replaced by a saved default) and saved through the game's save queue.
    tPlayerProfile& fProfile() noexcept { return mProfile; }
    tUserProfile* fGetUserProfile() const noexcept { return &mProfile.fProfile(); }
    // Null puts a new default profile in its place.
    void fSetUserProfile(tUserProfilePtr profile) { mProfile.fSetProfile(std::move(profile)); }
    bool fLoadOrResetProfile() { return mProfile.fLoadOrResetProfile(fUser()); }
    // A new default profile, its settings applied.
    void fResetProfile();
    // Stores the profile's game variable and saves the profile.
    void fSetGameVar(const Ekr::tStringPtr& name, Ekr::s32 value);
    bool fLoadProfile() { return mProfile.fLoadProfile(fUser()); }
    // For a player whose user has a viewport: the stored profile, or a saved default when none
    // is stored or it is refused (and kept aside), then its settings applied.
    void fLoadAndApplyProfile();
    // For a local user with a viewport whose stored profile has not been read: the user becomes
    // the profile user, whose load starts with the next update of the local users, and the
    // player loads the profile once the read has ended (`fOnStoredProfileRead`). False when no
    // read is needed.
    bool fStartStoredProfileRead();
    // The user's read has ended: the profile is loaded and applied, then `fOnProfileLoaded`.
    void fOnStoredProfileRead();
    // Once the bound user's profile is loaded: the pending level-ups' rewards are granted and
    // the user's online services log in.
    void fOnProfileLoaded();
    void fResetAndSaveProfile();
    bool fCanSaveProfile() const;
    // False, and nothing queued, when saving is not allowed.
    bool fSaveProfile(Ekr::tSaveTask::tObserver* completion = nullptr);
    // The profile's volumes, brightness and listening mode go to the game when this is the
    // primary player's user; then the hero's resources are preloaded and the display name is
    // refreshed.
    void fApplyProfileSettings();
    // For a user with storage or an online identity: a new batch of the current hero's
    // resources replaces the one held (released once the new one has started).
    void fPreloadHeroResources();
    // For a local player: one blind box per pending level-up, then the count cleared and saved.
    void fGrantPendingLevelUpRewards();
    // A change of hero: a local player first stores the session's statistics in the old hero's
    // record; then the player is reset for a level. The current key changes nothing.
    void fSelectHero(const Ekr::tStringPtr& key);
    // The profile's hero records changed: the hero's resources are preloaded, the toy sets
    // counted again and, in the front end, the level logic refreshes this player's hero.
    void fOnProfileChanged();
    // Level results (tPlayerScoring.cpp) ---------------------------------------------------
    // A medal (1 bronze to 4 platinum; others count nothing) adds one to its total.
    void fCountMedal(Ekr::s32 medal);
    // Co-operative play counts a game played; versus play (a normal level's state) a win or a
    // loss, and a shut-out when the level is complete.
    void fCountCoopGame();
    void fCountVersusResult();
    // The level's completion measures for the player's team.
    Ekr::f32 fLevelCompletion() const;
    Ekr::f32 fOtherCompletion() const;
    // What was earned and not spent, never below 0 nor above what was earned.
    Ekr::f32 fMoneySaved() const;
    // The score table's eleven figures of the level just played.
    tScoreTable::tInputs fScoreInput() const;
    // Scores the level: the figures evaluated by the scoring set of the mode, the overall
    // medal's experience and tokens for a victory, the medals counted and the sub-scores set
    // (for a victory, or whatever the result while the application counts every result).
    void fScoreLevel();
    // Only the figures and their evaluation, which the results screen shows: for a player whose
    // result is not kept (no local user), so nothing is awarded or counted.
    void fScoreLevelFigures();
    const tScoreTable::tInputs& fLastScoreInput() const noexcept { return mLastScoreInput; }
    const tScoreTable::tOutputs& fLastScoreOutput() const noexcept { return mLastScoreOutput; }
    // Adds the bonus lists to a score: wave bonuses and their chains, speed bonuses, and the
    // flawless bonus of a complete campaign level shared by the players.
    void fAddBonusLists(Ekr::f32& score, Ekr::u32 playerCount) const;
    // Adds, for every scoring statistic, its session value times the points of the statistics
    // table's row named after it with "_Points" appended (nothing without that row).
    void fAddStatPoints(Ekr::f32& score) const;
    // Adds the bonus entries to a score and lists the non-zero ones for the end-game screen
    // (by statistic id, with their values): wave bonuses, wave chains and speed bonuses.
    void fCollectBonusScores(Ekr::f32& score);
    // Level scripts' bonuses: a shattered star counts SESSION_STATS_STARS_SHATTERED, shows " "
    // and its whole value at the entity and adds the value to the stars' total; a locational
    // statistic grows by the value and shows in its style at the entity.
    void fIncrementStarShatter(Ekr::f32 value, const Ekr::tEntity* entity);
    void fIncrementLocationalStat(const Ekr::tStringPtr& id, Ekr::f32 value, const Ekr::tEntity* entity);
    Ekr::f32 fStarShatterTotal() const noexcept { return mStarShatterTotal; }
    // A kill of a bombing run: the run's count grows, its timer starts again at
    // Gameplay_BombingRunTimer and it ends where the kill was. A run ends when its timer runs
    // out (the gameplay tick): its kills join the list and score SESSION_STATS_BOMBING_RUN's
    // points each.
    void fOnBombingRunKill(const Ekr::Math::tVec3f& position);
    const Ekr::tGrowableArray<Ekr::s32>& fBombingRuns() const noexcept { return mBombingRuns; }
    // The running bombing run's timer (from the gameplay tick); a run that ends scores.
    void fTickBombingRun(Ekr::f32 dt);
    // The finished runs' kills times SESSION_STATS_BOMBING_RUN's points.
    Ekr::f32 fBombingRunScore() const;
    // A value's whole part as text (toward zero, kept in range; not a number reads 0).
    static std::string fWholeNumberText(Ekr::f32 value);
    // Every scoring statistic back to 0, the wave bonuses, the chain, the running bombing run
    // and the stars forgotten.
    void fResetScoring();
    const std::vector<Ekr::tStringPtr>& fBonusScoreIds() const noexcept { return mBonusScoreIds; }
    const std::vector<Ekr::f32>& fBonusScoreValues() const noexcept { return mBonusScoreValues; }
    // The level ended (aborted: left or disconnected) with the outcome (0 the players' side won,
    // 1 lost, anything else undecided): every local player allowed to save statistics raises
    // player event 37 with its victory, scores the level (SESSION_STATS_SCORE,
    // SESSION_STATS_TOTAL_MONEY, the result counts) and, having won its campaign's final
    // mission, counts the hero's campaigns-beaten statistic; then every player stores its
    // statistics in its hero's record and freezes them.
    static void fOnLevelFinished(bool aborted, const std::vector<tPlayer*>& players, Ekr::s32 outcome);
    // The level tables' map types the results depend on: head to head, survival and the first
    // campaign (every later one is a campaign too).
    static constexpr Ekr::s32 cHeadToHeadMapType = 1;
    static constexpr Ekr::s32 cSurvivalMapType = 3;
    static constexpr Ekr::s32 cFirstCampaignMapType = 7;
    // The current level's columns naming the statistic set to 1 and the platform action
    // completed when it is won.
    static constexpr const char* cLevelStatColumn = "SessionStatKey";
    static constexpr const char* cLevelActionColumn = "OrviaAction";
    // The current level's column naming the store offer a repeat win is rewarded with.
    static constexpr const char* cLevelRewardColumn = "RewardOfferKey";
    // Whether the player's side won: a head-to-head level by the team's positive ration-ticket
    // score, an offense level by the level's positive result; otherwise a level without level
    // keys outside the campaigns is never won, and any other by the team's tickets.
    bool fHasWonLevel() const;
    // Won, and (with level keys) every goal the level defines stored as complete.
    bool fHasCompletedLevel(bool won);
    // The stored record of the current level holds every goal (0 and 1) that the level defines;
    // false without that record.
    bool fAllGoalsComplete();
    // A survival level's rounds played; 1 for the other kinds.
    Ekr::s32 fModeRoundValue() const;
    // What the last level's end found (fHasCompletedLevel with its victory).
    bool fLevelCompleted() const noexcept { return mLevelCompleted != 0; }

    // Hero rewards: the heroes the end-game screen and the front end present as granted. A
    // granted hero the player's UI data lists becomes the one reward listed; any other leaves
    // the list alone. An entry's address stays valid until the list changes.
    void fRewardHero(const Ekr::tStringPtr& key);
    // The UI data rebuilt from the profile (its hero records, in the profile's order).
    void fRebuildData();
    void fSetHeroReward(const Ekr::tStringPtr& key);
    void fClearHeroRewardCount() noexcept { mHeroRewards.clear(); }
    // The last hero of the reward list becomes the UI data's reward hero; nothing for an empty
    // list.
    void fShowLastHeroReward();
    Ekr::u32 fHeroRewardCount() const noexcept { return static_cast<Ekr::u32>(mHeroRewards.size()); }
    // Null past the list.
    tHeroRewardUI* fHeroReward(Ekr::u32 index) noexcept
    {
        return index < mHeroRewards.size() ? &mHeroRewards[index] : nullptr;
    }
    // The weapons of the unit the player holds, each with whether it is the one in use (the
    // UI's "currentWeapon" and "currentWeaponInUse"): the list is made again each time the
    // player takes or leaves a unit, and the HUD told to show the current weapon.
    using tCurrentWeapon = tPlayerWeapon;
    std::vector<tCurrentWeapon> mCurrentWeapons;
    void fRefreshWeapons();
    tHeroProgress& fHeroProgress() noexcept { return mHeroHost->fProgress(); }
    tPlayerHeroHost& fHeroHost() noexcept { return *mHeroHost; }
    // The device the profile is saved to. This platform has one per local user (its cloud
    // store): a choice ends at the next step with device 0, or with none for a user without
    // storage. The chooser's word is its state: 0 idle, 2 choosing.
    static constexpr Ekr::u32 cSaveDeviceChoosing = 2;
    bool fNeedsToChooseSaveDevice();
    void fChooseSaveDeviceId(Ekr::s32 argument);
    bool fDidChooseSaveDeviceId() const noexcept;
    // Every frame: a choice that ended reports whether a device was chosen and stores it.
    void fTickSaveDevice();
    // A chosen device without room for a save is given up, once, so that one is asked for again.
    void fCheckSaveDevice();
    // How each choice ended (1 a device was chosen, 0 none), as "StorageDeviceSelectionCallback"
    // is told; the script variable "DoesntWantRewind" and the device-check word.
    Ekr::tGrowableArray<Ekr::u32> mDeviceSelections;
    Ekr::u32 mDoesntWantRewind = 0;
    Ekr::u32 mSaveDeviceChecked = 0;
    // Script variables: called with whether a device was chosen; a script's record of the
    // level's score, null again for every level.
    Ekr::tScriptObject mStorageDeviceSelectionCallback;
    Ekr::tScriptObject mLevelScoreAndStats;
    // Calls a callback that script stored in one of the player's variables, in the root
    // table's environment; nothing for a null callback or one of a VM that is gone.
    template <typename... tArgs>
    static void fCallScriptCallback(const Ekr::tScriptObject& held, const tArgs&... args)
    {
        const Ekr::tScriptObject callback = held;
        if (callback.fIsNull() || !callback.fIsLive())
        {
            return;
        }
        HSQUIRRELVM vm = callback.fVm();
        HSQOBJECT root;
        sq_pushroottable(vm);
        sq_getstackobj(vm, -1, &root);
        const Ekr::tScriptFunction function(vm, root, callback.fGetObject());
        sq_pop(vm, 1);
        function.fCall(args...);
    }
    // The end of a profile save that a content update started finishes the update: done when
    // the save succeeded. A save that cannot start fails the update at once.
    void fOnSaveStorageState(Ekr::tSaveTask* task);
    void fSaveProfileForContentUpdate();
    Ekr::tSaveTask::tObserver mSaveStorageState;
    // Until content updates exist: how each one ended (1 done, 0 failed).
    Ekr::tGrowableArray<Ekr::u32> mContentUpdatesFinished;
    // A boss stage's message in the in-game menu (message 57), for a local player whose user
    // has an online identity.
    void fShowBossStageNumber(const Ekr::tStringPtr& text, Ekr::s32 stage);
    // Whether the player's profile records the campaign as finished.
    bool fCampaignFinished() const noexcept { return mCampaignFinished != 0; }
    // Item keys and checks the store, the rewards and the cheats share ----------------------
    // The three texts joined as "a_b_c", interned.
    static Ekr::tStringPtr fMakeItemKey(std::string_view a, std::string_view b, std::string_view c);
    // Logs the record's unlock lists, then whether every row of the kind's item table in the
    // hero's data file other than `key` is unlocked in the record (true without the table).
    static bool fAllOtherItemsUnlocked(tHeroRecord& record, Ekr::u32 kind, const Ekr::tStringPtr& key);
    // The platform action search's test: the action's id is the text.
    static bool fMatchActionId(const avuservices::OrviaAction& action, std::string_view id) noexcept;

    // What the network manager asks of the player when it looks for the player's platform
    // session record: this platform keeps none, so the first hook answers null and the code
    // behind it never runs; the second reads the network-session word, the third does nothing.
    const void* fPlatformSessionRecord() const noexcept { return nullptr; }
    Ekr::s32 fNetworkSessionWord() const noexcept { return mNetworkSessionWord; }
    void fOnPlatformSessionRecord() noexcept {}
    // The web client's two flags (connected; the connection state known), set when the web
    // server is chosen.
    tPlayerControlData::tConnectionFlags& fConnectionFlags() noexcept { return mControl->mConnectionFlags; }
    // Whether the user's platform account is linked, once known; a multiplayer join asks for a
    // known, linked state. Unknown again at every user change.
    std::optional<bool>& fPlatformLinkState() noexcept { return mPlatformLinkState; }
    // The same state as the network manager's pair of words (known, linked): (1, 1) is a known,
    // linked account.
    std::array<Ekr::u32, 2> fPlatformStatePair() const noexcept
    {
        return {mPlatformLinkState.has_value() ? 1u : 0u, mPlatformLinkState.value_or(false) ? 1u : 0u};
    }

    // Platform actions completed for the player, and the in-game menu's events.
    void fCompleteOrviaAction(const Ekr::tStringPtr& id);
    Ekr::tGrowableArray<Ekr::tStringPtr> mCompletedActions;
    Ekr::u32 mMenuEvents = 0;
    // Leaderboard writes of the player's user that reached the platform, with their times.
    void fOnLeaderboardWriteDone(const Ekr::Time::tDateTime& dueTime);
    Ekr::tGrowableArray<Ekr::Time::tDateTime> mLeaderboardWritesDone;

    Ekr::tStringPtr mCountry;
    tPlayerProfile mProfile;
    std::unique_ptr<tPlayerHeroHost> mHeroHost;
    tProfileLongTermStats mLongTermStats{mProfile};
    std::vector<tHeroRewardUI> mHeroRewards;
    // What the session statistics had given the hero record at its last store.
    const tHeroRecord* mStoredStatsRecord = nullptr;
    tTextMap<Ekr::f32> mStoredSessionStats;
    std::vector<Ekr::tStringPtr> mBonusScoreIds;
    std::vector<Ekr::f32> mBonusScoreValues;
    tScoreTable::tInputs mLastScoreInput{};
    tScoreTable::tOutputs mLastScoreOutput{};
    Ekr::u32 mProfileSaves = 0;
    Ekr::u32 mCampaignFinished = 0;
    // The campaign row the profile's level progress has reached.
    Ekr::s32 mCampaignProgress = -1;
    Ekr::s32 mTeam = cTeamNone;
    Ekr::s32 mEnemyTeam = cTeamNone;
    // The player's index among the level's local players, -1 before one is given.
    Ekr::s32 mPlayerId = -1;
    // The player's slot in the networked session, -1 outside one.
    Ekr::s32 mNetSlotIndex = -1;
    Ekr::u32 mHasUIProvider = 0;
    Ekr::u32 mTicks = 0;
    Ekr::u32 mPlatformRefreshes = 0;
    Ekr::u32 mUIRefreshes = 0;
    Ekr::u32 mStatsStores = 0;
    Ekr::u32 mNewSessionStats = 0;
    Ekr::u32 mContentUpdates = 0;

    // HUD (tPlayerHud.cpp) -------------------------------------------------------------------
    // The player's in-game HUD, made when the level is ready and closed as gameplay ends; null
    // outside.
    tInGameMenu* fInGameMenu() const noexcept { return mInGameMenu.fGetRawPtr(); }
    // The player's view changed under its HUD (a second player joined the level, splitting the
    // screen): a player with a HUD gets a new in-game menu for the local players there are now,
    // fitted to its view, and its power pool and centred elements are placed in it again.
    void fRefitHudToView();
    // Each create replaces the element held (the old one lets go of its canvas); each remove
    // releases it. The scripts are entries of the application's HUD script table.
    void fCreateFocalPrompt();
    void fRemoveFocalPrompt() { mControl->mFocalPrompt.fRelease(); }
    void fCreatePowerPool();
    void fRemovePowerPool() { mPowerPool.fRelease(); }
    void fCreateCaptureDisplay();
    void fRemoveCaptureDisplay() { mCaptureDisplay.fRelease(); }
    void fCreateScreenNotification();
    void fRemoveScreenNotification() { mScreenNotification.fRelease(); }
    Gui::tScreenSpaceNotification* fScreenNotificationPtr() const noexcept
    {
        return mScreenNotification.fGetRawPtr();
    }
    void fCreateOutOfBoundsIndicator();
    void fRemoveOutOfBoundsIndicator() { mOutOfBounds.fRelease(); }
    Gui::tFocalPrompt* fFocalPrompt() const noexcept { return mControl->mFocalPrompt.fGetRawPtr(); }
    Gui::tPowerPoolUI* fPowerPool() const noexcept { return mPowerPool.fGetRawPtr(); }
    Gui::tPointCaptureUI* fCaptureDisplay() const noexcept { return mCaptureDisplay.fGetRawPtr(); }
    Gui::tOutOfBoundsIndicator* fOutOfBoundsIndicator() const noexcept { return mOutOfBounds.fGetRawPtr(); }
    // The minimap view: made at the level's spawn for a local player in a level while
    // Debug_Minimap_Enable is on (null otherwise), dropped at the level's end.
    void fCreateMinimap();
    void fRemoveMinimap() { mMinimap.fRelease(); }
    Gui::tMinimapView* fMinimap() const noexcept { return mMinimap.fGetRawPtr(); }
    // The radial menu the player has open over a unit, and the unit's world position where it
    // opened; an open menu is replaced by the next one. Closing (also when the player leaves
    // the match and at the level's end) forgets both.
    void fOpenRadialMenu(Gui::tRadialMenuPtr menu, const Ekr::Math::tVec3f& worldPosition);
    // The open radial menu goes, and the RTS cursor closes its own.
    void fCloseRadialMenus();
    // Null while no menu is open.
    Gui::tRadialMenu* fRadialMenu() const noexcept { return mRadialMenu.fGetRawPtr(); }
    // The open menu's world position; false, leaving the point alone, while none is open.
    bool fRadialMenuPosition(Ekr::Math::tVec3f& worldPosition) const noexcept
    {
        if (!mRadialMenu)
        {
            return false;
        }
        worldPosition = mRadialMenuPosition;
        return true;
    }
    // The player's RTS cursor, whose logic opens the player's radial menus: the logic of the
    // cursor entity, null without one or once it is gone.
    void fSetCursor(Ekr::tEntity* cursor) noexcept;
    Ekr::tLogic* fCursorLogic() const noexcept;
    // The build site next to the player's character: entering keeps it and turns the in-game
    // menu's build-site prompt on; leaving forgets it and turns the prompt off only when it is
    // the one kept. The battery charger (vehicle pad) next to it likewise, with its prompt.
    void fSetNearbyBuildSite(Ekr::tEntity* site, bool entering);
    void fSetNearbyBatteryCharger(Ekr::tEntity* charger, bool entering);
    bool fHasNearbyBatteryCharger() const noexcept { return mNearbyBatteryCharger.fGetEntity() != nullptr; }
    Ekr::tEntity* fNearbyBatteryCharger() const noexcept { return mNearbyBatteryCharger.fGetEntity(); }
    Ekr::tEntityWeakPtr mNearbyBatteryCharger;
    // The charger whose purchase menu is open: opening one shows the menu's hero purchase
    // options (false, changing nothing, for none); closing hides them, forgets the charger and
    // answers 0 (UI "closePurchaseMenu").
    bool fOpenPurchaseMenu(Ekr::tEntity* charger);
    Ekr::s32 fClosePurchaseMenu();
    Ekr::tEntity* fPurchaseTarget() const noexcept { return mPurchaseTarget.fGetEntity(); }
    Ekr::tEntityWeakPtr mPurchaseTarget;
    // The interaction prompt the controlled character asks for (-1 none, else 0 to 2).
    void fSetInteractPrompt(Ekr::s32 kind)
    {
        if (mInGameMenu)
        {
            mInGameMenu->fSetInteractionState(kind);
        }
    }
    bool fHasNearbyBuildSite() const noexcept { return mNearbyBuildSite.fGetEntity() != nullptr; }
    Ekr::tEntity* fNearbyBuildSite() const noexcept { return mNearbyBuildSite.fGetEntity(); }
    // The use button next to a site of the player's team (or of none): the RTS cursor opens the
    // purchase menu of an empty site, or the menu of the player's own selectable unit standing
    // on it. False when nothing was asked for.
    bool fUseNearbyBuildSite();
    // What the level and the scripts hand the in-game menu (nothing without one): an
    // ON_SCREEN_MESSAGE value, the end of the open purchase panel, the unit display's and the
    // whole menu's refresh. Hiding the HUD (local players only) also closes the radial menus and
    // keeps the damage effect off as under a full-screen overlay.
    void fShowOnScreenMessage(Ekr::u32 message);
    void fClosePurchasePanelView();
    void fUpdateUnitDisplay(Ekr::tEntity* unit);
    void fRefreshInGameMenu();
    void fHideHud();
    // The HUD's gauges: the team's ration-ticket score x 100, the money and the kills.
    void fUpdateGauges();
    // Script "ShowOverchargeMeter": the power pool's canvas hidden unless shown; showing while
    // a unit is under control also shows the element.
    void fShowOverchargeMeter(bool show);
    // The gameplay tick's HUD part: the vehicle display, the menu's own frame and the power
    // pool's values.
    void fTickHud(Ekr::f32 dt);
    // An idle barrage controller gives the barrage a full overcharge meter earned for the turret
    // under control (SESSION_STATS_BARRAGES_EARNED_FROM_TURBOCHARGE, the power pool shows it).
    void fTickOverchargeBarrage();

    // The user's online services as the player uses them; never null.
    tPlayerOnline& fOnline() const noexcept { return *mOnline; }
    // The player's front-end store and its side of it (tPlayerStore.cpp); never null.
    tPlayerStore& fStoreCustomer() const noexcept { return *mStore; }
    tStore* fStore() const noexcept;
    // A level won again gives the store offer its row names (none for an empty key) as a
    // reward; an offer the store lacks is logged and gives nothing.
    void fGrantLevelReward(const Ekr::tStringPtr& offerKey);

    // Hero and quick switch (tPlayerQuickSwitch.cpp) ----------------------------------------
    // The hero of the player's current hero row at the level's hero spawn point of the player's
    // index (the network slot online): held as the hero unit, the bot told; in versus
    // round-based play its hit-point and damage multipliers grow with the round. Without a spawn
    // point (or for an index of 8 or more) the hero unit is emptied and null returned.
    Ekr::tEntity* fSpawnHeroUnit();
    static constexpr Ekr::u32 cHeroSpawnPointCount = 8;
    // A unit spawned for the player becomes its own. A character becomes its hero (marked,
    // with its loadout); a vehicle and any other unit take the player as their owner. Unless the
    // entity's game flag 11 (2 when unset) is 1, a unit that is not a hero gets entity flag 2 and
    // counts as built by the player. With an action node, a hero's or vehicle's state joins it
    // and any other unit is tracked among the node's units.
    void fAdoptUnit(Ekr::tEntity* unit);
    static constexpr Ekr::s32 cAdoptFlagEnum = 11;
    static constexpr Ekr::u32 cPlayerUnitTag = 2u;
    // Script "SpawnSelectableUnit": the scene spawned below the level's entity and adopted;
    // null when nothing spawns.
    Ekr::tEntity* fSpawnSelectableUnit(const Ekr::tFilePathPtr& path);
    // Script "HeroCampaignTableIndex": the current hero row's campaign table (-1 without one);
    // "LevelResourceTableIndex": the level's own table of the level resources (its map type)
    // below 7, else the hero's campaign table; 0 without a level.
    Ekr::s32 fHeroCampaignTableIndex();
    Ekr::s32 fLevelResourceTableIndex();
    static constexpr Ekr::s32 cLevelResourceTables = 7;
    // Script "IsHeroUnlocked": the profile holds a record for the key that is not locked.
    bool fIsHeroUnlocked(const Ekr::tStringPtr& key) const;
    // The nearest turret of the player's team, on the same vehicle as the current unit (or on
    // none with it) and used by nobody, within 45 degrees of the direction (in the space of that
    // vehicle, else of the current unit); null without one.
    Ekr::tEntity* fFindQuickSwitchTarget(const Ekr::Math::tVec3f& direction, Ekr::tEntity* vehicle) const;
    // The d-pad pressed this frame: up and down, right and left set the direction (opposite
    // buttons cancel) and the player switches to the turret found there. Nothing while switches
    // are blocked for the frame or while either shoulder button of the group is held.
    void fQuickSwitch();
    static constexpr Ekr::u32 cQuickSwitchProfile = 2;
    // The game's controls UNIT_QUICKSWITCH_FORWARD, _BEHIND, _LEFT and _RIGHT; a unit's local +x
    // is its left.
    static constexpr Ekr::u32 cQuickSwitchUp = 37, cQuickSwitchDown = 38, cQuickSwitchLeft = 39,
                              cQuickSwitchRight = 40, cQuickSwitchBlockA = 35, cQuickSwitchBlockB = 36;
    // The player takes the unit as a quick switch: its lock and d-pad switch stay as they were;
    // during an overcharge the hot-swap count rises (and its statistic with it).
    void fSwitchToUnit(Ekr::tLogic* unit);
    static constexpr Ekr::u32 cSwitchSoundA = 1597584656u, cSwitchSoundB = 1899514331u;
    // The quick-switch camera byte the cameras read: the turret left by the last switch asked
    // for its quick-switch camera.
    bool fQuickSwitchCamera() const noexcept { return mQuickSwitchCamera != 0; }
    void fClearQuickSwitchCamera() noexcept { mQuickSwitchCamera = 0; }
    Ekr::s32 fHotSwapCount() const noexcept { return mHotSwapCount; }
    // Every frame for a local player: the overcharge starts when the statistics report it ready
    // for the unit a user controls (the meter shows it, the statistics count it, tutorial event
    // 10), counts its time, and ends (the hot-swap count back to 0) once it is no longer ready.
    void fUpdateOverchargeState(Ekr::f32 dt);
    static constexpr Ekr::s32 cOverchargeTutorialEvent = 10;
    Ekr::u8 mQuickSwitchCamera = 0;
    Ekr::s32 mHotSwapCount = 0;

    // Focus events (tPlayerFocus.cpp) -------------------------------------------------------
    // A moment worth looking at joins the queue only when nothing else is queued or current,
    // the player has a barrage controller and no barrage runs; otherwise it is dropped.
    void fQueueFocusEvent(const tFocusEvent& event);
    // Every frame: the current event's time runs down (it ends at once when its target has no
    // hit points left), a queued event whose delay has run out becomes current while none is,
    // and the focus camera opens and closes. An event of manual word 0 opens its view by itself;
    // one with the word set only while the view button is held. A view closes only once it has
    // been open for more than cFocusViewMinSeconds without a reason to stay.
    void fUpdateFocusEvents(Ekr::f32 dt);
    // On: the current event's duration starts and the prompt shows its name (manual word 0) or
    // hides; an open view turns to the event. Off: the current event is forgotten and the
    // prompt hides.
    void fSetFocusMode(bool on);
    // Opening (focus mode on, no view open) pushes a focus camera on the event's target, the
    // older ones removed; closing removes every focus camera.
    void fSetFocusView(bool open);
    // The prompt's "Hide"(flag), when there is a prompt.
    void fHideFocusPrompt(Ekr::s32 flag);
    bool fFocusModeOn() const noexcept { return mControl->mHasCurrentFocus != 0; }
    bool fFocusViewOpen() const noexcept { return mControl->mFocusView != 0; }
    static constexpr Ekr::f32 cFocusViewMinSeconds = 2.0f;
    // The view button: action 23 of the camera controls.
    static constexpr Ekr::u32 cFocusViewAction = 23;

private:
    void fUnbindUser();
    void fBindUser(Ekr::tUser* user);

    std::unique_ptr<tPlayerOnline> mOnline;
    std::unique_ptr<tPlayerStore> mStore;

    Ekr::tScriptObject mScriptInstance;
    Ekr::tScriptObject mSelectedUnitChangedCallback;
    Ekr::tSoundListenerPtr mAudioListener;
    tPlayerControlDataPtr mControl;
    tGameSessionStatsPtr mSessionStats;
    tPlayerStatsRecorderPtr mStatsRecorder;
    tPerkManagerPtr mPerkManager;
    tGameControllerPtr mGameController;
    Ekr::tAudioSourcePtr mAudioSource;
    Ekr::Gfx::tCamera mCamera;
    tMoneyChanged mMoneyChanged;
    Ekr::tStringPtr mName;
    Ekr::s32 mMoney = 0;
    // What the level's purchases cost beyond the money they found (fSpendMoney).
    Ekr::s64 mUnpaid = 0;
    Ekr::s32 mVictorious = 0;
    Ekr::u32 mInGameplay = 0;
    Ekr::u32 mUserBound = 0;
    Ekr::u32 mTiltShiftDisable = 0;
    Ekr::u32 mLevelWon = 0;
    Ekr::u32 mNotAllowedToSaveStats = 0;
    tLevelGoalScores mLevelScores;
    Ekr::u32 mFirstCompletion = 0;
    tPlayerActionNodePtr mActionNode;
    // What the action node sees of the player (tPlayerWaves.cpp).
    class tNodeLink;
    std::unique_ptr<tNodeLink> mNodeLink;
    tBarrageControllerPtr mBarrageController{new tBarrageController(*this)};
    tPlayerUIDataPtr mData{new tPlayerUIData};
    std::unique_ptr<tPlayerDataLink> mDataLink;
    Ekr::u32 mCameraPathEnabled = 1;
    Ekr::u32 mAmmoHudChanged = 0;
    Ekr::u32 mPathRunning = 0;
    Ekr::u32 mPathFinished = 0;
    Ekr::tCameraControllerPtr mPathController;
    Ekr::u32 mDamageEffectUpdates = 0;
    Ekr::u32 mDamageEffectDisabled = 0;
    Ekr::u32 mQuickSwitchDisabled = 0;
    Ekr::u32 mMuteCameraSounds = 0;
    Ekr::u32 mPausedView = 0;
    Ekr::u32 mMenuEventPending = 0;
    Ekr::tStringPtr mPostEffectSequence;
    Ekr::tLogic* mCurrentUnit = nullptr;
    Ekr::u32 mWantsBot = 0;
    const Ekr::Gfx::tViewportScreen* mSeatScreen = nullptr;
    Ekr::Gfx::tViewport* mSeatViewport = nullptr;
    Ekr::tRefCounterPtr<tPlayerBot> mBot;
    Ekr::tRefCounterPtr<Ekr::tEntity> mHeroUnit;
    tInGameMenuPtr mInGameMenu;
    Gui::tPowerPoolUIPtr mPowerPool;
    Gui::tPointCaptureUIPtr mCaptureDisplay;
    Gui::tOutOfBoundsIndicatorPtr mOutOfBounds;
    Gui::tScreenSpaceNotificationPtr mScreenNotification;
    Gui::tMinimapViewPtr mMinimap;
    Gui::tRadialMenuPtr mRadialMenu;
    Ekr::Math::tVec3f mRadialMenuPosition{0.0f, 0.0f, 0.0f};
    Ekr::tEntityWeakPtr mCursor;
    Ekr::tEntityWeakPtr mNearbyBuildSite;
    Client::tClanPtr mClan;
    Client::tClientPtr mWebClient;
    Ekr::u8 mVehicleShown = 0;
    Ekr::u8 mLevelCompleted = 0;
    Ekr::s32 mLastKillValue = 0;
    std::vector<tPlayerAction> mActions;
    tActionMeter mActionMeter;
    tActionMenuController mActionMenu;
    tPlayerAction::tListener mUseVehicleAction;
    tPlayerAction::tListener mUseBarrageAction;
    tPlayerAction::tListener mUseHeroAction;
    tPlayerAction::tListener mUseBossAction;
    std::vector<tEarnedItem> mEarnedItems;
    Ekr::f32 mTimeSaved = 0.0f;
    Ekr::tGrowableArray<tSpeedBonus> mSpeedBonuses;
    Ekr::tGrowableArray<tWaveBonus> mWaveBonuses;
    Ekr::u32 mWaveChain = 0;
    Ekr::s32 mBombingRunKills = 0;
    Ekr::f32 mBombingRunTimer = -1.0f;
    Ekr::Math::tVec3f mBombingRunPosition{0.0f, 0.0f, 0.0f};
    Ekr::tGrowableArray<Ekr::s32> mBombingRuns;
    Ekr::f32 mStarShatterTotal = 0.0f;
    Ekr::f32 mActionMeterDepletion = 0.0f;
    Ekr::f32 mActionMeterAccumulator = 0.0f;
    std::vector<tWaveListEntry> mWaveLists;
    Ekr::tGrowableArray<tWaveSpawnRecordPtr> mActiveOffensiveWaves;
    Ekr::tRefCounterPtr<Ekr::tEntity> mPendingLockEntity;
    Ekr::u32 mPendingLock = 0;
    Ekr::u32 mSwitchingByQuickSwitch = 0;
    Ekr::u8 mPrimaryControl = 0;
    Ekr::u8 mDone = 0;
    Ekr::u8 mOverchargeActive = 0;
    bool mJetpackFlag = false;
    Ekr::u32 mLockedIn = 0;
    Ekr::u32 mDPadSwitchAllowed = 0;
    // Zeroed at every user change, with the platform-link state.
    Ekr::s32 mNetworkSessionWord = 0;
    std::optional<bool> mPlatformLinkState;
};
using tPlayerPtr = Ekr::tRefCounterPtr<tPlayer>;
} // namespace Gav
