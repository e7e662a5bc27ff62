#pragma once

// The renderer's list of the renderable spatial objects a scene culls: one bounding sphere per
// object (centre of the world box, half its diagonal), kept in parallel dense arrays with a
// flags byte and a result byte, so that culling a view is one pass over the spheres writing one
// byte per object. Removal moves the last entry into the gap. For the main view the result byte
// also says which shadow cascades an object overlaps.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/render/tSceneGraphSystems.hpp"

#include <unordered_map>

namespace Ekr::Gfx
{
class tVisibilityList : public tSceneSphereList
{
public:
    // Object flags given at registration.
    enum : u8
    {
        cFlagCastsShadows = 0x1,
        // The object wants a call before each view gathers it.
        cFlagViewCallback = 0x2,
    };
    // Result byte: bit 0 visible, bit k + 1 overlaps shadow cascade k.
    enum : u8
    {
        cResultVisible = 0x1,
    };
    static constexpr u32 cCascadeCount = 4;

    // The flags byte is the object's kind.
    void fAdd(const Math::tSphere<f32>& sphere, u32 handle, void* object, u32 kind) override;
    // Nothing for an unknown handle.
    void fUpdate(u32 handle, const Math::tSphere<f32>& sphere) override;
    void fRemove(u32 handle) override;
    void fSetFlagByte(u32 handle, u8 flags);
    void fClear();

    // Every entry's result: 1 when its sphere is inside or touches all six planes (normals
    // pointing out), else 0.
    void fCull(const Math::tPlanef (&planes)[6]);
    // The same, with the cascade bits of visible entries: depths are measured from plane 4,
    // `nearValue` being the depth where the cascades start and `lengths` their depths.
    void fCullWithCascades(const Math::tPlanef (&planes)[6], f32 nearValue,
                           const f32 (&lengths)[cCascadeCount]);
    // Culls, then calls `collect(object, result, flags)` for each visible entry in entry order.
    template <typename F>
    void fCullAndCollect(const Math::tPlanef (&planes)[6], F&& collect)
    {
        fCull(planes);
        fCollect(collect);
    }
    template <typename F>
    void fCullAndCollect(const Math::tPlanef (&planes)[6], f32 nearValue, const f32 (&lengths)[cCascadeCount],
                         F&& collect)
    {
        fCullWithCascades(planes, nearValue, lengths);
        fCollect(collect);
    }

    // The cascade bits of a sphere whose near side lies at depth `t`.
    static u8 fCascadeBits(f32 t, f32 radius, const f32 (&lengths)[cCascadeCount]) noexcept;

    u32 fCount() const noexcept { return mHandles.fCount(); }
    // The entry of a handle; -1 for none.
    s32 fIndexOf(u32 handle) const noexcept;
    u32 fHandle(u32 i) const noexcept { return mHandles[i]; }
    void* fObject(u32 i) const noexcept { return mObjects[i]; }
    u8 fFlags(u32 i) const noexcept { return mFlags[i]; }
    u8 fResult(u32 i) const noexcept { return mResults[i]; }
    Math::tSphere<f32> fSphere(u32 i) const noexcept
    {
        return Math::tSphere<f32>(Math::tVec3f(mSpheres[i].x, mSpheres[i].y, mSpheres[i].z), mSpheres[i].w);
    }

    // Makes every scene graph built from now on own a list of this class.
    static void fRegisterWithSceneGraphs() noexcept;

private:
    template <typename F>
    void fCollect(F& collect)
    {
        for (u32 i = 0; i < mResults.fCount(); ++i)
        {
            if (mResults[i] != 0)
            {
                collect(mObjects[i], mResults[i], mFlags[i]);
            }
        }
    }

    tGrowableArray<u32> mHandles;
    tGrowableArray<void*> mObjects;
    tGrowableArray<u8> mFlags;
    tGrowableArray<Math::tVec4f> mSpheres;
    tGrowableArray<u8> mResults;
    std::unordered_map<u32, u32> mIndexOf;
};
} // namespace Ekr::Gfx
