/*
 * Compiles small scene sources given as strings, loads the resulting images in place and compares
 * the loaded records with what the source lines say. Most tests go through tLoadedScene, which
 * compiles, loads and later unloads one scene; the mesh test does those steps itself because it
 * has to pass a file reader. Tests about entities register their kinds first, spawn the loaded
 * definitions under a root entity and drop them again while the image is still loaded. Refused
 * sources are checked by their messages, and the last two tests call the terrain geometry builder
 * directly, without a scene.
 */
#include "scenec/SceneCompiler.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/fx/tEffectRefEntityDef.hpp"
#include "engine/gfx/drawing/tDecalMaterial.hpp"
#include "engine/gfxscene/tHeightFieldChunkEntity.hpp"
#include "engine/gfxscene/tPathDecalEntity.hpp"
#include "engine/gfxscene/LightRecords.hpp"
#include "engine/gfxscene/MeshRecords.hpp"
#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/gfx/materials/MaterialRecords.hpp"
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
#include "scenec/HeightFieldWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr
{
namespace
{
// Property lines belong to whatever was opened last. The lines before the first 'place' describe
// the scene itself, and 'name crate' and 'create OnCrate' describe the first placed object. One
// object is named by its source form and the other by its compiled form, so both spellings are
// covered.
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
    // Compiling, loading and casting happen in this order, and a failure in either of the first
    // two is left for the test to see. A refused source is reported here with its message, while a
    // failed load shows as mResult other than cOk and a null mFile. The check is EXPECT because
    // the ASSERT macros return from the function, which a constructor does not allow.
    explicit tLoadedScene(std::string_view source)
    {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_TRUE(Tools::fCompileSceneSource(source, bytes, error)) << error;
        mImage = lip::OwnedImage(bytes);
        // The load works on the bytes of mImage themselves, so the records read later lie inside
        // that buffer. What the load pins is noted in mPins, which the unload needs again.
        mResult = fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins);
        if (mResult == lip::tLoadResult::cOk)
        {
            // The image starts with the scene graph record, so its first byte is also the file's
            // address. The cast waits for a good result, as the bytes can be read as that record
            // only then.
            mFile = reinterpret_cast<lip::tSceneGraphFile*>(mImage.fData());
        }
    }
    // Runs before the members are destroyed, so the image and the pin list still exist during the
    // unload. A scene that did not load has a null mFile and nothing to unload.
    ~tLoadedScene()
    {
        if (mFile != nullptr)
        {
            fUnloadInPlaceFile(mFile->base, mPins);
        }
    }

    // Owns the memory that mFile and the pointers read through it refer to. Nothing taken from a
    // scene may be used after its tLoadedScene is gone.
    lip::OwnedImage mImage;
    tPinList mPins;
    lip::tLoadResult mResult = lip::tLoadResult::cOk;
    // Null unless the load succeeded, so tests check it or mResult with an ASSERT before they
    // follow it.
    lip::tSceneGraphFile* mFile = nullptr;
};

// Whether the stored string is the text; an empty text stands for no string.
bool fHoldsText(const lip::Ptr<lip::tLoadInPlaceStringPtr>& field, const char* text)
{
    // Compares string ids, not characters. The null test comes before the id is read, so a missing
    // string gives false for a text such as "crate" and does not get dereferenced. For "" the
    // pointer itself must be null; a stored empty string would not pass.
    return *text == 0 ? field.get() == nullptr
                      : field.get() != nullptr && field.get()->fStringId() == tStringPtr(text).fId();
}
} // namespace

// Covers the whole path from source to loaded records: first the scene's own properties and
// bounds, then its two placed objects.
TEST(SceneCompiler, TheSourceLoadsAsTheSceneItDescribes)
{
    const tLoadedScene scene(cSceneSource);
    // ASSERT ends the test here on a failed load, since the next line dereferences mFile.
    ASSERT_EQ(scene.mResult, lip::tLoadResult::cOk);
    const lip::tSceneGraphFile& file = *scene.mFile;
    const lip::tEntityDefProperties& props = file.mProperties;
    EXPECT_TRUE(fHoldsText(props.mName, "frontend"));
    ASSERT_NE(props.mScriptFile.get(), nullptr);
    // Named by its compiled file, as the depot knows it.
    EXPECT_EQ(props.mScriptFile.get()->base.fPathId(), tFilePathPtr("levels/frontend/frontend.nutb").fId());
    EXPECT_TRUE(props.fHasTag(3));
    EXPECT_TRUE(props.fHasTag(35));
    // An 'enum' line gives a type and then its value, so 'enum 7 1' answers 1 when type 7 is asked
    // for. The second pair shows that two types are held side by side.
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
    // The scale applies before the position. For the tower the corner (1, 1, 1) becomes (2, 2, 2)
    // and then, moved by (0, 0, -4), lands at (2, 2, -2). The crate has no scale, so its corner is
    // just (1, 1, 1) + (1, 2, 3) = (2, 3, 4).
    for (u32 i = 0; i < 2; ++i)
    {
        const lip::tEntityDef* def = file.mObjects[i].get();
        ASSERT_NE(def, nullptr);
        const lip::tSceneRefEntityDef* ref = fAsSceneRefEntityDef(*def);
        ASSERT_NE(ref, nullptr) << i;
        EXPECT_EQ(ref->mReferenceFile.mPath.fId(), tFilePathPtr(expected[i].mPath).fId()) << i;
        EXPECT_TRUE(fHoldsText(def->mProperties.mName, expected[i].mName)) << i;
        EXPECT_TRUE(fHoldsText(def->mProperties.mOnEntityCreateOverride, expected[i].mCreate)) << i;
        // The scene's script stays with the scene; an object placed after the 'script' line does
        // not inherit it.
        EXPECT_EQ(def->mProperties.mScriptFile.get(), nullptr) << i;
        EXPECT_EQ(def->mObjectToLocal.fXformPoint(Math::tVec3f(0, 0, 0)), expected[i].mPoint) << i;
        EXPECT_EQ(def->mObjectToLocal.fXformPoint(Math::tVec3f(1, 1, 1)), expected[i].mCorner) << i;
        // The second matrix must be the inverse of the first. For the tower it takes (2, 2, -2)
        // back by ((2 - 0) / 2, (2 - 0) / 2, (-2 + 4) / 2) = (1, 1, 1).
        EXPECT_EQ(def->mLocalToObject.fXformPoint(expected[i].mCorner), Math::tVec3f(1, 1, 1)) << i;
    }
}

