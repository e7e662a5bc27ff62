// Particle systems drawn on the OpenGL back end (Mesa's software rasteriser) as a player's view
// draws them: the effect compiled by animc, its particle material's file compiled from the
// engine's sources and loaded through the depot, the quads written into the default
// allocators, gathered into a view's lists and drawn through an orthographic camera at z = -5
// looking along +z whose window spans -1 to 1 (world (x, y) is the target's normalised point
// (-x, y)).

#include "engine/fx/tParticleSystem.hpp"

#include "engine/fx/tLoadedFx_test.hpp"
#include "engine/fx/tParticleSystemDef.hpp"
#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr::Effects
{
namespace
{
// A system that bursts one still particle a loop at its emitter, 0.2 above the entity (the
// "Translation" graph), of half-extents 0.4 x 0.2 (spawn size 4 x 2 times 0.1), in a flat colour.
std::string fBurstSource(const char* name, const char* options, const char* colour)
{
    return std::string("particles ") + name + " flags 1 " + options + "\n" +
           lip::fFlatGraph("emission", "f32", "1") + lip::fFlatGraph("emission", "f32", "0") +
           lip::fFlatGraph("emission", "f32", "0") + lip::fFlatGraph("emission", "v2", "4 2") +
           lip::fFlatGraph("emission", "v3", "0 0.2 0") + lip::fFlatGraph("emission", "v3", "0 0 0") +
           lip::fFlatGraph("emission", "v3", "1 1 1") + lip::fFlatGraph("emission", "f32", "100") +
           lip::fFlatGraph("particle", "v2", "1 1") + lip::fFlatGraph("particle", "f32", "0") +
           lip::fFlatGraph("particle", "f32", "1") + lip::fFlatGraph("particle", "v4", colour) +
           lip::fFlatGraph("particle", "f32", "0");
}

class GlParticleSystem : public Gfx::tDeviceFileTest<Gfx::tGlFrameTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Gfx::fRegisterMaterialFileClasses();
        const std::vector<u8> image = Gfx::fCompileEngineMaterial("particle.mtlml");
        ASSERT_FALSE(image.empty());
        fWriteRaw("data/shaders/engine/particle.mtlb", std::string(image.begin(), image.end()));
        mMaterialFile =
            mDepot->fQuery({Rtti::FixedId::tMaterialFile, tFilePathPtr("shaders\\engine\\particle.mtlb")});
        mMaterialFile->fLoadDefault(nullptr);
        mMaterialFile->fBlockUntilLoaded();
        ASSERT_TRUE(mMaterialFile->fIsLoaded()) << fLoadFailureReason(mMaterialFile.fGetRawPtr());
        // Small buffers: a few quads are all the test writes.
        const Gfx::tDefaultAllocatorSizes sizes{0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
        Gfx::tDefaultAllocators::fInstance().fCreateAllocators(*mDevice, sizes);
    }
    void TearDown() override
    {
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        Gfx::tDefaultAllocators::fInstance().fDestroyAllocators();
        Gfx::fSetPendingUploadsEnabled(false);
        mMaterialFile.fRelease();
        tDeviceFileTest::TearDown();
    }

    tResourcePtr mMaterialFile;
};

// Two systems, one simulated in world space and one in its local space, each placed by its
// entity: each particle shows as a quad of its emitter's size, facing the camera, centred where
// its emitter put it (entity plus translation), in its colour (bytes of the channels x 255,
// truncated: 0.5 is 127, 0.25 is 63); nothing is drawn beside the quads.
TEST_F(GlParticleSystem, EachParticleIsAQuadOfItsSizeAndColourWhereItsEmitterPutIt)
{
    const auto fx = lip::fCompileFx("effect\nlifetime 1\n" + fBurstSource("world", "", "1 0.5 0 1") +
                                    fBurstSource("local", "localspace", "0 0.25 1 1"));
    ASSERT_TRUE(fx);
    ASSERT_EQ((*fx)->mObjects.fCount(), 2u);
    struct tCase
    {
        Math::tVec3f mEntity;
        std::vector<f32> mColour;
    };
    const tCase cases[2] = {{Math::tVec3f(0.3f, 0.3f, 0.0f), {255.0f, 127.0f, 0.0f, 255.0f}},
                            {Math::tVec3f(-0.4f, -0.6f, 0.0f), {0.0f, 63.0f, 255.0f, 255.0f}}};
    tRefCounterPtr<tParticleSystem> systems[2];
    for (u32 i = 0; i < 2; ++i)
    {
        tRandom::fSeedObjectiveRand(7);
        systems[i] = new tParticleSystem(*lip::cast<lip::tParticleSystemDef>((*fx)->mObjects[i].get()),
                                         nullptr, mDepot.get());
        ASSERT_NE(systems[i]->fMaterial(), nullptr) << i;
        systems[i]->fMoveTo(cases[i].mEntity);
        systems[i]->fPrepareFrame(0.1f);
        systems[i]->fSimulateFrame(0.1f);
        ASSERT_EQ(systems[i]->fList().fParticleCount(), 1u) << i;
        ASSERT_TRUE(systems[i]->fRenderBatch()) << i;
    }

    // The frame's start sends the ranges written since the last frame to the GPU, as the
    // screen's does.
    Gfx::fSetPendingUploadsEnabled(true);
    Gfx::fBeginFrameAllAllocators();
    Gfx::fBeginFrameAllIndexAllocators();
    fLookAlongZ(0.0f);
    mCameraMatrices.mViewToWorld = mViewport->fCamera().fCameraToWorld();
    fBindTarget();
    const f32 clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), clear);
    Gfx::tRenderableLists lists;
    for (const auto& system : systems)
    {
        system->fAddToRenderLists(*mViewport, lists);
    }
    lists.fSort();
    Gfx::fRenderAll(lists, *mDevice, mPass);

    // The particles at (0.3, 0.5) and (-0.4, -0.4): centres at pixel (22.4, 16) and (44.8, 44.8),
    // 12.8 pixels to each side and 6.4 up and down (64 pixels over 2 units).
    const f32 centres[2][2] = {{22.4f, 16.0f}, {44.8f, 44.8f}};
    const std::vector<f32> black{0.0f, 0.0f, 0.0f, 255.0f};
    for (u32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const f32 cx = centres[i][0];
        const f32 cy = centres[i][1];
        const auto fAt = [&](f32 dx, f32 dy)
        { return fPixel(nullptr, static_cast<u32>(cx + dx), static_cast<u32>(cy + dy)); };
        for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, std::pair{-11.5f, 0.0f}, std::pair{11.5f, 0.0f},
                                     std::pair{0.0f, -5.5f}, std::pair{0.0f, 5.5f}})
        {
            EXPECT_TRUE(fNear(fAt(dx, dy), cases[i].mColour)) << "inside at " << dx << ", " << dy;
        }
        for (const auto& [dx, dy] : {std::pair{-14.5f, 0.0f}, std::pair{14.5f, 0.0f}, std::pair{0.0f, -8.0f},
                                     std::pair{0.0f, 8.0f}, std::pair{0.0f, 11.5f}})
        {
            EXPECT_TRUE(fNear(fAt(dx, dy), black)) << "outside at " << dx << ", " << dy;
        }
    }
    mDevice->fSetBoundPass(nullptr);
}
} // namespace
} // namespace Ekr::Effects
