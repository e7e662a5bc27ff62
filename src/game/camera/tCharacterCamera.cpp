/*
 * Places a view of a character from an eye and a look point given in the frame of its facing.
 * fUpdateTripod builds the wanted view, eases mSmoothed towards it and passes a copy to fCollide,
 * which draws the eye in when something stands between look point and eye. The smoothed view never
 * takes in that shift, so easing and collision do not feed each other. The collision blend and the
 * pulled eye carry over between updates, so fCollide has to run once per update, after the
 * smoothing.
 */
#include "game/camera/tCharacterCamera.hpp"

#include "game/camera/tCameraServices.hpp"
#include "game/camera/tCameraUnitServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRayHitQuery.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

#include <algorithm>

namespace Gav
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
Ekr::tDevVarFloat gLerp("Gameplay_Character_Camera_Lerp", 0.2f);
Ekr::tDevVarFloat gCollisionSpring("Gameplay_Character_Camera_CollisionSpring", 0.9f);
Ekr::tDevVarFloat gOffsetFromCollision("Gameplay_Character_Camera_OffsetFromCollision", 0.75f);
const f32 cDofDefault[4] = {10.0f, 0.35f, 0.2f, 0.15f};
const f32 cDofMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const f32 cDofMax[4] = {100000.0f, 100000.0f, 100000.0f, 100000.0f};
Ekr::tDevVarVec4 gDof("Renderer_PostEffects_RPGCam_DOF", cDofDefault, cDofMin, cDofMax, 3);

const tVec3f cCharacterCameraUp(0.0f, 1.0f, 0.0f);
} // namespace

Ekr::u32 tCharacterCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tCharacterCamera::tCharacterCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tLogic* character)
    : tUseUnitCamera(viewport, player, character, false)
{
    // The camera keeps its own eye out of the world.
    mCollide = false;
    fSetOwnDepthOfField(Ekr::Math::tVec4f(gDof.mValue[0], gDof.mValue[1], gDof.mValue[2], gDof.mValue[3]));
}

Ekr::tCameraController* tCharacterCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tCharacterCamera::fSetActive(bool active)
{
    if (active)
    {
        // The next update then takes the wanted view as it is instead of easing over from where
        // the camera stood when it was last active.
        mSnap = true;
    }
    tUseUnitCamera::fSetActive(active);
}

void tCharacterCamera::fOnTick(f32 dt)
{
    if (fMayTick() && dt > 0.0f)
    {
        fTickPlacement(dt);
    }
}

void tCharacterCamera::fDepthOfField(f32 (&out)[4]) const
{
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        out[i] = gDof.mValue[i];
    }
}

tTripod tCharacterCamera::fUpdateTripod(f32 dt, const tTripod& tripod)
{
    Ekr::tLogic* const character = fTargetUnit();
    const Ekr::tEntity* const entity = fUnitEntity();
    // Leaving here keeps a pending snap for the first update that has both a character and its
    // entity.
    if (character == nullptr || entity == nullptr)
    {
        return tripod;
    }
    tCameraUnitServices& units = tCameraUnitServices::fGet();
    // The aim takes this tick's stick before the facing and camera points are read, so they can
    // already reflect it.
    units.fUpdateCharacterAim(*character, dt, tCameraServices::fGet().fAimStick(fPlayer()).y);

    tMat3f frame = tMat3f::cIdentity;
    const tVec3f facing = units.fFacing(*character);
    // A facing of almost no length gives no direction to build the frame from, so the world's z
    // axis stands in.
    frame.fSetOrientation(facing.fLength() > 1e-6f ? facing : tVec3f(0.0f, 0.0f, 1.0f), cCharacterCameraUp);
    const tVec3f at = entity->fGetMatrix().fTranslation();
    tVec3f eye(0.0f, 0.0f, 0.0f);
    tVec3f look(0.0f, 0.0f, 1.0f);
    // The result is not tested: when the service leaves the points alone, as its default does, the
    // eye sits at the entity's origin and looks one unit along the facing.
    units.fCharacterCameraPoints(*character, eye, look);
    tTripod target;
    target.mEye = tVec3f(frame.fXformVector(eye)) + at;
    target.mLookAt = tVec3f(frame.fXformVector(look - eye)) + target.mEye;
    target.mUp = cCharacterCameraUp;
    if (mSnap)
    {
        mSnap = false;
        mSmoothed = target;
    }
    else
    {
        mSmoothed = tTripod::fBlendAroundEye(mSmoothed, target, gLerp.mValue);
    }
    // Collision works on a copy; moving mSmoothed itself would make the next blend start from the
    // pulled-in eye.
    tTripod placed = mSmoothed;
    fCollide(dt, placed);
    fSetOwnDepthOfField(Ekr::Math::tVec4f(gDof.mValue[0], gDof.mValue[1], gDof.mValue[2], gDof.mValue[3]));
    return placed;
}

