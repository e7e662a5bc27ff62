#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"

#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "engine/base/asyncfiles/tCallerReadSeam_test.hpp"
#include "engine/base/asyncfiles/tHeldReader_test.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/base/files/tZlibInflater.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace Ekr
{
namespace
{
// What the reader thread did, in order, and whether it always did it on its own thread.
struct tJournal
{
    std::mutex mLock;
    std::vector<std::string> mEntries;
    u32 mReaderThread = 0;
    bool mWrongThread = false;

    void fAdd(const std::string& entry)
    {
        std::lock_guard lock(mLock);
        mEntries.push_back(entry);
        mWrongThread |= fCurrentThreadId() != mReaderThread;
    }
    std::vector<std::string> fEntries()
    {
        std::lock_guard lock(mLock);
        return mEntries;
    }
    std::size_t fCount()
    {
        std::lock_guard lock(mLock);
        return mEntries.size();
    }
};

// A file object that only records what the reader does with it.
class tRecordingFile : public tAsyncFile
{
public:
    tRecordingFile(tAsyncFileReaderQueue& queue, tJournal& journal, std::string name)
        : tAsyncFile(queue, tFilePathPtr()), mJournal(journal), mName(std::move(name))
    {
    }
    ~tRecordingFile() override { mJournal.fAdd("delete " + mName); }

    void fOpenOnThread() override { mJournal.fAdd("open " + mName); }
    void fReadOnThread() override { mJournal.fAdd("read " + mName); }

    tJournal& mJournal;
    std::string mName;
};

// Holds the reader thread in its open until the test lets it go.
class tGateFile : public tRecordingFile
{
public:
    using tRecordingFile::tRecordingFile;

    void fOpenOnThread() override
    {
        tRecordingFile::fOpenOnThread();
        mEntered.set_value();
        mRelease.get_future().wait();
    }

    std::promise<void> mEntered;
    std::promise<void> mRelease;
};

class AsyncFileReader : public ::testing::Test
{
protected:
    AsyncFileReader()
    {
        fSetFileReaderLevelCount(5);
        mQueue = std::make_unique<tAsyncFileReaderQueue>(0);
        mJournal.mReaderThread = mQueue->fThread().fId();
    }
    ~AsyncFileReader() override
    {
        mQueue.reset();
        for (tRecordingFile* file : mFiles)
        {
            delete file;
        }
        fSetFileReaderLevelCount(1);
    }

    tRecordingFile* fFile(const char* name)
    {
        mFiles.push_back(new tRecordingFile(*mQueue, mJournal, name));
        return mFiles.back();
    }

    // Holds the reader in an open at level 0 while `queue` queues, then lets it serve.
    template <typename tQueue>
    std::vector<std::string> fServe(tQueue&& queue, std::size_t entries)
    {
        const std::size_t before = mJournal.fCount();
        auto* gate = new tGateFile(*mQueue, mJournal, "gate");
        mFiles.push_back(gate);
        mQueue->fQueueOpen(gate, 0);
        gate->mEntered.get_future().wait();
        queue();
        gate->mRelease.set_value();
        EXPECT_TRUE(fEventually([&] { return mJournal.fCount() == before + entries + 1; }));
        const std::vector<std::string> journal = mJournal.fEntries();
        return std::vector<std::string>(journal.begin() + static_cast<std::ptrdiff_t>(before + 1),
                                        journal.end());
    }

    tJournal mJournal;
    std::unique_ptr<tAsyncFileReaderQueue> mQueue;
    std::vector<tRecordingFile*> mFiles;
};
} // namespace

TEST_F(AsyncFileReader, DeletesThenByLevelReadsThenOpens)
{
    EXPECT_EQ(mQueue->fLevelCount(), 5u);
    EXPECT_EQ(mQueue->fThread().fAffinityMask(), 1) << "a mask of 0 pins the reader to the first processor";
    const std::vector<std::string> served = fServe(
        [&]
        {
            mQueue->fQueueOpen(fFile("o9"), 9);
            mQueue->fQueueOpen(fFile("o1"), 1);
            mQueue->fQueueOpen(fFile("o0"), 0);
            mQueue->fQueueRead(fFile("r0"), 0);
            mQueue->fQueueRead(fFile("r4"), 4);
            mQueue->fQueueDelete(new tRecordingFile(*mQueue, mJournal, "d"));
        },
        6);
    EXPECT_EQ(served,
              (std::vector<std::string>{"delete d", "read r0", "open o0", "open o1", "read r4", "open o9"}));
    EXPECT_FALSE(mJournal.mWrongThread);
}

TEST_F(AsyncFileReader, RaisingARequestMovesItAndTheOnesBeforeIt)
{
    tRecordingFile* a = fFile("a");
    tRecordingFile* b = fFile("b");
    tRecordingFile* raised = fFile("raised");
    tRecordingFile* later = fFile("later");
    tRecordingFile* urgent = fFile("urgent");
    const std::vector<std::string> served = fServe(
        [&]
        {
            mQueue->fQueueOpen(a, 3);
            mQueue->fQueueOpen(b, 3);
            mQueue->fQueueOpen(raised, 3);
            mQueue->fQueueOpen(urgent, 0);
            mQueue->fQueueReprioritize(raised, 1);
            // Already at a more urgent level: the move changes nothing.
            mQueue->fQueueReprioritize(urgent, 2);
            mQueue->fQueueOpen(later, 3);
        },
        5);
    EXPECT_EQ(served,
              (std::vector<std::string>{"open urgent", "open raised", "open a", "open b", "open later"}));

    // Raising a request that was served already changes nothing either.
    const std::vector<std::string> again = fServe(
        [&]
        {
            mQueue->fQueueReprioritize(a, 0);
            mQueue->fQueueRead(b, 2);
        },
        1);
    EXPECT_EQ(again, (std::vector<std::string>{"read b"}));
}

TEST(AsyncFileReaderRings, AFullRingGrowsAndKeepsTheOrder)
{
    tScopedDevVar size("Resources_MaxWorkQueueSize", "3");
    fSetFileReaderLevelCount(5);
    tJournal journal;
    std::vector<tRecordingFile*> files;
    {
        tAsyncFileReaderQueue queue(0);
        size.fRestore();
        EXPECT_EQ(queue.fWorkRingCapacity(), 3u);
        journal.mReaderThread = queue.fThread().fId();
        auto* gate = new tGateFile(queue, journal, "gate");
        files.push_back(gate);
        queue.fQueueOpen(gate, 0);
        gate->mEntered.get_future().wait();
        // Two fit the ring; the rest wait in the overflow, behind them.
        std::vector<std::string> expected;
        for (int i = 0; i < 7; ++i)
        {
            files.push_back(new tRecordingFile(queue, journal, "o" + std::to_string(i)));
            queue.fQueueOpen(files.back(), 2);
            expected.push_back("open o" + std::to_string(i));
        }
        gate->mRelease.set_value();
        EXPECT_TRUE(fEventually([&] { return journal.fCount() == 8; }));
        std::vector<std::string> served = journal.fEntries();
        served.erase(served.begin());
        EXPECT_EQ(served, expected);
    }
    for (tRecordingFile* file : files)
    {
        delete file;
    }
    fSetFileReaderLevelCount(1);
}

TEST(RingBuffer, RemovalReservationAndCapacity)
{
    tRingBuffer<u32> ring(3);
    ring.fPushBack(1);
    ring.fPushBack(2);
    ring.fPushBack(3);
    EXPECT_TRUE(ring.fRemove(1));
    ASSERT_EQ(ring.fCount(), 2u);
    EXPECT_EQ(ring[0], 3u) << "the newest takes the removed item's slot";
    EXPECT_EQ(ring[1], 2u);
    EXPECT_FALSE(ring.fRemove(7));
    EXPECT_EQ(ring.fFind(2), 1);

    ring.fPushBack(4);
    ring.fPushBack(5);
    EXPECT_EQ(ring[0], 2u) << "a full ring drops its oldest";
    ring.fReserve(1);
    EXPECT_EQ(ring.fCapacity(), 8u);
    ring.fPushBack(6);
    EXPECT_EQ(ring.fCount(), 4u);
    EXPECT_EQ(ring[0], 2u);
    ring.fSetCapacity(2);
    EXPECT_EQ(ring[0], 5u) << "the newest are kept";
    EXPECT_EQ(ring[1], 6u);
    u32 item = 0;
    EXPECT_TRUE(ring.fPopBack(item));
    EXPECT_EQ(item, 6u);
    EXPECT_TRUE(ring.fPopFront(item));
    EXPECT_EQ(item, 5u);
    EXPECT_FALSE(ring.fPopFront(item));

    tRingQueue<u32> queue(3);
    EXPECT_TRUE(queue.fPush(1));
    EXPECT_TRUE(queue.fPush(2));
    EXPECT_FALSE(queue.fPush(3)) << "one slot stays free";
    EXPECT_TRUE(queue.fPop(item));
    EXPECT_TRUE(queue.fPush(3));
}

class AsyncFileOnDisk : public ::testing::Test, public tTempFolder
{
protected:
    AsyncFileOnDisk()
    {
        fSetFileReaderLevelCount(5);
        mQueue = std::make_unique<tAsyncFileReaderQueue>(0);
    }
    // Files released by the test are deleted on the reader thread, in order: once a last
    // deletion has run, theirs have too.
    ~AsyncFileOnDisk() override
    {
        class tSentinel : public tAsyncFile
        {
        public:
            tSentinel(tAsyncFileReaderQueue& queue, std::promise<void>& deleted)
                : tAsyncFile(queue, tFilePathPtr()), mDeleted(deleted)
            {
            }
            ~tSentinel() override { mDeleted.set_value(); }
            std::promise<void>& mDeleted;
        };
        std::promise<void> deleted;
        mQueue->fQueueDelete(new tSentinel(*mQueue, deleted));
        deleted.get_future().wait();
        mQueue.reset();
        fSetFileReaderLevelCount(1);
    }

    static bool fSettled(const tAsyncFilePtr& file)
    {
        return fEventually([&] { return !file->fIsPending(); });
    }

    std::unique_ptr<tAsyncFileReaderQueue> mQueue;
};

TEST_F(AsyncFileOnDisk, OpensAndReadsOnTheReaderThread)
{
    fWriteRaw("data/Blob.bin", "0123456789");
    fWriteRaw("data/empty.bin", "");
    const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr("data\\blob.bin"), 2, mQueue.get());
    ASSERT_TRUE(fSettled(file));
    ASSERT_EQ(file->fState(), tAsyncFile::cOpened);
    EXPECT_EQ(file->fSize(), 10u);

    char middle[4] = {};
    const tAsyncFilePtr read = tAsyncFile::fCreateRead(*file, 3);
    EXPECT_TRUE(read->fIsDone());
    read->fRead({middle, 4, 0, 4, 3, 0}, 1);
    ASSERT_TRUE(fSettled(read));
    EXPECT_EQ(read->fState(), tAsyncFile::cReadDone);
    EXPECT_EQ(std::string(middle, 4), "3456");
    EXPECT_NE(read->fLastWriteTime(), 0u);
    u32 capacity = 0;
    EXPECT_EQ(read->fTakeBuffer(&capacity), middle);
    EXPECT_EQ(capacity, 4u);

    char rest[3] = {};
    read->fRead({rest, 3, 0, 0, 7, 0}, 0);
    ASSERT_TRUE(fSettled(read));
    EXPECT_EQ(std::string(rest, 3), "789") << "0 bytes read to the end";

    char tooSmall[2] = {};
    read->fRead({tooSmall, 2, 0, 0, 7, 0}, 0);
    ASSERT_TRUE(fSettled(read));
    EXPECT_TRUE(read->fFailed()) << "the destination must take exactly the range";

    const tAsyncFilePtr missing = tAsyncFile::fOpen(tFilePathPtr("data\\missing.bin"), 0, mQueue.get());
    const tAsyncFilePtr empty = tAsyncFile::fOpen(tFilePathPtr("data\\empty.bin"), 0, mQueue.get());
    ASSERT_TRUE(fSettled(missing));
    ASSERT_TRUE(fSettled(empty));
    EXPECT_EQ(missing->fState(), tAsyncFile::cOpenFailed);
    EXPECT_EQ(empty->fState(), tAsyncFile::cOpenFailed);
}

