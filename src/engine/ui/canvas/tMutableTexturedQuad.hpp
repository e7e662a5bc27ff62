#pragma once

// A textured quad whose vertices script lays out itself (script class "MutableTexturedQuad" of
// namespace "Gui"): single texture coordinates, and one quarter of a radial wipe, so that four
// of them (one per quarter) show a picture filled like a clock hand sweeping over it.

#include "engine/ui/canvas/tTexturedQuad.hpp"

namespace Ekr::Gui
{
class tMutableTexturedQuad : public tTexturedQuad
{
public:
    enum : s32
    {
        cClockwise = 0,
        cCounterClockwise = 1,
    };

    using tTexturedQuad::tTexturedQuad;

    // Kept for scripts that call it: it changes nothing.
    void fSetVertexPos(s32 index, const Math::tVec2f& position) noexcept { (void)index, (void)position; }
    // One vertex's texture coordinate; indices above 3 are ignored.
    void fSetVertexUV(s32 index, const Math::tVec2f& uv);
    // Quarter `quarter` (0 to 3; others are ignored) of a wipe at the angle: empty before its
    // range, the whole rectangle after it, a triangle or a quadrilateral within it. The canvas
    // rectangle changes only when the quarter is full.
    void fSetAngleLayout(s32 quarter, f32 angle, const Math::tRect& texture, const Math::tRect& position,
                         s32 direction);

    // Also "DIRECTION_CLOCKWISE" and "DIRECTION_COUNTERCLOCKWISE".
    static void fExportScriptInterface(tScriptVm& vm);
};
} // namespace Ekr::Gui
