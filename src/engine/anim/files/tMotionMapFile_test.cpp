/*
 * Compiles small motion-map sources with fCompile, loads the resulting images through
 * tMotionMapImage and compares the loaded tree with its text. The refusal test takes field offsets
 * from an intact image, then hands fExpectRefusals the values to put there and the load result
 * each should give. A fuzz pass walks loaded trees to confirm that the node counts agree with the
 * tree. The last two tests cover the compiler's error messages and the depth limit, then a load
 * through the resource depot.
 */
#include "engine/anim/files/tMotionMapFile.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using AnimTest::fCompile;
using lip::tMotionMapFile;
using tMotionMapImage = AnimTest::tLoadedImage<tMotionMapFile>;
using tTrack = tMotionMapFile::tTrack;

// Two stacks, three blends (two driven by "Fire"), five leaves, random groups 0 and 1.
constexpr const char* cMotionMap = "motionmap\n"
                                   "stack\n"
                                   "  blend Fire digital oneshot in 0.1 outstart 0.2 out 0.3 threshold 0.5\n"
                                   "    leaf Shoot group 1 start\n"
                                   "    leaf Aim group 1 end timescale 0.8 1.2\n"
                                   "  end\n"
                                   "  blend Move a 0.25 b 0.75 timescale 2\n"
                                   "    leaf Run\n"
                                   "    stack\n"
                                   "      blend Fire in 0.5\n"
                                   "        leaf Walk\n"
                                   "        leaf Idle group 0\n"
                                   "      end\n"
                                   "    end\n"
                                   "  end\n"
                                   "end\n";

const tTrack& fChild(const tTrack& track, u32 i)
{
    EXPECT_LT(i, track.mChildren.fCount());
    return *track.mChildren[i].get();
}

// A null name pointer gives 0, so comparing ids needs no null check first.
u32 fNameId(const lip::Ptr<lip::tLoadInPlaceStringPtr>& name)
{
    return name.get() != nullptr ? name.get()->fStringId() : 0;
}

