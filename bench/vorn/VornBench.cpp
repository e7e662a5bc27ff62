// Each Vorn benchmark has a standard twin of the same name with "Std" or "Zlib": the ratio of their
// times is the figure that matters.
#include "vorn/base/Hash.hpp"
#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>
#include <map>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{
// Pairs of benchmarks do the same work once with a Vorn class or function and once with its
// standard or zlib counterpart. Inputs come from generators with fixed seeds and are built before
// the timed loop, so both sides of a pair see identical data. Containers and strings are created
// inside the loop, which puts their growth and destruction into the measured time. The main
// function hands the pairs to fRunWithRatios by name, and that runs the benchmarks and prints the
// ratios.
constexpr int kElements = 10000;

std::vector<Vorn::U32> Keys()
{
    // The fixed seed gives both map benchmarks the same keys in the same order. Nothing filters
    // out duplicates, but value equals key, so a repeated key still looks up the same value.
    std::mt19937 random(7);
    std::vector<Vorn::U32> keys(kElements);
    for (auto& k : keys)
        k = random();
    return keys;
}

void VectorPushBack_Vorn(benchmark::State& state)
{
    for (auto _ : state)
    {
        // No capacity is reserved, so the reallocations on the way to 10,000 elements are part of
        // the result.
        Vorn::Vector<Vorn::U32> v;
        for (int i = 0; i < kElements; ++i)
            v.PushBack(static_cast<Vorn::U32>(i));
        benchmark::DoNotOptimize(v.Data());
    }
}
BENCHMARK(VectorPushBack_Vorn);

void VectorPushBack_Std(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<Vorn::U32> v;
        for (int i = 0; i < kElements; ++i)
            v.push_back(static_cast<Vorn::U32>(i));
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(VectorPushBack_Std);

void MapInsertFind_Vorn(benchmark::State& state)
{
    const auto keys = Keys();
    for (auto _ : state)
    {
        Vorn::Map<Vorn::U32, Vorn::U32> map;
        for (Vorn::U32 k : keys)
            map.Insert(k, k);
        // Every key looked up was inserted just above, so the iterator is used without a check for
        // the end. The sum makes each lookup's result count, and keeps the compiler from dropping
        // the lookups.
        Vorn::U32 sum = 0;
        for (Vorn::U32 k : keys)
            sum += map.Find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(MapInsertFind_Vorn);

void MapInsertFind_Std(benchmark::State& state)
{
    const auto keys = Keys();
    for (auto _ : state)
    {
        std::map<Vorn::U32, Vorn::U32> map;
        for (Vorn::U32 k : keys)
            map.emplace(k, k);
        Vorn::U32 sum = 0;
        for (Vorn::U32 k : keys)
            sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(MapInsertFind_Std);

void StringAppend_Vorn(benchmark::State& state)
{
    for (auto _ : state)
    {
        Vorn::String s;
        // The length 14 counts the trailing space and must follow the literal if that changes. The
        // string ends at 14,000 characters.
        for (int i = 0; i < 1000; ++i)
            s.Append("log line part ", 14);
        benchmark::DoNotOptimize(s.CStr());
    }
}
BENCHMARK(StringAppend_Vorn);

void StringAppend_Std(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (int i = 0; i < 1000; ++i)
            s.append("log line part ", 14);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(StringAppend_Std);

std::vector<Vorn::U8> Block()
{
    std::vector<Vorn::U8> bytes(64 * 1024);
    std::mt19937 random(3);
    // Each draw keeps its low 8 bits, one draw per byte, for 65,536 bytes in all.
    for (auto& b : bytes)
        b = static_cast<Vorn::U8>(random());
    return bytes;
}

void Crc32_Vorn(benchmark::State& state)
{
    const auto bytes = Block();
    for (auto _ : state)
        benchmark::DoNotOptimize(Vorn::Hash::ComputeCRC(bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(Crc32_Vorn);

void Crc32_Zlib(benchmark::State& state)
{
    const auto bytes = Block();
    // Zero is zlib's starting value for a new checksum. Only times are compared here; nothing
    // checks that the two checksums agree.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(Crc32_Zlib);
} // namespace

int main(int argc, char** argv)
{
    // The names must equal the registered function names. A name that did not run yields a median
    // of 0, and its row is left out without an error. The two writer pairs are registered in
    // SerializerBench.cpp, so their rows appear only when that file is linked into this program.
    return GavBench::fRunWithRatios(argc, argv, "Vorn / standard library and zlib",
                                    {{"vector push back", "VectorPushBack_Vorn", "VectorPushBack_Std"},
                                     {"map insert and find", "MapInsertFind_Vorn", "MapInsertFind_Std"},
                                     {"string append", "StringAppend_Vorn", "StringAppend_Std"},
                                     {"CRC-32 of 64 KB", "Crc32_Vorn", "Crc32_Zlib"},
                                     {"binary writer, U32", "BinaryWriteU32_Vorn", "BinaryWriteU32_Std"},
                                     {"text writer, F32", "TextWriteF32_Vorn", "TextWriteF32_Std"}});
}
