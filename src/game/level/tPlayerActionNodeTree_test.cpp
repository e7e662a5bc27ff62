#include "game/level/tPlayerActionNode.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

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
    there->fApplyPending();
    EXPECT_EQ(there->fReceived().size(), 1u) << "applied once";
}
} // namespace
} // namespace Gav
