#include "engine/gfx/visibility/tVisibilityList.hpp"

namespace Ekr::Gfx
{
void tBoundingSphereList::fAdd(const Math::tSphere<f32>& sphere, u32 handle, void* object, u32 kind)
{
    mEntries.fPushBack(tEntry{sphere, handle, object, kind});
}

void tBoundingSphereList::fUpdate(u32 handle, const Math::tSphere<f32>& sphere)
{
    for (tEntry& entry : mEntries)
    {
        if (entry.mHandle == handle)
        {
            entry.mSphere = sphere;
            return;
        }
    }
}

void tBoundingSphereList::fRemove(u32 handle)
{
    for (u32 i = 0; i < mEntries.fCount(); ++i)
    {
        if (mEntries[i].mHandle == handle)
        {
            mEntries.fErase(i);
            return;
        }
    }
}

const tBoundingSphereList::tEntry* tBoundingSphereList::fFind(u32 handle) const noexcept
{
    for (const tEntry& entry : mEntries)
    {
        if (entry.mHandle == handle)
        {
            return &entry;
        }
    }
    return nullptr;
}

void tBoundingSphereList::fRegisterWithSceneGraphs() noexcept
{
    tSceneGraphSystemMakers makers = fSceneGraphSystemMakers();
    makers.mSphereList = []() -> tSceneSphereList* { return new tBoundingSphereList(); };
    fSetSceneGraphSystemMakers(makers);
}
} // namespace Ekr::Gfx
