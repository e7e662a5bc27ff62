#pragma once

// The screen's views: the viewports (one per split-screen user) with a render-list record each,
// the camera of the fixed 1280 x 720 space the 2-D layer is drawn in, and the areas of the back
// buffer the UI is laid out in. The viewports are changed from the main thread; the frame's jobs
// read them while they run.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tCamera.hpp"

#include <memory>
#include <vector>

namespace Ekr::Gfx
{
class tScreen;
class tViewport;
class tViewportRenderLists;

class tScreenViewports
{
public:
    explicit tScreenViewports(tScreen& screen);
    ~tScreenViewports();
    tScreenViewports(const tScreenViewports&) = delete;
    tScreenViewports& operator=(const tScreenViewports&) = delete;

    u32 fCount() const noexcept { return mViewports.fCount(); }
    const tViewport* fViewport(u32 index) const noexcept { return mViewports[index].fGetRawPtr(); }
    tViewport* fViewport(u32 index) noexcept { return mViewports[index].fGetRawPtr(); }
    // Viewports from index `count` on go; new ones are made up to it; every viewport gets a fresh
    // render-list record, also when the count is unchanged.
    void fSetCount(u32 count);
    // Lets go of the viewports and their records.
    void fClear();
    tViewportRenderLists& fLists(u32 index) noexcept { return *mLists[index]; }
    // The records of the viewports, one each (the renderer may have fewer while it shuts down).
    u32 fListCount() const noexcept { return static_cast<u32>(mLists.size()); }

    // A viewport is drawn when it is not hidden and its rectangle has a width and a height.
    static bool fIsDrawn(const tViewport& viewport) noexcept;
    // Each viewport's cameras fitted to its aspect (`tViewport::fFitCamerasToScreen`), then the
    // eye of the first viewport's render camera to the scene's eye-dependent groups.
    void fUpdateSceneCamera();

    // The whole back buffer: top 0, left 0, bottom its height, right its width.
    Math::tRect fComputeUnsafeRect() const noexcept;
    // The 16:9 safe area of the scene target set in pixels.
    Math::tRect fComputeSafePixelRect() const noexcept;
    // The orthographic camera of the 1280 x 720 space.
    const tCamera& fScreenCamera() const noexcept { return mScreenCamera; }

private:
    tScreen& mScreen;
    tGrowableArray<tRefCounterPtr<tViewport>> mViewports;
    std::vector<std::unique_ptr<tViewportRenderLists>> mLists;
    tCamera mScreenCamera;
};
} // namespace Ekr::Gfx
