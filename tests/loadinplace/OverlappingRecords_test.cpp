// A damaged skeleton whose bone claims one child more than it has: its run of child indices then
// reaches into the string entry that follows it, whose word the loader fills with the interned
// name's id after the content check passed. The relocation refuses a run its pointer owns over
// any other record, so the check never sees a value that changes after it.

#include "TestRecords.hpp"

#include "engine/anim/files/tSkeletonFile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Ekr::TestRecords
{
namespace
{
std::vector<u8> fFixture(const std::string& name)
{
    std::ifstream in("fixtures/" + name, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(OverlappingRecords, TheWindmillWhoseHubClaimsTwoChildrenIsRefused)
{
    std::vector<u8> bytes = fFixture("windmill-child263.sklb");
    ASSERT_EQ(bytes.size(), 720u);
    // The byte the damage raised from 1: the count of bone 0's children.
    constexpr size_t cChildCount = 496;
    ASSERT_EQ(bytes[cChildCount], 2u);
    {
        const tLoadedImage damaged(bytes, lip::cSkeletonFileType);
        EXPECT_EQ(damaged.fResult(), lip::tLoadResult::cWalkedTwice);
    }
    bytes[cChildCount] = 1;
    const tLoadedImage sound(bytes, lip::cSkeletonFileType);
    ASSERT_EQ(sound.fResult(), lip::tLoadResult::cOk);
    const auto& skeleton = *reinterpret_cast<const lip::tSkeletonFile*>(sound.fData());
    ASSERT_GE(skeleton.fBoneCount(), 2u);
    const lip::Array<s32>& children = skeleton.mMasterBoneList[0].mChildren;
    EXPECT_EQ(reinterpret_cast<const u8*>(&children) + 4 - sound.fData(),
              static_cast<std::ptrdiff_t>(cChildCount));
    ASSERT_EQ(children.fCount(), 1u);
    EXPECT_EQ(children[0], 1);
}
} // namespace Ekr::TestRecords
