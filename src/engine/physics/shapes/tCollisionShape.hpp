#pragma once

// The geometry a body brings into the physics world. A shape answers its box in its owner's
// frame, can be moved in place by a matrix, and carries the collision filter (group and mask
// bits) and the flags that the broad phase and the collision agents read. The kind code picks
// the collision agent of a pair of shapes.
//
// Shapes are counted without locks: a shape is referenced from one thread at a time. A shape of
// this base class alone has no geometry: its box is the zero box at the origin.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr
{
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

protected:
    // How far the shape reaches beyond its stored core geometry in every direction.
    f32 mMargin;
    // Read only by the sphere, which adds it to its radius in its boxes.
    f32 mExtraRadius = 0.f;
    u8 mKind;
    u8 mFlags = 0;
    s32 mGroup = -1;
    s32 mMask = -1;
};
} // namespace Ekr