// Blocks of whole-file reads, counted; a size of `gRefusedSize` is refused.
std::atomic<int> gWholeBlocks{0};
std::atomic<u64> gRefusedSize{~0ull};

void* fAllocCounted(u64 size, const tFilePathPtr&)
{
    if (size == gRefusedSize.load())
    {
        return nullptr;
    }
    ++gWholeBlocks;
    return new u8[size];
}

void fFreeCounted(void* block)
{
    --gWholeBlocks;
    delete[] static_cast<u8*>(block);
}

// One request opens and reads a loose file: the block comes from the owner's allocator once the
// size is known, and every block it gave is given back whatever becomes of the request.
TEST_F(AsyncFileOnDisk, AWholeFileIsOpenedAndReadInOneRequest)
{
    // Two 64 KB blocks and a tail that ends inside a sector.
    std::string bytes(0x10000 * 2 + 1234, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    fWriteRaw("data/Whole.bin", bytes);
    fWriteRaw("data/refused.bin", "0123456789");
    fWriteRaw("data/kept.bin", "abc");
    fWriteRaw("data/empty.bin", "");
    gRefusedSize = 10;
    const tAsyncFile::tWholeFileBlock counted{&fAllocCounted, &fFreeCounted};
    {
        const tAsyncFilePtr whole =
            tAsyncFile::fOpenAndReadWhole(tFilePathPtr("data\\whole.bin"), 2, counted, mQueue.get());
        const tAsyncFilePtr refused =
            tAsyncFile::fOpenAndReadWhole(tFilePathPtr("data\\refused.bin"), 2, counted, mQueue.get());
        const tAsyncFilePtr kept =
            tAsyncFile::fOpenAndReadWhole(tFilePathPtr("data\\kept.bin"), 2, counted, mQueue.get());
        const tAsyncFilePtr empty =
            tAsyncFile::fOpenAndReadWhole(tFilePathPtr("data\\empty.bin"), 2, counted, mQueue.get());
        const tAsyncFilePtr missing =
            tAsyncFile::fOpenAndReadWhole(tFilePathPtr("data\\missing.bin"), 2, counted, mQueue.get());
        for (const tAsyncFilePtr* file : {&whole, &refused, &kept, &empty, &missing})
        {
            ASSERT_TRUE(fSettled(*file));
        }
        ASSERT_EQ(whole->fState(), tAsyncFile::cReadDone);
        EXPECT_EQ(whole->fSize(), bytes.size());
        EXPECT_NE(whole->fLastWriteTime(), 0u);
        u32 capacity = 0;
        auto* block = static_cast<u8*>(whole->fTakeBuffer(&capacity));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(capacity, bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), capacity), bytes);
        fFreeCounted(block);

        EXPECT_EQ(refused->fState(), tAsyncFile::cReadFailed) << "the allocator refused its block";
        EXPECT_EQ(refused->fTakeBuffer(), nullptr);
        EXPECT_EQ(kept->fState(), tAsyncFile::cReadDone);
        EXPECT_EQ(empty->fState(), tAsyncFile::cOpenFailed);
        EXPECT_EQ(missing->fState(), tAsyncFile::cOpenFailed);
        EXPECT_EQ(gWholeBlocks.load(), 1) << "the block of the file whose request still holds it";
    }
    EXPECT_EQ(gWholeBlocks.load(), 0) << "a block never taken goes with its request";
    gRefusedSize = ~0ull;
}

