#pragma once

// The drawing both solvers share: the axes of one frame (the chain's parent or the target), a
// line from the parent to the target, each joint's axes and a line between consecutive joints.

#include "engine/anim/ik/tJoint.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

namespace Ekr::IK
{
// `marked` is the frame drawn with half-length axes; lines between joints are red, green and
// blue in turn with `rgbLinks`, else half-transparent white. Does nothing without a debug
// geometry.
void fDrawChain(const tGrowableArray<tJoint>& joints, const Math::tMat3f& world, const Math::tMat3f& marked,
                const Math::tMat3f& parent, const Math::tMat3f& target, bool rgbLinks);
} // namespace Ekr::IK
