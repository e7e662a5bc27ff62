#pragma once

// What the co-op tests and the co-op join benchmark share: the sample tree prepared for a
// headless match, the runs of a host and of a client in their trees, a network of their own
// that loses a share of its datagrams, and two machines of their own on one local network.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"
#include "support/PortLease.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
// A tree with the sample data, which draws nothing of the world: the match is checked, not
// its pictures.
inline void fPrepareTree(const tGameTree& tree)
{
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("spawnchecks.ini", "Resources_Errors_SpawnWhileStillLoading = \"None\"\n");
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
}

// A run of the program in the tree, in fast frames unless `fast` is false (then in real time);
// the Steam stand-in keeps its lobbies in the tree (a folder for each program: only the LAN
// module's search finds the host).
inline TestSupport::tChildRun fCoopRun(const tGameTree& tree, const std::vector<std::string>& arguments,
                                       bool fast = true)
{
    const fs::path lobbies = tree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    std::vector<std::string> all = {"--headless"};
    if (fast)
    {
        all.push_back("--fast");
    }
    all.insert(all.end(), arguments.begin(), arguments.end());
    return tree.fProgramRun(all, {"GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
}

// Whether a UDP socket can bind the address and port now.
inline bool fUdpFree(const char* address, int port)
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0)
    {
        return false;
    }
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &at.sin_addr);
    const bool free = ::bind(socket, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0;
    ::close(socket);
    return free;
}

// A game port whose next port is free too, on both addresses the two programs bind, leased to
// this test program until it ends, so that no test beside it takes either before the programs
// bind them (support/PortLease.hpp). 0 when none is.
inline int fFreeGamePort()
{
    return TestSupport::fLeasePorts(2, [](int port)
                                    { return fUdpFree("127.0.0.1", port) && fUdpFree("127.0.0.2", port); });
}

// Runs the host beside the test and returns once it says it hosts, or once it ended without
// saying so (its run is bounded by its time): a client searches for its host only for a while
// from its start, so it must not start while a loaded machine still loads the host.
inline std::future<TestSupport::tChildResult> fHostBeside(TestSupport::tChildRun run)
{
    const auto hosts = std::make_shared<std::promise<void>>();
    std::future<void> hosting = hosts->get_future();
    run.mNoticeWhen = "Hosting a co-op game on";
    run.mOnNotice = [hosts] { hosts->set_value(); };
    std::future<TestSupport::tChildResult> host =
        std::async(std::launch::async, [run = std::move(run)] { return TestSupport::fRunChild(run); });
    while (hosting.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
           host.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
    }
    return host;
}

// A network of the test's own: a network namespace whose loopback loses a share of the UDP
// datagrams it delivers (an nftables rule drawing a random number per datagram, dropping on
// arrival, so that the sender never hears of it; no rule for a share of 0), its addresses
// 127.0.0.0/8 apart from the machine's. Made only where the test may (as root, with `ip` and
// `nft`); gone with the object.
class tLossyNetwork
{
public:
    tLossyNetwork() = default;
    ~tLossyNetwork()
    {
        if (mMade)
        {
            fRun("ip", {"netns", "delete", mName});
        }
    }
    tLossyNetwork(const tLossyNetwork&) = delete;
    tLossyNetwork& operator=(const tLossyNetwork&) = delete;

