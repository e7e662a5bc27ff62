/*
 * Builds a small scene file image in memory, loads it in place, and checks what the loaded records
 * answer. A fixture loads the same good image for the tests of property queries and of applying
 * properties to entities. The corruption test makes its own image for each case, damages a few
 * bytes and expects a particular load error. The last test needs no image and covers the path
 * helpers and the load reason texts.
 */
#include "engine/scene/files/tSceneGraphFile.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using lip::tEntityDefProperties;
using lip::tSceneGraphFile;
using lip::tSceneRefEntityDef;

// The finished bytes together with the offsets of the two fields that the corruption cases
// overwrite, so that those cases need not work out the writer's layout again.
struct tSceneFileTestImage
{
    std::vector<u8> mBytes;
    // Offset of the first element of the object array, which is a stored pointer to the placed
    // definition, not the definition itself.
    u32 mObjectField = 0;
    u32 mObjectsCountField = 0;
};

// The scene root is named "scene", carries tags 3 and 35 and enum pairs (7, 1), (9, 2), (7, 5);
// its one object places "levels/inner.ekrb" with level-of-detail settings of its own.
tSceneFileTestImage fSceneFileTestImage()
{
    lip::ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, lip::cSceneGraphFileVersion);
    // Property fields are addressed as the block's offset in the file record plus the field's
    // offset in the block, so a change of layout moves the writes along with it.
    const u32 props = offsetof(tSceneGraphFile, mProperties);
    writer.fPoint(props + offsetof(tEntityDefProperties, mName), writer.fStringEntry("scene"));
    const u32 tags = writer.fArray<u32>(props + offsetof(tEntityDefProperties, mTagProperties), 2);
    writer.fWrite<u32>(tags, 3);
    // Tag 35 is chosen because it is 32 above tag 3: the stored list tells them apart, while an
    // entity's 32-bit tag mask does not.
    writer.fWrite<u32>(tags + 4, 35);
    const u32 enums = writer.fArray<tEntityDefProperties::tEnumProperty>(
        props + offsetof(tEntityDefProperties, mEnumProperties), 3);
    const u32 pairs[] = {7, 1, 9, 2, 7, 5};
    // Three pairs of type and value make six words in a row, so word i lies 4 * i bytes in; the
    // third pair (7, 5) starts at byte 16.
    for (u32 i = 0; i < 6; ++i)
    {
        writer.fWrite<u32>(enums + 4 * i, pairs[i]);
    }
    // The array holds pointers, so the definition is a record of its own and has to be pointed to
    // from element 0.
    const u32 objects = writer.fArray<lip::Ptr<lip::tEntityDef>>(offsetof(tSceneGraphFile, mObjects), 1);
    const u32 ref = writer.fRecords<tSceneRefEntityDef>(1);
    writer.fPoint(objects, ref);
    writer.fWrite<u32>(ref + offsetof(tSceneRefEntityDef, mReferenceFile), Rtti::FixedId::tSceneGraphFile);
    // The reference is a class id followed by the path, hence the step of 4 past the id written
    // just above.
    writer.fSetPath(ref + offsetof(tSceneRefEntityDef, mReferenceFile) + 4, "levels/inner.ekrb");
    const u32 lod = writer.fRun<lip::tSceneLODSettings>(1);
    // The first word of the settings is the fade setting, which the query test reads back as 2.
    writer.fWrite<u32>(lod, 2);
    writer.fPoint(ref + offsetof(tSceneRefEntityDef, mLODSettings), lod);
    tSceneFileTestImage image;
    image.mBytes = writer.fFinish();
    image.mObjectField = objects;
    // An array stores its pointer first and its count 4 bytes later: 268 + 4 = 272 for the scene's
    // objects.
    image.mObjectsCountField = offsetof(tSceneGraphFile, mObjects) + 4;
    return image;
}

class SceneGraphFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here leaves mFile null, and gtest still calls TearDown, which is why
        // that checks the pointer.
        ASSERT_EQ(fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins),
                  lip::tLoadResult::cOk);
        // Loading happens in place, so the image's own first byte is the file record and mImage
        // has to outlive every use of mFile.
        mFile = reinterpret_cast<tSceneGraphFile*>(mImage.fData());
    }
    void TearDown() override
    {
        if (mFile != nullptr)
        {
            // Unloading takes the same pin list that the load filled, while the image memory is
            // still there.
            fUnloadInPlaceFile(mFile->base, mPins);
        }
    }

    lip::OwnedImage mImage{fSceneFileTestImage().mBytes};
    tPinList mPins;
    tSceneGraphFile* mFile = nullptr;
};

const tSpawnContext cSceneFileNoFlags;
} // namespace