// The open of a file with the read of its head comes in one request: the block holds the first
// bytes asked for (all of a shorter file), the file stays open for the reads of its parts, a
// refused block fails the read but not the open, and a later read lands in the owner's memory
// and is never given to the block's functions.
TEST_F(AsyncFileOnDisk, AFileOpensWithItsHeadReadAndStaysOpen)
{
    std::string bytes(5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<char>(i * 13 + i / 97);
    }
    fWriteRaw("data/pack.bin", bytes);
    fWriteRaw("data/short.bin", "0123456789");
    fWriteRaw("data/empty.bin", "");
    const tAsyncFile::tWholeFileBlock counted{&fAllocCounted, &fFreeCounted};
    struct tCase
    {
        const char* mPath;
        u32 mHead;
        u64 mRefused;
        u32 mState;
        std::string mBlock;
        // The file's bytes [4, 10) and [7, 10), read after the open.
        std::string mPart;
        std::string mTail;
    };
    const std::string part = bytes.substr(4, 6);
    const std::string tail = bytes.substr(7, 3);
    const tCase cases[] = {
        {"data\\pack.bin", 4096, ~0ull, tAsyncFile::cReadDone, bytes.substr(0, 4096), part, tail},
        {"data\\short.bin", 4096, ~0ull, tAsyncFile::cReadDone, "0123456789", "456789", "789"},
        {"data\\pack.bin", 100, 100, tAsyncFile::cReadFailed, "", part, tail},
        {"data\\empty.bin", 4096, ~0ull, tAsyncFile::cOpenFailed, "", "", ""},
        {"data\\missing.bin", 4096, ~0ull, tAsyncFile::cOpenFailed, "", "", ""},
    };
    for (const tCase& at : cases)
    {
        SCOPED_TRACE(std::string(at.mPath) + " head " + std::to_string(at.mHead));
        gRefusedSize = at.mRefused;
        {
            const tAsyncFilePtr file =
                tAsyncFile::fOpenAndReadHead(tFilePathPtr(at.mPath), 2, at.mHead, counted, mQueue.get());
            ASSERT_TRUE(fSettled(file));
            ASSERT_EQ(file->fState(), at.mState);
            u32 capacity = 0;
            auto* block = static_cast<u8*>(file->fTakeBuffer(&capacity));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), block != nullptr ? capacity : 0),
                      at.mBlock);
            if (block != nullptr)
            {
                fFreeCounted(block);
            }
            if (at.mState == tAsyncFile::cOpenFailed)
            {
                continue;
            }
            // The handle is still open: a part and a later read of the file itself come out.
            char partOut[6] = {};
            const tAsyncFilePtr read = tAsyncFile::fCreateRead(*file, 4);
            read->fRead({partOut, 6, 0, 6, 4, 0}, 1);
            ASSERT_TRUE(fSettled(read));
            EXPECT_EQ(read->fState(), tAsyncFile::cReadDone);
            EXPECT_EQ(std::string(partOut, 6), at.mPart);
            char tailOut[3] = {};
            file->fRead({tailOut, 3, 0, 3, 7, 0}, 1);
            ASSERT_TRUE(fSettled(file));
            EXPECT_EQ(file->fState(), tAsyncFile::cReadDone);
            EXPECT_EQ(std::string(tailOut, 3), at.mTail);
            // Held by the request when it goes, not given back to the block's functions.
            EXPECT_EQ(gWholeBlocks.load(), 0);
        }
        EXPECT_EQ(gWholeBlocks.load(), 0) << "every block given goes back, none twice";
    }
    gRefusedSize = ~0ull;
}

