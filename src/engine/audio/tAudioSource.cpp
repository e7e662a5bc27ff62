/*
 * Carries sound requests from game code and scripts to the sound engine. A posted event, switch or
 * parameter goes to the source's own target if the source is active, then down one of two child
 * lists, where each child repeats the same steps. The per-frame think resends the position once
 * the source has played something and has moved, then advances the parameter ramps. Sources made
 * with a name while audio is on also sit in one process-wide list under a mutex, through which a
 * new default listener mask reaches them.
 */
#include "engine/audio/tAudioSource.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;

constexpr u32 cThinkList = 6;

// Game-object ids: a 64-bit counter that never wraps in a process's life, so an id is never
// given twice.
u64 fNextGameObjectId() noexcept
{
    // Relaxed order is enough: the number only has to be unique, and no other data is published
    // through it.
    static std::atomic<u64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool fAudioOff() noexcept
{
    return tAudioSystem::fIsDisabled();
}

// The named sources that take the default listener mask when it changes.
struct tDefaultFollowers
{
    std::mutex mLock;
    // Plain pointers that hold no count, so being listed keeps no source alive; the destructor
    // takes the source out.
    std::vector<tAudioSource*> mSources;
};

tDefaultFollowers& fDefaultFollowers()
{
    static tDefaultFollowers followers;
    return followers;
}
} // namespace

const tLogicClassToken tAudioSource::cClassToken{"tAudioSource"};

tAudioSource::tAudioSource(const char* name) : mName(name != nullptr ? name : "")
{
    // Taken before the audio-off return, so a named source never falls back to the global object
    // in fTarget.
    mGameObjectId = fNextGameObjectId();
    if (fAudioOff())
    {
        return;
    }
    Sound::fRegisterGameObj(mGameObjectId, name, 1);
    tDefaultFollowers& followers = fDefaultFollowers();
    // Held from reading the default mask until the source is listed. A mask change on another
    // thread then either is already visible here or finds the source when it walks the list.
    const std::lock_guard<std::mutex> lock(followers.mLock);
    const tAudioSystemPtr& system = tAudioSystem::fInstance();
    Sound::fSetActiveListeners(mGameObjectId, system ? system->fDefaultListenerMask() : 1u);
    // The slot is the index the push below fills: with three sources listed, the new one gets 3.
    mDefaultSlot = static_cast<u32>(followers.mSources.size());
    followers.mSources.push_back(this);
}

tAudioSource::tAudioSource() = default;

tAudioSource::~tAudioSource()
{
    // Leaves the list before the game object goes, so a mask change cannot reach an unregistered
    // id.
    fStopFollowingDefault();
    if (!fAudioOff() && mGameObjectId != cNoGameObject)
    {
        Sound::fUnregisterGameObj(mGameObjectId);
    }
    mGameObjectId = cNoGameObject;
}

// Tokens are compared by address; their text plays no part.
tLogic* tAudioSource::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tAudioSource::fOnSpawn()
{
    tEntity::fOnSpawn();
    // Mask 0 joins the think list. The position sent next sets mPositionSent, which lets later
    // posts refresh it.
    fOnPause(0);
    fUpdatePosition();
}

void tAudioSource::fOnDelete()
{
    // Children are released here, not at destruction; events posted afterwards reach the source's
    // own object alone.
    mEventChildren.fSetCount(0);
    mParamChildren.fSetCount(0);
    tEntity::fOnDelete();
}

void tAudioSource::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cThinkList, pauseMask != 0);
}

void tAudioSource::fThinkST(f32 step)
{
    fFollowPosition();
    fUpdateRamps(step);
}

void tAudioSource::fFollowPosition()
{
    // Set by the first post that starts a sound and not cleared afterwards, so the source is
    // followed from then on.
    if (mPlayed != 0)
    {
        fSyncPosition();
    }
}

void tAudioSource::fSyncPosition()
{
    if (fAudioOff())
    {
        return;
    }
    const Math::tMat3f& matrix = mPositionProvider ? mPositionProvider->fAudioWorldMatrix() : fGetMatrix();
    // These two vectors are all that fUpdatePosition sends, so a turn about the z axis alone sends
    // nothing. The comparison is exact: the smallest drift counts as a move.
    if (mPositionSent == 0 || matrix.fTranslation() != mSentTranslation || matrix.fZAxis() != mSentZAxis)
    {
        fUpdatePosition();
    }
}

u64 tAudioSource::fTarget() const noexcept
{
    return mGameObjectId == cNoGameObject ? Sound::cGlobalGameObject : mGameObjectId;
}

s32 tAudioSource::fPostEvent(u32 eventId)
{
    return fPost(eventId, nullptr);
}

