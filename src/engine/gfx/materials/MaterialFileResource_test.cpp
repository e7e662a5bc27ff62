// Material files loaded through the resource depot: a loaded file has its run time on the
// engine's device and loses it when unloaded; a file the checks refuse fails its load.

#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/resource/lip/tHandleTable.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Gfx
{
namespace
{
// Stacks the file helpers on the recording device; fLoadFile and the mLiveHandles baseline used
// below are inherited.
class MaterialFileResources : public tDeviceFileTest<tRecordingDeviceTest>
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the classes are registered before any test body can call
        // fLoad.
        tDeviceFileTest::SetUp();
        fRegisterMaterialFileClasses();
    }

    // Writes the image, loads it and pumps the depot until the load ended.
    tResourcePtr fLoad(const char* name, const std::vector<u8>& bytes)
    {
        return fLoadFile(Rtti::FixedId::tMaterialFile, name, bytes);
    }
};

TEST_F(MaterialFileResources, ALoadedFileHasItsRunTimeUntilUnloaded)
{
    const tResourcePtr resource = fLoad("family.mtlb", fCompileTestMaterial(cTestFamily));
    ASSERT_TRUE(resource->fIsLoaded());
    const auto* file = resource->fFileAs<lip::tMaterialFile>(Rtti::FixedId::tMaterialFile);
    ASSERT_NE(file, nullptr);
    tMaterialFileRuntime* runtime = fMaterialFileRuntime(*file);
    ASSERT_NE(runtime, nullptr);
    EXPECT_NE(runtime->fShaderPass({0, 0}, {1, 1}), nullptr);
    // The resource pointer is still in scope for the next check, so the unload itself has to give
    // the handles back; the pointer's destructor can't do it.
    resource->fUnload();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}

TEST_F(MaterialFileResources, AFileTheChecksRefuseFailsItsLoad)
{
    std::vector<u8> bytes = fCompileTestMaterial(cTestFamily);
    // Far below the 224 bytes of the root record, so the stated header could not even hold the
    // root. The rest of the image stays as compiled, which leaves this field as the reason for the
    // refusal.
    const u32 header = 64;
    std::memcpy(bytes.data() + offsetof(lip::tMaterialFile, mHeaderSize), &header, 4);
    const tResourcePtr resource = fLoad("refused.mtlb", bytes);
    EXPECT_FALSE(resource->fIsLoaded());
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}
TEST_F(MaterialFileResources, EngineFilesLoadAndUnloadWithTheirShaders)
{
    // Taken before anything is compiled or loaded, so whatever those steps create must be gone
    // again by the end.
    const s32 liveObjects = Platform::D3d11::fLiveObjectCount();
    {
        const tResourcePtr resource = fLoad("phong.mtlb", fCompileEngineMaterial("phong.mtlml"));
        ASSERT_TRUE(resource->fIsLoaded());
        const auto* file = resource->fFileAs<lip::tMaterialFile>(Rtti::FixedId::tMaterialFile);
        ASSERT_NE(file, nullptr);
        tMaterialFileRuntime* runtime = fMaterialFileRuntime(*file);
        ASSERT_NE(runtime, nullptr);
        // Six lights in the colour pass.
        ASSERT_NE(runtime->fShaderPass({0, 12}, {1, 77}), nullptr);
        // Guards the final comparison: without it, a load that created no device objects would
        // pass as well.
        EXPECT_GT(Platform::D3d11::fLiveObjectCount(), liveObjects);
        resource->fUnload();
    }
    // Checked outside the inner block, after the local resource pointer has gone.
    EXPECT_EQ(Platform::D3d11::fLiveObjectCount(), liveObjects) << "every device shader released";
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles);
}

TEST_F(MaterialFileResources, MutatedEngineFilesFailCleanly)
{
    const std::vector<u8> bytes = fCompileEngineMaterial("fullbright.mtlml");
    ASSERT_FALSE(bytes.empty());
    const s32 liveObjects = Platform::D3d11::fLiveObjectCount();
    // Counts the copies that still load. At least one of the 40 must be refused, so 39 passes and
    // 40 fails.
    u32 loaded = 0;
    for (u32 seed = 1; seed <= 40; ++seed)
    {
        // Each seed gets its own name, so no load can be answered with the resource of an earlier
        // copy.
        const std::string name = "mutated" + std::to_string(seed) + ".mtlb";
        const tResourcePtr resource = fLoad(name.c_str(), lip::fMutatedCopy(bytes, seed));
        if (resource->fIsLoaded())
        {
            ++loaded;
            resource->fUnload();
        }
        // Runs for loaded and refused copies alike, so a load that fails halfway must also release
        // what it had built. The seed in the message tells which copy to reproduce.
        EXPECT_EQ(Platform::D3d11::fLiveObjectCount(), liveObjects) << seed;
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles) << seed;
    }
    // Some copies are refused (cut short, a pointer or class id broken).
    EXPECT_LT(loaded, 40u);
}
} // namespace
} // namespace Ekr::Gfx
