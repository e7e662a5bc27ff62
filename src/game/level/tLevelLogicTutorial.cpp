// The tutorial side of the level: the events tutorial scripts listen to and the switches they
// set (the switches themselves are members of the level).

#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gTutorialAllowSkip("AAACheats_Tutorial_AllowSkip", false);
} // namespace

bool tLevelLogic::fAllowDebugSkip() noexcept
{
    return gTutorialAllowSkip;
}

void tLevelLogic::fReceiveTutorialEvent(const tTutorialEvent& event)
{
    tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // The copy travels natively; the level hands its script an instance of its own.
    tLogicEvent logicEvent(tTutorialEvent::cLogicEventId, new tTutorialEvent(event));
    owner->fHandleLogicEvent(logicEvent);
}

void tLevelLogic::fHandleTutorialEvent(s32 kind)
{
    tTutorialEvent::fFire(tTutorialEvent::fConstruct(kind, -1));
}

void tLevelLogic::fSetTutorialSuspended(bool suspended)
{
    if (mTutorialSuspended != suspended)
    {
        mTutorialSuspended = suspended;
        fHandleTutorialEvent(TUTORIAL_EVENT_SUSPEND);
    }
}

void tLevelLogic::fHandleTutorialEventObj(tTutorialEvent* event)
{
    if (event != nullptr)
    {
        tTutorialEvent::fFire(*event);
    }
}

void tLevelLogic::fSetTutorialPause(s32 paused)
{
    if (paused == mTutorialPause)
    {
        return;
    }
    mTutorialPause = paused;
    tTutorialEvent::fFire(tTutorialEvent::fConstruct(TUTORIAL_EVENT_SUSPEND, paused != 0 ? 1 : 0));
}

void tLevelLogic::fSetBarrageMode(bool on)
{
    if ((mBarrageMode != 0) == on)
    {
        return;
    }
    mBarrageMode = on ? 1u : 0u;
    tTutorialEvent::fFire(tTutorialEvent::fConstruct(TUTORIAL_EVENT_SUSPEND, on ? 1 : 0));
}

void tLevelLogic::fFireBarrageActivated()
{
    tTutorialEvent::fFire(tTutorialEvent::fConstruct(TUTORIAL_EVENT_BARRAGE_ACTIVATED, -1));
}

void tLevelLogic::fFireBarrageEnded()
{
    tTutorialEvent::fFire(tTutorialEvent::fConstruct(TUTORIAL_EVENT_BARRAGE_ENDED, -1));
}
} // namespace Gav
