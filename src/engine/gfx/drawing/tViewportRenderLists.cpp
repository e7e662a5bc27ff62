/*
 * Sets up, empties and checks one viewport's lists, prepass lists and lights, which are refilled
 * frame after frame.
 */
#include "engine/gfx/drawing/tViewportRenderLists.hpp"

namespace Ekr::Gfx
{
tViewportRenderLists::tViewportRenderLists()
{
    for (u32 i = 0; i < tRenderableLists::cListCount; ++i)
    {
        mDepthPrepass.fList(i).mRecords.fReserve(cReservedItems);
    }
}

void tViewportRenderLists::fReset()
{
    mLists.fClear();
    mDepthPrepass.fClear();
    mLights.fSetCount(0);
    // Reset together with the lists, whose instances point at these combinations.
    mCombos.fReset();
}

bool tViewportRenderLists::fIsEmpty() const noexcept
{
    for (u32 i = 0; i < tRenderableLists::cListCount; ++i)
    {
        // Both sets have cListCount lists, so one index serves both.
        if (mLists.fList(i).mRecords.fCount() != 0 || mDepthPrepass.fList(i).mRecords.fCount() != 0)
        {
            return false;
        }
    }
    return mLights.fCount() == 0;
}
} // namespace Ekr::Gfx
