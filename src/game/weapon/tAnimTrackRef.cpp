/*
 * Resolves a named motion state through entity, logic and animatable, but keeps only the weak
 * logic and the name. Each later query or start looks the state up again, so a state that has gone
 * is noticed before it is run.
 */
#include "game/weapon/tAnimTrackRef.hpp"

#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

bool tAnimTrackRef::fFind(tEntity* entity, const tStringPtr& name)
{
    // Cleared first, so a failed search does not leave the previous track behind.
    fClear();
    tLogic* logic = entity != nullptr ? entity->fLogic() : nullptr;
    tAnimatable* animatable = logic != nullptr ? logic->fAnimatable() : nullptr;
    if (animatable == nullptr || name.fEmpty() || animatable->fMotionMap().fIsNull() ||
        !animatable->fMotionMap().fIsLive() ||
        animatable->fMotionMap().fGetSlot(name.fCStr()).fIsNull())
    {
        return false;
    }
    mLogic.fReset(logic);
    mName = name;
    return true;
}

void tAnimTrackRef::fClear()
{
    mLogic.fUnlink();
    mName = tStringPtr();
}

tAnimatable* tAnimTrackRef::fAnimatable() const
{
    tLogic* logic = mLogic.fGet();
    return logic != nullptr ? logic->fAnimatable() : nullptr;
}

bool tAnimTrackRef::fBlocked() const
{
    const tAnimatable* animatable = fValid() ? fAnimatable() : nullptr;
    return animatable == nullptr || !animatable->fMotionMap().fIsLive() ||
           animatable->fMotionMap().fGetSlot(mName.fCStr()).fIsNull();
}

bool tAnimTrackRef::fStart(std::initializer_list<tParam> params) const
{
    if (fBlocked())
    {
        return false;
    }
    // fBlocked has just ruled out a null animatable.
    tAnimatable& animatable = *fAnimatable();
    HSQUIRRELVM vm = animatable.fMotionMap().fVm();
    sq_newtable(vm);
    for (const tParam& param : params)
    {
        sq_pushstring(vm, param.first, -1);
        sq_pushinteger(vm, static_cast<SQInteger>(param.second));
        // Takes the key and value off the stack, leaving the table on top for the next pair.
        sq_newslot(vm, -3, SQFalse);
    }
    // Made before the pop, while the table is still at -1.
    const tScriptObject table(vm, static_cast<SQInteger>(-1));
    sq_pop(vm, 1);
    return animatable.fExecuteMotionState(mName, table);
}
} // namespace Gav
