#pragma once

// The script classes of logic events: "LogicEvent", "EventContext" and the five context kinds
// "StringEventContext", "IntEventContext", "BoolEventContext", "ObjectEventContext" and
// "Vec3fEventContext", all in the root table. A context made by script ("constructor",
// "Construct") belongs to its instance; one handed out by "Context" or "Convert" does not.

#include "engine/script/tScriptObject.hpp"

namespace Ekr
{
class tEventContext;
class tScriptVm;

void fExportLogicEvents(tScriptVm& vm);

// The native context of an instance of any context class; null for anything else.
tEventContext* fScriptEventContext(const tScriptObject& object) noexcept;
} // namespace Ekr
