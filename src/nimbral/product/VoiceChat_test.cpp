// Voice between two peer programs in separate processes: test chatters, their session objects,
// relations and the voice stream of the session.
#include "nimbral/testing/PeerProcess.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
// "vchatter <id> local|remote ready|unready active|idle" lines of one listing.
struct ListedChatter
{
    std::string id;
    bool local = false;
    bool ready = false;
    bool active = false;
};

bool ListChatters(PeerProcess& peer, std::vector<ListedChatter>& listing)
{
    static int tag = 0;
    const std::string mark = "v" + std::to_string(++tag);
    peer.Send("vchatters " + mark);
    if (!peer.Await("vchatters " + mark))
        return false;
    const std::vector<std::string> lines = peer.Lines();
    size_t end = lines.size();
    while (end > 0 && lines[end - 1] != "vchatters " + mark)
        --end;
    if (end == 0)
        return false;
    listing.clear();
    for (size_t i = end - 1; i > 0 && lines[i - 1].rfind("vchatter ", 0) == 0; --i)
    {
        std::istringstream fields(lines[i - 1].substr(9));
        std::string where, ready, active;
        ListedChatter listed;
        fields >> listed.id >> where >> ready >> active;
        listed.local = where == "local";
        listed.ready = ready == "ready";
        listed.active = active == "active";
        listing.push_back(listed);
    }
    return true;
}

