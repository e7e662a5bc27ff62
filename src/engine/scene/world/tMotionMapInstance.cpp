/*
 * Passes what game code sets on a motion map's inputs and contexts on to the blend tree's slots,
 * and one-shot ends back to listeners. A tick of the instance ticks its inputs in order, and each
 * input pulls its sources before it ticks its slots. Slots and listeners are plain pointers that
 * are not owned here, so they must stay valid while registered.
 */
#include "engine/scene/world/tMotionMapInstance.hpp"

namespace Ekr::Anim
{
void tBlendInput::fAddListener(tMotionStateListener* listener)
{
    mListeners.push_back(listener);
    fUpdateReferenced();
}

void tBlendInput::fRemoveListener(tMotionStateListener* listener)
{
    for (std::size_t i = 0; i < mListeners.size(); ++i)
    {
        if (mListeners[i] == listener)
        {
            // Filling the hole with the last entry changes the order in which listeners are told:
            // removing A from [A, B, C] leaves [C, B].
            mListeners[i] = mListeners.back();
            mListeners.pop_back();
            break;
        }
    }
    fUpdateReferenced();
}

void tBlendInput::fUpdateReferenced()
{
    for (tBlendInputSlot* slot : mSlots)
    {
        // Sent only when the listeners change, so a slot added later first hears the count at the
        // next change.
        slot->fSetReferenced(fListenerCount());
    }
}

void tBlendInput::fRestart()
{
    ++mRestarts;
    for (tBlendInputSlot* slot : mSlots)
    {
        slot->fRestart();
    }
}

void tBlendInput::fNotifyListeners()
{
    // A listener removed during the round is still called from the copy and must stay valid until
    // the round ends; one added during it waits for the next.
    const std::vector<tMotionStateListener*> listeners = mListeners;
    for (tMotionStateListener* listener : listeners)
    {
        listener->fOnOneShotEnd();
    }
}

void tBlendInput::fSetValue(f32 value)
{
    mValue = value;
    for (tBlendInputSlot* slot : mSlots)
    {
        slot->fSetInput(value);
    }
}

void tBlendInput::fSetTimeScale(f32 scale)
{
    for (tBlendInputSlot* slot : mSlots)
    {
        slot->fSetChildTimeScale(scale);
    }
}

void tBlendInput::fTick(f32 dt)
{
    // Both sources are read before the slots tick, so this tick already plays with the current
    // floats. A source overwrites whatever fSetValue was given before.
    if (mValueSource != nullptr)
    {
        fSetValue(*mValueSource);
    }
    if (mTimeScaleSource != nullptr)
    {
        fSetTimeScale(*mTimeScaleSource);
    }
    for (tBlendInputSlot* slot : mSlots)
    {
        slot->fTick(dt);
    }
}

void tMotionContext::fSetValue(s32 value)
{
    if (value == mValue)
    {
        return;
    }
    // Stored before the slots re-select, so a slot that reads the context gets the new value.
    mValue = value;
    for (tContextSlot* slot : mSlots)
    {
        slot->fReselect();
    }
}

tBlendInput* tMotionMapInstance::fFindBlendInput(const tStringPtr& name) const noexcept
{
    for (const std::unique_ptr<tBlendInput>& input : mInputs)
    {
        if (input->fName() == name)
        {
            return input.get();
        }
    }
    return nullptr;
}

tMotionContext* tMotionMapInstance::fFindContext(u32 enumTypeValue) const noexcept
{
    for (const std::unique_ptr<tMotionContext>& context : mContexts)
    {
        if (context->fEnumTypeValue() == enumTypeValue)
        {
            return context.get();
        }
    }
    return nullptr;
}

tBlendInput& tMotionMapInstance::fAddBlendInput(const tStringPtr& name, bool oneShot, bool digital)
{
    // Each input is its own allocation, so the returned reference survives growth of the vector.
    mInputs.push_back(std::make_unique<tBlendInput>(name, oneShot, digital));
    return *mInputs.back();
}

tMotionContext& tMotionMapInstance::fAddContext(u32 enumTypeValue)
{
    mContexts.push_back(std::make_unique<tMotionContext>(enumTypeValue));
    return *mContexts.back();
}

void tMotionMapInstance::fTick(f32 dt)
{
    for (const std::unique_ptr<tBlendInput>& input : mInputs)
    {
        input->fTick(dt);
    }
}
} // namespace Ekr::Anim