// A box is a box shape entity definition: the unit cube placed by its transform, enabled, with
// its tags; its bounds the cube unless given, and no scene behind it.
TEST(SceneCompiler, ABoxIsAShapeDefinitionOfTheCubeItPlaces)
{
    // Three boxes, each taking the property lines up to the next 'box': the first has a transform,
    // a name and a tag, the second its own bounds and a bone, the third an empty state mask.
    const tLoadedScene scene("scene\nbox pos 0 -0.5 0 scale 20 0.5 10\nname ground\ntags 4\n"
                             "box\nbounds -2 -2 -2 2 2 2\nbone sails\nbox\nstates 0\n");
    ASSERT_EQ(scene.mResult, lip::tLoadResult::cOk);
    ASSERT_EQ(scene.mFile->mObjects.fCount(), 3u);
    const lip::tEntityDef& def = *scene.mFile->mObjects[0].get();
    const lip::tShapeEntityDef* box = fAsShapeEntityDef(def);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mShapeType, SHAPE_ENTITY_BOX);
    // Looks at the lowest state bit alone, so the test leaves open what the other bits hold for a
    // box without a 'states' line.
    EXPECT_EQ(box->mStateMask & 1u, 1u);
    EXPECT_EQ(box->mHull.get(), nullptr);
    EXPECT_TRUE(fHoldsText(def.mProperties.mName, "ground"));
    EXPECT_TRUE(def.mProperties.fHasTag(4));
    // The bounds are in the box's own space and stay the cube from -1 to 1, although the transform
    // makes the box 40 units long.
    EXPECT_EQ(def.mBounds.mMin, Math::tVec3f(-1, -1, -1));
    EXPECT_EQ(def.mBounds.mMax, Math::tVec3f(1, 1, 1));
    // The cube's corners land on the ground's: 40 by 20, its top at 0.
    EXPECT_EQ(def.mObjectToLocal.fXformPoint(Math::tVec3f(1, 1, 1)), Math::tVec3f(20, 0, 10));
    // Along y the cube's bottom goes to -1 * 0.5 - 0.5 = -1 and its top to 1 * 0.5 - 0.5 = 0,
    // which is how a box lowered by half a unit gets its top at ground level.
    EXPECT_EQ(def.mObjectToLocal.fXformPoint(Math::tVec3f(-1, -1, -1)), Math::tVec3f(-20, -1, -10));

    const lip::tEntityDef& second = *scene.mFile->mObjects[1].get();
    ASSERT_NE(fAsShapeEntityDef(second), nullptr);
    EXPECT_EQ(second.mBounds.mMax, Math::tVec3f(2, 2, 2));
    // The 'bone' line follows the second box, so the first one must still have no bone.
    EXPECT_TRUE(fHoldsText(def.mProperties.mBoneAttachment, ""));
    EXPECT_TRUE(fHoldsText(second.mProperties.mBoneAttachment, "sails")) << "it hangs on that bone";
    // A box of no state (a trigger volume's) starts disabled.
    const lip::tShapeEntityDef* volume = fAsShapeEntityDef(*scene.mFile->mObjects[2].get());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->mStateMask, 0u);
}

TEST(SceneCompiler, AnEmptySceneLoads)
{
    // The directive alone is a whole scene: the object array is empty and properties that were not
    // given stay null, with no empty string stored in their place.
    const tLoadedScene scene("scene\n");
    ASSERT_EQ(scene.mResult, lip::tLoadResult::cOk);
    EXPECT_EQ(scene.mFile->mObjects.fCount(), 0u);
    EXPECT_EQ(scene.mFile->mProperties.mName.get(), nullptr);
}

