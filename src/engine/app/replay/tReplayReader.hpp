#pragma once

// Plays a replay file (tReplayWriter.hpp) back: opens it, reads the header text and the blob
// table, then hands out every stream's recorded input frame by frame, loading the next chunk
// every 10 ticks. The file is outside input: every length and count is checked against what the
// file still holds; a header or blob longer than the file fails the open. The open also walks
// every chunk once, without keeping them, and tells what is wrong with the first one that is cut
// short or lies (a stream count other than the first chunk's, more than ten frames, a count past
// the end of the file): the input ends there as at the end of the file, and a caller that wants
// whole files only refuses the file for it. Memory never exceeds a chunk beyond what the file
// holds. A file of layout 2 also hands out, frame by frame, the blocks its machine took from
// the others (a received block that names a frame its chunk lacks, or comes before the block
// it follows, is damage too); one of a layout this reader does not know fails the open. Main
// thread only.

#include "engine/app/replay/ReplayRecord.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/files/tFileReader.hpp"
#include "engine/input/tGamepad.hpp"

#include <string>
#include <utility>
#include <vector>

namespace Ekr
{
class tReplayReader
{
public:
    tReplayReader() = default;
    ~tReplayReader() { fClose(); }
    tReplayReader(const tReplayReader&) = delete;
    tReplayReader& operator=(const tReplayReader&) = delete;

    // False, the reader empty and fProblem saying why, when the file cannot be opened or its
    // header or blob table does not fit in it.
    bool fOpen(const tFilePathPtr& path);
    // Once a frame, before its inputs are taken.
    void fTick();
    // The current frame is in the file (for the first stream).
    bool fHasInput() const noexcept;
    // The player's record of the current frame as a gamepad state; a zero state for a player or
    // frame the file does not hold.
    tGamepadState fInput(u32 player) const noexcept;
    // The stream's record of the current frame as it was written; zeros where the file has none.
    const tReplayRecord& fRecord(u32 stream) const noexcept;
    // The blocks the recording machine took from the others in the current frame, in the order
    // they came (none in a file of layout 1).
    const std::vector<std::vector<u8>>& fReceived() const noexcept { return mFrameReceived; }
    // 1, or 2 for a file with received blocks (0 while none is open).
    u32 fLayout() const noexcept { return mLayout; }
    // Frees blobs and streams and closes the file.
    void fClose();

    // The file open (null when none is).
    const tFilePathPtr& fPath() const noexcept { return mPath; }
    // The option "syncFile" of the header text, or null.
    const tFilePathPtr& fSyncPath() const noexcept { return mSyncPath; }
    const std::string& fHeaderText() const noexcept { return mHeaderText; }
    const std::vector<std::vector<u8>>& fBlobs() const noexcept { return mBlobs; }
    // The streams of the first chunk (known once the file is open).
    u32 fStreamCount() const noexcept { return mStreamCount; }
    u32 fPlayerCount() const noexcept { return mStreamCount; }
    // The frames of the first stream in the whole chunks before any damage.
    u32 fFrameCount() const noexcept { return mFrameCount; }
    // Why the last open failed, or what is wrong with the open file's chunks; empty for a whole
    // file.
    const std::string& fProblem() const noexcept { return mProblem; }

private:
    void fLoadChunk();
    bool fRead(void* bytes, u64 count);
    bool fReadU32(u32& value);
    bool fSkip(u64 count);
    // Walks the chunks from the current position, then comes back to it.
    void fCheckChunks();
    // The received blocks of a chunk of `frames` frames, walked and checked (an empty text), or
    // what is wrong with them.
    std::string fCheckReceived(u32 frames);

    tFileReader mFile;
    // Bytes of the file not read yet, and those the input may read (up to the first damage).
    u64 mLeft = 0;
    u64 mPlayable = 0;
    u32 mFrameCounter = 0;
    u32 mStreamCount = 0;
    u32 mFrameCount = 0;
    u32 mLayout = 0;
    tFilePathPtr mPath;
    tFilePathPtr mSyncPath;
    std::string mHeaderText;
    std::string mProblem;
    std::vector<std::vector<u8>> mBlobs;
    std::vector<std::vector<tReplayRecord>> mStreams;
    // The loaded chunk's received blocks with their frames, the next one to hand out, and the
    // current frame's.
    std::vector<std::pair<u32, std::vector<u8>>> mChunkReceived;
    std::size_t mNextReceived = 0;
    std::vector<std::vector<u8>> mFrameReceived;
};
} // namespace Ekr
