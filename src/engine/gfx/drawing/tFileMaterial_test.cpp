/*
 * Checks on a recording device who deletes a material's file and what fSetObjectConstants writes
 * for a billboard. The first test counts destructor calls to follow in-memory files through an
 * explicit release and through the material's own end, then shows that a raw file outlives its
 * material. The second reads the matrices back from the constant block's memory and compares them
 * with values worked out by hand.
 */
#include "engine/gfx/drawing/tFileMaterial.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/materials/tInMemoryMaterialFile.hpp"
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderInstance.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
// Counts its deletions.
class tCountedFile final : public tInMemoryMaterialFile
{
public:
    // The counter is held by reference, so it must outlive the file; the test declares it outside
    // the scope that ends the material.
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
        // 0x28 is cOwnsFile (0x8) together with cInMemoryFile (0x20).
        EXPECT_EQ(material->mFlags & 0x28, 0x28u);
        EXPECT_EQ(material->fMaterialFile(), file->fFile());
        EXPECT_NE(material->fConstantsForThread(), nullptr);
        EXPECT_EQ(material->fMaterialFileName(), "In Memory tMaterialFile");
        material->fReleaseMaterialFile();
        EXPECT_EQ(material->fMaterialFileName(), "");
        // The file is deleted during the release itself, while the material is still alive.
        EXPECT_EQ(deleted, 1u);
        EXPECT_EQ(material->mFlags & 0x28, 0u);
        // This one is never released by hand, so its deletion has to come from the material's
        // destructor at the end of the scope.
        material->fSetInMemoryMaterialFile(new tCountedFile(*mDevice, image, deleted));
    }
    EXPECT_EQ(deleted, 2u) << "each file is deleted once, the second with its material";

    // A raw file is never released by the material.
    const tPlacedMaterialFile raw(image);
    ASSERT_EQ(raw.fResult(), lip::tLoadResult::cOk);
    // The material finds its constants and passes through this run time, and its survival is what
    // the last check looks at.
    ASSERT_TRUE(fBuildMaterialFileRuntime(raw.fFile(), *mDevice));
    {
        const tRefCounterPtr<tFileMaterial> material(new tFileMaterial());
        material->fSetMaterialFile(&raw.fFile());
        EXPECT_EQ(material->mFlags & 0x28, 0u);
    }
    EXPECT_NE(fMaterialFileRuntime(raw.fFile()), nullptr) << "its run time is still there";
}
TEST_F(FileMaterial, ObjectConstantsWithABillboard)
{
    std::string error;
    const tPlacedMaterialFile file(fCompileTestMaterial(R"(constant cNormal 1 float3x4 0x7E570020
list
shader vertex quad.vs uses gRenderTargetDims gModelPosToWorld cNormal
)",
                                                        &error));
    ASSERT_EQ(file.fResult(), lip::tLoadResult::cOk) << error;
    ASSERT_TRUE(fBuildMaterialFileRuntime(file.fFile(), *mDevice));
    const tRefCounterPtr<tFileMaterial> material(new tFileMaterial());
    material->fSetMaterialFile(&file.fFile());
    material->fSetBillboardMode(true, false, false);
    tMaterialConstantBlock& block = *material->fConstantsForThread();
    const tShaderConstant& world = fShaderGlobalConstant(*fFindShaderGlobal("gModelPosToWorld"));
    // Name, type and number repeat the declaration in the source text above, so that the lookup in
    // the block finds the same constant.
    const tShaderConstant normal(1, tShaderConstantType::fFloat3x4(), "cNormal", 0x7E570020);
    const auto rows = [&block](const tShaderConstant& c)
    {
        const auto* entry = block.fFindConstant(c);
        EXPECT_NE(entry, nullptr);
        // The values are read from the buffer's shadow memory, so nothing has to be committed or
        // drawn first. A 3x4 matrix is 12 floats, four to a row with the translation last.
        const f32* v = reinterpret_cast<const f32*>(block.fBuffer(entry->mLocation).mShadow + entry->mOffset);
        return std::vector<f32>(v, v + 12);
    };

    // Scale (2, 4, 1) at (5, 6, 7); the camera turned half round about y.
    tRenderInstance object;
    Math::tMat3f matrix = Math::tMat3f::cIdentity;
    matrix.mRow0 = Math::tVec4f(2, 0, 0, 5);
    matrix.mRow1 = Math::tVec4f(0, 4, 0, 6);
    matrix.mRow2 = Math::tVec4f(0, 0, 1, 7);
    object.mWorldMatrix = &matrix;
    tCameraMatrices camera;
    // Half a turn about y negates the x and z axes and leaves y alone.
    camera.mViewToWorld.mRow0 = Math::tVec4f(-1, 0, 0, 0);
    camera.mViewToWorld.mRow2 = Math::tVec4f(0, 0, -1, 0);
    tPassContext pass;
    pass.mCamera = &camera;
    material->fSetObjectConstants(block, world, &normal, object, pass);
    // The camera's axes replace the object's while its scale and position stay: x is -1 * 2 = -2,
    // y is 1 * 4 = 4, z is -1 * 1 = -1, at (5, 6, 7).
    EXPECT_EQ(rows(world), (std::vector<f32>{-2, 0, 0, 5, 0, 4, 0, 6, 0, 0, -1, 7}));
    // The normal matrix inverts the scale, 1/2 and 1/4, and shows no sign change from the camera.
    EXPECT_EQ(rows(normal), (std::vector<f32>{0.5f, 0, 0, 5, 0, 0.25f, 0, 6, 0, 0, 1, 7}))
        << "from the matrix before the billboard";
}
} // namespace
} // namespace Ekr::Gfx
