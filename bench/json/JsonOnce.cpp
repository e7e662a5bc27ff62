// A document as a program meets it: a reply or a file arrives among other work, is read into a
// tree once, walked once (every value taken, and each object searched by name once) and freed;
// or scanned once, or written once. Each pass gives every library its turn, in an order that
// moves from pass to pass, and before each turn the same unrelated work: a walk over a block
// larger than the processor's caches and a burst of small blocks made and given back, so that
// no side finds the caches or the heaps as its previous turn left them. The text of each turn
// is read from a file into a block of its own. Each phase is timed by the thread's processor
// time (and by the wall clock); the figures printed at the end are medians over every pass of
// every repetition, with the middle half of the passes' own ratios.
//
// The other forms in JsonBench.cpp time each library in a loop of its own, where its caches and
// heap stay warm from one iteration to the next: a form no program meets.

#include "JsonBenchDocuments.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/json/tJsonReader.hpp"
#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace
{
using namespace JsonBench;
using GavBench::fMedian;
using GavBench::fQuantile;

enum eSide : std::uint32_t
{
    cEngine,
    cCJson,
    cRapidJson,
    cSideCount,
};
const char* const cSideNames[cSideCount] = {"engine", "cJSON", "RapidJSON"};

enum ePhase : std::uint32_t
{
    cRead,
    cWalk,
    cFree,
    // Read, walk and free together.
    cWhole,
    cScan,
    cWrite,
    cPhaseCount,
};
const char* const cPhaseNames[cPhaseCount] = {"read into a tree", "walk the tree",       "free the tree",
                                              "read, walk, free", "scan value by value", "write"};

struct tTimes
{
    double mCpu = 0.0;
    double mWall = 0.0;
};

class tStopwatch
{
public:
    tStopwatch() noexcept { fRestart(); }
    void fRestart() noexcept
    {
        mCpu = fThreadSeconds();
        mWall = std::chrono::steady_clock::now();
    }
    // The time since the last restart; restarts.
    tTimes fLap() noexcept
    {
        const double cpu = fThreadSeconds();
        const auto wall = std::chrono::steady_clock::now();
        const tTimes lap{cpu - mCpu, std::chrono::duration<double>(wall - mWall).count()};
        mCpu = cpu;
        mWall = wall;
        return lap;
    }

private:
    static double fThreadSeconds() noexcept
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    double mCpu = 0.0;
    std::chrono::steady_clock::time_point mWall;
};

// Every pass's times, by document, side and phase (a side that has no such phase has none).
struct tPassTimes
{
    std::array<std::array<tTimes, cPhaseCount>, cSideCount> mTimes{};
    std::array<std::array<bool, cPhaseCount>, cSideCount> mTimed{};
};
std::map<std::int64_t, std::vector<tPassTimes>> gPasses;

// What a walk met: the same on every side, or a side skipped something.
struct tWalkTally
{
    std::uint64_t mValues = 0;
    std::uint64_t mTextBytes = 0;
    double mNumberSum = 0.0;
    std::uint64_t mFound = 0;

    // RapidJSON's default reading of a number may differ from the others' in its last bits.
    bool fSameAs(const tWalkTally& other) const noexcept
    {
        return mValues == other.mValues && mTextBytes == other.mTextBytes && mFound == other.mFound &&
               std::abs(mNumberSum - other.mNumberSum) <= 1e-9 * std::abs(mNumberSum);
    }
};

// The unrelated work before each turn: a block of 48 MiB (more than the processor's 32 MiB of
// last-level cache) read and written a line at a time, and a burst of small blocks from both
// heaps the sides use (the C library's, which cJSON and RapidJSON take theirs from, and the
// engine's), half of them kept until the next turn so that no heap is left as it was.
void fOtherWork()
{
    constexpr std::size_t cWords = (48u << 20) / sizeof(std::uint64_t);
    static std::vector<std::uint64_t> data(cWords, 1);
    static std::vector<void*> keptMalloc;
    static std::vector<void*> keptEngine;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < cWords; i += 8)
    {
        sum += data[i];
        data[i] = sum;
    }
    benchmark::DoNotOptimize(sum);
    for (void* block : keptMalloc)
    {
        std::free(block);
    }
    for (void* block : keptEngine)
    {
        Ekr::tHeap::fInstance()->fFree(block);
    }
    keptMalloc.clear();
    keptEngine.clear();
    std::uint32_t seed = 12345;
    for (std::uint32_t i = 0; i < 4000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t size = 16 + (seed >> 8) % 497;
        void* fromMalloc = std::malloc(size);
        void* fromEngine =
            Ekr::tHeap::fInstance()->fAlloc(static_cast<Ekr::u32>(size), Ekr::tAllocStamp::fNoContext());
        std::memset(fromMalloc, 1, size);
        std::memset(fromEngine, 1, size);
        if ((i & 1) != 0)
        {
            keptMalloc.push_back(fromMalloc);
            keptEngine.push_back(fromEngine);
        }
        else
        {
            std::free(fromMalloc);
            Ekr::tHeap::fInstance()->fFree(fromEngine);
        }
    }
}

