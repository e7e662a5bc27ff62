/*
 * Keeps the callbacks and render-to-texture agents that outside code attaches to one screen's
 * frames, and runs them on request. Frame and viewport hooks share one list, told apart by which
 * function pointer is set, while frame-start renderers sit in a list common to all screens. Hooks
 * and agents run from a copy of their list, so a callback may add or remove entries during a run
 * and the change shows from the next run. Agents are drawn through fDrawAgent, either with the
 * frame or one at a time.
 */
#include "engine/gfx/screen/tScreenFrameHooks.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/screen/tRenderToTextureAgent.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <algorithm>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gRenderRttAgents("Renderer_Settings_RenderRttAgents", true);

// Built on first use, so a renderer can register even during static initialisation, whatever the
// order of the source files.
std::vector<tScreenFrameHooks::tFrameStartRenderer>& fFrameStartRenderers()
{
    // Process lifetime: screens made late still find it.
    static auto* renderers = new std::vector<tScreenFrameHooks::tFrameStartRenderer>();
    return *renderers;
}
} // namespace

tScreenFrameHooks::tScreenFrameHooks(tScreen& screen) noexcept : mScreen(screen) {}

// Defaulted here because the header only forward-declares tRenderToTextureAgent, which mAgents
// refers to.
tScreenFrameHooks::~tScreenFrameHooks() = default;

void tScreenFrameHooks::fAddFrameHook(eKind kind, void* user, tFrameHook hook)
{
    mHooks.push_back(tHook{kind, user, hook, nullptr});
}

void tScreenFrameHooks::fAddViewportHook(void* user, tViewportHook hook)
{
    // cKindCount is no real frame kind, so fRun with cBeginFrame, cEndFrame or cPreLighting passes
    // over this entry.
    mHooks.push_back(tHook{cKindCount, user, nullptr, hook});
}

bool tScreenFrameHooks::fRemoveHooks(void* user)
{
    const std::size_t before = mHooks.size();
    std::erase_if(mHooks, [user](const tHook& hook) { return hook.mUser == user; });
    return mHooks.size() != before;
}

void tScreenFrameHooks::fRun(eKind kind)
{
    // A hook removed by an earlier one in this run is still called from the copy, so its user must
    // stay valid until the run ends.
    for (const tHook& hook : std::vector<tHook>(mHooks))
    {
        if (hook.mKind == kind && hook.mFrame != nullptr)
        {
            hook.mFrame(hook.mUser, mScreen);
        }
    }
}

void tScreenFrameHooks::fRunViewportHooks(const tViewport& viewport, const tPassContext& pass)
{
    for (const tHook& hook : std::vector<tHook>(mHooks))
    {
        if (hook.mViewport != nullptr)
        {
            hook.mViewport(hook.mUser, mScreen, viewport, pass);
        }
    }
}

void tScreenFrameHooks::fAddFrameStartRenderer(tFrameStartRenderer renderer)
{
    std::vector<tFrameStartRenderer>& renderers = fFrameStartRenderers();
    if (renderer != nullptr && std::find(renderers.begin(), renderers.end(), renderer) == renderers.end())
    {
        renderers.push_back(renderer);
    }
}

void tScreenFrameHooks::fRunFrameStartRenderers()
{
    for (const tFrameStartRenderer renderer : fFrameStartRenderers())
    {
        renderer(mScreen);
    }
}

// Duplicates are kept: an agent added twice is drawn twice a frame, and fRemoveAgent takes out one
// entry per call.
void tScreenFrameHooks::fAddAgent(tRenderToTextureAgent* agent)
{
    if (agent != nullptr)
    {
        mAgents.push_back(tRefCounterPtr<tRenderToTextureAgent>(agent));
    }
}

bool tScreenFrameHooks::fRemoveAgent(tRenderToTextureAgent* agent)
{
    for (auto it = mAgents.begin(); it != mAgents.end(); ++it)
    {
        if (it->fGetRawPtr() == agent)
        {
            mAgents.erase(it);
            return true;
        }
    }
    return false;
}

// Does not consult gRenderRttAgents, so a direct request draws even with the setting off.
void tScreenFrameHooks::fRenderAgent(tRenderToTextureAgent& agent)
{
    if (mScreen.fInFrame())
    {
        fDrawAgent(agent);
        return;
    }
    mScreen.fBeginFrame();
    fDrawAgent(agent);
    mScreen.fEndFrame();
}

bool tScreenFrameHooks::fHasAgents() const noexcept
{
    return gRenderRttAgents && !mAgents.empty();
}

void tScreenFrameHooks::fDrawAgents()
{
    if (!gRenderRttAgents)
    {
        return;
    }
    // The copied pointers hold references, so an agent that removes itself while gathering lives
    // until the loop ends.
    for (const tRefCounterPtr<tRenderToTextureAgent>& agent :
         std::vector<tRefCounterPtr<tRenderToTextureAgent>>(mAgents))
    {
        fDrawAgent(*agent);
    }
}

void tScreenFrameHooks::fDrawAgent(tRenderToTextureAgent& agent)
{
    tRenderToTexture* const target = agent.mTargets.fGetRawPtr();
    tDevice* const device = mScreen.fDevice();
    if (target == nullptr || device == nullptr)
    {
        return;
    }
    tScreenDrawing& drawing = mScreen.fDrawing();
    drawing.fMarker("RenderToTexture");
    drawing.fBindWithRect(target, tScreenDrawing::fFullRect(), false);
    tRenderableLists lists;
    agent.fGatherRenderables(lists);
    lists.fSort();
    tPassContext pass;
    tCameraMatrices matrices;
    drawing.fFillPass(pass, matrices, agent.mCamera, tScreenDrawing::cPassDepth, target,
                      tScreenDrawing::fFullRect());
    // The pass is given the address of this local, so it must stay in scope through both draws;
    // without a light the count is 0.
    const tSceneLight* const light = agent.mLight;
    pass.fSetLights(&light, light != nullptr ? 1 : 0, true, true);
    drawing.fClearBound(false, true);
    fRenderAll(lists, *device, pass);
    pass.mPassKind = tScreenDrawing::cPassWorld;
    // Clears colour only: the depth laid down by the first pass stays for this one, which draws
    // the same sorted lists.
    drawing.fClear(true, false, agent.mClearColour, 0);
    fRenderAll(lists, *device, pass);
    if (agent.mResolveTarget && agent.mResolveTarget->fColorTargetCount() != 0)
    {
        target->fResolveTo(mScreen, agent.mResolveTarget->fTexture(0).fPlatformHandle(), 0);
    }
    else
    {
        mScreen.fSetCurrentRenderTargetSet(nullptr);
    }
    // Direct3D 11 does not let a texture be read by shaders while it is bound as an output, so the
    // targets are unbound before the views sample them.
    device->fImmediateContext()->OMSetRenderTargets(0, nullptr, nullptr);
}

// Frame-start renderers stay registered, since they belong to the process and not to this screen.
void tScreenFrameHooks::fClear()
{
    mHooks.clear();
    mAgents.clear();
}
} // namespace Ekr::Gfx
