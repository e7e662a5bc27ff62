#pragma once

// A frame test on the OpenGL back end with the engine's default allocators made: the engine
// material files it is given are compiled from their sources, loaded through the depot and put
// in their allocator slots, and a white texel stands ready for a material to sample. A fixture
// built on it releases what it drew before this TearDown runs.

#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/TextureFixtures_test.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/scene/render/tRenderableLists.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Ekr::Gfx
{
class tDefaultAllocatorsFrameTest : public tDeviceFileTest<tGlFrameTest>
{
protected:
    // (allocator slot, engine material name without extension)
    using tMaterialSlot = std::pair<u32, const char*>;

    // Called by a fixture's SetUp after this one's.
    void fMakeAllocators(std::initializer_list<tMaterialSlot> files)
    {
        fRegisterMaterialFileClasses();
        tDefaultAllocators& allocators = tDefaultAllocators::fInstance();
        for (const auto& [slot, name] : files)
        {
            const std::vector<u8> image = fCompileEngineMaterial(std::string(name) + ".mtlml");
            ASSERT_FALSE(image.empty()) << name;
            fWriteRaw(std::string("data/shaders/engine/") + name + ".mtlb",
                      std::string(image.begin(), image.end()));
            tResourcePtr file =
                mDepot->fQuery({Rtti::FixedId::tMaterialFile,
                                tFilePathPtr((std::string("shaders\\engine\\") + name + ".mtlb").c_str())});
            file->fLoadDefault(nullptr);
            file->fBlockUntilLoaded();
            ASSERT_TRUE(file->fIsLoaded()) << fLoadFailureReason(file.fGetRawPtr());
            allocators.mMaterialFiles[slot] = file;
        }
        // As the screen has it: the frame's start sends the ranges written since the last frame.
        fSetPendingUploadsEnabled(true);
        const tDefaultAllocatorSizes sizes{0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
        allocators.fCreateAllocators(*mDevice, sizes);
        const u8 white[4] = {255, 255, 255, 255};
        ASSERT_TRUE(fLoadTexels(mTexture, *mDevice, white, 1));
    }

    void TearDown() override
    {
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        tDefaultAllocators& allocators = tDefaultAllocators::fInstance();
        allocators.fDestroyAllocators();
        fSetPendingUploadsEnabled(false);
        for (tResourcePtr& file : allocators.mMaterialFiles)
        {
            file.fRelease();
        }
        tDeviceFileTest::TearDown();
    }

    // What the viewport shows: the frame cleared to black, then the lists fAdd fills drawn.
    template <typename tAdd>
    void fDraw(tAdd&& fAdd)
    {
        fBindTarget();
        const f32 black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), black);
        tRenderableLists lists;
        fAdd(lists);
        lists.fSort();
        fRenderAll(lists, *mDevice, mPass);
    }

    tPlatformTexture mTexture;
};
} // namespace Ekr::Gfx
