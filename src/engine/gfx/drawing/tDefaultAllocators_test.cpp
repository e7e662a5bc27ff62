/*
 * Checks the budget arithmetic, the life of the shared buffers and the loading of the engine
 * material files. The fixtures use a set of their own instead of fInstance(), so nothing carries
 * over between tests. Both run on the recording device, and each empties its set before the base
 * fixture's TearDown. The material tests compile the files from their sources into a temporary
 * folder and read them through a depot.
 */
#include "engine/gfx/drawing/tDefaultAllocators.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
class DefaultAllocators : public tRecordingDeviceTest
{
protected:
    void TearDown() override
    {
        // The buffers were made on the fixture's device, so they go before the base class takes
        // that down.
        mSet.fDestroyAllocators();
        tRecordingDeviceTest::TearDown();
    }
    tDefaultAllocators mSet;
};

TEST(DefaultAllocatorSizes, BudgetsBecomeCounts)
{
    // Budget x 1,048,576 in single precision over the vertex size, truncated.
    EXPECT_EQ(tDefaultAllocators::fVertexCount(1.5f, 20), 78643u);
    // 4.7 x 1048576 is about 4928307 bytes; over 24 that is 205346.1, cut to 205346.
    EXPECT_EQ(tDefaultAllocators::fVertexCount(4.7f, 24), 205346u);
    EXPECT_EQ(tDefaultAllocators::fVertexCount(3.0f, 16), 196608u);
    EXPECT_EQ(tDefaultAllocators::fVertexCount(6.0f, 32), 196608u);
    EXPECT_EQ(tDefaultAllocators::fVertexCount(5.0f, 52), 100824u);
    // About 10485.76 bytes over 12 is 873.8, so the part of a vertex left over is dropped, not
    // rounded up.
    EXPECT_EQ(tDefaultAllocators::fVertexCount(0.01f, 12), 873u);
    EXPECT_EQ(tDefaultAllocators::fVertexCount(0.2f, 12), 17476u);
    EXPECT_EQ(tDefaultAllocators::fIndexCount(3.0f), 1572864u);
    // 1 MiB holds 524288 indices, and the last two are dropped to end on a whole triangle.
    EXPECT_EQ(tDefaultAllocators::fIndexCount(1.0f), 524286u);
    EXPECT_EQ(tDefaultAllocators::fIndexCount(0.0f), 0u);
    // A negative budget counts as empty instead of wrapping to a huge unsigned number.
    EXPECT_EQ(tDefaultAllocators::fVertexCount(-1.0f, 12), 0u);
}

TEST_F(DefaultAllocators, TheDefaultSetAndASecondCreate)
{
    mSet.fCreateAllocators(*mDevice, tDefaultAllocatorSizes());
    struct tExpected
    {
        const tGeometryBufferVRamAllocator* mAllocator;
        u32 mCount;
        u32 mStride;
    };
    // The counts follow from the default budgets and each format's stride; for instance 3 MiB over
    // 16 bytes is 196608 solid-colour vertices.
    for (const tExpected& expected : {tExpected{mSet.mFontVerts.fGetRawPtr(), 78643, 20},
                                      tExpected{mSet.mFullBrightVerts.fGetRawPtr(), 205346, 24},
                                      tExpected{mSet.mSolidColorVerts.fGetRawPtr(), 196608, 16},
                                      tExpected{mSet.mParticleVerts.fGetRawPtr(), 196608, 32},
                                      tExpected{mSet.mDecalVerts.fGetRawPtr(), 100824, 52},
                                      tExpected{mSet.mProjCursorVerts.fGetRawPtr(), 873, 12},
                                      tExpected{mSet.mPositionVerts.fGetRawPtr(), 17476, 12}})
    {
        ASSERT_NE(expected.mAllocator, nullptr);
        EXPECT_EQ(expected.mAllocator->fNumVerts(), expected.mCount);
        EXPECT_EQ(expected.mAllocator->fStride(), expected.mStride);
        EXPECT_EQ(expected.mAllocator->fFreeRanges().fCount(), 1u) << "all of it free";
    }
    ASSERT_TRUE(mSet.mIndices);
    EXPECT_EQ(mSet.mIndices->fNumIndices(), 1572864u);
    EXPECT_EQ(mSet.mIndices->fFormat(), tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList));

    // A second create keeps the first buffers, whatever the sizes.
    const tGeometryBufferVRamAllocator* font = mSet.mFontVerts.fGetRawPtr();
    tDefaultAllocatorSizes other;
    // 1 MiB over 20 bytes would be 52428 vertices, so a count still at 78643 proves that the new
    // size was ignored.
    other.mFontMB = 1.0f;
    mSet.fCreateAllocators(*mDevice, other);
    EXPECT_EQ(mSet.mFontVerts.fGetRawPtr(), font);
    EXPECT_EQ(font->fNumVerts(), 78643u);

    // Destroying hands every range back; a client still holding one keeps its allocator.
    tGeometryBufferVRamSlice held = mSet.mFontVerts->fAllocSlice(4);
    mSet.fDestroyAllocators();
    EXPECT_FALSE(mSet.mFontVerts);
    ASSERT_TRUE(held.mAllocator);
    // The slice's own reference keeps the allocator object alive, but its buffer is gone, hence no
    // vertices.
    EXPECT_EQ(held.mAllocator->fNumVerts(), 0u);
    // Handing a slice back after the destroy has to work still, and it empties the slice.
    held.mAllocator->fFreeSlice(held);
    EXPECT_EQ(held.mCount, 0u);
}

