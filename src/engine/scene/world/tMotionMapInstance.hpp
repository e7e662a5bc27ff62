#pragma once

// The run-time side of a motion map as logics and AI goals see it: named blend inputs that game
// code drives (by value, or through a value source it points at one of its own floats) and that
// listeners (goals driving a motion state) attach to and hear one-shot ends from, and contexts
// (current values of game enumerations) that re-select what the map's leaves play. The blend
// tree behind them is built by the animation code, which implements the slot interfaces and
// derives the instance that ticks it.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <memory>
#include <vector>

namespace Ekr::Anim
{
class tMotionStateListener
{
public:
    virtual ~tMotionStateListener() = default;
    virtual void fOnOneShotEnd() = 0;
};

// A node of the blend tree that an input drives.
class tBlendInputSlot
{
public:
    virtual ~tBlendInputSlot() = default;
    virtual void fSetInput(f32 value) = 0;
    virtual void fTick(f32 dt) = 0;
    // The input's listener count as last given.
    virtual void fSetReferenced(u32 count) = 0;
    virtual void fSetChildTimeScale(f32 scale) = 0;
    virtual void fRestart() = 0;
};

class tBlendInput
{
public:
    tBlendInput(const tStringPtr& name, bool oneShot, bool digital = false)
        : mName(name), mOneShot(oneShot), mDigital(digital)
    {
    }

    // Duplicates are not checked. Every slot hears the new count.
    void fAddListener(tMotionStateListener* listener);
    // Removes the first occurrence; the last listener takes its place. Every slot hears the
    // new count.
    void fRemoveListener(tMotionStateListener* listener);
    // Starts the input's animation again: every slot restarts its node.
    void fRestart();
    // Tells every listener, in order (on a copy: listeners may detach while told).
    void fNotifyListeners();
    void fNotifyIfOneShot()
    {
        if (mOneShot)
        {
            fNotifyListeners();
        }
    }
    // The value every slot is driven by.
    void fSetValue(f32 value);
    // The time scale of the driven children of every slot.
    void fSetTimeScale(f32 scale);
    // Reads the sources that are set, then ticks every slot.
    void fTick(f32 dt);
    // A node driven by the input from now on.
    void fAddSlot(tBlendInputSlot* slot) { mSlots.push_back(slot); }

    const tStringPtr& fName() const noexcept { return mName; }
    f32 fValue() const noexcept { return mValue; }
    bool fOneShot() const noexcept { return mOneShot; }
    bool fDigital() const noexcept { return mDigital; }
    u32 fListenerCount() const noexcept { return static_cast<u32>(mListeners.size()); }
    u32 fRestartCount() const noexcept { return mRestarts; }
    u32 fSlotCount() const noexcept { return static_cast<u32>(mSlots.size()); }

    // Set by a logic to one of its own floats: read every tick and given to the input.
    const f32* mValueSource = nullptr;
    const f32* mTimeScaleSource = nullptr;

private:
    void fUpdateReferenced();

    tStringPtr mName;
    f32 mValue = 0.0f;
    bool mOneShot;
    bool mDigital;
    u32 mRestarts = 0;
    std::vector<tBlendInputSlot*> mSlots;
    std::vector<tMotionStateListener*> mListeners;
};

// A leaf whose selection reads a context.
class tContextSlot
{
public:
    virtual ~tContextSlot() = default;
    virtual void fReselect() = 0;
};

class tMotionContext
{
public:
    explicit tMotionContext(u32 enumTypeValue) noexcept : mEnumTypeValue(enumTypeValue) {}

    // Nothing when the value is the current one; else every slot re-selects, in order.
    void fSetValue(s32 value);
    void fAddSlot(tContextSlot* slot) { mSlots.push_back(slot); }

    u32 fEnumTypeValue() const noexcept { return mEnumTypeValue; }
    // -1: never set.
    s32 fValue() const noexcept { return mValue; }

private:
    u32 mEnumTypeValue;
    s32 mValue = -1;
    std::vector<tContextSlot*> mSlots;
};

class tMotionMapInstance : public tRefCounter
{
public:
    // The first input or context of that name or enumeration, or null. Their addresses hold for
    // the instance's life.
    tBlendInput* fFindBlendInput(const tStringPtr& name) const noexcept;
    tMotionContext* fFindContext(u32 enumTypeValue) const noexcept;
    tBlendInput& fAddBlendInput(const tStringPtr& name, bool oneShot, bool digital = false);
    tMotionContext& fAddContext(u32 enumTypeValue);

    // Once a frame before the skeleton steps: ticks every input in order.
    virtual void fTick(f32 dt);

    u32 fBlendInputCount() const noexcept { return static_cast<u32>(mInputs.size()); }
    tBlendInput& fBlendInput(u32 i) const noexcept { return *mInputs[i]; }
    u32 fContextCount() const noexcept { return static_cast<u32>(mContexts.size()); }
    tMotionContext& fContext(u32 i) const noexcept { return *mContexts[i]; }

private:
    std::vector<std::unique_ptr<tBlendInput>> mInputs;
    std::vector<std::unique_ptr<tMotionContext>> mContexts;
};
} // namespace Ekr::Anim
