/*
 * Compiles short text sources of animation maps into images, loads them in place and compares the
 * resulting trees, load results and error texts with what the source calls for. One source,
 * cAniMap, serves the tree test, the corruption test and the depot test. The corruption test loads
 * the unaltered image first, because the loaded objects are what it measures field offsets from;
 * those offsets then go with the compiled bytes to the helper that expects refusals. The last test
 * loads a map through a resource depot and follows a leaf to the pack it names.
 */
#include "engine/anim/files/tAniMapFile.hpp"

#include "engine/anim/AnimTestSupport_test.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
using AnimTest::fCompile;
using lip::tAniMapFile;
using tAniMapImage = AnimTest::tLoadedImage<tAniMapFile>;
using tSwitch = tAniMapFile::tContextSwitch;
using tRef = tAniMapFile::tAnimRef;

// "Run" switches on context 1 (enumeration 91), then, for its unset case, on context 0
// (enumeration 77); "Idle" plays one animation whatever the contexts hold.
constexpr const char* cAniMap = "animap\n"
                                "context 77\n"
                                "context 91\n"
                                "mapping Run\n"
                                "  when 1\n"
                                "    is 3\n"
                                "      anim units/prop.anipk run_fast timescale 1.5\n"
                                "    end\n"
                                "    is unset\n"
                                "      when 0\n"
                                "        is 2\n"
                                "          anim units/prop.anipk jog weight 2\n"
                                "          anim units/prop.anipk jog2\n"
                                "        end\n"
                                "      end\n"
                                "    end\n"
                                "    anim units/prop.anipk run\n"
                                "  end\n"
                                "  anim units/other.anib stand\n"
                                "mapping Idle\n"
                                "  anim units/prop.anipk idle\n";

// Returns a std::string, so that EXPECT_EQ compares characters and not addresses. The name pointer
// is followed unchecked: pass only references taken from a map that loaded.
std::string fAnimName(const tRef& ref)
{
    return ref.mAnimName.get()->mRawString.begin();
}

std::string fPackPath(const tRef& ref)
{
    return ref.mAnimPack.get()->base.mRawPath.begin();
}

// EXPECT rather than ASSERT, because gtest's fatal macros compile only in functions that return
// void.
const tSwitch& fBranch(const tSwitch& node, u32 i)
{
    EXPECT_LT(i, node.mBranches.fCount());
    return *node.mBranches[i].get();
}

