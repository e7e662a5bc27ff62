#pragma once

// Thin services of the operating system that the engine, the game and above all the
// development tools use: opening web pages and folders, values of the settings store (the
// registry of the tools) and environment variables at four levels, the names of running
// processes, display queries and tooltips, the program's path and the working directory, the
// per-user content folder and the texts of system error codes.
//
// Environment variables of the machine, the user and the source-control client live in the
// settings store, never in the system's real environment: writing them changes no shell profile
// and no PATH of this or any other process. Only the process kind is the real environment.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "platform/registry/Registry.hpp"
#include "platform/window/Window.hpp"

#include <string>

namespace Ekr
{
// Where an environment variable lives.
enum eEnvironmentKind : u32
{
    // The machine's key "SYSTEM\CurrentControlSet\Control\Session Manager\Environment".
    ENVIRONMENT_SYSTEM = 0,
    // The user's key "Environment".
    ENVIRONMENT_USER = 1,
    // The user's key "Software\Perforce\Environment".
    ENVIRONMENT_PERFORCE = 2,
    // Any other kind: the process's own environment.
    ENVIRONMENT_PROCESS = 3,
};

// A key of the settings store; null is no key, which every function accepts by failing.
using tRegKey = Platform::tRegistryKey*;

namespace OsUtil
{
// ---- The desktop ----

// Opens a web address in the user's browser. Only http: and https: addresses are opened; any
// other text is refused with a warning line in the log.
bool fOpenUrl(const char* url);
// Opens the folder that holds the path (an engine path).
bool fOpenInExplorer(const tFilePathPtr& path);

// ---- The settings store ----

// The key below the parent, opened, or made when it is missing.
tRegKey fRegOpenOrCreateKey(tRegKey parent, const char* subKey);
// The key below the machine's or the user's root, or below a key there (`parentSubKey`, made
// when missing).
tRegKey fRegLocalMachineKey(const char* subKey, const char* parentSubKey);
tRegKey fRegCurrentUserKey(const char* subKey, const char* parentSubKey);
void fRegCloseKey(tRegKey key) noexcept;

// Stores the text with its terminating zero: as text with variable references when it holds
// a "%" followed somewhere later by another, else as plain text.
bool fRegWriteString(tRegKey key, const std::string& text, const char* valueName);
bool fRegWriteText(tRegKey key, const char* text, const char* valueName);
// The number as decimal text.
bool fRegWriteUnsigned(tRegKey key, u32 value, const char* valueName);
// A value of a text type (plain, with references, or a list): a text up to its first zero, a
// list whole with the zeros between its parts, without the zeros at its end. False, with the
// text empty, for a missing value, another type, or one longer than 0xFFFFF bytes.
bool fRegReadString(tRegKey key, std::string& text, const char* valueName);
// The leading decimal digits of a text value (0 for none); false and 0 when it is missing.
bool fRegReadUnsigned(tRegKey key, u32& value, const char* valueName);

// ---- Environment variables ----

// False (and the value empty) when the variable is not set; for the process kind also when
// its value is longer than 254 characters.
bool fGetEnvironmentVariable(const char* name, std::string& value, u32 kind);
// Writing a machine or user variable announces the change to every program (the broadcast);
// a source-control variable is written without. A null value removes a process variable and
// empties the others.
bool fSetEnvironmentVariable(const char* name, const char* value, u32 kind);
// Tells every program that keeps windows that the "Environment" settings changed.
void fBroadcastEnvironmentChange();

// ---- Processes ----

// The file name of the process's program; "<unknown>" when it cannot be read.
std::string fProcessName(u32 processId);
// Whether any running process's program has the name, in any case.
bool fIsProcessRunning(const char* name);

// ---- The display ----

bool fIsPointOnMonitor(s32 x, s32 y) noexcept;
// The desktop less the task bar.
Platform::tRect fWorkArea() noexcept;
// The client area of a full-screen window.
s32 fFullScreenWidth() noexcept;
s32 fFullScreenHeight() noexcept;
// Puts a tooltip of the text (cut to 255 characters) on the window's client area, or with
// `atCursor` on the few pixels around the cursor; the answer of the add-tool message. The
// instance is the module the tooltip belongs to.
Platform::tLResult fShowTooltip(void* instance, Platform::tWindow window, const char* text, bool atCursor);

// ---- Paths and errors ----

// The program's own file, a path of the system.
std::string fExecutablePath();
// The working directory, a path of the system.
std::string fCurrentDirectory();
bool fSetCurrentDirectory(const char* path);

// The user's local application-data folder joined with the folder, the sub-folder and
// "Content": an engine path on the drive of that folder ("l:"), cut at 259 characters before it
// is normalised (which drops the separator at its end).
tFilePathPtr fLocalAppDataContentPath(const char* folder, const char* subFolder);

// The text of a system error code (an errno value of this system), in a buffer of 255
// characters that belongs to the calling thread: its next call overwrites it.
const char* fSystemErrorText(u32 code) noexcept;
} // namespace OsUtil

// Changes the working directory while it lives, and back afterwards.
class tScopedCurrentDirectory
{
public:
    explicit tScopedCurrentDirectory(const char* path);
    ~tScopedCurrentDirectory();
    tScopedCurrentDirectory(const tScopedCurrentDirectory&) = delete;
    tScopedCurrentDirectory& operator=(const tScopedCurrentDirectory&) = delete;

private:
    std::string mPrevious;
};
} // namespace Ekr
