#pragma once

// An effect played on the 2-D canvas (script class "ScreenSpaceFxSystem" of namespace "Gui"):
// the effect system lives below the scene graph's root but out of the scene's spatial sets, and
// the canvas tree ticks it and draws its renderables as screen-space items at the canvas depth.
// It starts the effect once its delay has run out (at the first tick unless a delay is set) and
// asks its frame to drop it when the effect is done.

#include "engine/fx/tFxSystem.hpp"
#include "engine/ui/canvas/tCanvas.hpp"

namespace Ekr::Gui
{
class tScreenSpaceFxSystem : public tCanvas
{
public:
    tScreenSpaceFxSystem() = default;
    ~tScreenSpaceFxSystem() override;

    // Counts the delay down; the system held when it runs out is un-paused, once.
    void fOnTick(f32 seconds) override;
    void fAddToRenderList(tCanvasDrawTarget& target) const override;

    // The effect file at the path (source or compiled name) from the scene depot, below the
    // application scene graph's root; holds nothing when it is no loaded effect.
    void fSetSystemPath(const char* path, s32 loopCount, s32 localSpace);
    // Holds the system for screen-space use, paused until the delay runs out.
    void fSetSystem(const tRefCounterPtr<Effects::tFxSystem>& system);
    Effects::tFxSystem* fSystem() const noexcept { return mSystem.fGetRawPtr(); }

    void fSetPausedSystem(bool paused);
    // The effect's origin at (x, y, z) with its y axis flipped (+y runs down the canvas).
    void fSetSystemPosition(f32 x, f32 y, f32 z);
    void fSetDelay(f32 seconds) noexcept { mDelay = seconds; }
    f32 fDelay() const noexcept { return mDelay; }
    void fFadeOutSystems(f32 seconds);
    void fOverrideSystemAlphas(f32 alpha);
    void fFastForward(f32 seconds);
    void fSetEmissionRates(f32 percent);

    static void fExportScriptInterface(tScriptVm& vm);

private:
    tRefCounterPtr<Effects::tFxSystem> mSystem;
    f32 mDelay = -1.0f;
};
} // namespace Ekr::Gui
