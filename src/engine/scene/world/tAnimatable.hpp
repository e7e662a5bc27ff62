#pragma once

// The component through which a logic owns its animation, as far as goals and scripts use it:
// the motion-map script object whose methods are the logic's motion states, the name of the
// motion state run last, and the motion-map instance whose blend inputs goals listen to.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"
#include "engine/script/tScriptObject.hpp"

namespace Ekr
{
class tLogic;

class tAnimatable
{
public:
    tAnimatable() noexcept = default;
    virtual ~tAnimatable() = default;

    const tScriptObject& fMotionMap() const noexcept { return mMotionMap; }
    void fSetMotionMap(const tScriptObject& motionMap) { mMotionMap = motionMap; }
    const tStringPtr& fMotionState() const noexcept { return mMotionState; }
    void fSetMotionState(const tStringPtr& name) { mMotionState = name; }
    Anim::tMotionMapInstance* fMotionMapInstance() const noexcept { return mMotionMapInstance.fGetRawPtr(); }
    void fSetMotionMapInstance(Anim::tMotionMapInstance* instance) { mMotionMapInstance = instance; }
    tLogic* fOwnerLogic() const noexcept { return mOwnerLogic; }
    void fSetOwnerLogic(tLogic* logic) noexcept { mOwnerLogic = logic; }

private:
    tScriptObject mMotionMap;
    tLogic* mOwnerLogic = nullptr;
    tStringPtr mMotionState;
    tRefCounterPtr<Anim::tMotionMapInstance> mMotionMapInstance;
};
} // namespace Ekr
