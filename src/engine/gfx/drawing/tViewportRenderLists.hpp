#pragma once

// What the screen keeps for each of its viewports from one frame to the next: the seven render
// lists the list builder fills for the viewport, the seven lists of the depth prepass and the
// lights the viewport sees with the frame's light combinations. Resetting empties them all and
// keeps their storage.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/gfx/drawing/tLightCombos.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

namespace Ekr::Gfx
{
class tViewportRenderLists
{
public:
    // Room for this many items in each list of the depth-prepass set.
    static constexpr u32 cReservedItems = 128;

    tViewportRenderLists();
    tViewportRenderLists(const tViewportRenderLists&) = delete;
    tViewportRenderLists& operator=(const tViewportRenderLists&) = delete;

    void fReset();
    // Whether every list of both sets and the light array are empty.
    bool fIsEmpty() const noexcept;

    tRenderableLists mLists;
    tRenderableLists mDepthPrepass;
    tGrowableArray<tSceneLight*> mLights;
    // The light combinations the lists' instances point at.
    tViewLightCombos mCombos;
};
} // namespace Ekr::Gfx