TEST_F(SceneGraphFile, PropertyQueriesSearchFromTheFront)
{
    const tEntityDefProperties& props = mFile->mProperties;
    EXPECT_TRUE(props.fHasTag(3));
    EXPECT_TRUE(props.fHasTag(35));
    EXPECT_FALSE(props.fHasTag(4));
    // The query stops at the first match, so (7, 1) answers and the later (7, 5) is not reached.
    EXPECT_EQ(props.fQueryEnumValue(7), 1u); // the first pair of the type
    EXPECT_EQ(props.fQueryEnumValue(9), 2u);
    // A type that is not listed gives all bits set, which is different from a stored value of 0.
    EXPECT_EQ(props.fQueryEnumValue(8), 0xFFFFFFFFu);

    ASSERT_EQ(mFile->mObjects.fCount(), 1u);
    const lip::tEntityDef* object = mFile->mObjects[0].get();
    ASSERT_NE(object, nullptr);
    const tSceneRefEntityDef* ref = fAsSceneRefEntityDef(*object);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->mReferenceFile.mPath.fId(), tFilePathPtr("levels/inner.ekrb").fId());
    ASSERT_NE(ref->mLODSettings.get(), nullptr);
    EXPECT_EQ(ref->mLODSettings.get()->mFadeSetting, 2u);
    // Pointers the writer never set load as null; optional records are told to be absent this way.
    EXPECT_EQ(mFile->mDefaultLight.get(), nullptr);
    EXPECT_EQ(mFile->mTilePackagePath.get(), nullptr);
}

TEST_F(SceneGraphFile, ApplyingPropertiesNamesOnlyUnnamedEntities)
{
    const tEntityDefProperties& props = mFile->mProperties;
    tRefCounterPtr<tEntity> unnamed(new tEntity());
    // A value of the same type is set beforehand, to show that applying the block replaces it: 40
    // becomes 1, then 5.
    unnamed->fSetEnumValue(7, 40);
    props.fApplyTo(*unnamed, cSceneFileNoFlags);
    EXPECT_EQ(unnamed->fGetNameStr(), tStringPtr("scene"));
    EXPECT_EQ(unnamed->fGameTags(), 1u << 3); // 35 lands on bit 3 too
    // Pairs replace one of the same type in order, so the last pair of type 7 stays.
    EXPECT_EQ(unnamed->fQueryEnumValue(7, -1), 5);
    EXPECT_EQ(unnamed->fQueryEnumValue(9, -1), 2);

    tRefCounterPtr<tEntity> named(new tEntity());
    // The name is set before the block is applied; an entity that already has one keeps it.
    named->fSetName(tStringPtr("kept"));
    props.fApplyTo(*named, cSceneFileNoFlags);
    EXPECT_EQ(named->fGetNameStr(), tStringPtr("kept"));
    tRefCounterPtr<tEntity> emptyName(new tEntity());
    emptyName->fSetName(tStringPtr(""));
    props.fApplyTo(*emptyName, cSceneFileNoFlags);
    EXPECT_EQ(emptyName->fGetNameStr(), tStringPtr("scene")) << "the empty name counts as none";

    // With an override block (the placed object's, which names nothing): its name would win,
    // and its pairs come after this block's.
    const tEntityDefProperties& override = mFile->mObjects[0].get()->mProperties;
    tRefCounterPtr<tEntity> overridden(new tEntity());
    props.fApplyTo(*overridden, override, cSceneFileNoFlags);
    EXPECT_EQ(overridden->fGetNameStr(), tStringPtr("scene")); // an override without a name keeps this one's
    tRefCounterPtr<tEntity> reversed(new tEntity());
    // With the roles swapped, the block that is applied has no name or pairs of its own, so the
    // name and the final value 5 can only come from the override.
    override.fApplyTo(*reversed, props, cSceneFileNoFlags);
    EXPECT_EQ(reversed->fGetNameStr(), tStringPtr("scene"));
    EXPECT_EQ(reversed->fQueryEnumValue(7, -1), 5);
}

