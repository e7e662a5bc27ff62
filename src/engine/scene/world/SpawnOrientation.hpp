#pragma once

// Turning the parts of a freshly spawned object to the surface it was placed on. Two directions
// describe the placement (A: the direction the object was placed along, B: the surface's
// up); the effect systems among the object's entities take one of three frames built from
// them, chosen by their effect file's surface orientation (1, 2 or 3; any other value leaves
// the entity alone). The effects install the query that reads that value; until then nothing
// turns.

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tEntity;

// The surface orientation of an entity: 1 to 3 for an effect system that wants one, else 0.
using tSurfaceOrientationQuery = u32 (*)(const tEntity& entity);
void fSetSurfaceOrientationQuery(tSurfaceOrientationQuery query) noexcept;

struct tSpawnFrames
{
    // Index 1 to 3 by surface orientation (0 unused). Frame 1 stands upright, turned to face
    // along frame 3's X axis; frame 2 has its Y axis along -A, frame 3 along B.
    Math::tMat3f mFrames[4];
};
tSpawnFrames fSpawnFrames(const Math::tVec3f& a, const Math::tVec3f& b) noexcept;

// Frame 1 replaces an entity's whole matrix (translation 0); frames 2 and 3 its rotation.
void fOrientSpawned(tEntity& root, const Math::tVec3f& a, const Math::tVec3f& b);
} // namespace Ekr