// A file's head is read on the calling thread when all of it is in memory, also while the
// reader is busy with something else: done as the call returns, the reader never asked. A head
// that is only partly in memory, or not at all, is read whole by the reader.
TEST_F(AsyncFileOnDisk, AHeadIsReadOnTheCallerWhenAllOfItIsInMemory)
{
    std::string bytes(5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<char>(i * 13 + i / 97);
    }
    fWriteRaw("data/pack.bin", bytes);
    const tAsyncFile::tWholeFileBlock counted{&fAllocCounted, &fFreeCounted};
    struct tCase
    {
        const char* mName;
        std::ptrdiff_t mLimit;
        bool mBusy;
        bool mOnCaller;
    };
    const tCase cases[] = {
        {"in memory", 1 << 30, false, true},
        {"partly in memory", 100, false, false},
        {"not in memory", -1, false, false},
        {"reader busy", 1 << 30, true, true},
        {"reader busy, not in memory", -1, true, false},
    };
    tCallerReadSeam seam;
    for (const tCase& at : cases)
    {
        SCOPED_TRACE(at.mName);
        ASSERT_TRUE(fEventually([&] { return mQueue->fIsIdle(); }));
        tCallerReadSeam::sLimit = at.mLimit;
        tCallerReadSeam::sCalls = 0;
        std::optional<tHeldReader> held;
        if (at.mBusy)
        {
            held.emplace(*mQueue);
        }
        const tAsyncFilePtr file =
            tAsyncFile::fOpenAndReadHead(tFilePathPtr("data\\pack.bin"), 2, 4096, counted, mQueue.get());
        if (at.mOnCaller)
        {
            EXPECT_EQ(file->fState(), tAsyncFile::cReadDone) << "done as the call returns";
            EXPECT_EQ(mQueue->fIsIdle(), !at.mBusy) << "the reader was not asked";
        }
        else if (at.mBusy)
        {
            EXPECT_EQ(file->fState(), tAsyncFile::cOpenPending) << "behind the reader's request";
        }
        EXPECT_EQ(tCallerReadSeam::sCalls, 1u);
        held.reset();
        ASSERT_TRUE(fSettled(file));
        ASSERT_EQ(file->fState(), tAsyncFile::cReadDone);
        u32 capacity = 0;
        auto* block = static_cast<u8*>(file->fTakeBuffer(&capacity));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), capacity), bytes.substr(0, 4096));
        fFreeCounted(block);
    }
    EXPECT_EQ(gWholeBlocks.load(), 0) << "every block given goes back, none twice";
}
} // namespace Ekr

