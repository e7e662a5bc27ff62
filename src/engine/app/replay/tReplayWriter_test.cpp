/*
 * Checks the replay writer against files spelled out byte by byte and against tReplayReader, which
 * plays them back. tBytes is a second, independent spelling of the layout, and fState gives writer
 * and expectation the same input for a player and frame. Tests that record keep the writer in a
 * scope of its own or in the fixture's fRecord, because its destructor writes the last chunk and a
 * file read sooner would lack it. The damage tests cut or alter such bytes, store them with
 * fWriteRaw and count the frames that still play.
 */
#include "engine/app/replay/tReplayWriter.hpp"

#include "engine/app/replay/tReplayReader.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "platform/file/FileSystem.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace Ekr
{
namespace
{
// A state whose every field tells the player and frame apart.
tGamepadState fState(u32 player, u32 frame)
{
    tGamepadState state;
    state.mLeftStick = Math::tVec2f(0.5f * f32(frame), -1.0f);
    state.mRightStick = Math::tVec2f(0.25f, f32(player));
    state.mLeftAngle = 1.5f;
    state.mRightAngle = 2.5f;
    state.mLeftMagnitude = 0.75f;
    state.mRightMagnitude = 0.125f;
    // Player 1 in frame 3 gives 0x103. The number stays unique below 256 frames, which lets
    // several checks compare the buttons alone.
    state.mButtons = 0x100u * player + frame;
    state.mLeftTrigger = static_cast<u8>(frame);
    state.mRightTrigger = static_cast<u8>(200 + player);
    return state;
}

// Bytes in the replay layout, written by hand.
struct tBytes
{
    tBytes& fU32(u32 value)
    {
        // Low byte first whatever the machine's own order: 0x0102 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
        {
            mText += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return *this;
    }
    tBytes& fF32(f32 value)
    {
        u32 bits = 0;
        std::memcpy(&bits, &value, 4);
        return fU32(bits);
    }
    // Spells out the 40 bytes of a record: eight floats take 32, the buttons 4, the triggers 2 and
    // the zero padding 2. It does without fReplayRecordOf, so a change of field order there shows
    // up as a difference.
    tBytes& fRecord(const tGamepadState& s)
    {
        fF32(s.mLeftStick.x).fF32(s.mLeftStick.y).fF32(s.mRightStick.x).fF32(s.mRightStick.y);
        fF32(s.mLeftAngle).fF32(s.mRightAngle).fF32(s.mLeftMagnitude).fF32(s.mRightMagnitude);
        fU32(s.mButtons);
        mText += static_cast<char>(s.mLeftTrigger);
        mText += static_cast<char>(s.mRightTrigger);
        mText += std::string(2, '\0');
        return *this;
    }
    // A chunk of two players holding frames [first, first + count).
    tBytes& fChunk(u32 first, u32 count)
    {
        // A chunk of n frames takes 4 + 2 * (4 + 40 * n) bytes: 12 for an empty one, 812 for a
        // full one. The cuts in the tests below count on these sizes.
        fU32(2);
        for (u32 player = 0; player < 2; ++player)
        {
            fU32(count);
            for (u32 frame = first; frame < first + count; ++frame)
            {
                fRecord(fState(player, frame));
            }
        }
        return *this;
    }
    std::string mText;
};

class Replay : public ::testing::Test, public tTempFolder
{
protected:
    std::string fRead(const std::string& name) const
    {
        // Binary mode keeps the bytes as they are, where a text stream may convert line ends. A
        // file that cannot be opened reads as an empty string.
        std::ifstream in(mFolder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A session of two players over `frames` frames, blob 0 holding "seed".
    void fRecord(u32 frames, bool sync = false)
    {
        // The writer goes out of scope on return, so a caller finds the file complete with its
        // last, partly filled chunk.
        tReplayWriter writer(1, 2, tFilePathPtr("rec"), 2, "s1", "ann", sync);
        writer.fSetBlob(0, 4, "seed");
        for (u32 frame = 0; frame < frames; ++frame)
        {
            // The tick has to precede the inputs: it may flush, and it raises the count that the
            // writer's fRecord compares with.
            writer.fTick();
            writer.fRecordInput(0, fState(0, frame));
            writer.fRecordInput(1, fState(1, frame));
        }
    }
};
} // namespace

TEST_F(Replay, ASessionIsWrittenInChunksOfTenFrames)
{
    fRecord(25);
    const std::string text = "-machineCount 2 -sessionName s1 -userName ann";
    tBytes expected;
    expected.fU32(static_cast<u32>(text.size()));
    expected.mText += text + std::string(1, '\0');
    expected.fU32(1).fU32(4);
    expected.mText += "seed";
    // The first tick flushes before any input and gives the empty chunk, ticks 11 and 21 write ten
    // frames each, and the destructor writes the five left over.
    expected.fChunk(0, 0).fChunk(0, 10).fChunk(10, 10).fChunk(20, 5);
    EXPECT_EQ(fRead("rec/r_s1_ann.rply"), expected.mText);
}

TEST_F(Replay, APlayerLeftOutOfAFrameStaysOneRecordBehind)
{
    {
        tReplayWriter writer(0, 2, tFilePathPtr("rec"), 1, "s", "u", false);
        // This tick gets no input at all, so from here even player 0 is a record behind: in frame
        // 2 the count is 4, and player 0 ends with three records.
        writer.fTick();
        for (u32 frame = 0; frame < 3; ++frame)
        {
            writer.fTick();
            writer.fRecordInput(0, fState(0, frame));
            // When frame 2's input comes, player 1 holds one record against a count of 4, so
            // fRecord appends. The stream ends as frames 0 and 2, two records beside player 0's
            // three.
            if (frame != 1)
            {
                writer.fRecordInput(1, fState(1, frame));
            }
        }
    }
    tReplayReader reader;
    ASSERT_TRUE(reader.fOpen(tFilePathPtr("rec/r_s_u.rply")));
    std::vector<u32> second;
    for (u32 frame = 0; frame < 3; ++frame)
    {
        reader.fTick();
        ASSERT_TRUE(reader.fHasInput());
        EXPECT_EQ(reader.fInput(0).mButtons, fState(0, frame).mButtons);
        second.push_back(reader.fInput(1).mButtons);
    }
    // Frame 2's input overwrote frame 1's slot; the missing third record reads as zero.
    EXPECT_EQ(second, (std::vector<u32>{fState(1, 0).mButtons, fState(1, 2).mButtons, 0u}));
}

TEST_F(Replay, FileNamesAndTheSyncFile)
{
    EXPECT_EQ(fReplayPath(tFilePathPtr("rec"), "", "bob").fView(), "rec\\r__bob.rply");
    // The separators are gone from both names, so the file stays directly in the folder.
    EXPECT_EQ(fReplayPath(tFilePathPtr("rec"), "..\\..\\x", "a/b").fView(), "rec\\r_.x_ab.rply");
    // The name alone is 269 characters here. In the next check it is only 10, and the folder
    // brings the path to 261, so that one is refused for its path.
    EXPECT_TRUE(fReplayPath(tFilePathPtr("rec"), std::string(260, 's'), "u").fNull());
    EXPECT_TRUE(fReplayPath(tFilePathPtr(std::string(250, 'f')), "s", "u").fNull());

    fRecord(1, true);
    const std::string file = fRead("rec/r_s1_ann.rply");
    const std::string ending = " -syncFile rec\\r_s1_ann.rply.sync";
    ASSERT_GT(file.size(), 4u);
    // The search for the 0 byte starts at 4 because the length before the text holds 0 bytes of
    // its own. The size test above keeps substr from throwing on a short file.
    const std::string text = file.substr(4, file.find('\0', 4) - 4);
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    tReplayReader reader;
    ASSERT_TRUE(reader.fOpen(tFilePathPtr("rec/r_s1_ann.rply")));
    EXPECT_EQ(reader.fSyncPath().fView(), "rec\\r_s1_ann.rply.sync");
}

TEST_F(Replay, PlaybackHandsOutTheFramesInOrderThenEnds)
{
    fRecord(25);
    tReplayReader reader;
    ASSERT_TRUE(reader.fOpen(tFilePathPtr("rec/r_s1_ann.rply")));
    ASSERT_EQ(reader.fBlobs().size(), 1u);
    EXPECT_EQ(std::string(reader.fBlobs()[0].begin(), reader.fBlobs()[0].end()), "seed");
    for (u32 frame = 0; frame < 25; ++frame)
    {
        reader.fTick();
        ASSERT_TRUE(reader.fHasInput()) << frame;
        for (u32 player = 0; player < 2; ++player)
        {
            const tGamepadState& got = reader.fInput(player);
            const tGamepadState want = fState(player, frame);
            EXPECT_EQ(got.mButtons, want.mButtons);
            EXPECT_EQ(got.mLeftStick.x, want.mLeftStick.x);
            EXPECT_EQ(got.mRightStick.y, want.mRightStick.y);
            EXPECT_EQ(got.mRightMagnitude, want.mRightMagnitude);
            EXPECT_EQ(got.mLeftTrigger, want.mLeftTrigger);
            EXPECT_EQ(got.mRightTrigger, want.mRightTrigger);
        }
    }
    reader.fTick();
    EXPECT_FALSE(reader.fHasInput());
    EXPECT_FALSE(tReplayReader().fOpen(tFilePathPtr("rec/missing.rply")));
}

TEST_F(Replay, CutAndDamagedFilesPlayToAnEnd)
{
    fRecord(25);
    const std::string whole = fRead("rec/r_s1_ann.rply");
    // Gives the number of frames that play, 0 for a file that does not open. Both returns must
    // deduce the same type, hence the u on the first.
    const auto play = [this](const std::string& bytes)
    {
        fWriteRaw("bad.rply", bytes);
        tReplayReader reader;
        if (!reader.fOpen(tFilePathPtr("bad.rply")))
        {
            return 0u;
        }
        u32 frames = 0;
        // The limit of 40 lies above the 25 frames recorded, so a reader that never ends fails a
        // check instead of hanging the test.
        for (; frames < 40; ++frames)
        {
            reader.fTick();
            if (!reader.fHasInput())
            {
                break;
            }
            reader.fInput(0);
            reader.fInput(1);
        }
        return frames;
    };
    // The header and blob table end at byte 4 + 46 + 12; each cut leaves whole chunks only.
    const u32 tableEnd = 4 + 46 + 12;
    // The whole file is 62 + 12 + 812 + 812 + 412 = 2110 bytes. Each cut loses at least one byte
    // of the last chunk, which leaves the two full chunks and 20 frames at most.
    for (u32 cut = 0; cut < whole.size(); ++cut)
    {
        const u32 frames = play(whole.substr(0, cut));
        EXPECT_LE(frames, 20u) << cut;
        if (cut < tableEnd)
        {
            EXPECT_EQ(frames, 0u) << cut;
        }
    }
    // Lengths that claim more than the file holds.
    tBytes huge;
    // Added to the 4 bytes before it in 32 bits, this length would wrap to 3 and seem to fit.
    huge.fU32(0xFFFFFFFFu);
    EXPECT_EQ(play(huge.mText), 0u);
    // The seed is fixed and the standard sets the generator's sequence, so each run damages the
    // same bytes and a failure can be repeated.
    std::mt19937 random(188);
    for (u32 round = 0; round < 300; ++round)
    {
        std::string bytes = whole;
        for (u32 flips = 1 + random() % 4; flips > 0; --flips)
        {
            // The new byte may equal the old one, so a round can leave the file whole, and the
            // limit has to allow all 25 frames.
            bytes[random() % bytes.size()] = static_cast<char>(random());
        }
        EXPECT_LE(play(bytes), 25u);
    }
}
} // namespace Ekr

namespace Ekr
{
namespace
{
// A record whose bytes no gamepad state would give: NaN patterns in the float fields and the
// padding set.
tReplayRecord fOddRecord(u8 seed)
{
    tReplayRecord record{};
    for (u32 i = 0; i < cReplayRecordBytes; ++i)
    {
        // The sum wraps at 256: seed 100 gives 100 + 37 * 7 = 359 for byte 7, stored as 103.
        record[i] = static_cast<u8>(seed + 37 * i);
    }
    // Read low byte first, these four bytes are 0x7F800001. Passing that through a float could set
    // the quiet bit and change the third byte, so the test notices a copy that is not made byte by
    // byte.
    record[0] = 0x01;
    record[1] = 0x00;
    record[2] = 0x80;
    record[3] = 0x7F; // a signalling NaN
    record[38] = 0xEE;
    record[39] = 0xFF;
    return record;
}
} // namespace

// Streams after the players' carry records of any form: every byte comes back as written, the
// players' as gamepad states too, and the reader counts the frames of the first stream.
TEST_F(Replay, StreamsBeyondThePlayersKeepTheirFortyBytes)
{
    {
        tReplayWriter writer(1, 1, tFilePathPtr("rec"), 1, "raw", "u", false, 2);
        EXPECT_EQ(writer.fStreamCount(), 3u);
        writer.fSetBlob(0, 1, "x");
        // Thirteen frames make a full chunk and one of three, so the extra streams are also
        // followed across a chunk's end.
        for (u32 frame = 0; frame < 13; ++frame)
        {
            writer.fTick();
            writer.fRecordInput(0, fState(0, frame));
            writer.fRecord(1, fOddRecord(static_cast<u8>(frame)));
            writer.fRecord(2, fOddRecord(static_cast<u8>(100 + frame)));
        }
        EXPECT_EQ(writer.fFramesTicked(), 13u);
    }
    tReplayReader reader;
    ASSERT_TRUE(reader.fOpen(tFilePathPtr("rec/r_raw_u.rply")));
    EXPECT_EQ(reader.fProblem(), "");
    EXPECT_EQ(reader.fStreamCount(), 3u);
    EXPECT_EQ(reader.fFrameCount(), 13u);
    EXPECT_EQ(reader.fPath().fView(), "rec\\r_raw_u.rply");
    for (u32 frame = 0; frame < 13; ++frame)
    {
        reader.fTick();
        ASSERT_TRUE(reader.fHasInput()) << frame;
        EXPECT_EQ(reader.fInput(0).mButtons, fState(0, frame).mButtons);
        EXPECT_EQ(reader.fRecord(0), fReplayRecordOf(fState(0, frame)));
        EXPECT_EQ(reader.fRecord(1), fOddRecord(static_cast<u8>(frame))) << frame;
        EXPECT_EQ(reader.fRecord(2), fOddRecord(static_cast<u8>(100 + frame))) << frame;
    }
    // The streams are 0 to 2; one past them reads as a record of zeros.
    EXPECT_EQ(reader.fRecord(3), tReplayRecord{});
}

// The open walks every chunk: a file cut inside a chunk, or with a chunk that lies, opens with
// the damage named, and its input ends at the last whole chunk before it; a header or table
// that does not fit fails the open with its reason. The layout is written by hand (tBytes).
TEST_F(Replay, TheOpenNamesWhatIsWrongWithAFile)
{
    const std::string text = "-machineCount 1 -sessionName s -userName u";
    tBytes head;
    head.fU32(static_cast<u32>(text.size()));
    head.mText += text + std::string(1, '\0');
    head.fU32(1).fU32(2);
    head.mText += "ab";
    tBytes good = head;
    good.fChunk(0, 0).fChunk(0, 10).fChunk(10, 4);
    tBytes threeStreams = head;
    threeStreams.fChunk(0, 0).fChunk(0, 10).fU32(3).fU32(0).fU32(0).fU32(0);
    tBytes elevenFrames = head;
    // All eleven records are present, so the chunk is refused for its count alone, one above
    // cFramesPerChunk.
    elevenFrames.fChunk(0, 0).fChunk(0, 11);
    tBytes hugeCount = head;
    hugeCount.fChunk(0, 0).fChunk(0, 10).fU32(2).fU32(0xFFFFFFF0u).fU32(0);
    tBytes hugeStreams = head;
    hugeStreams.fChunk(0, 0).fChunk(0, 10).fU32(0xFFFFFFF0u).fU32(0);
    tBytes lyingBlob;
    lyingBlob.fU32(static_cast<u32>(text.size()));
    lyingBlob.mText += text + std::string(1, '\0');
    lyingBlob.fU32(1).fU32(1000);
    tBytes lyingTable = lyingBlob;
    // Takes off the blob count and length, 4 bytes each, and puts a lone count in their place.
    // 0x40000000 entries of at least 4 bytes come to 0 in 32 bits, so a check that multiplies in
    // that width would let it pass.
    lyingTable.mText.resize(lyingTable.mText.size() - 8);
    lyingTable.fU32(0x40000000u);
    tBytes lyingText;
    lyingText.fU32(5000);
    lyingText.mText += "short";
    // mFrames counts the frames of the whole chunks before the damage. Taking 30 bytes off the
    // good file cuts its last 40-byte record, which is stream 1's, and chunk 2 is lost for both
    // players. The last case gives std::string a length because the literal holds a 0 byte, at
    // which the constructor would otherwise stop.
    const struct
    {
        std::string mBytes;
        bool mOpens;
        const char* mProblem;
        u32 mFrames;
    } cases[] = {
        {good.mText, true, "", 14},
        // Cut in the last chunk's second stream: the ten frames before it play.
        {good.mText.substr(0, good.mText.size() - 30), true,
         "its frame chunk 2 is cut short in input stream 1", 10},
        {good.mText.substr(0, head.mText.size() + 2), true, "its frame chunk 0 is cut short", 0},
        {head.mText, true, "it ends before its first frame chunk", 0},
        {threeStreams.mText, true, "its frame chunk 2 holds 3 input streams, the first one 2", 10},
        {elevenFrames.mText, true, "its frame chunk 1 holds 11 frames of input stream 0, more than ten", 0},
        {hugeCount.mText, true, "its frame chunk 2 holds 4294967280 frames of input stream 0, more than ten",
         10},
        {hugeStreams.mText, true,
         "its frame chunk 2 claims 4294967280 input streams, more than the file holds", 10},
        {lyingBlob.mText, false, "its data block 0 claims more bytes than the file holds", 0},
        {lyingTable.mText, false, "its table claims 1073741824 data blocks, more than the file holds", 0},
        {lyingText.mText, false, "its header claims 5000 bytes of text, more than the file holds", 0},
        {std::string("\x03\x00", 2), false, "it ends inside its header", 0},
    };
    for (const auto& c : cases)
    {
        fWriteRaw("case.rply", c.mBytes);
        tReplayReader reader;
        EXPECT_EQ(reader.fOpen(tFilePathPtr("case.rply")), c.mOpens) << c.mProblem;
        EXPECT_EQ(reader.fProblem(), c.mProblem);
        EXPECT_EQ(reader.fFrameCount(), c.mOpens ? c.mFrames : 0u) << c.mProblem;
        u32 played = 0;
        // A tick comes before each test of fHasInput, so the count is of frames that gave input.
        // The limit ends the loop for a reader that does not end by itself.
        for (reader.fTick(); reader.fHasInput() && played < 100; reader.fTick())
        {
            ++played;
        }
        EXPECT_EQ(played, c.mOpens ? c.mFrames : 0u) << c.mProblem;
    }
    tReplayReader missing;
    EXPECT_FALSE(missing.fOpen(tFilePathPtr("none.rply")));
    EXPECT_EQ(missing.fProblem(), "it cannot be opened");
}

// A disk that refuses a write: the writer says so once and closes the file, which then ends
// after its last whole write (here the header); ticks and inputs go on without it.
TEST_F(Replay, AWriteTheDiskRefusesEndsTheFileWithWholeWrites)
{
    {
        tReplayWriter writer(1, 1, tFilePathPtr("rec"), 1, "full", "u", false);
        ASSERT_TRUE(writer.fIsOpen());
        // Armed only after the constructor has written the header, so it meets the first tick's
        // flush, which holds the blob table and the empty chunk in one write. The writer then
        // closes the file, and the flushes of ticks 11 and 21 and of the destructor write nothing.
        Platform::fInjectFileFailures(Platform::eFileFailure::cWrite, 1);
        for (u32 frame = 0; frame < 25; ++frame)
        {
            writer.fTick();
            writer.fRecordInput(0, fState(0, frame));
        }
        EXPECT_FALSE(writer.fIsOpen());
    }
    const std::string text = "-machineCount 1 -sessionName full -userName u";
    tBytes header;
    header.fU32(static_cast<u32>(text.size()));
    header.mText += text + std::string(1, '\0');
    EXPECT_EQ(fRead("rec/r_full_u.rply"), header.mText);
}

// Layout 2: the blocks a machine took from the others come back in the frames they were
// recorded in, in their order, the players' input beside them as in layout 1; a block recorded
// before the first tick comes with the first frame. The bytes are checked against the layout
// written by hand.
TEST_F(Replay, ReceivedBlocksComeBackInTheirFrames)
{
    const auto block = [](u32 frame, u32 n) { return "f" + std::to_string(frame) + "n" + std::to_string(n); };
    // Frames 0, 3, 9, 10 and 14 take blocks (two in frame 3, one empty in frame 10).
    const auto blocksOf = [&](u32 frame)
    {
        std::vector<std::string> blocks;
        // Frames 9 and 10 lie on the two sides of a chunk's end: the first is written as frame 9
        // of its chunk, the second as frame 0 of the next.
        if (frame == 0 || frame == 9 || frame == 14)
        {
            blocks.push_back(block(frame, 0));
        }
        if (frame == 3)
        {
            // A length of 300 fills two bytes of its field, 2C 01, so a length cut to one byte
            // would show.
            blocks = {block(3, 0), std::string(300, 'x')};
        }
        if (frame == 10)
        {
            // An empty block still counts: it takes a frame number and a length of 0 in the file.
            blocks.push_back("");
        }
        return blocks;
    };
    {
        tReplayWriter writer(1, 1, tFilePathPtr("rec"), 2, "co", "u", false, 0, true);
        EXPECT_TRUE(writer.fRecordsReceived());
        writer.fSetBlob(0, 1, "s");
        // This block is held over one flush. The first tick writes a chunk without records, hence
        // a block count of 0, and keeps the block because mFramesTicked is still 0. The flush of
        // tick 11 writes it as frame 0, ahead of "f0n0".
        writer.fRecordReceived("early", 5);
        for (u32 frame = 0; frame < 15; ++frame)
        {
            writer.fTick();
            writer.fRecordInput(0, fState(0, frame));
            for (const std::string& bytes : blocksOf(frame))
            {
                writer.fRecordReceived(bytes.data(), static_cast<u32>(bytes.size()));
            }
        }
    }
    const std::string text = "-machineCount 2 -sessionName co -userName u -layout 2";
    tBytes expected;
    expected.fU32(static_cast<u32>(text.size()));
    expected.mText += text + std::string(1, '\0');
    expected.fU32(1).fU32(1).mText += "s";
    const auto chunk = [&](u32 first, u32 count)
    {
        expected.fU32(1).fU32(count);
        for (u32 frame = first; frame < first + count; ++frame)
        {
            expected.fRecord(fState(0, frame));
        }
        // Collected before they are written, because the file gives their count first.
        std::vector<std::pair<u32, std::string>> blocks;
        for (u32 frame = first; frame < first + count; ++frame)
        {
            if (frame == 0)
            {
                blocks.emplace_back(0, "early");
            }
            for (const std::string& bytes : blocksOf(frame))
            {
                // Frame 14 becomes 14 - 10 = 4 in the last chunk.
                blocks.emplace_back(frame - first, bytes);
            }
        }
        expected.fU32(static_cast<u32>(blocks.size()));
        for (const auto& [frame, bytes] : blocks)
        {
            expected.fU32(frame).fU32(static_cast<u32>(bytes.size())).mText += bytes;
        }
    };
    // The loops do not run for a count of 0, so "early" is first expected in the next chunk.
    chunk(0, 0);
    chunk(0, 10);
    chunk(10, 5);
    EXPECT_EQ(fRead("rec/r_co_u.rply"), expected.mText);

    tReplayReader reader;
    ASSERT_TRUE(reader.fOpen(tFilePathPtr("rec/r_co_u.rply")));
    EXPECT_EQ(reader.fProblem(), "");
    EXPECT_EQ(reader.fLayout(), 2u);
    EXPECT_EQ(reader.fFrameCount(), 15u);
    for (u32 frame = 0; frame < 15; ++frame)
    {
        reader.fTick();
        ASSERT_TRUE(reader.fHasInput());
        EXPECT_EQ(reader.fInput(0).mButtons, fState(0, frame).mButtons);
        std::vector<std::string> want = blocksOf(frame);
        if (frame == 0)
        {
            want.insert(want.begin(), "early");
        }
        std::vector<std::string> got;
        for (const std::vector<u8>& bytes : reader.fReceived())
        {
            got.emplace_back(bytes.begin(), bytes.end());
        }
        EXPECT_EQ(got, want) << frame;
    }
    reader.fTick();
    EXPECT_FALSE(reader.fHasInput());
    // The last frame's block must not linger once the input has ended.
    EXPECT_TRUE(reader.fReceived().empty());
}

// A layout-1 file (no layout named) reads as before, with no received blocks; a layout this
// reader does not know is refused. Received blocks that are cut short, lie about their count or
// length, or name a frame their chunk lacks, are damage: the input ends at the chunk before.
// Lengths are checked against the file before anything is allocated for them.
TEST_F(Replay, ReceivedBlocksThatLieAreDamage)
{
    const auto head = [](const std::string& text)
    {
        tBytes bytes;
        bytes.fU32(static_cast<u32>(text.size()));
        bytes.mText += text + std::string(1, '\0');
        bytes.fU32(0);
        return bytes;
    };
    // A chunk of one stream of `count` frames, then `blocks` as (frame, length, bytes).
    const auto chunk =
        [](tBytes& bytes, u32 count, const std::vector<std::tuple<u32, u32, std::string>>& blocks)
    {
        bytes.fU32(1).fU32(count);
        for (u32 frame = 0; frame < count; ++frame)
        {
            bytes.fRecord(fState(0, frame));
        }
        bytes.fU32(static_cast<u32>(blocks.size()));
        // The length is written as given and not taken from the text, so a case can claim more
        // bytes than it adds.
        for (const auto& [frame, length, text] : blocks)
        {
            bytes.fU32(frame).fU32(length).mText += text;
        }
    };
    const std::string layout2 = "-machineCount 2 -sessionName s -userName u -layout 2";
    tBytes old = head("-machineCount 1 -sessionName s -userName u");
    // No block count follows either chunk. Read as layout 2, the next number would be taken for
    // one.
    old.fU32(1).fU32(0).fU32(1).fU32(3).fRecord(fState(0, 0)).fRecord(fState(0, 1)).fRecord(fState(0, 2));
    tBytes good = head(layout2);
    chunk(good, 0, {});
    chunk(good, 10, {{2, 3, "abc"}});
    tBytes withTail = good;
    // The blocks take 10 bytes for "de" and 8 for the empty one. Cut by 1, the 17 bytes left still
    // have room for two 8-byte block heads, and block 1 is found short. Cut by 9, only 9 bytes are
    // left for the two heads, and the count itself is refused.
    chunk(withTail, 4, {{1, 2, "de"}, {3, 0, ""}});
    tBytes lyingLength = good;
    chunk(lyingLength, 4, {{1, 0x7FFFFFF0u, "de"}});
    tBytes lyingCount = good;
    lyingCount.fU32(1).fU32(0).fU32(0xFFFFFFF0u);
    tBytes frameBeyond = good;
    // A chunk of four frames has frames 0 to 3, so 4 is the first number out of range.
    chunk(frameBeyond, 4, {{4, 1, "x"}});
    tBytes framesBackwards = good;
    // The writer appends blocks as they come while its frame count rises, so its frame numbers
    // never go down within a chunk.
    chunk(framesBackwards, 4, {{2, 1, "x"}, {1, 1, "y"}});
    tBytes blockInEmptyChunk = head(layout2);
    // fAppendReceived writes a count of 0 for a chunk without frames, so the writer does not
    // produce a block here.
    chunk(blockInEmptyChunk, 0, {{0, 1, "x"}});
    tBytes unknownLayout = head("-machineCount 2 -sessionName s -userName u -layout 3");
    chunk(unknownLayout, 0, {});
    // mLayout is 0 for the file that is refused, even though its text names layout 3.
    const struct
    {
        std::string mBytes;
        bool mOpens;
        const char* mProblem;
        u32 mFrames;
        u32 mLayout;
    } cases[] = {
        {old.mText, true, "", 3, 1},
        {withTail.mText, true, "", 14, 2},
        {withTail.mText.substr(0, withTail.mText.size() - 1), true,
         "its frame chunk 2 is cut short in its received block 1", 10, 2},
        {withTail.mText.substr(0, withTail.mText.size() - 9), true,
         "its frame chunk 2 claims 2 received blocks, more than the file holds", 10, 2},
        {withTail.mText.substr(0, good.mText.size() + 8 + 4 * 40), true,
         "its frame chunk 2 is cut short before its received blocks", 10, 2},
        {lyingLength.mText, true,
         "its frame chunk 2 claims 2147483632 bytes for its received block 0, more than the file holds", 10,
         2},
        {lyingCount.mText, true,
         "its frame chunk 2 claims 4294967280 received blocks, more than the file holds", 10, 2},
        {frameBeyond.mText, true,
         "its frame chunk 2 names frame 4 for its received block 0, in a chunk of 4 frames", 10, 2},
        {framesBackwards.mText, true,
         "its frame chunk 2 names frame 1 for its received block 1, in a chunk of 4 frames after frame 2", 10,
         2},
        {blockInEmptyChunk.mText, true,
         "its frame chunk 0 names frame 0 for its received block 0, in a chunk of 0 frames", 0, 2},
        {unknownLayout.mText, false, "it is of layout 3, which this program does not read", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mProblem);
        fWriteRaw("case.rply", c.mBytes);
        tReplayReader reader;
        EXPECT_EQ(reader.fOpen(tFilePathPtr("case.rply")), c.mOpens);
        EXPECT_EQ(reader.fProblem(), c.mProblem);
        EXPECT_EQ(reader.fLayout(), c.mLayout);
        EXPECT_EQ(reader.fFrameCount(), c.mFrames);
        u32 played = 0;
        std::string received;
        for (reader.fTick(); reader.fHasInput() && played < 100; reader.fTick())
        {
            ++played;
            for (const std::vector<u8>& bytes : reader.fReceived())
            {
                // The count starts at 1, so the block of chunk frame 2 shows as 3, and those of
                // frames 1 and 3 in the next chunk as 10 + 2 = 12 and 10 + 4 = 14.
                received += std::to_string(played) + ":" + std::string(bytes.begin(), bytes.end()) + ";";
            }
        }
        EXPECT_EQ(played, c.mFrames);
        // Frame 3 of the first chunk takes "abc"; the whole file's tail, frames 12 and 14.
        const std::string want = c.mLayout != 2 || c.mFrames == 0 ? ""
                                 : c.mFrames == 10                ? "3:abc;"
                                                                  : "3:abc;12:de;14:;";
        // A damaged chunk hands out none of its blocks: with one byte cut off the end, "de" is
        // whole in the file but not expected here.
        EXPECT_EQ(received, want);
    }
}
} // namespace Ekr
