// Reading a 1 MB JSON document (a content manifest of objects with texts, numbers, flags and
// nested arrays, some texts with escapes) into a document: the engine's tJsonReader against
// cJSON's parser. Both build the whole tree and free it each iteration. And writing the same
// manifest to text against cJSON and against RapidJSON's writer.
//
// The manifest is regular (six members an entry, short texts, small whole numbers). A second,
// realistic document of about 1 MB models what the game and the online services exchange: a
// server reply listing player records (profile, position, inventory, statistics, settings),
// a leaderboard, news texts and a configuration block. It mixes nested objects and arrays, many
// short and some long texts (escapes of every kind, \u escapes with surrogate pairs, raw
// non-ASCII UTF-8), whole numbers up to 10^12, fractions written with up to 17 digits and with
// exponents, flags and nulls, and member names that repeat from record to record as well as
// names met once. It is made deterministically (a fixed-seed generator). On it each side is
// timed apart for: reading into a tree (the engine, cJSON, RapidJSON's Document::Parse), freeing
// that tree (cJSON_Delete, the RapidJSON document's destruction), scanning it value by value
// without a tree (the engine's token cursor against RapidJSON's SAX Reader, both handlers
// touching each value: texts by length, numbers converted), and writing it (the engine's writer
// against RapidJSON's writer, both fed the document's values from a recorded list).
//
// The same four are timed on a second document (argument 1; the player reply is argument 0):
// a top-level array of about 3,000 unit records as a content tool exports them, whose texts
// hold escaped quotes, newlines, tabs and raw UTF-8, with fractions, small whole numbers, a
// flag, short arrays of tags and of [id, value] pairs and an optional note. Its many short
// values make the per-value costs weigh more than on the player reply.
//
// Every benchmark here times one library in a loop of its own, where its caches and its heap
// stay warm from one iteration to the next: a form no program meets, kept to follow each
// side's own cost. JsonOnce.cpp times the same work once among other work, every library in
// turn in each pass, as a program meets it.

#include "engine/base/json/tJsonReader.hpp"
#include "engine/base/json/tJsonTokenCursor.hpp"
#include "engine/base/json/tJsonWriter.hpp"

#include "JsonBenchDocuments.hpp"
#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace JsonBench;

