#include "game/unit/tNetUseLockSync.hpp"

#include "game/player/tPlayer.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/unit/tNetRotationStepSync.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::tBinaryStream;
using Ekr::tRefCounterPtr;

// One unit's lock on three machines: the authority (0) and two copies. Players 1, 2 and 3 play
// on copy 1, copy 2 and the authority; each machine has its own player objects, of which only its
// own player is a local user.
struct NetUseLock : ::testing::Test
{
    NetUseLock()
    {
        for (int side = 0; side < 3; ++side)
        {
            for (s32 slot = 1; slot <= 3; ++slot)
            {
                Ekr::tUserInfo info;
                info.mIsLocal = slot == (side == 0 ? 3 : side) ? 1 : 0;
                tPlayerPtr& player = mSides[side].mPlayers[slot];
                player = new tPlayer(tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info)));
                player->mNetSlotIndex = slot;
            }
            Side& at = mSides[side];
            at.mLock = new tNetUseLockSync(side == 0, 3);
            at.mLock->fAttach(*at.mUnit);
            at.mRotation = new tNetRotationStepSync(side == 0, 4);
            at.mRotation->fAttach(*at.mUnit);
        }
        fOn(0);
    }
    struct Side
    {
        tRefCounterPtr<tUnitLogic> mUnit{new tUnitLogic()};
        tRefCounterPtr<tNetUseLockSync> mLock;
        tRefCounterPtr<tNetRotationStepSync> mRotation;
        tPlayerPtr mPlayers[4];
    };
    // What follows runs on that machine: its players answer the slots.
    void fOn(int side)
    {
        mUnits.mPlayerBySlot = [this, side](s32 slot)
        { return slot >= 1 && slot <= 3 ? mSides[side].mPlayers[slot].fGetRawPtr() : nullptr; };
    }
    // What one machine's component sends, handed to another's (false: nothing sent).
    template <typename tComponent>
    bool fSend(int from, int to, tRefCounterPtr<tComponent> Side::*component)
    {
        tBinaryStream out;
        fOn(from);
        const bool sent = (mSides[from].*component)->fSerialize(out);
        if (sent)
        {
            tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
            fOn(to);
            (mSides[to].*component)->fDeserialize(in);
            EXPECT_FALSE(in.fFailed());
        }
        fOn(0);
        return sent;
    }
    bool fSendLock(int from, int to) { return fSend(from, to, &Side::mLock); }
    bool fSendStep(int from, int to) { return fSend(from, to, &Side::mRotation); }
    tNetUseLockSync& fLock(int side) { return *mSides[side].mLock; }
    tPlayer& fPlayer(s32 slot) { return *mSides[0].mPlayers[slot]; }

    // Answers the slots for the machine the test is on (fOn).

    tFakeUnitServices mUnits;

    Side mSides[3];
};

TEST_F(NetUseLock, OfTwoCopiesAskingAtOnceTheFirstHoldsAndTheSecondIsRefused)
{
    tNetUseLockSync& authority = fLock(0);
    fLock(1).fRequest(fPlayer(1));
    fLock(2).fRequest(fPlayer(2));
    EXPECT_EQ(fLock(1).fRequestSlot(), 1);
    // A copy asks; it holds nothing yet.
    EXPECT_EQ(fLock(1).fHolder(), -1);
    EXPECT_TRUE(fSendLock(1, 0));
    EXPECT_TRUE(fSendLock(2, 0));
    EXPECT_EQ(authority.fHolder(), 1);
    EXPECT_EQ(authority.fRefusals(), std::vector<s32>({2}));
    // The authority's answer (holder 1, one refusal: 4 + 1 + 4 bytes) reaches both copies.
    tBinaryStream out;
    ASSERT_TRUE(authority.fSerialize(out));
    EXPECT_EQ(out.fBuffer().fCount(), 9u);
    EXPECT_TRUE(authority.fRefusals().empty());
    for (int side : {1, 2})
    {
        tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
        fLock(side).fDeserialize(in);
        EXPECT_EQ(fLock(side).fHolder(), 1);
        EXPECT_EQ(fLock(side).fRequestSlot(), -1);
        EXPECT_EQ(fLock(side).fReleaseSlot(), -1);
    }
    EXPECT_EQ(mSides[1].mUnit->fLockHolderPlayer(), &fPlayer(1));
    // Nothing changed since: nobody sends.
    for (int side : {0, 1, 2})
    {
        tBinaryStream again;
        EXPECT_FALSE(fLock(side).fSerialize(again)) << side;
    }
    // While the lock is held a request does nothing.
    fLock(2).fRequest(fPlayer(2));
    EXPECT_EQ(fLock(2).fRequestSlot(), -1);
}

