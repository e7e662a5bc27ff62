#pragma once

// The renderer's list builder: it fills a viewport's render lists from the scene for one frame.
// It gathers the lights the viewport sees (ordered, the ones that cannot light it dropped) and files the
// scene's visible renderables into the seven lists; with a depth-prepass target their opaque instances also
// go into the depth-prepass set. Each instance is filed with the combination of the viewport's lights that
// light it (none for unlit materials, nor, with deferred shading, for opaque instances).

namespace Ekr::Gfx
{
class tRenderScene;
class tViewport;
class tViewportRenderLists;

struct tListBuildOptions
{
    // The G-buffer passes draw the lists (deferred shading).
    bool mDeferred = false;
    bool mDepthPrepass = false;
};

void fBuildViewportLists(tRenderScene& scene, const tViewport& viewport, tViewportRenderLists& record,
                         const tListBuildOptions& options);
} // namespace Ekr::Gfx
