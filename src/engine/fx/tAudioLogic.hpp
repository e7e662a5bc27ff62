#pragma once

// The audio logic: a logic that script attaches to an entity so that the entity's life drives
// the sound engine. It fires an audio-logic event when the entity spawns and when it is deleted,
// when a listener enters or leaves the entity's volume (the entity as a shape entity; an entity
// without a volume never ticks and never fires those two) and when the entity's logic state
// changes. The volume is an audio zone: a listener inside it has it on its zone stack, and
// leaving an inner volume applies the enclosing one again. An event posts a sound event, sets a switch, a
// global state and a game parameter on the logic's own source, the master source or the global source, then
// fires its child events.
//
// Script builds the records: "AudioLogic", "AudioLogicEvent" and "StateEvents". The events a
// logic holds are made empty when first read, and let go when the logic is deleted.

#include "engine/audio/tAudioSource.hpp"
#include "engine/audio/tAudioZone.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
class tScriptVm;
class tShapeEntity;

enum : s32
{
    AUDIO_SOURCE_LOCAL = 0,
    AUDIO_SOURCE_MASTER = 1,
    AUDIO_SOURCE_GLOBAL = 2,
};

class tAudioLogicEvent : public tRefCounter
{
public:
    // Parameter, value and change time; a time of 0 or less snaps the values, a later time
    // leaves the snap as it was.
    void fSetRtpc(const tStringPtr& name, f32 value, f32 time);
    void fSetMasterRtpc(const tStringPtr& name, f32 value, f32 time);
    void fSetGlobalRtpc(const tStringPtr& name, f32 value, f32 time);
    void fSetStateValue(const tStringPtr& group, const tStringPtr& value);
    // A new empty child event, fired after this one.
    tAudioLogicEvent* fAddEvent();
    // The event the pointer holds, made empty first when it holds none.
    static tAudioLogicEvent* fEnsure(tRefCounterPtr<tAudioLogicEvent>& event);

    // The parameter, the global state, the switch and the event, on the source that `mSource`
    // names (`own` for the local source); then every child with the same own source.
    void fFire(tAudioSource* own) const;

    const tGrowableArray<tRefCounterPtr<tAudioLogicEvent>>& fChildren() const noexcept { return mChildren; }

    tStringPtr mEvent;
    tStringPtr mSwitchGroup;
    tStringPtr mSwitchValue;
    tStringPtr mStateGroup;
    tStringPtr mStateValue;
    tStringPtr mParameter;
    f32 mParameterValue = 0.0f;
    // Kept for script; firing sets the value at once.
    f32 mChangeTime = 0.0f;
    s32 mSource = AUDIO_SOURCE_LOCAL;
    bool mSnapValues = false;

private:
    tGrowableArray<tRefCounterPtr<tAudioLogicEvent>> mChildren;
};
using tAudioLogicEventPtr = tRefCounterPtr<tAudioLogicEvent>;

// The events of one logic state: fired as the state is entered and as it is left.
class tStateEvents : public tRefCounter
{
public:
    // Made empty when first asked for.
    tAudioLogicEvent* fOnEnter();
    tAudioLogicEvent* fOnExit();
    const tAudioLogicEventPtr& fEnterEvent() const noexcept { return mEnter; }
    const tAudioLogicEventPtr& fExitEvent() const noexcept { return mExit; }

private:
    tAudioLogicEventPtr mEnter;
    tAudioLogicEventPtr mExit;
};
using tStateEventsPtr = tRefCounterPtr<tStateEvents>;

class tAudioLogic : public tLogic
{
public:
    static const tLogicClassToken cClassToken;
    static constexpr u16 cNoState = 0xFFFF;

    ~tAudioLogic() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // The "AudioLogic" source under the owner, the volume, the spawn event, the act list (with a
    // volume only), then state 0.
    void fOnSpawn() override;
    // Leaves the volume when inside it, fires the delete event, lets go of the source and the
    // events, then leaves the run lists.
    void fOnDelete() override;
    void fOnPause(u32 pauseMask) override;
    // The current state's exit event, then the new state's enter event.
    void fSetState(s32 state, s32 mask) override;
    // Whether a listener is inside the volume now (its shape, also while the volume is off: a
    // box of no damage state, which stops nothing, still holds its zone), and what changes.
    void fActST(f32 step) override;

    // Made empty when first asked for.
    tAudioLogicEvent* fOnSpawnEvent() { return tAudioLogicEvent::fEnsure(mSpawnEvent); }
    tAudioLogicEvent* fOnDeleteEvent() { return tAudioLogicEvent::fEnsure(mDeleteEvent); }
    tAudioLogicEvent* fOnVolumeEnteredEvent() { return tAudioLogicEvent::fEnsure(mEnteredEvent); }
    tAudioLogicEvent* fOnVolumeExitedEvent() { return tAudioLogicEvent::fEnsure(mExitedEvent); }
    // The record of that state: the array grows to index + 1 with empty slots, and the record
    // is made on first use.
    tStateEvents* fStateEvents(u32 index);

    void fSetAlwaysInVolume(bool on) noexcept { mAlwaysInVolume = on ? 1 : 0; }
    bool fAlwaysInVolume() const noexcept { return mAlwaysInVolume != 0; }
    bool fInVolume() const noexcept { return mInVolumeNow != 0; }
    u16 fCurrentState() const noexcept { return mCurrentState; }
    u32 fStateEventCount() const noexcept { return mStateEvents.fCount(); }
    const tStateEventsPtr& fStateEventsAt(u32 index) const noexcept { return mStateEvents[index]; }
    const tAudioSourcePtr& fSource() const noexcept { return mSource; }
    tShapeEntity* fVolume() const noexcept { return mVolume; }
    // The zone the listeners' stacks hold while they are inside the volume.
    const tAudioZonePtr& fZone() const noexcept { return mZone; }

    // "AudioLogic", "AudioLogicEvent", "StateEvents" and the AUDIO_SOURCE_ constants.
    static void fExportScriptInterface(tScriptVm& vm);
    static void fRegisterScriptExporter() noexcept;

private:
    void fFire(const tAudioLogicEventPtr& event) const;
    class tZone;
    // The volume-exited event, then off every listener's zone stack; a listener whose newest
    // zone this was applies the enclosing one again.
    void fLeaveVolume();
    // A listener came back into this logic's volume from an inner one.
    void fReenterVolume();

    tAudioSourcePtr mSource;
    tAudioLogicEventPtr mSpawnEvent;
    tAudioLogicEventPtr mDeleteEvent;
    tAudioLogicEventPtr mEnteredEvent;
    tAudioLogicEventPtr mExitedEvent;
    tGrowableArray<tStateEventsPtr> mStateEvents;
    tShapeEntity* mVolume = nullptr;
    tAudioZonePtr mZone;
    u8 mInVolumeNow = 0;
    u8 mInVolumeBefore = 0;
    u8 mAlwaysInVolume = 0;
    u16 mCurrentState = cNoState;
};
using tAudioLogicPtr = tRefCounterPtr<tAudioLogic>;
} // namespace Ekr
