/*
 * Fires a barrage as a series of steps: a launch fires the first one at once, and fUpdate counts
 * down a random delay before each of the others. A step aims at a random point in a zone of the
 * player's team or, once fSetTarget has been called, along a line that walks forward. fFireShell
 * chooses where a shell starts and fSpawnShell asks the projectile code for it. The settings must
 * be in place before fLaunch, which copies them into the running counters. The draws come from a
 * generator shared with other game code, so their number and order are part of the behaviour.
 */
#include "game/world/tArtilleryBarrage.hpp"
#include "game/world/tTargetedBarrage.hpp"

#include "game/camera/tCameraControllerStack.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/projectile/tWeaponShots.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/world/tProximityLogic.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/core/NumberConversion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
using namespace Ekr;
using Math::tMat3f;
using Math::tVec3f;

namespace ArtilleryDevVars
{
tDevVarFloat gTargettingPercentage("Gameplay_Barrage_ArtilleryTargettingPercentage", 1.0f);
} // namespace ArtilleryDevVars

namespace
{
constexpr f32 cDelayTolerance = 1e-4f;

// The units' own generator: one draw more or less in this code shifts every number drawn from it
// afterwards.
tRandom& fRand()
{
    return tUnitLogic::fRandom();
}

// A unit direction of three draws in [-1, 1); (0, 0, 1) for one too short to turn.
tVec3f fRandomDirection()
{
    tVec3f u;
    // One statement a draw fixes the order x, y, z; as arguments of one constructor call in
    // parentheses, their order would be left to the compiler.
    u.x = fRand().fFloatMinusOneToOne();
    u.y = fRand().fFloatMinusOneToOne();
    u.z = fRand().fFloatMinusOneToOne();
    const f32 length = u.fLength();
    return length <= 1e-6f ? tVec3f(0.0f, 0.0f, 1.0f) : u / length;
}

// Gives the fallback when the column is missing or the cell does not read as a number, so passing
// a field's present value leaves that field unchanged.
f32 fFloat(const lip::tDataTable& table, s32 row, const char* column, f32 fallback)
{
    const lip::tDataTableCellArray* cells = tBarrage::fCell(table, column);
    f32 value = fallback;
    return cells != nullptr && cells->fReadAs(static_cast<u32>(row), value) ? value : fallback;
}

// Reads through a float, so 2.9 becomes 2 and a number beyond the s32 range stops at its limit.
// The fallback takes the same way and is exact only up to 2^24: 16777217 would come back as
// 16777216.
s32 fInt(const lip::tDataTable& table, s32 row, const char* column, s32 fallback)
{
    const f32 value = fFloat(table, row, column, static_cast<f32>(fallback));
    return Ekr::fTruncateSaturated<Ekr::s32>(value);
}

tBarrage* fMakeArtillery(bool targeted)
{
    return targeted ? new tTargetedArtilleryBarrage() : new tArtilleryBarrage();
}
} // namespace

// Copies the settings only. The counters, the target, the launcher found, the tracked shell and
// the camera start at their defaults, so a copy of a barrage in flight is idle and shares no shell
// with it. A new setting has to be added to this list, or copies lose it.
tArtilleryBarrage::tArtilleryBarrage(const tArtilleryBarrage& other)
    : tBarrage(other),
      mEffectId(other.mEffectId),
      mWeaponId(other.mWeaponId),
      mNumExplosions(other.mNumExplosions),
      mExplosionsPerStep(other.mExplosionsPerStep),
      mRandomSpread(other.mRandomSpread),
      mSimultaneousExplosions(other.mSimultaneousExplosions),
      mWallLength(other.mWallLength),
      mDelayMin(other.mDelayMin),
      mDelayMax(other.mDelayMax),
      mWalkingDistance(other.mWalkingDistance),
      mSpawnStraightOver(other.mSpawnStraightOver),
      mSpawnPointName(other.mSpawnPointName)
{
}

tArtilleryBarrage::~tArtilleryBarrage() = default;

void tArtilleryBarrage::fBegin(tPlayer* player)
{
    tBarrage::fBegin(player);
    fLaunch(player);
}

// The camera leaves first, while the player's stack can still be told which camera to remove. The
// shot counters are left as they are, since fLaunch sets them anew.
void tArtilleryBarrage::fReset(tPlayer* player)
{
    fSetZonesActive(false, player);
    fSetShellCamera(player, false);
    mActive = 0;
    mHasTarget = 0;
    fReleaseTracked();
    // With no player fSetShellCamera returns before it lets the camera go, so the reference is
    // dropped here as well.
    mShellCamera.fRelease();
    tBarrage::fReset(player);
}

