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
#include "engine/scene/world/tMotionMap.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"
#include "engine/script/tScriptObject.hpp"

#include <iosfwd>
#include <string>
#include <string_view>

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
    // Builds a motion-map instance on the skeleton from the motion-map and anim-map files of
    // two compiled paths, which must be loaded already (the instance keeps both resources);
    // null when it builds none. Installed by the animation system like the skeleton maker.
    using tMotionMapBuilder = tRefCounterPtr<Anim::tMotionMapInstance> (*)(const std::string& motionMapPath,
                                                                           const std::string& aniMapPath,
                                                                           tSceneSkeleton& skeleton);
    static void fSetMotionMapBuilder(tMotionMapBuilder builder) noexcept;
    // The compiled path of a motion-map or anim-map path: "b" appended unless it ends with it.
    static std::string fCompiledMapPath(std::string_view path);

    tAnimatable() noexcept = default;
    virtual ~tAnimatable();
    tAnimatable(const tAnimatable&) = delete;
    tAnimatable& operator=(const tAnimatable&) = delete;

    // The owner's deletion: the skeleton is shut down and released, then the instance.
    virtual void fOnDelete();
    virtual void fOnSpawn() {}
    // The owner's animate callback (possibly on a worker: the instance ticks, then the skeleton)
    // and move callback (main thread), with the owner's frame time.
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

    // "LoadMotionMap": a new motion-map instance from the two files (compiled paths taken as
    // they are, source paths turned into them), which must be loaded already, on the skeleton,
    // replacing the instance before (after the new one is built).
    // Without both files, a skeleton or a builder nothing is built, the instance before is
    // kept, a line is logged and the result is false.
    bool fLoadMotionMap(std::string_view motionMapPath, std::string_view aniMapPath);
    const tScriptObject& fMotionMap() const noexcept { return mMotionMap; }
    // "MotionMap": the object whose methods are the motion states. When it has a native motion
    // map part (an "Anim.MotionMap" or a script class derived from it) that part gets the owner
    // logic and the skeleton, and keeps the skeleton as it changes; the object before is cut
    // off from both.
    void fSetMotionMap(const tScriptObject& motionMap);
    // The native part of the motion map object, or null.
    Anim::tMotionMap* fMotionMapNative() const noexcept;
    const tStringPtr& fMotionState() const noexcept { return mMotionState; }
    // Runs the motion state of that name ("ExecuteMotionState"): the motion map's method, called
    // on the map with the parameters as its one argument (null when none are given). The name
    // becomes the motion state run last even when the map does not know it; that dumps the
    // script call stack and runs nothing. False then, or when the call fails.
    bool fExecuteMotionState(const tStringPtr& name, const tScriptObject& parameters = tScriptObject());
    void fSetMotionState(const tStringPtr& name) { mMotionState = name; }
    Anim::tMotionMapInstance* fMotionMapInstance() const noexcept { return mMotionMapInstance.fGetRawPtr(); }
    void fSetMotionMapInstance(Anim::tMotionMapInstance* instance) { mMotionMapInstance = instance; }
    tLogic* fOwnerLogic() const noexcept { return mOwnerLogic; }
    void fSetOwnerLogic(tLogic* logic) noexcept;

private:
    // Cuts the motion map object off the owner and the skeleton.
    void fDetachMotionMap() noexcept;

    tScriptObject mMotionMap;
    tRefCounterPtr<tSceneSkeleton> mSkeleton;
    tLogic* mOwnerLogic = nullptr;
    tStringPtr mMotionState;
    tRefCounterPtr<Anim::tMotionMapInstance> mMotionMapInstance;
    u32 mTrackHistory = 0;
};
} // namespace Ekr