TEST(SceneCompiler, TheScenesEnvironmentIsStoredWithDefaultsForWhatIsLeftOut)
{
    // The temporary scene stays loaded until the comparison has been made. A scene with none of
    // the environment lines stores no atmosphere record at all, which differs from one filled with
    // defaults.
    EXPECT_EQ(tLoadedScene("scene\n").mFile->mDefaultAtmosphere.get(), nullptr) << "no environment given";
    const tLoadedScene scene("scene\n"
                             "fog 0.5 0.6 0.7 2 10 40 0 0.8\n"
                             "depthoffield 12 4 6 30\n"
                             "tonemap 0.25 1.5 0.1 4 3 0.5\n"
                             "occlusion 2 0.75 1.25 16 4\n");
    ASSERT_EQ(scene.mResult, lip::tLoadResult::cOk);
    // The four environment lines all write into this one record, whatever their order in the
    // source. The occlusion comes last in the source and is checked first here.
    const lip::tSceneGraphDefaultAtmosphere* a = scene.mFile->mDefaultAtmosphere.get();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->AO.AngleBias, 2.f);
    EXPECT_EQ(a->AO.RadiusScale, 0.75f);
    EXPECT_EQ(a->AO.Strength, 1.25f);
    EXPECT_EQ(a->AO.BlurRadius, 16u);
    EXPECT_EQ(a->AO.BlurSharpness, 4u);
    // The eight numbers of 'fog' are read in this order: three for the colour, then intensity,
    // start, range, minimum and maximum. The values differ from each other so that two swapped
    // fields would show up.
    EXPECT_EQ(a->Fog.Color, Math::tVec3f(0.5f, 0.6f, 0.7f));
    EXPECT_EQ(a->Fog.Intensity, 2.f);
    EXPECT_EQ(a->Fog.Start, 10.f);
    EXPECT_EQ(a->Fog.Range, 40.f);
    EXPECT_EQ(a->Fog.Min, 0.f);
    EXPECT_EQ(a->Fog.Max, 0.8f);
    EXPECT_EQ(a->DoF.FocalDist, 12.f);
    EXPECT_EQ(a->DoF.FocalWidth, 4.f);
    EXPECT_EQ(a->DoF.NearDist, 6.f);
    EXPECT_EQ(a->DoF.FarDist, 30.f);
    EXPECT_EQ(a->HDR.Exposure, 0.25f);
    EXPECT_EQ(a->HDR.BloomCutoff, 1.5f);
    EXPECT_EQ(a->HDR.MinAverageLuminance, 0.1f);
    EXPECT_EQ(a->HDR.MaxAverageLuminance, 4.f);
    // The burn-out luminance is the fifth number of 'tonemap' and the bloom factor the sixth, so 3
    // belongs here and 0.5 to the next field.
    EXPECT_EQ(a->HDR.BurnOutLuminance, 3.f);
    EXPECT_EQ(a->HDR.BloomFactor, 0.5f);
    // Left out: the vertical fog never fogs (minimum and maximum 0) and the effect colours are
    // white at scale 1.
    EXPECT_EQ(a->VertFog.Min, 0.f);
    EXPECT_EQ(a->VertFog.Max, 0.f);
    EXPECT_EQ(a->VertFog.Range, 100.f);
    EXPECT_EQ(a->Fx.ParticleIntensity, 1.f);
    EXPECT_EQ(a->Fx.ParticleColor, Math::tVec4f(1, 1, 1, 1));
    EXPECT_EQ(a->Fx.TracerTrailIntensity, 1.f);
    EXPECT_EQ(a->Fx.TracerTrailColor, Math::tVec4f(1, 1, 1, 1));

    // Thirteen numbers in a row: three for the animated light colour, then an intensity and four
    // colour components for particles, and the same five again for tracer trails, 3 + 5 + 5 = 13.
    const tLoadedScene colours("scene\neffectcolours 0.1 0.2 0.3 2 0.4 0.5 0.6 0.7 3 0.8 0.9 1 0.25\n");
    const lip::tSceneGraphDefaultAtmosphere* c = colours.mFile->mDefaultAtmosphere.get();
    // One environment line is enough to create the whole record, so the parts that were not given
    // have to be filled with defaults, as the occlusion checks below show.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Fx.AnimatedLightColor, Math::tVec3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(c->Fx.ParticleIntensity, 2.f);
    EXPECT_EQ(c->Fx.ParticleColor, Math::tVec4f(0.4f, 0.5f, 0.6f, 0.7f));
    EXPECT_EQ(c->Fx.TracerTrailIntensity, 3.f);
    EXPECT_EQ(c->Fx.TracerTrailColor, Math::tVec4f(0.8f, 0.9f, 1.f, 0.25f));
    // The occlusion left out takes the renderer's defaults: angle bias 10 degrees, radius 0.5,
    // strength 1, blur radius 32 and sharpness 8.
    EXPECT_EQ(c->AO.AngleBias, 10.f);
    EXPECT_EQ(c->AO.RadiusScale, 0.5f);
    EXPECT_EQ(c->AO.Strength, 1.f);
    EXPECT_EQ(c->AO.BlurRadius, 32u) << "the occlusion left out";
    EXPECT_EQ(c->AO.BlurSharpness, 8u);
}

TEST(SceneCompiler, ASkeletonAndLoadedFilesJoinTheResourceTable)
{
    // Mixes source names with a compiled one. The names ending in .sklml and .momap must be stored
    // as .sklb and .momapb, while .anib is already compiled and stays as it is.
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
    // Compares addresses: the skeleton property points at the very entry in the table, so there is
    // one record for the file and not a second copy.
    EXPECT_EQ(table[0].get(), skeleton);
    // The class of a loaded file follows from its extension, as a 'load' line gives nothing but
    // paths. The entries keep the order in which the line lists them.
    EXPECT_EQ(table[1].get()->base.mClassId, Rtti::FixedId::tMotionMapFile);
    EXPECT_EQ(table[1].get()->base.fPathId(), tFilePathPtr("props/mill.momapb").fId());
    EXPECT_EQ(table[2].get()->base.mClassId, Rtti::FixedId::tAnimPackFile);
    EXPECT_EQ(table[2].get()->base.fPathId(), tFilePathPtr("props/mill.anib").fId());
}

