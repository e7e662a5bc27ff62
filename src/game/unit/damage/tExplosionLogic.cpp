/*
 * Grows a blast sphere around its owner and deals with what it newly reaches: units take a hit,
 * breakable pieces fly off and other logics go to the explosion services. The co-render step
 * enlarges the sphere and refreshes the proximity search, the act step works through the entities
 * that search newly found, and the think step deletes the owner once the sphere is full. Shot data
 * and light values have to be set before the spawn, which reads the grow rate and creates the
 * light.
 */
#include "game/unit/damage/tExplosionLogic.hpp"
#include "game/unit/damage/tExplosionServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/breakables/tUberBreakablePiece.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gLightLife("Gameplay_LightEffects_ExplosionLife", 0.63f);
tDevVarFloat gLightHeight("Gameplay_LightEffects_ExplosionHeightOffset", 1.5f, -1000.0f, 1000.0f);
tDevVarBool gEnableLightEffects("Perf_EnableLightEffects", true);
tDevVarFloat gPieceRadiusScalar("Gameplay_Explosions_UberBreakableRadiusScalar", 0.25f, 0.0f, 1.0f);
tDevVarFloat gPieceMinVel("Gameplay_Explosions_UberBreakableMinVel", 5.0f);
tDevVarFloat gPieceMaxVel("Gameplay_Explosions_UberBreakableMaxVel", 60.0f);


// The default renderable set and the shape set, the latter once.
std::vector<u32> fSearchedSets()
{
    std::vector<u32> sets{0};
    const s32 shapes = tShapeEntity::fShapeSpatialSetIndex();
    // Set 0 is in the list already, so an index of 0 would be searched twice, and a negative one
    // would turn into a huge unsigned index.
    if (shapes > 0)
    {
        sets.push_back(static_cast<u32>(shapes));
    }
    return sets;
}
} // namespace

const tLogicClassToken tExplosionLogic::cClassToken{"tExplosionLogic"};

tExplosionLogic::tExplosionLogic()
    : mProximity(new tProximity()), mLightCollapseTime(gLightLife), mLightHeight(gLightHeight)
{
}

tExplosionLogic::~tExplosionLogic() = default;

void tExplosionLogic::fSetUp(const tDamageSource& source, const tStringPtr& weaponId)
{
    mWeaponId = weaponId;
    tShotData shot;
    shot.mSource = source;
    // An unknown weapon id leaves the descriptor null; fSetShotData then keeps the sizes as they
    // are and fActST takes the damage from mHitPoints.
    if (tWeaponDesc* desc = tWeaponDescTable::fInstance().fDesc(weaponId))
    {
        shot.mDesc = tWeaponDescPtr(desc);
    }
    fSetShotData(shot);
}

void tExplosionLogic::fSetShotData(const tShotData& shot)
{
    mShotData = shot;
    // The descriptor's values replace any radius, grow rate or edge fraction set earlier, so
    // changes of those have to come after this call.
    if (const tWeaponDesc* desc = mShotData.mDesc.fGetRawPtr())
    {
        mFullSize = desc->fExplosionRadius();
        mGrowRate = desc->fExplosionGrowRate();
        mEdgeDamageFraction = desc->fExplosionMinFalloff();
    }
}

void tExplosionLogic::fSetLight(f32 size, f32 collapseTime, const Math::tVec4f& color) noexcept
{
    mLightSize = size;
    mLightExpandTime = 0.0f;
    mLightCollapseTime = collapseTime;
    mLightColor = color;
}

void tExplosionLogic::fOnSpawn()
{
    fOnPause(0);
    tLogic::fOnSpawn();
    // As if it had grown for 0.01 to 0.03 seconds; drawn on the main thread, in spawn order.
    mSize = mGrowRate * (0.01f + 0.02f * tUnitLogic::fRandom().fFloatZeroToOne());
    // At a grow rate of 20 the first radius lies between 0.2 and 0.6. The sphere's centre is zero
    // because the owner is handed to the proximity with each update.
    mProximity->fClearShapes();
    mProximity->fAddSphere(Math::tSpheref(Math::tVec3f(0.0f, 0.0f, 0.0f), mSize));
    mProximity->mFilterByLogicEnts = true;
    mProximity->mTrackNewEnts = true;
    mProximity->mSpatialSetIndices = fSearchedSets();
    if (mLightSize > 0.0f)
    {
        if (const tEntity* owner = fOwnerEntity())
        {
            fCreateLight(owner->fGetMatrix());
        }
    }
}

void tExplosionLogic::fOnDelete()
{
    mShotData = tShotData();
    mProximity->fClear();
    tLogic::fOnDelete();
}

void tExplosionLogic::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cRunLists, 3, pauseMask != 0);
}

