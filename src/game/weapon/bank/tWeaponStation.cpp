/*
 * Runs a set of weapon banks as one unit and ties them to a player and a weapon HUD. Most calls
 * simply go to every bank in turn, or ask whether at least one bank answers yes. fSetPlayer and
 * fReleaseControl are the pair that hands banks, HUD and screen targets to a player and takes them
 * back, and a refresh or a HUD reset goes through them again. The HUD is built on first need from
 * the script file of the first enabled weapon. Per-frame work is input, targeting and the ammo
 * counts, which are gathered here and then pushed to the HUD.
 */
#include "game/weapon/bank/tWeaponStation.hpp"

#include "game/weapon/bank/tPlayerScreenView.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/Math.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/user/tUser.hpp"
#include "game/controls/tGameController.hpp"
#include "game/hud/base/tHudServices.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

tWeaponStation::tWeaponStation(Ekr::tLogic* owner) noexcept
{
    mOwner.fReset(owner);
}

tWeaponStation::~tWeaponStation()
{
    // Banks are built with a pointer to this station, so the station drops them here in the
    // destructor body, while its own members still exist.
    mCurrentTarget.fRelease();
    mScreenTargets.clear();
    mWeaponUI.fRelease();
    mUIResource.fRelease();
    mOwner.fDetach();
    mBanks.fSetCount(0);
}

Ekr::tLogic* tWeaponStation::fOwner() const noexcept
{
    return mOwner.fGet();
}

// Returns the bank at this index and creates it, with all those before it, when the list is too
// short: index 2 on an empty station makes banks 0, 1 and 2. An index of cMaxBanks or more gives
// null, so callers have to check the result.
tWeaponBank* tWeaponStation::fEnsureBank(u32 index)
{
    if (index >= cMaxBanks)
    {
        fLogPrint(LOG_GROUP_SCRIPT, "Script error: weapon bank index %u is not below %u\n", index, cMaxBanks);
        return nullptr;
    }
    while (index >= mBanks.fCount())
    {
        tWeaponBankPtr bank(new tWeaponBank(fOwner(), this, mBanks.fCount()));
        // A bank made while the trigger is already down must start with the same state as the
        // others, because fSetTriggerHeld only reaches the banks that exist when it is called.
        bank->fSetTriggerHeld(mTriggerHeld);
        mBanks.fPushBack(bank);
    }
    return mBanks[index].fGetRawPtr();
}

// A teardown rather than a plain emptying of the list: the HUD is released and the owner is
// detached as well. The weapons are deleted through the banks first, since after the count is set
// to 0 they can no longer be reached from here.
void tWeaponStation::fClearBanks()
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fDeleteWeapons();
    }
    mBanks.fSetCount(0);
    mWeaponUI.fRelease();
    mOwner.fDetach();
}

// Gives each weapon the HUD to talk to, or takes it away when called with null, as fReleaseControl
// does. Weapons spawned later get no HUD until this runs again.
void tWeaponStation::fHandWeaponUI(tWeaponUI* ui)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        for (u32 w = 0; w < mBanks[i]->fWeaponCount(); ++w)
        {
            mBanks[i]->fWeapon(w).fSetWeaponUI(ui);
        }
    }
}

// The order matters. Weapons must exist before the summary reads them and before one of them can
// name the HUD script, and the player is set last so that freshly spawned weapons get both player
// and HUD. Setting the same player again passes through a full release first.
void tWeaponStation::fRefresh(bool reloadUI)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fSpawnWeapons();
    }
    fRecomputeSummary();
    if (reloadUI)
    {
        fLoadWeaponUIResource();
    }
    if (tPlayer* const player = fPlayer())
    {
        fSetPlayer(player);
    }
}

