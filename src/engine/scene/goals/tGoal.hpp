#pragma once

// The AI goal base and the reference through which every goal is called. A goal is a small
// object that its owner activates, processes once a tick, offers logic events to, suspends and
// finally releases; script classes extend it. A reference either holds the goal natively
// (counted) or holds the script instance that wraps it, and then calls the instance's script
// functions by name, so that script overrides win over the native operations.

#include "engine/base/core/Types.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>

namespace Ekr
{
class tLogic;
struct tLogicEvent;

namespace AI
{
class tGoalRef;

// Identifies one goal class: the address of a static object of its own.
struct tGoalClassToken
{
    const char* mName;
};

class tGoal
{
public:
    static const tGoalClassToken cClassToken;
    static constexpr u32 cFlagActive = 0x1;
    static constexpr u32 cFlagCompleted = 0x2;
    static constexpr u32 cFlagTerminated = 0x4;
    static constexpr f32 cNeverCheck = 1e10f;

    tGoal() noexcept = default;
    virtual ~tGoal() = default;
    tGoal(const tGoal&) = delete;
    tGoal& operator=(const tGoal&) = delete;

    // The object when the token is its class's or a base's, else null.
    virtual tGoal* fQueryDerived(const tGoalClassToken& token);
    virtual f32 fComputePriority() { return 1.f; }
    virtual void fOnInsertion(tLogic* owner) { mOwner = owner; }
    virtual void fOnActivate() {}
    virtual void fOnSuspend() {}
    virtual void fOnProcess(const tGoalRef&, f32) {}
    virtual bool fHandleLogicEvent(const tLogicEvent&) { return false; }
    // Lets go of sub-goals and script references before the owner drops the goal.
    virtual void fRelease() {}
    virtual std::string fExtraWorldDebugText() { return {}; }

    // Counts held by native references; the last one deletes the goal.
    void fAddNativeRef() noexcept { ++mRefCount; }
    void fRemoveNativeRef() noexcept
    {
        if (--mRefCount == 0)
        {
            delete this;
        }
    }
    s32 fNativeRefCount() const noexcept { return mRefCount; }

    u32 fFlags() const noexcept { return mFlags; }
    void fSetFlags(u32 flags) noexcept { mFlags = flags; }
    bool fIsActive() const noexcept { return (mFlags & cFlagActive) != 0; }
    bool fIsCompleted() const noexcept { return (mFlags & cFlagCompleted) != 0; }
    bool fIsTerminated() const noexcept { return (mFlags & cFlagTerminated) != 0; }
    void fMarkAsComplete() noexcept { mFlags |= cFlagCompleted; }
    void fTerminate() noexcept { mFlags |= cFlagTerminated; }

    f32 fTriggerCheckInterval() const noexcept { return mTriggerCheckInterval; }
    void fSetTriggerCheckFrequency(f32 seconds) noexcept { mTriggerCheckInterval = seconds; }
    f32& fTriggerTimer() noexcept { return mTriggerTimer; }
    tLogic* fOwner() const noexcept { return mOwner; }
    // The logic attached to the owner's entity; null without either.
    tLogic* fOwnerEntityLogic() const noexcept;
    s32 fMovementGoalType() const noexcept { return mMovementGoalType; }
    void fSetPathfindingMovementGoalType(s32 type) noexcept { mMovementGoalType = type; }

private:
    s32 mRefCount = 0;
    u32 mFlags = 0;
    f32 mTriggerCheckInterval = cNeverCheck;
    f32 mTriggerTimer = 0.f;
    tLogic* mOwner = nullptr;
    s32 mMovementGoalType = 0;
};

// The goal as class T when it answers T's token, else null.
template <class T>
T* fGoalCast(tGoal* goal)
{
    return goal != nullptr && goal->fQueryDerived(T::cClassToken) != nullptr ? static_cast<T*>(goal)
                                                                             : nullptr;
}

class tGoalRef
{
public:
    tGoalRef() noexcept = default;
    // A native reference: counts the goal.
    explicit tGoalRef(tGoal* goal, f32 multiplier = 1.f) noexcept;
    // The goal that a script instance of a goal class wraps; counts nothing.
    explicit tGoalRef(const tScriptObject& instance, f32 multiplier = 1.f) noexcept;
    // A script object standing for the given goal; counts nothing.
    tGoalRef(const tScriptObject& object, tGoal* goal, f32 multiplier) noexcept;
    tGoalRef(const tGoalRef& other) noexcept;
    tGoalRef& operator=(const tGoalRef& other) noexcept;
    ~tGoalRef() { fReset(); }

    // Drops the count of a native reference; empty afterwards.
    void fReset() noexcept;

    tGoal* fGoal() const noexcept { return mGoal; }
    const tScriptObject& fScriptObject() const noexcept { return mScriptObject; }
    bool fIsNative() const noexcept { return mGoal != nullptr && mScriptObject.fIsNull(); }
    f32 fMultiplier() const noexcept { return mMultiplier; }
    bool fIsEmpty() const noexcept { return mGoal == nullptr && mScriptObject.fIsNull(); }

    // The calls every owner makes; a script object's function of the same name is called when
    // it has one.
    f32 fPriority() const;
    void fOnInsertion(tLogic* owner) const;
    // Sets the flags to exactly "active"; true, after OnActivate, when the goal was not active.
    bool fActivate() const;
    // Clears every flag; true, after OnSuspend, when the goal was active.
    bool fSuspend() const;
    bool fHandleLogicEvent(const tLogicEvent& event) const;
    std::string fExtraWorldDebugText() const;
    std::string fDebugTypeName() const;
    // The native release operation (slot of the goal, script or not).
    void fRelease() const;

private:
    // Calls the script object's function of that name when it has one; false when not.
    bool fCallScript(const char* name) const;

    tScriptObject mScriptObject;
    tGoal* mGoal = nullptr;
    f32 mMultiplier = 1.f;
};
} // namespace AI
} // namespace Ekr
