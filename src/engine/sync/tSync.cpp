/*
 * Records typed events from registered threads, each into its own buffer, and turns them into one
 * frame when fEndFrame is called. A log call looks up the calling thread's buffer through a
 * thread-local slot, takes a call stack and adds the event; the list of buffers fixes the order of
 * the threads in the frame. The end of a frame feeds the buffers to the writer, optionally gives
 * the caller a hash and packed streams, and empties the buffers. Starting, stopping and ending a
 * frame walk buffers that other threads fill, so no thread may be logging then.
 */
#include "engine/sync/tSync.hpp"

#include "engine/base/containers/MurmurHash2.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "engine/base/threads/tThread.hpp"

#include <cassert>

namespace Ekr
{
namespace
{
tDevVarBool gSyncEnabled("Debug_SyncEnabled", false);

// Components copied one by one: the records' byte layout is the one of the table, whatever the
// math types' own.
template <typename T, u32 N>
struct tSyncValue
{
    // Plain contiguous components: four u32 take 16 bytes, with no padding between them.
    T mComponents[N];
};
} // namespace

tSync& tSync::fInstance() noexcept
{
    // Gameplay threads may reach it during shutdown: never destroyed.
    static tSync* const instance = new tSync;
    return *instance;
}

tSync::tSync() : mSlot(fTlsAlloc()) {}

tSync::~tSync()
{
    fTlsFree(mSlot);
    mReader.fReset();
    mWriter.fClose();
    mThreads.fSetCount(0);
}

bool tSync::fIsEnabled() noexcept
{
    return gSyncEnabled;
}

void tSync::fSetEnabled(bool enabled) noexcept
{
    gSyncEnabled.mValue = enabled ? 1 : 0;
}

void tSync::fSetTitle(std::string_view title, s32 tag)
{
    // fStart passes both to the writer when it opens the file, so they must be set before it.
    mTitle.assign(title);
    mTag = tag;
}

void tSync::fRegisterThread(bool atFront)
{
    // A second call keeps the first buffer and its place in the list, whatever atFront says.
    if (fTlsGetValue(mSlot) != nullptr)
    {
        return;
    }
    tSyncThreadBufferPtr buffer(new tSyncThreadBuffer);
    // The slot holds a bare pointer; the entry in mThreads is what keeps the buffer alive after
    // this returns.
    fTlsSetValue(mSlot, buffer.fGetRawPtr());
    tScopedLock lock(mLock);
    mThreads.fInsert(atFront ? 0 : mThreads.fCount(), buffer);
}

void tSync::fUnregisterThread()
{
    tSyncThreadBuffer* const buffer = static_cast<tSyncThreadBuffer*>(fTlsGetValue(mSlot));
    if (buffer == nullptr)
    {
        return;
    }
    // Cleared before the buffer leaves the list, so the slot does not point to a released buffer.
    // fLogValue then drops this thread's events.
    fTlsSetValue(mSlot, nullptr);
    tScopedLock lock(mLock);
    for (u32 i = 0; i < mThreads.fCount(); ++i)
    {
        if (mThreads[i].fGetRawPtr() == buffer)
        {
            mThreads.fErase(i);
            break;
        }
    }
}

void tSync::fResetBuffers()
{
    for (const tSyncThreadBufferPtr& buffer : mThreads)
    {
        buffer->fReset();
    }
}

void tSync::fAssertNoLogging() const noexcept
{
    // Checks, but does not wait or lock: callers must bring the logging threads to rest. The count
    // is kept, and the assert compiled, only without NDEBUG.
    assert(mLogging.load(std::memory_order_acquire) == 0 && "a thread logs while the sync buffers are walked");
}

void tSync::fStart(const tFilePathPtr& writePath, const tFilePathPtr& readPath)
{
    fAssertNoLogging();
    if (!writePath.fNull())
    {
        mWriter.fOpen(writePath, mTitle, mTag);
    }
    if (!readPath.fNull())
    {
        mReader.fOpenFile(readPath);
    }
    fResetBuffers();
    // Set last, so that logging starts after the files are dealt with and the buffers emptied.
    mRecording.store(true, std::memory_order_release);
}

void tSync::fStop()
{
    fAssertNoLogging();
    if (!mRecording.load(std::memory_order_acquire))
    {
        return;
    }
    // Turned off first, so new log calls get no buffer while the buffers are emptied and the files
    // closed.
    mRecording.store(false, std::memory_order_release);
    fResetBuffers();
    mWriter.fClose();
    mReader.fReset();
}

tSyncThreadBuffer* tSync::fLoggingBuffer(u32 category) const noexcept
{
    // Category 0 passes any mask; with mask 3, category 2 passes and category 4 does not. A thread
    // that never registered has a null slot, so its events are dropped too.
    if (!mRecording.load(std::memory_order_acquire) || !gSyncEnabled ||
        (category != 0 && (category & mCategoryMask) == 0))
    {
        return nullptr;
    }
    return static_cast<tSyncThreadBuffer*>(fTlsGetValue(mSlot));
}

void tSync::fLogValue(u32 type, const void* value, const char* context, const char* file,
                      const char* function, u32 line, u32 category)
{
    tSyncThreadBuffer* const buffer = fLoggingBuffer(category);
    if (buffer == nullptr)
    {
        return;
    }
    // Captured only once a buffer is found, so filtered-out calls do not pay for a stack walk.
    tCallStack stack;
    stack.fCapture(tCallStack::cMaxFrames);
#ifndef NDEBUG
    mLogging.fetch_add(1, std::memory_order_acq_rel);
#endif
    buffer->fAddEvent(type, value, context, file, function, line, stack);
#ifndef NDEBUG
    mLogging.fetch_sub(1, std::memory_order_acq_rel);
#endif
}

// Each overload pairs the value's address with its type code. No size is passed, so the code must
// match the type pointed to.
void tSync::fLog(s32 value, const char* context, const char* file, const char* function, u32 line,
                 u32 category)
{
    fLogValue(cSyncS32, &value, context, file, function, line, category);
}

void tSync::fLog(u32 value, const char* context, const char* file, const char* function, u32 line,
                 u32 category)
{
    fLogValue(cSyncU32, &value, context, file, function, line, category);
}

void tSync::fLog(s64 value, const char* context, const char* file, const char* function, u32 line,
                 u32 category)
{
    fLogValue(cSyncS64, &value, context, file, function, line, category);
}

void tSync::fLog(u64 value, const char* context, const char* file, const char* function, u32 line,
                 u32 category)
{
    fLogValue(cSyncU64, &value, context, file, function, line, category);
}

void tSync::fLog(f32 value, const char* context, const char* file, const char* function, u32 line,
                 u32 category)
{
    fLogValue(cSyncF32, &value, context, file, function, line, category);
}

void tSync::fLog(const Math::tVec4u& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const tSyncValue<u32, 4> stored{{value.x, value.y, value.z, value.w}};
    fLogValue(cSyncVec4u, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tVec3u& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const tSyncValue<u32, 3> stored{{value.x, value.y, value.z}};
    fLogValue(cSyncVec3u, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tVec2u& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const tSyncValue<u32, 2> stored{{value.x, value.y}};
    fLogValue(cSyncVec2u, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tVec2f& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const tSyncValue<f32, 2> stored{{value.x, value.y}};
    fLogValue(cSyncVec2f, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tVec3f& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const tSyncValue<f32, 3> stored{{value.x, value.y, value.z}};
    fLogValue(cSyncVec3f, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tVec4f& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const tSyncValue<f32, 4> stored{{value.x, value.y, value.z, value.w}};
    fLogValue(cSyncVec4f, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tMat3f& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const Math::tVec4f* const rows[] = {&value.mRow0, &value.mRow1, &value.mRow2};
    tSyncValue<f32, 12> stored{};
    // Three rows of four floats, w included: row r starts at element 4r, so mRow2 fills elements 8
    // to 11.
    for (u32 r = 0; r < 3; ++r)
    {
        const f32 row[4] = {rows[r]->x, rows[r]->y, rows[r]->z, rows[r]->w};
        std::copy(row, row + 4, stored.mComponents + r * 4);
    }
    fLogValue(cSyncMat3f, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tMat4f& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const Math::tVec4f* const rows[] = {&value.mRow0, &value.mRow1, &value.mRow2, &value.mRow3};
    tSyncValue<f32, 16> stored{};
    for (u32 r = 0; r < 4; ++r)
    {
        const f32 row[4] = {rows[r]->x, rows[r]->y, rows[r]->z, rows[r]->w};
        std::copy(row, row + 4, stored.mComponents + r * 4);
    }
    fLogValue(cSyncMat4f, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tQuatf& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    const tSyncValue<f32, 4> stored{{value.x, value.y, value.z, value.w}};
    fLogValue(cSyncQuatf, &stored, context, file, function, line, category);
}

void tSync::fLog(const Math::tAabbf& value, const char* context, const char* file, const char* function,
                 u32 line, u32 category)
{
    // Minimum corner first, then maximum, as six floats.
    const tSyncValue<f32, 6> stored{
        {value.mMin.x, value.mMin.y, value.mMin.z, value.mMax.x, value.mMax.y, value.mMax.z}};
    fLogValue(cSyncAabbf, &stored, context, file, function, line, category);
}

void tSync::fEndFrame(tSyncFrame* frame, bool keepBuffers)
{
    fAssertNoLogging();
    // Blocks go in list order; the stacks below follow the same order, so the two streams stay in
    // step.
    for (const tSyncThreadBufferPtr& buffer : mThreads)
    {
        mWriter.fAddThread(*buffer);
    }
    if (frame != nullptr)
    {
        static const std::vector<u8> cEmpty;
        // Without a thread block the frame counts as empty, whatever the writer's buffer holds.
        const std::vector<u8>& stream = mWriter.fThreadBlockCount() != 0 ? mWriter.fFrame() : cEmpty;
        bool packed = false;
        if (keepBuffers && !stream.empty())
        {
            std::vector<u8> stacks;
            for (const tSyncThreadBufferPtr& buffer : mThreads)
            {
                // Only threads with events have a block in the frame body.
                if (buffer->fEvents().fCount() != 0)
                {
                    buffer->fSerializeStacks(stacks);
                }
            }
            // Both streams are kept or neither, so a frame does not hold events without their
            // stacks.
            packed = tSyncFrame::fPack(stream, frame->mEvents) && tSyncFrame::fPack(stacks, frame->mStacks);
            if (!packed)
            {
                frame->mEvents.clear();
                frame->mStacks.clear();
            }
        }
        // A kept frame is hashed over its packed bytes, others over the raw stream, so apart from
        // empty frames, hashes compare only between frames closed the same way. The hash is taken
        // before the writer ends the frame, since the stream may be the writer's own buffer.
        const std::vector<u8>& hashed = packed ? frame->mEvents : stream;
        frame->mHash = fMurmurHash2Mod(hashed.data(), static_cast<u32>(hashed.size()), 0xFFFFFFFFu);
    }
    // Only now, after the events and stacks have been taken from the buffers.
    fResetBuffers();
    mWriter.fEndFrame();
}
} // namespace Ekr
