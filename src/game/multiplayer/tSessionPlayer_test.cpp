/*
 * Tests the session player record, its list and the object registry, and beside them the byte
 * messages the network manager sends. The record tests check what a reset keeps and how users are
 * found. The registry tests check lookup by id and clearing. The message tests compare written
 * bytes and buffer addresses directly.
 */
#include "game/multiplayer/tSessionPlayer.hpp"

#include "engine/user/tUser.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// The user info's local flag is what separates the two cases of the reset test.
Ekr::tRefCounterPtr<Ekr::tUser> fUser(Ekr::u64 id, bool local)
{
    Ekr::tUserInfo info;
    info.mUserId = id;
    info.mIsLocal = local ? 1 : 0;
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info));
}

// A player with a local user stays bound to it and referenced; a remote one loses its user.
TEST(tSessionPlayer, ResetKeepsOnlyLocalPlayersBound)
{
    for (const bool local : {true, false})
    {
        const Ekr::tRefCounterPtr<Ekr::tUser> user = fUser(40, local);
        // The test keeps its own reference, so the player can still be asked for its user after
        // the record has dropped it.
        const tPlayerPtr player(new tPlayer(user));
        tSessionPlayerPtr record(new tSessionPlayer);
        record->mUser = user;
        record->mPlayer = player;
        record->mMachineId = 2;
        record->fReset();
        EXPECT_EQ(record->mMachineId, -1) << local;
        EXPECT_FALSE(record->mUser) << local;
        EXPECT_EQ(record->mPlayer.fGetRawPtr(), local ? player.fGetRawPtr() : nullptr) << local;
        EXPECT_EQ(player->fUser(), local ? user.fGetRawPtr() : nullptr) << local;
    }
}

TEST(tSessionPlayer, ListFindsByTheUsersPlatformId)
{
    tSessionPlayerList list;
    EXPECT_GE(list.mRecords.capacity(), 4u);
    EXPECT_EQ(list.fFindByUserId(0), nullptr);
    // The first record stays without a user, so each search below has to step over it.
    list.mRecords.emplace_back(new tSessionPlayer);
    list.mRecords.emplace_back(new tSessionPlayer);
    list.mRecords[1]->mUser = fUser(7, false);
    EXPECT_EQ(list.fFindByUserId(7), list.mRecords[1].fGetRawPtr());
    EXPECT_EQ(list.fFindByUserId(8), nullptr);
    // The empty record's own mPlatformUserId is 0 too, yet it is not found: the search compares
    // the id in the user's info, never that field.
    EXPECT_EQ(list.fFindByUserId(0), nullptr) << "a record without a user matches no id";
}

// The smallest object the registry can hold: it has an id and ignores what it receives.
struct tRouted final : tNetRoutedObject
{
    explicit tRouted(Ekr::u16 id) noexcept : mId(id) {}
    Ekr::u16 fNetId() const noexcept override { return mId; }
    void fReceive(const Ekr::u8*, Ekr::u32) override {}
    Ekr::u16 mId;
};

TEST(tObjectRegistry, FindsByIdAndClearsWhole)
{
    tObjectRegistry registry;
    EXPECT_EQ(registry.mKey, -1);
    registry.mKey = 5;
    // An object on the stack will do here, because mCurrent is a plain pointer: clearing sets it
    // to null without releasing anything.
    tRouted current(1);
    registry.mCurrent = &current;
    registry.fClear();
    EXPECT_EQ(registry.mKey, -1);
    EXPECT_EQ(registry.mCurrent, nullptr);
    EXPECT_TRUE(registry.mObjects.empty());

    // 300 does not fit in one byte and 0xFFFF is the largest id, so a lookup that narrowed the id
    // would fail. The repeated 300 checks that the earlier object wins.
    registry.mObjects.emplace_back(new tRouted(300));
    registry.mObjects.emplace_back(new tRouted(0xFFFF));
    registry.mObjects.emplace_back(new tRouted(300));
    EXPECT_EQ(registry.fFindById(300).fGetRawPtr(), registry.mObjects[0].fGetRawPtr());
    EXPECT_EQ(registry.fFindById(0xFFFF).fGetRawPtr(), registry.mObjects[1].fGetRawPtr());
    EXPECT_FALSE(registry.fFindById(301));
    const tNetRoutedObjectPtr kept = registry.fFindById(300);
    registry.fClear();
    // The count falls from two to one: the registry's reference is gone and the test's is left.
    EXPECT_EQ(kept->fRefCount(), 1) << "the registry let go of it";
}

TEST(tNimbralMessage, EqualBytesLeaveTheBufferUntouched)
{
    tNimbralMessage message(std::vector<Ekr::u8>{1, 2, 3});
    const Ekr::u8* before = message.fData();
    const Ekr::u8 same[] = {1, 2, 3};
    EXPECT_TRUE(message.fReplaceBytes(same, 3));
    // The same address shows that equal bytes did not cause a new buffer; the differing last byte
    // below must be taken over.
    EXPECT_EQ(message.fData(), before);
    const Ekr::u8 other[] = {1, 2, 4};
    EXPECT_TRUE(message.fReplaceBytes(other, 3));
    EXPECT_EQ(message.fData()[2], 4);
    EXPECT_EQ(message.fUnicastChannel(), nimbral::NameId("tNimbralMessage_Unicast"));
    EXPECT_EQ(message.fBroadcastChannelId(), nimbral::NameId("tNimbralMessage_Broadcast"));
    EXPECT_STREQ(tNimbralMessage::GetStaticType().GetName(), "tNimbralMessage");
}

TEST(tNimbralMessage, PlayerMaskRecordsNameLocalIndexes)
{
    const struct
    {
        Ekr::u32 mIndex;
        // Index n sets bit n of one byte: 3 gives 1 << 3 = 8. Index 8 lies past the byte and
        // leaves the mask at 0.
        Ekr::u8 mByte;
    } cases[] = {{0, 1}, {1, 2}, {3, 8}, {8, 0}};
    for (const auto& c : cases)
    {
        tRemoveLocalUsersMessage record;
        EXPECT_EQ(record.mMask, 0);
        record.fAddLocalIndex(c.mIndex);
        EXPECT_EQ(fWriteMessage(record), (std::vector<Ekr::u8>{30, 0, 0, 0, c.mByte})) << c.mIndex;
    }
    tOZMNetwork network;
    tRemoveLocalUsersMessage record;
    record.fAddLocalIndex(0);
    // On a newly made network the send must report failure.
    EXPECT_FALSE(network.fSendPlayerMaskMessage(record, 1, -1));
}
} // namespace
} // namespace Gav
