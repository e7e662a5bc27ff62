#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/asyncfiles/tCallerReadSeam_test.hpp"
#include "engine/base/asyncfiles/tHeldReader_test.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/resource/package/FilePackageEntries.hpp"
#include "engine/resource/package/tFilePackageResourceProvider.hpp"
#include "engine/resource/package/tPackageEntryIndex.hpp"
#include "engine/resource/providers/StandardProviders.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "platform/file/FileSystem.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "pakbuild/PackageBuilder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
std::string fText(const std::vector<u8>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<u8> fBytesOf(const std::string& text)
{
    return std::vector<u8>(text.begin(), text.end());
}

// A header block with the entries' names and hashes as given, in the given order.
std::vector<u8> fHeaderWith(const std::vector<std::pair<std::string, u32>>& entries)
{
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tFilePackageFile>();
    writer.fFileHeader(Rtti::FixedId::tFilePackageFile, cFilePackageVersion);
    const u32 table = writer.fArray<lip::tFileHeader>(root + offsetof(lip::tFilePackageFile, mFileHeaders),
                                                      static_cast<u32>(entries.size()));
    for (u32 i = 0; i < entries.size(); ++i)
    {
        const u32 at = table + i * static_cast<u32>(sizeof(lip::tFileHeader));
        writer.fSetText(at + offsetof(lip::tFileHeader, mFileName), entries[i].first);
        writer.fWrite<u32>(at + offsetof(lip::tFileHeader, mFileNameStableHashValue), entries[i].second);
    }
    return writer.fFinish();
}

// A header block loaded in place for one test.
class tLoadedHeader
{
public:
    explicit tLoadedHeader(const std::vector<u8>& bytes) : mImage(bytes)
    {
        const tLoadInPlaceFileType type{Rtti::FixedId::tFilePackageFile, cFilePackageVersion,
                                        cFilePackageVersion, &Rtti::fDescriptorOf<lip::tFilePackageFile>};
        EXPECT_EQ(fLoadInPlaceFile(mImage.fData(), mImage.fSize(), type, mPins), lip::tLoadResult::cOk);
    }
    ~tLoadedHeader() { mPins.fReleaseAll(); }

    const lip::tFilePackageFile& operator*() const
    {
        return *reinterpret_cast<const lip::tFilePackageFile*>(mImage.fData());
    }

private:
    lip::OwnedImage mImage;
    tPinList mPins;
};

TEST(FilePackageEntries, StableHashesOfNames)
{
    EXPECT_EQ(fStableNameHash(std::string_view("abc")), 0xb3377ff6u);
    EXPECT_NE(fStableNameHash(std::string_view("abcd")), fStableNameHash(std::string_view("abce")));
}

TEST(FilePackageEntries, TheSearchUsesHashesUnlessTheTableIsUnsorted)
{
    // Made-up hashes: a sorted table is searched by the query's own hash and finds none of
    // them; an unsorted one (first hash above the last) is walked and finds every name.
    const std::vector<std::pair<std::string, u32>> sorted = {{"a", 1}, {"b", 5}, {"c", 5}, {"d", 9}};
    const std::vector<std::pair<std::string, u32>> unsorted = {{"d", 9}, {"a", 1}, {"c", 5}, {"b", 2}};
    const tLoadedHeader byHash(fHeaderWith(sorted));
    const tLoadedHeader walked(fHeaderWith(unsorted));
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(fFindEntry(*byHash, tFilePathPtr(sorted[i].first)), -1) << sorted[i].first;
        EXPECT_EQ(fFindEntryLinear(*byHash, tFilePathPtr(sorted[i].first)), static_cast<s32>(i));
        EXPECT_EQ(fFindEntry(*walked, tFilePathPtr(unsorted[i].first)), static_cast<s32>(i));
    }
    EXPECT_EQ(fFindEntry(*walked, tFilePathPtr("zz")), -1);
    const tLoadedHeader empty(fHeaderWith({}));
    EXPECT_EQ(fFindEntry(*empty, tFilePathPtr("a")), -1);
    EXPECT_EQ(fFindEntryLinear(*empty, tFilePathPtr("a")), -1);
}

TEST(FilePackageEntries, EqualHashesAreAllFoundByTheBinarySearch)
{
    // Real hashes, with two more entries claiming b's; b comes last of its group, and the
    // groups around it keep the search from landing on b directly.
    const auto fHash = [](const char* name) { return fStableNameHash(std::string_view(name)); };
    std::vector<std::pair<std::string, u32>> entries;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
    {
        entries.emplace_back(name, fHash(name));
    }
    entries.emplace_back("x\\one", fHash("b"));
    entries.emplace_back("x\\two", fHash("b"));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& l, const auto& r) {
                         return l.second != r.second ? l.second < r.second
                                                     : (l.first != "b" && r.first == "b");
                     });
    const tLoadedHeader header(fHeaderWith(entries));
    for (u32 i = 0; i < entries.size(); ++i)
    {
        const std::string& name = entries[i].first;
        const bool ownHash = name.size() == 1;
        EXPECT_EQ(fFindEntry(*header, tFilePathPtr(name)), ownHash ? static_cast<s32>(i) : -1) << name;
    }
    EXPECT_EQ(fFindEntry(*header, tFilePathPtr("B")), fFindEntry(*header, tFilePathPtr("b")))
        << "queries are paths, lower-cased as the names are";
}

