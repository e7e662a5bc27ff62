#pragma once

// The engine's side of the studio's tool setup. The editor, the script tool, the game launcher
// and the Maya plug-ins find the engine and the current project through the user's environment
// variables ("DidOvezed" the engine folder, "EkrCurrentProject" the project folder, ...), and
// the source-control client finds its user, workspace and server in its own settings ("P4USER",
// "P4CLIENT", "P4PORT"). Both live in the settings store, never in the system's environment.
// Here they are read and written, the engine's and the project's folders derived from them,
// paths converted between absolute and res- or game-relative forms with the tools' checks, and
// the tools started.
//
// Folders in the store are host folders (or engine paths with a drive): a host folder becomes an
// engine path on a drive of its own (Platform::fHostFolderAsEnginePath), and goes back to the
// store as the host folder. All paths are for the PC (platform 9) unless a platform is given.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

#include <span>
#include <string>
#include <string_view>

namespace Ekr::ToolEnvironment
{
// With the switch on, every read of these variables takes the process's own environment
// instead of the store (writes are not affected). Off at the start.
void fSetReadProcessEnvironment(bool readProcess) noexcept;

// ---- The engine's and the project's folders ----

// "DidOvezed" as a path; empty when unset.
tFilePathPtr fEnginePath();
// The engine path joined with "Bin" or "Tmp"; empty when the engine path is.
tFilePathPtr fEngineBinPath();
tFilePathPtr fEngineTmpPath();
// The engine path joined with "Data", joined even when the engine path is empty.
tFilePathPtr fEngineDataPath();
tFilePathPtr fEngineDataFile(const char* name);

tFilePathPtr fCurrentProjectPath();
std::string fCurrentProjectName();
std::string fDeployTo();
std::string fPullFrom();
void fSetCurrentProject(const char* name, const tFilePathPtr& projectPath);
void fSetDeployTo(const char* text);
void fSetPullFrom(const char* text);

// The project path joined with "Res", "Src" and "Game"; the game path joined with a platform's
// folder name; the res path joined with "Project.xml".
tFilePathPtr fProjectResPath();
tFilePathPtr fProjectSrcPath();
tFilePathPtr fProjectGamePath();
tFilePathPtr fProjectPlatformPath(u32 platform);
tFilePathPtr fProjectFilePath();

// The game's data folder below a root: root, "game" and the PC's platform folder, joined with
// the separator.
std::string fGameDataRoot(std::string_view root, char separator);
tFilePathPtr fGameDataRoot(const tFilePathPtr& root);

// Makes the engine folder with its "Bin" and "Tmp" folders; nothing when the engine path is
// empty.
void fCreateEngineFolders();
// A path for a temporary file below the engine's "Tmp" folder (and the sub-folder, when one is
// given), which is made: the name, or without one the time stamp, the process id and the thread
// id joined by "_"; then the extension, a full stop put before it when it has none.
tFilePathPtr fMakeTempFilePath(const char* extension, const tFilePathPtr& subFolder, const char* name);

// Writes the engine's variables for the tools and Maya into the user's environment and
// announces the change once: "DidOvezed", the Maya folders, "XEDK", and "EkrPath" with a
// reference to it put at the front of "Path" unless "Path" has one.
void fWriteEngineEnvironment(const tFilePathPtr& enginePath);

std::string fPerforceUser();
void fSetPerforceClient(const char* text);
void fSetPerforcePort(const char* text);
// "P4CLIENT" becomes the Perforce user and the profile name joined by "_", in lower case; nothing
// when either is empty.
void fSetDefaultPerforceClient(const char* profileName);

// The studio's key in the user's settings store.
const char* fRegistryRoot() noexcept;

// ---- Path forms and checks ----

// A part that begins with "~" or ".".
bool fIsHiddenPath(const tFilePathPtr& path);
// A part that begins with "_".
bool fIsUnderscorePath(const tFilePathPtr& path);

// The part of the path after its res folder (the first "\res\", or "\res" at the end), as a
// path for the platform; outside one, the empty path or the path itself.
tFilePathPtr fResRelativePath(const tFilePathPtr& path, bool emptyWhenOutside,
                              u32 platform = cCurrentPlatform);
// The same after "\game\<folder of the platform>".
tFilePathPtr fGameRelativePath(const tFilePathPtr& path, u32 folderPlatform, bool emptyWhenOutside,
                               u32 platform = cCurrentPlatform);
// A path below the project's res folder: the path itself when it lies there already.
tFilePathPtr fResAbsolutePath(const tFilePathPtr& path, u32 platform = cCurrentPlatform);
tFilePathPtr fGameAbsolutePath(const tFilePathPtr& relativePath, u32 platform);

// The path (or with `wantRelative` its relative form) of a file that exists below the project's
// res or game folder; otherwise the empty path, with the reason in `error` when one is given.
tFilePathPtr fCheckResPath(const tFilePathPtr& path, std::string* error, bool wantRelative,
                           u32 platform = cCurrentPlatform);
tFilePathPtr fCheckGamePath(const tFilePathPtr& path, u32 folderPlatform, std::string* error,
                            bool wantRelative, u32 platform = cCurrentPlatform);
// Deletes the game-relative file from the game folder of every platform, quietly.
void fDeleteFromAllPlatforms(const tFilePathPtr& relativePath);

// ---- Starting the tools ----
// Each is started from the engine's "Bin" folder and not waited for; false when it cannot be.

// "GameLauncher.exe" with "-min", "-platform", the platform's folder name and, when there are
// options, "-options" and the options text as one argument.
bool fLaunchGame(u32 platform, const char* options);
// "EkrScript.exe" with its own path as the first argument, then the arguments.
bool fLaunchScriptTool(std::span<const std::string> arguments);
bool fLaunchEditor(std::span<const std::string> arguments);
} // namespace Ekr::ToolEnvironment
