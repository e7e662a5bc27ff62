#pragma once

// A convex-hull shape: the corners of a hull (stored or built) placed by a local matrix, with
// its box kept. The shape does not own the corners: whoever supplied them keeps them alive for
// as long as the shape.

#include "engine/physics/hull/tHullVertices.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

namespace Ekr
{
class tConvexHullShape : public tCollisionShape
{
public:
    // Takes the global margin.
    tConvexHullShape(tHullVertices vertices, const Math::tMat3f& local) noexcept;

    // The local matrix becomes matrix × local matrix.
    void fTransform(const Math::tMat3f& matrix) noexcept override;
    // The corners' box grown by the margin, through the local matrix. A hull without corners
    // has the box of the local matrix's origin grown by the margin.
    void fRefreshBounds() noexcept override;
    Math::tAabbf fLocalBox() const noexcept override { return mBox; }
    Math::tAabbf fWorldBox() const noexcept override { return fLocalBoxInWorld(); }
    // The box of the corners through the owner's world matrix times the local matrix, with no
    // margin.
    void fDebugDraw() const override;

    const tHullVertices& fVertices() const noexcept { return mVertices; }
    const Math::tMat3f& fLocalMatrix() const noexcept { return mLocal; }
    // Replaces the local matrix and refreshes the box.
    void fSetLocalMatrix(const Math::tMat3f& local) noexcept
    {
        mLocal = local;
        fRefreshBounds();
    }

private:
    tHullVertices mVertices;
    Math::tMat3f mLocal;
    Math::tAabbf mBox;
};
} // namespace Ekr