TEST(FilePackageEntries, TheIndexFindsWhatTheSearchFinds)
{
    const auto fHash = [](const std::string& name) { return fStableNameHash(std::string_view(name)); };
    // Real hashes for 300 names, and three groups that look alike: two more names claiming
    // "n7"'s hash stored ahead of it (the run of that hash is walked to its third entry), "dup"
    // stored twice (the first is the one found), and "N7" (no entry: queries are lower-cased
    // paths, and so "N7" is "n7").
    std::vector<std::pair<std::string, u32>> entries;
    entries.emplace_back("x\\one", fHash("n7"));
    entries.emplace_back("x\\two", fHash("n7"));
    for (u32 i = 0; i < 300; ++i)
    {
        entries.emplace_back("n" + std::to_string(i), fHash("n" + std::to_string(i)));
    }
    entries.emplace_back("dup", fHash("dup"));
    entries.emplace_back("dup", fHash("dup"));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& l, const auto& r) { return l.second < r.second; });
    const tLoadedHeader header(fHeaderWith(entries));
    tPackageEntryIndex index;
    index.fBuild(*header);
    ASSERT_TRUE(index.fIsBuilt());
    const auto fFirstNamed = [&](const std::string& name)
    {
        const auto at =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        return at == entries.end() ? -1 : static_cast<s32>(at - entries.begin());
    };
    std::vector<std::string> queries = {"n7", "N7", "dup", "x/one", "missing", "n300", ""};
    for (u32 i = 0; i < 300; i += 7)
    {
        queries.push_back("n" + std::to_string(i));
    }
    for (const std::string& query : queries)
    {
        const tFilePathPtr path(query);
        const std::string asStored = query == "N7" ? "n7" : query == "x/one" ? "x\\one" : query;
        const s32 expected = query.empty() ? -1 : fFirstNamed(asStored);
        EXPECT_EQ(fFindEntry(*header, path), query == "x/one" ? -1 : expected) << query;
        EXPECT_EQ(index.fFind(*header, path), fFindEntry(*header, path)) << query;
    }
    EXPECT_EQ(entries[static_cast<u32>(fFirstNamed("n7")) - 2].first, "x\\one");
    EXPECT_LT(fFirstNamed("dup"), static_cast<s32>(entries.size()) - 1);
    EXPECT_EQ(entries[static_cast<u32>(fFirstNamed("dup")) + 1].first, "dup");

    // Made-up hashes in order: the index answers as the search does (none found); out of order:
    // no index, and the search walks the table.
    const std::vector<std::pair<std::string, u32>> madeUp = {{"a", 1}, {"b", 5}, {"c", 5}, {"d", 9}};
    const std::vector<std::pair<std::string, u32>> unsorted = {{"d", 9}, {"a", 1}, {"c", 5}, {"b", 2}};
    const tLoadedHeader byHash(fHeaderWith(madeUp));
    const tLoadedHeader walked(fHeaderWith(unsorted));
    tPackageEntryIndex madeUpIndex;
    madeUpIndex.fBuild(*byHash);
    tPackageEntryIndex unsortedIndex;
    unsortedIndex.fBuild(*walked);
    EXPECT_TRUE(madeUpIndex.fIsBuilt());
    EXPECT_FALSE(unsortedIndex.fIsBuilt());
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(madeUpIndex.fFind(*byHash, tFilePathPtr(madeUp[i].first)), -1);
        EXPECT_EQ(unsortedIndex.fFind(*walked, tFilePathPtr(unsorted[i].first)), static_cast<s32>(i));
    }
    const tLoadedHeader empty(fHeaderWith({}));
    tPackageEntryIndex emptyIndex;
    emptyIndex.fBuild(*empty);
    EXPECT_EQ(emptyIndex.fFind(*empty, tFilePathPtr("a")), -1);
}

TEST(FilePackageEntries, ListingAFolderByExtensionAndDepth)
{
    const tLoadedHeader header(fHeaderWith(
        {{"ui\\a.ini", 1}, {"ui\\deep\\b.INI", 2}, {"ui\\c.txt", 3}, {"other\\d.ini", 4}, {"e.ini", 5}}));
    const auto fList = [&](const char* folder, bool recursive, const char* extension)
    {
        std::string listed;
        fForEachEntry(
            *header, recursive, [&](const tFilePathPtr& path) { listed += std::string(path.fView()) + " "; },
            tFilePathPtr(folder), &extension, extension != nullptr ? 1 : 0);
        return listed;
    };
    EXPECT_EQ(fList("ui", false, ".ini"), "ui\\a.ini ");
    EXPECT_EQ(fList("ui", true, "ini"), "ui\\a.ini ui\\deep\\b.INI ");
    EXPECT_EQ(fList("ui", false, nullptr), "ui\\a.ini ui\\c.txt ");
    EXPECT_EQ(fList("", false, "ini"), "e.ini ");
    EXPECT_EQ(fList("missing", true, nullptr), "");
}

TEST(FilePackageEntries, ContainedPaths)
{
    for (const char* path : {"a", "a\\b.txt", "a/b", "..a", "a..b\\c"})
    {
        EXPECT_TRUE(fIsContainedPath(path)) << path;
    }
    for (const char* path : {"", "..", "..\\a", "a\\..\\..\\b", "a/..", "\\a", "/etc/passwd", "c:\\a"})
    {
        EXPECT_FALSE(fIsContainedPath(path)) << path;
    }
}

// pakbuild's view of a folder: files by their place in it, with their write times in 100 ns
// units since 1601; links to files packed under their own names, links to folders not
// followed; empty files and the package being rebuilt left out.
TEST(PackageFolder, CollectsFilesByTheirPlaceInTheFolder)
{
    namespace fs = std::filesystem;
    const tTempFolder temp;
    temp.fWriteRaw("data/levels/one.txt", "one");
    temp.fWriteRaw("data/empty.txt", "");
    temp.fWriteRaw("data/res.sacb", "an earlier build");
    temp.fWriteRaw("outside/secret.txt", "secret");
    temp.fWriteRaw("outside/deeper/more.txt", "more");
    const fs::path data = fs::path(temp.mFolder) / "data";
    fs::create_symlink("../outside/secret.txt", data / "linked.txt");
    fs::create_symlink("../outside", data / "linkedfolder");
    // 2000-01-01 00:00:00 UTC and 123456700 ns: 125911584000000000 + 1234567 in 100 ns units.
    const timespec times[2] = {{946684800, 123456700}, {946684800, 123456700}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (data / "levels" / "one.txt").c_str(), times, 0), 0);

    std::vector<pak::tSourceFile> files;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(
        pak::fCollectFolder(data.string() + "/", files, error, (data / "res.sacb").string(), &warnings))
        << error;
    std::map<std::string, const pak::tSourceFile*> byName;
    for (const pak::tSourceFile& file : files)
    {
        byName[file.mName] = &file;
    }
    ASSERT_EQ(byName.size(), 2u);
    ASSERT_EQ(byName.count("levels/one.txt"), 1u);
    EXPECT_EQ(byName["levels/one.txt"]->mTime, 125911584001234567ull);
    ASSERT_EQ(byName.count("linked.txt"), 1u);
    EXPECT_EQ(fText(byName["linked.txt"]->mBytes), "secret");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("empty.txt"), std::string::npos) << warnings[0];

    // The whole run: the package is rebuilt in place and loads.
    ASSERT_TRUE(pak::fPackFolder(data.string(), (data / "res.sacb").string(), {}, error)) << error;
    std::ifstream stream(data / "res.sacb", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("an earlier build"), std::string::npos);
    EXPECT_NE(bytes.find("levels\\one.txt"), std::string::npos);
}

