#pragma once

// The base of a game's application: the application object with the game-facing parts of the
// engine started, ticked and stopped in a fixed order. A game derives from it, fills in
// `fConfigureApp`, and calls the base `fStartup`, `fTickApp` and `fShutdownApp` from its own.
// Exactly one exists at a time.
//
// Each frame `fTickApp` clamps the frame time, scales it for debugging, ages the warning lines
// and, while the world is active, advances the scene graph and the game's world by it. Lines
// the log writes with "WARNING" in them are kept as warning entries for the on-screen overlay.

#include "engine/app/tApplication.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/threads/tCriticalSection.hpp"

#include <string>

namespace Ekr
{
struct tWarningEntry
{
    // How many times the same line arrived in a row.
    u32 mRepeat = 1;
    // Seconds left on screen.
    f32 mTimeLeft = 1.0f;
    std::string mText;
};

class tGameAppBase : public tApplication
{
public:
    // A frame never advances the game by more than this.
    static constexpr f32 cMaxTickTime = 1.0f / 12.0f;
    // The time of a single step and of a frame recorded while capturing.
    static constexpr f32 cFixedTickTime = 1.0f / 30.0f;
    // At most this many warning entries are kept; no more than this few are ever dropped.
    static constexpr u32 cMaxWarnings = 1024;
    static constexpr u32 cKeptWarnings = 5;

    tGameAppBase();
    ~tGameAppBase() override;

    // The one game application, null before the first is made.
    static tGameAppBase* fInstance() noexcept { return gInstance; }

    void fStartup() override;
    void fTickApp() override;
    void fShutdownApp() override;

    virtual void fPause(bool) {}
    virtual bool fIsPaused() const { return false; }
    virtual void fSetWorldActive(bool active) { mWorldActive = active ? 1 : 0; }
    virtual bool fWorldActive() const { return mWorldActive != 0; }
    virtual void fSetGameValue(s32 value) { mGameValue = value; }
    virtual s32 fGameValue() const { return mGameValue; }
    // Fixed-rate frames of `time` seconds.
    virtual void fSetFixedFrameTime(f32 time);
    // The time the scene graph advances by for a frame time.
    virtual f32 fSimulationTime(f32 frameTime) { return frameTime; }
    // The game's world for one frame, after the scene graph.
    virtual void fTickWorld(f32) {}
    // True for a frame that steps a paused game once; false until gamepads are read.
    virtual bool fSingleStep() { return false; }
    // Whether the screen records a frame capture; false until a screen exists.
    virtual bool fCapturing() const { return false; }

    // A copy of the warning entries, oldest first.
    tGrowableArray<tWarningEntry> fWarnings() const;

private:
    static void fOnLogLine(const char* line) noexcept;
    void fAddWarning(const char* line);
    void fAgeWarnings(f32 time);

    static tGameAppBase* gInstance;

    u32 mWorldActive = 1;
    s32 mGameValue = 0;
    mutable tCriticalSection mWarningsLock;
    tGrowableArray<tWarningEntry> mWarnings;
};
} // namespace Ekr