TEST(AniMapFile, MappingsHoldTheSourcesSelectionTrees)
{
    const tAniMapImage map(fCompile(cAniMap), lip::cAniMapFileType);
    ASSERT_EQ(map.fResult(), lip::tLoadResult::cOk);
    // Contexts keep the order of their source lines. The "when 1" in the source therefore means
    // position 1 in this array, the context whose enumeration is 91, and not an enumeration value.
    ASSERT_EQ(map->mContexts.fCount(), 2u);
    EXPECT_EQ(map->mContexts[0].mEnumTypeValue, 77u);
    EXPECT_EQ(map->mContexts[1].mEnumTypeValue, 91u);
    EXPECT_EQ(map->fFindMapping(tStringPtr("Walk")), nullptr);

    const tAniMapFile::tMapping* run = map->fFindMapping(tStringPtr("Run"));
    ASSERT_NE(run, nullptr);
    // The mapping lists the contexts its tree switches on, as positions in mContexts. The outer
    // "when 1" comes before the nested "when 0", hence 1 and then 0.
    ASSERT_EQ(run->mContextsIndexed.fCount(), 2u);
    EXPECT_EQ(run->mContextsIndexed[0], 1u);
    EXPECT_EQ(run->mContextsIndexed[1], 0u);
    // The root is no switch itself: its branches are the mapping's outermost "when" nodes, and its
    // leaves are the "anim" lines outside them. "stand" follows the closing "end" of "when 1", so
    // it is a leaf here.
    const tSwitch& root = *run->mRoot.get();
    ASSERT_EQ(root.mBranches.fCount(), 1u);
    ASSERT_EQ(root.mLeaves.fCount(), 1u);
    EXPECT_EQ(fAnimName(*root.mLeaves[0].get()), "stand");
    EXPECT_EQ(fPackPath(*root.mLeaves[0].get()), tFilePathPtr("units/other.anib").fView());

    // Levels alternate below the root. A "when" node's mIndex is a position in mContexts, and the
    // mIndex of an "is" node under it is the value that case stands for. "run" stands beside the
    // cases, not inside one, so it is a leaf of the "when" node.
    const tSwitch& onContext1 = fBranch(root, 0);
    EXPECT_EQ(onContext1.mIndex, 1u);
    ASSERT_EQ(onContext1.mBranches.fCount(), 2u);
    ASSERT_EQ(onContext1.mLeaves.fCount(), 1u);
    EXPECT_EQ(fAnimName(*onContext1.mLeaves[0].get()), "run");
    const tSwitch& is3 = fBranch(onContext1, 0);
    EXPECT_EQ(is3.mIndex, 3u);
    const tRef& fast = *is3.mLeaves[0].get();
    EXPECT_EQ(fAnimName(fast), "run_fast");
    EXPECT_EQ(fPackPath(fast), tFilePathPtr("units/prop.anib").fView()) << "packs are named by compiled path";
    // Only the time scale is given for run_fast, so its weight shows the default of 1. Further
    // down, jog sets a weight of 2, and jog2 sets nothing and gets 1 for both.
    EXPECT_FLOAT_EQ(fast.mTimeScale, 1.5f);
    EXPECT_EQ(fast.mSelectionWeight, 1.0f);

    // "is unset" is stored as a case with all bits of mIndex set, which keeps it apart from cases
    // for values such as 3.
    const tSwitch& unset = fBranch(onContext1, 1);
    EXPECT_EQ(unset.mIndex, 0xFFFFFFFFu);
    // Two steps down from the unset case: its only branch is the nested "when 0", and that node's
    // first branch is "is 2".
    const tSwitch& is2 = fBranch(fBranch(unset, 0), 0);
    EXPECT_EQ(fBranch(unset, 0).mIndex, 0u);
    EXPECT_EQ(is2.mIndex, 2u);
    ASSERT_EQ(is2.mLeaves.fCount(), 2u);
    EXPECT_EQ(is2.mLeaves[0].get()->mSelectionWeight, 2.0f);
    EXPECT_EQ(is2.mLeaves[1].get()->mSelectionWeight, 1.0f);
    EXPECT_EQ(is2.mLeaves[1].get()->mTimeScale, 1.0f);

    // A mapping without any "when" still has a root node; it merely has no branches, and the
    // mapping lists no contexts.
    const tAniMapFile::tMapping* idle = map->fFindMapping(tStringPtr("Idle"));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->mContextsIndexed.fCount(), 0u);
    EXPECT_EQ(idle->mRoot.get()->mBranches.fCount(), 0u);
    EXPECT_EQ(fAnimName(*idle->mRoot.get()->mLeaves[0].get()), "idle");
}

