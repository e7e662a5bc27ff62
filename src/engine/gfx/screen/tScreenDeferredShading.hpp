#pragma once

// The screen's deferred shading: the G-buffer (two colour surfaces, diffuse colour and normal,
// over the scene set's depth), the light-pass material, the light-volume sphere and the
// full-screen quad; whether this frame goes through them; and the light pass of a viewport with
// what is drawn over its lit result. The objects are made and released on the main thread; the
// light pass runs there once the frame's jobs are done.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
namespace lip
{
struct tMaterialFile;
}

namespace Gfx
{
class tDeferredShadingMaterial;
class tLightVolumeSphere;
class tRenderBatch;
class tRenderableLists;
class tRenderToTexture;
class tScreen;

class tScreenDeferredShading
{
public:
    explicit tScreenDeferredShading(tScreen& screen) noexcept;
    ~tScreenDeferredShading();
    tScreenDeferredShading(const tScreenDeferredShading&) = delete;
    tScreenDeferredShading& operator=(const tScreenDeferredShading&) = delete;

    // Deferred shading is allowed (by the screen's owner) and "Renderer_Deferred" is on.
    bool fActive() const noexcept;
    void fSetAllowed(bool allowed) noexcept { mAllowed = allowed; }
    // Whether a frame draws deferred: deferred shading is active and the lighting objects are
    // ready (the G-buffer made, the lighting material's file loaded).
    bool fDraws() const noexcept;
    // The lighting objects while deferred shading is active: the light-pass material (of `file`,
    // else the engine's deferred shading file of the default set), the light-volume sphere and
    // the full-screen quad, then the G-buffer. Nothing when they exist.
    void fCreateResources(lip::tMaterialFile* file = nullptr);
    void fReleaseResources();
    // The G-buffer at the scene set's size (none without the lighting objects or the set).
    void fCreateGBuffer();
    void fReleaseGBuffer();

    tDeferredShadingMaterial* fLighting() const noexcept { return mLighting.fGetRawPtr(); }
    tRenderBatch* fLightQuad() const noexcept { return mLightQuad.fGetRawPtr(); }
    tRenderToTexture* fGBuffer() const noexcept { return mGBuffer.fGetRawPtr(); }

    // Decided at the start of each frame's world: whether it goes through the G-buffer.
    void fBeginFrame() noexcept { mFrameDeferred = fDraws(); }
    bool fFrameDeferred() const noexcept { return mFrameDeferred; }

    // The light pass of a drawn viewport into its lighting target, then the lists drawn over the
    // lit result (pass 9 with list 3, pass 0 with list 4), the frame's lists after its own.
    void fLightViewport(u32 index, tRenderableLists& frameLists);

private:
    tScreen& mScreen;
    tRefCounterPtr<tRenderToTexture> mGBuffer;
    tRefCounterPtr<tDeferredShadingMaterial> mLighting;
    tRefCounterPtr<tLightVolumeSphere> mLightVolume;
    tRefCounterPtr<tRenderBatch> mLightQuad;
    bool mAllowed = true;
    bool mFrameDeferred = false;
};
} // namespace Gfx
} // namespace Ekr