s32 tAudioSource::fPost(u32 eventId, const char* eventName)
{
    if (fAudioOff())
    {
        return 1;
    }
    // An inactive source without children posts nothing and still answers cSuccess. Later answers
    // replace earlier ones: if the own post fails and the last child's succeeds, the caller sees
    // success.
    s32 result = Sound::cSuccess;
    if (mActive != 0)
    {
        // The sound starts where the source stands now, once it has a position at all.
        if (mPositionSent != 0)
        {
            fSyncPosition();
        }
        const bool playing = Sound::fPostEvent(eventId, fTarget()) != Sound::cInvalidPlayingId;
        mPlayed |= playing ? 1 : 0;
        result = playing ? Sound::cSuccess : Sound::cFail;
        if (tAudioSystem::fTellsEvents())
        {
            fLogRaw(LOG_GROUP_NONE, "Sound event 0x%08X%s%s%s on '%s': %s\n", eventId,
                    eventName != nullptr ? " (" : "", eventName != nullptr ? eventName : "",
                    eventName != nullptr ? ")" : "", mName.fEmpty() ? "" : mName.fCStr(),
                    playing ? "started" : "not started");
        }
    }
    // Children are reached even when this source is inactive. The recursion needs child lists
    // without loops, and a child listed twice gets the event twice.
    for (const tAudioSourcePtr& child : mEventChildren)
    {
        result = child->fPost(eventId, eventName);
    }
    return result;
}

s32 tAudioSource::fAudioEvent(const char* eventName)
{
    const char* name = eventName != nullptr ? eventName : "";
    return fPost(Sound::fIdFromString(name), name);
}

s32 tAudioSource::fPostEventByName(const tStringPtr& eventName)
{
    return fAudioEvent(eventName.fCStr());
}

// Takes out the first match only, so a child added twice needs two removals. Order is kept because
// the last child decides the answer of a call.
bool tAudioSource::fRemoveFrom(tGrowableArray<tAudioSourcePtr>& list, const tAudioSource* child)
{
    for (u32 i = 0; i < list.fCount(); ++i)
    {
        if (list[i].fGetRawPtr() == child)
        {
            list.fEraseOrdered(i);
            return true;
        }
    }
    return false;
}

bool tAudioSource::fFindIn(const tGrowableArray<tAudioSourcePtr>& list, const tAudioSource* child)
{
    for (const tAudioSourcePtr& listed : list)
    {
        if (listed.fGetRawPtr() == child)
        {
            return true;
        }
    }
    return false;
}

// Switches and parameters go down mParamChildren, events down mEventChildren, so a child can be
// given one kind without the other.
s32 tAudioSource::fSetSwitch(u32 groupId, u32 stateId)
{
    if (fAudioOff())
    {
        return 1;
    }
    s32 result = Sound::cSuccess;
    if (mActive != 0)
    {
        result = Sound::fSetSwitch(groupId, stateId, fTarget());
    }
    for (const tAudioSourcePtr& child : mParamChildren)
    {
        result = child->fSetSwitch(groupId, stateId);
    }
    return result;
}

s32 tAudioSource::fSetSwitchByName(const tStringPtr& group, const tStringPtr& state)
{
    return fSetSwitch(Sound::fIdFromString(group.fView()), Sound::fIdFromString(state.fView()));
}

s32 tAudioSource::fSetSwitchByName(const char* group, const char* state)
{
    if (state == nullptr)
    {
        return fResetSwitch(group);
    }
    return fSetSwitch(Sound::fIdFromString(group != nullptr ? group : ""), Sound::fIdFromString(state));
}

s32 tAudioSource::fResetSwitch(u32 groupId)
{
    // A reset is an ordinary set with state 0, so it follows the same active check and reaches the
    // same children.
    return fSetSwitch(groupId, 0);
}

s32 tAudioSource::fResetSwitch(const char* group)
{
    // Tested here as well as in fSetSwitch, so that fGetIdFromString is not called with audio off.
    if (fAudioOff())
    {
        return 1;
    }
    return fResetSwitch(Sound::fGetIdFromString(group != nullptr ? group : ""));
}

s32 tAudioSource::fSetAudioParam(u32 parameterId, f32 value)
{
    if (fAudioOff())
    {
        return 1;
    }
    s32 result = Sound::cSuccess;
    if (mActive != 0)
    {
        result = Sound::fSetRtpcValue(parameterId, value, fTarget());
    }
    for (const tAudioSourcePtr& child : mParamChildren)
    {
        result = child->fSetAudioParam(parameterId, value);
    }
    return result;
}

s32 tAudioSource::fSetAudioParamByName(const char* name, f32 value)
{
    return fSetAudioParam(Sound::fIdFromString(name != nullptr ? name : ""), value);
}

s32 tAudioSource::fSetAudioParamByName(const tStringPtr& name, f32 value)
{
    return fSetAudioParamByName(name.fCStr(), value);
}

// Unlike events, triggers are not passed to children, and an inactive source answers 1 instead of
// cSuccess.
s32 tAudioSource::fPostTrigger(u32 triggerId)
{
    if (fAudioOff() || mActive == 0)
    {
        return 1;
    }
    return Sound::fPostTrigger(triggerId, fTarget());
}