namespace Ekr
{
namespace
{
std::string fNoise(std::size_t size, u32 seed)
{
    // Compressible but not trivial: runs of a few symbols.
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
    {
        text[i] = static_cast<char>('a' + random() % 6);
    }
    return text;
}

std::string fCompress(const std::string& text)
{
    std::string out(fZlibCompressBound(static_cast<u32>(text.size())) + 0x20000, '\0');
    const u32 size =
        fZlibCompress(text.data(), static_cast<u32>(text.size()), out.data(), static_cast<u32>(out.size()));
    EXPECT_NE(size, 0u);
    out.resize(size);
    return out;
}
} // namespace

TEST(Zlib, InflatesWhatItCompressedInPiecesAndRefusesLargeRequests)
{
    const std::string text = fNoise(300000, 7);
    const std::string packed = fCompress(text);
    ASSERT_LT(packed.size(), text.size());

    auto window = std::make_unique<tInflateWindow>();
    tZlibInflater inflater(true, &tInflateWindow::fWindowAlloc, &tInflateWindow::fWindowFree, window.get());
    ASSERT_TRUE(inflater.fIsInitialised());
    std::string out(text.size(), '\0');
    u32 written = 0;
    for (std::size_t at = 0; at < packed.size(); at += 1000)
    {
        const u32 piece = static_cast<u32>(std::min<std::size_t>(1000, packed.size() - at));
        const s32 produced = inflater.fInflate(packed.data() + at, piece, out.data() + written,
                                               static_cast<u32>(out.size()) - written);
        ASSERT_GE(produced, 0);
        written += static_cast<u32>(produced);
    }
    EXPECT_TRUE(inflater.fFinished());
    EXPECT_EQ(written, text.size());
    EXPECT_TRUE(out == text);
    inflater.fEnd();
    EXPECT_FALSE(window->fInUse(0) || window->fInUse(1)) << "ending the stream frees both slots";

    EXPECT_EQ(tInflateWindow::fWindowAlloc(window.get(), tInflateWindow::cSlotSize + 1, 1), nullptr);
    void* a = tInflateWindow::fWindowAlloc(window.get(), 1, 1);
    void* b = tInflateWindow::fWindowAlloc(window.get(), 1, 1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(tInflateWindow::fWindowAlloc(window.get(), 1, 1), nullptr) << "two slots only";
    tInflateWindow::fWindowFree(window.get(), a);
    tInflateWindow::fWindowFree(window.get(), b);

    // Output that does not fit the room is an error, not a silent cut.
    tZlibInflater small;
    char room[100];
    EXPECT_EQ(small.fInflate(packed.data(), static_cast<u32>(packed.size()), room, sizeof(room)), -1);
}

TEST_F(AsyncFileOnDisk, StreamedReadsCopyOrInflateTheSameBytes)
{
    // Data that spans several blocks, then a compressed copy of it behind a 100-byte prefix.
    const std::string text = fNoise(3 * 0x10000 + 12345, 3);
    const std::string packed = fCompress(text);
    fWriteRaw("plain.bin", text);
    fWriteRaw("packed.bin", std::string(100, 'x') + packed);
    // The same behind a prefix that ends deep inside the first block, off any sector boundary.
    fWriteRaw("deep.bin", std::string(50001, 'x') + packed);
    const std::string large = fNoise(5 * 0x10000 + 777, 4);
    fWriteRaw("large.bin", large);

    struct tCase
    {
        const char* mFile;
        u64 mOffset;
        u32 mBytes;
        u32 mCompressed;
        std::string mExpected;
    };
    const tCase cases[] = {
        {"plain.bin", 0, 0, 0, text},
        {"plain.bin", 100, 10, 0, text.substr(100, 10)},
        {"plain.bin", 0x10000 - 5, 10, 0, text.substr(0x10000 - 5, 10)},
        {"plain.bin", 70000, 0, 0, text.substr(70000)},
        {"plain.bin", 40007, 0x10000 + 3000, 0, text.substr(40007, 0x10000 + 3000)},
        // Longer than a read with one call takes: streamed through the slots.
        {"large.bin", 0, 0, 0, large},
        {"large.bin", 9999, 0x40000 + 1, 0, large.substr(9999, 0x40000 + 1)},
        {"packed.bin", 100, static_cast<u32>(packed.size()), 1, text},
        {"deep.bin", 50001, static_cast<u32>(packed.size()), 1, text},
    };
    for (const tCase& at : cases)
    {
        SCOPED_TRACE(std::string(at.mFile) + " at " + std::to_string(at.mOffset));
        const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr(at.mFile), 1, mQueue.get());
        file->fBlockUntilOpened();
        ASSERT_EQ(file->fState(), tAsyncFile::cOpened);
        std::string out(at.mExpected.size(), '\0');
        const tAsyncFilePtr read = tAsyncFile::fCreateRead(*file, at.mOffset);
        read->fRead({out.data(), static_cast<u32>(out.size()), 0, at.mBytes, at.mOffset, at.mCompressed}, 1);
        read->fBlockUntilReadDone();
        EXPECT_EQ(read->fState(), tAsyncFile::cReadDone);
        EXPECT_TRUE(out == at.mExpected);
    }
}

TEST_F(AsyncFileOnDisk, DamagedOrShortCompressedDataFailsTheRead)
{
    const std::string text = fNoise(200000, 5);
    std::string packed = fCompress(text);
    std::string damaged = packed;
    for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i)
    {
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    }
    fWriteRaw("damaged.bin", damaged);
    fWriteRaw("packed.bin", packed);

    struct tCase
    {
        const char* mFile;
        u32 mCapacity;
        bool mLogged;
    };
    const tCase cases[] = {
        {"damaged.bin", static_cast<u32>(text.size()), true},
        // More data than the destination takes.
        {"packed.bin", static_cast<u32>(text.size()) - 1, true},
        // The stream ends before the destination is full: a failure without a message.
        {"packed.bin", static_cast<u32>(text.size()) + 1, false},
    };
    for (const tCase& at : cases)
    {
        SCOPED_TRACE(std::string(at.mFile) + " into " + std::to_string(at.mCapacity));
        tLogCapture log;
        const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr(at.mFile), 1, mQueue.get());
        file->fBlockUntilOpened();
        ASSERT_EQ(file->fState(), tAsyncFile::cOpened);
        std::vector<char> out(at.mCapacity);
        const tAsyncFilePtr read = tAsyncFile::fCreateRead(*file, 0);
        read->fRead({out.data(), at.mCapacity, 0, 0, 0, 1}, 0);
        read->fBlockUntilReadDone();
        EXPECT_EQ(read->fState(), tAsyncFile::cReadFailed);
        EXPECT_EQ(log.fText().find("Error decompressing game resources") != std::string::npos, at.mLogged)
            << log.fText();
    }
}
} // namespace Ekr

namespace Ekr
{
namespace
{
struct tPart
{
    u64 mOffset;
    u32 mBytes;
};

// Queues a plain read of each part at level 2, into a string of its own in `out`.
template <std::size_t tCount>
std::vector<tAsyncFilePtr> fQueueParts(tAsyncFile& file, const tPart (&parts)[tCount],
                                       std::vector<std::string>& out)
{
    out.reserve(tCount);
    std::vector<tAsyncFilePtr> reads;
    for (const tPart& part : parts)
    {
        out.emplace_back(part.mBytes, '\0');
        reads.push_back(tAsyncFile::fCreateRead(file, part.mOffset));
        reads.back()->fRead({out.back().data(), part.mBytes, 0, part.mBytes, part.mOffset, 0}, 2);
    }
    return reads;
}
} // namespace

// Parts of one file queued together are read in runs of neighbours, one call each; every part
// gets exactly its own bytes, including one that overlaps another and one ending at the end of
// a file whose size is no multiple of a sector.
TEST_F(AsyncFileOnDisk, QueuedNeighbouringPartsAreReadTogether)
{
    const std::string text = fNoise(50000 + 1234, 11);
    fWriteRaw("pak.bin", text);
    const u64 size = text.size();
    // Sorted by offset: [0, 4010) one run (gaps under a sector), 9000 alone (4990 past the run's
    // end), then two parts within 3000 of each other up to the end of the file.
    const tPart parts[] = {{150, 300}, {9000, 20}, {100, 50},         {size - 77, 77},
                           {4000, 10}, {120, 40},  {size - 3000, 100}};
    const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr("pak.bin"), 1, mQueue.get());
    file->fBlockUntilOpened();
    ASSERT_EQ(file->fState(), tAsyncFile::cOpened);