// A game folder "data" with the depot's providers in their start-up order: packages first,
// then the loose files.
class Packages : public ::testing::Test, public tTempFolder
{
protected:
    Packages()
    {
        fSetFileReaderLevelCount(5);
        mPackages = new tFilePackageResourceProvider();
        mFolder = new tFolderResourceProvider([](std::function<void()>) {});
        mFolder->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mPackages.fGetRawPtr()));
        mDepot.fAddProvider(tResourceProviderPtr(mFolder.fGetRawPtr()));
        mLiveHandles = tHandleTable::fInstance().fLiveCount();
    }
    ~Packages() override
    {
        mPackages->fRemovePackages(mOpened);
        mOpened.fSetCount(0);
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles) << "every header unloaded";
    }

    void fWritePackage(const std::string& name, const std::vector<pak::tSourceFile>& files, bool compress)
    {
        std::string error;
        const std::vector<u8> bytes = pak::fBuildPackage(files, {compress}, error);
        ASSERT_FALSE(bytes.empty()) << error;
        fWriteRaw("data/" + name, fText(bytes));
    }

    tFilePackagePtr fOpen(const char* name)
    {
        tFilePackagePtr package = fOpenPackage(mDepot, *mPackages, tFilePathPtr(), tFilePathPtr(name));
        if (package)
        {
            mOpened.fPushBack(package);
        }
        return package;
    }

    // The bytes the depot loads for the path; "<failed>" when the load fails.
    std::string fLoad(const std::string& path)
    {
        const tResourcePtr resource = mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(path)));
        if (!resource)
        {
            return "<missing>";
        }
        resource->fLoadDefault(nullptr);
        EXPECT_TRUE(fEventually(
            [&]
            {
                mDepot.fUpdateLoads();
                return !resource->fIsLoading();
            }));
        if (!resource->fIsLoaded())
        {
            return "<failed>";
        }
        const tLoadInPlaceResourceBuffer& buffer = *resource->fBuffer();
        std::string bytes(reinterpret_cast<const char*>(buffer.fData()), buffer.fSize());
        resource->fUnload();
        return bytes;
    }

    tRefCounterPtr<tFilePackageResourceProvider> mPackages;
    tRefCounterPtr<tFolderResourceProvider> mFolder;
    tResourceDepot mDepot;
    tGrowableArray<tFilePackagePtr> mOpened;
    u32 mLiveHandles = 0;
};

std::vector<pak::tSourceFile> fSampleFiles()
{
    std::string large;
    for (u32 i = 0; large.size() < 200000; ++i)
    {
        large += "row " + std::to_string(i * 7919 % 1000) + ";";
    }
    std::string noise(70000, '\0');
    std::mt19937 random(17);
    for (char& c : noise)
    {
        c = static_cast<char>(random());
    }
    return {{"readme.txt", fBytesOf("hello from the package"), 5},
            {"Levels/One/Map.json", fBytesOf(large), 6},
            {"levels\\noise.dat", fBytesOf(noise), 7},
            {"ui/options.ini", fBytesOf("[video]\nwidth=1280\n"), 8}};
}
} // namespace

TEST_F(Packages, EveryFileComesOutByteForByteCompressedOrNot)
{
    for (const bool compress : {false, true})
    {
        SCOPED_TRACE(compress ? "compressed" : "stored");
        const std::vector<pak::tSourceFile> files = fSampleFiles();
        fWritePackage("res.sacb", files, compress);
        const tFilePackagePtr package = fOpen("res.sacb");
        ASSERT_TRUE(package);
        const lip::tFilePackageFile* header = package->fHeader();
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->mFileHeaders.fCount(), files.size());
        const s32 map = fFindEntry(*header, tFilePathPtr("levels\\one\\map.json"));
        ASSERT_GE(map, 0);
        EXPECT_EQ((header->mFileHeaders[static_cast<u32>(map)].mFlags & cPackageEntryCompressed) != 0,
                  compress);
        EXPECT_EQ(header->mFileHeaders[static_cast<u32>(map)].mLastModifiedTimeStamp, 6u);
        for (const pak::tSourceFile& file : files)
        {
            EXPECT_EQ(fLoad(file.mName), fText(file.mBytes)) << file.mName;
        }
        mPackages->fRemovePackages(mOpened);
        mOpened.fSetCount(0);
    }
}

TEST_F(Packages, APackageComesBeforeTheLooseFilesAndTheLastPackageFirst)
{
    fWriteRaw("data/readme.txt", "loose");
    fWriteRaw("data/only-loose.txt", "loose only");
    fWritePackage("one.sacb", {{"readme.txt", fBytesOf("from one")}, {"a.txt", fBytesOf("a in one")}}, false);
    fWritePackage("two.sacb", {{"readme.txt", fBytesOf("from two")}}, true);
    fWritePackage("three.sacb", {{"a.txt", fBytesOf("a in three")}}, false);
    fWritePackage("four.sacb", {{"a.txt", fBytesOf("a in four")}}, false);
    EXPECT_EQ(fLoad("readme.txt"), "loose") << "no package open yet";
    const tFilePackagePtr one = fOpen("one.sacb");
    const tFilePackagePtr two = fOpen("two.sacb");
    const tFilePackagePtr three = fOpen("three.sacb");
    const tFilePackagePtr four = fOpen("four.sacb");
    ASSERT_TRUE(one && two && three && four);
    EXPECT_EQ(fLoad("readme.txt"), "from two");
    EXPECT_EQ(fLoad("a.txt"), "a in four");
    EXPECT_EQ(fLoad("only-loose.txt"), "loose only");

    // Removing two moves four into its place: one, four, three.
    mPackages->fRemovePackage(*two);
    EXPECT_EQ(fLoad("a.txt"), "a in three");
    EXPECT_EQ(fLoad("readme.txt"), "from one");
    {
        const tScopedDevVar never("Debug_ResourceProviders_PackFileNever", "true");
        EXPECT_FALSE(mPackages->fFileExists(tFilePathPtr("readme.txt")));
    }
    EXPECT_TRUE(mPackages->fFileExists(tFilePathPtr("readme.txt")));
}

TEST_F(Packages, ListingGivesThePackagesEntriesBeforeTheLooseFiles)
{
    fWriteRaw("data/loose.ini", "x");
    fWriteRaw("data/deep/hidden.ini", "x");
    fWritePackage("res.sacb", {{"packed.ini", fBytesOf("x")}, {"sub/deeper.ini", fBytesOf("x")}}, false);
    ASSERT_TRUE(fOpen("res.sacb"));
    tPathArray folders;
    folders.fPushBack(tFilePathPtr());
    tPathArray found;
    mDepot.fListFiles(found, "ini", false, folders);
    std::string listed;
    for (const tFilePathPtr& path : found)
    {
        listed += std::string(path.fView()) + " ";
    }
    EXPECT_EQ(listed, "packed.ini loose.ini ");
}

