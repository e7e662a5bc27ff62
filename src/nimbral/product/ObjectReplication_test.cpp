// Objects replicated between peer programs in separate processes: creation and discovery,
// deletion, the loss of a master's peer, memento changes, master messages, hand-over and latency.
#include "nimbral/testing/PeerProcess.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
// One object of a listing: "object <srefid> <guid> master|replica <state> <major>.<minor> ready|unready".
struct Listed
{
    std::string role;
    int state = -1;
    std::string version;
    bool ready = false;
};
using Listing = std::map<std::string, Listed>;

// The peer's objects of session 1 as it lists them now; false when no listing came.
bool List(PeerProcess& peer, Listing& listing)
{
    static int tag = 0;
    const std::string mark = "t" + std::to_string(++tag);
    peer.Send("objects 1 " + mark);
    if (!peer.Await(" " + mark))
        return false;
    const std::vector<std::string> lines = peer.Lines();
    size_t end = lines.size();
    while (end > 0 && (lines[end - 1].rfind("objects 1 ", 0) != 0 ||
                       lines[end - 1].substr(lines[end - 1].rfind(' ') + 1) != mark))
        --end;
    if (end == 0)
        return false;
    listing.clear();
    for (size_t i = end - 1; i > 0 && lines[i - 1].rfind("object 1 ", 0) == 0; --i)
    {
        std::istringstream fields(lines[i - 1].substr(9));
        std::string guid, ready;
        Listed listed;
        fields >> guid >> listed.role >> listed.state >> listed.version >> ready;
        listed.ready = ready == "ready";
        listing[guid] = listed;
    }
    return true;
}

// Lists the peer's objects until the condition holds of the listing (until the test's deadline at
// most).
template <class Condition>
bool AwaitListing(PeerProcess& peer, Condition condition, Listing& listing)
{
    const auto end = TestSupport::fTestDeadline();
    do
    {
        if (List(peer, listing) && condition(listing))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

std::string Show(const Listing& listing)
{
    std::string shown;
    for (const auto& [guid, listed] : listing)
        shown += guid + " " + listed.role + " " + std::to_string(listed.state) + " " + listed.version +
                 (listed.ready ? " ready\n" : " unready\n");
    return shown;
}

bool IsReadyReplica(const Listing& listing, const std::string& guid)
{
    const auto found = listing.find(guid);
    return found != listing.end() && found->second.role == "replica" && found->second.ready;
}

// Three peer programs in one session (A hosts on 127.0.0.2, B and C joined from .3 and .4) over a
// network that drops 10% of the datagrams and reorders 10% (fixed seed). B and C observe the test
// group; A creates three masters: 0A01 replaced automatically when its master goes, 0A02 not, 0A03
// deleted later. Each appears on B and C as a ready replica after the observer's "Discovered";
// deleting 0A03 with its replicas removes both, and the observers hear it is gone. Then A is killed: once the
// survivors have decided, 0A01 has one master (on B or C) and its replica on the other, and 0A02 is gone on
// both.
TEST(ObjectReplicationTest, MastersReachEveryPeerAndOutliveTheirPeerOverABadNetwork)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build(
        {"--emulate", "13", "--silence-ms", "3000", "--migration-ms", "8000", "--rejoin-ms", "400"}));
    PeerProcess* replicas[] = {&mesh.b, &mesh.c};
    for (PeerProcess* peer : replicas)
        peer->Send("observe 1");
    for (const char* object : {"0A01 auto", "0A02 disable", "0A03 auto"})
        mesh.a.Send(std::string("ocreate 1 ") + object);
    for (const char* guid : {"0A01", "0A02", "0A03"})
        EXPECT_TRUE(mesh.a.Await(std::string(" master ") + guid)) << guid;
    Listing listing;
    for (PeerProcess* peer : replicas)
    {
        for (const char* guid : {"0A01", "0A02", "0A03"})
            EXPECT_TRUE(peer->Await(std::string("discovered 1 ") + guid + " 0")) << guid;
        EXPECT_TRUE(AwaitListing(
            *peer,
            [](const Listing& held) {
                return IsReadyReplica(held, "0A01") && IsReadyReplica(held, "0A02") &&
                       IsReadyReplica(held, "0A03");
            },
            listing))
            << Show(listing);
    }

    mesh.a.Send("odelete 1 0A03 dissolve");
    for (PeerProcess* peer : replicas)
    {
        EXPECT_TRUE(AwaitListing(
            *peer, [](const Listing& held) { return held.count("0A03") == 0 && held.size() == 2; }, listing))
            << Show(listing);
        EXPECT_TRUE(peer->Await("ogone 1 "));
    }
    ASSERT_TRUE(AwaitListing(
        mesh.a, [](const Listing& held) { return held.count("0A03") == 0; }, listing))
        << Show(listing);

    mesh.a.Kill();
    for (PeerProcess* peer : replicas)
        EXPECT_TRUE(peer->Await("event nimbral::sonvel::session::outEvent::PeerGone 1 0 "));
    Listing onB;
    Listing onC;
    const auto decided = [&]
    {
        if (!List(mesh.b, onB) || !List(mesh.c, onC) || onB.count("0A02") != 0 || onC.count("0A02") != 0 ||
            onB.count("0A01") == 0 || onC.count("0A01") == 0)
            return false;
        const Listed& b = onB["0A01"];
        const Listed& c = onC["0A01"];
        return onB.size() == 1 && onC.size() == 1 && b.role != c.role &&
               (b.role == "master" ? c.ready : b.ready);
    };
    const auto end = TestSupport::fTestDeadline();
    bool held = decided();
    while (!held && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held = decided();
    }
    EXPECT_TRUE(held) << "B:\n" << Show(onB) << "C:\n" << Show(onC);
    for (PeerProcess* peer : replicas)
        EXPECT_TRUE(peer->Await("oevent MasterGone "));
    for (PeerProcess* peer : replicas)
        peer->Send("quit");
    for (PeerProcess* peer : replicas)
        EXPECT_TRUE(peer->Await("bye"));
}
// The application's scan of its objects of session 1 (word given): the one record's fields after its
// object reference id, "<local peer> <master peer> <type> <guid> <group> <instance> master|replica
// <major>.<minor>"; empty when no single record came.
std::string ScanOneRecord(PeerProcess& peer, int word)
{
    const std::string mark = std::to_string(word);
    peer.Send("oscan 1 " + mark);
    if (!peer.Await("oscan " + mark + " 1"))
        return std::string();
    for (const std::string& line : peer.Lines())
        if (line.rfind("orecord " + mark + " ", 0) == 0)
        {
            std::istringstream fields(line.substr(9 + mark.size()));
            std::string handle, rest;
            fields >> handle;
            std::getline(fields, rest);
            return rest.empty() ? rest : rest.substr(1);
        }
    return std::string();
}

