// 10,000 instances of 100 batches filed into a view's render lists, sorted and drawn on the
// recording device through a material file, with runs of like instances drawn as one
// instanced draw against every instance drawn alone; and the filing and sorting alone.

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/drawing/tFileMaterial.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "mtlc/MaterialCompiler.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Ekr::Gfx;

// Builds a scene of instances that share one quad and one material, then times filing their
// records into render lists and sorting them, with and without the drawing. The scene's
// constructor compiles and places the material family, makes the batches and prepares the records
// once; the timed loops refill the lists from those records. Both benchmarks have to test mPlaced
// first, because a scene whose family failed has no batches or records.
constexpr u32 cInstances = 10000;
constexpr u32 cBatches = 100;

const char* const cFamily = R"(list
shader vertex placed.vs uses gModelPosToWorld
glue tVsGlueModelPosToWorld gModelPosToWorld
shader vertex instanced.vs
list
shader pixel tinted.ps uses gInstanceTint
pass
feature 0 0 1 0 1 1
feature 0 1 0 0 0 1
)";

struct tScene
{
    tScene()
    {
        std::vector<u8> bytes;
        std::string error;
        // The reader ignores the requested name and returns the same empty main for it, so the
        // family compiles without shader files on disk.
        Tools::fCompileMaterialSource(
            cFamily,
            [](const std::string&, std::string& text, std::string&)
            {
                text = "void main() { }\n";
                return true;
            },
            bytes, error);
        mImage = lip::OwnedImage(bytes);
        // The order of the conditions matters: the runtime is built from a placed file, and a
        // failure at one step leaves the later ones undone and mPlaced false.
        mPlaced = fPlaceMaterialFile(mImage.fData(), mImage.fSize(), mPins) == lip::tLoadResult::cOk &&
                  fBuildMaterialFileRuntime(fFile(), *mDevice) && mDevice->fCreateSystemResources();
        if (!mPlaced)
        {
            return;
        }
        mDevice->fBeginFrame();
        mMaterial = new tFileMaterial();
        mMaterial->fSetMaterialFile(&fFile());
        mMaterial->mFeatureCount = 2;
        for (u32 b = 0; b < cBatches; ++b)
        {
            tRenderBatchDesc desc;
            desc.mState = &mMaterial->mRenderState;
            desc.mMaterial = mMaterial.fGetRawPtr();
            desc.mVertexFormat = &mDevice->fSysGeometry().fFormat();
            desc.mVertexBuffer = &mDevice->fSysGeometry();
            desc.mIndexBuffer = &mDevice->fSysIndices();
            // The same quad, told apart by the vertex count the description records.
            desc.mVertexCount = 4 + b;
            desc.fSetPrimitives(2, 0);
            // Batch 0 records 4 vertices and batch 99 records 103, so no two descriptions are
            // equal and the find cannot return a batch made earlier in the loop.
            mBatches.push_back(tRenderBatch::fFindOrCreate(desc));
        }
        // Both arrays get their full size before addresses are taken: instances point at matrices
        // and records at instances, so growing either later would leave dangling pointers.
        mMatrices.resize(cInstances, Math::tMat3f::cIdentity);
        mObjects.reset(new tRenderInstance[cInstances]);
        std::mt19937 random(7);
        for (u32 i = 0; i < cInstances; ++i)
        {
            mMatrices[i].mRow0.w = static_cast<f32>(i);
            mObjects[i].mWorldMatrix = &mMatrices[i];
            tRenderRecord record;
            record.mInstance = &mObjects[i];
            // A fixed seed repeats the same mix in each run. About 100 instances fall to a batch,
            // scattered through the records, so it is the sort that brings like instances
            // together.
            record.mBatch = mBatches[random() % cBatches];
            mRecords.push_back(record);
        }
    }
    ~tScene()
    {
        // Users go before what they use: the lists and records refer to batches, and the batches
        // were described with raw pointers into the material. The device's bound pass is cleared
        // before the material file's runtime is released.
        mLists.fClear();
        mRecords.clear();
        mBatches.clear();
        mMaterial.fRelease();
        if (mPlaced)
        {
            mDevice->fSetBoundPass(nullptr);
            fReleaseMaterialFile(fFile());
            fUnloadInPlaceFile(fFile().base, mPins);
        }
    }
    lip::tMaterialFile& fFile() const { return *reinterpret_cast<lip::tMaterialFile*>(mImage.fData()); }
    void fFileAndSort()
    {
        // Without the clear, each iteration would add another 10,000 instances to those of the
        // last.
        mLists.fClear();
        for (const tRenderRecord& record : mRecords)
        {
            mLists.fAddInstance(record);
        }
        mLists.fSort();
    }

    // Declared first, so it is destroyed after the other members.
    tRefCounterPtr<tDevice> mDevice{new tDevice()};
    lip::OwnedImage mImage;
    tPinList mPins;
    bool mPlaced = false;
    tRefCounterPtr<tFileMaterial> mMaterial;
    std::vector<tRefCounterPtr<tRenderBatch>> mBatches;
    std::vector<Math::tMat3f> mMatrices;
    std::unique_ptr<tRenderInstance[]> mObjects;
    std::vector<tRenderRecord> mRecords;
    tRenderableLists mLists;
    tPassContext mPass;
};

void fFileAndSortInstances(benchmark::State& state)
{
    tScene scene;
    if (!scene.mPlaced)
    {
        state.SkipWithError("the family does not place");
        return;
    }
    for (auto _ : state)
    {
        scene.fFileAndSort();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cInstances));
}
BENCHMARK(fFileAndSortInstances)->Unit(benchmark::kMillisecond);

// Argument 1: runs drawn instanced; 0: every instance drawn alone.
void fFileSortAndDrawInstances(benchmark::State& state)
{
    tScene scene;
    if (!scene.mPlaced)
    {
        state.SkipWithError("the family does not place");
        return;
    }
    scene.mMaterial->mInstancing = state.range(0) != 0;
    for (auto _ : state)
    {
        scene.fFileAndSort();
        fRenderAll(scene.mLists, *scene.mDevice, scene.mPass);
        // Opens the next iteration's frame; the first one was opened in the scene's constructor.
        scene.mDevice->fBeginFrame();
    }
    state.counters["draws"] = static_cast<double>(scene.mLists.fTotals().mInstances);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cInstances));
}
BENCHMARK(fFileSortAndDrawInstances)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
