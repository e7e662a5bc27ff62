/*
 * Builds vertex and index lists for simple solids and answers bounds, ray and frustum questions
 * about them. A build call stores its parameters and then rebuilds: the lists are cleared, the
 * shape's own fill step appends to them, and the result is copied to device geometry if the
 * allocation succeeds. The stored parameters also drive the bounds, so queries do not read the
 * vertices. Boxes and spheres have free classification functions, while the shapes' default tests
 * work on their local box and the sphere replaces them with exact ones.
 */
#include "engine/gfxscene/DebugPrimitives.hpp"

#include "engine/gfx/formats/tVertexElement.hpp"
#include "engine/math/Math.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
constexpr f32 cPi = 3.14159265358979f;
// The index lists of the cylinder and cone contain literal offsets (25, 26, 50, 51) that follow
// from this count; change them together.
constexpr u32 cSegments = 25;
// Used for the rings and for the vertices within a ring. The offsets 24 and 25 in the round fill
// depend on it.
constexpr u32 cRings = 24;

u8 fChannel(f32 value) noexcept
{
    // Clamped before the cast, since converting a float outside the range of u8 is undefined. The
    // fraction is cut off: 127.5 gives 127.
    return static_cast<u8>(std::min(std::max(value, 0.0f), 255.0f));
}

u32 fGrey(f32 g) noexcept
{
    const u8 channel = fChannel(g);
    const u8 rgba[4] = {channel, channel, channel, 255};
    return fPackVertexColor(rgba);
}

constexpr u32 cWhite = 0xFFFFFFFFu;

// Grey by position: on the unit sphere the position is the normal.
u32 fPositionGrey(f32 x, f32 y, f32 z) noexcept
{
    // The dot product with the unit diagonal, moved from -1..1 to 0..255. For (0, 1, 0) it is
    // 0.577, then 0.789, then grey 201. Positions beyond the unit sphere can leave the range and
    // are clamped.
    return fGrey(((x + y + z) / std::sqrt(3.0f) * 0.5f + 0.5f) * 255.0f);
}

// Per axis the minimum where the normal's component is 0 or more: the corner deepest inside.
Math::tVec3f fDeepCorner(const Math::tPlanef& plane, const Math::tAabbf& box) noexcept
{
    return Math::tVec3f(plane.a >= 0.0f ? box.mMin.x : box.mMax.x, plane.b >= 0.0f ? box.mMin.y : box.mMax.y,
                        plane.c >= 0.0f ? box.mMin.z : box.mMax.z);
}

Math::tVec3f fShallowCorner(const Math::tPlanef& plane, const Math::tAabbf& box) noexcept
{
    // The opposite choice to the deep corner: the box corner farthest along the normal. If it is
    // outside while the deep corner is not, the plane cuts the box.
    return Math::tVec3f(plane.a >= 0.0f ? box.mMax.x : box.mMin.x, plane.b >= 0.0f ? box.mMax.y : box.mMin.y,
                        plane.c >= 0.0f ? box.mMax.z : box.mMin.z);
}

bool fOutside(const Math::tPlanef& plane, const Math::tVec3f& point) noexcept
{
    // Strictly greater, so a point on the plane is not outside.
    return plane.fNormal().fDot(point) + plane.d > 0.0f;
}

