/*
 * Chooses, by the kinds of two shapes, the function that builds the collision agent for them. The
 * constructor fills a table of creators once, fInstance shares it as a constant, and fCreate looks
 * the pair up and puts the shapes in the order the creator was registered for. Pairs that may not
 * collide or have no creator get a plain root agent, and the creators fall back to the same agent
 * when a shape yields no mapping or triangle source.
 */
#include "engine/physics/agents/tCollisionAgentTable.hpp"

#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/agents/tConvexAgent.hpp"
#include "engine/physics/agents/tMeshAgent.hpp"
#include "engine/physics/agents/tRayConvexAgent.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/physics/shapes/tTriangleSourceShape.hpp"

#include <iterator>
#include <new>

namespace Ekr
{
namespace
{
// One moving shape is enough for the pair to count as moving. The allocation does not throw, so
// the result is null when memory runs out; this holds for the creators below too.
tRefCounterPtr<tCollisionAgent> fRootAgent(const tCollisionShape& shapeA, const tCollisionShape& shapeB)
{
    const bool moving = shapeA.fTestFlags(tCollisionShape::cShapeFlagMoving) ||
                        shapeB.fTestFlags(tCollisionShape::cShapeFlagMoving);
    return new (std::nothrow) tCollisionAgent(moving);
}

tRefCounterPtr<tCollisionAgent> fMakeConvexAgent(tCollisionShape* shapeA, tCollisionShape* shapeB)
{
    const tSupportMappingPtr mappingB = ShapeMappings::fCreate(*shapeB);
    const tSupportMappingPtr mappingA = ShapeMappings::fCreate(*shapeA);
    if (!mappingA || !mappingB)
    {
        // A hull without corners (or an empty pool) has nothing to collide with.
        return fRootAgent(*shapeA, *shapeB);
    }
    // The local handles let go of both mappings on return, so the agent has to hold references of
    // its own.
    return new (std::nothrow) tConvexAgent(mappingA.fGetRawPtr(), mappingB.fGetRawPtr(), shapeA, shapeB);
}

// The ray is handed over as the shape itself; a mapping is needed for the convex shape alone.
tRefCounterPtr<tCollisionAgent> fMakeRayConvexAgent(tCollisionShape* ray, tCollisionShape* shapeB)
{
    const tSupportMappingPtr mappingB = ShapeMappings::fCreate(*shapeB);
    if (!mappingB)
    {
        return fRootAgent(*ray, *shapeB);
    }
    return new (std::nothrow) tRayConvexAgent(ray, shapeB, mappingB.fGetRawPtr());
}

// The source of a height-field or mesh shape; null for a shape of that kind without one.
tTriangleSource* fSourceOf(tCollisionShape* mesh)
{
    // The cast is checked at run time, so a shape of another class ends as null just like one
    // without a source, and callers need a single test.
    const auto* shape = dynamic_cast<tTriangleSourceShape*>(mesh);
    return shape != nullptr ? shape->fSource() : nullptr;
}

tRefCounterPtr<tCollisionAgent> fMakeConvexMeshAgent(tCollisionShape* shapeA, tCollisionShape* mesh)
{
    tTriangleSource* source = fSourceOf(mesh);
    // The mapping is made once a source is known to exist, so the one test below covers a missing
    // source and a missing mapping alike.
    const tSupportMappingPtr mappingA =
        source != nullptr ? ShapeMappings::fCreate(*shapeA) : tSupportMappingPtr();
    if (!mappingA)
    {
        return fRootAgent(*shapeA, *mesh);
    }
    return new (std::nothrow) tConvexMeshAgent(shapeA, mesh, mappingA.fGetRawPtr(), source);
}

tRefCounterPtr<tCollisionAgent> fMakeRayMeshAgent(tCollisionShape* ray, tCollisionShape* mesh)
{
    tTriangleSource* source = fSourceOf(mesh);
    if (source == nullptr)
    {
        return fRootAgent(*ray, *mesh);
    }
    return new (std::nothrow) tRayMeshAgent(ray, mesh, source);
}

// Gives fRootAgent the signature of a creator, so that it can be registered for a pair.
tRefCounterPtr<tCollisionAgent> fMakeRootAgent(tCollisionShape* shapeA, tCollisionShape* shapeB)
{
    return fRootAgent(*shapeA, *shapeB);
}
} // namespace

tCollisionAgentTable::tCollisionAgentTable()
{
    static constexpr u8 cConvexKinds[] = {tCollisionShape::cShapeBox, tCollisionShape::cShapeSphere,
                                          tCollisionShape::cShapeCapsule, tCollisionShape::cShapeCylinder,
                                          tCollisionShape::cShapeConvexHull};
    // Each unordered pair once, the lower kind first, so that a box meets a sphere as shape A
    // from either order.
    for (u32 first = 0; first < std::size(cConvexKinds); ++first)
    {
        // Starting at first includes each kind with itself and skips reversed pairs: five kinds
        // give 5 + 4 + 3 + 2 + 1 = 15 registrations.
        for (u32 second = first; second < std::size(cConvexKinds); ++second)
        {
            fRegister(&fMakeConvexAgent, cConvexKinds[first], cConvexKinds[second]);
        }
    }
    for (u8 second : cConvexKinds)
    {
        fRegister(&fMakeRayConvexAgent, tCollisionShape::cShapeRay, second);
    }
    fRegister(&fMakeRootAgent, tCollisionShape::cShapeRay, tCollisionShape::cShapeRay);
    // Height fields and meshes meet convex shapes and rays, never each other: their shapes
    // belong to static bodies, whose pairs the broad phase never makes.
    for (u8 mesh : {tCollisionShape::cShapeHeightField, tCollisionShape::cShapeMesh})
    {
        for (u8 first : cConvexKinds)
        {
            fRegister(&fMakeConvexMeshAgent, first, mesh);
        }
        fRegister(&fMakeRayMeshAgent, tCollisionShape::cShapeRay, mesh);
    }
}

// The table is built on the first call, which the language guards against concurrent callers, and
// is constant from then on.
const tCollisionAgentTable& tCollisionAgentTable::fInstance()
{
    static const tCollisionAgentTable table;
    return table;
}

// Fills the cell for either order, with swap 1 marking the reverse of the creator's order. For a
// kind paired with itself both writes reach the same cell and the second stays, so such a pair is
// built with its shapes exchanged. Registering a pair again replaces its creator.
void tCollisionAgentTable::fRegister(tCreator creator, u32 kindA, u32 kindB) noexcept
{
    mEntries[kindA][kindB] = tEntry{creator, 0};
    mEntries[kindB][kindA] = tEntry{creator, 1};
}

// The agent may hold the shapes in the opposite order to the arguments: a mesh given as A and a
// box as B find an entry with swap 1, so the creator receives the box first and the mesh second.
tRefCounterPtr<tCollisionAgent> tCollisionAgentTable::fCreate(tCollisionShape* shapeA,
                                                              tCollisionShape* shapeB) const
{
    const tEntry& entry = mEntries[shapeA->fKind() % cKinds][shapeB->fKind() % cKinds];
    // The question is put to shape A as the caller passed it, before any exchange. A refused pair
    // still gets an agent, not null.
    if (!shapeA->fCanCollide(*shapeB) || entry.mCreator == nullptr)
    {
        return fRootAgent(*shapeA, *shapeB);
    }
    return entry.mSwap != 0 ? entry.mCreator(shapeB, shapeA) : entry.mCreator(shapeA, shapeB);
}
} // namespace Ekr
