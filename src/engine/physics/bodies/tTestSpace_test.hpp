#pragma once

// What the physics tests share: a bare world of objects (no step of its own), placed matrices,
// contacts, box shapes and a list of triangles as a triangle source.

#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/queries/tNewContact.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tTriangleSource.hpp"

#include <string>
#include <utility>
#include <vector>

namespace Ekr::PhysicsTest
{
class tTestSpace final : public tPhysicsSpace
{
public:
    void fUpdate(f32) override {}
    void fAppendStats(std::string&) const override {}
};

// The world step.
inline constexpr f32 cStep = 1.f / 30.f;

inline Math::tMat3f fPlacedAt(const Math::tVec3f& position)
{
    Math::tMat3f matrix = Math::tMat3f::cIdentity;
    matrix.fSetTranslation(position);
    return matrix;
}

inline tNewContact fNewContact(const Math::tVec3f& point, const Math::tVec3f& normal, f32 depth)
{
    tNewContact contact;
    contact.mPoint = point;
    contact.mNormal = normal;
    contact.mDepth = depth;
    return contact;
}

// A box shape with world axes about the origin.
inline tBoxShape* fNewBox(const Math::tVec3f& half)
{
    return new tBoxShape(Math::tObbf(Math::tVec3f(0.f), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis,
                                     Math::tVec3f::cZAxis, half));
}

// A plain list of world triangles that counts its queries.
class tTriangleList final : public tTriangleSource, public tThreadSafeRefCounter
{
public:
    explicit tTriangleList(std::vector<Math::tTrianglef> triangles) : mTriangles(std::move(triangles)) {}
    Math::tAabbf fTriangleSourceBox() override
    {
        Math::tAabbf box;
        box.fInvalidate();
        for (const Math::tTrianglef& t : mTriangles)
        {
            box.fGrow(t.mA).fGrow(t.mB).fGrow(t.mC);
        }
        return box;
    }
    void fTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) override
    {
        ++mQueries;
        for (const Math::tTrianglef& t : mTriangles)
        {
            Math::tAabbf bounds;
            bounds.fInvalidate();
            bounds.fGrow(t.mA).fGrow(t.mB).fGrow(t.mC);
            if (bounds.fIntersects(box))
            {
                out.fPushBack(t);
            }
        }
    }
    tThreadSafeRefCounter& fTriangleSourceObject() noexcept override { return *this; }

    std::vector<Math::tTrianglef> mTriangles;
    u32 mQueries = 0;
};

// A square of two triangles at the height, facing up, over [-half, half] in x and z.
inline std::vector<Math::tTrianglef> fSquare(f32 y, f32 half)
{
    const Math::tVec3f a(-half, y, -half), b(-half, y, half), c(half, y, half), d(half, y, -half);
    return {Math::tTrianglef(a, b, c), Math::tTrianglef(a, c, d)};
}
} // namespace Ekr::PhysicsTest
