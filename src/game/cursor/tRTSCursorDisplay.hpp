#pragma once

// What the RTS build cursor draws on the ground, built each frame from where the cursor is and
// what it hovers: a thin circle at the cursor (with a small inner one over nothing), two
// pulsing arrows either side of a hovered unit, and for a hovered turret its weapon range as a
// band of quads on the terrain (inner and outer range along its firing arc, with legs along the
// arc's edges) and the range its upgrade would give. With a mouse the circles and arrows are
// left out. The cursor fades out as a turret's rings fade in and back. In multiplayer a second
// circle shows the cursor of a player without a local user: green in co-op, red in versus.
//
// A local player's display also keeps the hover panel of the unit under the cursor (the HUD's
// world-space control), shown over the unit while the cursor is free and the panel allowed.
//
// The parts are kept as coloured lines and quads with a hidden flag and a tint each, and each
// frame handed to renderables of the renderer's dynamic geometry: the two cursors as line lists,
// the arrows and the three ring parts as quad lists, shown only in the owner's viewport (the
// other cursor's look in no viewport of a local player's). Their device objects come from the
// debug geometry; without them the renderables draw nothing. Tints are shared by every cursor.
// Main thread only.

#include "game/hud/world/tRtsHoverText.hpp"

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "engine/scene/render/tTextureReference.hpp"

#include <vector>

namespace Ekr
{
class tDevice;
class tEntity;
class tResource;
class tScriptVm;
class tSceneGraph;
} // namespace Ekr

namespace Ekr::Gfx
{
class tDebugLineEntity;
class tFullBrightMaterial;
class tGeometryBufferVRamAllocator;
class tIndexBufferVRamAllocator;
class tMaterial;
class tQuadListEntity;
class tRenderableEntity;
} // namespace Ekr::Gfx

namespace Gav
{
class tPlayer;
class tUnitLogic;

class tRTSCursorDisplay
{
public:
    struct tVertex
    {
        Ekr::Math::tVec3f mPosition;
        Ekr::Math::tVec4f mColour;
        Ekr::Math::tVec2f mUv;
    };
    // Lines as vertex pairs, quads as four vertices each.
    struct tPart
    {
        std::vector<tVertex> mVertices;
        bool mHidden = false;
        Ekr::Math::tVec4f mTint{1.0f, 1.0f, 1.0f, 1.0f};
        Ekr::u32 fQuadCount() const noexcept { return static_cast<Ekr::u32>(mVertices.size() / 4); }
        Ekr::u32 fLineCount() const noexcept { return static_cast<Ekr::u32>(mVertices.size() / 2); }
    };

    // What the parts draw with: the lines with a material and allocators of position-and-colour
    // vertices (in the engine's default state without the depth test); the quads with the
    // full-bright material file, a texture (white shows them in their own colours) and
    // allocators of position, colour and texture-coordinate vertices.
    struct tDrawSetup
    {
        Ekr::tDevice* mDevice = nullptr;
        Ekr::Gfx::tMaterial* mLineMaterial = nullptr;
        Ekr::Gfx::tGeometryBufferVRamAllocator* mLineVertices = nullptr;
        Ekr::Gfx::tIndexBufferVRamAllocator* mLineIndices = nullptr;
        Ekr::tResource* mQuadMaterialFile = nullptr;
        Ekr::Gfx::tTextureReference mQuadTexture;
        Ekr::Gfx::tGeometryBufferVRamAllocator* mQuadVertices = nullptr;
        Ekr::Gfx::tIndexBufferVRamAllocator* mQuadIndices = nullptr;
    };

    // The player is not owned. Multiplayer (not single player) gives the other cursor; a player
    // without a local user gets only the cursor parts.
    tRTSCursorDisplay(tPlayer* player, bool multiplayer, bool coOp);
    ~tRTSCursorDisplay();
    tRTSCursorDisplay(const tRTSCursorDisplay&) = delete;
    tRTSCursorDisplay& operator=(const tRTSCursorDisplay&) = delete;

    // The renderables and the hover panel join the scene below its root (identity transform),
    // and leave it.
    void fAttach(Ekr::tEntity& root);
    void fDetach();
    // The device objects the renderables draw with from now on.
    void fSetupDrawing(const tDrawSetup& setup);

