#include "engine/fx/tAudioLogic.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
// Events -------------------------------------------------------------------------------------

void tAudioLogicEvent::fSetRtpc(const tStringPtr& name, f32 value, f32 time)
{
    mParameter = name;
    mParameterValue = value;
    mChangeTime = time;
    if (time <= 0.0f)
    {
        mSnapValues = true;
    }
}

void tAudioLogicEvent::fSetMasterRtpc(const tStringPtr& name, f32 value, f32 time)
{
    fSetRtpc(name, value, time);
    mSource = AUDIO_SOURCE_MASTER;
}

void tAudioLogicEvent::fSetGlobalRtpc(const tStringPtr& name, f32 value, f32 time)
{
    fSetRtpc(name, value, time);
    mSource = AUDIO_SOURCE_GLOBAL;
}

void tAudioLogicEvent::fSetStateValue(const tStringPtr& group, const tStringPtr& value)
{
    mStateGroup = group;
    mStateValue = value;
}

tAudioLogicEvent* tAudioLogicEvent::fAddEvent()
{
    mChildren.fPushBack(tAudioLogicEventPtr(new tAudioLogicEvent()));
    return mChildren.fBack().fGetRawPtr();
}

void tAudioLogicEvent::fFire(tAudioSource* own) const
{
    const tAudioSystemPtr& system = tAudioSystem::fInstance();
    tAudioSource* target = own;
    if (mSource == AUDIO_SOURCE_MASTER)
    {
        target = system ? system->fMasterSource().fGetRawPtr() : nullptr;
    }
    else if (mSource != AUDIO_SOURCE_LOCAL)
    {
        target = system ? system->fGlobalSource().fGetRawPtr() : nullptr;
    }
    if (!mParameter.fEmpty() && target != nullptr)
    {
        target->fSetAudioParamByName(mParameter, mParameterValue);
    }
    if (!mStateGroup.fEmpty() && system)
    {
        system->fSetState(mStateGroup, mStateValue);
    }
    if (!mSwitchGroup.fEmpty() && target != nullptr)
    {
        target->fSetSwitchByName(mSwitchGroup, mSwitchValue);
    }
    if (!mEvent.fEmpty() && target != nullptr)
    {
        target->fPostEventByName(mEvent);
    }
    for (const tAudioLogicEventPtr& child : mChildren)
    {
        child->fFire(own);
    }
}

tAudioLogicEvent* tAudioLogicEvent::fEnsure(tAudioLogicEventPtr& event)
{
    if (!event)
    {
        event = tAudioLogicEventPtr(new tAudioLogicEvent());
    }
    return event.fGetRawPtr();
}

tAudioLogicEvent* tStateEvents::fOnEnter()
{
    return tAudioLogicEvent::fEnsure(mEnter);
}

tAudioLogicEvent* tStateEvents::fOnExit()
{
    return tAudioLogicEvent::fEnsure(mExit);
}

// The logic ----------------------------------------------------------------------------------

const tLogicClassToken tAudioLogic::cClassToken{"tAudioLogic"};

// The logic's volume as the listeners' stacks hold it. A stack may outlive the logic (it is let
// go of when its player resets for a level): a zone whose logic is gone applies nothing.
class tAudioLogic::tZone : public tAudioZone
{
public:
    explicit tZone(tAudioLogic* logic) noexcept : mLogic(logic) {}
    void fReenter(tAudioListener&) override
    {
        if (mLogic != nullptr)
        {
            mLogic->fReenterVolume();
        }
    }
    void fDetach() noexcept { mLogic = nullptr; }

private:
    tAudioLogic* mLogic;
};

tAudioLogic::~tAudioLogic()
{
    if (mZone)
    {
        static_cast<tZone*>(mZone.fGetRawPtr())->fDetach();
    }
}

tLogic* tAudioLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

tStateEvents* tAudioLogic::fStateEvents(u32 index)
{
    if (index >= mStateEvents.fCount())
    {
        mStateEvents.fSetCount(index + 1);
    }
    tStateEventsPtr& events = mStateEvents[index];
    if (!events)
    {
        events = tStateEventsPtr(new tStateEvents());
    }
    return events.fGetRawPtr();
}

