// Interning 100,000 distinct names, and looking each of them up again, through the engine's
// intern table (tStringPtr) and through std::unordered_set<std::string>.

#include "engine/base/text/tStringPtr.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace
{
constexpr std::size_t cNames = 100000;

// Built on the first call and shared from then on, so the benchmarks work on identical strings.
// Each one fetches the list before its timed loop, which keeps the building out of the results.
const std::vector<std::string>& fNames()
{
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> made;
        made.reserve(cNames);
        for (std::size_t i = 0; i < cNames; ++i)
        {
            // The running index at the end makes each name distinct, while the long common start
            // makes them alike, as in Resources_Level3_Entity100 for i = 100.
            made.push_back("Resources_Level" + std::to_string(i % 97) + "_Entity" + std::to_string(i));
        }
        return made;
    }();
    return names;
}

void fInternStringPtr(benchmark::State& state)
{
    const std::vector<std::string>& names = fNames();
    for (auto _ : state)
    {
        std::vector<Ekr::tStringPtr> handles;
        // Reserving up front keeps the vector from growing and moving handles while names are
        // being interned.
        handles.reserve(names.size());
        for (const std::string& name : names)
        {
            handles.emplace_back(name);
        }
        benchmark::DoNotOptimize(handles.data());
        // Destroying the handles happens with the clock stopped, so the result is about creating
        // them.
        state.PauseTiming();
        handles.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(fInternStringPtr)->Unit(benchmark::kMillisecond);

void fInsertUnorderedSet(benchmark::State& state)
{
    const std::vector<std::string>& names = fNames();
    for (auto _ : state)
    {
        // The set starts empty in each iteration and is not reserved, so its rehashing while it
        // grows is part of the measured cost.
        std::unordered_set<std::string> set;
        for (const std::string& name : names)
        {
            set.insert(name);
        }
        benchmark::DoNotOptimize(set.size());
        state.PauseTiming();
        set.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(fInsertUnorderedSet)->Unit(benchmark::kMillisecond);

// Looking up a name that is interned already: the handle of its entry.
void fLookUpStringPtr(benchmark::State& state)
{
    const std::vector<std::string>& names = fNames();
    // Interns the names before timing starts and keeps these handles through the loop, so the
    // handles made inside it refer to names already present.
    std::vector<Ekr::tStringPtr> held(names.begin(), names.end());
    for (auto _ : state)
    {
        for (const std::string& name : names)
        {
            const Ekr::tStringPtr handle(name);
            benchmark::DoNotOptimize(handle.fId());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(fLookUpStringPtr)->Unit(benchmark::kMillisecond);

void fFindUnorderedSet(benchmark::State& state)
{
    const std::vector<std::string>& names = fNames();
    const std::unordered_set<std::string> set(names.begin(), names.end());
    for (auto _ : state)
    {
        for (const std::string& name : names)
        {
            // Handing over the returned iterator keeps the compiler from dropping a lookup whose
            // result is otherwise unused.
            benchmark::DoNotOptimize(set.find(name));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(fFindUnorderedSet)->Unit(benchmark::kMillisecond);

// Comparing two held names: the handles' ids against the strings' characters.
void fCompareStringPtr(benchmark::State& state)
{
    const std::vector<std::string>& names = fNames();
    const std::vector<Ekr::tStringPtr> handles(names.begin(), names.end());
    std::size_t equal = 0;
    for (auto _ : state)
    {
        for (std::size_t i = 1; i < handles.size(); ++i)
        {
            // Neighbouring names differ, so this measures comparisons of unequal names. Summing
            // the results gives the loop an outcome that DoNotOptimize can keep alive afterwards.
            equal += handles[i] == handles[i - 1];
        }
    }
    benchmark::DoNotOptimize(equal);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(fCompareStringPtr)->Unit(benchmark::kMicrosecond);

void fCompareStrings(benchmark::State& state)
{
    const std::vector<std::string>& names = fNames();
    std::size_t equal = 0;
    for (auto _ : state)
    {
        for (std::size_t i = 1; i < names.size(); ++i)
        {
            // Strings of different length are told apart by length alone; those of equal length
            // share at least the 15 characters of Resources_Level before they differ.
            equal += names[i] == names[i - 1];
        }
    }
    benchmark::DoNotOptimize(equal);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(fCompareStrings)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
