/*
 * Checks the records in three steps: making them by id, the trip over the wire and back, and
 * streams that are foreign, cut short or random. The two helpers turn a written stream into plain
 * bytes and read a record from such bytes, so that a test can cut or change the bytes in between.
 */
#include "game/level/net/tNetActionRecord.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/rtti/tClassTable.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;
using Ekr::u8;

std::vector<u8> fBytes(const Ekr::tBinaryStream& stream)
{
    return std::vector<u8>(stream.fBuffer().fBegin(), stream.fBuffer().fBegin() + stream.fBuffer().fCount());
}

// The holder starts empty, so a null result means that fRead made no record. An unknown id does
// not fail the stream here, as the flag for it keeps its default.
tNetActionRecordPtr fReadBack(const std::vector<u8>& bytes)
{
    Ekr::tBinaryStream reader(bytes.data(), static_cast<u32>(bytes.size()));
    tNetActionRecordPtr holder;
    tNetActionRecord::fRead(reader, holder);
    return holder;
}

TEST(NetActionRecords, TheNineClassesAreMadeByTheirIdsOnly)
{
    tNetActionRecord::fRegisterClasses();
    // The second call must change nothing; the lookups below run after both.
    tNetActionRecord::fRegisterClasses();
    const u32 ids[] = {0x772f3319, 0xafbd7d59, 0x1d1f063a, 0x0ee6c56e, 0x581831fb,
                       0x5af9bf0b, 0x0c7f42be, 0x25af6a73, 0x64ada4dc};
    // Goes by position with the ids above: 0xafbd7d59 at index 1 has kind 0. The kinds are not
    // consecutive, 4 is not among them.
    const u32 kinds[] = {7, 0, 6, 1, 2, 5, 8, 3, 9};
    for (u32 i = 0; i < 9; ++i)
    {
        EXPECT_EQ(tNetActionRecord::fClassIds()[i], ids[i]) << i;
        EXPECT_NE(Ekr::Rtti::fFindNativeClass(ids[i], tNetActionRecord::fFamily()), nullptr) << i;
        const tNetActionRecordPtr record = tNetActionRecord::fCreate(ids[i]);
        ASSERT_TRUE(record) << i;
        EXPECT_EQ(record->fClassId(), ids[i]);
        EXPECT_EQ(record->fActionKind(), kinds[i]);
    }
    // Not the base, not another family's id, not garbage.
    EXPECT_EQ(Ekr::Rtti::fFindNativeClass(tNetActionRecord::cBaseClassId, tNetActionRecord::fFamily()), nullptr);
    EXPECT_FALSE(tNetActionRecord::fCreate(tNetActionRecord::cBaseClassId));
    EXPECT_FALSE(tNetActionRecord::fCreate(0x0237B67A)) << "a unit save state's id";
    EXPECT_FALSE(tNetActionRecord::fCreate(0x12345678));

    // Defaults.
    const tNetActionRecordPtr launch = tNetActionRecord::fCreate(0x772f3319);
    EXPECT_EQ(static_cast<tGeneratorLaunchAction&>(*launch).mGenerator.mX, -1);
    EXPECT_EQ(static_cast<tGeneratorLaunchAction&>(*launch).mGenerator.mZ, -1);
    const tNetActionRecordPtr launched = tNetActionRecord::fCreate(0xafbd7d59);
    EXPECT_EQ(static_cast<tWaveLaunchedAction&>(*launched).mListIndex, 0u);
    EXPECT_EQ(static_cast<tWaveLaunchedAction&>(*launched).mTotalIndex, 0u);
    const tNetActionRecordPtr target = tNetActionRecord::fCreate(0x64ada4dc);
    const Ekr::Math::tMat3f& transform = static_cast<tBarrageTargetAction&>(*target).mTransform;
    // Compares the bytes, so the default must be the identity exactly and not merely near it.
    EXPECT_EQ(std::memcmp(&transform, &Ekr::Math::tMat3f::cIdentity, sizeof transform), 0);

    // The query answers the class's id and the base's.
    tWaveSkippedAction skipped;
    // A record answers to two ids, its own and the base's; the id of its sibling class with the
    // same fields gets null.
    EXPECT_EQ(skipped.fQueryByClassId(0x0ee6c56e), &skipped);
    EXPECT_EQ(skipped.fQueryByClassId(0x93ff1b7d), &skipped);
    EXPECT_EQ(skipped.fQueryByClassId(0xafbd7d59), nullptr);

    // In place: null memory makes nothing; the load-in-place flag asks for nothing else.
    EXPECT_EQ(tNetActionRecord::fNewInPlace(0x772f3319, nullptr, 1), nullptr);
    // The buffer must have the class's size and alignment, which fNewInPlace does not check.
    alignas(tGeneratorLaunchAction) u8 memory[sizeof(tGeneratorLaunchAction)];
    tNetActionRecord* placed = tNetActionRecord::fNewInPlace(0x772f3319, memory, 1);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(static_cast<tGeneratorLaunchAction*>(placed)->mGenerator.mX, -1);
    EXPECT_EQ(placed->fObjectSize(), sizeof(tGeneratorLaunchAction));
    // The memory belongs to the array, so the record is ended by its destructor alone; a delete
    // would try to free the stack.
    placed->~tNetActionRecord();
    // The memory is good here, so the null comes from the base id.
    EXPECT_EQ(tNetActionRecord::fNewInPlace(0x93ff1b7d, memory), nullptr);
}