TEST_F(Packages, EntryLoadersFollowTheTypeAndTheStorage)
{
    // A texture's header announces its size in the word at 108.
    std::string texture(128, 'T');
    const u32 sizeWord = 128;
    std::memcpy(texture.data() + 108, &sizeWord, 4);
    std::string large(300, 'L');
    fWritePackage("plain.sacb", {{"t\\plain.pngb", fBytesOf(texture)}}, false);
    fWritePackage("packed.sacb", {{"t\\packed.pngb", fBytesOf(texture + large)}}, true);
    ASSERT_TRUE(fOpen("plain.sacb") && fOpen("packed.sacb"));
    const auto fLoaderOf = [&](const char* path)
    {
        const tResourcePtr resource = mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(path)));
        tResourceLoader* loader = mPackages->fCreateLoader(*resource);
        const bool explicitLoad = loader->fIsA(tFilePackageExplicitResourceLoader::fClassId()) != nullptr;
        const bool whole = loader->fIsA(tFilePackageResourceLoader::fClassId()) != nullptr;
        delete loader;
        return std::make_pair(explicitLoad, whole);
    };
    EXPECT_EQ(fLoaderOf("t\\plain.pngb"), std::make_pair(true, false));
    EXPECT_EQ(fLoaderOf("t\\packed.pngb"), std::make_pair(false, true));
    EXPECT_EQ(fLoad("t\\plain.pngb"), texture) << "the header stage reads the entry's own bytes only";
    // The parts a type asks for after the header lie within the entry, not the package.
    tResourceLoader* loader =
        mPackages->fCreateLoader(*mDepot.fQuery(fResourceIdFromPath(tFilePathPtr("t\\plain.pngb"))));
    EXPECT_EQ(static_cast<const tExplicitResourceLoader*>(loader->fIsA(tExplicitResourceLoader::fClassId()))
                  ->fDataSize(),
              texture.size());
    delete loader;
}

// Entries asked for together whose bytes are not in memory go to the reader, which reads them
// from the package in one call: each comes out exactly, the package's last entry (ending at the
// end of the file) too. A call that fails once costs each entry a read of its own; a failing
// disk fails each.
TEST_F(Packages, EntriesAskedForTogetherAreReadTogether)
{
    std::vector<pak::tSourceFile> files;
    std::mt19937 random(23);
    for (u32 i = 0; i < 40; ++i)
    {
        std::string bytes(1 + random() % 900, '\0');
        for (char& c : bytes)
        {
            c = static_cast<char>(random());
        }
        files.push_back({"many/f" + std::to_string(i) + ".dat", fBytesOf(bytes), i});
    }
    fWritePackage("many.sacb", files, false);
    ASSERT_TRUE(fOpen("many.sacb"));
    tAsyncFileReaderQueue& reader = tAsyncFileSystem::fNextQueue();

    struct tCase
    {
        u32 mFailures;
        bool mLoaded;
        u64 mReads;
    };
    // Reads failing from the start; whether the entries load; the calls made for file data: the
    // calling thread's look, which finds nothing in memory, and the reader's.
    const tCase cases[] = {{0, true, 2}, {1, true, 42}, {41, false, 42}};
    tCallerReadSeam seam;
    tCallerReadSeam::sLimit = -1;
    for (const tCase& at : cases)
    {
        SCOPED_TRACE(at.mFailures);
        std::vector<tResourcePtr> resources;
        tHeldReader held(reader);
        for (const pak::tSourceFile& file : files)
        {
            resources.push_back(mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(file.mName))));
            ASSERT_TRUE(resources.back());
            resources.back()->fLoadDefault(nullptr);
        }
        Platform::fInjectFileFailures(Platform::eFileFailure::cRead, at.mFailures);
        const u64 before = reader.fSystemReadCount();
        // The first update's look gives them all to the reader, which serves them once let go.
        mDepot.fUpdateLoads();
        held.fRelease();
        EXPECT_TRUE(fEventually(
            [&]
            {
                mDepot.fUpdateLoads();
                return std::none_of(resources.begin(), resources.end(),
                                    [](const tResourcePtr& resource) { return resource->fIsLoading(); });
            }));
        Platform::fInjectFileFailures(Platform::eFileFailure::cRead, 0);
        if (at.mReads != 0)
        {
            EXPECT_EQ(reader.fSystemReadCount() - before, at.mReads);
        }
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            ASSERT_EQ(resources[i]->fIsLoaded(), at.mLoaded) << files[i].mName;
            if (at.mLoaded)
            {
                const tLoadInPlaceResourceBuffer& buffer = *resources[i]->fBuffer();
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.fData()), buffer.fSize()),
                          fText(files[i].mBytes))
                    << files[i].mName;
            }
        }
    }
    tCallerReadSeam::sLimit = 1 << 30;
}

