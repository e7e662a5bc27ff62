/*
 * Plays one effect system as part of the canvas tree. A system is handed over directly or spawned
 * from a path, and is paused at once; the tick counts the delay down, resumes the system, and
 * later asks for this canvas to be deleted when the system reports itself removable. Drawing walks
 * the system's entity tree and queues its renderables at one shared depth. The remaining setters
 * pass a value on to the held system and do nothing without one, so they have to come after the
 * system is set.
 */
#include "engine/fx/tScreenSpaceFxSystem.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Gui
{
namespace
{
// Turning this off skips the drawing alone; the tick still counts the delay and still removes a
// finished effect.
tDevVarBool gDrawScreenSpaceFx("Renderer_Settings_ScreenSpaceFx", true);
tDevVarBool gForceDepth("Renderer_ScreenSpaceFx_DoDepth", false);
tDevVarFloat gForcedDepth("Renderer_ScreenSpaceFx_Depth", 0.5f);

// A node, then its children in order.
void fAddRenderables(tEntity& node, f32 depth, tCanvasDrawTarget& target)
{
    // A node that cannot be drawn adds no item, but its children are still visited, since
    // renderables may sit below plain entities.
    if (auto* renderable = fLogicCast<Gfx::tRenderableEntity>(&node))
    {
        Gfx::tRenderRecord item;
        item.mInstance = renderable;
        item.mBatch = renderable->fRenderBatch();
        item.mSortDistance = depth;
        target.fAddScreenSpaceItem(item);
    }
    for (u32 i = 0; i < node.fChildCount(); ++i)
    {
        fAddRenderables(*node.fChild(i), depth, target);
    }
}
} // namespace

tScreenSpaceFxSystem::~tScreenSpaceFxSystem() = default;

void tScreenSpaceFxSystem::fOnTick(f32 time)
{
    tCanvas::fOnTick(time);
    mDelay -= time;
    // The test is strict, so a delay that lands exactly on zero waits one more tick: 0.5 with
    // ticks of 0.25 starts at the third. The default of -1 starts at the first.
    if (mDelay < 0.0f)
    {
        if (mSystem)
        {
            mSystem->fPause(false);
        }
        // Parks the countdown so that a later pause is not undone by the next tick. Floats of this
        // size are 1024 apart, so subtracting a frame time leaves the value unchanged. A system
        // set after this point stays paused until a new delay is set or it is resumed directly.
        mDelay = 1e10f;
    }
    if (mSystem && mSystem->fRemoveable())
    {
        // Kept as the last step, so no member is touched after the canvas has asked to go.
        fDeleteSelf();
    }
}

void tScreenSpaceFxSystem::fAddToRenderList(tCanvasDrawTarget& target) const
{
    if (!gDrawScreenSpaceFx || !mSystem)
    {
        return;
    }
    // Without the forced value the depth is the z given to fSetSystemPosition, read again at each
    // draw.
    const f32 depth = gForceDepth ? static_cast<f32>(gForcedDepth) : mSystem->fGetMatrix().fTranslation().z;
    fAddRenderables(*mSystem, depth, target);
}

void tScreenSpaceFxSystem::fSetSystemPath(const char* path, s32 loopCount, s32 localSpace)
{
    tSceneGraph* scene = tSceneGraph::fApplicationSceneGraph();
    fSetSystem(tRefCounterPtr<Effects::tFxSystem>(
        scene != nullptr
            ? Effects::tFxSystem::fSpawnFxChildFromPath(scene->fRootEntity(), path, loopCount, localSpace != 0)
            : nullptr));
}

void tScreenSpaceFxSystem::fSetSystem(const tRefCounterPtr<Effects::tFxSystem>& system)
{
    mSystem = system;
    if (mSystem)
    {
        mSystem->fSetScreenSpace();
        mSystem->fPause(true);
    }
}

void tScreenSpaceFxSystem::fSetPausedSystem(bool paused)
{
    if (mSystem)
    {
        mSystem->fPause(paused);
    }
}

void tScreenSpaceFxSystem::fSetSystemPosition(f32 x, f32 y, f32 z)
{
    if (mSystem)
    {
        // Starting from identity drops any earlier rotation or scale. With the origin at (100,
        // 50), a point 2 up the effect's own y axis lands at y 48.
        Math::tMat3f matrix = Math::tMat3f::cIdentity;
        matrix.fSetYAxis(Math::tVec3f(0.0f, -1.0f, 0.0f));
        matrix.fSetTranslation(Math::tVec3f(x, y, z));
        mSystem->fMoveToXForm(matrix);
    }
}

void tScreenSpaceFxSystem::fFadeOutSystems(f32 seconds)
{
    if (mSystem)
    {
        mSystem->fFadeEmissionRateOutOverTime(seconds);
    }
}

void tScreenSpaceFxSystem::fOverrideSystemAlphas(f32 alpha)
{
    if (mSystem)
    {
        mSystem->fOverrideSystemAlpha(alpha, "");
    }
}

void tScreenSpaceFxSystem::fFastForward(f32 seconds)
{
    if (mSystem)
    {
        mSystem->fFastForward(seconds);
    }
}

void tScreenSpaceFxSystem::fSetEmissionRates(f32 percent)
{
    if (mSystem)
    {
        mSystem->fSetEmissionPercent(percent);
    }
}

void tScreenSpaceFxSystem::fExportScriptInterface(tScriptVm& vm)
{
    using T = tScreenSpaceFxSystem;
    // Scripts reach the path form under the name SetSystem; the form that takes a system pointer
    // is not bound.
    vm.fNamespace("Gui").fBind("ScreenSpaceFxSystem",
                               tScriptClass<T, tScriptCountedAlloc<T>>(vm.fVm())
                                   .fFunc("SetSystem", &T::fSetSystemPath)
                                   .fFunc("SetPaused", &T::fSetPausedSystem)
                                   .fFunc("SetPosition", &T::fSetSystemPosition)
                                   .fFunc("SetDelay", &T::fSetDelay)
                                   .fFunc("FadeOutSystems", &T::fFadeOutSystems)
                                   .fFunc("OverrideSystemAlphas", &T::fOverrideSystemAlphas)
                                   .fFunc("FastForward", &T::fFastForward)
                                   .fFunc("SetEmissionRates", &T::fSetEmissionRates));
}
} // namespace Ekr::Gui
