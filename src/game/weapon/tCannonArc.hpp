#pragma once

// The predicted flight of a player's cannon shell drawn into the world: a flat ribbon along the
// trajectory that ends in an arrow head short of the impact point, edged by two line strips. The
// ribbon runs from the barrel's width through half the given width to the arrow head, tapering
// over Gameplay_Weapon_CannonArc_TaperLength, and stops Gameplay_Weapon_CannonArc_HeightAboveTerrain
// before the impact. Its three renderables stand below the parent entity with identity matrices,
// so the trajectory's points are world points; the view mask keeps them to one player's
// viewport. Main thread.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderState.hpp"

namespace Ekr
{
class tEntity;
class tResource;
namespace Gfx
{
class tLineListEntity;
class tQuadListEntity;
} // namespace Gfx
} // namespace Ekr

namespace Gav
{
class tCannonArc : public Ekr::tRefCounter
{
public:
    // A place on the trajectory: P[i - 1] + (P[i] - P[i - 1]) x t for a segment index i from 1,
    // P[0] for index 0.
    struct tPosition
    {
        Ekr::u32 mIndex = 0;
        Ekr::f32 mT = 0.0f;
    };

    // The ribbon draws the texture (the scene depot's arrow texture when null) with the
    // full-bright material, the edges with the solid-colour one, from the default allocators; all
    // three spawned hidden below the parent.
    explicit tCannonArc(Ekr::tEntity& parent, Ekr::tResource* texture = nullptr);
    ~tCannonArc() override;

    // Rebuilds the ribbon and both edges from a trajectory of `count` points (barrel first,
    // impact last) with the half-width; fewer than two points draw nothing.
    void fBuild(const Ekr::Math::tVec3f* points, Ekr::u32 count, Ekr::f32 halfWidth);
    // The hidden bit on all three renderables, and whether all three carry it.
    void fSetHidden(bool hidden);
    bool fIsHidden() const noexcept;
    void fSetTint(const Ekr::Math::tVec4f& tint);
    // One bit per viewport index; the cannon gives its player's viewport alone.
    void fSetViewportMask(Ekr::u32 mask) noexcept;

    // Moves the position back along the trajectory by the distance. A negative distance, or one
    // that runs out of trajectory, leaves P[0] (index 0) and fails; 0 moves nothing.
    static bool fWalkBack(const Ekr::Math::tVec3f* points, Ekr::f32 distance, tPosition& position) noexcept;
    static Ekr::Math::tVec3f fPointAt(const Ekr::Math::tVec3f* points, const tPosition& position) noexcept;
    // The length of the trajectory from P[0] to the position.
    static Ekr::f32 fLengthTo(const Ekr::Math::tVec3f* points, const tPosition& position) noexcept;

    Ekr::Gfx::tQuadListEntity& fRibbon() const noexcept { return *mRibbon; }
    // 0 the left edge, 1 the right.
    Ekr::Gfx::tLineListEntity& fEdge(Ekr::u32 side) const noexcept { return *mEdges[side]; }

private:
    Ekr::tRefCounterPtr<Ekr::Gfx::tLineListEntity> mEdges[2];
    Ekr::tRefCounterPtr<Ekr::Gfx::tQuadListEntity> mRibbon;
    // The ribbon's draw state: the engine's default, seen from both sides.
    Ekr::Gfx::tRenderState mRibbonDrawState;
};

using tCannonArcPtr = Ekr::tRefCounterPtr<tCannonArc>;
} // namespace Gav
