/*
 * Moves a power-up that falls until it hits something solid and then spins and bobs above that
 * spot. fCoRenderMT advances mPosition during the fall and looks for the landing, fMoveST writes
 * the resulting transform to the entity, and fActST deletes the entity once mOutOfLevel is set.
 * mFalling decides which motion applies. The landing ray starts at the entity's own position, so
 * it relies on fMoveST having carried the previous position over.
 */
#include "game/world/tPowerUpLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/world/UnitMenuSetup.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>
#include <numbers>

namespace Gav
{
const Ekr::tLogicClassToken tPowerUpLogic::cClassToken{"tPowerUpLogic"};

namespace
{
// The nearest hit of a ray among the solid objects: trigger volumes and the power-up itself
// are passed through.
class tLandingQuery
{
public:
    explicit tLandingQuery(const Ekr::tEntity* self) noexcept : mSelf(self) {}

    void fVisit(const Ekr::Math::tRayf& segment, Ekr::tSpatialObject& object)
    {
        Ekr::tSpatialEntity* entity = object.mOwner;
        // The box test comes last and spares the exact ray cast for objects whose bounds the ray
        // misses. Children of the power-up are skipped too, or it could land on its own parts.
        if (entity == nullptr || entity->fIgnoresRays() || entity == mSelf ||
            (mSelf != nullptr && entity->fHasAncestor(mSelf)) || !object.mWorldBox.fTestRay(segment))
        {
            return;
        }
        Ekr::tRayCastHit hit;
        entity->fRayCast(segment, hit);
        // Only fractions from 0 to 1 lie on the segment. The best fraction starts far above 1, so
        // the first valid hit is taken and later ones must be strictly nearer.
        if (hit.mFraction >= 0.0f && hit.mFraction <= 1.0f && hit.mFraction < mBestFraction)
        {
            mBestFraction = hit.mFraction;
            mBestEntity = entity;
        }
    }

    const Ekr::tEntity* mSelf;
    Ekr::f32 mBestFraction = 1e10f;
    Ekr::tSpatialEntity* mBestEntity = nullptr;
};
} // namespace

void tPowerUpLogic::fOnSpawn()
{
    fOnPause(0);
    tUnitLogic::fOnSpawn();
    if (const Ekr::tEntity* owner = fOwnerEntity())
    {
        // From here on mPosition is the reference: fMoveST rebuilds the entity's transform from
        // it, so moving the entity from elsewhere is overwritten at the next move step.
        mPosition = owner->fGetPosition();
    }
}

void tPowerUpLogic::fOnPause(Ekr::u32 pauseMask)
{
    // The three lists get the same flag, so falling, moving and deletion stop and resume together.
    fRunListInsertOrRemove(Ekr::cRunListActST, pauseMask != 0);
    fRunListInsertOrRemove(Ekr::cRunListMoveST, pauseMask != 0);
    fRunListInsertOrRemove(Ekr::cRunListCoRenderMT, pauseMask != 0);
    tUnitLogic::fOnPause(pauseMask);
}

void tPowerUpLogic::fActST(Ekr::f32 dt)
{
    tUnitLogic::fActST(dt);
    if (mOutOfLevel != 0)
    {
        if (Ekr::tEntity* owner = fOwnerEntity())
        {
            owner->fDelete();
        }
    }
}

void tPowerUpLogic::fMoveST(Ekr::f32 dt)
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    mSpinTime += dt;
    // Half a turn per second: at 0.5 s the angle is a quarter turn and forward has gone from +z to
    // +x.
    const Ekr::f32 angle = mSpinTime * std::numbers::pi_v<Ekr::f32>;
    const Ekr::Math::tVec3f forward(std::sin(angle), 0.0f, std::cos(angle));
    Ekr::Math::tMat3f matrix = Ekr::Math::tMat3f::cIdentity;
    matrix.fSetOrientation(forward, Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
    Ekr::f32 height = mPosition.y;
    if (mFalling == 0)
    {
        // The sine term runs from 0 to 1, so with the ground at 2 the height swings between 2 and
        // 3, one cycle taking about 1.57 s. mBobTime advances only while the power-up is not
        // falling.
        height = mGroundHeight + 0.5f * (std::sin(4.0f * mBobTime) + 1.0f);
        mBobTime += dt;
    }
    matrix.fSetTranslation(Ekr::Math::tVec3f(mPosition.x, height, mPosition.z));
    owner->fMoveToXForm(matrix);
}

void tPowerUpLogic::fCoRenderMT(Ekr::f32 dt)
{
    if (mFalling == 0)
    {
        return;
    }
    fFall(dt);
    if (fInsideLevel())
    {
        fLand();
    }
    else
    {
        // Only the flag is set here; fActST does the deleting. No landing is looked for on a step
        // that ends outside the level.
        mOutOfLevel = 1;
    }
}

void tPowerUpLogic::fFall(Ekr::f32 dt)
{
    // The velocity changes first, so the position step already uses the new speed.
    mVelocity.y += cGravity * dt;
    mPosition += mVelocity * dt;
}

bool tPowerUpLogic::fInsideLevel() const
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return true;
    }
    const Ekr::Math::tVec3f& lo = level->fBoundsMin();
    const Ekr::Math::tVec3f& hi = level->fBoundsMax();
    // Height is not checked, and a position exactly on the edge counts as inside.
    return mPosition.x >= lo.x && mPosition.x <= hi.x && mPosition.z >= lo.z && mPosition.z <= hi.z;
}