// The sphere's rings (24 by 24, the last ring at the bottom pole and the last segment repeating
// the first), the upper half moved up and the lower half down by the half-length so that the
// band between the two middle rings is a capsule's tube; each vertex a grey from its position.
void fFillRound(std::vector<tDebugVertex>& vertices, std::vector<u16>& indices, f32 radius, f32 halfLength)
{
    for (u32 i = 0; i < cRings; ++i)
    {
        // Dividing by one less than the count puts ring 0 at the top pole and ring 23 at the
        // bottom.
        const f32 phi = static_cast<f32>(i) * cPi / static_cast<f32>(cRings - 1);
        // Rings 0 to 11 move up and 12 to 23 down, so no ring sits on the equator and the quads
        // between 11 and 12 stretch into the tube.
        const f32 shift = i < cRings / 2 ? halfLength : -halfLength;
        for (u32 j = 0; j < cRings; ++j)
        {
            const f32 theta = static_cast<f32>(j) * 2.0f * cPi / static_cast<f32>(cRings - 1);
            const f32 x = radius * std::sin(phi) * std::cos(theta);
            const f32 y = radius * std::cos(phi) + shift;
            const f32 z = radius * std::sin(phi) * std::sin(theta);
            vertices.push_back({x, y, z, fPositionGrey(x, y, z)});
        }
    }
    // Stops one ring and one column early because each quad reaches for the next. The 576 vertices
    // give 23 x 23 quads, or 3174 indices, and every index fits 16 bits.
    for (u32 i = 0; i + 1 < cRings; ++i)
    {
        for (u32 j = 0; j + 1 < cRings; ++j)
        {
            const u32 v = cRings * i + j;
            // Two triangles: v + 1 is the next vertex on the ring, v + 24 the one below, and v +
            // 25 the one diagonally below.
            for (const u32 index : {v, v + 1, v + 25, v + 25, v + 24, v})
            {
                indices.push_back(static_cast<u16>(index));
            }
        }
    }
}
} // namespace

u32 fPackDebugColour(const Math::tVec4f& colour) noexcept
{
    const u8 rgba[4] = {fChannel(colour.x * 255.0f), fChannel(colour.y * 255.0f), fChannel(colour.z * 255.0f),
                        fChannel(colour.w * 255.0f)};
    return fPackVertexColor(rgba);
}

bool fAabbInFrustum(const Math::tFrustumf& frustum, const Math::tAabbf& box) noexcept
{
    // One separating plane is enough to reject. A box near a frustum edge can pass although it
    // lies outside, since no single plane has it wholly outside.
    for (const Math::tPlanef& plane : frustum.mPlanes)
    {
        if (fOutside(plane, fDeepCorner(plane, box)))
        {
            return false;
        }
    }
    return true;
}

tFrustumClass fClassifyAabbInFrustum(const Math::tFrustumf& frustum, const Math::tAabbf& box) noexcept
{
    // Starts as inside and not yet visible. A cutting plane clears the first flag, and the second
    // is set once no plane has rejected the box.
    tFrustumClass result{1, 0};
    for (const Math::tPlanef& plane : frustum.mPlanes)
    {
        if (fOutside(plane, fDeepCorner(plane, box)))
        {
            return {0, 0};
        }
        if (fOutside(plane, fShallowCorner(plane, box)))
        {
            result.mInside = 0;
        }
    }
    result.mVisible = 1;
    return result;
}

tFrustumClass fClassifySphereInFrustum(const Math::tFrustumf& frustum, const Math::tSpheref& sphere) noexcept
{
    tFrustumClass result{1, 0};
    for (const Math::tPlanef& plane : frustum.mPlanes)
    {
        // This is the signed distance of the centre when the normal has unit length. With radius
        // 2, a value of 3 rejects, 1 means the plane cuts the sphere, and -5 leaves it inside.
        const f32 e = plane.fNormal().fDot(sphere.mCenter) + plane.d;
        if (e > sphere.mRadius)
        {
            return {0, 0};
        }
        if (sphere.mRadius > Math::fAbs(e))
        {
            result.mInside = 0;
        }
    }
    result.mVisible = 1;
    return result;
}

