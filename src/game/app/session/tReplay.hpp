#pragma once

// Replays of a level: the recorder keeps, frame by frame, every player's newest gamepad state
// after a header that holds the synchronised generator's seed; the player gives the frames back
// in order. A recording is finished when its recorder is released and handed to whoever asked
// for it. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/input/tGamepad.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Gav
{
struct tReplayRecording
{
    Ekr::u32 mVersion = 1;
    Ekr::u32 mPlayerCount = 0;
    Ekr::u32 mBuild = 0;
    // 1 a local game, 2 an online one.
    Ekr::u32 mMode = 1;
    std::string mText;
    // The primary player's user id in upper-case hexadecimal.
    std::string mUserHex;
    bool mSync = false;
    // The header: the seed of the synchronised generator and the local peer's player index.
    Ekr::u32 mSeed = 0;
    Ekr::s32 mLocalPlayer = -1;
    // mPlayerCount states per frame, frame after frame.
    std::vector<Ekr::tGamepadState> mStates;

    Ekr::u32 fFrameCount() const noexcept
    {
        return mPlayerCount == 0 ? 0u : static_cast<Ekr::u32>(mStates.size() / mPlayerCount);
    }
};

class tReplayRecorder : public Ekr::tRefCounter
{
public:
    // Where a finished recording goes; none drops it.
    using tSink = std::function<void(tReplayRecording&&)>;
    static void fSetSink(tSink sink);

    tReplayRecorder(Ekr::u32 version, Ekr::u32 playerCount, Ekr::u32 build, Ekr::u32 mode, std::string text,
                    std::string userHex, bool sync);
    // Finishes the recording: the sink takes it.
    ~tReplayRecorder() override;

    void fSetHeader(Ekr::u32 seed, Ekr::s32 localPlayer);
    void fBeginFrame();
    // The next player's state of the frame begun last; states beyond the player count are
    // dropped, and a frame short of states is filled with rest states when the next begins.
    void fAddState(const Ekr::tGamepadState& state);

    const tReplayRecording& fRecording() const noexcept { return mRecording; }

private:
    void fCompleteFrame();

    tReplayRecording mRecording;
    Ekr::u32 mInFrame = 0;
    Ekr::u32 mFrameStates = 0;
};
using tReplayRecorderPtr = Ekr::tRefCounterPtr<tReplayRecorder>;

class tReplayPlayer : public Ekr::tRefCounter
{
public:
    explicit tReplayPlayer(tReplayRecording recording) : mRecording(std::move(recording)) {}

    Ekr::u32 fSeed() const noexcept { return mRecording.mSeed; }
    Ekr::u32 fPlayerCount() const noexcept { return mRecording.mPlayerCount; }
    // Moves to the next frame; false once the frames have run out.
    bool fAdvance() noexcept;
    bool fHasFrame() const noexcept { return mFrame > 0 && mFrame <= mRecording.fFrameCount(); }
    // Player i's state of the current frame; the rest state beyond the players or frames.
    const Ekr::tGamepadState& fState(Ekr::u32 player) const noexcept;

private:
    tReplayRecording mRecording;
    // 1-based; 0 before the first advance.
    Ekr::u32 mFrame = 0;
};
using tReplayPlayerPtr = Ekr::tRefCounterPtr<tReplayPlayer>;
} // namespace Gav
