/*
 * Measures the time of a scene frame holding eight particle systems, on one worker and on four.
 * The effect is written as text, compiled to an image in memory and loaded in place, and all eight
 * systems are created from the one definition inside that image. Sixty untimed frames bring them
 * to a steady load before timing starts. The image therefore has to outlive the scene, and is
 * unloaded only after the scene is gone.
 */
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/fx/tFxFile.hpp"
#include "engine/fx/tParticleSystem.hpp"
#include "engine/fx/tParticleSystemDef.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "animc/AnimCompiler.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace Ekr;

// Two equal keys at 0 and 1 make a graph that is constant over its range: a value of 2 becomes
// "key 0 2" and "key 1 2".
std::string fFlat(const std::string& list, const std::string& type, const std::string& value)
{
    return "graph " + list + " " + type + " baked hold\nkey 0 " + value + "\nkey 1 " + value + "\n";
}

// 1,250 particles a second living a second, sorted youngest first, from a sphere.
std::string fSource()
{
    std::string source = "effect\nlifetime 1\nparticles puffs emitter 1 sort 3\n";
    // The graphs carry no names, only a list, a type and their keys, so keep their order when
    // editing.
    source += fFlat("emission", "f32", "1250") + "graph emission f32 baked range 0 6\nkey 0 0\n" +
              fFlat("emission", "f32", "2") + fFlat("emission", "v2", "2 2") +
              fFlat("emission", "v3", "0 0 0") + fFlat("emission", "v3", "0 0 0") +
              fFlat("emission", "v3", "1 1 1") + "graph emission f32 baked range 0 0.2\nkey 0 0.9\n" +
              "graph particle v2 baked\nkey 0 1 1\nkey 1 2 2\n" + fFlat("particle", "f32", "1") +
              "graph particle f32 baked\nkey 0 1\nkey 1 0.2\n" +
              "graph particle v4 baked\nkey 0 1 1 1 1\nkey 1 1 1 1 0\n" + fFlat("particle", "f32", "0");
    return source;
}

void BM_ParticleFrames(benchmark::State& state)
{
    const u32 workers = static_cast<u32>(state.range(0));
    std::vector<u8> bytes;
    std::string error;
    if (!Tools::fCompileAnimSource(fSource(), bytes, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    lip::OwnedImage image(bytes);
    tPinList pins;
    if (fLoadInPlaceFile(image.fData(), image.fSize(), lip::cFxFileType, pins) != lip::tLoadResult::cOk)
    {
        state.SkipWithError("the effect does not load");
        return;
    }
    // The file and the definition are references into the image's own memory, not copies.
    const auto& file = *reinterpret_cast<const lip::tFxFile*>(image.fData());
    const auto& def = *lip::cast<lip::tParticleSystemDef>(file.mObjects[0].get());
    // This setting is static and outlasts the scene, so it is set again at the end.
    tSceneGraph::fSetRenderedSets(0, 1);
    {
        tRefCounterPtr<tSceneGraph> scene(new tSceneGraph(new tLogicThreadPool(workers)));
        scene->fSetSpatialCube(64.0f, 0.0f, 0.0f, 0.0f, 4);
        // A fixed seed restarts the random sequence at the same point for each call.
        tRandom::fSeedObjectiveRand(3);
        for (u32 i = 0; i < 8; ++i)
        {
            tRefCounterPtr<Effects::tParticleSystem> system(new Effects::tParticleSystem(def));
            system->fAttachAndSpawn(&scene->fRootEntity());
        }
        // A second of frames fills every system to its steady 1,250.
        for (u32 frame = 0; frame < 60; ++frame)
        {
            scene->fBeginFrame();
            scene->fTick(1.0f / 60.0f);
        }
        for (auto _ : state)
        {
            scene->fBeginFrame();
            scene->fTick(1.0f / 60.0f);
        }
        // Eight systems of 1,250 particles make 10,000 items a frame, so the reported rate is
        // particles per second.
        state.SetItemsProcessed(state.iterations() * 10000);
        scene->fClear();
    }
    tSceneGraph::fSetRenderedSets(-1, -1);
    fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(image.fData()), pins);
}
BENCHMARK(BM_ParticleFrames)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
