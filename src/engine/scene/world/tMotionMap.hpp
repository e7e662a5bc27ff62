#pragma once

// The native part of every script object of class "Anim.MotionMap" and of the script classes
// derived from it, whose methods are a logic's motion states. The animatable that holds the
// object fills in its skeleton and owner logic; both stay null for an object no animatable
// holds, and both are cleared when the animatable lets go of the object or its owner dies, so
// the object never reaches a logic or skeleton that is gone.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"

namespace Ekr
{
class tLogic;

namespace Anim
{
class tMotionMap
{
public:
    tMotionMap() noexcept = default;
    virtual ~tMotionMap() = default;
    tMotionMap(const tMotionMap&) = delete;
    tMotionMap& operator=(const tMotionMap&) = delete;

    // The skeleton the motion states drive ("Stack"), or null.
    tSceneSkeleton* fStack() const noexcept { return mStack.fGetRawPtr(); }
    void fSetStack(tSceneSkeleton* stack) { mStack = stack; }
    // The logic that owns the animatable holding this object, or null.
    tLogic* fLogic() const noexcept { return mLogic; }
    void fSetLogic(tLogic* logic) noexcept { mLogic = logic; }

private:
    tRefCounterPtr<tSceneSkeleton> mStack;
    tLogic* mLogic = nullptr;
};
} // namespace Anim
} // namespace Ekr
