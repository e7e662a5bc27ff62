#pragma once

// The functions every VM has in its root table from the start, and the default delegates: the methods
// every string, number, table, array, function, class and instance has.

#include "squirrel/Compiler.hpp"
#include "squirrel/Object.hpp"

#include <string_view>

namespace Sq
{

void registerBaseLib(HSQUIRRELVM v);
void registerDefaultDelegates(HSQUIRRELVM v);

// Compiles a script into a closure of its main function, with line events when the VM's debug
// information is on. reportErrors: a compile error also goes to the VM's compiler error handler.
bool compileClosure(HSQUIRRELVM v, std::string_view source, std::string_view sourceName, bool reportErrors,
                    ObjectPtr& closure, CompileError& error);

struct NativeFunction
{
    const char* mName;
    SQFUNCTION mFunction;
    SQInteger mParamsCheck;
    const char* mTypeMask;
};

// Creates a slot per function in the table on top of the stack.
void registerFunctions(HSQUIRRELVM v, const NativeFunction* functions, std::size_t count);

} // namespace Sq
