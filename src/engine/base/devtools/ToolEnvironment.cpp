#include "engine/base/devtools/ToolEnvironment.hpp"

#include "engine/base/core/Time.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tPlatformInfo.hpp"
#include "engine/base/os/OsUtil.hpp"
#include "engine/base/os/tProcess.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/base/threads/tThread.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/process/Process.hpp"

#include <atomic>
#include <vector>

namespace Ekr::ToolEnvironment
{
namespace
{
std::atomic<bool> gReadProcessEnvironment{false};

constexpr char cSeparator = '\\';

std::string fRead(const char* name, u32 kind)
{
    std::string value;
    OsUtil::fGetEnvironmentVariable(
        name, value, gReadProcessEnvironment.load(std::memory_order_relaxed) ? ENVIRONMENT_PROCESS : kind);
    return value;
}

// A folder variable as an engine path.
tFilePathPtr fReadFolder(const char* name)
{
    return tFilePathPtr(Platform::fHostFolderAsEnginePath(fRead(name, ENVIRONMENT_USER)));
}

// The text a folder is stored as: its host folder when it came from one.
std::string fStoredText(const tFilePathPtr& path)
{
    return Platform::fEnginePathAsHostFolder(path.fView());
}

tFilePathPtr fJoin(const tFilePathPtr& path, const char* part, u32 platform = cCurrentPlatform)
{
    return tFilePathPtr::fConstructPath(path, tFilePathPtr(part, platform), platform);
}

std::string fPlatformFolder(u32 platform)
{
    const tPlatformInfoPtr info = fPlatformInfo(platform);
    return info.fGetRawPtr() != nullptr ? std::string(info->fFolderName().fView()) : std::string();
}

// The part of the path after the first of the markers that it holds: `inner` anywhere, or
// `last` at its end.
tFilePathPtr fRelativeAfter(const tFilePathPtr& path, const std::string& inner, const std::string& last,
                            bool emptyWhenOutside, u32 platform)
{
    const std::string text = StringUtil::fToLower(path.fView());
    const std::size_t at = text.find(inner);
    if (at != std::string::npos)
    {
        return tFilePathPtr(std::string_view(path.fView()).substr(at + inner.size()), platform);
    }
    const std::size_t end = text.find(last);
    if (end != std::string::npos && end + last.size() == text.size())
    {
        return tFilePathPtr("", platform);
    }
    return emptyWhenOutside ? tFilePathPtr() : path;
}

tFilePathPtr fCheckPath(const tFilePathPtr& path, const tFilePathPtr& relative, const tFilePathPtr& absolute,
                        const char* outsideText, std::string* error, bool wantRelative)
{
    const auto fail = [error](const char* text)
    {
        if (error != nullptr)
        {
            *error = text;
        }
        return tFilePathPtr();
    };
    if (path.fEmpty())
    {
        return fail("File not specified");
    }
    if (relative.fEmpty())
    {
        return fail(outsideText);
    }
    if (!FileSystem::fFileExists(absolute))
    {
        return fail("File does not exist or isn't under current project");
    }
    return wantRelative ? relative : path;
}

bool fLaunchTool(const tFilePathPtr& program, std::span<const std::string> arguments)
{
    return fLaunchProcess(program, arguments, tFilePathPtr(), false, false);
}
} // namespace

void fSetReadProcessEnvironment(bool readProcess) noexcept
{
    gReadProcessEnvironment.store(readProcess, std::memory_order_relaxed);
}

tFilePathPtr fEnginePath()
{
    return fReadFolder("DidOvezed");
}

tFilePathPtr fEngineBinPath()
{
    const tFilePathPtr engine = fEnginePath();
    return engine.fEmpty() ? tFilePathPtr() : fJoin(engine, "Bin");
}

tFilePathPtr fEngineTmpPath()
{
    const tFilePathPtr engine = fEnginePath();
    return engine.fEmpty() ? tFilePathPtr() : fJoin(engine, "Tmp");
}

tFilePathPtr fEngineDataPath()
{
    return fJoin(fEnginePath(), "Data");
}

tFilePathPtr fEngineDataFile(const char* name)
{
    return fJoin(fEngineDataPath(), name);
}

tFilePathPtr fCurrentProjectPath()
{
    return fReadFolder("EkrCurrentProject");
}

std::string fCurrentProjectName()
{
    return fRead("EkrCurrentProjectName", ENVIRONMENT_USER);
}

std::string fDeployTo()
{
    return fRead("EkrDeployTo", ENVIRONMENT_USER);
}

std::string fPullFrom()
{
    return fRead("EkrPullFrom", ENVIRONMENT_USER);
}

void fSetCurrentProject(const char* name, const tFilePathPtr& projectPath)
{
    OsUtil::fSetEnvironmentVariable("EkrCurrentProjectName", name != nullptr ? name : "", ENVIRONMENT_USER);
    OsUtil::fSetEnvironmentVariable("EkrCurrentProject", fStoredText(projectPath).c_str(), ENVIRONMENT_USER);
}

void fSetDeployTo(const char* text)
{
    OsUtil::fSetEnvironmentVariable("EkrDeployTo", text != nullptr ? text : "", ENVIRONMENT_USER);
}

void fSetPullFrom(const char* text)
{
    OsUtil::fSetEnvironmentVariable("EkrPullFrom", text != nullptr ? text : "", ENVIRONMENT_USER);
}

tFilePathPtr fProjectResPath()
{
    return fJoin(fCurrentProjectPath(), "Res");
}

tFilePathPtr fProjectSrcPath()
{
    return fJoin(fCurrentProjectPath(), "Src");
}

tFilePathPtr fProjectGamePath()
{
    return fJoin(fCurrentProjectPath(), "Game");
}

tFilePathPtr fProjectPlatformPath(u32 platform)
{
    return fJoin(fProjectGamePath(), fPlatformFolder(platform).c_str());
}

tFilePathPtr fProjectFilePath()
{
    return fJoin(fProjectResPath(), "Project.xml");
}

std::string fGameDataRoot(std::string_view root, char separator)
{
    std::string joined(root);
    if (!joined.empty() && joined.back() != separator)
    {
        joined += separator;
    }
    joined += "game";
    joined += separator;
    joined += fPlatformFolder(cCurrentPlatform);
    return joined;
}

tFilePathPtr fGameDataRoot(const tFilePathPtr& root)
{
    return tFilePathPtr(fGameDataRoot(root.fView(), cSeparator));
}

void fCreateEngineFolders()
{
    const tFilePathPtr engine = fEnginePath();
    if (engine.fEmpty())
    {
        return;
    }
    FileSystem::fCreateDirectories(engine);
    FileSystem::fCreateDirectories(fJoin(engine, "Bin"));
    FileSystem::fCreateDirectories(fJoin(engine, "Tmp"));
}

tFilePathPtr fMakeTempFilePath(const char* extension, const tFilePathPtr& subFolder, const char* name)
{
    tFilePathPtr folder = fEngineTmpPath();
    if (!subFolder.fEmpty())
    {
        folder = tFilePathPtr::fConstructPath(folder, subFolder);
    }
    std::string file;
    if (name != nullptr && name[0] != 0)
    {
        file = name;
    }
    else
    {
        file = std::to_string(Time::fGetStamp()) + "_" + std::to_string(Platform::fCurrentProcessId()) + "_" +
               std::to_string(fCurrentThreadId());
    }
    if (extension != nullptr && extension[0] != 0)
    {
        if (extension[0] != '.')
        {
            file += '.';
        }
        file += extension;
    }
    FileSystem::fCreateDirectories(folder);
    return fJoin(folder, file.c_str());
}

void fWriteEngineEnvironment(const tFilePathPtr& enginePath)
{
    const tFilePathPtr bin = fJoin(enginePath, "Bin");
    const tFilePathPtr mayaScripts = fJoin(bin, "MayaScripts");
    const tRegKey key = OsUtil::fRegCurrentUserKey("Environment", nullptr);
    OsUtil::fRegWriteString(key, fStoredText(enginePath), "DidOvezed");
    OsUtil::fRegWriteString(key, fStoredText(bin), "MAYA_PLUG_IN_PATH");
    OsUtil::fRegWriteString(key, fStoredText(mayaScripts), "MAYA_SCRIPT_PATH");
    OsUtil::fRegWriteString(key, fStoredText(mayaScripts), "PYTHONPATH");
    OsUtil::fRegWriteString(key, fStoredText(fJoin(mayaScripts, "icons")), "XBMLANGPATH");
    // A reference, so that it follows "DidOvezed".
    OsUtil::fRegWriteString(key, "%DidOvezed%\\Src\\External\\Microsoft Xbox 360 SDK", "XEDK");
    std::string path;
    OsUtil::fRegReadString(key, path, "Path");
    if (StringUtil::fFindNoCase(path.c_str(), "EkrPath") == nullptr)
    {
        OsUtil::fRegWriteString(key, "%EkrPath%;" + path, "Path");
    }
    OsUtil::fRegWriteString(key, fStoredText(bin) + ";" + fStoredText(fJoin(bin, "external\\Maya")) + ";",
                            "EkrPath");
    OsUtil::fRegCloseKey(key);
    OsUtil::fBroadcastEnvironmentChange();
}

std::string fPerforceUser()
{
    return fRead("P4USER", ENVIRONMENT_PERFORCE);
}

void fSetPerforceClient(const char* text)
{
    OsUtil::fSetEnvironmentVariable("P4CLIENT", text != nullptr ? text : "", ENVIRONMENT_PERFORCE);
}

void fSetPerforcePort(const char* text)
{
    OsUtil::fSetEnvironmentVariable("P4PORT", text != nullptr ? text : "", ENVIRONMENT_PERFORCE);
}

void fSetDefaultPerforceClient(const char* profileName)
{
    const std::string user = fPerforceUser();
    if (user.empty() || profileName == nullptr || profileName[0] == 0)
    {
        return;
    }
    fSetPerforceClient(StringUtil::fToLower(user + "_" + profileName).c_str());
}

const char* fRegistryRoot() noexcept
{
    return "Software\\Quorvel";
}

bool fIsHiddenPath(const tFilePathPtr& path)
{
    const std::string_view text = path.fView();
    return text.find("\\~") != std::string_view::npos || text.find("\\.") != std::string_view::npos;
}

bool fIsUnderscorePath(const tFilePathPtr& path)
{
    return path.fView().find("\\_") != std::string_view::npos;
}

tFilePathPtr fResRelativePath(const tFilePathPtr& path, bool emptyWhenOutside, u32 platform)
{
    return fRelativeAfter(path, "\\res\\", "\\res", emptyWhenOutside, platform);
}

tFilePathPtr fGameRelativePath(const tFilePathPtr& path, u32 folderPlatform, bool emptyWhenOutside,
                               u32 platform)
{
    const std::string folder = "\\game\\" + StringUtil::fToLower(fPlatformFolder(folderPlatform));
    return fRelativeAfter(path, folder + "\\", folder, emptyWhenOutside, platform);
}

tFilePathPtr fResAbsolutePath(const tFilePathPtr& path, u32 platform)
{
    const tFilePathPtr res = fProjectResPath();
    if (StringUtil::fStartsWithNoCase(path.fView(), res.fView()))
    {
        return path;
    }
    return tFilePathPtr::fConstructPath(res, fResRelativePath(path, false, cCurrentPlatform), platform);
}

tFilePathPtr fGameAbsolutePath(const tFilePathPtr& relativePath, u32 platform)
{
    return tFilePathPtr::fConstructPath(fProjectPlatformPath(platform), relativePath);
}

tFilePathPtr fCheckResPath(const tFilePathPtr& path, std::string* error, bool wantRelative, u32 platform)
{
    const tFilePathPtr relative = fResRelativePath(path, true, platform);
    return fCheckPath(path, relative, fResAbsolutePath(relative, platform),
                      "File is not relative to res folder", error, wantRelative);
}

tFilePathPtr fCheckGamePath(const tFilePathPtr& path, u32 folderPlatform, std::string* error,
                            bool wantRelative, u32 platform)
{
    const tFilePathPtr relative = fGameRelativePath(path, folderPlatform, true, platform);
    return fCheckPath(path, relative, fGameAbsolutePath(relative, folderPlatform),
                      "File is not relative to game folder", error, wantRelative);
}

void fDeleteFromAllPlatforms(const tFilePathPtr& relativePath)
{
    for (u32 platform = 1; platform < cPlatformCount; ++platform)
    {
        FileSystem::fDeleteFile(fGameAbsolutePath(relativePath, platform));
    }
}

bool fLaunchGame(u32 platform, const char* options)
{
    std::vector<std::string> arguments = {"-min", "-platform", fPlatformFolder(platform)};
    if (options != nullptr && options[0] != 0)
    {
        arguments.emplace_back("-options");
        arguments.emplace_back(options);
    }
    return fLaunchTool(fJoin(fEngineBinPath(), "GameLauncher.exe"), arguments);
}

bool fLaunchScriptTool(std::span<const std::string> arguments)
{
    const tFilePathPtr program = fJoin(fEngineBinPath(), "EkrScript.exe");
    std::string hostProgram;
    Platform::fTranslatePath(program.fView(), hostProgram);
    std::vector<std::string> withProgram = {hostProgram};
    withProgram.insert(withProgram.end(), arguments.begin(), arguments.end());
    return fLaunchTool(program, withProgram);
}

bool fLaunchEditor(std::span<const std::string> arguments)
{
    return fLaunchTool(fJoin(fEngineBinPath(), "EkrEd.exe"), arguments);
}
} // namespace Ekr::ToolEnvironment
