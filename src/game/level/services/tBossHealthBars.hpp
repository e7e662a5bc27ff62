#pragma once

// The level's boss health bars: the HUD element that shows every boss the level registers as a
// bar on the HUD of each local player and follows its health, stage and colour. The level makes
// one when it is made (through its services, for the user of the application's first player),
// puts its canvas on the HUD layer "alwaysShow" as it prepares, adds each boss that registers,
// hides the bars when a boss leaves, and lets go of it when play ends. This base does nothing
// with the calls: the HUD's list (Gui::tScreenSpaceHealthBarList) answers them. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"

namespace Ekr
{
class tLogic;
}

namespace Gav
{
class tBossHealthBars : public Ekr::tScriptObjectPtr
{
public:
    // The HUD layer the bars' canvas sits on for the whole level.
    static constexpr const char* cHudLayer = "alwaysShow";

    explicit tBossHealthBars(const Ekr::tResourcePtr& script = {}) : Ekr::tScriptObjectPtr(script) {}

    virtual void fAddBoss(Ekr::tLogic& /*boss*/) {}
    virtual void fHideAll() {}
    virtual void fSetHealth(Ekr::f32 /*fraction*/) {}
    virtual void fSetStage(Ekr::u32 /*stage*/, Ekr::f32 /*value*/) {}
    virtual void fSetColor(const Ekr::Math::tVec4f& /*colour*/) {}
    // Puts the canvas on the HUD layer of that name; nothing without a canvas or a HUD.
    virtual void fPutOnHudLayer(const char* /*layer*/) {}
    // Takes the canvas off the frame it sits on; nothing without a canvas.
    void fDetachCanvas()
    {
        if (Ekr::Gui::tCanvas* const canvas = mCanvas.fNative())
        {
            canvas->fRemoveFromParent();
        }
    }
};

using tBossHealthBarsPtr = Ekr::tRefCounterPtr<tBossHealthBars>;
} // namespace Gav
