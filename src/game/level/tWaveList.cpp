#include "game/level/tWaveList.hpp"

#include "engine/script/ScriptStack.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptObject.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// Lists are made by the wave manager and the loaders, never by script.
template <typename T>
struct tScriptCountedNoConstructor
{
    static constexpr bool cConstruct = false;
    static constexpr bool cCopy = false;
    static constexpr bool cCounted = true;
};

tStringPtr fScriptName(tWaveList& list)
{
    return list.fName();
}
bool fScriptIsActive(tWaveList& list)
{
    return list.fActive();
}
void fScriptSetHealthModifier(tWaveList& list, f32 modifier)
{
    list.fSetHealthModifier(modifier);
}
// The wave of the index, null out of range.
tScriptObject fScriptWave(tWaveList& list, s32 index)
{
    tWaveDesc* wave = index >= 0 ? list.fWave(static_cast<u32>(index)) : nullptr;
    HSQUIRRELVM vm = fCurrentScriptVm();
    return wave != nullptr && vm != nullptr ? fMakeCountedScriptInstance(vm, wave) : tScriptObject();
}
} // namespace

void tWaveList::fExportScriptInterface(tScriptVm& vm)
{
    tWaveDesc::fExportScriptInterface(vm);
    vm.fRootTable().fBind("WaveList", tScriptClass<tWaveList, tScriptCountedNoConstructor<tWaveList>>(vm.fVm())
                                          .fFunc("Name", &fScriptName)
                                          .fFunc("IsActive", &fScriptIsActive)
                                          .fFunc("SetHealthModifier", &fScriptSetHealthModifier)
                                          .fFunc("Wave", &fScriptWave));
}
} // namespace Gav
