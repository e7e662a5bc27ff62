// What a call across the script bridge costs next to a plain C++ call: script code calling a bound
// native function and a bound member function, and native code calling a script function by its
// handle. The program ends with the time per call of each and its ratio to the plain call.

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>

namespace
{
// The thread's processor time, so that other work on a loaded machine does not count.
struct Clock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    // Readings count only the calling thread's time, so both ends of an interval must be taken on
    // the same thread.
    static time_point now() noexcept
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // Seconds are widened to 64 bits before the multiplication: 2 s and 5 ns become
        // 2000000005.
        return time_point(duration(static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec));
    }
};

// Calls made by one script loop.
constexpr Ekr::s32 cLoopCalls = 1000;

// Running totals for one kind of call. Dividing the sums weights long runs more than short ones;
// 0.002 s over 100,000 calls gives 20 ns, and no calls gives 0.
struct tTiming
{
    double mSeconds = 0.0;
    double mCalls = 0.0;
    double fNanosecondsPerCall() const { return mCalls > 0.0 ? mSeconds * 1e9 / mCalls : 0.0; }
};
// Keyed by the printed name, so the final table comes out in alphabetical order.
std::map<std::string, tTiming> gTimings;

// Kept out of line, with a memory barrier inside, so that the plain call remains a real call to
// compare with.
[[gnu::noinline]] Ekr::s32 fAdd(Ekr::s32 a, Ekr::s32 b)
{
    benchmark::ClobberMemory();
    return a + b;
}

struct tCounter
{
    [[gnu::noinline]] Ekr::s32 fAdd(Ekr::s32 amount)
    {
        mTotal += amount;
        return mTotal;
    }
    Ekr::s32 mTotal = 0;
};

// Compiles and runs a script in the root table; false on failure.
bool fRunScript(const char* source)
{
    HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm();
    if (SQ_FAILED(sq_compilebuffer(vm, source, -1, "bench", SQTrue)))
    {
        return false;
    }
    // The object takes the compiled closure from the top of the stack before the pop removes it.
    Ekr::tScriptObject main(vm, -1);
    sq_pop(vm, 1);
    // Running with the root table as its environment makes the script's function declarations
    // slots of that table, where the benchmarks look them up by name.
    return Ekr::tScriptFunction(vm, Ekr::tScriptVm::fInstance().fRootTable().fGetObject(), main.fGetObject())
        .fCall();
}

// Starts from a reset VM and binds everything again. Script handles must be made after this call,
// as the benchmarks below do.
void fSetUpVm()
{
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    vm.fRootTable().fFunc("Add", &fAdd);
    vm.fRootTable().fBind("Counter", Ekr::tScriptClass<tCounter>(vm.fVm()).fFunc("Add", &tCounter::fAdd));
    // The loops differ only in how they add 1, so EmptyLoop stands for the cost of looping.
    // MethodLoop also creates one Counter per run, spread over its n calls. ScriptLoop may name
    // ScriptAdd ahead of its definition because globals are looked up when the code runs.
    fRunScript(
        "function NativeLoop(n) { local s = 0; for (local i = 0; i < n; ++i) s = Add(s, 1); return s; }\n"
        "function MethodLoop(n) { local c = Counter(); local s = 0;\n"
        "    for (local i = 0; i < n; ++i) s = c.Add(1); return s; }\n"
        "function ScriptLoop(n) { local s = 0; for (local i = 0; i < n; ++i) s = ScriptAdd(s, 1); return s; "
        "}\n"
        "function EmptyLoop(n) { local s = 0; for (local i = 0; i < n; ++i) s = s + 1; return s; }\n"
        "function ScriptAdd(a, b) { return a + b; }\n");
}

void fRecord(const char* name, Clock::duration elapsed, double calls)
{
    // The library may run a benchmark function several times while it settles on an iteration
    // count; each run adds to the same entry.
    tTiming& timing = gTimings[name];
    timing.mSeconds += std::chrono::duration<double>(elapsed).count();
    timing.mCalls += calls;
}

