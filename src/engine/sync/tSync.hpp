#pragma once

// The determinism-check recorder. While a recording runs, every thread that takes part logs
// sync events: a typed value with the source file, function, line and a context text of the
// place that logged it, and the call stack there. At the end of each frame the recorder gathers
// the events of all threads into one byte stream, hashes it, optionally keeps it packed in a
// frame record, and appends it to a sync file. Two runs that should be identical compare frame
// by frame: equal hashes mean equal frames; where they differ, readers over the kept streams
// find the first differing event.
//
// Calling order: fSetTitle; fRegisterThread on each thread that will log; fStart; per frame any
// number of fLog on registered threads, then one fEndFrame while no thread logs; fStop;
// fUnregisterThread on each thread. Events are logged only while recording, on a registered
// thread, with `Debug_SyncEnabled` on. Gameplay code obtains the recorder at its sync points;
// nothing in the game starts a recording.
//
// Logging touches only the calling thread's buffer (the sync texts have a lock of their own);
// the thread list changes under the recorder's lock. Starting, stopping and closing a frame walk
// every buffer without it, so they run while no thread logs.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tVector.hpp"
#include "engine/sync/tSyncFileWriter.hpp"
#include "engine/sync/tSyncFrame.hpp"
#include "engine/sync/tSyncReader.hpp"
#include "engine/sync/tSyncThreadBuffer.hpp"

#include <atomic>
#include <string>
#include <string_view>

namespace Ekr
{
class tSync
{
public:
    // Made on the first call and kept for the whole run.
    static tSync& fInstance() noexcept;

    // A recorder of its own (tests); the game uses the one instance.
    tSync();
    ~tSync();
    tSync(const tSync&) = delete;
    tSync& operator=(const tSync&) = delete;

    // The value of `Debug_SyncEnabled`, and setting it (a recording that asks for its events
    // turns it on for its time).
    static bool fIsEnabled() noexcept;
    static void fSetEnabled(bool enabled) noexcept;

    // Used by the next fStart (the sync file's header, the names of desync files).
    void fSetTitle(std::string_view title, s32 tag);
    // Gives the calling thread a buffer, first or last in the list; again changes nothing.
    void fRegisterThread(bool atFront);
    // Takes the calling thread's buffer out (the last one takes its place in the list).
    void fUnregisterThread();
    // Opens the writer and the reader on the paths that are not null (a failure leaves that
    // side closed), empties every buffer and starts recording.
    void fStart(const tFilePathPtr& writePath, const tFilePathPtr& readPath);
    // Ends a recording: empties every buffer, closes the writer (writing the pending frame)
    // and empties the reader. Nothing when not recording.
    void fStop();

    // One event of the calling thread; the texts may be null.
    void fLog(s32 value, const char* context, const char* file, const char* function, u32 line, u32 category);
    void fLog(u32 value, const char* context, const char* file, const char* function, u32 line, u32 category);
    void fLog(s64 value, const char* context, const char* file, const char* function, u32 line, u32 category);
    void fLog(u64 value, const char* context, const char* file, const char* function, u32 line, u32 category);
    void fLog(f32 value, const char* context, const char* file, const char* function, u32 line, u32 category);
    void fLog(const Math::tVec4u& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tVec3u& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tVec2u& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tVec2f& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tVec3f& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tVec4f& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tMat3f& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tMat4f& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tQuatf& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);
    void fLog(const Math::tAabbf& value, const char* context, const char* file, const char* function,
              u32 line, u32 category);

    // Closes the frame: every thread's block goes to the writer; with a frame record, its hash
    // and (with `keepBuffers`, when anything was logged) its packed streams; then every buffer
    // is emptied and the writer writes the frame.
    void fEndFrame(tSyncFrame* frame, bool keepBuffers);

    s32 fTag() const noexcept { return mTag; }
    const std::string& fTitle() const noexcept { return mTitle; }
    bool fIsRecording() const noexcept { return mRecording.load(std::memory_order_acquire); }
    u32 fCategoryMask() const noexcept { return mCategoryMask; }
    // The registered threads' buffers, in list order.
    const tGrowableArray<tSyncThreadBufferPtr>& fThreads() const noexcept { return mThreads; }
    tSyncFileWriter& fWriter() noexcept { return mWriter; }
    tSyncReader& fReader() noexcept { return mReader; }

private:
    // The calling thread's buffer when it may log now, else null.
    tSyncThreadBuffer* fLoggingBuffer(u32 category) const noexcept;
    void fLogValue(u32 type, const void* value, const char* context, const char* file, const char* function,
                   u32 line, u32 category);
    void fResetBuffers();
    // Debug builds check that no thread logs while the buffers are walked.
    void fAssertNoLogging() const noexcept;

    s32 mTag = -1;
    std::string mTitle = "NoTitle";
    std::atomic<bool> mRecording{false};
    // Threads inside fLog now (counted in debug builds only).
    std::atomic<u32> mLogging{0};
    u32 mCategoryMask = 0xFFFFFFFFu;
    // Holds each registered thread's buffer (not counted: the list owns it).
    u32 mSlot;
    tCriticalSection mLock;
    tGrowableArray<tSyncThreadBufferPtr> mThreads;
    tSyncFileWriter mWriter;
    tSyncReader mReader;
};
} // namespace Ekr
