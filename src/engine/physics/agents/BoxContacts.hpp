#pragma once

// The contacts of two boxes, found by the separating axes of two boxes (their three face
// normals each and the nine crossings of their edges), on the boxes as they are, with sharp
// edges and corners: a box shape's margin is part of its size, and boxes that met with rounded
// corners would sink a corner into each other by most of the margin wherever they touch on an
// edge. One point a step, as the distance query gives it, cannot hold a box that rests on a
// face either: the points it finds wander over the face and a stack tips on whichever point is
// left. So:
// - where the axis that parts the boxes most (or overlaps them least) is a face normal, that
//   face (the reference) clips the face of the other box that faces it most, and the clipped
//   corners become contacts along the reference face's normal: up to four, the deepest first,
//   then those spanning the largest area;
// - where it is the crossing of two edges (clearly more than any face normal, so that boxes
//   lying on each other keep their faces), the two edges' closest points become one contact.
// Corners farther than `cReach` from the reference face are left out, so a tilted face yields
// only its edge; when all are that far, the nearest stays, as the one point of two boxes still
// apart.

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tRay.hpp"
#include "engine/physics/queries/tNewContact.hpp"

namespace Ekr
{
class tObbSupportMapping;

namespace BoxContacts
{
// Contacts apart from the reference face by more than this are left out.
inline constexpr f32 cReach = 0.05f;
inline constexpr u32 cMaxContacts = 4;

// The contacts of A and B (placed in the world), normals from B towards A, points on B's
// surface; returns how many it wrote, 0 only for boxes apart whose facing faces do not overlap
// at all (apart across an edge or a corner).
u32 fFind(const tObbSupportMapping& boxA, const tObbSupportMapping& boxB, tNewContact* contacts) noexcept;
// A capsule against the box (placed in the world, of the same sharp size) once its core segment
// (the end centres start and end, in the world) reaches into the box's core, where the distance
// of the two cores says nothing of how deep the capsule lies: the axis, of the box's three face
// normals and the crossings of the segment with the box's edges, along which the segment leaves
// the box soonest (a face unless an edge is clearly sooner, as for two boxes) gives the normal,
// from the box towards the capsule. On a face the contact is at the segment's deepest point
// under it (the middle of the part over the face where the segment lies level with it), on an
// edge where segment and edge come closest; the point is on the box's surface and the depth is
// the way out along the normal plus the radius. False, writing nothing, while the segment
// stays clear of the core.
bool fFindCapsule(const tObbSupportMapping& box, const Math::tVec3f& start, const Math::tVec3f& end,
                  f32 radius, tNewContact& contact) noexcept;
// The segment against the box (placed in the world), of the same sharp size: where it enters,
// with the normal of the face it enters through and the depth field holding the fraction along
// the segment. False when it misses, or starts inside the box.
bool fCastRay(const tObbSupportMapping& box, const Math::tRayf& segment, tNewContact& hit) noexcept;
// The same for the box of the frame (its centre and unit axes) and half extents.
bool fCastRay(const Math::tMat3f& frame, const Math::tVec3f& half, const Math::tRayf& segment,
              tNewContact& hit) noexcept;
} // namespace BoxContacts
} // namespace Ekr
