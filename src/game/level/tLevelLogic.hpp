#pragma once

// The logic of the running level. Every level file carries one entity whose logic is a level
// logic: the level script is an instance of the script class "LevelLogic" (or a class derived
// from it), and constructing that instance makes the native object, which the instance owns.
// One level logic is current at a time.
//
// Spawned, it takes its start time, joins the run lists ActST, ThinkST and CoRenderMT, sets
// the default level bounds and calls the script's "SetAtmosphere". On ThinkST it runs the calls
// queued for it and advances the application's timed callbacks. The application calls the
// level phases' steps on it (prepare, bounds, begin play, end play) and hands it the level's
// logic events, which reach the script's "HandleLogicEventScript". A hook the script does not
// define is skipped.
//
// The level logic reaches the application only through the host functions the application
// installs.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "game/level/tGameMode.hpp"

#include <functional>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tLevelLogic : public Ekr::tLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The logic event that only carries a surface sound; it never reaches the script.
    static constexpr Ekr::u32 cSurfaceSoundEvent = 39;
    static constexpr Ekr::s32 cProgressionPlaying = 1;

    // What the level asks of the application.
    struct tHost
    {
        // The game mode and map type of the level being played.
        std::function<tGameMode()> mGameMode;
        std::function<Ekr::s32()> mMapType;
        // The level has spawned: the application keeps it as its current level.
        std::function<void(tLevelLogic&)> mLevelSpawned;
        // Advances the application's timed callbacks by the frame time.
        std::function<void(Ekr::f32)> mTickTimedCallbacks;
    };
    // Installed by the application; an empty host answers nothing.
    static void fSetHost(const tHost& host);

    tLevelLogic();
    ~tLevelLogic() override;

    // The current level logic, null while there is none.
    static tLevelLogic* fCurrent() noexcept { return gCurrent; }
    // The entity's logic when it is a level logic.
    static tLevelLogic* fFromEntity(Ekr::tEntity* entity) noexcept;

    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;
    // Paused, only ThinkST runs; resumed, ActST, ThinkST and CoRenderMT.
    void fOnPause(Ekr::u32 pauseMask) override;
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    void fThinkST(Ekr::f32 frameTime) override;

    // The steps of the level phases.
    // The level is about to be left for another one.
    void fOnLevelLeave() noexcept { ++mLeaveNotices; }
    // Lets go of what it holds for the players before they are set up for the next level.
    void fReleasePlayers() noexcept { ++mPlayerReleases; }
    // After loading, before play.
    void fPrepareLevel() noexcept { ++mPrepares; }
    // When the gameplay state begins: the bounds of the level's bounds object, when it has one.
    void fApplyLevelBounds() noexcept { ++mBoundsApplied; }
    // Play begins.
    void fBeginPlay() noexcept;
    // The level is unloaded.
    void fEndPlay() noexcept;

    bool fIsLevelWon() const noexcept { return mLevelWon != 0; }
    void fSetLevelWon(bool won) noexcept { mLevelWon = won ? 1 : 0; }

    // Runs the call at the next ThinkST, after the calls queued before it.
    void fDeferCall(std::function<void()> call) { mDeferredCalls.fPushBack(std::move(call)); }
    // Calls the level script's function of that name; false when the script has none or there
    // is no script.
    template <typename... tArgs>
    bool fCallScriptHook(const char* name, const tArgs&... args) const
    {
        const Ekr::tScriptFunction hook = fScriptHook(name);
        return !hook.fIsNull() && hook.fCall(args...);
    }

    const tGameMode& fGameMode() const noexcept { return mGameMode; }
    Ekr::s32 fMapType() const noexcept { return mMapType; }
    const Ekr::Math::tVec3f& fBoundsMin() const noexcept { return mBoundsMin; }
    const Ekr::Math::tVec3f& fBoundsMax() const noexcept { return mBoundsMax; }
    Ekr::f32 fBoundsDiagonal() const noexcept { return mBoundsDiagonal; }
    // Milliseconds since the spawn; 0 before it.
    Ekr::f32 fTimeSinceStart() const noexcept;
    bool fLevelStarted() const noexcept { return mLevelStarted != 0; }

    // The script class "LevelLogic", derived from "Logic".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // How often the phases' steps were called.
    Ekr::u32 mLeaveNotices = 0;
    Ekr::u32 mPlayerReleases = 0;
    Ekr::u32 mPrepares = 0;
    Ekr::u32 mBoundsApplied = 0;
    Ekr::u32 mPlayBegun = 0;
    Ekr::u32 mPlayEnded = 0;
    Ekr::u32 mLevelWon = 0;

    Ekr::s32 mDefeatedTeam = -1;
    Ekr::u32 mWavesEnabled = 0;
    Ekr::s32 mProgression = cProgressionPlaying;
    Ekr::u8 mMatchEnded = 0;
    Ekr::f32 mGroundHeight = 0.0f;
    Ekr::s32 mLevelRunning = 1;
    Ekr::f32 mNukeTimer = -1.0f;
    // Seconds until the wave lists are paused after the match end; below 0 while none runs.
    Ekr::f32 mEndGameStopTimer = -1.0f;

private:
    // The script instance's function of that name: the owner entity's script instance, null
    // when the entity has none.
    Ekr::tScriptFunction fScriptHook(const char* name) const;

    static tLevelLogic* gCurrent;

    Ekr::Math::tVec3f mBoundsMin{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mBoundsMax{0.0f, 0.0f, 0.0f};
    Ekr::f32 mBoundsDiagonal = 1.0f;
    Ekr::u8 mLevelStarted = 0;
    tGameMode mGameMode;
    Ekr::s32 mMapType = -1;
    Ekr::Time::tStamp mStartStamp = 0;
    Ekr::tGrowableArray<std::function<void()>> mDeferredCalls;
};
using tLevelLogicPtr = Ekr::tRefCounterPtr<tLevelLogic>;
} // namespace Gav
