#include "game/multiplayer/tGameMessages.hpp"

#include "game/level/net/tNetSyncEntry.hpp"

#include <gtest/gtest.h>

#include <random>

namespace Gav
{
namespace
{
using tBytes = std::vector<Ekr::u8>;

// Expected blocks written out by hand from the message table: little-endian, no padding.
TEST(tGameMessages, WriteTheirFieldsByteExactly)
{
    tCountdownMessage countdown;
    countdown.mPhase = 1;
    countdown.mLength = 85;
    countdown.mElapsed = 3;
    EXPECT_EQ(fWriteMessage(countdown), (tBytes{0x1D, 0, 0, 0, 0x01, 0x55, 0, 0, 0, 0x03, 0, 0, 0}));

    tTeamChangeMessage team;
    team.mTeam = 1;
    team.mLocalIndex = 2;
    EXPECT_EQ(fWriteMessage(team), (tBytes{0x22, 0, 0, 0, 0x01, 0x02, 0, 0, 0}));

    tMatchSetUpMessage setUp;
    EXPECT_EQ(fWriteMessage(setUp), (tBytes{0x0E, 0, 0, 0, 0x03}));

    tHeroConfigMessage hero;
    EXPECT_EQ(fWriteMessage(hero), (tBytes{0x16, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));

    tBackToPartyMessage back;
    EXPECT_EQ(fWriteMessage(back), (tBytes{0x18, 0, 0, 0}));

    tPlayerNameMessage name;
    name.mOwnerMachineId = 7;
    name.mName = u"Ab";
    EXPECT_EQ(fWriteMessage(name),
              (tBytes{0x1F, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'A', 0, 'b', 0}));

    tFollowIntoGameLobbyMessage follow;
    follow.mSessionName = Ekr::tStringPtr("ozm");
    follow.mSessionAddress = 0x0102030405060708ull;
    EXPECT_EQ(fWriteMessage(follow),
              (tBytes{0x19, 0, 0, 0, 3, 0, 0, 0, 'o', 'z', 'm', 8, 7, 6, 5, 4, 3, 2, 1}));

    tHostCameraMessage camera;
    const tBytes cameraBytes = fWriteMessage(camera);
    ASSERT_EQ(cameraBytes.size(), 4u + 36u);
    // The second vector's z and the third's y are 1.0f (3F800000).
    EXPECT_EQ((tBytes(cameraBytes.begin() + 4 + 20, cameraBytes.begin() + 4 + 24)),
              (tBytes{0, 0, 0x80, 0x3F}));
    EXPECT_EQ((tBytes(cameraBytes.begin() + 4 + 28, cameraBytes.begin() + 4 + 32)),
              (tBytes{0, 0, 0x80, 0x3F}));
}

// A command stream as the packet builder sees it: a fixed tree of pending commands.
class tFixedCommands final : public tCommandSource
{
public:
    Ekr::u16 fStreamId() const noexcept override { return 3; }
    Ekr::u32 fWritePending(tNetSyncEntry& tree, Ekr::u32 recordMask) override
    {
        mMask = recordMask;
        if (mPending == 0)
        {
            return 0;
        }
        tNetSyncEntry command;
        command.mId = 5;
        command.mData = {0xAA, 0xBB};
        tree.mChildren.push_back(command);
        return mPending;
    }
    Ekr::u32 mPending = 0;
    Ekr::u32 mMask = 0;
};

// The packet carries the tree depth first: id, data count and data, child count, children.
TEST(tGameMessages, CommandPacketsCarryTheStreamsPendingTree)
{
    tFixedCommands stream;
    const tCommandStreamMessage idle(stream, 1);
    EXPECT_EQ(stream.mMask, 0xFFFFu);
    EXPECT_TRUE(idle.mCommands.empty());
    tCommandStreamMessage idleCopy = idle;
    EXPECT_EQ(fWriteMessage(idleCopy), (tBytes{0x0A, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0}));

    stream.mPending = 1;
    tCommandStreamMessage packet(stream, 1);
    EXPECT_EQ(packet.mCommandCount, 1u);
    EXPECT_EQ(fWriteMessage(packet),
              (tBytes{0x0A, 0,    0, 0, 3,    0,    1, 0, 0, 0, 12, 0, 0, 0, // type, stream, flag, count
                      0xFF, 0xFF, 0, 0, 1,                                   // the root: no id, no data
                      5,    0,    2, 0, 0xAA, 0xBB, 0}));                    // the command
}

TEST(tGameMessages, TheTypeOfAShortBlockIsNone)
{
    const tBytes block{0x1D, 0, 0, 0, 1};
    EXPECT_EQ(fReadMessageType(block.data(), 5), 29u);
    EXPECT_EQ(fReadMessageType(block.data(), 4), 29u);
    for (Ekr::u32 size = 0; size < 4; ++size)
    {
        EXPECT_EQ(fReadMessageType(block.data(), size), Ekr::u32(cMsgNone)) << size;
    }
    EXPECT_EQ(fReadMessageType(nullptr, 8), Ekr::u32(cMsgNone));
    tCountdownMessage countdown;
    EXPECT_FALSE(fReadMessage(countdown, block.data(), 5));
    const tBytes other{0x1C, 0, 0, 0};
    EXPECT_FALSE(fReadMessage(countdown, other.data(), 4));
}

// A slot's hero configuration is a presence word and, when present, 36 bytes of numbers and
// the key; a level of 0 read from a peer becomes 1.
TEST(tGameMessages, SlotsCarryTheirHeroAsACountedObject)
{
    tLobbySlot empty;
    Ekr::tBinaryStream stream;
    tArchiveWriter writer(stream);
    empty.fArchive(writer);
    ASSERT_EQ(stream.fBuffer().fCount(), tLobbySlot::cMinStreamBytes);
    // Local index, machine id, two ids, three values, the name's count, the ready flag, then
    // the presence word.
    const Ekr::u8* bytes = stream.fBuffer().fBegin();
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[41], 0);
    EXPECT_EQ(bytes[42] | bytes[43] | bytes[44], 0);

    tBytes hero{0x16, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const Ekr::u32 numbers[9] = {4, 5, 6, 7, 8, 9, 100, 50, 0};
    for (Ekr::u32 value : numbers)
    {
        hero.insert(hero.end(), {Ekr::u8(value), 0, 0, 0});
    }
    hero.insert(hero.end(), {0, 0, 0, 0});
    tHeroConfigMessage read;
    ASSERT_TRUE(fReadMessage(read, hero.data(), Ekr::u32(hero.size())));
    EXPECT_EQ(read.mOwnerMachineId, 2);
    EXPECT_EQ(read.mLocalIndex, 1);
    ASSERT_TRUE(read.mHeroConfig);
    EXPECT_EQ(read.mHeroConfig->fPerk(2), 6);
    EXPECT_EQ(read.mHeroConfig->fEquipment(0), 7);
    EXPECT_EQ(read.mHeroConfig->fXP(), 100u);
    EXPECT_EQ(read.mHeroConfig->fStartLevel(), 1u);
    // Written again, the level goes as 1.
    const tBytes again = fWriteMessage(read);
    ASSERT_EQ(again.size(), hero.size());
    EXPECT_EQ(again[4 + 4 + 4 + 4 + 32], 1);
}

tLobbyInfo fSampleLobby()
{
    tLobbyInfo lobby(tLobbyInfo::cPartyLobby);
    lobby.mLevelData.mModeFlags = tLevelData::cModeCoop | tLevelData::cModeOnline;
    lobby.mLevelData.mMapIds = {3, 2};
    lobby.mLevelData.mKeys[0] = Ekr::tStringPtr("GERMAN_EMPIRE");
    lobby.mLevelData.mCustomise[1] = 100;
    lobby.mLevelData.mDrawn[2] = 2;
    tLobbySlot& host = lobby.mSlots[0];
    host.mMachineId = 0;
    host.mPlatformUserId = 0x1100000000000022ull;
    host.mDisplayName = u"Host";
    host.mTeam = 1;
    host.mChatterId = 5;
    // Signed in and online (4, 4), and the sender's own user.
    host.mUserValues[0] = 4;
    host.mUserValues[1] = 4;
    host.mUserValues[2] = 1;
    host.mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
    host.mHeroConfig->fSetPerk(1, 9);
    lobby.mSlots[2].mMachineId = 3;
    lobby.mSlots[2].mSecondUserId = 8;
    lobby.mHostMachineId = 0;
    lobby.mCountdownSeconds = 85;
    lobby.mCountdownElapsed = 4;
    return lobby;
}

TEST(tGameMessages, LobbyRecordsComeBackAsTheyWent)
{
    tLobbyRecordMessage sent(tLobbyInfo::cPartyLobby);
    sent.mLobby = fSampleLobby();
    const tBytes block = fWriteMessage(sent);
    tLobbyRecordMessage read;
    ASSERT_TRUE(fReadMessage(read, block.data(), Ekr::u32(block.size())));
    const tLobbyInfo& lobby = read.mLobby;
    EXPECT_EQ(lobby.mRecordNumber, 1);
    EXPECT_EQ(lobby.mLevelData.mModeFlags, 5);
    EXPECT_EQ(lobby.mLevelData.mMapIds, (std::vector<Ekr::s32>{3, 2}));
    EXPECT_EQ(lobby.mLevelData.mKeys[0].fView(), "GERMAN_EMPIRE");
    EXPECT_EQ(lobby.mLevelData.mCustomise[1], 100);
    EXPECT_EQ(lobby.mLevelData.mDrawn[2], 2);
    EXPECT_EQ(lobby.mSlots[0].mPlatformUserId, 0x1100000000000022ull);
    EXPECT_EQ(lobby.mSlots[0].mDisplayName, u"Host");
    EXPECT_EQ(lobby.mSlots[0].mTeam, 1);
    EXPECT_EQ(lobby.mSlots[0].mChatterId, 5);
    // The sign-in states travel; the sender's local flag does not hold here.
    EXPECT_EQ(lobby.mSlots[0].mUserValues[0], 4u);
    EXPECT_EQ(lobby.mSlots[0].mUserValues[1], 4u);
    EXPECT_EQ(lobby.mSlots[0].mUserValues[2], 0u);
    ASSERT_TRUE(lobby.mSlots[0].mHeroConfig);
    EXPECT_EQ(lobby.mSlots[0].mHeroConfig->fPerk(1), 9);
    EXPECT_FALSE(lobby.mSlots[1].mHeroConfig);
    EXPECT_TRUE(lobby.mSlots[2].fIsOccupied());
    EXPECT_FALSE(lobby.mSlots[3].fIsOccupied());
    EXPECT_EQ(lobby.mSlots[3].mTeam, tLobbySlot::cTeamUnassigned);
    EXPECT_EQ(lobby.mCountdownSeconds, 85);
    EXPECT_EQ(lobby.mCountdownElapsed, 4);

    // A lobby with four free slots and no level is 4 + 1 + 58 + 4 x 93 + 12 = 447 bytes.
    tLobbyRecordMessage empty;
    const tBytes small = fWriteMessage(empty);
    EXPECT_EQ(small.size(), 447u);
    tLobbyRecordMessage emptyRead(tLobbyInfo::cPartyLobby);
    EXPECT_TRUE(fReadMessage(emptyRead, small.data(), Ekr::u32(small.size())));
    EXPECT_EQ(emptyRead.mLobby.mRecordNumber, 2);
}

// Every message cut at every length reads as failed without reading past its end; what a cut
// record did not reach keeps the defaults.
TEST(tGameMessages, RecordsCutAtEveryLengthFail)
{
    tJoinRequestMessage join;
    join.mSessionName = Ekr::tStringPtr("ozm_1.0.3");
    join.mSlots.resize(2);
    join.mSlots[0] = fSampleLobby().mSlots[0];
    join.mSlots[1].mDisplayName = u"Guest";
    join.mSlots[1].mUserName = u"A much longer user name";
    join.mInvited = 1;
    tMatchStartMessage start;
    start.mLobby = fSampleLobby();
    start.mRandomBase = 77;
    tCommandStreamMessage packet;
    packet.mStreamId = 3;
    packet.mCommands = {1, 2, 3, 4, 5};
    tLevelDataMessage level;
    level.mLevelData = fSampleLobby().mLevelData;
    const tBytes blocks[] = {fWriteMessage(join), fWriteMessage(start), fWriteMessage(packet),
                             fWriteMessage(level)};

    for (const tBytes& full : blocks)
    {
        for (Ekr::u32 size = 0; size <= full.size(); ++size)
        {
            // A copy of exactly the cut length, so that the sanitizer sees any read past it.
            const tBytes cut(full.begin(), full.begin() + size);
            const bool whole = size == full.size();
            switch (fReadMessageType(cut.data(), size))
            {
                case cMsgJoinRequest:
                {
                    tJoinRequestMessage read;
                    read.mExpectedName = Ekr::tStringPtr("ozm_1.0.3");
                    EXPECT_EQ(fReadMessage(read, cut.data(), size), whole) << size;
                    EXPECT_EQ(read.mSlots.size(), size + 1 >= full.size() ? 2u : 0u) << size;
                    EXPECT_EQ(read.mInvited, whole ? 1 : 0) << size;
                    break;
                }
                case cMsgMatchStart:
                {
                    tMatchStartMessage read;
                    EXPECT_EQ(fReadMessage(read, cut.data(), size), whole) << size;
                    EXPECT_EQ(read.mRandomBase, whole ? 77u : 0u) << size;
                    break;
                }
                case cMsgCommandStream:
                {
                    tCommandStreamMessage read;
                    EXPECT_EQ(fReadMessage(read, cut.data(), size), whole) << size;
                    EXPECT_EQ(read.mCommands.size(), whole ? 5u : 0u) << size;
                    break;
                }
                case cMsgLevelData:
                {
                    tLevelDataMessage read;
                    EXPECT_EQ(fReadMessage(read, cut.data(), size), whole) << size;
                    break;
                }
                default:
                    EXPECT_LT(size, 4u);
            }
        }
    }
}

// Counts and lengths that promise more than the block holds fail before anything is made for
// them; a join request naming another game stops after the name.
TEST(tGameMessages, LyingCountsAreRefused)
{
    const auto block = [](std::initializer_list<Ekr::u8> bytes) { return tBytes(bytes); };
    // A join request of the right name announcing 0xFFFFFFFF slots, and one announcing 2 slots
    // in fewer than two slots' bytes.
    tBytes join = block({0x10, 0, 0, 0, 3, 0, 0, 0, 'o', 'z', 'm', 0xFF, 0xFF, 0xFF, 0xFF});
    tJoinRequestMessage read;
    read.mExpectedName = Ekr::tStringPtr("ozm");
    EXPECT_FALSE(fReadMessage(read, join.data(), Ekr::u32(join.size())));
    EXPECT_TRUE(read.mNameMatches);
    EXPECT_TRUE(read.mSlots.empty());
    join.resize(11);
    join.insert(join.end(), {2, 0, 0, 0});
    join.resize(join.size() + 2 * tLobbySlot::cMinStreamBytes - 1, 0);
    EXPECT_FALSE(fReadMessage(read, join.data(), Ekr::u32(join.size())));
    EXPECT_TRUE(read.mSlots.empty());

    tJoinRequestMessage wrong;
    wrong.mExpectedName = Ekr::tStringPtr("ozm_1.0.4");
    EXPECT_TRUE(fReadMessage(wrong, join.data(), Ekr::u32(join.size())));
    EXPECT_FALSE(wrong.mNameMatches);
    EXPECT_TRUE(wrong.mSlots.empty());

    // A wide name of 0x40000000 units (2 GB) in a short block.
    const tBytes name = block({0x1F, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 'a', 0});
    tPlayerNameMessage player;
    player.mName = u"kept";
    EXPECT_FALSE(fReadMessage(player, name.data(), Ekr::u32(name.size())));
    EXPECT_EQ(player.mName, u"kept");
    EXPECT_EQ(player.mOwnerMachineId, 1);

    // A candidate list of 3 values in 8 bytes, and a command list longer than the block.
    const tBytes level = block({0x21, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    tLevelDataMessage levelRead;
    EXPECT_FALSE(fReadMessage(levelRead, level.data(), Ekr::u32(level.size())));
    EXPECT_TRUE(levelRead.mLevelData.mMapIds.empty());
    const tBytes commands = block({0x0A, 0, 0, 0, 1, 0, 1, 0, 0, 0, 6, 0, 0, 0, 1, 2, 3, 4, 5});
    tCommandStreamMessage packet;
    EXPECT_FALSE(fReadMessage(packet, commands.data(), Ekr::u32(commands.size())));
    EXPECT_EQ(packet.mStreamId, 1);
    EXPECT_TRUE(packet.mCommands.empty());

    // A lobby record whose level data leaves too few bytes for four slots.
    tLobbyRecordMessage lobby;
    tBytes record = fWriteMessage(lobby);
    record.pop_back();
    tLobbyRecordMessage lobbyRead(tLobbyInfo::cPartyLobby);
    EXPECT_FALSE(fReadMessage(lobbyRead, record.data(), Ekr::u32(record.size())));
    EXPECT_EQ(lobbyRead.mLobby.mSlots[0].mMachineId, -1);
}

// Fixed-seed noise after each type word: nothing reads past the block or grows beyond it.
TEST(tGameMessages, NoiseAfterEveryTypeIsSurvived)
{
    std::mt19937 random(146);
    tMatchStartMessage seedMessage;
    seedMessage.mLobby = fSampleLobby();
    const tBytes seed = fWriteMessage(seedMessage);
    for (Ekr::u32 round = 0; round < 400; ++round)
    {
        tBytes block = round % 2 == 0 ? seed : tBytes(4 + random() % 600);
        for (Ekr::u8& byte : block)
        {
            if (round % 2 == 1 || random() % 16 == 0)
            {
                byte = Ekr::u8(random());
            }
        }
        const Ekr::u32 type = round % 2 == 0 ? Ekr::u32(cMsgMatchStart) : 10 + round % 25;
        block[0] = Ekr::u8(type);
        block[1] = block[2] = block[3] = 0;
        const Ekr::u32 size = Ekr::u32(block.size());
        tJoinRequestMessage join;
        join.mExpectedName = Ekr::tStringPtr("");
        tMatchStartMessage start;
        tLobbyRecordMessage lobby;
        tCommandStreamMessage packet;
        tPlayerNameMessage name;
        tHeroConfigMessage hero;
        tLevelDataMessage level;
        fReadMessage(join, block.data(), size);
        fReadMessage(start, block.data(), size);
        fReadMessage(lobby, block.data(), size);
        fReadMessage(packet, block.data(), size);
        fReadMessage(name, block.data(), size);
        fReadMessage(hero, block.data(), size);
        fReadMessage(level, block.data(), size);
        EXPECT_LE(join.mSlots.size(), size / tLobbySlot::cMinStreamBytes);
        EXPECT_LE(packet.mCommands.size(), size);
        EXPECT_LE(name.mName.size(), size / 2);
        EXPECT_LE(level.mLevelData.mMapIds.size(), size / 4);
    }
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The data digest rides after the join request's fields and after the join refusal's reason:
// the marker "DATA", then the four kinds' digests, each little-endian. A block that ends after
// the fields (a machine that sends only them), or whose bytes after them do not begin with the
// marker or stop short of the digest, reads whole with no digest; the kinds that differ are
// named in order.
TEST(tGameMessages, TheDataDigestRidesAfterTheJoinsFieldsAndMayBeMissing)
{
    tJoinRequestMessage join;
    join.mSessionName = Ekr::tStringPtr("ozm");
    join.mInvited = 1;
    const tBytes plain = fWriteMessage(join);
    // Type 16, the name, no slot, invited.
    EXPECT_EQ(plain, (tBytes{0x10, 0, 0, 0, 3, 0, 0, 0, 'o', 'z', 'm', 0, 0, 0, 0, 1}));
    join.mData.mPresent = true;
    join.mData.mKinds[0] = 0x0102030405060708ull;
    join.mData.mKinds[3] = 0xFFull;
    const tBytes full = fWriteMessage(join);
    tBytes expected = plain;
    expected.insert(expected.end(), {'D', 'A', 'T', 'A', 8, 7, 6, 5, 4, 3, 2, 1});
    expected.insert(expected.end(), 16, 0);
    expected.insert(expected.end(), {0xFF, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(full, expected);

    struct tCase
    {
        const char* mName;
        tBytes mBlock;
        bool mPresent;
    };
    tBytes noise = plain;
    noise.insert(noise.end(), 36, 0x41);
    const tCase cases[] = {
        {"the whole digest", full, true},
        {"none after the fields", plain, false},
        {"cut one byte short", tBytes(full.begin(), full.end() - 1), false},
        {"only the marker",
         tBytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(plain.size()) + 4), false},
        {"other bytes after the fields", noise, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tJoinRequestMessage read;
        read.mExpectedName = Ekr::tStringPtr("ozm");
        EXPECT_TRUE(fReadMessage(read, c.mBlock.data(), Ekr::u32(c.mBlock.size())));
        EXPECT_EQ(read.mInvited, 1);
        EXPECT_EQ(read.mData.fPresent(), c.mPresent);
        EXPECT_EQ(read.mData.mKinds[0], c.mPresent ? 0x0102030405060708ull : 0u);
        EXPECT_EQ(read.mData.mKinds[3], c.mPresent ? 0xFFull : 0u);
    }

    tJoinRefusedMessage refusal;
    refusal.mReason = Ekr::tStringPtr("WrongData");
    refusal.mData = join.mData;
    const tBytes refused = fWriteMessage(refusal);
    ASSERT_EQ(refused.size(), 4u + 4u + 9u + tDataDigest::cWireBytes);
    tJoinRefusedMessage heard;
    EXPECT_TRUE(fReadMessage(heard, refused.data(), Ekr::u32(refused.size())));
    EXPECT_EQ(heard.mReason, Ekr::tStringPtr("WrongData"));
    EXPECT_TRUE(heard.mData.fPresent());
    EXPECT_EQ(heard.mData.mKinds[0], join.mData.mKinds[0]);

    tDataDigest mine = join.mData;
    EXPECT_EQ(tDataDigest::fDiffering(mine, join.mData), "");
    EXPECT_EQ(tDataDigest::fDiffering(mine, tDataDigest()), "") << "the other sent none";
    mine.mKinds[0] ^= 1;
    EXPECT_EQ(tDataDigest::fDiffering(mine, join.mData), "tables");
    mine.mKinds[2] ^= 1;
    EXPECT_EQ(tDataDigest::fDiffering(mine, join.mData), "tables and levels");
    mine.mKinds[1] ^= 1;
    EXPECT_EQ(tDataDigest::fDiffering(mine, join.mData), "tables, scripts and levels");
}
} // namespace
} // namespace Gav
