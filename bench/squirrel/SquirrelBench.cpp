// Squirrel against Lua 5.4 on the same work: recursive calls, arithmetic loops, table and array
// operations, method calls on class instances, string building and sorting. Each Squirrel script is
// compiled once and its main function timed in the library; its Lua twin runs in the lua5.4 interpreter,
// timed from outside less the interpreter's start-up. Both print a checksum, which must agree.
// Each script also runs as a whole process, through the smallest host of the library and through sqrun,
// timed from outside with their peak memory: what sqrun adds to every run.

#include "squirrel/squirrel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr const char* cCases[] = {"fib", "loops", "tables", "methods", "strings", "sort"};

using Clock = std::chrono::steady_clock;

// The runs of one case; the tables give their medians.
struct Timing
{
    std::vector<double> mSeconds;
    long mPeakKb = 0; // the largest peak resident size of a run (processes only)
    void add(double seconds) { mSeconds.push_back(seconds); }
    double median() const
    {
        if (mSeconds.empty())
            return 0.0;
        std::vector<double> sorted = mSeconds;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    }
};

std::map<std::string, Timing> gSquirrel;
std::map<std::string, Timing> gLua;
std::map<std::string, Timing> gHost;
std::map<std::string, Timing> gSqrun;
std::map<std::string, std::string> gChecksum;

std::string scriptPath(const std::string& name, const char* extension)
{
    return std::string(SQ_BENCH_SCRIPTS) + "/" + name + extension;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs lua5.4 on a script; its standard output (trimmed) and the wall time. False when it cannot run.
bool runLua(const std::string& arguments, std::string& output, double& seconds)
{
    const std::string command = "lua5.4 " + arguments + " 2>/dev/null";
    const Clock::time_point start = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    output.clear();
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = pclose(pipe);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return status == 0;
}

// The interpreter's start-up and exit, taken off every Lua time (the best of a few runs).
double luaStartup()
{
    static const double startup = []
    {
        double best = 1e9;
        for (int i = 0; i < 5; ++i)
        {
            std::string output;
            double seconds = 0.0;
            if (runLua("-e \"\"", output, seconds) && seconds < best)
                best = seconds;
        }
        return best < 1e9 ? best : 0.0;
    }();
    return startup;
}

void squirrelCase(benchmark::State& state, const std::string& name)
{
    const std::string source = readFile(scriptPath(name, ".nut"));
    HSQUIRRELVM v = sq_open(1024);
    if (source.empty() || SQ_FAILED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()),
                                                     name.c_str(), SQFalse)))
    {
        state.SkipWithError("the script does not compile");
        sq_close(v);
        return;
    }
    Timing& timing = gSquirrel[name];
    std::string checksum;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        sq_push(v, -1);
        sq_pushroottable(v);
        if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse)))
        {
            state.SkipWithError("the script failed");
            break;
        }
        timing.add(std::chrono::duration<double>(Clock::now() - start).count());
        sq_tostring(v, -1);
        const SQChar* text = nullptr;
        sq_getstring(v, -1, &text);
        checksum = text != nullptr ? text : "";
        sq_pop(v, 3);
    }
    gChecksum[name] = checksum;
    sq_close(v);
}

void luaCase(benchmark::State& state, const std::string& name)
{
    const std::string path = scriptPath(name, ".lua");
    const double startup = luaStartup();
    Timing& timing = gLua[name];
    for (auto _ : state)
    {
        std::string output;
        double seconds = 0.0;
        if (!runLua("\"" + path + "\"", output, seconds))
        {
            state.SkipWithError("lua5.4 did not run the script (is lua5.4 installed?)");
            break;
        }
        const auto expected = gChecksum.find(name);
        if (expected != gChecksum.end() && expected->second != output)
        {
            state.SkipWithError(
                ("checksums differ: squirrel " + expected->second + ", lua " + output).c_str());
            break;
        }
        seconds = seconds > startup ? seconds - startup : 0.0;
        state.SetIterationTime(seconds);
        timing.add(seconds);
    }
}

// Runs a program on a script with its output thrown away: the wall time and the peak resident size of
// the child. False when it cannot run or fails.
bool runProcess(const char* program, const std::string& script, double& seconds, long& peakKb)
{
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execl(program, program, script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void processCase(benchmark::State& state, const std::string& name, const char* program, Timing& timing)
{
    const std::string path = scriptPath(name, ".nut");
    for (auto _ : state)
    {
        double seconds = 0.0;
        long peakKb = 0;
        if (!runProcess(program, path, seconds, peakKb))
        {
            state.SkipWithError((std::string(program) + " did not run the script").c_str());
            break;
        }
        state.SetIterationTime(seconds);
        timing.add(seconds);
        timing.mPeakKb = std::max(timing.mPeakKb, peakKb);
    }
}

void printRatios()
{
    std::printf("\n%-10s %14s %14s %18s\n", "case", "squirrel (ms)", "lua5.4 (ms)", "squirrel / lua");
    for (const char* name : cCases)
    {
        const double sq = gSquirrel[name].median();
        const double lua = gLua[name].median();
        if (sq > 0.0 && lua > 0.0)
            std::printf("%-10s %14.2f %14.2f %18.2f\n", name, sq * 1e3, lua * 1e3, sq / lua);
        else
            std::printf("%-10s %14.2f %14.2f %18s\n", name, sq * 1e3, lua * 1e3, "n/a");
    }
    std::printf("\n%-10s %12s %12s %14s %12s %12s\n", "process", "host (ms)", "sqrun (ms)", "sqrun / host",
                "host (MB)", "sqrun (MB)");
    for (const char* name : cCases)
    {
        const Timing& host = gHost[name];
        const Timing& sqrun = gSqrun[name];
        const double ratio = host.median() > 0.0 ? sqrun.median() / host.median() : 0.0;
        std::printf("%-10s %12.2f %12.2f %14.3f %12.1f %12.1f\n", name, host.median() * 1e3,
                    sqrun.median() * 1e3, ratio, static_cast<double>(host.mPeakKb) / 1024.0,
                    static_cast<double>(sqrun.mPeakKb) / 1024.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const char* name : cCases)
    {
        const std::string caseName = name;
        benchmark::RegisterBenchmark(("squirrel/" + caseName).c_str(),
                                     [caseName](benchmark::State& s) { squirrelCase(s, caseName); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("lua5.4/" + caseName).c_str(),
                                     [caseName](benchmark::State& s) { luaCase(s, caseName); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(1.0);
        // The host and sqrun alternate, so that both see the machine in the same state.
        for (int round = 0; round < 3; ++round)
        {
            benchmark::RegisterBenchmark(("host/" + caseName).c_str(), [caseName](benchmark::State& s)
                                         { processCase(s, caseName, SQ_BENCH_HOST, gHost[caseName]); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(0.5);
            benchmark::RegisterBenchmark(("sqrun/" + caseName).c_str(), [caseName](benchmark::State& s)
                                         { processCase(s, caseName, SQ_BENCH_SQRUN, gSqrun[caseName]); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(0.5);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
