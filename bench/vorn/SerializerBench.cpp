// Serializer throughput: typed values through Vorn's binary and text writers against stdio writing
// the same bytes or the same lines. The ratio of each pair's times is the figure that matters.
#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/FileManager.hpp"
#include "vorn/serial/BinarySerializer.hpp"
#include "vorn/serial/TextSerializer.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Two pairs of benchmarks write the same run of numbers into one shared temporary folder, one side
// of each pair through Vorn's writers and the other through stdio. Each benchmark has its own file
// name and writes that file anew on every iteration, with opening and closing inside the timed
// part. The folder is made by the first TheFolder() call, which comes before the timed loop, so
// making it is not measured.
constexpr int kValues = 100000;

// A folder under /tmp served by a disk device, removed when the program ends.
struct Folder
{
    Folder()
    {
        // mkdtemp writes the chosen name over the X's, so the template must be a writable array
        // and not a pointer to a literal.
        char path[] = "/tmp/vornbenchXXXXXX";
        if (mkdtemp(path))
            name = path;
        manager.RegisterDevice(&disk);
    }
    ~Folder()
    {
        manager.UnregisterDevice(&disk);
        // rmdir removes only an empty folder, so the files go first, and these names must match
        // the paths used by the benchmarks. The file of a benchmark that did not run is absent,
        // and its remove just fails.
        std::remove((name + "/v.bin").c_str());
        std::remove((name + "/s.bin").c_str());
        std::remove((name + "/v.txt").c_str());
        std::remove((name + "/s.txt").c_str());
        rmdir(name.c_str());
    }
    std::string name;
    Vorn::FileManager manager;
    Vorn::DiskDevice disk;
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

void BinaryWriteU32_Vorn(benchmark::State& state)
{
    const std::string path = TheFolder().name + "/v.bin";
    for (auto _ : state)
    {
        Vorn::BinarySerializerWriter writer(&TheFolder().manager);
        writer.Open(path.c_str());
        for (Vorn::U32 i = 0; i < kValues; ++i)
            writer.SerializeU32(i);
        writer.Close();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BinaryWriteU32_Vorn);

void BinaryWriteU32_Std(benchmark::State& state)
{
    const std::string path = TheFolder().name + "/s.bin";
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The length is given explicitly because the header contains zero bytes, where a string
        // function would stop. With these 20 bytes and 4 per value the file comes to 400,020
        // bytes.
        std::fwrite("<Binary>\0\0\0\0\0\0L\3\0\0\0\0", 1, 20, file);
        for (Vorn::U32 i = 0; i < kValues; ++i)
            std::fwrite(&i, 4, 1, file);
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BinaryWriteU32_Std);

void TextWriteF32_Vorn(benchmark::State& state)
{
    const std::string path = TheFolder().name + "/v.txt";
    for (auto _ : state)
    {
        Vorn::TextSerializerWriter writer(&TheFolder().manager);
        writer.Open(path.c_str());
        for (int i = 0; i < kValues; ++i)
        {
            Vorn::F32 value = Vorn::F32(i) * 0.25f;
            writer.SerializeF32(value);
        }
        writer.Close();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(TextWriteF32_Vorn);

void TextWriteF32_Std(benchmark::State& state)
{
    const std::string path = TheFolder().name + "/s.txt";
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        std::fputs("// This file has been generated with the VORN Text Serializer\n// Version 3.0\n", file);
        // Quarter steps are exact in a float: i = 5 gives "F32 = 1.25". Six significant digits
        // round the larger values, so i = 99999, which is 24999.75, is written as 24999.8.
        for (int i = 0; i < kValues; ++i)
            std::fprintf(file, "F32 = %.6g\n", double(float(i) * 0.25f));
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(TextWriteF32_Std);
} // namespace
