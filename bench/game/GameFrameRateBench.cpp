// The game program's frame rate, run through its own frame loop, headless and in a window.
//
// The dev level with a player joined (`Debug_Players_JoinWithoutInput`, as a person pressing a
// key in the front end), on a copy of the sample tree with a user folder of its own and no
// settings file: the settings are the ones a first start on this machine picks for its
// renderer, which each run's label shows (the rendering attributes the start wrote). The program's frames run
// back to back (`--fast`), once closing after 170 frames (the front end, then the level's load and its first
// frames: the front end asks for the level at 2 s of game time, frame 120, and the level runs from 2.58 s,
// frame 155) and once after 310: the second run's extra time is what 140 frames of the running level cost,
// and "fps" is 140 over it. Each repetition runs both; the median of the repetitions is the figure
// (`--benchmark_repetitions=5` by default here). `DevLevel/W/H/0` runs headless, `DevLevel/W/H/1` in
// a window of that size on an X display of the bench's own (Xvfb, 1920 x 1080), its front end's
// script asking for the level two seconds in as the shipped one does where nobody can play.
//
// The idle front end, a player joined, in real time, once for 120 frames and once for 420: "fps"
// is 300 over the difference of their wall-clock times. "cpu" is the processor time the longer
// run takes while it runs its frames (sampled from the system every 50 ms, from the time the
// shorter run took to half a second before its end: start-up and shutdown left out) over that
// wall-clock time (1.0: one whole core); "cpuFrames" is what the 300 frames cost by the two
// runs' whole processor times (the longer run's less the shorter's, start-up and shutdown
// cancelling out) over the same difference of wall-clock times. `IdleFrontEndWindow` is what a
// player meets: the shipped tree (its front end's own script, waiting for "Play") in a window of
// 1280 x 720 on the bench's X display; `IdleFrontEnd` the same headless, where the shipped script
// would start the level by itself, so there it is replaced by one that starts none.
//
// Without Xvfb the window's benchmarks are skipped with a message. The benchmarks are run in
// random order repetition by repetition (`--benchmark_enable_random_interleaving`) unless the
// command line chooses, so that the window's and the headless figures meet the same load.
//
// llvmpipe rasterises on 8 threads (`LP_NUM_THREADS=8`) unless the caller's environment says
// otherwise, so that figures from machines of other sizes compare; "load" is the machine's
// one-minute load average after the run, which the figures depend on.

#include "scriptc/ScriptCompiler.hpp"
#include "support/ChildProcess.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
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
    // (wall-clock seconds since the start, processor seconds of the whole process so far), while
    // it ran.
    std::vector<std::pair<double, double>> mSamples;
};

using TestSupport::fProcessCpuSeconds;

