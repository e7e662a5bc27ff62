#pragma once

// Plays a replay file (tReplayWriter.hpp) back: opens it, reads the header text and the blob
// table, then hands out every player's recorded input frame by frame, loading the next chunk
// every 10 ticks. The file is outside input: every length and count is checked against what the
// file still holds; a header or blob longer than the file fails the open, and a chunk that is
// cut short or lies ends the input like the end of the file. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/files/tFileReader.hpp"
#include "engine/input/tGamepad.hpp"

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

    // False, the reader empty, when the file cannot be opened or its header or blob table does
    // not fit in it.
    bool fOpen(const tFilePathPtr& path);
    // Once a frame, before its inputs are taken.
    void fTick();
    // The current frame is in the file (for the first player).
    bool fHasInput() const noexcept;
    // The player's record of the current frame; a zero record for a player or frame the file
    // does not hold.
    const tGamepadState& fInput(u32 player) const noexcept;
    // Frees blobs and streams and closes the file.
    void fClose();

    // The option "syncFile" of the header text, or null.
    const tFilePathPtr& fSyncPath() const noexcept { return mSyncPath; }
    const std::vector<std::vector<u8>>& fBlobs() const noexcept { return mBlobs; }
    u32 fPlayerCount() const noexcept { return static_cast<u32>(mStreams.size()); }

private:
    void fLoadChunk();
    bool fRead(void* bytes, u64 count);
    bool fReadU32(u32& value);

    tFileReader mFile;
    // Bytes of the file not read yet.
    u64 mLeft = 0;
    u32 mFrameCounter = 0;
    tFilePathPtr mSyncPath;
    std::vector<std::vector<u8>> mBlobs;
    std::vector<std::vector<tGamepadState>> mStreams;
};
} // namespace Ekr