// A missing column keeps the field's present value, except for SimultaneousExplosions, which falls
// back to 0.
void tArtilleryBarrage::fReadEffectRow(const lip::tDataTable& effects, s32 row)
{
    mNumExplosions = fInt(effects, row, "NumExplosions", mNumExplosions);
    mExplosionsPerStep = fInt(effects, row, "NumExplosionsPerStep", mExplosionsPerStep);
    mDelayMin = fFloat(effects, row, "DelayMin", mDelayMin);
    mDelayMax = fFloat(effects, row, "DelayMax", mDelayMax);
    mRandomSpread = fFloat(effects, row, "RandomSpread", mRandomSpread);
    // Negative numbers become 0 before the cast: -1 would turn into 4294967295 shells a step.
    mSimultaneousExplosions =
        static_cast<u32>(std::max(fInt(effects, row, "SimultaneousExplosions", 0), 0));
    mWallLength = fFloat(effects, row, "SimultaneousWallLength", mWallLength);
    // A flag column, or a number.
    if (const lip::tDataTableCellArray* over = tBarrage::fCell(effects, "SpawnStraightOver"))
    {
        bool straight = false;
        if (!over->fReadAs(static_cast<u32>(row), straight))
        {
            straight = fInt(effects, row, "SpawnStraightOver", 0) != 0;
        }
        mSpawnStraightOver = straight ? 1u : 0u;
    }
    if (const lip::tDataTableCellArray* weapon = tBarrage::fCell(effects, "WeaponID"))
    {
        mWeaponId = weapon->fReadStringPtr(static_cast<u32>(row));
    }
    mWalkingDistance = fFloat(effects, row, "WalkingDistance", mWalkingDistance);
    if (const lip::tDataTableCellArray* spawn = tBarrage::fCell(effects, "SpawnPointName"))
    {
        mSpawnPointName = spawn->fReadStringPtr(static_cast<u32>(row));
    }
}

// May be called during a barrage, as each step looks at mHasTarget afresh. mWalked is not cleared
// here but in fLaunch, so a target set midway begins that far along its line.
void tArtilleryBarrage::fSetTarget(const tMat3f& target)
{
    mHasTarget = 1;
    mTargetPosition = target.fTranslation();
    const tVec3f z = target.fZAxis();
    const f32 length = z.fLength();
    // Made a unit vector so that mWalked is a distance in world units: a z column of (3, 0, 4) has
    // length 5 and gives (0.6, 0, 0.8).
    mTargetDirection = length <= 1e-6f ? tVec3f(0.0f, 0.0f, 1.0f) : z / length;
}

// The counters are set before fFireStep, which already takes one step off them: with 3 explosions,
// 2 are left when this returns. The timer starts at 0 so that the first step finds no lateness to
// carry over.
void tArtilleryBarrage::fLaunch(tPlayer* player)
{
    mWalked = 0.0f;
    mShotTimer = 0.0f;
    mShotsLeft = mNumExplosions;
    mStepCountdown = mExplosionsPerStep;
    mActive = 1;
    const tLevelLogic* level = tLevelLogic::fCurrent();
    tEntity* spawn = level != nullptr ? level->fFindArtillerySpawnPoint(mSpawnPointName) : nullptr;
    // Looked up by name at each launch. If there is no level or no such point, this also clears a
    // launcher kept from an earlier launch; the steps then still count and draw, but no shell
    // flies.
    if (mSpawnPoint.fGetRawPtr() != spawn)
    {
        mSpawnPoint = spawn;
    }
    // Must come before the first step, which asks the zones how many entities they hold. fReset
    // switches them off again.
    fSetZonesActive(true, player);
    fFireStep(player);
    if (player != nullptr && !mAudioEventBeginSfx.fEmpty())
    {
        if (tAudioSource* source = player->fAudioSource())
        {
            source->fPostEventByName(mAudioEventBeginSfx);
        }
    }
    fSetAudioState(cAudioLaunched);
    fPlaySound(mAudioEventLaunched, player, true);
    fPlayerHost().fFireTutorialEvent(tTutorialEvent::fConstruct(TUTORIAL_EVENT_BARRAGE_USED, -1));
}

