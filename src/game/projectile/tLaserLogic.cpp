/*
 * Runs a continuous beam from its origin along mDirection, shortened by whatever the last ray hit.
 * fCoRenderMT casts the ray and then searches the shortened beam box, fActST damages what that
 * search collected, and fPreRenderST fits the entity, the visual and the impact effect to the same
 * beam. The steps share mHit: its fraction sets the effective length, from which the box and the
 * end point follow. The fire record supplies the descriptor for damage, width and effects, and
 * without one the beam still has a shape but does no damage.
 */
#include "game/projectile/tLaserLogic.hpp"

#include "game/projectile/tProjectileLogic.hpp"
#include "game/projectile/tProjectileServices.hpp"
#include "game/projectile/tRayCastQuery.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tObb.hpp"
#include "engine/scene/breakables/tUberBreakableLogic.hpp"
#include "engine/scene/breakables/tUberBreakablePiece.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// Added to mLength both for the ray and for the effective length. The two must use the same sum,
// because the hit fraction is measured against it.
tDevVarFloat gLaserExtraLength("Gameplay_LaserLogic_ExtraLength", 5.0f, 0.01f, 100000.0f, 1);
tDevVarFloat gLaserUberBreakSpeed("Gameplay_LaserLogic_UberBreakSpeed", 5.0f, 0.01f, 100.0f, 1);
tDevVarBool gLaserRenderProximity("Gameplay_LaserLogic_RenderProximity", false);
} // namespace

const tLogicClassToken tLaserLogic::cClassToken{"tLaserLogic"};

// Sets up the box query once; later updates only move and stretch it with the beam matrix. The
// half extents of 0.5 give sides of length 1, so the matrix's axis lengths are the beam's width
// and length directly.
tLaserLogic::tLaserLogic() : mBeamQuery(new tProximity())
{
    // The unit box in the laser entity's space, which the pre-render step stretches over the beam.
    mBeamQuery->fAddObb(Math::tObbf(Math::tVec3f(0.0f), Math::tVec3f(1.0f, 0.0f, 0.0f),
                                    Math::tVec3f(0.0f, 1.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 1.0f),
                                    Math::tVec3f(0.5f)));
    mBeamQuery->fFilter().fAddTag(cQueryTags);
    mBeamQuery->mFilterByLogicEnts = true;
    // A negative index would become a huge number when cast to unsigned, so set 0 is used in that
    // case. fFindObstacle reads the same entry back for its ray.
    const s32 shapes = tShapeEntity::fShapeSpatialSetIndex();
    mBeamQuery->mSpatialSetIndices.assign(1, shapes >= 0 ? static_cast<u32>(shapes) : 0u);
}

// Defined here, where tProximity is a complete type; the header only declares it, and releasing
// mBeamQuery needs the full type.
tLaserLogic::~tLaserLogic() = default;

f32 tLaserLogic::fExtraLength() noexcept
{
    return gLaserExtraLength.fValue();
}

void tLaserLogic::fOnSpawn()
{
    if (tEntity* const owner = fOwnerEntity())
    {
        // Tagged before the run lists are joined, so the beam's own pieces are marked by the time
        // the first ray is cast.
        owner->fAddGameTagsRecursive(cTagBeamPiece);
    }
    fOnPause(0);
}

void tLaserLogic::fOnDelete()
{
    // Also drops the descriptor, so an act step after this point would return at its first check.
    mFireRecord = tFireRecord();
    if (tEntity* const effect = mImpactEffect.fGetEntity())
    {
        effect->fDelete();
    }
    mImpactEffect.fDetach();
    if (tEntity* const visual = mBeamVisual.fGetEntity())
    {
        visual->fDelete();
    }
    mBeamVisual.fDetach();
    tDerivedLogic::fOnDelete();
}

void tLaserLogic::fOnPause(u32 pauseMask)
{
    // The flag passed on below means removal: true takes the logic out of a list, false puts it
    // in. fOnSpawn uses the same path with a mask of 0.
    const bool paused = pauseMask != 0;
    fRunListInsertOrRemove(cRunListActST, paused);
    fRunListInsertOrRemove(cRunListPreRenderST, paused);
    fRunListInsertOrRemove(cRunListCoRenderMT, paused);
}

