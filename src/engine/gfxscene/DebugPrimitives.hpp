#pragma once

// The debug geometry's solid primitives: a box, a cylinder and a sphere (the shared unit meshes
// that debug shapes are drawn with) and a cone, each built into its own vertex and index ranges
// (positions with packed vertex colours, 16-bit triangle lists) and rebuilt with its last
// parameters when the device asks. Each answers its bounds, a ray test and a frustum test in its
// own object space. The free tests classify boxes and spheres against a frustum of six planes
// (a point lies outside a plane when normal . point + d > 0) and cast a ray at a box.

#include "engine/gfx/allocators/tDeviceGeometry.hpp"
#include "engine/gfxscene/tLineListEntity.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tFrustum.hpp"
#include "engine/math/tRay.hpp"
#include "engine/math/tSphere.hpp"

#include <vector>

namespace Ekr::Gfx
{
// A position and a colour in memory order R, G, B, A: the line renderable's vertex.
using tDebugVertex = tLineRenderable::tVertex;
static_assert(sizeof(tDebugVertex) == 16);

// Each channel as trunc(clamp(c x 255, 0, 255)), packed in memory order R, G, B, A.
u32 fPackDebugColour(const Math::tVec4f& colour) noexcept;

struct tFrustumClass
{
    u32 mInside;
    u32 mVisible;
};
tFrustumClass fClassifyAabbInFrustum(const Math::tFrustumf& frustum, const Math::tAabbf& box) noexcept;
tFrustumClass fClassifySphereInFrustum(const Math::tFrustumf& frustum, const Math::tSpheref& sphere) noexcept;
// The slab test: the fraction of the ray where it enters the box, or where it leaves it when it
// starts inside; false on a miss, leaving the fraction alone.
bool fRayCastAabb(const Math::tRayf& ray, const Math::tAabbf& box, f32& fraction) noexcept;
// False when the box's corner deepest inside some plane still lies outside it.
bool fAabbInFrustum(const Math::tFrustumf& frustum, const Math::tAabbf& box) noexcept;

class tDebugPrimitive : public tDeviceGeometry
{
public:
    void fRestoreDeviceObjects(tDevice&) override { fRebuild(); }

    virtual Math::tAabbf fLocalBounds() const noexcept = 0;
    virtual bool fRayCast(const Math::tRayf& ray, f32& fraction) const noexcept
    {
        return fRayCastAabb(ray, fLocalBounds(), fraction);
    }
    virtual bool fTestFrustum(const Math::tFrustumf& frustum) const noexcept
    {
        return fAabbInFrustum(frustum, fLocalBounds());
    }

    // What the last build wrote.
    const std::vector<tDebugVertex>& fVertices() const noexcept { return mVertices; }
    const std::vector<u16>& fIndices() const noexcept { return mIndices; }

protected:
    // Fills the lists for the stored parameters, then uploads them.
    virtual void fFill() = 0;
    void fRebuild();

    std::vector<tDebugVertex> mVertices;
    std::vector<u16> mIndices;
};

// The cube [-s, s]^3, each face one grey from its normal's light.
class tDebugBox : public tDebugPrimitive
{
public:
    void fBuild(f32 size);
    Math::tAabbf fLocalBounds() const noexcept override;

private:
    void fFill() override;
    f32 mSize = 1.0f;
};

// Along y, 25 segments with both caps, white.
class tDebugCylinder : public tDebugPrimitive
{
public:
    void fBuild(f32 halfHeight, f32 radius);
    Math::tAabbf fLocalBounds() const noexcept override;

private:
    void fFill() override;
    f32 mHalfHeight = 1.0f;
    f32 mRadius = 1.0f;
};

// 24 rings by 24 segments, each vertex a grey from its position.
class tDebugSphere : public tDebugPrimitive
{
public:
    void fBuild(f32 radius);
    Math::tAabbf fLocalBounds() const noexcept override;
    bool fRayCast(const Math::tRayf& ray, f32& fraction) const noexcept override;
    bool fTestFrustum(const Math::tFrustumf& frustum) const noexcept override;
    // The centre is the matrix's translation, the radius scaled by its longest column.
    Math::tSpheref fBoundingSphere(const Math::tMat3f& m) const noexcept;

private:
    void fFill() override;
    f32 mRadius = 1.0f;
};

// Apex at the origin, base circle at y = h, 25 segments, white.
class tDebugCone : public tDebugPrimitive
{
public:
    void fBuild(f32 height, f32 radius);
    Math::tAabbf fLocalBounds() const noexcept override;

private:
    void fFill() override;
    f32 mHeight = 1.0f;
    f32 mRadius = 0.5f;
};

// The capsule around the y axis: hemispheres of the radius at +-halfLength joined by a tube,
// shaded like the sphere. Half-length 0 is a sphere.
class tDebugCapsule : public tDebugPrimitive
{
public:
    void fBuild(f32 radius, f32 halfLength);
    Math::tAabbf fLocalBounds() const noexcept override;

private:
    void fFill() override;
    f32 mRadius = 1.0f;
    f32 mHalfLength = 0.0f;
};
} // namespace Ekr::Gfx