// Rebuilds the station-wide values from the weapons, so it has to run again whenever the weapons
// or their overrides change. Weapons ranging 5 to 50 and 20 to 80 give an inner range of 5 and an
// outer range of 80. With no weapons the start values remain, 1e10 inside and 0 outside, which no
// distance can satisfy.
void tWeaponStation::fRecomputeSummary()
{
    mOuterRange = 0.0f;
    mInnerRange = 1e10f;
    mWantsLocks = false;
    mReticleFollowsTarget = false;
    mTargetUnitTypes.clear();
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        tWeaponBank& bank = *mBanks[i];
        // The bank updates its own values from its weapons first, because fWantsLocks is asked
        // right after.
        bank.fRefreshFromWeapons();
        mWantsLocks = mWantsLocks || bank.fWantsLocks();
        for (u32 w = 0; w < bank.fWeaponCount(); ++w)
        {
            const tWeapon& weapon = bank.fWeapon(w);
            mReticleFollowsTarget = mReticleFollowsTarget || weapon.fDesc().mReticleFollowsTarget != 0;
            for (const u32 type : weapon.fDesc().mTargetUnitTypes)
            {
                // Keeps each type once, in the order first met.
                if (std::find(mTargetUnitTypes.begin(), mTargetUnitTypes.end(), type) ==
                    mTargetUnitTypes.end())
                {
                    mTargetUnitTypes.push_back(type);
                }
            }
            mOuterRange = std::max(mOuterRange, weapon.fDesc().fMaxRange(&weapon.fOverrides()));
            mInnerRange = std::min(mInnerRange, weapon.fDesc().fMinRange(&weapon.fOverrides()));
        }
    }
}

// Takes the two curves by swapping, without copying, so the caller's vectors come back holding the
// previous profile. The sizes are not checked here; fSampleRangeProfile does that on each call.
void tWeaponStation::fSetRangeProfile(f32 start, f32 span, std::vector<f32>& inner, std::vector<f32>& outer)
{
    mProfileSpan = span;
    mProfileInner.swap(inner);
    mProfileOuter.swap(outer);
    // A start of 0 or less is raised by the whole turns that make it positive (a non-finite
    // one is left as it is).
    if (start <= 0.0f && std::isfinite(start))
    {
        // A start of -7 lies one full turn and a bit below zero, so floor gives 1 and two turns
        // are added: -7 + 12.566 = 5.566. A start of exactly 0 becomes one full turn, 6.283.
        start += (std::floor(-start / Math::c2Pi) + 1.0f) * Math::c2Pi;
    }
    mProfileStart = start;
}

// Reads both curves at an angle, interpolating linearly between evenly spaced samples, and mixes
// them: blend 0 gives the inner value, 1 the outer one. Blend is not clamped. An empty profile
// gives 0.
f32 tWeaponStation::fSampleRangeProfile(f32 angle, f32 blend) const noexcept
{
    const size_t n = mProfileOuter.size();
    if (n == 0)
    {
        return 0.0f;
    }
    if (n < 2 || mProfileInner.size() != n || mProfileSpan == 0.0f)
    {
        // Not a profile one can sample: its first outer value.
        return mProfileOuter[0];
    }
    // Folded into [-pi, pi] by whole turns.
    const f32 a = std::remainder(angle - mProfileStart, Math::c2Pi);
    const f32 g = std::clamp(a / mProfileSpan, 0.0f, 1.0f);
    // The index stops at n - 2 so that i + 1 is still a valid sample. With 4 samples over a span
    // of 3, a = 2.5 gives i = 2 and f = 0.5, while a = 3 would give index 3, is held at 2 and
    // reaches the last sample through f = 1.
    const size_t i = std::min<size_t>(Ekr::fTruncateSaturated<Ekr::u32>(static_cast<f32>(n - 1) * g), n - 2);
    const f32 step = mProfileSpan / static_cast<f32>(n - 1);
    const f32 f = (a - static_cast<f32>(i) * step) / step;
    const f32 m = mProfileInner[i] + (mProfileInner[i + 1] - mProfileInner[i]) * f;
    const f32 o = mProfileOuter[i] + (mProfileOuter[i + 1] - mProfileOuter[i]) * f;
    return m + (o - m) * blend;
}

// Hands the station to a player. A null player is ignored and does not release the current one;
// that takes fReleaseControl. A player already in place, even the same one, is released first so
// that banks, HUD and targets start afresh.
void tWeaponStation::fSetPlayer(tPlayer* player, u32 bankIndex)
{
    if (player == nullptr)
    {
        return;
    }
    if (fPlayer() != nullptr)
    {
        fReleaseControl();
    }
    mPlayer.fReset(player);
    // A view set from elsewhere is used as it is. Otherwise the station makes its own once and
    // keeps it across players, with mScreenView pointing at the owned object.
    if (mScreenView == nullptr)
    {
        mOwnScreenView = std::make_unique<tPlayerScreenView>(*this);
        mScreenView = mOwnScreenView.get();
    }
    // fCountAmmo copies this flag into each bank's HUD entry as mFirstFrame.
    mJustHandedOver = true;
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fTakePlayer(player);
    }
    fClearScreenTargets();
    mLockCooldown = -1.0f;
    // Comes after the banks have taken the player, and needs mPlayer to be set, since it reads the
    // player from there.
    fAttachToPlayer(bankIndex);
}

