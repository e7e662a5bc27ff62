#include "game/player/tPlayerAction.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
namespace
{
// Script makes records of its own, at their defaults, and gets copies of the player's records.
struct tScriptMade
{
    static constexpr bool cConstruct = true;
    static constexpr bool cCopy = true;
};

void fScriptUseAction(tPlayerAction* action)
{
    action->fUse();
}
} // namespace

void tPlayerAction::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tPlayerAction, tScriptMade> action(vm.fVm());
    action.fVar("Icon", &tPlayerAction::mIcon)
        .fVar("LockedIcon", &tPlayerAction::mLockedIcon)
        .fVar("GameDollarCost", &tPlayerAction::mCost)
        .fVar("Index", &tPlayerAction::mIndex)
        .fVar("Name", &tPlayerAction::mName)
        .fFunc("UseAction", &fScriptUseAction);
    vm.fRootTable().fBind("PlayerAction", action);
}

tPlayerAction& tPlayerAction::operator=(const tPlayerAction& other)
{
    if (this == &other)
    {
        return *this;
    }
    mIcon = other.mIcon;
    mLockedIcon = other.mLockedIcon;
    mCost = other.mCost;
    mIndex = other.mIndex;
    mRow = other.mRow;
    mName = other.mName;
    mUseEvent.fDisconnectAll();
    for (tListener* listener : other.mUseEvent.mListeners)
    {
        mUseEvent.fConnect(listener);
    }
    return *this;
}
} // namespace Gav
