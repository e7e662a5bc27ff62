#pragma once

// The script classes of the HUD elements in "Gui": script cannot make an element (the
// constructor leaves a script-made instance without one, and its properties then raise
// "'this' pointer is NULL!"), so scripts only ever hold elements native code handed them.

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::Gui
{
template <typename tElement>
using tHudScriptClass = Ekr::tScriptClass<tElement, Ekr::tScriptNoConstructor<tElement>>;
} // namespace Gav::Gui
