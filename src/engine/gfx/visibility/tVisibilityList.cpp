/*
 * Tests bounding spheres against six planes and records, per entry, whether it is visible and
 * which shadow cascades it spans. Entries sit in parallel arrays sharing one index, and a map
 * leads from a handle to that index. Adding, removing and clearing must change all the arrays and
 * the map together. Culling writes only the results, which stay valid until the next cull or
 * change to the list.
 */
#include "engine/gfx/visibility/tVisibilityList.hpp"

#include <algorithm>
#include <limits>

namespace Ekr::Gfx
{
namespace
{
Math::tVec4f fPacked(const Math::tSphere<f32>& sphere) noexcept
{
    return Math::tVec4f(sphere.mCenter.x, sphere.mCenter.y, sphere.mCenter.z, sphere.mRadius);
}

f32 fPlaneValue(const Math::tPlanef& plane, const Math::tVec4f& s) noexcept
{
    return plane.a * s.x + plane.b * s.y + plane.c * s.z + plane.d;
}

// With outward normals a sphere is rejected once it lies wholly beyond one plane. A centre 3
// outside with radius 2 gives 1 and fails; radius 3 gives 0, touches and passes. Comparing with
// the radius needs planes of unit normal.
bool fInside(const Math::tPlanef (&planes)[6], const Math::tVec4f& s) noexcept
{
    f32 largest = -std::numeric_limits<f32>::max();
    for (const Math::tPlanef& plane : planes)
    {
        largest = std::max(largest, fPlaneValue(plane, s) - s.w);
    }
    return largest <= 0.0f;
}
} // namespace

void tVisibilityList::fAdd(const Math::tSphere<f32>& sphere, u32 handle, void* object, u32 kind)
{
    if (mIndexOf.count(handle) != 0)
    {
        // A known handle only gets the new sphere; its object and flags stay as first given.
        fUpdate(handle, sphere);
        return;
    }
    // The count before the push is the new entry's index, so this must come before mHandles grows.
    mIndexOf[handle] = mHandles.fCount();
    mHandles.fPushBack(handle);
    mObjects.fPushBack(object);
    mFlags.fPushBack(static_cast<u8>(kind));
    mSpheres.fPushBack(fPacked(sphere));
    mResults.fPushBack(0);
}

s32 tVisibilityList::fIndexOf(u32 handle) const noexcept
{
    const auto found = mIndexOf.find(handle);
    return found != mIndexOf.end() ? static_cast<s32>(found->second) : -1;
}

void tVisibilityList::fUpdate(u32 handle, const Math::tSphere<f32>& sphere)
{
    const s32 i = fIndexOf(handle);
    if (i >= 0)
    {
        mSpheres[static_cast<u32>(i)] = fPacked(sphere);
    }
}

void tVisibilityList::fSetFlagByte(u32 handle, u8 flags)
{
    const s32 i = fIndexOf(handle);
    if (i >= 0)
    {
        mFlags[static_cast<u32>(i)] = flags;
    }
}

void tVisibilityList::fRemove(u32 handle)
{
    const auto found = mIndexOf.find(handle);
    if (found == mIndexOf.end())
    {
        return;
    }
    // Copied out first, because erasing invalidates the iterator.
    const u32 i = found->second;
    mIndexOf.erase(found);
    const u32 last = mHandles.fCount() - 1;
    if (i != last)
    {
        mHandles[i] = mHandles[last];
        mObjects[i] = mObjects[last];
        mFlags[i] = mFlags[last];
        mSpheres[i] = mSpheres[last];
        mResults[i] = mResults[last];
        // The moved handle must point to its new place. Removing 5 from handles 5, 7, 9 puts 9 at
        // index 0, so indices taken before a removal may no longer fit.
        mIndexOf[mHandles[i]] = i;
    }
    mHandles.fSetCount(last);
    mObjects.fSetCount(last);
    mFlags.fSetCount(last);
    mSpheres.fSetCount(last);
    mResults.fSetCount(last);
}

void tVisibilityList::fClear()
{
    mHandles.fSetCount(0);
    mObjects.fSetCount(0);
    mFlags.fSetCount(0);
    mSpheres.fSetCount(0);
    mResults.fSetCount(0);
    mIndexOf.clear();
}

void tVisibilityList::fCull(const Math::tPlanef (&planes)[6])
{
    for (u32 i = 0; i < mSpheres.fCount(); ++i)
    {
        mResults[i] = fInside(planes, mSpheres[i]) ? cResultVisible : 0;
    }
}

u8 tVisibilityList::fCascadeBits(f32 t, f32 radius, const f32 (&lengths)[cCascadeCount]) noexcept
{
    // The table ends with a cascade no depth reaches.
    const auto length = [&lengths](u32 k)
    { return k < cCascadeCount ? lengths[k] : std::numeric_limits<f32>::max(); };
    u32 bits = 0;
    u32 k = 0;
    f32 q = t - length(0);
    // Finds the cascade holding the near side. With lengths 10, 20, 40, 80 and t = 25, q goes from
    // 15 to -5 and k ends at 1, the cascade from 10 to 30. A negative t stays in cascade 0.
    while (q >= 0.0f && k < cCascadeCount)
    {
        q -= length(k + 1);
        ++k;
    }
    bits |= 1u << (k + 1);
    // Moves on to the far side, one diameter deeper. In the same example radius 4 gives s = 3, so
    // cascade 2 is added and the result is 0x0C. A near side past the last cascade sets only bit
    // 5, which the mask removes.
    f32 s = q + 2.0f * radius;
    for (u32 j = k; s >= 0.0f && j < cCascadeCount; ++j)
    {
        s -= length(j + 1);
        bits |= 1u << (j + 2);
    }
    // Only cascades 0 to 3 have bits.
    return static_cast<u8>(bits & 0x1E);
}

void tVisibilityList::fCullWithCascades(const Math::tPlanef (&planes)[6], f32 nearValue,
                                        const f32 (&lengths)[cCascadeCount])
{
    for (u32 i = 0; i < mSpheres.fCount(); ++i)
    {
        const Math::tVec4f& sphere = mSpheres[i];
        if (!fInside(planes, sphere))
        {
            mResults[i] = 0;
            continue;
        }
        const f32 s = fPlaneValue(planes[4], sphere);
        // Equals nearValue - s - radius. The plane value s is negative inside, so with nearValue
        // 1, s = -10 and radius 2 the near side lies at 1 + 12 - 4 = 9.
        const f32 t = nearValue - (s - sphere.w) - 2.0f * sphere.w;
        // The visible bit is set even when no cascade is overlapped, so the entry is still
        // collected.
        mResults[i] = static_cast<u8>(cResultVisible | fCascadeBits(t, sphere.w, lengths));
    }
}

void tVisibilityList::fRegisterWithSceneGraphs() noexcept
{
    tSceneGraphSystemMakers makers = fSceneGraphSystemMakers();
    makers.mSphereList = []() -> tSceneSphereList* { return new tVisibilityList(); };
    fSetSceneGraphSystemMakers(makers);
}
} // namespace Ekr::Gfx
