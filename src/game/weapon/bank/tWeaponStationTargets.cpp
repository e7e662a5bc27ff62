// The screen side of a player's station: the units on screen near the reticle, the current
// target, lock-ons onto the lock banks, and the reticle on the weapon HUD.

#include "game/weapon/bank/tWeaponStation.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/tWeaponTargetServices.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
// When set, fUpdate skips the lock pass, the reticle and the HUD's ammunition call, and only
// counts the ammunition. fUpdatePlayerTargeting doesn't read it, so the target list is still kept
// up to date.
tDevVarBool gDisableScreenTargetting("WeaponStation_DisableScreenTargetting", false);
tDevVarBool gEnableGreenReticle("WeaponStation_EnableGreenReticle", false);
tDevVarFloat gHideScopeTime("WeaponStation_HideScopeTime", 0.5f);
tDevVarBool gLongRangeRaycaster("WeaponStation_LongRangeRC_Raycaster", false);
tDevVarFloat gLongRangeExtra("WeaponStation_LongRangeRC_Extra", 25.0f);

// The entity's team enumeration; units without one have team 2 (no team).
constexpr s32 cEnumTeam = 1;
// Also stands in for the owner's team when the owner isn't a level unit.
constexpr s32 cNoTeam = 2;
// The level keeps units of these teams and unit types.
constexpr u32 cTeamCount = 3;

// A box of the size centred on the point; its bounds belong to it.
bool fInBox(const tWeaponUI::tBoxSize& box, f32 cx, f32 cy, f32 x, f32 y) noexcept
{
    // With the centre at x 640 and a width of 100, the box runs from 590 to 690, and both edges
    // count as inside.
    const f32 left = cx - box.mWidth * 0.5f;
    const f32 top = cy - box.mHeight * 0.5f;
    return x >= left && x <= left + box.mWidth && y >= top && y <= top + box.mHeight;
}

// The HUD knows a target by a 32-bit integer: the entity's address folded to 32 bits (its low
// four bits are always clear), so that one entity keeps one id while its marker lives.
s32 fTargetId(const tScreenTarget& target) noexcept
{
    // Built from the stored mId and not from the entity, so a marker can still be taken off the
    // HUD after its entity is gone. For example, 0x7f1234567890 gives 0x23456789 xor 0x7f1, which
    // is 0x23456078.
    const u64 address = static_cast<u64>(target.mId);
    return static_cast<s32>(static_cast<u32>((address >> 4) ^ (address >> 36)));
}
} // namespace

// Compares live entities, so a null argument would match a target whose entity has expired.
bool tWeaponStation::fHasTargetEntity(const tEntity* entity) const noexcept
{
    return std::any_of(mScreenTargets.begin(), mScreenTargets.end(),
                       [entity](const tScreenTargetPtr& target)
                       { return target->mEntity.fGetEntity() == entity; });
}

// Decides whether a new target gets a HUD marker. It looks only at the banks' lock types, not at
// whether a bank has room for another lock.
bool tWeaponStation::fAnyBankLocksType(u32 unitType) const noexcept
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        const tGrowableArray<u32>& types = mBanks[i]->fLockTypes();
        for (u32 t = 0; t < types.fCount(); ++t)
        {
            if (types[t] == unitType)
            {
                return true;
            }
        }
    }
    return false;
}

// The target and the bank each record the lock, and fUnlockTarget undoes both sides. An index
// without a bank changes nothing, not even the cooldown.
void tWeaponStation::fLockTarget(tScreenTarget& target, u32 bankIndex)
{
    tWeaponBank* bank = fBankPtr(bankIndex);
    if (bank == nullptr)
    {
        return;
    }
    target.mLockedBank = static_cast<s32>(bankIndex);
    if (mWeaponUI)
    {
        mWeaponUI->fAddLock(fTargetId(target), target.mScreenX, target.mScreenY);
    }
    bank->fAddLockTarget(&target);
    // With a timer above 0 this stops further locks in the same pass of fUpdateLocks. With a timer
    // of 0, several targets can lock in one frame.
    mLockCooldown = mLockTimer;
    // The lock-on sound, switched by the bank's first weapon, on the player's audio source or,
    // without a player, the application's.
    tPlayer* player = fPlayer();
    // A player without an audio source gets no sound: the application's source is used only when
    // there is no player at all.
    tAudioSourcePtr audio(player != nullptr ? player->fAudioSource() : nullptr);
    if (!audio && player == nullptr && tAudioSystem::fInstance())
    {
        audio = tAudioSystem::fInstance()->fMasterSource();
    }
    if (audio)
    {
        static const tStringPtr cWeaponType("WEAPON_TYPE");
        constexpr u32 cLockOnSound = 2321803843u;
        // The switch is set before the event is posted, so that the sound starts with the right
        // weapon type. A bank without weapons leaves the switch as it was.
        if (bank->fWeaponCount() > 0)
        {
            audio->fSetSwitchByName(cWeaponType, bank->fWeapon(0).fDesc().mName);
        }
        audio->fPostEvent(cLockOnSound);
    }
}