void tLaserLogic::fActST(f32)
{
    const tWeaponDesc* const weapon = mFireRecord.mDesc.fGetRawPtr();
    if (weapon == nullptr)
    {
        return;
    }
    // The touched entities are gathered as weak pointers before any is damaged, because a hit or a
    // break may delete entities or change what the query holds. One that is gone by its turn
    // yields null and is skipped.
    std::vector<tEntityWeakPtr> touched;
    touched.reserve(mBeamQuery->fEntityCount());
    mBeamQuery->fTestEachEntity(
        [&](tEntity* entity)
        {
            touched.emplace_back(entity);
            return true;
        });
    for (const tEntityWeakPtr& weak : touched)
    {
        if (tEntity* const entity = weak.fGetEntity())
        {
            fDamage(*entity);
        }
    }
    // Ageing and pruning follow the damage pass, so this step still acts on all that the last
    // search found.
    mBeamQuery->fExpireSightings(weapon->fMaxRange(mFireRecord.fOverrides()), 1.0e10f);
    mBeamQuery->fPrune();

    // The beam's own renderables stay untinted; the visual and the effect keep theirs.
    tEntity* const owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    const tEntity* const visual = mBeamVisual.fGetEntity();
    const tEntity* const effect = mImpactEffect.fGetEntity();
    const Math::tVec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    // A lambda cannot call itself by name, so it receives itself as self to walk down the
    // children.
    const auto fTint = [&](auto& self, tEntity& entity) -> void
    {
        for (u32 i = 0; i < entity.fChildCount(); ++i)
        {
            tEntity* const child = entity.fChild(i);
            if (child == visual || child == effect)
            {
                // Skips the recursion as well, so everything below the visual and the effect keeps
                // its tint too.
                continue;
            }
            if (Gfx::tRenderableEntity* const renderable = fLogicCast<Gfx::tRenderableEntity>(child))
            {
                renderable->mTint = white;
            }
            self(self, *child);
        }
    };
    fTint(fTint, *owner);
}

// Expects a fire record with a descriptor, which fActST has checked before calling. An entity that
// resolves to a unit is handled as a unit only, and the breakable branch is for the rest.
void tLaserLogic::fDamage(tEntity& entity)
{
    const tWeaponDesc* const weapon = mFireRecord.mDesc.fGetRawPtr();
    if (tUnitLogic* const unit = tUnitLogic::fFromEntity(&entity))
    {
        // A damage scale within 0.00001 of zero counts as none, so such a beam sends the unit no
        // hit record at all.
        if (!unit->fIsTargetable() || !unit->fAcceptsShot(mFireRecord.mSource) ||
            std::fabs(weapon->fDamageScale()) <= 1.0e-5f)
        {
            return;
        }
        tHitRecordPtr hit(new tHitRecord());
        mFireRecord.fApplyTo(*hit);
        if (const tEntity* const owner = fOwnerEntity())
        {
            // The owner sits at the middle of the beam box, so this is the beam's centre as last
            // placed and not the point of impact.
            hit->mPosition = owner->fGetPosition();
        }
        unit->fReceiveHit(*hit);
        return;
    }
    tUberBreakablePiece* const piece = fLogicCast<tUberBreakablePiece>(&entity);
    if (piece == nullptr)
    {
        return;
    }
    tEntity* breakable = piece->fParent();
    // Climbs from the piece's parent to the nearest ancestor with breakable logic. The tag that
    // forbids impulses is looked up on that ancestor, not on the piece.
    while (breakable != nullptr && fLogicCast<tUberBreakableLogic>(breakable->fLogic()) == nullptr)
    {
        breakable = breakable->fParent();
    }
    if (breakable == nullptr || breakable->fHasAnyGameTag(tProjectileLogic::cTagNoPieceImpulse))
    {
        return;
    }
    // The push goes along the beam, not away from the surface; at the default speed of 5 a beam
    // along z gives (0, 0, 5).
    piece->fBreak(mDirection * gLaserUberBreakSpeed.fValue());
}

void tLaserLogic::fPreRenderST(f32)
{
    tEntity* const owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // A beam not yet searched along (its first frame) looks for its obstacle here first, so that
    // it is never drawn through a wall for a frame.
    if (!mObstacleSought && owner->fSceneGraph() != nullptr)
    {
        // mObstacleSought is set only by fCoRenderMT, so this search repeats each pre-render until
        // the first co-render step has run.
        fFindObstacle();
    }
    // Moved only after the search, because the matrix depends on the effective length. The visual
    // and the effect are placed last, from the same hit.
    owner->fMoveToXForm(fBeamMatrix());
    // A second, unscaled rotation for the visual: the beam matrix carries width and length in its
    // axes and would stretch the model.
    Math::tMat3f orientation(Math::tMat3f::cIdentity);
    orientation.fSetOrientation(mDirection, Math::tVec3f(0.0f, 1.0f, 0.0f));
    if (gLaserRenderProximity.mValue && owner->fSceneGraph() != nullptr)
    {
        mBeamQuery->fDebugRenderShapes(*owner->fSceneGraph(), owner->fGetMatrix());
    }
    fPlaceBeamVisual(orientation);
    fPlaceImpactEffect();
}

