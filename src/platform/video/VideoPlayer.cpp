/*
 * Plays a movie kept in memory as its whole file: opening reads and checks the bytes, sets up one
 * padded frame buffer and starts the movie's time. A decode turns the current frame number into an
 * offset in those bytes and copies the planes out, through the job queues of the decode threads or
 * on the caller. The movie's pending count tells the caller when the parts are done; its mutex and
 * a queue's mutex are not held together. Due times come from a start time that pauses and loops
 * move forward. The threads and the injected failures are shared by all movies.
 */
#include "platform/video/VideoPlayer.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/thread/Thread.hpp"
#include "platform/video/VideoFile.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace Platform::Video
{
// Must outlive each job that points at it, which is why fClose waits for the pending parts before
// deleting the movie.
struct tMovieState
{
    // Stays unchanged after fOpen, so the decode threads read it without a lock.
    std::vector<std::uint8_t> mFile;
    tVideoHeader mHeader;
    tFrameBuffers mBuffers;
    // In the order Y, Cr, Cb, alpha; the last stays empty without the alpha flag. The data
    // pointers in mBuffers point into these vectors, so they must not be resized while the movie
    // is open.
    std::vector<std::uint8_t> mPlanes[4];
    // Indexed by track id minus one.
    std::vector<std::int32_t> mVolumes;
    // Clock time in milliseconds at which frame 1 of the current round is due.
    double mStart = 0.0;
    double mPausedAt = 0.0;
    bool mPaused = false;
    // Parts of the current decode still running, guarded by the mutex.
    std::mutex mMutex;
    std::condition_variable mDone;
    std::uint32_t mPending = 0;
    // Counted from 0, unlike the movie's mFrameNum. This and mDecodeFails are set before the parts
    // are posted and stay fixed until both parts are done, so the parts read them without the
    // mutex.
    std::uint32_t mDecodeFrame = 0;
    bool mDecodeFails = false;
};

namespace
{
// Bits, so that one job can carry both parts when a single thread decodes the whole frame.
enum ePart : std::uint32_t
{
    cPartLuma = 1,
    cPartRest = 2,
};

struct tJob
{
    tMovieState* mState;
    std::uint32_t mParts;
};

// One worker and its queue; mMutex guards the other fields. A null mThread means not started, a
// set one without mStop means running, and a set one with mStop means finishing and not yet waited
// for.
struct tDecodeThread
{
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<tJob> mJobs;
    bool mStop = false;
    tNativeThread* mThread = nullptr;
};

struct tGlobals
{
    std::array<tDecodeThread, cDecodeThreadCount> mThreads;
    std::atomic<std::uint32_t> mOpenFailures{0};
    std::atomic<std::uint32_t> mDecodeFailures{0};
    std::function<double()> mClock;
    std::vector<std::uint32_t> mStarts;
    void* mSoundOutput = nullptr;
};

tGlobals& fGlobals()
{
    // Never destroyed: decode threads may still be finishing when the program exits.
    static tGlobals* globals = new tGlobals;
    return *globals;
}

// Uses up one injected failure if there is one left. A failed exchange reloads `left`, so the loop
// tests the fresh value and the count cannot drop below zero and wrap round.
bool fTake(std::atomic<std::uint32_t>& count) noexcept
{
    std::uint32_t left = count.load();
    while (left > 0)
    {
        if (count.compare_exchange_weak(left, left - 1))
        {
            return true;
        }
    }
    return false;
}

double fNow()
{
    const tGlobals& globals = fGlobals();
    if (globals.mClock)
    {
        return globals.mClock();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double fFramePeriod(const tVideoHeader& header)
{
    // Milliseconds per frame: rate 30 with divisor 1 gives 33.33, rate 30000 with divisor 1001
    // gives 33.37. Starting from 1000.0 keeps the sum in floating point. A rate of 0 must have
    // been refused by fParseVideo.
    return 1000.0 * header.mFrameRateDivisor / header.mFrameRate;
}

void fCopyPlane(const std::uint8_t* from, std::uint32_t width, std::uint32_t height, const tPlane& plane)
{
    // The file's rows follow each other without gaps, while the buffer's rows are a pitch apart.
    // For a 5 wide plane with pitch 16, row 2 is read at byte 10 and written at byte 32; the
    // padding on the right is not touched.
    for (std::uint32_t row = 0; row < height; ++row)
    {
        std::memcpy(plane.mData + std::size_t{row} * plane.mPitch, from + std::size_t{row} * width, width);
    }
}

// Unpacks the parts of the frame into the frame buffer and counts them done.
void fDecode(tMovieState& state, std::uint32_t parts)
{
    // An injected failure skips only the copying. The part must still be counted below, or the
    // wait for this decode would not end.
    if (!state.mDecodeFails)
    {
        const tVideoHeader& header = state.mHeader;
        const std::uint32_t w = header.mWidth;
        const std::uint32_t h = header.mHeight;
        const std::uint32_t cw = fChromaSide(w);
        const std::uint32_t ch = fChromaSide(h);
        // With 5 x 3 and alpha a frame has 42 bytes, so frame index 1 starts at 36 + 42 = 78.
        const std::uint8_t* frame =
            state.mFile.data() + cVideoHeaderBytes + fVideoFrameBytes(header) * state.mDecodeFrame;
        const tFramePlanes& planes = state.mBuffers.mFrames[0];
        if ((parts & cPartLuma) != 0)
        {
            fCopyPlane(frame, w, h, planes.mY);
        }
        if ((parts & cPartRest) != 0)
        {
            // Planes lie in the file as Y, Cr, Cb, alpha. For 5 x 3 luma is 15 and chroma 3 x 2 =
            // 6, so Cr starts at 15, Cb at 21 and alpha at 27.
            const std::size_t luma = std::size_t{w} * h;
            const std::size_t chroma = std::size_t{cw} * ch;
            fCopyPlane(frame + luma, cw, ch, planes.mCr);
            fCopyPlane(frame + luma + chroma, cw, ch, planes.mCb);
            if (planes.mA.mAllocated != 0)
            {
                fCopyPlane(frame + luma + 2 * chroma, w, h, planes.mA);
            }
        }
    }
    // The notification is sent with the mutex held: a waiter in fClose cannot see zero and delete
    // the state while mDone is still being used here.
    const std::lock_guard<std::mutex> lock(state.mMutex);
    --state.mPending;
    state.mDone.notify_all();
}

std::uint32_t fThreadMain(void* argument)
{
    tDecodeThread& thread = *static_cast<tDecodeThread*>(argument);
    for (;;)
    {
        tJob job{};
        {
            std::unique_lock<std::mutex> lock(thread.mMutex);
            // A stop wakes the thread but does not drop work: it returns only once the queue is
            // empty, so parts posted before the stop are still decoded and counted.
            thread.mWake.wait(lock, [&] { return thread.mStop || !thread.mJobs.empty(); });
            if (thread.mJobs.empty())
            {
                return 0;
            }
            job = thread.mJobs.front();
            thread.mJobs.pop_front();
        }
        // Runs without the queue's mutex, so new jobs can be posted during a decode.
        fDecode(*job.mState, job.mParts);
    }
}

// Hands the parts to the thread, or decodes them here when it is not running.
void fPost(std::uint32_t number, tMovieState& state, std::uint32_t parts)
{
    if (number < cDecodeThreadCount)
    {
        tDecodeThread& thread = fGlobals().mThreads[number];
        std::lock_guard<std::mutex> lock(thread.mMutex);
        // A stopping thread takes no new jobs, since it may already have found its queue empty and
        // left. The check and the push share one lock so that a stop cannot come between them.
        if (thread.mThread != nullptr && !thread.mStop)
        {
            thread.mJobs.push_back({&state, parts});
            thread.mWake.notify_one();
            return;
        }
    }
    // The queue's lock has ended with the block above, so decoding here does not hold up that
    // thread.
    fDecode(state, parts);
}

bool fReadFile(const char* enginePath, std::vector<std::uint8_t>& bytes)
{
    tFile file;
    if (enginePath == nullptr || !file.fOpen(enginePath, tFile::eMode::cRead))
    {
        return false;
    }
    const std::int64_t size = file.fSize();
    // Only as much as the file holds is ever allocated.
    if (size < static_cast<std::int64_t>(cVideoHeaderBytes) || size > (std::int64_t{1} << 32))
    {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // A short read counts as a failure, so the header is not checked against bytes that were not
    // read.
    return file.fRead(bytes.data(), bytes.size()) == bytes.size();
}

std::uint32_t fAlign16(std::uint32_t value) noexcept
{
    // Rounds up to a multiple of 16: 5 gives 16, 16 stays 16, 17 gives 32.
    return (value + 15u) & ~15u;
}
} // namespace

// Defined here because destroying the unique_ptr needs the full tMovieState, which the header only
// declares.
tMovie::~tMovie() = default;

tMovie* fOpen(const char* enginePath, std::uint32_t flags)
{
    // Taken before the file is touched, so an injected failure is used up even by a path that
    // would not open.
    if (fTake(fGlobals().mOpenFailures))
    {
        return nullptr;
    }
    auto state = std::make_unique<tMovieState>();
    std::string error;
    if (!fReadFile(enginePath, state->mFile) ||
        !fParseVideo(state->mFile.data(), state->mFile.size(), state->mHeader, error))
    {
        return nullptr;
    }
    const tVideoHeader& header = state->mHeader;
    tFrameBuffers& buffers = state->mBuffers;
    // Only mFrames[0] is ever filled; the planes of the second entry keep their null data.
    buffers.mBufferCount = 1;
    buffers.mLumaWidth = fAlign16(header.mWidth);
    buffers.mLumaHeight = fAlign16(header.mHeight);
    // Half the rounded luma size always holds the chroma plane: a width of 17 has 9 chroma
    // columns, and its buffer has 32 / 2 = 16.
    buffers.mChromaWidth = buffers.mLumaWidth / 2;
    buffers.mChromaHeight = buffers.mLumaHeight / 2;
    const bool alpha = (header.mFlags & cVideoFlagAlpha) != 0;
    const std::size_t luma = std::size_t{buffers.mLumaWidth} * buffers.mLumaHeight;
    const std::size_t chroma = std::size_t{buffers.mChromaWidth} * buffers.mChromaHeight;
    tPlane* const planes[4] = {&buffers.mFrames[0].mY, &buffers.mFrames[0].mCr, &buffers.mFrames[0].mCb,
                               &buffers.mFrames[0].mA};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        if (i == 3 && !alpha)
        {
            continue;
        }
        const bool isChroma = i == 1 || i == 2;
        // Black, and chroma at its middle, until the first decode.
        state->mPlanes[i].assign(isChroma ? chroma : luma, isChroma ? 128 : 0);
        planes[i]->mAllocated = 1;
        planes[i]->mData = state->mPlanes[i].data();
        planes[i]->mPitch = isChroma ? buffers.mChromaWidth : buffers.mLumaWidth;
    }
    state->mVolumes.assign(header.mTrackCount, 32768);
    // Frame 1 is due from this moment, so time spent between opening and the first fWait counts
    // against the movie.
    state->mStart = fNow();
    auto* movie = new tMovie;
    movie->mWidth = header.mWidth;
    movie->mHeight = header.mHeight;
    movie->mFrames = header.mFrameCount;
    movie->mFrameNum = 1;
    movie->mOpenFlags = flags | ((header.mFlags & cVideoFlagLoop) != 0 ? cOpenLoop : 0);
    movie->mTrackCount = header.mTrackCount;
    movie->mState = std::move(state);
    return movie;
}

void fClose(tMovie* movie)
{
    if (movie == nullptr)
    {
        return;
    }
    // The decode threads may still be writing into its frame buffer.
    fDoFrameAsyncWait(movie, -1);
    delete movie;
}

void fGetSummary(const tMovie* movie, tSummary& summary)
{
    const tVideoHeader& header = movie->mState->mHeader;
    summary.mWidth = header.mWidth;
    summary.mHeight = header.mHeight;
    summary.mFrameCount = header.mFrameCount;
    summary.mFrameRate = header.mFrameRate;
    summary.mFrameRateDivisor = header.mFrameRateDivisor;
    summary.mTrackCount = header.mTrackCount;
}

void fGetFrameBuffersInfo(const tMovie* movie, tFrameBuffers& buffers)
{
    // Copies the description, not the pixels: the pointers still lead into the movie's planes and
    // end with fClose.
    buffers = movie->mState->mBuffers;
}

bool fDoFrameAsync(tMovie* movie, std::uint32_t firstThread, std::uint32_t lastThread)
{
    tMovieState& state = *movie->mState;
    {
        // The lock must end before the parts are posted, because fPost may run fDecode right here
        // and that locks the same mutex.
        const std::lock_guard<std::mutex> lock(state.mMutex);
        if (state.mPending != 0)
        {
            return false;
        }
        // The frame is fixed now, so an fNextFrame during the decode does not change what the
        // parts copy.
        state.mDecodeFrame = movie->mFrameNum - 1;
        // Taken once for the whole frame, so both parts fail together and no half-new picture is
        // left behind.
        state.mDecodeFails = fTake(fGlobals().mDecodeFailures);
        // Set before posting, since a part may finish and count itself down before this function
        // returns.
        state.mPending = firstThread == lastThread ? 1 : 2;
    }
    if (firstThread == lastThread)
    {
        fPost(firstThread, state, cPartLuma | cPartRest);
    }
    else
    {
        fPost(firstThread, state, cPartLuma);
        fPost(lastThread, state, cPartRest);
    }
    return true;
}

bool fDoFrameAsyncWait(tMovie* movie, std::int32_t microseconds)
{
    tMovieState& state = *movie->mState;
    std::unique_lock<std::mutex> lock(state.mMutex);
    const auto done = [&] { return state.mPending == 0; };
    if (microseconds < 0)
    {
        state.mDone.wait(lock, done);
        return true;
    }
    // False means the time ran out and the decode goes on; the frame buffer must not be read yet.
    return state.mDone.wait_for(lock, std::chrono::microseconds(microseconds), done);
}

std::int32_t fWait(tMovie* movie)
{
    const tMovieState& state = *movie->mState;
    if (state.mPaused)
    {
        return 1;
    }
    // With a start of 1000 and 30 frames a second, frame 1 is due at 1000 and frame 2 at 1033.3.
    const double due = state.mStart + (movie->mFrameNum - 1) * fFramePeriod(state.mHeader);
    return fNow() >= due ? cFrameDue : 1;
}

bool fShouldSkip(tMovie* movie)
{
    const tMovieState& state = *movie->mState;
    // On the last frame there is nothing later to skip to, and this holds for a looping movie too.
    if (state.mPaused || movie->mFrameNum >= movie->mFrames)
    {
        return false;
    }
    // Compares with the due time of the frame after the current one: on frame 2 with a start of
    // 1000 that is 1066.7.
    return fNow() >= state.mStart + movie->mFrameNum * fFramePeriod(state.mHeader);
}

void fNextFrame(tMovie* movie)
{
    tMovieState& state = *movie->mState;
    if (movie->mFrameNum < movie->mFrames)
    {
        ++movie->mFrameNum;
    }
    else if ((movie->mOpenFlags & cOpenLoop) != 0)
    {
        movie->mFrameNum = 1;
        // Moves the start by the length of the round instead of setting it to now, so late calls
        // add no drift. Three frames at 30 a second move it by 100 ms, which makes frame 1 due one
        // period after frame 3.
        state.mStart += movie->mFrames * fFramePeriod(state.mHeader);
    }
}

void fPause(tMovie* movie, std::int32_t pause)
{
    tMovieState& state = *movie->mState;
    const bool paused = pause != 0;
    // A repeated pause must not overwrite mPausedAt, or the time already spent paused would count
    // as played.
    if (paused == state.mPaused)
    {
        return;
    }
    const double now = fNow();
    if (paused)
    {
        state.mPausedAt = now;
    }
    else
    {
        // Shifts all due times by the length of the pause: paused at 1000 and resumed at 1500, a
        // start of 1000 becomes 1500.
        state.mStart += now - state.mPausedAt;
    }
    state.mPaused = paused;
}

std::uint32_t fGetTrackId(const tMovie* movie, std::uint32_t track)
{
    // Ids are the track number plus one, which leaves 0 free to mean no such track.
    return track < movie->mTrackCount ? track + 1 : 0;
}

void fSetVolume(tMovie* movie, std::uint32_t trackId, std::int32_t volume)
{
    if (trackId >= 1 && trackId <= movie->mTrackCount)
    {
        // Negative volumes become 0; there is no upper limit.
        movie->mState->mVolumes[trackId - 1] = std::max(volume, 0);
    }
}

std::int32_t fTrackVolume(const tMovie* movie, std::uint32_t trackId)
{
    return trackId >= 1 && trackId <= movie->mTrackCount ? movie->mState->mVolumes[trackId - 1] : 0;
}

void fSetSoundOutput(void* output)
{
    fGlobals().mSoundOutput = output;
}

void* fSoundOutput()
{
    return fGlobals().mSoundOutput;
}

bool fStartAsyncThread(std::uint32_t number, void*)
{
    if (number >= cDecodeThreadCount)
    {
        return false;
    }
    tDecodeThread& thread = fGlobals().mThreads[number];
    // Held while the thread is created: the new thread blocks on this mutex first and so finds
    // mThread already set.
    std::lock_guard<std::mutex> lock(thread.mMutex);
    if (thread.mThread != nullptr)
    {
        // Starting a running thread again succeeds without a second entry in mStarts. One that was
        // asked to stop refuses until fWaitStopAsyncThread has cleared it.
        return !thread.mStop;
    }
    thread.mStop = false;
    std::uint32_t id = 0;
    const std::string name = "VideoDecode" + std::to_string(number);
    // The mask has one bit, that of the thread's number: number 3 gives 8.
    thread.mThread = fBeginThread(&fThreadMain, &thread, name.c_str(), 1u << number, id);
    if (thread.mThread == nullptr)
    {
        return false;
    }
    fGlobals().mStarts.push_back(number);
    return true;
}

bool fRequestStopAsyncThread(std::uint32_t number)
{
    if (number >= cDecodeThreadCount)
    {
        return false;
    }
    tDecodeThread& thread = fGlobals().mThreads[number];
    std::lock_guard<std::mutex> lock(thread.mMutex);
    if (thread.mThread == nullptr)
    {
        return false;
    }
    // mThread stays set for fWaitStopAsyncThread; from here on fPost decodes this thread's parts
    // on the caller.
    thread.mStop = true;
    thread.mWake.notify_all();
    return true;
}

bool fWaitStopAsyncThread(std::uint32_t number)
{
    if (number >= cDecodeThreadCount)
    {
        return false;
    }
    tDecodeThread& thread = fGlobals().mThreads[number];
    tNativeThread* native = nullptr;
    {
        std::lock_guard<std::mutex> lock(thread.mMutex);
        // Without an earlier stop request the thread would not end, so this answers false instead
        // of waiting forever.
        if (thread.mThread == nullptr || !thread.mStop)
        {
            return false;
        }
        native = thread.mThread;
    }
    // Polls with the mutex released, because the thread needs it to wake up and empty its queue.
    while (fIsThreadRunning(native))
    {
        fSleepMilliseconds(1);
    }
    fCloseThread(native);
    std::lock_guard<std::mutex> lock(thread.mMutex);
    thread.mThread = nullptr;
    thread.mStop = false;
    return true;
}

bool fAsyncThreadRunning(std::uint32_t number)
{
    if (number >= cDecodeThreadCount)
    {
        return false;
    }
    tDecodeThread& thread = fGlobals().mThreads[number];
    std::lock_guard<std::mutex> lock(thread.mMutex);
    return thread.mThread != nullptr && !thread.mStop;
}

namespace Test
{
void fInjectOpenFailures(std::uint32_t count) noexcept
{
    // Replaces the count left from an earlier call, it does not add to it.
    fGlobals().mOpenFailures = count;
}

void fInjectDecodeFailures(std::uint32_t count) noexcept
{
    fGlobals().mDecodeFailures = count;
}

void fSetClock(std::function<double()> clock)
{
    fGlobals().mClock = std::move(clock);
}

std::vector<std::uint32_t> fThreadStarts()
{
    return fGlobals().mStarts;
}

void fReset()
{
    for (std::uint32_t i = 0; i < cDecodeThreadCount; ++i)
    {
        // Both calls just answer false for a thread that was not started. The clock is not reset
        // here, so whoever set one must clear it.
        fRequestStopAsyncThread(i);
        fWaitStopAsyncThread(i);
    }
    tGlobals& globals = fGlobals();
    globals.mOpenFailures = 0;
    globals.mDecodeFailures = 0;
    globals.mStarts.clear();
    globals.mSoundOutput = nullptr;
}
} // namespace Test
} // namespace Platform::Video
