/*
 * Compiles text skeletons into binary images and checks three things: what the loader and lookups
 * give for good input, which altered images are refused, and how long the name index lives. The
 * first three tests work on raw images held in memory, while the last goes through a resource on a
 * depot. The refusal test uses a cleanly loaded image as a map of field positions, then patches
 * one value at a time in the compiled bytes. Expected numbers come from the small text rigs, so
 * changing a rig means changing them too.
 */
#include "engine/anim/files/tSkeletonFile.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tNameIndex.hpp"
#include "engine/resource/lip/tHandleTable.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using AnimTest::fCompile;
using AnimTest::fPoke;
using lip::tSkeletonFile;
using lip::tSkeletonMap;
using tSkeletonImage = AnimTest::tLoadedImage<tSkeletonFile>;
using Math::tVec3f;

// The chain with a map for a two-bone rig: its bone 0 drives "root", its bone 1 drives "head"
// turned a quarter about z.
constexpr const char* cMappedSkeleton = "skeleton\n"
                                        "bone root -\n"
                                        "bone spine root pos 0 1 0\n"
                                        "bone head spine pos 0 1 0\n"
                                        "map Other/Rig.sklml 3\n"
                                        "bone 0 root\n"
                                        "bone 1 head rot 0 0 0.70710677 0.70710677\n";

// Bones take their index from the order of their lines: root 0, spine 1, head 2. The expected
// parents, children and traversal entries all follow from that numbering.
TEST(SkeletonFile, BonesLoadWithTheirPosesOrderAndIndex)
{
    // Everything below reads through the image, so the load result is asserted first to stop the
    // test before a failed load is dereferenced.
    const tSkeletonImage skeleton(fCompile(cMappedSkeleton), lip::cSkeletonFileType);
    ASSERT_EQ(skeleton.fResult(), lip::tLoadResult::cOk);
    ASSERT_EQ(skeleton->fBoneCount(), 3u);
    EXPECT_EQ(skeleton->mRoot, 0);
    const tSkeletonFile::tBone* head = skeleton->fFindBone(tStringPtr("head"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->mMasterIndex, 2);
    EXPECT_EQ(head->mParent, 1);
    // The reference pose is accumulated down the chain while the local pose is relative to the
    // parent. Spine adds 1 and head adds 1, so head sits at y = 2 in the model and its inverse at
    // -2, but its local position stays at 1.
    EXPECT_EQ(head->mRefPose.fTranslation(), tVec3f(0, 2, 0));
    EXPECT_EQ(head->mRefPoseInv.fTranslation(), tVec3f(0, -2, 0));
    EXPECT_EQ(head->mRefLocalPose.mPosition, tVec3f(0, 1, 0));
    ASSERT_EQ(skeleton->mMasterBoneList[1].mChildren.fCount(), 1u);
    EXPECT_EQ(skeleton->mMasterBoneList[1].mChildren[0], 2);
    ASSERT_EQ(skeleton->mPreOrderTraversal.fCount(), 3u);
    EXPECT_EQ(skeleton->mPreOrderTraversal[0], 0u);
    EXPECT_EQ(skeleton->mPreOrderTraversal[2], 2u);
    EXPECT_EQ(skeleton->fFindBone(tStringPtr("tail")), nullptr);
    EXPECT_EQ(skeleton->fBoneIndex()->fBucketCount(), 8u) << "2 x 3 + 1 names fit in 8";

    // The map is found by the source skeleton's resource path; bones not listed drive nothing.
    const tSkeletonMap* map = skeleton->fFindSkeletonMap(tStringPtr(tFilePathPtr("other/rig.sklb").fView()));
    // The source declares "Other/Rig.sklml", yet the lookup that succeeds uses the lower-case path
    // with the .sklb extension, wrapped in tFilePathPtr.
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->mSrc2TgtBones.fCount(), 3u);
    EXPECT_EQ(map->mSrc2TgtBones[0].mTargetBoneIndex, 0u);
    // Root was given no rotation, so it has a target bone but no correction transform. Head is the
    // one entry with a rotation, so its correction is transform 0.
    EXPECT_EQ(map->mSrc2TgtBones[0].mSrc2TgtXformIndex, tSkeletonMap::cNone);
    EXPECT_EQ(map->mSrc2TgtBones[1].mTargetBoneIndex, 2u);
    EXPECT_EQ(map->mSrc2TgtBones[1].mSrc2TgtXformIndex, 0u);
    EXPECT_EQ(map->mSrc2TgtBones[2].mTargetBoneIndex, tSkeletonMap::cNone);
    // A raw string with a backslash and the source extension finds nothing, so callers have to
    // pass the resource path form used above.
    EXPECT_EQ(skeleton->fFindSkeletonMap(tStringPtr("other\\rig.sklml")), nullptr);
}