// Three peer programs as above: A's master 0A01 reaches B and C; B acquires its master role. B's
// object becomes the master one major version on (1.0), and A's and C's objects become B's ready
// replicas of that version. Each peer's scan, through the engine's entry function, then tells the
// same: B (session peer 1) holds the master, A (0) and C (2) replicas of B's, all at 1.0.
TEST(ObjectReplicationTest, AReplicaAcquiresTheMasterRoleAndTheOthersFollowIt)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({"--emulate", "17"}));
    for (PeerProcess* peer : {&mesh.a, &mesh.b, &mesh.c})
        peer->Send("observe 1");
    mesh.a.Send("ocreate 1 0A01 auto");
    Listing listing;
    for (PeerProcess* peer : {&mesh.b, &mesh.c})
        ASSERT_TRUE(AwaitListing(
            *peer, [](const Listing& held) { return IsReadyReplica(held, "0A01"); }, listing))
            << Show(listing);
    mesh.b.Send("oacquire 1 0A01");
    const auto mastered = [](const Listing& held)
    {
        const auto found = held.find("0A01");
        return found != held.end() && found->second.role == "master" && found->second.version == "1.0";
    };
    EXPECT_TRUE(AwaitListing(mesh.b, mastered, listing)) << Show(listing);
    EXPECT_TRUE(mesh.b.Await("oevent MasterRoleAcquired "));
    const auto follows = [](const Listing& held)
    {
        const auto found = held.find("0A01");
        return held.size() == 1 && found != held.end() && found->second.role == "replica" &&
               found->second.ready && found->second.version == "1.0";
    };
    for (PeerProcess* peer : {&mesh.a, &mesh.c})
        EXPECT_TRUE(AwaitListing(*peer, follows, listing)) << Show(listing);
    EXPECT_EQ(ScanOneRecord(mesh.a, 70), "0 1 Test.Thing 0A01 Test.Things 0 replica 1.0");
    EXPECT_EQ(ScanOneRecord(mesh.b, 71), "1 1 Test.Thing 0A01 Test.Things 0 master 1.0");
    EXPECT_EQ(ScanOneRecord(mesh.c, 72), "2 1 Test.Thing 0A01 Test.Things 0 replica 1.0");
    mesh.Quit();
}

