// The sample crate (data/levels/props: its scene, OBJ mesh, texture and the engine's full-bright
// material, compiled by the project's tools) loaded through the resource depot, spawned, and
// drawn on the OpenGL back end through an orthographic camera at z = -5 looking along +z whose
// window spans -1 to 1 around y = 0.5: the cube's front face covers the middle half of the
// target and shows the texture's two colours there, nothing elsewhere.

#include "engine/gfxscene/tMeshEntity.hpp"

#include "engine/gfx/device/tDeviceFileTest_test.hpp"
#include "engine/gfx/device/tGlFrameTest_test.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/scene/render/RenderableLodSwitch.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/gfx/geometry/tGeometryFile.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/resource/package/tFilePackageResourceProvider.hpp"
#include "geoc/GeometryWriter.hpp"
#include "pakbuild/PackageBuilder.hpp"
#include "scenec/SceneCompiler.hpp"
#include "texc/TextureWriter.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Ekr::Gfx
{
namespace
{
std::string fSampleFile(const std::string& relative)
{
    std::ifstream in(std::string(GAV_SAMPLE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GlMeshEntity : public tDeviceFileTest<tGlFrameTest>
{
protected:
    void SetUp() override
    {
        tDeviceFileTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        fRegisterMeshEntityDef();
        fRegisterTextureFileClasses();
        fRegisterMaterialFileClasses();
        fCompileSample();
    }

    // Written loose below "data", and kept for a package.
    void fWriteImage(const std::string& path, const std::vector<u8>& bytes)
    {
        fWriteRaw("data/" + path, std::string(bytes.begin(), bytes.end()));
        mFiles.push_back({path, bytes, 0});
    }

    // The crate's files, compiled from the sample tree's sources.
    void fCompileSample()
    {
        std::string error;
        std::vector<u8> image;
        const std::string scene = fSampleFile("levels/props/crate.ekrml");
        ASSERT_TRUE(Tools::fCompileSceneSource(scene, image, error,
                                               [](const std::string& path, std::string& text, std::string&)
                                               {
                                                   text = fSampleFile(path);
                                                   return !text.empty();
                                               }))
            << error;
        fWriteImage("levels/props/crate.ekrb", image);

        Tools::tObjMesh mesh;
        ASSERT_TRUE(Tools::fReadObj(fSampleFile("levels/props/crate.obj"), mesh, error)) << error;
        fWriteImage("levels/props/crate.geob", Tools::fWriteGeometryFile(Tools::fGeometryFromObj(mesh)));

        const std::string png = fSampleFile("levels/props/crate_d.png");
        ASSERT_TRUE(Tools::fCompileTextureSource("levels\\props\\crate_d.png",
                                                 fSampleFile("levels/props/textures.txt"),
                                                 std::vector<u8>(png.begin(), png.end()), image, error))
            << error;
        fWriteImage("levels/props/crate_d.pngb", image);
        fWriteImage("shaders/engine/fullbright.mtlb", fCompileEngineMaterial("fullbright.mtlml"));
    }

    std::vector<pak::tSourceFile> mFiles;
};

TEST_F(GlMeshEntity, TheSampleCrateShowsItsTextureWhereItLies)
{
    tResourcePtr scene =
        mDepot->fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("levels\\props\\crate.ekrb")});
    ASSERT_TRUE(scene);
    scene->fLoadDefault(nullptr);
    scene->fBlockUntilLoaded();
    ASSERT_TRUE(scene->fIsLoaded()) << fLoadFailureReason(scene.fGetRawPtr());
    const auto* file = scene->fFileAs<lip::tSceneGraphFile>(Rtti::FixedId::tSceneGraphFile);
    ASSERT_NE(file, nullptr);

    {
        // With levels of detail on, as the sample project has them, the crate gets its batch when
        // the view gathers it.
        fRenderableLodSwitch() = 1;
        tRefCounterPtr<tEntity> root(new tEntity());
        fSpawnSceneObjects(*file, *root, tSpawnContext(), scene.fGetRawPtr());
        fRenderableLodSwitch() = 0;
        ASSERT_EQ(root->fChildCount(), 1u);
        auto* mesh = fLogicCast<tMeshEntity>(root->fChild(0));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->fGetNameStr(), tStringPtr("crate_mesh"));
        EXPECT_FALSE(mesh->fRenderBatch()) << "no batch before a view gathers it";

        fLookAlongZ(0.5f);
        fBindTarget();
        const f32 clear[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        mDevice->fImmediateContext()->ClearRenderTargetView(mTargetView.fGet(), clear);
        tRenderableLists lists;
        mesh->fAddToRenderLists(*mViewport, lists);
        ASSERT_TRUE(mesh->fRenderBatch());
        EXPECT_EQ(mesh->fRenderBatch()->fDesc().fPrimitiveCount(), 12u);
        lists.fSort();
        fRenderAll(lists, *mDevice, mPass);

        // The front face (z = -0.5) covers columns and rows 16 to 47. Its corner at world x 0.5,
        // y 0 (left, bottom on the target) has texture coordinates (0, 1): texel column 0, row 7,
        // orange; the quadrants alternate from there. Between texel centres the filter blends the
        // two colours, so every covered pixel lies between them.
        const std::vector<u8> orange{224, 128, 32, 255};
        const std::vector<u8> brown{96, 48, 16, 255};
        EXPECT_EQ(fPixel(nullptr, 24, 40), orange);
        EXPECT_EQ(fPixel(nullptr, 40, 24), orange);
        EXPECT_EQ(fPixel(nullptr, 24, 24), brown);
        EXPECT_EQ(fPixel(nullptr, 40, 40), brown);
        for (u32 y = 16; y < 48; ++y)
        {
            for (u32 x = 16; x < 48; ++x)
            {
                const std::vector<u8> pixel = fPixel(nullptr, x, y);
                for (u32 c = 0; c < 4; ++c)
                {
                    ASSERT_TRUE(pixel[c] >= brown[c] && pixel[c] <= orange[c])
                        << x << ", " << y << " channel " << c;
                }
            }
        }
        const std::vector<u8> blue{0, 0, 255, 255};
        EXPECT_EQ(fPixel(nullptr, 4, 32), blue) << "left of the crate";
        EXPECT_EQ(fPixel(nullptr, 32, 4), blue) << "above the crate";
        EXPECT_EQ(fPixel(nullptr, 15, 32), blue);
        EXPECT_EQ(fPixel(nullptr, 48, 32), blue);
        EXPECT_EQ(fPixel(nullptr, 32, 48), blue) << "below the crate";
        mDevice->fSetBoundPass(nullptr);
    }
    scene->fUnload();
    scene.fRelease();
    mDepot.reset();
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles) << "device objects of the files released";
}

// The same files from an uncompressed package, whose texture mips and geometry stream from the
// entries' places inside it.
TEST_F(GlMeshEntity, TheSampleCrateLoadsFromAPackage)
{
    std::string error;
    const std::vector<u8> package = pak::fBuildPackage(mFiles, {}, error);
    ASSERT_FALSE(package.empty()) << error;
    fWriteRaw("packed/res.sacb", std::string(package.begin(), package.end()));
    tResourceDepot depot;
    tRefCounterPtr<tFilePackageResourceProvider> packages(new tFilePackageResourceProvider());
    depot.fAddProvider(tResourceProviderPtr(packages.fGetRawPtr()));
    tRefCounterPtr<tFolderResourceProvider> folder(new tFolderResourceProvider([](std::function<void()>) {}));
    folder->fSetRoot(tFilePathPtr("packed"));
    depot.fAddProvider(tResourceProviderPtr(folder.fGetRawPtr()));
    std::string failure;
    ASSERT_TRUE(fOpenPackage(depot, *packages, tFilePathPtr(""), tFilePathPtr("res.sacb"), false, &failure))
        << failure;

    tResourcePtr texture =
        depot.fQuery({Rtti::FixedId::tTextureFile, tFilePathPtr("levels\\props\\crate_d.pngb")});
    texture->fLoadDefault(nullptr);
    texture->fBlockUntilLoaded();
    ASSERT_TRUE(texture->fIsLoaded()) << fLoadFailureReason(texture.fGetRawPtr());
    const auto* file = texture->fFileAs<lip::tTextureFile>(Rtti::FixedId::tTextureFile);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(fTextureFileHandle(*file), nullptr);
    // Mip 0 (8 x 8, four bytes a texel, rows top first): texel (0, 0) is brown, (0, 4) orange;
    // the file holds B, G, R, A.
    const std::vector<u8> mip0 = fPixel(fTextureFileHandle(*file)->fResource(), 0, 0);
    EXPECT_EQ(mip0, (std::vector<u8>{16, 48, 96, 255}));
    EXPECT_EQ(fPixel(fTextureFileHandle(*file)->fResource(), 0, 4), (std::vector<u8>{32, 128, 224, 255}));

    tResourcePtr scene =
        depot.fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr("levels\\props\\crate.ekrb")});
    scene->fLoadDefault(nullptr);
    scene->fBlockUntilLoaded();
    ASSERT_TRUE(scene->fIsLoaded()) << fLoadFailureReason(scene.fGetRawPtr());
    texture->fUnload();
    scene->fUnload();
}
} // namespace
} // namespace Ekr::Gfx
