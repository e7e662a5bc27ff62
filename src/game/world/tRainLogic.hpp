#pragma once

// Keeps the entity that carries a level's rain around the first player's view (script class
// "RainLogic"): every frame the entity moves to player 0's viewport camera. Without player 0,
// its user or its viewport the entity stays where it is.

#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tRainLogic : public tDerivedLogic<tRainLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    void fOnSpawn() override { fOnPause(0); }
    void fOnDelete() override;
    // Paused: out of the act list; resumed: in it.
    void fOnPause(Ekr::u32 pauseMask) override;
    void fActST(Ekr::f32 dt) override;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};
} // namespace Gav