// The lines the peer printed that begin with the prefix, in the order printed.
std::vector<std::string> LinesBeginning(PeerProcess& peer, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : peer.Lines())
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// Waits until the peer has printed at least the count of lines beginning with the prefix (until the
// test's deadline at most).
bool AwaitLines(PeerProcess& peer, const std::string& prefix, size_t count)
{
    const auto end = TestSupport::fTestDeadline();
    while (LinesBeginning(peer, prefix).size() < count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return LinesBeginning(peer, prefix).size() >= count;
}

// A's master 0A01 reaches B and C as ready replicas over the bad network (as above).
void CreateReplicatedThing(Mesh& mesh)
{
    for (PeerProcess* peer : {&mesh.b, &mesh.c})
        peer->Send("observe 1");
    mesh.a.Send("ocreate 1 0A01 auto stateful");
    ASSERT_TRUE(mesh.a.Await(" master 0A01"));
    Listing listing;
    for (PeerProcess* peer : {&mesh.b, &mesh.c})
        ASSERT_TRUE(AwaitListing(
            *peer, [](const Listing& held) { return IsReadyReplica(held, "0A01"); }, listing))
            << Show(listing);
}

// Whether the peer has read a state of 0A01's memento in which a member was set (a replica's
// first read can be the created object's zeros).
bool ReadASetState(PeerProcess& peer)
{
    for (const std::string& read : LinesBeginning(peer, "oread "))
    {
        std::istringstream fields(read.substr(6));
        int objectRefId = 0;
        unsigned values[4] = {};
        fields >> objectRefId >> values[0] >> values[1] >> values[2] >> values[3];
        if (values[0] + values[1] + values[2] + values[3] != 0)
            return true;
    }
    return false;
}

// Three peer programs as above; A's master 0A01 changes its memento of four numbers 1000 times,
// change i (0 to 999) setting member i mod 4 to i + 1, in batches of 50, so that A samples many
// states between. A sends the changes after the first batch only once B and C have each read a
// state of it: on a loaded machine A's program could otherwise read every change before it sent a
// state, and the replicas would see only the end. B and C end with A's state (997, 998, 999, 1000:
// the last change of each member); on the way no member goes back (A's values only grow, so an
// older state delivered after a newer would show), every value is one A set (member m holds 0 or a
// value v with (v - 1) mod 4 = m), and every member whose value differs from the delivery before is
// among the touched members.
TEST(ObjectReplicationTest, MementoChangesReachEveryReplicaEndingAtTheMastersState)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({"--emulate", "19"}));
    ASSERT_NO_FATAL_FAILURE(CreateReplicatedThing(mesh));
    for (int i = 0; i < 1000; ++i)
    {
        mesh.a.Send("oset 1 0A01 " + std::to_string(i % 4) + " " + std::to_string(i + 1));
        if (i % 50 == 49)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (i == 49)
            for (PeerProcess* peer : {&mesh.b, &mesh.c})
            {
                const auto end = TestSupport::fTestDeadline();
                while (!ReadASetState(*peer) && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ASSERT_TRUE(ReadASetState(*peer)) << "no state of the first changes read";
            }
    }
    for (PeerProcess* peer : {&mesh.b, &mesh.c})
    {
        ASSERT_TRUE(peer->Await(" 997 998 999 1000 "));
        const std::vector<std::string> reads = LinesBeginning(*peer, "oread ");
        std::vector<unsigned> before(4, 0);
        size_t changes = 0;
        for (const std::string& read : reads)
        {
            std::istringstream fields(read.substr(6));
            int objectRefId = 0;
            std::vector<unsigned> values(4, 0);
            std::string touched;
            fields >> objectRefId >> values[0] >> values[1] >> values[2] >> values[3] >> touched;
            ASSERT_EQ(touched.size(), 4u) << read;
            for (unsigned member = 0; member < 4; ++member)
            {
                EXPECT_GE(values[member], before[member]) << read;
                EXPECT_TRUE(values[member] == 0 || (values[member] - 1) % 4 == member) << read;
                if (values[member] != before[member])
                {
                    EXPECT_EQ(touched[member], '1') << read;
                    ++changes;
                }
            }
            before = values;
        }
        EXPECT_EQ(before, (std::vector<unsigned>{997, 998, 999, 1000}));
        // More than one state arrived: the replica followed the changes, not only their end.
        EXPECT_GT(changes, 4u);
    }
    mesh.Quit();
}

