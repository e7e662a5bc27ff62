/*
 * Runs the parser over one source text and converts each exception caught on the way into a
 * CompileError, which goes to the hook and then to the caller. Success returns from inside the try
 * block, so everything after the handlers is the failure path.
 */
#include "squirrel/Compiler.hpp"

#include "squirrel/ConstTable.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/Parser.hpp"

#include <new>
#include <string>
#include <utility>

// Errors unwind the parser with a CompileFailure, which compile() turns into its result; nothing else
// throws across it.

namespace Sq
{

std::shared_ptr<FuncProto> compile(std::string_view source, std::string_view sourceName,
                                   const CompileOptions& options, CompileError* error) noexcept
{
    CompileError failure;
    try
    {
        // Declared before the parser that is given a reference to it, so it outlives the parser.
        BasicConstTable scratch;
        CodeGen::Parser parser(source, sourceName, options.mConsts != nullptr ? *options.mConsts : scratch,
                               options.mLineHooks);
        return parser.run();
    }
    catch (const CodeGen::CompileFailure& f)
    {
        failure = CompileError{f.mMessage, f.mLine, f.mColumn};
    }
    catch (const std::bad_alloc&)
    {
        failure = CompileError{"out of memory", 0, 0};
    }
    catch (const std::exception& e)
    {
        failure = CompileError{e.what(), 0, 0};
    }
    if (options.mErrorHook != nullptr)
    {
        // A string_view need not end in a null character, but the hook takes a C string.
        const std::string name(sourceName);
        options.mErrorHook(options.mErrorHookUser, failure.mMessage.c_str(), name.c_str(), failure.mLine,
                           failure.mColumn);
    }
    // Moved from only after the hook has read the message.
    if (error != nullptr)
        *error = std::move(failure);
    return nullptr;
}

} // namespace Sq
