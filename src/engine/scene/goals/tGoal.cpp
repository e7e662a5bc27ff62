/*
 * Carries every call that an owner makes on a goal either to the goal's virtual method or to the
 * script function that stands for it. A reference without a script object is native: it counts its
 * goal, and the last one deletes it. A reference with a script object counts nothing and calls the
 * script by name. The flags live in the native goal in both cases, so an object written purely in
 * script is never active, but still gets insertion, events and debug text.
 */
#include "engine/scene/goals/tGoal.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/script/tScriptFunction.hpp"

namespace Ekr::AI
{
const tGoalClassToken tGoal::cClassToken{"AI::tGoal"};

tGoal* tGoal::fQueryDerived(const tGoalClassToken& token)
{
    // Compares addresses, so the name in a token plays no part. The base ends the chain with null,
    // and fGoalCast relies on that answer before its static_cast.
    return &token == &cClassToken ? this : nullptr;
}

tLogic* tGoal::fOwnerEntityLogic() const noexcept
{
    // The owner is null until fOnInsertion has run.
    tEntity* entity = mOwner != nullptr ? mOwner->fOwnerEntity() : nullptr;
    return entity != nullptr ? entity->fLogic() : nullptr;
}

tGoalRef::tGoalRef(tGoal* goal, f32 multiplier) noexcept : mGoal(goal), mMultiplier(multiplier)
{
    if (mGoal != nullptr)
    {
        mGoal->fAddNativeRef();
    }
}

tGoalRef::tGoalRef(const tScriptObject& instance, f32 multiplier) noexcept
    : mScriptObject(instance), mGoal(fScriptInstancePointer<tGoal>(instance)), mMultiplier(multiplier)
{
}

tGoalRef::tGoalRef(const tScriptObject& object, tGoal* goal, f32 multiplier) noexcept
    : mScriptObject(object), mGoal(goal), mMultiplier(multiplier)
{
    // A null object makes this a native reference, which must be counted here because fReset will
    // take a count away.
    if (fIsNative())
    {
        mGoal->fAddNativeRef();
    }
}

tGoalRef::tGoalRef(const tGoalRef& other) noexcept
    : mScriptObject(other.mScriptObject), mGoal(other.mGoal), mMultiplier(other.mMultiplier)
{
    if (fIsNative())
    {
        mGoal->fAddNativeRef();
    }
}

tGoalRef& tGoalRef::operator=(const tGoalRef& other) noexcept
{
    if (this != &other)
    {
        // Count the new goal first: it may be the one this reference holds last.
        if (other.fIsNative())
        {
            other.mGoal->fAddNativeRef();
        }
        // With two references to one goal the count goes 2, 3, 2, so it never touches zero on the
        // way.
        fReset();
        mScriptObject = other.mScriptObject;
        mGoal = other.mGoal;
        mMultiplier = other.mMultiplier;
    }
    return *this;
}

void tGoalRef::fReset() noexcept
{
    tGoal* goal = mGoal;
    // fIsNative reads both members, so it has to be asked before they are cleared. The count is
    // dropped last because that may delete the goal, and whatever the deletion runs then finds
    // this reference empty.
    const bool counted = fIsNative();
    mGoal = nullptr;
    mScriptObject.fRelease();
    if (counted)
    {
        goal->fRemoveNativeRef();
    }
}

bool tGoalRef::fCallScript(const char* name) const
{
    const tScriptFunction function(mScriptObject, name);
    if (function.fIsNull())
    {
        return false;
    }
    function.fCall();
    return true;
}

// No goal gives 0, and a script object without ComputePriority gives -1, which the multiplier does
// not touch. Otherwise the two are multiplied: a priority of 2 with multiplier 1.5 gives 3.
f32 tGoalRef::fPriority() const
{
    if (mGoal == nullptr)
    {
        return 0.f;
    }
    if (mScriptObject.fIsNull())
    {
        return mGoal->fComputePriority() * mMultiplier;
    }
    const tScriptFunction function(mScriptObject, "ComputePriority");
    if (function.fIsNull())
    {
        return -1.f;
    }
    f32 priority = 0.f;
    function.fEvaluate(priority);
    return priority * mMultiplier;
}

void tGoalRef::fOnInsertion(tLogic* owner) const
{
    if (fIsNative())
    {
        mGoal->fOnInsertion(owner);
    }
    else if (!mScriptObject.fIsNull())
    {
        // Only the script function runs here. The native fOnInsertion, which records the owner, is
        // not called from this branch.
        const tScriptFunction function(mScriptObject, "OnInsertion");
        if (!function.fIsNull())
        {
            function.fCall(owner);
        }
    }
}

bool tGoalRef::fActivate() const
{
    if (mGoal == nullptr)
    {
        return false;
    }
    const u32 was = mGoal->fFlags();
    // Written on every call, even when the goal is already active: active and completed (0x3)
    // becomes 0x1, with no OnActivate. It comes before the hook, so a goal that completes itself
    // in OnActivate keeps that flag.
    mGoal->fSetFlags(tGoal::cFlagActive);
    if ((was & tGoal::cFlagActive) != 0)
    {
        return false;
    }
    if (mScriptObject.fIsNull())
    {
        mGoal->fOnActivate();
    }
    else
    {
        fCallScript("OnActivate");
    }
    return true;
}

bool tGoalRef::fSuspend() const
{
    if (mGoal == nullptr)
    {
        return false;
    }
    const u32 was = mGoal->fFlags();
    // Also wipes completed and terminated from a goal that was not active, in which case no hook
    // runs.
    mGoal->fSetFlags(0);
    if ((was & tGoal::cFlagActive) == 0)
    {
        return false;
    }
    if (mScriptObject.fIsNull())
    {
        mGoal->fOnSuspend();
    }
    else
    {
        fCallScript("OnSuspend");
    }
    return true;
}

bool tGoalRef::fHandleLogicEvent(const tLogicEvent& event) const
{
    if (fIsNative())
    {
        return mGoal->fHandleLogicEvent(event);
    }
    if (mScriptObject.fIsNull())
    {
        return false;
    }
    const tScriptFunction function(mScriptObject, "HandleLogicEvent");
    bool handled = false;
    // The event counts as handled only if the function exists, the call succeeds and its answer is
    // true.
    return !function.fIsNull() && function.fEvaluate(handled, event) && handled;
}

std::string tGoalRef::fExtraWorldDebugText() const
{
    if (fIsNative())
    {
        return mGoal->fExtraWorldDebugText();
    }
    std::string text;
    const tScriptFunction function(mScriptObject, "ExtraWorldDebugText");
    if (!mScriptObject.fIsNull() && !function.fIsNull())
    {
        function.fEvaluate(text);
    }
    return text;
}

std::string tGoalRef::fDebugTypeName() const
{
    if (fIsEmpty())
    {
        return "(null)";
    }
    if (fIsNative())
    {
        // A native goal has no script function to ask, so its name is left empty here.
        return {};
    }
    std::string name = "(unknown)";
    const tScriptFunction function(mScriptObject, "DebugTypeName");
    if (!function.fIsNull())
    {
        function.fEvaluate(name);
    }
    return name;
}

void tGoalRef::fRelease() const
{
    if (mGoal != nullptr)
    {
        // Asks the goal to let go of what it holds, but keeps this reference and its count; fReset
        // drops those.
        mGoal->fRelease();
    }
}
} // namespace Ekr::AI