void tAudioLogic::fFire(const tAudioLogicEventPtr& event) const
{
    if (event)
    {
        event->fFire(mSource.fGetRawPtr());
    }
}

void tAudioLogic::fOnSpawn()
{
    tEntity* owner = fOwnerEntity();
    if (owner != nullptr)
    {
        mSource = tAudioSourcePtr(new tAudioSource("AudioLogic"));
        mSource->fReparentDeferred(owner);
        mVolume = fLogicCast<tShapeEntity>(owner);
        if (mVolume != nullptr && !mZone)
        {
            mZone = tAudioZonePtr(new tZone(this));
        }
    }
    fFire(mSpawnEvent);
    fOnPause(0);
    fSetState(0, 0xFFFF);
}

void tAudioLogic::fOnPause(u32 pauseMask)
{
    // Without a volume there is nothing to watch each frame.
    if (mVolume != nullptr)
    {
        fRunListInsertOrRemove(cRunListActST, pauseMask != 0);
    }
}

void tAudioLogic::fSetState(s32 state, s32)
{
    if (mCurrentState != cNoState && mCurrentState < mStateEvents.fCount() && mStateEvents[mCurrentState])
    {
        fFire(mStateEvents[mCurrentState]->fExitEvent());
    }
    mCurrentState = static_cast<u16>(state);
    if (mCurrentState < mStateEvents.fCount() && mStateEvents[mCurrentState])
    {
        fFire(mStateEvents[mCurrentState]->fEnterEvent());
    }
}

void tAudioLogic::fActST(f32)
{
    mInVolumeNow = mAlwaysInVolume != 0 ? 1 : 0;
    const tAudioSystemPtr& system = tAudioSystem::fInstance();
    if (mInVolumeNow == 0 && system && mVolume != nullptr)
    {
        for (const tAudioListenerPtr& listener : system->fListeners())
        {
            if (mVolume->fShapeContainsPoint(listener->fTransform().fTranslation()))
            {
                mInVolumeNow = 1;
                break;
            }
        }
    }
    if (mInVolumeNow != 0 && mInVolumeBefore == 0)
    {
        fFire(mEnteredEvent);
        if (mZone)
        {
            mZone->fEnter();
        }
    }
    else if (mInVolumeNow == 0 && mInVolumeBefore != 0)
    {
        fLeaveVolume();
    }
    mInVolumeBefore = mInVolumeNow;
}

void tAudioLogic::fLeaveVolume()
{
    fFire(mExitedEvent);
    if (mZone)
    {
        mZone->fLeave();
    }
}

void tAudioLogic::fReenterVolume()
{
    fFire(mEnteredEvent);
    mInVolumeNow = 1;
    mInVolumeBefore = 1;
}

void tAudioLogic::fOnDelete()
{
    if (mInVolumeNow != 0)
    {
        fLeaveVolume();
        mInVolumeNow = 0;
        mInVolumeBefore = 0;
    }
    if (mZone)
    {
        static_cast<tZone*>(mZone.fGetRawPtr())->fDetach();
        mZone.fRelease();
    }
    fFire(mDeleteEvent);
    mSource.fRelease();
    mSpawnEvent.fRelease();
    mDeleteEvent.fRelease();
    mEnteredEvent.fRelease();
    mExitedEvent.fRelease();
    mStateEvents.fSetCount(0);
    mVolume = nullptr;
    tLogic::fOnDelete();
}

// Script -------------------------------------------------------------------------------------

namespace
{
tScriptObject fScriptEvent(tAudioLogicEvent* event)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    return event != nullptr && vm != nullptr ? fMakeCountedScriptInstance(vm, event) : tScriptObject();
}