// Entries are read by the depot's thread itself, with one call for neighbours, when its update
// first looks at one of them; bytes that call could not
// have (refused, or past a short read) come from the reader, and a failing file fails the
// entries as it does on the reader. Entries are asked for in shuffled order.
TEST_F(Packages, EntriesAskedForWhileTheReaderIsIdleAreReadOnTheDepotsThread)
{
    std::vector<pak::tSourceFile> files;
    std::mt19937 random(41);
    for (u32 i = 0; i < 40; ++i)
    {
        std::string bytes(1 + random() % 900, '\0');
        for (char& c : bytes)
        {
            c = static_cast<char>(random());
        }
        files.push_back({"kept/f" + std::to_string(i) + ".dat", fBytesOf(bytes), i});
    }
    fWritePackage("kept.sacb", files, false);
    ASSERT_TRUE(fOpen("kept.sacb"));
    tAsyncFileReaderQueue& reader = tAsyncFileSystem::fNextQueue();
    std::vector<u32> order(files.size());
    for (u32 i = 0; i < order.size(); ++i)
    {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), random);

    struct tCase
    {
        const char* mName;
        std::ptrdiff_t mLimit;
        u32 mFailures;
        bool mLoaded;
        // Calls into the system for file data, the caller's and the reader's (0: not checked).
        u64 mReads;
    };
    const tCase cases[] = {
        {"in memory", 1 << 30, 0, true, 1},
        {"refused", -1, 0, true, 2},
        // The first 4 KiB come on the caller; the rest (the merged run's tail) from the reader.
        {"short", 4096, 0, true, 2},
        // The caller's call fails: the reader reads them all and its merged read fails too, so
        // each is read alone once more and fails.
        {"failing", 1 << 30, 1000, false, 0},
    };
    tCallerReadSeam seam;
    for (const tCase& at : cases)
    {
        SCOPED_TRACE(at.mName);
        ASSERT_TRUE(fEventually([&] { return reader.fIsIdle(); }));
        tCallerReadSeam::sLimit = at.mLimit;
        tCallerReadSeam::sCalls = 0;
        std::vector<tResourcePtr> resources(files.size());
        const u64 before = reader.fSystemReadCount();
        Platform::fInjectFileFailures(Platform::eFileFailure::cRead, at.mFailures);
        for (const u32 i : order)
        {
            resources[i] = mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(files[i].mName)));
            ASSERT_TRUE(resources[i]);
            resources[i]->fLoadDefault(nullptr);
        }
        EXPECT_EQ(tCallerReadSeam::sCalls, 0u) << "nothing read before the update looks";
        EXPECT_TRUE(reader.fIsIdle()) << "nothing given to the reader";
        {
            // What the first update gives the reader waits until all of it is queued.
            tHeldReader held(reader);
            mDepot.fUpdateLoads();
        }
        EXPECT_TRUE(fEventually(
            [&]
            {
                mDepot.fUpdateLoads();
                return std::none_of(resources.begin(), resources.end(),
                                    [](const tResourcePtr& resource) { return resource->fIsLoading(); });
            }));
        Platform::fInjectFileFailures(Platform::eFileFailure::cRead, 0);
        EXPECT_EQ(tCallerReadSeam::sCalls, 1u) << "one call for the run";
        if (at.mReads != 0)
        {
            EXPECT_EQ(reader.fSystemReadCount() - before, at.mReads);
        }
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            ASSERT_EQ(resources[i]->fIsLoaded(), at.mLoaded) << files[i].mName;
            if (at.mLoaded)
            {
                const tLoadInPlaceResourceBuffer& buffer = *resources[i]->fBuffer();
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.fData()), buffer.fSize()),
                          fText(files[i].mBytes))
                    << files[i].mName;
            }
            else
            {
                EXPECT_EQ(resources[i]->fLoadFailure(), tResource::eLoadFailure::cReadFailed)
                    << files[i].mName;
            }
            resources[i]->fUnload();
        }
    }
    EXPECT_TRUE(tCallerReadSeam::sOnOwner);
}

// A package is opened and its head read on the calling thread when the head is in memory; otherwise, or when
// the open fails there, the reader does both, and a file that cannot be opened at all fails as it does with
// the reader busy.
TEST_F(Packages, APackageIsOpenedOnTheCallerOnlyWhenItsHeadIsInMemory)
{
    tAsyncFileReaderQueue& reader = tAsyncFileSystem::fNextQueue();
    tCallerReadSeam seam;
    struct tCase
    {
        const char* mName;
        std::ptrdiff_t mLimit;
        u32 mOpenFailures;
        bool mBusyReader;
        bool mOpened;
        // The caller's looks at the head.
        u32 mCalls;
    };
    const tCase cases[] = {
        {"in memory", 1 << 30, 0, false, true, 1},
        {"not in memory", -1, 0, false, true, 1},
        {"short", 100, 0, false, true, 1},
        {"the caller's open fails", 1 << 30, 1, false, true, 0},
        {"no open anywhere", 1 << 30, 1000, false, false, 0},
        {"no open, reader busy", 1 << 30, 1000, true, false, 0},
    };
    std::string failures[2];
    u32 made = 0;
    for (const tCase& at : cases)
    {
        SCOPED_TRACE(at.mName);
        // A package of its own each time: the header of one still open would not be read again.
        const std::string name = "head" + std::to_string(made++) + ".sacb";
        fWritePackage(name, {{"head/a.dat", fBytesOf("alpha"), 1}}, false);
        ASSERT_TRUE(fEventually([&] { return reader.fIsIdle(); }));
        tCallerReadSeam::sLimit = at.mLimit;
        tCallerReadSeam::sCalls = 0;
        std::string failure;
        tFilePackagePtr package;
        {
            std::optional<tHeldReader> held;
            if (at.mBusyReader)
            {
                held.emplace(reader);
            }
            Platform::fInjectFileFailures(Platform::eFileFailure::cOpen, at.mOpenFailures);
            tFilePackagePtr opening(new tFilePackage());
            ASSERT_TRUE(opening->fOpen(mDepot, tFilePathPtr(name)));
            held.reset();
            if (opening->fWaitLoaded())
            {
                package = opening;
            }
            failure = opening->fFailureReason();
            Platform::fInjectFileFailures(Platform::eFileFailure::cOpen, 0);
        }
        EXPECT_EQ(tCallerReadSeam::sCalls, at.mCalls);
        ASSERT_EQ(static_cast<bool>(package), at.mOpened);
        if (!at.mOpened)
        {
            failures[at.mBusyReader ? 1 : 0] = failure;
            continue;
        }
        mPackages->fAddPackage(package, false);
        mOpened.fPushBack(package);
        EXPECT_EQ(fLoad("head/a.dat"), "alpha");
        mPackages->fRemovePackage(*package);
    }
    EXPECT_FALSE(failures[0].empty());
    EXPECT_EQ(failures[0], failures[1]) << "the same failure whichever thread tried";
}

// An entry kept for the depot's thread that is unloaded, or let go altogether, before its read
// is served ends without a load and leaves the others' reads as they were; a wait for one of
// them serves them all, and one raised to urgent that the caller cannot read still loads.
TEST_F(Packages, KeptEntriesUnloadedOrLetGoBeforeTheirReadEndCleanly)
{
    fWritePackage("few.sacb",
                  {{"few/a.dat", fBytesOf("alpha"), 1},
                   {"few/b.dat", fBytesOf("bravo"), 2},
                   {"few/c.dat", fBytesOf("charlie"), 3},
                   {"few/d.dat", fBytesOf("delta"), 4}},
                  false);
    ASSERT_TRUE(fOpen("few.sacb"));
    tAsyncFileReaderQueue& reader = tAsyncFileSystem::fNextQueue();
    tCallerReadSeam seam;
    for (const std::ptrdiff_t limit : {std::ptrdiff_t(1) << 30, std::ptrdiff_t(-1)})
    {
        SCOPED_TRACE(limit);
        tCallerReadSeam::sLimit = limit;
        ASSERT_TRUE(fEventually([&] { return reader.fIsIdle(); }));
        std::vector<tResourcePtr> resources;
        for (const char* name : {"few/a.dat", "few/b.dat", "few/c.dat", "few/d.dat"})
        {
            resources.push_back(mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(name))));
            ASSERT_TRUE(resources.back());
            resources.back()->fLoadDefault(nullptr);
        }
        resources[1]->fUnload();
        resources[3]->fUnload();
        resources[3].fRelease();
        resources[2]->fBlockUntilLoaded();
        ASSERT_TRUE(resources[2]->fIsLoaded());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(resources[2]->fBuffer()->fData()),
                              resources[2]->fBuffer()->fSize()),
                  "charlie");
        EXPECT_TRUE(fEventually(
            [&]
            {
                // The entry let go has no holder to ask: its cancelled read has ended once
                // nothing is queued.
                mDepot.fUpdateLoads();
                return !resources[0]->fIsLoading() && !resources[1]->fIsLoading() &&
                       mDepot.fQueuedCount() == 0;
            }));
        ASSERT_TRUE(resources[0]->fIsLoaded());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(resources[0]->fBuffer()->fData()),
                              resources[0]->fBuffer()->fSize()),
                  "alpha");
        EXPECT_FALSE(resources[1]->fIsLoaded());
        EXPECT_TRUE(!resources[1]->fBuffer() || resources[1]->fBuffer()->fData() == nullptr);
        for (const tResourcePtr& resource : resources)
        {
            if (resource)
            {
                resource->fUnload();
            }
        }
    }
}

