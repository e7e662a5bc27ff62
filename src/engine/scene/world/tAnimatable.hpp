#pragma once

// The component through which a logic owns its animation, as far as goals, scripts and scene
// references use it: the motion-map script object whose methods are the logic's motion states,
// the name of the motion state run last, the motion-map instance whose blend inputs goals listen
// to, and the skeleton the animation is bound to. The animation system's animatables bind
// skeletons; this base binds none.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/MathForward.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"
#include "engine/script/tScriptObject.hpp"

namespace Ekr
{
class tEntity;
class tLogic;
class tSkeletonFile;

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

    // Binds the skeleton resource to the animation for the entity, placed by the binding matrix
    // and its inverse; the bound skeleton, or null when nothing was bound.
    virtual const tSkeletonFile* fBindSkeleton(tEntity& entity, const tResourcePtr& skeleton,
                                               const Math::tMatrix3<f32>& binding,
                                               const Math::tMatrix3<f32>& bindingInverse);
    // The skeleton the animation is bound to; null for none.
    virtual const tSkeletonFile* fBoundSkeleton() const noexcept { return nullptr; }
    // Told once a skeleton it bound has been passed down the entity's subtree.
    virtual void fOnSkeletonBound(const tSkeletonFile* skeleton);

private:
    tScriptObject mMotionMap;
    tLogic* mOwnerLogic = nullptr;
    tStringPtr mMotionState;
    tRefCounterPtr<Anim::tMotionMapInstance> mMotionMapInstance;
};
} // namespace Ekr
