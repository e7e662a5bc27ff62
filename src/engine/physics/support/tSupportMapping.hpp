#pragma once

// A convex shape as the convex queries see it: asked for a direction, it answers the point of
// its core that lies farthest along it, with the id of the vertex that point is (-1 when the
// shape has no vertices there). Around the core lies the margin, which the distance query adds
// to its result; a capsule is a segment with its radius as margin.
//
// Each kind of mapping comes from an object pool of its own, taken under that kind's lock, and
// is counted with interlocked operations, so handles may be copied and released on any thread.
// A mapping's fields and transform are not locked: one thread at a time sets and queries it.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tMatrix3.hpp"

#include <cmath>

namespace Ekr
{
// Identifies one class of the mapping family: the address of a static of its own.
struct tSupportMappingClassToken
{
    const char* mName;
};

struct tSupportPoint
{
    Math::tVec3f mPoint{0.f};
    // The vertex the point is, or -1.
    s32 mId = -1;
};

// The length of a vector, its square root taken in double precision.
inline f32 fLengthInDouble(const Math::tVec3f& v) noexcept
{
    return static_cast<f32>(std::sqrt(static_cast<f64>(v.fLengthSquared())));
}

class tSupportMapping : public tThreadSafeRefCounter
{
public:
    static const tSupportMappingClassToken cClassToken;

    // The mapping when the token is its class's or any base's, else null.
    virtual tSupportMapping* fQueryClass(const tSupportMappingClassToken& token) noexcept;
    // Sets the local-to-world transform from the owner's transform.
    virtual void fSetTransform(const Math::tMat3f& parent) noexcept;
    // False for shapes without discrete vertices (the sphere and the cylinder).
    virtual bool fHasVertices() const noexcept;
    // The support point of the core in the mapping's own frame.
    virtual tSupportPoint fLocalSupport(const Math::tVec3f& direction) const noexcept = 0;
    virtual Math::tVec3f fLocalCentre() const noexcept;
    // Writes the local position of the vertex whose id the record holds; kinds without vertices
    // leave the record as it is.
    virtual void fLocalVertex(tSupportPoint& point) const noexcept;
    // The flat face of the core that faces the direction most, in the mapping's own frame: its
    // corners in order round it and its outward unit normal. Returns the number of corners, 0
    // for kinds without flat faces (all but the boxes).
    virtual u32 fLocalSupportFace(const Math::tVec3f& direction, Math::tVec3f* corners,
                                  Math::tVec3f& normal) const noexcept;

    // The support point for a world direction (not normalised), in world space.
    tSupportPoint fSupport(const Math::tVec3f& direction) const noexcept;
    Math::tVec3f fCentre() const noexcept;
    // Re-evaluates a support point from its id after the mapping moved.
    void fVertex(tSupportPoint& point) const noexcept;
    // The support face for a world direction, in world space (corners at most cMaxFaceCorners).
    u32 fSupportFace(const Math::tVec3f& direction, Math::tVec3f* corners,
                     Math::tVec3f& normal) const noexcept;

    static constexpr u32 cMaxFaceCorners = 4;

    f32 fMargin() const noexcept { return mMargin; }
    const Math::tMat3f& fTransform() const noexcept { return mTransform; }

protected:
    explicit tSupportMapping(f32 margin) noexcept : mMargin(margin) {}

    f32 mMargin;
    Math::tMat3f mTransform = Math::tMat3f::cIdentity;
};

using tSupportMappingPtr = tRefCounterPtr<tSupportMapping>;

// The mapping as the class, or null: the only down-cast of the family.
template <class T>
T* fMappingCast(tSupportMapping* mapping) noexcept
{
    return mapping != nullptr && mapping->fQueryClass(T::cClassToken) != nullptr ? static_cast<T*>(mapping)
                                                                                 : nullptr;
}
} // namespace Ekr