TEST_F(DefaultAllocators, ZeroBudgetsAllocateNothing)
{
    tDefaultAllocatorSizes zero;
    zero.mFontMB = zero.mFullBrightMB = zero.mSolidColorMB = zero.mParticleMB = zero.mDecalMB = 0.0f;
    zero.mProjCursorMB = zero.mPositionMB = zero.mIndexMB = 0.0f;
    // Taken before the create, so that any device object made by it would change the count.
    const s32 liveObjects = Platform::D3d11::fLiveObjectCount();
    mSet.fCreateAllocators(*mDevice, zero);
    EXPECT_EQ(Platform::D3d11::fLiveObjectCount(), liveObjects) << "no device buffer";
    // The allocator object exists even without a buffer, so callers can ask it for a range and get
    // an empty one without testing for null.
    ASSERT_TRUE(mSet.mFontVerts);
    EXPECT_EQ(mSet.mFontVerts->fNumVerts(), 0u);
    EXPECT_EQ(mSet.mFontVerts->fAllocSlice(1).mCount, 0u);
    EXPECT_EQ(mSet.mIndices->fNumIndices(), 0u);
}

class DefaultMaterials : public tRecordingDeviceTest, public tTempFolder
{
protected:
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        fSetFileReaderLevelCount(5);
        fRegisterMaterialFileClasses();
        // Publishes the recording device as the process-wide one; TearDown releases it again so
        // that later tests do not see it.
        tDevice::fInstance() = mDevice;
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        // The depot's paths are resolved under this folder, so the test writes its files below
        // data/.
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
    }
    void TearDown() override
    {
        // The materials and files are released while the device is still in place.
        mSet.fReleaseDefaultMaterials(this);
        tDevice::fInstance().fRelease();
        tRecordingDeviceTest::TearDown();
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    tDefaultAllocators mSet;
};

TEST_F(DefaultMaterials, TheFiveEngineFilesLoadFromTheirSources)
{
    const char* const sources[] = {"solidcolor", "fullbright", "decal", "projcursor", "deferredshading"};
    for (const char* name : sources)
    {
        const std::vector<u8> image = fCompileEngineMaterial(std::string(name) + ".mtlml");
        // Written before the load starts, under the same relative paths as cMaterialFilePaths.
        fWriteRaw(std::string("data/shaders/engine/") + name + ".mtlb",
                  std::string(image.begin(), image.end()));
    }
    mSet.fLoadDefaultMaterials(mDepot, this);
    for (const tResourcePtr& file : mSet.mMaterialFiles)
    {
        ASSERT_TRUE(file);
        EXPECT_TRUE(fEventually(
            [&]
            {
                // The test has to drive the depot itself while it waits, as no frame loop does it
                // here.
                mDepot.fUpdateLoads();
                return !file->fIsLoading();
            }));
        // fIsLoading also turns false when a load fails, so success needs its own check.
        EXPECT_TRUE(file->fIsLoaded()) << file->fId().mPath.fView();
    }
    ASSERT_TRUE(mSet.mSolidColorMaterial);
    EXPECT_NE(mSet.mSolidColorMaterial->fMaterialFile(), nullptr);
    EXPECT_EQ(mSet.mSolidColorMaterial->fMaterialFileName(), "shaders\\engine\\solidcolor.mtlb");

    // Loading again keeps what is held.
    const tSolidColorMaterial* material = mSet.mSolidColorMaterial.fGetRawPtr();
    // The same depot is given again; an unchanged material pointer shows that the second call
    // returned early.
    mSet.fLoadDefaultMaterials(mDepot, this);
    EXPECT_EQ(mSet.mSolidColorMaterial.fGetRawPtr(), material);
    // TearDown releases once more, which then finds everything already empty.
    mSet.fReleaseDefaultMaterials(this);
    EXPECT_FALSE(mSet.mSolidColorMaterial);
    EXPECT_FALSE(mSet.mMaterialFiles[0]);
}
} // namespace
} // namespace Ekr::Gfx
