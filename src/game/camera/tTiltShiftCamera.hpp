#pragma once

// The depth of field of the tilt-shift view: four values that level scripts set through the
// script class "TiltShiftCamera" and that the dev variable Renderer_PostEffects_TiltShiftCam_DOF
// overwrites whenever it changes. Whoever wrote last wins.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
struct tTiltShiftDepthOfField
{
    Ekr::f32 mValues[4] = {};
};

class tTiltShiftCamera
{
public:
    // The one store of the four values, in the order scripts pass them.
    static const tTiltShiftDepthOfField& fDepthOfField() noexcept;
    static void fSetDepthOfField(Ekr::f32 a, Ekr::f32 b, Ekr::f32 c, Ekr::f32 d) noexcept;
    // "TiltShiftCamera" with its static "SetDepthOfField".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};
} // namespace Gav