void tLaserLogic::fPlaceBeamVisual(const Math::tMat3f& orientation)
{
    // The visual is spawned when first needed. As it is held weakly, one deleted elsewhere reads
    // as null here and is spawned anew, and a failed spawn is tried again at the next pre-render.
    tEntity* visual = mBeamVisual.fGetEntity();
    if (visual == nullptr)
    {
        const tWeaponDesc* const weapon = mFireRecord.mDesc.fGetRawPtr();
        const tFilePathPtr path =
            weapon != nullptr ? weapon->fBeamFile(mFireRecord.fOverrides()) : tFilePathPtr();
        tEntity* const owner = fOwnerEntity();
        if (path.fEmpty() || owner == nullptr || (visual = owner->fSpawnChild(path)) == nullptr)
        {
            return;
        }
        visual->fAddGameTagsRecursive(cTagBeamPiece);
        mBeamVisual.fReset(visual);
    }
    Math::tMat3f at = orientation;
    // Placed at the beam's start, unlike the box, which is centred on the middle.
    at.fSetTranslation(mOrigin);
    visual->fMoveToXForm(at);
}

void tLaserLogic::fPlaceImpactEffect()
{
    tEntity* effect = mImpactEffect.fGetEntity();
    // The obstacle is held weakly, so this is true when nothing has been hit yet and also once the
    // obstacle was deleted. Either way the effect goes, and the beam returns to its full length.
    if (mHit.mEntity.fIsNull())
    {
        if (effect != nullptr)
        {
            effect->fDelete();
        }
        mImpactEffect.fDetach();
        return;
    }
    Math::tMat3f at(Math::tMat3f::cIdentity);
    at.fSetTranslation(fEndPoint());
    if (effect != nullptr)
    {
        // An existing effect follows the beam each frame, turned to the surface normal. A new one
        // is spawned with an unrotated matrix, gets the normal and direction as arguments, and is
        // turned here from the next pre-render on.
        at.fSetOrientation(mHit.mNormal, mDirection);
        at.fSetTranslation(fEndPoint());
        effect->fMoveToXForm(at);
        return;
    }
    const tWeaponDesc* const weapon = mFireRecord.mDesc.fGetRawPtr();
    const tStringPtr name = weapon != nullptr ? weapon->fEffectName(mFireRecord.fOverrides()) : tStringPtr();
    if (name.fEmpty())
    {
        return;
    }
    effect = tProjectileServices::fGet().fSpawnHeldWeaponEffect(name, at, mHit.mSurfaceType, mHit.mNormal,
                                                                mDirection, mFireRecord);
    if (effect != nullptr)
    {
        effect->fAddGameTagsRecursive(cTagBeamPiece);
        mImpactEffect.fReset(effect);
    }
}

void tLaserLogic::fCoRenderMT(f32 step)
{
    tEntity* const owner = fOwnerEntity();
    if (owner == nullptr || owner->fSceneGraph() == nullptr)
    {
        return;
    }
    // Comes before the matrix is built below, since the hit found here decides how long the
    // searched box is.
    fFindObstacle();
    mObstacleSought = true;
    // The search covers the beam as the obstacle just found ends it: the box the pre-render step
    // placed is a frame old, and on the first frame of fire it would reach through a wall.
    const Math::tMat3f beam = fBeamMatrix();
    mBeamQuery->fUpdate(step, owner, &beam);
}

