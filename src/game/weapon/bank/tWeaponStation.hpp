#pragma once

// One set of weapon banks of a unit: a turret's guns, a vehicle seat's guns, a soldier's
// weapons. A station holds its counted banks by index, its owner and the trigger, keeps the
// range summary of its weapons and forwards the per-frame calls to its banks. A player's station
// keeps the ammunition counters its weapon HUD shows and hands the HUD to its weapons; its
// screen targets, lock-ons, reticle and aim point are in tWeaponStationTargets.cpp.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/player/tPlayerWeakPtr.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/tWeaponUI.hpp"

#include <memory>
#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
// What a player's station sees of the screen: where an entity lands in the player's viewport,
// and the level's units of one team and unit type.
class tScreenTargetingView
{
public:
    virtual ~tScreenTargetingView() = default;
    // The entity's position through the player's camera, in viewport pixels; false when it
    // projects outside the depth range (behind the camera or past the far plane).
    virtual bool fProject(Ekr::tEntity& entity, Ekr::f32& x, Ekr::f32& y) = 0;
    // The level's units of the team (0 to 2) and unit type, in list order; nulls are skipped.
    virtual void fUnits(Ekr::u32 team, Ekr::u32 unitType, std::vector<Ekr::tEntity*>& out) = 0;
    // The ray from the player's camera through the screen point (its direction's length is the
    // camera's reach); false without a local user or a camera serving that user.
    virtual bool fRayThroughScreenPoint(Ekr::f32 x, Ekr::f32 y, Ekr::Math::tVec3f& origin,
                                        Ekr::Math::tVec3f& direction) = 0;
    // The first entity along origin + direction x f, f in [0, 1], other than the ignored one
    // and its descendants: the fraction and the entity, or a fraction outside [0, 1] for none.
    virtual Ekr::f32 fRaycast(const Ekr::Math::tVec3f& origin, const Ekr::Math::tVec3f& direction,
                              const Ekr::tEntity* ignored, Ekr::tEntity*& hit) = 0;
    // The level's longest ray; unlimited (1e10) without a level.
    virtual Ekr::f32 fMaxRayDistance() { return 1e10f; }
};

class tPlayerScreenView;

class tWeaponStation : public Ekr::tRefCounter
{
public:
    // The owner is the unit's logic, null for a station made from script.
    explicit tWeaponStation(Ekr::tLogic* owner = nullptr) noexcept;
    ~tWeaponStation() override;

    Ekr::tLogic* fOwner() const noexcept;
    Ekr::u32 fBankCount() const noexcept { return mBanks.fCount(); }
    tWeaponBank* fBankPtr(Ekr::u32 index) const noexcept
    {
        return index < mBanks.fCount() ? mBanks[index].fGetRawPtr() : nullptr;
    }
    // A station holds at most this many banks.
    static constexpr Ekr::u32 cMaxBanks = 64;
    // Appends banks until the index is valid; an index of cMaxBanks or more is a script error
    // that makes nothing and gives null.
    tWeaponBank* fEnsureBank(Ekr::u32 index);
    bool fIsValidBankIndex(Ekr::s32 index) const noexcept
    {
        return index >= 0 && static_cast<Ekr::u32>(index) < mBanks.fCount();
    }
    // Deletes every bank's weapons, lets the banks go and unlinks the owner.
    void fClearBanks();
    // After the unit's weapons changed: every bank spawns its weapons, then the summary.
    void fRefresh(bool reloadUI);
    // Refreshes every bank from its weapons and gathers the ranges: the outer range is the
    // largest maximum range (overrides applied), the inner the smallest minimum range.
    void fRecomputeSummary();
    Ekr::f32 fOuterRange() const noexcept { return mOuterRange; }
    Ekr::f32 fInnerRange() const noexcept { return mInnerRange; }
    // The unit types the station's weapons target, each once, in the order the summary met them.
    const std::vector<Ekr::u32>& fTargetUnitTypes() const noexcept { return mTargetUnitTypes; }
    // The range profile the RTS cursor draws: from the start angle (radians, raised by 2 pi
    // while 0 or less) over the span, an inner and an outer range per step. The curves are
    // swapped with the caller's, who gets the old ones.
    void fSetRangeProfile(Ekr::f32 start, Ekr::f32 span, std::vector<Ekr::f32>& inner,
                          std::vector<Ekr::f32>& outer);
    // The profile's range at the angle, between inner (blend 0) and outer (1); 0 without a
    // profile. The curves must be of one length, at least two values, when sampled.
    Ekr::f32 fSampleRangeProfile(Ekr::f32 angle, Ekr::f32 blend) const noexcept;
    bool fWantsLocks() const noexcept { return mWantsLocks; }