// The loader of a resource takes the entry its existence test found, unless the package has
// gone since: then the entry is searched again and the package now holding it serves.
TEST_F(Packages, ALoaderFindsItsEntryAgainWhenThePackageWent)
{
    fWritePackage("first.sacb", {{"same.txt", fBytesOf("first")}}, false);
    fWritePackage("second.sacb", {{"same.txt", fBytesOf("second")}}, false);
    const tFilePackagePtr first = fOpen("first.sacb");
    ASSERT_TRUE(first);
    EXPECT_EQ(fLoad("same.txt"), "first");
    ASSERT_TRUE(mPackages->fFileExists(tFilePathPtr("same.txt")));
    mPackages->fRemovePackage(*first);
    ASSERT_TRUE(fOpen("second.sacb"));
    const tResourcePtr resource = mDepot.fQuery(fResourceIdFromPath(tFilePathPtr("same.txt")));
    ASSERT_TRUE(resource);
    EXPECT_EQ(fLoad("same.txt"), "second");
}

TEST_F(Packages, AHeaderLoadedAgainIsIndexedAgain)
{
    // The file is rewritten in place (the open handle sees the new bytes), smaller than before,
    // with another table: what the reloaded header holds is found, what it dropped is not.
    fWritePackage("res.sacb", {{"a.txt", fBytesOf("old a")}, {"b.txt", fBytesOf(std::string(5000, 'b'))}},
                  false);
    const tFilePackagePtr package = fOpen("res.sacb");
    ASSERT_TRUE(package);
    EXPECT_EQ(fLoad("b.txt"), std::string(5000, 'b'));
    EXPECT_EQ(fLoad("c.txt"), "<missing>");
    fWritePackage("res.sacb", {{"c.txt", fBytesOf("new c")}, {"a.txt", fBytesOf("new a")}}, false);
    ASSERT_TRUE(package->fResource()->fReloadIfChanged(false));
    const lip::tFilePackageFile* header = package->fHeader();
    ASSERT_NE(header, nullptr);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
    {
        EXPECT_EQ(package->fFindEntry(tFilePathPtr(name)), fFindEntry(*header, tFilePathPtr(name))) << name;
    }
    EXPECT_GE(package->fFindEntry(tFilePathPtr("c.txt")), 0);
    EXPECT_EQ(package->fFindEntry(tFilePathPtr("b.txt")), -1);
    EXPECT_EQ(fLoad("c.txt"), "new c");
    EXPECT_EQ(fLoad("a.txt"), "new a");
}

