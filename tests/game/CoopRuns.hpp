#pragma once

// What the co-op tests and the co-op join benchmark share: the sample tree prepared for a
// headless match, the runs of a host and of a client in their trees, and a network of their own
// that loses a share of its datagrams.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <unistd.h>

#include <chrono>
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

// A run of the program in the tree; the Steam stand-in keeps its lobbies in the tree (a folder
// for each program: only the LAN module's search finds the host).
inline TestSupport::tChildRun fCoopRun(const tGameTree& tree, const std::vector<std::string>& arguments)
{
    const fs::path lobbies = tree.fTree() / "lobbies";
    fs::create_directories(lobbies);
    std::vector<std::string> all = {"--headless", "--fast"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return tree.fProgramRun(all, {"GAVROLT_STEAM_LOBBY_FOLDER=" + lobbies.string()});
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
        run.mTimeoutMs = 20000;
        return TestSupport::fRunChild(run).fExitCode() == 0;
    }

    std::string mName;
    bool mMade = false;
};
} // namespace GameTests