    // Forwards to every bank (fTryFireAll: true when any bank fired).
    bool fTryFireAll();
    void fEndFire();
    void fSetAIFireOverride(bool value);
    void fSetEnabled(bool enabled);
    void fAutoReload();
    void fReload();
    void fReloadAfterTimer();
    // Every weapon's barrel spin-up (on) or spin-down sound (script "SpinUp").
    void fSpinUp(bool on);
    // Every weapon's pitch towards its target pitch.
    void fSmoothPitch(Ekr::f32 dt);
    // Every weapon's valid last-shot record, appended; each is invalidated.
    void fCollectShotRecords(std::vector<tWeaponShotRecord>& out);
    // Queries: true when any bank answers true.
    bool fIsContinuousFire() const noexcept;
    bool fAnyFiring() const noexcept;
    bool fAnyReadyToShoot() const noexcept;
    bool fNeedsReload() const noexcept;
    bool fAnyBankHasTarget() const noexcept;
    bool fAnyReloading() const noexcept;
    bool fAnyWantsToFire() const noexcept;
    bool fAnyCanFire() const noexcept;
    bool fAnyInEngageRange() const noexcept;
    bool fAnyBankEnabled() const noexcept;
    // A weapon's overrides enable its scope.
    bool fAnyScopeEnabled() const noexcept;
    // A shell camera follows a volley of one of the banks.
    bool fAnyShellCamera() const noexcept;
    // The highest bank index with a target, -1 for none.
    Ekr::s32 fLastBankWithTarget() const noexcept;
    // Lock-ons: the station wants screen targets when it wants locks or a weapon's reticle
    // follows its target; it may lock now while it wants locks and the cooldown has run out.
    bool fReticleFollowsTarget() const noexcept { return mReticleFollowsTarget; }
    bool fWantsScreenTargets() const noexcept { return mWantsLocks || mReticleFollowsTarget; }
    bool fCanLockNow() const noexcept { return mWantsLocks && mLockCooldown <= 0.0f; }
    bool fLockTimerRunning() const noexcept { return mLockTimer > 0.0f; }
    // Script "LockTimer": the cooldown started after each lock-on.
    Ekr::f32 fLockTimer() const noexcept { return mLockTimer; }
    void fSetLockTimer(Ekr::f32 seconds) noexcept { mLockTimer = seconds; }
    // Seconds until the next lock-on; -1 at construction and after every hand-over.
    Ekr::f32 fLockCooldown() const noexcept { return mLockCooldown; }
    // Script "ToggleCameraButton": the game action that toggles the special screen effect while
    // a player holds the station (-1 for none).
    Ekr::s32 mToggleCameraButton = -1;