TEST(AniMapFile, MapsWhoseIndicesLeaveTheirArraysAreRefused)
{
    const std::vector<u8> bytes = fCompile(cAniMap);
    const tAniMapImage pristine(bytes, lip::cAniMapFileType);
    ASSERT_EQ(pristine.fResult(), lip::tLoadResult::cOk);
    const tAniMapFile::tMapping& run = pristine->mMappings[0];
    const tSwitch& root = *run.mRoot.get();
    const tSwitch& onContext1 = fBranch(root, 0);
    // The path is "when 1", its second case ("is unset"), then the "when 0" inside that case.
    const tSwitch& onContext0 = fBranch(fBranch(onContext1, 1), 0);
    const auto at = [&](const void* field) { return pristine.fOffsetOf(field); };
    const lip::tLoadResult bad = lip::tLoadResult::cBadContents;
    const lip::tLoadResult ok = lip::tLoadResult::cOk;
    // Each row gives a label, an offset in the image, the value to put there, its width in bytes
    // and the load result expected. The map has two contexts, so 2 is the first index past them.
    // 0xFFFFFFFF means "unset" on a case but is refused on a switch, where mIndex has to select a
    // context. The rows that expect cOk guard against checks that are too strict: 0 is a valid
    // context, and a case may hold any number.
    AnimTest::fExpectRefusals<tAniMapFile>(
        bytes, lip::cAniMapFileType,
        {
            {"version 2", offsetof(lip::tBinaryFileBase, mVersion), 2, 4, lip::tLoadResult::cBadHeader},
            {"a switch on a context past the contexts", at(&onContext1.mIndex), 2, 4, bad},
            {"a nested switch on a context past the contexts", at(&onContext0.mIndex), 0xFFFFFFFF, 4, bad},
            {"another context", at(&onContext1.mIndex), 0, 4, ok},
            // A case stands for a value, not an index: any value loads.
            {"a case for a large value", at(&fBranch(onContext1, 0).mIndex), 0x7FFFFFFF, 4, ok},
            {"a re-selecting context past the contexts", at(&run.mContextsIndexed[1]), 2, 4, bad},
            {"a case that leads back to the root", at(&onContext0.mBranches[0]),
             static_cast<u32>(at(&root) + 4), 4, lip::tLoadResult::cNotWalked},
        });

    // Nameless trees (nothing in the tables) for pointers the relocator lets pass.
    const std::vector<u8> bare =
        fCompile("animap\ncontext 5\nmapping M\nwhen 0\nis 1\nend\nis 2\nend\nend\n");
    // This map is one "when" with two empty cases, which is the least that lets a case be replaced
    // by its sibling.
    const tAniMapImage plain(bare, lip::cAniMapFileType);
    ASSERT_EQ(plain.fResult(), ok);
    const tSwitch& top = *plain->mMappings[0].mRoot.get();
    const tSwitch& when = fBranch(top, 0);
    // Gives the value to store in a branch so that it leads to the target: the target's image
    // offset plus 4, the same form as in the row that leads back to the root above.
    const auto notOwning = [&](const tSwitch& target)
    { return static_cast<u32>(plain.fOffsetOf(&target) + 4); };
    // All three rows overwrite the second case. The first makes a cycle through the root, the
    // second gives one node two places in the tree, and the third leaves a null branch. A reader
    // that walks the tree without marking visited nodes depends on all three being refused.
    AnimTest::fExpectRefusals<tAniMapFile>(
        bare, lip::cAniMapFileType,
        {
            {"a case that is the root again", plain.fOffsetOf(&when.mBranches[1]), notOwning(top), 4, bad},
            {"a case reached twice", plain.fOffsetOf(&when.mBranches[1]), notOwning(fBranch(when, 0)), 4,
             bad},
            {"a missing case", plain.fOffsetOf(&when.mBranches[1]), 0, 4, bad},
        });

    // The callback states what a map that has loaded must guarantee to its readers: context
    // positions within mContexts, leaves that are not null, and a tree that can be walked to its
    // end.
    AnimTest::fFuzz<tAniMapFile>(bytes, lip::cAniMapFileType,
                                 [](const tAniMapFile& loaded)
                                 {
                                     // The result is ignored, since altered bytes may have changed
                                     // the name; the call only has to return.
                                     loaded.fFindMapping(tStringPtr("Run"));
                                     for (const tAniMapFile::tMapping& mapping : loaded.mMappings)
                                     {
                                         for (const u32 context : mapping.mContextsIndexed)
                                         {
                                             ASSERT_LT(context, loaded.mContexts.fCount());
                                         }
                                         // An explicit stack takes the place of recursion. The
                                         // flag tells whether a node is a "when", whose mIndex
                                         // must be a context position, or a root or case, whose
                                         // mIndex is not checked here.
                                         std::vector<std::pair<const tSwitch*, bool>> pending;
                                         // A mapping without a root is accepted here, so code that
                                         // reads an arbitrary map has to test for it.
                                         if (mapping.mRoot.get() != nullptr)
                                         {
                                             pending.push_back({mapping.mRoot.get(), false});
                                         }
                                         while (!pending.empty())
                                         {
                                             // The pair is copied out, not referenced, because
                                             // pop_back destroys the stack's element on the next
                                             // line.
                                             const auto [node, isContext] = pending.back();
                                             pending.pop_back();
                                             if (isContext)
                                             {
                                                 ASSERT_LT(node->mIndex, loaded.mContexts.fCount());
                                             }
                                             for (const auto& leaf : node->mLeaves)
                                             {
                                                 ASSERT_NE(leaf.get(), nullptr);
                                             }
                                             for (const auto& branch : node->mBranches)
                                             {
                                                 // Flipping the flag follows the alternation of
                                                 // levels: root false, "when" true, "is" false, and
                                                 // so on. Branches are pushed without a null test and
                                                 // followed on a later turn, and the loop ends only
                                                 // if no branch leads back up.
                                                 pending.push_back({branch.get(), !isContext});
                                             }
                                         }
                                     }
                                 });
}

