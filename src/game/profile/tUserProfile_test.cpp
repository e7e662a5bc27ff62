#include "game/profile/tUserProfile.hpp"

#include "engine/base/files/tPlatformInfo.hpp"
#include "game/profile/ProfileStorage.hpp"
#include "game/profile/UserProfileScript.hpp"
#include "game/profile/tProfileServices.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::u32;
using Ekr::u8;

Ekr::tStringPtr fKey(const char* text)
{
    return Ekr::tStringPtr(text);
}

// Hand-built archives, little-endian as this program writes them.
class tBytes
{
public:
    tBytes& fU8(u8 value)
    {
        mBytes.push_back(value);
        return *this;
    }
    tBytes& fU32(u32 value)
    {
        for (u32 shift = 0; shift < 32; shift += 8)
        {
            mBytes.push_back(static_cast<u8>(value >> shift));
        }
        return *this;
    }
    tBytes& fText(const std::string& text)
    {
        fU32(static_cast<u32>(text.size()));
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        return *this;
    }
    std::vector<u8> mBytes;
};

std::vector<u8> fWritten(tUserProfile& profile, u8 version = cProfileArchiveVersion)
{
    Ekr::tBinaryStream stream;
    EXPECT_TRUE(fWriteProfileArchive(stream, profile, version));
    return std::vector<u8>(stream.fBuffer().fBegin(), stream.fBuffer().fBegin() + stream.fBuffer().fCount());
}

// Reads into `profile`; whether the stream stayed sound.
bool fRead(const std::vector<u8>& bytes, tUserProfile& profile)
{
    Ekr::tBinaryStream stream(bytes.data(), static_cast<u32>(bytes.size()));
    fReadProfileArchive(stream, profile);
    return !stream.fFailed();
}

// A profile with something in every field.
tUserProfilePtr fFilledProfile()
{
    tUserProfilePtr profile(new tUserProfile({fKey("mission_a")}));
    profile->fSettings() = {0x1005, 40, 50, 60, 70, 2};
    profile->fCommitSettings();
    profile->mBackendServer = fKey("backend.example");
    profile->mLastPlayedRewindLevel = 3;
    profile->mLastPlayedRewindWave = 7;
    profile->mStorageDeviceId = 2;
    profile->mOriginalSilverTokens = 120;
    profile->mSilverTokens = 95;
    profile->mReserved = {0xDEADBEEF, 17};
    profile->mPendingLevelUpRewards = 2;
    profile->fSetSelectedHeroKey(fKey("hero_b"));
    tHeroRecord& hero = profile->fAddHeroRecord(fKey("hero_b"));
    hero.fConfig().fSetPerk(1, 4);
    hero.fConfig().fEquip(2, 9);
    hero.fConfig().fAddXP(1234);
    hero.fAddStat(fKey("kills"), 5.0f);
    hero.fAddStat(fKey("kills"), 7.0f);
    hero.fUnlockItem(fKey("e0"), fKey("helmet"));
    hero.fUnlocks()[fKey("e0")].mName = fKey("Equipment");
    hero.fUnlocks()[fKey("e0")].mItems[fKey("boots")].mFlags = tUnlockedItem::cLocked;
    tLevelScores& reward = hero.fLevelProgress().fTables()[fKey("rewards")][fKey("row1")];
    reward.mStateA = 1;
    reward.mStateB = 2;
    reward.mValues[fKey("v")] = {77, {1, 2, 3, 4}};
    reward.mCount = 300;
    hero.mFlags = tHeroRecord::cHeroUnlocked;
    profile->mWeeklyWarProgress[fKey("mission_a")]->fTables()[fKey("war")][fKey("m1")].mCount = 5;
    profile->mStoreTransactions = {0x0102030405060708ull, 42};
    profile->mContentManifest.mVersion = tVersionText::fParse("1.2.3");
    profile->mContentManifest.mFiles.push_back({Ekr::tFilePathPtr("content\\pack.pkg"), {9, 8, 7}});
    profile->mContentManifest.mManifestVersion = tVersionText::fParse("4.0");
    profile->mPlatformRewards.mCompletedActions = {fKey("5")};
    profile->mPlatformRewards.mRewards = {{2, fKey("reward_x")}};
    profile->mPlatformRewards.mAccountId = fKey("acct");
    profile->mSeenOffers = {fKey("offer_1"), fKey("offer_2")};
    profile->fSetGameVar(fKey("Tutorial"), -3);
    return profile;
}
} // namespace

