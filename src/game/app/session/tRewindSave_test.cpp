#include "game/app/session/tRewindSave.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
// The bytes a record should encode to, built by hand.
class tBytes
{
public:
    tBytes& fByte(u8 v)
    {
        mBytes.push_back(v);
        return *this;
    }
    tBytes& fU32(u32 v)
    {
        for (u32 i = 0; i < 4; ++i)
        {
            mBytes.push_back(static_cast<u8>(v >> (8 * i)));
        }
        return *this;
    }
    tBytes& fF32(f32 v)
    {
        u32 bits;
        std::memcpy(&bits, &v, 4);
        return fU32(bits);
    }
    tBytes& fText(const std::string& text)
    {
        fU32(static_cast<u32>(text.size()));
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        return *this;
    }
    tBytes& fZeros(u32 words)
    {
        for (u32 i = 0; i < words; ++i)
        {
            fU32(0);
        }
        return *this;
    }
    std::vector<u8> mBytes;
};

// The level state of a default record: game mode 2, the table numbers at their start values,
// every path and text empty, ten tickets per difficulty.
void fDefaultLevel(tBytes& b)
{
    b.fByte(2).fByte(0);
    b.fU32(~0u).fU32(0).fU32(~0u).fU32(0).fU32(~0u).fU32(~0u).fU32(~0u).fU32(1);
    b.fZeros(4 + 1 + 4); // paths, description, paths
    b.fZeros(1 + 1);     // display name, audio id
    b.fZeros(3);         // DLC, reserved, direct start
    b.fZeros(1);         // rank description
    b.fZeros(4);         // rank thresholds
    for (u32 i = 0; i < 5; ++i)
    {
        b.fU32(10);
    }
    b.fZeros(5);     // money per difficulty
    b.fZeros(1);     // rank description again
    b.fZeros(5 + 5); // rewards
    b.fZeros(1 + 3 + 1);
    b.fZeros(2); // level value and float
    b.fZeros(2); // object lists
}

std::vector<u8> fWritten(const tRewindSaveData& data)
{
    tBinaryStream stream;
    EXPECT_TRUE(fWriteRewindSave(stream, data));
    return {stream.fBuffer().fBegin(), stream.fBuffer().fBegin() + stream.fBuffer().fCount()};
}

bool fRead(const std::vector<u8>& bytes, tRewindSave& save)
{
    tBinaryStream stream(bytes.data(), static_cast<u32>(bytes.size()));
    fReadRewindSave(stream, save);
    return !stream.fFailed();
}

// A level object with one word of its own.
class tTestObject : public tRewindObject
{
public:
    static constexpr Rtti::tClassId cId = 0x12345678;
    Rtti::tClassId fClassId() const noexcept override { return cId; }
    void fSerialize(tBinaryStream& stream) override
    {
        if (stream.fIsReading())
        {
            stream.fRead(&mValue, 4);
        }
        else
        {
            stream.fWrite(&mValue, 4);
        }
    }
    u32 mValue = 0;
};

tRewindObject* fMakeTestObject()
{
    return new tTestObject;
}

tRewindSaveData fFullRecord()
{
    tRewindSaveData data;
    data.mWaveIndex = 3;
    for (u32 i = 0; i < 3; ++i)
    {
        tRewindPlayerState& p = *data.mPlayers.fPushBack(tRewindPlayerState());
        p.mMoney = 100 + i;
        p.mTickets = 7;
        p.mView[0] = {1.0f, 2.0f, 3.0f};
        p.mTimeSaved = 1.5f;
        p.mStats["Kills"] = 4.0f;
        p.mFloatCountPairs.fPushBack({0.25f, 2});
        p.mCountFloatPairs.fPushBack({3, 0.5f});
        p.mCounts.fPushBack(9);
        p.mBarrageValue = 1;
    }
    tRewindLevelState& l = data.mLevel;
    l.mGameMode.mState = tGameMode::cStateNormal;
    l.mGameMode.mFlags = tGameMode::cCoOp;
    l.mMapType = 5;
    l.mMapPath = tFilePathPtr("levels/dev/dev.ekrb");
    l.mRankDesc = tStringPtr("Rank");
    l.mMapDisplayName.fSetCString("Dev");
    l.mRankThresholds[2] = 0.75f;
    l.mLastRewards[4] = 42;
    l.mTags.fPushBack(tStringPtr("night"));
    l.mTime = 60.0f;
    l.mLevelValue = 8;
    l.mObjectsA.fPushBack(tRefCounterPtr<tRewindObject>());
    tTestObject* object = new tTestObject;
    object->mValue = 77;
    object->mFlag = 1;
    l.mObjectsB.fPushBack(tRefCounterPtr<tRewindObject>(object));
    tRewindWaveListState& w = *data.mWaveListsA.fPushBack(tRewindWaveListState());
    w.mName = tStringPtr("Main");
    w.mTotalWaveIndex = 2;
    w.mUIWaveListId = 6;
    w.mActive = 1;
    w.mTag = tStringPtr("north");
    return data;
}