TEST(MotionMapFile, TheCompiledTreeHasTheSourcesNodesAndSettings)
{
    // The counts follow from the text: the outer and inner stack make 2, Fire, Move and the second
    // Fire make 3, and Shoot, Aim, Run, Walk and Idle make 5.
    const tMotionMapImage map(fCompile(cMotionMap), lip::cMotionMapFileType);
    ASSERT_EQ(map.fResult(), lip::tLoadResult::cOk);
    EXPECT_EQ(map->mNumStackTracks, 2u);
    EXPECT_EQ(map->mNumBlendTracks, 3u);
    EXPECT_EQ(map->mNumAnimTracks, 5u);
    // The leaves use group indices 0 and 1, so two groups cover both.
    EXPECT_EQ(map->mNumRandomGroups, 2u);

    const tTrack& root = *map->mRoot.get();
    ASSERT_TRUE(root.fIsStack());
    ASSERT_EQ(root.mChildren.fCount(), 2u);
    const tTrack& fire = fChild(root, 0);
    ASSERT_TRUE(fire.fIsBlend());
    const tMotionMapFile::tBlendTrackData& fireData = *fire.mBlend.get();
    EXPECT_EQ(fNameId(fireData.mName), tStringPtr("Fire").fId());
    EXPECT_EQ(fireData.mDigital, 1u);
    EXPECT_EQ(fireData.mOneShot, 1u);
    EXPECT_FLOAT_EQ(fireData.mBlendInTime, 0.1f);
    EXPECT_FLOAT_EQ(fireData.mBlendOutStart, 0.2f);
    EXPECT_FLOAT_EQ(fireData.mBlendOutTime, 0.3f);
    EXPECT_FLOAT_EQ(fireData.mDigitalThresold, 0.5f);
    // The Fire line sets no a, b or timescale, so these three are the compiler's defaults: weights
    // 0 and 1 map straight to blend positions 0 and 1, at normal speed.
    EXPECT_EQ(fireData.mACurve, 0.0f);
    EXPECT_EQ(fireData.mBCurve, 1.0f);
    EXPECT_EQ(fireData.mTimeScale, 1.0f);

    const tMotionMapFile::tAnimTrackData& shoot = *fChild(fire, 0).mAnim.get();
    const tMotionMapFile::tAnimTrackData& aim = *fChild(fire, 1).mAnim.get();
    EXPECT_EQ(fNameId(shoot.mName), tStringPtr("Shoot").fId());
    EXPECT_EQ(shoot.mRandomGroupIndex, 1u);
    EXPECT_EQ(shoot.mRandomGroupStart, 1u);
    EXPECT_EQ(shoot.mRandomGroupEnd, 0u);
    // Shoot has no timescale setting, which leaves the range at 1 to 1 and so makes the random
    // scale a fixed one.
    EXPECT_EQ(shoot.mTimeScaleMin, 1.0f);
    EXPECT_EQ(shoot.mTimeScaleMax, 1.0f);
    EXPECT_EQ(aim.mRandomGroupEnd, 1u);
    EXPECT_FLOAT_EQ(aim.mTimeScaleMin, 0.8f);
    EXPECT_FLOAT_EQ(aim.mTimeScaleMax, 1.2f);

    const tTrack& move = fChild(root, 1);
    const tMotionMapFile::tBlendTrackData& moveData = *move.mBlend.get();
    EXPECT_EQ(moveData.mDigital, 0u);
    EXPECT_FLOAT_EQ(moveData.mACurve, 0.25f);
    EXPECT_FLOAT_EQ(moveData.mBCurve, 0.75f);
    EXPECT_FLOAT_EQ(moveData.mTimeScale, 2.0f);
    const tMotionMapFile::tAnimTrackData& run = *fChild(move, 0).mAnim.get();
    // Run names no group, so its index must be cNoRandomGroup; a plain 0 would put it into group
    // 0, which Idle uses.
    EXPECT_FALSE(run.fInRandomGroup());
    // The second "Fire" node names the same input with its own data.
    const tTrack& fire2 = fChild(fChild(move, 1), 0);
    ASSERT_TRUE(fire2.fIsBlend());
    EXPECT_EQ(fNameId(fire2.mBlend.get()->mName), fNameId(fireData.mName));
    EXPECT_FLOAT_EQ(fire2.mBlend.get()->mBlendInTime, 0.5f);
    // The first Fire is digital and this one is not: sharing an input name does not carry settings
    // from one node to the other.
    EXPECT_EQ(fire2.mBlend.get()->mDigital, 0u);
    EXPECT_EQ(fChild(fire2, 1).mAnim.get()->mRandomGroupIndex, 0u);

    // The header line alone is a valid map: it loads with a null root instead of being refused.
    const tMotionMapImage empty(fCompile("motionmap\n"), lip::cMotionMapFileType);
    ASSERT_EQ(empty.fResult(), lip::tLoadResult::cOk);
    EXPECT_EQ(empty->mRoot.get(), nullptr);
    EXPECT_EQ(empty->mNumAnimTracks, 0u);
}

