/*
 * Finds where two runs part, in frames held in memory or in whole sync files. Frames with unequal
 * hashes are inflated into two readers that step together; matching events go into a short ring of
 * texts, and the first mismatch, or the surplus of the longer run, ends the walk and becomes the
 * report. A recorded frame body is first turned into a frame with packed events and a hash, then
 * takes the same path. The stack files depend on the reader's current event, so each is written
 * before that reader moves on.
 */
#include "engine/sync/SyncCompare.hpp"

#include "engine/base/containers/MurmurHash2.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Time.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tFileWriter.hpp"
#include "engine/base/symbols/tModuleList.hpp"
#include "engine/sync/SyncFileName.hpp"
#include "engine/sync/tSyncReader.hpp"

#include <array>
#include <cstring>
#include <sstream>

namespace Ekr
{
namespace
{
constexpr u32 cHistorySize = 10;
constexpr u32 cSubsequentEvents = 50;

// The last matching events of A, oldest first.
class tSyncHistory
{
public:
    void fAdd(std::string text)
    {
        // When full, (mFirst + 10) % 10 is mFirst, so the new text replaces the oldest. After 14
        // events mFirst is 4, and slot 4 holds the fifth event.
        mTexts[(mFirst + mCount) % cHistorySize] = std::move(text);
        if (mCount < cHistorySize)
        {
            ++mCount;
        }
        else
        {
            mFirst = (mFirst + 1) % cHistorySize;
        }
    }
    void fWrite(std::ostringstream& out) const
    {
        out << "Last " << mCount << " matching events:";
        for (u32 i = 0; i < mCount; ++i)
        {
            out << "\n\t" << mTexts[(mFirst + i) % cHistorySize];
        }
    }

private:
    std::array<std::string, cHistorySize> mTexts;
    u32 mFirst = 0;
    u32 mCount = 0;
};

template <typename T>
void fAppendLittle(tGrowableArray<u8>& bytes, T value)
{
    // Least significant byte first on any host: 0x1234 as u32 gives 34 12 00 00. Widening to u64
    // keeps shifts up to 56 valid for types of up to eight bytes.
    for (u32 i = 0; i < sizeof(T); ++i)
    {
        bytes.fPushBack(static_cast<u8>((static_cast<u64>(value) >> (8 * i)) & 0xFF));
    }
}

tFilePathPtr fDesyncPath(const tFilePathPtr& folder, const std::string& title, u64 stamp, u32 index)
{
    const std::string name =
        fSyncSafeFileName(title) + "_" + std::to_string(stamp) + "_" + std::to_string(index) + ".desync";
    return tFilePathPtr::fConstructPath(folder, tFilePathPtr(name));
}

// Unpacks a kept stream; a damaged one reads as no stream, which the walk reports.
std::vector<u8> fUnpacked(const std::vector<u8>& packed)
{
    std::vector<u8> stream;
    if (!packed.empty())
    {
        tSyncFrame::fInflateSyncBuffer(packed, stream);
    }
    return stream;
}

bool fOpen(tSyncReader& reader, const std::vector<u8>& events, const std::vector<u8>& stacks)
{
    return reader.fOpenMemory(events.data(), static_cast<u32>(events.size()), stacks.data(),
                              static_cast<u32>(stacks.size()));
}
} // namespace

void fWriteDesyncStack(const tFilePathPtr& folder, const tSyncReader& reader, u64 stamp, u32 index)
{
    if (folder.fNull())
    {
        return;
    }
    tGrowableArray<u8> bytes;
    tModuleList().fWriteTo(bytes);
    // The count is known only after the frames are walked, so four bytes are held here and filled
    // in below. The place is kept as an index, which stays right when the array grows.
    const u32 countAt = bytes.fCount();
    fAppendLittle<u32>(bytes, 0);
    u32 count = 0;
    for (const std::uintptr_t address : reader.fCurrentCallStack().mFrames)
    {
        // A zero address marks the end of the captured frames.
        if (address == 0)
        {
            break;
        }
        fAppendLittle<u64>(bytes, address);
        ++count;
    }
    for (u32 i = 0; i < 4; ++i)
    {
        bytes[countAt + i] = static_cast<u8>((count >> (8 * i)) & 0xFF);
    }
    tFilePathPtr path = fDesyncPath(folder, reader.fTitle(), stamp, index);
    // The index is a copy, so raising it does not move the caller's counter. With index 0 taken,
    // leftover events 0, 1 and 2 land in files 1, 2 and 3.
    while (FileSystem::fFileExists(path))
    {
        path = fDesyncPath(folder, reader.fTitle(), stamp, ++index);
    }
    tFileWriter file;
    if (!file.fOpen(path, false))
    {
        return;
    }
    file.fWrite(bytes.fBegin(), bytes.fCount());
    file.fFlush();
    file.fClose();
}

bool fCompareSyncFrames(const tSyncFrame& a, const tSyncFrame& b, std::string& report,
                        const tFilePathPtr& desyncFolder)
{
    if (a.mHash == b.mHash)
    {
        return true;
    }
    // With only one side empty the walk still runs and lists the other side's events as left over.
    if (a.mEvents.empty() && b.mEvents.empty())
    {
        report = "Hashes do not match but no buffers to compare";
        return false;
    }
    const std::vector<u8> eventsA = fUnpacked(a.mEvents);
    const std::vector<u8> stacksA = fUnpacked(a.mStacks);
    const std::vector<u8> eventsB = fUnpacked(b.mEvents);
    const std::vector<u8> stacksB = fUnpacked(b.mStacks);
    tSyncReader readerA;
    tSyncReader readerB;
    fOpen(readerA, eventsA, stacksA);
    fOpen(readerB, eventsB, stacksB);

    tSyncHistory history;
    std::ostringstream out;
    while (readerA.fHasMore() && readerB.fHasMore())
    {
        const bool movedA = readerA.fNext();
        const bool movedB = readerB.fNext();
        // A reader that reports more but cannot step also counts as a mismatch.
        if (movedA && movedB && readerA.fSameEvent(readerB))
        {
            history.fAdd(readerA.fEventText());
            continue;
        }
        const u64 stamp = Time::fGetStamp();
        // Must come before the loops below, which move readerA off the offending event.
        fWriteDesyncStack(desyncFolder, readerA, stamp, 0);
        out << "Frames failed comparison:\n\t" << readerA.fEventText() << " didn't match \n\t"
            << readerB.fEventText() << "\n";
        history.fWrite(out);
        out << "\nSubsequent A events:";
        for (u32 i = 0; i < cSubsequentEvents && readerA.fHasMore() && readerA.fNext(); ++i)
        {
            out << "\n\t" << readerA.fEventText();
        }
        out << "\nSubsequent B events:";
        for (u32 i = 0; i < cSubsequentEvents && readerB.fHasMore() && readerB.fNext(); ++i)
        {
            out << "\n\t" << readerB.fEventText();
        }
        report = out.str();
        return false;
    }
    if (!readerA.fHasMore() && !readerB.fHasMore())
    {
        return true;
    }
    const u64 stamp = Time::fGetStamp();
    out << "Frames have different buffer sizes ( " << a.mEvents.size() << " vs " << b.mEvents.size()
        << "), but all available events are equal\n";
    history.fWrite(out);
    out << "\nEvents left in A:";
    // Only one reader still has events here, so one of the two lists stays empty. One stamp serves
    // all files and the index tells them apart.
    for (u32 index = 0; readerA.fHasMore() && readerA.fNext(); ++index)
    {
        fWriteDesyncStack(desyncFolder, readerA, stamp, index);
        out << "\n\t" << readerA.fEventText();
    }
    out << "\nEvents left in B:";
    while (readerB.fHasMore() && readerB.fNext())
    {
        out << "\n\t" << readerB.fEventText();
    }
    report = out.str();
    return false;
}

bool fCompareWithRecordedFrame(const tSyncFrame& live, const std::vector<u8>& recordedBody,
                               std::string& report, const tFilePathPtr& desyncFolder)
{
    tSyncFrame recorded;
    // A failed pack may leave partial bytes; clearing them makes the hash below fall back to the
    // raw body.
    if (!recordedBody.empty() && !tSyncFrame::fPack(recordedBody, recorded.mEvents))
    {
        recorded.mEvents.clear();
    }
    // As the recorder hashes a frame it packed, or the raw stream of one it could not.
    const std::vector<u8>& hashed = recorded.mEvents.empty() ? recordedBody : recorded.mEvents;
    // The seed must equal the one in tSync::fEndFrame, or equal frames would miss the hash
    // shortcut.
    recorded.mHash = fMurmurHash2Mod(hashed.data(), static_cast<u32>(hashed.size()), 0xFFFFFFFFu);
    return fCompareSyncFrames(live, recorded, report, desyncFolder);
}

bool fCompareSyncFiles(const tFilePathPtr& a, const tFilePathPtr& b)
{
    tSyncReader readerA;
    tSyncReader readerB;
    if (!readerA.fOpenFile(a) || !readerB.fOpenFile(b))
    {
        return false;
    }
    for (;;)
    {
        const bool movedA = readerA.fNext();
        const bool movedB = readerB.fNext();
        // Both must run out on the same step. With three events against two, the third pass moves
        // only A and the result is false.
        if (!movedA || !movedB)
        {
            return movedA == movedB;
        }
        if (!readerA.fSameEvent(readerB))
        {
            return false;
        }
    }
}
} // namespace Ekr
