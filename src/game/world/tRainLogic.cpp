/*
 * Moves its entity to the eye of player 0's camera in each act step while it is not paused, asking
 * the unit services for the view anew every time.
 */
#include "game/world/tRainLogic.hpp"

#include "game/unit/tUnitServices.hpp"
#include "game/unit/controls/tUnitPlayerLooks.hpp"

#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tRainLogic::cClassToken{"tRainLogic"};

void tRainLogic::fOnDelete()
{
    fRunListRemoveAll();
}

void tRainLogic::fOnPause(Ekr::u32 pauseMask)
{
    fRunListInsertOrRemove(Ekr::cRunListActST, pauseMask != 0);
}

void tRainLogic::fActST(Ekr::f32)
{
    Ekr::tEntity* owner = fOwnerEntity();
    tUnitPlayerLooks::tView view;
    // A view can be answered with a null camera, when the player has no viewport, so the camera is
    // tested as well as the result.
    if (owner == nullptr || !tUnitServices::fGet().fPlayerView(0, view) || view.mCamera == nullptr)
    {
        return;
    }
    owner->fMoveTo(view.mCamera->fEye());
}

void tRainLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "RainLogic",
        Ekr::tScriptDerivedClass<tRainLogic, Ekr::tLogic, Ekr::tScriptCountedAlloc<tRainLogic>>(vm.fVm()));
}
} // namespace Gav
