#include "engine/sync/tSyncReader.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/sync/tSync.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// Sync file bytes built by hand, little-endian.
struct tSyncBytes
{
    tSyncBytes& fU32(u32 value)
    {
        for (int i = 0; i < 4; ++i)
        {
            mBytes.push_back(static_cast<u8>((value >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    tSyncBytes& fText(const std::string& text)
    {
        fU32(static_cast<u32>(text.size()));
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        return *this;
    }
    tSyncBytes& fAppend(const tSyncBytes& other)
    {
        mBytes.insert(mBytes.end(), other.mBytes.begin(), other.mBytes.end());
        return *this;
    }
    // A frame record: its length, then the body.
    tSyncBytes& fRecord(const tSyncBytes& body)
    {
        fU32(static_cast<u32>(body.mBytes.size()));
        return fAppend(body);
    }
    std::vector<u8> mBytes;
};

tSyncBytes fHeader()
{
    tSyncBytes header;
    header.fU32(9).fText("Run").fU32(3);
    return header;
}

// One thread block: a file text, one value block holding a vec2u (5, 6), and the events given as
// (type, line, value word).
tSyncBytes fBody(std::vector<std::array<u32, 3>> events, u32 used = 8)
{
    tSyncBytes body;
    body.fU32(1);
    body.fU32(0);
    body.fU32(1).fText("a.cpp");
    body.fU32(0);
    body.fU32(1).fU32(used).fU32(5).fU32(6);
    for (u32 i = 8; i < used; ++i)
    {
        body.mBytes.push_back(0);
    }
    body.fU32(static_cast<u32>(events.size()));
    for (const auto& event : events)
    {
        body.fU32(event[0]).fU32(event[1]).fU32(0xFFFFFFFF).fU32(0).fU32(0xFFFFFFFF).fU32(event[2]);
    }
    return body;
}

class SyncReader : public ::testing::Test, public tTempFolder
{
protected:
    tSyncReader& fOpen(const tSyncBytes& bytes)
    {
        fWriteRaw("in.sync", std::string(bytes.mBytes.begin(), bytes.mBytes.end()));
        EXPECT_TRUE(mReader.fOpenFile(tFilePathPtr("in.sync")));
        return mReader;
    }
    // The lines of every event read until the walk ends.
    std::vector<u32> fLines()
    {
        std::vector<u32> lines;
        while (mReader.fHasMore() && mReader.fNext())
        {
            lines.push_back(mReader.fCurrentEvent().mLine);
        }
        return lines;
    }

    tSyncReader mReader;
};
} // namespace

TEST_F(SyncReader, AHeaderAloneHasMoreUntilTheFirstStep)
{
    fOpen(fHeader());
    EXPECT_EQ(mReader.fTitle(), "Run");
    EXPECT_EQ(mReader.fTag(), 3);
    EXPECT_TRUE(mReader.fHasMore());
    EXPECT_FALSE(mReader.fNext());
    EXPECT_FALSE(mReader.fIsFileOpen());
    EXPECT_EQ(mReader.fTitle(), "");
    EXPECT_EQ(mReader.fTag(), -1);
    EXPECT_FALSE(mReader.fHasMore());
}

TEST_F(SyncReader, EmptyRecordsAreSkippedBetweenFrames)
{
    tSyncBytes file = fHeader();
    file.fU32(0)
        .fRecord(fBody({{{0, 1, 7}}, {{cSyncVec2u, 2, 0}}}))
        .fU32(0)
        .fU32(0)
        .fRecord(fBody({{{0, 3, 8}}}));
    fOpen(file);
    ASSERT_TRUE(mReader.fNext());
    ASSERT_TRUE(mReader.fNext());
    EXPECT_EQ(mReader.fEventText(),
              "Sync Event - File: a.cpp Line: 2 Function:  Type: Math::tVec2u Context:  Value: (5, 6)");
    ASSERT_TRUE(mReader.fNext());
    EXPECT_EQ(mReader.fCurrentEvent().mLine, 3u);
    EXPECT_FALSE(mReader.fNext());
}

// Headers that are cut short or lie about the title open nothing.
TEST_F(SyncReader, ABrokenHeaderOpensNothing)
{
    const std::vector<std::vector<u8>> headers = {
        {},
        {9, 0, 0},
        tSyncBytes().fU32(9).fU32(100).mBytes,
        tSyncBytes().fU32(9).fU32(0xFFFFFFFF).mBytes,
        tSyncBytes().fU32(9).fText("Run").mBytes,
    };
    for (const std::vector<u8>& header : headers)
    {
        fWriteRaw("in.sync", std::string(header.begin(), header.end()));
        EXPECT_FALSE(mReader.fOpenFile(tFilePathPtr("in.sync"))) << header.size();
        EXPECT_FALSE(mReader.fIsFileOpen());
    }
    EXPECT_FALSE(mReader.fOpenFile(tFilePathPtr("missing.sync")));
}

// A frame that is cut short or whose counts or lengths lie ends the walk after the good frames
// before it, without reading or allocating past what the file holds.
TEST_F(SyncReader, CutOrLyingFramesEndTheWalk)
{
    const tSyncBytes good = fBody({{{0, 1, 0}}});
    const auto body = [](std::initializer_list<u32> words)
    {
        tSyncBytes bytes;
        for (const u32 word : words)
        {
            bytes.fU32(word);
        }
        return bytes;
    };
    struct tCase
    {
        const char* mName;
        tSyncBytes mRecord;
    };
    tSyncBytes cut;
    cut.fU32(static_cast<u32>(good.mBytes.size()))
        .mBytes.insert(cut.mBytes.end(), good.mBytes.begin(), good.mBytes.end() - 1);
    std::vector<tCase> cases = {
        {"record cut short", cut},
        {"length beyond the file", tSyncBytes().fU32(0x7FFFFFF0).fAppend(good)},
        {"block count", tSyncBytes().fRecord(body({0xFFFFFFFF, 0, 0, 0, 0, 0}))},
        {"text count", tSyncBytes().fRecord(body({1, 0x40000000, 0, 0, 0, 0}))},
        {"text length", tSyncBytes().fRecord(body({1, 1, 0xFFFFFFF0, 0, 0, 0, 0}))},
        {"value block count", tSyncBytes().fRecord(body({1, 0, 0, 0, 0x20000000, 0}))},
        {"value block over 4096", tSyncBytes().fRecord(fBody({{{0, 1, 0}}}, 4100))},
        {"value block under a value", tSyncBytes().fRecord(body({1, 0, 0, 0, 1, 4, 0, 0}))},
        {"event count", tSyncBytes().fRecord(body({1, 0, 0, 0, 0, 0x10000000}))},
    };
    for (tCase& c : cases)
    {
        tSyncBytes file = fHeader();
        file.fRecord(good).fAppend(c.mRecord);
        // A record cut short is the file's last; the others have a good frame after them.
        if (&c != &cases.front())
        {
            file.fRecord(good);
        }
        fOpen(file);
        EXPECT_EQ(fLines(), std::vector<u32>{1}) << c.mName;
        EXPECT_FALSE(mReader.fHasMore()) << c.mName;
    }
}

// A value word that names bytes no block holds gives no value, and no read past the blocks.
TEST_F(SyncReader, AValueOutsideItsBlocksReadsAsNone)
{
    tSyncBytes file = fHeader();
    file.fRecord(
        fBody({{{cSyncMat4f, 1, 0}}, {{cSyncVec2u, 2, 0x10000}}, {{cSyncVec2u, 3, 4}}, {{99, 4, 0}}}));
    fOpen(file);
    std::vector<std::string> values;
    while (mReader.fNext())
    {
        const std::string text = mReader.fEventText();
        values.push_back(text.substr(text.find("Value:")));
    }
    EXPECT_EQ(values,
              (std::vector<std::string>{"Value: ", "Value: ", "Value: ", "Value: Unrecognized type"}));
}

// Stacks that do not match their block's event count are left out from there on.
TEST_F(SyncReader, StacksOfAnotherCountAreLeftOut)
{
    const tSyncBytes body = fBody({{{0, 1, 0}}, {{0, 2, 0}}});
    tSyncBytes stacks;
    stacks.fU32(1);
    stacks.mBytes.resize(stacks.mBytes.size() + tSyncThreadBuffer::cStackBytes, 0xAB);
    ASSERT_TRUE(mReader.fOpenMemory(body.mBytes.data(), static_cast<u32>(body.mBytes.size()),
                                    stacks.mBytes.data(), static_cast<u32>(stacks.mBytes.size())));
    ASSERT_TRUE(mReader.fNext());
    EXPECT_EQ(mReader.fCurrentCallStack().mFrames[0], 0u);
    EXPECT_EQ(mReader.fTitle(), tSync::fInstance().fTitle());

    const u8 notABody[] = {1, 0, 0};
    EXPECT_FALSE(mReader.fOpenMemory(notABody, sizeof(notABody), nullptr, 0));
    EXPECT_FALSE(mReader.fHasMore());
}

// Sync files with fixed-seed random damage (flipped bits, cut tails) read to an end, or are
// refused, without reading outside what they hold (run under the address sanitizer).
TEST_F(SyncReader, DamagedFilesReadToAnEnd)
{
    tScopedDevVar enabled("Debug_SyncEnabled", "true");
    tSync sync;
    sync.fRegisterThread(false);
    sync.fSetTitle("Fuzz", 1);
    sync.fStart(tFilePathPtr("good.sync"), tFilePathPtr());
    for (u32 frame = 0; frame < 3; ++frame)
    {
        sync.fLog(frame, "ctx", "a.cpp", "fTick", 10, 0);
        sync.fLog(Math::tMat3f::cIdentity, nullptr, "b.cpp", "fMove", 20, 0);
        sync.fLog(Math::tAabbf(Math::tVec3f(0.0f), Math::tVec3f(1.0f)), "box", "b.cpp", nullptr, 30, 0);
        sync.fEndFrame(nullptr, false);
    }
    sync.fStop();
    sync.fUnregisterThread();
    std::ifstream in(mFolder + "/good.sync", std::ios::binary);
    const std::vector<u8> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(good.empty());
    fWriteRaw("in.sync", std::string(good.begin(), good.end()));
    ASSERT_TRUE(mReader.fOpenFile(tFilePathPtr("in.sync")));
    EXPECT_EQ(fLines().size(), 9u);

    u32 opened = 0;
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        const std::vector<u8> damaged = lip::fMutatedCopy(good, seed);
        fWriteRaw("in.sync", std::string(damaged.begin(), damaged.end()));
        if (!mReader.fOpenFile(tFilePathPtr("in.sync")))
        {
            continue;
        }
        ++opened;
        u32 steps = 0;
        while (mReader.fHasMore() && mReader.fNext() && steps < 1000)
        {
            mReader.fEventText();
            ++steps;
        }
        EXPECT_LT(steps, 1000u) << seed;
        EXPECT_LE(steps, 9u) << seed;
    }
    EXPECT_GT(opened, 0u) << "some mutations leave a file that opens";
}
} // namespace Ekr
