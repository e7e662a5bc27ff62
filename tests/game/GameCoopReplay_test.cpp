// A co-op match recorded on both of its machines: two programs of one machine over the loopback
// (`--host PORT` and `--join 127.0.0.1:PORT`, headless and fast), each in a tree of its own that
// records its levels (`Game_Record = 1`). Each machine's recording of the level is of layout 2
// (ReplayFile.hpp): beside the players' input it holds every message that came to it from the
// other machine, in the frame it came: how it came (1 over the peer channel, 2 through the
// replicated object), the session, the sender machine and where in the frame it came (0 in the
// frame's network tick, else the number of the network tick of the pacing wait at the frame's
// end, which keeps one machine from running ahead of the other), then the message's bytes.

#include "CoopRuns.hpp"
#include "GameTree.hpp"
#include "ReplayFile.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using GameTests::fCoopRun;
using GameTests::fFreeGamePort;
using GameTests::fHostBeside;
using GameTests::fPrepareTree;
using GameTests::tGameTree;
using GameTests::tReplayFile;

std::uint32_t fWord(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

void fSetWord(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// What one machine's recording of the level took from the other.
struct tReceived
{
    tReplayFile mFile;
    std::size_t mFrames = 0;
    std::set<std::uint32_t> mSenders;
    std::size_t mThroughObject = 0;
    std::size_t mOverPeerChannel = 0;
    std::size_t mInPacingWait = 0;
};

// The machine's recording of the dev level, checked against its log line ("Replay
// r_dev_level_0.rply: N frames of dev_level recorded") and the layout.
std::optional<tReceived> fReadRecording(const tGameTree& tree, const TestSupport::tChildResult& run)
{
    std::smatch logged;
    if (!std::regex_search(run.mErrors, logged,
                           std::regex("Replay r_dev_level_0\\.rply: ([0-9]+) frames of dev_level recorded")))
    {
        ADD_FAILURE() << "no recording of the dev level is logged";
        return std::nullopt;
    }
    std::ifstream in(tree.fRoot() / "r_dev_level_0.rply", std::ios::binary);
    const std::optional<tReplayFile> file = tReplayFile::fParse(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (!file)
    {
        ADD_FAILURE() << "the recording does not read as its layout";
        return std::nullopt;
    }
    EXPECT_NE(file->mText.find("-machineCount 2 -sessionName dev_level "), std::string::npos) << file->mText;
    EXPECT_NE(file->mText.find(" -layout 2"), std::string::npos) << file->mText;
    tReceived received;
    received.mFile = *file;
    received.mFrames = file->fFrames();
    EXPECT_EQ(received.mFrames, std::stoul(logged[1]));
    for (const tReplayFile::tBlock& each : file->mReceived)
    {
        const std::string& block = each.mBytes;
        EXPECT_LT(each.mFrame, received.mFrames);
        if (block.size() < 16)
        {
            ADD_FAILURE() << "a received block of " << block.size() << " bytes";
            continue;
        }
        const std::uint32_t how = fWord(block, 0);
        EXPECT_TRUE(how == 1 || how == 2) << how;
        received.mThroughObject += how == 2 ? 1 : 0;
        received.mOverPeerChannel += how == 1 ? 1 : 0;
        received.mSenders.insert(fWord(block, 8));
        // 0 in the frame's network tick, else the pacing wait's tick that took it.
        received.mInPacingWait += fWord(block, 12) != 0 ? 1 : 0;
    }
    return received;
}

// The match's lines a run printed: its state hash lines (on standard error) and its result line
// (the line on standard output that says how the match ended).
struct tMatchLines
{
    std::vector<std::string> mHashes;
    std::string mResult;
};

tMatchLines fMatchLines(const TestSupport::tChildResult& run)
{
    tMatchLines lines;
    std::istringstream errors(run.mErrors);
    for (std::string line; std::getline(errors, line);)
    {
        if (line.rfind("State hash at ", 0) == 0)
        {
            lines.mHashes.push_back(line);
        }
    }
    std::istringstream output(run.mOutput);
    for (std::string line; std::getline(output, line);)
    {
        if (line.rfind("won score ", 0) == 0 || line.rfind("lost score ", 0) == 0)
        {
            lines.mResult = line;
        }
    }
    return lines;
}

// A replay of a recording plays every line the recording's run printed, each as that run
// printed it, and ends with status 0; or it ends with status 4 at the first line that differs
// (or that one of the two runs lacks), which it names, every line before it equal.
void fExpectLinesAsRecorded(const TestSupport::tChildResult& recorded,
                            const TestSupport::tChildResult& played)
{
    const tMatchLines was = fMatchLines(recorded);
    const tMatchLines is = fMatchLines(played);
    // A copy's line of a second ends with its largest position offset and the age of its last
    // record of that unit: for its own hero, since the host confirmed its sends, which a replay
    // (sending nowhere) cannot reproduce. Its hashes compare.
    const auto hashes = [](const std::string& line)
    {
        const std::string part = "; the largest position offset ";
        const std::size_t at = line.find(part);
        return at == std::string::npos ? line : line.substr(0, at + part.size());
    };
    ASSERT_FALSE(was.mHashes.empty());
    ASSERT_FALSE(was.mResult.empty());
    std::size_t first = 0;
    while (first < was.mHashes.size() && first < is.mHashes.size() &&
           hashes(was.mHashes[first]) == hashes(is.mHashes[first]))
    {
        ++first;
    }
    if (played.fExitCode() == 0)
    {
        EXPECT_EQ(first, was.mHashes.size());
        EXPECT_EQ(is.mHashes.size(), was.mHashes.size());
        EXPECT_EQ(is.mResult, was.mResult);
        EXPECT_NE(played.mErrors.find("frames of dev_level played, every one as recorded"), std::string::npos)
            << played.mErrors;
        return;
    }
    ASSERT_EQ(played.fExitCode(), 4) << played.mErrors;
    const std::string says = "gavrolt: the replay r_dev_level_0.rply does not play as it was recorded: ";
    std::string expected;
    if (first < is.mHashes.size() && first < was.mHashes.size())
    {
        expected = "its line \"" + is.mHashes[first] + "\" (frame ";
        EXPECT_NE(played.mErrors.find(") differs from the recorded \"" + was.mHashes[first] + "\""),
                  std::string::npos)
            << played.mErrors;
    }
    else if (first < is.mHashes.size())
    {
        expected = "its line \"" + is.mHashes[first] + "\" (frame ";
    }
    else if (!is.mResult.empty() && is.mResult != was.mResult)
    {
        expected = "its result line \"" + is.mResult + "\" (frame ";
    }
    else if (first < was.mHashes.size() && is.mResult.empty())
    {
        // The replay's match came to no more lines: the next recorded one is missed first, or the
        // recorded result, or a frame's state differed before either.
        expected = "";
    }
    else
    {
        ADD_FAILURE() << "status 4 with every line as recorded";
    }
    EXPECT_NE(played.mErrors.find(says + expected), std::string::npos) << played.mErrors;
}

// The result line's level time.
double fLevelTime(const std::string& output)
{
    std::smatch time;
    return std::regex_search(output, time, std::regex(" time ([0-9]+\\.[0-9]{2}) ")) ? std::stod(time[1])
                                                                                     : -1.0;
}

// Each machine's recording holds what the other sent it, and only that: every block names the
// one other machine as its sender. The host sends its state of every whole second of the level
// through its replicated object, and the client its clocks as they move (at least once a
// second), so each recording holds at least a block a second of the match through the object.
// The host holds at its level's start until the client reports its clock: that report comes in
// the host's pacing wait, and most of what the client sends in the frame's network tick.
TEST(GameCoopReplay, EachMachinesRecordingHoldsWhatTheOtherSentIt)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0) << "no free game port";
    const tGameTree hostTree;
    const tGameTree clientTree;
    for (const tGameTree* tree : {&hostTree, &clientTree})
    {
        fPrepareTree(*tree);
        tree->fWrite("record.ini", "Game_Record = 1\nGame_Record_Sync = 1\n");
    }
    std::future<TestSupport::tChildResult> hosting =
        fHostBeside(fCoopRun(hostTree, {"--state-hash", "--host", std::to_string(port)}));
    const TestSupport::tChildResult client = TestSupport::fRunChild(
        fCoopRun(clientTree, {"--state-hash", "--join", "127.0.0.1:" + std::to_string(port)}));
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    const double seconds = fLevelTime(host.mOutput);
    ASSERT_GT(seconds, 10.0);

    const std::optional<tReceived> onHost = fReadRecording(hostTree, host);
    const std::optional<tReceived> onClient = fReadRecording(clientTree, client);
    ASSERT_TRUE(onHost && onClient);
    ASSERT_EQ(onHost->mSenders.size(), 1u);
    ASSERT_EQ(onClient->mSenders.size(), 1u);
    EXPECT_NE(*onHost->mSenders.begin(), *onClient->mSenders.begin());
    for (const tReceived* received : {&*onHost, &*onClient})
    {
        EXPECT_GE(received->mThroughObject, static_cast<std::size_t>(std::floor(seconds)) - 1);
    }
    EXPECT_GE(onHost->mInPacingWait, 1u);
    EXPECT_LT(onHost->mInPacingWait, onHost->mFile.mReceived.size());

    // Each machine's recording plays back on its own, what the other sent it handed to its
    // network manager at the point of the frame it came: every frame's state is the recorded
    // one, up to the match's end (the host's recording goes on while it holds the end for the
    // client). The client's copies of the host's turrets take their targets from what the host
    // sends and no search of their own, which would hang on when this machine's sends went out.
    // Its state hash lines and result line are those the machine printed as it played.
    for (const tGameTree* tree : {&hostTree, &clientTree})
    {
        SCOPED_TRACE(tree == &hostTree ? "the host's recording" : "the client's recording");
        const TestSupport::tChildResult played =
            tree->fRunWith({"--headless", "--fast", "--state-hash", "--replay",
                            (tree->fRoot() / "r_dev_level_0.rply").string()});
        fExpectLinesAsRecorded(tree == &hostTree ? host : client, played);
        // Both machines' recordings hold what their lines take: what came to them and where in
        // the frame, and the host's the clock its end went out to the client with.
        EXPECT_EQ(played.fExitCode(), 0);
    }

    // The client's recording as a player may be given it: a received block that claims more
    // bytes than the file holds, or a layout this program does not read, is refused with its
    // reason and status 2 before the game starts.
    ASSERT_FALSE(onClient->mFile.mReceived.empty());
    const tReplayFile::tBlock& first = onClient->mFile.mReceived.front();
    std::ifstream in(clientTree.fRoot() / "r_dev_level_0.rply", std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string lying = whole;
    fSetWord(lying, first.mAt + 4, 0x7FFFFFF0u);
    std::string otherLayout = whole;
    otherLayout.replace(otherLayout.find(" -layout 2"), 10, " -layout 9");
    const struct
    {
        std::string mBytes;
        std::string mLine;
    } faults[] = {
        {lying, ": it is damaged: its frame chunk " + std::to_string(first.mChunk) +
                    " claims 2147483632 bytes for its received block " + std::to_string(first.mIndex) +
                    ", more than the file holds"},
        {otherLayout, ": it is of layout 9, which this program does not read"},
    };
    for (const auto& fault : faults)
    {
        SCOPED_TRACE(fault.mLine);
        const fs::path file = clientTree.fTree() / "given.rply";
        std::ofstream(file, std::ios::binary) << fault.mBytes;
        const TestSupport::tChildResult played =
            clientTree.fRunWith({"--headless", "--replay", file.string()});
        EXPECT_EQ(played.fExitCode(), 2) << played.mErrors;
        EXPECT_NE(played.mErrors.find("gavrolt: --replay " + file.string() + fault.mLine), std::string::npos)
            << played.mErrors;
    }

    // Its record of the match (blob 2: session, machine, random base, the count of machines
    // ready, their ids, then the lobby) lying about what it holds is no match: the replay ends
    // as its level would load, with status 4, and nothing is read past the bytes. It claims
    // more ready machines than a lobby has seats; as many as a lobby's four seats in a record
    // cut after its head (their ids would lie past it); or a machine the lobby seats nowhere.
    std::size_t at = 4 + fWord(whole, 0) + 1;
    ASSERT_GE(fWord(whole, at), 3u);
    at += 4;
    for (int blob = 0; blob < 2; ++blob)
    {
        at += 4 + fWord(whole, at);
    }
    const std::size_t matchLength = fWord(whole, at);
    ASSERT_GT(matchLength, 16u);
    std::string manyReady = whole;
    fSetWord(manyReady, at + 4 + 12, 0xFFFFFFF0u);
    std::string cutAfterHead = whole;
    cutAfterHead.erase(at + 4 + 16, matchLength - 16);
    fSetWord(cutAfterHead, at, 16u);
    fSetWord(cutAfterHead, at + 4 + 12, 4u);
    std::string unseated = whole;
    fSetWord(unseated, at + 4 + 4, 0x7FFFu);
    for (const std::string* lyingMatch : {&manyReady, &cutAfterHead, &unseated})
    {
        SCOPED_TRACE(lyingMatch == &manyReady      ? "more ready machines than seats"
                     : lyingMatch == &cutAfterHead ? "ready machines past the record"
                                                   : "a machine the lobby does not seat");
        const fs::path file = clientTree.fTree() / "given.rply";
        std::ofstream(file, std::ios::binary) << *lyingMatch;
        const TestSupport::tChildResult played =
            clientTree.fRunWith({"--headless", "--replay", file.string()});
        EXPECT_EQ(played.fExitCode(), 4) << played.mErrors;
        EXPECT_NE(played.mErrors.find(
                      "gavrolt: the replay given.rply does not play as it was recorded: its record of "
                      "the match its machine played with others is damaged"),
                  std::string::npos)
            << played.mErrors;
    }
}
} // namespace