// The documents as files, read into a block of their own for each turn, as a reply or a file
// arrives.
class tDocumentFiles
{
public:
    tDocumentFiles()
    {
        char pattern[] = "/tmp/gavrolt-json-once-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
        {
            std::abort();
        }
        mFolder = pattern;
        for (std::int64_t index = 0; index < cDocumentCount; ++index)
        {
            const std::string& text = fCheckedRealisticDocument(index);
            const std::string path = mFolder + "/document" + std::to_string(index) + ".json";
            std::ofstream(path, std::ios::binary)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
            mPaths.push_back(path);
        }
    }
    ~tDocumentFiles()
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }

    // The text, in a block of its own.
    std::unique_ptr<char[]> fArrive(std::int64_t index, std::size_t& size) const
    {
        size = fCheckedRealisticDocument(index).size();
        std::unique_ptr<char[]> text(new char[size]);
        const int file = ::open(mPaths[static_cast<std::size_t>(index)].c_str(), O_RDONLY);
        if (file < 0 || ::pread(file, text.get(), size, 0) != static_cast<ssize_t>(size))
        {
            std::abort();
        }
        ::close(file);
        return text;
    }

private:
    std::string mFolder;
    std::vector<std::string> mPaths;
};

const tDocumentFiles& fFiles()
{
    static const tDocumentFiles files;
    return files;
}

// The walks: every value taken (texts by length, numbers summed, names by length), nulls passed
// over (the engine keeps no value for them), and each object searched once for its last
// member by that member's name.
void fWalkEngine(Ekr::tJsonValue* value, tWalkTally& tally);

void fWalkEngine(Ekr::tJsonArray& array, tWalkTally& tally)
{
    for (Ekr::u32 i = 0; i < array.fCount(); ++i)
    {
        fWalkEngine(array[i].fValue(), tally);
    }
}

void fWalkEngine(Ekr::tJsonObject& object, tWalkTally& tally)
{
    const Ekr::u32 count = object.mMembers.fCount();
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        Ekr::tJsonMember& member = object.mMembers[i];
        tally.mTextBytes += member.mName.fLength();
        fWalkEngine(member.mValue.fValue(), tally);
    }
    if (count != 0 && object.fFind(object.mMembers[count - 1].mName) != nullptr)
    {
        ++tally.mFound;
    }
}

void fWalkEngine(Ekr::tJsonValue* value, tWalkTally& tally)
{
    ++tally.mValues;
    const void* kind = value->fKindId();
    if (kind == Ekr::tJsonValueOf<Ekr::f64>::fKind())
    {
        tally.mNumberSum += static_cast<Ekr::tJsonValueOf<Ekr::f64>*>(value)->mPayload;
    }
    else if (kind == Ekr::tJsonValueOf<std::string>::fKind())
    {
        tally.mTextBytes += static_cast<Ekr::tJsonValueOf<std::string>*>(value)->mPayload.size();
    }
    else if (kind == Ekr::tJsonValueOf<Ekr::tJsonObject>::fKind())
    {
        fWalkEngine(static_cast<Ekr::tJsonValueOf<Ekr::tJsonObject>*>(value)->mPayload, tally);
    }
    else if (kind == Ekr::tJsonValueOf<Ekr::tJsonArray>::fKind())
    {
        fWalkEngine(static_cast<Ekr::tJsonValueOf<Ekr::tJsonArray>*>(value)->mPayload, tally);
    }
}

void fWalkCJson(const cJSON* item, tWalkTally& tally)
{
    ++tally.mValues;
    if (cJSON_IsNumber(item))
    {
        tally.mNumberSum += item->valuedouble;
    }
    else if (cJSON_IsString(item))
    {
        tally.mTextBytes += std::strlen(item->valuestring);
    }
    else if (cJSON_IsArray(item) || cJSON_IsObject(item))
    {
        const bool object = cJSON_IsObject(item);
        const cJSON* last = nullptr;
        for (const cJSON* child = item->child; child != nullptr; child = child->next)
        {
            if (cJSON_IsNull(child))
            {
                continue;
            }
            if (object)
            {
                tally.mTextBytes += std::strlen(child->string);
                last = child;
            }
            fWalkCJson(child, tally);
        }
        if (last != nullptr && cJSON_GetObjectItemCaseSensitive(item, last->string) != nullptr)
        {
            ++tally.mFound;
        }
    }
}