TEST(AniMapFile, FaultySourcesNameTheirLine)
{
    struct tCase
    {
        // mError is the start of the expected message, not the whole of it.
        const char* mSource;
        const char* mError;
    };
    // Line numbers count from 1. In the fourth row, "when 1" fails because a single context is
    // listed and only position 0 exists. In the fifth, the missing "end" is noticed when the
    // source runs out, and is reported on its last line, 4. The last row fixes the line number
    // alone and leaves the wording open.
    const tCase cases[] = {
        {"animap\nanim a.anipk x\n", "2: 'anim' belongs to a mapping"},
        {"animap\nmapping M\nis 1\n", "3: 'is' opens under a 'when'"},
        {"animap\ncontext 1\nmapping M\nwhen 0\nwhen 0\n", "5: 'when' opens under a mapping or an 'is'"},
        {"animap\ncontext 1\nmapping M\nwhen 1\n", "4: context 1 is not listed before"},
        {"animap\ncontext 1\nmapping M\nwhen 0\n", "4: 1 node(s) left without 'end'"},
        {"animap\ncontext 1\nmapping M\nwhen 0\nmapping N\n", "5: 'mapping LEAF' comes when"},
        {"animap\nmapping M\nend\n", "3: 'end' closes an open 'when' or 'is'"},
        {"animap\nmapping M\nanim a.anipk\n", "3: 'anim' needs a pack and a name"},
        {"animap\nmapping M\nanim a.anipk x heavy\n", "3: 'heavy' is no 'anim' setting"},
        {"animap\ncontext -1\n", "2:"},
    };
    for (const tCase& c : cases)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(Tools::fCompileAnimSource(c.mSource, image, error)) << c.mSource;
        // rfind with a start position of 0 can match only at the beginning, so a result of 0 means
        // that the error starts with the expected text.
        EXPECT_EQ(error.rfind(c.mError, 0), 0u) << c.mSource << " gave: " << error;
    }
}

class AniMapResource : public ::testing::Test, public AnimTest::tAnimDepot
{
};

TEST_F(AniMapResource, LoadsAsItsResourceTypeWithItsPacks)
{
    // The packs are written under ".anib" although cAniMap names them with ".anipk", because the
    // map holds compiled paths. The map itself is written as ".animapb" and asked for as
    // ".animap".
    fWriteSource("units/prop.anib", "pack\nanim idle length 1\n");
    fWriteSource("units/other.anib", "pack\nanim stand length 1\n");
    fWriteSource("units/prop.animapb", cAniMap);
    const tResourcePtr resource = fLoad("units/prop.animap");
    ASSERT_TRUE(resource && resource->fIsLoaded());
    const tAniMapFile* file = fLoadedAniMapFile(resource.fGetRawPtr());
    ASSERT_NE(file, nullptr);
    // The chain has no null checks; it relies on cAniMap giving "Idle" a root with one leaf.
    const tRef& idle = *file->fFindMapping(tStringPtr("Idle"))->mRoot.get()->mLeaves[0].get();
    // A leaf holds a pack path and a name, not an animation. The map turns the leaf into the
    // pack's resource, and the name is then looked up in the pack.
    const lip::tAnimPackFile* pack = fLoadedAnimPackFile(file->fPackResource(idle));
    ASSERT_NE(pack, nullptr);
    EXPECT_NE(pack->fFind(tStringPtr("idle")), nullptr);
    resource->fUnload();
    // The resource object outlives the unload because the tResourcePtr still holds it, but it no
    // longer yields a map. The pointers taken from it earlier must not be used from here on.
    EXPECT_EQ(fLoadedAniMapFile(resource.fGetRawPtr()), nullptr);
}
} // namespace
} // namespace Ekr