namespace
{
// Shared by the three manifest writing benchmarks, so that their loops build the same number of
// entries. fDocument passes a size limit instead.
constexpr Ekr::u32 cWriteEntries = 6000;

// The manifest's entries, written up to a size or a count.
void fWriteManifest(Ekr::tJsonWriter& writer, Ekr::u32 maxBytes, Ekr::u32 maxEntries)
{
    writer.fBeginObject();
    writer.fMember("version", 3.0);
    writer.fKey("files");
    writer.fBeginArray();
    // The loop ends at whichever limit is met first. A caller that wants just one of them passes
    // ~0u for the other, as fDocument does for the count and fWrite_Engine for the size.
    for (Ekr::u32 i = 0; i < maxEntries; ++i)
    {
        writer.fBeginObject();
        writer.fMember("path", "data\\levels\\level_" + std::to_string(i % 97) + "\\chunk_" +
                                   std::to_string(i) + ".sacb");
        // Thirty fixed digits and a number from 10 to 99 give 32 characters for every i. Starting
        // at 10 keeps the suffix at two digits.
        writer.fMember("md5", "0CC175B9C0F1B6A831C399E2697726" + std::to_string(10 + i % 90));
        // The product and the remainder bind before the sum, so sizes run from 1000 to 100999.
        // Entry 5999 gives 5999 * 37 = 221963, then 21963, then 22963.
        writer.fMember("size", static_cast<Ekr::f64>(1000 + i * 37 % 100000));
        writer.fMember("compressed", i % 3 == 0);
        // Raw UTF-8 bytes, two quotes and a newline in a single text: the writer has to copy the
        // first and escape the others. The space after \xA9 also ends that hex escape.
        writer.fMember("title", "Caf\xC3\xA9 \"" + std::to_string(i) + "\"\n");
        writer.fKey("tags");
        writer.fBeginArray();
        writer.fString("level");
        writer.fNumber(i % 7);
        writer.fNull();
        writer.fEndArray();
        writer.fEndObject();
        // Tested after a whole entry, so the text passes maxBytes by part of one entry at most.
        // The break leaves just the loop, so the array and the object are still closed and the
        // text stays valid JSON.
        if (writer.fTextLength() > maxBytes)
        {
            break;
        }
    }
    writer.fEndArray();
    writer.fEndObject();
}

// The text is built on the first call and kept for the rest of the run, so callers may hold the
// reference. Benchmarks call this before their timed loop, which keeps the building out of their
// figures.
const std::string& fDocument()
{
    static const std::string document = []
    {
        Ekr::tJsonWriter writer;
        fWriteManifest(writer, 1024 * 1024, ~0u);
        std::vector<char> text(writer.fTextLength());
        Ekr::u32 size = static_cast<Ekr::u32>(text.size());
        writer.fGetText(text.data(), &size);
        // Taken up to the first zero, since the length asked from the writer counts a terminator
        // that must not become part of the document.
        return std::string(text.data());
    }();
    return document;
}

// The object is declared inside the loop, so its destruction at the end of the iteration is timed
// with the read, as cJSON_Delete is in fCJson.
void fEngineReader(benchmark::State& state)
{
    const std::string& document = fDocument();
    for (auto _ : state)
    {
        Ekr::tJsonObject object(0);
        Ekr::tJsonReader reader(document);
        const bool read = reader.fReadObject(object);
        benchmark::DoNotOptimize(read);
        // Handing the count to DoNotOptimize makes the tree's content observed, so that the
        // compiler can't drop the work of filling it.
        benchmark::DoNotOptimize(object.mMembers.fCount());
    }
    // Lets the library report bytes per second, which can be compared between documents of
    // different lengths, as the milliseconds can't.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(fEngineReader)->Unit(benchmark::kMillisecond);

void fCJson(benchmark::State& state)
{
    const std::string& document = fDocument();
    for (auto _ : state)
    {
        // The length is passed, so cJSON neither measures the text nor depends on its terminator.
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
        // A new reader starts at the beginning of the text. One reader kept across iterations
        // would already have moved on.
        Ekr::tJsonReader reader(document);
        std::string missing;
        // The top object has just the members "version" and "files", so no match can end the
        // search early. The begin of the object has to be passed first, and the && skips the
        // member search if that fails.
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
        // The writer and the buffer below are made anew in each iteration, so their allocations
        // count as part of the cost of writing.
        Ekr::tJsonWriter writer;
        fWriteManifest(writer, ~0u, cWriteEntries);
        std::vector<char> text(writer.fTextLength());
        Ekr::u32 size = static_cast<Ekr::u32>(text.size());
        writer.fGetText(text.data(), &size);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(fWrite_Engine)->Unit(benchmark::kMillisecond);

// The values repeat those of fWriteManifest by hand, as they do in fWrite_RapidJson. A change to
// the entry's shape has to be made in all three, or the ratios compare different work.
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
            // cJSON copies the text it is given, so the temporary string may end with this
            // statement.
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
            // Adding an item hands its ownership to the array. The whole tree therefore hangs from
            // root, and the one cJSON_Delete at the end frees it.
            cJSON_AddItemToArray(tags, cJSON_CreateString("level"));
            cJSON_AddItemToArray(tags, cJSON_CreateNumber(i % 7));
            cJSON_AddItemToArray(tags, cJSON_CreateNull());
            cJSON_AddItemToArray(files, entry);
        }
        char* text = cJSON_PrintUnformatted(root);
        benchmark::DoNotOptimize(text);
        // The printed text is a block of its own, outside the tree. It comes from cJSON's
        // allocator and so goes back through cJSON_free.
        cJSON_free(text);
        cJSON_Delete(root);
    }
}
BENCHMARK(fWrite_CJson)->Unit(benchmark::kMillisecond);

// RapidJSON's streaming writer over the same values, into its string buffer (numbers in its own
// shortest form, as the engine's).
void fWrite_RapidJson(benchmark::State& state)
{
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // Passes the known length, which spares RapidJSON from measuring the text.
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
            string("data\\levels\\level_" + std::to_string(i % 97) + "\\chunk_" + std::to_string(i) +
                   ".sacb");
            writer.Key("md5");
            string("0CC175B9C0F1B6A831C399E2697726" + std::to_string(10 + i % 90));
            writer.Key("size");
            // Numbers go in as doubles, the same type the engine's and cJSON's manifest writers
            // receive, so that each side formats from a double.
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
        // GetString ends the text with a zero in the buffer itself, and the pointer is good while
        // the buffer lives. Observing it keeps the writing from being optimised away.
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(fWrite_RapidJson)->Unit(benchmark::kMillisecond);
// The realistic document (see the head of this file).
class tRandom
{
public:
    // A xorshift step: three shifts folded into the 64-bit state. The step maps zero to zero and
    // no other state to zero, so a nonzero start keeps the sequence going.
    Ekr::u32 fNext() noexcept
    {
        mState ^= mState << 13;
        mState ^= mState >> 7;
        mState ^= mState << 17;
        // Drops the lowest 11 bits and keeps the next 32, so a result is made of bits 11 to 42 of
        // the state.
        return static_cast<Ekr::u32>(mState >> 11);
    }
    // The bound must not be zero, as it is the divisor. Results run from 0 to bound - 1.
    Ekr::u32 fBelow(Ekr::u32 bound) noexcept { return fNext() % bound; }
    // fBelow(100) yields 0 to 99, so 0 percent is never true, 100 is always true, and 30 is true
    // for the thirty values 0 to 29.
    bool fChance(Ekr::u32 percent) noexcept { return fBelow(100) < percent; }
    // Divides by 2^32, so the result can be 0 but stays below 1: the largest is 4294967295 /
    // 4294967296. Sums such as 0.5 + 8 * fUnit() therefore stay under their upper end.
    double fUnit() noexcept { return fNext() / 4294967296.0; }

private:
    // Every generator starts from this same value, so each document is made from the start of the
    // same sequence, whatever was made before it.
    Ekr::u64 mState = 0x9E3779B97F4A7C15ull;
};

// Appends JSON to a string owned by the caller and places the commas and colons itself. Two flags
// are all its state: it keeps no stack and checks no nesting, so the caller must match each fBegin
// with its fEnd and follow each fKey with one value. The string must outlive this object.
class tRealisticText
{
public:
    explicit tRealisticText(std::string& out) : mOut(out) {}

    // Bypasses the flags: no comma is put in front, and the next value is separated as if nothing
    // had been added here.
    void fRaw(std::string_view text) { mOut.append(text); }
    void fKey(std::string_view name)
    {
        // Keys take the comma between members, and the value after a key takes none. For
        // {"a":1,"b":2}: "a" is first and gets no comma, 1 follows a key and gets none, "b" gets
        // one, 2 gets none.
        fSeparate();
        fQuoted(name);
        mOut.push_back(':');
        // Set after fSeparate, which clears the flag. Set before it, the value would be parted
        // from its key by a comma.
        mAfterKey = true;
    }
    // The text as it stands between the quotes: escapes are the caller's.
    void fString(std::string_view escaped)
    {
        fSeparate();
        fQuoted(escaped);
    }
    void fInteger(long long value)
    {
        fSeparate();
        mOut.append(std::to_string(value));
    }
    // The format must hold one conversion for a double, and the value must be finite, since
    // printf's "inf" and "nan" are not JSON. With a %g format a whole value loses its point (2.0
    // becomes 2), so readers may meet it as an integer.
    void fFraction(double value, const char* format)
    {
        fSeparate();
        // Room for the longest form used: %.17g needs at most 24 characters, as in
        // -1.2345678901234567e-308, and a terminator.
        char digits[40];
        std::snprintf(digits, sizeof(digits), format, value);
        mOut.append(digits);
    }
    void fBool(bool value)
    {
        fSeparate();
        mOut.append(value ? "true" : "false");
    }
    void fNull()
    {
        fSeparate();
        mOut.append("null");
    }
    void fBegin(char bracket)
    {
        fSeparate();
        mOut.push_back(bracket);
        // Comes after fSeparate, which clears it: the bracket itself may need a comma, while the
        // first thing inside must have none.
        mFirst = true;
    }
    void fEnd(char bracket)
    {
        mOut.push_back(bracket);
        // A closed container is itself an element of the one around it, so whatever follows needs
        // a comma. This is why one flag does without a stack, and it also holds for an empty
        // container, where fBegin left the flag true.
        mFirst = false;
        mAfterKey = false;
    }

private:
    // Called before every key, value and opening bracket. The comma is left out in two cases, at
    // the start of a container and straight after a key, and both marks are used up by the one
    // call.
    void fSeparate()
    {
        if (!mFirst && !mAfterKey)
        {
            mOut.push_back(',');
        }
        mFirst = false;
        mAfterKey = false;
    }
    // Adds the quotes and nothing else. A quote, a backslash or a control character in the text
    // has to arrive already escaped, or the document breaks.
    void fQuoted(std::string_view text)
    {
        mOut.push_back('"');
        mOut.append(text);
        mOut.push_back('"');
    }

    std::string& mOut;
    // True at the start, so that the outermost value gets no comma in front.
    bool mFirst = true;
    bool mAfterKey = false;
};

const char* const cPlayerNames[] = {
    "Kestrel",
    "nightowl_77",
    "Zo\\u00eb",
    "\xC5\x81ukasz",
    "Bj\xC3\xB6rk",
    "\xE5\xB1\xB1\xE7\x94\xB0",
    "xX_Sn1per_Xx",
    "Ma\xC3\xAFt\xC3\xA9",
    "Dmitri",
    "\\\"Ace\\\"",
    "\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F",
    "tower_guy",
    // One name: a hex escape would take the letters that follow as its own digits.
    ("\xF0\x9F\x90\xB2"
     "dragon"),
    "Aoife",
    "S\\u00f8ren",
    "Q",
};
const char* const cItems[] = {"sword_of_dawn", "shield",         "potion_small", "potion_large", "arrow",
                              "bomb",          "turret_kit_mk2", "crystal",      "map_fragment", "key"};
// Used for the tags of inventory items and also, in fRealisticDocument, as the middle part of the
// configuration keys.
const char* const cTags[] = {"rare", "fire", "ice", "quest", "bound", "event_2026", "tradeable"};
const char* const cLanguages[] = {"en-GB", "fr-FR", "de-DE", "pl-PL", "ja-JP", "pt-BR"};
const char* const cBioParts[] = {
    "Played since the beta. ",
    "Best run: wave 57 on \\\"Frozen Pass\\\" with no leaks.\\n",
    "Looking for a clan \\u2014 EU evenings only. ",
    "Tips:\\n\\t1. build slow towers first\\n\\t2. save gold for the boss\\n",
    "Caf\xC3\xA9 au lait \xE2\x98\x95 and tower defence. ",
    "\\ud83d\\ude00 gg wp ",
    "path: C:\\\\Games\\\\Gavrolt\\\\saves\\/slot1 ",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82 ",
};

// Adds one complete record and leaves the writer ready for the next. The records draw from one
// shared generator, so adding, removing or moving a draw here changes all that comes after it in
// the document.
void fRealisticPlayer(tRealisticText& json, tRandom& random, Ekr::u32 index)
{
    json.fBegin('{');
    json.fKey("id");
    // Made from the index and not drawn, so ids rise by 7 from record to record and don't repeat.
    json.fInteger(100000 + index * 7);
    json.fKey("guid");
    // The text is 36 characters, 8-4-4-4-12 with its hyphens, and needs 37 bytes with the
    // terminator.
    char guid[40];
    std::snprintf(guid, sizeof(guid), "%08x-%04x-%04x-%04x-%08x%04x", random.fNext(), random.fBelow(65536),
                  random.fBelow(65536), random.fBelow(65536), random.fNext(), random.fBelow(65536));
    json.fString(guid);
    json.fKey("name");
    json.fString(cPlayerNames[random.fBelow(std::size(cPlayerNames))]);
    json.fKey("level");
    json.fInteger(1 + random.fBelow(99));
    json.fKey("xp");
    // Widened before the multiplication, which would wrap in 32 bits. The largest product,
    // 4294967295 * 300, is about 1.29 * 10^12, so many of these values need a reader's 64-bit
    // path.
    json.fInteger(static_cast<long long>(random.fNext()) * (1 + random.fBelow(300)));
    json.fKey("rating");
    // Seventeen significant digits are enough to name any double exactly, which gives the readers
    // their longest conversions.
    json.fFraction(800.0 + 1600.0 * random.fUnit(), "%.17g");
    json.fKey("winRatio");
    json.fFraction(random.fUnit(), "%.4f");
    json.fKey("online");
    json.fBool(random.fChance(30));
    json.fKey("clan");
    if (random.fChance(60))
    {
        json.fNull();
    }
    else
    {
        // Reached in 40 percent of the records and split evenly: about one in five has the English
        // name and one in five the raw UTF-8 one.
        json.fString(random.fChance(50) ? "The Wardens" : "\xE9\xBE\x8D\xE3\x81\xAE\xE5\xB7\xA3");
    }
    json.fKey("lastSeen");
    char date[32];
    // Days stop at 28, so that every month drawn has the day. The fields are padded to two digits,
    // which gives 20 characters for every date.
    std::snprintf(date, sizeof(date), "2026-%02u-%02uT%02u:%02u:%02uZ", 1 + random.fBelow(12),
                  1 + random.fBelow(28), random.fBelow(24), random.fBelow(60), random.fBelow(60));
    json.fString(date);
    json.fKey("position");
    json.fBegin('{');
    for (const char* axis : {"x", "y", "z"})
    {
        json.fKey(axis);
        // Centred on zero, so about half of the coordinates are negative: the range is -1000 to
        // just under 1000.
        json.fFraction((random.fUnit() - 0.5) * 2000.0, "%.6f");
    }
    json.fEnd('}');
    json.fKey("inventory");
    json.fBegin('[');
    // The count is drawn once, in the loop's start, and then counted down: 0 to 6 items. A draw of
    // 0 leaves an empty array, a case the readers should meet too.
    for (Ekr::u32 i = random.fBelow(7); i != 0; --i)
    {
        json.fBegin('{');
        json.fKey("item");
        json.fString(cItems[random.fBelow(std::size(cItems))]);
        json.fKey("count");
        json.fInteger(1 + random.fBelow(250));
        json.fKey("durability");
        // About one in five is written with an exponent, where 0.5 becomes 5.000e-01. The others
        // have up to five significant digits.
        json.fFraction(random.fUnit(), random.fChance(20) ? "%.3e" : "%.5g");
        json.fKey("tags");
        json.fBegin('[');
        for (Ekr::u32 t = random.fBelow(3); t != 0; --t)
        {
            json.fString(cTags[random.fBelow(std::size(cTags))]);
        }
        json.fEnd(']');
        json.fEnd('}');
    }
    json.fEnd(']');
    json.fKey("stats");
    json.fBegin('{');
    for (const char* stat : {"kills", "deaths", "wins", "losses", "towersBuilt", "goldSpent"})
    {
        json.fKey(stat);
        json.fInteger(random.fBelow(1000000));
    }
    json.fKey("accuracy");
    // Below 0.01, and %g turns to an exponent under 0.0001: 0.00005 is written 5e-05. This gives
    // exponents by size, besides the ones asked for in the inventory.
    json.fFraction(random.fUnit() * 1e-2, "%g");
    // Best times per level: names met in few records.
    for (Ekr::u32 i = random.fBelow(4); i != 0; --i)
    {
        // Up to three draws from 400 names, made independently, so a record may name the same
        // level twice. fSameValue goes through members by position and not by name, so such a pair
        // is compared in its order.
        json.fKey("best_level_" + std::to_string(random.fBelow(400)));
        json.fFraction(10.0 + 600.0 * random.fUnit(), "%.2f");
    }
    json.fEnd('}');
    json.fKey("achievements");
    json.fBegin('[');
    for (Ekr::u32 i = random.fBelow(12); i != 0; --i)
    {
        json.fInteger(random.fBelow(5000));
    }
    json.fEnd(']');
    // Otherwise the member is absent altogether, not null, so the records differ in their number
    // of members.
    if (random.fChance(15))
    {
        json.fKey("bio");
        std::string bio;
        // Four to fifteen fragments joined, which makes the long texts among the many short ones.
        for (Ekr::u32 i = 4 + random.fBelow(12); i != 0; --i)
        {
            bio += cBioParts[random.fBelow(std::size(cBioParts))];
        }
        json.fString(bio);
    }
    json.fKey("settings");
    json.fBegin('{');
    json.fKey("volume");
    // Eleven steps from 0 to 1. The two ends are written 0 and 1 without a point, while 3 gives
    // 0.3.
    json.fFraction(random.fBelow(11) / 10.0, "%g");
    json.fKey("language");
    json.fString(cLanguages[random.fBelow(std::size(cLanguages))]);
    json.fKey("subtitles");
    json.fBool(random.fChance(50));
    json.fKey("colourBlindMode");
    json.fBool(random.fChance(5));
    json.fKey("keyBindings");
    json.fBegin('{');
    for (const char* action : {"build", "sell", "upgrade", "pause"})
    {
        json.fKey(action);
        // A one-letter text from A to Z with its terminator, since fString's view is built from a
        // zero-terminated pointer.
        const char key[] = {static_cast<char>('A' + random.fBelow(26)), '\0'};
        json.fString(key);
    }
    json.fEnd('}');
    json.fEnd('}');
    json.fEnd('}');
}

// Made once and returned by reference. The small blocks come first and have fixed counts. The
// player records then fill the text up to the size wanted.
const std::string& fRealisticDocument()
{
    static const std::string document = []
    {
        constexpr std::size_t cSize = 1024 * 1024;
        std::string text;
        // The player loop passes cSize by less than one record, and the closing brackets follow.
        // The slack is far larger than a record, so the string does not grow while it is filled.
        text.reserve(cSize + 64 * 1024);
        tRandom random;
        tRealisticText json(text);
        json.fBegin('{');
        json.fKey("status");
        json.fInteger(200);
        json.fKey("requestId");
        json.fString("c0ffee00-1234-4abc-9def-0123456789ab");
        json.fKey("server");
        json.fBegin('{');
        json.fKey("region");
        json.fString("eu-west");
        json.fKey("time");
        // The fraction .125 is a sum of powers of two, so three decimals write this double
        // exactly.
        json.fFraction(1797658260.125, "%.3f");
        json.fKey("maintenance");
        json.fNull();
        json.fEnd('}');
        json.fKey("config");
        json.fBegin('{');
        for (Ekr::u32 i = 0; i < 200; ++i)
        {
            // The tags repeat after seven entries, so the index at the end is what makes each name
            // unique, as in feature.rare.0 and feature.rare.7.
            json.fKey("feature." + std::string(cTags[i % std::size(cTags)]) + "." + std::to_string(i));
            switch (i % 4)
            {
                case 0:
                    // Only multiples of 4 get here, so the flag is true for multiples of 12: 17 of
                    // the 50 flags.
                    json.fBool(i % 3 == 0);
                    break;
                case 1:
                    json.fInteger(i * 1000);
                    break;
                case 2:
                    // Mostly fractions without end, written at full length. Where 7 divides i the
                    // result is whole: 14 gives 2, without a point.
                    json.fFraction(i / 7.0, "%.17g");
                    break;
                default:
                    json.fString("value \\u00e0 " + std::to_string(i));
            }
        }
        json.fEnd('}');
        json.fKey("news");
        json.fBegin('[');
        for (Ekr::u32 i = 0; i < 20; ++i)
        {
            json.fBegin('{');
            json.fKey("title");
            json.fString("Patch 1." + std::to_string(i) + " \xE2\x80\x94 \\\"Winter\\\" update");
            json.fKey("body");
            std::string body;
            // Whole fragments are added until the length is reached, so a body ends somewhat past
            // 2000 bytes and no escape is cut.
            while (body.size() < 2000)
            {
                body += cBioParts[random.fBelow(std::size(cBioParts))];
            }
            json.fString(body);
            json.fEnd('}');
        }
        json.fEnd(']');
        json.fKey("leaderboard");
        json.fBegin('[');
        for (Ekr::u32 i = 0; i < 1500; ++i)
        {
            json.fBegin('[');
            json.fInteger(i + 1);
            json.fInteger(100000 + random.fBelow(200000));
            // Scores fall as the rank rises: the first is 1e6 / 1.5, written 666666.667, and the
            // last is 1e6 / 1500.5, about 666.4.
            json.fFraction(1e6 / (i + 1.5), "%.9g");
            json.fEnd(']');
        }
        json.fEnd(']');
        json.fKey("players");
        json.fBegin('[');
        // json appends to text itself, so its size is current at each test. The index has no limit
        // of its own: the length of the text ends the loop.
        for (Ekr::u32 i = 0; text.size() < cSize; ++i)
        {
            fRealisticPlayer(json, random, i);
        }
        json.fEnd(']');
        json.fEnd('}');
        return text;
    }();
    return document;
}

// The second document: a top-level array of unit records as a content tool exports them, each
// with texts holding escapes and raw UTF-8, fractions, whole numbers, a flag, short arrays and
// an optional member, made from a fixed seed until the text reaches 1 MB. The third holds the
// same records as most documents hold theirs: in an array that is a member of the top object,
// {"items":[...]}.
const char* const cUnitNames[] = {"Pikeman",
                                  "Crossbowman",
                                  "Sapper",
                                  "Warden",
                                  "Ogre",
                                  "Wyvern",
                                  "Golem",
                                  "Sk\xC3\xA6rm",
                                  ("\xC3\x89"
                                   "claireur"), // one name, split so that "c" is not a hex digit
                                  "Ballista"};
// Drawn independently for each tag, so a unit can list the same tag twice.
const char* const cUnitTags[] = {"infantry", "ranged", "flying", "armoured", "boss", "summon", "siege"};
const char* const cUnitNotes[] = {"balance pass 3", "see \\\"waves.csv\\\"", "placeholder art",
                                  "\xE2\x9A\xA0 do not ship"};

// Both forms start the generator afresh and so draw the same records. The wrapper's opening
// {"items": counts 9 characters towards the size, so the wrapped form may end one record sooner.
std::string fUnitRecordsDocument(bool inObject)
{
    constexpr std::size_t cSize = 1024 * 1024;
    std::string text;
    text.reserve(cSize + 4096);
    tRandom random;
    tRealisticText json(text);
    if (inObject)
    {
        json.fBegin('{');
        json.fKey("items");
    }
    json.fBegin('[');
    for (Ekr::u32 i = 0; text.size() < cSize; ++i)
    {
        // Drawn once and used in both the name and the description, so that the two texts of a
        // record agree.
        const char* name = cUnitNames[random.fBelow(std::size(cUnitNames))];
        json.fBegin('{');
        json.fKey("id");
        json.fInteger(1000 + i);
        json.fKey("name");
        // The index makes every name different, where the table alone would give just ten.
        json.fString(std::string(name) + " " + std::to_string(i));
        json.fKey("description");
        json.fString("The \\\"" + std::string(name) + "\\\" of wave " + std::to_string(random.fBelow(60)) +
                     ".\\nStrong against:\\tcavalry \xE2\x80\x94 weak to fire, co\xC3\xBBt " +
                     std::to_string(random.fBelow(900)) + " \xE2\x82\xAC");
        json.fKey("price");
        // Whole hundredths from 0 to 99999, so 12345 is written 123.45 and two decimals lose
        // nothing.
        json.fFraction(random.fBelow(100000) / 100.0, "%.2f");
        json.fKey("active");
        json.fBool(random.fChance(80));
        json.fKey("tags");
        json.fBegin('[');
        // One to four tags. Unlike the players' inventories, this array is not left empty.
        for (Ekr::u32 t = 1 + random.fBelow(4); t != 0; --t)
        {
            json.fString(cUnitTags[random.fBelow(std::size(cUnitTags))]);
        }
        json.fEnd(']');
        for (const char* axis : {"x", "y", "z"})
        {
            json.fKey(axis);
            json.fFraction((random.fUnit() - 0.5) * 4096.0, "%.3f");
        }
        json.fKey("hitPoints");
        json.fInteger(50 + random.fBelow(5000));
        json.fKey("armour");
        json.fInteger(random.fBelow(40));
        json.fKey("speed");
        json.fFraction(0.5 + random.fUnit() * 8.0, "%.4g");
        json.fKey("range");
        json.fFraction(1.0 + random.fUnit() * 30.0, "%.5g");
        json.fKey("history");
        json.fBegin('[');
        // Two to seven pairs, each an array of its own, so a record adds many small containers for
        // the readers to open and close.
        for (Ekr::u32 h = 2 + random.fBelow(6); h != 0; --h)
        {
            json.fBegin('[');
            json.fInteger(random.fBelow(100000));
            json.fFraction(random.fUnit() * 100.0, "%.6g");
            json.fEnd(']');
        }
        json.fEnd(']');
        // About a quarter of the records have one member more than the others.
        if (random.fChance(25))
        {
            json.fKey("note");
            json.fString(cUnitNotes[random.fBelow(std::size(cUnitNotes))]);
        }
        json.fEnd('}');
    }
    json.fEnd(']');
    if (inObject)
    {
        json.fEnd('}');
    }
    return text;
}

// An object holding an array of 2,260 records of eighteen short texts each (about 0.97 MB), as
// a catalogue or a list of profiles arrives: no numbers, no escapes, many short values.
std::string fShortStringRecordsDocument()
{
    static const char* const cWords[] = {"amber",  "basalt", "cobalt", "dune", "ember", "fjord", "granite",
                                         "harbor", "indigo", "jade",   "kelp", "lumen", "marsh", "nimbus",
                                         "onyx",   "pine",   "quartz", "reed", "slate", "tundra"};
    static const char* const cKeys[] = {"id",     "name",  "kind",  "faction", "owner", "region",
                                        "status", "icon",  "sound", "model",   "skin",  "group",
                                        "rank",   "motto", "title", "badge",   "crest", "emblem"};
    std::string text;
    // Room for the whole text of about 0.97 MB, so the string is not moved while it grows.
    text.reserve(1u << 20);
    tRandom random;
    tRealisticText json(text);
    json.fBegin('{');
    json.fKey("records");
    json.fBegin('[');
    // A fixed count and not a size: 2,260 records of 18 members give 40,680 texts.
    for (Ekr::u32 i = 0; i < 2260; ++i)
    {
        json.fBegin('{');
        for (const char* key : cKeys)
        {
            json.fKey(key);
            // Gives two words and a number, such as amber_kelp42. The words are plain ASCII and
            // need no escape, so a reader has nothing to decode.
            std::string value = cWords[random.fBelow(std::size(cWords))];
            value += '_';
            value += cWords[random.fBelow(std::size(cWords))];
            value += std::to_string(random.fBelow(100));
            json.fString(value);
        }
        json.fEnd('}');
    }
    json.fEnd(']');
    json.fEnd('}');
    return text;
}

// A scene of about 1 MB: nodes with a short name and their transform, bounds and colour as
// arrays of fractions.
std::string fSceneDocument()
{
    // A round million bytes here, not the 1024 * 1024 of the player and unit documents.
    constexpr std::size_t cSize = 1000000;
    std::string text;
    text.reserve(cSize + 4096);
    tRandom random;
    tRealisticText json(text);
    json.fBegin('{');
    json.fKey("nodes");
    json.fBegin('[');
    for (Ekr::u32 i = 0; text.size() < cSize; ++i)
    {
        json.fBegin('{');
        json.fKey("name");
        json.fString("node" + std::to_string(i));
        // The pairs' types are deduced as const char* and int whatever the length of the name, and
        // a braced list needs them alike. The counts add up to 20 numbers a node.
        for (const auto& [key, count] :
             {std::pair{"position", 3}, std::pair{"rotation", 4}, std::pair{"scale", 3},
              std::pair{"bounds", 6}, std::pair{"colour", 4}})
        {
            json.fKey(key);
            json.fBegin('[');
            for (int n = 0; n < count; ++n)
            {
                // Every array uses the range from -1000 to just under 1000, the colours and
                // rotations too: only the shape and length of the numbers matter to a reader.
                json.fFraction((random.fUnit() - 0.5) * 2000.0, "%.6g");
            }
            json.fEnd(']');
        }
        json.fEnd('}');
    }
    json.fEnd(']');
    json.fEnd('}');
    return text;
}

} // namespace

// The engine's value-by-value scan: the token cursor, each text taken (escapes decoded) and
// each number converted.
tScanTally JsonBench::fEngineScan(std::string_view document)
{
    tScanTally tally;
    // The cursor takes a 32-bit length, so a document must be shorter than 4 GiB.
    Ekr::tJsonTokenCursor cursor(document.data(), static_cast<Ekr::u32>(document.size()));
    Ekr::s32 kind;
    std::string_view text;
    // A false return just ends the loop. A scan cut short shows only as a smaller tally, which
    // fCheckedRealisticDocument compares with the SAX scan's.
    while (cursor.fNext(&kind))
    {
        switch (kind)
        {
            case Ekr::cTokenString:
            case Ekr::cTokenFieldName:
                // Names and text values are taken and counted alike. tSaxTally does the same, and
                // the two tallies must match.
                cursor.fText(text);
                tally.mTextBytes += text.size();
                ++tally.mTexts;
                break;
            case Ekr::cTokenNumber:
            {
                double value = 0.0;
                cursor.fNumber(value);
                tally.mNumberSum += value;
                ++tally.mNumbers;
                break;
            }
            case Ekr::cTokenTrue:
            case Ekr::cTokenFalse:
            case Ekr::cTokenNull:
                ++tally.mOthers;
                break;
            case Ekr::cTokenBeginArray:
            case Ekr::cTokenBeginObject:
                ++tally.mContainers;
                break;
            // Closing brackets fall through here uncounted, since the opening ones have already
            // counted their container.
            default:
                break;
        }
    }
    return tally;
}

namespace
{
// Counts by the same rules as fEngineScan, so that equal documents give equal tallies. RapidJSON
// calls these methods by their fixed names while it parses, and a return of false would stop the
// parse, so each returns true.
struct tSaxTally : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, tSaxTally>
{
    // The length is that of the decoded text: an escaped newline counts as one byte, as it does in
    // the engine's scan.
    bool String(const char*, rapidjson::SizeType length, bool)
    {
        mTally.mTextBytes += length;
        ++mTally.mTexts;
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
    // All number callbacks end here as doubles, as the engine's cursor gives just that type. The
    // conversion is thereby part of what both scans do.
    bool fNumber(double value)
    {
        mTally.mNumberSum += value;
        ++mTally.mNumbers;
        return true;
    }
    // RapidJSON picks the callback by the number's form and size: 7 arrives as Uint, -7 as Int,
    // values beyond 32 bits as Int64 or Uint64, and those with a point or an exponent as Double.
    bool Int(int value) { return fNumber(value); }
    bool Uint(unsigned value) { return fNumber(value); }
    bool Int64(int64_t value) { return fNumber(static_cast<double>(value)); }
    bool Uint64(uint64_t value) { return fNumber(static_cast<double>(value)); }
    bool Double(double value) { return fNumber(value); }
    bool Bool(bool)
    {
        ++mTally.mOthers;
        return true;
    }
    bool Null()
    {
        ++mTally.mOthers;
        return true;
    }
    bool StartObject()
    {
        ++mTally.mContainers;
        return true;
    }
    // Arrays and objects share one counter, as in fEngineScan.
    bool StartArray() { return StartObject(); }
    bool EndObject(rapidjson::SizeType) { return true; }
    bool EndArray(rapidjson::SizeType) { return true; }

    tScanTally mTally;
};

} // namespace

tScanTally JsonBench::fSaxScan(std::string_view document)
{
    tSaxTally handler;
    rapidjson::Reader reader;
    // Bounded by the view's length, so the text needs no terminator.
    rapidjson::MemoryStream stream(document.data(), document.size());
    if (reader.Parse(stream, handler).IsError())
    {
        // A document that fails to parse would be timed for part of its length, so the run ends
        // here.
        std::abort();
    }
    return handler.mTally;
}

// The caller has to know the kind of the top value, as the engine reads arrays and objects through
// different calls. Only the matching pointer is filled and the other is left as it was. Since
// fTreeValue looks at mArray first, a change of kind needs a fresh tree.
bool JsonBench::tEngineTree::fRead(std::string_view text, bool array)
{
    Ekr::tJsonReader reader(text);
    if (array)
    {
        mArray = std::make_unique<Ekr::tJsonArray>();
        return reader.fReadArray(*mArray, 1);
    }
    mObject = std::make_unique<Ekr::tJsonObject>(1);
    return reader.fReadObject(*mObject);
}

namespace
{

// The engine's tree written back to text, value by value.
void fWriteTree(Ekr::tJsonWriter& writer, const Ekr::tJsonValuePtr& value);

// Calls the overload for values, which calls this one again for nested arrays, hence the
// declaration ahead of the definitions. The recursion goes as deep as the document nests.
void fWriteTree(Ekr::tJsonWriter& writer, const Ekr::tJsonArray& array)
{
    writer.fBeginArray();
    for (Ekr::u32 i = 0; i < array.fCount(); ++i)
    {
        fWriteTree(writer, array[i]);
    }
    writer.fEndArray();
}

void fWriteTree(Ekr::tJsonWriter& writer, const Ekr::tJsonObject& object)
{
    writer.fBeginObject();
    for (Ekr::u32 i = 0; i < object.mMembers.fCount(); ++i)
    {
        const Ekr::tJsonMember& member = object.mMembers[i];
        // The name goes in with its length, so it isn't measured again and a zero byte in it would
        // not end it.
        writer.fKey(member.mName.fCStr(), static_cast<Ekr::s32>(member.mName.fLength()));
        fWriteTree(writer, member.mValue);
    }
    writer.fEndObject();
}

// fGet gives a pointer when the value holds that type and null otherwise. Flags are held as u32
// and numbers as f64, so a flag can't be taken for a number.
void fWriteTree(Ekr::tJsonWriter& writer, const Ekr::tJsonValuePtr& value)
{
    if (const auto* flag = value.fGet<Ekr::u32>())
    {
        writer.fBool(*flag != 0);
    }
    else if (const auto* number = value.fGet<Ekr::f64>())
    {
        writer.fNumber(*number);
    }
    else if (const auto* text = value.fGet<std::string>())
    {
        writer.fString(*text);
    }
    else if (const auto* array = value.fGet<Ekr::tJsonArray>())
    {
        fWriteTree(writer, *array);
    }
    else if (const auto* object = value.fGet<Ekr::tJsonObject>())
    {
        fWriteTree(writer, *object);
    }
    else
    {
        // Whatever holds none of the five kinds is written as null, so that an array or a member
        // still gets a value and the text stays well formed.
        writer.fNull();
    }
}

// Whether the engine's value holds what RapidJSON read (at full precision) from the same text.
// The engine keeps no value for null: a null element or member has no counterpart in its tree.
bool fSameValue(const Ekr::tJsonValuePtr& ours, const rapidjson::Value& theirs)
{
    switch (theirs.GetType())
    {
        case rapidjson::kNullType:
            return !ours;
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return ours.fGet<Ekr::u32>() != nullptr && (*ours.fGet<Ekr::u32>() != 0) == theirs.GetBool();
        case rapidjson::kNumberType:
            // GetDouble also converts RapidJSON's integers, so 200 matches the engine's 200.0. The
            // test is exact equality, which needs both sides to round correctly.
            return ours.fGet<Ekr::f64>() != nullptr && *ours.fGet<Ekr::f64>() == theirs.GetDouble();
        case rapidjson::kStringType:
            return ours.fGet<std::string>() != nullptr &&
                   *ours.fGet<std::string>() ==
                       std::string_view(theirs.GetString(), theirs.GetStringLength());
        case rapidjson::kArrayType:
        {
            const Ekr::tJsonArray* array = ours.fGet<Ekr::tJsonArray>();
            if (array == nullptr)
            {
                return false;
            }
            // Counts the engine's elements apart from RapidJSON's, since nulls exist on one side
            // only. For [1,null,2] the engine holds two elements: 1 is matched at 0, the null is
            // skipped, 2 is matched at 1, and the count ends at 2.
            Ekr::u32 at = 0;
            for (const rapidjson::Value& element : theirs.GetArray())
            {
                if (element.IsNull())
                {
                    continue;
                }
                // The end is tested before the index is used, and the index moves on in the same
                // step that compares.
                if (at == array->fCount() || !fSameValue((*array)[at++], element))
                {
                    return false;
                }
            }
            // Catches elements the engine holds beyond the ones RapidJSON has.
            return at == array->fCount();
        }
        case rapidjson::kObjectType:
        {
            const Ekr::tJsonObject* object = ours.fGet<Ekr::tJsonObject>();
            if (object == nullptr)
            {
                return false;
            }
            Ekr::u32 at = 0;
            for (const auto& member : theirs.GetObject())
            {
                if (member.value.IsNull())
                {
                    continue;
                }
                // The three tests run from left to right: bounds, then name, then value. The index
                // may move on only in the last one, so that name and value come from the same
                // member. Members are expected in the order of the text.
                if (at == object->mMembers.fCount() ||
                    object->mMembers[at].mName.fView() !=
                        std::string_view(member.name.GetString(), member.name.GetStringLength()) ||
                    !fSameValue(object->mMembers[at++].mValue, member.value))
                {
                    return false;
                }
            }
            return at == object->mMembers.fCount();
        }
    }
    return false;
}

// The tree as one value, for the comparison (a copy: the check runs once).
Ekr::tJsonValuePtr fTreeValue(const tEngineTree& tree)
{
    // Expects a tree that fRead has filled: without an array, mObject is dereferenced unasked.
    if (tree.mArray)
    {
        return Ekr::tJsonValuePtr(Ekr::tJsonValueOf<Ekr::tJsonArray>::fCreate(*tree.mArray));
    }
    return Ekr::tJsonValuePtr(Ekr::tJsonValueOf<Ekr::tJsonObject>::fCreate(*tree.mObject));
}

} // namespace

// The document checked once: every reader takes it whole, both scans meet the same values, the
// engine's tree holds what RapidJSON's holds, and the tree written out by the engine's writer
// and read again holds it still (numbers to the last bit).
const std::string& JsonBench::fCheckedRealisticDocument(std::int64_t index)
{
    // Returns the very string it was given, so the string must outlive the check. Any failure ends
    // the program, so no benchmark runs on a document that the libraries understand differently.
    static const auto check = [](const std::string& text, bool array) -> const std::string&
    {
        const auto fail = [](const char* what)
        {
            std::fprintf(stderr, "a realistic document %s\n", what);
            std::abort();
        };
        const tScanTally ours = fEngineScan(text);
        const tScanTally sax = fSaxScan(text);
        tEngineTree tree;
        cJSON* root = cJSON_ParseWithLength(text.data(), text.size());
        rapidjson::Document dom;
        // Full precision is needed because fSameValue compares doubles exactly. RapidJSON's
        // default conversion is faster but may be off in the last bits.
        dom.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
        // The engine's tree is read inside this condition, so the code after it may rely on a
        // filled tree. The sums of the numbers are left out, since the SAX scan converts at
        // default precision. fSameValue compares the numbers one by one instead.
        if (ours.mTexts != sax.mTexts || ours.mTextBytes != sax.mTextBytes || ours.mNumbers != sax.mNumbers ||
            ours.mOthers != sax.mOthers || ours.mContainers != sax.mContainers || !tree.fRead(text, array) ||
            root == nullptr || dom.HasParseError())
        {
            fail("does not read alike on every side");
        }
        // For cJSON only the fact that it parsed the text matters, so its tree is freed
        // uncompared.
        cJSON_Delete(root);
        const Ekr::tJsonValuePtr read = fTreeValue(tree);
        if (!fSameValue(read, dom))
        {
            fail("reads into a tree that differs from RapidJSON's");
        }
        Ekr::tJsonWriter writer;
        fWriteTree(writer, read);
        std::string written(writer.fTextLength(), '\0');
        Ekr::u32 size = static_cast<Ekr::u32>(written.size());
        writer.fGetText(written.data(), &size);
        // The size counts the terminator, which has to go: the reader would otherwise be given a
        // zero byte after the closing bracket.
        written.resize(size - 1);
        tEngineTree again;
        // Null members are absent from the engine's tree, but an absent null in the new text
        // changes nothing here: fSameValue skips nulls on RapidJSON's side. A player with
        // "clan":null thus still matches the first DOM.
        if (!again.fRead(written, array) || !fSameValue(fTreeValue(again), dom))
        {
            fail("changes in a round trip through the engine's writer and reader");
        }
        return text;
    };
    // The first call makes and checks every document, whichever index it asks for, and later calls
    // just look one up. The benchmarks call this before their loops, so the work stays out of the
    // times.
    static const std::string& players = check(fRealisticDocument(), false);
    // Kept in a static of its own because check hands back a reference to its argument. A
    // temporary would be gone once the check ended.
    static const std::string unitsText = fUnitRecordsDocument(false);
    static const std::string itemsText = fUnitRecordsDocument(true);
    static const std::string& units = check(unitsText, true);
    static const std::string& items = check(itemsText, false);
    static const std::string recordsText = fShortStringRecordsDocument();
    static const std::string sceneText = fSceneDocument();
    static const std::string& records = check(recordsText, false);
    static const std::string& scene = check(sceneText, false);
    // The position in this list is the benchmark's argument. It has to agree with cDocumentNames
    // and with fIsArrayDocument, for which the units at 1 are the one top-level array. The index
    // is not checked.
    const std::string* const documents[cDocumentCount] = {&players, &units, &items, &records, &scene};
    return *documents[index];
}

namespace
{
void fRealRead_Engine(benchmark::State& state)
{
    const std::string& document = fCheckedRealisticDocument(state.range(0));
    const bool array = fIsArrayDocument(state.range(0));
    for (auto _ : state)
    {
        tEngineTree tree;
        benchmark::DoNotOptimize(tree.fRead(document, array));
        state.PauseTiming();
        // Reset by hand while the clock is stopped. Left to the destructor at the end of the
        // iteration, the freeing would be timed as part of the read.
        tree.fReset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
// Registers one benchmark for each document and adds the index to the name, as in
// fRealRead_Engine/0. main builds its names in the same way.
BENCHMARK(fRealRead_Engine)->DenseRange(0, cDocumentCount - 1)->Unit(benchmark::kMillisecond);

void fRealRead_CJson(benchmark::State& state)
{
    const std::string& document = fCheckedRealisticDocument(state.range(0));
    for (auto _ : state)
    {
        cJSON* root = cJSON_ParseWithLength(document.data(), document.size());
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        cJSON_Delete(root);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(fRealRead_CJson)->DenseRange(0, cDocumentCount - 1)->Unit(benchmark::kMillisecond);

void fRealRead_RapidJson(benchmark::State& state)
{
    const std::string& document = fCheckedRealisticDocument(state.range(0));
    for (auto _ : state)
    {
        // Held by pointer so that the document can be destroyed at a chosen moment, outside the
        // timing. The allocation of the document object itself is timed.
        auto dom = std::make_unique<rapidjson::Document>();
        // Read with the default flags and so at default precision, unlike the DOM used for the
        // check.
        dom->Parse(document.data(), document.size());
        benchmark::DoNotOptimize(dom->HasParseError());
        state.PauseTiming();
        dom.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(fRealRead_RapidJson)->DenseRange(0, cDocumentCount - 1)->Unit(benchmark::kMillisecond);

// Each iteration reads a tree outside the timing and frees it inside: a fixed count, since a
// free that takes little time would otherwise ask for thousands of untimed reads.
constexpr benchmark::IterationCount cFreeIterations = 100;

void fRealFree_Engine(benchmark::State& state)
{
    const std::string& document = fCheckedRealisticDocument(state.range(0));
    const bool array = fIsArrayDocument(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Declared and filled while the clock is stopped, so just the reset below is measured.
        tEngineTree tree;
        tree.fRead(document, array);
        state.ResumeTiming();
        tree.fReset();
    }
}
// A fixed count makes the library add /iterations:100 to the name, which main has to repeat to
// find these results.
BENCHMARK(fRealFree_Engine)
    ->DenseRange(0, cDocumentCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(cFreeIterations);

void fRealFree_CJson(benchmark::State& state)
{
    const std::string& document = fCheckedRealisticDocument(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        cJSON* root = cJSON_ParseWithLength(document.data(), document.size());
        state.ResumeTiming();
        // Walks the tree and frees it node by node, so the time follows the number of values.
        cJSON_Delete(root);
    }
}
BENCHMARK(fRealFree_CJson)
    ->DenseRange(0, cDocumentCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(cFreeIterations);

void fRealFree_RapidJson(benchmark::State& state)
{
    const std::string& document = fCheckedRealisticDocument(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto dom = std::make_unique<rapidjson::Document>();
        dom->Parse(document.data(), document.size());
        state.ResumeTiming();
        // The document's values live in its pool allocator, which gives its memory back in chunks
        // without visiting the values.
        dom.reset();
    }
}
BENCHMARK(fRealFree_RapidJson)
    ->DenseRange(0, cDocumentCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(cFreeIterations);

void fRealScan_Engine(benchmark::State& state)
{
    const std::string& document = fCheckedRealisticDocument(state.range(0));
    for (auto _ : state)
    {
        // Both scans are whole functions returning a tally, and the two fields handed on below
        // keep the compiler from dropping the conversions and the lengths.
        const tScanTally tally = fEngineScan(document);
        benchmark::DoNotOptimize(tally.mNumberSum);
        benchmark::DoNotOptimize(tally.mTextBytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(fRealScan_Engine)->DenseRange(0, cDocumentCount - 1)->Unit(benchmark::kMillisecond);

void fRealScan_RapidJsonSax(benchmark::State& state)
{
    const std::string& document = fCheckedRealisticDocument(state.range(0));
    for (auto _ : state)
    {
        const tScanTally tally = fSaxScan(document);
        benchmark::DoNotOptimize(tally.mNumberSum);
        benchmark::DoNotOptimize(tally.mTextBytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}
BENCHMARK(fRealScan_RapidJsonSax)->DenseRange(0, cDocumentCount - 1)->Unit(benchmark::kMillisecond);

// Turns RapidJSON's callbacks into a list that both writers can replay, so that neither side's
// tree walk is part of the write timing.
struct tEventRecorder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, tEventRecorder>
{
    bool fAdd(tWriteEvent::eKind kind, double number = 0.0, std::string_view text = {}, bool flag = false)
    {
        // The text is copied, since the pointer given to a callback need not stay good after it
        // returns. The braces follow the order of the fields of tWriteEvent.
        mEvents.push_back(tWriteEvent{kind, flag, number, std::string(text)});
        return true;
    }
    bool Null() { return fAdd(tWriteEvent::cNull); }
    bool Bool(bool value) { return fAdd(tWriteEvent::cBool, 0.0, {}, value); }
    // Whole numbers are stored as doubles, which are exact up to 2^53, about 9.0 * 10^15. The
    // largest made here is about 1.3 * 10^12. The kind remembers that the number was whole.
    bool Int(int value) { return fAdd(tWriteEvent::cInteger, value); }
    bool Uint(unsigned value) { return fAdd(tWriteEvent::cInteger, value); }
    bool Int64(int64_t value) { return fAdd(tWriteEvent::cInteger, static_cast<double>(value)); }
    bool Uint64(uint64_t value) { return fAdd(tWriteEvent::cInteger, static_cast<double>(value)); }
    // Chosen by how the text was written, not by the value: 0.3 comes here, while a volume written
    // as 1 is recorded as an integer.
    bool Double(double value) { return fAdd(tWriteEvent::cFraction, value); }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return fAdd(tWriteEvent::cString, 0.0, {text, length});
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        return fAdd(tWriteEvent::cKey, 0.0, {text, length});
    }
    bool StartObject() { return fAdd(tWriteEvent::cBeginObject); }
    bool EndObject(rapidjson::SizeType) { return fAdd(tWriteEvent::cEndObject); }
    bool StartArray() { return fAdd(tWriteEvent::cBeginArray); }
    bool EndArray(rapidjson::SizeType) { return fAdd(tWriteEvent::cEndArray); }

    std::vector<tWriteEvent> mEvents;
};

} // namespace

// Records the lists of all documents on the first call and returns one by reference afterwards.
// The index is the same as in fCheckedRealisticDocument and isn't checked either.
const std::vector<tWriteEvent>& JsonBench::fRealisticEvents(std::int64_t index)
{
    static const auto record = [](std::int64_t which)
    {
        const std::string& document = fCheckedRealisticDocument(which);
        tEventRecorder recorder;
        rapidjson::Reader reader;
        rapidjson::MemoryStream stream(document.data(), document.size());
        // The result is not looked at, because the document has already passed the check, which
        // parses it with the same reader.
        reader.Parse(stream, recorder);
        // A member of a local is not moved on its own when returned, and without the move the
        // whole list would be copied. The lambda returns by value, so nothing refers to the
        // recorder afterwards.
        return std::move(recorder.mEvents);
    };
    // One call for each document, written out. A new document needs a further call here, or its
    // list stays empty.
    static const std::vector<tWriteEvent> events[cDocumentCount] = {record(0), record(1), record(2),
                                                                    record(3), record(4)};
    return events[index];
}

// The engine's writer ends with the text in a block of its own.
std::size_t JsonBench::fEngineWrite(const std::vector<tWriteEvent>& events)
{
    // Made for each call, so the growth of the writer's storage is part of the time, as it is for
    // RapidJSON's buffer.
    Ekr::tJsonWriter writer;
    for (const tWriteEvent& event : events)
    {
        switch (event.mKind)
        {
            case tWriteEvent::cBeginObject:
                writer.fBeginObject();
                break;
            case tWriteEvent::cEndObject:
                writer.fEndObject();
                break;
            case tWriteEvent::cBeginArray:
                writer.fBeginArray();
                break;
            case tWriteEvent::cEndArray:
                writer.fEndArray();
                break;
            case tWriteEvent::cKey:
                writer.fKey(event.mText.data(), static_cast<Ekr::s32>(event.mText.size()));
                break;
            case tWriteEvent::cString:
                writer.fString(event.mText);
                break;
            // The engine's writer is given whole numbers and fractions through one call, so the
            // two kinds matter only to RapidJSON.
            case tWriteEvent::cInteger:
            case tWriteEvent::cFraction:
                writer.fNumber(event.mNumber);
                break;
            case tWriteEvent::cBool:
                writer.fBool(event.mFlag);
                break;
            case tWriteEvent::cNull:
                writer.fNull();
                break;
        }
    }
    std::vector<char> text(writer.fTextLength());
    Ekr::u32 size = static_cast<Ekr::u32>(text.size());
    writer.fGetText(text.data(), &size);
    benchmark::DoNotOptimize(text.data());
    // This count includes the terminator that fCheckedRealisticDocument cuts off, while
    // fRapidJsonWrite's GetSize counts the text alone.
    return size;
}

// RapidJSON writes whole numbers as integers and fractions in their shortest exact form, as the
// engine does.
std::size_t JsonBench::fRapidJsonWrite(const std::vector<tWriteEvent>& events)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    for (const tWriteEvent& event : events)
    {
        switch (event.mKind)
        {
            case tWriteEvent::cBeginObject:
                writer.StartObject();
                break;
            case tWriteEvent::cEndObject:
                writer.EndObject();
                break;
            case tWriteEvent::cBeginArray:
                writer.StartArray();
                break;
            case tWriteEvent::cEndArray:
                writer.EndArray();
                break;
            case tWriteEvent::cKey:
                writer.Key(event.mText.data(), static_cast<rapidjson::SizeType>(event.mText.size()));
                break;
            case tWriteEvent::cString:
                writer.String(event.mText.data(), static_cast<rapidjson::SizeType>(event.mText.size()));
                break;
            case tWriteEvent::cInteger:
                // Double would write 200 as 200.0, so whole numbers go through Int64. The cast
                // loses nothing, as the recorded values are whole and well inside 2^53.
                writer.Int64(static_cast<int64_t>(event.mNumber));
                break;
            case tWriteEvent::cFraction:
                writer.Double(event.mNumber);
                break;
            case tWriteEvent::cBool:
                writer.Bool(event.mFlag);
                break;
            case tWriteEvent::cNull:
                writer.Null();
                break;
        }
    }
    benchmark::DoNotOptimize(buffer.GetString());
    return buffer.GetSize();
}

namespace
{
void fRealWrite_Engine(benchmark::State& state)
{
    // Fetched before the loop, so that parsing and recording are not timed.
    const std::vector<tWriteEvent>& events = fRealisticEvents(state.range(0));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fEngineWrite(events));
    }
}
BENCHMARK(fRealWrite_Engine)->DenseRange(0, cDocumentCount - 1)->Unit(benchmark::kMillisecond);

void fRealWrite_RapidJson(benchmark::State& state)
{
    const std::vector<tWriteEvent>& events = fRealisticEvents(state.range(0));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fRapidJsonWrite(events));
    }
}
BENCHMARK(fRealWrite_RapidJson)->DenseRange(0, cDocumentCount - 1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The name the fixed iteration count adds to the free benchmarks'.
    const std::string cFreeName = "/iterations:" + std::to_string(cFreeIterations);
    // Each entry gives a label, the engine's benchmark and the one it is measured against. The
    // names must be spelled as registered, since they are how the results are found.
    std::vector<GavBench::tRatio> ratios = {
        {"read a 1 MB document into a tree", "fEngineReader", "fCJson"},
        {"write 6,000 manifest entries", "fWrite_Engine", "fWrite_CJson"},
        {"write 6,000 manifest entries / RapidJSON", "fWrite_Engine", "fWrite_RapidJson"}};
    // Reserved whole, so that the labels' texts stay where the ratios point.
    std::vector<std::string> labels;
    // Six is the number of calls to add below, which makes 30 labels for five documents. A seventh
    // call has to raise it: growing the vector moves the strings, and the pointers kept in ratios
    // would no longer hold.
    labels.reserve(6 * cDocumentCount);
    for (int index = 0; index < cDocumentCount; ++index)
    {
        const std::string arg = "/" + std::to_string(index);
        const std::string document = cDocumentNames[index];
        const auto add = [&](const std::string& label, const std::string& ours, const std::string& reference)
        {
            // The label is stored first and its pointer taken from the stored string, not from the
            // temporary. labels must therefore live until the ratios have been printed.
            labels.push_back(document + ": " + label);
            ratios.push_back({labels.back().c_str(), ours, reference});
        };
        add("read into a tree", "fRealRead_Engine" + arg, "fRealRead_CJson" + arg);
        add("read into a tree / RapidJSON", "fRealRead_Engine" + arg, "fRealRead_RapidJson" + arg);
        // For document 1 this looks up fRealFree_Engine/1/iterations:100, with the parts in the
        // order the library appends them.
        add("free the tree", "fRealFree_Engine" + arg + cFreeName, "fRealFree_CJson" + arg + cFreeName);
        add("free the tree / RapidJSON", "fRealFree_Engine" + arg + cFreeName,
            "fRealFree_RapidJson" + arg + cFreeName);
        add("scan value by value / RapidJSON SAX", "fRealScan_Engine" + arg, "fRealScan_RapidJsonSax" + arg);
        add("write / RapidJSON", "fRealWrite_Engine" + arg, "fRealWrite_RapidJson" + arg);
    }
    const int result = GavBench::fRunWithRatios(
        argc, argv,
        "engine JSON / cJSON and RapidJSON, each library in a loop of its own (caches and heaps warm from "
        "the iteration before: a form no program meets)",
        ratios);
    // Runs after the loop benchmarks whatever their result, which is kept so that it still becomes
    // the exit code.
    fPrintOnceFigures();
    return result;
}