namespace
{
// The weapon HUD is shown only to a player sitting at this machine with a real viewport.
bool fShowsHud(const tPlayer& player) noexcept
{
    const tUser* const user = player.fUser();
    return player.fIsLocalUser() && user != nullptr && user->fViewport() != nullptr &&
           !user->fIsViewportVirtual();
}
} // namespace

// The first enabled weapon in bank order decides the HUD. If bank 0 is disabled and bank 1 has
// weapon 0 disabled and weapon 1 enabled, the answer is weapon 1 of bank 1. Null when nothing is
// enabled.
tWeapon* tWeaponStation::fFindUIWeapon() const noexcept
{
    for (u32 b = 0; b < mBanks.fCount(); ++b)
    {
        tWeaponBank& bank = *mBanks[b];
        if (!bank.fEnabled())
        {
            continue;
        }
        for (u32 w = 0; w < bank.fWeaponCount(); ++w)
        {
            if (bank.fWeapon(w).fEnabled())
            {
                return &bank.fWeapon(w);
            }
        }
    }
    return nullptr;
}

// Picks the HUD script and starts loading it without waiting, so that a later fCreateWeaponUI has
// less to wait for. Returns the weapon that was picked, or null. With no weapon, no script path or
// no depot, the resource held before stays in place.
tWeapon* tWeaponStation::fLoadWeaponUIResource()
{
    tWeapon* const weapon = fFindUIWeapon();
    if (weapon != nullptr)
    {
        const tFilePathPtr path = weapon->fDesc().fUIScriptFile(&weapon->fOverrides());
        tResourceDepot* const depot = fSceneDepot();
        if (!path.fEmpty() && depot != nullptr)
        {
            mUIResource = depot->fQuery(tResourceId{Rtti::FixedId::tScriptFile, fAddBinarySuffix(path)});
        }
    }
    if (mUIResource && !mUIResource->fIsLoaded() && !mUIResource->fIsLoading())
    {
        mUIResource->fLoadDefault(this);
    }
    return weapon;
}

void tWeaponStation::fCreateWeaponUI()
{
    const tWeapon* const weapon = fLoadWeaponUIResource();
    if (mUIResource && !mUIResource->fIsLoaded())
    {
        if (!mUIResource->fIsLoading())
        {
            mUIResource->fLoadDefault(this);
        }
        // The HUD is built from the resource just below, so this call waits for the load and can
        // hold up the caller.
        mUIResource->fBlockUntilLoaded();
    }
    // Without a script file the HUD only keeps its calls: the station works the same, and
    // nothing is drawn.
    mWeaponUI = new tWeaponUI(mUIResource);
    if (weapon != nullptr)
    {
        // The HUD's screen effects sound as the weapon's row names them.
        mWeaponUI->fSetWeaponTypeSwitch(weapon->fDesc().mName);
        mWeaponUI->fSetScreenEffectSounds(weapon->fDesc().mExtraNames);
    }
}

// Puts the HUD on the player's screen and connects the weapons to it. Does nothing for a player
// who is shown no HUD, so the station then works without one.
void tWeaponStation::fAttachToPlayer(u32 bankIndex)
{
    tPlayer* const player = fPlayer();
    if (player == nullptr || !fShowsHud(*player))
    {
        return;
    }
    // Detaching only takes the canvas off its parent, so a HUD made for an earlier player is used
    // again here.
    if (!mWeaponUI)
    {
        fCreateWeaponUI();
    }
    fShowWeaponUI();
    if (Ekr::Gui::tCanvasFrame* const layer =
            Gui::tHudServices::fGet().fHudLayer(player->fHudLayerName().c_str()))
    {
        mWeaponUI->fAddToFrame(*layer);
        layer->fSetInvisible(false);
    }
    fHandWeaponUI(mWeaponUI.fGetRawPtr());
    // This lookup creates the bank if it is not there yet, and gives null for an index out of
    // range.
    const tWeaponBank* const bank = fEnsureBank(bankIndex);
    if (bank != nullptr && bank->fAnyHasChargeStage())
    {
        if (tInGameMenu* const menu = player->fInGameMenu())
        {
            menu->fChargeShow();
        }
    }
}