    // The visibility of the parts for a display mode: 0 the cursor, 1 a unit menu, 2 hidden, 3
    // over a build site, 4 over a unit with a facing.
    void fSetMode(Ekr::s32 mode);
    Ekr::s32 fMode() const noexcept { return mMode; }
    // One frame: the cursor frame's position is the cursor point, its forward axis the camera's
    // heading; the hovered entity may be null. The hover panel shows the hovered unit only when
    // `hoverText` allows it.
    void fUpdate(Ekr::f32 dt, const Ekr::Math::tMat3f& frame, Ekr::f32 radius, Ekr::tEntity* hovered,
                 bool keyboardMouse, bool hoverText);
    // The hover panel refreshes all it shows, as for a new unit.
    void fRefreshHoverText();
    // The hover panel; null for a player without a local user.
    const Gui::tRtsHoverText* fHoverText() const noexcept { return mHoverText.fGetRawPtr(); }
    // The rings are built again in the next update with a turret.
    void fSetRebuild() noexcept { mRebuild = true; }
    void fShowUpgradeRangeRings(bool show);
    static Ekr::f32 fRangeFadeLerp() noexcept;

    const tPart& fCursor() const noexcept { return mCursor; }
    // Null in a single-player game.
    const tPart* fOtherCursor() const noexcept { return mHasOtherCursor ? &mOtherCursor : nullptr; }
    const tPart& fArrows() const noexcept { return mArrows; }
    const tPart& fRangeRing() const noexcept { return mRangeRing; }
    const tPart& fRangeLegs() const noexcept { return mRangeLegs; }
    const tPart& fUpgradeRangeRing() const noexcept { return mUpgradeRangeRing; }
    Ekr::f32 fRingAlpha() const noexcept { return mRingAlpha; }
    Ekr::f32 fCursorAlpha() const noexcept { return mCursor.mTint.w; }
    Ekr::u32 fRingBuilds() const noexcept { return mRingBuilds; }
    // The renderables: the cursor's and the other cursor's lines (null in a single-player
    // game), the arrows and the rings (null for a player without a local user).
    Ekr::Gfx::tDebugLineEntity* fCursorRenderable() const noexcept { return mCursorLines.fGetRawPtr(); }
    Ekr::Gfx::tDebugLineEntity* fOtherCursorRenderable() const noexcept
    {
        return mOtherCursorLines.fGetRawPtr();
    }
    Ekr::Gfx::tQuadListEntity* fArrowsRenderable() const noexcept { return mArrowQuads.fGetRawPtr(); }
    Ekr::Gfx::tQuadListEntity* fRangeRingRenderable() const noexcept { return mRingQuads.fGetRawPtr(); }
    Ekr::Gfx::tQuadListEntity* fRangeLegsRenderable() const noexcept { return mLegQuads.fGetRawPtr(); }
    Ekr::Gfx::tQuadListEntity* fUpgradeRangeRingRenderable() const noexcept
    {
        return mUpgradeQuads.fGetRawPtr();
    }