// Does nothing for a target that isn't locked, so the drop and release paths can call it without
// checking first.
void tWeaponStation::fUnlockTarget(tScreenTarget& target)
{
    if (target.mLockedBank < 0)
    {
        return;
    }
    // The bank may no longer exist; the target's own mark and the HUD's lock are cleared even
    // then.
    if (tWeaponBank* bank = fBankPtr(static_cast<u32>(target.mLockedBank)))
    {
        bank->fRemoveLockTarget(&target);
    }
    target.mLockedBank = -1;
    if (mWeaponUI)
    {
        mWeaponUI->fRemoveLock(fTargetId(target));
    }
}

void tWeaponStation::fForgetTarget(const tScreenTarget& target) noexcept
{
    if (mCurrentTarget.fGetRawPtr() == &target)
    {
        mCurrentTarget.fRelease();
    }
}

void tWeaponStation::fDropTarget(tScreenTarget& target)
{
    fForgetTarget(target);
    fUnlockTarget(target);
}

// Unlocking changes the targets but not the list, so the loop can walk it directly. The targets
// stay on screen and can be locked again.
void tWeaponStation::fReleaseBankLocks(u32 bankIndex)
{
    for (const tScreenTargetPtr& target : mScreenTargets)
    {
        if (target->mLockedBank == static_cast<s32>(bankIndex))
        {
            fUnlockTarget(*target);
        }
    }
}

// Callers walking the list must not advance after this call, because the former last target now
// sits at the index. The order of the list isn't kept.
void tWeaponStation::fRemoveScreenTarget(size_t index)
{
    // Held while it is dropped: the list may hold its last reference.
    const tScreenTargetPtr target = mScreenTargets[index];
    fDropTarget(*target);
    if (mWeaponUI)
    {
        mWeaponUI->fRemoveTarget(fTargetId(*target));
    }
    mScreenTargets[index] = mScreenTargets.back();
    mScreenTargets.pop_back();
}

// Neither the banks nor the HUD are told here, unlike in fRemoveScreenTarget.
void tWeaponStation::fClearScreenTargets()
{
    mCurrentTarget.fRelease();
    mScreenTargets.clear();
}

