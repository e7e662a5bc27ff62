/*
 * Passes the logic's spawn and deletion on to its one animatable and uses the pause handler, with
 * a mask of 0, to join the run lists.
 */
#include "game/world/tSimpleAnimLogic.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tSimpleAnimLogic::cClassToken{"tSimpleAnimLogic"};

tSimpleAnimLogic::tSimpleAnimLogic()
{
    mAnimatable.fSetOwnerLogic(this);
}

tSimpleAnimLogic::~tSimpleAnimLogic() = default;

void tSimpleAnimLogic::fOnSpawn()
{
    // The animatable is spawned before the lists are joined, so no animate or move step reaches it
    // earlier.
    mAnimatable.fOnSpawn();
    fOnPause(0);
}

void tSimpleAnimLogic::fOnDelete()
{
    mAnimatable.fOnDelete();
    Ekr::tLogic::fOnDelete();
}

void tSimpleAnimLogic::fOnPause(Ekr::u32 pauseMask)
{
    fRunListInsertOrRemove(Ekr::cRunListAnimateMT, pauseMask != 0);
    fRunListInsertOrRemove(Ekr::cRunListMoveST, pauseMask != 0);
}

void tSimpleAnimLogic::fOnAnimatableReady()
{
    // Done here and not at spawn, because the skeleton that sends the events may not exist until
    // now.
    mAnimatable.fAddEventReceiver(this);
}

void tSimpleAnimLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "SimpleAnimLogic",
        Ekr::tScriptDerivedClass<tSimpleAnimLogic, Ekr::tLogic, Ekr::tScriptCountedAlloc<tSimpleAnimLogic>>(
            vm.fVm()));
}
} // namespace Gav
