#include "game/unit/tLevelEventCallbacks.hpp"

#include "game/unit/tUnitLogic.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
tLevelEventCallbacks::~tLevelEventCallbacks()
{
    // The last list first.
    for (Ekr::s32 event = cEventCount; event-- > 0;)
    {
        mLists[event].fSetCount(0);
    }
}

void tLevelEventCallbacks::fAdd(Ekr::s32 event, const Ekr::tScriptFunction& function)
{
    if (fIsEvent(event))
    {
        mLists[event].fPushBack(function);
    }
}

void tLevelEventCallbacks::fFire(Ekr::s32 event, tUnitLogic& unit)
{
    if (!fIsEvent(event))
    {
        return;
    }
    // A function may delete the unit or register more: the table, the unit and each function
    // called are held for the call.
    const tLevelEventCallbacksPtr keep(this);
    const Ekr::tRefCounterPtr<Ekr::tLogic> keepUnit(&unit);
    for (Ekr::u32 i = 0; i < mLists[event].fCount(); ++i)
    {
        const Ekr::tScriptFunction function = mLists[event][i];
        Ekr::tEntity* owner = unit.fOwnerEntity();
        Ekr::tLogic* logic = owner != nullptr ? owner->fLogic() : nullptr;
        if (logic == nullptr || logic == &unit)
        {
            function.fCall(&unit);
        }
        else
        {
            function.fCall(logic);
        }
    }
}
} // namespace Gav