TEST(MotionMapFile, TreesTheInstanceCannotBuildAreRefused)
{
    // The intact bytes stay at hand because the refusal table and the fuzz pass below both start
    // from them.
    const std::vector<u8> bytes = fCompile(cMotionMap);
    const tMotionMapImage pristine(bytes, lip::cMotionMapFileType);
    ASSERT_EQ(pristine.fResult(), lip::tLoadResult::cOk);
    const tMotionMapFile& file = *pristine;
    // Turns the address of a field in the loaded image into its offset, so the table can name
    // fields without fixed numbers.
    const auto at = [&](const void* field) { return pristine.fOffsetOf(field); };
    const tTrack& root = *file.mRoot.get();
    const tTrack& fire = *root.mChildren[0].get();
    const lip::tLoadResult bad = lip::tLoadResult::cBadContents;
    const lip::tLoadResult ok = lip::tLoadResult::cOk;
    // A row holds a label, an offset, a value, the value's width in bytes and the expected result.
    // The widths follow the fields: 4 for the u32 counts, 2 for the u16 group index. Node counts
    // must match exactly, so 1 stack for a tree of 2 is refused, as are 6 leaves for 5. The group
    // count is only a bound: 9 groups load although two are used, while index 2 with 2 groups is
    // the first one past the end.
    AnimTest::fExpectRefusals<tMotionMapFile>(
        bytes, lip::cMotionMapFileType,
        {
            {"version 1", offsetof(lip::tBinaryFileBase, mVersion), 1, 4, lip::tLoadResult::cBadHeader},
            {"version 3", offsetof(lip::tBinaryFileBase, mVersion), 3, 4, lip::tLoadResult::cBadHeader},
            {"fewer stacks than the tree", at(&file.mNumStackTracks), 1, 4, bad},
            {"fewer blends than the tree", at(&file.mNumBlendTracks), 2, 4, bad},
            {"more leaves than the tree", at(&file.mNumAnimTracks), 6, 4, bad},
            {"a huge leaf count", at(&file.mNumAnimTracks), 0xFFFFFFFF, 4, bad},
            {"a group beyond the groups", at(&file.mNumRandomGroups), 1, 4, bad},
            {"more groups than an index reaches", at(&file.mNumRandomGroups), 0x10000, 4, bad},
            {"unused groups", at(&file.mNumRandomGroups), 9, 4, ok},
            {"a leaf leaving its group", at(&fire.mChildren[0].get()->mAnim.get()->mRandomGroupIndex), 0xFFFF,
             2, ok},
            {"a leaf's group index past the groups",
             at(&fire.mChildren[0].get()->mAnim.get()->mRandomGroupIndex), 2, 2, bad},
        });

    // Nameless stacks: a root with two children, the first with one child of its own.
    const std::vector<u8> stacks = fCompile("motionmap\nstack\nstack\nstack\nend\nend\nstack\nend\nend\n");
    // Four stacks in all: the root, its two children and the one grandchild under the first.
    const tMotionMapImage plain(stacks, lip::cMotionMapFileType);
    ASSERT_EQ(plain.fResult(), lip::tLoadResult::cOk);
    const tTrack& top = *plain->mRoot.get();
    const tTrack& first = *top.mChildren[0].get();
    // A stored pointer that does not own its target: the target's offset + 4.
    const auto notOwning = [&](const tTrack& target)
    { return static_cast<u32>(plain.fOffsetOf(&target) + 4); };
    // The first row makes the grandchild's slot point back to the root, which closes a cycle. The
    // second makes both of the root's slots lead to the same child, which is no cycle but still
    // reaches a node twice. The third stores a null in a slot that the child count still covers.
    AnimTest::fExpectRefusals<tMotionMapFile>(
        stacks, lip::cMotionMapFileType,
        {
            {"a child that is the root again", plain.fOffsetOf(&first.mChildren[0]), notOwning(top), 4, bad},
            {"a child reached twice", plain.fOffsetOf(&top.mChildren[1]), notOwning(first), 4, bad},
            {"a missing child", plain.fOffsetOf(&first.mChildren[0]), 0, 4, bad},
        });
    AnimTest::fFuzz<tMotionMapFile>(bytes, lip::cMotionMapFileType,
                                    [](const tMotionMapFile& loaded)
                                    {
                                        // Every node is reached once; the counts are the tree's.
                                        u32 nodes = 0;
                                        std::vector<const tTrack*> pending;
                                        if (loaded.mRoot.get() != nullptr)
                                        {
                                            pending.push_back(loaded.mRoot.get());
                                        }
                                        // The walk keeps no record of visited nodes. A cycle would
                                        // keep it from ending, and a shared child would be counted
                                        // twice and upset the sum below, so it depends on loading
                                        // having refused both.
                                        while (!pending.empty())
                                        {
                                            const tTrack* track = pending.back();
                                            pending.pop_back();
                                            ++nodes;
                                            if (track->fIsLeaf())
                                            {
                                                // The id is dropped; the call matters because it
                                                // reads through the leaf's name pointer.
                                                fNameId(track->mAnim.get()->mName);
                                                // A node with mAnim set is a leaf even if it has
                                                // children, so the walk must not descend into them.
                                                continue;
                                            }
                                            for (const auto& child : track->mChildren)
                                            {
                                                pending.push_back(child.get());
                                            }
                                        }
                                        // For the unchanged map this is 2 + 3 + 5 = 10 nodes; a
                                        // null root gives 0 on both sides.
                                        ASSERT_EQ(nodes, loaded.mNumStackTracks + loaded.mNumBlendTracks +
                                                             loaded.mNumAnimTracks);
                                    });
}

