#pragma once

// The single-pass compiler from Squirrel 2.2 source text to function prototypes.

#include "squirrel/squirrel.h"

#include <memory>
#include <string>
#include <string_view>

namespace Sq
{

class ConstTable;
class FuncProto;

struct CompileError
{
    std::string mMessage;
    SQInteger mLine = 0;   // 1-based
    SQInteger mColumn = 0; // 1-based, in bytes
};

// Receives every compile error: message, source name, line and column (the form of SQCOMPILERERROR).
using CompileErrorHook = void (*)(void* user, const SQChar* message, const SQChar* source, SQInteger line,
                                  SQInteger column);

struct CompileOptions
{
    // Resolves and receives `const` and `enum` declarations; null compiles against an empty table of
    // its own that is dropped afterwards.
    ConstTable* mConsts = nullptr;
    // Emits a LINE instruction where each statement starts a new source line, for the debug hook.
    bool mLineHooks = false;
    CompileErrorHook mErrorHook = nullptr;
    void* mErrorHookUser = nullptr;
};

// Compiles a script into the prototype of its main function ("main", with "this" and variable
// arguments). On an error returns null, fills *error when given and calls the error hook. Deep nesting
// and oversized functions end in compile errors, never in a crash.
std::shared_ptr<FuncProto> compile(std::string_view source, std::string_view sourceName,
                                   const CompileOptions& options = {},
                                   CompileError* error = nullptr) noexcept;

// Bounds of the compiler: nested expressions, statements and functions, counted together.
constexpr int cMaxNesting = 200;

} // namespace Sq