void fWalkRapidJson(const rapidjson::Value& value, tWalkTally& tally)
{
    ++tally.mValues;
    if (value.IsNumber())
    {
        tally.mNumberSum += value.GetDouble();
    }
    else if (value.IsString())
    {
        tally.mTextBytes += value.GetStringLength();
    }
    else if (value.IsArray())
    {
        for (const rapidjson::Value& element : value.GetArray())
        {
            if (!element.IsNull())
            {
                fWalkRapidJson(element, tally);
            }
        }
    }
    else if (value.IsObject())
    {
        const rapidjson::Value* last = nullptr;
        for (const auto& member : value.GetObject())
        {
            if (member.value.IsNull())
            {
                continue;
            }
            tally.mTextBytes += member.name.GetStringLength();
            last = &member.name;
            fWalkRapidJson(member.value, tally);
        }
        if (last != nullptr && value.FindMember(*last) != value.MemberEnd())
        {
            ++tally.mFound;
        }
    }
}

// One side's turn at reading, walking and freeing the document.
void fTreeTurn(eSide side, std::int64_t index, tPassTimes& pass, tWalkTally& tally)
{
    fOtherWork();
    std::size_t size = 0;
    const std::unique_ptr<char[]> text = fFiles().fArrive(index, size);
    auto& times = pass.mTimes[side];
    tStopwatch watch;
    switch (side)
    {
        case cEngine:
        {
            tEngineTree tree;
            if (!tree.fRead({text.get(), size}, fIsArrayDocument(index)))
            {
                std::abort();
            }
            times[cRead] = watch.fLap();
            if (tree.mArray)
            {
                fWalkEngine(*tree.mArray, tally);
            }
            else
            {
                fWalkEngine(*tree.mObject, tally);
            }
            times[cWalk] = watch.fLap();
            tree.fReset();
            times[cFree] = watch.fLap();
            break;
        }
        case cCJson:
        {
            cJSON* root = cJSON_ParseWithLength(text.get(), size);
            if (root == nullptr)
            {
                std::abort();
            }
            times[cRead] = watch.fLap();
            // The top container is no value of the engine's walk.
            for (const cJSON* child = root->child; child != nullptr; child = child->next)
            {
                if (cJSON_IsNull(child))
                {
                    continue;
                }
                if (cJSON_IsObject(root))
                {
                    tally.mTextBytes += std::strlen(child->string);
                }
                fWalkCJson(child, tally);
            }
            const cJSON* last = cJSON_IsObject(root) ? root->child : nullptr;
            while (last != nullptr && last->next != nullptr)
            {
                last = last->next;
            }
            if (last != nullptr && cJSON_GetObjectItemCaseSensitive(root, last->string) != nullptr)
            {
                ++tally.mFound;
            }
            times[cWalk] = watch.fLap();
            cJSON_Delete(root);
            times[cFree] = watch.fLap();
            break;
        }
        default:
        {
            auto dom = std::make_unique<rapidjson::Document>();
            dom->Parse(text.get(), size);
            if (dom->HasParseError())
            {
                std::abort();
            }
            times[cRead] = watch.fLap();
            tWalkTally whole;
            fWalkRapidJson(*dom, whole);
            // Less the top container, which the engine's walk does not count as a value.
            whole.mValues -= 1;
            tally = whole;
            times[cWalk] = watch.fLap();
            dom.reset();
            times[cFree] = watch.fLap();
            break;
        }
    }
    times[cWhole] = {times[cRead].mCpu + times[cWalk].mCpu + times[cFree].mCpu,
                     times[cRead].mWall + times[cWalk].mWall + times[cFree].mWall};
    for (ePhase phase : {cRead, cWalk, cFree, cWhole})
    {
        pass.mTimed[side][phase] = true;
    }
}

// A scan or a write by the engine or RapidJSON.
void fStreamTurn(eSide side, ePhase phase, std::int64_t index, tPassTimes& pass, tScanTally& tally)
{
    fOtherWork();
    std::size_t size = 0;
    const std::unique_ptr<char[]> text = fFiles().fArrive(index, size);
    const std::vector<tWriteEvent>& events = fRealisticEvents(index);
    tStopwatch watch;
    if (phase == cScan)
    {
        tally = side == cEngine ? fEngineScan({text.get(), size}) : fSaxScan({text.get(), size});
    }
    else
    {
        tally.mTextBytes = side == cEngine ? fEngineWrite(events) : fRapidJsonWrite(events);
    }
    pass.mTimes[side][phase] = watch.fLap();
    pass.mTimed[side][phase] = true;
}

