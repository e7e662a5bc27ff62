#include "game/level/tLevelLogic.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <utility>

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tLevelLogic::cClassToken{"tLevelLogic"};
tLevelLogic* tLevelLogic::gCurrent = nullptr;

namespace
{
tLevelLogic::tHost& fHost()
{
    static tNeverDestroyed<tLevelLogic::tHost> host;
    return host.fGet();
}

constexpr u32 cActiveRunLists[] = {cRunListActST, cRunListThinkST, cRunListCoRenderMT};
constexpr u32 cPausedRunLists[] = {cRunListActST, cRunListCoRenderMT};
} // namespace

void tLevelLogic::fSetHost(const tHost& host)
{
    fHost() = host;
}

tLevelLogic::tLevelLogic()
{
    gCurrent = this;
    const tHost& host = fHost();
    if (host.mGameMode)
    {
        mGameMode = host.mGameMode();
    }
    if (host.mMapType)
    {
        mMapType = host.mMapType();
    }
}

tLevelLogic::~tLevelLogic()
{
    if (gCurrent == this)
    {
        gCurrent = nullptr;
    }
}

tLevelLogic* tLevelLogic::fFromEntity(tEntity* entity) noexcept
{
    return entity != nullptr ? fLogicCast<tLevelLogic>(entity->fLogic()) : nullptr;
}

tLogic* tLevelLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tLevelLogic::fOnSpawn()
{
    mStartStamp = Time::fGetStamp();
    fOnPause(0);
    mBoundsMin = Math::tVec3f(-500.0f, -100.0f, -500.0f);
    mBoundsMax = Math::tVec3f(500.0f, 100.0f, 500.0f);
    mBoundsDiagonal = (mBoundsMax - mBoundsMin).fLength();
    fCallScriptHook("SetAtmosphere");
    if (fHost().mLevelSpawned)
    {
        fHost().mLevelSpawned(*this);
    }
}

void tLevelLogic::fOnDelete()
{
    mDeferredCalls.fSetCount(0);
    tLogic::fOnDelete();
}

void tLevelLogic::fOnPause(u32 pauseMask)
{
    if (pauseMask != 0)
    {
        fRunListsRemove(cPausedRunLists, static_cast<u32>(std::size(cPausedRunLists)));
    }
    else
    {
        fRunListsInsert(cActiveRunLists, static_cast<u32>(std::size(cActiveRunLists)));
    }
}

bool tLevelLogic::fHandleLogicEvent(const tLogicEvent& event)
{
    if (event.mId == cSurfaceSoundEvent)
    {
        return true;
    }
    fCallScriptHook("HandleLogicEventScript", event.mId, event.mContext.fScriptObject());
    return false;
}

void tLevelLogic::fThinkST(f32 frameTime)
{
    // Taken first: a call may queue another, which waits for the next frame.
    tGrowableArray<std::function<void()>> calls;
    std::swap(calls, mDeferredCalls);
    for (const std::function<void()>& call : calls)
    {
        call();
    }
    if (mEndGameStopTimer >= 0.0f)
    {
        mEndGameStopTimer -= frameTime;
    }
    if (fHost().mTickTimedCallbacks)
    {
        fHost().mTickTimedCallbacks(frameTime);
    }
}

void tLevelLogic::fBeginPlay() noexcept
{
    ++mPlayBegun;
    mNukeTimer = -1.0f;
    mLevelStarted = 1;
}

void tLevelLogic::fEndPlay() noexcept
{
    ++mPlayEnded;
}

f32 tLevelLogic::fTimeSinceStart() const noexcept
{
    return mStartStamp == 0 ? 0.0f : Time::fStampDeltaMs(mStartStamp, Time::fGetStamp());
}

tScriptFunction tLevelLogic::fScriptHook(const char* name) const
{
    const tEntity* owner = fOwnerEntity();
    if (owner == nullptr || !owner->fLogicHolder().fHasScriptObject())
    {
        return tScriptFunction();
    }
    return tScriptFunction(owner->fLogicHolder().fScriptObject(), name);
}

void tLevelLogic::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind("LevelLogic",
                          tScriptDerivedClass<tLevelLogic, tLogic, tScriptCountedAlloc<tLevelLogic>>(vm.fVm())
                              .fVar("DefeatedTeam", &tLevelLogic::mDefeatedTeam)
                              .fVar("WavesEnabled", &tLevelLogic::mWavesEnabled)
                              .fVar("GroundHeight", &tLevelLogic::mGroundHeight));
}
} // namespace Gav
