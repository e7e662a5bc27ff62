/*
 * Drives the cloud download path against a storage held in memory, first as a bare read request,
 * then through a loader attached to a resource, and last through a provider inside a depot. The
 * fake storage keeps a file's bytes apart from its recorded size, so a test can make the two
 * disagree. It also logs the offsets of opened streams and counts pumps, which the tests read back
 * to see how the storage was used.
 */
#include "engine/resource/providers/tCloudStorageResourceLoader.hpp"

#include "engine/resource/providers/tCloudStorageResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include "engine/resource/depot/tResourceProvider.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// A stream that is finished from the moment it exists, so one fPump of the request moves one chunk
// and the tests need no waiting. Success and failure are exact opposites here, both taken from
// mOk.
class tMemoryStream : public tCloudStorageReadStream
{
public:
    tMemoryStream(std::string bytes, bool ok) : mBytes(std::move(bytes)), mOk(ok) {}
    bool fIsFinished() const noexcept override { return true; }
    bool fSucceeded() const noexcept override { return mOk; }
    bool fFailed() const noexcept override { return !mOk; }
    const u8* fData() const noexcept override { return reinterpret_cast<const u8*>(mBytes.data()); }
    u32 fByteCount() const noexcept override { return static_cast<u32>(mBytes.size()); }

    std::string mBytes;
    bool mOk;
};

// Files in memory; a file's record may claim another size than its bytes.
class tMemoryStorage : public tCloudStorage
{
public:
    struct tFile
    {
        std::string mBytes;
        u32 mRecordSize;
        // Makes the file's streams report failure although they still carry its bytes, which
        // separates a failed transfer from a wrong size.
        bool mFails = false;
    };

    bool fFindFile(const tFilePathPtr& path, tCloudStorageFileRecord& record) override
    {
        const auto found = mFiles.find(std::string(path.fView()));
        if (found == mFiles.end())
        {
            return false;
        }
        record = {path, found->second.mRecordSize};
        return true;
    }
    tCloudStorageReadStreamPtr fOpenReadStream(const tFilePathPtr& path, u32 offset, u32 length) override
    {
        // Throws for an unknown path, so a request that skipped fFindFile would show up at once.
        const tFile& file = mFiles.at(std::string(path.fView()));
        mOpened.push_back(offset);
        // substr throws when the offset lies past the end, hence the test before it. Near the end
        // it returns what is left: "abcde" from offset 4 with length 4 gives "e".
        const std::string bytes = offset < file.mBytes.size() ? file.mBytes.substr(offset, length) : "";
        return tCloudStorageReadStreamPtr(new tMemoryStream(bytes, !file.mFails));
    }
    void fListFiles(tGrowableArray<tCloudStorageFileRecord>& out) override
    {
        for (const auto& [path, file] : mFiles)
        {
            out.fPushBack({tFilePathPtr(path), file.mRecordSize});
        }
    }
    void fPump() override { ++mPumps; }

    std::map<std::string, tFile> mFiles;
    std::vector<u32> mOpened;
    u32 mPumps = 0;
};
} // namespace

TEST(CloudStorageReadRequest, FetchesChunkByChunk)
{
    // Four bytes per chunk puts "one.bin" exactly on a chunk boundary and leaves "two.bin" one
    // byte over it. The value is set before the requests are made because each request reads it in
    // its constructor.
    tScopedDevVar chunk("Network_FileDownloader_ChunkSize", "4");
    tRefCounterPtr<tMemoryStorage> storage(new tMemoryStorage);
    storage->mFiles["one.bin"] = {"abcd", 4};
    storage->mFiles["two.bin"] = {"abcde", 5};
    storage->mFiles["empty.bin"] = {"", 0};
    EXPECT_FALSE(tCloudStorageReadRequest::fCreate(tFilePathPtr("none.bin"), *storage));

    char out[5] = {};
    tCloudStorageReadRequestPtr one = tCloudStorageReadRequest::fCreate(tFilePathPtr("one.bin"), *storage);
    ASSERT_TRUE(one);
    one->fStart(reinterpret_cast<u8*>(out), 4);
    one->fPump();
    EXPECT_TRUE(one->fIsComplete());
    EXPECT_EQ(std::string(out, 4), "abcd");

    // Forgets the stream opened for "one.bin", so that the log below holds the offsets of
    // "two.bin" alone.
    storage->mOpened.clear();
    tCloudStorageReadRequestPtr two = tCloudStorageReadRequest::fCreate(tFilePathPtr("two.bin"), *storage);
    two->fStart(nullptr, 5);
    two->fPump();
    // Four of five bytes have arrived, and the first pump has already opened the second stream at
    // offset 4.
    EXPECT_FALSE(two->fIsFinished());
    two->fPump();
    EXPECT_TRUE(two->fIsComplete()) << "without a destination the bytes are only counted";
    EXPECT_EQ(storage->mOpened, (std::vector<u32>{0, 4}));

    tCloudStorageReadRequestPtr empty =
        tCloudStorageReadRequest::fCreate(tFilePathPtr("empty.bin"), *storage);
    empty->fStart(nullptr, 0);
    // No pump is needed: received and recorded size are both 0, and the open stream is enough for
    // completion.
    EXPECT_TRUE(empty->fIsComplete());
}

