#pragma once

// The collision shapes of a scene's height fields and meshes: not convex, they collide one
// triangle at a time through the mesh collision agents, which ask the source for the triangles
// near the other shape. The shape keeps its source alive; its box is the source's world box
// grown by the margin, in world space, and a transform changes nothing.

#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/physics/shapes/tTriangleSource.hpp"

namespace Ekr
{
class tTriangleSourceShape : public tCollisionShape
{
public:
    // Releases the source before the shape's own references.
    ~tTriangleSourceShape() override;

    void fRefreshBounds() noexcept override;
    Math::tAabbf fLocalBox() const noexcept override { return mBox; }
    Math::tAabbf fWorldBox() const noexcept override { return mBox; }

    tTriangleSource* fSource() const noexcept { return mSource; }

protected:
    // The global margin; the cached box from the source.
    tTriangleSourceShape(u8 kind, tTriangleSource& source) noexcept;

private:
    tTriangleSource* mSource;
    tRefCounterPtr<tThreadSafeRefCounter> mSourceObject;
    Math::tAabbf mBox;
};

class tHeightFieldShape : public tTriangleSourceShape
{
public:
    explicit tHeightFieldShape(tTriangleSource& source) noexcept
        : tTriangleSourceShape(cShapeHeightField, source)
    {
    }
};

class tMeshShape : public tTriangleSourceShape
{
public:
    explicit tMeshShape(tTriangleSource& source) noexcept : tTriangleSourceShape(cShapeMesh, source) {}
};
} // namespace Ekr