// Needs an owner in a scene graph, since both are used unchecked; the two callers test for this
// first. When the ray meets nothing, the previous hit is kept, not cleared.
void tLaserLogic::fFindObstacle()
{
    const tEntity* const owner = fOwnerEntity();
    Math::tRayf segment;
    segment.mOrigin = mOrigin;
    // The ray runs the full length, not the shortened one, so a farther obstacle can replace a
    // nearer one that moved away. With a length of 20 and the default 5 extra it reaches 25.
    segment.mExtent = mDirection * (mLength + fExtraLength());
    const s32 team = mFireRecord.fTeam();
    // Teams 0 to 2 are passed as they are, and anything else becomes 3: a team of -1 would
    // otherwise turn into a huge unsigned number.
    tRayCastQuery query(team >= 0 && team < 3 ? static_cast<u32>(team) : 3u, false);
    // What the beam box searches (the units' hit shapes) is hurt along the beam, not in its way.
    if (!mBeamQuery->mSpatialSetIndices.empty())
    {
        query.fSetQuerySpecialSet(static_cast<s32>(mBeamQuery->mSpatialSetIndices[0]));
    }
    query.fCast(*owner->fSceneGraph(), segment, -1);
    tEntity* const hit = query.fClosestEntity();
    if (hit == nullptr)
    {
        return;
    }
    fTakeHit(hit, query.fClosestT(), query.fClosestNormal(), hit->fQueryEnumValue(cEnumHitValue, -1),
             hit->fQueryEnumValue(cEnumSurfaceType, -1));
}

void tLaserLogic::fTakeHit(tEntity* entity, f32 fraction, const Math::tVec3f& normal, s32 enumValue,
                           s32 surfaceType)
{
    // The range test is negated on purpose of its effect on NaN: each comparison with NaN is
    // false, so such a fraction is rejected along with -0.1 or 1.1.
    if (entity == nullptr || !(fraction >= 0.0f && fraction <= 1.0f))
    {
        return;
    }
    mHit.mEntity.fReset(entity);
    mHit.mLogicEntity.fReset(entity->fFirstAncestorWithLogic());
    mHit.mEnumValue = enumValue;
    mHit.mSurfaceType = surfaceType;
    mHit.mFraction = fraction;
    // With a length of 20, 5 extra and a fraction of 0.4, the point lies 10 along the beam. It
    // stays as computed here, while fEndPoint follows later changes of origin, direction and
    // length.
    mHit.mPoint = mOrigin + mDirection * ((mLength + fExtraLength()) * fraction);
    const f32 normalLength = normal.fLength();
    // A normal shorter than 0.000001 cannot be normalised without dividing by about zero, so the
    // beam's direction stands in for it.
    mHit.mNormal = std::fabs(normalLength) <= 1.0e-6f ? mDirection : normal * (1.0f / normalLength);
}

f32 tLaserLogic::fEffectiveLength() const noexcept
{
    const f32 full = mLength + fExtraLength();
    // The fraction applies to the current full length: with 0.4 held, 25 gives 10, and if the aim
    // point moves out to make it 50, the beam becomes 20 until the next ray.
    return mHit.mEntity.fIsNull() ? full : full * mHit.mFraction;
}

f32 tLaserLogic::fBeamWidth() const noexcept
{
    const tWeaponDesc* const weapon = mFireRecord.mDesc.fGetRawPtr();
    if (weapon == nullptr)
    {
        return 1.0f;
    }
    const f32 width = weapon->fBeamWidth(mFireRecord.fOverrides());
    // The floor keeps the box's side axes from shrinking to zero, which would leave a flat matrix
    // that cannot be inverted.
    return width < cMinimumWidth ? cMinimumWidth : width;
}

Math::tMat3f tLaserLogic::fBeamMatrix() const noexcept
{
    const f32 length = fEffectiveLength();
    const f32 width = fBeamWidth();
    Math::tMat3f matrix(Math::tMat3f::cIdentity);
    matrix.fSetOrientation(mDirection, Math::tVec3f(0.0f, 1.0f, 0.0f));
    matrix.fSetXAxis(matrix.fXAxis() * width);
    matrix.fSetYAxis(matrix.fYAxis() * width);
    matrix.fSetZAxis(matrix.fZAxis() * length);
    // The unit box reaches half its length to either side, so the centre lies half the length
    // along the beam: for a length of 10 it sits at 5 and the box spans 0 to 10.
    matrix.fSetTranslation(mOrigin + mDirection * (length * 0.5f));
    return matrix;
}

void tLaserLogic::fExportScriptInterface(tScriptVm& vm)
{
    // Scripts see the class as derived from tLogic, although in C++ it derives through tBeamLogic.
    vm.fRootTable().fBind(
        "LaserLogic", tScriptDerivedClass<tLaserLogic, tLogic, tScriptCountedAlloc<tLaserLogic>>(vm.fVm()));
}
} // namespace Gav
