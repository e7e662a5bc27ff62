/*
 * Predicts where a player's shell will land and keeps ribbon, marker and aim on that spot. Taking
 * control creates the renderables if they are not there yet and sets the flags the per-frame
 * update reads. That update steps the arc, applies visibility, then runs the base weapon. Letting
 * go just marks the arc as ending, so the update has to keep running for the fade to finish and
 * hide it.
 */
#include "game/weapon/tCannonWeapon.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/tWeaponShotServices.hpp"

#include <cmath>
#include <utility>

namespace Gav
{
using namespace Ekr;
using Math::tMat3f;
using Math::tVec3f;
using Math::tVec4f;

namespace
{
tDevVarFloat gExtraTime("Gameplay_Turrets_TargetingExtraTime", 3.0f);
tDevVarFloat gSampleFreq("Gameplay_Turrets_TargetingSampleFreq", 10.0f);
tDevVarFloat gRadiusHeight("Gameplay_Turrets_TargetingRadiusHeight", 7.5f);
tDevVarFloat gPulseScale("Gameplay_Turrets_TargetingPulseScale", 1.0f);
tDevVarFloat gPulseFreq("Gameplay_Turrets_TargetingPulseFreq", 5.5f);
tDevVarBool gShowArc("TrailerControls_CannonTargeting_Show", true);
tDevVarFloat gRangeFadeLerp("Gameplay_RtsCursor_RangeFadeLerp", 0.25f);
tDevVarFloat gMinimumLevelHeight("Gameplay_Weapon_MinimumLevelHeight", -20.0f);
} // namespace

f32 tCannonWeapon::fTimeToTarget(const tVec3f& point) const
{
    tVec3f at = point;
    if (fOwnerIsPlayerControlled())
    {
        // A player's shell is timed down to this low height instead of the aimed point's, so the
        // samples in fUpdateArc run on until a ray finds what they strike.
        at.y = gMinimumLevelHeight.mValue;
    }
    const f32 time = fBallisticTimeToTarget(at);
    // No solution has to stay negative: adding the slow shells' 1.5 to -1 would give 0.5, which
    // fUpdateArc would take for a real flight.
    return time < 0.0f ? time : time + fExtraFlightTime();
}

tCannonWeapon::~tCannonWeapon() = default;

void tCannonWeapon::fOnDelete()
{
    mArcRenderable.fRelease();
    if (mMarker && mMarker->fSceneGraph() != nullptr)
    {
        mMarker->fDelete();
    }
    mMarker.fRelease();
    tWeapon::fOnDelete();
}

void tCannonWeapon::fShowArcAndMarker(bool shown)
{
    if (mArcRenderable)
    {
        mArcRenderable->fSetHidden(!shown);
    }
    if (mMarker)
    {
        Gfx::tRenderableEntity::fSetInvisibleRecursive(*mMarker, !shown);
    }
}

void tCannonWeapon::fUpdate(f32 dt)
{
    // The arc goes first: its step can end control or hide the arc, changing the flags read below,
    // and it sets the forced aim point before the base update runs.
    if (mArcShown != 0)
    {
        fUpdateArc(dt);
    }
    if (mUserControlled != 0)
    {
        // Refreshed only under control, so after letting go the last value holds and the fade-out
        // stays on screen. gShowArc stops the drawing alone; the arc is still computed and still
        // forces the aim point.
        mArcVisible = mArcShown != 0 && gShowArc;
    }
    fShowArcAndMarker(mArcVisible);
    tWeapon::fUpdate(dt);
}

void tCannonWeapon::fBeginUserControl(tPlayer*)
{
    if (!fHasPlayer() || mUserControlled != 0)
    {
        return;
    }
    mUserControlled = 1;
    mArcShown = fDesc().mShowArc;
    // An arc still fading out turns round from its present strength, as mArcFade is not reset
    // here.
    mArcEnding = 0;
    mArcFlightTime = 10.0f;
    mArcVisible = mArcShown != 0 && gShowArc;
    const Ekr::tUser* const user = fPlayer()->fUser();
    tEntity* const muzzle = fMuzzleEntity(0);
    tEntity* const anchor = muzzle != nullptr ? muzzle : fInstanceParams().mOwnerEntity.fGetEntity();
    tSceneGraph* const scene = anchor != nullptr ? anchor->fSceneGraph() : nullptr;
    if (mArcShown != 0 && !mArcRenderable && scene != nullptr && user != nullptr && user->fViewport() != nullptr)
    {
        mArcRenderable = new tCannonArc(scene->fRootEntity());
        const s32 index = user->fViewportIndex();
        // Viewport index 2 gives mask 4. An index outside 0 to 31 gives 0, no viewport at all, and
        // never reaches the shift.
        mArcRenderable->fSetViewportMask(index >= 0 && index < 32 ? 1u << static_cast<u32>(index) : 0u);
    }
    if (mArcRenderable && !mMarker)
    {
        tEntity* marker = nullptr;
        // True means the services took the job, even if they leave the marker null; the scene file
        // is spawned only on false.
        if (!tWeaponShotServices::fGet().fSpawnArcMarker(scene->fRootEntity(), marker))
        {
            marker = scene->fRootEntity().fSpawnChildImmediate(tFilePathPtr(cMarkerScene));
        }
        mMarker = marker;
        if (mMarker)
        {
            mMarker->fAddGameTagsRecursive(cMarkerTag);
        }
    }
    fShowArcAndMarker(mArcVisible);
}

void tCannonWeapon::fEndUserControl()
{
    mUserControlled = 0;
    mArcEnding = 1;
}

void tCannonWeapon::fHideArc() noexcept
{
    mArcShown = 0;
    mArcEnding = 0;
    mArcVisible = false;
    fShowArcAndMarker(false);
}

void tCannonWeapon::fUpdateArc(f32 dt)
{
    if (!fHasPlayer() && mUserControlled != 0)
    {
        fEndUserControl();
    }
    const f32 target = fShellCamRequested() || mArcEnding != 0 || !fEnabled() ? 0.0f : 1.0f;
    // With the default 0.25 a step closes a quarter of the gap at dt = 1/30 and an eighth at 1/60.
    mArcFade += (target - mArcFade) * dt * 30.0f * gRangeFadeLerp.mValue;
    if (std::fabs(mArcFade) < 0.00001f)
    {
        // Only an ending arc is hidden for good. One faded out by the shell camera or a disabled
        // weapon keeps mArcShown, so later updates can fade it in again.
        if (mArcEnding != 0)
        {
            mArcFade = 0.0f;
            fHideArc();
        }
        return;
    }

    tVec3f impact(0.0f, 0.0f, 0.0f);
    mArcPoints.clear();
    if (fInstanceParams().mParentWeapon)
    {
        // A weapon behind the first of its bank traces no arc of its own.
        mArcPoints.assign(2, impact);
    }
    else
    {
        f32 time = fTimeToTarget(fAimPoint());
        if (time > 0.0f)
        {
            time += gExtraTime.mValue;
            mArcFlightTime = time;
        }
        else
        {
            // Without a solution the last solved time serves again, or the 10 seconds set when
            // control began.
            time = mArcFlightTime;
            if (time < 0.0f)
            {
                return;
            }
        }
        const tVec3f origin = fFirstMuzzlePosition();
        const auto fAt = [this](f32 t) { return fShotPointAt(t); };
        const f32 frequency = gSampleFreq.mValue > 0.0f ? gSampleFreq.mValue : 10.0f;
        const f32 step = 1.0f / frequency;
        const s32 steps = Ekr::fTruncateSaturated<Ekr::s32>(frequency * time);
        tWeaponShotServices& shots = tWeaponShotServices::fGet();
        for (s32 i = 0; i < steps; ++i)
        {
            f32 fraction = 0.0f;
            if (shots.fArcGroundRay(*this, fAt(static_cast<f32>(i) * step),
                                    fAt(static_cast<f32>(i + 1) * step), fraction) &&
                fraction >= 0.0f && fraction <= 1.0f)
            {
                // A hit at 0.4 of segment 12 with a step of 0.1 gives 1.24 s. The points are then
                // the muzzle, the samples at 0.1 to 1.2 and the impact, 14 in all. Without a hit
                // the time keeps its full length.
                time = (static_cast<f32>(i) + fraction) * step;
                break;
            }
        }
        mArcPoints.push_back(origin);
        for (s32 k = 1; static_cast<f32>(k) * step < time; ++k)
        {
            mArcPoints.push_back(fAt(static_cast<f32>(k) * step));
        }
        impact = fAt(time);
        mArcPoints.push_back(impact);
    }

    const f32 radius = fDesc().fExplosionRadius(&fOverrides());
    const bool enemy = tWeaponShotServices::fGet().fArcEnemyNear(*this, impact, radius);
    // Closes a fifth of the gap per call, so a nearby enemy raises it from 0 to 0.2, 0.36, 0.488
    // and the marker swells instead of jumping.
    mPulseStrength += ((enemy ? 1.0f : 0.0f) - mPulseStrength) * 0.2f;
    mPulsePhase += gPulseFreq.mValue * dt;
    // The sine is mapped to 0..1, so brightness runs from 1 up to 1 + strength x scale: at most 2
    // with the default scale, and a steady 1 at strength 0.
    const f32 pulse = 1.0f + (std::sin(mPulsePhase) * 0.5f + 0.5f) * mPulseStrength * gPulseScale.mValue;
    mMarkerFrame = tMat3f::cIdentity;
    mMarkerFrame.fScaleLocal(tVec3f(radius, gRadiusHeight.mValue, radius));
    mMarkerFrame.fSetTranslation(impact);
    fSetForcedAimPoint(impact);
    mMarkerColour = tVec4f(pulse, pulse, pulse, mArcFade);
    if (mArcRenderable)
    {
        mArcRenderable->fSetTint(fArcColour());
        mArcRenderable->fBuild(mArcPoints.data(), static_cast<u32>(mArcPoints.size()), 0.5f * fArcWidth());
    }
    if (mMarker)
    {
        mMarker->fMoveToXForm(mMarkerFrame);
        Gfx::tRenderableEntity::fSetTintRecursive(*mMarker, mMarkerColour);
    }
}
} // namespace Gav