void tWeaponStation::fShowWeaponUI()
{
    tPlayer* const player = fPlayer();
    const tUser* const user = player != nullptr ? player->fUser() : nullptr;
    if (!mWeaponUI || user == nullptr)
    {
        return;
    }
    mWeaponUI->fSetViewportIndex(user->fViewportIndex());
    mWeaponUI->fUserControl(true, player);
    // Sets mReticleX and mReticleY to the middle of the viewport, which the canvas position below
    // is taken from.
    fCenterReticle(false);
    if (Ekr::Gui::tCanvas* const canvas = mWeaponUI->fCanvas().fNative())
    {
        canvas->fSetPosition(Math::tVec3f(mReticleX, mReticleY, 0.0f));
    }
}

// Undoes fAttachToPlayer on screen: canvas, charge display and lock-on text. The HUD object itself
// is kept. The player comes in as a parameter, and fReleaseControl calls this before it clears
// mPlayer.
void tWeaponStation::fDetachFromPlayer(tPlayer& player, u32 bankIndex)
{
    if (!mWeaponUI || !fShowsHud(player))
    {
        return;
    }
    if (Ekr::Gui::tCanvas* const canvas = mWeaponUI->fCanvas().fNative())
    {
        canvas->fRemoveFromParent();
    }
    const tWeaponBank* const bank = fEnsureBank(bankIndex);
    tInGameMenu* const menu = player.fInGameMenu();
    if (menu != nullptr && bank != nullptr && bank->fAnyHasChargeStage())
    {
        menu->fChargeHide();
    }
    // The lock-on text goes off with the HUD.
    mLastLockOnState = 0;
    if (menu != nullptr)
    {
        menu->fUpdateLockOn(0);
    }
}

// Sends the reticle position to the HUD. With keep set, the stored position is sent again
// unchanged; otherwise it first moves to the middle of the viewport, so a rectangle from 0 to 1280
// by 0 to 720 gives 640, 360.
void tWeaponStation::fCenterReticle(bool keep)
{
    const tPlayer* player = fPlayer();
    const tUser* user = player != nullptr ? player->fUser() : nullptr;
    const Gfx::tViewport* viewport = user != nullptr ? user->fViewport() : nullptr;
    if (!mWeaponUI || viewport == nullptr)
    {
        return;
    }
    const Math::tRect rect = viewport->fVirtualRect();
    if (!keep)
    {
        mReticleX = (rect.mLeft + rect.mRight) * 0.5f;
        mReticleY = (rect.mTop + rect.mBottom) * 0.5f;
    }
    mWeaponUI->fSetCenterPos(mReticleX, mReticleY, viewport->fSafeRect());
}

// Takes the station back from its player, and does nothing when there is none, so calling it twice
// is harmless. Weapons lose their HUD pointer before the HUD is told that control has ended, and
// mPlayer is cleared last.
void tWeaponStation::fReleaseControl()
{
    if (fPlayer() == nullptr)
    {
        return;
    }
    tPlayer* const player = fPlayer();
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fReleasePlayer();
    }
    fHandWeaponUI(nullptr);
    if (mWeaponUI)
    {
        mWeaponUI->fUserControl(false, player);
        mWeaponUI->fClearTargets();
    }
    fClearScreenTargets();
    mLockCooldown = -1.0f;
    fDetachFromPlayer(*player, 0);
    mPlayer.fReset(nullptr);
}

// Rebuilds the HUD, for instance after a change of weapon. The player is remembered first because
// fReleaseControl clears mPlayer; fSetPlayer then creates the new HUD. Without a player only the
// script resource is loaded.
void tWeaponStation::fResetWeaponUI()
{
    // The old HUD is told its player let go first, so that it holds no player once it is
    // released (its script object may live on).
    tPlayer* const player = fPlayer();
    fReleaseControl();
    mWeaponUI.fRelease();
    fLoadWeaponUIResource();
    if (player != nullptr)
    {
        fSetPlayer(player);
    }
}

// Turns one bank's input into firing and returns the bank's code so that the caller can react too.
// A bank that does not exist counts as no input and is not created.
s32 tWeaponStation::fHandleBankInput(u32 bankIndex, u32 inputSet, f32 dt)
{
    tWeaponBank* bank = fBankPtr(bankIndex);
    if (bank == nullptr)
    {
        return tWeaponBank::cInputNothing;
    }
    const s32 code = bank->fHandleInput(inputSet, dt);
    if (code == tWeaponBank::cInputFire)
    {
        // A bank that can hold locks answers the fire code with fEndFire, the same call as for the
        // end of fire; only a bank without locks fires through fTryFire.
        if (bank->fMaxLocks() > 0)
        {
            bank->fEndFire();
        }
        else
        {
            bank->fTryFire();
        }
    }
    else if (code == tWeaponBank::cInputEndFire)
    {
        bank->fEndFire();
    }
    return code;
}