struct tRegisterTestObject
{
    tRegisterTestObject() { tRewindObject::fRegisterClass(tTestObject::cId, &fMakeTestObject); }
    ~tRegisterTestObject() { tRewindObject::fRegisterClass(tTestObject::cId, nullptr); }
};
} // namespace

TEST(RewindSave, EmptyRecordEncodesToItsHeaderVersionAndDefaults)
{
    tBytes expected;
    expected.fByte(9).fByte(0).fU32(5).fU32(0).fU32(0);
    fDefaultLevel(expected);
    expected.fU32(0).fU32(0);
    EXPECT_EQ(fWritten(tRewindSaveData()), expected.mBytes);
}

TEST(RewindSave, FullRecordBytesAndRoundTrip)
{
    tRegisterTestObject registered;
    const tRewindSaveData data = fFullRecord();
    const std::vector<u8> bytes = fWritten(data);

    // The first player, by hand: the statistics come before the three lists.
    tBytes player;
    player.fU32(100).fU32(7);
    player.fF32(1).fF32(2).fF32(3).fF32(0).fF32(0).fF32(1).fF32(0).fF32(1).fF32(0);
    player.fF32(1.5f).fU32(1).fText("Kills").fF32(4.0f);
    player.fU32(1).fF32(0.25f).fU32(2).fU32(1).fU32(3).fF32(0.5f).fU32(1).fU32(9).fU32(1);
    ASSERT_GT(bytes.size(), 14 + player.mBytes.size());
    EXPECT_EQ(
        std::vector<u8>(bytes.begin() + 14, bytes.begin() + 14 + static_cast<long>(player.mBytes.size())),
        player.mBytes);
    // The tail: the null object, the test object with its flag and word, the wave lists.
    tBytes tail;
    tail.fU32(1).fU32(0).fU32(1).fU32(tTestObject::cId).fByte(1).fU32(77);
    tail.fU32(1).fText("Main").fU32(2).fU32(1).fText("north").fU32(0).fU32(0);
    ASSERT_GT(bytes.size(), tail.mBytes.size());
    EXPECT_EQ(std::vector<u8>(bytes.end() - static_cast<long>(tail.mBytes.size()), bytes.end()), tail.mBytes);
    // "RankDesc" is there twice.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Rank"), text.rfind("Rank"));

    tRewindSave save;
    save.mData.mLevel.mCountry = tStringPtr("stale");
    ASSERT_TRUE(fRead(bytes, save));
    const tRewindSaveData& read = save.mData;
    EXPECT_EQ(read.mWaveIndex, 3);
    ASSERT_EQ(read.mPlayers.fCount(), 3u);
    const tRewindPlayerState& p = read.mPlayers[2];
    EXPECT_EQ(p.mMoney, 102u);
    EXPECT_EQ(p.mView[0].y, 2.0f);
    EXPECT_EQ(p.mView[2].y, 1.0f);
    EXPECT_EQ(p.mStats.at("Kills"), 4.0f);
    EXPECT_EQ(p.mFloatCountPairs[0].mCount, 2u);
    EXPECT_EQ(p.mCountFloatPairs[0].mValue, 0.5f);
    EXPECT_EQ(p.mCounts[0], 9u);
    EXPECT_EQ(p.mBarrageValue, 1);
    const tRewindLevelState& l = read.mLevel;
    EXPECT_EQ(l.mGameMode.mFlags, tGameMode::cCoOp);
    EXPECT_EQ(l.mMapType, 5);
    EXPECT_EQ(std::string(l.mMapPath.fView()), std::string(data.mLevel.mMapPath.fView()));
    EXPECT_EQ(std::string(l.mRankDesc.fView()), "Rank");
    EXPECT_EQ(l.mMapDisplayName.fToCString(), "Dev");
    EXPECT_EQ(l.mRankThresholds[2], 0.75f);
    EXPECT_EQ(l.mLastRewards[4], 42);
    ASSERT_EQ(l.mTags.fCount(), 1u);
    EXPECT_EQ(std::string(l.mTags[0].fView()), "night");
    EXPECT_EQ(l.mTime, 60.0f);
    EXPECT_EQ(l.mLevelValue, 8u);
    ASSERT_EQ(l.mObjectsA.fCount(), 1u);
    EXPECT_FALSE(l.mObjectsA[0]);
    ASSERT_EQ(l.mObjectsB.fCount(), 1u);
    ASSERT_TRUE(l.mObjectsB[0]);
    EXPECT_EQ(l.mObjectsB[0]->mFlag, 1);
    EXPECT_EQ(static_cast<tTestObject*>(l.mObjectsB[0].fGetRawPtr())->mValue, 77u);
    ASSERT_EQ(read.mWaveListsA.fCount(), 1u);
    EXPECT_EQ(std::string(read.mWaveListsA[0].mTag.fView()), "north");
    EXPECT_EQ(read.mWaveListsA[0].mUIWaveListId, -1) << "not stored";
    // Members the file does not hold are read as they were (a new record: defaults).
    tRewindSave fresh;
    ASSERT_TRUE(fRead(bytes, fresh));
    EXPECT_TRUE(fresh.mData.mLevel.mCountry.fEmpty());
    EXPECT_EQ(fresh.mData.mLevel.mSkipBriefing, 0u);
}

