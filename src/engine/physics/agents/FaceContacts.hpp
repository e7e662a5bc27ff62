#pragma once

// The contacts of two flat faces pressed together, for the agents of convex shapes with flat
// faces (boxes). One point a step, as the distance query gives it, cannot hold a box that
// rests on a face: the points it finds wander over the face and a stack tips on whichever
// point is left. So where the query's normal lies close to a face normal of either shape, the
// face of one shape (the reference: of the two faces close to the normal, the one whose plane
// the other shape reaches least far through) clips the facing face of the other, and every clipped corner
// becomes a contact along the reference face's normal: up to four, the deepest first, then those spanning the
// largest area. Corners farther apart than `cReach` are left out, so a tilted face yields only its edge.

#include "engine/physics/queries/tNewContact.hpp"

namespace Ekr
{
class tSupportMapping;

namespace FaceContacts
{
// Least cosine between the query's normal and a face normal for faces to be clipped.
inline constexpr f32 cFaceCosine = 0.95f;
// Corners of the incident face this far apart from the reference face (beyond touching) are
// no contacts.
inline constexpr f32 cReach = 0.05f;
inline constexpr u32 cMaxContacts = 4;

// The face contacts of A and B (placed in the world) about the normal from B towards A;
// returns how many it wrote, 0 when the normal lies near no face normal or a shape has no
// flat faces (the caller keeps the query's one contact then).
u32 fFind(const tSupportMapping& shapeA, const tSupportMapping& shapeB, const Math::tVec3f& normal,
          tNewContact* contacts) noexcept;
} // namespace FaceContacts
} // namespace Ekr
