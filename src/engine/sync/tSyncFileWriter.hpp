#pragma once

// Writes the frames of a recording to a sync file (".sync"): a header (platform 9, the title and
// the tag), then one record per closed frame, its length (0 for a frame nobody logged in) and
// its body. The frame being built is kept in one buffer that begins with its thread-block count
// and is written with one write. Without a file the frames are built and dropped.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFileWriter.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace Ekr
{
class tSyncThreadBuffer;

class tSyncFileWriter
{
public:
    tSyncFileWriter();

    // Opens the path from scratch (making its folders) and writes the header; false, and no
    // file, when it cannot be opened.
    bool fOpen(const tFilePathPtr& path, std::string_view title, s32 tag);
    // Appends a thread's block to the frame; a thread without events adds nothing.
    void fAddThread(const tSyncThreadBuffer& buffer);
    // Writes the frame when a file is open, then starts the next.
    void fEndFrame();
    // Ends the frame, then closes the file.
    void fClose();
    bool fIsOpen() const noexcept { return mFile != nullptr; }

    // The frame body being built, its first word the thread-block count.
    const std::vector<u8>& fFrame() const noexcept { return mFrame; }
    u32 fThreadBlockCount() const noexcept;

private:
    void fStartFrame();

    std::vector<u8> mFrame;
    std::unique_ptr<tFileWriter> mFile;
};
} // namespace Ekr