TEST(MotionMapFile, FaultySourcesNameTheirLine)
{
    struct tCase
    {
        // mError need only be the start of the message, so a case that gives just "2:" checks the
        // line number and leaves the wording open.
        const char* mSource;
        const char* mError;
    };
    // A missing 'end' shows only when the source runs out, so the first case reports its last
    // line, 3. Group 65535 is refused because it equals cNoRandomGroup and could not be told from
    // a leaf without a group.
    const tCase cases[] = {
        {"motionmap\nstack\nleaf A\n", "3: 1 node(s) left without 'end'"},
        {"motionmap\nleaf A\nleaf B\n", "3: a motion map has one root node"},
        {"motionmap\nstack\nend\nend\n", "4: 'end' closes an open 'stack' or 'blend'"},
        {"motionmap\nleaf A start\n", "2: 'start' and 'end' belong to a leaf of a group"},
        {"motionmap\nleaf A group 65535\n", "2:"},
        {"motionmap\nblend\n", "2: 'blend' needs a name"},
        {"motionmap\nblend In in\n", "2:"},
        {"motionmap\nblend In fast\n", "2: 'fast' is no 'blend' setting"},
        {"motionmap\nnode\n", "2: 'node' is no motion-map directive"},
    };
    for (const tCase& c : cases)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(Tools::fCompileAnimSource(c.mSource, image, error)) << c.mSource;
        // rfind with start position 0 can match only at the very beginning, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind(c.mError, 0), 0u) << c.mSource << " gave: " << error;
    }

    // The deepest tree loading takes compiles and loads; one more level does not compile.
    std::string deep = "motionmap\n";
    // Opens 256 nested stacks, with the root at depth 1 and the innermost exactly at cMaxDepth.
    for (u32 i = 0; i < tMotionMapFile::cMaxDepth; ++i)
    {
        deep += "stack\n";
    }
    // The unclosed text is kept as well, since the failing case below adds one more level to it.
    std::string closed = deep;
    for (u32 i = 0; i < tMotionMapFile::cMaxDepth; ++i)
    {
        closed += "end\n";
    }
    const tMotionMapImage deepest(fCompile(closed), lip::cMotionMapFileType);
    EXPECT_EQ(deepest.fResult(), lip::tLoadResult::cOk);
    {
        std::vector<u8> image;
        std::string error;
        // This source has 257 open stacks and no 'end' at all, so the depth error has to be the
        // one reported, not the nodes left open.
        EXPECT_FALSE(Tools::fCompileAnimSource(deep + "stack\n", image, error));
        EXPECT_NE(error.find("nodes nest at most 256 deep"), std::string::npos) << error;
    }
}

class MotionMapResource : public ::testing::Test, public AnimTest::tAnimDepot
{
};

TEST_F(MotionMapResource, LoadsAsItsResourceType)
{
    // The compiled image is written under the ".momapb" name, while the load asks for the ".momap"
    // path.
    fWriteSource("units/prop.momapb", cMotionMap);
    const tResourcePtr resource = fLoad("units/prop.momap");
    ASSERT_TRUE(resource && resource->fIsLoaded());
    const tMotionMapFile* file = fLoadedMotionMapFile(resource.fGetRawPtr());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->mNumAnimTracks, 5u);
    resource->fUnload();
    // The resource pointer is still held here, so the null comes from the unloaded state and not
    // from a missing resource.
    EXPECT_EQ(fLoadedMotionMapFile(resource.fGetRawPtr()), nullptr);
}
} // namespace
} // namespace Ekr
