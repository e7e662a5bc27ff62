/*
 * Turns a muzzle position, an aim point and the last accepted hit into the transform of the beam's
 * entity. fSetBeam stores the line, fTakeHit stores how far along it the obstacle lies, and
 * fEffectiveLength combines the two for the end point and the box. fPreRenderST then puts that box
 * on the owner entity. fTakeHit works from the stored line, so the beam has to be set before its
 * hit is handed over.
 */
#include "game/weapon/tLaserLogic.hpp"

#include "game/weapon/desc/tWeaponDesc.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gLaserExtraLength("Gameplay_LaserLogic_ExtraLength", 5.0f, 0.01f, 100000.0f, 1);
tDevVarFloat gLaserUberBreakSpeed("Gameplay_LaserLogic_UberBreakSpeed", 5.0f, 0.01f, 100.0f, 1);
tDevVarBool gLaserRenderProximity("Gameplay_LaserLogic_RenderProximity", false);
} // namespace

const tLogicClassToken tLaserLogic::cClassToken{"tLaserLogic"};

tLaserLogic::tLaserLogic() = default;
tLaserLogic::~tLaserLogic() = default;

f32 tLaserLogic::fExtraLength() noexcept
{
    return gLaserExtraLength.fValue();
}

void tLaserLogic::fOnSpawn()
{
    if (tEntity* const owner = fOwnerEntity())
    {
        owner->fAddGameTagsRecursive(cTagBeamPiece);
    }
    fOnPause(0);
}

void tLaserLogic::fOnPause(u32 pauseMask)
{
    // The flag passed below means remove: a mask of 0 inserts the logic into the three lists, and
    // any set bit takes it out.
    const bool paused = pauseMask != 0;
    fRunListInsertOrRemove(cRunListActST, paused);
    fRunListInsertOrRemove(cRunListPreRenderST, paused);
    fRunListInsertOrRemove(cRunListCoRenderMT, paused);
}

void tLaserLogic::fPreRenderST(f32)
{
    if (tEntity* const owner = fOwnerEntity())
    {
        owner->fMoveToXForm(fBeamMatrix());
    }
}

void tLaserLogic::fSetBeam(const Math::tVec3f& origin, const Math::tVec3f& aim) noexcept
{
    mOrigin = origin;
    const Math::tVec3f toAim = aim - origin;
    mLength = toAim.fLength();
    // The test avoids dividing by a length of almost zero.
    mDirection = std::fabs(mLength) <= 1.0e-6f ? Math::tVec3f(0.0f, -1.0f, 0.0f) : toAim * (1.0f / mLength);
}

void tLaserLogic::fTakeHit(tEntity* entity, f32 fraction, const Math::tVec3f& normal, s32 enumValue, s32 surfaceType)
{
    // Written as a negated range test so that a NaN fraction is rejected too.
    if (entity == nullptr || !(fraction >= 0.0f && fraction <= 1.0f))
    {
        return;
    }
    mHit.mEntity.fReset(entity);
    mHit.mLogicEntity.fReset(entity->fFirstAncestorWithLogic());
    mHit.mEnumValue = enumValue;
    mHit.mSurfaceType = surfaceType;
    mHit.mFraction = fraction;
    // The fraction covers the extra length as well: with a length of 15, an extra 5 and a fraction
    // of 0.25 the point lies 5 along the beam.
    mHit.mPoint = mOrigin + mDirection * ((mLength + fExtraLength()) * fraction);
    const f32 normalLength = normal.fLength();
    mHit.mNormal = std::fabs(normalLength) <= 1.0e-6f ? mDirection : normal * (1.0f / normalLength);
}

f32 tLaserLogic::fEffectiveLength() const noexcept
{
    const f32 full = mLength + fExtraLength();
    // mEntity is a weak link, so the beam returns to full length by itself once the obstacle is
    // deleted. The initial fraction of -1 is never used, as no entity is held then.
    return mHit.mEntity.fIsNull() ? full : full * mHit.mFraction;
}

f32 tLaserLogic::fBeamWidth() const noexcept
{
    if (mFireRecord.mWeapon == nullptr)
    {
        return 1.0f;
    }
    const f32 width = mFireRecord.mWeapon->fBeamWidth(mFireRecord.mOverrides);
    return width < cMinimumWidth ? cMinimumWidth : width;
}

Math::tMat3f tLaserLogic::fBeamMatrix() const noexcept
{
    const f32 length = fEffectiveLength();
    const f32 width = fBeamWidth();
    Math::tMat3f matrix(Math::tMat3f::cIdentity);
    matrix.fSetOrientation(mDirection, Math::tVec3f(0.0f, 1.0f, 0.0f));
    // The scaling has to follow fSetOrientation, which sets the axes that are multiplied here.
    matrix.fSetXAxis(matrix.fXAxis() * width);
    matrix.fSetYAxis(matrix.fYAxis() * width);
    matrix.fSetZAxis(matrix.fZAxis() * length);
    matrix.fSetTranslation(mOrigin + mDirection * (length * 0.5f));
    return matrix;
}

void tLaserLogic::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind("LaserLogic",
                          tScriptDerivedClass<tLaserLogic, tLogic, tScriptCountedAlloc<tLaserLogic>>(vm.fVm()));
}
} // namespace Gav
