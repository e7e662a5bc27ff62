// Squirrel against Lua 5.4 on the same work: recursive calls, arithmetic loops, table and array
// operations, method calls on class instances, string building, sorting, closures, compound assignments
// of fields and slots, keys built as text, bitwise operators in a loop and one large table.
// Each Squirrel script is compiled in a fresh VM for every round and its main function timed in the library;
// its Lua twin runs in the lua5.4 interpreter. Both print a checksum, which must agree.
//
// Times are processor time, and runs are paired: every round runs the Squirrel case and then its Lua
// twin, so that both see the machine in the same state, and the table gives the median of the rounds'
// ratios beside the medians of each side. A Lua run is its process's processor time less the
// interpreter's own start-up (the least of a few empty runs). Every round also runs the script through
// sqrun, and a second table compares whole processes, start-up included, as a user runs them.
//
// Each script also runs as a whole process (compiling included) through the smallest host of the
// library, through sqrun and through lua5.4, for their peak memory, and all three run an empty script,
// for what a run costs before any script does (the least and the median processor time, and the peak).
// A child's peak resident size counts the pages it shared with its parent at the fork, so the runs for a
// peak start from a small static launcher (squirrel_bench_launcher), not from this process.
//
// With SQ_BENCH_REFERENCE naming another Squirrel interpreter (a build of the original 2.2.5 with 32-bit
// integers and floats, whose command runs the script file it is given), every round also runs the script
// through it, as a process less that interpreter's start-up (the least of a few runs of the empty
// script), and the table gives the rounds' ratios to it as well; its peak memory and start-up are
// measured beside sqrun's. Its output is not compared: the scripts return their checksum, which a plain
// interpreter does not print.

#include "squirrel/squirrel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// The large cases run last: they leave this process large.
constexpr const char* cCases[] = {"fib",      "loops",  "tables",  "methods",  "strings", "sort",
                                  "closures", "fields", "bitwise", "bigtable", "strkeys"};

// Values of the rounds of one measure; the tables give their medians.
struct Samples
{
    std::vector<double> mValues;
    void add(double value) { mValues.push_back(value); }
    double median() const
    {
        if (mValues.empty())
            return 0.0;
        std::vector<double> sorted = mValues;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    }
    double best() const { return mValues.empty() ? 0.0 : *std::min_element(mValues.begin(), mValues.end()); }
};

// One pair of runs per round.
struct Paired
{
    Samples mOurs;
    Samples mTheirs;
    Samples mRatio;
    void add(double ours, double theirs)
    {
        mOurs.add(ours);
        mTheirs.add(theirs);
        if (theirs > 0.0)
            mRatio.add(ours / theirs);
    }
};

std::map<std::string, Paired> gLua;       // in-process Squirrel against lua5.4
std::map<std::string, Paired> gReference; // in-process Squirrel against the reference interpreter
// Whole processes of the same rounds, start-up included: sqrun against lua5.4 and against the reference.
std::map<std::string, Paired> gWholeLua;
std::map<std::string, Paired> gWholeReference;
std::map<std::string, long> gPeakKb[4]; // host, sqrun, lua5.4, reference: the largest peak resident size
Paired gStartup;                        // sqrun against the host on an empty script
Samples gStartupLua;                    // lua5.4 on an empty chunk, beside them
Samples gStartupReference;              // the reference interpreter on the empty script
long gStartupPeakKb[4] = {0, 0, 0, 0};  // host, sqrun, lua5.4, reference
std::map<std::string, std::string> gChecksum;