// The refusal count is one byte: of 300 refusals between two sends the first 255 go out in the
// first holder record, the other 45 in the next, and then nothing is left to send. A copy whose
// request is among the last 45 learns of its refusal from the second record.
TEST_F(NetUseLock, RefusalsPast255GoInTheNextSend)
{
    tNetUseLockSync& authority = fLock(0);
    authority.fRequest(fPlayer(3));
    ASSERT_EQ(authority.fHolder(), 3);
    // Requests of slots 100 to 399 while player 3 holds the lock: (slot, -1), little-endian.
    for (s32 slot = 100; slot < 400; ++slot)
    {
        const Ekr::u8 pair[] = {Ekr::u8(slot & 0xff), Ekr::u8(slot >> 8), 0, 0, 0xff, 0xff, 0xff, 0xff};
        tBinaryStream in(pair, sizeof(pair));
        authority.fDeserialize(in);
    }
    ASSERT_EQ(authority.fRefusals().size(), 300u);
    tPlayer& asking = *mSides[1].mPlayers[1];
    asking.mNetSlotIndex = 380;
    fLock(1).fRequest(asking);
    ASSERT_EQ(fLock(1).fRequestSlot(), 380);

    const auto fSlotAt = [](const tBinaryStream& record, Ekr::u32 at)
    {
        const Ekr::u8* bytes = record.fBuffer().fBegin() + at;
        return s32(Ekr::u32(bytes[0]) | Ekr::u32(bytes[1]) << 8 | Ekr::u32(bytes[2]) << 16 |
                   Ekr::u32(bytes[3]) << 24);
    };
    struct tSend
    {
        Ekr::u32 mCount;
        s32 mFirst;
        s32 mLast;
        s32 mCopysRequest;
    };
    // Slots 100..354, then 355..399; slot 380 is in the second record only.
    const tSend sends[] = {{255, 100, 354, 380}, {45, 355, 399, -1}};
    for (const tSend& send : sends)
    {
        tBinaryStream out;
        ASSERT_TRUE(authority.fSerialize(out)) << send.mCount;
        // Holder, count byte, four bytes a slot.
        ASSERT_EQ(out.fBuffer().fCount(), 4u + 1u + 4u * send.mCount);
        EXPECT_EQ(fSlotAt(out, 0), 3);
        EXPECT_EQ(out.fBuffer().fBegin()[4], send.mCount);
        EXPECT_EQ(fSlotAt(out, 5), send.mFirst);
        EXPECT_EQ(fSlotAt(out, 5 + 4 * (send.mCount - 1)), send.mLast);
        tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
        fLock(1).fDeserialize(in);
        EXPECT_EQ(fLock(1).fRequestSlot(), send.mCopysRequest) << send.mCount;
        EXPECT_EQ(fLock(1).fHolder(), 3);
    }
    EXPECT_TRUE(authority.fRefusals().empty());
    tBinaryStream nothing;
    EXPECT_FALSE(authority.fSerialize(nothing));
}