TEST(NetActionRecords, RecordsGoOverTheWireAndBack)
{
    // A default hero delivery is its flag byte; with the flag, twelve floats follow.
    tHeroDeliveryAction hero;
    Ekr::tBinaryStream plain;
    tArchiveWriter writer(plain);
    hero.fSerialize(writer);
    EXPECT_EQ(plain.fBuffer().fCount(), 1u);
    hero.mHasTransform = 1;
    // One element in the middle row differs from the default, so a transform that was not carried
    // over would show up below.
    hero.mTransform.mRow1.w = 7.5f;
    Ekr::tBinaryStream full;
    tArchiveWriter fullWriter(full);
    hero.fSerialize(fullWriter);
    EXPECT_EQ(full.fBuffer().fCount(), 1u + 12u * 4u);

    // Each through fWrite and fRead: the class id (4 bytes), then the fields.
    Ekr::tBinaryStream wire;
    tHeroDeliveryAction* copy = new tHeroDeliveryAction(hero);
    tNetActionRecordPtr kept(copy);
    tNetActionRecord::fWrite(wire, copy);
    // 49 bytes of fields are the flag byte and 12 floats of 4 bytes; with the class id that makes
    // 53.
    EXPECT_EQ(wire.fBuffer().fCount(), 4u + 49u);
    const tNetActionRecordPtr back = fReadBack(fBytes(wire));
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(static_cast<tHeroDeliveryAction&>(*back).mTransform.mRow1.w, 7.5f);

    tOffensiveWaveLaunchAction offensive;
    // The negative z shows that the sign survives the trip.
    offensive.mGenerator = {12, -30};
    offensive.mWaveName = Ekr::tStringPtr("TANKS_3");
    Ekr::tBinaryStream named;
    tNetActionRecord::fWrite(named, &offensive);
    const tNetActionRecordPtr read = fReadBack(fBytes(named));
    ASSERT_TRUE(read);
    const auto& launch = static_cast<tOffensiveWaveLaunchAction&>(*read);
    EXPECT_EQ(launch.mGenerator.mX, 12);
    EXPECT_EQ(launch.mGenerator.mZ, -30);
    EXPECT_EQ(launch.mWaveName, Ekr::tStringPtr("TANKS_3"));

    // No record: id 0, and the holder lets go of what it had.
    Ekr::tBinaryStream none;
    tNetActionRecord::fWrite(none, nullptr);
    EXPECT_EQ(none.fBuffer().fCount(), 4u);
    // The holder starts with a record, so finding it empty afterwards shows that fRead released it
    // on id 0.
    tNetActionRecordPtr holder = read;
    const std::vector<u8> noneBytes = fBytes(none);
    Ekr::tBinaryStream noneReader(noneBytes.data(), static_cast<u32>(noneBytes.size()));
    tNetActionRecord::fRead(noneReader, holder);
    EXPECT_FALSE(holder);
}

TEST(NetActionRecords, ForeignShortAndFuzzedStreamsMakeNothingWrong)
{
    // A foreign id, the base id, and every cut of a real record give no record.
    for (const u32 id : {0x93ff1b7du, 0x0237B67Au, 0xdeadbeefu})
    {
        // Eight zero bytes follow the id, so it is the id that is turned down and not a stream too
        // short to hold one.
        std::vector<u8> bytes(12, 0);
        std::memcpy(bytes.data(), &id, 4);
        EXPECT_FALSE(fReadBack(bytes)) << id;
    }
    tOffensiveWaveLaunchAction offensive;
    offensive.mWaveName = Ekr::tStringPtr("A_LONG_WAVE_NAME");
    Ekr::tBinaryStream wire;
    tNetActionRecord::fWrite(wire, &offensive);
    const std::vector<u8> whole = fBytes(wire);
    // The cuts run from 0 to one byte less than the whole. Below 4 bytes the class id itself is
    // incomplete; from 4 on the id is known and the fields run out.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
    {
        EXPECT_FALSE(fReadBack(std::vector<u8>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))))
            << cut;
    }
    // A name claiming four billion bytes allocates nothing and reads nothing.
    std::vector<u8> lying = whole;
    const u32 huge = 0xfffffff0u;
    // The name starts at byte 12, after 4 bytes of class id and the two 4-byte numbers of the
    // generator key.
    std::memcpy(lying.data() + 12, &huge, 4);
    EXPECT_FALSE(fReadBack(lying));

    // Random bytes after each real id, fixed seeds: whatever comes back is of a known class.
    for (u32 seed = 1; seed <= 3; ++seed)
    {
        Ekr::tRandom random(seed);
        for (u32 round = 0; round < 300; ++round)
        {
            // 300 rounds over nine ids try each id at least 33 times for every seed.
            const u32 id = tNetActionRecord::fClassIds()[round % 9];
            // The length is never below 4, so the id always fits; the rest may be too short or too
            // long for the class.
            std::vector<u8> bytes(4 + static_cast<std::size_t>(random.fInt(0, 64)));
            std::memcpy(bytes.data(), &id, 4);
            for (std::size_t i = 4; i < bytes.size(); ++i)
            {
                bytes[i] = static_cast<u8>(random.fInt(0, 255));
            }
            const tNetActionRecordPtr record = fReadBack(bytes);
            // No record is a fair result too, since random fields may run past the end.
            if (record)
            {
                EXPECT_EQ(record->fClassId(), id);
            }
        }
    }
}
} // namespace
} // namespace Gav