TEST(UserProfileArchive, ANewProfileRoundTrips)
{
    tUserProfile fresh;
    const std::vector<u8> bytes = fWritten(fresh);
    // Header, flags 0, volumes 100/100/100, brightness 30, listening mode 1, an empty backend
    // host, rewind level and wave, device, tokens, reserved words, pending rewards, an empty
    // hero key and empty collections.
    tBytes expected;
    expected.fU8(9).fU8(24).fU32(0).fU8(100).fU8(100).fU8(100).fU8(30).fU8(1).fText("");
    expected.fU8(0).fU8(0).fU8(0).fU32(0).fU32(0).fU32(0).fU32(0).fU32(0).fText("");
    expected.fU32(0).fU32(0).fU32(0);     // heroes, weekly war, transactions
    expected.fText("").fU32(0).fText(""); // content manifest
    expected.fU32(0).fU32(0).fText("");   // platform rewards
    expected.fU32(0).fU32(0);             // offers, game variables
    EXPECT_EQ(bytes, expected.mBytes);

    tUserProfile read;
    read.fSettings().mFlags = 77;
    EXPECT_TRUE(fRead(bytes, read));
    EXPECT_EQ(read.fCommittedSettings(), tProfileSettings{});
    EXPECT_EQ(read.fSettings(), tProfileSettings{});
    EXPECT_EQ(read.mBackendServer.fView(), "");
}

TEST(UserProfileArchive, EveryFieldRoundTrips)
{
    tUserProfilePtr profile = fFilledProfile();
    const std::vector<u8> bytes = fWritten(*profile);
    tUserProfile read({fKey("mission_a")});
    ASSERT_TRUE(fRead(bytes, read));
    // Written again, the profile read gives the same bytes: nothing was lost on the way.
    EXPECT_EQ(fWritten(read), bytes);

    EXPECT_EQ(read.fCommittedSettings(), (tProfileSettings{0x1005, 40, 50, 60, 70, 2}));
    EXPECT_EQ(read.fSettings(), read.fCommittedSettings());
    EXPECT_TRUE(read.fGetSetting(tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE));
    EXPECT_EQ(read.mBackendServer.fView(), "backend.example");
    EXPECT_EQ(read.fTokens(), 95u);
    EXPECT_EQ(read.mReserved[0], 0xDEADBEEFu);
    EXPECT_EQ(read.fSelectedHeroKey().fView(), "hero_b");
    tHeroRecord* const hero = read.fSelectedHeroRecord();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->fConfig().fXP(), 1234u);
    EXPECT_EQ(hero->fConfig().fPerk(1), 4);
    EXPECT_EQ(hero->fConfig().fEquipment(2), 9);
    EXPECT_EQ(hero->fStatTotal(fKey("kills")), 12.0f);
    EXPECT_EQ(hero->fStat(fKey("kills"))->mBest, 7.0f);
    EXPECT_EQ(hero->fStat(fKey("kills"))->mPreviousMark.fSeconds(), 0);
    EXPECT_TRUE(hero->fIsItemUnlocked(fKey("e0"), fKey("helmet")));
    EXPECT_FALSE(hero->fIsItemUnlocked(fKey("e0"), fKey("boots")));
    EXPECT_EQ(hero->fLevelProgress().fTables()[fKey("rewards")][fKey("row1")].mValues[fKey("v")].mBytes[3],
              4);
    EXPECT_EQ(read.mWeeklyWarProgress[fKey("mission_a")]->fTables()[fKey("war")][fKey("m1")].mCount, 5);
    EXPECT_EQ(read.mStoreTransactions, (std::vector<Ekr::u64>{0x0102030405060708ull, 42}));
    EXPECT_EQ(read.mContentManifest.mFiles.at(0).mPath.fView(), "content\\pack.pkg");
    EXPECT_EQ(read.mPlatformRewards.mRewards.at(0).mRedeemed, 2u);
    EXPECT_EQ(read.fGameVar(fKey("Tutorial")), -3);
    EXPECT_EQ(read.fGameVar(fKey("Unset")), 0);
}