    // False, with the reason, where no such network can be made here.
    bool fMake(int lossPercent, const fs::path& rules, std::string& why)
    {
        if (::geteuid() != 0)
        {
            why = "a network namespace needs root";
            return false;
        }
        mName = "gavrolt-coop-" + std::to_string(::getpid());
        fRun("ip", {"netns", "delete", mName});
        if (!fRun("ip", {"netns", "add", mName}))
        {
            why = "`ip netns add` failed (is iproute2 there?)";
            return false;
        }
        mMade = true;
        std::ofstream(rules) << "table inet gavrolt_loss {\n"
                                "  chain arrivals {\n"
                                "    type filter hook input priority 0; policy accept;\n"
                                "    iif lo meta l4proto udp numgen random mod 100 < "
                             << lossPercent << " drop\n  }\n}\n";
        if (!fRun("ip", {"netns", "exec", mName, "ip", "link", "set", "lo", "up"}) ||
            (lossPercent > 0 && !fRun("ip", {"netns", "exec", mName, "nft", "-f", rules.string()})))
        {
            why = "the namespace's loopback or its loss rule could not be set up (is nftables there?)";
            return false;
        }
        return true;
    }
    // The run, inside the namespace.
    TestSupport::tChildRun fInside(TestSupport::tChildRun run) const
    {
        run.mArguments.insert(run.mArguments.begin(), {"netns", "exec", mName, run.mProgram});
        run.mProgram = "ip";
        return run;
    }

private:
    static bool fRun(const std::string& program, std::vector<std::string> arguments)
    {
        TestSupport::tChildRun run;
        run.mProgram = program;
        run.mArguments = std::move(arguments);
        return TestSupport::fRunChild(run).fExitCode() == 0;
    }

    std::string mName;
    bool mMade = false;
};

// Two machines of the test's own on one local network: two network namespaces joined by a
// virtual Ethernet pair, the host's at 10.77.0.1/24 and the client's at 10.77.0.2/24, each with
// its loopback up and a default route through the pair (a broadcast to 255.255.255.255 has its
// way out). Made only where the test may (as root, with `ip`); gone with the object.
class tTwoMachines
{
public:
    static constexpr const char* cHostAddress = "10.77.0.1";
    static constexpr const char* cClientAddress = "10.77.0.2";

    tTwoMachines() = default;
    ~tTwoMachines()
    {
        for (const std::string& name : mMade)
        {
            fRun({"netns", "delete", name});
        }
    }
    tTwoMachines(const tTwoMachines&) = delete;
    tTwoMachines& operator=(const tTwoMachines&) = delete;

    // False, with the reason, where the two cannot be made here.
    bool fMake(std::string& why)
    {
        if (::geteuid() != 0)
        {
            why = "network namespaces need root";
            return false;
        }
        const std::string id = std::to_string(::getpid());
        mNames[0] = "gavrolt-lan-h-" + id;
        mNames[1] = "gavrolt-lan-c-" + id;
        // The pair's ends are named within the 15 characters of an interface name.
        const std::string ends[2] = {"gvh" + id, "gvc" + id};
        for (const std::string& name : mNames)
        {
            fRun({"netns", "delete", name});
            if (!fRun({"netns", "add", name}))
            {
                why = "`ip netns add` failed (is iproute2 there?)";
                return false;
            }
            mMade.push_back(name);
        }
        const char* const addresses[2] = {"10.77.0.1/24", "10.77.0.2/24"};
        bool made = fRun({"link", "add", ends[0], "type", "veth", "peer", "name", ends[1]});
        for (int i = 0; i < 2 && made; ++i)
        {
            made = fRun({"link", "set", ends[i], "netns", mNames[i]}) &&
                   fRun({"-n", mNames[i], "link", "set", "lo", "up"}) &&
                   fRun({"-n", mNames[i], "addr", "add", addresses[i], "dev", ends[i]}) &&
                   fRun({"-n", mNames[i], "link", "set", ends[i], "up"}) &&
                   fRun({"-n", mNames[i], "route", "add", "default", "dev", ends[i]});
        }
        if (!made)
        {
            fRun({"link", "delete", ends[0]});
            why = "the virtual Ethernet pair between the namespaces could not be set up";
            return false;
        }
        return true;
    }
    // The run on the host's machine (0) or the client's (1).
    TestSupport::tChildRun fOn(int machine, TestSupport::tChildRun run) const
    {
        run.mArguments.insert(run.mArguments.begin(), {"netns", "exec", mNames[machine], run.mProgram});
        run.mProgram = "ip";
        return run;
    }

private:
    static bool fRun(std::vector<std::string> arguments)
    {
        TestSupport::tChildRun run;
        run.mProgram = "ip";
        run.mArguments = std::move(arguments);
        return TestSupport::fRunChild(run).fExitCode() == 0;
    }

    std::string mNames[2];
    std::vector<std::string> mMade;
};
} // namespace GameTests
