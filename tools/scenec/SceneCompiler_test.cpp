#include "scenec/SceneCompiler.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/gfx/drawing/tDecalMaterial.hpp"
#include "engine/gfxscene/tHeightFieldChunkEntity.hpp"
#include "engine/gfxscene/tPathDecalEntity.hpp"
#include "engine/scene/breakables/t3dGridEntity.hpp"
#include "engine/scene/files/tAttachmentEntity.hpp"
#include "engine/scene/files/tCameraEntity.hpp"
#include "engine/scene/files/tPathEntityDef.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
constexpr const char* cSceneSource = R"(# the front end
scene
name frontend
script levels/frontend/frontend.nut
tags 3 35
enum 7 1
enum 9 2
bounds -10 -1 -10 10 5 10

place levels/props/crate.ekrml pos 1 2 3
name crate
create OnCrate
place levels/props/tower.ekrb pos 0 0 -4 scale 2 2 2
)";

// The compiled scene loaded in place, unloaded at the end.
struct tLoadedScene
{
    explicit tLoadedScene(std::string_view source)
    {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_TRUE(Tools::fCompileSceneSource(source, bytes, error)) << error;
        mImage = lip::OwnedImage(bytes);
        mResult = fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins);
        if (mResult == lip::tLoadResult::cOk)
        {
            mFile = reinterpret_cast<lip::tSceneGraphFile*>(mImage.fData());
        }
    }
    ~tLoadedScene()
    {
        if (mFile != nullptr)
        {
            fUnloadInPlaceFile(mFile->base, mPins);
        }
    }

    lip::OwnedImage mImage;
    tPinList mPins;
    lip::tLoadResult mResult = lip::tLoadResult::cOk;
    lip::tSceneGraphFile* mFile = nullptr;
};

// Whether the stored string is the text; an empty text stands for no string.
bool fHoldsText(const lip::Ptr<lip::tLoadInPlaceStringPtr>& field, const char* text)
{
    return *text == 0 ? field.get() == nullptr
                      : field.get() != nullptr && field.get()->fStringId() == tStringPtr(text).fId();
}
} // namespace

TEST(SceneCompiler, TheSourceLoadsAsTheSceneItDescribes)
{
    const tLoadedScene scene(cSceneSource);
    ASSERT_EQ(scene.mResult, lip::tLoadResult::cOk);
    const lip::tSceneGraphFile& file = *scene.mFile;
    const lip::tEntityDefProperties& props = file.mProperties;
    EXPECT_TRUE(fHoldsText(props.mName, "frontend"));
    ASSERT_NE(props.mScriptFile.get(), nullptr);
    // Named by its compiled file, as the depot knows it.
    EXPECT_EQ(props.mScriptFile.get()->base.fPathId(), tFilePathPtr("levels/frontend/frontend.nutb").fId());
    EXPECT_TRUE(props.fHasTag(3));
    EXPECT_TRUE(props.fHasTag(35));
    EXPECT_EQ(props.fQueryEnumValue(7), 1u);
    EXPECT_EQ(props.fQueryEnumValue(9), 2u);
    EXPECT_EQ(file.mBounds.mMin, Math::tVec3f(-10, -1, -10));
    EXPECT_EQ(file.mBounds.mMax, Math::tVec3f(10, 5, 10));

    ASSERT_EQ(file.mObjects.fCount(), 2u);
    const struct
    {
        const char* mPath;
        const char* mName;
        const char* mCreate;
        Math::tVec3f mPoint;  // where the object's origin lands
        Math::tVec3f mCorner; // where its (1, 1, 1) lands
    } expected[] = {{"levels/props/crate.ekrb", "crate", "OnCrate", {1, 2, 3}, {2, 3, 4}},
                    {"levels/props/tower.ekrb", "", "", {0, 0, -4}, {2, 2, -2}}};
    for (u32 i = 0; i < 2; ++i)
    {
        const lip::tEntityDef* def = file.mObjects[i].get();
        ASSERT_NE(def, nullptr);
        const lip::tSceneRefEntityDef* ref = fAsSceneRefEntityDef(*def);
        ASSERT_NE(ref, nullptr) << i;
        EXPECT_EQ(ref->mReferenceFile.mPath.fId(), tFilePathPtr(expected[i].mPath).fId()) << i;
        EXPECT_TRUE(fHoldsText(def->mProperties.mName, expected[i].mName)) << i;
        EXPECT_TRUE(fHoldsText(def->mProperties.mOnEntityCreateOverride, expected[i].mCreate)) << i;
        EXPECT_EQ(def->mProperties.mScriptFile.get(), nullptr) << i;
        EXPECT_EQ(def->mObjectToLocal.fXformPoint(Math::tVec3f(0, 0, 0)), expected[i].mPoint) << i;
        EXPECT_EQ(def->mObjectToLocal.fXformPoint(Math::tVec3f(1, 1, 1)), expected[i].mCorner) << i;
        EXPECT_EQ(def->mLocalToObject.fXformPoint(expected[i].mCorner), Math::tVec3f(1, 1, 1)) << i;
    }
}

