// One frame of the post effects on the recording device at 1280 x 720: a sequence with fog,
// depth of field, HDR (luminance, bloom, tone map) and FXAA, built over the engine's post-effect
// material file, its three stages rendered for a viewport covering the screen. The counters
// give the frame's passes, draws and shader-resource binds as the device recorded them.

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/materials/EngineShaderSources_test.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "mtlc/MaterialCompiler.hpp"
#include "platform/gfx/D3d11.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Ekr::Gfx;

// Compiles the post-effect materials from source into an image in memory, places it, builds its
// runtime on a device and times the sequence that draws with it. Set-up runs in dependency order:
// system resources, material runtime, screen, targets, sequence, and last the file that the pass
// materials draw from. The same frame function serves the counted frame and the timed ones, so the
// counters describe what is timed. A failed compile or load ends the benchmark with an error
// before a device exists.
void fPostEffectFrame(benchmark::State& state)
{
    std::string source;
    std::string error;
    std::vector<u8> bytes;
    if (!fReadEngineShaderSource("posteffects.mtlml", source, error) ||
        !Tools::fCompileMaterialSource(source, &fReadEngineShaderSource, bytes, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    lip::OwnedImage image(bytes);
    tPinList pins;
    if (fPlaceMaterialFile(image.fData(), image.fSize(), pins) != lip::tLoadResult::cOk)
    {
        state.SkipWithError("the post-effect material file does not load");
        return;
    }
    // A view of the image's own bytes, not a copy, so image has to stay alive until the file is
    // unloaded at the end.
    lip::tMaterialFile& file = *reinterpret_cast<lip::tMaterialFile*>(image.fData());
    {
        tRefCounterPtr<tDevice> device(new tDevice());
        device->fCreateSystemResources();
        fBuildMaterialFileRuntime(file, *device);
        tScreenCreateOpts options;
        options.mWidth = 1280;
        options.mHeight = 720;
        tScreenPtr screen(new tScreen(device.fGetRawPtr(), nullptr, options));
        tPostEffectManager manager;
        manager.fCreateTargets(*screen);
        tPostEffectSettings settings;
        settings.mFog = settings.mDepthOfField = settings.mHdr = settings.mFxaa = 1;
        const tStringPtr name("bench");
        manager.fCreateSequence(settings, nullptr, *screen, name, nullptr);
        const tPostEffectSequence* sequence = manager.fFindSequence(name);
        u32 passes = 0;
        // The null test stands in the loop condition, so a sequence that was not found gives zero
        // passes and no dereference.
        for (u32 stage = 0; sequence != nullptr && stage < tPostEffectManager::cStageCount; ++stage)
        {
            for (const tPostEffectPass& pass : sequence->mPassLists[stage].mPasses)
            {
                pass.mMaterial->fSetMaterialFile(&file);
                ++passes;
            }
        }
        Math::tRect whole;
        whole.mRight = 1.0f;
        whole.mBottom = 1.0f;
        const tCamera camera(tLens::fPerspective(0.1f, 500.0f, 1280.0f / 720.0f, 1.0f), tTripod());
        const auto frame = [&]
        {
            for (u32 stage = 0; stage < tPostEffectManager::cStageCount; ++stage)
            {
                manager.fRenderStage(*screen, name, whole, stage, true, &camera);
            }
        };
        // One frame counted from the device's record.
        Platform::D3d11::fClearRecordedCalls();
        frame();
        u32 draws = 0;
        u32 binds = 0;
        for (const std::string& call : Platform::D3d11::fRecordedCalls())
        {
            // A substring match: a recorded call with Draw in its text adds one, however often the
            // word occurs in it.
            draws += call.find("Draw") != std::string::npos ? 1 : 0;
            binds += call.find("SetShaderResources") != std::string::npos ? 1 : 0;
        }
        for (auto _ : state)
        {
            frame();
            state.PauseTiming();
            // The record grows with each frame, so it is emptied after each one with the clock
            // stopped; otherwise memory would grow with the iteration count. The recording itself
            // is timed.
            Platform::D3d11::fClearRecordedCalls();
            state.ResumeTiming();
        }
        state.counters["passes"] = passes;
        state.counters["draws"] = draws;
        state.counters["binds"] = binds;
        screen->fShutdown();
    }
    // Released after the inner block has closed, when the manager, screen and device pointers
    // declared there have gone out of scope, and before the image's bytes are freed.
    fReleaseMaterialFile(file);
    fUnloadInPlaceFile(file.base, pins);
}
BENCHMARK(fPostEffectFrame)->Unit(benchmark::kMicrosecond);
} // namespace
