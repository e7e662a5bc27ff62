#include "engine/scene/render/tMaterial.hpp"

namespace Ekr::Gfx
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// Fallbacks of the upright billboard: the world's up axis, and the facing direction when the
// camera looks along the object's up axis.
const tVec3f cFallbackUp(0.0f, 1.0f, 0.0f);
const tVec3f cFallbackFacing(0.0f, 0.0f, 1.0f);

// Axes x, y, z scaled by the lengths of the world matrix's axis columns, at its position.
tMat3f fBuildBillboardMatrix(const tMat3f& world, const tVec3f& x, const tVec3f& y, const tVec3f& z) noexcept
{
    tMat3f result = world;
    result.fSetColumn(0, x * world.fColumn(0).fLength());
    result.fSetColumn(1, y * world.fColumn(1).fLength());
    result.fSetColumn(2, z * world.fColumn(2).fLength());
    return result;
}

// The vector without its part along the unit axis, normalised; false when nearly nothing is left.
bool fPerpendicular(const tVec3f& v, const tVec3f& axis, tVec3f& out) noexcept
{
    out = v - axis * v.fDot(axis);
    const f32 length = out.fLength();
    if (length <= 1e-6f)
    {
        return false;
    }
    out = out * (1.0f / length);
    return true;
}
} // namespace

tMat3f tMaterial::fNormalMatrix(const tMat3f& world) noexcept
{
    tMat3f normal = world;
    for (u32 k = 0; k < 3; ++k)
    {
        const tVec3f column = world.fColumn(k);
        const f32 squared = column.fLengthSquared();
        normal.fSetColumn(k, squared == 0.0f ? tVec3f(0.0f, 0.0f, 0.0f) : column * (1.0f / squared));
    }
    return normal;
}

tMat3f tMaterial::fBillboardIdentity(const tMat3f& world, const tMat3f& cameraToWorld) noexcept
{
    (void)cameraToWorld;
    return world;
}

tMat3f tMaterial::fBillboardFaceCamera(const tMat3f& world, const tMat3f& cameraToWorld) noexcept
{
    return fBuildBillboardMatrix(world, cameraToWorld.fColumn(0), cameraToWorld.fColumn(1),
                                 cameraToWorld.fColumn(2));
}

tMat3f tMaterial::fBillboardUpright(const tMat3f& world, const tMat3f& cameraToWorld) noexcept
{
    const tVec3f back = cameraToWorld.fColumn(2);
    tVec3f objectUp = world.fColumn(1);
    const f32 length = objectUp.fLength();
    objectUp = length <= 1e-6f ? cFallbackUp : objectUp * (1.0f / length);
    tVec3f facing;
    // Looking along the up axis leaves no facing direction: take the fixed one, or the side axis
    // when that one lies along up too.
    if (!fPerpendicular(back, objectUp, facing) && !fPerpendicular(cFallbackFacing, objectUp, facing))
    {
        fPerpendicular(tVec3f(1.0f, 0.0f, 0.0f), objectUp, facing);
    }
    return fBuildBillboardMatrix(world, objectUp.fCross(facing), objectUp, facing);
}

tMat3f tMaterial::fBillboardMatrix(u32 mode, const tMat3f& world, const tMat3f& cameraToWorld) noexcept
{
    switch (mode & cBillboardMask)
    {
        case 0:
            return fBillboardIdentity(world, cameraToWorld);
        case 5:
            return fBillboardUpright(world, cameraToWorld);
        default:
            return fBillboardFaceCamera(world, cameraToWorld);
    }
}
} // namespace Ekr::Gfx
