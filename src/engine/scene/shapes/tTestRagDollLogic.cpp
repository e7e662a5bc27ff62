/*
 * Builds a rag doll when the logic spawns and from then on moves the owning entity with it. fSetup
 * must come before fOnSpawn, because it creates the mRagDoll that the spawn fills, adds to mWorld
 * and pins. Bones reach the doll through a tRagDollBuilder, along one of two paths chosen by
 * mUseSkeleton. While the run lists are joined, fAnimateMT and fMoveST pass the step on to the
 * animation, and fMoveST then carries the doll's root to the owner.
 */
#include "engine/scene/shapes/tTestRagDollLogic.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/joints/tPinConstraint.hpp"
#include "engine/physics/joints/tRagDollBuilder.hpp"
#include "engine/physics/joints/tRagDollSkeleton.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/scene/shapes/tBodyLogic.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr
{
namespace
{
bool fHasName(const tEntity& entity)
{
    return !entity.fGetNameStr().fNull() && entity.fGetNameStr().fCStr()[0] != '\0';
}

// fOnPause passes the length of this list as a literal 2, so an added entry needs that count
// changed too.
constexpr u32 cRagDollLists[] = {cRunListAnimateMT, cRunListMoveST};

// The bone bodies of a doll get this friction.
constexpr f32 cBoneFriction = 0.4f;
} // namespace

const tLogicClassToken tTestRagDollLogic::cClassToken{"tTestRagDollLogic"};

tTestRagDollLogic::tTestRagDollLogic() = default;

tTestRagDollLogic::~tTestRagDollLogic() = default;

tLogic* tTestRagDollLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tTestRagDollLogic::fSetup(tPhysicsSpace* world, s32 useSkeleton)
{
    mSelf = this;
    mWorld = world;
    mUseSkeleton = useSkeleton;
    mRagDoll = new tRagDoll();
}

void tTestRagDollLogic::fOnPause(u32 pauseMask)
{
    // A nonzero mask leaves both lists and zero joins them, which is how fOnSpawn uses it.
    fRunListsInsertOrRemove(cRagDollLists, 2, pauseMask != 0);
}

void tTestRagDollLogic::fOnSpawn()
{
    fOnPause(0);
    // Without fSetup or an owner the lists are joined but nothing is built. fBuildRagDoll and
    // fPinMarkedBones rely on this test and use both without checking again.
    if (!mRagDoll || fOwnerEntity() == nullptr)
    {
        return;
    }
    fBuildRagDoll();
    if (mUseSkeleton != 0)
    {
        fExecuteMotionState(tStringPtr("Idle"));
    }
    if (mWorld != nullptr)
    {
        mWorld->fAdd(mRagDoll.fGetRawPtr());
    }
    // Comes last, because it looks up bones by name in the built doll and puts the pins into the
    // world the doll has just joined.
    fPinMarkedBones();
}

void tTestRagDollLogic::fOnDelete()
{
    // The doll is asked for its world instead of using mWorld, since it may never have been added.
    if (mRagDoll && mRagDoll->fWorld() != nullptr)
    {
        mRagDoll->fWorld()->fRemove(mRagDoll.fGetRawPtr());
    }
    tAnimatable::fOnDelete();
    tLogic::fOnDelete();
}

void tTestRagDollLogic::fAnimateMT(f32 step)
{
    tAnimatable::fAnimate(step);
}

void tTestRagDollLogic::fMoveST(f32 step)
{
    tAnimatable::fMove(step);
    // A doll without bones has no root to follow, so the owner is not moved.
    if (mRagDoll && mRagDoll->fBodySet().mBones.fCount() != 0 && fOwnerEntity() != nullptr)
    {
        fOwnerEntity()->fMoveToXForm(mRagDoll->fRootMatrix());
    }
}

bool tTestRagDollLogic::fIsMarker(tEntity& entity)
{
    return fLogicCast<tSpatialEntity>(&entity) == nullptr && entity.fLogic() == nullptr;
}

void tTestRagDollLogic::fAddShapeBones(tRagDollBuilder& builder, tEntity& character, u32 mask)
{
    const Math::tMat3f toCharacter = character.fWorldToObject();
    for (u32 i = 0; i < character.fChildCount(); ++i)
    {
        tEntity& child = *character.fChild(i);
        // All bits set means no filter, so untagged children pass too; another mask must be
        // matched in full. Only direct children are looked at.
        if (mask != ~0u && !child.fHasAllGameTags(mask))
        {
            continue;
        }
        const tShapeEntity* shapeEntity = fLogicCast<tShapeEntity>(&child);
        if (shapeEntity == nullptr || !fHasName(child))
        {
            continue;
        }
        tRefCounterPtr<tCollisionShape> shape = tShapeEntity::fMakeCollisionShape(*shapeEntity, toCharacter);
        if (shape)
        {
            builder.fAddBoneDef(shape.fGetRawPtr(), child.fParentRelativeXForm(), child.fGetNameStr());
        }
    }
}

void tTestRagDollLogic::fBuildRagDoll()
{
    tEntity& owner = *fOwnerEntity();
    tRagDollBuilder builder;
    if (mUseSkeleton != 0)
    {
        const tRagDollSkeleton* skeleton = fSkeleton() != nullptr ? fSkeleton()->fRagDollSkeleton() : nullptr;
        if (skeleton == nullptr)
        {
            // The builder stays empty on this path, and the doll is set up from it all the same.
            fLogRaw(LOG_GROUP_PHYSICS, "Warning: rag doll logic has no skeleton to build from\n");
        }
        else
        {
            fAddShapeBones(builder, owner, ~0u);
            builder.fBuildFromSkeleton(owner.fGetMatrix(), *skeleton);
        }
    }
    else
    {
        tGrowableArray<tRefCounterPtr<tEntity>> markers;
        tGrowableArray<tRigidBody*> bodies;
        for (u32 i = 0; i < owner.fChildCount(); ++i)
        {
            tEntity* child = owner.fChild(i);
            if (fIsMarker(*child))
            {
                markers.fPushBack(tRefCounterPtr<tEntity>(child));
            }
            else if (tRigidBody* body = fPhysicsCast<tRigidBody>(tBodyLogic::fBodyOf(child->fLogic())))
            {
                if (body->fWorld() != nullptr)
                {
                    body->fWorld()->fRemove(body);
                }
                bodies.fPushBack(body);
            }
        }
        for (const tRefCounterPtr<tEntity>& marker : markers)
        {
            // The nearest body and the nearest other one; on equal distances the later wins.
            const Math::tVec3f at = marker->fGetPosition();
            s32 nearest = -1;
            s32 second = -1;
            for (u32 pass = 0; pass < 2; ++pass)
            {
                f32 best = 0.f;
                s32 found = -1;
                for (u32 b = 0; b < bodies.fCount(); ++b)
                {
                    if (pass == 1 && static_cast<s32>(b) == nearest)
                    {
                        continue;
                    }
                    const f32 distance = at.fDistance(bodies[b]->fTransform().fTranslation());
                    // The test for found < 0 accepts the first body whatever its distance. For
                    // distances 3, 1, 1, 2 the first pass ends on index 2, since <= lets the later
                    // tie win; the second pass skips 2 and ends on index 1.
                    if (found < 0 || distance <= best)
                    {
                        best = distance;
                        found = static_cast<s32>(b);
                    }
                }
                (pass == 0 ? nearest : second) = found;
            }
            // With fewer than two bodies second stays -1 and the marker makes no joint. On this
            // path bodies reach the builder through these joints alone.
            if (nearest >= 0 && second >= 0)
            {
                builder.fAddJoint(marker->fGetMatrix(), bodies[static_cast<u32>(nearest)],
                                  bodies[static_cast<u32>(second)]);
            }
        }
    }
    mRagDoll->fSetBodies(builder);
    mRagDoll->fSetBoneFriction(cBoneFriction);
}

void tTestRagDollLogic::fPinMarkedBones()
{
    tEntity& owner = *fOwnerEntity();
    for (u32 i = 0; i < owner.fChildCount(); ++i)
    {
        tEntity& child = *owner.fChild(i);
        // Bones made from bodies have no name: an unnamed marker pins none of them.
        if (!fIsMarker(child) || !fHasName(child))
        {
            continue;
        }
        const s32 bone = mRagDoll->fFindBone(child.fGetNameStr());
        if (bone < 0)
        {
            continue;
        }
        // The pin's frame is the marker's place in the body's space: a body at (0, 2, 0) without
        // rotation and a marker at (0, 3, 0) give (0, 1, 0). No second body is passed, so the bone
        // is held to a fixed place.
        tRigidBody* body = mRagDoll->fBodySet().mBones[static_cast<u32>(bone)].mBody.fGetRawPtr();
        tRefCounterPtr<tConstraint> pin(
            new tPinConstraint(body, nullptr, body->fInverseTransform() * child.fGetMatrix()));
        mRagDoll->fInsertPin(pin.fGetRawPtr());
        // A pin added to a doll already in its world joins it too.
        if (mRagDoll->fWorld() != nullptr)
        {
            pin->fSetWorld(mRagDoll->fWorld());
        }
    }
}
} // namespace Ekr
