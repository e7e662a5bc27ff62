#pragma once

// An audio source: the entity through which the game makes sound. A named source owns one game
// object of the sound engine, keeps its position in step with a world matrix (its own or its
// position provider's), and forwards events, switches, triggers and game parameters to it and
// to the sources it lists as children. A source made without a name has no game object: its
// game parameters are the global values.
//
// Game objects get ids from a counter, never reused while the process runs, so no two live
// sources share one. Every operation answers the sound engine's result of its last call (own
// object first, then children in order); with audio off no call is made and the answer is 1.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
class tScriptVm;

// An object whose world matrix a source follows in place of its own.
class tAudioPositionProvider : public tThreadSafeRefCounter
{
public:
    virtual const Math::tMat3f& fAudioWorldMatrix() const = 0;
};
using tAudioPositionProviderPtr = tRefCounterPtr<tAudioPositionProvider>;

struct tAudioParamRamp
{
    tStringPtr mName;
    // ~0u: set by name.
    u32 mId = ~0u;
    f32 mTarget = 0.0f;
    f32 mCurrent = 0.0f;
    f32 mRate = 0.0f;
};

class tAudioSource : public tEntity
{
public:
    static const tLogicClassToken cClassToken;
    static constexpr u64 cNoGameObject = ~u64(0);

    // Registered with the sound engine under the name, then given the audio system's default
    // listener mask, which it follows (`fSetDefaultListeners`) until given a mask of its own.
    explicit tAudioSource(const char* name);
    // No game object.
    tAudioSource();
    ~tAudioSource() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnDelete() override;
    // A pause leaves the think list, 0 rejoins it.
    void fOnPause(u32 pauseMask) override;
    void fThinkST(f32 step) override;

    s32 fPostEvent(u32 eventId);
    s32 fAudioEvent(const char* eventName);
    s32 fPostEventByName(const tStringPtr& eventName);
    s32 fSetSwitch(u32 groupId, u32 stateId);
    s32 fSetSwitchByName(const tStringPtr& group, const tStringPtr& state);
    // A null state resets the group.
    s32 fSetSwitchByName(const char* group, const char* state);
    s32 fResetSwitch(u32 groupId);
    s32 fResetSwitch(const char* group);
    s32 fSetAudioParam(u32 parameterId, f32 value);
    s32 fSetAudioParamByName(const char* name, f32 value);
    s32 fSetAudioParamByName(const tStringPtr& name, f32 value);
    s32 fPostTrigger(u32 triggerId);
    s32 fPostTrigger(const char* trigger);
    // A mask of the source's own: later default masks leave it alone.
    s32 fSetActiveListeners(u32 mask);
    // Gives the mask to every live named source that still follows the default (world sounds:
    // heard from the nearest of the viewports' listeners, so with two players from either).
    static void fSetDefaultListeners(u32 mask);
    void fSetPositionProvider(const tAudioPositionProviderPtr& provider);
    // Sends the followed matrix's position to the sound engine now.
    s32 fUpdatePosition();
    // A new name starts at its target; later calls glide from where the ramp is.
    void fRampParam(const tStringPtr& name, f32 target, f32 rate);
    void fUpdateRamps(f32 step);

    // The script class "AudioSource": "AudioEvent"(name), "SetSwitch"(group id, state id) and
    // "SetAudioParam"(name, value).
    static void fExportScriptInterface(tScriptVm& vm);

    void fAddEventChild(const tRefCounterPtr<tAudioSource>& child) { mEventChildren.fPushBack(child); }
    void fAddParamChild(const tRefCounterPtr<tAudioSource>& child) { mParamChildren.fPushBack(child); }
    // Whether the child was listed (and now is not).
    bool fRemoveEventChild(const tAudioSource* child) { return fRemoveFrom(mEventChildren, child); }
    bool fRemoveParamChild(const tAudioSource* child) { return fRemoveFrom(mParamChildren, child); }
    bool fHasEventChild(const tAudioSource* child) const { return fFindIn(mEventChildren, child); }
    bool fHasParamChild(const tAudioSource* child) const { return fFindIn(mParamChildren, child); }
    void fSetActive(bool active) noexcept { mActive = active ? 1 : 0; }
    bool fActive() const noexcept { return mActive != 0; }
    u64 fGameObjectId() const noexcept { return mGameObjectId; }
    // The name the source was made with (its game object's); empty without one.
    const tStringPtr& fSourceName() const noexcept { return mName; }
    const tGrowableArray<tAudioParamRamp>& fRamps() const noexcept { return mRamps; }

private:
    static bool fRemoveFrom(tGrowableArray<tRefCounterPtr<tAudioSource>>& list, const tAudioSource* child);
    static bool fFindIn(const tGrowableArray<tRefCounterPtr<tAudioSource>>& list, const tAudioSource* child);
    // Posts on the source and its event children; the name, when there is one, is only told.
    s32 fPost(u32 eventId, const char* eventName);
    s32 fScriptSetSwitch(s32 groupId, s32 stateId);
    s32 fScriptSetAudioParam(const char* name, f32 value);

    // The sound engine's object for this source: the global scope without a game object.
    u64 fTarget() const noexcept;
    // The per-frame update: a source none of whose posts started a sound plays nothing, so
    // where it stands matters to no one until one does; after that the position is sent when
    // the followed matrix moved since the last one sent. A post sends a moved position first.
    void fFollowPosition();
    void fSyncPosition();

    // What the last position sent was made of (the followed translation and z axis).
    Math::tVec3f mSentTranslation;
    Math::tVec3f mSentZAxis;
    u8 mPositionSent = 0;
    u8 mPlayed = 0;

    void fStopFollowingDefault();

    u64 mGameObjectId = cNoGameObject;
    // Where the source stands in the list of those following the default mask; ~0u when not.
    u32 mDefaultSlot = ~0u;
    tStringPtr mName;
    u8 mActive = 1;
    tAudioPositionProviderPtr mPositionProvider;
    tGrowableArray<tRefCounterPtr<tAudioSource>> mEventChildren;
    tGrowableArray<tRefCounterPtr<tAudioSource>> mParamChildren;
    tGrowableArray<tAudioParamRamp> mRamps;
};
using tAudioSourcePtr = tRefCounterPtr<tAudioSource>;
} // namespace Ekr
