#include "game/player/match/tBarrage.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
void tBarrage::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind("Barrage",
                          Ekr::tScriptClass<tBarrage, Ekr::tScriptCountedAlloc<tBarrage>>(vm.fVm()));
}
} // namespace Gav
