#pragma once

// The geometry a body brings into the physics world. A shape answers its box in its owner's
// frame, can be moved in place by a matrix, and carries the collision filter (group and mask
// bits) and the flags that the broad phase and the collision agents read. The kind code picks
// the collision agent of a pair of shapes.
//
// A shape belongs to at most one body, its owner, which sets itself as owner (with its world
// matrix) while it and the shape are in a world, and attaches the shape to the world's broad
// phase through a proxy. The object that made the shape may keep itself in the shape as its
// user object (taking a counted reference, released before the shape lets go of it).
//
// Shapes are counted without locks: a shape is referenced from one thread at a time. A shape of
// this base class alone has no geometry: its boxes are the zero box at the origin.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/physics/broadphase/tSweepAndPrune.hpp"

namespace Ekr
{
class tBody;

class tCollisionShape : public tRefCounter
{
public:
    enum tKind : u8
    {
        cShapeBox = 0,
        cShapeSphere = 1,
        cShapeCapsule = 2,
        cShapeCylinder = 3,
        cShapeHeightField = 4,
        cShapeMesh = 5,
        cShapeConvexHull = 6,
        cShapeRay = 7,
    };

    // The contacts of a pair with such a shape are not responded to.
    static constexpr u8 cShapeFlagNoResponse = 1;
    // The agent of a pair with such a shape is refreshed every step.
    static constexpr u8 cShapeFlagMoving = 2;

    // Extra radius 0, flags 0, group and mask -1 (every bit).
    tCollisionShape(u8 kind, f32 margin) noexcept;

    // Applies the matrix to the shape's own geometry.
    virtual void fTransform(const Math::tMat3f& matrix) noexcept;
    // Recomputes the cached box of the kinds that keep one.
    virtual void fRefreshBounds() noexcept;
    // The box in the owner's frame, margin included.
    virtual Math::tAabbf fLocalBox() const noexcept;
    // The box in world space.
    virtual Math::tAabbf fWorldBox() const noexcept;
    // Draws the shape into the installed debug geometry, in red at half alpha.
    virtual void fDebugDraw() const;

    // Set by the body while both are in a world: the owner, its world matrix (which must live
    // as long as the ownership) and whether it is a static body. Null clears all three.
    void fSetOwner(tBody* owner, const Math::tMat3f* ownerMatrix, bool ownerStatic) noexcept;
    tBody* fOwner() const noexcept { return mOwner; }
    // The owner's world matrix; the identity while unowned.
    const Math::tMat3f& fOwnerWorldMatrix() const noexcept
    {
        return mOwnerMatrix != nullptr ? *mOwnerMatrix : Math::tMat3f::cIdentity;
    }
    bool fIsOwnerStatic() const noexcept { return mOwnerStatic; }

    // Makes a new proxy for this shape and its owner (the previous one released) and inserts it
    // with the world box and the owner's static flag.
    void fAttach(tSweepAndPrune& broadPhase);
    // The same, the proxy going into a batch for one sorted insertion of the whole batch.
    void fAttachToBatch(tSweepAndPrune& broadPhase, tSweepAndPrune::tBatch& batch);
    // Takes the proxy out of the broad phase and releases it; the owner is cleared.
    void fDetach(tSweepAndPrune& broadPhase);
    tSweepProxy* fProxy() const noexcept { return mProxy.fGetRawPtr(); }
    // The broad phase's key of the pair of the two shapes' proxies.
    static u64 fPairKey(const tCollisionShape& shapeA, const tCollisionShape& shapeB) noexcept
    {
        return Ekr::fPairKey(shapeA.mProxy->fId(), shapeB.mProxy->fId());
    }

    tThreadSafeRefCounter* fUserObject() const noexcept { return mUserObject.fGetRawPtr(); }
    void fSetUserObject(tThreadSafeRefCounter* object) noexcept { mUserObject = object; }

    // Each shape's mask meets the other's group.
    bool fCanCollide(const tCollisionShape& other) const noexcept
    {
        return (mMask & other.mGroup) != 0 && (mGroup & other.mMask) != 0;
    }
    bool fTestFlags(u8 bits) const noexcept { return (mFlags & bits) != 0; }

    u8 fKind() const noexcept { return mKind; }
    u8 fFlags() const noexcept { return mFlags; }
    void fSetFlags(u8 flags) noexcept { mFlags = flags; }
    f32 fMargin() const noexcept { return mMargin; }
    f32 fExtraRadius() const noexcept { return mExtraRadius; }
    void fSetExtraRadius(f32 radius) noexcept { mExtraRadius = radius; }
    s32 fGroup() const noexcept { return mGroup; }
    s32* fGroupAddress() noexcept { return &mGroup; }
    void fSetGroup(s32 group) noexcept { mGroup = group; }
    s32 fMask() const noexcept { return mMask; }
    void fSetMask(s32 mask) noexcept { mMask = mask; }

    // The margin that new box, cylinder, height-field, mesh and convex-hull shapes take; it
    // starts as `Physics_Collision_Radius` (0.05). Shapes made earlier keep theirs.
    static f32* fGlobalMargin() noexcept;
    // Copies the current `Physics_Collision_Radius` into the global margin (a world does when it
    // is made and at each update).
    static void fRefreshGlobalMargin() noexcept;

    // The colour of every shape's debug drawing.
    static constexpr Math::tVec4f cDebugColour{1.f, 0.f, 0.f, 0.5f};

protected:
    // The local box taken through the owner's world matrix (the enclosing box).
    Math::tAabbf fLocalBoxInWorld() const noexcept { return fLocalBox().fTransform(fOwnerWorldMatrix()); }

    // How far the shape reaches beyond its stored core geometry in every direction.
    f32 mMargin;
    // Read only by the sphere, which adds it to its radius in its boxes.
    f32 mExtraRadius = 0.f;
    u8 mKind;
    u8 mFlags = 0;
    s32 mGroup = -1;
    s32 mMask = -1;

private:
    tBody* mOwner = nullptr;
    const Math::tMat3f* mOwnerMatrix = nullptr;
    bool mOwnerStatic = false;
    // Released after the user object, as the shape goes.
    tRefCounterPtr<tSweepProxy> mProxy;
    tRefCounterPtr<tThreadSafeRefCounter> mUserObject;
};
} // namespace Ekr