    tHeldReader held(*mQueue);
    std::vector<std::string> out;
    const std::vector<tAsyncFilePtr> reads = fQueueParts(*file, parts, out);
    const u64 before = mQueue->fSystemReadCount();
    held.fRelease();
    for (std::size_t i = 0; i < reads.size(); ++i)
    {
        reads[i]->fBlockUntilReadDone();
        EXPECT_EQ(reads[i]->fState(), tAsyncFile::cReadDone) << i;
        EXPECT_TRUE(out[i] == text.substr(parts[i].mOffset, parts[i].mBytes)) << i;
        EXPECT_EQ(reads[i]->fLastWriteTime(), file->fLastWriteTime()) << i;
    }
    EXPECT_EQ(mQueue->fSystemReadCount() - before, 3u) << "one call per run instead of seven";
}

// A file cut short after it was opened: the one call delivers the first part only, and each
// part it could not deliver is read on its own and fails as that read would.
TEST_F(AsyncFileOnDisk, PartsAMergedReadCannotDeliverFailAlone)
{
    const std::string text = fNoise(6000, 12);
    fWriteRaw("cut.bin", text);
    const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr("cut.bin"), 1, mQueue.get());
    file->fBlockUntilOpened();
    ASSERT_EQ(file->fState(), tAsyncFile::cOpened);
    std::filesystem::resize_file(mFolder + "/cut.bin", 3200);

    tHeldReader held(*mQueue);
    const tPart parts[] = {{100, 50}, {3000, 500}, {5950, 50}};
    std::vector<std::string> out;
    const std::vector<tAsyncFilePtr> reads = fQueueParts(*file, parts, out);
    held.fRelease();
    for (const tAsyncFilePtr& read : reads)
    {
        read->fBlockUntilReadDone();
    }
    EXPECT_EQ(reads[0]->fState(), tAsyncFile::cReadDone);
    EXPECT_TRUE(out[0] == text.substr(100, 50));
    EXPECT_EQ(reads[1]->fState(), tAsyncFile::cReadFailed);
    EXPECT_EQ(reads[2]->fState(), tAsyncFile::cReadFailed);
}
// The after-read steps of parts read together run on the reader once every part is told, in
// the order the parts were asked for, while the owner takes parts in that order too: a step the
// owner takes first is handed over not run and never runs later, one the reader is running is
// waited for, and the bytes are the part's own either way.
TEST_F(AsyncFileOnDisk, StepsOfMergedPartsRunOnceByTheReaderOrGoToTheOwner)
{
    const std::string text = fNoise(3000, 13);
    fWriteRaw("steps.bin", text);
    const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr("steps.bin"), 1, mQueue.get());
    file->fBlockUntilOpened();
    ASSERT_EQ(file->fState(), tAsyncFile::cOpened);

    struct tStep
    {
        std::atomic<u32> mRuns{0};
        std::string mSeen;
        std::promise<void>* mEntered = nullptr;
        std::shared_future<void> mGo;
        static void fRun(void* context, void* block, u32 bytes) noexcept
        {
            auto& step = *static_cast<tStep*>(context);
            step.mSeen.assign(static_cast<const char*>(block), bytes);
            if (step.mEntered != nullptr)
            {
                step.mEntered->set_value();
                step.mGo.wait();
            }
            step.mRuns.fetch_add(1);
        }
        static void fDrop(void*) noexcept {}
    };
    tStep steps[3];
    std::promise<void> entered;
    std::promise<void> go;
    steps[0].mEntered = &entered;
    steps[0].mGo = go.get_future().share();

    tHeldReader held(*mQueue);
    const tPart parts[] = {{100, 200}, {400, 300}, {900, 50}};
    std::vector<std::string> out;
    std::vector<tAsyncFilePtr> reads;
    for (u32 i = 0; i < 3; ++i)
    {
        out.emplace_back(parts[i].mBytes, '\0');
        reads.push_back(tAsyncFile::fCreateRead(*file, parts[i].mOffset));
        reads.back()->fSetAfterRead({&tStep::fRun, &tStep::fDrop, &steps[i]});
        reads.back()->fRead({out.back().data(), parts[i].mBytes, 0, parts[i].mBytes, parts[i].mOffset, 0}, 2);
    }
    held.fRelease();
    // The reader is in the first part's step: every part is told already.
    entered.get_future().wait();
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(reads[i]->fState(), tAsyncFile::cReadDone) << i;
        EXPECT_TRUE(out[i] == text.substr(parts[i].mOffset, parts[i].mBytes)) << i;
    }
    // The owner takes the later parts' steps before the reader reaches them.
    bool ran = true;
    EXPECT_EQ(reads[1]->fTakeAfterRead(&ran), &steps[1]);
    EXPECT_FALSE(ran);
    ran = true;
    EXPECT_EQ(reads[2]->fTakeAfterRead(&ran), &steps[2]);
    EXPECT_FALSE(ran);
    go.set_value();
    ran = false;
    EXPECT_EQ(reads[0]->fTakeAfterRead(&ran), &steps[0]);
    EXPECT_TRUE(ran);
    EXPECT_EQ(steps[0].mRuns.load(), 1u);
    EXPECT_TRUE(steps[0].mSeen == text.substr(100, 200));
    reads.clear();
    // A later read is served only after the reader has gone through every step of the batch.
    std::string after(10, '\0');
    const tAsyncFilePtr next = tAsyncFile::fCreateRead(*file, 0);
    next->fRead({after.data(), 10, 0, 10, 0, 0}, 2);
    next->fBlockUntilReadDone();
    EXPECT_EQ(steps[1].mRuns.load(), 0u);
    EXPECT_EQ(steps[2].mRuns.load(), 0u);
}

// The state of a thread of this process as the system reports it ('R' running or runnable, 'S'
// asleep); 0 when it cannot be read.
char fThreadState(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : '\0';
}

