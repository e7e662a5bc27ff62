#pragma once

// A development aid: one entity of the running game may be the probe, with a probe position
// beside it. While `Debug_EntityStats_Render` is on, the overlay outlines the probe entity's box
// in the application's debug geometry and shows a text of the probe position and the entity's
// description (the application's own without a probe entity) on the status canvas. Main
// thread only; the probe is held with a count.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/ui/canvas/tText.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tEntity;
class tLogic;

class tEntityStatsProbe
{
public:
    // Once a frame, from the application's development texts.
    static void fDrawOverlay();

    // A new counted reference to the probe entity; null when there is none.
    static tRefCounterPtr<tEntity> fProbeEntity();
    // The probe entity's logic; null without a probe entity.
    static tLogic* fProbeLogic();
    static void fSelectEntity(tEntity* entity);
    static void fClear();
    static const Math::tVec3f& fProbePosition() noexcept;
    static void fSetProbePosition(const Math::tVec3f& position) noexcept;

    // The overlay's text; null until the overlay first drew.
    static Gui::tText* fOverlayText() noexcept;
};
} // namespace Ekr