bool fRayCastAabb(const Math::tRayf& ray, const Math::tAabbf& box, f32& fraction) noexcept
{
    f32 nearT[3];
    f32 farT[3];
    for (u32 axis = 0; axis < 3; ++axis)
    {
        const f32 d = ray.mExtent[axis];
        // A ray parallel to a slab gets a huge factor instead of a division by zero. For a slab
        // -1..1, origin 0 gives about -1e10..1e10, which limits nothing, while origin 2 gives two
        // large negative values, which miss.
        const f32 inv = d != 0.0f ? 1.0f / d : 1e10f;
        nearT[axis] = (box.mMin[axis] - ray.mOrigin[axis]) * inv;
        farT[axis] = (box.mMax[axis] - ray.mOrigin[axis]) * inv;
        // A negative direction meets the maximum side first, so the two are swapped to keep near
        // below far.
        if (inv < 0.0f)
        {
            std::swap(nearT[axis], farT[axis]);
        }
    }
    // The ray hits only if the intervals of all axes overlap; x and y are intersected first, then
    // the result with z.
    if (nearT[0] > farT[1] || farT[0] < nearT[1])
    {
        return false;
    }
    f32 t0 = std::max(nearT[0], nearT[1]);
    f32 t1 = std::min(farT[0], farT[1]);
    if (t0 > farT[2] || t1 < nearT[2])
    {
        return false;
    }
    t0 = std::max(t0, nearT[2]);
    t1 = std::min(t1, farT[2]);
    // The extent is the whole ray, so 1 is its end. From x = -3 with extent 4 towards a box -1..1,
    // entry is at 0.5.
    if (t0 >= 0.0f && t0 <= 1.0f)
    {
        fraction = t0;
        return true;
    }
    // With the entry behind the origin, the exit counts: starting at x = 0 in the same box gives
    // 0.25. An exit past the end is a miss.
    if (t1 >= 0.0f && t1 <= 1.0f)
    {
        fraction = t1;
        return true;
    }
    return false;
}

void tDebugPrimitive::fRebuild()
{
    // The fill step appends and takes its base index from the list size, so old contents must go
    // first.
    mVertices.clear();
    mIndices.clear();
    fFill();
    const u32 vertexCount = static_cast<u32>(mVertices.size());
    const u32 indexCount = static_cast<u32>(mIndices.size());
    // A failed allocation skips the upload, but the lists stay filled and can still be read
    // through the accessors.
    if (fAllocateGeometry(fMaterial(), vertexCount, indexCount, indexCount / 3))
    {
        fCopyVertices(mVertices.data(), vertexCount);
        fCopyIndices(mIndices.data(), indexCount);
    }
}

// Box ------------------------------------------------------------------------------------------

void tDebugBox::fBuild(f32 size)
{
    // Stored before rebuilding, because the fill step reads it and a later device restore builds
    // from it again.
    mSize = size;
    fRebuild();
}

Math::tAabbf tDebugBox::fLocalBounds() const noexcept
{
    return Math::tAabbf(Math::tVec3f(-mSize, -mSize, -mSize), Math::tVec3f(mSize, mSize, mSize));
}

void tDebugBox::fFill()
{
    const f32 s = mSize;
    const Math::tVec3f x(s, 0.0f, 0.0f), y(0.0f, s, 0.0f), z(0.0f, 0.0f, s);
    // Per face the centre and two edge directions a, b with b x a pointing out.
    const struct
    {
        Math::tVec3f mCentre, mA, mB;
    } faces[6] = {{x, z, y}, {-x, y, z}, {y, x, z}, {-y, z, x}, {z, y, x}, {-z, x, y}};
    // The squares 1 + 0.25 + 4 add up to 5.25, so this has unit length.
    const Math::tVec3f light = Math::tVec3f(1.0f, 0.5f, 2.0f) / std::sqrt(5.25f);
    for (const auto& face : faces)
    {
        // The order makes the cross product below point outward. On the +x face the first two
        // edges are (0, 2s, 0) and (0, 2s, 2s), giving (4s^2, 0, 0).
        const Math::tVec3f corners[4] = {face.mCentre - face.mA - face.mB, face.mCentre - face.mA + face.mB,
                                         face.mCentre + face.mA + face.mB, face.mCentre + face.mA - face.mB};
        Math::tVec3f normal = (corners[1] - corners[0]).fCross(corners[2] - corners[0]);
        const f32 length = normal.fLength();
        // A box of size 0 has no usable normal; a fixed one avoids dividing by zero.
        normal = Math::fAbs(length) <= 1e-6f ? Math::tVec3f(0.0f, 0.0f, 1.0f) : normal / length;
        // Half brightness is the floor for faces turned from the light: -x gets 127, +y gets 183,
        // and +z goes over 1 and is capped at 255.
        const u32 colour = fGrey(std::min(std::max(normal.fDot(light), 0.0f) + 0.5f, 1.0f) * 255.0f);
        // Faces share no vertices because each has its own colour, which makes 24 vertices and 36
        // indices.
        const u16 base = static_cast<u16>(mVertices.size());
        for (const Math::tVec3f& corner : corners)
        {
            mVertices.push_back({corner.x, corner.y, corner.z, colour});
        }
        for (const u16 offset : {0, 1, 2, 2, 3, 0})
        {
            mIndices.push_back(static_cast<u16>(base + offset));
        }
    }
}