void tWeaponStation::fHandleInput(u32 inputSet, f32 dt)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        fHandleBankInput(i, inputSet, dt);
    }
    const tPlayer* const player = fPlayer();
    // A button of -1 means none is assigned. It must be ruled out before the cast, which would
    // turn it into 4294967295.
    if (mWeaponUI && mToggleCameraButton != -1 && player != nullptr &&
        player->fGameController().fButtonDown(inputSet, static_cast<u32>(mToggleCameraButton)))
    {
        // Any effect other than the normal one switches back to normal.
        mWeaponUI->fSetScreenEffect(mWeaponUI->fScreenEffect() == tWeaponUI::cScreenEffectNormal
                                        ? tWeaponUI::cScreenEffectSpecial
                                        : tWeaponUI::cScreenEffectNormal);
    }
}

bool tWeaponStation::fTryFireAll()
{
    bool fired = false;
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        // The call stands left of the "or" so that each bank gets its try; the other way round,
        // banks after the first that fired would be skipped.
        fired = mBanks[i]->fTryFire() || fired;
    }
    return fired;
}

void tWeaponStation::fEndFire()
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fEndFire();
    }
}

// Reaches only the banks present now. fEnsureBank does not pass this value on to banks made later,
// unlike the trigger state.
void tWeaponStation::fSetAIFireOverride(bool value)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fSetAIFireOverride(value);
    }
}

void tWeaponStation::fAutoReload()
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fReloadIfNeeded();
    }
}

// Stops at the first bank for which the query is true, so a query should not rely on visiting
// every bank. A station with no banks answers false.
template <typename tQuery>
bool tWeaponStation::fAnyBank(tQuery query) const noexcept
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        if (query(*mBanks[i]))
        {
            return true;
        }
    }
    return false;
}

bool tWeaponStation::fIsContinuousFire() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fIsContinuousFire(); });
}

bool tWeaponStation::fAnyFiring() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fAnyFiring(); });
}

bool tWeaponStation::fAnyReadyToShoot() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fAnyReadyToShoot(); });
}

bool tWeaponStation::fNeedsReload() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fNeedsReload(); });
}

bool tWeaponStation::fAnyBankHasTarget() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fAnyHasTarget(); });
}

bool tWeaponStation::fAnyReloading() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fAnyReloading(); });
}

bool tWeaponStation::fAnyWantsToFire() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fAnyWantsToFire(); });
}

bool tWeaponStation::fAnyCanFire() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fAnyCanFire(); });
}

bool tWeaponStation::fAnyInEngageRange() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fAnyInEngageRange(); });
}

bool tWeaponStation::fAnyBankEnabled() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fEnabled(); });
}

// Looks at the overrides of every weapon, whether or not the weapon or its bank is enabled.
bool tWeaponStation::fAnyScopeEnabled() const noexcept
{
    return fAnyBank(
        [](const tWeaponBank& bank)
        {
            for (u32 w = 0; w < bank.fWeaponCount(); ++w)
            {
                if (bank.fWeapon(w).fOverrides().mEnableScope != 0)
                {
                    return true;
                }
            }
            return false;
        });
}

bool tWeaponStation::fAnyShellCamera() const noexcept
{
    return fAnyBank([](const tWeaponBank& bank) { return bank.fAnyShellCamActive(); });
}

// Searches from the highest index down, so with targets in banks 0 and 2 the answer is 2. Returns
// -1 when no bank has one.
s32 tWeaponStation::fLastBankWithTarget() const noexcept
{
    // The index is unsigned, so it is compared before it is lowered: three banks give 2, 1, 0, and
    // an empty list ends at once.
    for (u32 i = mBanks.fCount(); i-- > 0;)
    {
        if (mBanks[i]->fAnyHasTarget())
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

void tWeaponStation::fSetEnabled(bool enabled)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fSetEnabled(enabled);
    }
}

void tWeaponStation::fReload()
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fReload();
    }
}

void tWeaponStation::fReloadAfterTimer()
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fReloadAfterTimer();
    }
}

void tWeaponStation::fSpinUp(bool on)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fPlayBarrelSpin(on);
    }
}

void tWeaponStation::fSmoothPitch(f32 dt)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fApproachTargetPitch(dt);
    }
}

