#pragma once

// What an IK track asks every step for its target: the track fills an argument record with the
// end joint's current frame and its chain root, the callback may replace the target and says
// whether there is one to solve for. Callbacks are counted: tracks and their owners share them.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tMatrix3.hpp"

#include <iosfwd>

namespace Ekr::IK
{
struct tIKCallbackArgs
{
    // On entry the end joint's model frame (bind rotation removed); on return the wanted one.
    Math::tMat3f mTarget = Math::tMat3f::cIdentity;
    // The model frame of the chain's first joint (bind rotation removed).
    Math::tMat3f mRoot = Math::tMat3f::cIdentity;
    s32 mChannel = -1;
    // Set by the callback when mTarget is to be solved for.
    u16 mHasTarget = 0;
    // The track's solver result of its previous step (1: the target was reached).
    u16 mReachedLast = 0;
    // The track's IK blend, for information.
    f32 mWeight = 0.0f;
    // The step the callback works with; the tracks always pass 1/30 s.
    f32 mTimeStep = 1.0f / 30.0f;
};

class tIKCallback : public tRefCounter
{
public:
    ~tIKCallback() override = default;
    virtual void fComputeTarget(tIKCallbackArgs& args) = 0;
    // A short state text for the channel inside the track's debug line.
    virtual void fDebugText(std::ostream& out, u32 indent, s32 channel) const = 0;
};

using tIKCallbackPtr = tRefCounterPtr<tIKCallback>;
} // namespace Ekr::IK
