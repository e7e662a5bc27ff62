/*
 * Pins down the bytes of weapon-bank records and the way a long outbox is split over several
 * sends. Records are queued on a sync, taken out through fSerialize and compared with byte lists
 * written by hand, or read back with the counted-array reader that the receiving side uses. A
 * change to the layout of a record has to be made in these lists as well.
 */
#include "game/unit/weapons/tNetWeaponBankSync.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::tBinaryStream;
using Ekr::u8;
using tBytes = std::vector<u8>;

// Each call is one send and drains what it returns, so calling it again gives the next part.
// Nothing to send gives an empty list.
tBytes fBankSent(tNetSyncComponent& sync)
{
    tBinaryStream out;
    sync.fSerialize(out);
    return tBytes(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
}

TEST(NetWeaponBankSync, EachKindCarriesOnlyItsFields)
{
    struct tCase
    {
        const char* mName;
        tNetWeaponBankRecord mRecord;
        tBytes mWire;
    };
    tNetWeaponBankRecord fire;
    fire.mAmmoCount = 12;
    fire.mBankIndex = 1;
    fire.mWeaponIndex = 2;
    fire.mFlags = tNetWeaponBankRecord::cFlagFire;
    // The target flag is left unset on purpose: queueing has to add it, which is why the wire
    // below shows 1 | 8.
    tNetWeaponBankRecord aimed = fire;
    aimed.mTargetNetId = 0x01020304;
    tNetWeaponBankRecord charge;
    charge.mKind = tNetWeaponBankRecord::cKindCharging;
    charge.mBankIndex = 3;
    charge.mFlags = tNetWeaponBankRecord::cFlagCharge;
    tNetWeaponBankRecord over;
    over.mKind = tNetWeaponBankRecord::cKindOvercharge;
    // A bank other than 0, so that the test would notice if it reached the wire.
    over.mBankIndex = 5;
    over.mFlags = tNetWeaponBankRecord::cFlagStop;
    // The bytes are the count, the kind and the flags, then what the kind needs. A shot adds the
    // clip in two bytes, low byte first (12, 0), the bank, the weapon and, if flagged, the target
    // id from its lowest byte up. A charge adds its bank, an overcharge nothing.
    const tCase cases[] = {
        {"fire", fire, {1, 0, 1, 12, 0, 1, 2}},
        {"aimed fire", aimed, {1, 0, 1 | 8, 12, 0, 1, 2, 4, 3, 2, 1}},
        {"charging", charge, {1, 1, 4, 3}},
        {"overcharge", over, {1, 3, 2}},
    };
    for (const tCase& c : cases)
    {
        // A new sync for each case, so the count byte is 1 every time.
        tNetWeaponBankSync sync(true, 1);
        sync.fQueueBankRecord(c.mRecord);
        const tBytes wire = fBankSent(sync);
        EXPECT_EQ(wire, c.mWire) << c.mName;
        // Read back, field for field; the overcharge's bank is not sent and reads as 0.
        tBinaryStream in(wire.data(), static_cast<Ekr::u32>(wire.size()));
        tArchiveReader archive(in);
        std::vector<tNetWeaponBankRecord> read;
        ASSERT_TRUE(fReadCountedArray(archive, read)) << c.mName;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].mKind, c.mRecord.mKind) << c.mName;
        EXPECT_EQ(read[0].mBankIndex, c.mName == std::string("overcharge") ? 0 : c.mRecord.mBankIndex) << c.mName;
        EXPECT_EQ(read[0].mTargetNetId, c.mRecord.mTargetNetId) << c.mName;
        // No bytes left over shows that the reader takes exactly as many as the writer put out for
        // this kind.
        EXPECT_EQ(in.fBytesLeft(), 0u) << c.mName;
    }
}

TEST(NetWeaponBankSync, StateRecordsJoinTheOutboxAndSendsKeepTheOverflow)
{
    tNetWeaponBankSync sync(false, 1);
    // Goes into the base component's queue, not the outbox, and is queued first, so it must also
    // be sent first.
    sync.fQueueRecord(tNetSyncComponent::cRecordOvercharge, tNetSyncComponent::cFlagOn);
    for (int i = 0; i < 299; ++i)
    {
        sync.fQueueBankRecord(tNetWeaponBankRecord{});
    }
    EXPECT_EQ(sync.fOutbox().fCount(), 300u);
    const tBytes first = fBankSent(sync);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], 255);
    // Past the count byte come kind 3 and flags 1, an overcharge turned on.
    EXPECT_EQ(tBytes(first.begin() + 1, first.begin() + 3), tBytes({3, 1})) << "the overcharge, oldest";
    const tBytes second = fBankSent(sync);
    ASSERT_FALSE(second.empty());
    // 300 queued less the 255 already sent.
    EXPECT_EQ(second[0], 45);
    EXPECT_TRUE(fBankSent(sync).empty());
}
} // namespace
} // namespace Gav