// An owner that finds the reader inside its part's step sleeps until the reader has run it and
// wakes it, rather than take turns with every runnable thread.
TEST_F(AsyncFileOnDisk, AnOwnerWaitingForARunningStepSleepsUntilTheReaderRanIt)
{
    fWriteRaw("step.bin", "0123456789");
    const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr("step.bin"), 1, mQueue.get());
    file->fBlockUntilOpened();
    ASSERT_EQ(file->fState(), tAsyncFile::cOpened);
    struct tHeldStep
    {
        std::promise<void> mEntered;
        std::shared_future<void> mGo;
        std::atomic<u32> mRuns{0};
        static void fRun(void* context, void*, u32) noexcept
        {
            auto& step = *static_cast<tHeldStep*>(context);
            step.mEntered.set_value();
            step.mGo.wait();
            step.mRuns.fetch_add(1);
        }
        static void fDrop(void*) noexcept {}
    } step;
    std::promise<void> go;
    step.mGo = go.get_future().share();
    char bytes[4] = {};
    const tAsyncFilePtr read = tAsyncFile::fCreateRead(*file, 3);
    read->fSetAfterRead({&tHeldStep::fRun, &tHeldStep::fDrop, &step});
    read->fRead({bytes, 4, 0, 4, 3, 0}, 2);
    step.mEntered.get_future().wait();
    ASSERT_EQ(read->fState(), tAsyncFile::cReadDone) << "told before its step runs";

    std::atomic<pid_t> owner{0};
    bool ran = false;
    void* taken = nullptr;
    std::thread waiter(
        [&]
        {
            owner = static_cast<pid_t>(::syscall(SYS_gettid));
            taken = read->fTakeAfterRead(&ran);
        });
    EXPECT_TRUE(fEventually([&] { return owner.load() != 0 && fThreadState(owner.load()) == 'S'; }))
        << "the owner never slept while the reader held the step";
    go.set_value();
    waiter.join();
    EXPECT_EQ(taken, &step);
    EXPECT_TRUE(ran);
    EXPECT_EQ(step.mRuns.load(), 1u);
    EXPECT_EQ(std::string(bytes, 4), "3456");
}

// A part raised to a more urgent level than the one it was queued at is served ahead of what
// waits between the two; a raise to a less urgent level moves nothing. The part learns the
// reader's levels from its file.
TEST_F(AsyncFileOnDisk, ARaisedPartIsServedAheadOfLessUrgentRequests)
{
    fWriteRaw("raised.bin", "0123456789");
    const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr("raised.bin"), 1, mQueue.get());
    file->fBlockUntilOpened();
    ASSERT_EQ(file->fState(), tAsyncFile::cOpened);

    tJournal journal;
    journal.mReaderThread = mQueue->fThread().fId();
    const auto record = [](void* context, void*, u32) noexcept
    { static_cast<tJournal*>(context)->fAdd("read part"); };
    const auto keep = [](void*) noexcept {};
    auto* other = new tRecordingFile(*mQueue, journal, "other");
    std::string bytes(4, '\0');
    const tAsyncFilePtr part = tAsyncFile::fCreateRead(*file, 2);
    {
        tHeldReader held(*mQueue);
        part->fSetAfterRead({record, keep, &journal});
        part->fRead({bytes.data(), 4, 0, 4, 2, 0}, 3);
        mQueue->fQueueOpen(other, 2);
        part->fSetPriority(4);
        part->fSetPriority(1);
    }
    EXPECT_TRUE(fEventually([&] { return journal.fCount() == 2; }));
    EXPECT_EQ(journal.fEntries(), (std::vector<std::string>{"read part", "open other"}));
    EXPECT_FALSE(journal.mWrongThread);
    EXPECT_EQ(bytes, "2345");
    EXPECT_EQ(part->fTakeAfterRead(), &journal);
    delete other;
}

TEST_F(AsyncFileOnDisk, TheReaderStreamsManyBlocksAndFailsOnAShortOne)
{
    // Twelve blocks and a bit: more than the eight slots hold at once.
    const u64 size = 12 * 65536 + 333;
    std::string pattern(size, '\0');
    for (u64 i = 0; i < size; ++i)
    {
        pattern[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    }
    fWriteRaw("blob.bin", pattern);
    const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr("blob.bin"), 0, mQueue.get());
    file->fBlockUntilOpened();
    ASSERT_EQ(file->fState(), tAsyncFile::cOpened);

    std::vector<char> all(size - 1000);
    const tAsyncFilePtr read = tAsyncFile::fCreateRead(*file, 0);
    read->fRead({all.data(), static_cast<u32>(all.size()), 0, static_cast<u32>(all.size()), 1000, 0}, 0);
    read->fBlockUntilReadDone();
    ASSERT_EQ(read->fState(), tAsyncFile::cReadDone);
    EXPECT_TRUE(std::string(all.data(), all.size()) == pattern.substr(1000));

    // The file loses its tail after it was opened: the reader must not take the range as read.
    std::filesystem::resize_file(mFolder + "/blob.bin", 5 * 65536);
    const tAsyncFilePtr again = tAsyncFile::fCreateRead(*file, 0);
    again->fRead({all.data(), static_cast<u32>(all.size()), 0, static_cast<u32>(all.size()), 1000, 0}, 0);
    again->fBlockUntilReadDone();
    EXPECT_EQ(again->fState(), tAsyncFile::cReadFailed);
}
} // namespace Ekr

