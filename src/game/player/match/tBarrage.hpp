#pragma once

// A barrage: the special attack a player earns in a level and then sets off. Its kinds (shells,
// launched waves, timed effects), its table data, sounds and perk effects come with the barrage
// kinds; what is here is the progress of its active phase, from 0 to 1, that the HUD shows.
// Scripts make barrages as instances of "Barrage" and hand them to a player's barrage list.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tBarrage : public Ekr::tRefCounter
{
public:
    virtual Ekr::f32 fProgress() const noexcept { return mProgress; }

    // The script class "Barrage": a script-made instance holds a count on its barrage.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::f32 mProgress = 0.0f;
};
using tBarragePtr = Ekr::tRefCounterPtr<tBarrage>;
} // namespace Gav
