// Games in processes of their own, each driving its engine through the library's public interface
// only (nimbral_public_peer: the global controller, the posting functions, the public events), on
// loopback addresses 127.0.0.2 to 127.0.0.5, over the built-in network emulator.
#include "nimbral/testing/PeerProcess.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using nimbral::Testing::PeerProcess;

// The words of the last line that starts with the prefix (empty when none did).
std::vector<std::string> LastWords(PeerProcess& peer, const std::string& prefix)
{
    std::vector<std::string> words;
    for (const std::string& line : peer.Lines())
        if (line.rfind(prefix, 0) == 0)
        {
            words.clear();
            std::istringstream split(line);
            for (std::string word; split >> word;)
                words.push_back(word);
        }
    return words;
}

// The masters and replicas of the object that the peer's scan of the session lists.
struct Roles
{
    int masters = 0;
    int replicas = 0;
};
Roles Scan(PeerProcess& peer, const std::string& session, const std::string& guid)
{
    peer.Clear();
    peer.Send("oscan " + session);
    Roles roles;
    if (!peer.Await("oscan " + session + " "))
        return roles;
    for (const std::string& line : peer.Lines())
        if (line.rfind("orecord ", 0) == 0 && line.size() > guid.size() &&
            line.compare(line.size() - guid.size(), guid.size(), guid) == 0)
            ++(line.find(" master ") != std::string::npos ? roles.masters : roles.replicas);
    return roles;
}

class PublicInterfaceTest : public ::testing::TestWithParam<int>
{
};

// H hosts session 0c0d; A, B and C each add a local player and join it by the player's join
// request (from their home sessions), which H's game admits; H creates the object 0A01, which
// reaches A, B and C as a replica once their observers found it; C leaves and the others see it go;
// H is killed: A and B, the survivors, elect the same new host and the object keeps exactly one
// master between them. All of it within a deadline, at 0 % and at 30 % of every datagram lost.
TEST_P(PublicInterfaceTest, CreateJoinReplicateLeaveAndMigrateThroughThePublicInterface)
{
    const int loss = GetParam();
    const auto start = std::chrono::steady_clock::now();
    const auto options = [&](int seed)
    {
        return std::vector<std::string>{
            "--loss", std::to_string(loss), "--seed", std::to_string(seed), "--silence-ms",
            "3000",   "--rejoin-ms",        "500",    "--migration-ms",     "15000"};
    };
    PeerProcess h, a, b, c;
    PeerProcess* joiners[] = {&a, &b, &c};
    ASSERT_TRUE(h.StartProgram(NIMBRAL_PUBLIC_PEER_PROGRAM, "127.0.0.2", options(11)));
    const char* addresses[] = {"127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(joiners[i]->StartProgram(NIMBRAL_PUBLIC_PEER_PROGRAM, addresses[i], options(12 + i)));

    h.Send("create public 0c0d");
    ASSERT_TRUE(h.Await("created 1 "));
    const std::string session = LastWords(h, "created 1 ").at(2);
    h.Send("observe " + session);

    // Each joiner's game: its local player first, then the player's join request. Lost datagrams
    // can make a join fail (a peer that is no member yet is dropped when its request does not
    // arrive in time); the game then asks again, as a game does.
    std::vector<std::string> joined(3);
    for (int i = 0; i < 3; ++i)
    {
        PeerProcess& joiner = *joiners[i];
        joiner.Send("player " + std::to_string(i + 1));
        ASSERT_TRUE(joiner.Await("player 1"));
        for (int attempt = 0; attempt < 3 && LastWords(joiner, "joined 1 ").empty(); ++attempt)
        {
            joiner.Clear();
            joiner.Send("join " + h.Peer() + " 0c0d");
            ASSERT_TRUE(joiner.Await("joined "));
        }
        ASSERT_FALSE(LastWords(joiner, "joined 1 ").empty());
        joined[i] = LastWords(joiner, "joined 1 ").at(2);
        joiner.Send("observe " + joined[i]);
    }
    EXPECT_TRUE(h.Await("joinrequest " + session + " "));

    // The game hears a peer leave only once it heard it come: the mesh is complete first.
    std::vector<std::string> ids(3);
    for (int i = 0; i < 3; ++i)
        ids[i] = LastWords(*joiners[i], "joined 1 ").at(3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(h.Await("peer connected " + session + " " + ids[i]));
        EXPECT_TRUE(joiners[i]->Await("peer connected " + joined[i] + " 0"));
        for (int j = 0; j < 3; ++j)
        {
            if (j != i)
            {
                EXPECT_TRUE(joiners[i]->Await("peer connected " + joined[i] + " " + ids[j]));
            }
        }
    }

    h.Send("ocreate " + session + " 0A01");
    ASSERT_TRUE(h.Await("ocreated 1 " + session + " "));
    ASSERT_NE(LastWords(h, "ocreated 1 ").at(4), "replica");
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(joiners[i]->Await("discovered " + joined[i] + " 0A01 0"));
        ASSERT_TRUE(joiners[i]->Await("ocreated 1 " + joined[i] + " "));
        EXPECT_EQ(LastWords(*joiners[i], "ocreated 1 ").at(4), "replica");
    }

    // C leaves: the others see its peer go.
    const std::string& leaver = ids[2];
    for (PeerProcess* peer : {&h, &a, &b})
        peer->Clear();
    c.Send("leave " + joined[2]);
    EXPECT_TRUE(h.Await("peer gone " + session + " " + leaver));
    EXPECT_TRUE(a.Await("peer gone " + joined[0] + " " + leaver));
    EXPECT_TRUE(b.Await("peer gone " + joined[1] + " " + leaver));

    // H dies: A and B migrate to one new host, and the object has one master again.
    h.Kill();
    ASSERT_TRUE(a.Await("migration end " + joined[0] + " "));
    ASSERT_TRUE(b.Await("migration end " + joined[1] + " "));
    const std::string hostOnA = LastWords(a, "migration end ").at(3);
    const std::string hostOnB = LastWords(b, "migration end ").at(3);
    EXPECT_EQ(hostOnA, hostOnB);
    EXPECT_NE(hostOnA, "0");
    EXPECT_NE(hostOnA, "-1");
    Roles onA, onB;
    for (int round = 0; round < 100; ++round)
    {
        onA = Scan(a, joined[0], "0A01");
        onB = Scan(b, joined[1], "0A01");
        if (onA.masters + onB.masters == 1 && onA.masters + onA.replicas == 1 &&
            onB.masters + onB.replicas == 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(onA.masters + onB.masters, 1)
        << "A " << onA.masters << "/" << onA.replicas << ", B " << onB.masters << "/" << onB.replicas;
    EXPECT_EQ(onA.masters + onA.replicas, 1);
    EXPECT_EQ(onB.masters + onB.replicas, 1);

    for (PeerProcess* peer : {&a, &b, &c})
        peer->Send("quit");
    for (PeerProcess* peer : {&a, &b, &c})
        EXPECT_TRUE(peer->Await("bye"));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(seconds, 120) << "the run took " << seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Loss, PublicInterfaceTest, ::testing::Values(0, 30),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Percent"; });
} // namespace