// Lists until one ready local and `remotes` ready remote chatters are listed (until the test's
// deadline at most); the local chatter's id and the remote one's (when there is one).
bool AwaitChatters(PeerProcess& peer, size_t remotes, std::string& local, std::string& remote)
{
    const auto end = TestSupport::fTestDeadline();
    std::vector<ListedChatter> listing;
    do
    {
        if (ListChatters(peer, listing))
        {
            size_t locals = 0, others = 0;
            for (const ListedChatter& listed : listing)
            {
                if (!listed.ready)
                    continue;
                (listed.local ? local : remote) = listed.id;
                ++(listed.local ? locals : others);
            }
            if (locals == 1 && others == remotes && listing.size() == 1 + remotes)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Lists until only the local chatter is left (until the test's deadline at most).
bool AwaitNoRemoteChatter(PeerProcess& peer)
{
    const auto end = TestSupport::fTestDeadline();
    std::vector<ListedChatter> listing;
    do
    {
        if (ListChatters(peer, listing) && listing.size() == 1 && listing[0].local)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// What the test playback reported since the last Clear. Each report lists its frames as
// "|<first sample>(<expected>)" with "O" for a frame behind the expected one, "D" for one ahead and
// "C" for a corrupt one, then the counts. The pattern climbs from 25 to 100 and starts again, so a
// gap that spans the wrap also reads as "O": only a frame behind the expected one by less than half
// the cycle came out of order. A frame that had not arrived in its turn reads as "M" (sample 0, a
// read or more of silence). On a machine loaded enough to stall the programs for a second, frames
// the network held back then come in a burst after the ones that overtook them and can play late,
// right after the hole they left (seen: the pattern at 58, then 47 again, two reads after a hole):
// a frame behind the expected one within two frames' reads (8) after a hole is not judged. A frame
// behind with no hole before it is, and a corrupt frame anywhere.
struct PlaybackReports
{
    size_t reports = 0;
    size_t corrupt = 0;
    size_t outOfOrder = 0;
    std::string lines;
};

PlaybackReports ReadReports(PeerProcess& peer)
{
    PlaybackReports read;
    for (const std::string& line : peer.Lines())
    {
        const size_t at = line.find("AudioPlaybackTest: ");
        if (at == std::string::npos)
            continue;
        ++read.reports;
        read.lines += line.substr(at) + "\n";
        std::istringstream frames(line.substr(at + 19));
        std::string frame;
        std::getline(frames, frame, '|');
        // Reads since the last hole; a report starts as though after a long run of sound.
        size_t sinceHole = 1000;
        while (std::getline(frames, frame, '|'))
        {
            int first = 0, expected = 0;
            char open = 0, close = 0;
            std::istringstream fields(frame);
            fields >> first >> open >> expected >> close;
            const std::string flags = frame.substr(frame.find(')') + 1);
            read.corrupt += flags.find('C') != std::string::npos;
            sinceHole = flags.find('M') != std::string::npos ? 0 : sinceHole + 1;
            const int behind = ((expected - first) % 76 + 76) % 76;
            read.outOfOrder +=
                flags.find('O') != std::string::npos && behind >= 1 && behind <= 37 && sinceHole > 8;
        }
    }
    return read;
}

// Waits until the peer's playback goes quiet: no report for four seconds (a flowing stream is
// reported every 100 reads of its samples), once what was under way when the flow stopped has
// played out, however long a loaded machine takes for it. False when reports still come at the
// test's deadline.
bool AwaitNoReports(PeerProcess& peer)
{
    do
    {
        peer.Clear();
        if (peer.Count("AudioPlaybackTest corruption(", 4000) == 0)
            return true;
    } while (std::chrono::steady_clock::now() < TestSupport::fTestDeadline());
    return false;
}

// Two peer programs in one session (127.0.0.2 hosts, .3 joins) over a network that drops and
// reorders datagrams (fixed seed), each with a local "Test" chatter. Each learns the other's
// chatter through the session; once both have made the session active and unmuted the relation,
// each one's test pattern reaches the other's checker with no corrupt frame and no out-of-order one
// (but late ones right after a hole, above). A mute stops the flow and an unmute starts it again;
// leaving the session deletes the remote chatter on both sides.
TEST(VoiceChatTest, TestPatternsCrossTheSessionBothWays)
{
    PeerProcess a;
    PeerProcess b;
    const std::vector<std::string> options = {"--voice", "1", "--emulate", "13"};
    ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b, options, options));
    a.Send("vlocal 0 11");
    b.Send("vlocal 0 22");
    std::string aLocal, aRemote, bLocal, bRemote;
    ASSERT_TRUE(AwaitChatters(a, 1, aLocal, aRemote));
    ASSERT_TRUE(AwaitChatters(b, 1, bLocal, bRemote));
    a.Clear();
    b.Clear();
    // Nothing flows before the relation is unmuted on both sides.
    for (PeerProcess* peer : {&a, &b})
    {
        const std::string& local = peer == &a ? aLocal : bLocal;
        peer->Send("vmove " + local + " 1");
        peer->Send("vmic " + local + " 0");
        peer->Send("vspeaker " + local + " 0");
    }
    EXPECT_EQ(a.Count("AudioPlaybackTest corruption(", 3000), 0u);
    a.Send("vmute " + aLocal + " " + aRemote + " 0");
    b.Send("vmute " + bLocal + " " + bRemote + " 0");
    EXPECT_TRUE(a.Await("vmute 1"));
    EXPECT_TRUE(b.Await("vmute 1"));
    for (PeerProcess* peer : {&a, &b})
    {
        ASSERT_TRUE(peer->Await("AudioPlaybackTest corruption(")) << (peer == &a ? "A" : "B");
        const PlaybackReports read = ReadReports(*peer);
        EXPECT_EQ(read.corrupt, 0u) << read.lines;
        EXPECT_EQ(read.outOfOrder, 0u) << read.lines;
    }

    a.Send("vmute " + aLocal + " " + aRemote + " 1");
    EXPECT_TRUE(a.Await("vmute 1"));
    EXPECT_TRUE(AwaitNoReports(b)) << "B still plays A's stream";
    // The first report after the flow starts again holds the jump over the silence: the next ones
    // are judged.
    a.Send("vmute " + aLocal + " " + aRemote + " 0");
    ASSERT_TRUE(b.Await("AudioPlaybackTest corruption("));
    b.Clear();
    ASSERT_TRUE(b.Await("AudioPlaybackTest corruption("));
    const PlaybackReports again = ReadReports(b);
    EXPECT_EQ(again.corrupt, 0u) << again.lines;
    EXPECT_EQ(again.outOfOrder, 0u) << again.lines;

    b.Send("leave 1");
    EXPECT_TRUE(AwaitNoRemoteChatter(a));
    EXPECT_TRUE(AwaitNoRemoteChatter(b));
    QuitBoth(a, b);
}
} // namespace
} // namespace nimbral::sonvel::voice
