/*
 * Binds the tag's three names to the script class "WeaponTagLogic" as readable and writable
 * properties; the tag has no behaviour of its own here.
 */
#include "game/weapon/tWeaponTagLogic.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The member is a template argument, so each property gets its own plain function whose address
// can be passed to fProp. A further name needs only another pair of instantiations in
// fExportScriptInterface.
template <tStringPtr tWeaponTagLogic::*Member>
tStringPtr fGetName(tWeaponTagLogic& tag)
{
    return tag.*Member;
}
template <tStringPtr tWeaponTagLogic::*Member>
void fSetName(tWeaponTagLogic& tag, const tStringPtr& name)
{
    tag.*Member = name;
}
} // namespace

const tLogicClassToken tWeaponTagLogic::cClassToken{"tWeaponTagLogic"};

void tWeaponTagLogic::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "WeaponTagLogic",
        tScriptDerivedClass<tWeaponTagLogic, tLogic, tScriptCountedAlloc<tWeaponTagLogic>>(vm.fVm())
            .fProp("WeaponID", &fGetName<&tWeaponTagLogic::mWeaponID>, &fSetName<&tWeaponTagLogic::mWeaponID>)
            .fProp("WeaponPlayerShotStat", &fGetName<&tWeaponTagLogic::mWeaponPlayerShotStat>,
                   &fSetName<&tWeaponTagLogic::mWeaponPlayerShotStat>)
            .fProp("MeleeWeaponID", &fGetName<&tWeaponTagLogic::mMeleeWeaponID>,
                   &fSetName<&tWeaponTagLogic::mMeleeWeaponID>));
}
} // namespace Gav
