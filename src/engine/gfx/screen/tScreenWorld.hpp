#pragma once

// The world's passes of the screen's frame: each viewport's render lists built from the scene,
// the depth prepass, the pre-lighting job (the world's opaque or G-buffer pass with the opaque
// world canvases, on a worker while the main thread runs the UI tick and the root canvas), the
// light pass of each viewport when deferred, and the alpha passes with the translucent world
// canvases and the viewport hooks, the post-effect stages between them.

#include "engine/base/core/Types.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace Ekr::Gfx
{
class tPostEffectMaterial;
class tScreen;

class tScreenWorld
{
public:
    explicit tScreenWorld(tScreen& screen) noexcept;
    ~tScreenWorld();
    tScreenWorld(const tScreenWorld&) = delete;
    tScreenWorld& operator=(const tScreenWorld&) = delete;

    // The first viewport's camera to the scene, every viewport's record reset, then the lists of
    // each viewport that is not hidden built (deferred when the frame is).
    void fBuildLists();
    // With "Renderer_Settings_RenderWorldDepthPrepass": the depth-prepass set cleared and each
    // drawn viewport's prepass lists drawn with pass 2.
    void fDepthPrepass();
    // The world: the pre-lighting job, `canvasTick` and the root canvas on this thread, the
    // wait for the jobs, the light passes, then the alpha passes; the world canvases are
    // emptied after it.
    void fRender(const std::function<void()>& canvasTick);
    // A frame that keeps the world drawn before: only `canvasTick` and the root canvas, the
    // world canvases emptied after them.
    void fTickCanvasesOnly(const std::function<void()>& canvasTick);
    // After `fBuildLists`: the bytes of everything the lists built would draw (the scene's
    // lighting settings, each viewport's lights as the shaders read them, each record's draw,
    // object matrix, tint, skinning palette, material values and textures, and the passes of the
    // post-effect sequence each drawn viewport names). Equal bytes draw the same world picture, but for
    // what can change behind an unchanged record: a record whose buffers may be rewritten in
    // place, or world canvases in the last drawn world, make the bytes differ from every other
    // description.
    void fDescribeLists(std::vector<u8>& into);
    // "Renderer_Settings_RenderWorld".
    static bool fEnabled() noexcept;
    // Forgets the frame's lists.
    void fClear() noexcept { mFrameLists.clear(); }

    // Draw counts of the last frame: depth prepass, world.
    const tRenderStats& fDepthPrepassStats() const noexcept { return mDepthPrepassStats; }
    const tRenderStats& fStats() const noexcept { return mStats; }
    void fResetStats() noexcept
    {
        mDepthPrepassStats = tRenderStats();
        mStats = tRenderStats();
    }

private:
    void fPreLightingJob();
    void fAlphaPasses(u32 index);

    tScreen& mScreen;
    // The pre-lighting job's lists of each viewport for the frame being drawn.
    std::vector<std::unique_ptr<tRenderableLists>> mFrameLists;
    tRenderStats mDepthPrepassStats;
    tRenderStats mStats;
    bool mDepthPrepassRan = false;
    // Whether the last world drawn had world-space canvases.
    bool mDrewWorldCanvases = false;
    // Makes each description of a world that may change unnoticed unlike every other.
    u64 mUnsteadyDescriptions = 0;
    std::vector<const tPostEffectMaterial*> mPasses;
};
} // namespace Ekr::Gfx
