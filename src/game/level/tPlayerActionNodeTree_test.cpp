/*
 * Checks the bytes a player's root node writes for its own entry and what a copy of the node takes
 * from them, by handing one node's output to another within the process. The payload tests work on
 * the node's own record alone, while the first test carries a whole tree, where reading and
 * applying are separate steps. Serializing changes the node: it takes queued actions and remembers
 * the progress sent, so a repeated send shows only what is left. The last tests cover the own-unit
 * child and the seed arithmetic.
 */
#include "game/level/tPlayerActionNode.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace Gav
{
namespace
{
TEST(PlayerActionNodeTree, ActionsTravelInThePlayersTreeAndASilentNodeSendsNone)
{
    const tPlayerActionNodePtr here(new tPlayerActionNode(0, true));
    const tPlayerActionNodePtr there(new tPlayerActionNode(0, false));
    {
        tNetSyncEntry silent;
        EXPECT_FALSE(here->fSerializeTree(&silent));
        EXPECT_TRUE(silent.fIsSilent());
    }
    Ekr::tRefCounterPtr<tWaveSkippedAction> skipped(new tWaveSkippedAction());
    skipped->mListIndex = 1;
    skipped->mTotalIndex = 4;
    here->fQueue(tNetActionRecordPtr(skipped.fGetRawPtr()));
    tNetSyncEntry tree;
    ASSERT_TRUE(here->fSerializeTree(&tree));
    // Writing the tree took the action out of the queue, so the entry now holds the only copy
    // still to be delivered.
    EXPECT_TRUE(here->fOutgoing().empty());
    Ekr::tBinaryStream out;
    tree.fWrite(out);
    const std::vector<Ekr::u8> wire(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());

    Ekr::tBinaryStream in(wire.data(), static_cast<Ekr::u32>(wire.size()));
    ASSERT_TRUE(there->fReadEntryTree(in));
    EXPECT_TRUE(there->fReceived().empty()) << "nothing applies on arrival";
    there->fApplyPending();
    ASSERT_EQ(there->fReceived().size(), 1u);
    EXPECT_EQ(there->fReceived()[0].mKind, tWaveSkippedAction::cActionKind);
    ASSERT_TRUE(there->fReceived()[0].mRecord);
    EXPECT_EQ(there->fReceived()[0].mRecord->fClassId(), tWaveSkippedAction::cClassId);
    // A second call with no new entry read must not deliver the kept one again, or a skip would
    // count twice.
    there->fApplyPending();
    EXPECT_EQ(there->fReceived().size(), 1u) << "applied once";
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
using Ekr::u32;
using Ekr::u8;

// Gives the node's own record without its children, as a side effect using up what was queued. The
// result of fSerialize is not needed: a node with nothing to say leaves the buffer empty.
std::vector<u8> fPayload(tPlayerActionNode& node)
{
    Ekr::tBinaryStream out;
    node.fSerialize(out);
    return std::vector<u8>(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
}

// Appends the value low byte first, the order the record has on the wire: 0x0ee6c56e becomes 6e c5
// e6 0e.
void fPut32(std::vector<u8>& bytes, u32 value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

TEST(PlayerActionNodeTree, TheOwnersRecordIsCounterProgressAndCountedActions)
{
    tPlayerActionNode owner(0, true);
    Ekr::tRefCounterPtr<tWaveSkippedAction> skipped(new tWaveSkippedAction());
    skipped->mListIndex = 2;
    skipped->mTotalIndex = 7;
    owner.fQueue(tNetActionRecordPtr(skipped.fGetRawPtr()));
    // Counter 0, no wave lists, one action: kind 1, the class id and the two indices.
    std::vector<u8> expected;
    fPut32(expected, 0);
    expected.push_back(0);
    expected.push_back(1);
    fPut32(expected, 1);
    fPut32(expected, 0x0ee6c56eu);
    fPut32(expected, 2);
    fPut32(expected, 7);
    EXPECT_EQ(fPayload(owner), expected);

    // Read whole, the copy takes it; cut anywhere, or naming a class outside the records'
    // family in the action's place, it takes nothing.
    std::vector<std::vector<u8>> refused;
    // The whole record is 22 bytes: counter 4, two counts of 1 each, kind 4, class id 4 and two
    // indices of 4. The prefixes tried are 0 to 21 bytes long, so cuts fall inside fields as well
    // as between them.
    for (std::size_t size = 0; size < expected.size(); ++size)
    {
        refused.emplace_back(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(size));
    }
    for (const u32 id : {0x93ff1b7du, 0x0237B67Au, 0x12345678u})
    {
        std::vector<u8> foreign = expected;
        // The class id starts at byte 10, after the counter (0 to 3), the two counts (4 and 5) and
        // the kind (6 to 9). Copying the integer's memory matches the wire order on a
        // little-endian machine.
        std::memcpy(&foreign[10], &id, sizeof(id));
        refused.push_back(foreign);
    }
    for (const std::vector<u8>& bytes : refused)
    {
        tPlayerActionNode copy(0, false);
        Ekr::tBinaryStream in(bytes.data(), static_cast<u32>(bytes.size()));
        copy.fDeserialize(in);
        EXPECT_TRUE(copy.fReceived().empty()) << bytes.size();
        EXPECT_EQ(copy.fAuthorityResetCounter(), 0u);
    }
    tPlayerActionNode copy(0, false);
    Ekr::tBinaryStream in(expected.data(), static_cast<u32>(expected.size()));
    copy.fDeserialize(in);
    ASSERT_EQ(copy.fReceived().size(), 1u);
    ASSERT_TRUE(copy.fReceived()[0].mRecord);
    EXPECT_EQ(static_cast<const tWaveSkippedAction*>(copy.fReceived()[0].mRecord.fGetRawPtr())->mTotalIndex, 7u);
}

// The owner's wave lists go out when they change, and after a refresh again though unchanged.
TEST(PlayerActionNodeTree, ARefreshSendsTheUnchangedWaveListsAgain)
{
    struct tLink final : tPlayerActionNode::tWaveListLink
    {
        // The same single entry comes back on each call, launchable 1 and progress 3, so a
        // repeated send can only come from the refresh.
        std::vector<tPlayerActionNode::tWaveListProgress> fWaveListProgress() const override { return {{1, 3}}; }
        void fApplyWaveListProgress(const std::vector<tPlayerActionNode::tWaveListProgress>&) override {}
        void fResetWaveLists() override {}
    };
    tLink link;
    tPlayerActionNode owner(0, true);
    owner.fSetWaveListLink(&link);
    const std::vector<u8> first = fPayload(owner);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(fPayload(owner).empty()) << "nothing changed";
    // Clears the remembered progress, so the unchanged entry differs from what counts as sent. The
    // counter is unchanged too, hence the bytes equal the first record.
    owner.fRefreshWaveLists();
    EXPECT_EQ(fPayload(owner), first);
    owner.fSetWaveListLink(nullptr);
}

// Fixed-seed scrambles of a record of several actions: each reads within its bytes and yields
// no more actions than the bytes could hold, each of a class of the records' family or none.
TEST(PlayerActionNodeTree, ScrambledRecordsReadWithinTheirBytes)
{
    tPlayerActionNode owner(0, true);
    owner.fQueue(tNetActionRecordPtr(new tWaveSkippedAction()));
    owner.fQueue(tNetActionRecordPtr(new tHeroDeliveryAction()));
    owner.fQueue(tNetActionRecordPtr(new tOffensiveWavePurchaseAction()));
    // An action without a record is mixed in, so the scrambles also start from an entry whose
    // class id is 0.
    owner.fQueue(7, tNetActionRecordPtr());
    const std::vector<u8> whole = fPayload(owner);
    std::mt19937 random(20261230u);
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<u8> bytes = whole;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i)
        {
            // The right side of an assignment is evaluated first, so the new value is drawn before
            // the position. With the fixed seed, a failing round number leads back to the same
            // bytes.
            bytes[random() % bytes.size()] = static_cast<u8>(random());
        }
        tPlayerActionNode copy(0, false);
        Ekr::tBinaryStream in(bytes.data(), static_cast<u32>(bytes.size()));
        copy.fDeserialize(in);
        // An action takes at least 8 bytes, its kind and its class id, so a scrambled count must
        // not yield more actions than that allows.
        EXPECT_LE(copy.fReceived().size() * 8u, bytes.size()) << round;
        for (const tPlayerActionNode::tAction& action : copy.fReceived())
        {
            EXPECT_TRUE(!action.mRecord || action.mRecord->fQueryByClassId(tNetActionRecord::cBaseClassId)) << round;
        }
    }
}

TEST(PlayerActionNodeTree, ThreeHundredActionsGoOutAs255Then45)
{
    tPlayerActionNode owner(0, true);
    for (int i = 0; i < 300; ++i)
    {
        owner.fQueue(tWaveSkippedAction::cActionKind, tNetActionRecordPtr());
    }
    // The sends are 6 + 8 x 255 = 2046 bytes and 6 + 8 x 45 = 366 bytes. The count is the single
    // byte at index 5, which 255 just fits.
    for (const u32 sent : {255u, 45u})
    {
        const std::vector<u8> bytes = fPayload(owner);
        // The counter, the empty progress, the count, then per action its kind and class id 0.
        ASSERT_EQ(bytes.size(), 4u + 1u + 1u + 8u * sent);
        EXPECT_EQ(bytes[5], sent);
    }
    EXPECT_TRUE(owner.fOutgoing().empty());
    EXPECT_TRUE(fPayload(owner).empty()) << "nothing left to say";
}

// Child 0 comes from the installed maker with the root's first seed and id 0, and stays in the
// tree through the root's ticks; without a maker the root holds a component of its own there.
TEST(PlayerActionNodeTree, TheOwnUnitChildIsTheMakersAndStays)
{
    struct tMade
    {
        bool mAuthority = false;
        u32 mSeed = 0;
        Ekr::u16 mId = 0xffff;
        u32 mCalls = 0;
    };
    // The maker is a plain function pointer, so its lambda can capture nothing and reports through
    // a static. The static outlives a run of the test and is therefore cleared before use.
    static tMade made;
    made = {};
    const tPlayerActionNode::tOwnUnitMaker before = tPlayerActionNode::fOwnUnitMaker();
    tPlayerActionNode::fSetOwnUnitMaker(nullptr);
    {
        const tPlayerActionNodePtr plain(new tPlayerActionNode(1, false, 9));
        ASSERT_NE(plain->fOwnUnitChild(), nullptr);
        EXPECT_EQ(plain->fFindChild(0), plain->fOwnUnitChild());
        EXPECT_NE(plain->fFindChild(1), nullptr);
    }
    tPlayerActionNode::fSetOwnUnitMaker(
        [](bool authority, u32 seed, Ekr::u16 id) -> tNetSyncComponent*
        {
            made = {authority, seed, id, made.mCalls + 1};
            return new tNetSyncComponent(authority, id);
        });
    const tPlayerActionNodePtr root(new tPlayerActionNode(2, true, 7));
    // The maker is shared by all roots, so the earlier one is put back before the checks, where a
    // failed ASSERT would leave the test early.
    tPlayerActionNode::fSetOwnUnitMaker(before);
    EXPECT_EQ(made.mCalls, 1u);
    EXPECT_TRUE(made.mAuthority);
    EXPECT_EQ(made.mSeed, root->fOwnUnitSeed());
    EXPECT_EQ(made.mId, 0);
    ASSERT_NE(root->fOwnUnitChild(), nullptr);
    EXPECT_EQ(root->fFindChild(0), root->fOwnUnitChild());
    // Ids 0 and 1 went to the own unit and the build actions in the constructor, so the next child
    // gets 2.
    EXPECT_EQ(root->fNextChildId(), 2);
    for (int i = 0; i < 3; ++i)
    {
        root->fTick();
    }
    EXPECT_EQ(root->fFindChild(0), root->fOwnUnitChild());
}

TEST(PlayerActionNodeTree, ChildSeedsAreTheDrawScaledTo32BitsAndRounded)
{
    struct tCase
    {
        float mDraw;
        u32 mSeed;
    };
    // 2^32 x r + 0.5, floored; the largest draw below 1 is 1 - 2^-23; 1 itself wraps to 0.
    const tCase cases[] = {
        {0.0f, 0u}, {0.5f, 2147483648u}, {1.0f / 8388608.0f, 512u}, {1.0f - 1.0f / 8388608.0f, 4294966784u},
        {1.0f, 0u},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tPlayerActionNode::fSeedOf(c.mDraw), c.mSeed) << c.mDraw;
    }
}
} // namespace
} // namespace Gav