void BM_PlainCall(benchmark::State& state)
{
    // The volatile pointer is read again for each call, so the compiler can't turn it into a
    // known, direct call.
    Ekr::s32 (*volatile add)(Ekr::s32, Ekr::s32) = &fAdd;
    Ekr::s32 sum = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
    {
        sum = add(sum, 1);
        benchmark::DoNotOptimize(sum);
    }
    fRecord("plain C++ call", Clock::now() - start, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PlainCall);

// A script loop of calls; the loop's own cost (the same loop adding in script) is subtracted.
void fScriptLoop(benchmark::State& state, const char* function, const char* name)
{
    fSetUpVm();
    const Ekr::tScriptFunction loop(Ekr::tScriptVm::fInstance().fRootTable(), function);
    const Ekr::tScriptFunction empty(Ekr::tScriptVm::fInstance().fRootTable(), "EmptyLoop");
    Ekr::s32 result = 0;
    Clock::duration calls{};
    Clock::duration bare{};
    for (auto _ : state)
    {
        // Both loops run in each iteration, so a change in the machine's speed affects the two
        // sums alike.
        const Clock::time_point start = Clock::now();
        loop.fEvaluate(result, cLoopCalls);
        const Clock::time_point middle = Clock::now();
        empty.fEvaluate(result, cLoopCalls);
        calls += middle - start;
        bare += Clock::now() - middle;
        benchmark::DoNotOptimize(result);
    }
    // If the calling loop takes 60 us and the empty one 20 us, the 40 us left over 1000 calls make
    // 40 ns per call.
    fRecord(name, calls - bare, static_cast<double>(state.iterations()) * cLoopCalls);
    // The library's own rate rests on its time for the whole iteration, the empty loop included,
    // so it differs from the final table.
    state.SetItemsProcessed(state.iterations() * cLoopCalls);
}

void BM_NativeFunctionFromScript(benchmark::State& state)
{
    fScriptLoop(state, "NativeLoop", "native function from script");
}
BENCHMARK(BM_NativeFunctionFromScript);

void BM_NativeMethodFromScript(benchmark::State& state)
{
    fScriptLoop(state, "MethodLoop", "native method from script");
}
BENCHMARK(BM_NativeMethodFromScript);

void BM_ScriptFunctionFromScript(benchmark::State& state)
{
    fScriptLoop(state, "ScriptLoop", "script function from script");
}
BENCHMARK(BM_ScriptFunctionFromScript);

void BM_ScriptFunctionFromNative(benchmark::State& state)
{
    fSetUpVm();
    // Looked up once, outside the timed part, so only the call through the handle is measured.
    const Ekr::tScriptFunction add(Ekr::tScriptVm::fInstance().fRootTable(), "ScriptAdd");
    Ekr::s32 sum = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
    {
        // sum is both the result and the first argument, so each call depends on the one before.
        add.fEvaluate(sum, sum, 1);
        benchmark::DoNotOptimize(sum);
    }
    // No loop cost is subtracted here, just as in the plain call it is compared with.
    fRecord("script function from native", Clock::now() - start, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ScriptFunctionFromNative);

void BM_ScriptFunctionByNameFromNative(benchmark::State& state)
{
    fSetUpVm();
    Ekr::s32 sum = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
    {
        // The handle is made anew each time, so looking up the name and creating and destroying
        // the handle are part of the cost.
        Ekr::tScriptFunction(Ekr::tScriptVm::fInstance().fRootTable(), "ScriptAdd").fEvaluate(sum, sum, 1);
        benchmark::DoNotOptimize(sum);
    }
    fRecord("script function by name from native", Clock::now() - start,
            static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ScriptFunctionByNameFromNative);
} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv; whatever is left over ends the program before
    // anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // If a filter left the plain call out, this lookup adds an empty entry: its row shows 0 and
    // every ratio prints as 0.0.
    const double plain = gTimings["plain C++ call"].fNanosecondsPerCall();
    std::printf("\n%-40s %12s %10s\n", "call", "ns/call", "x plain");
    for (const auto& [name, timing] : gTimings)
    {
        const double ns = timing.fNanosecondsPerCall();
        // A call of 50 ns against a plain one of 2 ns prints as 25.0.
        std::printf("%-40s %12.2f %10.1f\n", name.c_str(), ns, plain > 0.0 ? ns / plain : 0.0);
    }
    return 0;
}
