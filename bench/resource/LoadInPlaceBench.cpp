// Loading in place should cost little more than reading the bytes: the file is read once into
// its block and relocated where it lies. Each pair below reads the same files, once through
// the depot (reader thread, relocation, interning, side objects) and once with plain read().
// The files stay in the page cache after the first pass. Packed entries are loaded through a
// depot whose package stays open, and once more through a depot and package made anew each
// pass, as on the first load of a level: that pair is timed by the wall clock and by the
// processor time of the whole process, with the package in the page cache and without it, and
// every entry's strings and path are checked once before the timing.

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/resource/lip/tByteFile.hpp"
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

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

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
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(
        argc, argv, "depot / plain read() of the same files",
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
}
