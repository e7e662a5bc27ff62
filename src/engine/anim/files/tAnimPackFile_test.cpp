/*
 * Checks loaded animation packs: what lookups by name and address return, how the size estimate is
 * made up, which altered images are refused, and what happens when a pack loads as a resource.
 * Most tests compile cTwoAnimPack, whose repeated animation name shows which of two equals wins.
 * The corruption test takes field offsets from an unaltered loaded image, and the fuzz run after
 * it samples the animations of packs that loaded. The resource test connects one listener from
 * inside another, which makes the order of connecting and loading matter.
 */
#include "engine/anim/files/tAnimPackFile.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/anim/files/tNameIndex.hpp"
#include "engine/resource/lip/tHandleTable.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace Ekr
{
namespace
{
using AnimTest::fCompile;
using AnimTest::fPoke;
using lip::tAnimPackFile;
using lip::tKeyFrameAnimation;
using tPackImage = AnimTest::tLoadedImage<tAnimPackFile>;

// This holds three animations: two named "walk" and one named "wave". The first "walk" has
// position channels with two keys on both a bone and the root, which gives the corruption rows a
// frame order to break.
constexpr const char* cTwoAnimPack = "pack\n"
                                     "skeleton units/chain.sklml\n"
                                     "anim walk length 1\n"
                                     "bone 1 name spine\n"
                                     "pos 0 0 0 0\n"
                                     "pos 10 2 0 0\n"
                                     "root\n"
                                     "pos 0 0 0 0\n"
                                     "pos 30 0 0 1\n"
                                     "event 0.1 5 left\n"
                                     "event 0.9 5 right\n"
                                     "anim walk length 2\n"
                                     "bone 2\n"
                                     "anim wave length 3 partial\n";

TEST(AnimPackFile, AnEmptyPackFindsNothingAndWeighsItsIndex)
{
    const tPackImage pack(fCompile("pack\n"), lip::cAnimPackFileType);
    ASSERT_EQ(pack.fResult(), lip::tLoadResult::cOk);
    // Even an empty pack has an index, of 8 buckets. At 8 bytes each they make the 64 bytes
    // expected below, far too few to show in megabytes with two decimals.
    EXPECT_EQ(pack->fAnimIndex()->fBucketCount(), 8u);
    EXPECT_EQ(pack->fFind(tStringPtr("walk")), nullptr);
    EXPECT_EQ(pack->fIndexOf(tStringPtr("walk")), -1);
    std::string text;
    EXPECT_EQ(pack->fMemoryUsage(text), 64u);
    EXPECT_EQ(text, "0.00MB");
}

TEST(AnimPackFile, NamesFindTheLaterAnimationAndAddressesTheirIndex)
{
    const tPackImage pack(fCompile(cTwoAnimPack), lip::cAnimPackFileType);
    ASSERT_EQ(pack.fResult(), lip::tLoadResult::cOk);
    ASSERT_EQ(pack->mAnims.fCount(), 3u);
    // Both animations at 0 and 1 are called "walk", and the name leads to the later one.
    EXPECT_EQ(pack->fFind(tStringPtr("walk")), &pack->mAnims[1]);
    EXPECT_EQ(pack->fIndexOf(tStringPtr("walk")), 1);
    EXPECT_EQ(pack->fIndexOf(tStringPtr("wave")), 2);
    EXPECT_EQ(pack->mAnims[2].mPackFile.get(), &*pack);

    // Forms the address of the n-th record as a number, because pointer arithmetic outside the
    // array is undefined. 144 is the size of one record; a negative count wraps in the unsigned
    // sum and ends up below the array.
    const auto at = [&](std::intptr_t records)
    {
        return reinterpret_cast<const tKeyFrameAnimation*>(
            reinterpret_cast<std::uintptr_t>(pack->mAnims.fBegin()) + records * 144);
    };
    // One record before the array and one just past its three elements are both rejected; position
    // 2 is the last valid one.
    EXPECT_EQ(pack->fIndexOfAnim(at(-1)), -1);
    EXPECT_EQ(pack->fIndexOfAnim(at(3)), -1);
    EXPECT_EQ(pack->fIndexOfAnim(at(2)), 2);
    EXPECT_EQ(pack->fIndexOfAnim(nullptr), -1);

    // The estimate counts the animations the index holds: the hidden first "walk" is left out.
    std::string text;
    EXPECT_EQ(pack->fMemoryUsage(text),
              8u * 8u + pack->mAnims[1].fMemorySize() + pack->mAnims[2].fMemorySize());
    EXPECT_EQ(text, "0.00MB");
}

TEST(AnimPackFile, CompiledPathsGetTheirExtensionOnce)
{
    EXPECT_EQ(Anim::fCompiledPackPath(tFilePathPtr("units/soldier")), tFilePathPtr("units/soldier.anib"));
    EXPECT_EQ(Anim::fCompiledPackPath(tFilePathPtr("units/soldier.anib")),
              tFilePathPtr("units/soldier.anib"));
    // ".anipk" is kept and ".anib" added after it. The capitals of the input come out in lower
    // case.
    EXPECT_EQ(Anim::fCompiledPackPath("Units/Soldier.anipk"), tFilePathPtr("units/soldier.anipk.anib"));
}

TEST(AnimPackFile, PacksThatBreakWhatTheSamplingTrustsAreRefused)
{
    const std::vector<u8> bytes = fCompile(cTwoAnimPack);
    const tPackImage pristine(bytes, lip::cAnimPackFileType);
    ASSERT_EQ(pristine.fResult(), lip::tLoadResult::cOk);
    // This is the "walk" that no name lookup returns. Its channels are still checked, since
    // loading goes through the array and not through the index.
    const tKeyFrameAnimation& walk = pristine->mAnims[0];
    const tKeyFrameAnimation::tBone& spine = walk.mBones[0];
    const auto at = [&](const void* field) { return pristine.fOffsetOf(field); };
    const lip::tLoadResult bad = lip::tLoadResult::cBadContents;
    // The bone's position frames are 0 and 10. Writing 1 over the first breaks the rule that
    // frames start at 0, and writing 0 over the second makes them 0 and 0, which do not rise.
    // Frame numbers are u16, hence the width of 2. An array keeps its count 4 bytes into the
    // field, so "+ 4" reaches the count. The huge animation count expects cOutOfBounds and not
    // cBadContents: it fails as a range of the image, not as a rule about animations.
    AnimTest::fExpectRefusals<tAnimPackFile>(
        bytes, lip::cAnimPackFileType,
        {
            {"version 2", offsetof(lip::tBinaryFileBase, mVersion), 2, 4, lip::tLoadResult::cBadHeader},
            {"frames not starting at 0", at(&spine.mPositionFrameNums[0]), 1, 2, bad},
            {"frames not rising", at(&spine.mPositionFrameNums[1]), 0, 2, bad},
            {"fewer keys than frames", at(&spine.mPositionKeys) + 4, 1, 4, bad},
            {"a channel without keys", at(&spine.mScaleKeys) + 4, 0, 4, bad},
            {"a root channel with a frame out of order", at(&walk.mReferenceFrame.mPositionFrameNums[1]), 0,
             2, bad},
            {"an animation of no pack", at(&walk.mPackFile), 0, 4, bad},
            {"an animation count past the block", at(&pristine->mAnims) + 4, 0x00800000, 4,
             lip::tLoadResult::cOutOfBounds},
        });
    // Nothing is compared here: the calls only have to stay within the pack's data, whatever the
    // altered bytes hold.
    AnimTest::fFuzz<tAnimPackFile>(bytes, lip::cAnimPackFileType,
                                   [](const tAnimPackFile& loaded)
                                   {
                                       std::string text;
                                       loaded.fMemoryUsage(text);
                                       loaded.fFind(tStringPtr("walk"));
                                       for (const tKeyFrameAnimation& animation : loaded.mAnims)
                                       {
                                           for (const tKeyFrameAnimation::tBone& bone : animation.mBones)
                                           {
                                               // The list includes ratios on both sides of 0 to 1,
                                               // since sampling accepts any ratio and still has to
                                               // pick keys that exist.
                                               for (const f32 ratio : {-0.5f, 0.0f, 0.3f, 1.0f, 7.0f})
                                               {
                                                   Math::tPRSXformf out = Math::tPRSXformf::cIdentity;
                                                   tKeyFrameAnimation::fSampleBoneAdditive(out, ratio, bone);
                                               }
                                           }
                                       }
                                   });
}

class AnimPackResource : public ::testing::Test, public AnimTest::tAnimDepot
{
};

TEST_F(AnimPackResource, APackLoadsItsSkeletonAndTellsItsListeners)
{
    // The pack's source names "units/chain.sklml", and the skeleton is written and queried under
    // its compiled path, "units/chain.sklb". The file has to exist before the pack loads, because
    // loading the pack asks for it.
    fWriteSource("units/chain.sklb", AnimTest::cChainSkeleton);
    fWriteSource("units/walk.anib", cTwoAnimPack);
    fWriteSource("units/wave.anib", "pack\nanim wave length 1\n");

    // Both listeners write to this one record. Their callbacks capture nothing and reach it
    // through the object pointer they were given.
    struct tHeard
    {
        std::vector<const tAnimPackFile*> mPacks;
        bool mIndexBuilt = false;
        Anim::tPackLoadedNotifier::tListener* mLate = nullptr;
    } heard;
    // Not connected here; the first listener does that from within its callback. Both listeners
    // are declared after the record, so they are destroyed before it.
    Anim::tPackLoadedNotifier::tListener late(&heard, [](void* object, const tAnimPackFile* pack)
                                              { static_cast<tHeard*>(object)->mPacks.push_back(pack); });
    heard.mLate = &late;
    // The first listener hears every pack before its index is built, and connects a second
    // one, which hears from the next pack on.
    Anim::tPackLoadedNotifier::tListener first(&heard,
                                               [](void* object, const tAnimPackFile* pack)
                                               {
                                                   auto& self = *static_cast<tHeard*>(object);
                                                   self.mPacks.push_back(pack);
                                                   // Overwritten with each pack heard. It is read after
                                                   // the first load, where false shows that listeners
                                                   // ran ahead of the index.
                                                   self.mIndexBuilt = pack->fAnimIndex() != nullptr;
                                                   Anim::fPackLoadedNotifier().fConnect(self.mLate);
                                               });
    // Has to come before the first load, as the notification fires while a pack is loading.
    Anim::fPackLoadedNotifier().fConnect(&first);

    const tResourcePtr walk = fLoad("units/walk.anib");
    ASSERT_TRUE(walk && walk->fIsLoaded());
    const tAnimPackFile* pack = fLoadedAnimPackFile(walk.fGetRawPtr());
    ASSERT_NE(pack, nullptr);
    // One entry only: the second listener was connected while this pack was being announced, so it
    // missed it.
    ASSERT_EQ(heard.mPacks.size(), 1u);
    EXPECT_EQ(heard.mPacks[0], pack);
    EXPECT_FALSE(heard.mIndexBuilt);

    // The skeleton came along as a sub-resource.
    const tResourcePtr chain = mDepot.fQuery(fResourceIdFromPath(tFilePathPtr("units/chain.sklb")));
    ASSERT_TRUE(chain);
    EXPECT_TRUE(chain->fIsLoaded());
    EXPECT_EQ(pack->fSkeletonResource(), chain.fGetRawPtr());
    EXPECT_EQ(pack->fFind(tStringPtr("wave")), &pack->mAnims[2]);

    const tResourcePtr wave = fLoad("units/wave.anib");
    ASSERT_TRUE(wave && wave->fIsLoaded());
    // One entry from the first pack, and two from the second, which both listeners hear.
    ASSERT_EQ(heard.mPacks.size(), 3u) << "both listeners hear the second pack";
    EXPECT_EQ(heard.mPacks[1], fLoadedAnimPackFile(wave.fGetRawPtr()));
    // This pack's source has no "skeleton" line, so there is no resource to return.
    EXPECT_EQ(fLoadedAnimPackFile(wave.fGetRawPtr())->fSkeletonResource(), nullptr);
}
} // namespace
} // namespace Ekr