    // A player takes the guns: every bank hands its weapons to the player (a null player does
    // nothing, another player's control is released first); the release hands them back to AI.
    // A local player with a real viewport taking the station gets its weapon HUD (made when
    // there is none, its script file loaded first): its viewport index, user control and
    // reticle centre, its canvas on the player's HUD layer, the HUD for every weapon, and the
    // charge meter when the chosen bank charges; the release takes the canvas off the layer,
    // hides the charge meter and turns the lock-on text off. The HUD is kept.
    void fSetPlayer(tPlayer* player, Ekr::u32 bankIndex = 0);
    void fReleaseControl();
    // The first enabled weapon of an enabled bank, whose HUD script the station's HUD runs.
    tWeapon* fFindUIWeapon() const noexcept;
    // Finds that weapon's HUD script file (the overrides' path, else the descriptor's) and
    // starts its load; the weapon is answered.
    tWeapon* fLoadWeaponUIResource();
    const Ekr::tResourcePtr& fUIResource() const noexcept { return mUIResource; }
    tPlayer* fPlayer() const noexcept { return mPlayer.fGet(); }
    tWeaponUI* fWeaponUI() const noexcept { return mWeaponUI.fGetRawPtr(); }
    // The HUD the HUD's scripts made for the station (replacing the one it had).
    void fSetWeaponUI(tWeaponUI* ui) noexcept { mWeaponUI = ui; }
    // Lets the weapon HUD go (its player's control of it released first) and hands the station
    // to its player again, which gives a local player with a viewport a new HUD; without a
    // player the station is left without one.
    void fResetWeaponUI();
    // A player's buttons in the input set become bank fire: the bank's decision, then fire (a
    // lock bank fires its gathered volley), end of fire, or nothing; the decision is answered.
    Ekr::s32 fHandleBankInput(Ekr::u32 bankIndex, Ekr::u32 inputSet, Ekr::f32 dt);
    // Every bank's input in order; then, with a weapon HUD, the toggle-camera action going down
    // switches between the normal and the special screen effect.
    void fHandleInput(Ekr::u32 inputSet, Ekr::f32 dt);
    // Shows or hides the HUD's reticle (nothing without a HUD).
    void fShowHideReticle(bool show);

    // Screen targets of a player's station (tWeaponStationTargets.cpp). The view is the
    // player's screen: the station's own (tPlayerScreenView), made as a player first takes it,
    // unless one was set here, which the station keeps (not counted) until it is set again.
    void fSetScreenView(tScreenTargetingView* view) noexcept { mScreenView = view; }
    tScreenTargetingView* fScreenView() const noexcept { return mScreenView; }
    // The reticle centre in viewport pixels: the middle of the player's viewport unless kept;
    // the HUD hears it with the viewport's safe rectangle. The hand-over centres it.
    void fCenterReticle(bool keep);
    Ekr::f32 fReticleX() const noexcept { return mReticleX; }
    Ekr::f32 fReticleY() const noexcept { return mReticleY; }
    void fSetReticleCentre(Ekr::f32 x, Ekr::f32 y) noexcept
    {
        mReticleX = x;
        mReticleY = y;
    }
    // Per frame before the update, for a local player's station that wants screen targets:
    // targets leaving the targeting box are dropped, enemy units entering it join (shown on
    // the HUD when a bank can lock their type), and the target under the reticle becomes the
    // current one. False without a player, a HUD or a view.
    bool fUpdatePlayerTargeting();
    // Where the player aims, for a weapon at the reference point: the current target's target
    // point (tWeaponTargetServices), else the first hit along the reticle ray moved level with
    // the reference, else three quarters along that ray (no entity). False without a view or
    // a camera ray (a local user whose top camera serves it). Under
    // WeaponStation_LongRangeRC_Raycaster the ray is cast in two stages, the first as long as
    // the last hit's distance plus WeaponStation_LongRangeRC_Extra, and the point lies along
    // the stage that hit.
    bool fComputeAimPoint(const Ekr::Math::tVec3f& reference, Ekr::Math::tVec3f& point, Ekr::tEntity*& hit);
    Ekr::f32 fLongRangeRayLength() const noexcept { return mLongRangeLength; }
    const std::vector<tScreenTargetPtr>& fScreenTargets() const noexcept { return mScreenTargets; }
    tScreenTarget* fCurrentTarget() const noexcept { return mCurrentTarget.fGetRawPtr(); }
    bool fHasTargetEntity(const Ekr::tEntity* entity) const noexcept;
    bool fAnyBankLocksType(Ekr::u32 unitType) const noexcept;
    // Locks the target onto the bank (the HUD's lock, the bank's lock list, the cooldown).
    void fLockTarget(tScreenTarget& target, Ekr::u32 bankIndex);
    void fUnlockTarget(tScreenTarget& target);
    // Clears the current target when it is this one; the drop also unlocks it.
    void fForgetTarget(const tScreenTarget& target) noexcept;
    void fDropTarget(tScreenTarget& target);
    // Unlocks every screen target locked onto the bank (after its lock volley).
    void fReleaseBankLocks(Ekr::u32 bankIndex);
    // The lock-on state the station last gave the player's in-game HUD ("UpdateLockOn": 0 no
    // lock-on weapon, 1 searching, 2 a target in the lock box, 3 locked); -1 before any.
    Ekr::s32 fLastLockOnState() const noexcept { return mLastLockOnState; }