TEST_F(Packages, BadPackagesAreRefused)
{
    std::string error;
    const std::vector<u8> good =
        pak::fBuildPackage({{"a.txt", fBytesOf("alpha")}, {"b.txt", fBytesOf("bravo")}}, {false}, error);
    ASSERT_FALSE(good.empty());
    u32 headerSize = 0;
    std::memcpy(&headerSize, good.data() + 96, 4);
    u32 table = 0;
    std::memcpy(&table, good.data() + 104, 4);
    table = (table & ~lip::cOwnerBit) - 4;
    const u32 entry = table + 72;
    const auto fPatched = [&](u32 offset, auto value)
    {
        std::vector<u8> bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    struct tCase
    {
        const char* mName;
        std::vector<u8> mBytes;
    };
    const tCase cases[] = {
        {"table smaller than its header", fPatched(96, u32(100))},
        {"table larger than the file", fPatched(96, u32(good.size() + 1))},
        {"entry past the end", fPatched(entry + 24, u64(good.size() - 2))},
        {"entry size overflowing", fPatched(entry + 32, u64(0xFFFFFFFFFFFFFFF0ull))},
        {"stored size unlike the size of a plain entry", fPatched(entry + 40, u64(4))},
        {"entry of 4 GiB", fPatched(entry + 40, u64(0x100000000ull))},
        {"name pointer out of the block", fPatched(entry + 8, u32(0x80000000u | (good.size() + 100)))},
        {"wrong version", fPatched(16, u32(3))},
        {"shorter than a header", std::vector<u8>(good.begin(), good.begin() + 60)},
        {"header cut short", std::vector<u8>(good.begin(), good.begin() + headerSize - 8)},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        fWriteRaw("data/bad.sacb", fText(test.mBytes));
        EXPECT_FALSE(fOpen("bad.sacb"));
        EXPECT_EQ(mPackages->fPackageCount(), 0u);
    }
    // A name that climbs out of its root is refused by the builder and by the reader.
    EXPECT_TRUE(pak::fBuildPackage({{"../up.txt", fBytesOf("x")}}, {false}, error).empty());
    std::vector<u8> climbing = good;
    u32 name = 0;
    std::memcpy(&name, good.data() + entry + 8, 4);
    name = (name & ~lip::cOwnerBit) - 4;
    std::memcpy(climbing.data() + name, "..\\.t", 5);
    fWriteRaw("data/climbing.sacb", fText(climbing));
    EXPECT_FALSE(fOpen("climbing.sacb"));
    fWriteRaw("data/good.sacb", fText(good));
    EXPECT_TRUE(fOpen("good.sacb"));
}

// A package's header and entry table come in one call into the system when the whole small file
// fits the first read (before: the header, then the table); a table larger than the first 128 KiB
// (2,000 entries of 72 bytes and their names) is read on in a second request. Both tables are
// whole: every entry is found and loads its own bytes.
TEST_F(Packages, TheHeaderAndASmallTableComeInOneRead)
{
    tAsyncFileReaderQueue& reader = tAsyncFileSystem::fNextQueue();
    struct tCase
    {
        u32 mEntries;
        u64 mReads;
    };
    // 0: the count of calls is not checked (the reader streams 64 KiB blocks).
    for (const tCase& at : {tCase{40, 1}, tCase{2000, 0}})
    {
        SCOPED_TRACE(at.mEntries);
        std::vector<pak::tSourceFile> files;
        for (u32 i = 0; i < at.mEntries; ++i)
        {
            files.push_back(
                {"table/entry" + std::to_string(i) + ".txt", fBytesOf("entry " + std::to_string(i)), i});
        }
        const std::string name = "table" + std::to_string(at.mEntries) + ".sacb";
        fWritePackage(name, files, false);
        const u64 before = reader.fSystemReadCount();
        const tFilePackagePtr package = fOpen(name.c_str());
        ASSERT_TRUE(package);
        if (at.mReads != 0)
        {
            EXPECT_EQ(reader.fSystemReadCount() - before, at.mReads);
        }
        for (u32 i : {0u, at.mEntries / 2, at.mEntries - 1})
        {
            EXPECT_EQ(fLoad("table/entry" + std::to_string(i) + ".txt"), "entry " + std::to_string(i));
        }
    }
}

TEST_F(Packages, AMissingPackageIsNeverAskedFor)
{
    fWritePackage("packs/here.sacb", {{"a.txt", fBytesOf("alpha")}}, false);
    ASSERT_TRUE(mDepot.fOpenQueryLog(tFilePathPtr("queries.txt")));
    EXPECT_FALSE(fOpenPackage(mDepot, *mPackages, tFilePathPtr("packs"), tFilePathPtr("missing.sacb")));
    EXPECT_EQ(mPackages->fPackageCount(), 0u);
    const tFilePackagePtr here =
        fOpenPackage(mDepot, *mPackages, tFilePathPtr("packs"), tFilePathPtr("here.sacb"));
    ASSERT_TRUE(here);
    mOpened.fPushBack(here);
    mDepot.fOpenQueryLog(tFilePathPtr());
    std::ifstream log(tTempFolder::mFolder + "/queries.txt");
    const std::string queried((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(queried, "packs\n") << "one query, for the package that exists";
}

TEST_F(Packages, DamagedPackagesFailCleanly)
{
    std::string error;
    std::vector<pak::tSourceFile> files = {{"a.txt", fBytesOf(std::string(3000, 'a'))},
                                           {"b\\c.txt", fBytesOf("the quick brown fox")},
                                           {"d.json", fBytesOf(std::string(5000, 'd') + "end")}};
    const std::vector<u8> good = pak::fBuildPackage(files, {true}, error);
    ASSERT_FALSE(good.empty());
    std::mt19937 random(20261217);
    u32 opened = 0;
    for (u32 round = 0; round < 60; ++round)
    {
        std::vector<u8> bytes = good;
        if (round % 4 == 0)
        {
            bytes.resize(random() % bytes.size());
        }
        else
        {
            for (u32 flips = 1 + random() % 6; flips > 0; --flips)
            {
                bytes[random() % bytes.size()] ^= static_cast<u8>(1u << (random() % 8));
            }
        }
        fWriteRaw("data/fuzz.sacb", fText(bytes));
        if (const tFilePackagePtr package = fOpen("fuzz.sacb"))
        {
            ++opened;
            // Whatever the damage, a load either ends with bytes or fails.
            for (const pak::tSourceFile& file : files)
            {
                (void)fLoad(file.mName);
            }
        }
        mPackages->fRemovePackages(mOpened);
        mOpened.fSetCount(0);
    }
    // Flips in the entries' bytes leave the package's table sound.
    EXPECT_GT(opened, 0u);
}

// A package entry's image is relocated and its texts interned on the file reader as its bytes
// arrive: its name is interned before the depot's update has looked at the load, the update does
// not relocate it again (a second walk would refuse the offsets the first converted), and an
// image whose offset leaves it is refused as it always was, with nothing of it left pinned.
TEST_F(Packages, EntryImagesAreRelocatedOnTheReaderOnce)
{
    constexpr Rtti::tClassId cFile = 0x7E57BE02;
    fRegisterLoadInPlaceResourceType(cFile, {cFile, 1, 1, &Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>});
    const auto image = [](const std::string& name)
    {
        lip::ImageWriter writer;
        writer.fRoot<lip::tLoadInPlaceFileBase>();
        writer.fFileHeader(cFile, 1);
        writer.fStringEntry(name);
        writer.fPathEntry("textures\\reader.pngb");
        return writer.fFinish();
    };
    const std::string goodName = "interned on the reader 7e57be02";
    const std::string badName = "refused on the reader 7e57be02";
    std::vector<u8> bad = image(badName);
    // The string table's stored owning pointer (offset 20): past the end of the image.
    const u32 outside = 0x80000000u | static_cast<u32>(bad.size() + 64 + 4);
    std::memcpy(bad.data() + 20, &outside, 4);
    // Compressed: entries the reader inflates, never read on the calling thread.
    fWritePackage("lip.sacb", {{"lip/good.bin", image(goodName), 1}, {"lip/bad.bin", bad, 2}}, true);
    ASSERT_TRUE(fOpen("lip.sacb"));
    tInternTable& strings = tStringPtr::fInternTable();
    ASSERT_FALSE(strings.fContains(goodName));

    const tResourcePtr good = mDepot.fQuery({cFile, tFilePathPtr("lip/good.bin")});
    ASSERT_TRUE(good);
    good->fLoadDefault(nullptr);
    EXPECT_TRUE(fEventually([&] { return strings.fContains(goodName); })) << "interned with no update";
    EXPECT_TRUE(fEventually(
        [&]
        {
            mDepot.fUpdateLoads();
            return !good->fIsLoading();
        }));
    ASSERT_TRUE(good->fIsLoaded());
    const auto& file = *reinterpret_cast<const lip::tLoadInPlaceFileBase*>(good->fBuffer()->fData());
    ASSERT_EQ(file.mStringPtrTable.fCount(), 1u);
    EXPECT_EQ(strings.fView(file.mStringPtrTable[0].get()->fStringId()), goodName);

    const tResourcePtr refused = mDepot.fQuery({cFile, tFilePathPtr("lip/bad.bin")});
    ASSERT_TRUE(refused);
    refused->fLoadDefault(nullptr);
    EXPECT_TRUE(fEventually(
        [&]
        {
            mDepot.fUpdateLoads();
            return !refused->fIsLoading();
        }));
    EXPECT_FALSE(refused->fIsLoaded());
    EXPECT_FALSE(strings.fContains(badName));

    good->fUnload();
    EXPECT_FALSE(strings.fContains(goodName)) << "the unload released the reader's pins";
    fUnregisterResourceType(cFile);
}

// Entries that name the same paths, loaded together on the depot's thread: each entry's path
// is the one its text names, each holds one reference on it, and nothing else keeps one once
// the loads are done (the depot remembers the paths its loads met only while loads are queued).
TEST_F(Packages, PathsSharedByEntriesAreTheirOwnAndHeldOnlyByThem)
{
    constexpr Rtti::tClassId cFile = 0x7E57BE03;
    fRegisterLoadInPlaceResourceType(cFile, {cFile, 1, 1, &Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>});
    constexpr u32 cEntries = 40;
    const std::string shared = "textures\\memo_shared.pngb";
    const auto own = [](u32 i) { return "textures/memo_" + std::to_string(i % 3) + ".pngb"; };
    std::vector<pak::tSourceFile> files;
    for (u32 i = 0; i < cEntries; ++i)
    {
        lip::ImageWriter writer;
        writer.fRoot<lip::tLoadInPlaceFileBase>();
        writer.fFileHeader(cFile, 1);
        writer.fPathEntry(shared);
        writer.fPathEntry(own(i));
        files.push_back({"memo/f" + std::to_string(i) + ".bin", writer.fFinish(), i});
    }
    fWritePackage("memo.sacb", files, false);
    ASSERT_TRUE(fOpen("memo.sacb"));
    const tFilePathPtr sharedPath(shared);
    const tFilePathPtr ownPaths[] = {tFilePathPtr(own(0)), tFilePathPtr(own(1)), tFilePathPtr(own(2))};
    tInternTable& paths = fPathInternTable();

    std::vector<tResourcePtr> loads;
    for (u32 i = 0; i < cEntries; ++i)
    {
        loads.push_back(mDepot.fQuery({cFile, tFilePathPtr(files[i].mName)}));
        ASSERT_TRUE(loads.back());
        loads.back()->fLoadDefault(nullptr);
    }
    EXPECT_TRUE(fEventually(
        [&]
        {
            mDepot.fUpdateLoads();
            return mDepot.fQueuedCount() == 0;
        }));
    for (u32 i = 0; i < cEntries; ++i)
    {
        ASSERT_TRUE(loads[i]->fIsLoaded()) << i;
        const auto& file = *reinterpret_cast<const lip::tLoadInPlaceFileBase*>(loads[i]->fBuffer()->fData());
        ASSERT_EQ(file.mFilePathPtrTable.fCount(), 2u);
        EXPECT_EQ(file.mFilePathPtrTable[0].get()->fPathId(), sharedPath.fId()) << i;
        EXPECT_EQ(file.mFilePathPtrTable[1].get()->fPathId(), ownPaths[i % 3].fId()) << i;
    }
    // The handles above and one pin an entry.
    EXPECT_EQ(paths.fRefCount(sharedPath.fId()), 1 + static_cast<s32>(cEntries));
    EXPECT_EQ(paths.fRefCount(ownPaths[1].fId()), 1 + static_cast<s32>(cEntries / 3));
    for (const tResourcePtr& load : loads)
    {
        load->fUnload();
    }
    EXPECT_EQ(paths.fRefCount(sharedPath.fId()), 1);
    EXPECT_EQ(paths.fRefCount(ownPaths[0].fId()), 1);
    fUnregisterResourceType(cFile);
}

TEST(StandardProviders, PackagesFirstThenTheGameRootToldByTheMetaPackage)
{
    const tTempFolder folder;
    fSetFileReaderLevelCount(5);
    std::string error;
    const auto fWrite =
        [&](const std::string& name, const std::vector<pak::tSourceFile>& files, bool indexOnly = false)
    {
        const std::vector<u8> bytes = pak::fBuildPackage(files, {false, indexOnly}, error);
        ASSERT_FALSE(bytes.empty()) << error;
        folder.fWriteRaw("data/" + name, fText(bytes));
    };
    // The meta package as the build writes it: an index whose entries hold no bytes.
    fWrite("meta.sacb", {{"textures/listed.pngb", fBytesOf("-")}, {"notes.txt", fBytesOf("-")}}, true);
    fWrite("res.sacb", {{"notes.txt", fBytesOf("packed notes")}});
    folder.fWriteRaw("data/notes.txt", "loose notes");
    folder.fWriteRaw("data/textures/listed.pngb", "listed");
    folder.fWriteRaw("data/textures/unlisted.pngb", "unlisted");

    tResourceDepot depot;
    const auto fNoJobs = [](std::function<void()>) {};
    tStandardProviders providers =
        fAddStandardProviders(depot, tFilePathPtr("data"), tFilePathPtr(), fNoJobs);
    EXPECT_EQ(depot.fProviderCount(), 2u);
    ASSERT_TRUE(providers.mMetaIndex);
    EXPECT_EQ(providers.mMetaIndex->fLoadPriority(), 0u);
    providers.mMetaIndex->fBlockUntilLoaded();
    ASSERT_TRUE(providers.mMetaIndex->fIsLoaded());

    tFolderResourceProvider& loose = *providers.mGameFolder;
    EXPECT_TRUE(loose.fFileExists(tFilePathPtr("textures\\unlisted.pngb"))) << "the disk answers";
    {
        const tScopedDevVar packOnly("Debug_ResourceProviders_PackFileOnly", "true");
        EXPECT_TRUE(loose.fFileExists(tFilePathPtr("res.sacb")));
        EXPECT_TRUE(loose.fFileExists(tFilePathPtr("textures\\listed.pngb"))) << "the meta package lists it";
        EXPECT_FALSE(loose.fFileExists(tFilePathPtr("textures\\unlisted.pngb")));
    }

    const tResourceId notes = fResourceIdFromPath(tFilePathPtr("notes.txt"));
    {
        const tResourcePtr before = depot.fQuery(notes);
        EXPECT_EQ(before->fProvider(), static_cast<tResourceProvider*>(providers.mGameFolder.fGetRawPtr()));
    }
    const tFilePackagePtr res =
        fOpenPackage(depot, *providers.mPackages, tFilePathPtr(), tFilePathPtr("res.sacb"));
    ASSERT_TRUE(res);
    const tResourcePtr after = depot.fQueryLoadBlock(notes, nullptr);
    EXPECT_EQ(after->fProvider(), static_cast<tResourceProvider*>(providers.mPackages.fGetRawPtr()));
    ASSERT_TRUE(after->fIsLoaded());
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(after->fBuffer()->fData()), after->fBuffer()->fSize()),
        "packed notes");

    tResourceDepot other;
    const tStandardProviders two =
        fAddStandardProviders(other, tFilePathPtr("data"), tFilePathPtr("user"), fNoJobs);
    EXPECT_EQ(other.fProviderCount(), 3u);
    EXPECT_EQ(two.mSecondFolder->fRoot().fView(), "user");
}
} // namespace Ekr