// Cylinder and cone ------------------------------------------------------------------------------

void tDebugCylinder::fBuild(f32 halfHeight, f32 radius)
{
    mHalfHeight = halfHeight;
    mRadius = radius;
    fRebuild();
}

Math::tAabbf tDebugCylinder::fLocalBounds() const noexcept
{
    return Math::tAabbf(Math::tVec3f(-mRadius, -mHalfHeight, -mRadius),
                        Math::tVec3f(mRadius, mHalfHeight, mRadius));
}

void tDebugCylinder::fFill()
{
    // The top ring takes indices 0 to 24 and the bottom ring 25 to 49. The cap centres follow as
    // 50 and 51, so this order must match the index list.
    for (const f32 y : {mHalfHeight, -mHalfHeight})
    {
        for (u32 i = 0; i < cSegments; ++i)
        {
            const f32 angle = static_cast<f32>(i) * 2.0f * cPi / static_cast<f32>(cSegments);
            mVertices.push_back({mRadius * std::sin(angle), y, mRadius * std::cos(angle), cWhite});
        }
    }
    mVertices.push_back({0.0f, mHalfHeight, 0.0f, cWhite});
    mVertices.push_back({0.0f, -mHalfHeight, 0.0f, cWhite});
    for (u32 i = 0; i < cSegments; ++i)
    {
        // The last segment wraps to vertex 0, so the seam needs no repeated vertex.
        const u32 n = (i + 1) % cSegments;
        // Top cap, bottom cap, then two side triangles. The bottom cap names n before i so that it
        // faces down.
        for (const u32 index : {50u, i, n, 51u, n + 25, i + 25, i, i + 25, n + 25, n + 25, n, i})
        {
            mIndices.push_back(static_cast<u16>(index));
        }
    }
}

void tDebugCone::fBuild(f32 height, f32 radius)
{
    mHeight = height;
    mRadius = radius;
    fRebuild();
}

Math::tAabbf tDebugCone::fLocalBounds() const noexcept
{
    // The y range starts at 0, not at -height, because the apex sits at the origin.
    return Math::tAabbf(Math::tVec3f(-mRadius, 0.0f, -mRadius), Math::tVec3f(mRadius, mHeight, mRadius));
}

void tDebugCone::fFill()
{
    for (u32 i = 0; i < cSegments; ++i)
    {
        const f32 angle = static_cast<f32>(i) * 2.0f * cPi / static_cast<f32>(cSegments);
        mVertices.push_back({mRadius * std::sin(angle), mHeight, mRadius * std::cos(angle), cWhite});
    }
    // The apex becomes index 25 and the base centre 26, right after the ring of 25.
    mVertices.push_back({0.0f, 0.0f, 0.0f, cWhite});
    mVertices.push_back({0.0f, mHeight, 0.0f, cWhite});
    for (u32 i = 0; i < cSegments; ++i)
    {
        for (const u32 index : {26u, i, (i + 1) % cSegments})
        {
            mIndices.push_back(static_cast<u16>(index));
        }
    }
    for (u32 i = 0; i < cSegments; ++i)
    {
        // The side takes the ring in the opposite direction to the base cap, so both face outward.
        for (const u32 index : {25u, (i + 1) % cSegments, i})
        {
            mIndices.push_back(static_cast<u16>(index));
        }
    }
}