TEST(SkeletonFile, EmptySkeletonsDuplicateNamesAndIndexSizes)
{
    const tSkeletonImage empty(fCompile("skeleton\n"), lip::cSkeletonFileType);
    ASSERT_EQ(empty.fResult(), lip::tLoadResult::cOk);
    // Zero names would need 2 x 0 + 1 = 1 bucket, but the table still has 8, so lookups in an
    // empty skeleton have buckets to probe.
    EXPECT_EQ(empty->fBoneIndex()->fBucketCount(), 8u);
    EXPECT_EQ(empty->fFindBone(tStringPtr("root")), nullptr);
    EXPECT_EQ(empty->fFindSkeletonMap(tStringPtr("any.sklb")), nullptr);
    // With no bones there is no valid root index, and -1 stands for that.
    EXPECT_EQ(empty->mRoot, -1);

    // Of two bones with one name the later one is found.
    const tSkeletonImage twice(fCompile("skeleton\nbone twin -\nbone twin twin\nbone a twin\nbone b twin\n"),
                               lip::cSkeletonFileType);
    ASSERT_EQ(twice.fResult(), lip::tLoadResult::cOk);
    EXPECT_EQ(twice->fFindBoneIndex(tStringPtr("twin")), 1);
    // Four bones share three distinct names, so the index holds three entries. The bucket count
    // still follows the number of bones: 2 x 4 + 1 = 9 is rounded up to 16, whereas three names
    // would have fitted in 8.
    EXPECT_EQ(twice->fBoneIndex()->fCount(), 3u);
    EXPECT_EQ(twice->fBoneIndex()->fBucketCount(), 16u) << "2 x 4 + 1 names need 16";
}

TEST(SkeletonFile, ImagesThatBreakWhatTheReadersTrustAreRefused)
{
    const std::vector<u8> bytes = fCompile(cMappedSkeleton);
    // This unaltered image must load, since the field addresses taken from it below are turned
    // into offsets into the same bytes.
    const tSkeletonImage pristine(bytes, lip::cSkeletonFileType);
    ASSERT_EQ(pristine.fResult(), lip::tLoadResult::cOk);
    const tSkeletonFile& file = *pristine;
    const tSkeletonMap& map = file.mSkeletonMaps[0];
    const auto at = [&](const void* field) { return pristine.fOffsetOf(field); };
    const lip::tLoadResult bad = lip::tLoadResult::cBadContents;
    // Each row gives a label, the offset to patch, the value written, its width in bytes and the
    // expected result. Most values are the smallest that break the rule: with three bones, index 3
    // is the first one out of range, and with one correction transform, index 1 is. Traversal
    // entries are 2 bytes wide, the other patched fields 4.
    AnimTest::fExpectRefusals<tSkeletonFile>(
        bytes, lip::cSkeletonFileType,
        {
            {"version 2", offsetof(lip::tBinaryFileBase, mVersion), 2, 4, lip::tLoadResult::cBadHeader},
            {"another file type", offsetof(lip::tBinaryFileBase, mFileType), Rtti::FixedId::tAnimPackFile, 4,
             lip::tLoadResult::cBadHeader},
            {"a child evaluated before its parent", at(&file.mPreOrderTraversal[0]), 1, 2, bad},
            {"a bone evaluated twice", at(&file.mPreOrderTraversal[2]), 1, 2, bad},
            {"an evaluated bone beyond the bones", at(&file.mPreOrderTraversal[2]), 3, 2, bad},
            {"a parent beyond the bones", at(&file.mMasterBoneList[2].mParent), 3, 4, bad},
            {"a bone its own parent", at(&file.mMasterBoneList[2].mParent), 2, 4, bad},
            {"a child beyond the bones", at(&file.mMasterBoneList[1].mChildren[0]), 5, 4, bad},
            {"a root beyond the bones", at(&file.mRoot), 3, 4, bad},
            {"a map target beyond the bones", at(&map.mSrc2TgtBones[0].mTargetBoneIndex), 3, 4, bad},
            {"a correction beyond the transforms", at(&map.mSrc2TgtBones[1].mSrc2TgtXformIndex), 1, 4, bad},
            {"a bone count past the block", at(&file.mMasterBoneList) + 4, 0x01000000, 4,
             lip::tLoadResult::cOutOfBounds},
            {"a name at its own field", at(&file.mMasterBoneList[0].mName),
             static_cast<u32>(at(&file.mMasterBoneList[0].mName) + 4), 4, lip::tLoadResult::cSelfPointer},
        });
    // The callback exercises the name lookups and walks the traversal order, whose entries must
    // stay below the bone count because readers use them directly as bone indices. It returns
    // void, which ASSERT_LT requires of the function it sits in.
    AnimTest::fFuzz<tSkeletonFile>(bytes, lip::cSkeletonFileType,
                                   [](const tSkeletonFile& loaded)
                                   {
                                       loaded.fFindBone(tStringPtr("head"));
                                       loaded.fFindSkeletonMap(tStringPtr("x"));
                                       for (const u16 bone : loaded.mPreOrderTraversal)
                                       {
                                           ASSERT_LT(bone, loaded.fBoneCount());
                                       }
                                   });
}

// Joins the test fixture with the depot helper so that a test body can call fWriteSource and fLoad
// directly.
class SkeletonResource : public ::testing::Test, public AnimTest::tAnimDepot
{
};

TEST_F(SkeletonResource, TheIndexLivesAsLongAsTheLoadedFile)
{
    fWriteSource("units/chain.sklb", AnimTest::cChainSkeleton);
    // The count is taken before the load so that the comparison at the end covers every handle the
    // load adds.
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    const tResourcePtr resource = fLoad("units/chain.sklb");
    ASSERT_TRUE(resource && resource->fIsLoaded());
    const tSkeletonFile* file = fLoadedSkeletonFile(resource.fGetRawPtr());
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->fBoneIndex(), nullptr);
    EXPECT_EQ(file->fFindBoneIndex(tStringPtr("spine")), 1);
    // The resource pointer stays held across the unload, so what follows shows that the unload
    // itself drops the file and returns the handles, without waiting for the last reference.
    // Nothing is read through `file` from here on.
    resource->fUnload();
    EXPECT_EQ(fLoadedSkeletonFile(resource.fGetRawPtr()), nullptr);
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles);
}
} // namespace
} // namespace Ekr