void tPowerUpLogic::fLand()
{
    const Ekr::tEntity* owner = fOwnerEntity();
    const Ekr::tSceneGraph* sceneGraph = owner != nullptr ? owner->fSceneGraph() : nullptr;
    if (sceneGraph == nullptr)
    {
        return;
    }
    // The ray covers the stretch from where the entity was last placed to the new position, so a
    // fast fall cannot skip a thin floor between the two.
    const Ekr::Math::tRayf ray(owner->fGetPosition(), mPosition);
    tLandingQuery query(owner);
    // The collision sets; without a choice of them, the set of the shapes.
    bool searched = false;
    // Both searches share one query, so the nearest hit across the two sets wins. A negative index
    // means that no set is chosen.
    for (Ekr::u32 which = 0; which < 2; ++which)
    {
        const Ekr::s32 set = Ekr::tEntityQueryFilter::fRaySet(which);
        if (set >= 0)
        {
            Ekr::fRaySearchSet(*sceneGraph, ray, query, static_cast<Ekr::u32>(set));
            searched = true;
        }
    }
    if (!searched && Ekr::tShapeEntity::fShapeSpatialSetIndex() >= 0)
    {
        Ekr::fRaySearchSet(*sceneGraph, ray, query,
                           static_cast<Ekr::u32>(Ekr::tShapeEntity::fShapeSpatialSetIndex()));
    }
    if (query.mBestEntity == nullptr)
    {
        return;
    }
    // Clearing mFalling ends the fall steps and switches fMoveST to bobbing. The hit point is the
    // origin plus a share of the extent: from height 5 with an extent of -2, a fraction of 0.25
    // lands at 4.5.
    mFalling = 0;
    mPosition = ray.mOrigin + ray.mExtent * query.mBestFraction;
    mGroundHeight = mPosition.y;
}

Gui::tRadialMenuPtr tPowerUpLogic::fMakeIndicator(tPlayer& player)
{
    const Gui::tRadialMenuPtr menu(new Gui::tRadialMenu(tUnitServices::fGet().fPowerUpMenuScript(),
                                                        player.fUserPtr(), &player.fGameController()));
    fUnitMenuDefaultSetup(*menu, *this, player);
    return menu;
}

Ekr::tScriptObject tPowerUpLogic::fMakeOwnScriptInstance(HSQUIRRELVM vm)
{
    // Until the script class has been made, the script sees the power-up as a plain unit instance.
    return Ekr::fScriptClassData<tPowerUpLogic>().fIsMade()
               ? Ekr::fMakeScriptInstance<tPowerUpLogic>(vm, this)
               : tUnitLogic::fMakeOwnScriptInstance(vm);
}

Ekr::tLocalizedString tPowerUpLogic::fLocName() const
{
    return Ekr::tLocMgr::fInstance().fLocString(Ekr::tStringPtr("PowerUp1"));
}

// The argument is ignored and the call reports success each time.
bool tPowerUpLogic::fTryToUse(Ekr::s32)
{
    fSetAlternateDebrisMesh(Ekr::tFilePathPtr("Art/_Placeholder/Gameplay/australian_debris.ekrml"));
    fExplodeIntoParts();
    return true;
}

void tPowerUpLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    // Any hit with a nonzero damage type deletes the power-up, whatever the computed result. The
    // unit's own damage handling still runs afterwards, and for type 0 it is all that happens.
    if (hit.mDamageType != 0)
    {
        if (Ekr::tEntity* owner = fOwnerEntity())
        {
            owner->fDelete();
        }
    }
    tUnitLogic::fApplyDamage(hit, result);
}

void tPowerUpLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "PowerUpLogic",
        Ekr::tScriptDerivedClass<tPowerUpLogic, tUnitLogic, Ekr::tScriptCountedAlloc<tPowerUpLogic>>(vm.fVm())
            .fFunc("TryToUse", &tPowerUpLogic::fTryToUse));
}
} // namespace Gav