s32 tAudioSource::fPostTrigger(const char* trigger)
{
    return fPostTrigger(Sound::fIdFromString(trigger != nullptr ? trigger : ""));
}

s32 tAudioSource::fSetActiveListeners(u32 mask)
{
    // Comes first, even with audio off: once out of the list, the source's own mask cannot be
    // overwritten by a default one.
    fStopFollowingDefault();
    if (fAudioOff())
    {
        return 1;
    }
    return Sound::fSetActiveListeners(fTarget(), mask);
}

void tAudioSource::fStopFollowingDefault()
{
    if (mDefaultSlot == ~0u)
    {
        return;
    }
    tDefaultFollowers& followers = fDefaultFollowers();
    const std::lock_guard<std::mutex> lock(followers.mLock);
    // Fills the gap with the last entry, so removal needs no search. With slots 0 to 3 and slot 1
    // leaving, the source from slot 3 moves to 1 and is told so. If this source is the last, both
    // writes change nothing, and its slot is cleared only after they have used it.
    tAudioSource* const last = followers.mSources.back();
    followers.mSources[mDefaultSlot] = last;
    last->mDefaultSlot = mDefaultSlot;
    followers.mSources.pop_back();
    mDefaultSlot = ~0u;
}

void tAudioSource::fSetDefaultListeners(u32 mask)
{
    if (fAudioOff())
    {
        return;
    }
    tDefaultFollowers& followers = fDefaultFollowers();
    // A source being destroyed waits for this lock before it leaves the list, so the pointers stay
    // valid during the walk.
    const std::lock_guard<std::mutex> lock(followers.mLock);
    for (tAudioSource* source : followers.mSources)
    {
        Sound::fSetActiveListeners(source->mGameObjectId, mask);
    }
}

// A null provider returns the source to its own matrix. The position is sent at once, even if
// nothing has played yet.
void tAudioSource::fSetPositionProvider(const tAudioPositionProviderPtr& provider)
{
    mPositionProvider = provider;
    fUpdatePosition();
}

s32 tAudioSource::fUpdatePosition()
{
    if (fAudioOff())
    {
        return 1;
    }
    const Math::tMat3f& matrix = mPositionProvider ? mPositionProvider->fAudioWorldMatrix() : fGetMatrix();
    mSentTranslation = matrix.fTranslation();
    mSentZAxis = matrix.fZAxis();
    mPositionSent = 1;
    return Sound::fSetPosition(fTarget(), tAudioSystem::fSoundPosition(mSentTranslation, mSentZAxis));
}

void tAudioSource::fRampParam(const tStringPtr& name, f32 target, f32 rate)
{
    if (fAudioOff())
    {
        return;
    }
    tAudioParamRamp* ramp = nullptr;
    for (tAudioParamRamp& existing : mRamps)
    {
        if (existing.mName == name)
        {
            ramp = &existing;
            break;
        }
    }
    if (ramp == nullptr)
    {
        // The id ~0u makes fUpdateRamps send by name. Current starts equal to target, so the next
        // update sends the target itself.
        ramp = mRamps.fPushBack(tAudioParamRamp{name, ~0u, target, target, rate});
    }
    ramp->mTarget = target;
    ramp->mRate = rate;
}

void tAudioSource::fUpdateRamps(f32 step)
{
    for (u32 i = 0; i < mRamps.fCount(); ++i)
    {
        tAudioParamRamp& ramp = mRamps[i];
        const f32 most = ramp.mRate * step;
        // Moves by at most rate times step and lands exactly on the target. With current 0, target
        // 100, rate 70 and step 0.5 the limit is 35, giving 35, 70, then 100. The product must not
        // be negative, or the clamp bounds would cross. Finished ramps stay listed and are sent
        // again each update.
        ramp.mCurrent += std::clamp(ramp.mTarget - ramp.mCurrent, -most, most);
        if (ramp.mId == ~0u)
        {
            fSetAudioParamByName(ramp.mName, ramp.mCurrent);
        }
        else
        {
            fSetAudioParam(ramp.mId, ramp.mCurrent);
        }
    }
}

// Scripts pass signed integers; the cast keeps the bits, so an id above 0x7FFFFFFF arrives
// negative and comes out whole: -1 becomes 0xFFFFFFFF.
s32 tAudioSource::fScriptSetSwitch(s32 groupId, s32 stateId)
{
    return fSetSwitch(static_cast<u32>(groupId), static_cast<u32>(stateId));
}

s32 tAudioSource::fScriptSetAudioParam(const char* name, f32 value)
{
    return fSetAudioParamByName(name, value);
}

void tAudioSource::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tAudioSource, tScriptNoConstructor<tAudioSource>> source(vm.fVm());
    source.fFunc("AudioEvent", &tAudioSource::fAudioEvent)
        .fFunc("SetSwitch", &tAudioSource::fScriptSetSwitch)
        .fFunc("SetAudioParam", &tAudioSource::fScriptSetAudioParam);
    vm.fRootTable().fBind("AudioSource", source);
}
} // namespace Ekr
