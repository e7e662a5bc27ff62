#include "engine/script/ScriptThunks.hpp"

#include "engine/script/tScriptClass.hpp"

#include <string>

namespace Ekr
{
namespace
{
// Looks the key in slot 2 up in the accessor table (the free variable) and calls what it finds
// on the instance in slot 1, with the value in slot 3 when there is one.
SQInteger fCallAccessor(HSQUIRRELVM vm, bool set)
{
    const SQInteger table = sq_gettop(vm);
    sq_push(vm, 2);
    if (SQ_FAILED(sq_get(vm, table)))
    {
        // Not a variable or property: the metamethod reports a missing member by failing with
        // a null error, so that the VM goes on as for any missing slot (an identifier used in
        // a method falls back to the root table; anything else is an index error).
        sq_reseterror(vm);
        return SQ_ERROR;
    }
    sq_push(vm, 1);
    if (set)
    {
        sq_push(vm, 3);
    }
    if (SQ_FAILED(sq_call(vm, set ? 2 : 1, set ? SQFalse : SQTrue, SQFalse)))
    {
        return SQ_ERROR;
    }
    return set ? 0 : 1;
}
} // namespace

SQInteger fScriptGetMember(HSQUIRRELVM vm)
{
    return fCallAccessor(vm, false);
}

SQInteger fScriptSetMember(HSQUIRRELVM vm)
{
    if (sq_gettop(vm) < 4)
    {
        return sq_throwerror(vm, "wrong number of parameters");
    }
    return fCallAccessor(vm, true);
}

std::string fScriptOverloadName(const char* name, u32 argumentCount)
{
    return std::string("__sqrat_ol_ ") + name + "_" + std::to_string(argumentCount);
}

SQInteger fScriptOverloadDispatch(HSQUIRRELVM vm)
{
    const SQInteger top = sq_gettop(vm);
    const SQInteger argumentCount = top - 2;
    const SQChar* name = nullptr;
    sq_getstring(vm, top, &name);
    const std::string overload =
        fScriptOverloadName(name != nullptr ? name : "", static_cast<u32>(argumentCount));
    sq_pushstring(vm, overload.c_str(), static_cast<SQInteger>(overload.size()));
    if (SQ_FAILED(sq_get(vm, 1)))
    {
        // No overload takes this many arguments: the result is null.
        sq_reseterror(vm);
        return 0;
    }
    for (SQInteger slot = 1; slot <= argumentCount + 1; ++slot)
    {
        sq_push(vm, slot);
    }
    if (SQ_FAILED(sq_call(vm, argumentCount + 1, SQTrue, SQFalse)))
    {
        return SQ_ERROR;
    }
    return 1;
}

SQInteger fScriptWeakRef(HSQUIRRELVM vm)
{
    sq_weakref(vm, 1);
    return 1;
}
} // namespace Ekr