TEST(CloudStorageResourceLoader, LoadsOrFails)
{
    tRefCounterPtr<tMemoryStorage> storage(new tMemoryStorage);
    storage->mFiles["good.bin"] = {"cloud bytes", 11};
    // The bytes number 18 against a recorded 4, so the request counts too many and fails instead
    // of delivering a shortened file.
    storage->mFiles["long.bin"] = {"more than promised", 4};
    // Size and record agree here; only the stream's own failure can make this load fail.
    storage->mFiles["broken.bin"] = {"xxxx", 4, true};
    struct tCase
    {
        const char* mPath;
        bool mLoaded;
    };
    for (const tCase& at : {tCase{"good.bin", true}, tCase{"long.bin", false}, tCase{"broken.bin", false},
                            tCase{"none.bin", false}})
    {
        // A resource without a depot drives its own load when it blocks.
        tResourcePtr resource(new tResource({0, tFilePathPtr(at.mPath)}, tResourceProviderPtr()));
        // Starts at a value that is neither outcome, so an observer that was never called is told
        // apart from one that heard 0 or 1.
        u32 heard = 2;
        tResource::tObserver observer(&heard, [](void* out, tResource&, u32 success)
                                      { *static_cast<u32*>(out) = success; });
        resource->fOnLoadComplete().fAttach(observer);
        auto* loader = new tCloudStorageResourceLoader(*resource, storage.fGetRawPtr());
        EXPECT_NE(loader->fIsA(tCloudStorageResourceLoader::fClassId()), nullptr);
        resource->fLoadWith(nullptr, loader);
        resource->fBlockUntilLoaded();
        EXPECT_EQ(resource->fIsLoaded(), at.mLoaded) << at.mPath;
        EXPECT_EQ(heard, at.mLoaded ? 1u : 0u) << at.mPath;
        if (at.mLoaded)
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource->fBuffer()->fData()), 11),
                      "cloud bytes");
        }
    }
}

TEST(CloudStorageResourceProvider, ServesListsAndPumpsTheStorage)
{
    tRefCounterPtr<tMemoryStorage> storage(new tMemoryStorage);
    storage->mFiles["maps\\one.json"] = {"{\"map\": 1}", 10};
    storage->mFiles["maps\\deep\\two.json"] = {"{}", 2};
    // Shares the letters of "maps" but not the separator after them, so a plain prefix test would
    // list it wrongly.
    storage->mFiles["mapsx\\three.json"] = {"{}", 2};
    // Lies in the right folder with the wrong ending, so it checks the extension filter by itself.
    storage->mFiles["maps\\notes.txt"] = {"n", 1};
    tResourceDepot depot;
    tRefCounterPtr<tCloudStorageResourceProvider> cloud(
        new tCloudStorageResourceProvider(storage.fGetRawPtr()));
    depot.fAddProvider(tResourceProviderPtr(cloud.fGetRawPtr()));

    EXPECT_FALSE(depot.fQuery(fResourceIdFromPath(tFilePathPtr("maps\\missing.json"))));
    const tResourcePtr one =
        depot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("maps\\one.json")), nullptr);
    ASSERT_TRUE(one && one->fIsLoaded());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(one->fBuffer()->fData()), 10), "{\"map\": 1}");
    EXPECT_GT(storage->mPumps, 0u) << "the depot's provider update pumps the storage";

    // Folder "MAPS" matches "maps\\..." without case but not "mapsx\\..."; every depth is listed.
    tPathArray folders;
    folders.fPushBack(tFilePathPtr(tFilePathPtr::cNoNormalize, "MAPS"));
    tPathArray found;
    depot.fListFiles(found, ".json", false, folders);
    std::string listed;
    for (const tFilePathPtr& path : found)
    {
        listed += std::string(path.fView()) + " ";
    }
    // The expected order is that of the storage's std::map, where "maps\\deep" sorts before
    // "maps\\one"; the provider keeps the order in which the storage lists its files.
    EXPECT_EQ(listed, "maps\\deep\\two.json maps\\one.json ");

    // Without a storage the provider must answer and update without touching the null pointer.
    tRefCounterPtr<tCloudStorageResourceProvider> none(new tCloudStorageResourceProvider(tCloudStoragePtr()));
    EXPECT_FALSE(none->fFileExists(tFilePathPtr("maps\\one.json")));
    none->fUpdate();
}
} // namespace Ekr