    // Holds or releases the trigger of every bank.
    void fSetTriggerHeld(bool held) noexcept;
    // The script classes "WeaponStation" and "WeaponBank".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    bool fTriggerHeld() const noexcept { return mTriggerHeld; }
    // Per frame on the main thread: every bank's shot delay and weapons, then, while a player
    // holds the station, the ammunition counters.
    void fUpdate(Ekr::f32 frameTime);

    // What the weapon HUD shows of one bank's ammunition: the fill of its gauge (the reload's
    // progress while one runs, else rounds over clip), its rounds (-1 when unlimited: an
    // overcharged weapon or the infinite-ammunition cheat), its pool, whether it reloads, and
    // whether this is the first frame since the player took the station.
    struct tAmmoHud
    {
        Ekr::f32 mFill = 0.0f;
        Ekr::s32 mAmmo = 0;
        Ekr::f32 mPool = 0.0f;
        bool mReloading = false;
        bool mFirstFrame = false;
    };
    // One record per bank, by bank index; refreshed by the update while a player holds it,
    // and handed to the weapon HUD ("SetAmmoValues", the pool's whole rounds as reserve).
    void fUpdateAmmoHud();
    // The records alone, no HUD call.
    void fCountAmmo();
    const std::vector<tAmmoHud>& fAmmoHud() const noexcept { return mAmmoHud; }
    // Per frame, on a run-list worker: the banks' target searches, which touch only their
    // weapons' targeting members.
    void fUpdateWeaponTargeting(Ekr::f32 frameTime);

private:
    // The HUD made from the script file, waiting for its load when it was not loaded ahead.
    void fCreateWeaponUI();
    void fAttachToPlayer(Ekr::u32 bankIndex);
    void fShowWeaponUI();
    void fDetachFromPlayer(tPlayer& player, Ekr::u32 bankIndex);
    // The lock pass of the update: dead targets dropped, HUD positions, lock-ons; gives the
    // lock-on state.
    Ekr::s32 fUpdateLocks(Ekr::s32 state);
    // The reticle's tint, position, spread and visibility on the HUD.
    void fUpdateReticleHud();
    // Removes the screen target at the index (the last moves into its place).
    void fRemoveScreenTarget(size_t index);
    void fClearScreenTargets();
    // Every weapon of every bank takes the HUD (null lets it go).
    void fHandWeaponUI(tWeaponUI* ui);
    template <typename tQuery>
    bool fAnyBank(tQuery query) const noexcept;

    Ekr::tGrowableArray<tWeaponBankPtr> mBanks;
    Ekr::tEntityWeakPtr mOwner;
    tPlayerWeakPtr mPlayer;
    Ekr::tResourcePtr mUIResource;
    tWeaponUIPtr mWeaponUI;
    Ekr::f32 mOuterRange = 0.0f;
    Ekr::f32 mInnerRange = 1e10f;
    bool mWantsLocks = false;
    bool mReticleFollowsTarget = false;
    std::vector<Ekr::u32> mTargetUnitTypes;
    Ekr::f32 mProfileStart = 0.0f;
    Ekr::f32 mProfileSpan = 1.0f;
    std::vector<Ekr::f32> mProfileInner;
    std::vector<Ekr::f32> mProfileOuter;
    Ekr::f32 mLockCooldown = -1.0f;
    Ekr::f32 mLockTimer = 0.0f;
    bool mTriggerHeld = false;
    bool mJustHandedOver = false;
    std::vector<tAmmoHud> mAmmoHud;
    tScreenTargetingView* mScreenView = nullptr;
    std::unique_ptr<tPlayerScreenView> mOwnScreenView;
    Ekr::f32 mReticleX = 0.0f;
    Ekr::f32 mReticleY = 0.0f;
    std::vector<tScreenTargetPtr> mScreenTargets;
    tScreenTargetPtr mCurrentTarget;
    Ekr::s32 mLastLockOnState = -1;
    Ekr::f32 mLongRangeLength = 1.0f;
};
using tWeaponStationPtr = Ekr::tRefCounterPtr<tWeaponStation>;
} // namespace Gav