// Works in three steps: old targets are projected again or removed, new enemies are added, then
// the current target is chosen. The choice comes last because it relies on the positions the first
// two steps stored.
bool tWeaponStation::fUpdatePlayerTargeting()
{
    if (fPlayer() == nullptr || !mWeaponUI || mScreenView == nullptr)
    {
        return false;
    }
    tScreenTargetingView& view = *mScreenView;
    const tEntity* const owner = fOwner() != nullptr ? fOwner()->fOwnerEntity() : nullptr;
    const tLevelUnit* const ownerUnit = tLevelUnit::fFromEntity(const_cast<tEntity*>(owner));
    const s32 ownerTeam = ownerUnit != nullptr ? ownerUnit->fTeam() : cNoTeam;
    const tWeaponUI::tBoxSize targeting = mWeaponUI->fTargetingBoxSize();
    const tWeaponUI::tBoxSize autoAim = mWeaponUI->fAutoAimBoxSize();
    const tWeaponUI::tBoxSize reticle = mWeaponUI->fReticleSize();

    for (size_t i = 0; i < mScreenTargets.size();)
    {
        tScreenTarget& target = *mScreenTargets[i];
        tEntity* entity = target.mEntity.fGetEntity();
        f32 x = 0.0f;
        f32 y = 0.0f;
        // The expired entity is tested first, since the projection needs a live one.
        if (entity == nullptr || !view.fProject(*entity, x, y) ||
            !fInBox(targeting, mReticleX, mReticleY, x, y))
        {
            fRemoveScreenTarget(i);
            continue;
        }
        target.mScreenX = x;
        target.mScreenY = y;
        ++i;
    }

    std::vector<tEntity*> units;
    for (const u32 unitType : mTargetUnitTypes)
    {
        for (u32 team = 0; team < cTeamCount; ++team)
        {
            // An owner without a team counts as team 2, so only teams 0 and 1 are searched for it.
            if (static_cast<s32>(team) == ownerTeam)
            {
                continue;
            }
            units.clear();
            view.fUnits(team, unitType, units);
            for (tEntity* entity : units)
            {
                if (entity == nullptr || entity == owner)
                {
                    continue;
                }
                // The entity's own answer decides, whatever list it came from; one that reports no
                // team is never a target.
                const s32 entityTeam = entity->fQueryEnumValue(cEnumTeam, cNoTeam);
                if (entityTeam == ownerTeam || entityTeam == cNoTeam)
                {
                    continue;
                }
                f32 x = 0.0f;
                f32 y = 0.0f;
                // The search of the target list comes last, so it runs only for units inside the
                // box. It keeps one record per entity across frames.
                if (!view.fProject(*entity, x, y) || !fInBox(targeting, mReticleX, mReticleY, x, y) ||
                    fHasTargetEntity(entity))
                {
                    continue;
                }
                tScreenTargetPtr target =
                    fMakeScreenTarget(entity, tLevelUnit::fFromEntity(entity), unitType, x, y);
                mScreenTargets.push_back(target);
                // Only tracked targets get HUD positions and locks in fUpdateLocks. The others can
                // still become the current target.
                if (mWantsLocks && fAnyBankLocksType(unitType))
                {
                    mWeaponUI->fAddTarget(fTargetId(*target), x, y);
                    target->mTracked = 1;
                }
            }
        }
    }

    // The two boxes keep the choice steady. With an auto-aim width of 120 and a reticle width of
    // 40, a current target 40 pixels to the side of the centre is kept, but loses its place to any
    // target within 20 pixels.
    bool underReticle = false;
    if (mCurrentTarget)
    {
        const tScreenTarget& current = *mCurrentTarget;
        if (fInBox(autoAim, mReticleX, mReticleY, current.mScreenX, current.mScreenY))
        {
            underReticle = fInBox(reticle, mReticleX, mReticleY, current.mScreenX, current.mScreenY);
        }
        else
        {
            mCurrentTarget.fRelease();
        }
    }
    if (!underReticle)
    {
        // The first match in list order wins, not the one nearest the centre. Without a match, a
        // current target still in the auto-aim box stays.
        for (const tScreenTargetPtr& target : mScreenTargets)
        {
            if (fInBox(reticle, mReticleX, mReticleY, target->mScreenX, target->mScreenY))
            {
                mCurrentTarget = target;
                break;
            }
        }
    }
    return true;
}

// Needs a weapon HUD, which fUpdate checks before the call. The state that comes in is 0 or 1 and
// is raised by what the targets show.
s32 tWeaponStation::fUpdateLocks(s32 state)
{
    const tWeaponUI::tBoxSize lockBox = mWeaponUI->fTargetLockSize();
    for (size_t i = 0; i < mScreenTargets.size();)
    {
        tScreenTarget& target = *mScreenTargets[i];
        tEntity* entity = target.mEntity.fGetEntity();
        const tLevelUnit* unit = fLogicCast<tLevelUnit>(target.mUnit.fGet());
        // A unit without hit points goes here even while its entity still exists and is on screen.
        if (entity == nullptr || unit == nullptr || unit->fHitPoints() <= 0.0f)
        {
            fRemoveScreenTarget(i);
            continue;
        }
        // Advanced before the early exit below, so that an untracked target doesn't hold up the
        // loop.
        ++i;
        if (target.mTracked == 0)
        {
            continue;
        }
        f32 x = target.mScreenX;
        f32 y = target.mScreenY;
        // Projected again for this frame's marker. The projection may have written to x and y
        // before failing, so the stored position is put back.
        if (mScreenView != nullptr && !mScreenView->fProject(*entity, x, y))
        {
            x = target.mScreenX;
            y = target.mScreenY;
        }
        mWeaponUI->fSetTargetPosition(fTargetId(target), x, y);
        // A target that is already locked can be locked again only when the lock timer is above 0.
        // Without that test, a timer of 0 would lock it anew every frame.
        if (fCanLockNow() && (target.mLockedBank < 0 || mLockTimer > 0.0f) &&
            fInBox(lockBox, mReticleX, mReticleY, x, y))
        {
            state = std::max(state, 2);
            for (u32 j = 0; j < mBanks.fCount(); ++j)
            {
                tWeaponBank& bank = *mBanks[j];
                const tGrowableArray<u32>& types = bank.fLockTypes();
                bool locksType = false;
                for (u32 t = 0; t < types.fCount() && !locksType; ++t)
                {
                    locksType = types[t] == target.mUnitType;
                }
                // The lowest bank index with room and a matching type takes the lock. If none
                // does, the state stays at 2 or higher.
                if (bank.fCanTakeMoreLocks() && locksType)
                {
                    fLockTarget(target, j);
                    state = 3;
                    break;
                }
            }
        }
        else if (target.mLockedBank >= 0)
        {
            state = 3;
        }
        else if (fCanLockNow())
        {
            state = std::max(state, 2);
        }
        // Tested after the lock step, so a target locked just now gets its lock marker placed in
        // the same frame.
        if (target.mLockedBank >= 0)
        {
            mWeaponUI->fSetLockPosition(fTargetId(target), x, y);
        }
    }
    return state;
}

