// Squirrel against Lua 5.4 on the same work: recursive calls, arithmetic loops, table and array
// operations, method calls on class instances and string building. Each Squirrel script is compiled once
// and its main function timed in the library; its Lua twin runs in the lua5.4 interpreter, timed from
// outside less the interpreter's start-up. Both print a checksum, which must agree.

#include "squirrel/squirrel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{

constexpr const char* cCases[] = {"fib", "loops", "tables", "methods", "strings"};

using Clock = std::chrono::steady_clock;

struct Timing
{
    double mSeconds = 0.0;
    std::int64_t mRuns = 0;
    double mean() const { return mRuns > 0 ? mSeconds / static_cast<double>(mRuns) : 0.0; }
};

std::map<std::string, Timing> gSquirrel;
std::map<std::string, Timing> gLua;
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
        timing.mSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++timing.mRuns;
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
        timing.mSeconds += seconds;
        ++timing.mRuns;
    }
}

void printRatios()
{
    std::printf("\n%-10s %14s %14s %18s\n", "case", "squirrel (ms)", "lua5.4 (ms)", "squirrel / lua");
    for (const char* name : cCases)
    {
        const double sq = gSquirrel[name].mean();
        const double lua = gLua[name].mean();
        if (sq > 0.0 && lua > 0.0)
            std::printf("%-10s %14.2f %14.2f %18.2f\n", name, sq * 1e3, lua * 1e3, sq / lua);
        else
            std::printf("%-10s %14.2f %14.2f %18s\n", name, sq * 1e3, lua * 1e3, "n/a");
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
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