bool tExplosionLogic::fFinished() const
{
    // A small blast can spawn at its full size already; the stamp keeps it alive until the
    // proximity has searched at least once, or it would end without hitting anything.
    return mProximity->fLastRefreshStamp() != 0 && mSize >= mFullSize;
}

void tExplosionLogic::fCoRenderMT(f32 frameTime)
{
    // mSize may run past mFullSize; only the sphere is capped. From 4.5 at a rate of 60, a step of
    // 0.02 gives 5.7, and a full size of 5 keeps the sphere at 5.
    mSize += mGrowRate * frameTime;
    mProximity->fClearShapes();
    mProximity->fAddSphere(Math::tSpheref(Math::tVec3f(0.0f, 0.0f, 0.0f), std::min(mSize, mFullSize)));
    mProximity->fUpdate(frameTime, fOwnerEntity(), nullptr);
}

bool tExplosionLogic::fWasHit(const tLogic* unit) const
{
    // A deleted unit's entry reads as null and never equals a live unit, so a new unit at the same
    // address is not taken for the old one.
    for (const tEntityWeakPtr& hit : mHitUnits)
    {
        if (hit.fGet() == unit)
        {
            return true;
        }
    }
    return false;
}

u32 tExplosionLogic::fHitUnitCount() const
{
    u32 count = 0;
    for (const tEntityWeakPtr& hit : mHitUnits)
    {
        count += hit.fIsNull() ? 0 : 1;
    }
    return count;
}

void tExplosionLogic::fActST(f32)
{
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    const Math::tVec3f centre = owner->fGetPosition();
    // One record serves every unit of this step. It carries the full radius, not the present one,
    // so the falloff does not depend on how far the blast has grown.
    tHitRecordPtr hit(new tHitRecord());
    hit->mDamageType = DAMAGE_TYPE_EXPLOSION;
    hit->mPosition = centre;
    hit->mRadius = mFullSize;
    hit->mMinFalloff = mEdgeDamageFraction;
    hit->mMultiplier = mDamageScale;
    mShotData.fApplyTo(*hit);
    if (!mShotData.mDesc)
    {
        hit->mAmount = mHitPoints;
    }
    const Math::tSpheref pieceSphere(centre, std::min(mSize, mFullSize) * gPieceRadiusScalar.mValue);

    // In the order of the entities' logic ids, which follow spawn order: the set itself is
    // ordered by address, which differs from run to run.
    tGrowableArray<tEntity*> found;
    for (const auto& entry : mProximity->fNewEntities().fMap())
    {
        if (tEntity* entity = entry.second.fGetEntity())
        {
            found.fPushBack(entity);
        }
    }
    // The order matters for results too: it decides which of a parent and its children is hit
    // first, and which piece gets which random speed.
    std::sort(found.begin(), found.end(),
              [](const tEntity* a, const tEntity* b) { return a->fLogicId() < b->fLogicId(); });

    for (tEntity* entity : found)
    {
        if (tUnitLogic* unit = tUnitLogic::fFromEntity(entity))
        {
            if (!unit->fAcceptsShot(mShotData.mSource) || !unit->fIsTargetable() || fWasHit(unit))
            {
                continue;
            }
            mHitUnits.fPushBack(tEntityWeakPtr(unit));
            // Say a parent T has children A and B, found in the order A, B, T. A's hit notes T as
            // well; B then finds T already hit and is cut off from it while taking its own hit; T
            // itself is skipped when its turn comes. Had T come first, both children would be cut
            // off.
            tUnitLogic* parent = unit->fHitPointParent();
            const bool parentHit = parent != nullptr && fWasHit(parent);
            if (parent != nullptr && !parentHit)
            {
                mHitUnits.fPushBack(tEntityWeakPtr(parent));
            }
            // A parent already hit by this blast takes nothing more through its child.
            if (parentHit)
            {
                unit->fSetHitPointParent(nullptr);
            }
            unit->fReceiveHit(*hit);
            // Puts the link back at once, since it was cut only for this hit.
            if (parentHit)
            {
                unit->fSetHitPointParent(parent);
            }
            continue;
        }
        if (tUberBreakablePiece* piece = fLogicCast<tUberBreakablePiece>(entity))
        {
            if (piece->fIntersectsSphere(pieceSphere))
            {
                Math::tVec3f direction = piece->fGetPosition() - centre;
                const f32 length = direction.fLength();
                direction = length <= 1e-6f ? Math::tVec3f(0.0f, 0.0f, 0.0f) : direction / length;
                // Pieces below the centre fly up as well: (0.6, -0.8, 0) at speed 10 becomes (6,
                // 8, 0).
                direction.y = std::fabs(direction.y);
                const f32 speed = tUnitLogic::fRandom().fFloat(gPieceMinVel.mValue, gPieceMaxVel.mValue);
                piece->fBreak(direction * speed);
            }
            continue;
        }
        if (tLogic* logic = entity->fLogic())
        {
            tExplosionServices::fGet().fDetonateMine(*logic);
        }
    }
}

