/*
 * Builds the replay in memory and hands each chunk to the disk in one write. The constructor
 * settles the paths and writes the header; blobs have to be set before the first fTick, whose
 * flush writes their table. From then on fTick counts frames, fRecord and fRecordReceived file
 * their data under that count, and fFlush writes and empties it all. The count, mFrameCounter, is
 * 0 before the first tick and right after a flush, and 1 to 10 while a frame is recorded.
 */
#include "engine/app/replay/tReplayWriter.hpp"

#include "engine/app/replay/ReplayRecord.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tPlatformInfo.hpp"
#include "engine/sync/SyncFileName.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace Ekr
{
tFilePathPtr fReplayPath(const tFilePathPtr& folder, std::string_view sessionName, std::string_view userName)
{
    const std::string name =
        "r_" + fSyncSafeFileName(sessionName) + "_" + fSyncSafeFileName(userName) + ".rply";
    if (name.size() > fPlatformMaxFileNameLength(cCurrentPlatform))
    {
        return tFilePathPtr();
    }
    tFilePathPtr path = tFilePathPtr::fConstructPath(folder, tFilePathPtr(name));
    if (path.fLength() > fPlatformMaxPathLength(cCurrentPlatform))
    {
        return tFilePathPtr();
    }
    return path;
}

tReplayWriter::tReplayWriter(u32 blobCount, u32 playerCount, const tFilePathPtr& folder, u32 machineCount,
                             std::string_view sessionName, std::string_view userName, bool recordSync,
                             u32 extraStreams, bool receivedBlocks)
    : mReceivedBlocks(receivedBlocks), mBlobs(blobCount), mStreams(std::size_t(playerCount) + extraStreams)
{
    mPath = fReplayPath(folder, sessionName, userName);
    if (mPath.fNull())
    {
        return;
    }
    if (recordSync)
    {
        // Set before the open, so fSyncPath names the sync file even when the replay file cannot
        // be opened.
        mSyncPath = tFilePathPtr::fAppend(mPath, ".sync");
    }
    if (!mFile.fOpen(mPath, false))
    {
        return;
    }
    std::string text = "-machineCount " + std::to_string(machineCount) + " -sessionName " +
                       std::string(sessionName) + " -userName " + std::string(userName);
    if (!mSyncPath.fNull())
    {
        text += " -syncFile ";
        text += mSyncPath.fView();
    }
    if (mReceivedBlocks)
    {
        text += " -layout " + std::to_string(cLayoutReceived);
    }
    std::vector<u8> header;
    // The length leaves out the 0 byte pushed after the text: a text of 45 bytes takes 4 + 45 + 1
    // in the file.
    fAppendReplayU32(header, static_cast<u32>(text.size()));
    header.insert(header.end(), text.begin(), text.end());
    header.push_back(0);
    fWrite(header);
}

void tReplayWriter::fWrite(const std::vector<u8>& bytes)
{
    if (!mFile.fWrite(bytes.data(), static_cast<u32>(bytes.size())))
    {
        // The file then ends where its last whole write ended.
        fLogRaw(LOG_GROUP_NONE,
                "WARNING: the replay %s could not be written; the rest of its level is not recorded\n",
                std::string(mPath.fView()).c_str());
        mFile.fClose();
    }
}

tReplayWriter::~tReplayWriter()
{
    fFlush();
    // fFlush has already closed the file if its write failed, so the open test keeps that case
    // from being warned of twice.
    if (mFile.fIsOpen() && !mFile.fClose())
    {
        fLogRaw(LOG_GROUP_NONE, "WARNING: the replay %s could not be written to its end\n",
                std::string(mPath.fView()).c_str());
    }
}

void tReplayWriter::fSetBlob(u32 index, u32 length, const void* bytes)
{
    if (mBlobsWritten || index >= mBlobs.size())
    {
        return;
    }
    const u8* const first = static_cast<const u8*>(bytes);
    mBlobs[index].assign(first, first + (bytes != nullptr ? length : 0));
}

void tReplayWriter::fTick()
{
    // The count is 10 on the eleventh tick and fFlush sets it back to 0, so the increment has to
    // follow the flush. mFramesTicked must also still be 0 during the first flush, or blocks
    // received before the first tick would be cleared.
    if (mFrameCounter % cFramesPerChunk == 0)
    {
        fFlush();
    }
    ++mFrameCounter;
    ++mFramesTicked;
}

void tReplayWriter::fRecordInput(u32 player, const tGamepadState& state)
{
    fRecord(player, fReplayRecordOf(state));
}

void tReplayWriter::fRecord(u32 stream, const tReplayRecord& record)
{
    if (stream >= mStreams.size())
    {
        return;
    }
    std::vector<tReplayRecord>& records = mStreams[stream];
    // A stream with fewer records than frames gets a new one; a level one has its last replaced,
    // as by a second call in a chunk's third frame with three records held. The empty test covers
    // a call before the first tick, when the count is 0 and back() would have no element.
    if (records.size() < mFrameCounter || records.empty())
    {
        records.emplace_back();
    }
    records.back() = record;
}

void tReplayWriter::fRecordReceived(const void* bytes, u32 length)
{
    if (!mReceivedBlocks)
    {
        return;
    }
    const u8* const first = static_cast<const u8*>(bytes);
    // The count runs from 1 within a chunk, the file's frame numbers from 0. Before the first tick
    // the subtraction would wrap.
    mReceived.emplace_back(mFrameCounter == 0 ? 0 : mFrameCounter - 1,
                           std::vector<u8>(first, first + (bytes != nullptr ? length : 0)));
}

void tReplayWriter::fAppendReceived(std::vector<u8>& bytes) const
{
    // A chunk's blocks name its own frames: one of a frame its first stream was not given goes
    // with the stream's last frame; a chunk without frames takes none (those before the first
    // tick wait for it).
    const u32 frames = mStreams.empty() ? 0 : static_cast<u32>(mStreams[0].size());
    if (frames == 0)
    {
        fAppendReplayU32(bytes, 0);
        return;
    }
    fAppendReplayU32(bytes, static_cast<u32>(mReceived.size()));
    for (const auto& [frame, block] : mReceived)
    {
        // With 8 records in stream 0, a block of frame 9 is written as frame 7.
        fAppendReplayU32(bytes, std::min(frame, frames - 1));
        fAppendReplayU32(bytes, static_cast<u32>(block.size()));
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
}

void tReplayWriter::fFlush()
{
    if (mFile.fIsOpen())
    {
        std::vector<u8> bytes;
        // The table is written even without slots, so that a player finds the chunks where the
        // layout puts them.
        if (!mBlobsWritten)
        {
            fAppendReplayU32(bytes, static_cast<u32>(mBlobs.size()));
            for (const std::vector<u8>& blob : mBlobs)
            {
                fAppendReplayU32(bytes, static_cast<u32>(blob.size()));
                bytes.insert(bytes.end(), blob.begin(), blob.end());
            }
        }
        fAppendReplayU32(bytes, static_cast<u32>(mStreams.size()));
        for (const std::vector<tReplayRecord>& stream : mStreams)
        {
            fAppendReplayU32(bytes, static_cast<u32>(stream.size()));
            for (const tReplayRecord& record : stream)
            {
                bytes.insert(bytes.end(), record.begin(), record.end());
            }
        }
        if (mReceivedBlocks)
        {
            fAppendReceived(bytes);
        }
        fWrite(bytes);
    }
    // Blocks before the first tick wait for the first frame; the others went with their chunk.
    if (mFramesTicked != 0)
    {
        mReceived.clear();
    }
    // Set without a file too, so fSetBlob stops taking data after the first flush in either case.
    mBlobsWritten = true;
    mBlobs.clear();
    for (std::vector<tReplayRecord>& stream : mStreams)
    {
        // Only the records go. mStreams keeps its size, on which the index test in fRecord and the
        // stream count of later chunks rest.
        stream.clear();
    }
    mFrameCounter = 0;
}
} // namespace Ekr
