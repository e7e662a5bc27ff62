// Reading a 1 MB JSON document (a content manifest of objects with texts, numbers, flags and
// nested arrays, some texts with escapes) into a document: the engine's tJsonReader against
// cJSON's parser. Both build the whole tree and free it each iteration. And writing the same
// manifest to text against cJSON and against RapidJSON's writer.

#include "engine/base/json/tJsonReader.hpp"
#include "engine/base/json/tJsonWriter.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

namespace
{
constexpr Ekr::u32 cWriteEntries = 6000;

// The manifest's entries, written up to a size or a count.
void fWriteManifest(Ekr::tJsonWriter& writer, Ekr::u32 maxBytes, Ekr::u32 maxEntries)
{
    writer.fBeginObject();
    writer.fMember("version", 3.0);
    writer.fKey("files");
    writer.fBeginArray();
    for (Ekr::u32 i = 0; i < maxEntries; ++i)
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
        if (writer.fTextLength() > maxBytes)
        {
            break;
        }
    }
    writer.fEndArray();
    writer.fEndObject();
}

const std::string& fDocument()
{
    static const std::string document = []
    {
        Ekr::tJsonWriter writer;
        fWriteManifest(writer, 1024 * 1024, ~0u);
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

// Writing the manifest's first 6,000 entries (about 1 MB) to text: the engine's writer against
// cJSON building the same values as a tree and printing it unformatted. Both end with the text in
// one block of their own.
void fWrite_Engine(benchmark::State& state)
{
    for (auto _ : state)
    {
        Ekr::tJsonWriter writer;
        fWriteManifest(writer, ~0u, cWriteEntries);
        std::vector<char> text(writer.fTextLength());
        Ekr::u32 size = static_cast<Ekr::u32>(text.size());
        writer.fGetText(text.data(), &size);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(fWrite_Engine)->Unit(benchmark::kMillisecond);

void fWrite_CJson(benchmark::State& state)
{
    for (auto _ : state)
    {
        cJSON* root = cJSON_CreateObject();
        cJSON_AddNumberToObject(root, "version", 3.0);
        cJSON* files = cJSON_AddArrayToObject(root, "files");
        for (Ekr::u32 i = 0; i < cWriteEntries; ++i)
        {
            cJSON* entry = cJSON_CreateObject();
            cJSON_AddStringToObject(
                entry, "path",
                ("data\\levels\\level_" + std::to_string(i % 97) + "\\chunk_" + std::to_string(i) + ".sacb")
                    .c_str());
            cJSON_AddStringToObject(entry, "md5",
                                    ("0CC175B9C0F1B6A831C399E2697726" + std::to_string(10 + i % 90)).c_str());
            cJSON_AddNumberToObject(entry, "size", static_cast<double>(1000 + i * 37 % 100000));
            cJSON_AddBoolToObject(entry, "compressed", i % 3 == 0);
            cJSON_AddStringToObject(entry, "title", ("Caf\xC3\xA9 \"" + std::to_string(i) + "\"\n").c_str());
            cJSON* tags = cJSON_AddArrayToObject(entry, "tags");
            cJSON_AddItemToArray(tags, cJSON_CreateString("level"));
            cJSON_AddItemToArray(tags, cJSON_CreateNumber(i % 7));
            cJSON_AddItemToArray(tags, cJSON_CreateNull());
            cJSON_AddItemToArray(files, entry);
        }
        char* text = cJSON_PrintUnformatted(root);
        benchmark::DoNotOptimize(text);
        cJSON_free(text);
        cJSON_Delete(root);
    }
}
BENCHMARK(fWrite_CJson)->Unit(benchmark::kMillisecond);

// RapidJSON's streaming writer over the same values, into its string buffer (numbers in its own
// shortest form rather than six significant digits).
void fWrite_RapidJson(benchmark::State& state)
{
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        const auto string = [&writer](const std::string& text)
        { writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size())); };
        writer.StartObject();
        writer.Key("version");
        writer.Double(3.0);
        writer.Key("files");
        writer.StartArray();
        for (Ekr::u32 i = 0; i < cWriteEntries; ++i)
        {
            writer.StartObject();
            writer.Key("path");
            string("data\\levels\\level_" + std::to_string(i % 97) + "\\chunk_" + std::to_string(i) + ".sacb");
            writer.Key("md5");
            string("0CC175B9C0F1B6A831C399E2697726" + std::to_string(10 + i % 90));
            writer.Key("size");
            writer.Double(static_cast<double>(1000 + i * 37 % 100000));
            writer.Key("compressed");
            writer.Bool(i % 3 == 0);
            writer.Key("title");
            string("Caf\xC3\xA9 \"" + std::to_string(i) + "\"\n");
            writer.Key("tags");
            writer.StartArray();
            writer.String("level");
            writer.Double(i % 7);
            writer.Null();
            writer.EndArray();
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(fWrite_RapidJson)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(argc, argv, "engine JSON / cJSON",
                                    {{"read a 1 MB document into a tree", "fEngineReader", "fCJson"},
                                     {"write 6,000 manifest entries", "fWrite_Engine", "fWrite_CJson"},
                                     {"write 6,000 manifest entries / RapidJSON", "fWrite_Engine",
                                      "fWrite_RapidJson"}});
}