void tExplosionLogic::fThinkST(f32)
{
    mProximity->fPrune();
    if (fFinished())
    {
        if (tEntity* owner = fOwnerEntity())
        {
            owner->fDelete();
        }
    }
}

void tExplosionLogic::fCreateLight(const Math::tMat3f& transform)
{
    if (!gEnableLightEffects || mLightCreated != 0)
    {
        return;
    }
    mLightCreated = 1;
    if (tLightEffectLogic* light = mLightEffect.fLogic())
    {
        light->fSetParams(mLightSize, mLightExpandTime, mLightCollapseTime);
        light->fSetColor(mLightColor);
        light->fRestart();
        if (tEntity* entity = mLightEffect.fEntity())
        {
            entity->fMoveToXForm(transform);
            entity->fTranslate(Math::tVec3f(0.0f, mLightHeight, 0.0f));
        }
        return;
    }
    // Below the level's root; outside a level below the scene graph's root.
    tLevelLogic* level = tLevelLogic::fCurrent();
    // The light hangs below the level and not below the explosion, whose owner is deleted as soon
    // as the sphere is full, so it can fade on its own.
    tEntity* root = level != nullptr && level->fOwnerEntity() != nullptr ? level->fOwnerEntity() : fRootEntity();
    if (root == nullptr)
    {
        return;
    }
    Math::tMat3f raised = transform;
    // The offset is along the world's y axis whatever the turn of the blast: with 1.5, a blast at
    // (3, 0, 4) is lit from (3, 1.5, 4).
    raised.fSetTranslation(transform.fTranslation() + Math::tVec3f(0.0f, mLightHeight, 0.0f));
    tLightEffectHandle spawned;
    tLightEffectLogic::fSpawn(spawned, raised, *root, mLightColor, mLightSize, mLightExpandTime,
                              mLightCollapseTime, false);
}
} // namespace Gav

namespace Gav
{
// The script properties: plain reads and writes of the members.
struct tExplosionScript
{
    template <f32 tExplosionLogic::*Member>
    static f32 fGet(tExplosionLogic& explosion)
    {
        return explosion.*Member;
    }
    template <f32 tExplosionLogic::*Member>
    static void fSet(tExplosionLogic& explosion, f32 value)
    {
        explosion.*Member = value;
    }
    static tStringPtr fCountry(tExplosionLogic& explosion) { return explosion.mCountry; }
    static void fSetCountry(tExplosionLogic& explosion, const tStringPtr& country) { explosion.mCountry = country; }
    static Math::tVec4f fLightColor(tExplosionLogic& explosion) { return explosion.mLightColor; }
    static void fSetLightColor(tExplosionLogic& explosion, const Math::tVec4f& color) { explosion.mLightColor = color; }
};

void tExplosionLogic::fExportScriptInterface(tScriptVm& vm)
{
    using S = tExplosionScript;
    // When a write takes effect differs: FullSize and GrowRate are read at every step, HitPoints
    // only for a shot without a descriptor, and the light values only when the light is made, so
    // changing them later does nothing.
    vm.fRootTable().fBind(
        "ExplosionLogic",
        tScriptDerivedClass<tExplosionLogic, tLogic, tScriptCountedAlloc<tExplosionLogic>>(vm.fVm())
            .fProp("FullSize", &S::fGet<&tExplosionLogic::mFullSize>, &S::fSet<&tExplosionLogic::mFullSize>)
            .fProp("GrowRate", &S::fGet<&tExplosionLogic::mGrowRate>, &S::fSet<&tExplosionLogic::mGrowRate>)
            .fProp("HitPoints", &S::fGet<&tExplosionLogic::mHitPoints>, &S::fSet<&tExplosionLogic::mHitPoints>)
            .fProp("LightSize", &S::fGet<&tExplosionLogic::mLightSize>, &S::fSet<&tExplosionLogic::mLightSize>)
            .fProp("LightExpandTime", &S::fGet<&tExplosionLogic::mLightExpandTime>,
                   &S::fSet<&tExplosionLogic::mLightExpandTime>)
            .fProp("LightCollapseTime", &S::fGet<&tExplosionLogic::mLightCollapseTime>,
                   &S::fSet<&tExplosionLogic::mLightCollapseTime>)
            .fProp("LightHeight", &S::fGet<&tExplosionLogic::mLightHeight>, &S::fSet<&tExplosionLogic::mLightHeight>)
            .fProp("Country", &S::fCountry, &S::fSetCountry)
            .fProp("LightColor", &S::fLightColor, &S::fSetLightColor));
}
} // namespace Gav