// The game program and the sample tree it runs on: this build's, unless `GAV_BENCH_GAME_PROGRAM`
// and `GAV_BENCH_SAMPLE_ROOT` name another build's, to measure the two side by side.
std::string fFromEnvironment(const char* variable, const char* fallback)
{
    const char* const value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The environment the game program runs in: this one, with llvmpipe on 8 threads unless it
// names a count, the user's data (the settings file among it) in `userData` and the X display
// `display` when given.
std::vector<std::string> fGameEnvironment(const std::string& userData, const std::string& display = {})
{
    std::vector<std::string> variables;
    bool threads = false;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string text = *variable;
        if ((!userData.empty() && text.rfind("XDG_DATA_HOME=", 0) == 0) ||
            (!display.empty() && text.rfind("DISPLAY=", 0) == 0))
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
    if (!display.empty())
    {
        variables.push_back("DISPLAY=" + display);
    }
    return variables;
}

// Starts a program with the arguments and environment, its standard output into `output` (-1:
// thrown away) and its errors thrown away; 0 when it did not start.
pid_t fSpawn(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& variables, int output = -1)
{
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (std::string& argument : copies)
    {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = variables;
    std::vector<char*> envp;
    for (std::string& variable : environment)
    {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
    {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    }
    else
    {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const bool started =
        posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? child : 0;
}

// An X display of the bench's own (Xvfb, 1920 x 1080) for the window's runs; empty when Xvfb
// cannot start or its display never answers.
class tXDisplay
{
public:
    tXDisplay()
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
        {
            return;
        }
        // The server writes its display number on the descriptor once it listens.
        mServer = fSpawn("Xvfb",
                         {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
                         fGameEnvironment({}), pipe[1]);
        close(pipe[1]);
        std::string number;
        char c = 0;
        while (mServer != 0 && read(pipe[0], &c, 1) == 1 && c != '\n')
        {
            number += c;
        }
        close(pipe[0]);
        if (number.empty())
        {
            return;
        }
        // The display counts once a client gets its answer (at most 10 s).
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const pid_t probe = fSpawn("xwininfo", {"-root", "-display", ":" + number}, fGameEnvironment({}));
            int status = 0;
            if (probe != 0 && waitpid(probe, &status, 0) == probe && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0)
            {
                mDisplay = ":" + number;
                return;
            }
            usleep(100'000);
        }
    }
    ~tXDisplay()
    {
        if (mServer != 0)
        {
            kill(mServer, SIGTERM);
            int status = 0;
            waitpid(mServer, &status, 0);
        }
    }
    tXDisplay(const tXDisplay&) = delete;
    tXDisplay& operator=(const tXDisplay&) = delete;
    const std::string& fName() const noexcept { return mDisplay; }

private:
    pid_t mServer = 0;
    std::string mDisplay;
};

// The bench's display, started at its first use and kept for the whole run.
const tXDisplay& fXDisplay()
{
    static const tXDisplay display;
    return display;
}

// What the front end's script of a bench tree does.
enum class tFrontEnd
{
    // The shipped script's: waits for "Play" in a window, asks for the level itself headless.
    cShipped,
    // Asks for nothing.
    cStays,
    // Asks for the level two seconds in, in a window too.
    cStartsTheLevel,
};

// A copy of the sample tree in a temporary folder, a player joined by its options: the game
// root and a user-data folder beside it, made anew (no settings file) for each run.
class tJoinedTree
{
public:
    explicit tJoinedTree(tFrontEnd frontEnd)
    {
        char folder[] = "/tmp/gavrolt-bench-tree-XXXXXX";
        if (mkdtemp(folder) == nullptr)
        {
            return;
        }
        mFolder = folder;
        std::error_code error;
        std::filesystem::copy(fFromEnvironment("GAV_BENCH_SAMPLE_ROOT", GAV_SAMPLE_DATA_ROOT), fRoot(),
                              std::filesystem::copy_options::recursive, error);
        if (error)
        {
            return;
        }
        std::ofstream(fRoot() + "/join.ini") << "Debug_Players_JoinWithoutInput = 1\n";
        if (frontEnd != tFrontEnd::cShipped)
        {
            // The front end with its level logic and nothing asked for, or the first row of the
            // dev table asked for two seconds in.
            std::string script = "//@import gameflags.nut\n"
                                 "//@standard 0 OnFrontEndCreate\n"
                                 "function OnFrontEndCreate(entity) {\n"
                                 "    entity.Logic = LevelLogic()\n";
            if (frontEnd == tFrontEnd::cStartsTheLevel)
            {
                script +=
                    "    GameApp.AddTimedCallback(2.0, function() { GameApp.LoadLevel(MapType.Dev, 0) })\n";
            }
            script += "}\n";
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

// The rendering settings a first start wrote into a user-data folder (the attributes of the
// settings file's "rendering" element), or "no settings file".
std::string fWrittenRenderingSettings(const std::string& userData)
{
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(userData, error), end; !error && entry != end;
         entry.increment(error))
    {
        std::string name = entry->path().filename().string();
        for (char& c : name)
        {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name != "gfxsettings.xml")
        {
            continue;
        }
        std::ifstream file(entry->path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::size_t begin = text.find("<rendering ");
        const std::size_t close = text.find("/>", begin);
        if (begin != std::string::npos && close != std::string::npos)
        {
            return text.substr(begin + 11, close - begin - 11);
        }
    }
    return "no settings file";
}

// The one-minute load average, 0 where it cannot be read.
double fLoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0.0;
    file >> load;
    return file ? load : 0.0;
}

// Runs the game program with the arguments, its output thrown away, on the X display when one is
// named; its wall-clock and processor seconds.
tRun fRunGame(const std::vector<std::string>& arguments, const std::string& userData = {},
              const std::string& display = {})
{
    tRun run;
    const double start = fWallSeconds();
    const pid_t child = fSpawn(fFromEnvironment("GAV_BENCH_GAME_PROGRAM", GAV_GAME_PROGRAM), arguments,
                               fGameEnvironment(userData, display));
    if (child != 0)
    {
        int status = 0;
        rusage usage{};
        for (;;)
        {
            const pid_t ended = wait4(child, &status, WNOHANG, &usage);
            if (ended == child)
            {
                run.mWall = fWallSeconds() - start;
                run.mCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
                run.mOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                break;
            }
            if (ended != 0)
            {
                break;
            }
            const double cpu = fProcessCpuSeconds(child);
            if (cpu >= 0.0)
            {
                run.mSamples.emplace_back(fWallSeconds() - start, cpu);
            }
            usleep(50'000);
        }
    }
    return run;
}

// The display a window's benchmark runs on, or empty with the benchmark skipped.
bool fDisplayFor(benchmark::State& state, bool window, std::string& display)
{
    display.clear();
    if (!window)
    {
        return true;
    }
    display = fXDisplay().fName();
    if (display.empty())
    {
        state.SkipWithError("Xvfb cannot start here (scripts/setup installs it): no window's figure");
        return false;
    }
    return true;
}

// The dev level at a size, a player joined, headless or in a window: frames a second over 140
// of its frames.
void DevLevel(benchmark::State& state)
{
    const bool window = state.range(2) != 0;
    std::string display;
    if (!fDisplayFor(state, window, display))
    {
        return;
    }
    const tJoinedTree tree(window ? tFrontEnd::cStartsTheLevel : tFrontEnd::cShipped);
    if (!tree.fReady())
    {
        state.SkipWithError("no copy of the sample tree");
        return;
    }
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    double fps = 0.0;
    for (auto _ : state)
    {
        const std::vector<std::string> arguments = {
            window ? "--window" : "--headless", "--fast", "--size", size, "--root", tree.fRoot(), "--frames"};
        std::vector<std::string> shorterArguments = arguments, longerArguments = arguments;
        shorterArguments.push_back("170");
        longerArguments.push_back("310");
        const tRun shorter = fRunGame(shorterArguments, tree.fFreshUserData(), display);
        const std::string userData = tree.fFreshUserData();
        const tRun longer = fRunGame(longerArguments, userData, display);
        if (!shorter.mOk || !longer.mOk || longer.mWall <= shorter.mWall)
        {
            state.SkipWithError("the game program did not run");
            return;
        }
        const double seconds = longer.mWall - shorter.mWall;
        state.SetIterationTime(seconds / 140.0);
        fps = 140.0 / seconds;
        // What the run measured: the settings its first start wrote for this machine.
        state.SetLabel(fWrittenRenderingSettings(userData));
    }
    state.counters["fps"] = fps;
    state.counters["load"] = fLoadAverage();
}
BENCHMARK(DevLevel)
    ->ArgNames({"width", "height", "window"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({640, 360, 0})
    ->Args({640, 360, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// Frames a second and processor time over the 300 frames by which a real-time run of 420
// outlasts one of 120.
void fRealTime(benchmark::State& state, const std::vector<std::string>& arguments,
               const std::function<std::string()>& freshUserData, const std::string& display)
{
    double fps = 0.0;
    double cpu = 0.0;
    double cpuFrames = 0.0;
    for (auto _ : state)
    {
        std::vector<std::string> shorterArguments = arguments, longerArguments = arguments;
        shorterArguments.push_back("120");
        longerArguments.push_back("420");
        const tRun shorter = fRunGame(shorterArguments, freshUserData(), display);
        const tRun longer = fRunGame(longerArguments, freshUserData(), display);
        if (!shorter.mOk || !longer.mOk || longer.mWall <= shorter.mWall)
        {
            state.SkipWithError("the game program did not run");
            break;
        }
        const double seconds = longer.mWall - shorter.mWall;
        state.SetIterationTime(seconds / 300.0);
        fps = 300.0 / seconds;
        cpuFrames = (longer.mCpu - shorter.mCpu) / seconds;
        // The longer run's frames past the shorter run's length, its shutdown left out.
        const std::pair<double, double>* first = nullptr;
        const std::pair<double, double>* last = nullptr;
        for (const std::pair<double, double>& sample : longer.mSamples)
        {
            if (sample.first >= shorter.mWall && sample.first <= longer.mWall - 0.5)
            {
                first = first != nullptr ? first : &sample;
                last = &sample;
            }
        }
        if (first == nullptr || last->first - first->first < 1.0)
        {
            state.SkipWithError("too few samples of the running program");
            break;
        }
        cpu = (last->second - first->second) / (last->first - first->first);
    }
    state.counters["fps"] = fps;
    state.counters["cpu"] = cpu;
    state.counters["cpuFrames"] = cpuFrames;
    state.counters["load"] = fLoadAverage();
}

// The front end with a player joined and nothing moving, in real time at 1280 x 720: headless
// (its script replaced by one that starts no level) or in a window (the shipped tree).
void fIdleFrontEnd(benchmark::State& state, bool window)
{
    std::string display;
    if (!fDisplayFor(state, window, display))
    {
        return;
    }
    const tJoinedTree tree(window ? tFrontEnd::cShipped : tFrontEnd::cStays);
    if (!tree.fReady())
    {
        state.SkipWithError("no copy of the sample tree");
        return;
    }
    fRealTime(
        state, {window ? "--window" : "--headless", "--size", "1280x720", "--root", tree.fRoot(), "--frames"},
        [&tree] { return tree.fFreshUserData(); }, display);
}
void IdleFrontEnd(benchmark::State& state)
{
    fIdleFrontEnd(state, false);
}
void IdleFrontEndWindow(benchmark::State& state)
{
    fIdleFrontEnd(state, true);
}
BENCHMARK(IdleFrontEnd)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleFrontEndWindow)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

// Google Benchmark's main, with the repetitions run in random order unless the command line
// says how.
int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
    {
        chosen = chosen || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    }
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!chosen)
    {
        arguments.push_back(interleave);
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