// Each source here breaks one rule, and the compiler must refuse it with exactly the given
// message, so rewording a message means changing this table too.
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
        {"scene\nlamp 1\n", "2: 'lamp' is no directive of a scene"},
        {"scene\nlight 1\n", "2: 'light' takes its type: 'directional' or 'point'"},
        {"scene\nlight spot 1 2\n", "2: 'light' takes its type: 'directional' or 'point'"},
        {"scene\ndirectional 0 -1 0\n", "2: 'directional' is no directive of a scene"},
        {"scene\nlight directional 0 -1\n", "2: 'directional' takes 3 number(s)"},
        {"scene\nlight directional 0 0 0\n", "2: a directional light shines along a direction of some length"},
        {"scene\nlight point 3 2\n", "2: a point light's radii run from 0 up: the inner one, then the outer"},
        {"scene\nlight point -1 2\n", "2: a point light's radii run from 0 up: the inner one, then the outer"},
        {"scene\nlight point 1 2\ncolor 1 -1 0\n", "3: a light's colour is not negative"},
        {"scene\nlight point 1 2\nambient 1 1\n", "3: 'ambient' takes three numbers"},
        {"scene\nlight point 1 2\nshadows 1\n", "3: 'shadows' takes nothing"},
        {"scene\ncolor 1 1 1\n", "2: 'color' is no directive of a scene"},
        {"scene\npath 1\nshadows\n", "3: 'shadows' is no directive of a scene"},
        {"scene\nbox\nlit\n", "3: 'lit' is no directive of a scene"},
        {"scene\nname a\nname b\n", "3: 'name' given twice"},
        {"scene\nname a b\n", "2: 'name' takes one word"},
        {"scene\nbone sails\n", "2: 'bone' is no directive of a scene"},
        {"scene\nbox\nbone a b\n", "3: 'bone' takes one word"},
        {"scene\nbox\nbone a\nbone b\n", "4: 'bone' given twice"},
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
        {"scene\nterrain 4 4 2 2\ngeometry a.obj\n", "3: 'geometry' takes the path of a geometry file (.geob)"},
        {"scene\nterrain 4 4 2 2\ngeometry\n", "3: 'geometry' takes the path of a geometry file (.geob)"},
        {"scene\nterrain 4 4 2 2\ntexture a.nut\n", "3: 'texture' takes a texture (an image with a usage suffix)"},
        {"scene\nbox\ngeometry a.geob\n", "3: 'geometry' is no directive of a scene"},
        {"scene\nterrain 4 4 2 2\ncover 1 2 10 a.ekrb 1 a.png\n",
         "3: 'cover' takes a unit size, a cell count, a distance, a scene and a count, then perhaps a colour map "
         "and its factor"},
        {"scene\nterrain 4 4 2 2\ncover 1 2 10 a.ekrb 1 a.nut 0.5\n",
         "3: 'a.nut' is no texture (an image with a usage suffix)"},
        {"scene\nterrain 4 4 2 2\ncover 1 2 10 a.ekrb 1 a_d.png 1.5\n", "3: a colour map's factor lies from 0 to 1"},
        {"scene\nterrain 4 4 2 2\ngeometry a.geob\ngeometry b.geob\n", "4: 'geometry' given twice"},
        {"scene\nbox\nfog 1 1 1 1 0 10 0 1\n", "3: 'fog' belongs to the scene, not an object"},
        {"scene\nfog 1 1 1 1 0 10 0\n", "2: 'fog' takes 8 numbers"},
        {"scene\ndepthoffield 1 2 3 4\ndepthoffield 1 2 3 4\n", "3: 'depthoffield' given twice"},
        {"scene\nocclusion 1 1 1 2.5 8\n", "2: the blur radius and sharpness are whole numbers from 0 to 65536"},
        {"scene\nocclusion 1 1 1 2 -1\n", "2: the blur radius and sharpness are whole numbers from 0 to 65536"},
    };
    // No reader is passed, so these faults are all found without opening a file the scene names.
    for (const auto& c : cases)
    {
        std::vector<u8> image;
        std::string error;
        // EXPECT lets the loop go on after a failure, and the source is printed with it, so one
        // run shows every case that broke.
        EXPECT_FALSE(Tools::fCompileSceneSource(c.mSource, image, error)) << c.mSource;
        EXPECT_EQ(error, c.mError) << c.mSource;
    }
}

