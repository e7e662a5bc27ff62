#pragma once

// A text console that shows the log in colour: while open it is a log output, and it prints
// each line's known prefix in the prefix's colour ("@ " dark red, ">> " black, "-> " bright
// green, "Output from file" bright blue, "!WARNING!" bright red) and the rest in its ordinary
// attribute, on grey. Warning lines are counted and can be kept, each distinct text once.
// Lines come from any thread; the log delivers them one at a time.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

#include <string>

namespace Ekr
{
class tDebugConsole
{
public:
    // Bright white on grey.
    static constexpr u16 cDefaultAttribute = 0x8F;

    // The newest console is the one the log output prints to.
    tDebugConsole() noexcept;
    virtual ~tDebugConsole();
    tDebugConsole(const tDebugConsole&) = delete;
    tDebugConsole& operator=(const tDebugConsole&) = delete;

    // Whether a log line is shown; all of them by default.
    virtual bool fAcceptLine(const char* text);

    // Opens the console (flags' low 16 bits nonzero: the process's own console is used) and
    // prints the first text in yellow on grey; returns the ordinary attribute.
    u16 fOpen(const char* firstText, u32 flags);
    // With the pause flag, waits for a key first.
    void fClose(bool pause);
    bool fIsOpen() const noexcept { return mConsoleOutput != 0; }

    // Nothing while the console is closed.
    void fPrint(const char* text);
    void fAddWarning(const char* text);

    // The log output: prints to the registered console when it accepts the line.
    static void fOnLog(const char* text);

    u32 mConsoleOutput = 0;
    u16 mExistingConsole = 0;
    u16 mAttribute = cDefaultAttribute;
    u32 mWarningCount = 0;
    u32 mKeepWarnings = 0;
    tGrowableArray<std::string> mWarnings;
};
} // namespace Ekr
