#pragma once

// A box shape: an oriented box whose half extents are stored shrunk by the margin (never below
// 0.04), so that with the margin it keeps the size it was made with.

#include "engine/math/tObb.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

namespace Ekr
{
class tBoxShape : public tCollisionShape
{
public:
    // Takes the global margin.
    explicit tBoxShape(const Math::tObbf& box) noexcept;

    // Scale in the matrix moves into the half extents.
    void fTransform(const Math::tMat3f& matrix) noexcept override;
    // The box of the eight corners, grown by the margin.
    Math::tAabbf fLocalBox() const noexcept override;
    Math::tAabbf fWorldBox() const noexcept override { return fLocalBoxInWorld(); }
    // The box in world space, each extent grown by the margin.
    void fDebugDraw() const override;

    const Math::tObbf& fBox() const noexcept { return mBox; }
    // Replaces the box in place, its half extents shrunk by the margin as at construction.
    void fSetBox(const Math::tObbf& box) noexcept;

    // The smallest stored half extent.
    static constexpr f32 cMinHalfExtent = 0.04f;

private:
    Math::tObbf mBox;
    // The box's bounds with the margin, made again whenever the box changes: the world's step
    // asks for them for every moving box.
    Math::tAabbf mLocalBox;
};
} // namespace Ekr