// Older layouts: version 9 has no hud volume; version 8 neither that nor the listening mode,
// and carries a byte after the rewind wave that is read and dropped.
TEST(UserProfileArchive, OlderVersionsReadTheirOwnLayout)
{
    struct tCase
    {
        u8 version;
        std::vector<u8> settings;
        tProfileSettings expected;
    };
    const std::vector<tCase> cases = {
        {9, {20, 21, 22, 2}, {0, 20, 21, 100, 22, 2}},
        {8, {20, 21, 22}, {0, 20, 21, 100, 22, 1}},
    };
    for (const tCase& c : cases)
    {
        tBytes bytes;
        bytes.fU8(9).fU8(c.version).fU32(0);
        for (const u8 byte : c.settings)
        {
            bytes.fU8(byte);
        }
        bytes.fU8(4).fU8(6); // rewind level and wave
        if (c.version == 8)
        {
            bytes.fU8(0); // dropped; written again as 0
        }
        bytes.fU8(3).fU32(10).fU32(11).fU32(0).fU32(0); // device, tokens, reserved
        bytes.fU32(0).fU32(0);                          // heroes, transactions
        bytes.fText("").fU32(0);                        // content manifest
        bytes.fU32(0).fU32(0);                          // platform rewards
        tUserProfile read;
        ASSERT_TRUE(fRead(bytes.mBytes, read)) << int(c.version);
        EXPECT_EQ(read.fCommittedSettings(), c.expected) << int(c.version);
        EXPECT_EQ(read.mLastPlayedRewindWave, 6);
        EXPECT_EQ(read.mStorageDeviceId, 3) << int(c.version);
        EXPECT_EQ(read.fTokens(), 11u) << int(c.version);
        // Written again at that version, it gives the same bytes: each was read as its field.
        EXPECT_EQ(fWritten(read, c.version), bytes.mBytes) << int(c.version);
    }
}

TEST(UserProfileArchive, TheReaderRefusesLyingHeadersAndCounts)
{
    // A platform byte of 14 fails at the header.
    tUserProfile profile;
    EXPECT_FALSE(fRead({14, 24, 0, 0, 0, 0}, profile));

    // A hero map whose count is above the bytes left fails before any pair is read: the
    // profile's hero records stay as they were.
    tUserProfilePtr filled = fFilledProfile();
    std::vector<u8> bytes = fWritten(*filled);
    // The hero count sits where the new profile's does: after the fields before it.
    const size_t heroCount = 2 + 4 + 5 + (4 + 15) + 3 + 16 + 4 + (4 + 6);
    ASSERT_EQ(bytes[heroCount], 1);
    bytes[heroCount] = 0xFF;
    bytes[heroCount + 1] = 0xFF;
    tUserProfile read;
    read.fAddHeroRecord(fKey("kept"));
    EXPECT_FALSE(fRead(bytes, read));
    ASSERT_EQ(read.fHeroRecords().size(), 1u);
    EXPECT_NE(read.fHeroRecord(fKey("kept")), nullptr);
}

TEST(UserProfileArchive, HeroRecordsAndWeeklyWarEntries)
{
    tUserProfilePtr filled = fFilledProfile();
    filled->fHeroRecords()[fKey("hero_gone")] = tHeroRecordPtr();
    std::vector<u8> bytes = fWritten(*filled);

    tUserProfile read({fKey("mission_a")});
    // A record the archive stores as absent removes the one the profile had.
    read.fAddHeroRecord(fKey("hero_gone")).fConfig().fAddXP(5);
    ASSERT_TRUE(fRead(bytes, read));
    EXPECT_EQ(read.fHeroRecord(fKey("hero_gone")), nullptr);
    EXPECT_EQ(read.fHeroRecords().count(fKey("hero_gone")), 0u);

    // Level 0 reads back as 1.
    tHeroConfigInfo config;
    tBytes stored;
    stored.fU32(1).fU32(2).fU32(3).fU32(4).fU32(5).fU32(6).fU32(7).fU32(8).fU32(0).fText("");
    {
        Ekr::tBinaryStream stream(stored.mBytes.data(), static_cast<u32>(stored.mBytes.size()));
        stream.mVersion = 24;
        tArchiveReader reader(stream);
        config.fArchive(reader);
        ASSERT_FALSE(stream.fFailed());
    }
    EXPECT_EQ(config.fStartLevel(), 1u);
    EXPECT_EQ(config.fXP(), 7u);

    // A weekly war mission the profile does not follow is read and dropped; the fields after
    // it are still read.
    tUserProfile other({fKey("mission_b")});
    ASSERT_TRUE(fRead(bytes, other));
    EXPECT_EQ(other.mWeeklyWarProgress.size(), 1u);
    EXPECT_TRUE(other.mWeeklyWarProgress[fKey("mission_b")]->fTables().empty());
    EXPECT_EQ(other.fGameVar(fKey("Tutorial")), -3);
}