TEST_F(NetUseLock, AReleaseIsDoneWhenTheAuthorityShowsAnotherHolderOrNone)
{
    tNetUseLockSync& authority = fLock(0);
    fLock(1).fRequest(fPlayer(1));
    fSendLock(1, 0);
    fSendLock(0, 1);
    fLock(1).fRelease(fPlayer(2));
    EXPECT_EQ(fLock(1).fReleaseSlot(), -1);
    fLock(1).fRelease(fPlayer(1));
    EXPECT_EQ(fLock(1).fReleaseSlot(), 1);
    EXPECT_TRUE(fSendLock(1, 0));
    EXPECT_EQ(authority.fHolder(), -1);
    // The authority's player takes it at once; that record completes the copy's release.
    authority.fRequest(fPlayer(3));
    EXPECT_EQ(authority.fHolder(), 3);
    EXPECT_TRUE(fSendLock(0, 1));
    EXPECT_EQ(fLock(1).fReleaseSlot(), -1);
    EXPECT_EQ(fLock(1).fHolder(), 3);
    // A player leaving frees what he held; a player without a slot asks for nothing.
    authority.fOnPlayerLeft(3);
    EXPECT_EQ(authority.fHolder(), -1);
    fPlayer(2).mNetSlotIndex = -1;
    authority.fRequest(fPlayer(2));
    EXPECT_EQ(authority.fHolder(), -1);
}

TEST_F(NetUseLock, CutOrLyingRecordsChangeNothing)
{
    fLock(2).fRequest(fPlayer(2));
    const Ekr::u8 records[][9] = {
        // A holder record cut inside its slot.
        {1, 0, 0},
        // 200 refused slots announced, one there.
        {1, 0, 0, 0, 200, 2, 0, 0, 0},
    };
    const Ekr::u32 sizes[] = {3, 9};
    for (int i = 0; i < 2; ++i)
    {
        tBinaryStream in(records[i], sizes[i]);
        fLock(2).fDeserialize(in);
        EXPECT_EQ(fLock(2).fHolder(), -1) << i;
        EXPECT_EQ(fLock(2).fRequestSlot(), 2) << i;
    }
    // A lock whose unit is gone reads nothing.
    tRefCounterPtr<tNetUseLockSync> orphan(new tNetUseLockSync(false, 3));
    const Ekr::u8 holder[] = {1, 0, 0, 0, 0};
    tBinaryStream in(holder, sizeof(holder));
    orphan->fDeserialize(in);
    EXPECT_EQ(orphan->fHolder(), -1);
    EXPECT_EQ(in.fBytesLeft(), 5u);
}

TEST_F(NetUseLock, TheHoldersStepReachesTheAuthorityAndFromThereEveryCopy)
{
    // Player 1 (copy 1's own) holds the unit on every machine.
    fLock(1).fRequest(fPlayer(1));
    fSendLock(1, 0);
    fSendLock(0, 1);
    fSendLock(0, 2);
    // From unset (-1) four steps on.
    mSides[1].mUnit->fRotateFacing(4, false);
    EXPECT_EQ(mSides[1].mUnit->fFacingIndex(), 3);
    // Copy 2's player does not hold the unit: it sends nothing.
    fOn(2);
    tBinaryStream none;
    EXPECT_FALSE(mSides[2].mRotation->fSerialize(none));
    ASSERT_TRUE(fSendStep(1, 0));
    EXPECT_EQ(mSides[0].mUnit->fFacingIndex(), 3);
    EXPECT_EQ(mSides[0].mRotation->fLastStep(), 255);
    // The authority passes the step on once.
    ASSERT_TRUE(fSendStep(0, 2));
    EXPECT_EQ(mSides[2].mUnit->fFacingIndex(), 3);
    tBinaryStream again;
    EXPECT_FALSE(mSides[0].mRotation->fSerialize(again));
    // A step arriving where the local player holds the unit is not read.
    const Ekr::u8 step[] = {5};
    tBinaryStream in(step, 1);
    fOn(1);
    mSides[1].mRotation->fDeserialize(in);
    EXPECT_EQ(mSides[1].mUnit->fFacingIndex(), 3);
    EXPECT_EQ(in.fBytesLeft(), 1u);
}
} // namespace
} // namespace Gav