// Sphere and capsule -----------------------------------------------------------------------------

void tDebugSphere::fBuild(f32 radius)
{
    mRadius = radius;
    fRebuild();
}

Math::tAabbf tDebugSphere::fLocalBounds() const noexcept
{
    return Math::tAabbf(Math::tVec3f(-mRadius, -mRadius, -mRadius), Math::tVec3f(mRadius, mRadius, mRadius));
}

bool tDebugSphere::fRayCast(const Math::tRayf& ray, f32& fraction) const noexcept
{
    const Math::tVec3f& p = ray.mOrigin;
    const Math::tVec3f& d = ray.mExtent;
    // Solves |p + t d|^2 = r^2 for t, with the sphere at the origin. For radius 1, p = (-3, 0, 0)
    // and d = (4, 0, 0), q is 64 and the roots are 0.5 and 1, so the fraction is 0.5.
    const f32 a2 = d.fDot(d);
    const f32 b = 2.0f * d.fDot(p);
    const f32 k = p.fDot(p) - mRadius * mRadius;
    const f32 q = b * b - 4.0f * a2 * k;
    if (q < 0.0f)
    {
        return false;
    }
    const f32 root = std::sqrt(q);
    const f32 t2 = (root - b) / (2.0f * a2);
    // The larger root is negative, so the whole sphere lies behind the ray's start.
    if (t2 < 0.0f)
    {
        return false;
    }
    const f32 t1 = (-b - root) / (2.0f * a2);
    // The smaller root is past 1, so the ray ends before it reaches the sphere.
    if (t1 > 1.0f)
    {
        return false;
    }
    // A ray starting inside reports where it leaves.
    fraction = t1 >= 0.0f ? t1 : t2;
    return true;
}

bool tDebugSphere::fTestFrustum(const Math::tFrustumf& frustum) const noexcept
{
    for (const Math::tPlanef& plane : frustum.mPlanes)
    {
        // The centre is the object-space origin, so normal . centre drops out and d alone is its
        // distance from the plane.
        if (plane.d > mRadius)
        {
            return false;
        }
    }
    return true;
}

Math::tSpheref tDebugSphere::fBoundingSphere(const Math::tMat3f& m) const noexcept
{
    f32 longest = 0.0f;
    for (u32 column = 0; column < 3; ++column)
    {
        // Takes one element from each row to form a column. Using the longest keeps the sphere
        // large enough under uneven axis scales: lengths 1, 3 and 2 triple the radius.
        const Math::tVec3f axis(m.mRow0[column], m.mRow1[column], m.mRow2[column]);
        longest = std::max(longest, axis.fLength());
    }
    return Math::tSpheref(m.fTranslation(), mRadius * longest);
}

void tDebugSphere::fFill()
{
    // No half-length means no shift, so the two halves meet as a plain sphere.
    fFillRound(mVertices, mIndices, mRadius, 0.0f);
}

void tDebugCapsule::fBuild(f32 radius, f32 halfLength)
{
    mRadius = radius;
    mHalfLength = halfLength;
    fRebuild();
}

Math::tAabbf tDebugCapsule::fLocalBounds() const noexcept
{
    // The caps extend past the tube ends by the radius: radius 1 with half-length 2 reaches y = 3
    // and -3.
    const f32 reach = mRadius + mHalfLength;
    return Math::tAabbf(Math::tVec3f(-mRadius, -reach, -mRadius), Math::tVec3f(mRadius, reach, mRadius));
}

void tDebugCapsule::fFill()
{
    // The greys use the shifted positions, so the half-length affects shading as well as shape.
    fFillRound(mVertices, mIndices, mRadius, mHalfLength);
}
} // namespace Ekr::Gfx