// A box is a box shape entity definition: the unit cube placed by its transform, enabled, with
// its tags; its bounds the cube unless given, and no scene behind it.
TEST(SceneCompiler, ABoxIsAShapeDefinitionOfTheCubeItPlaces)
{
    const tLoadedScene scene("scene\nbox pos 0 -0.5 0 scale 20 0.5 10\nname ground\ntags 4\n"
                             "box\nbounds -2 -2 -2 2 2 2\n");
    ASSERT_EQ(scene.mResult, lip::tLoadResult::cOk);
    ASSERT_EQ(scene.mFile->mObjects.fCount(), 2u);
    const lip::tEntityDef& def = *scene.mFile->mObjects[0].get();
    const lip::tShapeEntityDef* box = fAsShapeEntityDef(def);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mShapeType, SHAPE_ENTITY_BOX);
    EXPECT_EQ(box->mStateMask & 1u, 1u);
    EXPECT_EQ(box->mHull.get(), nullptr);
    EXPECT_TRUE(fHoldsText(def.mProperties.mName, "ground"));
    EXPECT_TRUE(def.mProperties.fHasTag(4));
    EXPECT_EQ(def.mBounds.mMin, Math::tVec3f(-1, -1, -1));
    EXPECT_EQ(def.mBounds.mMax, Math::tVec3f(1, 1, 1));
    // The cube's corners land on the ground's: 40 by 20, its top at 0.
    EXPECT_EQ(def.mObjectToLocal.fXformPoint(Math::tVec3f(1, 1, 1)), Math::tVec3f(20, 0, 10));
    EXPECT_EQ(def.mObjectToLocal.fXformPoint(Math::tVec3f(-1, -1, -1)), Math::tVec3f(-20, -1, -10));

    const lip::tEntityDef& second = *scene.mFile->mObjects[1].get();
    ASSERT_NE(fAsShapeEntityDef(second), nullptr);
    EXPECT_EQ(second.mBounds.mMax, Math::tVec3f(2, 2, 2));
}

TEST(SceneCompiler, AnEmptySceneLoads)
{
    const tLoadedScene scene("scene\n");
    ASSERT_EQ(scene.mResult, lip::tLoadResult::cOk);
    EXPECT_EQ(scene.mFile->mObjects.fCount(), 0u);
    EXPECT_EQ(scene.mFile->mProperties.mName.get(), nullptr);
}

TEST(SceneCompiler, ASkeletonAndLoadedFilesJoinTheResourceTable)
{
    const tLoadedScene scene("scene\n"
                             "skeleton props/mill.sklml\n"
                             "load props/mill.momap props/mill.anib\n");
    ASSERT_EQ(scene.mResult, lip::tLoadResult::cOk);
    const lip::tLoadInPlaceResourcePtr* skeleton = scene.mFile->mProperties.mSkeletonFile.get();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->base.mClassId, Rtti::FixedId::tSkeletonFile);
    EXPECT_EQ(skeleton->base.fPathId(), tFilePathPtr("props/mill.sklb").fId());
    // The skeleton's entry, then each loaded file's, all compiled names: the depot loads them
    // with the scene.
    const auto& table = scene.mFile->base.mResourcePtrTable;
    ASSERT_EQ(table.fCount(), 3u);
    EXPECT_EQ(table[0].get(), skeleton);
    EXPECT_EQ(table[1].get()->base.mClassId, Rtti::FixedId::tMotionMapFile);
    EXPECT_EQ(table[1].get()->base.fPathId(), tFilePathPtr("props/mill.momapb").fId());
    EXPECT_EQ(table[2].get()->base.mClassId, Rtti::FixedId::tAnimPackFile);
    EXPECT_EQ(table[2].get()->base.fPathId(), tFilePathPtr("props/mill.anib").fId());
}

TEST(SceneCompiler, FaultsAreRefusedWithTheirLine)
{
    const struct
    {
        const char* mSource;
        const char* mError;
    } cases[] = {
        {"", "1: a scene source starts with the directive 'scene'"},
        {"name x\nscene\n", "1: a scene source starts with the directive 'scene'"},
        {"scene\nscene\n", "2: 'scene' comes once, first"},
        {"scene\nlight 1\n", "2: 'light' is no directive of a scene"},
        {"scene\nname a\nname b\n", "3: 'name' given twice"},
        {"scene\nname a b\n", "2: 'name' takes one word"},
        {"scene\nscript levels/a.tab\n", "2: 'levels/a.tab' is no script file (.nut or .nutb)"},
        {"scene\nplace\n", "2: 'place' takes the path of a scene file"},
        {"scene\nplace levels/a.nut\n", "2: 'levels/a.nut' is no scene file (.ekrml or .ekrb)"},
        {"scene\nplace a.ekrb pos 1 2\n", "2: a number is missing"},
        {"scene\nplace a.ekrb spin 1\n", "2: 'spin' is no part of a transform"},
        {"scene\ntags 1 -2\n", "2: '-2' is no whole number up to 4294967295"},
        {"scene\nenum 1\n", "2: 'enum' takes a type and a value"},
        {"scene\nbounds 0 0 0 1 1\n", "2: 'bounds' takes six numbers"},
        {"scene\nbounds 0 2 0 1 1 1\n", "2: the box's lower corner lies above its upper one"},
        {"scene\nbounds 0 0 0 1 1 nan\n", "2: 'nan' is no number"},
        {"scene\nbox pos 1\n", "2: a number is missing"},
        {"scene\nskeleton props/mill.anipk\n", "2: 'props/mill.anipk' is no skeleton file (.sklml or .sklb)"},
        {"scene\nskeleton a.sklb\nskeleton a.sklb\n", "3: 'skeleton' given twice"},
        {"scene\nload\n", "2: 'load' takes at least one path"},
        {"scene\nload a.nutb mill.xyz\n", "2: 'mill.xyz' is no resource file"},
    };
    for (const auto& c : cases)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(Tools::fCompileSceneSource(c.mSource, image, error)) << c.mSource;
        EXPECT_EQ(error, c.mError) << c.mSource;
    }
}

