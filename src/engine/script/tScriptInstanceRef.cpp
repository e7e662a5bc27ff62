#include "engine/script/tScriptInstanceRef.hpp"

#include "engine/script/tScriptFunction.hpp"

namespace Ekr
{
std::string fScriptDebugTypeName(const tScriptObject& object)
{
    std::string name = "(unknown)";
    if (object.fIsNull() || !object.fIsLive())
    {
        return name;
    }
    const tScriptFunction function(object, "DebugTypeName");
    if (!function.fIsNull())
    {
        // A failed call keeps "(unknown)"; the call leaves the stack as it found it.
        function.fEvaluate(name);
    }
    return name;
}
} // namespace Ekr