std::string scriptPath(const std::string& name, const char* extension)
{
    std::string path = SQ_BENCH_SCRIPTS "/";
    path.append(name).append(extension);
    return path;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct ProcessRun
{
    double mSeconds = 0.0; // processor time, user and system
    std::string mOutput;   // trimmed
};

// Runs a program with the arguments, its standard output captured (or thrown away) and its standard
// error thrown away. False when it cannot run or fails.
bool runProcess(const std::vector<std::string>& command, ProcessRun& run, bool capture)
{
    int out[2] = {-1, -1};
    if (capture && pipe(out) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(capture ? out[1] : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> arguments;
        for (const std::string& a : command)
            arguments.push_back(const_cast<char*>(a.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    run.mOutput.clear();
    if (capture)
    {
        close(out[1]);
        char buffer[256];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0)
            run.mOutput.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        while (!run.mOutput.empty() && (run.mOutput.back() == '\n' || run.mOutput.back() == '\r'))
            run.mOutput.pop_back();
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    run.mSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident size of a run of the command, started from the small launcher: a child of this
// process would count the pages it shares with this process at the fork.
bool runPeak(const std::vector<std::string>& command, long& peakKb)
{
    std::vector<std::string> launched = {SQ_BENCH_LAUNCHER};
    launched.insert(launched.end(), command.begin(), command.end());
    ProcessRun run;
    if (!runProcess(launched, run, true))
        return false;
    peakKb = std::strtol(run.mOutput.c_str(), nullptr, 10);
    return peakKb > 0;
}

// The processor time of the interpreter's start-up and exit, taken off every Lua run.
double luaStartup()
{
    static const double startup = []
    {
        double best = 1e9;
        for (int i = 0; i < 7; ++i)
        {
            ProcessRun run;
            if (runProcess({"lua5.4", "-e", ""}, run, false))
                best = std::min(best, run.mSeconds);
        }
        return best < 1e9 ? best : 0.0;
    }();
    return startup;
}

// The reference interpreter named by SQ_BENCH_REFERENCE, or null.
const char* referenceInterpreter()
{
    const char* reference = std::getenv("SQ_BENCH_REFERENCE");
    return reference != nullptr && *reference != 0 ? reference : nullptr;
}

// The processor time of the reference interpreter's start-up and exit, on the empty script.
double referenceStartup()
{
    static const double startup = []
    {
        double best = 1e9;
        for (int i = 0; i < 7; ++i)
        {
            ProcessRun run;
            if (runProcess({referenceInterpreter(), scriptPath("empty", ".nut")}, run, false))
                best = std::min(best, run.mSeconds);
        }
        return best < 1e9 ? best : 0.0;
    }();
    return startup;
}

// A VM of 1024 slots with the script's main function compiled on its stack; null when it does not
// compile.
HSQUIRRELVM openCompiled(const std::string& name, const std::string& source)
{
    HSQUIRRELVM v = sq_open(1024);
    if (!source.empty() &&
        SQ_SUCCEEDED(
            sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), name.c_str(), SQFalse)))
        return v;
    sq_close(v);
    return nullptr;
}

// A round runs the Squirrel case in the library and then its Lua twin (and the reference's run). Each
// round runs in a VM of its own, compiled before its time is taken, as each Lua round runs in an
// interpreter of its own: a VM that ran the script before has the strings and blocks the last round freed
// in the order it freed them, which a fresh process never has.
void pairedCase(benchmark::State& state, const std::string& name)
{
    const std::string source = readFile(scriptPath(name, ".nut"));
    if (HSQUIRRELVM v = openCompiled(name, source))
        sq_close(v);
    else
    {
        state.SkipWithError("the script does not compile");
        return;
    }
    const double startup = luaStartup();
    Paired& paired = gLua[name];
    for (auto _ : state)
    {
        HSQUIRRELVM v = openCompiled(name, source);
        const double start = threadSeconds();
        sq_pushroottable(v);
        const bool ran = SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse));
        const double ours = threadSeconds() - start;
        std::string checksum;
        if (ran)
        {
            sq_tostring(v, -1);
            const SQChar* text = nullptr;
            sq_getstring(v, -1, &text);
            checksum = text != nullptr ? text : "";
        }
        sq_close(v);
        if (!ran)
        {
            state.SkipWithError("the script failed");
            break;
        }

        ProcessRun lua;
        if (!runProcess({"lua5.4", scriptPath(name, ".lua")}, lua, true))
        {
            state.SkipWithError("lua5.4 did not run the script (is lua5.4 installed?)");
            break;
        }
        if (lua.mOutput != checksum)
        {
            state.SkipWithError(("checksums differ: squirrel " + checksum + ", lua " + lua.mOutput).c_str());
            break;
        }
        gChecksum[name] = checksum;
        state.SetIterationTime(ours);
        paired.add(ours, std::max(lua.mSeconds - startup, 0.0));
        ProcessRun whole;
        if (!runProcess({SQ_BENCH_SQRUN, scriptPath(name, ".nut")}, whole, false))
        {
            state.SkipWithError("sqrun did not run the script");
            break;
        }
        gWholeLua[name].add(whole.mSeconds, lua.mSeconds);
        if (const char* reference = referenceInterpreter())
        {
            ProcessRun run;
            if (!runProcess({reference, scriptPath(name, ".nut")}, run, false))
            {
                state.SkipWithError("the reference interpreter did not run the script");
                break;
            }
            gReference[name].add(ours, std::max(run.mSeconds - referenceStartup(), 0.0));
            gWholeReference[name].add(whole.mSeconds, run.mSeconds);
        }
    }
}

// The script as a whole process through the host, sqrun and lua5.4, for their peak memory.
void memoryCase(benchmark::State& state, const std::string& name)
{
    std::vector<std::vector<std::string>> commands = {{SQ_BENCH_HOST, scriptPath(name, ".nut")},
                                                      {SQ_BENCH_SQRUN, scriptPath(name, ".nut")},
                                                      {"lua5.4", scriptPath(name, ".lua")}};
    if (const char* reference = referenceInterpreter())
        commands.push_back({reference, scriptPath(name, ".nut")});
    for (auto _ : state)
    {
        double seconds = 0.0;
        for (std::size_t i = 0; i < commands.size(); ++i)
        {
            ProcessRun run;
            long peakKb = 0;
            if (!runProcess(commands[i], run, false) || !runPeak(commands[i], peakKb))
            {
                state.SkipWithError((commands[i][0] + " did not run the script").c_str());
                return;
            }
            gPeakKb[i][name] = std::max(gPeakKb[i][name], peakKb);
            seconds += run.mSeconds;
        }
        state.SetIterationTime(seconds);
    }
}

// sqrun against the host on a script that does nothing, and lua5.4 on an empty chunk: what a run
// costs up front. It runs first, while this process is small (the times of its runs, started from this
// process, count the pages taken over at the fork).
void startupCase(benchmark::State& state)
{
    const std::string empty = scriptPath("empty", ".nut");
    for (auto _ : state)
    {
        ProcessRun host;
        ProcessRun sqrun;
        ProcessRun lua;
        if (!runProcess({SQ_BENCH_HOST, empty}, host, false) ||
            !runProcess({SQ_BENCH_SQRUN, empty}, sqrun, false) ||
            !runProcess({"lua5.4", "-e", ""}, lua, false))
        {
            state.SkipWithError("the empty script did not run");
            return;
        }
        gStartup.add(sqrun.mSeconds, host.mSeconds);
        gStartupLua.add(lua.mSeconds);
        if (const char* reference = referenceInterpreter())
        {
            ProcessRun run;
            if (!runProcess({reference, empty}, run, false))
            {
                state.SkipWithError("the reference interpreter did not run the empty script");
                return;
            }
            gStartupReference.add(run.mSeconds);
        }
        // The peaks from runs of their own, through the launcher.
        std::vector<std::vector<std::string>> commands = {
            {SQ_BENCH_HOST, empty}, {SQ_BENCH_SQRUN, empty}, {"lua5.4", "-e", ""}};
        if (const char* reference = referenceInterpreter())
            commands.push_back({reference, empty});
        for (std::size_t i = 0; i < commands.size(); ++i)
        {
            long peakKb = 0;
            if (!runPeak(commands[i], peakKb))
            {
                state.SkipWithError((commands[i][0] + " did not run the empty script").c_str());
                return;
            }
            gStartupPeakKb[i] = std::max(gStartupPeakKb[i], peakKb);
        }
        state.SetIterationTime(sqrun.mSeconds);
    }
}

void printTables()
{
    std::printf("\nprocessor time, paired rounds (medians)\n");
    std::printf("%-10s %8s %14s %14s %16s\n", "case", "rounds", "squirrel (ms)", "lua5.4 (ms)",
                "squirrel / lua");
    for (const char* name : cCases)
    {
        const Paired& p = gLua[name];
        std::printf("%-10s %8zu %14.2f %14.2f %16.2f\n", name, p.mRatio.mValues.size(),
                    p.mOurs.median() * 1e3, p.mTheirs.median() * 1e3, p.mRatio.median());
    }
    if (referenceInterpreter() != nullptr)
    {
        std::printf("\nprocessor time against %s, the same rounds (medians)\n", referenceInterpreter());
        std::printf("%-10s %8s %14s %14s %16s\n", "case", "rounds", "squirrel (ms)", "reference (ms)",
                    "squirrel / ref");
        for (const char* name : cCases)
        {
            const Paired& p = gReference[name];
            std::printf("%-10s %8zu %14.2f %14.2f %16.2f\n", name, p.mRatio.mValues.size(),
                        p.mOurs.median() * 1e3, p.mTheirs.median() * 1e3, p.mRatio.median());
        }
    }
    const bool withReference = referenceInterpreter() != nullptr;
    std::printf("\nprocessor time of whole processes, start-up included, the same rounds (medians)\n");
    std::printf("%-10s %8s %12s %12s %12s %14s %14s\n", "case", "rounds", "sqrun (ms)", "lua5.4 (ms)",
                "ref (ms)", "sqrun / lua", "sqrun / ref");
    for (const char* name : cCases)
    {
        const Paired& lua = gWholeLua[name];
        const Paired& ref = gWholeReference[name];
        std::printf("%-10s %8zu %12.2f %12.2f %12.2f %14.2f %14.2f\n", name, lua.mRatio.mValues.size(),
                    lua.mOurs.median() * 1e3, lua.mTheirs.median() * 1e3,
                    withReference ? ref.mTheirs.median() * 1e3 : 0.0, lua.mRatio.median(),
                    withReference ? ref.mRatio.median() : 0.0);
    }
    std::printf("\npeak resident memory of a whole run (MB)\n");
    std::printf("%-10s %10s %10s %10s %10s %14s %14s\n", "case", "host", "sqrun", "lua5.4", "reference",
                "sqrun / lua", "sqrun / ref");
    for (const char* name : cCases)
    {
        const double host = static_cast<double>(gPeakKb[0][name]) / 1024.0;
        const double sqrun = static_cast<double>(gPeakKb[1][name]) / 1024.0;
        const double lua = static_cast<double>(gPeakKb[2][name]) / 1024.0;
        const double reference = static_cast<double>(gPeakKb[3][name]) / 1024.0;
        std::printf("%-10s %10.1f %10.1f %10.1f %10.1f %14.2f %14.2f\n", name, host, sqrun, lua, reference,
                    lua > 0.0 ? sqrun / lua : 0.0, reference > 0.0 ? sqrun / reference : 0.0);
    }
    std::printf("\nan empty script, %zu runs: processor time (ms) and peak resident memory (MB)\n",
                gStartupLua.mValues.size());
    std::printf("%-10s %10s %10s %10s\n", "program", "best", "median", "peak");
    const Samples* const startup[4] = {&gStartup.mTheirs, &gStartup.mOurs, &gStartupLua, &gStartupReference};
    const char* const programs[4] = {"host", "sqrun", "lua5.4", "reference"};
    for (int i = 0; i < (referenceInterpreter() != nullptr ? 4 : 3); ++i)
        std::printf("%-10s %10.2f %10.2f %10.1f\n", programs[i], startup[i]->best() * 1e3,
                    startup[i]->median() * 1e3, static_cast<double>(gStartupPeakKb[i]) / 1024.0);
    std::printf("sqrun / host: median ratio %.2f\n", gStartup.mRatio.median());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("startup/sqrun", startupCase)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(31);
    for (const char* name : cCases)
    {
        const std::string caseName = name;
        benchmark::RegisterBenchmark(("memory/" + caseName).c_str(),
                                     [caseName](benchmark::State& s) { memoryCase(s, caseName); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    for (const char* name : cCases)
    {
        const std::string caseName = name;
        benchmark::RegisterBenchmark(("paired/" + caseName).c_str(),
                                     [caseName](benchmark::State& s) { pairedCase(s, caseName); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(3.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTables();
    return 0;
}