// An effect is an effect-reference definition: the compiled effect file, the loop count given,
// every state on; what is no effect file or no whole count of at least -1 is refused.
TEST(SceneCompiler, AnEffectPlacesAnEffectSystemOfItsFile)
{
    const tLoadedScene scene("scene\neffect levels/dev/smoke.fxml -1 pos 1 2 3\nname smoke\n"
                             "effect fx/puff.fxb 2\n");
    ASSERT_NE(scene.mFile, nullptr);
    ASSERT_EQ(scene.mFile->mObjects.fCount(), 2u);
    const lip::tEntityDef& def = *scene.mFile->mObjects[0].get();
    // The class id is checked before the cast on the next line, because reinterpret_cast would
    // accept a definition of any kind.
    ASSERT_EQ(def.mClassId, Rtti::FixedId::tEffectRefEntityDef);
    const auto& effect = reinterpret_cast<const lip::tEffectRefEntityDef&>(def);
    ASSERT_NE(effect.mReferenceFile.get(), nullptr);
    EXPECT_EQ(effect.mReferenceFile.get()->base.fPathId(), tFilePathPtr("levels/dev/smoke.fxb").fId());
    EXPECT_EQ(effect.mLoopCount, -1);
    EXPECT_EQ(effect.mStateMask, 0xFFFFu);
    EXPECT_EQ(effect.mStartupFlags, 0u);
    EXPECT_TRUE(fHoldsText(def.mProperties.mName, "smoke"));
    EXPECT_EQ(def.mObjectToLocal.fXformPoint(Math::tVec3f(0, 0, 0)), Math::tVec3f(1, 2, 3));
    EXPECT_EQ(reinterpret_cast<const lip::tEffectRefEntityDef&>(*scene.mFile->mObjects[1].get()).mLoopCount, 2);

    // In turn: a file that is not an effect, a count that is not whole, a count below -1 and a
    // missing count.
    for (const char* source : {"scene\neffect levels/props/crate_d.png 1\n", "scene\neffect fx/puff.fxml 1.5\n",
                               "scene\neffect fx/puff.fxml -2\n", "scene\neffect fx/puff.fxml\n"})
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(Tools::fCompileSceneSource(source, image, error)) << source;
        // Compares just the line prefix, so the wording of these messages is left open. On an
        // empty message substr gives an empty string, which fails the comparison without throwing.
        EXPECT_EQ(error.substr(0, 2), "2:") << error;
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
    // Point 7 names point 8 as its next one before the source has declared it, so the link cannot
    // be resolved while point 7 itself is being read or spawned.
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
    // Every object becomes a child of the same root, which lets the test find the entities by name
    // afterwards.
    for (u32 i = 0; i < scene.mFile->mObjects.fCount(); ++i)
    {
        fSpawn(*scene.mFile->mObjects[i].get(), tSpawnRequest{root.fGetRawPtr(), &context, nullptr});
    }
    // A second pass, after all the objects exist. Run inside the first loop, point 7 would look
    // for point 8 before it had been spawned.
    for (u32 i = 0; i < root->fChildCount(); ++i)
    {
        root->fChild(i)->fAfterSceneSpawn();
    }
    // Gives a plain pointer to an entity that belongs to the root, valid until the children are
    // cleared at the end. The results are checked for null before use.
    const auto fNamed = [&](const char* name) { return root->fFirstChildWithName(tStringPtr(name), false); };
    auto* p7 = fLogicCast<tPathEntity>(fNamed("p7"));
    ASSERT_NE(p7, nullptr);
    ASSERT_EQ(p7->fNextPointCount(), 1u);
    EXPECT_EQ(p7->fNextPoint(0), fLogicCast<tPathEntity>(fNamed("p8")));
    Math::tVec3f along;
    // The points are 10 units apart along x, from (0, 0, 0) to (10, 0, 0), so a distance of 4 ends
    // at (4, 0, 0).
    EXPECT_TRUE(p7->fPointAlongPath(4.f, along));
    EXPECT_EQ(along, Math::tVec3f(4.f, 0.f, 0.f));
    auto* camera = fLogicCast<tCameraEntity>(fNamed("cam"));
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fFieldOfView(), 0.5f);
    auto* socket = fLogicCast<tAttachmentEntity>(fNamed("socket"));
    ASSERT_NE(socket, nullptr);
    // The number after 'attachment' is the state mask itself and not a count: 3 sets bits 0 and 1.
    EXPECT_EQ(socket->fStateMask(), 3u);
    auto* volume = fLogicCast<t3dGridEntity>(fNamed("volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->fCellCounts(), Math::tVec3u(2, 3, 4));
    // The scale of 2 along x gives the extent of 2; the volume's position of (1, 1, 1) has no part
    // in it.
    EXPECT_FLOAT_EQ(volume->fBox().mExtents.x, 2.f);
    auto* mark = fLogicCast<Gfx::tPathDecalEntity>(fNamed("mark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->fRenderBatch(), nullptr) << "no decal allocators outside the renderer";
    // The dynamic_cast gives null for a material of another type as well as for no material, so
    // the one check below covers both.
    const auto* decalMaterial = dynamic_cast<const Gfx::tDecalMaterial*>(mark->fMaterial());
    ASSERT_NE(decalMaterial, nullptr);
    EXPECT_TRUE(decalMaterial->mNormalMap.fIsNull()) << "the decal names no normal map";
    auto* ground = fLogicCast<Gfx::tHeightFieldRootEntity>(fNamed("ground"));
    ASSERT_NE(ground, nullptr);
    // 8 vertices a side with 4 quads a chunk: 9 logical vertices, 10 render vertices, 2 x 2 chunks.
    EXPECT_EQ(ground->fDefinition().base.mRez.mLogicalVertResX, 9u);
    // Eight quads a side in chunks of four make 8 / 4 = 2 chunks each way, 2 x 2 = 4 in all.
    EXPECT_EQ(ground->fDefinition().mChunks.fCount(), 4u);
    ASSERT_EQ(ground->fDefinition().mGroundCoverDefs.fCount(), 1u);
    EXPECT_EQ(ground->fDefinition().mGroundCoverDefs[0].mInstanceMatrices.fCount(), 16u);
    const Gfx::tHeightField field(ground->fDefinition().base);
    // sin(4 / 8) cos(0) at (4, 0): a vertex of the grid (every 2 units).
    EXPECT_NEAR(field.fHeight(4.f, 0.f), std::sin(0.5f), 1e-5f);
    // Drops the spawned entities while the scene they were spawned from is still loaded. The
    // pointers found above must not be used after this.
    root->fClearChildren();
}

// A ground-cover layer may name a colour map and how strongly it tints the layer's element.
TEST(SceneCompiler, GroundCoverLayersNameTheirColourMap)
{
    fRegisterHeightFieldEntityDef();
    // The two layers differ in nothing but the colour map and its factor, so any difference
    // between the stored layers comes from those two words.
    const tLoadedScene scene(R"(scene
terrain 16 16 8 4
cover 2 4 30 levels/props/crate.ekrml 2 levels/dev/dev_grass_d.png 0.5
cover 2 4 30 levels/props/crate.ekrml 2
)");
    ASSERT_NE(scene.mFile, nullptr);
    const auto* terrain =
        reinterpret_cast<const lip::tHeightFieldMeshEntityDef*>(scene.mFile->mObjects[0].get());
    ASSERT_EQ(terrain->mGroundCoverDefs.fCount(), 2u);
    const lip::tGroundCoverCloudDef& tinted = terrain->mGroundCoverDefs[0];
    ASSERT_NE(tinted.mColorMap.mLip.get(), nullptr);
    EXPECT_EQ(tinted.mColorMap.mLip.get()->base.mClassId, Rtti::FixedId::tTextureFile);
    // The map is written as an image in the source but stored by its compiled texture name, .png
    // becoming .pngb.
    EXPECT_EQ(tinted.mColorMap.mLip.get()->base.fPathId(), tFilePathPtr("levels/dev/dev_grass_d.pngb").fId());
    ASSERT_EQ(tinted.mElements.fCount(), 1u);
    EXPECT_EQ(tinted.mElements[0].mColorFactor, 0.5f);
    EXPECT_EQ(terrain->mGroundCoverDefs[1].mColorMap.mLip.get(), nullptr);
    // Without a colour map the texture pointer is null and the factor is 0.
    EXPECT_EQ(terrain->mGroundCoverDefs[1].mElements[0].mColorFactor, 0.f);
}

// A directional light shining along (0, -3, 4), so along (0, -0.6, 0.8), and a point light, spawned
// as light entities with the colours, radii and shadow switch their lines give.
TEST(SceneCompiler, LightsSpawnAsTheirLinesDescribe)
{
    fRegisterLightEntityDef();
    const tLoadedScene scene(R"(scene
light directional 0 -3 4 pos 1 2 3
name sun
color 1 0.5 0.25
ambient 0.1 0.2 0.3
shadows
light point 2 6 pos 0 1 0
name lamp
)");
    ASSERT_NE(scene.mFile, nullptr);
    ASSERT_EQ(scene.mFile->mObjects.fCount(), 2u);
    tRefCounterPtr<tEntity> root(new tEntity());
    const tSpawnContext context;
    // Spawning is enough here. Lights refer to no other object, so the test needs no pass after
    // the spawn as the path points do.
    for (u32 i = 0; i < scene.mFile->mObjects.fCount(); ++i)
    {
        fSpawn(*scene.mFile->mObjects[i].get(), tSpawnRequest{root.fGetRawPtr(), &context, nullptr});
    }
    const auto fNamed = [&](const char* name)
    { return fLogicCast<Gfx::tLightEntity>(root->fFirstChildWithName(tStringPtr(name), false)); };
    const Gfx::tLightEntity* sun = fNamed("sun");
    ASSERT_NE(sun, nullptr);
    EXPECT_TRUE(sun->fLightDesc().fIsDirectional());
    // The direction is compared with a tolerance because scaling (0, -3, 4) by its length 5
    // rounds, whereas the given position and colours are compared exactly.
    EXPECT_NEAR(sun->fDirection().x, 0.0f, 1e-6f);
    EXPECT_NEAR(sun->fDirection().y, -0.6f, 1e-6f);
    EXPECT_NEAR(sun->fDirection().z, 0.8f, 1e-6f);
    EXPECT_EQ(sun->fGetMatrix().fTranslation(), Math::tVec3f(1.0f, 2.0f, 3.0f));
    // The source gives three colour components; the fourth is stored as 1.
    EXPECT_EQ(sun->fLightDesc().fGetColor(Gfx::tLight::cColorTypeFront), Math::tVec4f(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(sun->fLightDesc().fGetColor(Gfx::tLight::cColorTypeAmbient), Math::tVec4f(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_TRUE(sun->fCastsShadows());
    // The 'shadows' line takes no numbers, so the intensity of 1 and the blur of 50 are defaults
    // and not values from the source.
    EXPECT_EQ(sun->fShadowIntensity(false), 1.0f);
    EXPECT_EQ(sun->fShadowBlur(), 50.0f);
    EXPECT_EQ(sun->fLenseFlareKey(), ~0u) << "no lens flare";

    const Gfx::tLightEntity* lamp = fNamed("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->fLightDesc().fIsPoint());
    EXPECT_EQ(lamp->fLightDesc().fGetRadii(), Math::tVec2f(2.0f, 6.0f));
    // No cone: both cosines are those of 180 degrees.
    EXPECT_EQ(lamp->fLightDesc().mCone, Math::tVec2f(-1.0f, -1.0f));
    // With no 'color' or 'ambient' line a light shines white and adds no ambient light. The sun's
    // values, given earlier in the same scene, do not carry over.
    EXPECT_EQ(lamp->fLightDesc().fGetColor(Gfx::tLight::cColorTypeFront), Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(lamp->fLightDesc().fGetColor(Gfx::tLight::cColorTypeAmbient), Math::tVec4f(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(lamp->fCastsShadows());
    EXPECT_EQ(lamp->fGetMatrix().fTranslation(), Math::tVec3f(0.0f, 1.0f, 0.0f));
    root->fClearChildren();
}

// A mesh given 'lit' stores the engine's Phong material (the deferred road's G-buffer pass) over
// its texture; one without stays full-bright.
TEST(SceneCompiler, ALitMeshStoresThePhongMaterial)
{
    fRegisterMeshEntityDef();
    // One triangle in the ground plane. Its corners run 1, 3, 2, and the cross product of (0, 0,
    // 1) and (1, 0, 0) is (0, 1, 0), so the winding agrees with the normal given in the text.
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 0 1\nvn 0 1 0\nvt 0 0\nf 1/1/1 3/1/1 2/1/1\n";
    // Stands in for the disk: it returns the same triangle for any path, so both 'mesh' lines get
    // their geometry. It holds a reference to the text above, which must live as long as the
    // reader is used.
    const Tools::tReadSceneFile read = [&](const std::string&, std::string& text, std::string&)
    {
        text = obj;
        return true;
    };
    std::vector<u8> bytes;
    std::string error;
    // Calls the compiler directly because tLoadedScene passes no reader, and a scene with meshes
    // fails without one.
    ASSERT_TRUE(Tools::fCompileSceneSource("scene\nmesh a/tri.obj\ntexture a/tri_d.png\nlit\nmesh a/tri.obj\n",
                                           bytes, error, read))
        << error;
    lip::OwnedImage image(bytes);
    tPinList pins;
    ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins), lip::tLoadResult::cOk);
    auto* file = reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
    ASSERT_EQ(file->mObjects.fCount(), 2u);
    // Goes from the object to its mesh and on to the material of the first sub-mesh. The cast
    // relies on object i being a mesh definition, which holds for both objects of this source.
    const auto fMaterial = [&](u32 i)
    {
        const auto& def = reinterpret_cast<const lip::tMeshEntityDef&>(*file->mObjects[i].get());
        return def.mMesh.get()->mSubMeshes[0].mMaterial.get();
    };
    const lip::tMaterial* lit = fMaterial(0);
    ASSERT_EQ(lit->mClassId, Rtti::FixedId::tPhongMaterial);
    const auto& phong = reinterpret_cast<const lip::tPhongMaterial&>(*lit);
    // Paths are stored with backslashes and the compiled extension, so 'a/tri.obj' style names
    // from the source do not compare equal to the raw text. The material file is not named in the
    // source; it comes with 'lit'.
    EXPECT_EQ(std::string(phong.base.mMaterialFile.get()->base.mRawPath.begin()), "shaders\\engine\\phong.mtlb");
    EXPECT_EQ(phong.mLightingPass.mVS, 0);
    EXPECT_EQ(phong.mLightingPass.mPS, 0);
    EXPECT_EQ(phong.mShadowMapPass.mPS, 0) << "no alpha test in the shadow pass";
    ASSERT_NE(phong.mDiffuseMap.get(), nullptr);
    EXPECT_EQ(std::string(phong.mDiffuseMap.get()->base.mRawPath.begin()), "a\\tri_d.pngb");
    EXPECT_EQ(phong.mSpecColorMap.get(), nullptr);
    EXPECT_EQ(phong.mDiffuseColor, Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(phong.mDiffuseUvXform, Math::tVec4f(1.0f, 1.0f, 0.0f, 0.0f));
    // Four settings share one vector, in the order of the field's name: bump depth 1, specular
    // size 0, opacity 1 and back-face flip 1.
    EXPECT_EQ(phong.mBumpDepth_SpecSize_Opacity_BackFaceFlip, Math::tVec4f(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(fMaterial(1)->mClassId, Rtti::FixedId::tFullBrightMaterial);
    // This image was loaded by hand, so it is also unloaded by hand, with the pin list that its
    // load filled and before the image is destroyed.
    fUnloadInPlaceFile(file->base, pins);
}

// A drawn terrain names its geometry file and stores the engine's height-field material over its
// colour map, one atlas tile across its lengths.
TEST(SceneCompiler, ADrawnTerrainStoresItsGeometryAndMaterial)
{
    // The lengths of 6 and 4 differ from each other and from the 2 x 2 vertices, so a mix-up of
    // axes, or of size with resolution, would show up below.
    const tLoadedScene scene("scene\nterrain 6 4 2 2\nname t\ngeometry a/t.geob\ntexture a/g_d.png\n"
                             "terrain 4 4 2 2\n");
    ASSERT_NE(scene.mFile, nullptr);
    ASSERT_EQ(scene.mFile->mObjects.fCount(), 2u);
    const auto& drawn = reinterpret_cast<const lip::tHeightFieldMeshEntityDef&>(*scene.mFile->mObjects[0].get());
    ASSERT_NE(drawn.mGeometryFile.get(), nullptr);
    // The compiler stores the name and does not read the file: no reader is passed, and the scene
    // still compiles.
    EXPECT_EQ(std::string(drawn.mGeometryFile.get()->base.mRawPath.begin()), "a\\t.geob");
    const lip::tHeightFieldMaterial* material = drawn.mMaterial.get();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->base.base.mClassId, Rtti::FixedId::tHeightFieldMaterial);
    EXPECT_EQ(std::string(material->base.base.mMaterialFile.get()->base.mRawPath.begin()),
              "shaders\\engine\\heightfield.mtlb");
    ASSERT_NE(material->base.mDiffuseMap.mLip.get(), nullptr);
    EXPECT_EQ(std::string(material->base.mDiffuseMap.mLip.get()->base.mRawPath.begin()), "a\\g_d.pngb");
    EXPECT_EQ(material->base.mWorldSpaceDims, Math::tVec2f(6.f, 4.f));
    EXPECT_EQ(material->base.mAtlasCount, Math::tVec2f(1.f, 1.f));
    EXPECT_EQ(material->base.mUseCompressedVerts, 0u);
    const auto& plain = reinterpret_cast<const lip::tHeightFieldMeshEntityDef&>(*scene.mFile->mObjects[1].get());
    EXPECT_EQ(plain.mGeometryFile.get(), nullptr) << "without 'geometry' a terrain is not drawn";
    EXPECT_EQ(plain.mMaterial.get(), nullptr);

    std::vector<u8> image;
    std::string error;
    // The geometry is asked for separately, by the terrain's name. The terrain here has no
    // 'geometry' line, so such a line is not needed to build it.
    EXPECT_TRUE(Tools::fCompileSceneTerrainGeometry("scene\nterrain 6 4 2 2\nname t\n", "t", image, error))
        << error;
    EXPECT_FALSE(image.empty());
    EXPECT_FALSE(Tools::fCompileSceneTerrainGeometry("scene\nterrain 6 4 2 2\nname t\n", "u", image, error));
    // A missing terrain is no fault of a particular line, so this message carries no line number.
    EXPECT_EQ(error, "the scene has no terrain named 'u'");
    EXPECT_FALSE(Tools::fCompileSceneTerrainGeometry("scene\nterrain 0 4 2 2\n", "t", image, error));
    EXPECT_EQ(error, "2: a terrain has lengths above 0 and at least one vertex and quad");
}

// A terrain's drawn geometry: 2 x 2 cells of size 1 with one quad a chunk give 2 x 2 chunks of
// 2 x 2 vertices and two triangles each, numbered as the chunks.
TEST(SceneCompiler, TerrainGeometryHasAVertexBufferAndIndexGroupPerChunk)
{
    Tools::tHeightFieldSource source;
    source.mLengthX = source.mLengthZ = 2.f;
    source.mResX = source.mResZ = 2;
    source.mChunkQuadsX = source.mChunkQuadsZ = 1;
    // Three rows of three heights, x running fastest, so the vertex at (x, z) is entry z * 3 + x.
    // Two quads a side need three vertices a side, hence nine values. The slopes differ along x
    // and z, which lets the normal below tell the axes apart.
    source.mHeights = {0.f, 1.f, 1.f, 2.f, 3.f, 3.f, 2.f, 3.f, 3.f};
    const Tools::tGeometrySource geometry = Tools::fHeightFieldGeometry(source);
    ASSERT_EQ(geometry.mVertexBuffers.size(), 4u);
    ASSERT_EQ(geometry.mIndexLists.size(), 4u);
    ASSERT_EQ(geometry.mGroups.size(), 4u);
    for (u16 chunk = 0; chunk < 4; ++chunk)
    {
        // Chunks do not share vertices: each keeps its own 2 x 2, so 16 are stored for the 9
        // logical ones.
        EXPECT_EQ(geometry.mVertexBuffers[chunk].mNumVerts, 4u);
        EXPECT_EQ(geometry.mVertexBuffers[chunk].mBytes.size(), 4u * Tools::tObjMesh::cVertexSize);
        // The group's start is the chunk's number, which ties each group to the vertex buffer of
        // the same number.
        EXPECT_EQ(geometry.mGroups[chunk].mPointerStart, chunk);
        // A chunk of one quad has no coarser level, as a step of 2 does not fit into it.
        ASSERT_EQ(geometry.mGroups[chunk].mLods.size(), 1u);
        ASSERT_EQ(geometry.mGroups[chunk].mLods[0].size(), 1u);
        EXPECT_EQ(geometry.mGroups[chunk].mLods[0][0].mNumFaces, 2u);
        EXPECT_EQ(geometry.mGroups[chunk].mLods[0][0].mNumVerts, 4u);
    }
    // Counter-clockwise seen from above: (0, 0), (0, 1), (1, 0), then (1, 0), (0, 1), (1, 1).
    const std::vector<u8>& list = geometry.mIndexLists[0].mBytes;
    // Two triangles of three indices at 2 bytes each, 2 * 3 * 2 = 12. The size must match before
    // the copy below, which writes that many bytes into six u16 values.
    ASSERT_EQ(list.size(), 12u);
    std::vector<u16> indices(6);
    std::memcpy(indices.data(), list.data(), list.size());
    // Inside a chunk two vertices wide, the vertex at (x, z) has index z * 2 + x. The corner (0,
    // 1) is therefore 2 and (1, 0) is 1, which turns the two triangles above into 0, 2, 1 and 1,
    // 2, 3.
    EXPECT_EQ(indices, (std::vector<u16>{0, 2, 1, 1, 2, 3}));
    // Chunk (1, 0)'s first vertex is logical vertex (1, 0) at (0, 1, -1): its normal by central
    // differences is (-(1 - 0) / 2, 1, -(3 - 1) / 2) normalised = (-1/3, 2/3, -2/3), white, at the
    // texture's (0.5, 0).
    f32 vertex[6];
    u32 colour = 0;
    f32 uv[2];
    // Chunks are numbered along x first, so chunk (1, 0) has buffer 1.
    const u8* bytes = geometry.mVertexBuffers[1].mBytes.data();
    std::memcpy(vertex, bytes, sizeof(vertex));
    std::memcpy(&colour, bytes + 24, 4);
    std::memcpy(uv, bytes + 28, sizeof(uv));
    EXPECT_FLOAT_EQ(vertex[0], 0.f);
    EXPECT_FLOAT_EQ(vertex[1], 1.f);
    EXPECT_FLOAT_EQ(vertex[2], -1.f);
    EXPECT_NEAR(vertex[3], -1.f / 3.f, 1e-6f);
    EXPECT_NEAR(vertex[4], 2.f / 3.f, 1e-6f);
    EXPECT_NEAR(vertex[5], -2.f / 3.f, 1e-6f);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[1], 0.f);
}

// Levels of detail of a drawn terrain, coarsest first, each an index list of its own: a chunk of
// 4 x 4 quads gets steps 4, 2 and 1 (2, 8 and 32 triangles); a chunk of 2 x 6 quads only steps
// 2 and 1 (6 and 24 triangles), 4 dividing neither side; one of 3 x 3 quads only step 1.
TEST(SceneCompiler, TerrainChunksGetCoarserLevelsWhereTheirStepsFit)
{
    struct tCase
    {
        u32 mQuadsX, mQuadsZ;
        std::vector<u32> mSteps;
        std::vector<u32> mFaces;
    };
    // A level with step s has 2 * (quads x / s) * (quads z / s) triangles. For 2 x 6 quads at step
    // 2 that is 2 * 1 * 3 = 6, and at step 1 it is 2 * 2 * 6 = 24.
    const tCase cases[] = {{4, 4, {4, 2, 1}, {2, 8, 32}}, {2, 6, {2, 1}, {6, 24}}, {3, 3, {1}, {18}}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mQuadsX) + " x " + std::to_string(c.mQuadsZ));
        Tools::tHeightFieldSource source;
        source.mResX = c.mQuadsX;
        source.mResZ = c.mQuadsZ;
        source.mLengthX = static_cast<f32>(c.mQuadsX);
        source.mLengthZ = static_cast<f32>(c.mQuadsZ);
        // The chunk is as large as the terrain, so there is one group, and the index lists are the
        // levels of that one chunk.
        source.mChunkQuadsX = c.mQuadsX;
        source.mChunkQuadsZ = c.mQuadsZ;
        // A flat field with one more vertex than quads each way: 3 * 7 = 21 heights for 2 x 6
        // quads. Its shape does not matter, as the test looks at counts and indices alone.
        source.mHeights.assign(static_cast<std::size_t>(c.mQuadsX + 1) * (c.mQuadsZ + 1), 0.f);
        const Tools::tGeometrySource geometry = Tools::fHeightFieldGeometry(source);
        ASSERT_EQ(geometry.mGroups.size(), 1u);
        ASSERT_EQ(geometry.mGroups[0].mLods.size(), c.mFaces.size());
        ASSERT_EQ(geometry.mIndexLists.size(), c.mFaces.size());
        const u32 width = c.mQuadsX + 1;
        for (std::size_t level = 0; level < c.mFaces.size(); ++level)
        {
            ASSERT_EQ(geometry.mGroups[0].mLods[level].size(), 1u);
            EXPECT_EQ(geometry.mGroups[0].mLods[level][0].mNumFaces, c.mFaces[level]);
            EXPECT_EQ(geometry.mIndexLists[level].mNumPrimitives, c.mFaces[level]);
            // The first quad of the level spans its step: (0, 0), (0, s), (s, 0).
            const u32 step = c.mSteps[level];
            std::vector<u16> first(3);
            std::memcpy(first.data(), geometry.mIndexLists[level].mBytes.data(), 6);
            // Coarser levels skip vertices of the full grid and do not renumber them, so the row
            // width stays that of the finest level. With 4 x 4 quads the width is 5, and step 4
            // starts with 0, 4 * 5 = 20 and 4.
            EXPECT_EQ(first, (std::vector<u16>{0, static_cast<u16>(step * width), static_cast<u16>(step)}));
        }
        EXPECT_EQ(geometry.mGroups[0].mPointerStart, 0u);
    }
}
} // namespace Ekr