tEntity* tArtilleryBarrage::fFireShell(tPlayer* player, const tVec3f& aim, bool spread)
{
    tVec3f at = aim;
    if (spread)
    {
        // The distance is drawn before the direction, four draws a shell in all. They are made
        // even when mRandomSpread is 0 or the launcher is missing, so neither changes the
        // sequence. With a spread of 8 and r = 0.25 the shell lands 2 units from the aim point.
        const f32 r = fRand().fFloatZeroToOne();
        at = aim + fRandomDirection() * (r * mRandomSpread);
    }
    if (!mSpawnPoint)
    {
        return nullptr;
    }
    tMat3f start = mSpawnPoint->fGetMatrix();
    if (spread && mSpawnStraightOver != 0)
    {
        // Only the position is replaced; the launcher's rotation stays. An aim point of (20, 0, 5)
        // starts the shell at (30, 500, 5), and a level whose upper bound is y = 200 lowers that
        // to (30, 200, 5).
        tVec3f over = at + tVec3f(10.0f, 500.0f, 0.0f);
        if (const tLevelLogic* level = tLevelLogic::fCurrent())
        {
            const tVec3f& low = level->fBoundsMin();
            const tVec3f& high = level->fBoundsMax();
            over = tVec3f(std::clamp(over.x, low.x, high.x), std::clamp(over.y, low.y, high.y),
                          std::clamp(over.z, low.z, high.z));
        }
        start.fSetTranslation(over);
    }
    return fSpawnShell(start, at, player);
}

tEntity* tArtilleryBarrage::fSpawnShell(const tMat3f& start, const tVec3f& aim, tPlayer* player)
{
    // Without a player the shell is of team 2 and has no owner. fFireStep and fSetZonesActive look
    // up their zones with the same 2, so the three have to change together.
    const s32 team = player != nullptr ? player->fTeam() : 2;
    const s32 owner = player != nullptr ? player->fPlayerId() : -1;
    tProjectileLogic* shell = tWeaponShots::fSpawnProjectile(start, aim, mWeaponId, team, owner, 1.0f);
    if (shell == nullptr)
    {
        return nullptr;
    }
    // Its kills are the barrage's (and count for a bombing run).
    tShotData shot = shell->fShotData();
    // The shot data is edited in a local copy; the flag reaches the shell only through the set
    // that follows.
    shot.mSource.mBarrage = 1;
    shell->fSetShotData(shot);
    return shell->fOwnerEntity();
}

// Takes one off mShotsLeft however many shells it fires, so a wall of five still counts as one
// explosion. It counts just the same when nothing could be fired.
void tArtilleryBarrage::fFireStep(tPlayer* player)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (mHasTarget == 0)
    {
        const s32 team = player != nullptr ? player->fTeam() : 2;
        std::vector<tEntity*> zones;
        for (u32 i = 0; level != nullptr && i < level->fArtilleryZoneCount(team); ++i)
        {
            zones.push_back(level->fArtilleryZone(team, i));
        }
        // Drawn before the dev variable is looked at, so that its setting does not alter how many
        // numbers the step uses.
        const f32 r = fRand().fFloatZeroToOne();
        if (r < ArtilleryDevVars::gTargettingPercentage.mValue)
        {
            std::vector<tEntity*> occupied;
            for (tEntity* zone : zones)
            {
                tProximityLogic* proximity = tProximityLogic::fFromEntity(zone);
                // A zone without proximity logic cannot report that it is empty, so it is counted
                // as occupied and stays in the choice.
                if (proximity == nullptr || proximity->fProximity().fEntityCount() > 0)
                {
                    occupied.push_back(zone);
                }
            }
            // With nobody in any zone the full list is kept, and the step still fires somewhere.
            if (!occupied.empty())
            {
                zones = occupied;
            }
        }
        if (!zones.empty())
        {
            // Both ends can be drawn, hence the size less one. The draw is also made for a single
            // zone, where the result is known, and is skipped only when there are none.
            const s32 index = fRand().fInt(0, static_cast<s32>(zones.size()) - 1);
            tEntity* zone = zones[static_cast<std::size_t>(std::clamp(index, 0, static_cast<s32>(zones.size()) - 1))];
            if (mSpawnPoint && zone != nullptr)
            {
                // One statement a draw: the order of the draws is part of the shared game.
                const f32 vx = fRand().fFloatMinusOneToOne();
                // The y draw is thrown away but must stay: without it vz and every later draw
                // would take a different number.
                fRand().fFloatMinusOneToOne();
                const f32 vz = fRand().fFloatMinusOneToOne();
                // The point lies in a square from -1 to 1 that the zone's matrix scales, turns and
                // moves. For an unscaled, unturned zone at (100, 0, 50), vx = 0.5 and vz = -0.25
                // give (100.5, 0, 49.75).
                const tVec3f aim = zone->fGetMatrix().fXformPoint(tVec3f(vx, 0.0f, vz));
                fFireShell(player, aim, false);
            }
        }
    }
    else
    {
        const tVec3f origin = mTargetPosition + mTargetDirection * mWalked;
        if (mSimultaneousExplosions < 2)
        {
            // Only the single shell of a targeted step is tracked, which is what lets the player
            // ride it. Shells of a wall or at a zone are not.
            fTrack(fFireShell(player, origin, true));
        }
        else
        {
            const tVec3f& dir = mTargetDirection;
            // The walking direction turned a quarter in the ground plane: (0, 0, 1) gives (-1, 0,
            // 0). Its y is 0, so the whole wall aims at one height.
            const tVec3f side(-dir.z, 0.0f, dir.x);
            const f32 count = static_cast<f32>(mSimultaneousExplosions);
            for (u32 k = 0; k < mSimultaneousExplosions; ++k)
            {
                // Spaces the shells evenly with one at each end: length 4 and 3 shells give -2, 0
                // and 2. This branch has at least 2 shells, so the divisor is never 0.
                const f32 offset = -mWallLength * 0.5f + static_cast<f32>(k) * mWallLength / (count - 1.0f);
                fFireShell(player, origin + side * offset, true);
            }
        }
    }
    mShotsLeft -= 1;
    mStepCountdown -= 1;
    // With 2 explosions a step and a walking distance of 5, the shots fall at 0, 0 and 5. A
    // setting of 0 starts the countdown at 0, takes it straight to -1 and so never lets the line
    // walk.
    if (mStepCountdown == 0)
    {
        mStepCountdown = mExplosionsPerStep;
        mWalked += mWalkingDistance;
    }
    const f32 r = fRand().fFloatZeroToOne();
    // The frame that found the delay over came that late: the next delay counts from when it
    // was over, so that the steps keep their delays at every frame step (at most one step a
    // frame, the lateness never carried past a whole delay).
    const f32 late = std::min(mShotTimer, 0.0f);
    // With delays from 1 to 3, r = 0.25 gives 1.5 s; found 0.2 s late, the next one lasts 1.3 s.
    // Lateness greater than the delay gives 0, not a negative timer, so no debt builds up.
    mShotTimer = std::max(mDelayMin + r * (mDelayMax - mDelayMin) + late, 0.0f);
}