    // The shared tints, red, green, blue, alpha.
    static Ekr::Math::tVec4f& fCursorTint() noexcept;
    static Ekr::Math::tVec4f& fRangeRingTint() noexcept;
    // "RTSCursorDisplay": "SetRTSCursorBrightnessAndAlpha", "SetRangeRingBrightnessAndAlpha",
    // "SetRTSCursorTint", "SetRangeRingTint".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // The weight of a circle vertex at the angle: 1 on the half toward the camera (pi/2 to
    // 3 pi/2), fading to 0 over a quarter turn on each side of the far half.
    static Ekr::f32 fArcWeight(Ekr::f32 angle) noexcept;
    // The ranges a turret's next upgrade on its range track would give its first weapon; left
    // as they are without one (the purchase menu shows the ghost's too).
    static void fUpgradedRanges(const tUnitLogic& unit, Ekr::f32& inner, Ekr::f32& outer);

private:
    void fCircle(tPart& part, const Ekr::Math::tMat3f& frame, Ekr::f32 radius,
                 const Ekr::Math::tVec4f& colour) const;
    void fBuildArrows(const Ekr::Math::tMat3f& frame, Ekr::f32 unitRadius);
    void fBuildRings(tUnitLogic& unit, Ekr::f32 inner, Ekr::f32 outer, Ekr::f32 upgradedInner,
                     Ekr::f32 upgradedOuter);
    void fRingArc(tPart& part, const tUnitLogic& unit, Ekr::f32 radius, Ekr::f32 start, Ekr::f32 length,
                  const Ekr::Math::tVec3f& colour);
    void fLeg(tPart& part, const tUnitLogic& unit, Ekr::f32 angle, Ekr::f32 to,
              const Ekr::Math::tVec3f& colour);
    void fQuad(tPart& part, const Ekr::Math::tVec3f (&corners)[4], const Ekr::Math::tVec4f (&colours)[4],
               Ekr::f32 u0, Ekr::f32 u1);
    Ekr::Math::tVec3f fSnap(const tUnitLogic& unit, const Ekr::Math::tVec3f& point) const;
    void fClearRings();
    // The parts into their renderables: vertices, box, tint and hidden flag.
    void fSubmit();
    void fApplyVisibility();
    template <typename tVisit>
    void fForEachRenderable(tVisit&& visit) const;

    tPlayer* mPlayer;
    bool mLocal;
    bool mHasOtherCursor;
    bool mCoOp;
    tPart mCursor;
    tPart mOtherCursor;
    tPart mArrows;
    tPart mRangeRing;
    tPart mRangeLegs;
    tPart mUpgradeRangeRing;
    Ekr::f32 mArrowPhase = 0.0f;
    Ekr::s32 mMode = 0;
    Ekr::s32 mLastFacing = -1;
    bool mRebuild = false;
    Ekr::Math::tVec3f mRingBoundsMin{1.0e10f};
    Ekr::Math::tVec3f mRingBoundsMax{-1.0e10f};
    Ekr::f32 mArcStart = 0.0f;
    Ekr::f32 mArcLength = 0.0f;
    std::vector<Ekr::f32> mRingHeights;
    std::vector<Ekr::f32> mLegHeights;
    Ekr::f32 mRingAlpha = 0.0f;
    Ekr::u32 mRingBuilds = 0;
    // The allocators the renderables' ranges come from, whose writes each frame sends.
    Ekr::tRefCounterPtr<Ekr::Gfx::tGeometryBufferVRamAllocator> mLineVertices;
    Ekr::tRefCounterPtr<Ekr::Gfx::tIndexBufferVRamAllocator> mLineIndices;
    Ekr::tRefCounterPtr<Ekr::Gfx::tGeometryBufferVRamAllocator> mQuadVertices;
    Ekr::tRefCounterPtr<Ekr::Gfx::tIndexBufferVRamAllocator> mQuadIndices;
    // The cursors draw over the ground whatever lies in front of them; the quads blend in where
    // the ground shows.
    Ekr::Gfx::tRenderState mCursorState;
    Ekr::Gfx::tRenderState mRingState;
    Ekr::tRefCounterPtr<Ekr::Gfx::tFullBrightMaterial> mQuadMaterial;
    Ekr::tRefCounterPtr<Ekr::Gfx::tDebugLineEntity> mCursorLines;
    Ekr::tRefCounterPtr<Ekr::Gfx::tDebugLineEntity> mOtherCursorLines;
    Ekr::tRefCounterPtr<Ekr::Gfx::tQuadListEntity> mArrowQuads;
    Ekr::tRefCounterPtr<Ekr::Gfx::tQuadListEntity> mRingQuads;
    Ekr::tRefCounterPtr<Ekr::Gfx::tQuadListEntity> mLegQuads;
    Ekr::tRefCounterPtr<Ekr::Gfx::tQuadListEntity> mUpgradeQuads;
    // The hover panel and the unit it was last given (the display's hovered one, or none).
    Gui::tRtsHoverTextPtr mHoverText;
    Ekr::tEntityWeakPtr mHoverTextUnit;
    // The hovered unit the panel was last given, while it is there; null otherwise.
    const Gui::tHoverUnit* fHoverTextFace() const;
};
} // namespace Gav
