#include "engine/gfx/drawing/tFileMaterial.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/tInMemoryMaterialFile.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
// Counts its deletions.
class tCountedFile final : public tInMemoryMaterialFile
{
public:
    tCountedFile(tDevice& device, const std::vector<u8>& image, u32& deleted)
        : tInMemoryMaterialFile(device, image.data(), image.size()), mDeleted(deleted)
    {
    }
    ~tCountedFile() override { ++mDeleted; }
    u32& mDeleted;
};

using FileMaterial = tRecordingDeviceTest;

TEST_F(FileMaterial, OwnsAnInMemoryFileAndLeavesARawOne)
{
    const std::vector<u8> image = fCompileTestMaterial(cTestFamily);
    u32 deleted = 0;
    {
        const tRefCounterPtr<tFileMaterial> material(new tFileMaterial());
        auto* file = new tCountedFile(*mDevice, image, deleted);
        ASSERT_TRUE(file->fUsable());
        material->fSetInMemoryMaterialFile(file);
        EXPECT_EQ(material->mFlags & 0x28, 0x28u);
        EXPECT_EQ(material->fMaterialFile(), file->fFile());
        EXPECT_NE(material->fConstantsForThread(), nullptr);
        material->fReleaseMaterialFile();
        EXPECT_EQ(deleted, 1u);
        EXPECT_EQ(material->mFlags & 0x28, 0u);
        material->fSetInMemoryMaterialFile(new tCountedFile(*mDevice, image, deleted));
    }
    EXPECT_EQ(deleted, 2u) << "each file is deleted once, the second with its material";

    // A raw file is never released by the material.
    const tPlacedMaterialFile raw(image);
    ASSERT_EQ(raw.fResult(), lip::tLoadResult::cOk);
    ASSERT_TRUE(fBuildMaterialFileRuntime(raw.fFile(), *mDevice));
    {
        const tRefCounterPtr<tFileMaterial> material(new tFileMaterial());
        material->fSetMaterialFile(&raw.fFile());
        EXPECT_EQ(material->mFlags & 0x28, 0u);
    }
    EXPECT_NE(fMaterialFileRuntime(raw.fFile()), nullptr) << "its run time is still there";
}
} // namespace
} // namespace Ekr::Gfx
