#pragma once

// An entity of the scene's static geometry whose surface is a plain list of triangles in its own
// space: the mesh and height-field entities in their least form. It answers the triangle query
// of their collision shapes from any thread: the world box goes into the entity's space, the
// triangles whose boxes meet it come back in world space.

#include "engine/physics/shapes/tTriangleSource.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

namespace Ekr
{
class tTriangleListEntity : public tSpatialEntity, public tTriangleSource
{
public:
    static const tLogicClassToken cClassToken;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    void fCollectTriangles(tGrowableArray<Math::tTrianglef>& out) override;
    void fCollectTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) override;

    Math::tAabbf fTriangleSourceBox() override { return fCombinedWorldSpaceBox(); }
    void fTrianglesInBox(const Math::tAabbf& box, tGrowableArray<Math::tTrianglef>& out) override;
    tThreadSafeRefCounter& fTriangleSourceObject() noexcept override { return *this; }

    const tGrowableArray<Math::tTrianglef>& fObjectTriangles() const noexcept { return mTriangles; }

protected:
    // The triangles in the entity's own space; its box is theirs.
    explicit tTriangleListEntity(tGrowableArray<Math::tTrianglef> triangles);

private:
    tGrowableArray<Math::tTrianglef> mTriangles;
    tGrowableArray<Math::tAabbf> mBoxes;
};
} // namespace Ekr
