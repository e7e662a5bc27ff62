#pragma once

// What joins the screen's frames from outside it: hooks at a frame's begin and end, in the
// pre-lighting job (on the job's thread) and after each drawn viewport's alpha passes (with its
// target bound, its rectangle set and the pass context of those passes: debug drawing per
// viewport goes there); the process-wide renderers every screen runs at the start of its frames;
// and the render-to-texture agents drawn each frame before the views. Added and removed from
// the main thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <vector>

namespace Ekr::Gfx
{
class tRenderToTextureAgent;
class tScreen;
class tViewport;
struct tPassContext;

class tScreenFrameHooks
{
public:
    enum eKind : u32
    {
        cBeginFrame,
        cEndFrame,
        cPreLighting,
        cKindCount,
    };
    using tFrameHook = void (*)(void* user, tScreen& screen);
    using tViewportHook = void (*)(void* user, tScreen& screen, const tViewport& viewport,
                                   const tPassContext& pass);
    // What draws into textures the views then read (ground-cover stamp maps).
    using tFrameStartRenderer = void (*)(tScreen& screen);

    explicit tScreenFrameHooks(tScreen& screen) noexcept;
    ~tScreenFrameHooks();
    tScreenFrameHooks(const tScreenFrameHooks&) = delete;
    tScreenFrameHooks& operator=(const tScreenFrameHooks&) = delete;

    void fAddFrameHook(eKind kind, void* user, tFrameHook hook);
    void fAddViewportHook(void* user, tViewportHook hook);
    // Removes every hook of the user; false when it had none.
    bool fRemoveHooks(void* user);
    void fRun(eKind kind);
    void fRunViewportHooks(const tViewport& viewport, const tPassContext& pass);

    // Process-wide renderers every screen runs at the start of its frames, before any view is
    // drawn, in the order added (a renderer added twice runs once). Added from the main thread.
    static void fAddFrameStartRenderer(tFrameStartRenderer renderer);
    void fRunFrameStartRenderers();

    // Render-to-texture agents, drawn each frame in the order they were added (with
    // "Renderer_Settings_RenderRttAgents").
    void fAddAgent(tRenderToTextureAgent* agent);
    bool fRemoveAgent(tRenderToTextureAgent* agent);
    // Whether a frame draws agents (their textures may change every frame).
    bool fHasAgents() const noexcept;
    // Draws one agent now: pass 2 after a depth clear, then pass 0 after a colour clear, then
    // the resolve. Outside a frame it begins and ends one around that.
    void fRenderAgent(tRenderToTextureAgent& agent);
    // Every agent, in the frame (with "Renderer_Settings_RenderRttAgents").
    void fDrawAgents();

    // Lets go of every hook and agent.
    void fClear();

private:
    struct tHook
    {
        u32 mKind;
        void* mUser;
        tFrameHook mFrame;
        tViewportHook mViewport;
    };

    void fDrawAgent(tRenderToTextureAgent& agent);

    tScreen& mScreen;
    std::vector<tHook> mHooks;
    std::vector<tRefCounterPtr<tRenderToTextureAgent>> mAgents;
};
} // namespace Ekr::Gfx