// Three peer programs as above; A's master 0A01 sends 500 ordered broadcasts and 500 ordered
// unicasts (indexes 0 to 249 to B, 250 to 499 to C) of 1 to 600 bytes, so that the larger ones go
// in several 2048-bit parts. B and C each get every broadcast once, whole and in index order, and
// their own unicasts the same way, all from A (peer 0); nothing more comes after.
TEST(ObjectReplicationTest, MasterBroadcastsAndUnicastsArriveOnceEachInOrder)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({"--emulate", "23"}));
    ASSERT_NO_FATAL_FAILURE(CreateReplicatedThing(mesh));
    mesh.a.Send("obroadcast 1 0A01 500 0");
    mesh.a.Send("ounicast 1 0A01 1 250 0");
    mesh.a.Send("ounicast 1 0A01 2 250 250");
    EXPECT_TRUE(mesh.a.Await("osent broadcast 500"));
    EXPECT_TRUE(mesh.a.Await("osent unicast 250"));
    for (auto [peer, first] : {std::pair{&mesh.b, 0}, std::pair{&mesh.c, 250}})
    {
        EXPECT_TRUE(AwaitLines(*peer, "omessage broadcast ", 500));
        EXPECT_TRUE(AwaitLines(*peer, "omessage unicast ", 250));
    }
    // Then one more of each, index 500, behind all of them in their order: once it has come,
    // everything sent before it has had the time its delivery takes, and each came once.
    mesh.a.Send("obroadcast 1 0A01 1 500");
    mesh.a.Send("ounicast 1 0A01 1 1 500");
    mesh.a.Send("ounicast 1 0A01 2 1 500");
    for (PeerProcess* peer : {&mesh.b, &mesh.c})
    {
        EXPECT_TRUE(AwaitLines(*peer, "omessage broadcast ", 501));
        EXPECT_TRUE(AwaitLines(*peer, "omessage unicast ", 251));
    }
    for (auto [peer, first] : {std::pair{&mesh.b, 0}, std::pair{&mesh.c, 250}})
        for (auto [kind, from, count] : {std::tuple{"broadcast", 0, 500}, std::tuple{"unicast", first, 250}})
        {
            const std::vector<std::string> got = LinesBeginning(*peer, std::string("omessage ") + kind + " ");
            ASSERT_EQ(got.size(), size_t(count) + 1) << kind;
            for (int i = 0; i <= count; ++i)
            {
                std::istringstream fields(got[size_t(i)].substr(9 + std::string(kind).size()));
                int objectRefId = 0, sender = -1, index = -1, bytes = 0;
                std::string whole;
                fields >> objectRefId >> sender >> index >> bytes >> whole;
                const int expected = i < count ? from + i : 500;
                EXPECT_EQ(index, expected) << got[size_t(i)];
                EXPECT_EQ(sender, 0) << got[size_t(i)];
                EXPECT_EQ(bytes, 1 + expected * 37 % 600) << got[size_t(i)];
                EXPECT_EQ(whole, "whole") << got[size_t(i)];
            }
        }
    mesh.Quit();
}

// Two peer programs in one session (A hosts, B joined) each measure with a latency object of their
// own. Once A's latency group holds both objects ready, each of A's five probes is answered by B's
// replica once: one report and one statistics line per probe.
TEST(ObjectReplicationTest, LatencyProbesCrossTwoPeersOneReportEach)
{
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b));
    // Each start answers OkAsync: its object is made by the object manager.
    a.Send("lstart 1 0B01");
    b.Send("lstart 1 0B02");
    EXPECT_TRUE(a.Await("lstart 2"));
    EXPECT_TRUE(b.Await("lstart 2"));
    bool ready = false;
    const auto end = TestSupport::fTestDeadline();
    while (!ready && std::chrono::steady_clock::now() < end)
    {
        a.Clear();
        a.Send("lready 1 2");
        ASSERT_TRUE(a.Await("lready "));
        ready = a.Count("lready yes", 0) == 1;
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ready);
    a.Clear();
    for (int tag = 1; tag <= 5; ++tag)
        a.Send("lprobe " + std::to_string(tag));
    for (int tag = 1; tag <= 5; ++tag)
        EXPECT_TRUE(a.Await("latency " + std::to_string(tag) + " 1")) << tag;
    // Once more than the reports took: nothing twice.
    for (int tag = 1; tag <= 5; ++tag)
    {
        EXPECT_EQ(a.Count("latency " + std::to_string(tag) + " 1", tag == 1 ? 1000 : 0), 1u) << tag;
        size_t lines = 0;
        for (const std::string& line : a.Lines())
            lines += line.rfind("log NIMBRAL_STATS Latency,, ", 0) == 0 && line.size() > 3 &&
                     line.substr(line.rfind(", ") + 2) == std::to_string(tag);
        EXPECT_EQ(lines, 1u) << tag;
    }
    QuitBoth(a, b);
}
} // namespace
} // namespace nimbral::sonvel