// Needs a weapon HUD, like fUpdateLocks.
void tWeaponStation::fUpdateReticleHud()
{
    bool friendly = false;
    bool enemy = false;
    f32 spread = 0.0f;
    for (u32 b = 0; b < mBanks.fCount(); ++b)
    {
        const tWeaponBank& bank = *mBanks[b];
        for (u32 w = 0; w < bank.fWeaponCount(); ++w)
        {
            const tWeapon& weapon = bank.fWeapon(w);
            friendly = friendly || weapon.fReticleOnFriend();
            enemy = enemy || weapon.fReticleOnTargetType();
            // The spread is the widest of the enabled weapons in enabled banks, while the tint
            // above listens to every weapon, enabled or not.
            if (bank.fEnabled() && weapon.fEnabled())
            {
                spread = std::max(spread, weapon.fSpreadLevel());
            }
        }
    }
    // Green wins over red when both apply. With the variable off, a friend alone leaves the
    // reticle white.
    if (friendly && gEnableGreenReticle.mValue != 0)
    {
        mWeaponUI->fSetReticleTint(0.0f, 1.0f, 0.0f);
    }
    else if (enemy)
    {
        mWeaponUI->fSetReticleTint(1.0f, 0.0f, 0.0f);
    }
    else
    {
        mWeaponUI->fSetReticleTint(1.0f, 1.0f, 1.0f);
    }
    f32 x = mReticleX;
    f32 y = mReticleY;
    if (mCurrentTarget && mReticleFollowsTarget)
    {
        x = mCurrentTarget->mScreenX;
        y = mCurrentTarget->mScreenY;
    }
    mWeaponUI->fSetReticlePos(x, y, 0.0f);
    mWeaponUI->fSetReticleSpread(spread);
    mWeaponUI->fShowHideReticle(fAnyReloading() || fAnyShellCamera() ? 0 : 1);
}