tScriptObject fScriptAddEvent(tAudioLogicEvent& event)
{
    return fScriptEvent(event.fAddEvent());
}
tScriptObject fScriptOnEnter(tStateEvents& events)
{
    return fScriptEvent(events.fOnEnter());
}
tScriptObject fScriptOnExit(tStateEvents& events)
{
    return fScriptEvent(events.fOnExit());
}
tScriptObject fScriptOnSpawnEvent(tAudioLogic& logic)
{
    return fScriptEvent(logic.fOnSpawnEvent());
}
tScriptObject fScriptOnDeleteEvent(tAudioLogic& logic)
{
    return fScriptEvent(logic.fOnDeleteEvent());
}
tScriptObject fScriptOnVolumeEnteredEvent(tAudioLogic& logic)
{
    return fScriptEvent(logic.fOnVolumeEnteredEvent());
}
tScriptObject fScriptOnVolumeExitedEvent(tAudioLogic& logic)
{
    return fScriptEvent(logic.fOnVolumeExitedEvent());
}
tScriptObject fScriptStateEvents(tAudioLogic& logic, s32 index)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    if (index < 0 || index >= tAudioLogic::cNoState || vm == nullptr)
    {
        return tScriptObject();
    }
    return fMakeCountedScriptInstance(vm, logic.fStateEvents(static_cast<u32>(index)));
}
s32 fScriptAlwaysInVolume(tAudioLogic& logic)
{
    return logic.fAlwaysInVolume() ? 1 : 0;
}
void fScriptSetAlwaysInVolume(tAudioLogic& logic, s32 on)
{
    logic.fSetAlwaysInVolume(on != 0);
}
} // namespace

void tAudioLogic::fExportScriptInterface(tScriptVm& vm)
{
    tScriptConstTable& constants = vm.fConstTable();
    constants.fConst("AUDIO_SOURCE_LOCAL", AUDIO_SOURCE_LOCAL);
    constants.fConst("AUDIO_SOURCE_MASTER", AUDIO_SOURCE_MASTER);
    constants.fConst("AUDIO_SOURCE_GLOBAL", AUDIO_SOURCE_GLOBAL);

    using E = tAudioLogicEvent;
    tScriptClass<E, tScriptCountedAlloc<E>> event(vm.fVm());
    event.fVar("Event", &E::mEvent)
        .fVar("SwitchToSet", &E::mSwitchGroup)
        .fVar("SwitchValue", &E::mSwitchValue)
        .fVar("StateToSet", &E::mStateGroup)
        .fVar("StateValue", &E::mStateValue)
        .fVar("RTPCToSet", &E::mParameter)
        .fVar("RTPCValue", &E::mParameterValue)
        .fVar("RTPCChangeTotalTime", &E::mChangeTime)
        .fVar("Source", &E::mSource)
        .fVar("SnapValues", &E::mSnapValues)
        .fFunc("AddEvent", &fScriptAddEvent)
        .fFunc("SetRTPC", &E::fSetRtpc)
        .fFunc("SetMasterRTPC", &E::fSetMasterRtpc)
        .fFunc("SetGlobalRTPC", &E::fSetGlobalRtpc)
        .fFunc("SetState", &E::fSetStateValue);
    vm.fRootTable().fBind("AudioLogicEvent", event);

    tScriptClass<tStateEvents, tScriptCountedAlloc<tStateEvents>> states(vm.fVm());
    states.fProp("OnEnter", &fScriptOnEnter).fProp("OnExit", &fScriptOnExit);
    vm.fRootTable().fBind("StateEvents", states);

    tScriptDerivedClass<tAudioLogic, tLogic, tScriptCountedAlloc<tAudioLogic>> logic(vm.fVm());
    logic.fProp("AlwaysInVolume", &fScriptAlwaysInVolume, &fScriptSetAlwaysInVolume)
        .fProp("OnSpawnEvent", &fScriptOnSpawnEvent)
        .fProp("OnDeleteEvent", &fScriptOnDeleteEvent)
        .fProp("OnVolumeEnteredEvent", &fScriptOnVolumeEnteredEvent)
        .fProp("OnVolumeExitedEvent", &fScriptOnVolumeExitedEvent)
        .fFunc("StateEvents", &fScriptStateEvents);
    vm.fRootTable().fBind("AudioLogic", logic);
}

void tAudioLogic::fRegisterScriptExporter() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportAudioLogic, &fExportScriptInterface);
}
} // namespace Ekr
