/*
 * Builds a replay frame by frame and plays it back. States go into one flat list with a fixed
 * number per frame, so both sides find a frame by arithmetic alone. The recorder's destructor
 * closes the open frame and moves the recording into the shared sink, which has to be set by then.
 */
#include "game/app/session/tReplay.hpp"

namespace Gav
{
namespace
{
tReplayRecorder::tSink& fSink()
{
    static tReplayRecorder::tSink sSink;
    return sSink;
}
} // namespace

void tReplayRecorder::fSetSink(tSink sink)
{
    fSink() = std::move(sink);
}

tReplayRecorder::tReplayRecorder(Ekr::u32 version, Ekr::u32 playerCount, Ekr::u32 build, Ekr::u32 mode,
                                 std::string text, std::string userHex, bool sync)
{
    mRecording.mVersion = version;
    mRecording.mPlayerCount = playerCount;
    mRecording.mBuild = build;
    mRecording.mMode = mode;
    mRecording.mText = std::move(text);
    mRecording.mUserHex = std::move(userHex);
    mRecording.mSync = sync;
}

tReplayRecorder::~tReplayRecorder()
{
    // Without this, a last frame short of states would not count, since fFrameCount divides and
    // rounds down.
    fCompleteFrame();
    if (fSink())
    {
        fSink()(std::move(mRecording));
    }
}

void tReplayRecorder::fSetHeader(Ekr::u32 seed, Ekr::s32 localPlayer)
{
    mRecording.mSeed = seed;
    mRecording.mLocalPlayer = localPlayer;
}

void tReplayRecorder::fCompleteFrame()
{
    if (mInFrame == 0)
    {
        return;
    }
    // With three players and one state added, two rest states follow.
    for (; mFrameStates < mRecording.mPlayerCount; ++mFrameStates)
    {
        mRecording.mStates.push_back(Ekr::tGamepadState());
    }
    mInFrame = 0;
}

void tReplayRecorder::fBeginFrame()
{
    fCompleteFrame();
    mInFrame = 1;
    mFrameStates = 0;
}

void tReplayRecorder::fAddState(const Ekr::tGamepadState& state)
{
    if (mInFrame == 0 || mFrameStates >= mRecording.mPlayerCount)
    {
        return;
    }
    mRecording.mStates.push_back(state);
    ++mFrameStates;
}

bool tReplayPlayer::fAdvance() noexcept
{
    // The frame number stops one past the last frame, so further calls keep returning false.
    if (mFrame <= mRecording.fFrameCount())
    {
        ++mFrame;
    }
    return fHasFrame();
}

const Ekr::tGamepadState& tReplayPlayer::fState(Ekr::u32 player) const noexcept
{
    static const Ekr::tGamepadState sRest;
    if (!fHasFrame() || player >= mRecording.mPlayerCount)
    {
        return sRest;
    }
    // With two players, player 1 in frame 3 is at index 2 * 2 + 1 = 5.
    return mRecording.mStates[static_cast<std::size_t>(mFrame - 1) * mRecording.mPlayerCount + player];
}
} // namespace Gav
