#pragma once

// The component through which a logic owns its animation: its animated skeleton, made from a
// skeleton resource when the logic's scene reference spawns, the motion-map script object whose
// methods are the logic's motion states, the name of the motion state run last, and the
// motion-map instance whose blend inputs goals listen to. The owner ticks it from its run-list
// callbacks (the animate step may run on a worker) and calls fOnDelete when it is deleted.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/MathForward.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"
#include "engine/script/tScriptObject.hpp"

#include <iosfwd>

namespace Ekr
{
class tEntity;
class tLogic;

class tAnimatable
{
public:
    // Makes the animated skeleton of a skeleton resource for an entity; null when it makes
    // none. The animation system installs it at start-up: the scene cannot make skeletons.
    using tSkeletonMaker = tRefCounterPtr<tSceneSkeleton> (*)(const tResourcePtr& skeleton, tEntity& entity);
    // A null maker removes it.
    static void fSetSkeletonMaker(tSkeletonMaker maker) noexcept;

    tAnimatable() noexcept = default;
    virtual ~tAnimatable();
    tAnimatable(const tAnimatable&) = delete;
    tAnimatable& operator=(const tAnimatable&) = delete;

    // The owner's deletion: the skeleton is shut down and released, then the instance.
    virtual void fOnDelete();
    virtual void fOnSpawn() {}
    // The owner's animate callback (possibly on a worker) and move callback (main thread), with
    // the owner's frame time.
    virtual void fAnimate(f32 dt);
    virtual void fMove(f32 dt);
    // "MoState: " and the motion state run last, then the skeleton's tracks.
    virtual void fDebugText(std::ostream& out) const;

    // The skeleton the animation is bound to; null for none.
    tSceneSkeleton* fSkeleton() const noexcept { return mSkeleton.fGetRawPtr(); }
    // The skeleton becomes the animatable's (the one before is released) and takes its
    // history switch.
    void fSetSkeleton(tSceneSkeleton* skeleton);
    // A new animated skeleton of the skeleton resource for the entity becomes the animatable's,
    // with the skin and attachment matrices (the scene's binding and its inverse) and the
    // history switch; the new skeleton, or null (and the skeleton before kept) when there is no
    // resource or no skeleton could be made.
    tSceneSkeleton* fCreateSkeleton(const tResourcePtr& skeleton, const Math::tMatrix3<f32>& skin,
                                    const Math::tMatrix3<f32>& attachment, tEntity& entity);
    // Adds the logic to the skeleton's key-frame event receivers; nothing without a skeleton.
    void fAddEventReceiver(tLogic* logic);
    // Whether the skeleton records the tracks pushed on it (for network sync); handed to the
    // skeleton at once and to every skeleton made later.
    void fSetTrackHistory(bool on);
    bool fTrackHistory() const noexcept { return mTrackHistory != 0; }

    const tScriptObject& fMotionMap() const noexcept { return mMotionMap; }
    void fSetMotionMap(const tScriptObject& motionMap) { mMotionMap = motionMap; }
    const tStringPtr& fMotionState() const noexcept { return mMotionState; }
    // Runs the motion state of that name: the motion map's method, called on the map with the
    // parameters as its one argument (null when none are given). A name the map does not know
    // runs nothing; false then, or when the call fails.
    bool fExecuteMotionState(const tStringPtr& name, const tScriptObject& parameters = tScriptObject());
    void fSetMotionState(const tStringPtr& name) { mMotionState = name; }
    Anim::tMotionMapInstance* fMotionMapInstance() const noexcept { return mMotionMapInstance.fGetRawPtr(); }
    void fSetMotionMapInstance(Anim::tMotionMapInstance* instance) { mMotionMapInstance = instance; }
    tLogic* fOwnerLogic() const noexcept { return mOwnerLogic; }
    void fSetOwnerLogic(tLogic* logic) noexcept { mOwnerLogic = logic; }

private:
    tScriptObject mMotionMap;
    tRefCounterPtr<tSceneSkeleton> mSkeleton;
    tLogic* mOwnerLogic = nullptr;
    tStringPtr mMotionState;
    tRefCounterPtr<Anim::tMotionMapInstance> mMotionMapInstance;
    u32 mTrackHistory = 0;
};
} // namespace Ekr
