/*
 * Supplies the end view of a blend that the base runs: the eye and up vector of the blend's start,
 * with the look-at point on the target. The target is looked up again at each placement, so a
 * moving entity is followed.
 */
#include "game/camera/tFocusEventCamera.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
Ekr::u32 tFocusEventCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tFocusEventCamera::tFocusEventCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tEntity* target,
                                     Ekr::f32 blendLength)
    : tUseUnitCamera(viewport, player), mTarget(target)
{
    // The base starts its depth of field at the row's base record.
    mBaseDof = fOwnDepthOfField();
    mBlendCurve = 2;
    mBlendDistance = blendLength;
}

Ekr::tCameraController* tFocusEventCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tFocusEventCamera::fOnTick(Ekr::f32 dt)
{
    if (fMayTick() && dt > 0.0f)
    {
        fTickPlacement(dt);
    }
}

void tFocusEventCamera::fDepthOfField(Ekr::f32 (&out)[4]) const
{
    out[0] = mBaseDof.x;
    out[1] = mBaseDof.y;
    out[2] = mBaseDof.z;
    out[3] = mBaseDof.w;
}

void tFocusEventCamera::fRetarget(Ekr::tEntity* target)
{
    // The new target is in place before fReset starts the blend over, so no placement of that
    // blend can aim at the old one.
    mTarget.fReset(target);
    mRetarget = true;
    fReset();
}

Ekr::Gfx::tTripod tFocusEventCamera::fUpdateTripod(Ekr::f32 /*dt*/, const Ekr::Gfx::tTripod& /*tripod*/)
{
    // Built on the blend's start, not on the tripod passed in, so the eye can't drift from tick to
    // tick. Without an entity the start view itself is the result.
    Ekr::Gfx::tTripod placed = fBlendStart().fTripod();
    if (const Ekr::tEntity* target = mTarget.fGetEntity())
    {
        placed.mLookAt = target->fGetMatrix().fTranslation();
    }
    return placed;
}
} // namespace Gav
