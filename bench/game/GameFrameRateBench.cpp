// The game program's frame rate, run headless through its own frame loop.
//
// The dev level with a player joined (`Debug_Players_JoinWithoutInput`, as a person pressing a
// key in the front end), on a copy of the sample tree with a user folder of its own and no
// settings file: the settings are the ones a first start on this machine picks for its
// renderer, which each run's label shows (the rendering attributes the start wrote). The program's frames run
// back to back (`--fast`), once closing after 170 frames (the front end, then the level's load and its first
// frames: the front end asks for the level at 2 s of game time, frame 120, and the level runs from 2.58 s,
// frame 155) and once after 310: the second run's extra time is what 140 frames of the running level cost,
// and "fps" is 140 over it. Each repetition runs both; the median of the repetitions is the figure
// (`--benchmark_repetitions=5` by default here).
//
// The idle front end: the same tree with the front end's script replaced by one that never
// starts a level, a player joined, in real time, once for 120 frames and once for 420: "fps"
// is 300 over the difference of their wall-clock times. "cpu" is the processor time the longer
// run takes while it runs its frames (sampled from the system every 50 ms, from the time the
// shorter run took to half a second before its end: start-up and shutdown left out) over that
// wall-clock time (1.0: one whole core); "cpuFrames" is what the 300 frames cost by the two
// runs' whole processor times (the longer run's less the shorter's, start-up and shutdown
// cancelling out) over the same difference of wall-clock times.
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

#include <cctype>
#include <cstdio>
#include <cstdlib>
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

// The processor seconds a running process has taken (all its threads), or a negative number.
double fProcessCpuSeconds(pid_t child)
{
    std::ifstream file("/proc/" + std::to_string(child) + "/stat");
    std::string text;
    std::getline(file, text);
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
    {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
    {
        if (i >= 12)
        {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The game program and the sample tree it runs on: this build's, unless `GAV_BENCH_GAME_PROGRAM`
// and `GAV_BENCH_SAMPLE_ROOT` name another build's, to measure the two side by side.
std::string fFromEnvironment(const char* variable, const char* fallback)
{
    const char* const value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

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
        std::filesystem::copy(fFromEnvironment("GAV_BENCH_SAMPLE_ROOT", GAV_SAMPLE_DATA_ROOT), fRoot(),
                              std::filesystem::copy_options::recursive, error);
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

// Runs the game program with the arguments, its output thrown away; its wall-clock and
// processor seconds.
tRun fRunGame(const std::vector<std::string>& arguments, const std::string& userData = {})
{
    std::vector<char*> argv;
    std::string program = fFromEnvironment("GAV_BENCH_GAME_PROGRAM", GAV_GAME_PROGRAM);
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
        shorterArguments.push_back("170");
        longerArguments.push_back("310");
        const tRun shorter = fRunGame(shorterArguments, tree.fFreshUserData());
        const std::string userData = tree.fFreshUserData();
        const tRun longer = fRunGame(longerArguments, userData);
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
    double cpuFrames = 0.0;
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

} // namespace

BENCHMARK_MAIN();
