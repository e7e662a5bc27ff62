#pragma once

// Walks the sync events of a sync file, or of the streams of one kept frame, event by event:
// whether two readers stand on equal events, and the current event as a line of text. The
// comparison of two recordings is built on it. A file is outside input: every count and
// length is checked against what the file still holds, and a frame record longer than the
// limit is refused; a damaged or cut frame ends the walk as the end of the file does.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFileReader.hpp"
#include "engine/sync/tSyncThreadBuffer.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tSyncReader
{
public:
    // The platform of a reader that has read nothing.
    static constexpr u32 cNoPlatform = 14;

    tSyncReader() = default;
    tSyncReader(const tSyncReader&) = delete;
    tSyncReader& operator=(const tSyncReader&) = delete;

    // Reads the header; no frame is read yet. False, the reader empty, when the file cannot be
    // opened or its header is cut short.
    bool fOpenFile(const tFilePathPtr& path);
    // One frame's unpacked event and stacks streams (null or empty stacks: none), under the
    // recorder's title and tag; false, the reader empty, when the events are no frame body.
    bool fOpenMemory(const u8* events, u32 eventsLength, const u8* stacks, u32 stacksLength);
    // A file is open, or events of the frame in memory are left.
    bool fHasMore() const noexcept;
    // Makes the next event current; false, the reader emptied, when none is left.
    bool fNext();
    // For an open file, in place of walking its events: the next frame record's body as it lies
    // (empty for a frame in which nothing was logged). False, the reader emptied, at the end of
    // the file and at a record that is cut short or over the limit.
    bool fReadFrame(std::vector<u8>& body);
    // The same block and event, equal headers, the same texts and equal value bytes.
    bool fSameEvent(const tSyncReader& other) const;
    std::string fEventText() const;
    // Closes the file and empties everything.
    void fReset();

    const std::string& fTitle() const noexcept { return mTitle; }
    s32 fTag() const noexcept { return mTag; }
    u32 fPlatform() const noexcept { return mPlatform; }
    bool fIsFileOpen() const noexcept { return mFile.fIsOpen(); }
    u32 fBlockIndex() const noexcept { return mBlock; }
    u32 fEventIndex() const noexcept { return mEvent; }
    const tSyncEvent& fCurrentEvent() const noexcept { return mCurrent; }
    const tSyncCallStack& fCurrentCallStack() const noexcept { return mCurrentStack; }
    u32 fBlockCount() const noexcept { return mBlocks.fCount(); }

private:
    // The block the current event was taken from, or null.
    const tSyncThreadBuffer* fCurrentBlock() const noexcept;
    bool fParseFrame(const u8* body, u64 length);
    void fParseStacks(const u8* stacks, u64 length);
    bool fReadFileU32(u32& value);
    bool fReadNextFrame();

    std::string mTitle;
    s32 mTag = -1;
    u32 mPlatform = cNoPlatform;
    u32 mBlock = 0;
    u32 mEvent = 0;
    tSyncEvent mCurrent;
    tSyncCallStack mCurrentStack;
    tGrowableArray<tSyncThreadBufferPtr> mBlocks;
    tFileReader mFile;
    // Bytes of the file not read yet.
    u64 mFileLeft = 0;
    std::vector<u8> mFrame;
};
} // namespace Ekr
