// Voice between two game programs of one machine in a co-op game over the loopback (`gavrolt
// --headless --fast --host PORT` and `--join 127.0.0.1:PORT`), each speaking through the voice
// chat's test devices (`Network_VoiceDevices` "Test"): each capture device speaks a numbered
// pattern, which travels in the voice block of the session's packets and is decoded and checked
// by the other machine's test playback; the network library's log (`Debug_Network_EnableLogging`)
// has the playback's account of each voice as it ends: the reads of the pattern it heard, and
// those corrupted, out of order, missing or past a dropped frame. Each lobby shows the other
// player talking (voice state 2) before the match. The host listens to its joiner for a while
// and, where `Network_VoiceTestMute` names a mute command, runs it and listens again before it
// starts the match, whose level's load mutes every relation on both machines.
//
// What a mute stops: the host's muted microphone stops the joiner's hearing of the host and
// leaves the host hearing the joiner; the host's muted speaker stops the host's hearing of the
// joiner (the joiner no longer talks to it) and leaves the joiner hearing the host; muting the
// remote player stops both.

#include "CoopRuns.hpp"
#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

// The network library's log of a run in the tree (in its user folder's logs): every file of it,
// in order.
std::string fLibraryLog(const tGameTree& tree)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree.fUserFolder() / "logs", error))
    {
        if (entry.path().filename().string().rfind("OZM_NetWork-", 0) == 0)
        {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    // Read in blocks: test code is built without the optimiser, and the logs run to megabytes.
    std::ostringstream text;
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        if (in && in.peek() != std::ifstream::traits_type::eof())
        {
            text << in.rdbuf();
        }
    }
    return text.str();
}

// A test playback's account of the one voice it played, and where in the log it came.
struct tHeard
{
    std::size_t mAt = std::string::npos;
    int mReads = 0;
    int mCorrupt = 0;
    int mOutOfOrder = 0;
    int mMissing = 0;
    int mDropped = 0;
    int mVoices = 0;
};

// The log is searched for the account's fixed start and only the rest of that line is matched: a
// regular expression run over the whole log (built without the optimiser) took a quarter of the
// test's processor time.
tHeard fHeard(const std::string& log)
{
    static const std::string cStart = "AudioPlaybackTest: a voice's playback ends: ";
    static const std::regex cRest("([0-9]+) reads of the pattern heard; "
                                  "corruption\\(([0-9]+)\\) outOfOrder\\(([0-9]+)\\) missing\\(([0-9]+)\\) "
                                  "dropped\\(([0-9]+)\\)");
    tHeard heard;
    for (std::size_t at = log.find(cStart); at != std::string::npos; at = log.find(cStart, at + 1))
    {
        const auto rest = log.begin() + static_cast<std::ptrdiff_t>(at + cStart.size());
        const auto end = log.begin() + static_cast<std::ptrdiff_t>(std::min(log.find('\n', at), log.size()));
        std::smatch parts;
        if (!std::regex_search(rest, end, parts, cRest, std::regex_constants::match_continuous))
        {
            continue;
        }
        if (heard.mVoices++ == 0)
        {
            heard.mAt = at;
            heard.mReads = std::stoi(parts[1]);
            heard.mCorrupt = std::stoi(parts[2]);
            heard.mOutOfOrder = std::stoi(parts[3]);
            heard.mMissing = std::stoi(parts[4]);
            heard.mDropped = std::stoi(parts[5]);
        }
    }
    return heard;
}

struct tMuteCase
{
    const char* mName;
    const char* mCommand;
    // Whether the host still hears the joiner after its mute, and the joiner the host.
    bool mHostHears;
    bool mClientHears;
};

void PrintTo(const tMuteCase& mute, std::ostream* out)
{
    *out << mute.mName;
}

class GameVoice : public testing::TestWithParam<tMuteCase>
{
};

