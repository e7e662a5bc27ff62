#include "engine/script/tScript64.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
void tScript64::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind("Script64", tScriptClass<tScript64>(vm.fVm()));
}
} // namespace Ekr
