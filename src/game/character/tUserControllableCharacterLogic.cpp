// The script class of the player-controllable soldier.

#include "game/character/tUserControllableCharacterLogic.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
namespace
{
// The soldier's leg targets, made on first read; the instance holds a count on them, so a script
// that keeps it outlives nothing it points at.
Ekr::tScriptObject fScriptIKLegs(tUserControllableCharacterLogic& character)
{
    return Ekr::fMakeCountedScriptInstance(Ekr::fCurrentScriptVm(), &character.fIKLegs());
}

bool fScriptSprinting(tUserControllableCharacterLogic& character)
{
    return character.fSprinting();
}
} // namespace

void tUserControllableCharacterLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "UserControllableCharacterLogic",
        Ekr::tScriptDerivedClass<tUserControllableCharacterLogic, tCharacterLogic,
                                 Ekr::tScriptNoConstructor<tUserControllableCharacterLogic>>(vm.fVm())
            .fProp("IKLegs", &fScriptIKLegs)
            .fProp("Sprinting", &fScriptSprinting));
}
} // namespace Gav