// True means that the point is filled in, not that something was hit; a null hit marks a point in
// the open.
bool tWeaponStation::fComputeAimPoint(const Math::tVec3f& reference, Math::tVec3f& point, tEntity*& hit)
{
    if (mScreenView == nullptr)
    {
        return false;
    }
    tScreenTargetingView& view = *mScreenView;
    Math::tVec3f origin;
    Math::tVec3f direction;
    if (!view.fRayThroughScreenPoint(mReticleX, mReticleY, origin, direction))
    {
        return false;
    }
    if (mCurrentTarget && mCurrentTarget->mEntity.fGetEntity() != nullptr && !mCurrentTarget->mUnit.fIsNull())
    {
        // The point the unit offers its hunters: its position raised by its target offset.
        Math::tVec3f velocity;
        tWeaponTargetServices::fGet().fTargetPoint(*mCurrentTarget->mUnit.fGet(), point, velocity);
        hit = mCurrentTarget->mEntity.fGetEntity();
        return true;
    }
    // The ray starts level with the reference.
    const f32 length = direction.fLength();
    if (length > 1e-6f)
    {
        const Math::tVec3f d = direction / length;
        // Skips what lies between the camera and the weapon. With the camera at (0, 0, 0) looking
        // along z and a reference at (2, 0, 5), the ray starts at (0, 0, 5). The direction keeps
        // its length, so the end moves on by the same distance.
        origin = origin + d * d.fDot(reference - origin);
    }
    const tEntity* ignored = fOwner() != nullptr ? fOwner()->fOwnerEntity() : nullptr;
    tEntity* found = nullptr;
    if (gLongRangeRaycaster.mValue != 0)
    {
        // Two stages: out to the last distance (plus the extra), then on to the level's reach.
        const Math::tVec3f unit = length > 1e-6f ? direction / length : direction;
        const Math::tVec3f first = unit * mLongRangeLength;
        // Stays at 1 when both stages miss, so with the default extra of 25 the next first stage
        // is 26 long.
        f32 distance = 1.0f;
        f32 f = view.fRaycast(origin, first, ignored, found);
        // With a first stage of 225, a hit at 0.8 gives a distance of 180, and the next first
        // stage is 205 long.
        if (f >= 0.0f && f <= 1.0f)
        {
            distance = mLongRangeLength * f;
            point = origin + first * f;
        }
        else
        {
            // With a reach of 1000 and a first stage of 225, the second covers 775; a hit at 0.2
            // lies at 225 + 155 = 380.
            const f32 rest = view.fMaxRayDistance() - mLongRangeLength;
            const Math::tVec3f second = unit * rest;
            // Cleared so that nothing the first cast wrote can pass for the second one's hit.
            found = nullptr;
            f = view.fRaycast(origin + first, second, ignored, found);
            if (f >= 0.0f && f <= 1.0f)
            {
                distance = mLongRangeLength + rest * f;
                point = origin + first + second * f;
            }
        }
        mLongRangeLength = distance + gLongRangeExtra.mValue;
        if (f >= 0.0f && f <= 1.0f)
        {
            hit = found;
            return true;
        }
    }
    else
    {
        const f32 f = view.fRaycast(origin, direction, ignored, found);
        if (f >= 0.0f && f <= 1.0f)
        {
            point = origin + direction * f;
            hit = found;
            return true;
        }
    }
    // Reached after a miss in either mode, and uses the camera's full direction: a reach of 400
    // gives a point 300 ahead of the moved start.
    point = origin + direction * 0.75f;
    hit = nullptr;
    return true;
}

// The banks run first, with or without a player, so that the reload state and the HUD below show
// this frame's result.
void tWeaponStation::fUpdate(f32 frameTime)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fUpdate(frameTime);
    }
    tPlayer* const player = fPlayer();
    if (player == nullptr)
    {
        return;
    }
    player->fSetWeaponReloading(fAnyReloading());
    s32 state = 0;
    if (mWeaponUI && gDisableScreenTargetting.mValue == 0)
    {
        state = mWantsLocks ? 1 : 0;
        // Counted down before the lock pass, so a lock is possible in the very frame the cooldown
        // runs out.
        if (mLockCooldown > 0.0f)
        {
            mLockCooldown -= frameTime;
        }
        state = fUpdateLocks(state);
        fUpdateAmmoHud();
        fUpdateReticleHud();
        // A running shell camera fades the scope out.
        if (fAnyShellCamera() && mWeaponUI->fScopeBlend() > 0.0f)
        {
            // The blend falls by frameTime / seconds, so a full scope fades in 0.5 seconds by
            // default. The tiny floor avoids a division by zero and makes the fade immediate.
            const f32 seconds = gHideScopeTime.mValue > 0.0f ? gHideScopeTime.mValue : 1e-6f;
            mWeaponUI->fSetScopeBlend(std::max(0.0f, mWeaponUI->fScopeBlend() - frameTime / seconds));
        }
    }
    else
    {
        // The counters stay current for the HUD's own readers, without a call.
        fCountAmmo();
    }
    // Cleared only after the ammunition pass, so the flag holds through the first update after a
    // hand-over.
    mJustHandedOver = false;
    if (player->fIsLocalUser())
    {
        for (u32 i = 0; i < mBanks.fCount(); ++i)
        {
            // The state belongs to the whole station, so the first bank that shows the text
            // reports it once. It is remembered even when the player has no in-game menu.
            if (mBanks[i]->fShowLockOnText())
            {
                mLastLockOnState = state;
                if (tInGameMenu* const menu = player->fInGameMenu())
                {
                    menu->fUpdateLockOn(state);
                }
                break;
            }
        }
    }
}
} // namespace Gav
