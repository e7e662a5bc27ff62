#include "game/unit/net/tNetDamageRecords.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::tBinaryStream;
using Ekr::u8;
using tBytes = std::vector<u8>;

tHitRecord fDamageHitAt(f32 x, Ekr::s32 damageType = 0)
{
    tHitRecord hit;
    hit.mPosition = {x, 2.0f, 3.0f};
    hit.mDamageType = damageType;
    return hit;
}

tBytes fDamageSent(tNetDamageRecords& records)
{
    tBinaryStream out;
    tArchiveWriter archive(out);
    records.fSend(archive);
    return tBytes(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
}

TEST(NetDamageRecords, HitsAtOneSpotMergeAndHealsMerge)
{
    tNetDamageRecords same;
    for (int i = 0; i < 10; ++i)
    {
        same.fRecordFor(fDamageHitAt(1.0f)).mAmount += 5.0f;
    }
    ASSERT_EQ(same.fCount(), 1u);
    EXPECT_FLOAT_EQ(same.fRecords()[0].mAmount, 50.0f);

    tNetDamageRecords apart;
    apart.fRecordFor(fDamageHitAt(1.0f)).mAmount += 5.0f;
    apart.fRecordFor(fDamageHitAt(1.0f + 2e-5f)).mAmount += 5.0f;
    EXPECT_EQ(apart.fCount(), 2u);
    // A hit of another team at the same spot starts its own record.
    tHitRecord ofTeam1 = fDamageHitAt(1.0f + 2e-5f);
    ofTeam1.mSource.mTeam = 1;
    apart.fRecordFor(ofTeam1).mAmount += 5.0f;
    EXPECT_EQ(apart.fCount(), 3u);

    // Heals of 3 and 4 make one record of -7; a heal after damage, and damage after a heal,
    // start new ones.
    tNetDamageRecords heals;
    heals.fRecordHeal(3.0f);
    heals.fRecordHeal(4.0f);
    ASSERT_EQ(heals.fCount(), 1u);
    EXPECT_FLOAT_EQ(heals.fRecords()[0].mAmount, -7.0f);
    heals.fRecordFor(fDamageHitAt(0.0f)).mAmount += 1.0f;
    heals.fRecordHeal(2.0f);
    heals.fRecordHeal(0.0f);
    heals.fRecordHeal(-5.0f);
    ASSERT_EQ(heals.fCount(), 3u);
    EXPECT_FLOAT_EQ(heals.fRecords()[1].mAmount, 1.0f);
    EXPECT_FLOAT_EQ(heals.fRecords()[2].mAmount, -2.0f);
}

TEST(NetDamageRecords, WireFormAndHostileRecords)
{
    // Kind 2 carries the position: 1 + (4 + 4 + 2 + 12) bytes; kind 0 does not: 1 + 10.
    tNetDamageRecords records;
    records.fRecordFor(fDamageHitAt(7.0f, 2)).mAmount += 12.5f;
    const tBytes withPosition = fDamageSent(records);
    ASSERT_EQ(withPosition.size(), 23u);
    EXPECT_EQ(withPosition[0], 1);
    f32 amount = 0.0f;
    std::memcpy(&amount, &withPosition[1], 4);
    EXPECT_EQ(amount, 12.5f);
    // Slot 0xff, team 0xff (the hit names none), hero 0, kind 2, weapon 0xffff, then x.
    EXPECT_EQ(tBytes(withPosition.begin() + 5, withPosition.begin() + 11), tBytes({0xff, 0xff, 0, 2, 0xff, 0xff}));
    f32 x = 0.0f;
    std::memcpy(&x, &withPosition[11], 4);
    EXPECT_EQ(x, 7.0f);
    records.fRecordFor(fDamageHitAt(7.0f, 9)).mAmount += 1.0f;
    EXPECT_EQ(fDamageSent(records).size(), 11u) << "type 9 is kind 0";

    // Read back whole; cut at every length, nothing is taken.
    tNetDamageRecords received;
    {
        tBinaryStream in(withPosition.data(), static_cast<Ekr::u32>(withPosition.size()));
        tArchiveReader archive(in);
        EXPECT_TRUE(received.fReceive(archive));
        ASSERT_EQ(received.fCount(), 1u);
        EXPECT_EQ(received.fRecords()[0].mPosition.x, 7.0f);
    }
    for (size_t length = 0; length < withPosition.size(); ++length)
    {
        const tBytes part(withPosition.begin(), withPosition.begin() + static_cast<std::ptrdiff_t>(length));
        tNetDamageRecords cut;
        tBinaryStream in(part.data(), static_cast<Ekr::u32>(part.size()));
        tArchiveReader archive(in);
        EXPECT_FALSE(cut.fReceive(archive)) << length;
        EXPECT_TRUE(cut.fEmpty()) << length;
    }
    // A non-finite amount or position fails the array.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    for (size_t at : {size_t{1}, size_t{11}, size_t{19}})
    {
        tBytes bad = withPosition;
        std::memcpy(&bad[at], at == 1 ? &nan : &inf, 4);
        tNetDamageRecords refused;
        tBinaryStream in(bad.data(), static_cast<Ekr::u32>(bad.size()));
        tArchiveReader archive(in);
        EXPECT_FALSE(refused.fReceive(archive)) << at;
        EXPECT_TRUE(refused.fEmpty()) << at;
    }

    // So an infinite heal is never recorded: merged into a heal record it would make peers refuse
    // the whole array. What is recorded reaches them.
    tNetDamageRecords heals;
    heals.fRecordHeal(inf);
    EXPECT_TRUE(heals.fEmpty());
    heals.fRecordHeal(2.0f);
    heals.fRecordHeal(inf);
    ASSERT_EQ(heals.fCount(), 1u);
    EXPECT_FLOAT_EQ(heals.fRecords()[0].mAmount, -2.0f);
    const tBytes healBytes = fDamageSent(heals);
    tNetDamageRecords healedPeer;
    tBinaryStream healIn(healBytes.data(), static_cast<Ekr::u32>(healBytes.size()));
    tArchiveReader healArchive(healIn);
    EXPECT_TRUE(healedPeer.fReceive(healArchive));
    ASSERT_EQ(healedPeer.fCount(), 1u);
    EXPECT_FLOAT_EQ(healedPeer.fRecords()[0].mAmount, -2.0f);
}

} // namespace
} // namespace Gav
