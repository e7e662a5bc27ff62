#pragma once

// The renderer's mirror of the two renderable spatial sets: one bounding sphere per object
// (centre of the world box, half its diagonal), found by handle. Until the renderer culls
// with it, it records what it holds.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/render/tSceneGraphSystems.hpp"

namespace Ekr::Gfx
{
class tBoundingSphereList : public tSceneSphereList
{
public:
    struct tEntry
    {
        Math::tSphere<f32> mSphere;
        u32 mHandle;
        void* mObject;
        u32 mKind;
    };

    void fAdd(const Math::tSphere<f32>& sphere, u32 handle, void* object, u32 kind) override;
    // Nothing for an unknown handle.
    void fUpdate(u32 handle, const Math::tSphere<f32>& sphere) override;
    void fRemove(u32 handle) override;

    const tEntry* fFind(u32 handle) const noexcept;
    u32 fCount() const noexcept { return mEntries.fCount(); }

    // Makes every scene graph built from now on own a list of this class.
    static void fRegisterWithSceneGraphs() noexcept;

private:
    tGrowableArray<tEntry> mEntries;
};
} // namespace Ekr::Gfx