TEST(RewindSave, HostileStreamsFailWithoutReadingPastOrMakingObjects)
{
    tRegisterTestObject registered;
    const std::vector<u8> bytes = fWritten(fFullRecord());

    // Cut inside the third player: two whole players, the third with its money only.
    const u32 playerBytes = 4 + 4 + 36 + 4 + (4 + 4 + 5 + 4) + (4 + 8) + (4 + 8) + (4 + 4) + 4;
    const std::vector<u8> cut(bytes.begin(), bytes.begin() + 14 + 2 * playerBytes + 4);
    tRewindSave partial;
    EXPECT_FALSE(fRead(cut, partial));
    ASSERT_EQ(partial.mData.mPlayers.fCount(), 3u);
    EXPECT_EQ(partial.mData.mPlayers[1].mCounts[0], 9u);
    EXPECT_EQ(partial.mData.mPlayers[2].mMoney, 102u);
    EXPECT_EQ(partial.mData.mPlayers[2].mTickets, 0u);
    EXPECT_EQ(partial.mData.mPlayers[2].mBarrageValue, -1);

    // A player count that the bytes left cannot hold fails before the array grows: a huge one,
    // and one below the byte count that still cannot fit 68 bytes a player.
    ASSERT_GT(bytes.size(), 14u + 100u);
    for (const u32 count : {0xFFFF0003u, 100u})
    {
        std::vector<u8> lying = bytes;
        std::memcpy(&lying[10], &count, 4);
        tRewindSave huge;
        huge.mData.mPlayers.fSetCount(2);
        EXPECT_FALSE(fRead(lying, huge)) << count;
        EXPECT_EQ(huge.mData.mPlayers.fCount(), 2u) << count;
    }

    // Version 4: the version alone, no failure, defaults elsewhere.
    std::vector<u8> old = bytes;
    old[2] = 4;
    tRewindSave older;
    EXPECT_TRUE(fRead(old, older));
    EXPECT_EQ(older.mData.mVersion, 4u);
    EXPECT_EQ(older.mData.mWaveIndex, 0);
    EXPECT_EQ(older.mData.mPlayers.fCount(), 0u);

    // A platform byte of 14 fails at once.
    std::vector<u8> platform = bytes;
    platform[0] = 14;
    tRewindSave none;
    EXPECT_FALSE(fRead(platform, none));
    EXPECT_EQ(none.mData.mVersion, 5u);

    // A class nobody registered fails the stream and makes nothing.
    tRewindObject::fRegisterClass(tTestObject::cId, nullptr);
    tRewindSave unknown;
    EXPECT_FALSE(fRead(bytes, unknown));
    ASSERT_EQ(unknown.mData.mLevel.mObjectsB.fCount(), 1u);
    EXPECT_FALSE(unknown.mData.mLevel.mObjectsB[0]);
    EXPECT_EQ(unknown.mData.mWaveListsA.fCount(), 0u);
}

TEST(RewindSave, FuzzedStreamsReadCleanly)
{
    tRegisterTestObject registered;
    const std::vector<u8> bytes = fWritten(fFullRecord());
    std::mt19937 random(62);
    for (u32 round = 0; round < 3000; ++round)
    {
        std::vector<u8> mutated = bytes;
        const u32 flips = 1 + random() % 6;
        for (u32 i = 0; i < flips; ++i)
        {
            mutated[random() % mutated.size()] = static_cast<u8>(random());
        }
        if (round % 3 == 0)
        {
            mutated.resize(random() % mutated.size());
        }
        tRewindSave save;
        fRead(mutated, save);
        EXPECT_LE(save.mData.mPlayers.fCount(), mutated.size());
    }
}
} // namespace Gav