// Returns the progress: the share of steps fired, held at 0.95 or below while a shell is tracked,
// and 1.1 in the frame that finds this shell gone.
f32 tArtilleryBarrage::fUpdate(tPlayer* player, f32 dt)
{
    mShotTimer -= dt;
    // Within a tenth of a millisecond of its end the delay is over: frames that make up the delay
    // exactly, summed in single precision, land a hair beside it.
    if (mShotsLeft != 0 && mShotTimer <= cDelayTolerance)
    {
        fFireStep(player);
    }
    // With 4 explosions and 1 left this is 0.75. A barrage of 0 explosions reads as complete and
    // avoids the division.
    mProgress = mNumExplosions != 0
                    ? 1.0f - static_cast<f32>(mShotsLeft) / static_cast<f32>(mNumExplosions)
                    : 1.0f;
    if (mTrackedShellRef)
    {
        mProgress = std::min(mProgress, 0.95f);
        tEntity* shell = mTrackedShell.fGetEntity();
        const tProjectileLogic* projectile =
            shell != nullptr ? fLogicCast<tProjectileLogic>(shell->fLogic()) : nullptr;
        // A dead projectile ends the flight even while its entity still exists. An entity without
        // projectile logic counts as flying until it is deleted.
        const bool finished =
            shell == nullptr || shell->fIsDeletedOrQueued() || (projectile != nullptr && projectile->fIsDead());
        if (finished)
        {
            mProgress = 1.1f;
            fReleaseTracked();
            fSetShellCamera(player, false);
        }
        else if (mShellCamera && (mShellCamera->fShellCount() == 0 || mShellCamera->fIsOverlay()))
        {
            // The shell still flies, but the camera has no shell left or has become an overlay, so
            // the player goes back and the shell stays tracked.
            fSetShellCamera(player, false);
        }
    }
    return mProgress;
}

// Using the barrage means riding its shell, so it needs a tracked shell and no camera open on it
// already.
bool tArtilleryBarrage::fIsUsable()
{
    return mTrackedShell.fGetEntity() != nullptr && !mShellCamera;
}

void tArtilleryBarrage::fCollectResources(const tResourceCallback& callback) const
{
    tBarrage::fCollectResources(callback);
    if (mWeaponId.fEmpty())
    {
        return;
    }
    if (const tWeaponDesc* desc = tWeaponDescTable::fInstance().fDesc(mWeaponId))
    {
        if (!desc->fProjectileFile().fNull())
        {
            callback(desc->fProjectileFile());
        }
    }
}