// Statistics dates are stored as 64-bit seconds since 1970 and broken down as UTC when read;
// the date of a statistic never recorded is the last second of 2999.
TEST(UserProfileArchive, StatisticDatesRoundTripAsUtc)
{
    tStatRecord never;
    never.mPreviousMark = Ekr::Time::tDateTime::fFromSeconds(86400 * 365 + 3661, true); // 1971-01-01 01:01:01
    Ekr::tBinaryStream out;
    out.mVersion = 24;
    tArchiveWriter writer(out);
    never.fArchive(writer);
    ASSERT_EQ(out.fBuffer().fCount(), 24u);
    Ekr::s64 stored = 0;
    std::memcpy(&stored, out.fBuffer().fBegin(), 8);
    EXPECT_EQ(stored, 32503679999); // independently: calendar.timegm((2999, 12, 31, 23, 59, 59))

    tStatRecord read;
    read.mLastUpdate = Ekr::Time::tDateTime::fFromSeconds(5, true);
    Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
    in.mVersion = 24;
    tArchiveReader reader(in);
    read.fArchive(reader);
    ASSERT_FALSE(in.fFailed());
    const Ekr::Time::tDateTime& last = read.mLastUpdate;
    EXPECT_EQ(last.fSeconds(), 32503679999);
    const std::array<s32, 6> fields = {last.fYear() + 1900, last.fMonth() + 1, last.fDay(),
                                       last.fHour(),        last.fMinute(),    last.fSecond()};
    EXPECT_EQ(fields, (std::array<s32, 6>{2999, 12, 31, 23, 59, 59}));
    EXPECT_EQ(read.mPreviousMark.fYear() + 1900, 1971);
    EXPECT_EQ(read.mPreviousMark.fHour(), 1);
}

// An archive written on a platform of the other byte order has its values swapped on reading;
// bytes are never swapped.
TEST(UserProfileArchive, ValuesOfTheOtherByteOrderAreSwapped)
{
    ASSERT_TRUE(Ekr::fPlatformByteOrdersDiffer(Ekr::cPlatformXbox360, Ekr::cCurrentPlatform));
    const std::vector<u8> bytes = {0, 0, 0, 5, 0x12, 0x34, 1, 2, 3, 4};
    Ekr::tBinaryStream in(bytes.data(), static_cast<u32>(bytes.size()));
    in.mPlatform = Ekr::cPlatformXbox360;
    tArchiveReader reader(in);
    u32 word = 0;
    Ekr::u16 half = 0;
    std::array<u8, 4> raw{};
    reader.fU32(word);
    reader.fU16(half);
    reader.fBytes(raw.data(), 4);
    EXPECT_FALSE(in.fFailed());
    EXPECT_EQ(word, 5u);
    EXPECT_EQ(half, 0x1234);
    EXPECT_EQ(raw, (std::array<u8, 4>{1, 2, 3, 4}));
}

TEST(UserProfile, TokensGameVariablesAndLongTermStatistics)
{
    tUserProfile profile;
    profile.fAddTokens(10);
    EXPECT_FALSE(profile.fSpendTokens(11));
    EXPECT_EQ(profile.fTokens(), 10u);
    EXPECT_TRUE(profile.fSpendTokens(10));
    profile.fAddTokens(-5);
    EXPECT_EQ(profile.fTokens(), 0u) << "never below 0";

    profile.fSetSetting(tUserProfile::SETTINGS_TURRETSSOUTHPAW, true);
    EXPECT_EQ(profile.fSettings().mFlags, 1u << 3) << "a setter changes the working block";
    EXPECT_EQ(profile.fCommittedSettings().mFlags, 0u);
    profile.fSettings().mMusicVolume = 5;
    profile.fCancelSettings();
    EXPECT_EQ(profile.fSettings().mMusicVolume, 100);
    EXPECT_EQ(profile.fSettings().mFlags, 0u);

    profile.fAddHeroRecord(fKey("a")).fAddStat(fKey("kills"), 3.0f);
    profile.fAddHeroRecord(fKey("b")).fAddStat(fKey("kills"), 4.5f);
    profile.fSetSelectedHeroKey(fKey("b"));
    EXPECT_EQ(profile.fStatSum(fKey("kills")), 7.5f);
    EXPECT_EQ(profile.fHeroStat(fKey("kills")), 4.5f);
    EXPECT_TRUE(profile.fHeroHasStat(fKey("kills")));
    EXPECT_FALSE(profile.fHeroHasStat(fKey("deaths")));
}