TEST_P(GameVoice, EachHearsTheOthersPatternUntilTheMuteStopsIt)
{
    const tMuteCase& mute = GetParam();
    const int port = GameTests::fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    // The checks read the library's log from its first lines: files large enough that none of a
    // session's is dropped for a newer one.
    const std::string voice = "Network_VoiceDevices = \"Test\"\nDebug_Network_EnableLogging = 1\n"
                              "Debug_Network_LogFileMegabytes = 1024\n";
    GameTests::fPrepareTree(hostTree);
    GameTests::fPrepareTree(clientTree);
    hostTree.fWrite("voice.ini", voice + "Network_VoiceTestMute = \"" + mute.mCommand + "\"\n");
    clientTree.fWrite("voice.ini", voice);
    std::future<TestSupport::tChildResult> hosting =
        GameTests::fHostBeside(GameTests::fCoopRun(hostTree, {"--host", std::to_string(port)}));
    const TestSupport::tChildResult client = TestSupport::fRunChild(
        GameTests::fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port)}));
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mErrors + "client:\n" + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);

    // Each lobby showed the other talking before the match.
    const auto at = [](const std::string& log, const std::string& line, std::size_t from = 0)
    { return log.find(line + "\n", from); };
    const std::size_t listens = at(host.mErrors, "Co-op host: listens to the client's voice");
    const std::size_t starts = at(host.mErrors, "A player joined; the match starts");
    ASSERT_NE(listens, std::string::npos);
    ASSERT_NE(starts, std::string::npos);
    EXPECT_LT(at(host.mErrors, "Co-op host: the client's voice state 2"), listens);
    EXPECT_LT(at(client.mErrors, "Co-op client: the host's voice state 2"),
              at(client.mErrors, "Co-op client: the match runs"));

    // The host's lobby shows the joiner muted (3) after the mute only where the host no longer
    // hears it.
    const std::size_t muted =
        mute.mCommand[0] == '\0'
            ? listens
            : at(host.mErrors, std::string("Co-op host: runs ") + mute.mCommand + " and listens again");
    ASSERT_NE(muted, std::string::npos);
    ASSERT_LT(muted, starts);
    const std::size_t shownMuted = at(host.mErrors, "Co-op host: the client's voice state 3", muted);
    EXPECT_EQ(shownMuted < starts, !mute.mHostHears);

    // Each played one voice, the other's, and heard a stretch of its pattern whole.
    const std::string hostLog = fLibraryLog(hostTree);
    const std::string clientLog = fLibraryLog(clientTree);
    for (const auto& [log, side] : {std::pair{&hostLog, "host"}, std::pair{&clientLog, "client"}})
    {
        const tHeard heard = fHeard(*log);
        SCOPED_TRACE(side);
        EXPECT_EQ(heard.mVoices, 1);
        EXPECT_GE(heard.mReads, 10);
        // The reorder buffer plays in order; a frame may still be lost on a loaded machine (the
        // session drops voice older than 200 ms), so the losses are only said.
        EXPECT_EQ(heard.mCorrupt, 0);
        EXPECT_EQ(heard.mOutOfOrder, 0);
        std::printf(
            "%s heard %d reads of the pattern: out of order %d, missing %d, after a dropped frame %d\n", side,
            heard.mReads, heard.mOutOfOrder, heard.mMissing, heard.mDropped);
    }
    // The joiner's playback of the host ended before its own level's load muted its relations
    // only where the host's mute stopped it.
    const tHeard clientHeard = fHeard(clientLog);
    const std::size_t clientLoad = clientLog.find("Chatter::MuteRelation turn to mute Master");
    ASSERT_NE(clientLoad, std::string::npos);
    EXPECT_EQ(clientHeard.mAt < clientLoad, !mute.mClientHears);
    // And the joiner's capture, read only while its player has someone to talk to, stopped before
    // that load only where the host no longer hears it: a muted speaker also stops the voice sent
    // to it.
    const std::size_t talks = clientLog.find("AudioCapture::Startup() running");
    ASSERT_NE(talks, std::string::npos);
    const std::size_t stopsTalking = clientLog.find("AudioCapture::Shutdown()", talks);
    ASSERT_NE(stopsTalking, std::string::npos);
    EXPECT_EQ(stopsTalking < clientLoad, !mute.mHostHears);
}

INSTANTIATE_TEST_SUITE_P(GameVoice, GameVoice,
                         testing::Values(tMuteCase{"NoMute", "", true, true},
                                         tMuteCase{"HostsMicrophoneMuted", "Network_MuteMic", true, false},
                                         tMuteCase{"HostsSpeakerMuted", "Network_MuteSpeaker", false, true},
                                         tMuteCase{"TheRemotePlayerMuted", "Network_MuteAll", false, false}),
                         [](const testing::TestParamInfo<tMuteCase>& info) { return info.param.mName; });
} // namespace
