// Reading a 1 MB JSON document (a content manifest of objects with texts, numbers, flags and
// nested arrays, some texts with escapes) into a document: the engine's tJsonReader against
// cJSON's parser. Both build the whole tree and free it each iteration.

#include "engine/base/json/tJsonReader.hpp"
#include "engine/base/json/tJsonWriter.hpp"

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>

#include <string>
#include <vector>

namespace
{
const std::string& fDocument()
{
    static const std::string document = []
    {
        Ekr::tJsonWriter writer;
        writer.fBeginObject();
        writer.fMember("version", 3.0);
        writer.fKey("files");
        writer.fBeginArray();
        for (Ekr::u32 i = 0;; ++i)
        {
            writer.fBeginObject();
            writer.fMember("path", "data\\levels\\level_" + std::to_string(i % 97) + "\\chunk_" +
                                       std::to_string(i) + ".sacb");
            writer.fMember("md5", "0CC175B9C0F1B6A831C399E2697726" + std::to_string(10 + i % 90));
            writer.fMember("size", static_cast<Ekr::f64>(1000 + i * 37 % 100000));
            writer.fMember("compressed", i % 3 == 0);
            writer.fMember("title", "Caf\xC3\xA9 \"" + std::to_string(i) + "\"\n");
            writer.fKey("tags");
            writer.fBeginArray();
            writer.fString("level");
            writer.fNumber(i % 7);
            writer.fNull();
            writer.fEndArray();
            writer.fEndObject();
            if (writer.fTextLength() > 1024 * 1024)
            {
                break;
            }
        }
        writer.fEndArray();
        writer.fEndObject();
        std::vector<char> text(writer.fTextLength());
        Ekr::u32 size = static_cast<Ekr::u32>(text.size());
        writer.fGetText(text.data(), &size);
        return std::string(text.data());
    }();
    return document;
}

void fEngineReader(benchmark::State& state)
{
    const std::string& document = fDocument();
    for (auto _ : state)
    {
        Ekr::tJsonObject object(0);
        Ekr::tJsonReader reader(document);
        const bool read = reader.fReadObject(object);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(object.mMembers.fCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(fEngineReader)->Unit(benchmark::kMillisecond);

void fCJson(benchmark::State& state)
{
    const std::string& document = fDocument();
    for (auto _ : state)
    {
        cJSON* root = cJSON_ParseWithLength(document.data(), document.size());
        benchmark::DoNotOptimize(root);
        cJSON_Delete(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(fCJson)->Unit(benchmark::kMillisecond);

// The streaming form: pulling one member's value out of the whole text without a tree.
void fEngineReadMember(benchmark::State& state)
{
    const std::string document = fDocument();
    for (auto _ : state)
    {
        Ekr::tJsonReader reader(document);
        std::string missing;
        const bool found = reader.fSeekBeginObject() && reader.fReadMember("absent", missing);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(fEngineReadMember)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