void tCharacterCamera::fCollide(f32 dt, tTripod& tripod)
{
    // The ray runs from the look point to the eye, so fraction 0 is the look point and 1 the eye;
    // a hit past 1 lies behind the eye and does not count.
    const tVec3f toEye = tripod.mEye - tripod.mLookAt;
    bool hit = false;
    f32 fraction = 0.0f;
    Ekr::tEntity* const owner = fUnitEntity();
    const Ekr::tSceneGraph* const scene = owner != nullptr ? owner->fSceneGraph() : nullptr;
    const f32 length = toEye.fLength();
    // The length check also protects the division by length further down, which is reached only
    // after a hit.
    if (scene != nullptr && length > 1e-6f)
    {
        Ekr::Math::tRayf ray;
        ray.mOrigin = tripod.mLookAt;
        ray.mExtent = toEye;
        Ekr::tRayHitQuery query;
        // The followed unit surrounds or adjoins the ray's start, so it must not count as an
        // obstacle.
        query.mIgnore.fPushBack(owner);
        for (Ekr::u32 i = 0; i < scene->fSpatialSetCount(); ++i)
        {
            Ekr::fRaySearchSet(*scene, ray, query, i);
        }
        hit = query.mHitEntity != nullptr && query.mHitFraction >= 0.0f && query.mHitFraction <= 1.0f;
        fraction = query.mHitFraction;
    }
    f32 target = 0.0f;
    if (hit)
    {
        // Stops short of the hit by the offset, measured towards the look point. With a distance
        // of 4, a hit at fraction 0.5 and the default 0.75, the eye goes 2 - 0.75 = 1.25 from the
        // look point.
        mPulledEye = tripod.mLookAt + toEye * fraction - toEye * (gOffsetFromCollision.mValue / length);
        target = 1.0f;
        if (!mColliding)
        {
            // A new contact starts from the free eye, and losing it starts from the pulled one, so
            // the eye eases both ways.
            mCollisionBlend = 0.0f;
        }
    }
    else if (mColliding)
    {
        mCollisionBlend = 1.0f;
    }
    mColliding = hit;
    mSpringStart = mSpringEnd = gCollisionSpring.mValue;
    const f32 ramp = mSpringRampTime > 0.0f ? std::min(mElapsed / mSpringRampTime, 1.0f) : 1.0f;
    const f32 rate = mSpringStart + (mSpringEnd - mSpringStart) * ramp;
    // The step is scaled to a thirtieth of a second. At that dt and the default 0.9, a new contact
    // takes the blend from 0 to 0.9 and then to 0.99; at half that dt the first step gives 0.45.
    mCollisionBlend += (dt / 0.033333335f) * rate * (target - mCollisionBlend);
    mElapsed += dt;
    tripod.mEye = tripod.mEye + (mPulledEye - tripod.mEye) * mCollisionBlend;
    if (hit)
    {
        // Remembers the eye as actually placed, so that after the contact ends the way back starts
        // from there.
        mPulledEye = tripod.mEye;
    }
}
} // namespace Gav
