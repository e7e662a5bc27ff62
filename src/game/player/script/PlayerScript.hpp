#pragma once

// The members of the script class "Player" that the player's own parts serve: team, money,
// tickets, statistics, cameras, sound, the save device and the five script variables. The
// application binds the class and adds these.

#include "game/player/tPlayer.hpp"

#include "engine/script/tScriptClass.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::PlayerScript
{
// The binder of "Player". Its methods refuse a call on anything but a player instance with the
// one error "'this' pointer is NULL!": on null, on a number or a table, and on the instance of
// a player that is gone (the player cuts its instance off as it dies).
class tPlayerClass : public Ekr::tScriptClass<tPlayer, Ekr::tScriptNoConstructor<tPlayer>>
{
public:
    using tBase = Ekr::tScriptClass<tPlayer, Ekr::tScriptNoConstructor<tPlayer>>;
    explicit tPlayerClass(HSQUIRRELVM vm) : tBase(vm) {}

    template <typename F>
    tPlayerClass& fFunc(const char* name, F routine)
    {
        if (fData().fIsMade() && fData().mVm == mVm)
        {
            sq_pushobject(mVm, fData().mClass);
            sq_pushstring(mVm, name, -1);
            Ekr::fPushScriptRoutine(mVm, routine);
            sq_newclosure(mVm, &fThunk<F>, 1);
            sq_newslot(mVm, -3, SQFalse);
            sq_pop(mVm, 1);
        }
        return *this;
    }
    template <typename G, typename S>
    tPlayerClass& fProp(const char* name, G getter, S setter)
    {
        tBase::fProp(name, getter, setter);
        return *this;
    }
    template <typename G>
    tPlayerClass& fProp(const char* name, G getter)
    {
        tBase::fProp(name, getter);
        return *this;
    }

private:
    template <typename F>
    static SQInteger fThunk(HSQUIRRELVM vm)
    {
        if (sq_gettype(vm, 1) != OT_INSTANCE)
        {
            return sq_throwerror(vm, "'this' pointer is NULL!");
        }
        return Ekr::fScriptMemberThunk<tPlayer, F>(vm);
    }
};

void fAddMembers(tPlayerClass& player);
// The script class "EarnedItemData" of what a player earned in a level ("Type", "Value" and
// "Deferred"; script makes its own, Type -1, Value -1, Deferred 0, and receives copies), then
// the six EARNED_ITEM_TYPE_ constants.
void fExportEarnedItemData(Ekr::tScriptVm& vm);
} // namespace Gav::PlayerScript