namespace Ekr
{
// Parts are kept on the calling thread and served when it first polls one of them, every one it
// kept at once in the order asked: side by side (gaps of up to a sector) with one call,
// overlapping ranges each with its own bytes, runs apart with a call each. A wait or a block on
// one serves them too, and a busy reader is no reason to wait for its turn.
TEST_F(AsyncFileOnDisk, PartsKeptOnTheCallerAreServedThere)
{
    std::string bytes(64 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<char>(i * 13 + i / 509);
    }
    fWriteRaw("data/parts.bin", bytes);
    const tAsyncFilePtr file = tAsyncFile::fOpen(tFilePathPtr("data\\parts.bin"), 0, mQueue.get());
    ASSERT_TRUE(fSettled(file));
    ASSERT_EQ(file->fState(), tAsyncFile::cOpened);

    enum class eServe
    {
        cPoll,
        cWait,
        cBlock,
    };
    struct tCase
    {
        const char* mName;
        std::vector<std::pair<u32, u32>> mRanges;
        eServe mServe;
        u64 mCalls;
    };
    const tCase cases[] = {
        {"side by side", {{0, 100}, {100, 300}, {300, 310}}, eServe::cPoll, 1},
        {"gaps within a sector", {{5000, 5100}, {5200, 6000}, {9000, 9001}}, eServe::cPoll, 1},
        {"asked out of order", {{8000, 8100}, {100, 200}, {4000, 4100}}, eServe::cWait, 1},
        {"two runs", {{0, 100}, {20000, 20100}}, eServe::cBlock, 2},
        {"overlapping", {{100, 300}, {200, 400}, {100, 300}, {399, 401}}, eServe::cPoll, 1},
        {"up to the end", {{65000, 65536}}, eServe::cPoll, 1},
    };
    // The bytes count as in memory, whatever the machine's file cache holds.
    tCallerReadSeam seam;
    tCallerReadSeam::sLimit = 1 << 30;
    for (const tCase& at : cases)
    {
        SCOPED_TRACE(at.mName);
        ASSERT_TRUE(fEventually([&] { return mQueue->fIsIdle(); }));
        std::vector<tAsyncFilePtr> parts;
        std::vector<std::string> into;
        into.reserve(at.mRanges.size());
        const u64 before = mQueue->fSystemReadCount();
        for (const auto& [from, to] : at.mRanges)
        {
            into.emplace_back(to - from, '?');
            parts.push_back(tAsyncFile::fCreateRead(*file, from));
            const tAsyncFile::tReadDesc read{into.back().data(), to - from, 0, to - from, from, 0};
            ASSERT_TRUE(parts.back()->fCanReadOnCaller(read));
            parts.back()->fReadOnCaller(read, 3);
            EXPECT_TRUE(parts.back()->fIsPending());
        }
        EXPECT_EQ(mQueue->fSystemReadCount(), before) << "nothing read before a look";
        switch (at.mServe)
        {
            case eServe::cPoll:
                EXPECT_FALSE(parts.back()->fPollPending());
                break;
            case eServe::cWait:
                tAsyncFile::fWaitForProgress(tAsyncFile::fProgressCount(), 10000);
                break;
            case eServe::cBlock:
                parts.front()->fBlockUntilReadDone();
                break;
        }
        EXPECT_EQ(mQueue->fSystemReadCount() - before, at.mCalls);
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            ASSERT_EQ(parts[i]->fState(), tAsyncFile::cReadDone) << i;
            const auto& [from, to] = at.mRanges[i];
            EXPECT_EQ(into[i], bytes.substr(from, to - from)) << i;
            EXPECT_EQ(parts[i]->fTakeAfterRead(), nullptr);
        }
        EXPECT_TRUE(mQueue->fIsIdle()) << "the reader was not asked";
    }

    // With the reader held in a request of its own, parts are kept and served all the same.
    char first[8] = {};
    char second[8] = {};
    const tAsyncFilePtr kept = tAsyncFile::fCreateRead(*file, 0);
    const tAsyncFilePtr joined = tAsyncFile::fCreateRead(*file, 8);
    const tAsyncFile::tReadDesc keptRead{first, 8, 0, 8, 0, 0};
    const tAsyncFile::tReadDesc joinedRead{second, 8, 0, 8, 8, 0};
    {
        tHeldReader held(*mQueue);
        ASSERT_TRUE(kept->fCanReadOnCaller(keptRead));
        kept->fReadOnCaller(keptRead, 1);
        EXPECT_FALSE(kept->fCanReadOnCaller(keptRead)) << "pending";
        ASSERT_TRUE(joined->fCanReadOnCaller(joinedRead));
        joined->fReadOnCaller(joinedRead, 1);
        const u64 before = mQueue->fSystemReadCount();
        EXPECT_FALSE(joined->fPollPending());
        EXPECT_FALSE(kept->fIsPending());
        EXPECT_EQ(mQueue->fSystemReadCount() - before, 1u) << "both in one call, the reader still held";
    }
    EXPECT_EQ(std::string(first, 8), bytes.substr(0, 8));
    EXPECT_EQ(std::string(second, 8), bytes.substr(8, 8));
    // Not a plain part of an opened file: never kept.
    char packed[8] = {};
    const tAsyncFile::tReadDesc compressed{packed, 8, 0, 8, 0, 1};
    EXPECT_FALSE(kept->fCanReadOnCaller(compressed));
    EXPECT_FALSE(file->fCanReadOnCaller(keptRead));
}

TEST(AsyncFileWaits, AWatchThatNeverPaysEndsAndOneAShortSleepWouldHaveMetComesBack)
{
    // The longest watch is 50 microseconds; a short sleep brings back at least an eighth of it.
    struct tCase
    {
        u32 mSpin;
        u64 mSlept;
        u32 mNext;
    };
    const tCase cases[] = {
        {50, 1000, 25},
        {25, 51, 12},
        {1, 20000, 0},
        {0, 1000, 0}, // slept past a watch: halved
        {0, 0, 6},
        {0, 50, 6},
        {6, 10, 12},
        {40, 3, 50},
        {50, 0, 50}, // met within one
        {0xFFFFFFFFu, 0, 50},
    };
    for (const tCase& at : cases)
    {
        EXPECT_EQ(tAsyncFile::fNextWaitSpin(at.mSpin, at.mSlept), at.mNext) << at.mSpin << " " << at.mSlept;
    }

    // A thread whose waits each sleep out their millisecond (nothing is read meanwhile) stops
    // watching after six of them: 50, 25, 12, 6, 3, 1, 0.
    u32 first = 0;
    u32 waits = 0;
    u32 last = 1;
    std::thread waiter(
        [&]
        {
            first = tAsyncFile::fWaitSpinMicroseconds();
            for (; waits < 100 && tAsyncFile::fWaitSpinMicroseconds() != 0; ++waits)
            {
                tAsyncFile::fWaitForProgress(tAsyncFile::fProgressCount(), 1);
            }
            last = tAsyncFile::fWaitSpinMicroseconds();
        });
    waiter.join();
    EXPECT_EQ(first, 50u);
    EXPECT_EQ(last, 0u);
    EXPECT_GE(waits, 6u);
}
} // namespace Ekr