void fOnce(benchmark::State& state)
{
    const std::int64_t index = state.range(0);
    fFiles();
    fRealisticEvents(index);
    std::vector<tPassTimes>& passes = gPasses[index];
    const std::size_t first = passes.size();
    for (auto _ : state)
    {
        tPassTimes pass;
        const std::size_t turn = passes.size();
        tWalkTally walks[cSideCount];
        for (std::uint32_t i = 0; i < cSideCount; ++i)
        {
            const auto side = static_cast<eSide>((turn + i) % cSideCount);
            fTreeTurn(side, index, pass, walks[side]);
        }
        if (!walks[cEngine].fSameAs(walks[cCJson]) || !walks[cEngine].fSameAs(walks[cRapidJson]))
        {
            state.SkipWithError("the walks of the three trees met different values");
            return;
        }
        for (ePhase phase : {cScan, cWrite})
        {
            tScanTally tallies[2];
            for (std::uint32_t i = 0; i < 2; ++i)
            {
                const eSide side = (turn + i) % 2 == 0 ? cEngine : cRapidJson;
                fStreamTurn(side, phase, index, pass, tallies[side == cEngine ? 0 : 1]);
            }
            if (phase == cScan &&
                (tallies[0].mTexts != tallies[1].mTexts || tallies[0].mNumbers != tallies[1].mNumbers))
            {
                state.SkipWithError("the scans met different values");
                return;
            }
        }
        double wall = 0.0;
        for (const auto& side : pass.mTimes)
        {
            for (ePhase phase : {cWhole, cScan, cWrite})
            {
                wall += side[phase].mWall;
            }
        }
        state.SetIterationTime(wall);
        passes.push_back(pass);
    }
    // This repetition's own ratios, by processor time.
    const auto median = [&](eSide side, ePhase phase)
    {
        std::vector<double> times;
        for (std::size_t i = first; i < passes.size(); ++i)
        {
            times.push_back(passes[i].mTimes[side][phase].mCpu);
        }
        return fMedian(times);
    };
    if (passes.size() > first)
    {
        state.counters["read/cJSON"] = median(cEngine, cRead) / median(cCJson, cRead);
        state.counters["free/cJSON"] = median(cEngine, cFree) / median(cCJson, cFree);
        state.counters["scan/SAX"] = median(cEngine, cScan) / median(cRapidJson, cScan);
        state.counters["write/RJ"] = median(cEngine, cWrite) / median(cRapidJson, cWrite);
    }
}
// Each pass reads a 1 MB document three times, scans and writes it twice, and does the unrelated
// work seven times: a fixed count keeps a repetition to a few seconds.
BENCHMARK(fOnce)
    ->DenseRange(0, cDocumentCount - 1)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

void JsonBench::fPrintOnceFigures()
{
    if (gPasses.empty())
    {
        return;
    }
    std::printf(
        "\nonce among other work, each library in turn in every pass (processor time of the turn's "
        "thread; median ms; ratio of medians, below 1.00: the engine is faster; in brackets the middle "
        "half of the passes' own ratios, then the ratio by wall time):\n");
    for (const auto& [index, passes] : gPasses)
    {
        std::printf("  %s (%zu bytes), %zu passes\n", cDocumentNames[index],
                    fCheckedRealisticDocument(index).size(), passes.size());
        for (std::uint32_t phase = 0; phase < cPhaseCount; ++phase)
        {
            for (std::uint32_t side = cCJson; side < cSideCount; ++side)
            {
                if (!passes.front().mTimed[side][phase] || !passes.front().mTimed[cEngine][phase])
                {
                    continue;
                }
                std::vector<double> ours;
                std::vector<double> theirs;
                std::vector<double> oursWall;
                std::vector<double> theirsWall;
                std::vector<double> ratios;
                for (const tPassTimes& pass : passes)
                {
                    ours.push_back(pass.mTimes[cEngine][phase].mCpu);
                    theirs.push_back(pass.mTimes[side][phase].mCpu);
                    oursWall.push_back(pass.mTimes[cEngine][phase].mWall);
                    theirsWall.push_back(pass.mTimes[side][phase].mWall);
                    ratios.push_back(pass.mTimes[cEngine][phase].mCpu / pass.mTimes[side][phase].mCpu);
                }
                std::printf("    %-20s / %-9s %6.3f against %6.3f ms: %5.2f (%4.2f-%4.2f; wall %4.2f)\n",
                            cPhaseNames[phase], cSideNames[side], fMedian(ours) * 1e3, fMedian(theirs) * 1e3,
                            fMedian(ours) / fMedian(theirs), fQuantile(ratios, 0.25), fQuantile(ratios, 0.75),
                            fMedian(oursWall) / fMedian(theirsWall));
            }
        }
    }
}
