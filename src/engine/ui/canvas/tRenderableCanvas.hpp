#pragma once

// The canvas that draws itself: a canvas that is also a render instance, whose tint is its world
// colour and whose world matrix follows its world state (the translation snapped to whole pixels
// while the canvas is neither turned nor scaled, so that quads and text stay sharp). It carries
// the scissor rectangle and drop-shadow settings the font material reads. A render batch of
// null draws nothing; the quads, lines, texts and movies that derive from it set their batch.

#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/scene/render/tRenderInstance.hpp"
#include "engine/scene/render/tRenderState.hpp"

namespace Ekr::Gui
{
// A colour as the solid-colour vertices hold it: each component the byte
// trunc(clamp(c * 255, 0, 255)), red in the lowest byte, alpha in the highest.
u32 fPackVertexColor(const Math::tVec4f& rgba) noexcept;

// The state the 2-D geometry of quads and lines draws in, whatever their material's: colour
// written, blended by source alpha over one minus it, both faces (the layer's y runs downwards,
// which turns the quads' winding), no depth.
inline constexpr Gfx::tRenderState cCanvasRenderState{
    Gfx::tRenderState::cColorWrites | Gfx::tRenderState::cBlend | Gfx::tRenderState::cNoCulling, 0, 0x32, 0, 0};

class tRenderableCanvas : public tCanvas, public Gfx::tRenderInstance
{
public:
    // Below this render alpha a batch draws through its translucent variant.
    static constexpr f32 cOpaqueAlpha = 254.0f / 255.0f;

    tRenderableCanvas() noexcept;
    ~tRenderableCanvas() override;

    // Nothing when renderable canvases are hidden (TrailerControls_RenderableCanvas_Show), the
    // canvas is disabled or invisible, it has no batch or its alpha is within 1e-5 of 0; else
    // one item of its batch (the translucent variant below cOpaqueAlpha, unless the material
    // blends already) at its world depth.
    void fAddToRenderList(tCanvasDrawTarget& list) const override;
    // The item alone, whatever the canvas's flags and alpha: its batch (nothing without one,
    // the translucent variant below cOpaqueAlpha) at its world depth. For owners that draw
    // their parts themselves.
    void fAddRenderItem(tCanvasDrawTarget& list) const;
    // Stores the rectangle and marks the scissor set; the mark stays set.
    void fSetScissorRect(const Math::tRect& rect) override;
    void fOnTransformChanged() override;
    void fOnColorChanged() override;
    void fOnParentTransformChanged() override;
    void fOnParentColorChanged() override;
    const Gfx::tTextSettings* fTextSettings() const override { return &mTextSettings; }

    const Math::tMat3f& fObjectToWorld() const noexcept { return mObjectToWorld; }
    const Math::tRect& fScissorRect() const noexcept { return mScissorRect; }
    bool fScissorSet() const noexcept { return mTextSettings.mScissor; }
    void fSetDropShadow(bool shadow) noexcept { mTextSettings.mShadow = shadow; }
    bool fDropShadow() const noexcept { return mTextSettings.mShadow; }
    void fSetDropShadowOffset(u8 dx, u8 dy) noexcept
    {
        mTextSettings.mShadowDx = dx;
        mTextSettings.mShadowDy = dy;
    }

    // Script class "RenderableCanvas" of namespace "Gui", derived from "Canvas".
    static void fExportScriptInterface(tScriptVm& vm);

protected:
    // A batch over the material (taken over) that is never released: the shared batch of a
    // canvas kind whose material draws its items itself.
    static Gfx::tRenderBatch* fMakeKeptBatch(Gfx::tMaterial* material);
    // The matrix from the world state.
    void fRebuildMatrix() noexcept;
    void fCopyRenderColor() noexcept { mTint = mWorld.mRgba; }

private:
    Math::tMat3f mObjectToWorld = Math::tMat3f::cIdentity;
    Math::tRect mScissorRect;
    // The scissor (left, top, right, bottom) and the drop shadow as the font material reads them.
    Gfx::tTextSettings mTextSettings;
};
} // namespace Ekr::Gui
