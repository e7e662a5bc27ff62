// The game program's frame rate, run headless through its own frame loop.
//
// The dev level with a player joined (`Debug_Players_JoinWithoutInput`, as a person pressing a
// key in the front end), on a copy of the sample tree with a user folder of its own and no
// settings file: the settings are the ones a first start on this machine picks for its
// renderer. The program's frames run back to back (`--fast`), once closing after 150 frames
// (the front end and the level's first half second) and once after 290 (the level's frames up
// to its script's end): the second run's extra time is what 140 frames of the dev level cost,
// and "fps" is 140 over it. Each repetition runs both; the median of the repetitions is the
// figure (`--benchmark_repetitions=5` by default here).
//
// The idle front end: the same tree with the front end's script replaced by one that never
// starts a level, a player joined, in real time, once for 120 frames and once for 420: "fps"
// is 300 over the difference of their wall-clock times, "cpu" the difference of their processor
// times over it (1.0: one whole core). The empty game root likewise, on a root with nothing in
// it.
//
// llvmpipe rasterises on 8 threads (`LP_NUM_THREADS=8`) unless the caller's environment says
// otherwise, so that figures from machines of other sizes compare; "load" is the machine's
// one-minute load average after the run, which the figures depend on.

#include "scriptc/ScriptCompiler.hpp"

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
#include <functional>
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
// names a count, and the user's data (the settings file among it) in `userData` when given.
std::vector<std::string> fGameEnvironment(const std::string& userData)
{
    std::vector<std::string> variables;
    bool threads = false;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string text = *variable;
        if (!userData.empty() && text.rfind("XDG_DATA_HOME=", 0) == 0)
        {
            continue;
        }
        variables.push_back(text);
        threads = threads || text.rfind("LP_NUM_THREADS=", 0) == 0;
    }
    if (!threads)
    {
        variables.emplace_back("LP_NUM_THREADS=8");
    }
    if (!userData.empty())
    {
        variables.push_back("XDG_DATA_HOME=" + userData);
    }
    return variables;
}

// A copy of the sample tree in a temporary folder, a player joined by its options: the game
// root and a user-data folder beside it, made anew (no settings file) for each run.
class tJoinedTree
{
public:
    explicit tJoinedTree(bool stayInTheFrontEnd)
    {
        char folder[] = "/tmp/gavrolt-bench-tree-XXXXXX";
        if (mkdtemp(folder) == nullptr)
        {
            return;
        }
        mFolder = folder;
        std::error_code error;
        std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive, error);
        if (error)
        {
            return;
        }
        std::ofstream(fRoot() + "/join.ini") << "Debug_Players_JoinWithoutInput = 1\n";
        if (stayInTheFrontEnd)
        {
            // The front end with its level logic and nothing asked for.
            const std::string script = "//@import gameflags.nut\n"
                                       "//@standard 0 OnFrontEndCreate\n"
                                       "function OnFrontEndCreate(entity) { entity.Logic = LevelLogic() }\n";
            std::vector<Ekr::u8> image;
            std::string why;
            if (!Ekr::Tools::fCompileScriptSource(script, "frontend.nut", {}, image, why))
            {
                return;
            }
            std::ofstream(fRoot() + "/levels/frontend/frontend.nutb", std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()),
                       static_cast<std::streamsize>(image.size()));
        }
        mReady = true;
    }
    ~tJoinedTree()
    {
        std::error_code error;
        if (!mFolder.empty())
        {
            std::filesystem::remove_all(mFolder, error);
        }
    }
    bool fReady() const { return mReady; }
    std::string fRoot() const { return mFolder + "/root"; }
    // A user-data folder without settings.
    std::string fFreshUserData() const
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder + "/user", error);
        std::filesystem::create_directories(mFolder + "/user", error);
        return mFolder + "/user";
    }

private:
    std::string mFolder;
    bool mReady = false;
};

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
tRun fRunGame(const std::vector<std::string>& arguments, const std::string& userData = {})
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
    std::vector<std::string> variables = fGameEnvironment(userData);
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

// The dev level at a size, a player joined: frames a second over 140 of its frames.
void DevLevel(benchmark::State& state)
{
    const tJoinedTree tree(false);
    if (!tree.fReady())
    {
        state.SkipWithError("no copy of the sample tree");
        return;
    }
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    double fps = 0.0;
    for (auto _ : state)
    {
        const std::vector<std::string> arguments = {"--headless", "--fast",     "--size",  size,
                                                    "--root",     tree.fRoot(), "--frames"};
        std::vector<std::string> shorterArguments = arguments, longerArguments = arguments;
        shorterArguments.push_back("150");
        longerArguments.push_back("290");
        const tRun shorter = fRunGame(shorterArguments, tree.fFreshUserData());
        const tRun longer = fRunGame(longerArguments, tree.fFreshUserData());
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

// Frames a second and processor time over the 300 frames by which a real-time run of 420
// outlasts one of 120.
void fRealTime(benchmark::State& state, const std::vector<std::string>& arguments,
               const std::string& userData, const std::function<std::string()>& freshUserData)
{
    double fps = 0.0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        std::vector<std::string> shorterArguments = arguments, longerArguments = arguments;
        shorterArguments.push_back("120");
        longerArguments.push_back("420");
        const tRun shorter = fRunGame(shorterArguments, freshUserData ? freshUserData() : userData);
        const tRun longer = fRunGame(longerArguments, freshUserData ? freshUserData() : userData);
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
    state.counters["fps"] = fps;
    state.counters["cpu"] = cpu;
    state.counters["load"] = fLoadAverage();
}

// The front end with a player joined and nothing moving, in real time at 1280 x 720.
void IdleFrontEnd(benchmark::State& state)
{
    const tJoinedTree tree(true);
    if (!tree.fReady())
    {
        state.SkipWithError("no copy of the sample tree");
        return;
    }
    fRealTime(state, {"--headless", "--size", "1280x720", "--root", tree.fRoot(), "--frames"}, {},
              [&tree] { return tree.fFreshUserData(); });
}
BENCHMARK(IdleFrontEnd)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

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
    fRealTime(state, {"--headless", "--root", folder, "--frames"}, {}, {});
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(EmptyRoot)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