// Path points, cameras, attachment points, grid volumes, decals and terrain, spawned: the
// points link by GUID once the scene has spawned.
TEST(SceneCompiler, TheSceneContentKindsSpawnTheirEntities)
{
    fRegisterPathEntityDef();
    fRegisterAttachmentEntityDef();
    fRegisterCameraEntityDef();
    fRegisterPathDecalEntityDef();
    fRegisterHeightFieldEntityDef();
    const tLoadedScene scene(R"(scene
path 7 pos 0 0 0
name p7
next 8
path 8 pos 10 0 0
name p8
camera 0.5 pos 0 5 0
name cam
attachment 3
name socket
grid 2 3 4 pos 1 1 1 scale 2 1 1
name volume
decal levels/props/crate_d.png 4 2
name mark
terrain 16 16 8 4
name ground
hills 1
cover 2 4 30 levels/props/crate.ekrml 2
)");
    ASSERT_NE(scene.mFile, nullptr);
    tRefCounterPtr<tEntity> root(new tEntity());
    const tSpawnContext context;
    for (u32 i = 0; i < scene.mFile->mObjects.fCount(); ++i)
    {
        fSpawn(*scene.mFile->mObjects[i].get(), tSpawnRequest{root.fGetRawPtr(), &context, nullptr});
    }
    for (u32 i = 0; i < root->fChildCount(); ++i)
    {
        root->fChild(i)->fAfterSceneSpawn();
    }
    const auto fNamed = [&](const char* name) { return root->fFirstChildWithName(tStringPtr(name), false); };
    auto* p7 = fLogicCast<tPathEntity>(fNamed("p7"));
    ASSERT_NE(p7, nullptr);
    ASSERT_EQ(p7->fNextPointCount(), 1u);
    EXPECT_EQ(p7->fNextPoint(0), fLogicCast<tPathEntity>(fNamed("p8")));
    Math::tVec3f along;
    EXPECT_TRUE(p7->fPointAlongPath(4.f, along));
    EXPECT_EQ(along, Math::tVec3f(4.f, 0.f, 0.f));
    auto* camera = fLogicCast<tCameraEntity>(fNamed("cam"));
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fFieldOfView(), 0.5f);
    auto* socket = fLogicCast<tAttachmentEntity>(fNamed("socket"));
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->fStateMask(), 3u);
    auto* volume = fLogicCast<t3dGridEntity>(fNamed("volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->fCellCounts(), Math::tVec3u(2, 3, 4));
    EXPECT_FLOAT_EQ(volume->fBox().mExtents.x, 2.f);
    auto* mark = fLogicCast<Gfx::tPathDecalEntity>(fNamed("mark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->fRenderBatch(), nullptr) << "no decal allocators outside the renderer";
    const auto* decalMaterial = dynamic_cast<const Gfx::tDecalMaterial*>(mark->fMaterial());
    ASSERT_NE(decalMaterial, nullptr);
    EXPECT_TRUE(decalMaterial->mNormalMap.fIsNull()) << "the decal names no normal map";
    auto* ground = fLogicCast<Gfx::tHeightFieldRootEntity>(fNamed("ground"));
    ASSERT_NE(ground, nullptr);
    // 8 vertices a side with 4 quads a chunk: 9 logical vertices, 10 render vertices, 2 x 2 chunks.
    EXPECT_EQ(ground->fDefinition().base.mRez.mLogicalVertResX, 9u);
    EXPECT_EQ(ground->fDefinition().mChunks.fCount(), 4u);
    ASSERT_EQ(ground->fDefinition().mGroundCoverDefs.fCount(), 1u);
    EXPECT_EQ(ground->fDefinition().mGroundCoverDefs[0].mInstanceMatrices.fCount(), 16u);
    const Gfx::tHeightField field(ground->fDefinition().base);
    // sin(4 / 8) cos(0) at (4, 0): a vertex of the grid (every 2 units).
    EXPECT_NEAR(field.fHeight(4.f, 0.f), std::sin(0.5f), 1e-5f);
    root->fClearChildren();
}
} // namespace Ekr
