#pragma once

// Records what every player fed into a level, frame by frame, into a replay file (".rply"): a
// command-line text naming the session (and the sync file recorded beside it, if any), a table
// of opaque data blocks (blobs) set at the start, then chunks of every input stream's records,
// written every 10 frames. Layout (32-bit little-endian numbers): text length L, L bytes of text
// and a 0 byte; blob count, then each blob's length and bytes; then chunks to the end of the
// file: stream count, then per stream its record count and records (ReplayRecord.hpp). A stream
// is a player's, or one the caller adds after the players' for input of another form. The first
// chunk, written by the first tick, holds no records. Without a file every call still runs and
// its data is dropped at each flush; a write that fails closes the file with a warning (what is
// on the disk then ends with whole chunks). Main thread only.
//
// Layout 2, written by a writer made with received blocks (a level that runs on several
// machines), says "-layout 2" in its text, and each chunk goes on after its streams with what
// the recording machine took from the others during the chunk: a block count, then per block
// the chunk's frame it came in (0 for the chunk's first), its length and its bytes, in the order
// they came. A block that comes before the first tick goes with the first frame. A file without
// the option is of layout 1, which has no blocks.

#include "engine/app/replay/ReplayRecord.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/files/tFileWriter.hpp"
#include "engine/input/tGamepad.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace Ekr
{
// The folder joined to "r_" + session + "_" + user + ".rply" (the names keeping only name
// characters); the null path when the name or the whole path passes the platform's limits.
tFilePathPtr fReplayPath(const tFilePathPtr& folder, std::string_view sessionName, std::string_view userName);

class tReplayWriter
{
public:
    static constexpr u32 cFramesPerChunk = 10;

    static constexpr u32 cLayoutReceived = 2;

    // One stream per player, then `extraStreams` more; layout 2 with `receivedBlocks`.
    tReplayWriter(u32 blobCount, u32 playerCount, const tFilePathPtr& folder, u32 machineCount,
                  std::string_view sessionName, std::string_view userName, bool recordSync,
                  u32 extraStreams = 0, bool receivedBlocks = false);
    // Writes the pending chunk and closes the file.
    ~tReplayWriter();
    tReplayWriter(const tReplayWriter&) = delete;
    tReplayWriter& operator=(const tReplayWriter&) = delete;

    // Copies a data block into a slot; nothing for a slot out of range or once the table is
    // written.
    void fSetBlob(u32 index, u32 length, const void* bytes);
    // Once a frame, before its inputs: every 10th tick (the first included) flushes.
    void fTick();
    // The player's input of the current frame; a player not given in a frame stays a record
    // behind until the next flush. Nothing for a player out of range.
    void fRecordInput(u32 player, const tGamepadState& state);
    // The same for a record of any form, on any stream.
    void fRecord(u32 stream, const tReplayRecord& record);
    // A block of bytes the machine took from another one in the current frame; nothing in a
    // file of layout 1.
    void fRecordReceived(const void* bytes, u32 length);
    // Writes the blob table (the first time) and the pending chunk, then empties the streams.
    void fFlush();

    bool fIsOpen() const noexcept { return mFile.fIsOpen(); }
    bool fRecordsReceived() const noexcept { return mReceivedBlocks; }
    u32 fStreamCount() const noexcept { return static_cast<u32>(mStreams.size()); }
    // Frames ticked since the writer was made.
    u32 fFramesTicked() const noexcept { return mFramesTicked; }
    const tFilePathPtr& fPath() const noexcept { return mPath; }
    // The replay path with ".sync" appended when a sync file is named, else null.
    const tFilePathPtr& fSyncPath() const noexcept { return mSyncPath; }

private:
    void fWrite(const std::vector<u8>& bytes);
    void fAppendReceived(std::vector<u8>& bytes) const;

    tFileWriter mFile;
    tFilePathPtr mPath;
    tFilePathPtr mSyncPath;
    u32 mFrameCounter = 0;
    u32 mFramesTicked = 0;
    bool mBlobsWritten = false;
    bool mReceivedBlocks = false;
    std::vector<std::vector<u8>> mBlobs;
    std::vector<std::vector<tReplayRecord>> mStreams;
    // The chunk's received blocks, each with its frame in the chunk.
    std::vector<std::pair<u32, std::vector<u8>>> mReceived;
};
} // namespace Ekr
