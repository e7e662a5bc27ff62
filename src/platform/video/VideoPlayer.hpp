#pragma once

// The video player stand-in: plays our own movie files (VideoFile.hpp) in the shape of the
// calls the engine's movie player makes. A movie is opened whole, described (summary and frame
// buffers), decoded frame by frame into its frame buffer by the decode threads, and advanced
// by the caller when the frame clock says the next frame is due. Audio tracks have a volume
// each; their sound goes to the sound output the engine names (`fSetSoundOutput`), which mixes
// nothing yet.
//
// Decode threads are numbered 0 to 7 and pinned to the processor of their number (intersected
// with the processors the process may use). `fDoFrameAsync` splits a frame between two of them
// (luma on the first, the rest on the second); a part whose thread is not running is decoded
// on the caller. Opens and decodes can be made to fail (`Test::fInjectOpenFailures`,
// `Test::fInjectDecodeFailures`); a failed decode leaves the frame buffer as it was.
//
// Every call comes from one thread (the engine's main thread); the decode threads touch only
// the frame buffer of the frame they were given, which the caller reads only after
// `fDoFrameAsyncWait` reported the decode done.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Platform::Video
{
// Open flags.
constexpr std::uint32_t cOpenAlways = 0x00100000;
constexpr std::uint32_t cOpenFullRange = 0x10;
constexpr std::uint32_t cOpenLoop = 0x80;
constexpr std::uint32_t cOpenPreload = 0x2000;

constexpr std::uint32_t cDecodeThreadCount = 8;
// What `fWait` answers when the next frame is due.
constexpr std::int32_t cFrameDue = 0;

struct tPlane
{
    std::int32_t mAllocated = 0;
    std::uint8_t* mData = nullptr;
    std::uint32_t mPitch = 0;
};

struct tFramePlanes
{
    tPlane mY;
    tPlane mCr;
    tPlane mCb;
    tPlane mA;
};

// The frame buffers: luma (and alpha) buffers are the picture rounded up to 16, chroma buffers
// half of that.
struct tFrameBuffers
{
    std::uint32_t mBufferCount = 0;
    std::uint32_t mLumaWidth = 0;
    std::uint32_t mLumaHeight = 0;
    std::uint32_t mChromaWidth = 0;
    std::uint32_t mChromaHeight = 0;
    std::uint32_t mCurrent = 0;
    tFramePlanes mFrames[2];
};

struct tSummary
{
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mFrameCount = 0;
    std::uint32_t mFrameRate = 0;
    std::uint32_t mFrameRateDivisor = 1;
    std::uint32_t mTrackCount = 0;
};

struct tMovieState;

// An open movie. The fields are the caller's to read.
struct tMovie
{
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mFrames = 0;
    // The frame now in (or being decoded into) the frame buffer, from 1.
    std::uint32_t mFrameNum = 1;
    // The flags it was opened with, plus cOpenLoop when the file loops.
    std::uint32_t mOpenFlags = 0;
    std::uint32_t mTrackCount = 0;
    std::unique_ptr<tMovieState> mState;
    ~tMovie();
};

// Null when the file cannot be read or is not a movie.
tMovie* fOpen(const char* enginePath, std::uint32_t flags);
void fClose(tMovie* movie);
void fGetSummary(const tMovie* movie, tSummary& summary);
void fGetFrameBuffersInfo(const tMovie* movie, tFrameBuffers& buffers);

// Starts decoding the current frame; false when a decode is still running.
bool fDoFrameAsync(tMovie* movie, std::uint32_t firstThread, std::uint32_t lastThread);
// Whether the decode has ended: at once for 0, waiting up to that many microseconds, or for
// good with -1.
bool fDoFrameAsyncWait(tMovie* movie, std::int32_t microseconds);
// cFrameDue when the next frame should be shown; 1 while it is early or the movie is paused.
std::int32_t fWait(tMovie* movie);
// Whether the movie is more than a frame behind its clock.
bool fShouldSkip(tMovie* movie);
// The next frame; after the last, the first again when looping, else it stays.
void fNextFrame(tMovie* movie);
void fPause(tMovie* movie, std::int32_t pause);

// Track ids of track numbers 0 up to the count; 0 for others.
std::uint32_t fGetTrackId(const tMovie* movie, std::uint32_t track);
// Volume 32768 is unchanged, 65536 doubled.
void fSetVolume(tMovie* movie, std::uint32_t trackId, std::int32_t volume);
std::int32_t fTrackVolume(const tMovie* movie, std::uint32_t trackId);
void fSetSoundOutput(void* output);
void* fSoundOutput();

// Decode threads by number; false for a number past 7 or a thread that cannot start.
bool fStartAsyncThread(std::uint32_t thread, void* parameter);
// Asks the thread to stop after its work; `fWaitStopAsyncThread` waits for it.
bool fRequestStopAsyncThread(std::uint32_t thread);
bool fWaitStopAsyncThread(std::uint32_t thread);
bool fAsyncThreadRunning(std::uint32_t thread);

namespace Test
{
void fInjectOpenFailures(std::uint32_t count) noexcept;
void fInjectDecodeFailures(std::uint32_t count) noexcept;
// The frame clock in milliseconds (the steady clock when empty).
void fSetClock(std::function<double()> clock);
// Thread numbers started since the last reset, in order, and their processor masks.
std::vector<std::uint32_t> fThreadStarts();
// Stops every decode thread and forgets the injections, the starts and the sound output.
void fReset();
} // namespace Test
} // namespace Platform::Video
