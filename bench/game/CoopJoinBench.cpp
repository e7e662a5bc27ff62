// How long a player takes to join a co-op game through a network that loses a share of its
// datagrams: two game programs, headless and fast, in a network namespace of their own whose
// loopback drops that share on arrival (as the co-op tests make it: root, `ip` and `nft`). The
// host hosts at 127.0.0.5:6210; once it says so the client starts with `--join 127.0.0.5:6210`
// (CoopJoinByDiscovery: `--host 6210` and `--join 6210`, the host found by LAN discovery), and
// the time from the client's start to its line "Joined the co-op game" is the session's
// figure (the client's own start-up, its search and the way into the host's lobby). The client
// is stopped once joined, then the host. Each repetition is one session; the median of the
// repetitions (ten) is the figure, for no loss, 10 % and 30 %. "load" is the machine's
// one-minute load average after the run.

#include "CoopRuns.hpp"

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using GameTests::tGameTree;

// A session's run may take this long (a loaded machine's start-up and a search through loss).
constexpr int cRunLimitMs = 120000;

// The sessions' figures for the host's and the client's arguments.
void fJoinThrough(benchmark::State& state, const std::vector<std::string>& hostArguments,
                  const std::vector<std::string>& joinArguments)
{
    const int loss = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        const tGameTree hostTree;
        const tGameTree clientTree;
        GameTests::tLossyNetwork network;
        std::string why;
        if (!network.fMake(loss, hostTree.fTree() / "loss.nft", why))
        {
            state.SkipWithError(why.c_str());
            return;
        }
        GameTests::fPrepareTree(hostTree);
        GameTests::fPrepareTree(clientTree);

        const auto hostPid = std::make_shared<std::atomic<pid_t>>(0);
        TestSupport::tChildRun host = network.fInside(GameTests::fCoopRun(hostTree, hostArguments));
        host.mTimeoutMs = cRunLimitMs;
        host.mWhileRunning = [hostPid](pid_t pid) { hostPid->store(pid); };
        std::future<TestSupport::tChildResult> hosting = GameTests::fHostBeside(std::move(host));

        TestSupport::tChildRun join = network.fInside(GameTests::fCoopRun(clientTree, joinArguments));
        join.mTimeoutMs = cRunLimitMs;
        join.mSignalWhen = "Joined the co-op game";
        join.mSignal = SIGTERM;
        const auto start = std::chrono::steady_clock::now();
        const TestSupport::tChildResult client = TestSupport::fRunChild(join);
        if (const pid_t pid = hostPid->load(); pid > 0)
        {
            ::kill(pid, SIGTERM);
        }
        hosting.get();
        if (!client.fSignalled())
        {
            state.SkipWithError("the client did not join");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(client.mSignalledAt - start).count());
    }
    double load = 0.0;
    if (::getloadavg(&load, 1) == 1)
    {
        state.counters["load"] = load;
    }
}
// The host at a known address.
void CoopJoin(benchmark::State& state)
{
    fJoinThrough(state, {"--host", "127.0.0.5:6210"}, {"--join", "127.0.0.5:6210"});
}
// The host found by LAN discovery (`--join PORT`: the client's search of this machine).
void CoopJoinByDiscovery(benchmark::State& state)
{
    fJoinThrough(state, {"--host", "6210"}, {"--join", "6210"});
}
// Both ways of joining run at 0, 10 and 30 % loss, ten sessions each, timed by the bench itself.
void fJoinRuns(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("loss")
        ->Arg(0)
        ->Arg(10)
        ->Arg(30)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(CoopJoin)->Apply(fJoinRuns);
BENCHMARK(CoopJoinByDiscovery)->Apply(fJoinRuns);
} // namespace

BENCHMARK_MAIN();