// The platform record keeps each key once, in the order given, and counts per key.
TEST(UserProfile, ThePlatformRecordKeepsKeysOnceAndCountsPerKey)
{
    tPlatformRewardRecord record;
    const Ekr::tStringPtr a("a");
    const Ekr::tStringPtr b("b");
    const Ekr::tStringPtr run[] = {b, a, Ekr::tStringPtr(), b};
    EXPECT_FALSE(record.fHasReward(a));
    record.fAddReward(a);
    record.fAddReward(run, 4);
    EXPECT_EQ(record.fRewardKeys(), (std::vector<Ekr::tStringPtr>{a, b})) << "no empty key, none twice";
    EXPECT_TRUE(record.fHasReward(b));

    EXPECT_EQ(record.fActionCount(a), 0u);
    record.fIncrementActionCount(b);
    record.fIncrementActionCount(a);
    record.fIncrementActionCount(b);
    EXPECT_EQ(record.fActionCount(a), 1u);
    EXPECT_EQ(record.fActionCount(b), 2u);
    ASSERT_EQ(record.mRewards.size(), 2u);
    EXPECT_EQ(record.mRewards[0].mId, b) << "in the order first counted";
    record.mRewards[0].mRedeemed = 0xFFFFFFFFu;
    record.fIncrementActionCount(b);
    EXPECT_EQ(record.fActionCount(b), 0xFFFFFFFFu) << "the count does not wrap";

    EXPECT_TRUE(record.fPlatformAccountId().fEmpty());
    record.fSetPlatformAccountId("76561197960287930");
    EXPECT_EQ(record.fPlatformAccountId().fView(), "76561197960287930");
}

TEST(UserProfileArchive, VersionTexts)
{
    struct tCase
    {
        const char* text;
        std::array<s32, 4> parts;
        const char* written;
    };
    const std::vector<tCase> cases = {
        {"3.1", {3, 1, -1, -1}, "3.1"}, {"1.2.0.7", {1, 2, 0, 7}, "1.2.0.7"}, {"beta", {-1, -1, -1, -1}, ""},
        {"5", {-1, -1, -1, -1}, ""},    {"-1.4", {-1, -1, -1, -1}, ""},       {"", {-1, -1, -1, -1}, ""},
    };
    for (const tCase& c : cases)
    {
        const tVersionText version = tVersionText::fParse(c.text);
        EXPECT_EQ(version.mParts, c.parts) << c.text;
        EXPECT_EQ(version.fText(), c.written) << c.text;
    }
}

// Every truncation of a sound archive, and random damage to it, fails cleanly or reads: never
// a read past the bytes, never an allocation from a count the bytes cannot hold.
TEST(UserProfileArchive, TruncatedAndDamagedArchivesFailCleanly)
{
    tUserProfilePtr filled = fFilledProfile();
    const std::vector<u8> bytes = fWritten(*filled);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        tUserProfile read({fKey("mission_a")});
        const std::vector<u8> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(fRead(cut, read)) << "length " << length;
    }

    std::mt19937 random(1066u);
    for (u32 round = 0; round < 2000; ++round)
    {
        std::vector<u8> damaged = bytes;
        const u32 changes = 1 + random() % 4;
        for (u32 i = 0; i < changes; ++i)
        {
            damaged[random() % damaged.size()] = static_cast<u8>(random());
        }
        damaged[0] = 9;
        tUserProfile read({fKey("mission_a")});
        fRead(damaged, read);
    }
}
} // namespace Gav

namespace Gav
{
namespace
{
// The first row of the table that carries the DLC number opens it; a later row with the same
// number does not, nor does anything without a source or without such a row.
TEST(UserProfileScript, TheFirstLevelOfADlcIsTheFirstRowCarryingIt)
{
    EXPECT_FALSE(UserProfileScript::fIsFirstLevelInDlc(3, 0, 0)) << "no source";
    // Table 3 has seven rows with these DLC numbers; every other table is empty.
    class tLevels : public tProfileServices
    {
    public:
        Ekr::u32 fLevelRowCount(Ekr::s32 table) const override { return table == 3 ? 7u : 0u; }
        Ekr::s32 fLevelDlcNumber(Ekr::s32, Ekr::s32 row) const override
        {
            static constexpr Ekr::s32 cDlcs[] = {0, 1, 0, 3, 1, 2, 2};
            return cDlcs[row];
        }
    } levels;
    tProfileServices::tScoped scope(levels);
    EXPECT_TRUE(UserProfileScript::fIsFirstLevelInDlc(3, 5, 2));
    EXPECT_FALSE(UserProfileScript::fIsFirstLevelInDlc(3, 6, 2));
    EXPECT_TRUE(UserProfileScript::fIsFirstLevelInDlc(3, 1, 1));
    EXPECT_FALSE(UserProfileScript::fIsFirstLevelInDlc(3, 4, 1));
    EXPECT_FALSE(UserProfileScript::fIsFirstLevelInDlc(3, 0, 9)) << "no row carries it";
    EXPECT_FALSE(UserProfileScript::fIsFirstLevelInDlc(4, 0, 0)) << "an empty table";
}
} // namespace
} // namespace Gav
