#pragma once

// An entity's animated skeleton as the scene drives it: a logic's animatable makes it from a
// skeleton resource, holds it and ticks it twice a frame, the skeleton pass hands it down the
// entity tree. The animation system implements it (its animated skeleton); the scene knows it
// through this interface only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/MathForward.hpp"

#include <iosfwd>

namespace Ekr
{
class tLogic;
class tRagDollSkeleton;

class tSceneSkeleton : public tRefCounter
{
public:
    // The first step of a frame, on a run-list worker: advance, weigh and evaluate the tracks,
    // compose the bone matrices.
    virtual void fAnimate(f32 dt) = 0;
    // The second step, on the main thread: move attached entities, drop finished tracks and
    // deliver the frame's key-frame events.
    virtual void fPostAnimate(f32 dt) = 0;
    // Lets go of the tracks, the attached entities and the owner; the logic's deletion calls it.
    virtual void fShutdown() = 0;
    // A logic that receives the key-frame events; one already listening is not added twice.
    virtual void fAddListener(tLogic* logic) = 0;
    // The creator's matrices: the skin transform (which places attached entities, and whose
    // column lengths scale the root motion) and the attachment transform (for entities attached
    // without the bone-relative option). Resets the pose.
    virtual void fSetReferenceMatrices(const Math::tMatrix3<f32>& skin,
                                       const Math::tMatrix3<f32>& attachment) = 0;
    // While on, pushed tracks are recorded for network sync.
    virtual void fSetRecordHistory(bool on) = 0;
    virtual void fDebugText(std::ostream& out) const = 0;
    // Applies the frame's root motion to the matrix; false, with the matrix untouched, when the
    // skeleton has none to give.
    virtual bool fApplyRefFrameDelta(Math::tMatrix3<f32>& /*matrix*/) const { return false; }
    // The skeleton as rag dolls see it (bones, bind poses, skinning matrices), or null when it
    // offers none.
    virtual const tRagDollSkeleton* fRagDollSkeleton() const noexcept { return nullptr; }
};
} // namespace Ekr