TEST(SceneGraphFileImage, CorruptImagesAreRefused)
{
    // One kind of damage: the text shown on failure, the function that edits the bytes, and the
    // result the loader has to give.
    struct tCase
    {
        const char* mWhat;
        void (*mCorrupt)(std::vector<u8>& bytes, const tSceneFileTestImage& image);
        lip::tLoadResult mExpected;
    };
    const tCase cases[] = {
        {"object count past the block",
         [](std::vector<u8>& bytes, const tSceneFileTestImage& image)
         { std::memcpy(bytes.data() + image.mObjectsCountField, "\xff\xff\x00\x00", 4); },
         lip::tLoadResult::cOutOfBounds},
        {"object of an unknown class",
         [](std::vector<u8>& bytes, const tSceneFileTestImage& image)
         {
             // Stored pointers hold the file offset + 4, with bit 31 marking the owner.
             u32 target = 0;
             std::memcpy(&target, bytes.data() + image.mObjectField, 4);
             // Undoing the stored form gives the definition's file offset; its first word is the
             // class id, which is overwritten next.
             target = (target & 0x7FFFFFFFu) - 4;
             const u32 bad = 0x12345678;
             std::memcpy(bytes.data() + target, &bad, 4);
         },
         lip::tLoadResult::cBadClassId},
        {"object pointer at its own field",
         [](std::vector<u8>& bytes, const tSceneFileTestImage& image)
         {
             // The field's own offset in stored form, offset + 4, makes the pointer lead back to
             // where it is kept.
             const u32 self = image.mObjectField + 4;
             std::memcpy(bytes.data() + image.mObjectField, &self, 4);
         },
         lip::tLoadResult::cSelfPointer},
        {"wrong file type",
         [](std::vector<u8>& bytes, const tSceneFileTestImage&)
         {
             const u32 other = Rtti::FixedId::tTilePackage;
             std::memcpy(bytes.data() + offsetof(lip::tBinaryFileBase, mFileType), &other, 4);
         },
         lip::tLoadResult::cBadHeader},
    };
    for (const tCase& c : cases)
    {
        // Built anew for each case, so one case's damage cannot reach the next.
        const tSceneFileTestImage image = fSceneFileTestImage();
        std::vector<u8> bytes = image.mBytes;
        c.mCorrupt(bytes, image);
        lip::OwnedImage owned(bytes);
        tPinList pins;
        EXPECT_EQ(fLoadInPlaceFile(owned.fData(), owned.fSize(), lip::cSceneGraphFileType, pins), c.mExpected)
            << c.mWhat;
        // A refused load must leave nothing pinned, since no unload follows it.
        EXPECT_EQ(pins.fCount(), 0u) << c.mWhat;
    }
}

TEST(SceneGraphFileNames, ExtensionsMapBothWaysAndLoadReasonsFollowThePriority)
{
    EXPECT_EQ(fSceneCompiledPath("a/b.ekrml"), "a/b.ekrb");
    EXPECT_EQ(fSceneCompiledPath("a/b.mshml"), "a/b.mshb");
    EXPECT_EQ(fSceneSourcePath("a/b.ekrb"), "a/b.ekrml");
    EXPECT_EQ(fSceneSourcePath("a/b.mshb"), "a/b.mshml");
    EXPECT_EQ(fSceneCompiledPath("a/b.png"), "a/b.png");
    EXPECT_EQ(fSceneSourcePath("a/b.png"), "a/b.png");
    // A path shorter than an extension comes back unchanged.
    EXPECT_EQ(fSceneCompiledPath("ml"), "ml");

    struct tQueryCase
    {
        const char* mPath;
        bool mCompiled, mSource, mMesh, mEkrml;
    };
    const tQueryCase queries[] = {
        {"a.ekrb", true, false, false, false}, {"a.mshb", true, false, false, false},
        {"a.ekrml", false, true, false, true}, {"a.mshml", false, true, true, false},
        {"a.png", false, false, false, false}, {"ekrml", false, false, false, false}};
    for (const tQueryCase& q : queries)
    {
        EXPECT_EQ(fIsSceneCompiledPath(q.mPath), q.mCompiled) << q.mPath;
        EXPECT_EQ(fIsSceneSourcePath(q.mPath), q.mSource) << q.mPath;
        EXPECT_EQ(fIsMeshSourcePath(q.mPath), q.mMesh) << q.mPath;
        EXPECT_EQ(fIsEkrmlPath(q.mPath), q.mEkrml) << q.mPath;
    }
    EXPECT_EQ(fSceneCompiledExtension(0), ".mshb");
    EXPECT_EQ(fSceneCompiledExtension(1), ".ekrb");
    EXPECT_EQ(fSceneSourceExtension(1), ".ekrml");
    EXPECT_EQ(fSceneSourceExtension(2), "");

    const char* const reasons[] = {"!frameblocked", "!loadscreen",  "!visiblymissing",
                                   "!levelload",    "(preload :))", ""};
    // Priority 5 stands for the values beyond the named ones and adds no text.
    for (u32 priority = 0; priority < 6; ++priority)
    {
        std::string text = "x";
        // The figure is the size of the file record: its last field lies at 300 and takes 4 bytes,
        // giving 304.
        EXPECT_EQ(fSceneLoadReason(true, priority, text), 304u);
        EXPECT_EQ(text, std::string("x") + reasons[priority]) << priority;
    }
    std::string text;
    // Without an owner the priority is not looked at: 3 would otherwise give "!levelload".
    fSceneLoadReason(false, 3, text);
    EXPECT_EQ(text, "?no owner?");
}
} // namespace Ekr
