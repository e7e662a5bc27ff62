// The game program's frame rate, run headless through its own frame loop.
//
// The dev level: the program on the sample tree, its frames back to back (`--fast`), once
// closing after 150 frames (the front end and the level's first half second) and once after
// 290 (the level's frames up to its script's end): the second run's extra time is what 140
// frames of the dev level cost, and "fps" is 140 over it. Each repetition runs both; the
// median of the repetitions is the figure (`--benchmark_repetitions=5` by default here).
//
// The empty game root: the program on a root with nothing in it, in real time, once for 120
// frames and once for 420: "fps" is 300 over the difference of their wall-clock times, "cpu"
// the difference of their processor times over it (1.0: one whole core).
//
// llvmpipe rasterises on 8 threads (`LP_NUM_THREADS=8`) unless the caller's environment says
// otherwise, so that figures from machines of other sizes compare; "load" is the machine's
// one-minute load average after the run, which the figures depend on.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
double fWallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

struct tRun
{
    bool mOk = false;
    double mWall = 0.0;
    double mCpu = 0.0;
};

// The environment the game program runs in: this one, with llvmpipe on 8 threads unless it
// names a count.
std::vector<std::string> fGameEnvironment()
{
    std::vector<std::string> variables;
    bool threads = false;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        variables.emplace_back(*variable);
        threads = threads || variables.back().rfind("LP_NUM_THREADS=", 0) == 0;
    }
    if (!threads)
    {
        variables.emplace_back("LP_NUM_THREADS=8");
    }
    return variables;
}

// The one-minute load average, 0 where it cannot be read.
double fLoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0.0;
    file >> load;
    return file ? load : 0.0;
}

// Runs the game program with the arguments, its output thrown away; its wall-clock and
// processor seconds.
tRun fRunGame(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string program = GAV_GAME_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
    {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = fGameEnvironment();
    std::vector<char*> envp;
    for (std::string& variable : variables)
    {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    tRun run;
    const double start = fWallSeconds();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) == child)
        {
            run.mWall = fWallSeconds() - start;
            run.mCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
            run.mOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The dev level at a size: frames a second over 140 of its frames.
void DevLevel(benchmark::State& state)
{
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    double fps = 0.0;
    for (auto _ : state)
    {
        const tRun shorter = fRunGame({"--headless", "--fast", "--size", size, "--frames", "150"});
        const tRun longer = fRunGame({"--headless", "--fast", "--size", size, "--frames", "290"});
        if (!shorter.mOk || !longer.mOk || longer.mWall <= shorter.mWall)
        {
            state.SkipWithError("the game program did not run");
            return;
        }
        const double seconds = longer.mWall - shorter.mWall;
        state.SetIterationTime(seconds / 140.0);
        fps = 140.0 / seconds;
    }
    state.counters["fps"] = fps;
    state.counters["load"] = fLoadAverage();
}
BENCHMARK(DevLevel)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// An empty game root in real time: the frame rate it holds and the processor it takes, over
// the 300 frames by which a run of 420 outlasts one of 120 (start-up and shutdown cancel out).
void EmptyRoot(benchmark::State& state)
{
    char folder[] = "/tmp/gavrolt-empty-root-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    double fps = 0.0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        const tRun shorter = fRunGame({"--headless", "--root", folder, "--frames", "120"});
        const tRun longer = fRunGame({"--headless", "--root", folder, "--frames", "420"});
        if (!shorter.mOk || !longer.mOk || longer.mWall <= shorter.mWall)
        {
            state.SkipWithError("the game program did not run");
            break;
        }
        const double seconds = longer.mWall - shorter.mWall;
        state.SetIterationTime(seconds / 300.0);
        fps = 300.0 / seconds;
        cpu = (longer.mCpu - shorter.mCpu) / seconds;
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    state.counters["fps"] = fps;
    state.counters["cpu"] = cpu;
    state.counters["load"] = fLoadAverage();
}
BENCHMARK(EmptyRoot)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
