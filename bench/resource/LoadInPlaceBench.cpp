// Loading in place should cost little more than reading the bytes: the file is read once into
// its block and relocated where it lies. Each pair below reads the same files, once through
// the depot (reader thread, relocation, interning, side objects) and once with plain read().
// The files stay in the page cache after the first pass. Packed entries are loaded through a
// depot whose package stays open, and once more through a depot and package made anew each
// pass, as on the first load of a level: that pair is timed by the wall clock and by the
// processor time of the whole process, with the package in the page cache and without it, and
// every entry's strings and path are checked once before the timing.
//
// Those pairs run each side in a loop of its own, passes repeated in a row: a form no program
// meets. The once-per-pass form below (`BM_PackageOnce`) is the one a level's load meets: each
// pass gives every side its turn, in an order that rotates, and before each turn the same
// unrelated reads (loose files through a depot, a block of another file); each turn is timed
// alone, by the wall clock and by the processor time of the whole process. Beside the depot,
// pread() of each entry and one read() of the file, a fourth side reads the file once and
// relocates and interns every entry in one pass without a depot: the floor of any load of a
// package's entries from one block. It runs with the package in the page cache, without it,
// and with the machine loaded by a helper process of its own (a bounded number of spinning
// threads for a bounded time; the ratio there is of wall times, the helper's processor time not
// being the program's).

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/base/files/tInternMemo.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/package/FilePackageEntries.hpp"
#include "engine/resource/package/tFilePackageResourceProvider.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "pakbuild/PackageBuilder.hpp"
#include "support/BenchSupport.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace
{
using namespace Ekr;

constexpr Rtti::tClassId cSmallFile = 0x7E57BE01;
constexpr u32 cSmallCount = 1000;
constexpr u32 cLargeBytes = 64u << 20;

struct tBenchFiles
{
    tBenchFiles()
    {
        std::filesystem::create_directories(mRoot.mFolder + "/data/small");
        fSetFileReaderLevelCount(5);
        fRegisterLoadInPlaceResourceType(cSmallFile,
                                         {cSmallFile, 1, 1, &Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>});
        fRegisterLoadInPlaceResourceType(
            Rtti::FixedId::tXmlFile, {Rtti::FixedId::tXmlFile, 0, 0, &Rtti::fDescriptorOf<lip::tXmlFile>});
        std::vector<pak::tSourceFile> packed;
        for (u32 i = 0; i < cSmallCount; ++i)
        {
            lip::ImageWriter writer;
            writer.fRoot<lip::tLoadInPlaceFileBase>();
            writer.fFileHeader(cSmallFile, 1);
            writer.fStringEntry("unit_" + std::to_string(i % 50));
            writer.fPathEntry("textures\\unit_" + std::to_string(i % 20) + ".pngb");
            writer.fStringEntry(std::string(200, 'x'));
            const std::string name = "small/f" + std::to_string(i) + ".bin";
            const std::vector<u8> bytes = writer.fFinish();
            fWrite("data/" + name, bytes);
            mSmall.push_back(name);
            packed.push_back({"packed/" + name, bytes, 0});
        }
        std::string error;
        fWrite("data/small.sacb", pak::fBuildPackage(packed, {}, error));
        lip::ImageWriter large;
        large.fRoot<lip::tXmlFile>();
        large.fFileHeader(Rtti::FixedId::tXmlFile, 0);
        large.fArray<u8>(offsetof(lip::tByteFile, mData), cLargeBytes);
        fWrite("data/large.xmlb", large.fFinish());
    }

    void fWrite(const std::string& name, const std::vector<u8>& bytes)
    {
        std::ofstream(mRoot.mFolder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    Bench::tTempRoot mRoot;
    std::vector<std::string> mSmall;
};

tBenchFiles& fFiles()
{
    static tBenchFiles files;
    return files;
}

// Loads the files through a depot and unloads them again.
void fLoadThroughDepot(const std::vector<std::pair<Rtti::tClassId, std::string>>& files)
{
    tResourceDepot depot;
    depot.fSetBudgetMs(1.0e9f);
    tRefCounterPtr<tFolderResourceProvider> provider(
        new tFolderResourceProvider([](std::function<void()>) {}));
    provider->fSetRoot(tFilePathPtr("data"));
    depot.fAddProvider(tResourceProviderPtr(provider.fGetRawPtr()));
    std::vector<tResourcePtr> resources;
    resources.reserve(files.size());
    for (const auto& [classId, path] : files)
    {
        resources.push_back(depot.fQuery({classId, tFilePathPtr(path)}));
        resources.back()->fLoadDefault(nullptr);
    }
    for (const tResourcePtr& resource : resources)
    {
        resource->fBlockUntilLoaded();
        if (!resource->fIsLoaded())
        {
            std::abort();
        }
    }
    resources.clear();
}

// The depot with the package of the small files open in its package provider (opened once, as
// the game mounts its packages at start-up).
struct tPackedDepot
{
    tPackedDepot()
    {
        mDepot.fSetBudgetMs(1.0e9f);
        mPackages = new tFilePackageResourceProvider();
        mDepot.fAddProvider(tResourceProviderPtr(mPackages.fGetRawPtr()));
        tRefCounterPtr<tFolderResourceProvider> folder(
            new tFolderResourceProvider([](std::function<void()>) {}));
        folder->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(folder.fGetRawPtr()));
        fFiles();
        mPackage = fOpenPackage(mDepot, *mPackages, tFilePathPtr(), tFilePathPtr("small.sacb"));
        if (!mPackage)
        {
            std::abort();
        }
    }

    tResourceDepot mDepot;
    tRefCounterPtr<tFilePackageResourceProvider> mPackages;
    tFilePackagePtr mPackage;
};

tPackedDepot& fPackedDepot()
{
    static tPackedDepot depot;
    return depot;
}

// The ids of the packed copies, made once: the game finds them in the records that refer to
// them, as the pread() side below finds its entries' places once.
std::vector<tResourceId> fPackedIds(const std::vector<std::pair<Rtti::tClassId, std::string>>& files)
{
    std::vector<tResourceId> ids;
    for (const auto& [classId, path] : files)
    {
        ids.push_back({classId, tFilePathPtr("packed/" + path)});
    }
    return ids;
}

// Loads the files through the depot and unloads them again.
void fLoadAndRelease(tResourceDepot& depot, const std::vector<tResourceId>& files)
{
    std::vector<tResourcePtr> resources;
    resources.reserve(files.size());
    for (const tResourceId& id : files)
    {
        resources.push_back(depot.fQuery(id));
        resources.back()->fLoadDefault(nullptr);
    }
    for (const tResourcePtr& resource : resources)
    {
        resource->fBlockUntilLoaded();
        if (!resource->fIsLoaded())
        {
            std::abort();
        }
    }
    resources.clear();
    depot.fUpdateLoads();
}

// Loads the packed copies of the small files and unloads them again.
void fLoadFromPackage(const std::vector<tResourceId>& files)
{
    fLoadAndRelease(fPackedDepot().mDepot, files);
}

// Whether the loaded entry holds what it was written with: its strings and its path interned
// (the relocation and the interning ran on it, wherever they ran).
bool fEntryIsSound(const tResource& resource, u32 index)
{
    const auto* file = static_cast<const lip::tLoadInPlaceFileBase*>(resource.fFileObject(cSmallFile));
    if (file == nullptr || file->mStringPtrTable.fCount() != 2 || file->mFilePathPtrTable.fCount() != 1)
    {
        return false;
    }
    const tStringPtr name("unit_" + std::to_string(index % 50));
    const tStringPtr filler(std::string(200, 'x'));
    const tFilePathPtr texture("textures\\unit_" + std::to_string(index % 20) + ".pngb");
    return file->mStringPtrTable[0].get()->fStringId() == name.fId() &&
           file->mStringPtrTable[1].get()->fStringId() == filler.fId() &&
           file->mFilePathPtrTable[0].get()->fPathId() == texture.fId();
}

// A first level load: a depot of its own with its providers, the package opened, its entries
// loaded, then everything let go. The ids are made once, as above. With `check`, every entry's
// contents are checked once loaded (not in the timed passes).
void fLoadFromFreshPackage(const std::vector<tResourceId>& files, bool* check = nullptr)
{
    tResourceDepot depot;
    depot.fSetBudgetMs(1.0e9f);
    tRefCounterPtr<tFilePackageResourceProvider> packages(new tFilePackageResourceProvider());
    depot.fAddProvider(tResourceProviderPtr(packages.fGetRawPtr()));
    tRefCounterPtr<tFolderResourceProvider> folder(new tFolderResourceProvider([](std::function<void()>) {}));
    folder->fSetRoot(tFilePathPtr("data"));
    depot.fAddProvider(tResourceProviderPtr(folder.fGetRawPtr()));
    tFilePackagePtr package = fOpenPackage(depot, *packages, tFilePathPtr(), tFilePathPtr("small.sacb"));
    if (!package)
    {
        std::abort();
    }
    if (check == nullptr)
    {
        fLoadAndRelease(depot, files);
        return;
    }
    std::vector<tResourcePtr> resources;
    for (const tResourceId& id : files)
    {
        resources.push_back(depot.fQuery(id));
        resources.back()->fLoadDefault(nullptr);
    }
    *check = true;
    for (u32 i = 0; i < resources.size(); ++i)
    {
        resources[i]->fBlockUntilLoaded();
        *check = *check && resources[i]->fIsLoaded() && fEntryIsSound(*resources[i], i);
    }
    resources.clear();
    depot.fUpdateLoads();
}

// The entries' places in the package, from the table the package provider reads.
std::vector<std::pair<u64, u64>> fPackedRanges()
{
    const lip::tFilePackageFile* header = fPackedDepot().mPackage->fHeader();
    std::vector<std::pair<u64, u64>> ranges;
    for (const std::string& name : fFiles().mSmall)
    {
        const s32 index = header != nullptr ? fFindEntry(*header, tFilePathPtr("packed/" + name)) : -1;
        if (index < 0)
        {
            std::abort();
        }
        const lip::tFileHeader& entry = header->mFileHeaders[static_cast<u32>(index)];
        ranges.emplace_back(entry.mRawFileOffset, entry.mNumRawFileBytes);
    }
    return ranges;
}

// Reads the same files whole with plain read(): into a block of their own each, as the depot
// does, or (for the large file) into one buffer that is kept from run to run, so that the figure
// is the reading alone and not the allocation and first touch of 64 MB.
void fReadWhole(const std::string& path, std::vector<u8>* reused)
{
    const int file = ::open(path.c_str(), O_RDONLY);
    const off_t size = ::lseek(file, 0, SEEK_END);
    ::lseek(file, 0, SEEK_SET);
    u8* block = nullptr;
    if (reused != nullptr)
    {
        reused->resize(static_cast<std::size_t>(size));
        block = reused->data();
    }
    else
    {
        block = static_cast<u8*>(std::aligned_alloc(16, (static_cast<std::size_t>(size) + 15) & ~15u));
    }
    ssize_t done = 0;
    while (done < size)
    {
        const ssize_t got = ::read(file, block + done, static_cast<std::size_t>(size - done));
        if (got <= 0)
        {
            std::abort();
        }
        done += got;
    }
    benchmark::DoNotOptimize(block[size - 1]);
    if (reused == nullptr)
    {
        std::free(block);
    }
    ::close(file);
}

// One pread() of each entry from the open package, into a block of its own each.
void fReadEntries(int package, const std::vector<std::pair<u64, u64>>& ranges)
{
    for (const auto& [offset, size] : ranges)
    {
        u8* block = static_cast<u8*>(std::aligned_alloc(16, (static_cast<std::size_t>(size) + 15) & ~15u));
        if (::pread(package, block, static_cast<std::size_t>(size), static_cast<off_t>(offset)) !=
            static_cast<ssize_t>(size))
        {
            std::abort();
        }
        benchmark::DoNotOptimize(block[size - 1]);
        std::free(block);
    }
}

void fLoadWithRead(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        fReadWhole(path, nullptr);
    }
}

std::vector<std::pair<Rtti::tClassId, std::string>> fSmallIds()
{
    std::vector<std::pair<Rtti::tClassId, std::string>> ids;
    for (const std::string& name : fFiles().mSmall)
    {
        ids.emplace_back(cSmallFile, name);
    }
    return ids;
}

std::vector<std::string> fSmallPaths()
{
    std::vector<std::string> paths;
    for (const std::string& name : fFiles().mSmall)
    {
        paths.push_back(fFiles().mRoot.mFolder + "/data/" + name);
    }
    return paths;
}

void BM_SmallFilesLoadInPlace(benchmark::State& state)
{
    const auto ids = fSmallIds();
    for (auto _ : state)
    {
        fLoadThroughDepot(ids);
    }
}
BENCHMARK(BM_SmallFilesLoadInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmallFilesPlainRead(benchmark::State& state)
{
    const auto paths = fSmallPaths();
    for (auto _ : state)
    {
        fLoadWithRead(paths);
    }
}
BENCHMARK(BM_SmallFilesPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackedFilesLoadInPlace(benchmark::State& state)
{
    const auto ids = fPackedIds(fSmallIds());
    fLoadFromPackage(ids);
    for (auto _ : state)
    {
        fLoadFromPackage(ids);
    }
}
BENCHMARK(BM_PackedFilesLoadInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackedFilesPread(benchmark::State& state)
{
    const auto ranges = fPackedRanges();
    const int package = ::open((fFiles().mRoot.mFolder + "/data/small.sacb").c_str(), O_RDONLY);
    for (auto _ : state)
    {
        fReadEntries(package, ranges);
    }
    ::close(package);
}
BENCHMARK(BM_PackedFilesPread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drops the package's pages from the page cache (outside the timing), so that the pass reads
// it from the disk as the first load of a level after a start does; argument 1 asks for it.
void fEvictPackage(benchmark::State& state)
{
    if (state.range(0) == 0)
    {
        return;
    }
    state.PauseTiming();
    const int package = ::open((fFiles().mRoot.mFolder + "/data/small.sacb").c_str(), O_RDONLY);
    if (package < 0 || ::posix_fadvise(package, 0, 0, POSIX_FADV_DONTNEED) != 0)
    {
        std::abort();
    }
    ::close(package);
    state.ResumeTiming();
}

// Wall time and the processor time of the whole process (the depot's reader thread too), warm
// (argument 0) and cold (1).
void BM_FreshPackageLoadInPlace(benchmark::State& state)
{
    const auto ids = fPackedIds(fSmallIds());
    fFiles();
    bool sound = false;
    fLoadFromFreshPackage(ids, &sound);
    if (!sound)
    {
        state.SkipWithError("a loaded entry does not hold the strings and path it was written with");
        return;
    }
    for (auto _ : state)
    {
        fEvictPackage(state);
        fLoadFromFreshPackage(ids);
    }
}
BENCHMARK(BM_FreshPackageLoadInPlace)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same entries with the package file opened and closed each pass around its preads.
void BM_FreshPackagePread(benchmark::State& state)
{
    const auto ranges = fPackedRanges();
    const std::string path = fFiles().mRoot.mFolder + "/data/small.sacb";
    for (auto _ : state)
    {
        fEvictPackage(state);
        const int package = ::open(path.c_str(), O_RDONLY);
        fReadEntries(package, ranges);
        ::close(package);
    }
}
BENCHMARK(BM_FreshPackagePread)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The relocation walk of one packed entry alone, on one thread (the share of the reader's time
// a walk takes): a copy of the entry's stored image relocated in a block of its own each time,
// against the copy alone.
std::vector<u8> fEntryImage()
{
    lip::ImageWriter writer;
    writer.fRoot<lip::tLoadInPlaceFileBase>();
    writer.fFileHeader(cSmallFile, 1);
    writer.fStringEntry("unit_7");
    writer.fPathEntry("textures\\unit_7.pngb");
    writer.fStringEntry(std::string(200, 'x'));
    return writer.fFinish();
}

void BM_RelocateEntry(benchmark::State& state)
{
    const std::vector<u8> image = fEntryImage();
    const Rtti::tClassDescriptor& root = Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>();
    u8* block = static_cast<u8*>(std::aligned_alloc(16, (image.size() + 15) & ~std::size_t{15}));
    for (auto _ : state)
    {
        std::memcpy(block, image.data(), image.size());
        if (state.range(0) != 0)
        {
            tPinList pins;
            if (lip::fFixupLoadInPlaceFile(block, image.size(), root, pins) != lip::tLoadResult::cOk)
            {
                std::abort();
            }
        }
        benchmark::DoNotOptimize(block[0]);
    }
    std::free(block);
}
BENCHMARK(BM_RelocateEntry)->Arg(1)->Arg(0);

void BM_LargeFileLoadInPlace(benchmark::State& state)
{
    fFiles();
    for (auto _ : state)
    {
        fLoadThroughDepot({{Rtti::FixedId::tXmlFile, "large.xmlb"}});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * cLargeBytes);
}
BENCHMARK(BM_LargeFileLoadInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeFilePlainRead(benchmark::State& state)
{
    const std::vector<std::string> paths = {fFiles().mRoot.mFolder + "/data/large.xmlb"};
    for (auto _ : state)
    {
        fLoadWithRead(paths);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * cLargeBytes);
}
BENCHMARK(BM_LargeFilePlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeFileReusedBuffer(benchmark::State& state)
{
    const std::string path = fFiles().mRoot.mFolder + "/data/large.xmlb";
    std::vector<u8> buffer;
    fReadWhole(path, &buffer);
    for (auto _ : state)
    {
        fReadWhole(path, &buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * cLargeBytes);
}
BENCHMARK(BM_LargeFileReusedBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Once a pass, among other reads ----

// The work before each turn: reads that have nothing to do with the package, as a level's load
// meets them after the front end's: 100 loose files through a depot of their own (the reader
// thread's work), a different hundred each time, and 16 MiB of another file into a block of
// its own (more than the processor's caches).
void fUnrelatedReads(u32 turn)
{
    std::vector<std::pair<Rtti::tClassId, std::string>> loose;
    const std::vector<std::string>& names = fFiles().mSmall;
    for (u32 i = 0; i < 100; ++i)
    {
        loose.emplace_back(cSmallFile, names[(turn * 100 + i) % names.size()]);
    }
    fLoadThroughDepot(loose);
    constexpr std::size_t cOtherBytes = 16u << 20;
    const int other = ::open((fFiles().mRoot.mFolder + "/data/large.xmlb").c_str(), O_RDONLY);
    std::unique_ptr<u8[]> block(new u8[cOtherBytes]);
    if (other < 0 || ::pread(other, block.get(), cOtherBytes, 0) != static_cast<ssize_t>(cOtherBytes))
    {
        std::abort();
    }
    benchmark::DoNotOptimize(block[cOtherBytes - 1]);
    ::close(other);
}

// Loose files still loading while a turn runs, as when a level's package loads beside the
// front end's streaming: their loads are asked for before the turn and waited for after it.
class tInFlightReads
{
public:
    explicit tInFlightReads(u32 turn)
    {
        mDepot.fSetBudgetMs(1.0e9f);
        tRefCounterPtr<tFolderResourceProvider> provider(
            new tFolderResourceProvider([](std::function<void()>) {}));
        provider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(provider.fGetRawPtr()));
        const std::vector<std::string>& names = fFiles().mSmall;
        for (u32 i = 0; i < 100; ++i)
        {
            mResources.push_back(
                mDepot.fQuery({cSmallFile, tFilePathPtr(names[(turn * 100 + i + 500) % names.size()])}));
            mResources.back()->fLoadDefault(nullptr);
        }
    }
    ~tInFlightReads()
    {
        for (const tResourcePtr& resource : mResources)
        {
            resource->fBlockUntilLoaded();
        }
    }

private:
    tResourceDepot mDepot;
    std::vector<tResourcePtr> mResources;
};

void fDropPackagePages()
{
    const int package = ::open((fFiles().mRoot.mFolder + "/data/small.sacb").c_str(), O_RDONLY);
    if (package < 0 || ::posix_fadvise(package, 0, 0, POSIX_FADV_DONTNEED) != 0)
    {
        std::abort();
    }
    ::close(package);
}

double fProcessSeconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The spinning threads of the load helper (this program started again with
// `--load-helper=N`): they run until the program that started it ends it, or ends itself, and
// at most `cLoadHelperSeconds` in any case.
constexpr int cLoadHelperSeconds = 120;
constexpr const char* cLoadHelperFlag = "--load-helper=";

[[noreturn]] void fRunLoadHelper(u32 threads)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (u32 i = 0; i < threads; ++i)
    {
        spinners.emplace_back(
            [&stop]
            {
                volatile u64 count = 0;
                while (!stop.load(std::memory_order_relaxed))
                {
                    count = count + 1;
                }
            });
    }
    std::this_thread::sleep_for(std::chrono::seconds(cLoadHelperSeconds));
    stop = true;
    for (std::thread& spinner : spinners)
    {
        spinner.join();
    }
    std::_Exit(0);
}

// The load the loaded passes add: twice as many spinning threads as the machine has processors
// unless GAV_BENCH_LOAD_THREADS says otherwise, at most eight times as many.
u32 fLoadThreadCount()
{
    const u32 processors = std::max(1u, std::thread::hardware_concurrency());
    const char* asked = std::getenv("GAV_BENCH_LOAD_THREADS");
    const u32 count = asked != nullptr ? static_cast<u32>(std::strtoul(asked, nullptr, 10)) : 2 * processors;
    return std::min(count, 8 * processors);
}

class tLoadHelper
{
public:
    explicit tLoadHelper(u32 threads)
    {
        std::string self(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
        if (length <= 0)
        {
            std::abort();
        }
        self.resize(static_cast<std::size_t>(length));
        std::string flag = cLoadHelperFlag + std::to_string(threads);
        char* args[] = {self.data(), flag.data(), nullptr};
        if (threads == 0 || ::posix_spawn(&mChild, self.c_str(), nullptr, nullptr, args, environ) != 0)
        {
            mChild = 0;
        }
    }
    ~tLoadHelper()
    {
        if (mChild > 0)
        {
            ::kill(mChild, SIGKILL);
            int status = 0;
            ::waitpid(mChild, &status, 0);
        }
    }
    tLoadHelper(const tLoadHelper&) = delete;
    tLoadHelper& operator=(const tLoadHelper&) = delete;

private:
    pid_t mChild = 0;
};

enum ePackageForm : s64
{
    cWarm,
    cCold,
    cLoaded,
    cColdLoaded,
    cStreaming,
    cStreamingLoaded,
    cFormCount,
};
const char* const cFormNames[cFormCount] = {"warm",
                                            "cold (the package not cached)",
                                            "warm, machine loaded",
                                            "cold, machine loaded",
                                            "warm, other files loading",
                                            "other files loading, machine loaded"};

// The sides of a pass: the depot with the package opened anew, one pread() of each entry from
// the package opened anew, one read() of the whole package file (what a program that wants every
// entry would do), and that read followed by the relocation and interning of every entry in one
// pass, without a depot: the least a load of every entry from one block could cost. Entries lie
// in the package one after another, at offsets the format does not align, and an image is
// relocated only in a 16-byte aligned block: each is copied to an aligned place of a second block
// first (a copy is cheap beside a walk). The paths the entries name are interned through a memo
// for the pass, as the depot's loads intern them.
constexpr u32 cPackageSides = 4;
const char* const cPackageSideNames[cPackageSides] = {"depot", "pread() an entry", "one read() of the file",
                                                      "one read(), every entry relocated"};

// The whole file read once, every entry relocated and interned, then let go.
void fReadAndRelocate(const std::string& path, const std::vector<std::pair<u64, u64>>& ranges)
{
    const int file = ::open(path.c_str(), O_RDONLY);
    const off_t size = file >= 0 ? ::lseek(file, 0, SEEK_END) : -1;
    if (size <= 0)
    {
        std::abort();
    }
    const auto bytes = static_cast<std::size_t>(size);
    u8* block = static_cast<u8*>(std::aligned_alloc(16, (bytes + 15) & ~std::size_t{15}));
    std::size_t placed = 0;
    for (const auto& [offset, length] : ranges)
    {
        placed += (static_cast<std::size_t>(length) + 15) & ~std::size_t{15};
    }
    u8* images = static_cast<u8*>(std::aligned_alloc(16, placed));
    std::size_t done = 0;
    while (done < bytes)
    {
        const ssize_t got = ::pread(file, block + done, bytes - done, static_cast<off_t>(done));
        if (got <= 0)
        {
            std::abort();
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(file);
    static const tLoadInPlaceFileType cType{cSmallFile, 1, 1,
                                            &Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>};
    // The paths the entries share are interned once for the pass, as the depot's loads do.
    tInternMemo memo;
    const tInternMemo::tScope memoScope(memo);
    tPinList pins;
    u8* at = images;
    for (const auto& [offset, length] : ranges)
    {
        if (offset > bytes || length > bytes - offset)
        {
            std::abort();
        }
        std::memcpy(at, block + offset, static_cast<std::size_t>(length));
        if (fLoadInPlaceFile(at, length, cType, pins, nullptr) != lip::tLoadResult::cOk)
        {
            std::abort();
        }
        at += (static_cast<std::size_t>(length) + 15) & ~std::size_t{15};
    }
    pins.fReleaseAll();
    std::free(images);
    std::free(block);
}

// One pass's turns: wall and processor seconds by side.
struct tPackagePass
{
    double mWall[cPackageSides] = {};
    double mCpu[cPackageSides] = {};
};
std::map<s64, std::vector<tPackagePass>> gPackagePasses;

void BM_PackageOnce(benchmark::State& state)
{
    const auto form = static_cast<ePackageForm>(state.range(0));
    const auto ids = fPackedIds(fSmallIds());
    const auto ranges = fPackedRanges();
    const std::string path = fFiles().mRoot.mFolder + "/data/small.sacb";
    bool sound = false;
    fLoadFromFreshPackage(ids, &sound);
    if (!sound)
    {
        state.SkipWithError("a loaded entry does not hold the strings and path it was written with");
        return;
    }
    const bool loaded = form == cLoaded || form == cColdLoaded || form == cStreamingLoaded;
    const tLoadHelper load(loaded ? fLoadThreadCount() : 0);
    std::vector<tPackagePass>& passes = gPackagePasses[form];
    for (auto _ : state)
    {
        tPackagePass pass;
        const u32 turn = static_cast<u32>(passes.size());
        for (u32 i = 0; i < cPackageSides; ++i)
        {
            const u32 side = (turn + i) % cPackageSides;
            fUnrelatedReads(cPackageSides * turn + i);
            if (form == cCold || form == cColdLoaded)
            {
                fDropPackagePages();
            }
            std::optional<tInFlightReads> streaming;
            if (form == cStreaming || form == cStreamingLoaded)
            {
                streaming.emplace(cPackageSides * turn + i);
            }
            const auto wall = std::chrono::steady_clock::now();
            const double cpu = fProcessSeconds();
            if (side == 0)
            {
                fLoadFromFreshPackage(ids);
            }
            else if (side == 1)
            {
                const int package = ::open(path.c_str(), O_RDONLY);
                fReadEntries(package, ranges);
                ::close(package);
            }
            else if (side == 2)
            {
                fReadWhole(path, nullptr);
            }
            else
            {
                fReadAndRelocate(path, ranges);
            }
            pass.mCpu[side] = fProcessSeconds() - cpu;
            pass.mWall[side] = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        }
        state.SetIterationTime(pass.mWall[0]);
        passes.push_back(pass);
    }
}
// A fixed count of passes a repetition (each pass also reads 400 loose files and 64 MiB).
BENCHMARK(BM_PackageOnce)
    ->DenseRange(0, cFormCount - 1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void fPrintPackageOnceFigures()
{
    if (gPackagePasses.empty())
    {
        return;
    }
    std::printf(
        "\n1,000 packed entries once a pass after unrelated reads, the depot with the package opened anew "
        "against one pread() an entry (the package opened anew), against one read() of the whole file, and "
        "that read with every entry relocated and interned in one pass without a depot, the four in turn "
        "(median ms; ratio of medians; in brackets the middle half of the passes' own ratios):\n");
    for (const auto& [form, passes] : gPackagePasses)
    {
        // The depot against each plain side, then the one-block floor against the read it adds to
        // and the depot against that floor.
        constexpr u32 cPairs[][2] = {{0, 1}, {0, 2}, {3, 2}, {0, 3}};
        for (const auto& [side, reference] : cPairs)
        {
            for (const bool cpu : {false, true})
            {
                std::vector<double> ours;
                std::vector<double> theirs;
                std::vector<double> ratios;
                for (const tPackagePass& pass : passes)
                {
                    const double* times = cpu ? pass.mCpu : pass.mWall;
                    ours.push_back(times[side]);
                    theirs.push_back(times[reference]);
                    ratios.push_back(times[side] / times[reference]);
                }
                std::printf(
                    "  %-30s %-33s / %-33s %-15s %7.3f against %7.3f ms: %5.2f (%4.2f-%4.2f), %zu passes\n",
                    cFormNames[form], cPackageSideNames[side], cPackageSideNames[reference],
                    cpu ? "processor time" : "wall time", GavBench::fMedian(ours) * 1e3,
                    GavBench::fMedian(theirs) * 1e3, GavBench::fMedian(ours) / GavBench::fMedian(theirs),
                    GavBench::fQuantile(ratios, 0.25), GavBench::fQuantile(ratios, 0.75), passes.size());
            }
        }
    }
    if (gPackagePasses.count(cLoaded) != 0 || gPackagePasses.count(cColdLoaded) != 0 ||
        gPackagePasses.count(cStreamingLoaded) != 0)
    {
        std::printf(
            "  (loaded: %u spinning threads of a helper process on %u processors; its processor time is "
            "not the program's)\n",
            fLoadThreadCount(), std::max(1u, std::thread::hardware_concurrency()));
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strncmp(argv[1], cLoadHelperFlag, std::strlen(cLoadHelperFlag)) == 0)
    {
        fRunLoadHelper(static_cast<u32>(std::strtoul(argv[1] + std::strlen(cLoadHelperFlag), nullptr, 10)));
    }
    const int result = GavBench::fRunWithRatios(
        argc, argv,
        "depot / plain read() of the same files, each side in a loop of its own (passes repeated in a row: a "
        "form no program meets)",
        {{"1,000 small loose files / read()", "BM_SmallFilesLoadInPlace/real_time",
          "BM_SmallFilesPlainRead/real_time"},
         {"1,000 small packed files / pread() per entry", "BM_PackedFilesLoadInPlace/real_time",
          "BM_PackedFilesPread/real_time"},
         {"1,000 packed files, depot and package anew / pread()",
          "BM_FreshPackageLoadInPlace/0/process_time/real_time",
          "BM_FreshPackagePread/0/process_time/real_time"},
         {"the same, processor time of the process", "BM_FreshPackageLoadInPlace/0/process_time/real_time",
          "BM_FreshPackagePread/0/process_time/real_time", true},
         {"the same, cold (the package not cached)", "BM_FreshPackageLoadInPlace/1/process_time/real_time",
          "BM_FreshPackagePread/1/process_time/real_time"},
         {"the same, cold, processor time of the process",
          "BM_FreshPackageLoadInPlace/1/process_time/real_time",
          "BM_FreshPackagePread/1/process_time/real_time", true},
         {"64 MB loose file / read(), fresh block", "BM_LargeFileLoadInPlace/real_time",
          "BM_LargeFilePlainRead/real_time"},
         {"64 MB loose file / read(), reused buffer", "BM_LargeFileLoadInPlace/real_time",
          "BM_LargeFileReusedBuffer/real_time"}},
        7);
    fPrintPackageOnceFigures();
    return result;
}