// Sets the weak and the counted reference together, because fUpdate tests one and reads the entity
// from the other. A shell that failed to spawn leaves the previous one tracked.
void tArtilleryBarrage::fTrack(tEntity* shell)
{
    if (shell == nullptr)
    {
        return;
    }
    mTrackedShell.fReset(shell);
    mTrackedShellRef = shell;
}

void tArtilleryBarrage::fReleaseTracked()
{
    mTrackedShell.fUnlink();
    mTrackedShellRef.fRelease();
}

// The team is read from the player at each call, so switching off reaches the zones switched on
// only if the player is still of the same team.
void tArtilleryBarrage::fSetZonesActive(bool on, tPlayer* player)
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    const s32 team = player != nullptr ? player->fTeam() : 2;
    for (u32 i = 0; level != nullptr && i < level->fArtilleryZoneCount(team); ++i)
    {
        if (tProximityLogic* proximity = tProximityLogic::fFromEntity(level->fArtilleryZone(team, i)))
        {
            proximity->fSetEnabled(on);
        }
    }
}

// Entering does nothing when a camera is already open or the shell is gone, and leaving does
// nothing without a camera, so repeated calls are harmless.
void tArtilleryBarrage::fSetShellCamera(tPlayer* player, bool enter)
{
    if (player == nullptr)
    {
        return;
    }
    if (enter)
    {
        tEntity* shell = mTrackedShell.fGetEntity();
        if (mShellCamera || shell == nullptr || shell->fLogic() == nullptr)
        {
            return;
        }
        tLogic* unit = player->fCurrentUnitLogic();
        // Noted before the player is unlocked from the unit, so that leaving the camera knows
        // where to return to.
        mUnitBeforeCamera.fReset(unit != nullptr ? unit->fOwnerEntity() : nullptr);
        if (unit != nullptr)
        {
            player->fUnlockFromUnit(true);
        }
        const tLogic* shells[1] = {shell->fLogic()};
        mShellCamera = new tShellCamera(nullptr, player, shells, 1);
        player->fPushCamera(mShellCamera.fGetRawPtr());
        fPlaySound(mAudioEventUse, player, true);
        return;
    }
    if (!mShellCamera)
    {
        return;
    }
    // Taken off the stack while mShellCamera still holds it; the reference is released last.
    player->fCameraStack().fRemove(mShellCamera.fGetRawPtr());
    tEntity* before = mUnitBeforeCamera.fGetEntity();
    const tUnitLogic* unit = before != nullptr ? tUnitLogic::fFromEntity(before) : nullptr;
    // The unit may have been destroyed during the flight; then the player is not put back into it.
    if (unit != nullptr && unit->fHitPoints() > 0.0f)
    {
        player->fLockInUnitDirect(before);
        player->fUnlockFromUnit(false);
    }
    mUnitBeforeCamera.fUnlink();
    mShellCamera.fRelease();
}

namespace
{
// fLaunch resolves the name, so a change made after the launch counts from the next launch on.
void fScriptSetSpawnPoint(tArtilleryBarrage& barrage, const tStringPtr& name)
{
    barrage.mSpawnPointName = name;
}
} // namespace

void tArtilleryBarrage::fRegisterKind()
{
    tBarrage::fRegisterKind(static_cast<BARRAGE_TYPE>(BARRAGE_TYPE_ARTILLERY), &fMakeArtillery);
}

// The script names are not all those of the data table: NumberOfExplosions here is the column
// NumExplosions. Spread, wall and walking distance are not exposed and come from the effect row.
void tArtilleryBarrage::fExportScriptInterface(tScriptVm& vm)
{
    fRegisterKind();
    tScriptDerivedClass<tArtilleryBarrage, tBarrage, tScriptCountedAlloc<tArtilleryBarrage>> artillery(vm.fVm());
    artillery.fVar("EffectID", &tArtilleryBarrage::mEffectId)
        .fVar("WeaponID", &tArtilleryBarrage::mWeaponId)
        .fVar("NumberOfExplosions", &tArtilleryBarrage::mNumExplosions)
        .fVar("DelayMin", &tArtilleryBarrage::mDelayMin)
        .fVar("DelayMax", &tArtilleryBarrage::mDelayMax)
        .fVar("SpawnStraightOver", &tArtilleryBarrage::mSpawnStraightOver)
        .fFunc("SetSpawnPtName", &fScriptSetSpawnPoint)
        .fSquirrelFunc("constructor", &fScriptConstructBarrage<tArtilleryBarrage>);
    vm.fRootTable().fBind("ArtilleryBarrage", artillery);
}
} // namespace Gav