void tWeaponStation::fCollectShotRecords(std::vector<tWeaponShotRecord>& out)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fCollectShotRecords(out);
    }
}

void tWeaponStation::fShowHideReticle(bool show)
{
    if (mWeaponUI)
    {
        mWeaponUI->fShowHideReticle(show ? 1 : 0);
    }
}

// The value is also stored, because fEnsureBank gives it to banks created while the trigger is
// held.
void tWeaponStation::fSetTriggerHeld(bool held) noexcept
{
    mTriggerHeld = held;
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fSetTriggerHeld(held);
    }
}

// The counts are refreshed even when there is no HUD, so mAmmoHud stays current for other readers.
// The pool is summed as a float and saturates when it is turned into the integer the HUD takes.
void tWeaponStation::fUpdateAmmoHud()
{
    fCountAmmo();
    if (!mWeaponUI)
    {
        return;
    }
    for (u32 b = 0; b < mAmmoHud.size(); ++b)
    {
        const tAmmoHud& hud = mAmmoHud[b];
        mWeaponUI->fSetAmmoValues(static_cast<s32>(b), hud.mFill, hud.mAmmo,
                                  Ekr::fTruncateSaturated<Ekr::s32>(hud.mPool), hud.mReloading,
                                  hud.mFirstFrame);
    }
}

// Fills one entry per bank, summed over its weapons. Two weapons with 10 of 30 and 20 of 30 rounds
// give 30 rounds and a fill of 30 / 60 = 0.5. During a reload the fill carries reload progress
// instead, and a total clip size of 0 gives 0 rather than a division by zero.
void tWeaponStation::fCountAmmo()
{
    const bool cheat = tWeapon::fInfiniteAmmoVar();
    mAmmoHud.resize(mBanks.fCount());
    for (u32 b = 0; b < mBanks.fCount(); ++b)
    {
        const tWeaponBank& bank = *mBanks[b];
        s64 ammo = 0;
        s64 clip = 0;
        f32 pool = 0.0f;
        bool unlimited = cheat;
        bool reloading = false;
        f32 progress = 0.0f;
        for (u32 w = 0; w < bank.fWeaponCount(); ++w)
        {
            const tWeapon& weapon = bank.fWeapon(w);
            // An unlimited clip shows as unlimited rather than as its marker's count.
            if (weapon.fAmmoCount() == tWeapon::cUnlimitedAmmo)
            {
                unlimited = true;
            }
            else
            {
                ammo += weapon.fAmmoCount();
            }
            clip += weapon.fClipSize(true);
            pool += weapon.fPoolCount();
            // One unlimited or overcharged weapon makes the whole bank count as unlimited, which
            // goes to the HUD as an ammo value of -1.
            unlimited = unlimited || weapon.fInstanceParams().mOvercharged != 0;
            reloading = reloading || weapon.fIsReloading();
            if (reloading)
            {
                progress = weapon.fReloadProgress();
            }
        }
        tAmmoHud& hud = mAmmoHud[b];
        hud.mFill = reloading ? progress : clip != 0 ? static_cast<f32>(ammo) / static_cast<f32>(clip) : 0.0f;
        hud.mAmmo = unlimited ? -1 : static_cast<s32>(ammo);
        hud.mPool = pool;
        hud.mReloading = reloading;
        hud.mFirstFrame = mJustHandedOver;
    }
}

// Works in two passes: weapons that aim on screen first get their aim point through
// fComputeAimPoint, then every bank updates its targeting, with or without a player.
void tWeaponStation::fUpdateWeaponTargeting(f32 frameTime)
{
    // A player's weapons whose descriptors aim on screen aim where the player's screen says, when
    // the station has one; the others point as their holder turns them.
    if (fPlayer() != nullptr && mScreenView != nullptr)
    {
        const tWeapon::tScreenCast cast = [this](const Math::tVec3f& from, Math::tVec3f& point, tEntity*& hit)
        { return fComputeAimPoint(from, point, hit); };
        for (u32 b = 0; b < mBanks.fCount(); ++b)
        {
            for (u32 w = 0; w < mBanks[b]->fWeaponCount(); ++w)
            {
                tWeapon& weapon = mBanks[b]->fWeapon(w);
                if (weapon.fDesc().mScreenAim != 0)
                {
                    weapon.fUpdateScreenAim(cast);
                }
            }
        }
    }
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fUpdateTargeting(frameTime);
    }
}
} // namespace Gav
